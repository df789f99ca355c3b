/*
 * Checks the tools of an Android build and fills a TOOLCHAIN. From a JDK folder, an android.jar
 * path, a work folder and an optional target Java version, CheckToolchain first resets the record,
 * then checks the inputs and reads the API level and SDK root from the jar's path. It then finds
 * the JDK version by running java and javac with -version, checks that version against the
 * API-level table and the target level, and locates the build tools, sdklib, jarsigner and adb.
 * CJdkVersionProbe runs the same version probe earlier on a thread of its own, and CheckToolchain
 * takes that result when the tool paths match. CToolchainInputCopy holds owned copies of the
 * inputs.
 */
#include "android/apk/toolchain.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "foundation/consolerunner.h"
#include "foundation/numutil.h"
#include "foundation/textutil.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"

namespace {

// Used for API levels below kFirstLevel; kUnknownNew is used for levels past the table's end.
const API_LEVEL_ENTRY kUnknownOld{u"Unknown", 1.6};
const API_LEVEL_ENTRY kUnknownNew{u"Unknown", 1.8};
// Indexed by API level minus kFirstLevel, so level 7 is "2.1" and level 25 is "7.1.1". The second
// value is the lowest JDK a tool or platform of that level accepts, and also the highest Java
// level the platform recognises.
const API_LEVEL_ENTRY kApiLevels[] = {
    {u"2.1", 1.5},   {u"2.2", 1.5},   {u"2.3.1", 1.6}, {u"2.3.3", 1.6}, {u"3.0", 1.6},   {u"3.1", 1.6},
    {u"3.2", 1.6},   {u"4.0", 1.6},   {u"4.0.3", 1.6}, {u"4.1.2", 1.6}, {u"4.2.2", 1.6}, {u"4.3.1", 1.6},
    {u"4.4.2", 1.6}, {u"4.4W2", 1.6}, {u"5.0.1", 1.7}, {u"5.1.1", 1.7}, {u"6.0", 1.7},   {u"7.0", 1.8},
    {u"7.1.1", 1.8},
};
constexpr int64_t kFirstLevel = 7;
// Absorbs floating error in version comparisons, where a value such as 1.7 is computed as 1 +
// 7/10.0.
constexpr double kTolerance = 0.0001;

// A null buffer ignores the message, so callers that pass no error buffer still get only the
// return value.
void SetError(CMemBuffer* error, const char16_t* fmt, ...) {
    if (!error) return;
    va_list args;
    va_start(args, fmt);
    error->FormatV(fmt, args);
    va_end(args);
}

// Drops one trailing separator; a text shorter than two characters, or a
// drive root, counts as empty.
void NormaliseFolder(const char16_t* text, CMemBuffer& out) {
    out.SetText(text ? text : u"");
    int64_t n = out.GetTextLength();
    // For "C:\" the length is 3 and character 1 is ':', so the text counts as a drive root and is
    // cleared; "/opt/jdk/" becomes "/opt/jdk".
    if (n < 2 || out.GetText()[n - 2] == u':') {
        out.Free();
        return;
    }
    if (gIsPathSeparator(out.GetText()[n - 1])) out.SetTextN(out.GetText(), n - 1);
}

// Joins with '/' only when dir is non-empty and has no trailing separator; an empty dir yields rel
// alone.
void ToolUnder(const CMemBuffer& dir, const char16_t* rel, CMemBuffer& out) {
    out.SetText(dir.GetText());
    if (!out.IsTextEmpty() && !gIsPathSeparator(out.GetText()[out.GetTextLength() - 1])) out.AppendChar(u'/');
    out.AppendText(rel);
}

// JDK 1.8 gives 1.8 and JDK 17.0 gives 17.0, so any modern feature release lies above every table
// value.
double JdkValue(int major, int minor) { return major + minor / 10.0; }

// A file-collection predicate that matches a file name to the tool name passed in user, ignoring
// case.
bool SameName(const char16_t*, const char16_t* name, void* user) {
    return gTextICmp(name, static_cast<const char16_t*>(user)) == 0;
}

// The digits of `t` up to its first '.' (all of it without one); -1 when
// that part is empty or not all digits.
int64_t LeadingVersion(const char16_t* t) {
    std::u16string part(t);
    size_t dot = part.find(u'.');
    if (dot != std::u16string::npos) part.resize(dot);
    if (!gIsDecimalDigits(part.c_str())) return -1;
    int64_t v = 0;
    gParseDecimalDigits(part.c_str(), &v);
    return v;
}

}  // namespace

