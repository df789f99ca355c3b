// The pixel layout of rows: the space above an element, the separator line
// in it, how far a row is indented, and how tall a row is.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/core/rowlayout.h"

class CNEDocSetting;
class CPrgDocData;

// Width of the fold-margin band and of the gap between the margin bands and
// the text area.
inline constexpr int32_t kNEFoldBandWidth = 20;
inline constexpr int32_t kNETextAreaGap = 48;

// The separator style drawn above an element (24 after a package, 25 after
// a class, 29 next to a method), or 0 for none.
int32_t gGetSeparatorStyle(const CNEDocSetting& settings, const CPrgElement* element, int64_t index);
// Pixels above an element's header or text row.
int32_t gGetSpaceAbove(const CNEDocSetting& settings, const CPrgElement* element, int64_t index);
// Where the text area begins in a viewer of the document (margin bands,
// the line-number band sized for the document, and the gap).
int32_t gGetTextAreaLeft(const CNEDocSetting& settings, const CPrgDocData* document);
// The left x of an element's rows (before horizontal scrolling).
int32_t gGetElementIndent(const CNEDocSetting& settings, const CPrgElement* element);
// How comment and statement lines wrap: at the window's width, measured
// with the window's font. A null measurer wraps nothing.
struct NE_TEXT_WRAP {
    INETextMeasurer* measurer = nullptr;
    int32_t client_width = 0;
};
// The gap between two wrapped lines of a text row.
inline constexpr int32_t kNEWrappedLineGap = 3;
inline constexpr int32_t kNEMinWrapWidth = 300;
// The width a text line beginning at x (unscrolled) wraps at: the window's
// width less x and the font's widest character, never below 300 pixels.
int32_t gGetNEWrapWidth(const NE_TEXT_WRAP& wrap, int32_t x);
// The end offset of each wrapped line of a text, in order (the last is the
// text's length; an empty text is one line). A line breaks after the last
// blank that fits, else after the last character that fits; it holds one
// character at least, and never half of a surrogate pair.
std::vector<int64_t> gWrapNETextLine(INETextMeasurer& measurer, const char16_t* text, int64_t length,
                                     int32_t width);
// The wrapped lines of a text row's text (one end offset for other rows or
// without a measurer).
std::vector<int64_t> gWrapNERow(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap);
// The wrapped line (index) that holds a character of a text of those line
// ends: a character at a line's end belongs to the next line, the text's
// end to the last.
int64_t gGetNEWrappedLineOf(const std::vector<int64_t>& ends, int64_t character);
// Height of a row in pixels, the space above included; a text row is as
// tall as its wrapped lines (one line without wrapping).
int32_t gGetRowHeight(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap = nullptr);
// The space above that a row begins with (header and text rows only).
int32_t gGetRowSpaceAbove(const CNEDocSetting& settings, const RowInfo& info);

// The left and right x of each cell of a row whose left x is `x` (a text
// row has one cell reaching to `text_right`); a cell of width 0 has left ==
// right. Answers the cell count.
int gGetCellEdges(INETextMeasurer& measurer, const CNEDocSetting& settings, const RowInfo& info, int32_t x,
                  int32_t text_right, NE_COLUMN_WIDTHS& widths, int32_t* lefts, int32_t* rights);
// Where a cell's text begins: the cell's left plus the cell padding (a text
// row's text begins at its left). The name cell (index 0) of a header row
// shows the element's icon first, so its caption begins further right.
int32_t gGetCellTextLeft(const CNEDocSetting& settings, const RowInfo& info, int32_t cell_left, int cell = -1);

// The room the icon takes before a header's name caption, and the icon's
// size.
inline constexpr int32_t kNEHeaderIconRoom = 20;
inline constexpr int32_t kNEHeaderIconSize = 16;
// The button of the caret's value or category cell: a square of this size,
// right-aligned inside the cell's padding; the cell's text loses the
// button's room.
inline constexpr int32_t kNECellButtonSize = 16;
inline constexpr int32_t kNECellButtonRoom = 20;
// The left x of a cell's button from the cell's right edge.
int32_t gGetCellButtonLeft(const CNEDocSetting& settings, int32_t cell_right);
// The top y of a cell's button, centred in a table row whose top (the space
// above included) is at row_top.
int32_t gGetCellButtonTop(const CNEDocSetting& settings, const RowInfo& info, int32_t row_top);
// How far from its text start the caret may stand in a value cell (initial
// value, attribute value) whose column is `column` pixels wide: the column
// less 2, and less the button's room (and a small gap before it) when the
// cell shows its value button. A wider text scrolls sideways in the cell.
inline constexpr int32_t kNEValueButtonTextRoom = 24;
int32_t gGetCaretTextRoom(int32_t column, bool button);
// The character offset in a text nearest to x pixels from the text's start.
int64_t gGetCharacterAt(INETextMeasurer& measurer, const char16_t* text, int64_t length, int32_t x);
