// Debian's aapt packages a generated project (the framework resources as
// -I) and reads back what the manifest and resources say. The project is
// generated and packaged once for the whole binary.
#include "outputfixture.h"
#include "tooltest.h"

namespace {

// The outputs of one packaging run; package_code stays -1 until aapt's exit code for "package" is
// stored.
struct Packaged {
    std::string manifest;
    std::string package_log;
    int package_code = -1;
    std::string badging;
    std::string resources;
    std::string messages;
};

// Generates the window program into a scratch folder and packages it.
class PackagingRun : public OutputTest {
public:
    // PackagingRun is built directly rather than through TEST_F, so it has to supply the test body
    // itself.
    void TestBody() override {}
    // Generation must come before packaging, because aapt reads the written manifest and res
    // folder. The exit codes of "dump badging" and "list" are ignored, so a failure there only
    // shows up as missing text in the checks.
    Packaged Run() {
        AddLibrary();
        AddDocument(u"package com.example.demo\n"
                    u"  attr @安卓.系统需求 = 19\n"
                    u"  attr @安卓.权限需求 = INTERNET\n"
                    u"class 启动类 : AndroidActivity\n"
                    u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
                    u"  attr @安卓.窗口.布局.land = ctrl_id = 1 orientation = horizontal\n"
                    u"  var 按钮 确定\n"
                    u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n",
                    "main.q");
        // This turns into versionCode='7' and versionName='7.0' in the badging.
        settings_.SetValue(u"project.app_ver_number", u"7");
        // "\@" keeps the '@' from starting a resource reference.
        settings_.SetValue(u"project.app_caption", u"演示 @x");
        Generate();
        Packaged p;
        p.messages = AllMessages();
        p.manifest = Read("AndroidManifest.xml");
        const std::string apk = root_ + "demo.apk";
        p.package_code = RunTool({kAapt, "package", "-f", "-M", android_ + "AndroidManifest.xml", "-S", android_ + "res",
                                  "-I", kFrameworkRes, "-F", apk},
                                 p.package_log);
        RunTool({kAapt, "dump", "badging", apk}, p.badging);
        RunTool({kAapt, "list", apk}, p.resources);
        return p;
    }
};

// The function-local static packages the project once, on the first call. Every later test reads
// the same result.
const Packaged& Result() {
    static const Packaged result = [] {
        PackagingRun run;
        return run.Run();
    }();
    return result;
}

class AaptPackagingTest : public ::testing::Test {
protected:
    // The skip runs before Result(), so when the tools are missing nothing is generated or
    // packaged.
    void SetUp() override {
        if (access(kAapt, X_OK) != 0 || access(kFrameworkRes, R_OK) != 0)
            GTEST_SKIP() << "aapt or the framework resources are not installed";
    }
};

TEST_F(AaptPackagingTest, TheGeneratedProjectPackages) {
    const Packaged& p = Result();
    EXPECT_EQ(p.messages, "");
    // A failed package stops this test here, since aapt list would find nothing to check. The log
    // and manifest are printed to show why.
    ASSERT_EQ(p.package_code, 0) << p.package_log << "\n" << p.manifest;
    EXPECT_NE(p.resources.find("res/layout/mainactivity.xml"), std::string::npos) << p.resources;
    // The layout-land entry comes from the "@安卓.窗口.布局.land" attribute.
    EXPECT_NE(p.resources.find("res/layout-land/mainactivity.xml"), std::string::npos) << p.resources;
    EXPECT_NE(p.resources.find("res/drawable-hdpi-v4/qinapp.png"), std::string::npos) << p.resources;
}

TEST_F(AaptPackagingTest, BadgingShowsWhatTheManifestSays) {
    const Packaged& p = Result();
    EXPECT_NE(p.badging.find("package: name='com.example.demo' versionCode='7' versionName='7.0'"), std::string::npos)
        << p.badging;
    // The caption set in Run() is expected unchanged, with its '@' kept.
    EXPECT_NE(p.badging.find("application-label:'演示 @x'"), std::string::npos) << p.badging;
    EXPECT_NE(p.badging.find("launchable-activity: name='com.example.demo.MainActivity'"), std::string::npos)
        << p.badging;
    // The value 19 comes from the package's "@安卓.系统需求" attribute.
    EXPECT_NE(p.badging.find("sdkVersion:'19'"), std::string::npos) << p.badging;
    EXPECT_NE(p.badging.find("uses-permission: name='android.permission.INTERNET'"), std::string::npos) << p.badging;
}

}  // namespace
