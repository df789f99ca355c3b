// Simulated-device tests of the debugger: the install chain, the process
// lookup, the log reader and the stack-frame mapping, with the stand-in adb.

#include "android/device/padebuger.h"
#include "android/precompile/debuginfo.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "simdevice.h"

namespace {

constexpr const char* kComponent = "com.example.app/com.example.app.Main";
// Two rows share the prefix com.example.app; only the row whose NAME column matches exactly, pid
// 4567, is the launched process, so the 4321 row with the longer name catches any prefix match.
constexpr const char* kPsListing =
    "USER           PID  PPID     VSZ    RSS WCHAN            ADDR S NAME\n"
    "u0_a56        4321   300 1000000  50000 0                   0 S com.example.apps\n"
    "u0_a55        4567   300 1000000  50000 0                   0 S com.example.app\n";

// Fixture for the session tests; result_ and info_ are the two objects every StartDebug call
// receives.
class DebuggerTest : public SimulatedDeviceTest {
protected:
    // The base SetUp runs first because root_ and the tool folder must exist before the apk and
    // the answers are written.
    void SetUp() override {
        SimulatedDeviceTest::SetUp();
        std::filesystem::create_directories(root_ + "/out dir");
        apk_ = root_ + "/out dir/app.apk";
        // The apk must exist and be non-empty: RefusedStarts shows that an empty or missing path
        // stops StartDebug before any adb call.
        std::ofstream(apk_) << "apk";
        // The serial SER1 from this listing reappears as "-s SER1" in every later call of the
        // chain.
        Answer("devices.out", "List of devices attached\nSER1 device product:p model:m device:d\n");
        Answer("install.out", "Performing Streamed Install\nSuccess\n");
        Answer("am.out", "Starting: Intent { act=android.intent.action.MAIN }\n");
        Answer("ps.out", kPsListing);
        // Reference-counted objects, created here and given up with Release in TearDown.
        result_ = new CCompileResultInfoObject;
        SetResult(apk_, kComponent, "com.example.app");
        info_ = new CProjectCompileInfoObject;
        info_->request.project_name = u"demo";
    }
    void TearDown() override {
        SimulatedDeviceTest::TearDown();
        result_->Release();
        info_->Release();
    }
    // Copies UTF-8 text into the fixed-size char16_t fields of result_, so RefusedStarts can put
    // empty or odd values in.
    void SetResult(const std::string& apk, const std::string& component, const std::string& package) {
        auto copy = [](char16_t* to, size_t size, const std::string& text) {
            std::u16string t = gUtf8ToUtf16(text);
            // Keeps at most size - 1 code units so the terminating zero always fits; with size 4,
            // "abcdef" becomes "abc" followed by 0.
            t = t.substr(0, size - 1);
            std::copy(t.begin(), t.end(), to);
            to[t.size()] = 0;
        };
        copy(result_->result.result_path, kCompileResultPathSize, apk);
        copy(result_->result.launch_component, kCompileResultNameSize, component);
        copy(result_->result.main_package, kCompileResultNameSize, package);
    }
    CPADebuger& Debugger() { return plugin_.GetDebuger(); }
    // Polls the debugger's state and returns WaitUntil's answer, so ASSERT_TRUE stops the test if
    // the state is never reached.
    bool WaitForState(int32_t state) {
        return WaitUntil([&] { return Debugger().GetDebugState() == state; });
    }
    // The calls after the device listing.
    std::vector<std::string> ChainCalls() {
        // StartDebug lists devices first; dropping that call leaves only the chain (install,
        // launch, process lookup, log reader) in order. Nothing is removed when the first call is
        // anything else.
        std::vector<std::string> calls = Calls();
        if (!calls.empty() && calls[0] == "devices -l") calls.erase(calls.begin());
        return calls;
    }

