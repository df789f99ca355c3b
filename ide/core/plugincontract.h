// The binary contract between the IDE and its plug-in modules.
//
// A plug-in is a shared object named "<name>.qmx" in the "plugins/" folder
// beside the IDE's executable. It is built with hidden visibility and exports
// exactly one function, GetComObject, which answers the plug-in's single main
// object. From then on the IDE talks to the plug-in only through the named
// interfaces below, each asked for by its versioned id through the main
// object's IInterfaceQuerier:
//
//     auto* info = gQueryInterface<IComLibInfo>(main_object);
//
// QueryInterface answers the interface pointer itself (or null) and adds no
// reference. Operations are declared in their slot order; records keep their
// field order and use fixed-width or pointer-sized fields. No operation lets
// an exception leave the module: results are bool, 0/1 or null.
//
// Window handles, fonts and images in slots are opaque here: a window is a
// `void*` (the host's QWidget*), a colour a uint32_t 0x00BBGGRR. A bitmap or
// icon "resource id in the plug-in module" is the Qt resource
// ":/<settings name>/<id>.png" of that module (see gPluginResourcePath in
// pluginhost.h), where the settings name is the module's file name up to its
// first '.'.
//
// This header is included by the plug-ins too: it depends on foundation/
// only.
#pragma once

#include <cstdint>

#include "foundation/object.h"

class CEditingPropTable;     // a settings group (foundation)
class CTextPropertyTable;    // a text property table (foundation)
class IComPluginOwner;       // host services handed to Initialize
class CInputMethodComparator;  // a name matcher (ide/core/inputmethodcomparator.h)
class IDebugListener;        // receives a debugger's texts (host side)
class IProjectWizardCallBack;  // the host's side of a running project wizard
struct TARGET_LANGUAGE_DESC;   // a project type's target language (ide/core/targetlanguage.h)
struct PROJECT_DATA_TABLES;    // a project type's project data (ide/core/targetlanguage.h)

// ---------------------------------------------------------------------------
// Module export

// Stores 1 into *result and answers the plug-in's main object. The main
// object is static: it lives as long as the module is loaded and is never
// deleted by the host. The host presets *result to -1 and keeps the module
// only when the answer is non-null and *result reads 1 afterwards.
#define TESSOR_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
using PFN_GetComObject = CComObject* (*)(int32_t* result);
inline constexpr const char kGetComObjectExport[] = "GetComObject";

// What the host tells IComVersion::CheckHostVersion.
inline constexpr int32_t kHostVersion = 2;
inline constexpr int32_t kHostLanguageId = 2052;
inline constexpr int32_t kHostKind = 1;

// ---------------------------------------------------------------------------
// Records handed from plug-in to host. Texts are UTF-16, owned by the plug-in
// and valid while it is loaded.

// The plug-in's library record (IComLibInfo::GetLibInfo).
struct LIB_INFO {
    const char16_t* id;            // well-formed versioned id, the plug-in's identity
    const char16_t* version;       // non-empty, e.g. u"1.0"
    int64_t commercial_level;      // 0..3 shown as "A", "B", "C", "S"
    int64_t language_id;           // 0x804; not checked by the host
    int64_t platform_category;     // 0..4 shown as "免费版" .. "专用版"
    const char16_t* display_name;  // 1 to 64 name characters
    const char16_t* description;   // may be empty
    const char16_t* required_plugins;  // comma-separated versioned ids, may be empty
    int64_t reserved1;
    int64_t reserved2;
};

// Settings group kinds of a SETTING_GROUP_ENTRY.
enum : int64_t { kSettingGroupGlobal = 0, kSettingGroupHistory = 1 };

// One entry of IComSettingGroup::GetSettingGroups; the list ends at the first
// entry whose group is null.
struct SETTING_GROUP_ENTRY {
    int64_t kind;
    CEditingPropTable* group;
};

// FUNCTION_ENTRY flags.
enum : int64_t {
    kFunctionInMainMenu = 1,      // shown in the main menu
    kFunctionToolBarButton = 2,   // a tool-bar button when the set has a tool bar
    kFunctionSeparatorBefore = 4, // a separator goes before it
    kFunctionDocument = 8,        // run by the active document view, not routed by the host
};

