// The Java and Android tools of an APK build: checking a JDK folder, a target
// Java version, an android.jar and a work folder, and finding every tool the
// pipeline runs. The result is a toolchain record, which the pipeline refuses
// unless it is valid. Failures come back as one text.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/membuffer.h"

// What the compiler driver asks to be checked (texts owned by the caller).
struct TOOLCHAIN_INPUT {
    const char16_t* jdk_dir;         // required; a trailing '/' is dropped
    const char16_t* target_version;  // optional decimal Java version, at least 1.6; "" = gDefaultJavaLevel
    const char16_t* android_jar;     // required: <SDK root>/platforms/android-<level>/android.jar
    const char16_t* dx_jar;          // optional; "" = the one found under build-tools
    const char16_t* work_dir;        // required, existing
};

// The level an empty target version asks for where the JDK and the SDK
// platform both take it; otherwise the lowest level they both take
// (gDefaultJavaLevel).
inline constexpr int32_t kDefaultJavaLevel = 7;

// A JDK's feature version from its "-version" numbers: 8 for 1.8, 17 for 17.0.
inline int32_t gJdkFeatureVersion(int major, int minor) { return major == 1 ? minor : major; }
// The lowest Java level (6 for 1.6) the javac of a JDK of that feature
// version compiles for: JDK 12 and later refuse 1.6, JDK 20 and later 1.7.
// Its own feature version is the highest.
int32_t gLowestJavaLevelOfJdk(int32_t jdk_feature);
// The level a build without a target version compiles for: 1.7 where the
// JDK and the platform (which reads classes up to `platform_highest`, 7 for
// 1.7) both take it, else the lowest level both take; 0 when there is none.
int32_t gDefaultJavaLevel(int32_t jdk_feature, int32_t platform_highest);

enum : int {
    TOOL_JAVA = 0,
    TOOL_JAVAC = 1,
    TOOL_JARSIGNER = 2,
    TOOL_AAPT = 3,
    TOOL_DX_JAR = 4,
    TOOL_SDKLIB_JAR = 5,
    TOOL_ZIPALIGN = 6,
    TOOL_ADB = 7,
    // Found when the build-tools hold it; the pipeline asks for it only when
    // the app needs its signature (see gChooseApkSigner).
    TOOL_APKSIGNER = 8,
    TOOL_COUNT = 9,
};

// Told of each step of the pipeline before its tool starts.
class IBuildStepObserver {
public:
    virtual void OnBuildStep(const char16_t* step_name, const char16_t* program) = 0;

protected:
    ~IBuildStepObserver() = default;
};

struct TOOLCHAIN {
    bool valid = false;
    CMemBuffer tools[TOOL_COUNT];
    int64_t api_level = 0;
    CMemBuffer sdk_root;        // with its trailing separator
    CMemBuffer android_jar;
    CMemBuffer target_version;
    CMemBuffer work_dir;        // without a trailing separator
    IBuildStepObserver* observer = nullptr;
};

// The Android version and the JDK version its tools need, by API level.
struct API_LEVEL_ENTRY {
    const char16_t* android_version;
    double jdk_version;
};
const API_LEVEL_ENTRY& gGetApiLevelEntry(int64_t level);

// The environment entries every Java tool gets: a UTF-8 locale, so that javac
// keeps non-ASCII paths.
const char* const* gJavaToolEnvironment();

class CJdkVersionProbe;

// 1 when valid; 0 with the reason in `error` (which may be null). With
// `early`, the JDK's version comes from that probe when it was started for
// this JDK's tools and not yet taken, else the tools are probed here.
int CheckToolchain(TOOLCHAIN& toolchain, const TOOLCHAIN_INPUT& input, CMemBuffer* error,
                   CJdkVersionProbe* early = nullptr);