    // Full path of the apk written in SetUp, under root_ + "/out dir".
    std::string apk_;
    CCompileResultInfoObject* result_ = nullptr;
    CProjectCompileInfoObject* info_ = nullptr;
};

// One complete run: install, launch, process lookup and log reading, with both install options
// switched on.
TEST_F(DebuggerTest, InstallLaunchLookupAndLog) {
    Answer("logcat.out",
           "--------- beginning of main\n"
           "D/Tessor  ( 4567): hi\n"
           "D/Other   ( 4567): another tag\n"
           "D/Tessor  ( 4321): another process\n"
           "I/Tessor  ( 4567): information is not shown\n"
           "E/AndroidRuntime( 4567): FATAL EXCEPTION: main\n"
           "E/AndroidRuntime( 4321): at other.Cls.f(Cls.java:3)\n"
           "E/AndroidRuntime( 4567): \tat pkg.Cls.f(Cls.java:12)\n"
           "D/Tessor  ( 4567): last\n");
    // Keeps the log reader running after its output, so StopDebug has a live process group to end.
    Answer("logcat.hang", "");
    // These two settings add "-s" and "-g" to the install command; InstallOptionsOff shows the
    // command without them.
    plugin_.GetGlobalSetting().install_to_sdcard = true;
    plugin_.GetGlobalSetting().grant_all_permissions = true;
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    ASSERT_TRUE(WaitForState(PA_DEBUG_WATCHING));
    EXPECT_EQ(Debugger().GetProcessId(), 4567);
    // Log lines arrive after the state turns to WATCHING, so the test waits for the last shown
    // line before reading the entries.
    ASSERT_TRUE(WaitUntil([&] { return listener_.Has(1, u"last"); }));

    std::vector<RecordingListener::Entry> entries = listener_.Entries();
    // Three notices of the chain (installing, launching, launched) followed by the two shown log
    // lines.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].text, u"正在安装所编译的APK\"" + gUtf8ToUtf16(apk_) + u"\"到设备\"SER1\",请稍候...");
    EXPECT_EQ(entries[1].text, u"正在启动所安装完毕的APK");
    EXPECT_EQ(entries[2].text, u"启动所安装完毕的APK成功");
    EXPECT_EQ(entries[3].text, u"hi");
    EXPECT_EQ(entries[4].text, u"last");
    for (const auto& e : entries) EXPECT_EQ(e.kind, 1);

    // The filter "Tessor:D *:E" lets logcat pass debug lines of that tag and error lines of any
    // tag; the debugger's own parsing narrows them further to the watched pid.
    EXPECT_EQ(ChainCalls(), (std::vector<std::string>{
                                "-s SER1 install -r -d -s -g app.apk",
                                "-s SER1 shell -n am start -S -a android.intent.action.MAIN -c "
                                "android.intent.category.LAUNCHER -n com.example.app/com.example.app.Main",
                                "-s SER1 shell -n ps -A",
                                "-s SER1 logcat -v brief Tessor:D *:E",
                            }));
    // The install runs in the apk's own folder and names the apk only by its file name, which
    // keeps the space in "out dir" off the command line.
    EXPECT_EQ(ReadTool("install.cwd"), root_ + "/out dir");
    // the error lines of the watched process wait for the next flush
    EXPECT_EQ(Debugger().GetKeptLineCount(), 2u);

    // StopDebug ends the log reader with its process group
    ASSERT_TRUE(WaitUntil([&] { return ReadTool("logcat.pid").find(' ') != std::string::npos; }));
    long pid = 0, child = 0;
    std::istringstream(ReadTool("logcat.pid")) >> pid >> child;
    ASSERT_GT(pid, 0);
    ASSERT_GT(child, 0);
    // The reader is alive before the stop, so the later check proves StopDebug ended it.
    EXPECT_FALSE(ProcessGone(pid));
    // StopDebug acts at once: state, process id and kept lines are reset when it returns.
    Debugger().StopDebug();
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
    EXPECT_EQ(Debugger().GetProcessId(), 0);
    EXPECT_EQ(Debugger().GetKeptLineCount(), 0u);
    // The processes disappear some time after the stop, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(child); }));
}

// A layout preview run reads no log: its window runs none of the program's
// code (simulated device).
TEST_F(DebuggerTest, NoLogIsReadWhileALayoutPreviewIsPending) {
    // The log reader would hang if it were started, so its absence from the recorded calls is what
    // the test checks.
    Answer("logcat.hang", "");
    LAYOUT_PREVIEW_REQUEST request;
    request.class_name = u"窗";  // a one-character class name is a class too
    plugin_.SetLayoutPreviewRequest(request);
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    // The log command is decided when StartDebug is called, so it is empty straight away for a
    // preview run.
    EXPECT_EQ(std::u16string(Debugger().GetLogCommand()), u"");
    ASSERT_TRUE(WaitForState(PA_DEBUG_WATCHING));
    // The process lookup still runs during a preview; only the log reader is left out.
    EXPECT_EQ(Debugger().GetProcessId(), 4567);
    // StopDebug waits for the install chain, which would have started the
    // log reader last.
    Debugger().StopDebug();
    // Every remaining call is checked for "logcat", and the count of three is install, launch and
    // process lookup.
    for (const std::string& call : ChainCalls()) EXPECT_EQ(call.find("logcat"), std::string::npos) << call;
    EXPECT_EQ(ChainCalls().size(), 3u);

    // Once the preview is over, a run reads its log again.
    plugin_.SetLayoutPreviewRequest(LAYOUT_PREVIEW_REQUEST());
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    // Only the prepared command is checked here; the run is left to the fixture's teardown.
    EXPECT_NE(gUtf16ToUtf8(Debugger().GetLogCommand()).find("-s SER1 logcat -v brief Tessor:D *:E"),
              std::string::npos);
}

TEST_F(DebuggerTest, StopDuringTheInstallEndsAdb) {
    // The install never returns, so the stop lands while the session is still starting.
    Answer("install.hang", "");
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    // Waiting for both ids makes sure adb is running before StopDebug is called.
    ASSERT_TRUE(WaitUntil([&] { return ReadTool("install.pid").find(' ') != std::string::npos; }));
    long pid = 0, child = 0;
    std::istringstream(ReadTool("install.pid")) >> pid >> child;
    // Still STARTING, because the chain is blocked in the install.
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_STARTING);
    Debugger().StopDebug();
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(child); }));
    // Only the install was called; the stop kept the launch from running.
    EXPECT_EQ(ChainCalls().size(), 1u);
    // nothing reported for a stop
    EXPECT_EQ(listener_.reserved, 0);
}

