// The APK steps of an Android build, which the compiler driver calls once
// generation has written the Android project: the JDK and SDK roots, the
// platform library, the toolchain check and the APK pipeline, the tools' log
// mapped back to program elements, and the compile result's APK fields.
// Also the translation of Java identifiers in tool texts back to program
// names, which the debugger shares.
#pragma once

#include <cstdint>
#include <string>

#include "android/apk/apkbuilder.h"
#include "android/apk/toolchain.h"
#include "foundation/membuffer.h"
#include "ide/core/busywait.h"
#include "ide/core/plugincontract.h"

class CDebugDocIndex;
class CPrgDocList;
class CPrgElement;
class CPrgGroupDebugInfoObject;
class ICompileHelper;
class IMessageOuter;
class IStateBar;
struct PROJECT_DATA_TABLES;

// What signing uses; the plug-in's settings, whose defaults are below.
struct APK_SIGNING_SETTINGS {
    const char16_t* debug_keystore;     // relative to the plug-in data folder, or absolute
    const char16_t* debug_alias;
    const char16_t* release_keystore;
    const char16_t* release_alias;
    const char16_t* store_password;
    const char16_t* key_password;
    const char16_t* digest_algorithm;
    const char16_t* signature_algorithm;
};
inline constexpr const char16_t* kDefaultDebugKeystore = u"keys/qdebug.keystore";
inline constexpr const char16_t* kDefaultDebugKeyAlias = u"qandroiddebugkey";
inline constexpr const char16_t* kDefaultReleaseKeystore = u"keys/qrelease.keystore";
inline constexpr const char16_t* kDefaultReleaseKeyAlias = u"qandroidreleasekey";
inline constexpr const char16_t* kDefaultKeyPassword = u"quarnel";
APK_SIGNING_SETTINGS gDefaultSigningSettings();
class CPAGlobalSetting;
// The signing settings of the plug-in's global group for a debug or release
// build; `password` receives that keystore's password (from the user's
// password file) and must outlive the result.
APK_SIGNING_SETTINGS gSigningSettingsOf(const CPAGlobalSetting& global, bool release, std::u16string& password);

// Everything the steps read and write, filled by the compiler driver.
struct APK_STEP_CONTEXT {
    IMessageOuter* const* sink;       // the build's message sink holder
    ICompileHelper* helper;           // flushes the output pane; may be null
    const COMPILE_REQUEST* request;
    COMPILE_RESULT* result;           // may be null
    // The roots the plug-in found ("" or null: unknown) and the settings
    // they came from.
    const char16_t* jdk_root;
    const char16_t* sdk_root;
    const char16_t* java_sdk_setting;
    const char16_t* android_sdk_setting;
    bool detail;                      // "out_compiling_detail_msg"
    bool translate_java_error;        // "translate_java_error"
    APK_SIGNING_SETTINGS signing;
    // The plug-in's toolchain and the inputs it was last checked with.
    TOOLCHAIN* toolchain;
    CToolchainInputCopy* toolchain_inputs;
    // What generation found.
    int64_t min_api_level;
    int64_t target_api_level;         // the manifest's target level; below 1 = the minimum
    const char16_t* package_name;     // the start class's Java package
    const char16_t* start_class_name; // its output name; null without a start activity
    // The pre-processor's debug information (may be null) and documents.
    CPrgGroupDebugInfoObject* debug_info;
    const CPrgDocList* documents;
    const PROJECT_DATA_TABLES* project_data;
    // Tests may run the pipeline's progress elsewhere; null = report them.
    const APK_BUILD_PROGRESS* progress;
    // Without documents: asked for them when a Java compiler error is to be
    // placed on its element (a build that loaded none); may answer null.
    const CPrgDocList* (*load_documents)(void* user);
    void* load_documents_user;
    // The JDK version probe this build started at its beginning; null when
    // none was started (the check probes the JDK itself).
    CJdkVersionProbe* jdk_probe;
    // Where a wait on a tool runs while the windows keep answering (the
    // toolchain check, which may wait on the probe); null: on this thread.
    IComBusyWait* busy_wait = nullptr;
    // The status bar that says what the build waits for; null: none.
    IStateBar* state_bar = nullptr;
};

