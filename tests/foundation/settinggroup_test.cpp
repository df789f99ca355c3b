/*
 * Tests setting groups built on CEditingPropTable, using a group whose static SETTING_ITEM table
 * describes five items, one for each value kind. Each record holds the item key, its hash, its
 * value kind, and a getter and setter that reach the concrete group's fields through a static
 * cast. The setters count their calls, so tests can see which items were written. The tests cover
 * identity and class info, how row keys are formed, saving every item or only those that differ
 * from the defaults, reading every kind from text, copying between groups, and a round trip
 * through the settings text form.
 */
#include <gtest/gtest.h>

#include <string>

#include "buffertest.h"
#include "foundation/settinggroup.h"
#include "foundation/textproptable.h"
#include "platform/wtext.h"

namespace {

// A group with one item of each kind.
class CTestSettings : public CEditingPropTable {
    DECLARE_CLASS_INFO(CTestSettings, CEditingPropTable)

public:
    explicit CTestSettings(const char16_t* id = u"global", const char16_t* name = u"全局") : CEditingPropTable(id, name) {}
    // The new group gets the same id and name, but its fields start from the defaults below rather
    // than being copied.
    CEditingPropTable* Clone() const override { return new CTestSettings(GetGroupId(), GetDisplayName()); }
    // Lists this class's item table first, then whatever the base appends; for an item-less group
    // the base alone gives one null pointer.
    void GetItemTable(CMemBuffer& tables) const override {
        tables.AppendPointer(Items());
        CEditingPropTable::GetItemTable(tables);
    }

    // Defaults: while all of these hold, saving only the changed items writes nothing.
    uint32_t colour = 0xE1FFFF;
    int32_t width = 900;
    double ratio = 0.4;
    bool flag = true;
    std::u16string name;
    int setter_calls = 0;

private:
    // Callbacks receive the base pointer; this cast assumes it points to a CTestSettings.
    static CTestSettings& Self(CEditingPropTable* g) { return *static_cast<CTestSettings*>(g); }
    static const SETTING_ITEM* Items() {
        // A function-local static, so the table and its hashes are built once; the record with a
        // null key ends it. The colour item uses the colour editor, and its text form is #RRGGBB,
        // e.g. #E1FFFF.
        static const SETTING_ITEM items[] = {
            {.key = u"color.tip_back", .key_hash = gNameHash(u"color.tip_back"), .caption = u"提示窗口背景颜色",
             .description = u"", .value_kind = SETTING_KIND_INT, .editor_kind = SETTING_EDITOR_COLOUR,
             .getter = [](CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetInt(int32_t(Self(g).colour)); },
             .setter =
                 [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                     // Stored back as unsigned, so a value read as -1 becomes 0xFFFFFFFF.
                     Self(g).colour = uint32_t(gPropertyValueToInt(v));
                     ++Self(g).setter_calls;
                 },
             .category = u"显示"},
            {.key = u"width", .key_hash = gNameHash(u"width"), .value_kind = SETTING_KIND_INT,
             .getter = [](CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetInt(Self(g).width); },
             .setter =
                 [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                     Self(g).width = gPropertyValueToInt(v);
                     ++Self(g).setter_calls;
                 }},
            {.key = u"ratio", .key_hash = gNameHash(u"ratio"), .value_kind = SETTING_KIND_REAL,
             .getter = [](CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetDouble(Self(g).ratio); },
             .setter =
                 [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                     // Reads double_value without converting it; the loading tests show that a
                     // real value arrives here even when the row was text.
                     Self(g).ratio = v.double_value;
                     ++Self(g).setter_calls;
                 }},
            {.key = u"flag", .key_hash = gNameHash(u"flag"), .value_kind = SETTING_KIND_BOOL,
             .getter = [](CEditingPropTable* g, PROPERTY_VALUE& v) { v.SetBool(Self(g).flag); },
             .setter =
                 [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                     Self(g).flag = gPropertyValueToBool(v);
                     ++Self(g).setter_calls;
                 }},
            {.key = u"name", .key_hash = gNameHash(u"name"), .value_kind = SETTING_KIND_TEXT,
             .getter = [](CEditingPropTable* g, PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, Self(g).name.c_str()); },
             .setter =
                 [](CEditingPropTable* g, const PROPERTY_VALUE& v) {
                     char16_t buf[kPropertyTextUnits];
                     Self(g).name = gPropertyValueToText(v, buf);
                     ++Self(g).setter_calls;
                 }},
            {.key = nullptr},
        };
        return items;
    }
};

