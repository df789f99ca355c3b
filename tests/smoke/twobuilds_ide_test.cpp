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

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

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
#include "ide/core/buildcommands.h"
#include "ide/core/solutioninstance.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "menuactions.h"
#include "scriptedsdk.h"
#include "statementlineide.h"
#include "tests/common/eventwait.h"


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
    // where this IDE answers whether it has a solution open
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    WriteChildFileWhole(std::string(out) + ".ready", runtime ? runtime : "");
    ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(go); }, 300000));
    keyboard_->Key(Qt::Key_F7);
    std::string text;
    for (const auto& line : GeneralOutputLines(*frame_).lines) text += U8(line) + "\n";
    WriteChildFileWhole(out, text);
}

// A JDK folder whose tools are the system's, except that javac, in a
// process with TESSOR_TWO_BUILD_HELD set, first makes that file and holds
// still until the file TESSOR_TWO_BUILD_UNTIL is there (two minutes at the
// most).
bool MakeJdkWithHeldJavac(const std::string& jdk) {
    std::filesystem::create_directories(jdk + "/bin");
    for (const char* tool : {"java", "javac", "jarsigner"}) {
        const std::string path = jdk + "/bin/" + tool;
        std::string script = "#!/bin/sh\n";
        if (std::string(tool) == "javac")
            script += "if [ -n \"$TESSOR_TWO_BUILD_HELD\" ] && [ \"$1\" != -version ]; then\n"
                      "  touch \"$TESSOR_TWO_BUILD_HELD\"; n=0\n"
                      "  while [ ! -e \"$TESSOR_TWO_BUILD_UNTIL\" ] && [ $n -lt 1200 ]; do sleep 0.1; n=$((n+1)); done\n"
                      "fi\n";
        script += "exec /usr/lib/jvm/default-java/bin/" + std::string(tool) + " \"$@\"\n";
        std::ofstream(path) << script;
        if (chmod(path.c_str(), 0755) != 0) return false;
    }
    return true;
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
    ASSERT_TRUE(MakeJdkWithHeldJavac(jdk));

    const std::string first_out = root_ + "/first.txt", second_out = root_ + "/second.txt";
    const std::string first_go = root_ + "/first.go", second_go = root_ + "/second.go";
    const std::string first_solution = folder + U8(kSampleSolutionFile);
    const CTwoIdes ides(root_,
                        {"first", "TwoIdeBuildChild.DISABLED_PressesF7WhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + first_solution, "TESSOR_TWO_BUILD_JDK=" + jdk,
                          "TESSOR_TWO_BUILD_GO=" + first_go, "TESSOR_TWO_BUILD_OUT=" + first_out,
                          "TESSOR_TWO_BUILD_HELD=" + held, "TESSOR_TWO_BUILD_UNTIL=" + second_out}},
                        {"second", "TwoIdeBuildChild.DISABLED_PressesF7WhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + link + "/" + U8(kSampleSolutionFile),
                          "TESSOR_TWO_BUILD_JDK=" + jdk, "TESSOR_TWO_BUILD_GO=" + second_go,
                          "TESSOR_TWO_BUILD_OUT=" + second_out}});
    const pid_t first = ides.First(), second = ides.Second();
    const auto logs = [&] { return ides.Logs(); };
    ASSERT_TRUE(ides.Up(first_out, second_out)) << logs();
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


// The child's side of a run: the IDE on the solution TESSOR_TWO_BUILD_SOLUTION
// (no document open: the build reads the program from disk) with the JDK
// TESSOR_TWO_BUILD_JDK and the Android SDK TESSOR_TWO_RUN_SDK; once up it
// writes "<out>.ready", waits for the file TESSOR_TWO_BUILD_GO, presses F5,
// waits until the debugger has ended its install and start, and writes the
// output pane's general page, a line "--", and the debug page to
// TESSOR_TWO_BUILD_OUT. Run only by the test below.
using TwoIdeRunChild = SampleIdeTest;