// With both install options at their defaults the command carries only "-r -d".
TEST_F(DebuggerTest, InstallOptionsOff) {
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    ASSERT_TRUE(WaitForState(PA_DEBUG_WATCHING));
    ASSERT_FALSE(ChainCalls().empty());
    EXPECT_EQ(ChainCalls()[0], "-s SER1 install -r -d app.apk");
}

// Each case pairs a setting in seconds with the expected wait in milliseconds: zero or negative
// falls back to 12000, positive values are multiplied by 1000, and anything above 180 seconds is
// capped at 180000, so 181 gives 180000 and 1 gives 1000.
TEST_F(DebuggerTest, InstallTimeOut) {
    struct Case {
        int32_t seconds;
        uint32_t ms;
    } cases[] = {{-5, 12000}, {0, 12000}, {1, 1000}, {60, 60000}, {180, 180000}, {181, 180000}, {100000, 180000}};
    for (const Case& c : cases) EXPECT_EQ(CPADebuger::InstallTimeOutMs(c.seconds), c.ms) << c.seconds;
}

// An install that outlasts the waiting time set for it: the adb run is
// abandoned, the session fails (state 2) with message 140, whose detail
// ends in the time-out line of the command, and nothing after the install
// runs.
TEST_F(DebuggerTest, AnInstallThatOutlastsItsWaitingTimeFails) {
    // One second, i.e. 1000 ms by InstallTimeOutMs, so the hanging install times out quickly.
    plugin_.GetGlobalSetting().install_apk_wait_seconds = 1;
    Answer("install.hang", "");
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    ASSERT_TRUE(WaitForState(PA_DEBUG_FAILED));
    // The failure report is posted after the state change, so the test waits for it separately.
    ASSERT_TRUE(WaitUntil([&] { return listener_.reserved == 1; }));
    const std::u16string text = listener_.Entries().back().text;
    const std::u16string head = u"安装APK文件到设备失败,具体错误信息为:\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << gUtf16ToUtf8(text);
    // The detail quotes the command that timed out, ending in "install -r -d app.apk".
    EXPECT_NE(text.find(u"install -r -d app.apk\"执行超时"), std::u16string::npos) << gUtf16ToUtf8(text);
    EXPECT_EQ(listener_.Entries().back().kind, 3);
    // The chain stops after the install: no launch, lookup or log reader.
    EXPECT_EQ(ChainCalls().size(), 1u);
    // The idle pass is what moves a failed session back to idle.
    plugin_.OnIdle();
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
}

