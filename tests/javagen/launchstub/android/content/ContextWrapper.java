package android.content;

// As on a device: the base context arrives after construction, and every
// resource look-up goes through it.
public class ContextWrapper extends Context {
    private Context mBase;
    public ContextWrapper(Context base) { mBase = base; }
    protected void attachBaseContext(Context base) { mBase = base; }
    public android.content.res.Resources getResources() { return mBase.getResources(); }
    public int checkSelfPermission(String permission) { return mBase.checkSelfPermission(permission); }
}
