// Running the sample with F5 through the real IDE and the real Android
// plug-in, then renaming and removing the project being run in the solution
// pane: the run stops and its device log is no longer followed. No Android device
// exists here, so adb is the scripted stand-in (tests/tools/fake_adb.cpp):
// it answers the device list, the install, the launch and the process
// listing from canned texts and keeps the device log's reader running until
// it is ended. The test checks the IDE's and the plug-in's reactions, never
// that an app ran.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "buildcheck.h"
#include "foundation/textproptable.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "foundation/propvalue.h"
#include "foundation/settinggroup.h"
#include "ide/core/hotkeys.h"
#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/plugincommands.h"
#include "ide/core/plugincontract.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/basedialog.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/propertygrid.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "menuactions.h"
#include "platform/qt/qtkeymap.h"
#include "platform/fakeuiservices.h"
#include "sampleide.h"
#include "scriptedsdk.h"
#include "tests/common/childprocess.h"
#include "tests/common/eventwait.h"
#include "tests/common/scriptedadb.h"

namespace {

// The plug-ins' debugger states the test waits for.
constexpr int32_t kDebugIdle = 0;
constexpr int32_t kDebugWatching = 3;

// Runs the event loop until the condition holds, at most 60 seconds.
bool WaitInIde(const std::function<bool()>& condition) { return gRunEventsUntil(condition, 60000); }

class DebugSessionIdeTest : public SampleIdeTest {
protected:
    // An Android SDK folder whose tools are the built one's, except adb,
    // which is the scripted stand-in; its canned answers lie beside it.
    void MakeScriptedSdk() {
        sdk_ = root_ + "/sdk/";
        ::MakeScriptedSdk(sdk_, adb_);
        adb_.Answer("logcat.hang", "");
    }

    // Starts the IDE on a copy of the sample with the Android plug-in set to
    // the scripted SDK: its main window, the active project and that
    // project type's debugger. Call through ASSERT_NO_FATAL_FAILURE.
    void StartOnScriptedSdk() {
        MakeScriptedSdk();
        ASSERT_NO_FATAL_FAILURE(StartIde({CopySample()}));
        ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"android_sdk_path", U16(sdk_)));
        project_ = frame_->Solution().GetActiveOrFirstProject();
        ASSERT_NE(project_, nullptr);
        const PROJECT_TYPE_SUPPORTER* supporter = app_->FindProjectTypeSupporter(project_->GetProjectType());
        ASSERT_TRUE(supporter && supporter->debugger);
        debugger_ = supporter->debugger;
    }

    // The main window shown and active, with adb's device list set to hang.
    void ShowWithTheDeviceListHanging() {
        adb_.Answer("devices.hang", "");
        frame_->show();
        frame_->activateWindow();
        QApplication::processEvents();
    }
    // F5 sent to `target`; `during` runs once, as soon as adb's device list
    // is seen hanging. False when it was never seen hanging.
    bool PressF5AndWhileTheListHangs(QWidget* target, const std::function<void()>& during) {
        bool seen = false;
        QTimer probe;
        probe.setInterval(50);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            long adb = 0, adb_child = 0;
            if (seen || !adb_.HangingProcesses("devices", adb, adb_child)) return;
            seen = true;
            probe.stop();
            during();
        });
        probe.start();
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(target, &f5);
        probe.stop();
        return seen;
    }
    // 主窗口.q opened, its window (`window`) given the focus; null when it
    // did not open or has no window.
    CTessorDoc* OpenSampleDocumentFocused(QWidget*& window) {
        const std::u16string document = U16(root_ + "/示例/") + kSampleDocumentFile;
        CTessorDoc* doc =
            frame_->Opener().OpenDocumentWithPlugin(project_, document.c_str(), false, nullptr, true, false);
        window = doc && doc->GetView() ? doc->GetView()->GetViewerWindow() : nullptr;
        if (!window) return nullptr;
        window->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        return doc;
    }
    // Whether adb's device list hangs now.
    bool DeviceListHangs() {
        long adb = 0, adb_child = 0;
        return adb_.HangingProcesses("devices", adb, adb_child);
    }
    std::u16string StatusText() {
        CMemBuffer text;
        return std::u16string(app_->Core().GetStatusText(&text));
    }

    std::string sdk_;
    CScriptedAdbFolder adb_;
    CFakeUiServices ui_;
    CQProject* project_ = nullptr;
    IComProjectDebuger* debugger_ = nullptr;
};