// A group without items.
class CEmptySettings : public CEditingPropTable {
public:
    using CEditingPropTable::CEditingPropTable;
    CEditingPropTable* Clone() const override { return new CEmptySettings(GetGroupId(), GetDisplayName()); }
};

// A group that lists a table holding only the end record.
class CHollowSettings : public CEmptySettings {
public:
    using CEmptySettings::CEmptySettings;
    void GetItemTable(CMemBuffer& tables) const override {
        // Only the end record, so the group lists a table yet has no items, and HasNoItems must
        // still be true.
        static const SETTING_ITEM none[] = {{.key = nullptr}};
        tables.AppendPointer(none);
        CEditingPropTable::GetItemTable(tables);
    }
};

TEST(SettingGroup, IdentityNamesAndItemTables) {
    CTestSettings group;
    EXPECT_EQ(U8(group.GetGroupId()), "global");
    EXPECT_EQ(U8(group.GetDisplayName()), "全局");
    EXPECT_TRUE(group.IsKindOf(gMakeHashedName("CEditingPropTable")));
    EXPECT_TRUE(group.IsKindOf(gMakeHashedName("CTestSettings")));
    EXPECT_FALSE(group.IsKindOf(gMakeHashedName("CComObject")));
    EXPECT_EQ(std::string(group.GetClassInfo().text), "CTestSettings");
    EXPECT_FALSE(group.HasNoItems());

    // A null id reads back as an empty id.
    CEmptySettings empty(nullptr, u"");
    EXPECT_EQ(U8(empty.GetGroupId()), "");
    EXPECT_EQ(U8(empty.GetDisplayName()), "");
    EXPECT_TRUE(empty.IsKindOf(gMakeHashedName("CEditingPropTable")));
    EXPECT_EQ(std::string(empty.GetClassInfo().text), "CEditingPropTable");
    CMemBuffer tables;
    empty.GetItemTable(tables);
    // The base contributes exactly one null pointer, which is all an item-less group lists.
    ASSERT_EQ(tables.GetItemCount(), 1);
    EXPECT_EQ(tables.GetPointerAt(0), nullptr);
    EXPECT_TRUE(empty.HasNoItems());
    EXPECT_TRUE(CHollowSettings(u"h", u"h").HasNoItems());

    CEditingPropTable* clone = group.Clone();
    EXPECT_TRUE(clone->IsKindOf(CTestSettings::ClassName()));
    EXPECT_EQ(U8(clone->GetGroupId()), "global");
    // Destroy releases the object that Clone allocated.
    clone->Destroy();
}

TEST(SettingGroup, RowKeysJoinPrefixGroupIdAndItemKey) {
    struct Case {
        const char16_t* prefix;
        const char16_t* id;
        const char* key;
    } cases[] = {
        {u"", u"global", "global.color.tip_back"},
        {u"property", u"settings", "property.settings.color.tip_back"},
        {u"p", u"", "p.color.tip_back"},
        {nullptr, nullptr, "color.tip_back"},
    };
    // Prefix, group id and item key are joined by dots, and empty or null parts are left out with
    // their dots: "" and global give global.color.tip_back; p and "" give p.color.tip_back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        CTestSettings group(c.id, u"x");
        CUniqueTextPropertyTable table;
        // false writes every item, not only the changed ones.
        group.SaveToTable(c.prefix, table, false);
        EXPECT_GE(table.FindKey(gUtf8ToUtf16(c.key).c_str()), 0) << Rows(table);
    }
}

TEST(SettingGroup, WritesEveryItemInItsTextForm) {
    CTestSettings group;
    CNotSortedTextPropertyTable table;
    group.SaveToTable(u"", table, false);
    // Rows follow the item-table order: the colour as #E1FFFF, the bool as true, and the empty
    // name as nothing after =.
    EXPECT_EQ(Rows(table),
              "global.color.tip_back=#E1FFFF\nglobal.width=900\nglobal.ratio=0.4\nglobal.flag=true\nglobal.name=");
}