// Level numbers stand for Java 1.x: a JDK of feature 20 or later compiles Java 1.8 at the lowest,
// 12 to 19 compiles 1.7, and older ones compile 1.6.
int32_t gLowestJavaLevelOfJdk(int32_t jdk_feature) { return jdk_feature >= 20 ? 8 : jdk_feature >= 12 ? 7 : 6; }

// Picks kDefaultJavaLevel when it lies between the JDK's lowest level and the smaller of its
// feature and the platform's highest, else the lowest level. It returns 0 when that range is
// empty, for example a JDK of feature 21 (lowest 8) with a platform whose highest is 7.
int32_t gDefaultJavaLevel(int32_t jdk_feature, int32_t platform_highest) {
    const int32_t lowest = gLowestJavaLevelOfJdk(jdk_feature);
    const int32_t highest = std::min(jdk_feature, platform_highest);
    if (lowest <= kDefaultJavaLevel && kDefaultJavaLevel <= highest) return kDefaultJavaLevel;
    return lowest <= highest ? lowest : 0;
}

const API_LEVEL_ENTRY& gGetApiLevelEntry(int64_t level) {
    if (level < kFirstLevel) return kUnknownOld;
    int64_t i = level - kFirstLevel;
    if (i >= int64_t(std::size(kApiLevels))) return kUnknownNew;
    return kApiLevels[i];
}

// A null-terminated environment list that fixes the tools' locale, so their output is in a known
// encoding and language.
const char* const* gJavaToolEnvironment() {
    static const char* const entries[] = {"LC_ALL=C.UTF-8", nullptr};
    return entries;
}

// Frees every tool path and clears valid, so a failed check never leaves an earlier result behind.
void ResetToolchain(TOOLCHAIN& toolchain) {
    toolchain.valid = false;
    for (CMemBuffer& t : toolchain.tools) t.Free();
    toolchain.api_level = 0;
    toolchain.sdk_root.Free();
    toolchain.android_jar.Free();
    toolchain.target_version.Free();
    toolchain.work_dir.Free();
}

// Compares the five inputs case-sensitively; CToolchainInputCopy stores null as "", so a copy and
// a fresh input compare as texts.
int ToolchainInputsEqual(const TOOLCHAIN_INPUT& a, const TOOLCHAIN_INPUT& b) {
    return gTextCmp(a.jdk_dir, b.jdk_dir) == 0 && gTextCmp(a.android_jar, b.android_jar) == 0 &&
           gTextCmp(a.dx_jar, b.dx_jar) == 0 && gTextCmp(a.work_dir, b.work_dir) == 0 &&
           gTextCmp(a.target_version, b.target_version) == 0;
}

// Expects "<sdk>/platforms/<name>-<level>/android.jar" and scans back for the last three
// separators. For "/sdk/platforms/android-28/android.jar" the folder "android-28" gives level 28
// and sdk_root "/sdk/". It returns 1 only for a level above 0; on failure the level is 0 and
// sdk_root is empty.
int ParseAndroidJarPath(const char16_t* path, int64_t* api_level, CMemBuffer* sdk_root) {
    if (api_level) *api_level = 0;
    if (sdk_root) sdk_root->Free();
    int64_t n = int64_t(gTextLen(path));
    int64_t seps[3];
    int found = 0;
    for (int64_t i = n - 1; i >= 0 && found < 3; --i)
        if (gIsPathSeparator(path[i])) seps[found++] = i;
    if (found < 3) return 0;
    std::u16string folder(path + seps[1] + 1, size_t(seps[0] - seps[1] - 1));
    size_t dash = folder.rfind(u'-');
    if (folder.empty() || dash == std::u16string::npos) return 0;
    std::u16string digits = folder.substr(dash + 1);
    // At most nine digits keeps the parsed level within range.
    if (!gIsDecimalDigits(digits.c_str()) || digits.size() > 9) return 0;
    int64_t level = 0;
    gParseDecimalDigits(digits.c_str(), &level);
    if (api_level) *api_level = level;
    if (sdk_root) sdk_root->SetTextN(path, seps[2] + 1);
    return level > 0 ? 1 : 0;
}