// An adb that cannot be started (its file is no program): the session
// does not start, says why, and stays idle.
TEST_F(DebuggerTest, AnAdbThatCannotBeStarted) {
    // Replaces adb with a plain text file readable and writable by its owner only, so it cannot be
    // executed.
    std::filesystem::remove(tools_ + "adb");
    std::ofstream(tools_ + "adb") << "no program";
    std::filesystem::permissions(tools_ + "adb", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // StartDebug may refuse at once or start and fail in the background; both are accepted, and
    // the wait happens only in the second case.
    const bool started = Debugger().StartDebug(info_, result_);
    if (started) {
        ASSERT_TRUE(WaitUntil([&] { return Debugger().GetDebugState() != PA_DEBUG_STARTING; }));
    }
    EXPECT_NE(Debugger().GetDebugState(), PA_DEBUG_WATCHING);
    EXPECT_EQ(Debugger().GetProcessId(), 0);
    // Not even the device listing was recorded, since adb never ran.
    EXPECT_TRUE(Calls().empty());
    std::vector<std::u16string> said;
    for (const auto& e : listener_.Entries()) said.push_back(e.text);
    // The reason may reach the listener or the owner's kind 3 lines, so both are gathered before
    // checking that something was said.
    for (const std::u16string& t : OwnerTexts(3)) said.push_back(t);
    EXPECT_FALSE(said.empty()) << "no message for an adb that cannot run";
    plugin_.OnIdle();
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
}

// The plug-in unloaded while a session runs, installing or watching: the
// session ends, its adb runs with it, and nothing is reported afterwards.
TEST_F(DebuggerTest, UnloadingThePluginEndsTheSession) {
    // The same checks run once with a hanging install and once with a session already watching.
    for (bool installing : {true, false}) {
        SCOPED_TRACE(installing ? "installing" : "watching");
        // Clears files of the previous round so the ids read below belong to this round's install.
        std::filesystem::remove(tools_ + "install.hang");
        std::filesystem::remove(tools_ + "install.pid");
        if (installing) Answer("install.hang", "");
        listener_.entries.clear();
        listener_.reserved = 0;
        ASSERT_TRUE(Debugger().StartDebug(info_, result_));
        long pid = 0, child = 0;
        if (installing) {
            ASSERT_TRUE(WaitUntil([&] { return ReadTool("install.pid").find(' ') != std::string::npos; }));
            std::istringstream(ReadTool("install.pid")) >> pid >> child;
        } else {
            ASSERT_TRUE(WaitForState(PA_DEBUG_WATCHING));
        }
        const size_t said = listener_.Entries().size();
        // Unloading ends the session at once: state and process id are already reset on the next
        // line.
        plugin_.UnloadLib();
        EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
        EXPECT_EQ(Debugger().GetProcessId(), 0);
        if (installing) {
            EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(child); }));
        }
        // Comparing with the count taken before the unload shows nothing was reported afterwards.
        EXPECT_EQ(listener_.Entries().size(), said);
        EXPECT_EQ(listener_.reserved, 0);
        // loaded again for the next round, as the host does
        plugin_.Initialize(u"/nowhere/", &owner_);
        // The SDK path and the listener are set again so the next round's StartDebug finds adb and
        // reports to listener_.
        plugin_.GetGlobalSetting().SetAndroidSdkPath(gUtf8ToUtf16(root_ + "/sdk/").c_str());
        plugin_.OnAllPluginsLoaded();
        plugin_.GetDebuger().SetDebugListener(&listener_);
    }
}