// One function of a function set (64 bytes). An entry with an empty caption
// ends the array; while menus are built, an id below 1 ends it too.
struct FUNCTION_ENTRY {
    int64_t id;                    // at least 1; handed back to ProcessFunction
    int64_t flags;                 // kFunction* bits
    const char16_t* caption;       // menu text
    const char16_t* description;
    int64_t menu_index;            // top-level menu 0..13 (low 32 bits)
    const char16_t* submenu;       // pop-up of that name inside the menu when non-empty
    int64_t icon_index;            // into the set's icon strip, or -1
    int64_t hot_key;               // virtual key + 0x2000 Ctrl, 0x4000 Alt, 0x8000 Shift; 0 none
};
static_assert(sizeof(FUNCTION_ENTRY) == 64, "a function entry is eight 64-bit fields");

// IComFunctionProcessor::GetFunctionSet.
struct FUNCTION_SET {
    const FUNCTION_ENTRY* entries;
    int64_t bitmap_id;             // icon strip (16 pixels high, 16 per icon); 0 = no icons
    const char16_t* toolbar_caption;  // the set's tool bar, when non-empty
    int64_t reserved;
};

// State record of ProcessFunction: both fields are zero on entry.
enum : uint64_t {
    kFunctionStateDisabled = 1,
    kFunctionStateChecked = 2,
    kFunctionStateUnchecked = 4,  // neither 2 nor 4: the check mark is left alone
};
inline constexpr int kFunctionStateTextSize = 260;
struct FUNCTION_STATE {
    uint64_t flags;
    char16_t text[kFunctionStateTextSize];  // a non-empty text replaces the menu text
};

// Standard edit commands, offered to every processor as ids -1 - i.
struct STANDARD_EDIT_COMMAND {
    int32_t command_id;
    const char16_t* menu_text;
};
inline constexpr int kStandardEditCommandCount = 8;
inline constexpr STANDARD_EDIT_COMMAND kStandardEditCommands[kStandardEditCommandCount] = {
    {57670, u"帮助\tF1"},
    {57643, u"撤消(&U)\tCtrl+Z"},
    {57644, u"重做(&R)\tCtrl+Y"},
    {57635, u"剪切(&T)\tCtrl+X"},
    {57634, u"复制(&C)\tCtrl+C"},
    {57637, u"粘贴(&P)\tCtrl+V"},
    {32801, u"删除(&D)\tDel"},
    {32804, u"全选(&A)\tCtrl+A"},
};
enum : int64_t {
    kEditHelp = -1, kEditUndo = -2, kEditRedo = -3, kEditCut = -4,
    kEditCopy = -5, kEditPaste = -6, kEditDelete = -7, kEditSelectAll = -8,
};

// One document type of IComQDocManager::GetDocumentTypes. The table ends with
// an entry whose id, version, category and extension are all empty.
struct DOC_TYPE {
    const char16_t* id;            // versioned id
    const char16_t* version;
    int64_t count;                 // 1 in the plug-ins
    const char16_t* category;
    const char16_t* extension;     // without the dot
    int64_t kind;                  // at most 3
    int64_t icon_id;               // registered with the desktop only when above 1
    const char16_t* display_name;
    const char16_t* description;
    int64_t reserved;
};

// The project-data record of a project type.
struct PROJECT_DATA_RECORD {
    const char16_t* data_format;   // e.g. u"zerin.qproject.ne.data.1"
    const PROJECT_DATA_TABLES* tables;
};

// One project type of IComProjectManager::GetProjectTypes; the list ends at an
// entry with an empty id. The entry's address is the project type's identity.
struct PROJECT_TYPE {
    const char16_t* id;            // well-formed versioned id
    const char16_t* version;       // non-empty
    int64_t reserved;
    const char16_t* template_path; // non-empty, "/"-separated display path
    const char16_t* description;
    const char16_t* doc_extension; // non-empty program-document extension
    int64_t bitmap_id;             // non-zero
    CEditingPropTable* settings_template;  // the project settings group
    const char16_t* default_group_file;
    const TARGET_LANGUAGE_DESC* target_language;
    PROJECT_DATA_RECORD project_data;
};

// IComProjectWizard::GetWizardInfo.
struct PROJECT_WIZARD_INFO {
    const char16_t* project_type_id;  // the type it applies to (versioned id)
    const char16_t* title;            // non-empty
    int64_t reserved;
    const void* details;              // non-null
};