TEST_F(DebugSessionIdeTest, RemovingTheRunProjectStopsItsSessionAndItsLog) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CFakeUiServices& ui = ui_;
    CSampleApp& app = *app_;
    CMainFrame* frame = frame_;
    CQSolution& solution = frame->Solution();
    CQProject* project = project_;
    IComProjectDebuger* debugger = debugger_;

    // An idle IDE is not woken.
    app.OnAboutToBlock();
    EXPECT_FALSE(app.IsWakeTimerActive());

    // F5: the project is built and handed to the debugger, which installs
    // it, starts it, finds its process and follows its log.
    frame->show();
    frame->activateWindow();
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(target, &f5);
    ASSERT_TRUE(WaitInIde([&] { return debugger->GetDebugState() == kDebugWatching; }))
        << Joined(GeneralOutputLines(*frame).lines) << Joined(PageOutputLines(*frame, OUTPUT_PAGE_DEBUG).lines);
    auto log_shows = [&](const std::u16string& text) {
        for (const auto& line : PageOutputLines(*frame, OUTPUT_PAGE_DEBUG).lines)
            if (line.find(text) != std::u16string::npos) return true;
        return false;
    };
    EXPECT_TRUE(WaitInIde([&] { return log_shows(u"你好"); }))
        << Joined(PageOutputLines(*frame, OUTPUT_PAGE_DEBUG).lines);
    // While the run is followed, idle passes come also when nothing happens.
    app.OnAboutToBlock();
    EXPECT_TRUE(app.IsWakeTimerActive());
    // the device log's reader: the scripted adb and its child keep running
    long reader = 0, reader_child = 0;
    ASSERT_TRUE(WaitInIde([&] { return adb_.HangingProcesses("logcat", reader, reader_child); }));
    EXPECT_FALSE(ProcessGone(reader));

    // Renamed in the pane while it runs, it is still the project being run.
    CSolutionView* pane = frame->GetSolutionPane();
    pane->RefreshTree();
    pane->show();
    ASSERT_TRUE(pane->RenameItem(pane->FindItemOfFilter(project), u"改名项目"));
    ASSERT_EQ(solution.FindProjectByName(u"改名项目"), project);
    EXPECT_EQ(debugger->GetDebugState(), kDebugWatching);

    // The project leaves the solution through the pane (Del, Yes).
    pane->RefreshTree();
    CSolutionTreeCtrl* tree = pane->GetTree();
    tree->SelectOnlyItem(pane->FindItemOfFilter(project));
    tree->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ui.answers.push_back(MESSAGE_BOX_YES);
    if (QApplication::focusWidget() == tree) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(tree, &del);
    } else {
        ASSERT_TRUE(pane->RunCommand(ID_SLN_DELETE));  // a platform that gives no focus
    }
    QApplication::processEvents();
    ASSERT_EQ(solution.FindProjectByName(u"改名项目"), nullptr);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_NE(ui.boxes.front().text.find(u"确认要删除项目"), std::u16string::npos) << U8(ui.boxes.front().text);

    // The session has stopped and its log is no longer read.
    EXPECT_EQ(debugger->GetDebugState(), kDebugIdle);
    EXPECT_TRUE(WaitInIde([&] { return ProcessGone(reader) && ProcessGone(reader_child); }));
    // Once the run's last texts are shown, nothing wakes the IDE.
    EXPECT_TRUE(WaitInIde([&] {
        app.OnAboutToBlock();
        return !app.IsWakeTimerActive();
    })) << "the run ended";
    StopIde();
}

