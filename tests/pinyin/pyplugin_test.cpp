/*
 * Tests the pinyin plug-in object: the interfaces it answers, its version check and library
 * record, how its reading table arrives with LoadLib, its one global setting, and the exported
 * entry point of the built module. Interfaces are fetched through Ask. Comparators made by
 * CreateComparator read the plug-in's table, so one made before LoadLib still sees the table once
 * it loads. The southern setting is global, so the setting tests restore it after each test.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/textproptable.h"
#include "ide/core/inputmethodcomparator.h"
#include "pinyin/pinyintable.h"
#include "pinyin/pyplugin.h"
#include "pinyin/pysetting.h"

namespace {

template <typename I>
I* Ask(CComObject* object) {
    // Converts to the IInterfaceQuerier base before asking gQueryInterface for interface I.
    return gQueryInterface<I>(static_cast<IInterfaceQuerier*>(object));
}

TEST(PinyinPlugin, AnswersItsInterfacesOnly) {
    CICPYComLibPlugin plugin;
    for (const char* id : {"IComLibLoadAndUnLoad.1", "IComVersion.1", "IComLibInfo.1", "IComInputMethod.1",
                           "IComPYHelper.1"})
        EXPECT_NE(plugin.QueryInterface(gMakeHashedName(id)), nullptr) << id;
    // A different version, an empty name, the name without its .1 suffix and interfaces the
    // plug-in does not answer all give null.
    for (const char* id : {"IComLibInfo.2", "IComFunctionProcessor.1", "IComQDocManager.1", "", "IComPYHelper"})
        EXPECT_EQ(plugin.QueryInterface(gMakeHashedName(id)), nullptr) << id;
    EXPECT_TRUE(gIsSameName(plugin.GetClassInfo(), gMakeHashedName("CICPYComLibPlugin")));
    EXPECT_TRUE(plugin.IsKindOf(CComObject::ClassName()));
    EXPECT_EQ(plugin.ReservedSlot(), 2);
    EXPECT_EQ(Ask<IComInputMethod>(&plugin)->GetPluginObject(), &plugin);
}

TEST(PinyinPlugin, HostVersionAndLibraryRecord) {
    CICPYComLibPlugin plugin;
    auto* version = Ask<IComVersion>(&plugin);
    ASSERT_NE(version, nullptr);
    // Major versions 1 and 2 are accepted and 3 refused; the other second and third arguments
    // tried here are refused.
    EXPECT_TRUE(version->CheckHostVersion(2, 2052, 1));
    EXPECT_TRUE(version->CheckHostVersion(1, 2052, 1));
    EXPECT_FALSE(version->CheckHostVersion(3, 2052, 1));
    EXPECT_FALSE(version->CheckHostVersion(2, 1033, 1));
    EXPECT_FALSE(version->CheckHostVersion(2, 2052, 2));

    auto* info = Ask<IComLibInfo>(&plugin);
    ASSERT_NE(info, nullptr);
    const LIB_INFO* lib = info->GetLibInfo();
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib, info->GetLibInfo());
    EXPECT_EQ(std::u16string(lib->id), u"zerin.plugin.im.cn.pinyin.1");
    EXPECT_EQ(std::u16string(lib->version), u"1.0");
    EXPECT_EQ(std::u16string(lib->display_name), u"首全拼输入法");
    EXPECT_EQ(std::u16string(lib->required_plugins), u"");
    EXPECT_EQ(lib->language_id, 0x804);
    EXPECT_EQ(lib->platform_category, 1);
    std::u16string description = lib->description;
    EXPECT_EQ(description.rfind(u"本输入法为程序中的中文字词", 0), 0u);
    EXPECT_NE(description.find(u"使用\"qz\"或者\"quzheng\"均可以输入\"取整\"方法名称.\r\n"), std::u16string::npos);
    EXPECT_NE(description.find(u"\"j算j1\"匹配\"计算机1\";\r\n3. "), std::u16string::npos);

    auto* owner = reinterpret_cast<IComPluginOwner*>(&plugin);  // any address will do
    EXPECT_TRUE(info->Initialize(u"/plugins/", owner));
    EXPECT_EQ(plugin.GetOwner(), owner);
    // The flag stays false until OnAllPluginsLoaded is called.
    EXPECT_FALSE(plugin.AllPluginsLoaded());
    info->OnAllPluginsLoaded();
    EXPECT_TRUE(plugin.AllPluginsLoaded());
    EXPECT_EQ(info->CreatePluginPanes(nullptr, nullptr), 0);
}

TEST(PinyinPlugin, TableArrivesWithLoadLib) {
    CICPYComLibPlugin plugin;
    auto* helper = Ask<IComPYHelper>(&plugin);
    auto* input = Ask<IComInputMethod>(&plugin);
    ASSERT_TRUE(helper && input);

    CMemBuffer text;
    // Before LoadLib there is no table, so no pinyin is written and the comparator cannot read qz
    // as 取整.
    EXPECT_EQ(helper->GetCharPinyin(u'中', &text, 1), 0);
    CInputMethodComparator* comparator = nullptr;
    ASSERT_TRUE(input->CreateComparator(&comparator));
    ASSERT_NE(comparator, nullptr);
    comparator->SetPattern(u"qz");
    EXPECT_FALSE(comparator->IsMatch(u"取整", false));

    ASSERT_TRUE(Ask<IComLibLoadAndUnLoad>(&plugin)->LoadLib(nullptr));
    // A comparator made before LoadLib sees the table too.
    EXPECT_TRUE(comparator->IsMatch(u"取整", false));
    EXPECT_EQ(comparator->Release(), 1);

    // These calls append to one buffer: zhong, then _guo since the buffer is no longer empty,
    // Zhong in mode 2 and zh in mode 3. The calls for 'a' and for a null buffer return 0 and add
    // nothing.
    EXPECT_EQ(helper->GetCharPinyin(u'中', &text, 1), 1);
    EXPECT_EQ(helper->GetCharPinyin(u'国', &text, 1), 1);
    EXPECT_EQ(helper->GetCharPinyin(u'中', &text, 2), 1);
    EXPECT_EQ(helper->GetCharPinyin(u'中', &text, 3), 1);
    EXPECT_EQ(helper->GetCharPinyin(u'a', &text, 1), 0);
    EXPECT_EQ(helper->GetCharPinyin(u'中', nullptr, 1), 0);
    EXPECT_EQ(std::u16string(text.GetText()), u"zhong_guoZhongzh");

    // A damaged table is refused and the loaded one stays.
    std::vector<uint8_t> damaged(kPinyinRowsOffset + 1, 0);
    EXPECT_FALSE(plugin.LoadPinyinTable(damaged.data(), damaged.size()));
    EXPECT_TRUE(plugin.GetTableView().IsLoaded());
    CMemBuffer again;
    EXPECT_EQ(helper->GetCharPinyin(u'按', &again, 2), 1);
    EXPECT_EQ(std::u16string(again.GetText()), u"An");
}

// The southern setting is put back after each test.
class PinyinSettingTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = gIsSouthPronunciation(); }
    void TearDown() override { gSetSouthPronunciation(before_); }
    bool before_ = true;
};

TEST_F(PinyinSettingTest, GroupListAndItem) {
    CICPYComLibPlugin plugin;
    const SETTING_GROUP_ENTRY* groups = Ask<IComLibInfo>(&plugin)->GetSettingGroups();
    ASSERT_NE(groups, nullptr);
    // The group list ends with an entry whose group is null, and its first entry is the global
    // group.
    EXPECT_EQ(groups[0].kind, kSettingGroupGlobal);
    ASSERT_NE(groups[0].group, nullptr);
    EXPECT_EQ(groups[1].group, nullptr);
    CEditingPropTable* group = groups[0].group;
    EXPECT_EQ(std::u16string(group->GetGroupId()), u"global");
    EXPECT_EQ(std::u16string(group->GetDisplayName()), u"全局");
    EXPECT_TRUE(group->IsKindOf(gMakeHashedName("CPYGlobalSetting")));
    EXPECT_TRUE(group->IsKindOf(CEditingPropTable::ClassName()));

    CMemBuffer tables;
    // The item table is a buffer of pointers to item arrays ended by a null pointer, and each item
    // array is ended by an item with a null key.
    group->GetItemTable(tables);
    ASSERT_EQ(tables.GetItemCount(), 2);
    EXPECT_EQ(tables.GetPointerAt(1), nullptr);
    const auto* items = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(0));
    EXPECT_EQ(std::u16string(items[0].key), u"enable_south_pronunciation");
    EXPECT_EQ(items[0].key_hash, gNameHash(u"enable_south_pronunciation"));
    EXPECT_EQ(std::u16string(items[0].caption), u"支持南方音");
    EXPECT_EQ(std::u16string(items[0].description), u"指定输入时是否支持南方发音");
    EXPECT_EQ(std::u16string(items[0].category), u"输入法配置");
    EXPECT_EQ(items[0].value_kind, SETTING_KIND_BOOL);
    EXPECT_EQ(items[1].key, nullptr);
}

TEST_F(PinyinSettingTest, ValueReachesTheComparatorsAndIsSavedWhenChanged) {
    CICPYComLibPlugin plugin;
    ASSERT_TRUE(plugin.LoadPinyinTable());
    CEditingPropTable& group = plugin.GetGlobalSetting();
    EXPECT_TRUE(gIsSouthPronunciation());  // on by default

    CUniqueTextPropertyTable saved;
    group.SaveToTable(u"", saved, true);
    EXPECT_EQ(saved.GetCount(), 0);  // the default is not written

    CUniqueTextPropertyTable stored;
    // Stored keys join the group id and the item key with a dot.
    stored.Add(u"global.enable_south_pronunciation", u"false");
    // Loading into the plug-in's own group changes the global setting at once, and the comparator
    // made next follows it.
    group.LoadFromTable(u"", stored);
    EXPECT_FALSE(gIsSouthPronunciation());
    CInputMethodComparator* comparator = nullptr;
    ASSERT_TRUE(plugin.CreateComparator(&comparator));
    comparator->SetPattern(u"zong");
    EXPECT_FALSE(comparator->IsMatch(u"中", false));

    group.SaveToTable(u"", saved, true);
    EXPECT_EQ(std::u16string(saved.GetText(u"global.enable_south_pronunciation")), u"false");

    // Fresh groups and editing copies keep their own value.
    CEditingPropTable* copy = group.Clone();
    EXPECT_FALSE(gIsSouthPronunciation());
    copy->CopyFrom(group);
    stored.SetValue(u"global.enable_south_pronunciation", u"true");
    copy->LoadFromTable(u"", stored);
    // Loading into the copy leaves the global setting alone. Copying it back into the plug-in's
    // group turns the setting on, and the comparator made earlier sees this at its next call.
    EXPECT_FALSE(gIsSouthPronunciation());
    group.CopyFrom(*copy);
    EXPECT_TRUE(gIsSouthPronunciation());
    EXPECT_TRUE(comparator->IsMatch(u"中", false));
    copy->Destroy();
    comparator->Release();
}

TEST(PinyinPlugin, ModuleExportsTheMainObject) {
    // Opens the built module with its symbols kept local, so the entry point is reached only
    // through dlsym.
    void* module = dlopen(SPELLIN_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto get = reinterpret_cast<PFN_GetComObject>(dlsym(module, kGetComObjectExport));
    ASSERT_NE(get, nullptr);
    int32_t result = -1;
    CComObject* object = get(&result);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(result, 1);
    // A second call returns the same object, so the module hands out one main object.
    EXPECT_EQ(get(&result), object);
    EXPECT_TRUE(gIsSameName(object->GetClassInfo(), gMakeHashedName("CICPYComLibPlugin")));
    auto* load = Ask<IComLibLoadAndUnLoad>(object);
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->LoadLib(nullptr));
    CInputMethodComparator* comparator = nullptr;
    ASSERT_TRUE(Ask<IComInputMethod>(object)->CreateComparator(&comparator));
    comparator->SetPattern(u"anniu");
    EXPECT_TRUE(comparator->IsMatch(u"按钮", false));
    // The comparator is released before UnloadLib, and BeforeFreeLib comes before dlclose, so
    // nothing from the module is used after it is closed.
    comparator->Release();
    load->UnloadLib();
    load->BeforeFreeLib();
    dlclose(module);
}

}  // namespace
