/*
 * Implements the application object. The constructor wires the setting groups, plug-in host,
 * open-document table and output together. InitInstance then sets up the folders, reads the IDE
 * settings unless Shift was held, loads the plug-ins, creates the window and writes a start-up
 * report. ExitInstance saves and tears down in a fixed order. Commands go to the plug-in
 * processors first and then to the IDE's table, always filtered by the shell's IsCommandAllowed.
 * Settings damage and write failures are collected in member state until they are reported.
 */
#include "ide/core/tessorapp.h"

#include <chrono>
#include <string_view>

#include "foundation/hostuiservices.h"
#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "ide/core/buildcommands.h"
#include "ide/core/hotkeys.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/projectinstanceinfo.h"
#include "ide/core/settingsfile.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

// An empty folder stays empty, so an unknown folder never turns into "/"; "a/b" becomes "a/b/" and
// "a/b/" is left as it is.
void EnsureTrailingSlash(std::u16string& folder) {
    if (!folder.empty() && folder.back() != u'/') folder += u'/';
}

}  // namespace

CTessorApp::CTessorApp(IAppShell* shell) : shell_(shell) {
    setting_groups_[0] = {kSettingGroupGlobal, &global_};
    setting_groups_[1] = {kSettingGroupHistory, &history_};
    // The entry with id 0 and a null object closes the table that GetSettingGroups hands out.
    setting_groups_[2] = {0, nullptr};
    global_.SetInputMethods(&plugins_.GetInputMethods());
    global_.SetColorsChangedHandler([this](bool background) {
        if (shell_) shell_->OnColorsChanged(background);
    });
    plugins_.SetHostObjects(static_cast<IInterfaceQuerier*>(this), static_cast<IComPluginOwner*>(this),
                            static_cast<IDebugListener*>(this));
    // Plug-in settings files: a load adds any damage note to the start-up report, and a failed
    // save queues its note for ReportSettingsWriteFailures; the load or save result is passed
    // back.
    plugins_.SetSettingsFileHandler([this](bool load, const std::u16string& path, const SETTING_GROUP_ENTRY* groups) {
        std::u16string note;
        const bool ok = gLoadOrSaveSettingsFile(load, path.c_str(), groups, &note);
        if (load) NoteSettingsDamage(note);
        else if (!ok) NoteSettingsWriteFailure(note);
        return ok;
    });
    open_docs_.SetDocManagers(&plugins_.GetDocManagers());
    output_.SetDocumentLookup(&open_docs_);
    plugins_.SetBitmapMeasurer([this](const CComFileLoader& module, int64_t id, int32_t& width, int32_t& height) {
        // Without a shell no bitmap can be measured, so the answer is false.
        return shell_ && shell_->MeasurePluginBitmap(module, id, width, height);
    });
}

CTessorApp::~CTessorApp() {
    // The plug-ins' documents go before the plug-ins, and the plug-ins go
    // before the groups and services they were handed.
    solution_.Clear();
    // The same steps as the end of ExitInstance, in the same order.
    open_docs_.ReleaseAll();
    commands_.SetProcessors({});  // the processors go with their plug-ins
    plugins_.UnloadAllPlugins();
}

void CTessorApp::CSolutionHost::ReportMergeNote(const char16_t* text) {
    // Merge notes go to the general page as warnings with no document, an empty location and
    // position -1.
    app_->OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_WARNING, text, -1, 0);
}

const PROJECT_TYPE* CTessorApp::CSolutionHost::FindProjectType(const char16_t* id) {
    // Supporters without a type are skipped; the first whose id satisfies the requested versioned
    // id wins, otherwise null.
    for (const PROJECT_TYPE_SUPPORTER& supporter : app_->plugins_.GetProjectTypes())
        if (supporter.type && gVersionedNameSatisfies(supporter.type->id, id)) return supporter.type;
    return nullptr;
}

CQProject* CTessorApp::GetActiveProject() {
    if (!solution_.IsOpen()) return nullptr;
    // The active document window's project takes precedence over the solution's active or first
    // project.
    if (CQProject* project = shell_->GetActiveDocumentProject()) return project;
    return solution_.GetActiveOrFirstProject();
}

bool CTessorApp::SolutionHasProjects() {
    if (!solution_.IsOpen()) return false;
    std::vector<CQProject*> projects;
    // The projects are collected into a temporary vector only to test whether it is empty.
    solution_.CollectProjects(projects);
    return !projects.empty();
}