// F5 against an older adb and am, which report failures in their answer and
// exit with 0: a launch of a missing activity is reported as failed, never
// as started, and no log is read; a failed install is not followed by a
// launch. An F5 that then finds no device ends the run before it.
TEST_F(DebugSessionIdeTest, FailuresThatExitWithZeroAreReportedAsFailures) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CSampleApp& app = *app_;
    CMainFrame* frame = frame_;
    IComProjectDebuger* debugger = debugger_;
    frame->show();
    frame->activateWindow();
    QApplication::processEvents();
    auto press_f5 = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(target, &f5);
    };
    // The IDE's idle pass (run by its own event loop, which a test has not)
    // shows the debugger's queued lines.
    auto debug_lines = [&] {
        app.Core().OnIdle(0);
        return PageOutputLines(*frame, OUTPUT_PAGE_DEBUG).lines;
    };
    auto shows = [&](const std::u16string& text) {
        for (const auto& line : debug_lines())
            if (line.find(text) != std::u16string::npos) return true;
        return false;
    };
    const std::u16string started = u"启动所安装完毕的APK成功";

    // The activity does not exist: "Error type 3" and exit code 0.
    adb_.Answer("am.out",
                "Starting: Intent { act=android.intent.action.MAIN cat=[android.intent.category.LAUNCHER] }\n"
                "Error type 3\nError: Activity class {com.example.hello/com.example.hello.QiDongLei} does not exist.\n");
    press_f5();
    ASSERT_TRUE(WaitInIde([&] { return shows(u"启动已经安装到设备的APK文件失败"); }))
        << Joined(GeneralOutputLines(*frame).lines) << Joined(debug_lines()) << adb_.Read("record.txt");
    EXPECT_TRUE(shows(u"Error type 3"));
    EXPECT_FALSE(shows(started)) << Joined(debug_lines());
    EXPECT_EQ(adb_.Read("ps.count"), "");  // no process lookup, no log
    EXPECT_EQ(adb_.Read("logcat.count"), "");

    // A failed install answers "Failure [...]" and exits with 0: no launch.
    adb_.Answer("am.out", "Starting: Intent { act=android.intent.action.MAIN }\n");
    adb_.Answer("install.out", "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n");
    const std::string launches = adb_.Read("am.count");
    press_f5();
    ASSERT_TRUE(WaitInIde([&] { return shows(u"安装APK文件到设备失败"); })) << Joined(debug_lines());
    EXPECT_TRUE(shows(u"INSTALL_FAILED_INSUFFICIENT_STORAGE"));
    QApplication::processEvents();
    EXPECT_EQ(adb_.Read("am.count"), launches);

    // A good run follows the log; the next F5 finds no device and ends it.
    adb_.Answer("install.out", "Performing Streamed Install\nSuccess\n");
    press_f5();
    ASSERT_TRUE(WaitInIde([&] { return debugger->GetDebugState() == kDebugWatching; })) << Joined(debug_lines());
    long reader = 0, reader_child = 0;
    ASSERT_TRUE(WaitInIde([&] { return adb_.HangingProcesses("logcat", reader, reader_child); }));
    adb_.Answer("devices.out", "List of devices attached\n");
    press_f5();
    ASSERT_TRUE(WaitInIde([&] { return ProcessGone(reader) && ProcessGone(reader_child); }));
    EXPECT_EQ(debugger->GetDebugState(), kDebugIdle);
    StopIde();
}

// F5 while adb does not answer "devices": the device list still ends after
// 8 seconds with the same messages, but meanwhile the window keeps
// answering. A timer of its event loop looks at it while adb hangs: a busy
// cursor, a repaint, a menu that opens, a pane that shows and hides; the
// run command, a plug-in's request for a run and closing the window are
// refused until the list has ended.
TEST_F(DebugSessionIdeTest, TheWindowAnswersWhileTheDeviceListHangs) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    adb_.Answer("devices.hang", "");
    frame->show();
    frame->activateWindow();
    QApplication::processEvents();

    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    QWidget* output = frame->GetOutputPane();
    ASSERT_NE(output, nullptr);
    QWidget* painted = frame->statusBar();
    painted->installEventFilter(&paints);

    bool listing = false, busy_cursor = false, repainted = false, menu_opened = false, run_refused = false,
         pane_toggled = false, close_refused = false;
    int step = 0, paints_before = 0;
    long adb = 0, adb_child = 0;
    QMenu* menu = nullptr;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!adb_.HangingProcesses("devices", adb, adb_child)) return;  // not listing yet
        listing = true;
        switch (step++) {
        case 0:
            busy_cursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            paints_before = paints.count;
            painted->update();
            for (QAction* action : frame->menuBar()->actions())
                if (!menu && action->menu()) menu = action->menu();
            if (menu) menu->popup(frame->mapToGlobal(QPoint(10, 10)));
            break;
        case 1: {
            repainted = paints.count > paints_before;
            menu_opened = menu && menu->isVisible();
            if (menu) menu->close();
            FUNCTION_STATE state{};
            run_refused = frame->RouteCommand(ID_BUILD_AND_DEBUG, &state) && (state.flags & kFunctionStateDisabled) &&
                          !app_->Core().BuildAndRunProject(project_->GetProjectType(), 0, nullptr);
            const bool shown = output->isVisible();
            frame->ExecuteCommand(ID_VIEW_OUTPUT);
            const bool toggled = output->isVisible() != shown;
            frame->ExecuteCommand(ID_VIEW_OUTPUT);
            pane_toggled = toggled && output->isVisible() == shown;
            close_refused = !frame->close() && frame->isVisible();
            probe.stop();
            break;
        }
        default: break;
        }
    });
    probe.start();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(target, &f5);
    probe.stop();
    painted->removeEventFilter(&paints);

    EXPECT_TRUE(listing) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_TRUE(busy_cursor);
    EXPECT_TRUE(repainted);
    EXPECT_TRUE(menu_opened);
    EXPECT_TRUE(run_refused);
    EXPECT_TRUE(pane_toggled);
    EXPECT_TRUE(close_refused);
    // The same limit and messages as before; the hanging adb was ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    std::vector<std::u16string> lines = GeneralOutputLines(*frame).lines;
    for (const std::u16string& line : PageOutputLines(*frame, OUTPUT_PAGE_DEBUG).lines) lines.push_back(line);
    auto shows = [&](const std::u16string& text) {
        for (const std::u16string& line : lines)
            if (line.find(text) != std::u16string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shows(u"执行工具软件\"adb\"时超出了所指定的等待时间: 8秒")) << Joined(lines);
    EXPECT_TRUE(shows(u"正在运行中,已运行3秒(最多允许等待8秒),请稍候...")) << Joined(lines);
    EXPECT_TRUE(shows(u"正在运行中,已运行6秒(最多允许等待8秒),请稍候...")) << Joined(lines);
    EXPECT_EQ(debugger_->GetDebugState(), kDebugIdle);
    EXPECT_TRUE(WaitInIde([&] { return ProcessGone(adb) && ProcessGone(adb_child); }));
    EXPECT_EQ(adb_.Read("install.count"), "");
    StopIde();
}

