// The plug-in host: finds the ".qmx" modules of the plug-ins folder, loads
// them, decides which to keep, sorts the kept ones into roles (function
// processors, document managers, project types, wizards, input methods),
// restores and saves each plug-in's settings file and unloads the modules in
// order at exit.
//
// Modules are loaded by absolute path, only from the plug-ins folder. A
// folder or module that users other than its owner can write is refused with
// a message in the start-up text, and so is a module that is not a regular
// file (a symbolic link could lead anywhere).
//
// Checking the folder and opening its modules (the loader binds every symbol
// and runs the modules' static initialisers) calls nothing of a plug-in, so
// it may be done beforehand on another thread (CPluginFolderOpening); the
// plug-ins' own calls stay on the thread that loads them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"

// One loaded module (a record of the plug-in list).
class CComFileLoader : public CCommonBase {
public:
    // flags bit 0: UnloadLib has been called.
    static constexpr uint64_t kUnloadLibCalled = 1;

    CComFileLoader() = default;
    CComFileLoader(const CComFileLoader&) = delete;
    CComFileLoader& operator=(const CComFileLoader&) = delete;
    ~CComFileLoader() { Release(); }

    // UnloadLib (unless already called), BeforeFreeLib, then the module is
    // closed and the record emptied. Nothing happens to an empty record.
    void Release();
    // Moves another record's module into this one (which must be empty).
    void TakeFrom(CComFileLoader& other);
    // Calls UnloadLib once.
    void CallUnloadLib();

    bool IsEmpty() const { return module_ == nullptr; }
    uint64_t GetFlags() const { return flags_; }
    void* GetModule() const { return module_; }
    CComObject* GetObject() const { return object_; }
    // The module's absolute path.
    const std::u16string& GetPath() const { return path_; }
    // The module's folder: the path up to and including its last '/'.
    std::u16string GetFolder() const;
    // The module's settings name: its file name cut at the first '.'; empty
    // when the file name begins with '.'.
    std::u16string GetSettingsName() const;
    // The library record, or null.
    const LIB_INFO* GetLibInfo() const;

private:
    friend class CPluginHost;
    uint64_t flags_ = 0;
    void* module_ = nullptr;
    CComObject* object_ = nullptr;
    std::u16string path_;
};

// The ".qmx" modules of one plug-ins folder, checked and opened but not yet
// started: nothing of a plug-in has been called. The folder must be absolute,
// a directory and writable by its owner only; each module a regular file
// writable by its owner only. Modules not taken by a host are closed with
// this object.
class CPluginFolderOpening {
public:
    // One ".qmx" file of the folder; the list is in name order (ignoring case).
    struct MODULE {
        std::u16string path;                   // the folder and the file name
        bool unsafe = false;                   // refused by the file check, not opened
        void* handle = nullptr;                // null when refused or not opened (not a module, not linked)
        std::u16string loaded_path;            // the path the loader reports
        PFN_GetComObject get_object = nullptr;
    };

    CPluginFolderOpening() = default;
    ~CPluginFolderOpening();
    CPluginFolderOpening(const CPluginFolderOpening&) = delete;
    CPluginFolderOpening& operator=(const CPluginFolderOpening&) = delete;

    // A folder with a trailing '/' ("" stays ""), as the host keeps its folders.
    static std::u16string FolderText(const std::u16string& folder);
    // Checks and opens the folder's modules on this thread.
    void Open(const std::u16string& folder);
    // The same on a thread of its own (on this one when none can be started);
    // Wait before reading the results.
    void Start(const std::u16string& folder);
    void Wait();

    const std::u16string& GetFolder() const { return folder_; }
    // The folder is writable by others: nothing of it was opened.
    bool IsFolderUnsafe() const { return folder_unsafe_; }
    std::vector<MODULE>& GetModules() { return modules_; }

private:
    void OpenNow();
    void CloseModules();

    std::u16string folder_;
    bool folder_unsafe_ = false;
    std::vector<MODULE> modules_;
    std::thread thread_;
};

// A project type and the interfaces that support it.
struct PROJECT_TYPE_SUPPORTER {
    static constexpr int kMaxWizards = 64;
    const PROJECT_TYPE* type = nullptr;
    CComObject* plugin = nullptr;
    IComProjectManager* manager = nullptr;
    IComProjectCompiler* compiler = nullptr;
    IComProjectDebuger* debugger = nullptr;
    int64_t wizard_count = 0;
    IComProjectWizard* wizards[kMaxWizards] = {};
};

// Reads or writes one plug-in's settings file: load true reads the file at
// `path` into the groups, false writes them (removing the file when there is
// nothing to write).
using PluginSettingsFileHandler =
    std::function<bool(bool load, const std::u16string& path, const SETTING_GROUP_ENTRY* groups)>;

// Measures a bitmap of a plug-in module (the set's icon strip); false when it
// cannot be loaded.
using PluginBitmapMeasurer =
    std::function<bool(const CComFileLoader& module, int64_t bitmap_id, int32_t& width, int32_t& height)>;

// The Qt resource that holds a plug-in module's bitmap or icon of a resource
// id: ":/<settings name>/<id>.png" (UTF-8).
std::string gPluginResourcePath(const CComFileLoader& module, int64_t resource_id);

