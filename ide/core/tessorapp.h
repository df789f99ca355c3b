// The IDE's application object: start-up, idle passes and exit, the host
// services offered to plug-ins, and the entry points of command routing.
//
// The object is free of any window system. What it needs of the desktop and
// of its main window (the documents folder, the Shift key, message panes,
// the window itself) it asks an IAppShell for: the Qt application in the
// running IDE, a fake in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/hostinterfaces.h"
#include "ide/core/hostoutput.h"
#include "ide/core/idecommandtable.h"
#include "ide/core/idesettings.h"
#include "ide/core/inputmethodcomparator.h"
#include "ide/core/plugincommands.h"
#include "ide/core/pluginhost.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qsolution.h"

// The user data folder below the documents folder.
inline constexpr char16_t kUserDataSubfolder[] = u"Tessor/2/简体中文/测试版";
inline constexpr char16_t kIdeConfigFileName[] = u"tessor.cfg_w";
// The framework's application id (also the name of its stored window state).
inline constexpr char16_t kApplicationId[] = u"Hollowmere.Tessor.2.简体中文.测试版";

class IAppShell {
public:
    virtual bool IsShiftHeld() = 0;
    // The executable's folder, with a trailing '/'.
    virtual std::u16string GetProgramFolder() = 0;
    // The user's documents folder; false when the desktop cannot tell.
    virtual bool GetDocumentsFolder(std::u16string& folder) = 0;
    // The size of a plug-in module's bitmap; false when it cannot be loaded.
    virtual bool MeasurePluginBitmap(const CComFileLoader& module, int64_t bitmap_id, int32_t& width,
                                     int32_t& height) {
        return false;
    }
    // Collects the file types of the IDE and of the loaded document plug-ins
    // (the shell writes them for the desktop once the window is up).
    virtual void RegisterFileTypes() {}
    // The stored window state and the recent-solution list; `reset` (Shift
    // held at start-up) deletes the stored state instead of reading it.
    virtual void LoadWindowState(bool reset) {}
    virtual void SaveWindowState() {}
    // Creates the main window with its menus and accelerators; false ends
    // the start-up.
    virtual bool CreateMainWindow() { return true; }
    virtual void ShowMainWindow() {}
    virtual void ShowOutputPane() {}
    virtual void* GetMainWindow() { return nullptr; }
    virtual IStateBar* GetStatusBar() { return nullptr; }
    virtual int32_t GetDefaultFont(HOST_FONT* font) { return 0; }
    virtual uint32_t GetTipWindowMessage() { return 0; }
    virtual void* GetBackBrush() { return nullptr; }
    virtual CComObject* GetActiveViewer() { return nullptr; }
    // The colour settings changed (background: the background colour).
    virtual void OnColorsChanged(bool background) {}
    // Runs one of the IDE's own commands (dialogs, windows, help).
    virtual bool RunIdeCommand(uint32_t command) { return false; }
    // Whether a command may run now (not while work is waited for that it
    // could disturb); every command the application runs is asked here.
    virtual bool IsCommandAllowed(uint32_t command) { return true; }
    // Document windows for Ctrl+Tab: activate the previously active one
    // (false when there is none or it is the active one), or the next one.
    virtual bool ActivatePreviousDocumentWindow() { return false; }
    virtual void ActivateNextDocumentWindow() {}
    // ESC: while a progress shows, forget the status text saved at its
    // start (answer true); otherwise answer false.
    virtual bool ForgetProgressStatusText() { return false; }
    // Shows the idle prompt in the status line.
    virtual void ShowIdleStatusText() {}
    // Opens a solution, project or document file in the main window; false
    // when it did not open.
    virtual bool OpenDocumentFile(const char16_t* path) { return false; }
    // Whether a document shown in a window has unsaved changes.
    virtual bool IsAnyDocumentModified() { return false; }
    // The project of the active document window, or null.
    virtual CQProject* GetActiveDocumentProject() { return nullptr; }
    // Builds a project ("debug") and hands the result to its type's
    // debugger (BUILD_MODE_* bits); false when either failed.
    virtual bool BuildAndDebugProject(CQProject* project, int32_t mode, CCompileResultInfoObject* result) {
        return false;
    }
    // Interfaces of the user-interface layer that the IDE's querier hands
    // plug-ins (the pickers, the document navigator); null for others.
    virtual void* QueryShellInterface(const HASHED_NAME& name) { return nullptr; }

protected:
    ~IAppShell() = default;
};