// The panes a plug-in offers the main frame (IComLibInfo::CreatePluginPanes).
//
// One ownership rule for every kind: the window passes to the host with the
// entry. A window the host takes (a docking pane or an output page) is
// destroyed with the main frame, which goes before the plug-ins are told to
// unload; a window it refuses (no caption, no icon for a pane, an unknown
// kind, more entries than kMaxPluginPanes) it destroys at once. A plug-in
// never destroys a window it has handed over; it may watch one with a
// QPointer.
inline constexpr int kMaxPluginPanes = 10;
struct PLUGIN_PANE_ENTRY {
    int64_t kind;                  // 0 docking pane, 1 page of the output pane
    int64_t icon_id;
    const char16_t* caption;
    void* window;                  // the plug-in's window (QWidget*)
};

// ---------------------------------------------------------------------------
// Project build records. The host fills a CProjectCompileInfoObject, the
// project plug-in's compiler reads its request and fills the result.

struct COMPILE_REQUEST {
    const PROJECT_TYPE* project_type;
    int64_t file_count;                 // program documents of the project
    const char16_t* const* file_paths;  // their full paths
    int32_t release;                    // configuration: 0 debug, 1 release
    CTextPropertyTable* settings;       // project settings; the template's defaults are its parent
    int64_t short_names;                // the global name-obfuscation setting
    const void* filter_tree;            // the project's filter tree (the host's)
    const char16_t* project_name;       // the project file's pure name
    int64_t rebuild;                    // cache control: non-zero rebuilds everything
    int64_t quiet;                      // messages are counted but not shown
    // Folders, each with a trailing separator.
    const char16_t* project_folder;
    const char16_t* solution_folder;
    const char16_t* reserved_folder;
    const char16_t* plugin_data_folder;      // the project plug-in's module folder
    const char16_t* object_folder;           // compile cache of the project's documents
    const char16_t* library_object_folder;   // compile cache of other documents
    const char16_t* debug_info_folder;
    const char16_t* target_project_folder;   // the generated target project
    const char16_t* output_folder;           // the built result
    // The generated target project as the last build left it, moved aside
    // while this build runs and removed after it ("" when there is none):
    // the compiler may take files from it instead of making new ones.
    const char16_t* set_aside_project_folder;
    // The project's program documents set not to be compiled (是否进行编译
    // 假), with their full paths: never compiled, only named where the
    // build misses what one of them holds.
    int64_t left_out_count;
    const char16_t* const* left_out_paths;
};

class CProjectCompileInfoObject : public CCommonRefBase {
public:
    COMPILE_REQUEST request{};
};

inline constexpr int kCompileResultPathSize = 261;
inline constexpr int kCompileResultNameSize = 512;
struct COMPILE_RESULT {
    char16_t result_path[kCompileResultPathSize];      // the built file; non-empty on success
    char16_t launch_component[kCompileResultNameSize];
    char16_t main_package[kCompileResultNameSize];
    CCommonRefBase* held_object;                       // one reference (debug information) or null
};

class CCompileResultInfoObject : public CCommonRefBase {
public:
    ~CCompileResultInfoObject() override { Reset(); }
    // Releases the held object and clears the record (the compiler does this
    // before it fills it).
    void Reset() {
        if (result.held_object) result.held_object->Release();
        result = COMPILE_RESULT{};
    }
    COMPILE_RESULT result{};
};

// ---------------------------------------------------------------------------
// Plug-in interfaces, operations in slot order.

class IComLibLoadAndUnLoad {
public:
    DECLARE_INTERFACE_ID("IComLibLoadAndUnLoad.1")
    // false: the module is freed at once.
    virtual bool LoadLib(IInterfaceQuerier* host) = 0;
    // Called once, before any module is freed.
    virtual void UnloadLib() = 0;
    // Called right before the module is closed.
    virtual void BeforeFreeLib() = 0;

protected:
    ~IComLibLoadAndUnLoad() = default;
};

class IComVersion {
public:
    DECLARE_INTERFACE_ID("IComVersion.1")
    // The host passes kHostVersion, kHostLanguageId, kHostKind; false refuses
    // the plug-in.
    virtual bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) = 0;

protected:
    ~IComVersion() = default;
};

class IComSettingGroup {
public:
    // The settings groups, ended by an entry with a null group; null = none.
    virtual const SETTING_GROUP_ENTRY* GetSettingGroups() = 0;
    // Called before the groups are saved.
    virtual void OnBeforeSaveSettings() = 0;

protected:
    ~IComSettingGroup() = default;
};