// Runs work(data) through `wait` (on a thread of its own while the windows
// keep answering), or here when there is none or it has no thread.
void gRunWhileWindowsAnswer(IComBusyWait* wait, void (*work)(void* data), void* data);

// A wait on the JDK's version probe (a minute at the most) that shows
// itself: gRunWhileWindowsAnswer, while the status bar (when given) says
// that the JDK is being checked and every 3 seconds a line tells how long
// it has waited (written on the user-interface thread), as adb's waits do.
struct JDK_WAIT_SHOW {
    IComBusyWait* busy_wait;
    IStateBar* state_bar;
    const char16_t* jdk_dir;
    void (*write)(const char16_t* line, void* user);
    void* user;
};
void gRunShowingJdkWait(const JDK_WAIT_SHOW& show, void (*work)(void* data), void* data);

// Both roots known: true. Else 124 (with the setting) or 122 for the JDK,
// 125 or 123 for the SDK; both are checked.
bool gCheckSdkPaths(const APK_STEP_CONTEXT& c);
// The platform library to compile against, by "project.adk_ver_while_compile"
// or the first installed platform that satisfies the minimum API level
// (128-131 on failure).
bool gSelectAndroidJar(const APK_STEP_CONTEXT& c, CMemBuffer& path);
// The whole APK build after generation; true when the APK was written.
bool gBuildApkStep(const APK_STEP_CONTEXT& c);
// The pieces of that step, for a build that may bring back the APK of an
// earlier one instead of running the tools:
// the APK it writes, "<output folder><pure name>.apk" (126 or 127 when the
// name does not do);
bool gApkOutputPath(const APK_STEP_CONTEXT& c, std::u16string& apk);
// the keystore it signs with (a relative setting is below the plug-in data
// folder);
std::u16string gApkKeystorePath(const APK_STEP_CONTEXT& c);
// its tools' work folder and what the toolchain is checked with;
std::u16string gApkWorkFolder(const APK_STEP_CONTEXT& c);
TOOLCHAIN_INPUT gApkToolchainInput(const APK_STEP_CONTEXT& c, const char16_t* android_jar, const std::u16string& work);
// true when the toolchain is used as it stands, without a new check;
bool gApkToolchainHolds(const APK_STEP_CONTEXT& c, const TOOLCHAIN_INPUT& input);
// the toolchain as it stands, or checked again (runs the JDK's version
// probes; the reason of a failure goes to log, which may be null);
bool gEnsureApkToolchain(const APK_STEP_CONTEXT& c, const TOOLCHAIN_INPUT& input, CMemBuffer* log);
// the result record's APK fields (and the debug information it holds) and
// the message that the APK was built.
void gFillApkResult(const APK_STEP_CONTEXT& c, const std::u16string& apk);
void gReportApkBuilt(const APK_STEP_CONTEXT& c, const std::u16string& apk);
// Writes the tools' log: each Java compiler error on the element its line
// came from, consecutive lines of one element as one message.
void gMapJavaErrors(const APK_STEP_CONTEXT& c, int32_t kind, const char16_t* text, int64_t start);
void gOutputJavaErrorBlock(const APK_STEP_CONTEXT& c, const CDebugDocIndex* index, CPrgElement* element, int32_t kind,
                           const char16_t* text);

// Copies `text` into `out` with Java identifiers turned back into program
// names: the eight Java type names become the language's type names; a
// generated name ("r?_..."), or a name of the project's built-in class list,
// becomes the name of the element the debug information maps it to (an
// unnamed element drops the identifier and a '.' after it; a dotted name
// may map as a whole). index may be null (nothing maps).
void TranslateJavaIdentifiers(const CDebugDocIndex* index, const PROJECT_DATA_TABLES* project_data,
                              const char16_t* text, CMemBuffer& out);
