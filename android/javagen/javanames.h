// The methods that generated Java declares on the classes it writes, or
// calls on them without naming an object, beside the program's own: the
// generator writes these names from here, and the output-name pass refuses
// a program method that would take one of them (whatever its parameters,
// since a call from inside a listener finds the listener's dispatch first,
// and the window's calls find any method of the name).
#pragma once

// The base window class's hook that makes the window's controls: called by
// its onInitAndroidActivity, after onCreate gave the window its context and
// before the layout is loaded and bound.
inline constexpr const char16_t* kJavaViewCreationMethod = u"onCreateAndroidViews";
// The base window class's hook that runs a window's class initialiser: called
// by its onCreate after onInitAndroidActivity (the controls are made and the
// layout is bound). A hook rather than an onCreate override, so that a
// window's own inline onCreate does not clash with a generated one.
inline constexpr const char16_t* kJavaWindowStartMethod = u"onAndroidActivityCreated";
// A window with a layout overrides these two: the first loads the layout and
// binds its controls, the second answers the layout's root container.
inline constexpr const char16_t* kJavaLayoutInitMethod = u"onInitAndroidActivity";
inline constexpr const char16_t* kJavaWindowContainerMethod = u"GetAndroidActivityContainer";
// The start-up window's list of the permissions it asks for at run time.
inline constexpr const char16_t* kJavaRuntimePermissionsMethod = u"GetAndroidRuntimePermissions";
// The one method of an event's listener interface.
inline constexpr const char16_t* kJavaListenerMethod = u"dispatch";
// What the layout binding and the layout preview's Activity call and
// declare: Android's own, through the window.
inline constexpr const char16_t* kJavaActivityCreateMethod = u"onCreate";
inline constexpr const char16_t* kJavaSetContentViewMethod = u"setContentView";
inline constexpr const char16_t* kJavaFindViewMethod = u"findViewById";

inline constexpr const char16_t* kJavaGeneratedMethods[] = {
    kJavaViewCreationMethod, kJavaWindowStartMethod,        kJavaLayoutInitMethod,
    kJavaWindowContainerMethod, kJavaRuntimePermissionsMethod, kJavaListenerMethod,
    kJavaActivityCreateMethod,  kJavaSetContentViewMethod,     kJavaFindViewMethod,
};