// Everything a user can ask for while the device list waits, F5's wait, as
// the real IDE gets it: every key of the main window's key table (the
// IDE's hot keys, the plug-ins', the solution pane's) typed into a program
// document's window, every command of the menus, the desktop session's end,
// the application's Quit and the window's close. Only what the wait allows
// runs: no second build, no dialog, no picker, no edit; a refused key says
// so in the status bar. After the wait the solution is whole, and the
// session's end and the close are carried out.
class CRefusalRecorder : public IPickerService, public IDesktopServices {
public:
    CRefusalRecorder() {
        pickers_ = gSetPickerService(this);
        desktop_ = gSetDesktopServices(this);
        dialogs_ = gSetModalDialogRunner([this](QDialog& dialog) {
            dialogs.push_back(dialog.windowTitle().toStdString());
            return int(QDialog::Rejected);
        });
    }
    ~CRefusalRecorder() {
        gSetModalDialogRunner(dialogs_);
        gSetDesktopServices(desktop_);
        gSetPickerService(pickers_);
    }
    bool PickOpenFiles(QWidget*, const std::u16string&, const std::u16string&, const std::u16string&, bool,
                       std::vector<std::u16string>&) override {
        return Picked("open");
    }
    bool PickFolder(QWidget*, const std::u16string&, std::u16string&) override { return Picked("folder"); }
    bool PickColor(QWidget*, uint32_t, uint32_t&) override { return Picked("colour"); }
    bool PickFont(QWidget*, const std::u16string&, bool, std::u16string&) override { return Picked("font"); }
    bool PickSaveFile(void*, const std::u16string&, std::u16string&, int&) override { return Picked("save"); }
    bool OpenUrl(const std::u16string&) override { return Picked("url"); }
    int64_t GetTickCount() override { return desktop_->GetTickCount(); }

    std::vector<std::string> dialogs, picks;

private:
    bool Picked(const char* what) {
        picks.push_back(what);
        return false;
    }
    IPickerService* pickers_;
    IDesktopServices* desktop_;
    ModalDialogRunner dialogs_;
};

// The lines the general page is given (also those a later build's start
// clears away), passed on to the output pane.
struct CGeneralLineTee : IOutputSink {
    explicit CGeneralLineTee(IOutputSink* to) : next(to) {}
    void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position, intptr_t extra) override {
        if (page == OUTPUT_PAGE_GENERAL) lines.push_back(text ? text : u"");
        next->AppendOutputLine(page, text, document, position, extra);
    }
    void Beep() override { next->Beep(); }
    void UpdateOutputPage(int page) override { next->UpdateOutputPage(page); }
    IOutputSink* next;
    std::vector<std::u16string> lines;
};

