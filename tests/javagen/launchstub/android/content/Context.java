package android.content;

public abstract class Context {
    public abstract android.content.res.Resources getResources();
    // This device has granted the microphone, and nothing else.
    public int checkSelfPermission(String permission) {
        return permission.equals("android.permission.RECORD_AUDIO") ? android.content.pm.PackageManager.PERMISSION_GRANTED
                                                                     : android.content.pm.PackageManager.PERMISSION_DENIED;
    }
}
