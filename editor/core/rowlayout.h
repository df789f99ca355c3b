// The rows of a program document as the program viewer shows them: which
// rows every element owns, the row kinds, the cells of each row kind and
// what they show, the column widths of the definition tables, and caret
// places that do not depend on row numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/core/nemeasure.h"

class CPrgElement;
class CPrgElementGroup;
class CPrgDocData;
class CNEDocSetting;
struct BUILTIN_NAME;

// Row kinds (stored and compared everywhere).
enum : int32_t {
    NE_ROW_NONE = -1,
    NE_ROW_PACKAGE_HEADER = 0,
    NE_ROW_CLASS_HEADER = 1,
    NE_ROW_MEMBER_CONSTANT_HEADER = 2,
    NE_ROW_LOCAL_CONSTANT_HEADER = 3,
    NE_ROW_MEMBER_VARIABLE_HEADER = 4,
    NE_ROW_METHOD_HEADER = 5,
    NE_ROW_PARAMETER_HEADER = 6,
    NE_ROW_LOCAL_VARIABLE_HEADER = 7,
    NE_ROW_RETURN = 8,
    NE_ROW_PACKAGE = 9,
    NE_ROW_CLASS = 10,
    NE_ROW_MEMBER_CONSTANT = 11,
    NE_ROW_LOCAL_CONSTANT = 12,
    NE_ROW_MEMBER_VARIABLE = 13,
    NE_ROW_METHOD = 14,
    NE_ROW_PARAMETER = 15,
    NE_ROW_LOCAL_VARIABLE = 16,
    NE_ROW_COMMENT = 17,
    NE_ROW_STATEMENT = 18,
    NE_ROW_KIND_COUNT = 19,
};
// The entry row kind of a header row kind.
inline constexpr int32_t kNEHeaderToEntry = 9;

// Cell kinds.
enum : int32_t {
    NE_CELL_NAME = 0,
    NE_CELL_TYPE = 1,
    NE_CELL_INITIAL_VALUE = 2,
    NE_CELL_BASE_CLASS = 3,
    NE_CELL_ATTR_NAME = 4,
    NE_CELL_ATTR_VALUE = 5,
    NE_CELL_REMARK = 6,
    NE_CELL_RETURN_REMARK = 7,
    NE_CELL_TEXT = 8,
    NE_CELL_CATEGORY = 9,
    NE_CELL_RETURN_TYPE_LABEL = 10,
    NE_CELL_RETURN_REMARK_LABEL = 11,
    NE_CELL_PUBLIC = 12,
    NE_CELL_STATIC = 13,
    NE_CELL_REFERENCE = 14,
    NE_CELL_KIND_COUNT = 15,
};
inline constexpr int kNEMaxRowCells = 15;

// Where a row stands.
struct RowInfo {
    CPrgElement* element = nullptr;
    int64_t index = -1;       // of the element in its group
    int32_t row_kind = NE_ROW_NONE;
    int64_t row = -1;
    int64_t entry_rows = 0;   // rows of the element's table entry (of its return rows for kind 8); 1 otherwise
    int64_t line = 0;         // within the entry (within the return rows for kind 8)
};

// A caret place that survives folding and re-layout.
struct ElementPosition {
    int64_t element_id = 0;   // 0 = none, -1 = the last row
    int32_t row_kind = 0;
    int64_t line = 0;
    int32_t cell = 0;
    int64_t character = 0;
};

// A run of a text line in one style.
struct NE_TEXT_RUN {
    int32_t start;
    int32_t length;
    int32_t style;
};

struct RowCell {
    int32_t cell_kind = 0;
    int32_t caption = -1;      // a caption index (gGetNELabel), or -1 for text
    std::u16string text;       // the shown text when caption is -1
    int32_t style = 30;
    std::vector<NE_TEXT_RUN> runs;  // text lines only
};

// Column widths of a definition table, by cell kind; key is the table's
// first element (a call for the same table returns at once).
struct NE_COLUMN_WIDTHS {
    const CPrgElement* key = nullptr;
    int32_t widths[NE_CELL_KIND_COUNT] = {};
};

// Line `line` (from 0) of a text of lines separated by line feeds (a
// carriage return before the feed is not part of the line); "" past the end.
std::u16string gGetTextLine(const char16_t* text, int64_t line);
// The lines of such a text; an empty text has none.
std::vector<std::u16string> gSplitTextLines(const char16_t* text);
// The text with line `line` replaced (lines added as needed), joined with
// "\r\n". With drop_empty_tail, empty lines at the end (all but the first)
// go: a remark being typed loses the lines emptied at its end.
std::u16string gReplaceTextLine(const char16_t* text, int64_t line, const std::u16string& with,
                                bool drop_empty_tail);
// Rows of an element's table entry: the larger of its remark lines and (unless
// hidden) its attributes; at least 1.
int64_t gGetEntryLineCount(const CPrgElement* element);
// Lines of a method's return-value remark, at least 1.
int64_t gGetReturnRemarkLineCount(const CPrgElement* element);
// The entry row kind of an element (17/18 for text lines).
int32_t gGetEntryRowKind(const CPrgElement* element);
// The cells of a row kind (header kinds have their entry kind's cells).
int gGetRowCellKinds(int32_t row_kind, const int32_t** kinds);
// -1 for a hidden element; else the first row of its table entry.
int64_t gGetFirstEntryRow(const CPrgElement* element);
// Which row kind of the element shows a cell kind and at which cell index
// (a method's type and return remark live in its return rows; *row_offset
// is then the entry's line count). false when no row of it shows the kind.
bool gGetCellIndexOfKind(const CPrgElement* element, int32_t cell_kind, int32_t* row_kind, int* index,
                         int64_t* row_offset = nullptr);
// Looks a wanted row (info.row) up among a group's elements from `start`.
bool gFindRowInGroup(const CPrgElementGroup* group, RowInfo& info, int64_t start);
// The next element in document order after position `index` of the
// element's group that is shown; null at the end.
CPrgElement* gFindNextShownElement(const CPrgElement* element, int64_t index);

// Fills the cells of a row; cell_filter -1 fills every cell's text, else
// only that cell index's. names: the known names of a method's statement
// lines, or null.
int gBuildRowCells(const RowInfo& info, RowCell* cells, bool with_runs, int cell_filter,
                   const std::vector<BUILTIN_NAME>* names);
// The names a method declares (parameters, local constants and variables at
// any depth of its body), for colouring its statement lines; `out` is
// emptied first. The names point into the elements' texts.
void gCollectNEMethodNames(const CPrgElement* method, std::vector<BUILTIN_NAME>& out);
// The styled runs of a comment or statement line.
void gColouriseLineText(const char16_t* text, int64_t length, const std::vector<BUILTIN_NAME>* names,
                        std::vector<NE_TEXT_RUN>& runs);

// Column widths of the table the row belongs to; false for text rows.
bool gComputeColumnWidths(INETextMeasurer& measurer, const CNEDocSetting& settings, const RowInfo& info,
                          NE_COLUMN_WIDTHS& widths);