int64_t CTessorApp::GetTickCount() const {
    using namespace std::chrono;
    // A steady clock keeps the idle drain interval unaffected by changes to the wall clock.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const std::u16string* CTessorApp::GetDocumentArgument(const std::vector<std::u16string>& args) {
    // Only the first argument is examined: "-x" gives null, and a path gives a pointer into `args`
    // that lives only as long as `args`.
    if (args.empty() || args[0].empty() || args[0][0] == u'-') return nullptr;
    return &args[0];
}

std::u16string CTessorApp::GetIdeConfigPath() const {
    // Empty until InitInstance sets the user data folder, which then ends in '/', so the file name
    // is appended directly.
    return user_data_folder_.empty() ? std::u16string() : user_data_folder_ + kIdeConfigFileName;
}

bool CTessorApp::LoadIdeConfig() {
    std::u16string path = GetIdeConfigPath();
    std::u16string damage;
    // Without a path the file is not read and the answer is false; an empty damage note is then
    // ignored.
    const bool ok = !path.empty() && gLoadSettingsFile(path.c_str(), GetSettingGroups(), &damage);
    NoteSettingsDamage(damage);
    return ok;
}

void CTessorApp::NoteSettingsDamage(const std::u16string& damage) {
    if (damage.empty()) return;
    // Notes are joined by CRLF: "a" and then "b" give "a\r\nb".
    if (!settings_damage_.empty()) settings_damage_ += u"\r\n";
    settings_damage_ += damage;
}

bool CTessorApp::SaveIdeConfig() {
    // Without a user data folder (start-up failed early) there is no file to write.
    std::u16string path = GetIdeConfigPath();
    if (path.empty()) return false;
    // The groups are told before the file is written so they can bring their values up to date.
    OnBeforeSaveSettings();
    std::u16string failure;
    if (gSaveSettingsFile(path.c_str(), GetSettingGroups(), &failure)) return true;
    NoteSettingsWriteFailure(failure);
    return false;
}

void CTessorApp::NoteSettingsWriteFailure(const std::u16string& line) {
    // Empty lines are dropped, so a failure with no explanation is never listed.
    if (!line.empty()) settings_write_failures_.push_back(line);
}

bool CTessorApp::ReportSettingsWriteFailures() {
    if (settings_write_failures_.empty()) return false;
    const std::u16string text = gSettingsSaveFailureReport(settings_write_failures_);
    // The list is cleared before the box shows, so a second call finds nothing and answers false.
    settings_write_failures_.clear();
    gShowErrorText(text.c_str());
    return true;
}

// --- life cycle ---

std::u16string CTessorApp::PluginsFolderOf(std::u16string program_folder) {
    EnsureTrailingSlash(program_folder);
    return program_folder + u"plugins/";
}

bool CTessorApp::InitInstance(const std::vector<std::u16string>& args) {
    // Read once: it skips reading tessor.cfg_w and is also passed to plug-in loading and to the
    // window state.
    shift_held_ = shell_->IsShiftHeld();

    program_folder_ = shell_->GetProgramFolder();
    EnsureTrailingSlash(program_folder_);
    plugins_folder_ = PluginsFolderOf(program_folder_);

    std::u16string documents;
    // A missing documents folder ends the start-up, because there is nowhere to keep settings.
    if (!shell_->GetDocumentsFolder(documents) || documents.empty()) {
        gShowErrorMessage(120);
        return false;
    }
    EnsureTrailingSlash(documents);
    std::u16string user_data = documents + kUserDataSubfolder;
    // The user data folder must exist; creating the plug-in settings folder below it is attempted,
    // but its result is not checked.
    if (!gCreateDirectoryPath(user_data.c_str())) {
        gShowErrorMessage(119, user_data.c_str());
        return false;
    }
    user_data_folder_ = user_data + u"/";
    plugin_settings_folder_ = user_data_folder_ + u"Plugins";
    gCreateDirectoryPath(plugin_settings_folder_.c_str());
    plugin_settings_folder_ += u"/";
    // what the saves of an IDE that was killed while it wrote its settings left
    gRemoveStaleTempFiles(gNativePath(user_data_folder_));
    gRemoveStaleTempFiles(gNativePath(plugin_settings_folder_));
    // and the copies its runs were given
    gRemoveStaleRunCopies();

    // Read before the plug-ins load, so the global settings are in place when the plug-ins start.
    if (!shift_held_) LoadIdeConfig();

    CMemBuffer startup_text;
    // The folders must be set before loading, which reads each plug-in's settings from them.
    plugins_.SetFolders(plugins_folder_.c_str(), plugin_settings_folder_.c_str());
    plugins_.LoadAllPlugins(startup_text, shift_held_);
    // The processors only exist once the plug-ins are loaded.
    commands_.SetProcessors(plugins_.GetFunctionProcessors());
    // Resolved after loading, because the input methods come from the plug-ins (see the
    // constructor).
    global_.ResolveInputMethod();

    shell_->RegisterFileTypes();
    shell_->LoadWindowState(shift_held_);
    // A failed window ends the start-up before anything is reported or opened.
    if (!shell_->CreateMainWindow()) return false;

    // a settings file read in part is named once, with the plug-ins' report
    if (!settings_damage_.empty()) {
        startup_text.TrimRight();
        if (!startup_text.IsTextEmpty()) startup_text.AppendText(u"\r\n");
        startup_text.AppendText(settings_damage_.c_str());
        settings_damage_.clear();
    }
    ReportStartup(startup_text);

    // A file named on the command line opens after the report and before the window is shown.
    if (const std::u16string* path = GetDocumentArgument(args)) OpenDocumentFile(path->c_str());

    shell_->ShowMainWindow();
    return true;
}