TEST(SettingGroup, WritesOnlyWhatDiffersFromTheDefaults) {
    struct Case {
        const char* name;
        void (*change)(CTestSettings&);
        const char* rows;
    } cases[] = {
        {"nothing changed", [](CTestSettings&) {}, ""},
        {"same colour again", [](CTestSettings& g) { g.colour = 0xE1FFFF; }, ""},
        {"colour", [](CTestSettings& g) { g.colour = 0x00000A; }, "global.color.tip_back=#00000A"},
        {"colour high byte dropped", [](CTestSettings& g) { g.colour = 0xFF123456; }, "global.color.tip_back=#123456"},
        {"negative width", [](CTestSettings& g) { g.width = -5; }, "global.width=-5"},
        {"ratio within the tolerance", [](CTestSettings& g) { g.ratio = 0.4000001; }, ""},
        {"ratio third", [](CTestSettings& g) { g.ratio = 1.0 / 3; }, "global.ratio=0.3333333333333"},
        {"ratio large", [](CTestSettings& g) { g.ratio = 1e20; }, "global.ratio=1E+20"},
        {"ratio small", [](CTestSettings& g) { g.ratio = 0.5; }, "global.ratio=0.5"},
        {"flag", [](CTestSettings& g) { g.flag = false; }, "global.flag=false"},
        {"name", [](CTestSettings& g) { g.name = u"中文 \"x\""; }, "global.name=中文 \"x\""},
        {"two", [](CTestSettings& g) { g.width = 1; g.name = u"n"; }, "global.width=1\nglobal.name=n"},
    };
    // Each item is compared with its default. The colour keeps only its low 24 bits, so 0xFF123456
    // is written as #123456, and a ratio within the tolerance counts as unchanged. Reals are
    // written as 1/3 → 0.3333333333333 and 1e20 → 1E+20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSettings group;
        c.change(group);
        CNotSortedTextPropertyTable table;
        group.SaveToTable(u"", table, true);
        EXPECT_EQ(Rows(table), c.rows);
    }
}

struct LoadCase {
    const char* key;
    const char* text;
    void (*check)(const CTestSettings&);
};

