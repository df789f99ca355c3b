#include "ide/ui/tessorqtapp.h"
#include "ide/ui/pickerservice.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <QAbstractEventDispatcher>
#include <QFontInfo>
#include <QImage>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <system_error>

#include "foundation/textproptable.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/settingsfile.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/busywait.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/dialoglanguage.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/filetyperegistration.h"
#include "ide/ui/instancewatcher.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/newdocdialog.h"
#include "ide/ui/newprojectdialog.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/settingdialog.h"
#include "ide/ui/smalldialogs.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tipwnd.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/shownstamp.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

std::u16string U16(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()); }

// Wakes the event loop so that an idle pass drains debugger texts that
// arrived while nothing else happened, and a debugger at work moves on.
constexpr int kWakeIntervalMs = int(CTessorApp::kDebugDrainIntervalMs);

// Calls `step` once, from the event loop, after the window's first exposure
// has been handled (and so its first picture drawn).
class CAfterFirstExposeCall : public QObject {
public:
    CAfterFirstExposeCall(QWindow* window, std::function<void()> step)
        : QObject(window), window_(window), step_(std::move(step)) {
        window_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, window_, std::move(step_));
            deleteLater();
        }
        return false;
    }

private:
    QWindow* window_;
    std::function<void()> step_;
};

// Tells of the user's input (keys, mouse buttons, input method, drops)
// anywhere in the application.
class CInputWatch : public QObject {
public:
    explicit CInputWatch(std::function<void()> on_input) : on_input_(std::move(on_input)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::InputMethod:
            case QEvent::Drop: on_input_(); break;
            default: break;
        }
        return false;
    }

private:
    std::function<void()> on_input_;
};

}  // namespace

void CConsoleOutputSink::AppendOutputLine(int page, const char16_t* text, void*, int64_t, intptr_t) {
    std::string line = gUtf16ToUtf8(text ? text : u"");
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

void CConsoleOutputSink::Beep() { QApplication::beep(); }

CTessorQtApp::CTessorQtApp(int& argc, char** argv) : QApplication(argc, argv), core_(this) {
    setApplicationName(QString::fromUtf16(kApplicationId));
    InstallQtTranslation(this);
    gUseLanguageInQtDialogs(this, QStringLiteral("zh_CN"));
    core_.GetOutput().SetSink(&console_sink_);
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String(kExitAfterStartSwitch)) exit_after_start_ = true;
        else args_.push_back(U16(arguments[i]));
    }
    wake_timer_.setInterval(kWakeIntervalMs);
    QObject::connect(&wake_timer_, &QTimer::timeout, [] {});
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(this, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!OnSessionEnding(manager.allowsInteraction())) manager.cancel();
        manager.release();
    });
#endif
}

bool CTessorQtApp::OnSessionEnding(bool may_ask) {
    // Not under work that is waited for: the question is asked once it
    // ended, and its answer held for the end as usual.
    if (frame_ && gIsBusyWaiting()) {
        frame_->Core().SetStatusText(gGetIdeMessage(kMsgHeldWhileBusy));
        gCallWhenNotBusy(frame_.get(), [this, may_ask] {
            if (frame_) frame_->EndHeldNote();
            OnSessionEnding(may_ask);
        });
        return true;
    }
    ForgetSessionAnswer();
    if (!frame_ || !may_ask) return true;
    CDocumentOpener::CLOSE_ANSWER answered;
    if (!frame_->Opener().AskToSaveBeforeClose(answered)) return false;
    HoldSessionAnswer(answered);
    return true;
}

void CTessorQtApp::HoldSessionAnswer(const CDocumentOpener::CLOSE_ANSWER& answered) {
    session_answer_ = answered;
    worked_since_answer_ = false;
    if (!input_watch_) {
        input_watch_ = std::make_unique<CInputWatch>([this] { worked_since_answer_ = true; });
        installEventFilter(input_watch_.get());
    }
}

void CTessorQtApp::ForgetSessionAnswer() {
    session_answer_.reset();
    worked_since_answer_ = false;
    if (input_watch_) {
        removeEventFilter(input_watch_.get());
        input_watch_.reset();
    }
}