void CTessorApp::ReportStartup(CMemBuffer& text) {
    // The start-up notice is always appended; the output pane opens only when the combined text is
    // longer than one character.
    text.TrimRight();
    if (!text.IsTextEmpty()) text.AppendText(u"\r\n");
    text.AppendText(gGetIdeMessage(kMsgStartupNotice));
    if (text.GetTextLength() > 1) {
        shell_->ShowOutputPane();
        OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, text.GetText(), -1, 0);
    }
}

bool CTessorApp::OpenDocumentFile(const char16_t* path) { return shell_->OpenDocumentFile(path); }

bool CTessorApp::OnIdle(int64_t count) {
    // Only the first pass of an idle period works, and false is always returned, so no further
    // passes are requested.
    if (count >= 1) return false;
    open_docs_.Purge();
    int64_t now = GetTickCount();
    // Throttled: with 500 ms, a pass at tick 1000 drains and moves the next drain to 1500, so a
    // pass at 1200 skips it. The first pass drains because next_drain_tick_ starts at 0.
    if (kDebugDrainIntervalMs != 0 && now >= next_drain_tick_) {
        next_drain_tick_ = now + kDebugDrainIntervalMs;
        output_.DrainDebugQueue();
    }
    // Each plug-in that answers IComLibInfo gets its own idle call.
    for (int64_t i = 0; i < plugins_.GetPluginCount(); ++i)
        if (IComLibInfo* info = gQueryInterface<IComLibInfo>(plugins_.GetPlugin(i))) info->OnIdle();
    return false;
}

int CTessorApp::ExitInstance() {
    // Plug-in settings are saved only when InitInstance got as far as the plug-in settings folder,
    // and the window state only when there is a user data folder.
    if (!plugin_settings_folder_.empty()) plugins_.LoadOrSavePluginSettings(false);
    SaveIdeConfig();
    if (!user_data_folder_.empty()) shell_->SaveWindowState();
    // the exit goes on: the user learns which changes were not kept
    ReportSettingsWriteFailures();
    solution_.Clear();
    open_docs_.ReleaseAll();
    commands_.SetProcessors({});  // the processors go with their plug-ins
    plugins_.UnloadAllPlugins();
    return 0;
}

// --- commands ---

bool CTessorApp::QueryCommandState(uint32_t command, FUNCTION_STATE& state) {
    // The state is reset first, so a plug-in processor or the IDE table fills it from scratch.
    state = FUNCTION_STATE{};
    if (!commands_.Route(command, &state)) {
        int disabled = 0;
        if (!gRouteIdeCommand(*this, command, &disabled)) return false;
        // The IDE table reports only an on/off state, which is mapped onto the disabled flag.
        state.flags = disabled ? uint64_t(kFunctionStateDisabled) : 0;
    }
    // The shell's restriction overrides any state that enables the command.
    if (!shell_->IsCommandAllowed(command)) state.flags |= kFunctionStateDisabled;
    return true;
}

bool CTessorApp::RunCommand(uint32_t command) {
    // A disallowed command is answered only when someone knows it: known ones get the refusal text
    // and count as handled, and unknown ones return false.
    if (!shell_->IsCommandAllowed(command)) {
        FUNCTION_STATE state{};
        if (!QueryCommandState(command, state)) return false;
        SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return true;
    }
    return commands_.Route(command, nullptr) || gRouteIdeCommand(*this, command, nullptr);
}