class CTessorApp : public IComPluginOwner,
                   public IStateBar,
                   public IInterfaceQuerier,
                   public IComSettingGroup,
                   public IDebugListener,
                   public IControlColorProvider,
                   public IComIDEMisc,
                   public IIdeCommandTarget {
public:
    static constexpr int64_t kDebugDrainIntervalMs = 500;

    explicit CTessorApp(IAppShell* shell);
    virtual ~CTessorApp();
    CTessorApp(const CTessorApp&) = delete;
    CTessorApp& operator=(const CTessorApp&) = delete;

    // --- life cycle ---
    // The start-up; `args` are the command-line arguments after the program
    // name. False ends the process. Temporary save files that an ended
    // process left in the settings folders are removed.
    bool InitInstance(const std::vector<std::u16string>& args);
    // One idle pass; only the first pass of an idle period (count 0) works.
    // Answers whether more idle passes are wanted.
    bool OnIdle(int64_t count);
    // Whether debugger texts wait for an idle pass to show them.
    bool HasQueuedDebugOutput() { return output_.GetDebugQueue().GetCount() > 0; }
    // Saves the settings (a box names those that could not be written,
    // and the exit goes on) and unloads the plug-ins; answers the exit code.
    int ExitInstance();
    // Opens a solution, project or document file.
    virtual bool OpenDocumentFile(const char16_t* path);

    // The first command-line argument when it names a file to open: an
    // argument beginning with '-' is a switch (on Linux '/' begins a path).
    static const std::u16string* GetDocumentArgument(const std::vector<std::u16string>& args);

    // --- commands ---
    // The update request of a menu item or button: false when no one knows
    // the command; else the state (flags and a replacement text).
    bool QueryCommandState(uint32_t command, FUNCTION_STATE& state);
    // Runs a command: plug-in functions first, then the IDE's table. A
    // command the shell does not allow now is refused (the status bar says
    // so) and counts as handled; its state then reads disabled.
    bool RunCommand(uint32_t command);
    // A key press turned into a hot-key code while the main window is in
    // front; true when it was used up.
    bool OnHotkey(uint32_t code);
    uint32_t FindCommandIdByHotkey(uint32_t code) const { return commands_.FindCommandIdByHotkey(code); }

    // --- parts ---
    CHostOutput& GetOutput() { return output_; }
    CPluginHost& GetPluginHost() { return plugins_; }
    CPluginCommands& GetPluginCommands() { return commands_; }
    CQDGlobalSetting& GetGlobalSetting() { return global_; }
    CQDHistorySetting& GetHistorySetting() { return history_; }
    // The open solution (closed: no path or name) and the opened plug-in
    // documents.
    CQSolution& GetSolution() { return solution_; }
    CQinComDocTable& GetOpenDocTable() { return open_docs_; }
    // The project of the active document window, else the solution's active
    // project, else its first one; null while no solution is open.
    CQProject* GetActiveProject();
    bool IsShiftHeld() const { return shift_held_; }
    const std::u16string& GetProgramFolder() const { return program_folder_; }
    const std::u16string& GetUserDataFolder() const { return user_data_folder_; }
    const std::u16string& GetPluginsFolder() const { return plugins_folder_; }
    // The plug-ins folder of a program folder: "plugins/" inside it.
    static std::u16string PluginsFolderOf(std::u16string program_folder);
    const std::u16string& GetPluginSettingsFolder() const { return plugin_settings_folder_; }
    std::u16string GetIdeConfigPath() const;
    // Reads or writes "tessor.cfg_w" (writing first tells the groups). A
    // write that fails is noted (NoteSettingsWriteFailure).
    bool LoadIdeConfig();
    bool SaveIdeConfig();
    // A settings file (the IDE's, a plug-in's, the window layout) that was
    // not written: a line that names it and says why. Noted lines are shown
    // in one box by ReportSettingsWriteFailures (at the options dialog's OK,
    // and at exit), which answers whether there were any.
    void NoteSettingsWriteFailure(const std::u16string& line);
    bool ReportSettingsWriteFailures();

    // --- IComPluginOwner ---
    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    void GetHostVersion(int32_t* version, int32_t* language_id, int32_t* kind, const char16_t** label) override;
    CComObject* FindPluginById(const char16_t* id) override;
    int64_t GetPluginCount() override;
    CComObject* GetPlugin(int64_t index) override;
    void OutputMessage(void* document, const char16_t* location, int32_t page, int32_t kind, const char16_t* text,
                       int64_t position, intptr_t extra) override;
    void UpdateOutputWindow(int32_t page) override;
    uint32_t GetColor(int32_t kind) override;
    void* GetMainWindow() override;
    int32_t GetDefaultFont(HOST_FONT* font) override;
    CInputMethodComparator* GetInputMethodComparator(CInputMethodComparator** out) override;
    uint32_t GetTipWindowMessage() override;
    const char16_t* GetPathText(int32_t kind, char16_t* buffer, CComObject* plugin) override;
    CComObject* GetActiveViewer() override;
    bool CreateProjectInstanceInfo(const char16_t* project_name, CComObject** info) override;
    CComObject* FindProjectByName(const char16_t* name) override;

    // --- IStateBar ---
    void SetStatusText(const char16_t* text) override;
    const char16_t* GetStatusText(CMemBuffer* out) override;
    bool BeginProgress(const char16_t* text, int32_t delay_ms, bool wait_cursor) override;
    void StepProgress(int32_t position) override;
    void EndProgress() override;

    // --- IInterfaceQuerier: "IComPluginOwner.1", "IComIDEMisc.1", "IStateBar.1"
    // and "IComUIServices.1" (foundation/hostuiservices.h), then the shell's
    // (QueryShellInterface) ---
    void* QueryInterface(const HASHED_NAME& name) override;

    // --- IComSettingGroup: the "global" and "history" groups ---
    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return setting_groups_; }
    void OnBeforeSaveSettings() override {}

    // --- IDebugListener ---
    void DebugReserved(intptr_t) override {}
    void OnDebugOutput(int32_t kind, const char16_t* text) override;

    // --- IControlColorProvider ---
    uint32_t GetTextColor() override { return global_.GetTextColor(); }
    uint32_t GetBackColor() override { return global_.GetBackColor(); }
    void* GetBackBrush() override;

    // --- IComIDEMisc ---
    bool IsActiveProject(const PROJECT_TYPE* type) override;
    bool BuildAndRunProject(const PROJECT_TYPE* type, int32_t mode, CCompileResultInfoObject* result) override;

    // --- IIdeCommandTarget ---
    bool IsSolutionOpen() override { return solution_.IsOpen(); }
    bool HasActiveProject() override { return GetActiveProject() != nullptr; }
    bool SolutionHasProjects() override;
    bool IsAnyDocumentModified() override { return shell_->IsAnyDocumentModified(); }
    bool RunIdeCommand(uint32_t command) override;