TEST_F(TwoIdeRunChild, DISABLED_PressesF5WhenTold) {
    const char* solution = std::getenv("TESSOR_TWO_BUILD_SOLUTION");
    const char* jdk = std::getenv("TESSOR_TWO_BUILD_JDK");
    const char* sdk = std::getenv("TESSOR_TWO_RUN_SDK");
    const char* go = std::getenv("TESSOR_TWO_BUILD_GO");
    const char* out = std::getenv("TESSOR_TWO_BUILD_OUT");
    ASSERT_TRUE(solution && jdk && sdk && go && out);
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({solution}));
    ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(jdk)));
    ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"android_sdk_path", U16(sdk)));
    CQProject* project = frame_->Solution().GetActiveOrFirstProject();
    ASSERT_NE(project, nullptr);
    const PROJECT_TYPE_SUPPORTER* supporter = app_->FindProjectTypeSupporter(project->GetProjectType());
    ASSERT_TRUE(supporter && supporter->debugger);
    frame_->show();
    frame_->activateWindow();
    QCoreApplication::processEvents();
    WriteChildFileWhole(std::string(out) + ".ready", "up");
    ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(go); }, 300000));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame_;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(target, &f5);
    constexpr int32_t kInstallingAndStarting = 1;
    EXPECT_TRUE(gRunEventsUntil([&] { return supporter->debugger->GetDebugState() != kInstallingAndStarting; }, 180000));
    app_->Core().OnIdle(0);  // the debugger's queued lines onto the debug page
    std::string text;
    for (const auto& line : GeneralOutputLines(*frame_).lines) text += U8(line) + "\n";
    text += "--\n";
    for (const auto& line : PageOutputLines(*frame_, OUTPUT_PAGE_DEBUG).lines) text += U8(line) + "\n";
    WriteChildFileWhole(out, text);
}

// The file a debug run installed: the copy the scripted adb took of the
// file its install was given; the dex listing of its classes ("" when it
// installed none).
std::string InstalledClasses(const CScriptedAdbFolder& adb) {
    const std::string apk = adb.folder + "install.apk";
    if (!ChildFileExists(apk)) return "";
    std::string dex;
    RunTool({u"/usr/bin/dexdump", u"-d", U16(apk)}, dex);
    return dex;
}

