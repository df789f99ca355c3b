/*
 * Checks how the editor lays a program document out as rows, fills each row's cells, colours
 * statement text and measures rows, columns and wrapped lines. Most tests build NETestDoc, change
 * an element, then call LayoutRows(true) so the rows follow the change, and then read rows by
 * number with GetRowInfo or walk them with NextRow. Metrics tests first pass a fixed measurer to
 * CNEDocSetting::MeasureFont, so widths, heights and indents can be checked as exact pixel
 * numbers. Positions taken from rows are mapped back to rows after folding has changed the layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "editor/core/nesettings.h"
#include "editor/core/rowlayout.h"
#include "progdoc/vocabulary.h"
#include "testdoc.h"

namespace {

// Collects every row's kind in order; it starts at row 0 and steps with NextRow until that fails,
// so an empty layout gives an empty list.
std::vector<int32_t> RowKinds(const CNEPrgDocData& doc) {
    std::vector<int32_t> kinds;
    RowInfo info;
    for (bool ok = doc.GetRowInfo(0, info); ok; ok = doc.NextRow(info)) kinds.push_back(info.row_kind);
    return kinds;
}

std::u16string CellText(const RowCell& cell) {
    // A cell with a caption index shows that label's text; a negative index means the cell carries
    // its own text.
    return cell.caption >= 0 ? std::u16string(gGetNELabel(cell.caption).text) : cell.text;
}

// Remark lines: read one, split them all, replace one (typing drops the
// lines emptied at the end, find and replace keeps them).
TEST(RowLayoutTest, RemarkLinesAreReadAndReplaced) {
    // Lines split at both CRLF and LF; a line past the end reads as empty, and empty text has no
    // lines at all.
    EXPECT_EQ(gGetTextLine(u"一\r\n二\n三", 1), u"二");
    EXPECT_EQ(gGetTextLine(u"一", 3), u"");
    EXPECT_EQ(gSplitTextLines(u"一\r\n\n三"), (std::vector<std::u16string>{u"一", u"", u"三"}));
    EXPECT_TRUE(gSplitTextLines(u"").empty());
    const struct {
        const char16_t* text;
        int64_t line;
        const char16_t* with;
        const char16_t* typed;     // drop_empty_tail
        const char16_t* replaced;  // kept
    } cases[] = {
        {u"一\n二", 1, u"乙", u"一\r\n乙", u"一\r\n乙"},
        {u"一", 2, u"丙", u"一\r\n\r\n丙", u"一\r\n\r\n丙"},
        {u"一\r\n二", 1, u"", u"一", u"一\r\n"},
        {u"", 0, u"", u"", u""},
        {u"一\n\n", 0, u"甲", u"甲", u"甲\r\n\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gReplaceTextLine(c.text, c.line, c.with, true), c.typed);
        EXPECT_EQ(gReplaceTextLine(c.text, c.line, c.with, false), c.replaced);
    }
}

TEST(RowLayoutTest, EveryElementOwnsItsRows) {
    NETestDoc t;
    // Seventeen rows in document order, each element owning a run of consecutive rows; kinds 0 to
    // 7 are header rows.
    EXPECT_EQ(RowKinds(*t.doc), (std::vector<int32_t>{0, 9, 1, 10, 2, 11, 11, 4, 13, 5, 14, 8, 8, 8, 6, 15, 18}));
    EXPECT_EQ(t.doc->GetRowCount(), 17);

    RowInfo info;
    // Row 12 is the middle of the method's three return rows, so its line is 1.
    ASSERT_TRUE(t.doc->GetRowInfo(12, info));
    EXPECT_EQ(info.element, t.method);
    EXPECT_EQ(info.row_kind, NE_ROW_RETURN);
    EXPECT_EQ(info.line, 1);
    EXPECT_EQ(info.entry_rows, 3);
    ASSERT_TRUE(t.doc->GetRowInfo(6, info));
    // Row 6 is the second constant, index 1 within its table.
    EXPECT_EQ(info.element, t.constant2);
    EXPECT_EQ(info.index, 1);
    // A row past the end, or before the start, has no element.
    EXPECT_FALSE(t.doc->GetRowInfo(17, info));
    EXPECT_EQ(info.element, nullptr);
    EXPECT_FALSE(t.doc->GetRowInfo(-1, info));

    // Rows 4 and 9 are the constant and method headers, so those entries start at 5 and 10.
    EXPECT_EQ(gGetFirstEntryRow(t.constant1), 5);
    EXPECT_EQ(gGetFirstEntryRow(t.constant2), 6);
    EXPECT_EQ(gGetFirstEntryRow(t.method), 10);
    EXPECT_EQ(gGetFirstEntryRow(t.statement), 16);
    // The element shown after the method's parameter is the statement in its body, and nothing
    // follows that last statement.
    EXPECT_EQ(gFindNextShownElement(t.parameter, 0), t.statement);
    EXPECT_EQ(gFindNextShownElement(t.constant2, 1), t.variable);
    EXPECT_EQ(gFindNextShownElement(t.statement, 0), nullptr);
}

TEST(RowLayoutTest, ConstantAfterVariableOpensItsOwnTable) {
    NETestDoc t;
    // Index 3 puts the constant after the variable, so it cannot join the first constant table and
    // opens its own, kinds 2 and 11 again after the variable's rows.
    CPrgElement* constant = t.cls->GetChildGroup(1)->InsertNewElement(PRG_CONSTANT, 3);
    constant->SetText(u"常丙");
    t.doc->LayoutRows(true);
    EXPECT_EQ(RowKinds(*t.doc),
              (std::vector<int32_t>{0, 9, 1, 10, 2, 11, 11, 4, 13, 2, 11, 5, 14, 8, 8, 8, 6, 15, 18}));
}

TEST(RowLayoutTest, FoldedClassAndPositions) {
    NETestDoc t;
    ElementPosition position;
    // Row 16, cell 0, character 2 is recorded by element id, so the place survives a later
    // relayout.
    t.doc->RowToElementPosition(16, 0, 2, position);
    EXPECT_EQ(position.element_id, int64_t(t.statement->GetId()));
    EXPECT_EQ(position.row_kind, NE_ROW_STATEMENT);
    ElementPosition in_return;
    t.doc->RowToElementPosition(13, 3, 1, in_return);
    EXPECT_EQ(in_return.line, 2);

    t.cls->SetViewFlags(PRG_VIEW_FOLDED);
    t.doc->LayoutRows(true);
    // Folding the class hides all its member rows, leaving only the package and class rows.
    EXPECT_EQ(RowKinds(*t.doc), (std::vector<int32_t>{0, 9, 1, 10}));
    int64_t row = -1;
    int cell = -1;
    int64_t character = -1;
    // The hidden statement's position lands on the folded class's entry row, at cell 0 and
    // character 0.
    ASSERT_TRUE(t.doc->ElementPositionToRow(position, &row, &cell, &character));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(character, 0);

    t.cls->SetViewFlags(0);
    t.doc->LayoutRows(true);
    ASSERT_TRUE(t.doc->ElementPositionToRow(position, &row, &cell, &character));
    EXPECT_EQ(row, 16);
    EXPECT_EQ(character, 2);
    ASSERT_TRUE(t.doc->ElementPositionToRow(in_return, &row, &cell, &character));
    EXPECT_EQ(row, 13);
    EXPECT_EQ(cell, 3);

    ElementPosition last;
    // An id of -1 lands on the last row, and cell 4 comes back as 0 because that statement row has
    // a single cell.
    last.element_id = -1;
    last.cell = 4;
    ASSERT_TRUE(t.doc->ElementPositionToRow(last, &row, &cell, &character));
    EXPECT_EQ(row, 16);
    EXPECT_EQ(cell, 0);
    ElementPosition unknown;
    unknown.element_id = 9999;
    EXPECT_FALSE(t.doc->ElementPositionToRow(unknown, &row, &cell, &character));
    // A row past the end yields id 0.
    t.doc->RowToElementPosition(17, 1, 1, unknown);
    EXPECT_EQ(unknown.element_id, 0);
}

TEST(RowLayoutTest, EntryRowsFollowRemarkAndAttributes) {
    NETestDoc t;
    // Three remark lines against five attributes: the entry takes the larger count, five lines on
    // rows 8 to 12.
    t.variable->SetCommentText(u"一\n二\n三");
    for (int i = 0; i < 5; ++i) {
        PRG_ELEMENT_ATTR* a = t.variable->InsertAttribute(-1);
        t.variable->SetAttributeName(a, (u"@属性" + std::u16string(1, char16_t(u'甲' + i))).c_str());
        t.variable->SetAttributeValue(a, u"1");
    }
    t.doc->LayoutRows(true);
    EXPECT_EQ(gGetEntryLineCount(t.variable), 5);
    EXPECT_EQ(RowKinds(*t.doc),
              (std::vector<int32_t>{0, 9, 1, 10, 2, 11, 11, 4, 13, 13, 13, 13, 13, 5, 14, 8, 8, 8, 6, 15, 18}));

    RowCell cells[kNEMaxRowCells];
    RowInfo info;
    ASSERT_TRUE(t.doc->GetRowInfo(12, info));  // the entry's last line
    // One attribute is shown per line, so this last line's attribute cell holds the fifth
    // attribute.
    int n = gBuildRowCells(info, cells, false, -1, nullptr);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(CellText(cells[0]), u"");        // the name only on line 0
    EXPECT_EQ(CellText(cells[6]), u"@属性" + std::u16string(1, char16_t(u'甲' + 4)));
    EXPECT_EQ(CellText(cells[8]), u"");        // the remark has three lines

    t.variable->SetViewFlags(PRG_VIEW_ATTRS_COLLAPSED);
    t.doc->LayoutRows(true);
    EXPECT_EQ(gGetEntryLineCount(t.variable), 3);
    ASSERT_TRUE(t.doc->GetRowInfo(8, info));
    EXPECT_EQ(info.entry_rows, 3);
    gBuildRowCells(info, cells, false, -1, nullptr);
    EXPECT_EQ(cells[6].caption, NE_LABEL_HIDDEN);
    EXPECT_EQ(cells[6].style, 60);
    EXPECT_EQ(CellText(cells[7]), u"");
    EXPECT_EQ(CellText(cells[8]), u"一");
    ASSERT_TRUE(t.doc->GetRowInfo(9, info));
    gBuildRowCells(info, cells, false, -1, nullptr);
    EXPECT_EQ(CellText(cells[6]), u"");
    EXPECT_EQ(CellText(cells[8]), u"二");
}

TEST(RowLayoutTest, CellsShowCaptionsValuesAndStyles) {
    NETestDoc t;
    t.constant1->SetDeclFlags(PRG_DECL_PUBLIC);
    t.method->SetSubkind(1);
    RowCell cells[kNEMaxRowCells];
    RowInfo info;

    struct Case {
        int64_t row;
        std::vector<std::u16string> texts;
        std::vector<int32_t> styles;
    } cases[] = {
        {0, {u"包名", u"属性名", u"属性值", u"备注"}, {36, 36, 36, 36}},
        {4, {u"常量名", u"类型", u"初始值", u"公开", u"属性名", u"属性值", u"备注"}, {38, 38, 38, 38, 38, 38, 38}},
        {5, {u"常甲", u"整数", u"1", u"真", u"", u"", u""}, {30, 33, 52, 50, 30, 30, 53}},
        {6, {u"常乙", u"文本", u"\"乙\"", u"假", u"", u"", u""}, {30, 33, 51, 50, 30, 30, 53}},
        {10, {u"计算", u"假", u"定义事件", u"假", u"", u"", u""}, {34, 50, 32, 50, 30, 30, 53}},
        {11, {u"返回值类型:", u"整数", u"返回值备注:", u"第一行"}, {43, 33, 43, 53}},
        {13, {u"", u"", u"", u"第三行"}, {30, 30, 30, 53}},
        {3, {u"甲", u"", u"假", u"", u"", u""}, {33, 33, 50, 30, 30, 53}},
    };
    // Each listed row is rebuilt and compared cell by cell; the class entry on row 3 has six
    // cells, a constant row seven, a return row four.
    for (const Case& c : cases) {
        ASSERT_TRUE(t.doc->GetRowInfo(c.row, info));
        int n = gBuildRowCells(info, cells, false, -1, nullptr);
        ASSERT_EQ(size_t(n), c.texts.size()) << c.row;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(CellText(cells[i]), c.texts[size_t(i)]) << c.row << "/" << i;
            EXPECT_EQ(cells[i].style, c.styles[size_t(i)]) << c.row << "/" << i;
        }
    }
    // A filter fills one cell only.
    ASSERT_TRUE(t.doc->GetRowInfo(5, info));
    // Filter 1 builds only cell 1's text; cell 0 stays empty but keeps its cell kind.
    gBuildRowCells(info, cells, false, 1, nullptr);
    EXPECT_EQ(CellText(cells[0]), u"");
    EXPECT_EQ(CellText(cells[1]), u"整数");
    EXPECT_EQ(cells[0].cell_kind, NE_CELL_NAME);

    // Names: an empty or commented one, and a vocabulary word.
    t.constant1->SetText(u"//旧");
    t.constant2->SetText(u"整数");
    ASSERT_TRUE(t.doc->GetRowInfo(5, info));
    gBuildRowCells(info, cells, false, 0, nullptr);
    EXPECT_EQ(cells[0].style, 53);
    ASSERT_TRUE(t.doc->GetRowInfo(6, info));
    gBuildRowCells(info, cells, false, 0, nullptr);
    EXPECT_EQ(cells[0].style, 32);

    int32_t cell_kind = -1;
    // Row 5 has seven cells, 0 to 6, the last a remark; cell 7 and row 17 are out of range.
    EXPECT_TRUE(t.doc->GetCellAt(5, 6, &info, &cell_kind));
    EXPECT_EQ(cell_kind, NE_CELL_REMARK);
    EXPECT_FALSE(t.doc->GetCellAt(5, 7, &info, &cell_kind));
    EXPECT_FALSE(t.doc->GetCellAt(17, 0, &info, &cell_kind));

    int32_t row_kind = -1;
    int index = -1;
    int64_t offset = -1;
    // The return remark sits on the return row, cell 3, one row after the method's first entry
    // row.
    ASSERT_TRUE(gGetCellIndexOfKind(t.method, NE_CELL_RETURN_REMARK, &row_kind, &index, &offset));
    EXPECT_EQ(row_kind, NE_ROW_RETURN);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(offset, 1);
    ASSERT_TRUE(gGetCellIndexOfKind(t.variable, NE_CELL_INITIAL_VALUE, &row_kind, &index, &offset));
    EXPECT_EQ(row_kind, NE_ROW_MEMBER_VARIABLE);
    EXPECT_EQ(index, 5);
    // A method has no base-class cell; the offset argument is left out here.
    EXPECT_FALSE(gGetCellIndexOfKind(t.method, NE_CELL_BASE_CLASS, &row_kind, &index));

    // Caption styles by header kind; the two constant tables share 38.
    t.method->GetChildGroup(1)->InsertNewElement(PRG_CONSTANT, -1)->SetText(u"局常");
    t.method->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1)->SetText(u"局变");
    t.doc->LayoutRows(true);
    const int32_t caption_styles[8] = {36, 37, 38, 38, 39, 40, 41, 42};
    std::set<int32_t> seen;
    for (bool ok = t.doc->GetRowInfo(0, info); ok; ok = t.doc->NextRow(info)) {
        // Only header rows, kinds 0 to 7, are checked.
        if (info.row_kind > NE_ROW_LOCAL_VARIABLE_HEADER) continue;
        seen.insert(info.row_kind);
        const int n = gBuildRowCells(info, cells, false, -1, nullptr);
        for (int i = 0; i < n; ++i) EXPECT_EQ(cells[i].style, caption_styles[info.row_kind]) << info.row_kind;
    }
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(RowLayoutTest, StatementLinesAreColoured) {
    // The builtin name is given as text, length and hash; "数目" is coloured as a name only when
    // this list is passed.
    std::vector<BUILTIN_NAME> names = {{u"数目", 2, gPrgTextHash(u"数目", 2)}};
    struct Case {
        std::u16string text;
        bool with_names;
        std::vector<NE_TEXT_RUN> runs;
    } cases[] = {
        {u"数目 = 12", true, {{0, 2, 32}, {3, 1, 49}, {5, 2, 52}}},
        {u"如果 (真) // 注释 两", false, {{0, 2, 32}, {3, 1, 55}, {4, 1, 50}, {5, 1, 55}, {7, 2, 53}, {10, 2, 53}, {13, 1, 53}}},
        {u"a.b(\"x\\\"y\", 'c')", false, {{0, 1, 30}, {1, 1, 47}, {2, 1, 34}, {3, 1, 55}, {4, 6, 51}, {10, 1, 48}, {12, 3, 52}, {15, 1, 55}}},
        {u"@raw line", false, {{0, 9, 54}}},
        {u"@名 [1]", true, {{0, 1, 49}, {1, 1, 35}, {3, 1, 56}, {4, 1, 52}, {5, 1, 56}}},
        {u"整数 x ; {}", false, {{0, 2, 33}, {3, 1, 30}, {5, 1, 30}, {7, 1, 57}, {8, 1, 57}}},
    };
    // Blanks get no run; a string keeps its escaped quote inside one six-unit run, an "@" raw line
    // is one run, and each word of a trailing comment gets its own run.
    for (const Case& c : cases) {
        std::vector<NE_TEXT_RUN> runs;
        gColouriseLineText(c.text.c_str(), int64_t(c.text.size()), c.with_names ? &names : nullptr, runs);
        ASSERT_EQ(runs.size(), c.runs.size()) << std::string(c.text.begin(), c.text.end());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].start, c.runs[i].start) << i;
            EXPECT_EQ(runs[i].length, c.runs[i].length) << i;
            EXPECT_EQ(runs[i].style, c.runs[i].style) << i;
        }
    }
}

TEST(RowLayoutTest, ColumnWidthsOfATable) {
    NETestDoc t;
    CNEDocSetting settings;
    CNEFixedMeasurer m(10, 20);
    settings.MeasureFont(m);
    RowInfo info;
    NE_COLUMN_WIDTHS widths;

    // Row 6 belongs to the table keyed by its first constant, so widths.key is constant1.
    ASSERT_TRUE(t.doc->GetRowInfo(6, info));  // the second constant
    ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
    EXPECT_EQ(widths.key, t.constant1);
    EXPECT_EQ(widths.widths[NE_CELL_NAME], 50);           // "常量名" + 20
    EXPECT_EQ(widths.widths[NE_CELL_INITIAL_VALUE], 56);  // "\"乙\"" + 26
    EXPECT_EQ(widths.widths[NE_CELL_TYPE], 20);

    // A stored width wins over the texts; the same table is not measured again.
    settings.StoreColumnWidth(t.constant1, NE_CELL_INITIAL_VALUE, 200);
    ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
    EXPECT_EQ(widths.widths[NE_CELL_INITIAL_VALUE], 56);
    // Clearing the key forces a recompute, and the stored 200 then takes over from the measured
    // texts.
    widths.key = nullptr;
    ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
    EXPECT_EQ(widths.widths[NE_CELL_INITIAL_VALUE], 200);

    // A parameter row shares its method's table; the return rows line up.
    t.parameter->SetText(u"很长的参数名称文本");
    // The nine-unit parameter name widens the method table's shared name column to 90, and the
    // return type label column matches it.
    ASSERT_TRUE(t.doc->GetRowInfo(15, info));
    ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
    EXPECT_EQ(widths.key, t.method);
    EXPECT_EQ(widths.widths[NE_CELL_NAME], 90);
    EXPECT_EQ(widths.widths[NE_CELL_RETURN_TYPE_LABEL], 90);
    EXPECT_EQ(widths.widths[NE_CELL_RETURN_REMARK_LABEL],
              widths.widths[NE_CELL_ATTR_NAME] + widths.widths[NE_CELL_ATTR_VALUE] + 9);
    EXPECT_EQ(widths.widths[NE_CELL_CATEGORY], 60);
    EXPECT_EQ(widths.widths[NE_CELL_REMARK], 30);

    ASSERT_TRUE(t.doc->GetRowInfo(16, info));
    // A statement row belongs to no table, so there are no widths.
    EXPECT_FALSE(gComputeColumnWidths(m, settings, info, widths));
}

}  // namespace

#include "editor/core/rowmetrics.h"

namespace {

TEST(RowMetricsTest, SpaceAboveIndentAndHeights) {
    NETestDoc t;
    CNEDocSetting settings;
    CNEFixedMeasurer m(10, 20);
    settings.MeasureFont(m);
    // Separators: after the package and the class (switches on), none next
    // to methods (switch off by default).
    EXPECT_EQ(gGetSeparatorStyle(settings, t.cls, 1), 24);
    // With a separator the space above is 30, twice the 15 without one.
    EXPECT_EQ(gGetSpaceAbove(settings, t.cls, 1), 30);
    EXPECT_EQ(gGetSpaceAbove(settings, t.constant1, 0), 15);
    EXPECT_EQ(gGetSpaceAbove(settings, t.method, 3), 15);
    settings.SetSwitch(NE_SWITCH_METHOD_SEPARATOR, true);
    EXPECT_EQ(gGetSeparatorStyle(settings, t.method, 3), 29);
    EXPECT_EQ(gGetSpaceAbove(settings, t.method, 3), 30);
    // Parameters get no space above, statements 6.
    EXPECT_EQ(gGetSpaceAbove(settings, t.parameter, 0), 0);
    EXPECT_EQ(gGetSpaceAbove(settings, t.statement, 0), 6);

    // Text starts 48 past the line-number band; a member is indented 18 more, a statement 36 plus
    // 30.
    const int32_t left = settings.GetLineNumberWidth() + 48;
    EXPECT_EQ(gGetTextAreaLeft(settings, t.doc), left);
    EXPECT_EQ(gGetElementIndent(settings, t.cls), left);
    EXPECT_EQ(gGetElementIndent(settings, t.variable), left + 18);
    EXPECT_EQ(gGetElementIndent(settings, t.statement), left + 36 + 30);

    RowInfo info;
    ASSERT_TRUE(t.doc->GetRowInfo(2, info));  // the class header
    // A header row is its space above, the font height and 8; the class entry's last line is 20 +
    // 8 + 1 and a return row 28, neither with space above.
    EXPECT_EQ(gGetRowHeight(settings, info), 30 + 20 + 8);
    ASSERT_TRUE(t.doc->GetRowInfo(3, info));  // the class entry: its last line
    EXPECT_EQ(gGetRowHeight(settings, info), 20 + 8 + 1);
    ASSERT_TRUE(t.doc->GetRowInfo(11, info));  // a return row
    EXPECT_EQ(gGetRowHeight(settings, info), 28);
    ASSERT_TRUE(t.doc->GetRowInfo(16, info));  // the statement
    EXPECT_EQ(gGetRowHeight(settings, info), 6 + 20);
}

}  // namespace

namespace {

TEST(RowLayoutTest, ArgumentRowsComeBeforeTheBody) {
    NETestDoc t;
    // Parsing returns 0 on success and gives the statement two arguments, the second the sum 1 +
    // 2; group 1 holds the statement's body.
    ASSERT_EQ(t.statement->ParseStatementText(u"数目 = 1 + 2"), 0);
    CPrgElement* inner = t.statement->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    inner->SetText(u"返回");
    t.doc->LayoutRows(true);
    // Folded arguments: the statement, then its body.
    EXPECT_EQ(t.doc->GetRowCount(), 18);
    RowInfo info;
    ASSERT_TRUE(t.doc->GetRowInfo(17, info));
    EXPECT_EQ(info.element, inner);

    t.statement->SetViewFlags(0);  // arguments shown
    t.doc->LayoutRows(true);
    std::vector<const CPrgElement*> elements;
    for (bool ok = t.doc->GetRowInfo(16, info); ok; ok = t.doc->NextRow(info)) elements.push_back(info.element);
    CPrgElementGroup* args = t.statement->GetChildGroup(0);
    ASSERT_EQ(args->GetCount(), 2);
    CPrgElement* sum = args->GetElementAt(1);
    std::vector<const CPrgElement*> expected = {t.statement, args->GetElementAt(0), sum, inner};
    // The sum's own operands stay folded: statements start folded.
    EXPECT_EQ(elements, expected);
    EXPECT_EQ(gFindNextShownElement(sum, 1), inner);
    // A position inside the folded sum lands on the sum.
    ElementPosition p;
    // Rows 16, 17 and 18 are the statement, its first argument and the sum, so an operand hidden
    // in the folded sum maps to row 18.
    p.element_id = int64_t(sum->GetChildGroup(0)->GetElementAt(0)->GetId());
    p.row_kind = NE_ROW_STATEMENT;
    int64_t row = 0;
    int cell = 0;
    int64_t character = 0;
    ASSERT_TRUE(t.doc->ElementPositionToRow(p, &row, &cell, &character));
    EXPECT_EQ(row, 18);
}

// A parsed statement's row shows its whole line, coloured name by name
// inside its arguments too; an argument's row shows its own part. A comment
// line shows the text its comment field holds.
TEST(RowLayoutTest, ParsedLinesAndCommentLinesShowTheirText) {
    NETestDoc t;
    ASSERT_EQ(t.statement->ParseStatementText(u"数目 = 计算(1, 数目) // 注"), 0);
    t.statement->SetViewFlags(0);
    CPrgElement* fresh = t.doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    // A comment element keeps its line in its comment field; true means the text was accepted.
    ASSERT_TRUE(fresh->SetCommentLineText(u"@import x.Y;"));
    t.doc->LayoutRows(true);
    const std::vector<BUILTIN_NAME> names = {{u"数目", 2, gPrgTextHash(u"数目", 2)}};
    const CPrgElement* call = t.statement->GetChildGroup(0)->GetElementAt(1);
    int seen = 0;
    RowInfo info;
    RowCell cells[kNEMaxRowCells];
    for (bool ok = t.doc->GetRowInfo(0, info); ok; ok = t.doc->NextRow(info)) {
        if (info.element == t.statement) {
            ++seen;
            ASSERT_GT(gBuildRowCells(info, cells, true, -1, &names), 0);
            EXPECT_EQ(cells[0].text, u"数目 = 计算(1, 数目) // 注");
            bool inner_name = false;
            // Unit 11 is "数目" inside the call's arguments, coloured with the same name style as at
            // the start of the line.
            for (const NE_TEXT_RUN& run : cells[0].runs) inner_name |= run.start == 11 && run.length == 2 && run.style == 32;
            EXPECT_TRUE(inner_name);
        } else if (info.element == call) {
            ++seen;
            ASSERT_GT(gBuildRowCells(info, cells, false, -1, nullptr), 0);
            EXPECT_EQ(cells[0].text, u"计算(1, 数目)");
        } else if (info.element == fresh) {
            ++seen;
            EXPECT_EQ(info.row_kind, NE_ROW_COMMENT);
            ASSERT_GT(gBuildRowCells(info, cells, false, -1, nullptr), 0);
            EXPECT_EQ(cells[0].text, u"@import x.Y;");
        }
    }
    // Each of the three elements is met on exactly one row.
    EXPECT_EQ(seen, 3);
}

}  // namespace

namespace {

TEST(RowMetricsTest, CellEdgesAndCharacters) {
    NETestDoc t;
    CNEDocSetting settings;
    CNEFixedMeasurer m(10, 20);
    settings.MeasureFont(m);
    RowInfo info;
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    ASSERT_TRUE(t.doc->GetRowInfo(5, info));  // the first constant: 7 cells
    // Row 5's seven cells start at 100; each cell adds 8 to its column width, and the next cell
    // starts one pixel after.
    ASSERT_EQ(gGetCellEdges(m, settings, info, 100, 900, widths, lefts, rights), 7);
    EXPECT_EQ(lefts[0], 100);
    EXPECT_EQ(rights[0], 100 + 8 + 50);   // name column: "常量名" + 20
    EXPECT_EQ(lefts[1], rights[0] + 1);
    EXPECT_EQ(rights[2] - lefts[2], 8 + 56 + 2);  // the initial value column can be resized
    // Table cell text starts 4 in; a statement row's single cell spans to the right edge with no
    // inset.
    EXPECT_EQ(gGetCellTextLeft(settings, info, lefts[0]), 104);
    ASSERT_TRUE(t.doc->GetRowInfo(16, info));  // the statement
    ASSERT_EQ(gGetCellEdges(m, settings, info, 120, 900, widths, lefts, rights), 1);
    EXPECT_EQ(rights[0], 900);
    EXPECT_EQ(gGetCellTextLeft(settings, info, 120), 120);

    struct {
        int32_t x;
        int64_t character;
    } cases[] = {{-3, 0}, {0, 0}, {4, 0}, {5, 1}, {14, 1}, {16, 2}, {29, 3}, {500, 3}};
    // With 10 pixels a unit, x picks the nearest boundary: 4 rounds to 0, 5 to 1, and anything
    // past the end gives 3.
    for (auto c : cases) EXPECT_EQ(gGetCharacterAt(m, u"abc", 3, c.x), c.character) << c.x;
    // A long text (measured character by character) gives the same places,
    // and never one between the halves of a pair.
    std::u16string long_text(5000, u'a');
    long_text[2000] = 0xD83D;
    long_text[2001] = 0xDE00;
    for (int32_t x : {-3, 0, 4, 5, 14, 16, 29, 10 * 1999 + 6, 10 * 2000 + 4, 10 * 2000 + 6, 10 * 2001 + 4,
                      10 * 4999 + 4, 10 * 4999 + 6, 10 * 5000 + 40}) {
        const int64_t at = gGetCharacterAt(m, long_text.c_str(), int64_t(long_text.size()), x);
        // The nearest boundary of x in 10-pixel units, except that 2001, between the pair's
        // halves, becomes 2000.
        const int64_t nearest = std::clamp<int64_t>((int64_t(x) + 5) / 10, 0, 5000);
        EXPECT_EQ(at, nearest == 2001 ? 2000 : nearest) << x;
    }
}

}  // namespace

namespace {

// Where long comment and statement lines wrap (8 pixels a unit here): after
// the last blank that fits, else after the last unit that fits; never inside
// a surrogate pair; one unit a line at least.
TEST(RowMetricsTest, TextLinesWrapAtTheWidth) {
    CNEFixedMeasurer measurer(8, 16);
    const std::u16string pair = u"\U00020000";  // two units, one character
    struct Case {
        const char* name;
        std::u16string text;
        int32_t width;
        std::vector<int64_t> ends;
    } cases[] = {
        {"fits", u"abcd", 32, {4}},
        {"empty", u"", 32, {0}},
        {"at a blank", u"ab cd ef", 48, {6, 8}},
        {"no blank", u"abcdefghij", 32, {4, 8, 10}},
        {"narrower than a unit", u"abc", 4, {1, 2, 3}},
        {"a pair stays whole", u"abc" + pair + u"de", 32, {3, 7}},
    };
    // At 6 units wide "ab cd " ends the first line after its blank; at 4 units the pair would
    // straddle unit 4, so the line ends at 3 and the pair plus "de" fill the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gWrapNETextLine(measurer, c.text.c_str(), int64_t(c.text.size()), c.width), c.ends);
    }
    // The wrapped line of a character: a line's end belongs to the next one.
    const std::vector<int64_t> ends = {6, 8};
    // An offset equal to a line's end belongs to the next line; the text end 8 stays on the last
    // line.
    EXPECT_EQ(gGetNEWrappedLineOf(ends, 0), 0);
    EXPECT_EQ(gGetNEWrappedLineOf(ends, 5), 0);
    EXPECT_EQ(gGetNEWrappedLineOf(ends, 6), 1);
    EXPECT_EQ(gGetNEWrappedLineOf(ends, 8), 1);
    // Never narrower than 300 pixels.
    NE_TEXT_WRAP wrap{&measurer, 200};
    // 200 less 50 less 8 is below the minimum, so the minimum applies; 800 gives 742.
    EXPECT_EQ(gGetNEWrapWidth(wrap, 50), kNEMinWrapWidth);
    wrap.client_width = 800;
    EXPECT_EQ(gGetNEWrapWidth(wrap, 50), 800 - 50 - 8);
}

// A text row is as tall as its wrapped lines, 3 pixels apart.
TEST(RowMetricsTest, AWrappedTextRowIsAsTallAsItsLines) {
    NETestDoc t;
    CNEDocSetting settings;
    CNEFixedMeasurer measurer(8, 16);
    t.statement->SetText(std::u16string(100, u'a').c_str());
    t.doc->LayoutRows(true);
    RowInfo info;
    ASSERT_TRUE(t.doc->GetRowInfo(t.statement->GetFirstRow(), info));
    const NE_TEXT_WRAP wrap{&measurer, 500};
    const int32_t one = gGetRowHeight(settings, info);
    // 100 units of 8 pixels are 800 pixels, which wrap into three lines here, so two extra lines
    // of font height plus gap are added.
    const std::vector<int64_t> ends = gWrapNERow(settings, info, &wrap);
    ASSERT_EQ(ends.size(), 3u);  // 800 pixels in lines of about 360
    EXPECT_EQ(gGetRowHeight(settings, info, &wrap), one + 2 * (settings.GetFontHeight() + kNEWrappedLineGap));
    // Table rows do not wrap.
    ASSERT_TRUE(t.doc->GetRowInfo(gGetFirstEntryRow(t.variable), info));
    EXPECT_EQ(gGetRowHeight(settings, info, &wrap), gGetRowHeight(settings, info));
}

}  // namespace

namespace {

// The line-number band holds the document's largest number whole: five
// digits at least, six once a document numbers its 100,000th element (the
// band sized for "99999" cut "100000" to "10…"). Every row of the document
// moves right with it.
TEST(RowMetricsTest, TheLineNumberBandHoldsTheDocumentsLargestNumber) {
    CNEDocSetting settings;
    CNEFixedMeasurer m(10, 20);
    settings.MeasureFont(m);
    const struct {
        int64_t comments;  // after the package (1) and the class (2)
        int64_t largest;
        int32_t band;
    } cases[] = {{10, 12, 54}, {99997, 99999, 54}, {99998, 100000, 64}, {100500, 100502, 64}};
    // The largest serial number is the comment count plus 2; the band is 10 pixels a digit plus 4,
    // so 54 for five digits and 64 for six.
    for (const auto& c : cases) {
        CPrgDocData* doc = new CPrgDocData;
        CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        ASSERT_NE(members, nullptr);
        for (int64_t i = 0; i < c.comments; ++i) members->InsertNewElement(PRG_COMMENT, i);
        // NumberRows gives each element its serial number, and the band is sized from the largest.
        doc->NumberRows();
        const CPrgElement* last = members->GetElementAt(c.comments - 1);
        ASSERT_EQ(last->GetSerialNumber(), c.largest);
        const std::string digits = std::to_string(c.largest);
        const std::u16string number(digits.begin(), digits.end());
        // The band (the text area's left less the gap) shows the number
        // right-aligned in its width less 2 pixels.
        const int32_t band = gGetElementIndent(settings, cls) - 48;
        EXPECT_GE(band - 2, m.MeasureText(number.c_str(), int64_t(number.size()))) << c.largest;
        EXPECT_EQ(band, c.band) << c.largest;
        EXPECT_EQ(gGetElementIndent(settings, last), band + 48 + 18) << c.largest;
        doc->Release();
    }
}

// A measurer of 10 pixels a unit that counts the units it measures.
class CountingMeasurer final : public INETextMeasurer {
public:
    int32_t MeasureText(const char16_t*, int64_t length) override {
        // Non-positive lengths count and measure as 0.
        units += length > 0 ? length : 0;
        return length > 0 ? int32_t(length * 10) : 0;
    }
    int32_t GetFontHeight() override { return 20; }
    int32_t GetMaxCharWidth() override { return 10; }
    void MeasureCharacterRights(const char16_t*, int64_t length, int64_t* rights) override {
        units += length;
        for (int64_t i = 0; i < length; ++i) rights[i] = (i + 1) * 10;
    }
    int64_t units = 0;
};

// A table's columns are asked for at every paint and caret move: a long
// cell text (a remark, an initial value) is measured once until it changes,
// and its column is as wide as before.
TEST(RowLayoutTest, ALongCellTextIsMeasuredOnceUntilItChanges) {
    constexpr int64_t kLength = 20000;
    const std::u16string many(size_t(kLength), u'甲');
    struct Case {
        const char* name;
        int which;  // 0: the method's remark, 1: a remark of lines, 2: a constant's initial value
        int32_t cell_kind;
        int32_t width;  // the column for the long text (10 pixels a unit)
    };
    const Case cases[] = {
        {"a method's remark", 0, NE_CELL_REMARK, int32_t(kLength * 10)},
        {"a remark of lines, the last one long", 1, NE_CELL_REMARK, int32_t(kLength * 10)},
        {"a constant's initial value (the column capped)", 2, NE_CELL_INITIAL_VALUE, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NETestDoc t;
        CNEDocSetting settings;
        CountingMeasurer m;
        settings.MeasureFont(m);
        CPrgElement* element = c.which == 2 ? t.constant1 : t.method;
        auto set = [&](const std::u16string& text) {
            if (c.which == 0) t.method->SetCommentText(text.c_str());
            else if (c.which == 1) t.method->SetCommentText((u"一\r\n二\r\n" + text).c_str());
            else t.constant1->SetValueText(text.c_str());
        };
        set(many);
        t.doc->LayoutRows(true);
        RowInfo info;
        bool found = false;
        // Takes the element's first row whose kind is NE_ROW_PACKAGE or above, passing over the
        // header row before it.
        for (bool ok = t.doc->GetRowInfo(0, info); ok && !found; ok = t.doc->NextRow(info))
            found = info.element == element && info.row_kind >= NE_ROW_PACKAGE;
        ASSERT_TRUE(found);
        NE_COLUMN_WIDTHS widths;
        // The first ask measures the long text once: at least its 20000 units, plus fewer than
        // 1000 for the short texts.
        m.units = 0;
        ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
        EXPECT_EQ(widths.widths[c.cell_kind], c.width);
        EXPECT_GE(m.units, kLength);
        EXPECT_LT(m.units, kLength + 1000);
        // Asked again (another paint, a caret move): the short texts only.
        for (int ask = 0; ask < 5; ++ask) {
            m.units = 0;
            // Clearing the key forces a recompute; the long text's width is reused, so fewer than
            // 1000 units are measured.
            widths.key = nullptr;
            ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
            EXPECT_EQ(widths.widths[c.cell_kind], c.width);
            EXPECT_LT(m.units, 1000) << ask;
        }
        // The text changed: measured again once.
        set(many + u"乙");
        // One added unit changes the text, so it is measured once more and its column grows by 10,
        // except the initial value column capped at 768.
        m.units = 0;
        widths.key = nullptr;
        ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
        EXPECT_EQ(widths.widths[c.cell_kind], c.which == 2 ? 768 : int32_t((kLength + 1) * 10));
        EXPECT_GE(m.units, kLength);
        EXPECT_LT(m.units, kLength + 1000);
        m.units = 0;
        widths.key = nullptr;
        ASSERT_TRUE(gComputeColumnWidths(m, settings, info, widths));
        EXPECT_LT(m.units, 1000);
    }
}

}  // namespace