TEST(SettingGroup, ReadsEveryKindFromItsText) {
    // Colour text takes hex digits with or without #, stops at the first non-hex character (#12G4
    // → 0x12) and saturates at 0xFFFFFFFF. Ints read their leading number, so #10 gives 0, and
    // reals stop at a comma. Bools are true for 真, true and an empty text, and false for 假, 0,
    // false and yes.
    const LoadCase cases[] = {
        {"color.tip_back", "#E1FFFF", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0xE1FFFFu); }},
        {"color.tip_back", "#e1ffff", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0xE1FFFFu); }},
        {"color.tip_back", "E1FFFF", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0xE1FFFFu); }},
        {"color.tip_back", "#12G4", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0x12u); }},
        {"color.tip_back", "#", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0u); }},
        {"color.tip_back", "#1FFFFFFFF", [](const CTestSettings& g) { EXPECT_EQ(g.colour, 0xFFFFFFFFu); }},
        {"width", "12abc", [](const CTestSettings& g) { EXPECT_EQ(g.width, 12); }},
        {"width", " -7", [](const CTestSettings& g) { EXPECT_EQ(g.width, -7); }},
        {"width", "#10", [](const CTestSettings& g) { EXPECT_EQ(g.width, 0); }},
        {"ratio", "2.5", [](const CTestSettings& g) { EXPECT_EQ(g.ratio, 2.5); }},
        {"ratio", "1E+20", [](const CTestSettings& g) { EXPECT_EQ(g.ratio, 1e20); }},
        {"ratio", "2,5", [](const CTestSettings& g) { EXPECT_EQ(g.ratio, 2.0); }},
        {"flag", "真", [](const CTestSettings& g) { EXPECT_TRUE(g.flag); }},
        {"flag", "", [](const CTestSettings& g) { EXPECT_TRUE(g.flag); }},
        {"flag", "true", [](const CTestSettings& g) { EXPECT_TRUE(g.flag); }},
        {"flag", "假", [](const CTestSettings& g) { EXPECT_FALSE(g.flag); }},
        {"flag", "0", [](const CTestSettings& g) { EXPECT_FALSE(g.flag); }},
        {"flag", "false", [](const CTestSettings& g) { EXPECT_FALSE(g.flag); }},
        {"flag", "yes", [](const CTestSettings& g) { EXPECT_FALSE(g.flag); }},
        {"name", "中文", [](const CTestSettings& g) { EXPECT_EQ(g.name, u"中文"); }},
        {"name", "", [](const CTestSettings& g) { EXPECT_EQ(g.name, u""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        // Each case runs with the flag starting both true and false, so a bool result cannot pass
        // merely by being left alone. Exactly one setter call shows that only the given row's item
        // was written.
        for (bool start_flag : {true, false}) {
            CTestSettings group;
            group.flag = start_flag;
            group.name = u"before";
            CUniqueTextPropertyTable table;
            table.Add(gUtf8ToUtf16(std::string("global.") + c.key).c_str(), gUtf8ToUtf16(c.text).c_str());
            group.LoadFromTable(u"", table);
            EXPECT_EQ(group.setter_calls, 1);
            c.check(group);
        }
    }
}

TEST(SettingGroup, ItemsWithoutARowKeepTheirValues) {
    CTestSettings group;
    group.width = 5;
    CUniqueTextPropertyTable parent, table;
    table.SetParent(&parent);
    // A row for another group id and a row under the bare group id match no item, while the row
    // found through the parent does; only name's setter runs.
    table.Add(u"other.width", u"1");
    table.Add(u"global", u"2");
    parent.Add(u"global.name", u"from the parent");
    group.LoadFromTable(u"", table);
    EXPECT_EQ(group.setter_calls, 1);
    EXPECT_EQ(group.width, 5);
    EXPECT_EQ(group.name, u"from the parent");
}

TEST(SettingGroup, CopyFromMatchesItemsByKey) {
    CTestSettings source, target;
    source.colour = 0x010203;
    source.width = 1;
    source.ratio = 0.125;
    source.flag = false;
    source.name = u"复制";
    // Each item's value goes to the item with the same key in target.
    target.CopyFrom(source);
    EXPECT_EQ(target.colour, 0x010203u);
    EXPECT_EQ(target.width, 1);
    EXPECT_EQ(target.ratio, 0.125);
    EXPECT_FALSE(target.flag);
    EXPECT_EQ(target.name, u"复制");

    // groups whose keys do not meet change nothing
    CTestSettings other_id(u"history", u"历史");
    other_id.CopyFrom(source);
    EXPECT_EQ(other_id.setter_calls, 0);
    EXPECT_EQ(other_id.width, 900);
    // A group with the same id but no items leaves target untouched.
    CEmptySettings empty(u"global", u"");
    target.CopyFrom(empty);
    EXPECT_EQ(target.width, 1);
}

// A group written into a settings file reads back the same.
TEST(SettingGroup, SurvivesTheTextForm) {
    CTestSettings group;
    group.colour = 0xABCDEF;
    // The lowest int32, and a name full of backslash, quote, line-break, semicolon and brace
    // characters, must survive writing and parsing.
    group.width = -2147483647 - 1;
    group.ratio = -0.0625;
    group.flag = false;
    group.name = u"a \\ \"b\"\r\n; {c}";
    CUniqueTextPropertyTable table;
    group.SaveToTable(u"", table, true);
    CMemBuffer text;
    // Turns the saved rows into the settings text that the parser reads back below.
    table.GetStore()->WriteText(text, 0, table.GetCount(), u"", 0);

    CUniqueTextPropertyTable read;
    // ParseText returns 1 on success; on failure the written text is printed.
    ASSERT_EQ(CTextPropertyTable::ParseText(&read, text.GetText(), text.GetText() + text.GetTextLength()), 1)
        << U8(text.GetText());
    CTestSettings back;
    back.LoadFromTable(u"", read);
    EXPECT_EQ(back.colour, 0xABCDEFu);
    EXPECT_EQ(back.width, group.width);
    EXPECT_EQ(back.ratio, -0.0625);
    EXPECT_FALSE(back.flag);
    EXPECT_EQ(back.name, group.name);
}

}  // namespace