// Fails when the configured JDK is below the table's JDK value for the tool's level; the message
// names the tool's path.
int CheckToolJdk(const char16_t* tool_path, int64_t api_level, int jdk_major, int jdk_minor, CMemBuffer* error) {
    const API_LEVEL_ENTRY& entry = gGetApiLevelEntry(api_level);
    if (JdkValue(jdk_major, jdk_minor) < entry.jdk_version - kTolerance) {
        SetError(error,
                 u"所找到的匹配工具软件\"%s\"(API级别%d)使用了JDK版本%.8G,但是当前所配置的JDK版本为%d.%d,"
                 u"请升级您的JDK或者安装对应低版本的安卓工具软件.",
                 tool_path, int32_t(api_level), entry.jdk_version, jdk_major, jdk_minor);
        return 0;
    }
    return 1;
}

// Takes the first match, in case-insensitive text order, whose leading folder version is at least
// api_level. If that version is above the level, it takes the entry before it instead. With api 26
// and folders 25.0.2 and 27.0.3, 27 matches and 25.0.2 is chosen; with api 28 and 28.0.3, that
// folder is chosen. The JDK check uses the matched version g.
int FindBuildTool(const char16_t* build_tools_dir, const char16_t* tool_name, int64_t api_level, CMemBuffer& path,
                  int jdk_major, int jdk_minor, CMemBuffer* error) {
    path.Free();
    CMemBuffer dir;
    dir.SetText(build_tools_dir);
    if (!dir.IsTextEmpty() && !gIsPathSeparator(dir.GetText()[dir.GetTextLength() - 1])) dir.AppendChar(u'/');
    CMemBuffer found;
    gCollectFiles(dir.GetText(), true, SameName, const_cast<char16_t*>(tool_name), 0, found);
    std::vector<std::u16string> paths;
    for (int64_t i = 0; i < found.GetItemCount(); ++i) paths.emplace_back(found.GetTextAt(i));
    found.FreeTextArray();
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::u16string& a, const std::u16string& b) { return gTextICmp(a.c_str(), b.c_str()) < 0; });
    const size_t cut = size_t(dir.GetTextLength());
    for (size_t i = 0; i < paths.size(); ++i) {
        // Paths no longer than the folder have no version part to read.
        if (paths[i].size() <= cut) continue;
        int64_t g = LeadingVersion(paths[i].c_str() + cut);
        if (g < 0 || g < api_level) continue;
        size_t chosen = (g > api_level && i > 0) ? i - 1 : i;
        path.SetText(paths[chosen].c_str());
        return CheckToolJdk(path.GetText(), g, jdk_major, jdk_minor, error);
    }
    SetError(error, u"所指定的工具软件\"%s\"不存在", tool_name);
    return 0;
}

// The defaults stay 1.6 unless the text parses. "1.8.0_292" gives 1 and 8; "17.0.2" gives 17 and 0
// through the dotted branch.
bool gParseJdkVersion(const char16_t* output, int* major, int* minor) {
    *major = 1;
    *minor = 6;
    if (!output) return false;
    // The line that names the version; other lines (such as "Picked up
    // JAVA_TOOL_OPTIONS") may hold digits too.
    const char16_t* p = output;
    std::u16string text(output);
    size_t at = text.find(u"version \"");
    if (at != std::u16string::npos) p = output + at;
    while (*p && !gIsAsciiDigit(*p)) ++p;
    int64_t a = 0, b = 0;
    const char16_t* q = gParseDecimalDigits(p, &a);
    // A null q means no digits followed; a value above 1000 is rejected.
    if (!q || a > 1000) return false;
    if (*q == u'.' && gParseDecimalDigits(q + 1, &b) && b <= 1000) {
        *major = int(a);
        *minor = int(b);
        return true;
    }
    // "17" alone: a JDK of version 9 or later names only its feature release
    if (a >= 9 && (*q == u'"' || *q == u'-' || *q == u'+')) {
        *major = int(a);
        *minor = 0;
        return true;
    }
    return false;
}

int GetJdkVersion(const TOOLCHAIN& toolchain, int* major, int* minor) {
    return GetJdkVersionOf(toolchain.tools[TOOL_JAVA].GetText(), toolchain.tools[TOOL_JAVAC].GetText(), major, minor);
}

