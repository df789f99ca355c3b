// Two IDE processes build one project folder at once: the real IDE with its
// real plug-ins and Android's own tools, F7 pressed in each. The second
// opened the solution through a link to its folder, and the program changed
// on disk after the first build had started (its javac is held until the
// second build is over). One build holds the project's folder until its APK is in place:
// the other stops at once with a message that names it, and the APK left
// verifies and is the first build's program, its classes and its resource
// ids alike. Asked as the one-instance check asks, the first IDE has the
// solution open also under its name through the link.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "android/library/outlinereader.h"
#include "childide.h"
#include "ide/core/solutioninstance.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "statementlineide.h"


namespace {

// The start window with one member at the layout's id 2.
std::u16string TwoBuildWindowProgram(const char16_t* member) {
    return std::u16string(u"package com.example.hello\n  attr @输出名 = \"com.example.hello\"\n"
                          u"class public 启动类 : 窗口\n"
                          u"  attr @安卓.系统需求 = 19\n"
                          u"  attr @安卓.窗口.布局 = ctrl_id = 1\n") +
           member;
}
// The first program has a button where the second has a text view.
constexpr const char16_t* kTwoBuildFirstMember = u"  var 按钮 确定\n    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n";
constexpr const char16_t* kTwoBuildSecondMember = u"  var 文本框 说明\n    attr @安卓.窗口.布局 = ctrl_id = 2 text = 说明\n";

bool WriteTwoBuildProgram(const std::string& path, const char16_t* member, std::string& reason) {
    CPrgDocData* program = gReadProgramOutline(TwoBuildWindowProgram(member), reason);
    if (!program) return false;
    program->NumberRows();
    const bool saved = gSaveObjectToFile(*program, U16(path).c_str());
    program->Release();
    if (!saved) reason = "not saved";
    return saved;
}


void TouchTwoBuildFile(const std::string& path) { std::ofstream(path) << "go"; }

// The child's side: the IDE on the solution TESSOR_TWO_BUILD_SOLUTION with
// the JDK TESSOR_TWO_BUILD_JDK; once up it writes "<out>.ready", waits for
// the file TESSOR_TWO_BUILD_GO, presses F7 and writes the output pane's
// general page to TESSOR_TWO_BUILD_OUT. Run only by the test below.
using TwoIdeBuildChild = StatementLineIdeTest;

TEST_F(TwoIdeBuildChild, DISABLED_PressesF7WhenTold) {
    const char* solution = std::getenv("TESSOR_TWO_BUILD_SOLUTION");
    const char* jdk = std::getenv("TESSOR_TWO_BUILD_JDK");
    const char* go = std::getenv("TESSOR_TWO_BUILD_GO");
    const char* out = std::getenv("TESSOR_TWO_BUILD_OUT");
    ASSERT_TRUE(solution && jdk && go && out);
    CFakeUiServices ui;
    const std::string folder = std::filesystem::path(solution).parent_path().string() + "/";
    ASSERT_NO_FATAL_FAILURE(OpenSolution(solution, folder + U8(kSampleDocumentFile)));
    ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(jdk)));
    {
        // where this IDE answers whether it has a solution open
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::ofstream(std::string(out) + ".ready.part") << (runtime ? runtime : "");
    }
    std::filesystem::rename(std::string(out) + ".ready.part", std::string(out) + ".ready");
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!ChildFileExists(go) && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    ASSERT_TRUE(ChildFileExists(go));
    keyboard_->Key(Qt::Key_F7);
    std::string text;
    for (const auto& line : GeneralOutputLines(*frame_).lines) text += U8(line) + "\n";
    {
        std::ofstream(std::string(out) + ".part") << text;
    }
    std::filesystem::rename(std::string(out) + ".part", out);
}

// Starts this test program as the child above with the extra environment.
pid_t StartTwoBuildChild(const std::vector<std::string>& extra, const std::string& log) {
    return StartChildTest("TwoIdeBuildChild.DISABLED_PressesF7WhenTold", extra, log);
}

// The lines of a text.
std::vector<std::u16string> TwoBuildLines(const std::string& text) {
    std::vector<std::u16string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(U16(text.substr(from, end - from)));
    return lines;
}

using TwoIdeBuildTest = SampleTest;