bool CTessorQtApp::event(QEvent* event) {
    // Not under work that is waited for: the IDE ends once it ended.
    if (event->type() == QEvent::Quit && frame_ && gIsBusyWaiting()) {
        event->ignore();
        frame_->Core().SetStatusText(gGetIdeMessage(kMsgHeldWhileBusy));
        gCallWhenNotBusy(this, [this] {
            if (frame_) frame_->EndHeldNote();
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(this, &quit);
        });
        return true;
    }
    // The session's end goes ahead: the solution closes as the user
    // answered when the session manager asked for the data, without asking
    // again, unless something changed after that answer: after "yes" it is
    // saved as well; otherwise, when the user worked again since, the
    // solution closes as the main window does, asking first.
    if (event->type() == QEvent::Quit && session_answer_ && frame_) {
        CDocumentOpener::CLOSE_ANSWER answered = *session_answer_;
        const bool worked = worked_since_answer_;
        ForgetSessionAnswer();
        CDocumentOpener& opener = frame_->Opener();
        const bool changed = frame_->Solution().IsModified() || opener.IsAnyDocumentModified();
        bool as_answered = true;
        if (changed && answered.answer == MESSAGE_BOX_YES) as_answered = opener.SaveAsAnswered(answered);
        else if (changed && (answered.answer == 0 || worked)) as_answered = false;
        // Cancelled at the question about a file changed on disk: the IDE
        // stays, as it does when its window's close is cancelled.
        if (as_answered && !opener.CloseSolutionAsAnswered(answered)) {
            event->ignore();
            return true;
        }
    }
    return QApplication::event(event);
}

bool CTessorQtApp::SwitchedToRunningInstance(const std::vector<std::u16string>& args) {
    const std::u16string* path = CTessorApp::GetDocumentArgument(args);
    if (!path || gTextICmp(gExtensionOfPath(*path).c_str(), u"qsln") != 0) return false;
    std::u16string full = gMakeAbsoluteSolutionPath(path->c_str());
    if (full.empty()) return false;
    if (gSwitchToInstanceWithSolution(full)) return true;
    asked_to_open_here_ = full;
    return false;
}

