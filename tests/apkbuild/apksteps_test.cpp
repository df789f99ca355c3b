// The APK steps of the compiler driver: roots, platform choice, the build
// with the result record, the tools' log mapped back to elements, and Java
// identifiers translated back to program names.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../android/progbuilder.h"
#include "android/apk/paapksteps.h"
#include "android/messages/pamessages.h"
#include "ide/core/targetlanguage.h"
#include "foundation/textproptable.h"
#include "platform/wformat.h"
#include "tests/common/testtext.h"
#include "toolfarm.h"

namespace {

// Builds the text expected from the build step's message table, so that the expected texts stay in
// step with the table instead of repeating its wording. Each argument is formatted into UTF-16 by
// gFormatWide and then converted to UTF-8, which lets the results be compared with Texts.
template <typename... Args>
std::string Msg(int32_t number, Args... args) {
    std::u16string text;
    gFormatWide(text, gGetBuildMessageText(number), args...);
    return gUtf16ToUtf8(text);
}

// Turns every message the sink recorded into UTF-8, in arrival order, so that a test can compare
// both the order of the messages and their full wording.
std::vector<std::string> Texts(const CRecordingSink& sink) {
    std::vector<std::string> out;
    for (const auto& m : sink.messages) out.push_back(gUtf16ToUtf8(m.text));
    return out;
}

// A context over a settings table, a sink and the stand-in tool farm.
class ApkStepsTest : public ::testing::Test {
protected:
    // Empties the APK name setting, so the project name 示例 becomes the package name, and points
    // the request's folders at the tool farm. The context keeps raw pointers into output_, data_,
    // target_, jdk_ and sdk_, so these strings must outlive c_. The record file variable lets the
    // farm's tools append their command lines to farm_.record, and no tool is set up to fail.
    void SetUp() override {
        settings_.Add(u"project.out_apk_file_pure_name", u"");
        request_.settings = &settings_;
        request_.project_name = u"示例";
        output_ = gUtf8ToUtf16(farm_.root + "/输出/");
        data_ = gUtf8ToUtf16(farm_.root + "/");
        target_ = gUtf8ToUtf16(farm_.project + "/");
        request_.output_folder = output_.c_str();
        request_.plugin_data_folder = data_.c_str();
        request_.target_project_folder = target_.c_str();
        jdk_ = gUtf8ToUtf16(farm_.jdk);
        sdk_ = gUtf8ToUtf16(farm_.sdk + "/");
        holder_ = &sink_;
        // A minimum level of 1 and a target of 24 make the debug build sign with apksigner. The
        // later cases change only these fields and the request.
        c_ = APK_STEP_CONTEXT{&holder_, &sink_, &request_, &result_.result, jdk_.c_str(), sdk_.c_str(), u"", u"",
                              false, true, gDefaultSigningSettings(), &toolchain_, &inputs_, 1, 24, u"com.example",
                              u"QiDongLei", nullptr, nullptr, &gGetAndroidProjectData(), nullptr, nullptr, nullptr,
                              nullptr};
        setenv("TESSOR_RECORD_FILE", farm_.record.c_str(), 1);
        unsetenv("TESSOR_RECORD_FAIL");
    }
    void TearDown() override { unsetenv("TESSOR_RECORD_FILE"); }
    // Removes the key before adding it again, so the table never holds two values for one key.
    // Repeated calls across cases would otherwise leave the earlier value in place.
    void Set(const char16_t* key, const char16_t* value) {
        settings_.RemoveKey(key);
        settings_.Add(key, value);
    }