class IComLibInfo : public IComSettingGroup {
public:
    DECLARE_INTERFACE_ID("IComLibInfo.1")
    // folder: the module's own folder with a trailing '/'. false refuses the
    // plug-in.
    virtual bool Initialize(const char16_t* folder, IComPluginOwner* owner) = 0;
    virtual void OnAllPluginsLoaded() = 0;
    // Fills up to kMaxPluginPanes entries; answers how many.
    virtual int32_t CreatePluginPanes(void* frame_window, PLUGIN_PANE_ENTRY* entries) = 0;
    virtual void OnIdle() = 0;
    // The same record on every call.
    virtual const LIB_INFO* GetLibInfo() = 0;
    virtual void Reserved() = 0;

protected:
    ~IComLibInfo() = default;
};

class IComFunctionProcessor {
public:
    DECLARE_INTERFACE_ID("IComFunctionProcessor.1")
    virtual CComObject* GetPluginObject() = 0;
    virtual const FUNCTION_SET* GetFunctionSet() = 0;
    // With a state record: report the function's state, true when the id is
    // this processor's. With null: run it, true when handled. Standard edit
    // commands come as kEdit* ids.
    virtual bool ProcessFunction(int64_t id, FUNCTION_STATE* state) = 0;

protected:
    ~IComFunctionProcessor() = default;
};

class IComQDocManager {
public:
    DECLARE_INTERFACE_ID("IComQDocManager.1")
    virtual CComObject* GetPluginObject() = 0;
    virtual const DOC_TYPE* GetDocumentTypes() = 0;
    // 0: *document holds a new document (one reference for the caller; null
    // when memory ran out); 1: not this manager's extension.
    virtual int32_t CreateDocument(const char16_t* extension, CComObject** document) = 0;

protected:
    ~IComQDocManager() = default;
};

class IComInputMethod {
public:
    DECLARE_INTERFACE_ID("IComInputMethod.1")
    virtual CComObject* GetPluginObject() = 0;
    // *comparator receives a comparator with one reference for the caller;
    // false (and null) when none can be made.
    virtual bool CreateComparator(CInputMethodComparator** comparator) = 0;

protected:
    ~IComInputMethod() = default;
};

// The host's side of a project wizard that runs for a new project.
class IProjectWizardCallBack {
public:
    virtual const PROJECT_TYPE* GetProjectType() = 0;
    // The project file's folder with its trailing '/' ("" when unknown).
    virtual const char16_t* GetProjectFolder() = 0;
    // The project's settings table.
    virtual CTextPropertyTable* GetProjectSettings() = 0;
    // Adds a file ('/'-separated filter path below the project, a file name
    // relative to the project folder or absolute) and makes the filters on
    // the way; with an empty file name only the filter path is made. False
    // when that failed.
    virtual bool AddFileToProject(const char16_t* filter_path, const char16_t* file_name) = 0;

protected:
    ~IProjectWizardCallBack() = default;
};

class IComProjectWizard {
public:
    DECLARE_INTERFACE_ID("IComProjectWizard.1")
    // Runs the wizard for a newly created project.
    virtual bool RunWizard(void* parent_window, IProjectWizardCallBack* callback) = 0;
    virtual const PROJECT_WIZARD_INFO* GetWizardInfo() = 0;

protected:
    ~IComProjectWizard() = default;
};

// A project plug-in's project types. It carries its own querier, which
// answers IComProjectCompiler and IComProjectDebuger.
class IComProjectManager : public IInterfaceQuerier {
public:
    DECLARE_INTERFACE_ID("IComProjectManager.1")
    virtual CComObject* GetPluginObject() = 0;
    virtual const PROJECT_TYPE* GetProjectTypes() = 0;

protected:
    ~IComProjectManager() = default;
};

class IComProjectCompiler {
public:
    DECLARE_INTERFACE_ID("IComProjectCompiler.1")
    // Builds the project; with a result record, fills the built file's path.
    // false: the build failed (the compiler wrote its own messages).
    virtual bool CompileProject(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) = 0;

protected:
    ~IComProjectCompiler() = default;
};

class IComProjectDebuger {
public:
    DECLARE_INTERFACE_ID("IComProjectDebuger.1")
    // true: the built result was started.
    virtual bool StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) = 0;
    virtual int32_t GetDebugState() = 0;
    // Called when the debug target leaves the solution or the IDE exits.
    virtual void StopDebug() = 0;
    // Called once, when the project type is registered.
    virtual void SetDebugListener(IDebugListener* listener) = 0;
    virtual IDebugListener* GetDebugListener() = 0;

protected:
    ~IComProjectDebuger() = default;
};
