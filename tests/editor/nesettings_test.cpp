/*
 * Tests the editor's settings. The history setting keeps a list of remembered names, read from and
 * written to comma-separated text: entries that are not names are dropped, duplicates are kept,
 * the list is capped at 512, and a remembered name is moved to the end. Global and history
 * settings round-trip through one text property table. The document setting supplies default
 * colours, layout numbers and switches, and derives measures from a font measurer. Column widths
 * are stored in element column slots as ratios to the maximum character width.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/necolumnslots.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowlayout.h"
#include "foundation/textproptable.h"
#include "progdoc/prgdocdata.h"

namespace {

// Copies the names in list order, so tests compare the whole list, including its order and its
// duplicates.
std::vector<std::u16string> Names(const CNEHistorySetting& h) {
    std::vector<std::u16string> names;
    for (int64_t i = 0; i < h.GetNameCount(); ++i) names.emplace_back(h.GetName(i));
    return names;
}

TEST(NESettingsTest, StoredNameListIsFilteredButNotDeduplicated) {
    CNEHistorySetting h;
    EXPECT_EQ(h.GetNameCount(), 49);  // the default words
    EXPECT_EQ(Names(h).back(), u"青岚");

    struct Case {
        std::u16string stored;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"a,b,,c1,a", {u"a", u"b", u"c1", u"a"}},
        {u"", {}},
        {u"好 名,x-y,_z", {u"_z"}},
        {u",,,", {}},
    };
    for (const Case& c : cases) {
        h.SetNamesText(c.stored.c_str());
        EXPECT_EQ(Names(h), c.names) << std::string(c.stored.begin(), c.stored.end());
    }
    h.SetNamesText(u"a,b,,c1,a");
    CMemBuffer text;
    h.GetNamesText(text);
    // Written back, the empty entry is gone and the repeated "a" stays.
    EXPECT_EQ(std::u16string(text.GetText()), u"a,b,c1,a");
}

// With 600 names the last 512 are kept, so the first one kept is w88 (600 − 512 = 88).
TEST(NESettingsTest, LongListsKeepTheLast512) {
    CNEHistorySetting h;
    std::u16string stored;
    for (int i = 0; i < 600; ++i) {
        if (i) stored += u',';
        std::string n = "w" + std::to_string(i);
        stored += std::u16string(n.begin(), n.end());
    }
    h.SetNamesText(stored.c_str());
    ASSERT_EQ(h.GetNameCount(), 512);
    EXPECT_EQ(std::u16string(h.GetName(0)), u"w88");
    EXPECT_EQ(std::u16string(h.GetName(511)), u"w599");
    // Remembering one more drops the oldest.
    h.RememberName(u"新", 1);
    EXPECT_EQ(h.GetNameCount(), 512);
    EXPECT_EQ(std::u16string(h.GetName(0)), u"w89");
}

TEST(NESettingsTest, RememberedNamesMoveToTheEnd) {
    CNEHistorySetting h;
    h.SetNamesText(u"甲,名称,乙");
    const std::u16string typed = u"名称  ";
    // The trailing spaces are trimmed off. Remembering the same name twice leaves one entry, moved
    // to the end.
    h.RememberName(typed.c_str(), int64_t(typed.size()));
    h.RememberName(typed.c_str(), int64_t(typed.size()));
    EXPECT_EQ(Names(h), (std::vector<std::u16string>{u"甲", u"乙", u"名称"}));

    // Leading spaces and the trailing digits go, leaving 变量.
    h.RememberName(u"  变量12 ", 8);
    EXPECT_EQ(Names(h).back(), u"变量");
    h.RememberName(u"7", 1);  // the first character stays: a digit alone is no name
    EXPECT_EQ(Names(h).back(), u"7");
    // A blank text and a text with an inner space are not remembered, so the last name stays 7.
    h.RememberName(u"   ", 3);
    h.RememberName(u"a b", 3);
    EXPECT_EQ(Names(h).back(), u"7");

    std::u16string long_name(64, u'名');
    // 64 characters are refused and 63 are accepted, so 63 is the longest name remembered.
    h.RememberName(long_name.c_str(), 64);
    EXPECT_EQ(Names(h).back(), u"7");
    h.RememberName(long_name.c_str(), 63);
    EXPECT_EQ(Names(h).back(), long_name.substr(0, 63));
}

TEST(NESettingsTest, ItemsGoThroughATable) {
    CNEGlobalSetting g;
    CNEHistorySetting h;
    // max_undo_mem_size counts kilobytes: 64 gives an undo limit of 64 × 1024 bytes.
    g.max_undo_mem_size = 64;
    h.value_editor_width = 0;
    h.SetNamesText(u"甲,乙");
    CUniqueTextPropertyTable table;
    g.SaveToTable(nullptr, table, true);
    h.SaveToTable(nullptr, table, true);

    CNEGlobalSetting g2;
    CNEHistorySetting h2;
    g2.LoadFromTable(nullptr, table);
    h2.LoadFromTable(nullptr, table);
    EXPECT_EQ(g2.max_undo_mem_size, 64u);
    EXPECT_EQ(g2.GetUndoByteLimit(), 64 * 1024);
    EXPECT_EQ(h2.value_editor_width, 0);
    // value_editor_height was never changed and loads back as its default, 400.
    EXPECT_EQ(h2.value_editor_height, 400);
    EXPECT_EQ(Names(h2), (std::vector<std::u16string>{u"甲", u"乙"}));

    // A clone has the defaults, not the values.
    CEditingPropTable* clone = h.Clone();
    EXPECT_EQ(static_cast<CNEHistorySetting*>(clone)->value_editor_width, 600);
    EXPECT_TRUE(clone->IsKindOf(CNEHistorySetting::ClassName()));
    EXPECT_EQ(std::u16string(clone->GetGroupId()), u"history");
    clone->Destroy();
    CNEDocSetting d;
    EXPECT_EQ(std::u16string(d.GetGroupId()), u"ne_doc");
    EXPECT_TRUE(d.HasNoItems());
}

TEST(NESettingsTest, DefaultsColoursLayoutAndMeasures) {
    CNEDocSetting d;
    struct {
        int32_t index;
        uint32_t colour;
    } colours[] = {{0, 0xFFFFFF}, {2, 0xECECEC}, {14, 0x987C5C}, {18, 0x008080}, {19, 0xFF0000},
                   {25, 0x0000C0}, {26, 0x0000FF}, {29, 0xC0C0C0}, {30, 0x000000}, {36, 0x00FF00},
                   {42, 0x00FF00}, {43, 0x004000}, {53, 0x808080}, {58, 0x00C0FF}, {59, 0x987C5C},
                   {61, 0xFFFFFF}, {62, 0x0000FF}};
    for (auto c : colours) EXPECT_EQ(d.GetColour(c.index), c.colour) << c.index;
    EXPECT_EQ(d.GetLayoutNumber(NE_LAYOUT_SEPARATOR_GAP), 15);
    EXPECT_EQ(d.GetLayoutNumber(NE_LAYOUT_MAX_COLUMN_WIDTH), 768);
    for (int32_t i = 0; i < NE_SWITCH_COUNT; ++i) EXPECT_EQ(d.GetSwitch(i), i != NE_SWITCH_METHOD_SEPARATOR) << i;

    // With a character width of 10 and a height of 20, the line-number width is 5 × 10 + 4 = 54.
    CNEFixedMeasurer m(10, 20);
    d.MeasureFont(m);
    EXPECT_EQ(d.GetFontHeight(), 20);
    EXPECT_EQ(d.GetLineNumberWidth(), 54);  // five digits and 4 pixels
    EXPECT_EQ(d.GetLabelWidth(NE_LABEL_RETURN_TYPE), 60);
    EXPECT_EQ(d.GetLabelWidth(NE_LABEL_HIDDEN), 40);
}

TEST(NESettingsTest, ColumnWidthsAreStoredAsRatios) {
    CPrgDocData* doc = new CPrgDocData;
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* statement = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    CNEDocSetting d;
    CNEFixedMeasurer m(8, 20);
    d.MeasureFont(m);
    struct {
        int32_t width;
        uint32_t stored;
    } cases[] = {{0, 0}, {-5, 0}, {4, 0}, {5, 40959}, {100, 819187}, {5000, 96 * 65535}};
    for (auto c : cases) {
        // The initial-value column is kept in slot 1 and the attribute-value column in slot 0. A
        // statement has no slots, so its slot stays 0.
        d.StoreColumnWidth(cls, NE_CELL_INITIAL_VALUE, c.width);
        EXPECT_EQ(gGetNEColumnSlot(cls, 1), c.stored) << c.width;
    }
    EXPECT_EQ(d.GetStoredColumnWidth(cls, NE_CELL_INITIAL_VALUE), 768);
    d.StoreColumnWidth(cls, NE_CELL_ATTR_VALUE, 100);
    EXPECT_EQ(gGetNEColumnSlot(cls, 0), 819187u);
    EXPECT_EQ(d.GetStoredColumnWidth(cls, NE_CELL_ATTR_VALUE), 100);
    d.StoreColumnWidth(statement, NE_CELL_ATTR_VALUE, 100);
    EXPECT_EQ(gGetNEColumnSlot(statement, 0), 0u);

    // A font that measures nothing never divides by zero.
    CNEFixedMeasurer empty(0, 0);
    // A zero-width font gives a maximum character width of 1. Then 700 is capped at 255 × 65535
    // and reads back as 255.
    d.MeasureFont(empty);
    EXPECT_EQ(d.GetMaxCharWidth(), 1);
    d.StoreColumnWidth(cls, NE_CELL_ATTR_VALUE, 700);
    EXPECT_EQ(gGetNEColumnSlot(cls, 0), 255u * 65535u);
    EXPECT_EQ(d.GetStoredColumnWidth(cls, NE_CELL_ATTR_VALUE), 255);
    doc->Release();
}

}  // namespace