class CPluginHost {
public:
    CPluginHost();
    ~CPluginHost();
    CPluginHost(const CPluginHost&) = delete;
    CPluginHost& operator=(const CPluginHost&) = delete;

    // --- set-up, before LoadAllPlugins ---
    // The host objects handed to plug-ins: the querier to LoadLib, the owner
    // to Initialize, the debug listener to every project debugger.
    void SetHostObjects(IInterfaceQuerier* querier, IComPluginOwner* owner, IDebugListener* debug_listener);
    // The plug-ins folder (absolute) and the plug-in settings folder; a
    // trailing '/' is added when missing.
    void SetFolders(const char16_t* plugins_folder, const char16_t* settings_folder);
    void SetSettingsFileHandler(PluginSettingsFileHandler handler) { settings_handler_ = std::move(handler); }
    void SetBitmapMeasurer(PluginBitmapMeasurer measurer) { bitmap_measurer_ = std::move(measurer); }
    // Modules opened beforehand, maybe still being opened on another thread:
    // LoadAllPlugins waits for them and starts them when they are of the
    // plug-ins folder; otherwise they are closed and the folder opened then.
    void SetFolderOpening(std::unique_ptr<CPluginFolderOpening> opening) { opening_ = std::move(opening); }

    // --- start-up and exit ---
    // Scans, loads and accepts the modules, runs the dependency pass, collects
    // the function processors, classifies the plug-ins, marks them loaded,
    // loads their settings (unless `skip_settings`, Shift held at start-up),
    // tells each that all are loaded and writes the report into `text`.
    void LoadAllPlugins(CMemBuffer& text, bool skip_settings = false);
    void CheckPluginDependencies(CMemBuffer& text);
    void CollectFunctionProcessors();
    void ClassifyPlugins(CMemBuffer& text);
    // Calls OnAllPluginsLoaded on every plug-in and writes the report lines.
    void ReportLoadedPlugins(CMemBuffer& text);
    // Loads (true) or saves (false) every plug-in's settings file; a save
    // first calls the plug-in's OnBeforeSaveSettings.
    void LoadOrSavePluginSettings(bool load);
    // UnloadLib on every plug-in, then module by module BeforeFreeLib and
    // close; the lists are emptied.
    void UnloadAllPlugins();

    // --- the loaded plug-ins ---
    bool IsLoaded() const { return loaded_; }
    int64_t GetPluginCount() const { return int64_t(plugins_.size()); }
    // Null when the index is out of range.
    CComObject* GetPlugin(int64_t index) const;
    const CComFileLoader* GetPluginRecord(int64_t index) const;
    // The record of a loaded plug-in's main object, or null.
    const CComFileLoader* FindPluginRecord(const CComObject* object) const;
    // The first plug-in in list order whose id satisfies `id`; null for a
    // null or empty id and until all plug-ins are loaded.
    CComObject* FindPluginById(const char16_t* id) const;
    // The module folder of a loaded plug-in (trailing '/'); empty otherwise.
    std::u16string GetPluginModuleFolder(const CComObject* object) const;

    // --- role lists ---
    const std::vector<IComFunctionProcessor*>& GetFunctionProcessors() const { return processors_; }
    const std::vector<IComQDocManager*>& GetDocManagers() const { return doc_managers_; }
    const std::vector<PROJECT_TYPE_SUPPORTER>& GetProjectTypes() const { return project_types_; }
    const std::vector<IComInputMethod*>& GetInputMethods() const { return input_methods_; }

    const std::u16string& GetPluginsFolder() const { return plugins_folder_; }
    const std::u16string& GetSettingsFolder() const { return settings_folder_; }

private:
    using ApprovalListener = CEventListener2<CComFileLoader*, int64_t*>;
    // Loads the modules of a folder in name order (ignoring case), keeping
    // those the approval listener accepts. Answers the number kept.
    int64_t ScanPluginFolder(const char16_t* folder, CMemBuffer& text);
    // Starts one opened module in `record` (its main object, then LoadLib)
    // and takes its handle; the main object, or null (the module is then
    // closed and the record empty).
    CComObject* StartPluginModule(CComFileLoader& record, CPluginFolderOpening::MODULE& module);
    // The acceptance of a loaded module (the approval listener's operation):
    // *result is set non-zero when the module is refused.
    intptr_t AcceptPlugin(CComFileLoader* candidate, int64_t* result, intptr_t text);
    // True when every id that the plug-in requires is satisfied by another one.
    bool HasRequiredPlugins(size_t index) const;
    void RemovePlugin(size_t index);
    void ClearRoles();

    IInterfaceQuerier* host_querier_ = nullptr;
    IComPluginOwner* owner_ = nullptr;
    IDebugListener* debug_listener_ = nullptr;
    std::u16string plugins_folder_;
    std::u16string settings_folder_;
    PluginSettingsFileHandler settings_handler_;
    PluginBitmapMeasurer bitmap_measurer_;
    ApprovalListener* approval_ = nullptr;
    std::unique_ptr<CPluginFolderOpening> opening_;
    bool loaded_ = false;
    std::vector<CComFileLoader*> plugins_;  // acceptance order; owned
    std::vector<IComFunctionProcessor*> processors_;
    std::vector<IComQDocManager*> doc_managers_;
    std::vector<PROJECT_TYPE_SUPPORTER> project_types_;
    std::vector<IComInputMethod*> input_methods_;
};