bool CTessorApp::OnHotkey(uint32_t code) {
    // A fresh Ctrl press followed by Ctrl+Tab goes to the previous window; another Ctrl+Tab
    // without a new Ctrl press goes to the next one. Ctrl and Escape still fall through to the
    // hot-key lookup.
    if (code == VKEY_CONTROL) {
        ctrl_just_pressed_ = true;
    } else if (code == kHotkeyCtrlTab) {
        if (!ctrl_just_pressed_ || !shell_->ActivatePreviousDocumentWindow()) shell_->ActivateNextDocumentWindow();
        ctrl_just_pressed_ = false;
        return true;
    } else if (code == VKEY_ESCAPE) {
        if (!shell_->ForgetProgressStatusText()) shell_->ShowIdleStatusText();
    }
    // Zero means no command is bound, so the key is not used up.
    uint32_t command = FindCommandIdByHotkey(code);
    return command != 0 && RunCommand(command);
}

bool CTessorApp::RunIdeCommand(uint32_t command) { return shell_->RunIdeCommand(command); }

// --- IComPluginOwner ---

void CTessorApp::GetHostVersion(int32_t* version, int32_t* language_id, int32_t* kind, const char16_t** label) {
    if (version) *version = kHostVersion;
    if (language_id) *language_id = kHostLanguageId;
    if (kind) *kind = kHostKind;
    if (label) *label = u"青岚平台 2 简体中文 测试版";
}

CComObject* CTessorApp::FindPluginById(const char16_t* id) { return plugins_.FindPluginById(id); }

int64_t CTessorApp::GetPluginCount() { return plugins_.GetPluginCount(); }

CComObject* CTessorApp::GetPlugin(int64_t index) { return plugins_.GetPlugin(index); }

void CTessorApp::OutputMessage(void* document, const char16_t* location, int32_t page, int32_t kind,
                               const char16_t* text, int64_t position, intptr_t extra) {
    output_.OutputMessage(document, location, page, kind, text, position, extra);
}

void CTessorApp::UpdateOutputWindow(int32_t page) {
    if (IOutputSink* sink = output_.GetSink()) sink->UpdateOutputPage(page);
}

// Kind 0 is the text colour, kind 1 the background colour, and any other kind gives 0.
uint32_t CTessorApp::GetColor(int32_t kind) {
    if (kind == 0) return global_.GetTextColor();
    if (kind == 1) return global_.GetBackColor();
    return 0;
}

void* CTessorApp::GetMainWindow() { return shell_->GetMainWindow(); }

int32_t CTessorApp::GetDefaultFont(HOST_FONT* font) { return font ? shell_->GetDefaultFont(font) : 0; }

CInputMethodComparator* CTessorApp::GetInputMethodComparator(CInputMethodComparator** out) {
    if (out) *out = nullptr;
    IComInputMethod* input_method = global_.GetResolvedInputMethod();
    const std::vector<IComInputMethod*>& loaded = plugins_.GetInputMethods();
    // Fallbacks in order: the resolved input method, then the first loaded one, then the built-in
    // default comparator, which gets AddRef before being handed out.
    if (!input_method && !loaded.empty()) input_method = loaded.front();
    CInputMethodComparator* comparator = nullptr;
    if (!input_method || !input_method->CreateComparator(&comparator) || !comparator) {
        comparator = &default_comparator_;
        comparator->AddRef();
    }
    if (out) *out = comparator;
    return comparator;
}

uint32_t CTessorApp::GetTipWindowMessage() { return shell_->GetTipWindowMessage(); }

const char16_t* CTessorApp::GetPathText(int32_t kind, char16_t* buffer, CComObject* plugin) {
    if (!buffer) return nullptr;
    std::u16string path;
    switch (kind) {
        case PATH_PROGRAM_FOLDER: path = program_folder_; break;
        case PATH_USER_DATA_FOLDER: path = user_data_folder_; break;
        case PATH_PLUGINS_FOLDER: path = plugins_folder_; break;
        case PATH_PLUGIN_SETTINGS_FOLDER: path = plugin_settings_folder_; break;
        case PATH_PLUGIN_MODULE_FOLDER: path = plugins_.GetPluginModuleFolder(plugin); break;
        default: break;
    }
    // The copy is cut to kPathTextSize-1 characters and always zero-terminated, so `buffer` must
    // hold kPathTextSize characters; an unknown kind gives an empty text.
    size_t n = path.size() < size_t(kPathTextSize - 1) ? path.size() : size_t(kPathTextSize - 1);
    path.copy(buffer, n);
    buffer[n] = 0;
    return buffer;
}