protected:
    // The milliseconds of a steady clock (replaceable for tests).
    virtual int64_t GetTickCount() const;
    // Writes the start-up report (plug-ins and the notice) to the output.
    void ReportStartup(CMemBuffer& text);
    // Keeps what a settings file's reading found damaged, for the start-up
    // report.
    void NoteSettingsDamage(const std::u16string& damage);

private:
    // What the solution model asks of the application.
    class CSolutionHost : public ISolutionHost {
    public:
        explicit CSolutionHost(CTessorApp* app) : app_(app) {}
        std::u16string GetProgramFolder() override { return app_->program_folder_; }
        const PROJECT_TYPE* FindProjectType(const char16_t* id) override;
        CQinComDocTable* GetOpenDocTable() override { return &app_->open_docs_; }
        void ReportMergeNote(const char16_t* text) override;

    private:
        CTessorApp* app_;
    };

    IAppShell* shell_;
    CQDGlobalSetting global_;
    CQDHistorySetting history_;
    SETTING_GROUP_ENTRY setting_groups_[3];
    bool shift_held_ = false;
    std::u16string program_folder_;
    std::u16string user_data_folder_;
    std::u16string settings_damage_;  // damaged settings files read at start-up, one line each
    std::vector<std::u16string> settings_write_failures_;  // not yet shown
    std::u16string plugins_folder_;
    std::u16string plugin_settings_folder_;
    CPluginHost plugins_;
    CPluginCommands commands_;
    CDefaultInputMethodComparator default_comparator_;
    CHostOutput output_;
    CQinComDocTable open_docs_;
    CSolutionHost solution_host_{this};
    CQSolution solution_{&solution_host_};
    int64_t next_drain_tick_ = 0;
    bool ctrl_just_pressed_ = false;
};
