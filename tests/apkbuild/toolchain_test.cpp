// Toolchain checks on a JDK and SDK made of stand-in tools.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "android/apk/toolchain.h"
#include "tests/common/testtext.h"
#include "toolfarm.h"

namespace {

TEST(ToolchainTest, ValidToolchainFindsEveryTool) {
    CToolFarm farm;
    std::u16string jdk = farm.W(farm.jdk + "/"), jar = farm.W(farm.AndroidJar()), work = farm.W(farm.work);
    TOOLCHAIN_INPUT input{jdk.c_str(), u"", jar.c_str(), u"", work.c_str()};
    TOOLCHAIN t;
    CMemBuffer error;
    ASSERT_EQ(CheckToolchain(t, input, &error), 1) << U8(error.GetText());
    EXPECT_TRUE(t.valid);
    EXPECT_EQ(t.api_level, 23);
    EXPECT_EQ(U8(t.sdk_root.GetText()), farm.sdk + "/");
    EXPECT_EQ(U8(t.target_version.GetText()), "1.7");
    EXPECT_EQ(U8(t.work_dir.GetText()), farm.work);
    const char* expected[TOOL_COUNT] = {"/bin/java", "/bin/javac", "/bin/jarsigner", "/build-tools/23.0.0/aapt",
                                        "/build-tools/23.0.0/lib/dx.jar", "/tools/lib/sdklib.jar",
                                        "/build-tools/23.0.0/zipalign", "/platform-tools/adb",
                                        "/build-tools/23.0.0/apksigner"};
    for (int i = 0; i < TOOL_COUNT; ++i) {
        std::string base = i <= TOOL_JARSIGNER ? farm.jdk : farm.sdk;
        EXPECT_EQ(U8(t.tools[i].GetText()), base + expected[i]) << i;
    }
    ResetToolchain(t);
    EXPECT_FALSE(t.valid);
    EXPECT_TRUE(t.tools[TOOL_AAPT].IsTextEmpty());
    // without apksigner the toolchain still holds: only apps that need its
    // signature ask for it
    unlink((farm.sdk + "/build-tools/23.0.0/apksigner").c_str());
    ASSERT_EQ(CheckToolchain(t, input, &error), 1) << U8(error.GetText());
    EXPECT_TRUE(t.tools[TOOL_APKSIGNER].IsTextEmpty());
    EXPECT_EQ(U8(error.GetText()), "");
}

TEST(ToolchainTest, RefusedInputsSayWhy) {
    CToolFarm farm;
    std::u16string jdk = farm.W(farm.jdk), jar = farm.W(farm.AndroidJar()), work = farm.W(farm.work);
    std::u16string bad_jar = farm.W(farm.sdk + "/platforms/android-x/android.jar");
    farm.Write(farm.sdk + "/platforms/android-x/android.jar", "jar");
    const struct {
        const char16_t *jdk, *version, *jar, *work;
        std::string error;
    } cases[] = {
        {u"/", u"", jar.c_str(), work.c_str(), "所提供的Java SDK目录\"\"为空或不存在"},
        {u"C:\\", u"", jar.c_str(), work.c_str(), "所提供的Java SDK目录\"\"为空或不存在"},
        {u"/no/jdk/", u"", jar.c_str(), work.c_str(), "所提供的Java SDK目录\"/no/jdk\"为空或不存在"},
        {jdk.c_str(), u"", u"", work.c_str(), "所提供的android.jar文件位置\"\"为空/不存在/无效"},
        {jdk.c_str(), u"", bad_jar.c_str(), work.c_str(),
         "所提供的android.jar文件位置\"" + gUtf16ToUtf8(bad_jar) + "\"为空/不存在/无效"},
        {jdk.c_str(), u"", jar.c_str(), u"/no/work", "所提供的临时工作目录\"/no/work\"为空或不存在"},
        {jdk.c_str(), u"1.5", jar.c_str(), work.c_str(), "所指定使用的JDK版本号\"1.5\"格式无效或者太小(不能低于1.6)"},
        {jdk.c_str(), u"abc", jar.c_str(), work.c_str(), "所指定使用的JDK版本号\"abc\"格式无效或者太小(不能低于1.6)"},
        {jdk.c_str(), u"18", jar.c_str(), work.c_str(), "编译程序时指定了使用JDK版本18,但是当前所配置的JDK版本为17.0,请升级您的JDK."},
        {jdk.c_str(), u"1.8", jar.c_str(), work.c_str(),
         "当前程序指定了使用JDK版本1.8编译,但是所指定对应的Android系统(版本6.0,API级别23)只能识别JDK版本最大为1.7的程序."},
    };
    for (const auto& c : cases) {
        TOOLCHAIN_INPUT input{c.jdk, c.version, c.jar, u"", c.work};
        TOOLCHAIN t;
        CMemBuffer error;
        EXPECT_EQ(CheckToolchain(t, input, &error), 0);
        EXPECT_FALSE(t.valid);
        EXPECT_EQ(U8(error.GetText()), c.error);
        EXPECT_EQ(CheckToolchain(t, input, nullptr), 0);  // no text, still refused
    }
}

// A JDK of version 20 or later, whose javac refuses Java 1.7 ("Source
// option 7 is no longer supported"), as a stand-in: its java and javac
// answer the version, and javac fails for 1.7 as that JDK's does.
void WriteJdkRefusingJava7(const CToolFarm& farm, const std::string& jdk) {
    CToolFarm::Write(jdk + "/bin/java", "#!/bin/sh\necho 'openjdk version \"21.0.2\" 2024-01-16' >&2\n");
    CToolFarm::Write(jdk + "/bin/javac",
                     "#!/bin/sh\nfor a in \"$@\"; do\n"
                     "  case \"$a\" in -version) echo 'javac 21.0.2'; exit 0;;\n"
                     "  1.7|7) echo 'error: Source option 7 is no longer supported. Use 8 or later.' >&2; exit 2;; esac\n"
                     "done\nexit 0\n");
    chmod((jdk + "/bin/java").c_str(), 0755);
    chmod((jdk + "/bin/javac").c_str(), 0755);
    CToolFarm::Link(jdk + "/bin/jarsigner");
    (void)farm;
}

// With no Java level set, the check picks one that the JDK compiles for
// and the platform reads: 1.7 where both take it, else the lowest both
// take (1.8 for a JDK that refuses 1.7 and a platform of level 24). Where
// no level fits (such a JDK and a platform that reads only 1.7 classes), or
// a level set is one the JDK refuses, the check says so before any javac
// runs.
TEST(ToolchainTest, TheDefaultJavaLevelIsOneTheJdkAndThePlatformTake) {
    CToolFarm farm;
    const std::string jdk21 = farm.root + "/jdk21";
    WriteJdkRefusingJava7(farm, jdk21);
    for (const char* tool : {"aapt", "zipalign"}) CToolFarm::Link(farm.sdk + "/build-tools/24.0.0/" + tool);
    CToolFarm::Write(farm.sdk + "/build-tools/24.0.0/lib/dx.jar", "jar");
    CToolFarm::Write(farm.sdk + "/platforms/android-24/android.jar", "jar");
    const std::u16string jdk = farm.W(jdk21), work = farm.W(farm.work);
    const std::u16string jar23 = farm.W(farm.AndroidJar());
    const std::u16string jar24 = farm.W(farm.sdk + "/platforms/android-24/android.jar");
    const std::string javac = jdk21 + "/bin/javac";
    // the stand-in refuses 1.7 as the real one does
    ASSERT_NE(std::system((javac + " -source 1.7 -target 1.7 2>/dev/null").c_str()), 0);

    TOOLCHAIN t;
    CMemBuffer error;
    TOOLCHAIN_INPUT input{jdk.c_str(), u"", jar24.c_str(), u"", work.c_str()};
    ASSERT_EQ(CheckToolchain(t, input, &error), 1) << U8(error.GetText());
    EXPECT_EQ(U8(t.target_version.GetText()), "1.8");
    const std::string level = U8(t.target_version.GetText());
    EXPECT_EQ(std::system((javac + " -source " + level + " -target " + level).c_str()), 0);

    input.android_jar = jar23.c_str();
    EXPECT_EQ(CheckToolchain(t, input, &error), 0);
    EXPECT_EQ(U8(error.GetText()),
              "当前所配置的JDK版本为21.0,只能编译JDK版本1.8及以上的程序,但是所指定的Android系统(版本6.0,API级别23)"
              "只能识别JDK版本最大为1.7的程序,请换用较低版本的JDK或者较高API级别的Android系统.");

    input.android_jar = jar24.c_str();
    input.target_version = u"1.7";
    EXPECT_EQ(CheckToolchain(t, input, &error), 0);
    EXPECT_EQ(U8(error.GetText()),
              "编译程序时指定了使用JDK版本1.7,但是当前所配置的JDK版本为21.0,它只能编译JDK版本1.8及以上的程序.");

    // The rule itself: 1.7 first, else the lowest level both take.
    EXPECT_EQ(gDefaultJavaLevel(17, 7), 7);
    EXPECT_EQ(gDefaultJavaLevel(8, 8), 7);
    EXPECT_EQ(gDefaultJavaLevel(6, 7), 6);
    EXPECT_EQ(gDefaultJavaLevel(21, 8), 8);
    EXPECT_EQ(gDefaultJavaLevel(21, 7), 0);
    EXPECT_EQ(gDefaultJavaLevel(11, 6), 6);
    EXPECT_EQ(gDefaultJavaLevel(12, 6), 0);
}

TEST(ToolchainTest, MissingToolsAreNamed) {
    CToolFarm farm;
    std::u16string jdk = farm.W(farm.jdk), work = farm.W(farm.work);
    // API level 26 with build-tools 23 only
    farm.Write(farm.sdk + "/platforms/android-26/android.jar", "jar");
    std::u16string jar26 = farm.W(farm.sdk + "/platforms/android-26/android.jar");
    TOOLCHAIN t;
    CMemBuffer error;
    TOOLCHAIN_INPUT input{jdk.c_str(), u"", jar26.c_str(), u"", work.c_str()};
    EXPECT_EQ(CheckToolchain(t, input, &error), 0);
    EXPECT_EQ(U8(error.GetText()), "所指定的工具软件\"aapt\"不存在");
    // a missing adb
    unlink((farm.sdk + "/platform-tools/adb").c_str());
    std::u16string jar = farm.W(farm.AndroidJar());
    input.android_jar = jar.c_str();
    EXPECT_EQ(CheckToolchain(t, input, &error), 0);
    EXPECT_EQ(U8(error.GetText()), "所指定的工具软件\"" + farm.sdk + "/platform-tools/adb\"不存在");
    // a given dx.jar that is not there
    input.dx_jar = u"/no/dx.jar";
    EXPECT_EQ(CheckToolchain(t, input, &error), 0);
    EXPECT_EQ(U8(error.GetText()), "所指定的工具软件\"/no/dx.jar\"不存在");
}

TEST(ToolchainTest, BuildToolOfTheNearestVersion) {
    CToolFarm farm;
    std::string bt = farm.root + "/bt/";
    farm.Write(bt + "19.1.0/aapt", "x");
    farm.Write(bt + "21.0.2/aapt", "x");
    farm.Write(bt + "debian/aapt", "x");
    CMemBuffer path, error;
    std::u16string dir = farm.W(bt);
    // level 20: 21.0.2 decides, its predecessor is chosen, checked against level 21
    EXPECT_EQ(FindBuildTool(dir.c_str(), u"aapt", 20, path, 1, 7, &error), 1);
    EXPECT_EQ(U8(path.GetText()), bt + "19.1.0/aapt");
    EXPECT_EQ(FindBuildTool(dir.c_str(), u"aapt", 20, path, 1, 6, &error), 0);
    EXPECT_EQ(U8(error.GetText()), "所找到的匹配工具软件\"" + bt +
                                         "19.1.0/aapt\"(API级别21)使用了JDK版本1.7,但是当前所配置的JDK版本为1.6,"
                                         "请升级您的JDK或者安装对应低版本的安卓工具软件.");
    EXPECT_EQ(FindBuildTool(dir.c_str(), u"aapt", 19, path, 1, 6, &error), 1);
    EXPECT_EQ(U8(path.GetText()), bt + "19.1.0/aapt");
    EXPECT_EQ(FindBuildTool(dir.c_str(), u"aapt", 22, path, 17, 0, &error), 0);
    EXPECT_EQ(U8(error.GetText()), "所指定的工具软件\"aapt\"不存在");
}

TEST(ToolchainTest, AndroidJarPathsAndJdkVersions) {
    const struct {
        const char16_t* path;
        int ok;
        int64_t level;
        std::string root;
    } paths[] = {
        {u"/sdk/android/platforms/android-25/android.jar", 1, 25, "/sdk/android/"},
        {u"D:\\sdk\\android\\platforms\\android-25\\android.jar", 1, 25, "D:\\sdk\\android\\"},
        {u"platforms/android-25/android.jar", 0, 0, ""},  // fewer than three separators
        {u"/sdk/platforms/android-/android.jar", 0, 0, ""},
        {u"/sdk/platforms/android-2x/android.jar", 0, 0, ""},
        {u"/sdk/platforms/android-0/android.jar", 0, 0, "/sdk/"},
    };
    for (const auto& c : paths) {
        int64_t level = -1;
        CMemBuffer root;
        EXPECT_EQ(ParseAndroidJarPath(c.path, &level, &root), c.ok) << U8(c.path);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(U8(root.GetText()), c.root);
    }
    const struct {
        const char16_t* output;
        bool ok;
        int major, minor;
    } versions[] = {
        {u"java version \"1.8.0_151\"\nJava(TM) SE Runtime Environment (build 1.8.0_151-b12)", true, 1, 8},
        {u"java version \"9.0.1\"", true, 9, 0},
        {u"Picked up JAVA_TOOL_OPTIONS: -Xmx2g\nopenjdk version \"17.0.15\" 2025-04-15", true, 17, 0},
        {u"openjdk version \"21\" 2023-09-19", true, 21, 0},
        {u"no digits here", false, 1, 6},
        {u"version \"1\"", false, 1, 6},
        // numbers too long for 64 bits once wrapped round to a negative or
        // small version
        {u"java version \"18446744073709551615.5\"", false, 1, 6},
        {u"java version \"1.18446744073709551615\"", false, 1, 6},
        {u"java version \"18446744073709551617.5\"", false, 1, 6},
    };
    for (const auto& c : versions) {
        int major = 0, minor = 0;
        EXPECT_EQ(gParseJdkVersion(c.output, &major, &minor), c.ok) << U8(c.output);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
    }
    EXPECT_EQ(gGetApiLevelEntry(6).jdk_version, 1.6);
    EXPECT_EQ(gGetApiLevelEntry(26).jdk_version, 1.8);
    EXPECT_STREQ(reinterpret_cast<const char*>(gGetApiLevelEntry(21).android_version),
                 reinterpret_cast<const char*>(u"5.0.1"));
}

TEST(ToolchainTest, InputsEqualAndTheirCopy) {
    TOOLCHAIN_INPUT a{u"/jdk", u"1.7", u"/sdk/platforms/android-23/android.jar", u"", u"/work"};
    CToolchainInputCopy copy;
    EXPECT_FALSE(copy.IsSet());
    copy.Assign(a);
    EXPECT_TRUE(copy.IsSet());
    EXPECT_EQ(ToolchainInputsEqual(copy.Get(), a), 1);
    TOOLCHAIN_INPUT b = a;
    b.work_dir = u"/Work";  // paths are case-sensitive here
    EXPECT_EQ(ToolchainInputsEqual(a, b), 0);
    b = a;
    b.target_version = u"1.70";
    EXPECT_EQ(ToolchainInputsEqual(a, b), 0);
}

}  // namespace

