package android.view;

import android.content.Context;
import java.util.ArrayList;
import java.util.List;

public class ViewGroup extends View {
    private final List<View> children = new ArrayList<View>();
    public ViewGroup(Context context) { super(context); }
    public void addView(View child) { children.add(child); }
    @Override
    public View findViewById(int id) {
        if (getId() == id) return this;
        for (View child : children) {
            View found = child.findViewById(id);
            if (found != null) return found;
        }
        return null;
    }
}