TEST_F(TwoIdeBuildTest, OneBuildOfAProjectFolderAtATimeAndNoSuccessForAnotherBuildsApk) {
    const std::string folder = root_ + "/m3/", link = root_ + "/m3link";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error)) << U8(error.GetText());
    std::string reason;
    ASSERT_TRUE(WriteTwoBuildProgram(folder + U8(kSampleDocumentFile), kTwoBuildFirstMember, reason)) << reason;
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    // the JDK's tools; the first build's javac holds still until the second
    // build is over (two minutes at the most)
    const std::string jdk = root_ + "/jdk", held = root_ + "/first-in-javac";
    for (const char* tool : {"java", "javac", "jarsigner"}) {
        const std::string path = jdk + "/bin/" + tool;
        std::string script = "#!/bin/sh\n";
        if (std::string(tool) == "javac")
            script += "if [ -n \"$TESSOR_TWO_BUILD_HELD\" ] && [ \"$1\" != -version ]; then\n"
                      "  touch \"$TESSOR_TWO_BUILD_HELD\"; n=0\n"
                      "  while [ ! -e \"$TESSOR_TWO_BUILD_UNTIL\" ] && [ $n -lt 1200 ]; do sleep 0.1; n=$((n+1)); done\n"
                      "fi\n";
        script += "exec /usr/lib/jvm/default-java/bin/" + std::string(tool) + " \"$@\"\n";
        std::filesystem::create_directories(jdk + "/bin");
        std::ofstream(path) << script;
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    const std::string first_out = root_ + "/first.txt", second_out = root_ + "/second.txt";
    const std::string first_go = root_ + "/first.go", second_go = root_ + "/second.go";
    const std::string first_solution = folder + U8(kSampleSolutionFile);
    const pid_t first = StartTwoBuildChild({"TESSOR_TWO_BUILD_SOLUTION=" + first_solution, "TESSOR_TWO_BUILD_JDK=" + jdk,
                                    "TESSOR_TWO_BUILD_GO=" + first_go, "TESSOR_TWO_BUILD_OUT=" + first_out,
                                    "TESSOR_TWO_BUILD_HELD=" + held, "TESSOR_TWO_BUILD_UNTIL=" + second_out},
                                   root_ + "/first.log");
    const pid_t second = StartTwoBuildChild({"TESSOR_TWO_BUILD_SOLUTION=" + link + "/" + U8(kSampleSolutionFile),
                                     "TESSOR_TWO_BUILD_JDK=" + jdk, "TESSOR_TWO_BUILD_GO=" + second_go,
                                     "TESSOR_TWO_BUILD_OUT=" + second_out},
                                    root_ + "/second.log");
    const CChildPair children{{first}, {second}, root_ + "/first.log", root_ + "/second.log"};
    ASSERT_TRUE(children.Started());
    const auto logs = [&] { return children.Logs(); };
    ASSERT_TRUE(children.WaitForBoth(first_out + ".ready", second_out + ".ready", 180)) << logs();
    // the first IDE, asked as the one-instance check asks, has the solution
    // open also under the name through the link
    SOLUTION_INSTANCE found;
    const std::string sockets = FileBytes(first_out + ".ready") + "/tessor";
    EXPECT_TRUE(gFindInstanceWithSolution(sockets, U16(link + "/" + U8(kSampleSolutionFile)), &found)) << sockets;
    EXPECT_EQ(found.pid, first);

    // the first builds; while its javac runs the program changes on disk,
    // and the second builds a second later
    TouchTwoBuildFile(first_go);
    ASSERT_TRUE(WaitForChildFile(held, first, 180)) << logs();
    ASSERT_TRUE(WriteTwoBuildProgram(folder + U8(kSampleDocumentFile), kTwoBuildSecondMember, reason)) << reason;
    sleep(1);
    TouchTwoBuildFile(second_go);
    ASSERT_TRUE(WaitForChildFile(second_out, second, 180)) << logs();
    ASSERT_TRUE(WaitForChildFile(first_out, first, 180)) << logs();
    const std::vector<std::u16string> first_lines = TwoBuildLines(FileBytes(first_out));
    const std::vector<std::u16string> second_lines = TwoBuildLines(FileBytes(second_out));
    const std::string both = "first:\n" + Joined(first_lines) + "second:\n" + Joined(second_lines);

    // the first succeeded; the second stopped, naming the first, and wrote
    // nothing: no success line, no APK
    const std::u16string apk = BuiltApk(first_lines);
    ASSERT_FALSE(apk.empty()) << both;
    EXPECT_TRUE(BuiltApk(second_lines).empty()) << both;
    bool named = false;
    for (const auto& line : second_lines) {
        EXPECT_EQ(line.find(u"编译并连接成功"), std::u16string::npos) << both;
        named = named || (line.find(u"正被另一个编译(进程" + U16(std::to_string(first)) + u",解决方案\"" +
                                    U16(first_solution) + u"\")使用") != std::u16string::npos);
    }
    EXPECT_TRUE(named) << both;

    // the APK verifies, and it is the first program: its layout has the
    // button, and every id the classes use is an id of that layout
    std::string output;
    EXPECT_EQ(RunTool({Tool("apksigner"), u"verify", apk}, output), 0) << output;
    std::string layout;
    ASSERT_EQ(RunTool({Tool("aapt"), u"dump", u"xmltree", apk, u"res/layout/rg_qidonglei.xml"}, layout), 0) << layout;
    EXPECT_NE(layout.find("E: Button"), std::string::npos) << layout;
    EXPECT_EQ(layout.find("E: TextView"), std::string::npos) << layout;
    std::set<std::string> layout_ids;
    for (size_t at = layout.find("A: android:id("); at != std::string::npos; at = layout.find("A: android:id(", at + 1)) {
        const size_t value = layout.find("=@0x", at), end = layout.find('\n', at);
        if (value != std::string::npos && value < end) layout_ids.insert(layout.substr(value + 4, end - value - 4));
    }
    ASSERT_EQ(layout_ids.size(), 2u) << layout;
    std::string dex;
    ASSERT_EQ(RunTool({u"/usr/bin/dexdump", u"-d", apk}, dex), 0) << dex.substr(0, 2000);
    EXPECT_NE(dex.find("QueDing"), std::string::npos) << "the first program's member";
    EXPECT_EQ(dex.find("ShuoMing"), std::string::npos) << "the second program's member";
    const std::string id_type = layout_ids.begin()->substr(0, 4);  // 7fTT
    int used = 0;
    const std::regex literal("// #(" + id_type + "[0-9a-f]{4})");
    for (auto it = std::sregex_iterator(dex.begin(), dex.end(), literal); it != std::sregex_iterator(); ++it, ++used)
        EXPECT_TRUE(layout_ids.count((*it)[1].str())) << "the classes use the id 0x" << (*it)[1].str()
                                                       << ", which the layout does not have\n" << layout;
    EXPECT_GT(used, 0) << "no id of the layout is used by the classes";
}

}  // namespace