TEST_F(DebugSessionIdeTest, NothingButWhatTheWaitAllowsRunsWhileTheDeviceListHangs) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    adb_.Answer("devices.hang", "");
    frame->show();
    frame->activateWindow();
    const std::u16string document = U16(root_ + "/示例/") + kSampleDocumentFile;
    CTessorDoc* doc = frame->Opener().OpenDocumentWithPlugin(project_, document.c_str(), false, nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    QWidget* window = doc->GetView() ? doc->GetView()->GetViewerWindow() : nullptr;
    ASSERT_NE(window, nullptr);
    window->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), window);
    const std::string project_file = root_ + "/示例/" + U8(kSampleProjectFile);
    const std::string project_bytes = FileBytes(project_file);
    const std::string document_bytes = FileBytes(U8(document));
    CRefusalRecorder recorder;
    CGeneralLineTee tee(app_->Core().GetOutput().GetSink());
    app_->Core().GetOutput().SetSink(&tee);

    // Every key of the table, and every command of the menu bar.
    const std::vector<ACCELERATOR_ENTRY> keys = frame->GetAccelerators().GetEntries();
    ASSERT_GE(keys.size(), 24u);
    std::vector<QAction*> commands;
    std::function<void(QMenu*)> collect = [&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu()) collect(action->menu());
            else if (action->property("tessorCommand").isValid()) commands.push_back(action);
        }
    };
    for (QAction* action : frame->menuBar()->actions())
        if (action->menu()) collect(action->menu());
    ASSERT_FALSE(commands.empty());

    bool listing = false, sent = false;
    std::vector<std::string> unsaid;  // refused keys the status bar did not tell of
    const std::u16string refused = u"正在等待的工作尚未结束,该命令暂时不能执行";
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        long adb = 0, adb_child = 0;
        if (sent || !adb_.HangingProcesses("devices", adb, adb_child)) return;
        listing = sent = true;
        probe.stop();
        for (const ACCELERATOR_ENTRY& entry : keys) {
            const int key = gQtKeyFromVirtualKey(entry.code & kHotKeyKeyMask);
            if (key == 0) continue;
            Qt::KeyboardModifiers mods;
            if (entry.code & 0x2000) mods |= Qt::ControlModifier;
            if (entry.code & 0x4000) mods |= Qt::AltModifier;
            if (entry.code & 0x8000) mods |= Qt::ShiftModifier;
            app_->Core().SetStatusText(u"");
            QPointer<QWidget> target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods);
            if (target) QApplication::sendEvent(target, &release);
            CMemBuffer status;
            // the solution pane's own keys (Enter, F2) are the window's while the tree has no focus
            const bool keyed = app_->Core().FindCommandIdByHotkey(entry.code) != 0;
            const bool free = CMainFrame::IsCommandFreeWhileBusy(entry.command);
            if (keyed && !free && std::u16string(app_->Core().GetStatusText(&status)) != refused)
                unsaid.push_back(U8(gHotkeyText(entry.code)));
        }
        for (QAction* action : commands) {
            action->trigger();
            frame->ExecuteCommand(action->property("tessorCommand").toUInt());
        }
        EXPECT_TRUE(app_->OnSessionEnding(true));
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(app_.get(), &quit);
        EXPECT_FALSE(frame->close());
    });
    probe.start();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(window, &f5);
    probe.stop();
    ASSERT_TRUE(listing) << "adb's device list was not seen hanging while F5 ran";

    // Only F5's build ran, nothing opened, nothing changed: the solution is
    // whole and the document as it was.
    size_t builds = 0;
    for (const std::u16string& line : tee.lines)
        if (line.find(u"开始编译项目") != std::u16string::npos || line.find(u"清理成功") != std::u16string::npos) ++builds;
    EXPECT_EQ(builds, 1u) << Joined(tee.lines);
    EXPECT_TRUE(recorder.dialogs.empty()) << recorder.dialogs.front();
    EXPECT_TRUE(recorder.picks.empty()) << recorder.picks.front();
    EXPECT_TRUE(unsaid.empty()) << unsaid.front();
    EXPECT_TRUE(frame->Solution().IsOpen());
    EXPECT_EQ(frame->Opener().FindOpenDocument(document), doc);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(frame->Solution().IsModified());
    EXPECT_TRUE(FileBytes(project_file) == project_bytes);
    EXPECT_TRUE(FileBytes(U8(document)) == document_bytes);
    EXPECT_EQ(adb_.Read("install.count"), "");
    app_->Core().GetOutput().SetSink(tee.next);

    // Then the session's end, the Quit and the close go ahead.
    Settle();
    Settle();
    EXPECT_FALSE(frame->Solution().IsOpen());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(FileBytes(project_file) == project_bytes);
}

