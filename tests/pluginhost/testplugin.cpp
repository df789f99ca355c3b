// A plug-in for the host's tests. What it offers and how it behaves is chosen
// when it is built:
//   TP_ID, TP_NAME, TP_REQUIRES, TP_DESCRIPTION   library record texts
//   TP_LONG_NAME=n       a display name of n letters instead of TP_NAME
//   TP_PRESET_KEEPS      GetComObject leaves the preset -1
//   TP_REFUSE_VERSION    CheckHostVersion answers false
//   TP_NO_LOADLIB        no IComLibLoadAndUnLoad
//   TP_LOADLIB_FAILS     LoadLib answers false
//   TP_INIT_FAILS        Initialize answers false
//   TP_SETTINGS          offers one settings group
//   TP_FUNCTIONS         a function processor with TP_FUNC_BITMAP, TP_FUNC_ICON
//   TP_DOCTYPES=1|2      a document manager: 1 a good table, 2 a table with a
//                        complete entry and then one with only an extension
//   TP_PROJECT           a project manager with a compiler and a debugger
//   TP_WIZARD=1|2|3      a wizard: 1 for test.proj.1, 2 invalid, 3 for an unknown type
//   TP_INPUT_METHOD      an input method
//   TP_UNRESOLVED        needs a function that nothing defines: the loader
//                        cannot bind it, so the module cannot be opened
#include <dlfcn.h>

#include <cstring>

#include "ide/core/plugincontract.h"
#include "platform/wtext.h"
#include "testeventlog.h"

#ifndef TP_REQUIRES
// Each default is a plain narrow literal because the library record pastes u"" in front of it,
// joining the pair into one char16_t literal. A value given at build time must also be a string
// literal.
#define TP_REQUIRES ""
#endif
#ifndef TP_DESCRIPTION
#define TP_DESCRIPTION ""
#endif
#ifndef TP_NAME
#define TP_NAME "TestPlugin"
#endif
#ifndef TP_FUNC_BITMAP
// The bitmap value goes into the function set, and the icon goes into the first function's entry
// only. The second function keeps -1 in that place.
#define TP_FUNC_BITMAP 0
#endif
#ifndef TP_FUNC_ICON
#define TP_FUNC_ICON -1
#endif