QTranslator* CTessorQtApp::InstallQtTranslation(QCoreApplication* app, const QString& language) {
    if (!app) return nullptr;
    auto* translator = new QTranslator(app);
    // "qt_<language>" gathers the catalogues of Qt's modules
    if (!translator->load(QStringLiteral("qt_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

CTessorQtApp::~CTessorQtApp() {
    if (desktop_refresh_.joinable()) desktop_refresh_.join();
    frame_.reset();
    if (running_) core_.ExitInstance();
}

int CTessorQtApp::Run() {
    // Message boxes go through the user-interface services that the
    // program installed (the Qt ones print them on headless platforms).
    // A solution that another IDE has open: switching there (or cancelling)
    // ends this process before it loads anything or shows a window.
    if (SwitchedToRunningInstance(args_)) return 0;
    running_ = true;
    bool started = core_.InitInstance(args_);
    int code = 1;
    if (started) {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                         &CTessorQtApp::OnAboutToBlock);
        // Once the window is up and drawn, so that no start waits on it (at
        // the latest when the IDE ends).
        if (QWindow* window = frame_ ? frame_->windowHandle() : nullptr)
            new CAfterFirstExposeCall(window, [this] { StartDesktopRefresh(); });
        // Until the main window exists there is nothing to work with: the
        // IDE then leaves as soon as it has started, as with the switch.
        if (exit_after_start_ || !GetMainWindow()) QTimer::singleShot(0, this, &QCoreApplication::quit);
        exec();
        wake_timer_.stop();
        QObject::disconnect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                            &CTessorQtApp::OnAboutToBlock);
    }
    code = Shutdown();
    return started ? code : 1;
}

int CTessorQtApp::Shutdown() {
    // The document windows and the plug-ins' windows go before the plug-ins
    // do; the window's place is taken first, for the next start.
    CaptureWindowState();
    StartDesktopRefresh();  // when the window was never drawn
    if (desktop_refresh_.joinable()) desktop_refresh_.join();
    frame_.reset();
    running_ = false;
    return core_.ExitInstance();
}

void CTessorQtApp::OnAboutToBlock() {
    core_.OnIdle(0);
    // Started by the event that began a debug run (or its texts), stopped
    // by the first idle pass after it ended.
    const bool wanted = build_.IsDebugRunBusy() || core_.HasQueuedDebugOutput();
    if (wanted && !wake_timer_.isActive()) wake_timer_.start();
    else if (!wanted && wake_timer_.isActive()) wake_timer_.stop();
}

void CTessorQtApp::RegisterFileTypes() {
    // Only collected here: the files are written beside the running IDE.
    desktop_types_ = gCollectDesktopFileTypes(QCoreApplication::applicationFilePath().toStdU16String(),
                                              core_.GetPluginHost());
}

void CTessorQtApp::StartDesktopRefresh() {
    if (!desktop_types_.usable || desktop_refresh_.joinable()) return;
    // Shared, so that the types are still here when no thread can be had.
    auto types = std::make_shared<const DESKTOP_FILE_TYPES>(std::move(desktop_types_));
    desktop_types_ = DESKTOP_FILE_TYPES{};
    try {
        desktop_refresh_ = std::thread([types] { gWriteDesktopFileTypes(*types); });
    } catch (const std::system_error&) {
        gWriteDesktopFileTypes(*types);  // written here instead
    }
}

bool CTessorQtApp::IsShiftHeld() { return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0; }

std::u16string CTessorQtApp::GetProgramFolder() { return U16(QCoreApplication::applicationDirPath() + u'/'); }

bool CTessorQtApp::GetDocumentsFolder(std::u16string& folder) {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return false;
    folder = U16(documents);
    return true;
}

bool CTessorQtApp::MeasurePluginBitmap(const CComFileLoader& module, int64_t bitmap_id, int32_t& width,
                                       int32_t& height) {
    QImage image(QString::fromStdString(gPluginResourcePath(module, bitmap_id)));
    if (image.isNull()) return false;
    width = image.width();
    height = image.height();
    return true;
}

uint32_t CTessorQtApp::GetTipWindowMessage() { return uint32_t(gTipWindowEventType()); }

void* CTessorQtApp::QueryShellInterface(const HASHED_NAME& name) {
    if (void* p = gAnswerInterface<IComPickerService>(gGetPickerServiceForPlugins(), name)) return p;
    if (void* p = gAnswerInterface<IComBusyWait>(gGetBusyWait(), name)) return p;
    return gAnswerInterface<IComDocumentNavigator>(this, name);
}

bool CTessorQtApp::BuildAndDebugProject(CQProject* project, int32_t mode, CCompileResultInfoObject* result) {
    if (gIsBusyWaiting()) {
        core_.SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return false;
    }
    const CCommandRunScope running;
    return build_.BuildAndDebugProject(project, mode, result);
}

bool CTessorQtApp::IsCommandAllowed(uint32_t command) { return gIsCommandAllowedNow(command); }

bool CTessorQtApp::ShowDocumentPosition(const char16_t* path, int64_t position) {
    return frame_ && frame_->Opener().ShowDocumentPosition(path, position);
}

int32_t CTessorQtApp::GetDefaultFont(HOST_FONT* font) {
    QFont f = QApplication::font();
    *font = HOST_FONT{};
    font->height = -QFontInfo(f).pixelSize();
    font->weight = f.weight() >= QFont::Bold ? 700 : 400;
    font->italic = f.italic() ? 1 : 0;
    std::u16string face = U16(f.family());
    face.resize(std::min<size_t>(face.size(), kFontFaceSize - 1));
    face.copy(font->face_name, face.size());
    return int32_t(sizeof(HOST_FONT));
}

// --- the main window ---

bool CTessorQtApp::CreateMainWindow() {
    frame_ = std::make_unique<CMainFrame>(core_, core_.GetSolution(), core_.GetOpenDocTable());
    if (!frame_->Create()) {
        frame_.reset();
        return false;
    }
    // Output goes to the output pane unless someone else listens already.
    if (core_.GetOutput().GetSink() == &console_sink_) core_.GetOutput().SetSink(frame_->GetOutputPane());
    frame_->Opener().stop_debugging = [this] { build_.StopDebugging(); };
    // The command line's solution was asked about before the start.
    frame_->Opener().open_elsewhere = [this](const std::u16string& path) {
        if (!asked_to_open_here_.empty() && path == asked_to_open_here_) {
            asked_to_open_here_.clear();
            return false;
        }
        return gSwitchToInstanceWithSolution(path);
    };
    frame_->project_removed = [this](CQProject* project) { build_.OnProjectRemoved(project); };
    frame_->Opener().add_recent = [this](const std::u16string& path) { recent_.Add(path); };
    frame_->SetRecentSolutions(&recent_);
    // Quitting closes the window before Shutdown: its place is taken then.
    // A session answer left from an end that was cancelled counts no more.
    frame_->before_close = [this] {
        CaptureWindowState();
        ForgetSessionAnswer();
    };
    return true;
}

void CTessorQtApp::ShowMainWindow() {
    if (!frame_) return;
    if (window_state_.valid) {
        // The place, panes and tool bars of the last run, and its status bar.
        frame_->restoreState(window_state_.layout);
        if (QWidget* status = frame_->GetStatusBar()) status->setVisible(window_state_.status_bar);
        if (frame_->restoreGeometry(window_state_.geometry) && !(frame_->windowState() & Qt::WindowMaximized)) {
            CShownStampWriter::InstallIfAsked(frame_.get());
            frame_->show();
            return;
        }
    }
    // Without a window manager "maximised" means nothing: the window takes
    // the screen's room itself.
    if (QScreen* screen = frame_->screen()) frame_->setGeometry(screen->availableGeometry());
    CShownStampWriter::InstallIfAsked(frame_.get());
    frame_->showMaximized();
}

std::u16string CTessorQtApp::GetWindowStatePath() const {
    const std::u16string& folder = core_.GetUserDataFolder();
    return folder.empty() ? folder : folder + u"tessor.layout_w";
}

void CTessorQtApp::LoadWindowState(bool reset) {
    window_state_ = WINDOW_STATE{};
    std::u16string path = GetWindowStatePath();
    if (path.empty()) return;
    if (reset) {
        // Shift held at start-up: the stored layout goes, the defaults apply
        std::remove(gUtf16ToUtf8(path).c_str());
        return;
    }
    CUniqueTextPropertyTable table;
    if (!table.LoadFromFile(path.c_str())) return;
    recent_.Load(table);
    auto bytes = [&table](const char16_t* key) {
        return QByteArray::fromBase64(QString::fromUtf16(table.GetText(key)).toLatin1());
    };
    window_state_.geometry = bytes(u"frame.geometry");
    window_state_.layout = bytes(u"frame.layout");
    window_state_.status_bar = table.GetText(u"frame.status_bar", u"true") != std::u16string_view(u"false");
    window_state_.valid = !window_state_.geometry.isEmpty();
}

void CTessorQtApp::CaptureWindowState() {
    if (!frame_ || !frame_->isVisible()) return;
    window_state_.geometry = frame_->saveGeometry();
    window_state_.layout = frame_->saveState();
    QWidget* status = frame_->GetStatusBar();
    window_state_.status_bar = !status || !status->isHidden();
    window_state_.valid = true;
}

void CTessorQtApp::SaveWindowState() {
    CaptureWindowState();
    std::u16string path = GetWindowStatePath();
    if (path.empty()) return;
    auto text = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()).toStdU16String(); };
    CUniqueTextPropertyTable table;
    if (window_state_.valid) {
        table.Add(u"frame.geometry", text(window_state_.geometry).c_str());
        table.Add(u"frame.layout", text(window_state_.layout).c_str());
        table.Add(u"frame.status_bar", window_state_.status_bar ? u"true" : u"false");
    }
    recent_.Save(table);
    if (table.GetCount() == 0) return;
    gClearLastSaveError();
    if (table.SaveToFile(path.c_str())) return;
    const int error = gLastSaveError() != 0 ? gLastSaveError() : errno;
    core_.NoteSettingsWriteFailure(gSettingsSaveFailureLine(path, error));
}