    CToolFarm farm_;
    CNotSortedTextPropertyTable settings_;
    COMPILE_REQUEST request_{};
    CCompileResultInfoObject result_;
    std::u16string output_, data_, target_, jdk_, sdk_;
    CRecordingSink sink_;
    IMessageOuter* holder_ = nullptr;
    TOOLCHAIN toolchain_;
    CToolchainInputCopy inputs_;
    APK_STEP_CONTEXT c_{};
};

// Each case expects one message for each unusable root. With both roots empty, both messages are
// reported rather than only the first. With a root empty but its setting given, the message quotes
// the setting.
TEST_F(ApkStepsTest, UnknownRootsAreBothReported) {
    const struct {
        const char16_t *jdk, *sdk, *jdk_setting, *sdk_setting;
        bool ok;
        std::vector<std::string> texts;
    } cases[] = {
        {u"/j/", u"/s/", u"", u"", true, {}},
        {u"", u"", u"", u"", false, {Msg(122), Msg(123)}},
        {u"", u"", u"/my/jdk", u"/my/sdk", false, {Msg(124, u"/my/jdk"), Msg(125, u"/my/sdk")}},
        {nullptr, u"/s/", u"", u"/my/sdk", false, {Msg(122)}},
    };
    // The sink is cleared for each case but its error count is not. Summing 0 + 2 + 2 + 1 gives
    // the 5 errors checked at the end.
    for (const auto& c : cases) {
        sink_.messages.clear();
        APK_STEP_CONTEXT ctx = c_;
        // A null JDK root is treated like an empty one. The valid SDK root in that case is not
        // reported, even though its setting is not empty.
        ctx.jdk_root = c.jdk;
        ctx.sdk_root = c.sdk;
        ctx.java_sdk_setting = c.jdk_setting;
        ctx.android_sdk_setting = c.sdk_setting;
        EXPECT_EQ(gCheckSdkPaths(ctx), c.ok);
        EXPECT_EQ(Texts(sink_), c.texts);
    }
    EXPECT_EQ(sink_.errors, 5);
}

// Without a level set, the highest installed platform by number: text order
// would put android-10 .. android-20 before android-21, whose tools take
// no Java 7.
TEST_F(ApkStepsTest, PlatformByLevelSettingOrHighestNumber) {
    // Each case below also expects an android-23 platform with its android.jar, which this loop
    // does not create.
    for (const char* level : {"9", "10", "19", "21"})
        farm_.Write(farm_.sdk + "/platforms/android-" + level + "/android.jar", "j");
    CToolFarm::MakeDirs(farm_.sdk + "/platforms/android-30");  // no android.jar
    CToolFarm::MakeDirs(farm_.sdk + "/platforms/android-x1");
    const std::string p = farm_.sdk + "/platforms/";
    const struct {
        const char16_t* setting;
        int64_t min_level;
        std::string path;
        std::vector<std::string> texts;
    } cases[] = {
        {u"", 14, p + "android-23/android.jar", {}},  // 30 has no android.jar
        {u"", 20, p + "android-23/android.jar", {}},
        {u"", 1, p + "android-23/android.jar", {}},
        {u"", 23, p + "android-23/android.jar", {}},
        {u"", 24, "", {Msg(130, farm_.W(farm_.sdk + "/").c_str(), 24)}},
        {u"21 (5.0.1版)", 14, p + "android-21/android.jar", {}},
        {u"23", 1, p + "android-23/android.jar", {}},
        {u"21x", 1, "", {Msg(128, u"21x")}},
        {u"0", 1, "", {Msg(128, u"0")}},
        {u"abc", 1, "", {Msg(128, u"abc")}},
        {u"21", 22, "", {Msg(131, u"21", 22)}},
        {u"25", 1, "", {Msg(129, farm_.W(farm_.sdk + "/").c_str(), 25)}},
    };
    // The cases work as follows. With no setting, the highest level whose android.jar exists wins,
    // which is 23. A minimum of 24 is then above every usable platform. A setting takes its
    // leading number, so "21 (5.0.1版)" gives 21, while "21x", "0" and "abc" are refused. A set
    // level below the minimum, or one that is not installed, such as 25, fails with its own
    // message.
    for (const auto& c : cases) {
        sink_.messages.clear();
        Set(u"project.adk_ver_while_compile", c.setting);
        c_.min_api_level = c.min_level;
        CMemBuffer path;
        // The call returns true exactly when a path is expected, and on failure it leaves the path
        // empty.
        EXPECT_EQ(gSelectAndroidJar(c_, path), !c.path.empty()) << U8(c.setting);
        EXPECT_EQ(U8(path.GetText()), c.path);
        EXPECT_EQ(Texts(sink_), c.texts) << U8(c.setting);
    }
}

TEST_F(ApkStepsTest, ApkNamesAndPathLength) {
    // The names are 64 and 65 characters long, on either side of the length limit for an APK name.
    const std::u16string n64(64, u'名'), n65(65, u'名');
    const struct {
        const char16_t* setting;
        bool refused;
    } cases[] = {
        {n64.c_str(), false}, {n65.c_str(), true}, {u"1abc", true}, {u"_abc", true},
        {u"a b", true},       {u"a.b", true},      {u"", false},     // "" takes the project name
    };
    // A refused name gives only its own message. An accepted name gets as far as the first
    // message, which announces the APK path built from the output folder, the name and ".apk".
    for (const auto& c : cases) {
        sink_.messages.clear();
        Set(u"project.out_apk_file_pure_name", c.setting);
        Set(u"project.adk_ver_while_compile", u"99");  // stop right after the name checks
        EXPECT_FALSE(gBuildApkStep(c_));
        ASSERT_FALSE(sink_.messages.empty());
        const std::string name = U8(c.setting[0] ? c.setting : u"示例");
        if (c.refused) {
            EXPECT_EQ(Texts(sink_), std::vector<std::string>{Msg(126, c.setting)});
        } else {
            EXPECT_EQ(Texts(sink_)[0], Msg(6, farm_.W(farm_.root + "/输出/" + name + ".apk").c_str()));
        }
    }
    // a path the result record cannot hold fails; it is never cut
    std::u16string deep = gUtf8ToUtf16("/" + std::string(200, 'd') + "/");
    request_.output_folder = deep.c_str();
    Set(u"project.out_apk_file_pure_name", n64.c_str());
    sink_.messages.clear();
    EXPECT_FALSE(gBuildApkStep(c_));
    EXPECT_EQ(Texts(sink_), std::vector<std::string>{Msg(127, (deep + n64 + u".apk").c_str())});
}

TEST_F(ApkStepsTest, BuildFillsTheResultAndKeepsTheToolchain) {
    // The build needs dx.jar under a build-tools version and an existing output folder. Only the
    // release keystore is written here, yet the debug build below uses the debug keystore.
    farm_.Write(farm_.sdk + "/build-tools/23.0.0/lib/dx.jar", "jar");
    CToolFarm::MakeDirs(farm_.root + "/输出");
    CToolFarm::Write(farm_.root + "/keys/qrelease.keystore", "k");
    START_UP_HOLDER holder{};
    gCreateGroupDebugInfo(holder, u"/p/");
    c_.debug_info = holder.debug_info;
    // The debug info is created here so that the test can check the result takes it over as
    // held_object.
    ASSERT_TRUE(gBuildApkStep(c_)) << ::testing::PrintToString(Texts(sink_));
    const std::string apk = farm_.root + "/输出/示例.apk";
    // A successful build gives exactly two messages, and both quote the APK path.
    EXPECT_EQ(Texts(sink_), (std::vector<std::string>{Msg(6, farm_.W(apk).c_str()), Msg(7, farm_.W(apk).c_str())}));
    EXPECT_EQ(U8(result_.result.result_path), apk);
    // The launch component is the package, a slash, then the package-qualified start class.
    EXPECT_EQ(U8(result_.result.launch_component), "com.example/com.example.QiDongLei");
    EXPECT_EQ(U8(result_.result.main_package), "com.example");
    EXPECT_EQ(result_.result.held_object, holder.debug_info);
    // After a successful build, the checked toolchain inputs are stored, and they are reused as
    // long as the inputs stay the same.
    EXPECT_TRUE(inputs_.IsSet());
    EXPECT_EQ(U8(inputs_.Get().work_dir), farm_.root + "/输出/temp");
    // The record lists each tool name followed by its arguments, each on an indented line. This is
    // why the finds below search for runs such as "java\n  -version\n".
    std::string record = CToolFarm::Read(farm_.record);
    EXPECT_NE(record.find(farm_.root + "/keys/qdebug.keystore\n"), std::string::npos);
    EXPECT_NE(record.find("  qandroiddebugkey\n"), std::string::npos);
    EXPECT_NE(record.find("java\n  -version\n"), std::string::npos);  // the check asked the JDK
    // no minimum level: apksigner signs for level 1 and checks up to 35
    EXPECT_NE(record.find("apksigner\n  sign\n"), std::string::npos) << record;
    EXPECT_NE(record.find("apksigner\n  verify\n  --min-sdk-version\n  1\n  --max-sdk-version\n  35\n"),
              std::string::npos)
        << record;
    EXPECT_EQ(record.find("jarsigner"), std::string::npos);
    unlink(farm_.record.c_str());

    // a release build with the same inputs reuses the checked toolchain
    request_.release = 1;
    // Reset clears the earlier result path and launch component, so a value left from the debug
    // build cannot pass the checks below.
    result_.Reset();
    sink_.messages.clear();
    c_.start_class_name = nullptr;  // no activity: no launch component
    c_.min_api_level = 19;          // jarsigner's signature holds from 19
    ASSERT_TRUE(gBuildApkStep(c_)) << ::testing::PrintToString(Texts(sink_));
    EXPECT_EQ(U8(result_.result.launch_component), "");
    record = CToolFarm::Read(farm_.record);
    EXPECT_NE(record.find(farm_.root + "/keys/qrelease.keystore\n"), std::string::npos);
    // The record was deleted after the debug build. The absence of "-version" shows that the
    // stored toolchain skipped the JDK check.
    EXPECT_EQ(record.find("-version"), std::string::npos);  // the JDK was asked once only
    EXPECT_NE(record.find("jarsigner\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("apksigner"), std::string::npos) << record;
    // a target of 30 wants a v2 signature
    unlink(farm_.record.c_str());
    // With a target of 30, apksigner is used even though the minimum is 19. Its verify call then
    // starts at that minimum.
    c_.target_api_level = 30;
    result_.Reset();
    ASSERT_TRUE(gBuildApkStep(c_)) << ::testing::PrintToString(Texts(sink_));
    record = CToolFarm::Read(farm_.record);
    EXPECT_NE(record.find("apksigner\n  verify\n  --min-sdk-version\n  19\n"), std::string::npos) << record;
    EXPECT_EQ(record.find("jarsigner"), std::string::npos) << record;
    // Restores the fixture's target so that the failing-tool case below signs the same way as the
    // debug build.
    c_.target_api_level = 24;

    // a failing tool: its log goes out as an error, then 127
    setenv("TESSOR_RECORD_FAIL", "zipalign", 1);
    result_.Reset();
    sink_.messages.clear();
    EXPECT_FALSE(gBuildApkStep(c_));
    unsetenv("TESSOR_RECORD_FAIL");
    std::vector<std::string> texts = Texts(sink_);
    ASSERT_EQ(texts.size(), 3u);
    // Only the prefix of the log is compared, because the rest is the failing tool's own output.
    EXPECT_EQ(texts[1].rfind("步骤\"对齐APK文件\"执行失败", 0), 0u);
    EXPECT_EQ(sink_.messages[1].kind, MESSAGE_KIND_ERROR);
    EXPECT_EQ(texts[2], Msg(127, farm_.W(apk).c_str()));
    EXPECT_EQ(U8(result_.result.result_path), "");
    // The debug info was created by this test, so the test releases it.
    gReleaseGroupDebugInfo(holder);
}

TEST_F(ApkStepsTest, FailedToolchainCheckIsShownAndCheckedAgainNextTime) {
    // The JDK root is missing and the level is fixed, so only the toolchain check can fail. Its
    // message comes second, after the message announcing the APK path.
    c_.jdk_root = u"/no/jdk";
    Set(u"project.adk_ver_while_compile", u"23");
    CToolFarm::MakeDirs(farm_.root + "/输出");
    EXPECT_FALSE(gBuildApkStep(c_));
    std::vector<std::string> texts = Texts(sink_);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "所提供的Java SDK目录\"/no/jdk\"为空或不存在");
    // The failed check is not stored, so the next build checks the toolchain again.
    EXPECT_FALSE(inputs_.IsSet());
}

// --- the tools' log mapped back ---

class JavaErrorMapTest : public ::testing::Test {
protected:
    // Gives the class, method and variable their Java names, and records which element each line
    // of the generated rg_JiaLei.java comes from.
    void SetUp() override {
        program_.Add(u"package com.demo\nclass 甲类\n  method 方法()\n  var 整数 数值\n");
        cls_ = program_.Find(u"甲类");
        method_ = program_.Find(u"甲类/方法");
        var_ = program_.Find(u"甲类/数值");
        ASSERT_TRUE(cls_ && method_ && var_);
        info_ = program_.holder.debug_info;
        const char16_t* doc = program_.documents.GetAt(0)->GetPath();
        CPrgDebugInfo* names = info_->GetDocumentDebugInfo(doc);
        names->SetOutputName(cls_->GetId(), u"rg_JiaLei");
        names->SetOutputName(method_->GetId(), u"rg_fangFa");
        names->SetOutputName(var_->GetId(), u"rg_shuZhi");
        CResultSourceFileDebugInfo* file = info_->GetResultFileDebugInfo(u"com.demo", u"rg_JiaLei.java", doc);
        for (CPrgElement* e : {cls_, method_, method_, var_}) file->AppendLine(e->GetId());
        holder_ = &program_.sink;
        // The log paths are matched against this folder. The mixed-case " /T/GEN/SRC/..." line
        // shows that the match ignores case and leading spaces.
        request_.target_project_folder = u"/t/gen/";
        c_ = APK_STEP_CONTEXT{};
        c_.sink = &holder_;
        c_.request = &request_;
        c_.translate_java_error = true;
        c_.debug_info = info_;
        c_.documents = &program_.documents;
        c_.project_data = &gGetAndroidProjectData();
    }
    TestProgram program_;
    CPrgElement *cls_ = nullptr, *method_ = nullptr, *var_ = nullptr;
    CPrgGroupDebugInfoObject* info_ = nullptr;
    IMessageOuter* holder_ = nullptr;
    COMPILE_REQUEST request_{};
    APK_STEP_CONTEXT c_{};
};

// Text before the first matching line, including the part before start, stays without an element.
// Consecutive lines for the same element join into one message. A line that does not match, such
// as other/Main.java or "2 errors", is appended to the current message. Every line ends in "\r\n",
// and Java types and names are translated back to program names.
TEST_F(JavaErrorMapTest, ErrorLinesStandOnTheirElements) {
    const std::u16string log =
        u"步骤\"编译Java源文件\"执行失败\r\n"
        u"warning: [options] source value 7 is obsolete\n"
        u"src/com/demo/rg_JiaLei.java:2: error: cannot find symbol\n"
        u"        int x = rg_shuZhi + y;\n"
        u"  symbol:   variable y\r\n"
        u"src/com/demo/rg_JiaLei.java:3: error: incompatible types: String cannot be converted to int\n"
        u" /T/GEN/SRC/com/demo/rg_JiaLei.java:1:   error: rg_JiaLei is not abstract\n"
        u"other/Main.java:4: error: elsewhere\n"
        u"2 errors\n";
    const int64_t start = int64_t(std::u16string(u"步骤\"编译Java源文件\"执行失败\r\n").size());
    gMapJavaErrors(c_, MESSAGE_KIND_ERROR, log.c_str(), start);
    const auto& m = program_.sink.messages;
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].element, nullptr);
    EXPECT_EQ(U8(m[0].text.c_str()),
              "步骤\"编译Java源文件\"执行失败\r\nwarning: [options] source value 7 is obsolete\r\n");
    EXPECT_EQ(m[1].element, method_);
    EXPECT_EQ(U8(m[1].text.c_str()),
              "error: cannot find symbol\r\n        整数 x = 数值 + y;\r\n  symbol:   variable y\r\n"
              "error: incompatible types: 文本型 cannot be converted to 整数\r\n");
    EXPECT_EQ(m[2].element, cls_);
    EXPECT_EQ(U8(m[2].text.c_str()),
              "error: 甲类 is not abstract\r\nother/Main.java:4: error: elsewhere\r\n2 errors\r\n");
    for (const auto& x : m) EXPECT_EQ(x.kind, MESSAGE_KIND_ERROR);
}

