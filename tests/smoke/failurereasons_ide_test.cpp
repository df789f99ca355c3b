// Through the real IDE with its real plug-ins: a JDK whose tools never
// answer ends F7 by the tools' time limit (shortened here through
// TESSOR_TOOL_TIME_LIMIT), with and without an error in the program, and
// the tool that was ended is named; what a tool starts and leaves behind
// ends with it; a program document that cannot be loaded is named with
// which way and where it is damaged.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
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

using ToolWordsIdeTest = StatementLineIdeTest;

// F7 on stand-in tools: javac or dx saying that the disk is full ends the
// build with a failed write of the build's output, in the IDE's words and
// on no line of the program (javac's line names a line of the start
// window's Java); a javac that ends as if it had compiled and writes
// nothing is named with its step. Neither build names an APK.
TEST_F(ToolWordsIdeTest, AFullDiskAndASilentToolAreNamedAsTheBuildsOwnFailures) {
    CFakeUiServices ui;
    CToolFarm tools;
    ASSERT_NO_FATAL_FAILURE(OpenWithRecordingTools(tools));
    const struct {
        const char* fail;
        const char* said;
        const char* silent;
        std::u16string wanted;  // a line that holds this
    } cases[] = {
        {"javac",
         "src/com/example/hello/rg_QiDongLei.java:2: error: error while writing rg_QiDongLei: No space left on device",
         nullptr, u"/_temp_bin_/\")失败: 磁盘空间不足"},
        {"java -jar", "java.io.IOException: No space left on device", nullptr,
         u"/_temp_gen_/classes.dex\")失败: 磁盘空间不足"},
        {nullptr, nullptr, "javac",
         u"步骤\"编译Java源文件\"中工具软件\"" + U16(tools.jdk) + u"/bin/javac\"结束时报告成功,但没有在目录\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fail ? c.fail : c.silent);
        if (c.fail) {
            setenv("TESSOR_RECORD_FAIL", c.fail, 1);
            setenv("TESSOR_RECORD_FAIL_TEXT", c.said, 1);
        } else {
            setenv("TESSOR_RECORD_SILENT", c.silent, 1);
        }
        ASSERT_NO_FATAL_FAILURE(EditTheStartWindowText());
        keyboard_->Key(Qt::Key_F7);
        const OutputLines out = GeneralOutputLines(*frame_);
        bool named = false;
        for (size_t i = 0; i < out.lines.size(); ++i) {
            const std::u16string& line = out.lines[i];
            if (line.find(c.wanted) != std::u16string::npos) {
                named = true;
                EXPECT_EQ(line.find(u"写出文件") == std::u16string::npos && c.fail, false) << U8(line);
            }
            EXPECT_EQ(line.find(u"No space left"), std::u16string::npos) << U8(line);
            EXPECT_EQ(line.find(u"error while writing"), std::u16string::npos) << U8(line);
            if (IsErrorLine(line)) {
                EXPECT_EQ(out.positions[i], -1) << "placed on a program line: " << U8(line);
            }
        }
        EXPECT_TRUE(named) << Joined(out.lines);
        EXPECT_TRUE(BuiltApk(out.lines).empty()) << Joined(out.lines);
        unsetenv("TESSOR_RECORD_FAIL");
        unsetenv("TESSOR_RECORD_FAIL_TEXT");
        unsetenv("TESSOR_RECORD_SILENT");
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    unsetenv("TESSOR_RECORD_FILE");
}

// A JDK folder whose tools never answer.
void MakeSleepingJdk(const std::string& jdk) {
    for (const char* tool : {"java", "javac", "jarsigner"}) {
        const std::string path = jdk + "/bin/" + tool;
        CToolFarm::Write(path, "#!/bin/sh\nexec sleep 100000\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
}

TEST_F(ToolLimitIdeTest, AJdkThatNeverAnswersEndsF7WithAMessageNamingJava) {
    CFakeUiServices ui;
    CToolFarm tools;
    const std::string jdk = root_ + "/沉睡的jdk";
    ASSERT_NO_FATAL_FAILURE(MakeSleepingJdk(jdk));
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

// While F7 waits on a JDK that does not answer (here up to 4 seconds), the
// status bar says that it checks the JDK, and every 3 seconds the output
// pane tells how long it has waited, as adb's waits do; afterwards the
// status bar says what it said before. The same when the build stops at an
// error in the program and waits for the version probe it started.
TEST_F(ToolLimitIdeTest, TheWaitOnTheJdkIsShown) {
    CFakeUiServices ui;
    CToolFarm tools;
    const std::string jdk = root_ + "/沉睡的jdk";
    ASSERT_NO_FATAL_FAILURE(MakeSleepingJdk(jdk));
    setenv("TESSOR_TOOL_TIME_LIMIT", "4", 1);
    int n = 0;
    for (const char16_t* package : {kSamplePackage, u"abc"}) {
        SCOPED_TRACE(U8(package));
        const std::string folder = root_ + "/wait" + std::to_string(n++) + "/";
        CMemBuffer error;
        ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, package)) << U8(error.GetText());
        StopIde();
        ASSERT_NO_FATAL_FAILURE(OpenSolution(folder + U8(kSampleSolutionFile), folder + U8(kSampleDocumentFile)));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(jdk)));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"android_sdk_path", U16(tools.sdk)));
        app_->Core().SetStatusText(u"就绪");

        std::vector<std::u16string> shown;  // the status texts seen while F7 ran
        // A menu opened and closed during the wait (its entries' prompts
        // shown meanwhile) gives the wait's text back, for the rest of it.
        const std::u16string checking = u"正在检查JDK的版本,请稍候...";
        std::u16string after_menu, next_tick;
        int menu_step = 0;
        QTimer probe;
        probe.setInterval(100);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            CMemBuffer text;
            const std::u16string now = app_->Core().GetStatusText(&text);
            if (shown.empty() || shown.back() != now) shown.push_back(now);
            if (menu_step == 1) {
                next_tick = now;
                menu_step = 2;
            }
            if (menu_step != 0 || now != checking) return;
            menu_step = 1;
            // the menu bar's menu with an entry that has a prompt (the
            // first menu else), opened from the bar; the pointer goes over
            // that entry and off the menu, which then closes
            QAction* opened = nullptr;
            QAction* prompted = nullptr;
            for (QAction* top : frame_->menuBar()->actions()) {
                if (!top->menu()) continue;
                if (!opened) opened = top;
                for (QAction* action : top->menu()->actions())
                    if (!prompted && !action->isSeparator() && !action->statusTip().isEmpty()) {
                        opened = top;
                        prompted = action;
                    }
            }
            if (!opened) return;
            QMenu* menu = opened->menu();
            frame_->menuBar()->setActiveAction(opened);
            if (prompted) menu->setActiveAction(prompted);
            menu->setActiveAction(nullptr);
            menu->close();
            frame_->menuBar()->setActiveAction(nullptr);
            after_menu = app_->Core().GetStatusText(&text);
        });
        probe.start();
        keyboard_->Key(Qt::Key_F7);
        probe.stop();

        EXPECT_NE(std::find(shown.begin(), shown.end(), checking), shown.end()) << shown.size();
        EXPECT_EQ(menu_step, 2);
        EXPECT_EQ(after_menu, checking) << U8(after_menu);
        EXPECT_EQ(next_tick, checking) << U8(next_tick);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        const std::u16string waited =
            u"正在检查JDK(\"" + U16(jdk) + u"\")的版本,已等待3秒(最多允许等待4秒),请稍候...";
        EXPECT_NE(std::find(lines.begin(), lines.end(), waited), lines.end()) << Joined(lines);
        CMemBuffer text;
        EXPECT_EQ(std::u16string(app_->Core().GetStatusText(&text)), u"就绪");
    }
    unsetenv("TESSOR_TOOL_TIME_LIMIT");
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// A program document cut off, damaged or not one at all, a folder or a
// FIFO, is refused when opened with the way and the place; F7 on a project
// that holds one says the same. A file damaged near its end keeps its full
// length: it is named damaged near a byte, never cut off.
TEST_F(DocumentLoadIdeTest, ADocumentThatCannotBeLoadedSaysWhyAndWhere) {
    CFakeUiServices ui;
    const std::string folder = root_ + "/damaged/";
    CMemBuffer error;
    const std::string cut = folder + "你好安卓/截断.q";
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, kSamplePackage, nullptr, {U16(cut)})) << U8(error.GetText());
    const std::string whole = CToolFarm::Read(folder + U8(kSampleDocumentFile));
    ASSERT_GT(whole.size(), 400u);
    std::string flipped = whole;
    flipped[whole.size() - 2] ^= 0x01;  // the flag of a list after the last element's data
    enum Kind { kBytes, kFolder, kFifo };
    const std::u16string not_regular = kNotRegularFileReason;
    const struct {
        const char* name;
        Kind kind;
        std::string bytes;
        std::u16string open_head;  // what opening it says: the message and the reason's start
        std::u16string why;        // the reason's start, after ": "
        std::u16string why_tail;   // the reason's end ("" when the start is all of it)
    } cases[] = {
        {"cut off", kBytes, whole.substr(0, whole.size() - 9), u"从文件\"" + U16(cut) + u"\"载入文档数据失败: ",
         u"文件在第" + U16(std::to_string(whole.size() - 9)) + u"字节处被截断", u""},
        {"damaged near its end", kBytes, flipped, u"从文件\"" + U16(cut) + u"\"载入文档数据失败: ", u"文件第",
         u"字节附近的数据已损坏"},
        {"a folder", kFolder, "", u"打开文档文件\"" + U16(cut) + u"\"失败: ", not_regular, u""},
        {"a FIFO", kFifo, "", u"打开文档文件\"" + U16(cut) + u"\"失败: ", not_regular, u""},
    };
    // the reason as a message gives it, from its start
    auto matches = [](const std::u16string& text, size_t at, const std::u16string& why, const std::u16string& tail) {
        if (text.compare(at, why.size(), why) != 0) return false;
        if (tail.empty()) return text.size() == at + why.size() || text[at + why.size()] == u'\r' || text[at + why.size()] == u'\n';
        const size_t end = text.find(tail, at + why.size());
        return end != std::u16string::npos && text.find(u"截断", at) == std::u16string::npos;
    };
    ASSERT_NO_FATAL_FAILURE(OpenSolution(folder + U8(kSampleSolutionFile), folder + U8(kSampleDocumentFile)));
    for (const auto& c : cases) {
        std::filesystem::remove_all(cut);
        if (c.kind == kFolder) std::filesystem::create_directory(cut);
        else if (c.kind == kFifo) ASSERT_EQ(mkfifo(cut.c_str(), 0644), 0);
        else CToolFarm::Write(cut, c.bytes);
        ui.boxes.clear();
        EXPECT_EQ(frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(), U16(cut).c_str(),
                                                          false, nullptr, true, false),
                  nullptr)
            << c.name;
        std::u16string texts;
        for (const auto& box : ui.boxes) texts += box.text + u"\n";
        const size_t open_at = texts.find(c.open_head);
        EXPECT_TRUE(open_at != std::u16string::npos && matches(texts, open_at + c.open_head.size(), c.why, c.why_tail))
            << c.name << ": " << U8(texts);
        ui.boxes.clear();
        // F7 meets it among the project's program files
        keyboard_->Key(Qt::Key_F7);
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        const std::u16string head = u"载入欲编译文件\"" + U16(cut) + u"\"失败: ";
        bool reported = false;
        for (const auto& line : lines) {
            const size_t at = line.find(head);
            reported = reported || (at != std::u16string::npos && matches(line, at + head.size(), c.why, c.why_tail));
        }
        EXPECT_TRUE(reported) << c.name << "\n" << Joined(lines);
    }
    std::filesystem::remove_all(cut);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

}  // namespace