// Seconds are at least 1, so a 500 ms limit reads 1 second and 60000 ms reads 60.
void gAppendToolTimedOut(CMemBuffer& text, const char16_t* tool, int32_t limit_ms, const char16_t* step) {
    if (!text.IsTextEmpty()) text.AppendNewLine();
    if (step && step[0]) text.AppendFormat(u"步骤\"%s\"中", step);
    text.AppendFormat(u"工具软件\"%s\"运行超过%d秒仍未结束,已将其终止", tool ? tool : u"",
                      int32_t(std::max<int32_t>(1, limit_ms / 1000)));
}

// Tries java, then javac. A launch failure or a non-zero exit code adds a note to why and moves on
// to the next tool. A timeout returns 0 at once, with timed_out naming the tool. A tool that exits
// with 0 but names no version ends the probe, without trying javac.
int GetJdkVersionOf(const char16_t* java, const char16_t* javac, int* major, int* minor, std::u16string* timed_out,
                    std::u16string* why) {
    *major = 1;
    *minor = 6;
    if (timed_out) timed_out->clear();
    if (why) why->clear();
    // what a tool did instead of naming its version
    const auto note = [why](const char16_t* format, const char16_t* tool, int32_t code = 0) {
        if (!why) return;
        CMemBuffer line;
        line.Format(format, tool ? tool : u"", code);
        if (!why->empty()) *why += u"\r\n";
        *why += line.GetText();
    };
    // The probe's time limit is the smaller of kJdkProbeTimeLimitMs and the general console tool
    // limit; CheckToolchain reports a timeout with the same value.
    CONSOLE_PROGRESS limit{nullptr, 0, 0, 0, std::min(kJdkProbeTimeLimitMs, gConsoleToolTimeLimitMs())};
    for (const char16_t* tool : {java, javac}) {
        CMemBuffer args, cmd, out;
        gAppendQuotedArgument(args, u"-version");
        gBuildCommandLine(tool, args.GetText(), cmd);
        int32_t code = -1;
        // Standard output and error go to one buffer, because -version prints to either.
        const int result = gRunConsoleCommand(cmd.GetText(), nullptr, kConsoleMultiByte, &out, &out, true, &code,
                                              &limit, gJavaToolEnvironment());
        if (result == kConsoleTimedOut) {
            if (timed_out) *timed_out = tool ? tool : u"";
            return 0;
        }
        if (result != 0) {
            note(u"执行工具软件\"%s\"失败", tool);
            continue;
        }
        if (code != 0) {
            note(u"工具软件\"%s\"(参数\"-version\")结束时的退出码为%d", tool, code);
            continue;
        }
        if (gParseJdkVersion(out.GetText(), major, minor)) return 1;
        note(out.IsTextEmpty() ? u"工具软件\"%s\"(参数\"-version\")结束时报告成功,但没有输出任何内容"
                               : u"工具软件\"%s\"(参数\"-version\")的输出中没有版本号",
             tool);
        return 0;
    }
    return 0;
}

// An index out of range fails without a message; an empty or missing path sets the error.
int CheckToolPath(const TOOLCHAIN& toolchain, int index, CMemBuffer* error) {
    if (index < 0 || index >= TOOL_COUNT) return 0;
    const CMemBuffer& path = toolchain.tools[index];
    if (!path.IsTextEmpty() && gPathExists(path.GetText())) return 1;
    SetError(error, u"所指定的工具软件\"%s\"不存在", path.GetText());
    return 0;
}

namespace {
// The two tools a check of the JDK folder `jdk` (normalised) probes.
void JdkProbeTools(const CMemBuffer& jdk, CMemBuffer& java, CMemBuffer& javac) {
    ToolUnder(jdk, u"bin/java", java);
    ToolUnder(jdk, u"bin/javac", javac);
}
}  // namespace