// The solution pane while the device list waits: dragging 主窗口.q onto
// 系统, a slow second click on it and a name typed into its label are
// refused as its commands are (the status bar says so); after the wait the
// document is where it was, its file has its name and the project file is
// as it was.
TEST_F(DebugSessionIdeTest, TheSolutionPaneChangesNothingWhileTheDeviceListHangs) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    adb_.Answer("devices.hang", "");
    frame->resize(1000, 700);
    frame->show();
    frame->activateWindow();
    CSolutionView* pane = frame->GetSolutionPane();
    ASSERT_NE(pane, nullptr);
    pane->show();
    pane->RefreshTree();
    CSolutionTreeCtrl* tree = pane->GetTree();
    tree->expandAll();
    QApplication::processEvents();
    const std::u16string document = U16(root_ + "/示例/") + kSampleDocumentFile;
    CQDocFile* doc = project_->FindDocFileInTree(document);
    ASSERT_NE(doc, nullptr);
    CQFilter* home = doc->GetParent();
    CQFilter* system = project_->FindFilterByName(u"系统");
    ASSERT_NE(system, nullptr);
    const std::string project_file = root_ + "/示例/" + U8(kSampleProjectFile);
    const std::string project_bytes = FileBytes(project_file);
    const std::u16string refused = u"正在等待的工作尚未结束,该命令暂时不能执行";
    CFakeUiServices ui;

    auto at = [&](QTreeWidgetItem* item) { return tree->visualItemRect(item).center(); };
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), tree->viewport()->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &e);
    };
    auto status = [&] {
        CMemBuffer text;
        return std::u16string(app_->Core().GetStatusText(&text));
    };
    bool listing = false, dragged = false, drop_refused = false, edit_refused = false, typed_refused = false;
    int step = 0;
    QTimer probe;
    probe.setInterval(50);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        long adb = 0, adb_child = 0;
        if (!adb_.HangingProcesses("devices", adb, adb_child)) return;
        listing = true;
        QTreeWidgetItem* item = pane->FindItemOfDoc(doc);
        if (!item) return;
        if (step == 0) {
            // the drag
            app_->Core().SetStatusText(u"");
            send(QEvent::MouseButtonPress, at(item), Qt::LeftButton);
            send(QEvent::MouseMove, at(pane->FindItemOfFilter(home)), Qt::LeftButton);
            dragged = tree->IsDragging();
            send(QEvent::MouseMove, at(pane->FindItemOfFilter(system)), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, at(pane->FindItemOfFilter(system)), Qt::NoButton);
            drop_refused = status() == refused;
            // the slow second click on the one selected item
            app_->Core().SetStatusText(u"");
            tree->SelectOnlyItem(item);
            send(QEvent::MouseButtonPress, at(item), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, at(item), Qt::NoButton);
        } else if (step * 50 > QApplication::doubleClickInterval() + 200) {
            edit_refused = !tree->IsEditingLabel() && status() == refused;
            app_->Core().SetStatusText(u"");
            typed_refused = !pane->RenameItem(item, u"改名窗口.q") && status() == refused;
            probe.stop();
        }
        ++step;
    });
    probe.start();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(target, &f5);
    probe.stop();
    ASSERT_TRUE(listing) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_TRUE(dragged);
    EXPECT_TRUE(drop_refused);
    EXPECT_TRUE(edit_refused);
    EXPECT_TRUE(typed_refused);
    EXPECT_EQ(doc->GetParent(), home);
    EXPECT_EQ(doc->GetPath(), document);
    EXPECT_TRUE(std::filesystem::exists(U8(document)));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/示例/你好安卓/改名窗口.q"));
    EXPECT_FALSE(frame->Solution().IsModified());
    EXPECT_TRUE(FileBytes(project_file) == project_bytes);
    EXPECT_TRUE(ui.boxes.empty());
    StopIde();
}

// A close and a session's end held while the device list waits: once the
// wait is over they run; the close asks whether to save (the solution
// changed) and 取消 keeps the window. The status bar then no longer says
// that a close waits, as nothing does.
TEST_F(DebugSessionIdeTest, NoHeldNoteStaysOnceTheHeldCloseRan) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    ShowWithTheDeviceListHanging();
    const std::u16string held = u"正在等待的工作尚未结束,结束后将关闭";
    std::u16string said;
    ui_.answers = {MESSAGE_BOX_CANCEL, MESSAGE_BOX_CANCEL};
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    ASSERT_TRUE(PressF5AndWhileTheListHangs(target, [&] {
        frame->Solution().SetModified(true);  // a change the close asks about
        EXPECT_TRUE(app_->OnSessionEnding(true));
        EXPECT_FALSE(frame->close());
        said = StatusText();
    })) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_EQ(said, held) << U8(said);
    Settle();
    Settle();
    // the close asked and was cancelled: the window stays
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->Solution().IsOpen());
    EXPECT_FALSE(ui_.boxes.empty());
    EXPECT_NE(StatusText(), held);
    frame->Solution().SetModified(false);
    StopIde();
}