// Each case makes one step of the chain fail by its output and exit code, then checks the final
// message and how many chain calls were made: 1 for the install, 2 for the launch, 3 for the
// lookup.
TEST_F(DebuggerTest, FailuresOfTheChain) {
    struct Case {
        const char* file;
        const char* text;
        const char* code;
        const char16_t* message;
        // Chain calls made before the failure stopped it.
        size_t calls;
    } cases[] = {
        {"install", "", "1", u"安装APK文件到设备失败", 1},
        {"install", "Failure [INSTALL_FAILED_OLDER_SDK]\n", "1",
         u"安装APK文件到设备失败,具体错误信息为:\r\nFailure [INSTALL_FAILED_OLDER_SDK]\n", 1},
        {"am", "", "1", u"启动已经安装到设备的APK文件失败", 2},
        {"am", "Error type 3\n", "255", u"启动已经安装到设备的APK文件失败,具体错误信息为:\r\nError type 3\n", 2},
        {"ps", "error: device offline\n", "1",
         u"获取已经启动APK的进程ID失败,其输出将无法被监控.具体错误信息为:\r\nerror: device offline\n", 3},
        // Older adb, pm and am report failures in their answer and exit with 0.
        {"install", "pkg: /data/local/tmp/app.apk\nFailure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n", "0",
         u"安装APK文件到设备失败,具体错误信息为:\r\npkg: /data/local/tmp/app.apk\nFailure "
         u"[INSTALL_FAILED_INSUFFICIENT_STORAGE]\n",
         1},
        {"am",
         "Starting: Intent { act=android.intent.action.MAIN }\nError type 3\n"
         "Error: Activity class {com.example.app/com.example.app.Main} does not exist.\n",
         "0",
         u"启动已经安装到设备的APK文件失败,具体错误信息为:\r\nStarting: Intent { act=android.intent.action.MAIN "
         u"}\nError type 3\nError: Activity class {com.example.app/com.example.app.Main} does not exist.\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.text);
        // Clears recorded calls and earlier exit codes so only this case's step fails.
        std::filesystem::remove(tools_ + "record.txt");
        for (const char* key : {"install", "am", "ps"}) std::filesystem::remove(tools_ + key + ".code");
        Answer(std::string(c.file) + ".out", c.text);
        Answer(std::string(c.file) + ".code", c.code);
        listener_.entries.clear();
        listener_.reserved = 0;
        ASSERT_TRUE(Debugger().StartDebug(info_, result_));
        ASSERT_TRUE(WaitForState(PA_DEBUG_FAILED));
        // The failure report and the process id reset come after the state change, so the test
        // waits for both.
        ASSERT_TRUE(WaitUntil([&] { return !Debugger().GetProcessId() && listener_.reserved == 1; }));
        std::vector<RecordingListener::Entry> entries = listener_.Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().kind, 3);
        EXPECT_EQ(entries.back().text, c.message);
        EXPECT_EQ(ChainCalls().size(), c.calls);
        // A failed install or launch is never called a success.
        if (std::string(c.file) != "ps") {
            EXPECT_FALSE(listener_.Has(1, u"启动所安装完毕的APK成功"));
        }
        // the next idle pass resets
        plugin_.OnIdle();
        EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
        // An empty answer without an exit code passes (see AnswersThatReportFailures), which keeps
        // this step from failing in later cases.
        Answer(std::string(c.file) + ".out", "");
    }
}

