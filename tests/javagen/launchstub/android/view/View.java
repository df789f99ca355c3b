package android.view;

import android.content.Context;

public class View {
    public static final int VISIBLE = 0;
    public static final int INVISIBLE = 4;
    public static final int GONE = 8;
    public interface OnClickListener {
        void onClick(View v);
    }
    private final Context context;
    private int id = -1;
    private int visibility = VISIBLE;
    private boolean enabled = true;
    private OnClickListener click;

    public View(Context context) {
        // a view reads its context's resources at once, as on a device
        context.getResources();
        this.context = context;
    }
    public Context getContext() { return context; }
    public int getId() { return id; }
    public void setId(int id) { this.id = id; }
    public View findViewById(int id) { return this.id == id ? this : null; }
    public void setOnClickListener(OnClickListener l) { click = l; }
    public boolean performClick() {
        if (click == null) return false;
        click.onClick(this);
        return true;
    }
    public int getVisibility() { return visibility; }
    public void setVisibility(int visibility) { this.visibility = visibility; }
    public boolean isEnabled() { return enabled; }
    public void setEnabled(boolean enabled) { this.enabled = enabled; }
}