// Two IDE processes run one project with F5. The first builds, lets the
// project's folder go and asks adb for its devices, which answers slowly;
// meanwhile the program changes on disk and the second presses F5, takes
// the folder, rebuilds its linker output and asks for its devices. The
// first's device list then answers: its run installs the APK its own build
// made (its program's member, not the second's), and so does the second's.
TEST_F(TwoIdeBuildTest, ADebugRunInstallsTheApkItsOwnBuildMade) {
    const std::string folder = root_ + "/m5/", link = root_ + "/m5link";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error)) << U8(error.GetText());
    std::string reason;
    ASSERT_TRUE(WriteTwoBuildProgram(folder + U8(kSampleDocumentFile), kTwoBuildFirstMember, reason)) << reason;
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    const std::string jdk = "/usr/lib/jvm/default-java";
    // each IDE its scripted adb; the first's device list answers once the
    // second's build is over and its device list asked (within the IDE's
    // eight seconds for adb), the second's once the first run has installed
    CScriptedAdbFolder first_adb, second_adb;
    const std::string first_sdk = root_ + "/sdk1/", second_sdk = root_ + "/sdk2/";
    MakeScriptedSdk(first_sdk, first_adb);
    MakeScriptedSdk(second_sdk, second_adb);
    const std::string free = root_ + "/second-may-go";
    first_adb.Answer("devices.until", second_adb.folder + "devices.waiting 7");
    second_adb.Answer("devices.until", free + " 7");
    first_adb.Answer("install.keep", "");
    second_adb.Answer("install.keep", "");

    const std::string first_out = root_ + "/first.txt", second_out = root_ + "/second.txt";
    const std::string first_go = root_ + "/first.go", second_go = root_ + "/second.go";
    const CTwoIdes ides(root_,
                        {"first", "TwoIdeRunChild.DISABLED_PressesF5WhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + folder + U8(kSampleSolutionFile), "TESSOR_TWO_BUILD_JDK=" + jdk,
                          "TESSOR_TWO_RUN_SDK=" + first_sdk, "TESSOR_TWO_BUILD_GO=" + first_go,
                          "TESSOR_TWO_BUILD_OUT=" + first_out}},
                        {"second", "TwoIdeRunChild.DISABLED_PressesF5WhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + link + "/" + U8(kSampleSolutionFile),
                          "TESSOR_TWO_BUILD_JDK=" + jdk, "TESSOR_TWO_RUN_SDK=" + second_sdk,
                          "TESSOR_TWO_BUILD_GO=" + second_go, "TESSOR_TWO_BUILD_OUT=" + second_out}});
    const pid_t first = ides.First(), second = ides.Second();
    const auto logs = [&] { return ides.Logs(); };
    ASSERT_TRUE(ides.Up(first_out, second_out)) << logs();

    // F5 in the first; while its device list is awaited the program
    // changes on disk and the second presses F5
    TouchTwoBuildFile(first_go);
    ASSERT_TRUE(WaitForChildFile(first_adb.folder + "devices.waiting", first, 180)) << logs();
    // what the first build set aside is removed beside it, holding the folder
    const std::string removed =
        folder + "_int/" + std::filesystem::path(U8(kSampleProjectFile)).stem().string() + "/debug/removed";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ChildFileExists(removed) && !std::filesystem::is_empty(removed) &&
           std::chrono::steady_clock::now() < until)
        usleep(10000);
    ASSERT_TRUE(WriteTwoBuildProgram(folder + U8(kSampleDocumentFile), kTwoBuildSecondMember, reason)) << reason;
    TouchTwoBuildFile(second_go);
    ASSERT_TRUE(WaitForChildFile(first_out, first, 180)) << logs();
    TouchTwoBuildFile(free);
    ASSERT_TRUE(WaitForChildFile(second_out, second, 180)) << logs();
    const std::string first_text = FileBytes(first_out), second_text = FileBytes(second_out);
    const std::string both = "first:\n" + first_text + "second:\n" + second_text;

    EXPECT_NE(first_text.find("编译并连接成功"), std::string::npos) << both;
    EXPECT_NE(second_text.find("编译并连接成功"), std::string::npos) << both;
    EXPECT_NE(first_text.find("启动所安装完毕的APK成功"), std::string::npos) << both;
    // what each run installed is its own build's program
    const std::string first_dex = InstalledClasses(first_adb), second_dex = InstalledClasses(second_adb);
    ASSERT_FALSE(first_dex.empty()) << "the first run installed no file\n" << both;
    EXPECT_NE(first_dex.find("QueDing"), std::string::npos) << "the first program's member";
    EXPECT_EQ(first_dex.find("ShuoMing"), std::string::npos) << "the second program's member";
    ASSERT_FALSE(second_dex.empty()) << "the second run installed no file\n" << both;
    EXPECT_NE(second_dex.find("ShuoMing"), std::string::npos) << "the second program's member";
    EXPECT_EQ(second_dex.find("QueDing"), std::string::npos) << "the first program's member";
}

// F5 in an IDE process that is killed (kill -9) while its run waits for
// the device list: the copy of its APK that the run was given stays below
// $TMPDIR, in a folder that names that process; the next IDE to start
// removes it.
using RunCopyIdeTest = SampleIdeTest;

