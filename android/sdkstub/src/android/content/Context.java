package android.content;

public abstract class Context {
    public static final int MODE_PRIVATE = 0;
    public Context() { throw new RuntimeException("Stub!"); }
    public abstract Context getApplicationContext();
    public abstract String getPackageName();
    public abstract Object getSystemService(String name);
    public abstract void startActivity(Intent intent);
    public abstract android.content.res.Resources getResources();
    public abstract int checkSelfPermission(String permission);
    public final String getString(int resId) { throw new RuntimeException("Stub!"); }
    public final CharSequence getText(int resId) { throw new RuntimeException("Stub!"); }
}