// What the install's and the launch's answers say, whatever the exit code.
TEST_F(DebuggerTest, AnswersThatReportFailures) {
    // Checks both static output tests on each answer: "Failure [" and "Error type 3" fail the
    // install, exception texts fail only the launch, the "Warning:" line and empty text fail
    // neither.
    struct Case {
        const char* output;
        bool install_fails;
        bool launch_fails;
    } cases[] = {
        {"Performing Streamed Install\nSuccess\n", false, false},
        {"pkg: /data/local/tmp/app.apk\r\nSuccess\r\n", false, false},
        {"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n", true, false},
        {"adb: failed to install app.apk: Failure [INSTALL_FAILED_OLDER_SDK]\n", true, false},
        {"Starting: Intent { act=android.intent.action.MAIN }\n", false, false},
        {"Starting: Intent { }\r\nError type 3\r\n", true, true},
        {"  Error: Activity class {a/a.B} does not exist.", true, true},
        {"error: device offline\n", true, true},
        {"java.lang.SecurityException: Permission Denial\n", false, true},
        {"Exception occurred while executing 'start':\n", false, true},
        {"Warning: Activity not started, its current task has been brought to the front\n", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const std::u16string text = gUtf8ToUtf16(c.output);
        EXPECT_EQ(CPADebuger::InstallOutputFails(text.c_str()), c.install_fails) << c.output;
        EXPECT_EQ(CPADebuger::LaunchOutputFails(text.c_str()), c.launch_fails) << c.output;
    }
    // A null answer counts as no failure.
    EXPECT_FALSE(CPADebuger::InstallOutputFails(nullptr));
    EXPECT_FALSE(CPADebuger::LaunchOutputFails(nullptr));
}

// A new start that finds no device ends the previous run and its log reader.
TEST_F(DebuggerTest, ARefusedStartEndsThePreviousRun) {
    Answer("logcat.hang", "");
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    ASSERT_TRUE(WaitForState(PA_DEBUG_WATCHING));
    long reader = 0, reader_child = 0;
    // Fills in the ids of the hanging log reader once it is running.
    ASSERT_TRUE(WaitUntil([&] { return CScriptedAdbFolder{tools_}.HangingProcesses("logcat", reader, reader_child); }));
    // From here the device listing finds no device.
    Answer("devices.out", "List of devices attached\n");
    // The refused start still ends the previous run, state, process id and reader included.
    EXPECT_FALSE(Debugger().StartDebug(info_, result_));
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
    EXPECT_EQ(Debugger().GetProcessId(), 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(reader) && ProcessGone(reader_child); }));
}

// FindProcessId must match the whole name column and read the second column as the id; tabs
// separate columns as well as spaces.
TEST_F(DebuggerTest, ProcessLookup) {
    struct Case {
        const char* listing;
        int64_t pid;
    } cases[] = {
        {kPsListing, 4567},
        {"u0_a55    4567  300 com.example.app\n", 4567},
        {"u0_a55\t4567\t300\tcom.example.app", 4567},
        {"u0_a55 abc 300 com.example.app\n", 0},
        {"u0_a55 0 300 com.example.app\n", 0},
        {"u0_a56 4321 300 com.example.apps\n", 0},
        {"u0_a56 4321 300 xcom.example.app\n", 0},
        {"com.example.app\n", 0},
        {"", 0},
        // a number too long for a process id (found by the adb output fuzz target)
        {"u0_a55 55888888888888888888888 300 com.example.app\n", 0},
        {"u0_a55 999999999999 300 com.example.app\n", 999999999999},
    };
    // A non-numeric, zero or overlong id gives 0, while 999999999999, beyond 32 bits, is returned
    // as it stands.
    for (const Case& c : cases)
        EXPECT_EQ(CPADebuger::FindProcessId(gUtf8ToUtf16(c.listing).c_str(), u"com.example.app"), c.pid)
            << c.listing;
}