// 文件 > 退出 while the device list waits, F5's wait: the item can be
// chosen, and the Quit it asks for is held as the window's close is (the
// status bar says so), the solution open meanwhile; once the wait has
// ended the IDE closes the solution and its window.
TEST_F(DebugSessionIdeTest, QuitFromTheFileMenuIsHeldUntilTheDeviceListEnds) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    ShowWithTheDeviceListHanging();
    const std::u16string held = u"正在等待的工作尚未结束,结束后将关闭";
    bool offered = false, open_meanwhile = false;
    std::u16string said;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frame;
    ASSERT_TRUE(PressF5AndWhileTheListHangs(target, [&] {
        QAction* quit = MenuAction(*frame, u"退出");
        if (!quit) return;
        offered = quit->isEnabled();
        quit->trigger();
        said = StatusText();
        open_meanwhile = frame->Solution().IsOpen() && frame->isVisible();
    })) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_TRUE(offered);
    EXPECT_EQ(said, held) << U8(said);
    EXPECT_TRUE(open_meanwhile);
    Settle();
    Settle();
    EXPECT_FALSE(frame->Solution().IsOpen());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_NE(StatusText(), held);
    StopIde();
}

// An edit refused while the device list waits, F5's wait (text an input
// method commits into 主窗口.q): the status bar says why while the wait
// lasts and no longer once it has ended, as nothing is refused then.
TEST_F(DebugSessionIdeTest, TheRefusalEndsWithTheDeviceListsWait) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    ShowWithTheDeviceListHanging();
    QWidget* window = nullptr;
    CTessorDoc* doc = OpenSampleDocumentFocused(window);
    ASSERT_NE(doc, nullptr);
    const std::u16string refused = u"正在等待的工作尚未结束,该命令暂时不能执行";
    std::u16string said;
    ASSERT_TRUE(PressF5AndWhileTheListHangs(window, [&] {
        app_->Core().SetStatusText(u"");
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf16(u"甲乙"));
        QApplication::sendEvent(window, &commit);
        said = StatusText();
    })) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_EQ(said, refused) << U8(said);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(StatusText(), refused);
    StopIde();
}