void ResetToolchain(TOOLCHAIN& toolchain);
// Equal paths (case counts: paths on Linux are case-sensitive) and an equal
// target version.
int ToolchainInputsEqual(const TOOLCHAIN_INPUT& a, const TOOLCHAIN_INPUT& b);
// Level and SDK root of an android.jar path; 1 when the level is above 0.
int ParseAndroidJarPath(const char16_t* path, int64_t* api_level, CMemBuffer* sdk_root);
// The build-tools file `tool_name` that fits the API level.
int FindBuildTool(const char16_t* build_tools_dir, const char16_t* tool_name, int64_t api_level, CMemBuffer& path,
                  int jdk_major, int jdk_minor, CMemBuffer* error);
// The JDK's version from "java -version" (or "javac -version"); 0 with 1.6.
int GetJdkVersion(const TOOLCHAIN& toolchain, int* major, int* minor);
// The same from the two tools' paths. A tool that does not answer within
// kJdkProbeTimeLimitMs (or the tool time limit, when shorter) is ended with
// its process group and named in `timed_out` (when given); nothing more is
// probed then. Without a version, `why` (when given) names each tool asked
// and what it did instead (could not be started, ended with another status,
// said no version).
int GetJdkVersionOf(const char16_t* java, const char16_t* javac, int* major, int* minor,
                    std::u16string* timed_out = nullptr, std::u16string* why = nullptr);
constexpr int32_t kJdkProbeTimeLimitMs = 60 * 1000;
// The line that says a tool ran past its time limit of `limit_ms` and was
// ended, appended to `text` (on a line of its own when it holds text); with
// `step`, the build step it ran for is named first (one program, java,
// runs several steps).
void gAppendToolTimedOut(CMemBuffer& text, const char16_t* tool, int32_t limit_ms, const char16_t* step = nullptr);
// The version in a JDK's "-version" output; false when there is none.
bool gParseJdkVersion(const char16_t* output, int* major, int* minor);
int CheckToolJdk(const char16_t* tool_path, int64_t api_level, int jdk_major, int jdk_minor, CMemBuffer* error);
int CheckToolPath(const TOOLCHAIN& toolchain, int index, CMemBuffer* error);

// The five input texts kept by their owner, so that a later build can tell
// whether the toolchain must be checked again.
class CToolchainInputCopy {
public:
    void Assign(const TOOLCHAIN_INPUT& input);
    bool IsSet() const { return set_; }
    TOOLCHAIN_INPUT Get() const;
    void Clear() { set_ = false; }

private:
    bool set_ = false;
    std::u16string texts_[5];
};

// The JDK's version probe run on a thread of its own from the start of a
// build, beside the loading and checking of the program, so that the
// toolchain check finds it done (or waits for it) instead of running it
// then. It belongs to one build: its result is taken at most once, by a
// check of the same JDK, and whatever is not taken is dropped (the thread
// joined) by Drop or the destructor.
class CJdkVersionProbe {
public:
    CJdkVersionProbe() = default;
    ~CJdkVersionProbe() { Drop(); }
    CJdkVersionProbe(const CJdkVersionProbe&) = delete;
    CJdkVersionProbe& operator=(const CJdkVersionProbe&) = delete;

    // Starts probing the tools a check of `jdk_dir` would probe; false (and
    // nothing started) when a probe is already held or no thread can be had.
    bool Start(const char16_t* jdk_dir);
    bool IsStarted() const { return pending_; }
    // GetJdkVersion's result for these two tools, waited for: true when the
    // probe was started for exactly them, which it then no longer holds.
    bool Take(const char16_t* java, const char16_t* javac, int* result, int* major, int* minor,
              std::u16string* timed_out = nullptr, std::u16string* why = nullptr);
    // True once a check has taken the result.
    bool WasTaken() const { return taken_; }
    // Waits for a probe still running (no longer than its time limit) and
    // forgets its result; answers the tool that passed its limit, when one
    // did and no check took the result.
    std::u16string Drop();

private:
    std::thread thread_;
    std::u16string java_, javac_, timed_out_, why_;
    int result_ = 0, major_ = 1, minor_ = 6;
    bool pending_ = false;
    bool taken_ = false;
};
