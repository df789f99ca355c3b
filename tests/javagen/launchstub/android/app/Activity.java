package android.app;

import android.content.Context;
import android.content.ContextWrapper;
import android.content.res.Resources;
import android.os.Bundle;
import android.view.View;
import android.widget.Button;
import android.widget.LinearLayout;

public class Activity extends ContextWrapper {
    // The layout that setContentView loads: a LinearLayout (the layout's id)
    // holding a Button with the id 2.
    public static final int LAYOUT_BUTTON_ID = 2;
    private View content;
    private boolean created;

    public Activity() { super(null); }
    protected void onCreate(Bundle savedInstanceState) { created = true; }
    protected void onStart() {}
    public final void requestPermissions(String[] permissions, int requestCode) {
        System.out.println("requested: " + String.join(", ", permissions));
    }
    public void setContentView(int layoutResID) {
        LinearLayout root = new LinearLayout(this);
        root.setId(layoutResID);
        Button button = new Button(this);
        button.setId(LAYOUT_BUTTON_ID);
        root.addView(button);
        content = root;
    }
    public View findViewById(int id) { return content == null ? null : content.findViewById(id); }

    // What Android does to start an activity that it has constructed: attach
    // its context, then call onCreate (which must reach this class's), then
    // onStart as it is shown; here it is shown twice (as after going to the
    // background and back).
    public final void launch() {
        attachBaseContext(new Context() {
            private final Resources resources = new Resources();
            public Resources getResources() { return resources; }
        });
        onCreate(null);
        if (!created) throw new IllegalStateException("onCreate did not reach Activity.onCreate");
        onStart();
        onStart();
    }
}
