// A plug-in for the application tests: a function processor with
// APP_FUNCTIONS functions (3 or 1), one settings group and a probe.
//   APP_ID, APP_NAME   library record texts
#include "appprobe.h"
#include "foundation/settinggroup.h"
#include "foundation/uiutil.h"
#include "ide/core/hostinterfaces.h"

namespace {

// The u"" prefix joins with APP_ID and APP_NAME, which must expand to plain string literals, to
// make char16_t literals.
const LIB_INFO kLibInfo = {u"" APP_ID, u"1.0", 0, 0x804, 1, u"" APP_NAME, u"应用测试插件", u"", 0, 0};

// The table ends at the entry with id 0 and an empty caption. A hot key is a key code ORed with
// 0x2000, the Ctrl flag that gGetKeyCodeWithModifiers also produces.
const FUNCTION_ENTRY kFunctions[] = {
#if APP_FUNCTIONS == 3
    {101, kFunctionInMainMenu, u"甲", u"", 0, u"", -1, 0x74 | 0x2000},   // Ctrl+F5
    {102, kFunctionInMainMenu, u"乙", u"", 0, u"", -1, 'S' | 0x2000},   // Ctrl+S: the IDE's
    {103, kFunctionInMainMenu | kFunctionDocument, u"丙", u"", 2, u"", -1, 0},
#else
    {201, kFunctionInMainMenu, u"丁", u"", 7, u"", -1, 0x74 | 0x2000},   // taken by the first
#endif
    {0, 0, u"", u"", 0, u"", -1, 0},
};
const FUNCTION_SET kFunctionSet = {kFunctions, 0, u"", 0};

// One settings group with one integer item, read and written through the static Get and Set below.
class CAppPluginSetting : public CEditingPropTable {
public:
    CAppPluginSetting() : CEditingPropTable(u"global", u"全局") {}
    // Returns a new table holding the default 7, not this table's current value.
    CEditingPropTable* Clone() const override { return new CAppPluginSetting; }
    // Appends this class's item array, ended by an empty item, before the base class adds its own,
    // so this table's items come first.
    void GetItemTable(CMemBuffer& tables) const override {
        static const SETTING_ITEM items[] = {
            {u"value", gNameHash(u"value"), u"值", u"", SETTING_KIND_INT, SETTING_EDITOR_PLAIN, Get, Set, nullptr,
             u"", 0, nullptr, nullptr, nullptr, nullptr},
            {},
        };
        tables.AppendPointer(items);
        CEditingPropTable::GetItemTable(tables);
    }
    int32_t value = 7;

private:
    // Get and Set receive the table as the base type and cast it back, so they work only on a
    // CAppPluginSetting.
    static void Get(CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetInt(static_cast<CAppPluginSetting*>(g)->value); }
    static void Set(CEditingPropTable* g, const PROPERTY_VALUE& v) {
        static_cast<CAppPluginSetting*>(g)->value = gPropertyValueToInt(v);
    }
};

class CAppPlugin : public CComObject,
                   public IComLibLoadAndUnLoad,
                   public IComVersion,
                   public IComLibInfo,
                   public IComFunctionProcessor,
                   public ITestAppProbe {
public:
    // The zero entry ends the group list returned by GetSettingGroups. The one real entry points
    // at setting_, so the plug-in object owns that group's storage.
    CAppPlugin() {
        groups_[0] = {kSettingGroupGlobal, &setting_};
        groups_[1] = {0, nullptr};
    }
    // Asks gAnswerInterface for each interface in turn and returns null for any other name.
    void* QueryInterface(const HASHED_NAME& name) override {
        if (void* p = gAnswerInterface<IComLibLoadAndUnLoad>(this, name)) return p;
        if (void* p = gAnswerInterface<IComVersion>(this, name)) return p;
        if (void* p = gAnswerInterface<IComLibInfo>(this, name)) return p;
        if (void* p = gAnswerInterface<IComFunctionProcessor>(this, name)) return p;
        if (void* p = gAnswerInterface<ITestAppProbe>(this, name)) return p;
        return nullptr;
    }

    // Routes this module's UI helpers to the host's services, so the boxes and clipboard use from
    // AskYesNo and CopyText reach the host.
    bool LoadLib(IInterfaceQuerier* host) override {
        gUseHostUiServices(host);
        return true;
    }
    void UnloadLib() override {}
    void BeforeFreeLib() override {}

    // Accepts only this single combination of version, language id and kind.
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override {
        return version == 2 && language_id == 2052 && kind == 1;
    }

    const SETTING_GROUP_ENTRY* GetSettingGroups() override { return groups_; }
    void OnBeforeSaveSettings() override {}
    // Keeps the owner for GetOwner; a null owner fails initialisation.
    bool Initialize(const char16_t*, IComPluginOwner* owner) override {
        owner_ = owner;
        return owner != nullptr;
    }
    void OnAllPluginsLoaded() override {}
    int32_t CreatePluginPanes(void*, PLUGIN_PANE_ENTRY*) override { return 0; }
    void OnIdle() override { ++idle_count_; }
    const LIB_INFO* GetLibInfo() override { return &kLibInfo; }
    void Reserved() override {}

    CComObject* GetPluginObject() override { return this; }
    const FUNCTION_SET* GetFunctionSet() override { return &kFunctionSet; }
    // Ids below 1 are refused. A call with state is a query: it returns true without touching
    // state or the record. Only a call without state counts as a run and sets last_function_.
    bool ProcessFunction(int64_t id, FUNCTION_STATE* state) override {
        if (id < 1) return false;
        if (!state) last_function_ = id;
        return true;
    }

    int64_t GetIdleCount() override { return idle_count_; }
    IComPluginOwner* GetOwner() override { return owner_; }
    int64_t GetLastFunction() override { return last_function_; }
    int32_t GetSettingValue() override { return setting_.value; }
    void SetSettingValue(int32_t value) override { setting_.value = value; }
    bool AskYesNo(const char16_t* text) override { return gAskYesNo(nullptr, u"%s", text); }
    bool CopyText(const char16_t* text) override { return gCopyTextToClipboard(text); }

private:
    CAppPluginSetting setting_;
    SETTING_GROUP_ENTRY groups_[2];
    IComPluginOwner* owner_ = nullptr;
    int64_t idle_count_ = 0;
    int64_t last_function_ = 0;
};

// The single instance that GetComObject hands out, living as long as the module.
CAppPlugin g_plugin;

}  // namespace

// Sets result to 1 and returns the plug-in object.
TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
    *result = 1;
    return &g_plugin;
}
