// The IDE's Qt application: the desktop side of the application object.
//
// It owns the core application object (CTessorApp), answers what the core
// asks of the desktop (documents folder, Shift key, plug-in bitmaps, message
// boxes), gives the core its idle passes whenever the event loop is about to
// wait, and runs start-up, the event loop and exit in that order.
#pragma once

#include <QApplication>
#include <QBrush>
#include <QByteArray>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ide/core/buildcommands.h"
#include "ide/core/tessorapp.h"
#include "ide/core/workspacestate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/filetyperegistration.h"

class CMainFrame;

class CConsoleOutputSink : public IOutputSink {
public:
    void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position, intptr_t extra) override;
    void Beep() override;
};

class QTranslator;

class CTessorQtApp : public QApplication, public IAppShell, public IBuildHost, public IComDocumentNavigator {
public:
    // The switch that ends the IDE as soon as it has started.
    static constexpr char kExitAfterStartSwitch[] = "--exit-after-start";

    CTessorQtApp(int& argc, char** argv);
    ~CTessorQtApp() override;

    // When the document argument is a solution that another IDE has open,
    // asks whether to switch there; true when this process should end at
    // once (Yes: the other IDE was asked to come forward; Cancel). After No
    // the opening of that solution from the command line does not ask again.
    bool SwitchedToRunningInstance(const std::vector<std::u16string>& args);
    // Installs Qt's own translation (file dialogs, message-box buttons,
    // context menus) for the user-interface language, "zh_CN" for 简体中文,
    // from Qt's translations folder; null when it is not installed.
    static QTranslator* InstallQtTranslation(QCoreApplication* app, const QString& language = QStringLiteral("zh_CN"));

    // Start-up, the event loop, exit; answers the exit code.
    int Run();
    // Ends a started IDE in its order: the main window with the document
    // windows and the plug-ins' windows first, then the core, which unloads
    // the plug-ins. Answers the core's exit code.
    int Shutdown();
    // The desktop session is about to end (log-out, shut-down) and the
    // session manager asks for the data: when it lets the IDE ask, the save
    // question is asked and answered changes are saved, but nothing closes,
    // since another program may still cancel the end. The solution closes,
    // as answered and without asking again, when the end goes ahead (the
    // session manager then quits the application). False when the user
    // refused, which cancels the end where the session manager allows it.
    // During a busy wait the question waits for its end (answer true).
    bool OnSessionEnding(bool may_ask);
    CTessorApp& Core() { return core_; }
    CRecentSolutionList& GetRecentSolutions() { return recent_; }
    // The main window while the IDE runs, else null.
    CMainFrame* GetFrame() const { return frame_.get(); }
    // The command-line arguments handed to the core (without the program
    // name, Qt's own options and our switch).
    const std::vector<std::u16string>& GetArguments() const { return args_; }

    // IAppShell
    bool IsShiftHeld() override;
    void RegisterFileTypes() override;
    std::u16string GetProgramFolder() override;
    bool GetDocumentsFolder(std::u16string& folder) override;
    bool MeasurePluginBitmap(const CComFileLoader& module, int64_t bitmap_id, int32_t& width,
                             int32_t& height) override;
    int32_t GetDefaultFont(HOST_FONT* font) override;
    uint32_t GetTipWindowMessage() override;
    // "IComPickerService.1": the pickers for plug-ins;
    // "IComBusyWait.1": the busy wait (ide/ui/busywait.h);
    // "IComDocumentNavigator.1": this application.
    void* QueryShellInterface(const HASHED_NAME& name) override;
    bool CreateMainWindow() override;
    void ShowMainWindow() override;
    void LoadWindowState(bool reset) override;
    void SaveWindowState() override;
    void ShowOutputPane() override;
    void* GetMainWindow() override;
    IStateBar* GetStatusBar() override;
    CComObject* GetActiveViewer() override;
    void OnColorsChanged(bool background) override;
    // The brush of the background colour (setting "color.back").
    void* GetBackBrush() override;
    bool RunIdeCommand(uint32_t command) override;
    // Not during a busy wait, but for the commands it allows.
    bool IsCommandAllowed(uint32_t command) override;
    bool ActivatePreviousDocumentWindow() override;
    void ActivateNextDocumentWindow() override;
    bool ForgetProgressStatusText() override;
    void ShowIdleStatusText() override;
    bool OpenDocumentFile(const char16_t* path) override;
    bool IsAnyDocumentModified() override;
    CQProject* GetActiveDocumentProject() override;
    // Refused during a busy wait (a plug-in's window asking for a run).
    bool BuildAndDebugProject(CQProject* project, int32_t mode, CCompileResultInfoObject* result) override;

    // IComDocumentNavigator: through the main window's document opener;
    // false while there is no main window.
    bool ShowDocumentPosition(const char16_t* path, int64_t position) override;

    // IBuildHost
    CQSolution* GetBuildSolution() override;
    const PROJECT_TYPE_SUPPORTER* FindProjectTypeSupporter(const PROJECT_TYPE* type) override;
    std::u16string GetPluginModuleFolder(CComObject* plugin) override;
    CHostOutput& GetBuildOutput() override { return core_.GetOutput(); }
    void ClearOutputPage(int page) override;
    void ShowOutputPage(int page) override;
    bool SaveAllBeforeBuild(CQProject* project, std::u16string& why) override;
    bool GetNameConfuse() override;
    CQProject* GetActiveProject() override { return core_.GetActiveProject(); }

    // The file that keeps the main window's place and layout between runs
    // (in the user data folder); empty before the folder is known.
    std::u16string GetWindowStatePath() const;

    // One idle pass, as the event loop makes it before it waits: the
    // core's and the plug-ins' idle work; the wake timer started or stopped.
    void OnAboutToBlock();
    // Whether the wake timer runs (for tests).
    bool IsWakeTimerActive() const { return wake_timer_.isActive(); }

protected:
    bool event(QEvent* event) override;

private:
    // Writes the collected file types and lets the desktop read changed ones
    // again, beside the running IDE (the tools take a while on a first
    // start); joined at shutdown.
    void StartDesktopRefresh();
    // Takes the main window's place, layout and status bar while it exists.
    void CaptureWindowState();

    // The main window's stored state: read at start-up, taken before the
    // window goes and written at exit.
    struct WINDOW_STATE {
        bool valid = false;
        QByteArray geometry;
        QByteArray layout;
        bool status_bar = true;
    };
    WINDOW_STATE window_state_;

    CConsoleOutputSink console_sink_;
    CTessorApp core_;
    std::vector<std::u16string> args_;
    bool exit_after_start_ = false;
    // The solution of the command line that the user chose to open here
    // although another IDE has it open; asked about once.
    std::u16string asked_to_open_here_;
    // The answer given when the session manager last asked for the data;
    // used when the session's end goes ahead.
    std::optional<CDocumentOpener::CLOSE_ANSWER> session_answer_;
    // Watches the user's input while a session answer is held: work done
    // after the answer is not covered by it.
    std::unique_ptr<QObject> input_watch_;
    bool worked_since_answer_ = false;
    void HoldSessionAnswer(const CDocumentOpener::CLOSE_ANSWER& answered);
    void ForgetSessionAnswer();
    bool running_ = false;
    // Runs only while a debug run is at work or its texts wait: an idle IDE
    // is not woken.
    QTimer wake_timer_;
    CBuildCommands build_{*this};
    CRecentSolutionList recent_;
    QBrush back_brush_;
    std::unique_ptr<CMainFrame> frame_;
    DESKTOP_FILE_TYPES desktop_types_;  // collected at start-up, written by desktop_refresh_
    std::thread desktop_refresh_;
};