namespace {

// A JDK whose java and javac are scripts that note each run in `log` and
// answer "-version" with `answer` on standard error and exit code `code`.
void WriteProbedJdk(const std::string& jdk, const std::string& log, const std::string& answer, int code) {
    for (const char* tool : {"java", "javac"}) {
        const std::string path = jdk + "/bin/" + tool;
        CToolFarm::Write(path, "#!/bin/sh\necho \"" + std::string(tool) + " $*\" >> '" + log + "'\necho '" + answer +
                                   "' >&2\nexit " + std::to_string(code) + "\n");
        chmod(path.c_str(), 0755);
    }
    CToolFarm::Link(jdk + "/bin/jarsigner");
}

int CountLines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

// The version probe started ahead (as a build starts it) gives the check
// exactly what the check's own probe gives: the same result, the same
// message on a failure, the same tools and levels; the check takes it
// instead of running the tools again, and only when it was started for that
// JDK's tools, and only once.
TEST(ToolchainTest, AProbeStartedAheadGivesWhatTheCheckWouldProbe) {
    CToolFarm farm;
    const std::string log = farm.root + "/probes.txt";
    struct JdkCase {
        const char* name;
        std::string answer;
        int code;
        int result;
        std::string error;
    } cases[] = {
        {"jdk17", "openjdk version \"17.0.15\" 2025-04-15", 0, 1, ""},
        {"jdk8", "java version \"1.8.0_402\"", 0, 1, ""},
        {"jdk6", "java version \"1.6.0_45\"", 0, 0,
         "所指定Android系统(版本6.0,API级别23)使用了JDK版本1.7,但是当前所配置的JDK版本为1.6,请升级您的JDK."},
        {"failing", "Error: could not create the Java Virtual Machine.", 1, 0,
         "获取当前所使用JDK版本失败: 工具软件\"<jdk>/bin/java\"(参数\"-version\")结束时的退出码为1\r\n"
         "工具软件\"<jdk>/bin/javac\"(参数\"-version\")结束时的退出码为1"},
        {"no version", "hello", 0, 0,
         "获取当前所使用JDK版本失败: 工具软件\"<jdk>/bin/java\"(参数\"-version\")的输出中没有版本号"},
        // a java that ends as if it had answered, and says nothing, is named
        {"silent", "", 0, 0,
         "获取当前所使用JDK版本失败: 工具软件\"<jdk>/bin/java\"(参数\"-version\")结束时报告成功,但没有输出任何内容"},
    };
    const std::u16string jar = farm.W(farm.AndroidJar()), work = farm.W(farm.work);
    for (const JdkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jdk = farm.root + "/" + c.name;
        WriteProbedJdk(jdk, log, c.answer, c.code);
        const std::string expected = std::regex_replace(c.error, std::regex("<jdk>"), jdk);
        const std::u16string jdk16 = farm.W(jdk), jdk16_slash = farm.W(jdk + "/");
        const TOOLCHAIN_INPUT input{jdk16.c_str(), u"", jar.c_str(), u"", work.c_str()};

        unlink(log.c_str());
        TOOLCHAIN own;
        CMemBuffer own_error;
        EXPECT_EQ(CheckToolchain(own, input, &own_error), c.result);
        EXPECT_EQ(U8(own_error.GetText()), expected);
        const int own_runs = CountLines(CToolFarm::Read(log));
        EXPECT_GE(own_runs, 1);

        unlink(log.c_str());
        CJdkVersionProbe probe;
        ASSERT_TRUE(probe.Start(jdk16_slash.c_str()));  // the folder as the setting may give it
        EXPECT_FALSE(probe.Start(jdk16.c_str()));       // one at a time
        TOOLCHAIN ahead;
        CMemBuffer ahead_error;
        EXPECT_EQ(CheckToolchain(ahead, input, &ahead_error, &probe), c.result);
        EXPECT_TRUE(probe.WasTaken());
        EXPECT_FALSE(probe.IsStarted());
        EXPECT_EQ(U8(ahead_error.GetText()), expected);
        EXPECT_EQ(ahead.valid, own.valid);
        EXPECT_EQ(U8(ahead.target_version.GetText()), U8(own.target_version.GetText()));
        for (int i = 0; i < TOOL_COUNT; ++i) EXPECT_EQ(U8(ahead.tools[i].GetText()), U8(own.tools[i].GetText())) << i;
        // the tools ran as often as for the check's own probe, not again
        EXPECT_EQ(CountLines(CToolFarm::Read(log)), own_runs);

        // a taken result is not taken again: the next check probes itself
        EXPECT_EQ(CheckToolchain(ahead, input, &ahead_error, &probe), c.result);
        EXPECT_EQ(CountLines(CToolFarm::Read(log)), 2 * own_runs);
    }

    // A probe of another JDK is never taken: the check probes its own JDK,
    // and the other probe is dropped without a result.
    const std::u16string jdk17 = farm.W(farm.root + "/jdk17"), jdk6 = farm.W(farm.root + "/jdk6");
    unlink(log.c_str());
    CJdkVersionProbe other;
    ASSERT_TRUE(other.Start(jdk6.c_str()));
    TOOLCHAIN t;
    CMemBuffer error;
    const TOOLCHAIN_INPUT input{jdk17.c_str(), u"", jar.c_str(), u"", work.c_str()};
    EXPECT_EQ(CheckToolchain(t, input, &error, &other), 1) << U8(error.GetText());
    EXPECT_FALSE(other.WasTaken());
    EXPECT_TRUE(other.IsStarted());
    other.Drop();
    EXPECT_FALSE(other.IsStarted());
    EXPECT_EQ(CToolFarm::Read(log), "java -version\njava -version\n");
    // and a dropped probe gives nothing
    EXPECT_EQ(CheckToolchain(t, TOOLCHAIN_INPUT{jdk6.c_str(), u"", jar.c_str(), u"", work.c_str()}, &error, &other), 0);
    EXPECT_FALSE(other.WasTaken());
}