namespace {

// Null until LoadLib finds an ITestEventLog through the host's querier. Record drops events while
// it is null, so calls made before LoadLib, or under a host that offers no log, leave no trace.
ITestEventLog* g_log = nullptr;
// Holds "?" until LoadLib copies in the module's file name. The array is zero-filled past its text
// and LoadLib copies at most 255 bytes, so the last byte always stays zero.
char g_module[256] = "?";

// Every event carries g_module, so one log shared by several builds of this plug-in can tell their
// calls apart.
void Record(const char* event) {
    if (g_log) g_log->Record(g_module, event);
}

// A writable array rather than a literal, so GetComObject can rewrite it for TP_LONG_NAME. With 80
// units, that length must stay below 80 to leave room for the terminating zero.
char16_t g_name[80] = u"" TP_NAME;

// The display name points at g_name, so a rewrite in GetComObject shows in the record that
// GetLibInfo hands out.
const LIB_INFO kLibInfo = {
    u"" TP_ID, u"1.0", 0, 0x804, 1, g_name, u"" TP_DESCRIPTION, u"" TP_REQUIRES, 0, 0,
};

int g_group_stand_in;
// One global group, then a zero entry that ends the table. Its table pointer is the address of an
// int cast to CEditingPropTable*, which nothing here reads through.
const SETTING_GROUP_ENTRY kGroups[] = {
    {kSettingGroupGlobal, reinterpret_cast<CEditingPropTable*>(&g_group_stand_in)},
    {0, nullptr},
};

// Two main-menu functions with ids 1 and 2, ended by an entry with id 0. ProcessFunction accepts
// exactly those two ids.
const FUNCTION_ENTRY kFunctions[] = {
    {1, kFunctionInMainMenu, u"Test function", u"", 0, u"", TP_FUNC_ICON, 0},
    {2, kFunctionInMainMenu, u"Second function", u"", 0, u"", -1, 0},
    {0, 0, u"", u"", 0, u"", -1, 0},
};
const FUNCTION_SET kFunctionSet = {kFunctions, TP_FUNC_BITMAP, u"", 0};

// The first entry is complete, with extension tq. TP_DOCTYPES=2 adds one whose texts are all empty
// except the extension tz. The all-empty last entry ends the table.
const DOC_TYPE kDocTypes[] = {
    {u"test.doc.1", u"1.0", 1, u"测试", u"tq", 0, 2, u"Test document", u"", 0},
#if TP_DOCTYPES == 2
    {u"", u"", 1, u"", u"tz", 0, 2, u"", u"", 0},
#endif
    {u"", u"", 0, u"", u"", 0, 0, u"", u"", 0},
};

// Two project types ended by an all-empty entry. They differ in their id text and in the field
// where the first holds 2002 and the second holds 0.
const PROJECT_TYPE kProjectTypes[] = {
    {u"test.proj.2", u"1.0", 0, u"Test/Project", u"", u"tq", 2002, nullptr, u"", nullptr, {u"", nullptr}},
    {u"test.bad.1", u"1.0", 0, u"Test/Bad", u"", u"tq", 0, nullptr, u"", nullptr, {u"", nullptr}},
    {u"", u"", 0, u"", u"", u"", 0, nullptr, u"", nullptr, {u"", nullptr}},
};

int g_wizard_details;
// TP_WIZARD picks the entry. 3 names test.none.1, a type that no table here declares. 2 keeps
// test.proj.1 but leaves the display text empty. Any other value gives test.proj.1 with the text
// Wizard.
const PROJECT_WIZARD_INFO kWizard = {
#if TP_WIZARD == 3
    u"test.none.1", u"Wizard", 0, &g_wizard_details,
#elif TP_WIZARD == 2
    u"test.proj.1", u"", 0, &g_wizard_details,
#else
    u"test.proj.1", u"Wizard", 0, &g_wizard_details,
#endif
};

// One object serves as manager, compiler and debugger. The plug-in reaches it through its
// projects_ member.
class CTestProjectManager : public IComProjectManager, public IComProjectCompiler, public IComProjectDebuger {
public:
    explicit CTestProjectManager(CComObject* plugin) : plugin_(plugin) {}
    // Answers only for the compiler and the debugger. The manager interface itself is handed out
    // by CTestPlugin::QueryInterface, which queries this object for it.
    void* QueryInterface(const HASHED_NAME& name) override {
        if (void* p = gAnswerInterface<IComProjectCompiler>(this, name)) return p;
        if (void* p = gAnswerInterface<IComProjectDebuger>(this, name)) return p;
        return nullptr;
    }
    CComObject* GetPluginObject() override { return plugin_; }
    const PROJECT_TYPE* GetProjectTypes() override { return kProjectTypes; }
    bool CompileProject(CProjectCompileInfoObject*, CCompileResultInfoObject*) override { return false; }
    bool StartDebug(CProjectCompileInfoObject*, CCompileResultInfoObject*) override { return false; }
    int32_t GetDebugState() override { return 0; }
    void StopDebug() override {}
    // Stores the listener and logs the call. GetDebugListener then returns it, and returns null
    // before any call.
    void SetDebugListener(IDebugListener* listener) override {
        listener_ = listener;
        Record("SetDebugListener");
    }
    IDebugListener* GetDebugListener() override { return listener_; }

private:
    CComObject* plugin_;
    IDebugListener* listener_ = nullptr;
};

// Implements every interface, but QueryInterface answers only those the build enables. The host
// sees just the chosen set, while the methods of the other interfaces stay compiled but
// unreachable through a query.
class CTestPlugin : public CComObject,
                    public IComLibLoadAndUnLoad,
                    public IComVersion,
                    public IComLibInfo,
                    public IComFunctionProcessor,
                    public IComQDocManager,
                    public IComInputMethod,
                    public IComProjectWizard {
public:
    // The checks run in a fixed order and the first match wins. A name that none of them matches
    // yields null.
    void* QueryInterface(const HASHED_NAME& name) override {
#ifndef TP_NO_LOADLIB
        if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
#endif
        if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
        if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
#ifdef TP_FUNCTIONS
        if (void* p = gAnswerInterface<IComFunctionProcessor>(this, name)) return p;
#endif
#ifdef TP_DOCTYPES
        if (void* p = gAnswerInterface<IComQDocManager>(this, name)) return p;
#endif
#ifdef TP_PROJECT
        // The pointer handed back here points into projects_, not into this object.
        if (void* p = gAnswerInterface<IComProjectManager>(&projects_, name)) return p;
#endif
#ifdef TP_WIZARD
        if (void* p = gAnswerInterface<IComProjectWizard>(this, name)) return p;
#endif
#ifdef TP_INPUT_METHOD
        if (void* p = gAnswerInterface<IComInputMethod>(this, name)) return p;
#endif
        return nullptr;
    }

    // IComLibLoadAndUnLoad
    bool LoadLib(IInterfaceQuerier* host) override {
        // The log is fetched first so that the LoadLib event itself gets recorded.
        g_log = gQueryInterface<ITestEventLog>(host);
        Dl_info where;
        // dladdr on a function of this module finds the path of the shared object that holds it.
        // The part after the last slash, or the whole path when there is no slash, becomes the
        // module name; for example, /tmp/libtp.so gives libtp.so.
        if (dladdr(reinterpret_cast<void*>(&Record), &where) && where.dli_fname) {
            const char* slash = std::strrchr(where.dli_fname, '/');
            std::strncpy(g_module, slash ? slash + 1 : where.dli_fname, sizeof g_module - 1);
        }
        Record("LoadLib");
#ifdef TP_LOADLIB_FAILS
        return false;
#else
        return true;
#endif
    }
    void UnloadLib() override { Record("UnloadLib"); }
    void BeforeFreeLib() override { Record("BeforeFreeLib"); }

    // IComVersion
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override {
        Record("CheckHostVersion");
#ifdef TP_REFUSE_VERSION
        return false;
#else
        // Accepts a version of 2 or below, language 2052 and kind 1, each matched exactly. Version
        // 3 with the same other values gives false.
        return version <= 2 && language_id == 2052 && kind == 1;
#endif
    }

    // IComLibInfo
    const SETTING_GROUP_ENTRY* GetSettingGroups() override {
#ifdef TP_SETTINGS
        return kGroups;
#else
        return nullptr;
#endif
    }
    void OnBeforeSaveSettings() override { Record("OnBeforeSaveSettings"); }
    bool Initialize(const char16_t* folder, IComPluginOwner*) override {
        // The folder is logged in UTF-8 after "Initialize:". A null folder logs as "Initialize:"
        // alone.
        std::string event = "Initialize:" + gUtf16ToUtf8(folder ? folder : u"");
        Record(event.c_str());
#ifdef TP_INIT_FAILS
        return false;
#else
        return true;
#endif
    }
    void OnAllPluginsLoaded() override { Record("OnAllPluginsLoaded"); }
    int32_t CreatePluginPanes(void*, PLUGIN_PANE_ENTRY*) override { return 0; }
    void OnIdle() override {}
    const LIB_INFO* GetLibInfo() override { return &kLibInfo; }
    void Reserved() override {}

    // IComFunctionProcessor
    CComObject* GetPluginObject() override { return this; }
    const FUNCTION_SET* GetFunctionSet() override { return &kFunctionSet; }
    // True only for ids 1 and 2, the ones kFunctions lists. The state argument is not touched.
    bool ProcessFunction(int64_t id, FUNCTION_STATE*) override { return id >= 1 && id <= 2; }

    // IComQDocManager
    const DOC_TYPE* GetDocumentTypes() override { return kDocTypes; }
    // Writes null through document before answering 1, so the caller must pass a valid pointer.
    int32_t CreateDocument(const char16_t*, CComObject** document) override {
        *document = nullptr;
        return 1;
    }

    // IComInputMethod
    bool CreateComparator(CInputMethodComparator** comparator) override {
        *comparator = nullptr;
        return false;
    }

    // IComProjectWizard
    bool RunWizard(void*, IProjectWizardCallBack*) override { return false; }
    const PROJECT_WIZARD_INFO* GetWizardInfo() override { return &kWizard; }

private:
    // Built with this, so the manager's GetPluginObject returns the plug-in itself.
    CTestProjectManager projects_{this};
};

// The single instance that every call of GetComObject returns.
CTestPlugin g_plugin;

}  // namespace

#ifdef TP_UNRESOLVED
// The call below makes the module depend on this symbol. With nothing defining it, the loader
// cannot bind it and the module fails to open.
extern "C" int TpFunctionThatNothingDefines();
#endif

// Exported entry point. With TP_LONG_NAME=3 it first rewrites g_name to NNN. It sets the result to
// 1 unless TP_PRESET_KEEPS leaves the caller's preset in place.
TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
#ifdef TP_UNRESOLVED
    if (TpFunctionThatNothingDefines() != 0) return nullptr;
#endif
#ifdef TP_LONG_NAME
    for (int i = 0; i < TP_LONG_NAME; ++i) g_name[i] = u'N';
    g_name[TP_LONG_NAME] = 0;
#endif
#ifndef TP_PRESET_KEEPS
    *result = 1;
#endif
    return &g_plugin;
}