CComObject* CTessorApp::GetActiveViewer() { return shell_->GetActiveViewer(); }

bool CTessorApp::CreateProjectInstanceInfo(const char16_t* project_name, CComObject** info) {
    // The result is cleared first, so every failure leaves null.
    if (info) *info = nullptr;
    if (!info || !project_name || !project_name[0] || !solution_.IsOpen()) return false;
    CQProject* project = solution_.FindProjectByName(project_name);
    if (!project) return false;
    *info = CProjectInstanceInfo::Create(project, &open_docs_, nullptr);
    return true;
}

CComObject* CTessorApp::FindProjectByName(const char16_t* name) {
    if (!name || !name[0] || !solution_.IsOpen()) return nullptr;
    CQProject* project = solution_.FindProjectByName(name);
    return project ? project->GetInstanceInfo() : nullptr;
}

// --- IStateBar ---

void CTessorApp::SetStatusText(const char16_t* text) {
    // After the beep, the mark character is skipped so it does not show in the status line.
    if (gHasBeepMark(text)) {
        gMessageBeep(MessageBoxKind::Information);
        ++text;
    }
    if (IStateBar* bar = shell_->GetStatusBar()) bar->SetStatusText(text);
}

const char16_t* CTessorApp::GetStatusText(CMemBuffer* out) {
    if (IStateBar* bar = shell_->GetStatusBar()) return bar->GetStatusText(out);
    // Without a status bar, the caller's buffer is freed and its text is returned.
    if (!out) return u"";
    out->Free();
    return out->GetText();
}

bool CTessorApp::BeginProgress(const char16_t* text, int32_t delay_ms, bool wait_cursor) {
    IStateBar* bar = shell_->GetStatusBar();
    return bar && bar->BeginProgress(text, delay_ms, wait_cursor);
}

void CTessorApp::StepProgress(int32_t position) {
    if (IStateBar* bar = shell_->GetStatusBar()) bar->StepProgress(position);
}

void CTessorApp::EndProgress() {
    if (IStateBar* bar = shell_->GetStatusBar()) bar->EndProgress();
}

// --- IInterfaceQuerier ---

void* CTessorApp::QueryInterface(const HASHED_NAME& name) {
    // The host's own interfaces are answered first, then the UI services, and finally the shell's
    // interfaces.
    if (void* p = gAnswerInterface<IComPluginOwner>(this, name)) return p;
    if (void* p = gAnswerInterface<IComIDEMisc>(this, name)) return p;
    if (void* p = gAnswerInterface<IStateBar>(this, name)) return p;
    if (void* p = gAnswerInterface<IComUIServices>(gGetUiServicesForPlugins(), name)) return p;
    return shell_ ? shell_->QueryShellInterface(name) : nullptr;
}

// --- IDebugListener ---

void CTessorApp::OnDebugOutput(int32_t kind, const char16_t* text) { output_.GetDebugQueue().Append(kind, text); }

// --- IControlColorProvider ---

void* CTessorApp::GetBackBrush() { return shell_->GetBackBrush(); }

// --- IComIDEMisc ---

namespace {
// The same project type entry: the same record, or one of the same id.
bool IsSameProjectType(const PROJECT_TYPE* a, const PROJECT_TYPE* b) {
    // A null id matches only the same record.
    if (!a || !b) return false;
    return a == b || (a->id && b->id && std::u16string_view(a->id) == std::u16string_view(b->id));
}
}  // namespace

bool CTessorApp::IsActiveProject(const PROJECT_TYPE* type) {
    CQProject* project = GetActiveProject();
    return project && IsSameProjectType(project->GetProjectType(), type);
}

bool CTessorApp::BuildAndRunProject(const PROJECT_TYPE* type, int32_t mode, CCompileResultInfoObject* result) {
    CQProject* project = GetActiveProject();
    if (!project) {
        // With a result object the failure is left to the caller to read; without one, an error
        // message is shown, and a type mismatch names the requested type's id.
        if (!result) gShowErrorMessage(205);
        return false;
    }
    if (!IsSameProjectType(project->GetProjectType(), type)) {
        if (!result) gShowErrorMessage(206, type && type->id ? type->id : u"");
        return false;
    }
    return shell_ && shell_->BuildAndDebugProject(project, mode, result);
}