TEST_F(RunCopyIdeTest, TheRunCopyOfAKilledIdeGoesWhenTheNextIdeStarts) {
    const std::string folder = root_ + "/m7/", tmp = root_ + "/tmp";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error)) << U8(error.GetText());
    std::filesystem::create_directories(tmp);
    Keep("TMPDIR", tmp);  // the child's too
    CScriptedAdbFolder adb;
    const std::string sdk = root_ + "/sdk/";
    MakeScriptedSdk(sdk, adb);
    adb.Answer("devices.until", root_ + "/never 60");
    const std::string out = root_ + "/run.txt", go = root_ + "/run.go", log = root_ + "/run.log";
    const pid_t runner = StartChildTest("TwoIdeRunChild.DISABLED_PressesF5WhenTold",
                                        {"TESSOR_TWO_BUILD_SOLUTION=" + folder + U8(kSampleSolutionFile),
                                         "TESSOR_TWO_BUILD_JDK=/usr/lib/jvm/default-java", "TESSOR_TWO_RUN_SDK=" + sdk,
                                         "TESSOR_TWO_BUILD_GO=" + go, "TESSOR_TWO_BUILD_OUT=" + out},
                                        log);
    ASSERT_GT(runner, 0);
    const auto logs = [&] { return FileBytes(log); };
    ASSERT_TRUE(WaitForChildFile(out + ".ready", runner, 180)) << logs();
    TouchTwoBuildFile(go);
    ASSERT_TRUE(WaitForChildFile(adb.folder + "devices.waiting", runner, 180)) << logs();
    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) copies.push_back(e.path().filename().string());
    ASSERT_EQ(copies.size(), 1u) << logs();
    EXPECT_EQ(copies[0].rfind("tessor-run-" + std::to_string(runner) + "-", 0), 0u) << copies[0];
    const std::string apk = std::filesystem::path(U8(kSampleProjectFile)).stem().string() + ".apk";
    EXPECT_TRUE(ChildFileExists(tmp + "/" + copies[0] + "/" + apk)) << copies[0];

    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({folder + U8(kSampleSolutionFile)}));
    EXPECT_FALSE(ChildFileExists(tmp + "/" + copies[0]));
}

// The child's side of a clean: the IDE on the solution
// TESSOR_TWO_BUILD_SOLUTION; once up it writes "<out>.ready", then for each
// round N from 1 to TESSOR_TWO_CLEAN_ROUNDS waits for the file "<go>.N",
// chooses 清理解决方案 in the menu, answers 是 to its question and writes
// the lines it added to the output pane's general page to "<out>.N". Run
// only by the test below.
using TwoIdeCleanChild = SampleIdeTest;

TEST_F(TwoIdeCleanChild, DISABLED_CleansWhenTold) {
    const char* solution = std::getenv("TESSOR_TWO_BUILD_SOLUTION");
    const char* rounds = std::getenv("TESSOR_TWO_CLEAN_ROUNDS");
    const char* go = std::getenv("TESSOR_TWO_BUILD_GO");
    const char* out = std::getenv("TESSOR_TWO_BUILD_OUT");
    ASSERT_TRUE(solution && rounds && go && out);
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({solution}));
    frame_->show();
    frame_->activateWindow();
    QCoreApplication::processEvents();
    WriteChildFileWhole(std::string(out) + ".ready", "up");
    for (int round = 1; round <= std::atoi(rounds); ++round) {
        const std::string suffix = "." + std::to_string(round);
        ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(go + suffix); }, 300000));
        const size_t before = GeneralOutputLines(*frame_).lines.size();
        QAction* clean = MenuAction(*frame_, u"清理解决方案");
        ASSERT_NE(clean, nullptr);
        ASSERT_TRUE(clean->isEnabled());
        ui.answers.push_back(MESSAGE_BOX_YES);
        clean->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui.answers.empty()) << "the question was asked";
        std::string text;
        const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
        for (size_t i = std::min(before, lines.size()); i < lines.size(); ++i) text += U8(lines[i]) + "\n";
        WriteChildFileWhole(out + suffix, text);
    }
}