TEST_F(DebuggerTest, NoProcessNumberReports71) {
    // The lookup itself succeeds but its id is not a number, so no id is found.
    Answer("ps.out", "u0_a55 abc 300 com.example.app\n");
    ASSERT_TRUE(Debugger().StartDebug(info_, result_));
    ASSERT_TRUE(WaitForState(PA_DEBUG_FAILED));
    ASSERT_TRUE(WaitUntil([&] { return listener_.reserved == 1; }));
    // The message has no detail part, since ps gave no error output.
    EXPECT_EQ(listener_.Entries().back().text, u"获取已经启动APK的进程ID失败,其输出将无法被监控.");
    EXPECT_EQ(listener_.Entries().back().kind, 3);
    EXPECT_EQ(Debugger().GetProcessId(), 0);
    // Install, launch and lookup; the log reader is not started without an id.
    EXPECT_EQ(ChainCalls().size(), 3u);  // no log reader
}

// Checks of the compile result that StartDebug makes before calling adb, each reported as one kind
// 3 line on the owner's page 1.
TEST_F(DebuggerTest, RefusedStarts) {
    struct Case {
        std::string apk;
        const char* component;
        const char* package;
        const char16_t* message;
    } cases[] = {
        {"", kComponent, "com.example.app", u"待安装执行APK文件\"\"为空或不存在"},
        {"/nowhere/app.apk", kComponent, "com.example.app", u"待安装执行APK文件\"/nowhere/app.apk\"为空或不存在"},
        {apk_, "", "com.example.app", nullptr},
        {apk_, "com.example.app/.Main;reboot", "com.example.app", nullptr},
        {apk_, kComponent, "", nullptr},
        {apk_, kComponent, "com.example.app|sh", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apk + " " + c.component + " " + c.package);
        owner_.lines.clear();
        SetResult(c.apk, c.component, c.package);
        EXPECT_FALSE(Debugger().StartDebug(info_, result_));
        ASSERT_EQ(owner_.lines.size(), 1u);
        EXPECT_EQ(owner_.lines[0].kind, 3);
        EXPECT_EQ(owner_.lines[0].page, 1);
        // A null message means the expected text follows from the component: an empty one or one
        // differing from kComponent gives the launch-parameter message, otherwise the main-package
        // message.
        std::u16string expected = c.message ? c.message
                                  : !*c.component || std::string(c.component) != kComponent
                                      ? u"待执行APK文件\"" + gUtf8ToUtf16(apk_) + u"\"的启动参数为空"
                                      : u"待执行APK文件\"" + gUtf8ToUtf16(apk_) + u"\"的启动主包名称参数为空";
        EXPECT_EQ(owner_.lines[0].text, expected);
        EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);
    }
    // None of the refused cases ran adb, not even the device listing.
    EXPECT_TRUE(Calls().empty());

    // no device: the chooser's message, nothing started
    owner_.lines.clear();
    SetResult(apk_, kComponent, "com.example.app");
    // No device listed: only "devices -l" runs and the owner gets the chooser's message.
    Answer("devices.out", "List of devices attached\n");
    EXPECT_FALSE(Debugger().StartDebug(info_, result_));
    EXPECT_EQ(OwnerTexts(3), std::vector<std::u16string>{u"未找到任何有效安卓设备"});
    EXPECT_EQ(Calls(), std::vector<std::string>{"devices -l"});
    EXPECT_EQ(Debugger().GetDebugState(), PA_DEBUG_IDLE);

    // no adb
    owner_.lines.clear();
    std::filesystem::remove(tools_ + "adb");
    // FindToolPaths must run again for the plug-in to notice that adb is gone.
    plugin_.FindToolPaths();
    EXPECT_FALSE(Debugger().StartDebug(info_, result_));
    EXPECT_EQ(OwnerTexts(3), std::vector<std::u16string>{u"未找到安卓ADB工具软件或者寻找安卓SDK失败"});
}

}  // namespace
