// One real build of a small generated project on the tools of the SDK folder
// beside the plug-in (laid out by the build from Debian's packages) and the
// installed JDK. The slow tools run at most once per test program: the APK
// and the project with a Java error are each built on first use (CTest runs
// every test in a process of its own).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "android/apk/apkbuilder.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "tests/common/testtext.h"
#include "toolfarm.h"

namespace {

constexpr const char* kJdk = "/usr/lib/jvm/default-java";
constexpr const char* kDebianTools = "/usr/lib/android-sdk/build-tools/debian/";

struct BuildResult {
    int ok = 0;
    std::string log;
    int64_t javac_offset = -1;
};

// Runs a tool from an argument vector; its exit code and merged output.
int RunTool(const std::vector<std::u16string>& argv, std::string* output) {
    CMemBuffer args, cmd, out;
    for (size_t i = 1; i < argv.size(); ++i) gAppendQuotedArgument(args, argv[i].c_str());
    gBuildCommandLine(argv[0].c_str(), args.GetText(), cmd);
    int32_t code = -1;
    if (gRunConsoleCommand(cmd.GetText(), nullptr, kConsoleUtf8, &out, &out, false, &code, nullptr) != 0) return -1;
    if (output) *output = U8(out.GetText());
    return code;
}

class RealApkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        farm_ = new CToolFarm;
        std::string sdk = std::string(PLUGIN_DIR) + "sdk/android";
        jar_ = gUtf8ToUtf16(sdk + "/platforms/android-23/android.jar");
        // a work folder with a blank and Chinese characters: javac's source
        // list then holds a quoted R.java path with both
        const std::string work_dir = farm_->root + "/工作 目录";
        CToolFarm::MakeDirs(work_dir);
        std::u16string jdk = gUtf8ToUtf16(kJdk), work = gUtf8ToUtf16(work_dir);
        TOOLCHAIN_INPUT input{jdk.c_str(), u"", jar_.c_str(), u"", work.c_str()};
        CMemBuffer error;
        toolchain_ok_ = CheckToolchain(toolchain_, input, &error);
        toolchain_error_ = U8(error.GetText());
        apk_ = farm_->root + "/输出/示例.apk";
    }
    static const BuildResult& Good() {
        if (good_built_) return good_;
        good_built_ = true;
        // the project lies in a folder with a blank and Chinese characters
        std::string project = farm_->root + "/示例 工程";
        std::string copy = "cp -r '" APK_FIXTURE_DIR "' '" + project + "'";
        if (std::system(copy.c_str()) != 0) return good_;
        CToolFarm::MakeDirs(farm_->root + "/输出");
        good_ = Build(project, 1);
        return good_;
    }
    // The project without a minimum level (1) and with the default target:
    // jarsigner's signature would not hold, so apksigner signs.
    static const BuildResult& LowMinimum() {
        if (low_built_) return low_;
        low_built_ = true;
        std::string project = farm_->root + "/最低 级别";
        std::string copy = "cp -r '" APK_FIXTURE_DIR "' '" + project + "'";
        if (std::system(copy.c_str()) != 0) return low_;
        std::string manifest = CToolFarm::Read(project + "/AndroidManifest.xml");
        const std::string levels = "<uses-sdk android:minSdkVersion=\"19\" android:targetSdkVersion=\"23\" />";
        size_t at = manifest.find(levels);
        if (at == std::string::npos) return low_;
        manifest.replace(at, levels.size(), "<uses-sdk android:targetSdkVersion=\"24\" />");
        CToolFarm::Write(project + "/AndroidManifest.xml", manifest);
        CToolFarm::MakeDirs(farm_->root + "/输出");
        low_ = Build(project, 1, LowApk(), 1, 24);
        return low_;
    }
    static std::string LowApk() { return farm_->root + "/输出/最低.apk"; }
    static const BuildResult& Broken() {
        if (broken_built_) return broken_;
        broken_built_ = true;
        // the project with an error in a user's method
        std::string broken = farm_->root + "/broken";
        std::string copy2 = "cp -r '" APK_FIXTURE_DIR "' '" + broken + "'";
        if (std::system(copy2.c_str()) != 0) return broken_;
        CToolFarm::Write(broken + "/src/com/example/demo/ShuJu.java",
                         "package com.example.demo;\n\npublic class ShuJu {\n    public static int rg_add(int a, int b) {\n"
                         "        return a + undefinedName;\n    }\n}\n");
        CToolFarm::MakeDirs(farm_->root + "/输出");
        broken_ = Build(broken, 0, farm_->root + "/输出/broken.apk");
        return broken_;
    }
    static void TearDownTestSuite() {
        delete farm_;
        farm_ = nullptr;
    }
    // The fixture's levels are 19 and 23.
    static BuildResult Build(const std::string& project, int debug, const std::string& apk = apk_,
                             int32_t min_level = 19, int32_t target_level = 23) {
        std::u16string root = gUtf8ToUtf16(project), out = gUtf8ToUtf16(apk);
        std::u16string keystore = gUtf8ToUtf16(std::string(PLUGIN_DIR) + (debug ? "keys/qdebug.keystore" : "keys/qrelease.keystore"));
        APK_BUILD_PARAMS p{root.c_str(), u"src", u"res", u"assets", u"libs", keystore.c_str(),
                           debug ? u"qandroiddebugkey" : u"qandroidreleasekey", u"quarnel", u"quarnel", debug,
                           out.c_str(), u"", u"", min_level, target_level};
        BuildResult r;
        CMemBuffer log;
        r.ok = BuildApk(toolchain_, p, &log, &r.javac_offset, false, nullptr);
        r.log = U8(log.GetText());
        if (r.javac_offset >= 0) r.log = U8(log.GetText() + r.javac_offset);
        return r;
    }
    void SetUp() override { ASSERT_TRUE(toolchain_ok_) << toolchain_error_; }

    static CToolFarm* farm_;
    static std::u16string jar_;
    static TOOLCHAIN toolchain_;
    static int toolchain_ok_;
    static std::string toolchain_error_;
    static std::string apk_;
    static BuildResult good_, broken_, low_;
    static bool good_built_, broken_built_, low_built_;
};

