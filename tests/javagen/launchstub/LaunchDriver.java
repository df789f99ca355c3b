import android.app.Activity;
import android.view.View;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;

// Starts a generated window as Android does and prints what happened.
// Arguments: the window class, its layout-bound button field, its label field
// (a control that is not in the layout).
public class LaunchDriver {
    public static void main(String[] args) throws Exception {
        Class<?> cls = Class.forName(args[0]);
        Activity window;
        try {
            window = (Activity) cls.getConstructor().newInstance();
        } catch (InvocationTargetException e) {
            System.out.println("construction failed: " + e.getCause());
            return;
        }
        System.out.println("constructed");
        try {
            window.launch();
        } catch (RuntimeException e) {
            System.out.println("onCreate failed: " + e);
            return;
        }
        System.out.println("created");
        tessor.android.AndroidButton button = (tessor.android.AndroidButton) field(cls, args[1]).get(window);
        tessor.android.AndroidTextView label = (tessor.android.AndroidTextView) field(cls, args[2]).get(window);
        System.out.println("label: " + label.GetText());
        View shown = window.findViewById(Activity.LAYOUT_BUTTON_ID);
        System.out.println("button is the layout's: " + (button.GetNativeView() == shown));
        shown.performClick();
        System.out.println("label: " + label.GetText());
    }

    static Field field(Class<?> cls, String name) throws NoSuchFieldException {
        Field f = cls.getDeclaredField(name);
        f.setAccessible(true);
        return f;
    }
}