int CheckToolchain(TOOLCHAIN& toolchain, const TOOLCHAIN_INPUT& input, CMemBuffer* error, CJdkVersionProbe* early) {
    // The reset comes first, so every early return leaves valid false and no stale tool paths.
    ResetToolchain(toolchain);
    if (error) error->Free();
    CMemBuffer jdk, work;
    NormaliseFolder(input.jdk_dir, jdk);
    NormaliseFolder(input.work_dir, work);
    if (jdk.IsTextEmpty() || !gPathExists(jdk.GetText())) {
        SetError(error, u"所提供的Java SDK目录\"%s\"为空或不存在", jdk.GetText());
        return 0;
    }
    const char16_t* jar = input.android_jar ? input.android_jar : u"";
    if (!jar[0] || !gPathExists(jar)) {
        SetError(error, u"所提供的android.jar文件位置\"%s\"为空/不存在/无效", jar);
        return 0;
    }
    if (work.IsTextEmpty() || !gPathExists(work.GetText())) {
        SetError(error, u"所提供的临时工作目录\"%s\"为空或不存在", work.GetText());
        return 0;
    }
    double target = 0;
    const char16_t* target_text = input.target_version && input.target_version[0] ? input.target_version : nullptr;
    if (target_text) {
        // A target such as "1.7" is kept as the toolchain's target version; a text that does not
        // parse, or one below 1.6, fails.
        if (!gParseDoubleText(target_text, &target) || target < 1.6 - kTolerance) {
            SetError(error, u"所指定使用的JDK版本号\"%s\"格式无效或者太小(不能低于1.6)", target_text);
            return 0;
        }
        toolchain.target_version.SetText(target_text);
    }
    toolchain.work_dir.SetText(work.GetText());
    toolchain.android_jar.SetText(jar);
    if (!ParseAndroidJarPath(jar, &toolchain.api_level, &toolchain.sdk_root)) {
        SetError(error, u"所提供的android.jar文件位置\"%s\"为空/不存在/无效", jar);
        return 0;
    }
    JdkProbeTools(jdk, toolchain.tools[TOOL_JAVA], toolchain.tools[TOOL_JAVAC]);
    if (!CheckToolPath(toolchain, TOOL_JAVA, error) || !CheckToolPath(toolchain, TOOL_JAVAC, error)) return 0;
    int major = 1, minor = 6, probed = 0;
    std::u16string timed_out;
    std::u16string why;
    // Uses the early probe only when it was started for the same java and javac paths; otherwise
    // the JDK is probed here, on this thread.
    if (!early || !early->Take(toolchain.tools[TOOL_JAVA].GetText(), toolchain.tools[TOOL_JAVAC].GetText(), &probed,
                               &major, &minor, &timed_out, &why))
        probed = GetJdkVersionOf(toolchain.tools[TOOL_JAVA].GetText(), toolchain.tools[TOOL_JAVAC].GetText(), &major,
                                 &minor, &timed_out, &why);
    // The error reads as the base message, then ": " and the tools' notes, then a line naming a
    // tool that timed out.
    if (!probed) {
        SetError(error, u"获取当前所使用JDK版本失败");
        if (error && !why.empty()) {
            error->AppendText(u": ");
            error->AppendText(why.c_str());
        }
        if (error && !timed_out.empty())
            gAppendToolTimedOut(*error, timed_out.c_str(), std::min(kJdkProbeTimeLimitMs, gConsoleToolTimeLimitMs()));
        return 0;
    }
    const double k = JdkValue(major, minor);
    const API_LEVEL_ENTRY& entry = gGetApiLevelEntry(toolchain.api_level);
    // For API level 24 ("7.0", 1.8), a JDK of 1.7 fails here.
    if (k < entry.jdk_version - kTolerance) {
        SetError(error,
                 u"所指定Android系统(版本%s,API级别%d)使用了JDK版本%.8G,但是当前所配置的JDK版本为%d.%d,请升级您的JDK.",
                 entry.android_version, int32_t(toolchain.api_level), entry.jdk_version, major, minor);
        return 0;
    }
    // The levels this JDK's javac compiles for, checked here, so that the
    // build never runs javac to be told so.
    const int32_t feature = gJdkFeatureVersion(major, minor);
    const int32_t jdk_lowest = gLowestJavaLevelOfJdk(feature);
    if (!target_text) {
        // The platform's highest level is round((jdk value - 1) * 10), so 1.8 gives 8 and 1.6
        // gives 6.
        const int32_t level = gDefaultJavaLevel(feature, int32_t(std::lround((entry.jdk_version - 1.0) * 10)));
        if (level == 0) {
            SetError(error,
                     u"当前所配置的JDK版本为%d.%d,只能编译JDK版本1.%d及以上的程序,但是所指定的Android系统(版本%s,"
                     u"API级别%d)只能识别JDK版本最大为%.8G的程序,请换用较低版本的JDK或者较高API级别的Android系统.",
                     major, minor, jdk_lowest, entry.android_version, int32_t(toolchain.api_level), entry.jdk_version);
            return 0;
        }
        CMemBuffer level_text;
        level_text.Format(u"1.%d", level);
        toolchain.target_version.SetText(level_text.GetText());
        // The chosen level becomes the numeric target: level 7 gives 1.7.
        target = 1 + level / 10.0;
    } else if (target < 1 + jdk_lowest / 10.0 - kTolerance) {
        SetError(error, u"编译程序时指定了使用JDK版本%s,但是当前所配置的JDK版本为%d.%d,它只能编译JDK版本1.%d及以上的程序.",
                 toolchain.target_version.GetText(), major, minor, jdk_lowest);
        return 0;
    }
    const double e = target - kTolerance;
    // The JDK must be at least the target: JDK 1.7 with target 1.8 fails, while any JDK of 9 or
    // later passes this check.
    if (k < e) {
        SetError(error, u"编译程序时指定了使用JDK版本%s,但是当前所配置的JDK版本为%d.%d,请升级您的JDK.",
                 toolchain.target_version.GetText(), major, minor);
        return 0;
    }
    // The target must not exceed what the platform recognises: target 1.8 at API level 21
    // ("5.0.1", 1.7) fails.
    if (e > entry.jdk_version) {
        SetError(error,
                 u"当前程序指定了使用JDK版本%s编译,但是所指定对应的Android系统(版本%s,API级别%d)只能识别JDK版本最大为%.8G的程序.",
                 toolchain.target_version.GetText(), entry.android_version, int32_t(toolchain.api_level),
                 entry.jdk_version);
        return 0;
    }
    CMemBuffer build_tools;
    ToolUnder(toolchain.sdk_root, u"build-tools/", build_tools);
    if (!FindBuildTool(build_tools.GetText(), u"aapt", toolchain.api_level, toolchain.tools[TOOL_AAPT], major, minor,
                       error) ||
        !FindBuildTool(build_tools.GetText(), u"zipalign", toolchain.api_level, toolchain.tools[TOOL_ZIPALIGN], major,
                       minor, error))
        return 0;
    // apksigner is optional here: an app whose jarsigner signature holds
    // builds without it, and the pipeline names it when it is needed.
    if (!FindBuildTool(build_tools.GetText(), u"apksigner", toolchain.api_level, toolchain.tools[TOOL_APKSIGNER],
                       major, minor, nullptr))
        toolchain.tools[TOOL_APKSIGNER].Free();
    // An explicit dx_jar must exist as given; otherwise dx.jar is searched for under build-tools
    // like the other tools.
    if (input.dx_jar && input.dx_jar[0]) {
        toolchain.tools[TOOL_DX_JAR].SetText(input.dx_jar);
        if (!CheckToolPath(toolchain, TOOL_DX_JAR, error)) return 0;
    } else if (!FindBuildTool(build_tools.GetText(), u"dx.jar", toolchain.api_level, toolchain.tools[TOOL_DX_JAR],
                              major, minor, error)) {
        return 0;
    }

    // sdklib: the versioned jar that fits the level, else plain sdklib.jar
    CMemBuffer lib_dir, names;
    ToolUnder(toolchain.sdk_root, u"tools/lib/", lib_dir);
    // Names such as "sdklib-25.jar" or "sdklib25.jar" carry their version between the six-letter
    // prefix (plus an optional '-') and the first '.'. The same rule as FindBuildTool then picks
    // the matching name or the one sorted before it.
    gListDirectoryEntries(lib_dir.GetText(), u"sdklib*.jar", false, names);
    std::vector<std::u16string> sorted;
    for (int64_t i = 0; i < names.GetItemCount(); ++i) sorted.emplace_back(names.GetTextAt(i));
    names.FreeTextArray();
    std::sort(sorted.begin(), sorted.end());
    bool chosen = false;
    for (size_t i = 0; i < sorted.size() && !chosen; ++i) {
        const std::u16string& name = sorted[i];
        size_t dot = name.find(u'.');
        if (dot == std::u16string::npos || dot < 6) continue;
        size_t from = 6;
        if (from < dot && name[from] == u'-') ++from;
        std::u16string version = name.substr(from, dot - from);
        if (!gIsDecimalDigits(version.c_str()) || version.size() > 9) continue;
        int64_t v = 0;
        gParseDecimalDigits(version.c_str(), &v);
        if (v < toolchain.api_level) continue;
        const std::u16string& pick = (v > toolchain.api_level && i > 0) ? sorted[i - 1] : name;
        ToolUnder(lib_dir, pick.c_str(), toolchain.tools[TOOL_SDKLIB_JAR]);
        if (!CheckToolJdk(toolchain.tools[TOOL_SDKLIB_JAR].GetText(), v, major, minor, error)) return 0;
        chosen = true;
    }
    // Without a versioned match, plain sdklib.jar must exist in tools/lib.
    if (!chosen) {
        ToolUnder(lib_dir, u"sdklib.jar", toolchain.tools[TOOL_SDKLIB_JAR]);
        if (!CheckToolPath(toolchain, TOOL_SDKLIB_JAR, error)) return 0;
    }
    ToolUnder(jdk, u"bin/jarsigner", toolchain.tools[TOOL_JARSIGNER]);
    ToolUnder(toolchain.sdk_root, u"platform-tools/adb", toolchain.tools[TOOL_ADB]);
    if (!CheckToolPath(toolchain, TOOL_JARSIGNER, error) || !CheckToolPath(toolchain, TOOL_ADB, error)) return 0;
    // valid is set only here, after every required tool has been found.
    toolchain.valid = true;
    return 1;
}