CToolFarm* RealApkTest::farm_ = nullptr;
std::u16string RealApkTest::jar_;
TOOLCHAIN RealApkTest::toolchain_;
int RealApkTest::toolchain_ok_ = 0;
std::string RealApkTest::toolchain_error_;
std::string RealApkTest::apk_;
BuildResult RealApkTest::good_, RealApkTest::broken_, RealApkTest::low_;
bool RealApkTest::good_built_ = false, RealApkTest::broken_built_ = false, RealApkTest::low_built_ = false;

TEST_F(RealApkTest, ToolchainOfTheSdkFolderBesideThePlugin) {
    EXPECT_EQ(toolchain_.api_level, 23);
    EXPECT_EQ(U8(toolchain_.tools[TOOL_JAVAC].GetText()), std::string(kJdk) + "/bin/javac");
    EXPECT_EQ(U8(toolchain_.tools[TOOL_AAPT].GetText()), std::string(PLUGIN_DIR) + "sdk/android/build-tools/23.0.0/aapt");
}

TEST_F(RealApkTest, SignedAlignedApkWithTheGeneratedClasses) {
    const BuildResult& good = Good();
    ASSERT_EQ(good.ok, 1) << good.log;
    std::u16string apk = gUtf8ToUtf16(apk_);
    std::string out;
    EXPECT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "zipalign"), u"-c", u"4", apk}, &out), 0) << out;
    // jarsigner signed it (minimum 19, target 23): its v1 signature holds on
    // every level from 19 to 35, and not below 19
    const std::u16string apksigner = gUtf8ToUtf16(std::string(kDebianTools) + "apksigner");
    EXPECT_EQ(RunTool({apksigner, u"verify", u"--min-sdk-version", u"19", u"--max-sdk-version", u"35", u"-v", apk}, &out),
              0)
        << out;
    EXPECT_NE(out.find("Verified using v2 scheme (APK Signature Scheme v2): false"), std::string::npos) << out;
    EXPECT_NE(RunTool({apksigner, u"verify", u"--min-sdk-version", u"18", u"--max-sdk-version", u"35", apk}, &out), 0)
        << out;
    ASSERT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "aapt"), u"dump", u"badging", apk}, &out), 0) << out;
    EXPECT_NE(out.find("package: name='com.example.demo'"), std::string::npos) << out;
    EXPECT_NE(out.find("application-label:'示例程序'"), std::string::npos) << out;
    EXPECT_NE(out.find("launchable-activity: name='com.example.demo.QiDongLei'"), std::string::npos) << out;
    ASSERT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "dexdump"), apk}, &out), 0);
    for (const char* cls : {"Lcom/example/demo/QiDongLei;", "Lcom/example/demo/QiDongLei$re_OnClick;",
                            "Lcom/example/demo/ShuJu;", "Lcom/example/demo/R$layout;"})
        EXPECT_NE(out.find(std::string("Class descriptor  : '") + cls + "'"), std::string::npos) << cls;
    // a debug build keeps line numbers
    EXPECT_NE(out.find("QiDongLei.java"), std::string::npos);
}

TEST_F(RealApkTest, JavacErrorsStartAtTheOffset) {
    const BuildResult& broken = Broken();
    EXPECT_EQ(broken.ok, 0);
    ASSERT_GE(broken.javac_offset, 0) << broken.log;
    // JDK 17 first warns that Java 7 is obsolete; the error lines follow
    EXPECT_NE(broken.log.find("\nsrc/com/example/demo/ShuJu.java:5: error: cannot find symbol\n"), std::string::npos)
        << broken.log;
}

// An app without a minimum level: apksigner signed it after alignment, and
// the signature holds on every level from 1 to 35.
TEST_F(RealApkTest, ApkSignerSignsAnAppWithoutAMinimumLevel) {
    const BuildResult& low = LowMinimum();
    ASSERT_EQ(low.ok, 1) << low.log;
    const std::u16string apk = gUtf8ToUtf16(LowApk());
    std::string out;
    EXPECT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "zipalign"), u"-c", u"4", apk}, &out), 0) << out;
    EXPECT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "apksigner"), u"verify", u"--min-sdk-version", u"1",
                       u"--max-sdk-version", u"35", u"-v", apk},
                      &out),
              0)
        << out;
    EXPECT_NE(out.find("Verified using v1 scheme (JAR signing): true"), std::string::npos) << out;
    EXPECT_NE(out.find("Verified using v2 scheme (APK Signature Scheme v2): true"), std::string::npos) << out;
    // no v4 signature file beside the APK
    struct stat st;
    EXPECT_NE(stat((LowApk() + ".idsig").c_str(), &st), 0);
    ASSERT_EQ(RunTool({gUtf8ToUtf16(std::string(kDebianTools) + "aapt"), u"dump", u"badging", apk}, &out), 0) << out;
    EXPECT_NE(out.find("targetSdkVersion:'24'"), std::string::npos) << out;
}

}  // namespace
