// The APK pipeline: turns a generated Android project folder (Java sources,
// resources, AndroidManifest.xml) into a signed, aligned APK with seven tool
// steps: resource identifiers (aapt), Java compilation (javac), DEX
// conversion (dx), resource package (aapt), APK building (ApkBuilderMain),
// signing (jarsigner) and alignment (zipalign). An app whose jarsigner
// signature would not hold on every level from its minimum up is instead
// aligned (zipalign), signed (apksigner) and its signature checked (apksigner
// verify) in three last steps. The first failing step ends the pipeline.
// Every tool starts from an argument vector; the keystore passwords reach the
// signer through its environment only. The tools write only into a folder
// made fresh for the build (see APK_BUILD_PARAMS::tools_parent); the APK and
// the work folders' files are moved into place from there, through the
// link-free writer (platform/fileio.h), when the build is over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "android/apk/toolchain.h"
#include "foundation/membuffer.h"

// Texts owned by the caller.
struct APK_BUILD_PARAMS {
    const char16_t* project_root;    // working directory of every step
    const char16_t* source_dir;      // "src"
    const char16_t* resource_dir;    // "res"
    const char16_t* assets_dir;      // "assets", optional
    const char16_t* libraries_dir;   // "libs", optional
    const char16_t* keystore;
    const char16_t* key_alias;
    const char16_t* store_password;
    const char16_t* key_password;    // "" = the store password
    int32_t debug;                   // 1 debug, 0 release
    const char16_t* output_apk;
    const char16_t* digest_algorithm;     // "" = kDefaultDigestAlgorithm (jarsigner only)
    const char16_t* signature_algorithm;  // "" = kDefaultSignatureAlgorithm (jarsigner only)
    // The manifest's levels; below 1 = not given (the minimum is then 1, the
    // target the minimum, as Android reads a manifest without them).
    int32_t min_sdk_level;
    int32_t target_sdk_level;
    // Where the folder that the tools write into is made (".tessor-build-
    // <process id>-XXXXXX", fresh for each build): a folder no link planted
    // in the work or output folders leads elsewhere. Null or "": the folder
    // that holds the work folder.
    const char16_t* tools_parent = nullptr;
};

// apksigner refuses MD5withRSA signatures, so SHA1withRSA is the default.
inline constexpr const char16_t* kDefaultDigestAlgorithm = u"SHA1";
inline constexpr const char16_t* kDefaultSignatureAlgorithm = u"SHA1withRSA";
// The variables through which the signer reads the passwords.
inline constexpr const char* kStorePasswordVariable = "TESSOR_STORE_PASSWORD";
inline constexpr const char* kKeyPasswordVariable = "TESSOR_KEY_PASSWORD";

// The highest Android level on which the build checks that an APK signed by
// apksigner verifies.
inline constexpr int32_t kHighestVerifiedApiLevel = 35;

// Which tool signs an app. jarsigner (JDK 17) writes a v1 signature only,
// and always with signed attributes, which Android refuses below level 19;
// and from Android 11 an app that targets level 30 or more must carry a v2
// signature. Apps outside those bounds are signed by apksigner.
enum APK_SIGNER : int32_t {
    APK_SIGNER_JARSIGNER = 0,
    APK_SIGNER_APKSIGNER = 1,
};
inline constexpr int32_t kLowestJarsignerApiLevel = 19;
inline constexpr int32_t kFirstApiLevelNeedingV2 = 30;
// The levels as APK_BUILD_PARAMS holds them (below 1 = not given).
APK_SIGNER gChooseApkSigner(int32_t min_sdk_level, int32_t target_sdk_level);

// The caller's progress: called with "正在进行"<step>"工作,请稍候..." at
// the interval (at least every 1000 ms) while a tool runs.
using ApkProgressProc = void (*)(const char16_t* text, intptr_t user, intptr_t extra);
struct APK_BUILD_PROGRESS {
    ApkProgressProc callback;
    int32_t interval_ms;
    intptr_t user;
    intptr_t extra;
};

// One step: the tool's arguments (unquoted) and what the step needs beyond
// them.
struct BUILD_STEP {
    const char16_t* name;
    const char16_t* program;
    std::vector<std::u16string> args;
    const char16_t* working_dir;
    int decode_mode;
    const char16_t* drop_error_lines;  // 0-separated patterns ended by an empty one, or null
    std::vector<std::string> environment;  // "NAME=value" entries
};

// 1 when the APK was written. The log is emptied first; the javac error
// offset (the log position at which javac's error output starts) is -1
// unless javac failed or, in detail mode, wrote to its error stream.
int BuildApk(const TOOLCHAIN& toolchain, const APK_BUILD_PARAMS& params, CMemBuffer* log, int64_t* javac_error_offset,
             bool detail, const APK_BUILD_PROGRESS* progress);

// 1 when the tool ran and exited with 0.
int RunBuildStep(const TOOLCHAIN& toolchain, const BUILD_STEP& step, CMemBuffer* log, int64_t* error_offset,
                 bool detail, const APK_BUILD_PROGRESS* progress);
