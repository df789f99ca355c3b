// The pinyin plug-in's main object: one static object per module, answering
// the plug-in contract, the comparator factory and the pinyin helper.
#pragma once

#include "ide/core/plugincontract.h"
#include "pinyin/pinyintable.h"
#include "pinyin/pyhelper.h"
#include "pinyin/pysetting.h"

class CICPYComLibPlugin : public CComObject,
                          public IComLibLoadAndUnLoad,
                          public IComVersion,
                          public IComLibInfo,
                          public IComInputMethod,
                          public IComPYHelper {
    DECLARE_CLASS_INFO(CICPYComLibPlugin, CComObject)

public:
    CICPYComLibPlugin() = default;

    void* QueryInterface(const HASHED_NAME& name) override;

    // IComLibLoadAndUnLoad: LoadLib installs the host's user-interface
    // services into this module and loads the built-in reading table.
    bool LoadLib(IInterfaceQuerier* host) override;
    void UnloadLib() override {}
    void BeforeFreeLib() override {}

    // IComVersion: host version up to 2, language 2052, kind 1.
    bool CheckHostVersion(int32_t version, int32_t language_id, int32_t kind) override;

    // IComLibInfo
    const SETTING_GROUP_ENTRY* GetSettingGroups() override;
    void OnBeforeSaveSettings() override {}
    bool Initialize(const char16_t* folder, IComPluginOwner* owner) override;
    void OnAllPluginsLoaded() override { all_loaded_ = true; }
    int32_t CreatePluginPanes(void* frame_window, PLUGIN_PANE_ENTRY* entries) override { return 0; }
    void OnIdle() override {}
    const LIB_INFO* GetLibInfo() override;
    void Reserved() override {}

    // IComInputMethod
    CComObject* GetPluginObject() override { return this; }
    bool CreateComparator(CInputMethodComparator** comparator) override;

    // IComPYHelper
    int32_t GetCharPinyin(char16_t ch, CMemBuffer* text, int32_t mode) override;

    // Points the table view at the built-in table after checking it; false
    // (and the view unchanged) when the table is damaged.
    bool LoadPinyinTable();
    // Same for a table given as bytes, which must outlive the plug-in object.
    bool LoadPinyinTable(const void* data, size_t size);

    const PINYIN_TABLE_VIEW& GetTableView() const { return table_; }
    IComPluginOwner* GetOwner() const { return owner_; }
    bool AllPluginsLoaded() const { return all_loaded_; }
    CPYGlobalSetting& GetGlobalSetting() { return global_; }

private:
    IComPluginOwner* owner_ = nullptr;
    bool all_loaded_ = false;
    PINYIN_TABLE_VIEW table_;
    CPYGlobalSetting global_{true};
    SETTING_GROUP_ENTRY setting_groups_[2] = {{kSettingGroupGlobal, &global_}, {0, nullptr}};
};