// Stores null as "", so Get never hands out a null text.
void CToolchainInputCopy::Assign(const TOOLCHAIN_INPUT& input) {
    const char16_t* texts[5] = {input.jdk_dir, input.target_version, input.android_jar, input.dx_jar,
                                input.work_dir};
    for (int i = 0; i < 5; ++i) texts_[i] = texts[i] ? texts[i] : u"";
    set_ = true;
}

// Rebuilds the input in the same order as Assign filled texts_, which follows TOOLCHAIN_INPUT's
// field order. The pointers stay valid until the next Assign.
TOOLCHAIN_INPUT CToolchainInputCopy::Get() const {
    return TOOLCHAIN_INPUT{texts_[0].c_str(), texts_[1].c_str(), texts_[2].c_str(), texts_[3].c_str(),
                           texts_[4].c_str()};
}

// Refuses while a probe is pending or when the folder normalises to empty. If the thread cannot be
// created it returns false with nothing pending, and CheckToolchain then probes the tools itself.
bool CJdkVersionProbe::Start(const char16_t* jdk_dir) {
    if (pending_) return false;
    CMemBuffer jdk, java, javac;
    NormaliseFolder(jdk_dir, jdk);
    if (jdk.IsTextEmpty()) return false;
    JdkProbeTools(jdk, java, javac);
    java_ = java.GetText();
    javac_ = javac.GetText();
    taken_ = false;
    try {
        thread_ = std::thread(
            [this] { result_ = GetJdkVersionOf(java_.c_str(), javac_.c_str(), &major_, &minor_, &timed_out_, &why_); });
    } catch (const std::system_error&) {
        return false;  // the check probes the tools itself
    }
    pending_ = true;
    return true;
}

bool CJdkVersionProbe::Take(const char16_t* java, const char16_t* javac, int* result, int* major, int* minor,
                            std::u16string* timed_out, std::u16string* why) {
    // Hands over the result only for the exact java and javac paths the probe ran; on a mismatch
    // the probe stays pending.
    if (!pending_ || java_ != (java ? java : u"") || javac_ != (javac ? javac : u"")) return false;
    Drop();
    *result = result_;
    *major = major_;
    *minor = minor_;
    if (timed_out) *timed_out = timed_out_;
    if (why) *why = why_;
    taken_ = true;
    return true;
}

std::u16string CJdkVersionProbe::Drop() {
    // the probe's tools end by their time limit at the latest
    if (thread_.joinable()) thread_.join();
    // Returns the timed-out tool only for a result no one took, so a caller can still report a
    // probe that timed out unseen. After Take, pending_ is already false and the text returned is
    // empty.
    const bool untaken = pending_;
    pending_ = false;
    return untaken ? timed_out_ : std::u16string();
}
