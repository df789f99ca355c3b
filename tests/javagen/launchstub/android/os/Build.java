package android.os;

public class Build {
    public static class VERSION {
        // A device at level 24; not a compile-time constant, as on Android.
        public static final int SDK_INT = Integer.parseInt("24");
    }
}