// Each case disables mapping. Translation is switched off, the start is negative, the start of 41
// lies past the end of the 40-character log, or there is no debug info. In every case the log goes
// out unchanged as one message of the given kind, without an element.
TEST_F(JavaErrorMapTest, WithoutMappingTheLogIsOneMessage) {
    const char16_t* log = u"src/com/demo/rg_JiaLei.java:2: error: x\n";
    const struct {
        bool translate;
        int64_t start;
        bool debug_info;
    } cases[] = {{false, 0, true}, {true, -1, true}, {true, 41, true}, {true, 0, false}};
    for (const auto& c : cases) {
        program_.sink.messages.clear();
        APK_STEP_CONTEXT ctx = c_;
        ctx.translate_java_error = c.translate;
        if (!c.debug_info) ctx.debug_info = nullptr;
        gMapJavaErrors(ctx, MESSAGE_KIND_INFORMATION, log, c.start);
        ASSERT_EQ(program_.sink.messages.size(), 1u);
        EXPECT_EQ(program_.sink.messages[0].element, nullptr);
        EXPECT_EQ(program_.sink.messages[0].kind, MESSAGE_KIND_INFORMATION);
        EXPECT_EQ(program_.sink.messages[0].text, log);
    }
}

TEST_F(JavaErrorMapTest, IdentifiersBackToProgramNames) {
    // The index is rebuilt after the names change, because otherwise the lookups below would still
    // see the names from SetUp.
    CDebugDocIndex index(&program_.documents, info_);
    index.Rebuild();
    // an unnamed element, and a dotted name recorded as a whole
    CPrgElement* unnamed = program_.Find(u"甲类/方法");
    CPrgDebugInfo* names = info_->GetDocumentDebugInfo(program_.documents.GetAt(0)->GetPath());
    (void)unnamed;
    names->SetOutputName(var_->GetId(), u"rg_shuZhi");
    names->SetOutputName(cls_->GetId(), u"rg_JiaLei");
    // The method's name contains a dot, so it is recorded and looked up as one whole name.
    names->SetOutputName(method_->GetId(), u"rg_a.rg_b");
    index.Rebuild();
    const struct {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"int x; long y; String s; boolean b;", u"整数 x; 长整数 y; 文本型 s; 逻辑型 b;"},
        {u"rg_JiaLei.rg_shuZhi", u"甲类.数值"},
        {u"rg_a.rg_b()", u"方法()"},              // the dotted text maps as a whole
        {u"x.rg_a.rg_b", u"x.rg_a.rg_b"},         // not after a '.'
        {u"rg_unknown interface1 Stringer", u"rg_unknown interface1 Stringer"},
        {u"2int int2 _int", u"2int int2 _int"},   // inside other words nothing changes
        {u"", u""},
    };
    // Java type keywords and recorded names are replaced only as whole words. A name directly
    // after a '.' is replaced only when the dotted text as a whole is not a recorded name. Unknown
    // names and words that merely contain a keyword stay as they are.
    for (const auto& c : cases) {
        CMemBuffer out;
        TranslateJavaIdentifiers(&index, &gGetAndroidProjectData(), c.text, out);
        EXPECT_EQ(std::u16string(out.GetText()), c.expected) << U8(c.text);
    }
    CMemBuffer out;
    // Without an index or project data, only the type keywords are translated, and recorded names
    // stay in their Java form.
    TranslateJavaIdentifiers(nullptr, nullptr, u"int rg_JiaLei", out);
    EXPECT_EQ(std::u16string(out.GetText()), u"整数 rg_JiaLei");
}

}  // namespace