// Every route by which the mouse (or an input method) changes a document
// or the solution, tried while the device list waits, F5's wait, as the
// real IDE gets the events: in the program editor a click, a double click
// and a drag at every point of a grid over the document window (check
// cells, value and category buttons, column borders among them) and text
// an input method commits; in the 属性 pane a click on the value of every
// property of 主窗口.q, a value picked in each editor that opens and its
// button; and the layout designer's entry. Each asks the one guard:
// nothing opens, nothing changes, and the status bar says why.
TEST_F(DebugSessionIdeTest, NoMouseEditPassesTheWaitWhileTheDeviceListHangs) {
    ASSERT_NO_FATAL_FAILURE(StartOnScriptedSdk());
    CMainFrame* frame = frame_;
    frame->resize(1000, 700);
    ShowWithTheDeviceListHanging();
    const std::u16string document = U16(root_ + "/示例/") + kSampleDocumentFile;
    CTessorDoc* doc = frame->Opener().OpenDocumentWithPlugin(project_, document.c_str(), false, nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    QWidget* window = doc->GetView() ? doc->GetView()->GetViewerWindow() : nullptr;
    ASSERT_NE(window, nullptr);
    // the caret in the start window's class, where the designer opens
    auto* data = static_cast<CPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID));
    ASSERT_TRUE(data && data->GetRootGroup().GetCount() >= 2);
    ASSERT_TRUE(doc->GetViewer()->GoToPosition(data->GetRootGroup().GetElementAt(1)->GetSerialNumber()));
    // 主窗口.q in the 属性 pane
    CSolutionView* pane = frame->GetSolutionPane();
    pane->show();
    pane->RefreshTree();
    CQDocFile* file = project_->FindDocFileInTree(document);
    ASSERT_NE(file, nullptr);
    QTreeWidgetItem* item = pane->FindItemOfDoc(file);
    ASSERT_NE(item, nullptr);
    pane->GetTree()->SelectOnlyItem(item);
    CPropertiesWnd* properties = frame->GetPropertiesPane();
    properties->show();
    properties->raise();
    QApplication::processEvents();
    ASSERT_NE(properties->GetShownData(), nullptr);
    ASSERT_EQ(properties->GetShownData()->GetDocFile(), file);
    QTreeWidget* grid = properties->GetGrid();
    std::vector<CGridProperty*> rows = properties->GetPropGrid()->GetProperties();
    ASSERT_GE(rows.size(), 1u);
    window->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();

    const std::string project_file = root_ + "/示例/" + U8(kSampleProjectFile);
    const std::string project_bytes = FileBytes(project_file);
    const std::string document_bytes = FileBytes(U8(document));
    auto settings_of = [](CQDocFile* f) {
        CUniqueTextPropertyTable table;
        f->GetSettings().SaveToTable(u"", table, false);
        CMemBuffer bytes;
        table.GetFileBytes(bytes);
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    };
    const std::string settings_before = settings_of(file);
    CRefusalRecorder recorder;
    const std::u16string refused = u"正在等待的工作尚未结束,该命令暂时不能执行";
    auto status = [&] { return StatusText(); };
    auto mouse = [](QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    };
    // a window of the editor's or the designer's own, were it to open
    // (the value editor, the layout designer), is closed at once and noted
    std::vector<std::string> opened;
    QTimer modal_watch;
    modal_watch.setInterval(20);
    QObject::connect(&modal_watch, &QTimer::timeout, [&] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened.push_back(modal->objectName().toStdString() + " " + modal->windowTitle().toStdString());
            modal->reject();
        }
    });
    modal_watch.start();

    bool still_waiting = false;
    int points = 0;
    std::vector<std::string> unsaid;  // routes the status bar did not tell of
    QElapsedTimer walked;
    const bool listing = PressF5AndWhileTheListHangs(window, [&] {
        walked.start();
        // The program editor: clicks, double clicks and drags over a grid.
        QPointer<QWidget> view = window;
        for (int y = 3; view && y < view->height(); y += 7) {
            for (int x = 2; view && x < view->width(); x += 6) {
                const QPoint at(x, y);
                mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                mouse(view, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
                mouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                mouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                mouse(view, QEvent::MouseMove, at + QPoint(24, 0), Qt::NoButton, Qt::LeftButton);
                mouse(view, QEvent::MouseButtonRelease, at + QPoint(24, 0), Qt::LeftButton, Qt::NoButton);
                if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                ++points;
            }
        }
        // Text an input method commits.
        if (view) {
            app_->Core().SetStatusText(u"");
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromUtf16(u"甲乙"));
            QApplication::sendEvent(view, &commit);
            if (status() != refused) unsaid.push_back("input method");
        }
        // The 属性 pane: every property's value, its editor and its button.
        for (CGridProperty* row : rows) {
            app_->Core().SetStatusText(u"");
            const QPoint at = grid->visualItemRect(row).center() + QPoint(grid->columnWidth(0) / 2, 0);
            mouse(grid->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            mouse(grid->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            mouse(grid->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
            mouse(grid->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            for (QComboBox* combo : grid->viewport()->findChildren<QComboBox*>()) {
                if (!combo->isVisible() || combo->count() < 2) continue;
                const int other = combo->currentIndex() == 0 ? 1 : 0;
                combo->setCurrentIndex(other);
                emit combo->activated(other);
            }
            for (QLineEdit* line : grid->viewport()->findChildren<QLineEdit*>()) {
                if (!line->isVisible()) continue;
                line->setText(line->text() + QStringLiteral("1"));
                emit line->editingFinished();
            }
            for (QToolButton* button : grid->viewport()->findChildren<QToolButton*>())
                if (button->isVisible()) button->click();
            if (row->IsPropertyEnabled() && status() != refused) unsaid.push_back(U8(row->GetItem()->key));
            grid->setFocus();
        }
        // The layout designer's entry, as the program viewer's menu runs it.
        app_->Core().SetStatusText(u"");
        bool designer_run = false;
        for (uint32_t command = PLUGIN_COMMAND_BASE; command < PLUGIN_COMMAND_BASE + 0x4000; ++command) {
            IComFunctionProcessor* processor = nullptr;
            const FUNCTION_ENTRY* entry = app_->Core().GetPluginCommands().FindEntry(command, &processor);
            if (!entry || !processor || !entry->caption ||
                std::u16string(entry->caption) != u"安卓界面布局设计器(&U)")
                continue;
            processor->ProcessFunction(entry->id, nullptr);
            designer_run = true;
            break;
        }
        if (!designer_run) unsaid.push_back("no designer entry found");
        else if (status() != refused) unsaid.push_back("designer");
        still_waiting = DeviceListHangs();
        RecordProperty("walk_ms", int(walked.elapsed()));
    });
    modal_watch.stop();
    ASSERT_TRUE(listing) << "adb's device list was not seen hanging while F5 ran";
    EXPECT_TRUE(still_waiting) << "the walk outlasted the wait";
    EXPECT_GT(points, 1000);

    EXPECT_TRUE(opened.empty()) << opened.front();
    EXPECT_TRUE(recorder.dialogs.empty()) << recorder.dialogs.front();
    EXPECT_TRUE(recorder.picks.empty()) << recorder.picks.front();
    EXPECT_TRUE(unsaid.empty()) << unsaid.front();
    EXPECT_EQ(frame->Opener().FindOpenDocument(document), doc);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(frame->Solution().IsModified());
    EXPECT_EQ(settings_of(file), settings_before);
    EXPECT_TRUE(FileBytes(project_file) == project_bytes);
    EXPECT_TRUE(FileBytes(U8(document)) == document_bytes);
    StopIde();
}

}  // namespace
