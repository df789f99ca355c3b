// Through the real IDE with its real plug-ins: a JDK whose tools never
// answer ends F7 by the tools' time limit (shortened here through
// TESSOR_TOOL_TIME_LIMIT), with and without an error in the program, and
// the tool that was ended is named; what a tool starts and leaves behind
// ends with it; a program document that cannot be loaded is named with
// which way and where it is damaged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/fakeuiservices.h"
#include "tests/common/childprocess.h"
#include "samplewriter.h"
#include "statementlineide.h"

namespace {

using ToolLimitIdeTest = StatementLineIdeTest;
using ToolChildrenIdeTest = StatementLineIdeTest;
using DocumentLoadIdeTest = StatementLineIdeTest;

// A stand-in aapt that starts a child of its own in the background and
// then runs the recording aapt: F7 builds, and neither child outlives the
// aapt that started it.
TEST_F(ToolChildrenIdeTest, WhatAToolStartsAndLeavesBehindEndsWithIt) {
    CFakeUiServices ui;
    CToolFarm tools;
    const std::string pids = tools.root + "/children.txt";
    tools.WrapTool(tools.sdk + "/build-tools/23.0.0/aapt", "( exec sleep 100000 ) &\necho $! >> '" + pids + "'");
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    EXPECT_FALSE(gBuildWithF7(*frame_, *keyboard_).empty());
    std::istringstream in(CToolFarm::Read(pids));
    int children = 0;
    for (long pid = 0; in >> pid; ++children) {
        EXPECT_TRUE(ProcessGone(pid)) << "aapt's child " << pid << " still runs";
        if (!ProcessGone(pid)) kill(pid_t(pid), SIGKILL);
    }
    EXPECT_EQ(children, 2);  // the resource identifiers and the resource package
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

TEST_F(ToolLimitIdeTest, AJdkThatNeverAnswersEndsF7WithAMessageNamingJava) {
    CFakeUiServices ui;
    CToolFarm tools;
    const std::string jdk = root_ + "/沉睡的jdk";
    for (const char* tool : {"java", "javac", "jarsigner"}) {
        const std::string path = jdk + "/bin/" + tool;
        CToolFarm::Write(path, "#!/bin/sh\nexec sleep 100000\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    setenv("TESSOR_TOOL_TIME_LIMIT", "1", 1);
    setenv("TESSOR_RECORD_FILE", tools.record.c_str(), 1);
    const struct {
        const char* name;
        const char16_t* package;
        const char16_t* error;  // the program's error, when it has one
    } cases[] = {
        {"no error", kSamplePackage, nullptr},
        {"a package without a dot", u"abc", u"无效的包名称\"abc\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = root_ + "/limit" + std::to_string(n++) + "/";
        CMemBuffer error;
        ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, c.package)) << U8(error.GetText());
        StopIde();
        ASSERT_NO_FATAL_FAILURE(OpenSolution(folder + U8(kSampleSolutionFile), folder + U8(kSampleDocumentFile)));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(jdk)));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"android_sdk_path", U16(tools.sdk)));

        keyboard_->Key(Qt::Key_F7);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        bool named = false, program_error = false;
        for (const auto& line : lines) {
            named = named || (line.find(U16(jdk)) != std::u16string::npos &&
                              line.find(u"/bin/java\"运行超过1秒仍未结束,已将其终止") != std::u16string::npos);
            program_error = program_error || (c.error && line.find(c.error) != std::u16string::npos);
        }
        EXPECT_TRUE(named) << c.name << "\n" << Joined(lines);
        EXPECT_EQ(program_error, c.error != nullptr) << c.name << "\n" << Joined(lines);
        EXPECT_TRUE(BuiltApk(lines).empty()) << c.name << "\n" << Joined(lines);
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_TOOL_TIME_LIMIT");
    unsetenv("TESSOR_RECORD_FILE");
}

// A program document cut off, damaged or not one at all, or a folder, is
// refused when opened with the way and the place; F7 on a project that
// holds one says the same.
TEST_F(DocumentLoadIdeTest, ADocumentThatCannotBeLoadedSaysWhyAndWhere) {
    CFakeUiServices ui;
    const std::string folder = root_ + "/damaged/";
    CMemBuffer error;
    const std::string cut = folder + "你好安卓/截断.q";
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, kSamplePackage, nullptr, {U16(cut)})) << U8(error.GetText());
    const std::string whole = CToolFarm::Read(folder + U8(kSampleDocumentFile));
    ASSERT_GT(whole.size(), 400u);
    const struct {
        const char* name;
        std::string bytes;        // the file's bytes ("" for a folder)
        std::u16string why_open;  // what opening it says after ": " ("": refused as no regular file)
        std::u16string why_build; // what F7 says after ": "
    } cases[] = {
        {"cut off", whole.substr(0, whole.size() - 9),
         u"文件在第" + U16(std::to_string(whole.size() - 9)) + u"字节处被截断",
         u"文件在第" + U16(std::to_string(whole.size() - 9)) + u"字节处被截断"},
        {"not a program document", "plain words, not a program", u"不是青岚平台源程序", u"不是程序文档"},
        {"a folder", "", u"", u"Is a directory"},
    };
    ASSERT_NO_FATAL_FAILURE(OpenSolution(folder + U8(kSampleSolutionFile), folder + U8(kSampleDocumentFile)));
    for (const auto& c : cases) {
        std::filesystem::remove_all(cut);
        if (c.bytes.empty()) std::filesystem::create_directory(cut);
        else CToolFarm::Write(cut, c.bytes);
        if (!c.why_open.empty()) {
            ui.boxes.clear();
            EXPECT_EQ(frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(),
                                                              U16(cut).c_str(), false, nullptr, true, false),
                      nullptr)
                << c.name;
            const std::u16string expected = u"从文件\"" + U16(cut) + u"\"载入文档数据失败: " + c.why_open;
            std::u16string texts;
            for (const auto& box : ui.boxes) texts += box.text + u"\n";
            EXPECT_NE(texts.find(expected), std::u16string::npos) << c.name << ": " << U8(texts);
            ui.boxes.clear();
        }
        // F7 meets it among the project's program files
        keyboard_->Key(Qt::Key_F7);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        const std::u16string expected = u"载入欲编译文件\"" + U16(cut) + u"\"失败: " + c.why_build;
        bool reported = false;
        for (const auto& line : lines) reported = reported || line.find(expected) != std::u16string::npos;
        EXPECT_TRUE(reported) << c.name << "\n" << Joined(lines);
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

}  // namespace