// Two IDE processes on one solution: the first builds with F7 (held in
// javac) while the second chooses 清理解决方案. The clean stops in its own
// words, naming the first build at the project's folder, and removes
// nothing; it takes no lock in the folder the first build's tools write
// into. The first build ends with its APK. Cleaned again once that build is
// over, the intermediate folder goes whole.
TEST_F(TwoIdeBuildTest, CleanStopsAtAFolderThatAnotherIdesBuildHolds) {
    const std::string folder = root_ + "/m6/", link = root_ + "/m6link";
    CMemBuffer error;
    ASSERT_TRUE(gWriteSampleSolution(U16(folder), error)) << U8(error.GetText());
    ASSERT_EQ(symlink(folder.c_str(), link.c_str()), 0);
    const std::string jdk = root_ + "/jdk", held = root_ + "/build-in-javac", free = root_ + "/build-may-go";
    ASSERT_TRUE(MakeJdkWithHeldJavac(jdk));

    const std::string build_out = root_ + "/build.txt", clean_out = root_ + "/clean.txt";
    const std::string build_go = root_ + "/build.go", clean_go = root_ + "/clean.go";
    const std::string build_solution = folder + U8(kSampleSolutionFile);
    const CTwoIdes ides(root_,
                        {"build", "TwoIdeBuildChild.DISABLED_PressesF7WhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + build_solution, "TESSOR_TWO_BUILD_JDK=" + jdk,
                          "TESSOR_TWO_BUILD_GO=" + build_go, "TESSOR_TWO_BUILD_OUT=" + build_out,
                          "TESSOR_TWO_BUILD_HELD=" + held, "TESSOR_TWO_BUILD_UNTIL=" + free}},
                        {"clean", "TwoIdeCleanChild.DISABLED_CleansWhenTold",
                         {"TESSOR_TWO_BUILD_SOLUTION=" + link + "/" + U8(kSampleSolutionFile),
                          "TESSOR_TWO_CLEAN_ROUNDS=2", "TESSOR_TWO_BUILD_GO=" + clean_go,
                          "TESSOR_TWO_BUILD_OUT=" + clean_out}});
    const pid_t builder = ides.First(), cleaner = ides.Second();
    const auto logs = [&] { return ides.Logs(); };
    ASSERT_TRUE(ides.Up(build_out, clean_out)) << logs();

    // F7 in the first; while its javac runs the second cleans
    TouchTwoBuildFile(build_go);
    ASSERT_TRUE(WaitForChildFile(held, builder, 180)) << logs();
    TouchTwoBuildFile(clean_go + ".1");
    ASSERT_TRUE(WaitForChildFile(clean_out + ".1", cleaner, 180)) << logs();
    const std::string refused = FileBytes(clean_out + ".1");
    const std::string data =
        link + "/_int/" + std::filesystem::path(U8(kSampleProjectFile)).stem().string() + "/";
    EXPECT_NE(refused.find("项目\"" + std::filesystem::path(U8(kSampleProjectFile)).stem().string() +
                           "\"的编译数据目录\"" + data + "\"正被一个编译(进程" + std::to_string(builder) +
                           ",解决方案\"" + build_solution + "\")使用,本次清理已停止"),
              std::string::npos)
        << refused;
    int tools_folders = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder + "_int")) {
        if (e.path().filename().string().rfind(".tessor-build-", 0) != 0) continue;
        ++tools_folders;
        EXPECT_FALSE(ChildFileExists((e.path() / ".tessor-lock").string())) << e.path();
    }
    EXPECT_EQ(tools_folders, 1);
    EXPECT_EQ(refused.find("清理成功"), std::string::npos) << refused;
    EXPECT_TRUE(ChildFileExists(folder + "_int/" +
                                   std::filesystem::path(U8(kSampleProjectFile)).stem().string() + "/.tessor-lock"));

    // the build goes on and ends with its APK
    TouchTwoBuildFile(free);
    ASSERT_TRUE(WaitForChildFile(build_out, builder, 180)) << logs();
    const std::vector<std::u16string> build_lines = TwoBuildLines(FileBytes(build_out));
    const std::u16string apk = BuiltApk(build_lines);
    ASSERT_FALSE(apk.empty()) << Joined(build_lines);
    EXPECT_TRUE(ChildFileExists(U8(apk))) << Joined(build_lines);
    for (const auto& line : build_lines) EXPECT_FALSE(IsErrorLine(line)) << Joined(build_lines);

    // cleaned again once the build is over: all of it goes
    TouchTwoBuildFile(clean_go + ".2");
    ASSERT_TRUE(WaitForChildFile(clean_out + ".2", cleaner, 180)) << logs();
    EXPECT_NE(FileBytes(clean_out + ".2").find("清理成功"), std::string::npos) << FileBytes(clean_out + ".2");
    EXPECT_FALSE(ChildFileExists(folder + "_int"));
    EXPECT_FALSE(ChildFileExists(folder + U8(kCleanedFolderName)));
}

}  // namespace
