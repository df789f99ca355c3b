// Finding the JDK and the Android SDK.
//
// The candidates of a root are tried in order: the configured folder, the
// "sdk/java/" or "sdk/android/" folder beside the plug-in, two environment
// variables, then the system's usual place. The first candidate under which
// the probe file exists is the root. A configured folder is the only
// candidate: when it is set but holds no probe file, the root stays unknown
// rather than being silently replaced by another installation.
#pragma once

#include "foundation/membuffer.h"

struct TOOL_ROOT_QUERY {
    const char16_t* configured;      // the setting; "" or null = search
    const char16_t* plugin_folder;   // the plug-in's folder
    const char16_t* beside_plugin;   // e.g. u"sdk/java/"
    const char* environment[2];      // variable names, tried in order
    const char16_t* system_place;    // e.g. u"/usr/lib/jvm/default-java/"; null = none
    const char16_t* probe;           // e.g. u"bin/javac"
};

// The root with a trailing '/' (a configured or environment folder keeps its
// own separators) into `root`; "" when none fits. Answers whether one did.
bool gFindToolRoot(const TOOL_ROOT_QUERY& query, CMemBuffer& root);

// The query of each root with Debian's usual places; the configured folder
// and the plug-in folder are filled in by the caller.
TOOL_ROOT_QUERY gJdkRootQuery();
TOOL_ROOT_QUERY gAndroidSdkRootQuery();

// Tools under the SDK root.
inline constexpr const char16_t* kAdbToolPath = u"platform-tools/adb";
inline constexpr const char16_t* kDeviceMonitorToolPath = u"tools/monitor";