void CTessorQtApp::ShowOutputPane() {
    if (frame_) frame_->ShowOutputPane();
}

void* CTessorQtApp::GetMainWindow() { return frame_.get(); }

IStateBar* CTessorQtApp::GetStatusBar() { return frame_ ? frame_->GetStatusBar() : nullptr; }

CComObject* CTessorQtApp::GetActiveViewer() { return frame_ ? frame_->GetActiveViewer() : nullptr; }

void CTessorQtApp::OnColorsChanged(bool background) {
    if (background) back_brush_ = QBrush();  // made again from the new colour
    if (frame_) frame_->ApplyColorSettings();
}

void* CTessorQtApp::GetBackBrush() {
    const uint32_t color = core_.GetColor(1);  // 0x00BBGGRR
    const QColor wanted(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
    if (back_brush_.style() != Qt::SolidPattern || back_brush_.color() != wanted) back_brush_ = QBrush(wanted);
    return &back_brush_;
}

bool CTessorQtApp::RunIdeCommand(uint32_t command) {
    if (!frame_) return false;
    CDocumentOpener& opener = frame_->Opener();
    switch (command) {
        case ID_FILE_OPEN: opener.OnFileOpen(); return true;
        case ID_OPEN_PROJECT_OR_SOLUTION: opener.OnOpenSolution(); return true;
        case ID_CLOSE_SOLUTION: return opener.CloseSolution();
        case ID_SAVE_ALL: return opener.SaveAll();
        case ID_EDIT_FIND:
        case ID_EDIT_REPLACE: {
            CMemBuffer text;
            if (CComQDocViewer* viewer = frame_->GetActiveViewer()) viewer->GetTextAtCaret(text);
            frame_->ShowFindReplaceBar(command == ID_EDIT_REPLACE, text.IsTextEmpty() ? nullptr : text.GetText());
            return true;
        }
        case ID_FILE_NEW: {
            CNewDocFileDialog dialog(frame_.get(), nullptr, frame_.get());
            gRunModalDialog(dialog);
            return true;
        }
        case ID_NEW_PROJECT: {
            CNewProjectDialog dialog(frame_.get(), nullptr, frame_.get());
            if (gRunModalDialog(dialog) != QDialog::Accepted || !dialog.GetCreatedProject()) return true;
            // The solution is written with its new project at once (the
            // project file with its initial files, the solution naming it),
            // so that nothing of it depends on a later save; a failure has
            // told the user already.
            return opener.SaveWorkspaceState(false);
        }
        case ID_OPTIONS: gRunOptionsDialog(core_, frame_.get()); return true;
        case ID_PROJECT_PROPERTIES: {
            CQProject* project = core_.GetActiveProject();
            return project && gRunProjectSettingsDialog(core_, project, frame_.get());
        }
        case ID_APP_ABOUT: {
            CAboutDialog about(frame_.get());
            gRunModalDialog(about);
            return true;
        }
        case ID_PROJECT_DEPENDENCIES: {
            if (!core_.GetSolution().IsOpen()) return false;
            CProjectDependenceDialog dialog(core_.GetSolution(), frame_.get());
            dialog.on_order_changed = [this] {
                frame_->GetSolutionPane()->SetRefreshNeeded();
                frame_->GetPropertiesPane()->SetRefreshNeeded();
            };
            gRunModalDialog(dialog);
            return true;
        }
        case ID_HELP:
            return gGetDesktopServices()->OpenUrl(gFileUrl(core_.GetProgramFolder() + u"doc/index.html"));
        default: return build_.RunCommand(command);
    }
}

bool CTessorQtApp::ActivatePreviousDocumentWindow() { return frame_ && frame_->ActivatePreviousDocumentWindow(); }

void CTessorQtApp::ActivateNextDocumentWindow() {
    if (frame_) frame_->ActivateNextDocumentWindow();
}

bool CTessorQtApp::ForgetProgressStatusText() { return frame_ && frame_->GetStatusBar()->ForgetSavedText(); }

void CTessorQtApp::ShowIdleStatusText() {
    if (frame_) frame_->GetStatusBar()->SetPromptText(u"就绪");
}

bool CTessorQtApp::OpenDocumentFile(const char16_t* path) {
    return frame_ && frame_->Opener().OpenDocumentFile(path, true);
}

bool CTessorQtApp::IsAnyDocumentModified() { return frame_ && frame_->Opener().IsAnyDocumentModified(); }

CQProject* CTessorQtApp::GetActiveDocumentProject() {
    CTessorDoc* doc = frame_ ? frame_->GetActiveDocument() : nullptr;
    return doc ? doc->GetProject() : nullptr;
}

// --- IBuildHost ---

CQSolution* CTessorQtApp::GetBuildSolution() { return &core_.GetSolution(); }

const PROJECT_TYPE_SUPPORTER* CTessorQtApp::FindProjectTypeSupporter(const PROJECT_TYPE* type) {
    for (const PROJECT_TYPE_SUPPORTER& supporter : core_.GetPluginHost().GetProjectTypes())
        if (supporter.type == type) return &supporter;
    return nullptr;
}

std::u16string CTessorQtApp::GetPluginModuleFolder(CComObject* plugin) {
    return core_.GetPluginHost().GetPluginModuleFolder(plugin);
}

void CTessorQtApp::ClearOutputPage(int page) {
    if (!frame_) return;
    COutputWnd* output = frame_->GetOutputPane();
    output->ClearPage(output->GetTargetPage(page));
}

void CTessorQtApp::ShowOutputPage(int page) {
    if (!frame_) return;
    COutputWnd* output = frame_->GetOutputPane();
    frame_->ShowOutputPane();
    output->ActivatePage(output->GetTargetPage(page));
}

bool CTessorQtApp::SaveAllBeforeBuild(CQProject* project, std::u16string& why) {
    if (!frame_) return true;
    if (!frame_->Opener().SaveAll(true, &why)) return false;
    // The build reads the files: no window shows an older version of one.
    frame_->Opener().ReadAgainWhatABuildReads(project);
    return true;
}

bool CTessorQtApp::GetNameConfuse() { return core_.GetGlobalSetting().GetNameConfuse(); }
