// The pixel layout of rows: the space above an element, the separator line
// in it, how far a row is indented, and how tall a row is.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "editor/core/rowlayout.h"
#include "ide/core/hostinterfaces.h"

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
class CNETextWrapCache;
// How comment and statement lines wrap: at the window's width, measured
// with the window's font. A null measurer wraps nothing. With a cache, a
// line's wrapped lines are kept until the line (or the width) changes.
struct NE_TEXT_WRAP {
    INETextMeasurer* measurer = nullptr;
    int32_t client_width = 0;
    CNETextWrapCache* cache = nullptr;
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
// character at least, and never half of a surrogate pair. Each character is
// measured once (a short text that fits is measured whole): the cost grows
// with the text's length, not with its square.
std::vector<int64_t> gWrapNETextLine(INETextMeasurer& measurer, const char16_t* text, int64_t length,
                                     int32_t width);
// The width of a whole text: measured at once when short, else the sum of
// its characters' widths (each measured once).
int64_t gMeasureNELongText(INETextMeasurer& measurer, const char16_t* text, int64_t length);
// The wrapped lines of the texts a viewer laid out lately, by text and
// width, for one font: layout, painting, the caret and hit-testing ask for
// a line's wrapped lines many times, and a long line is measured again
// only once it changed. The texts kept are bounded; the ones used least
// lately go first.
class CNETextWrapCache {
public:
    // The wrapped line ends of a text (gWrapNETextLine), measured only when
    // this text at this width is not kept.
    const std::vector<int64_t>& Wrap(INETextMeasurer& measurer, const std::u16string& text, int32_t width);
    // Forgets every text when the font is another than the one kept for.
    void SetFont(const HOST_FONT& font);
    void Clear();
    // How many texts were measured since the cache was made (tests).
    int64_t GetMeasuredCount() const { return measured_; }

private:
    struct Entry {
        int32_t width = 0;
        uint64_t used = 0;
        std::vector<int64_t> ends;
    };
    void DropLeastUsed();

    std::unordered_map<std::u16string, Entry> entries_;
    size_t kept_units_ = 0;
    uint64_t clock_ = 0;
    int64_t measured_ = 0;
    bool has_font_ = false;
    int32_t font_height_ = 0, font_weight_ = 0, font_italic_ = 0;
    std::u16string font_face_;
};
// The wrapped lines of a text row's text (one end offset for other rows or
// without a measurer).
std::vector<int64_t> gWrapNERow(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap);
// The same for a row whose text cell (cell 0) the caller built already:
// `text` is that cell's text.
std::vector<int64_t> gWrapNERowText(const CNEDocSetting& settings, const RowInfo& info, const std::u16string& text,
                                    const NE_TEXT_WRAP* wrap);
// The wrapped line (index) that holds a character of a text of those line
// ends: a character at a line's end belongs to the next line, the text's
// end to the last.
int64_t gGetNEWrappedLineOf(const std::vector<int64_t>& ends, int64_t character);
// Height of a row in pixels, the space above included; a text row is as
// tall as its wrapped lines (one line without wrapping).
int32_t gGetRowHeight(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap = nullptr);
// The height of a text row of `lines` wrapped lines, the space above included.
int32_t gGetTextRowHeight(const CNEDocSetting& settings, const RowInfo& info, int64_t lines);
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

// The mark of a statement line that needs compiling (a draft): a square
// this far from the window's left edge, centred on the line's first text
// line; its top for a row whose top (the space above included) is row_top.
inline constexpr int32_t kNEDraftMarkLeft = 2;
inline constexpr int32_t kNEDraftMarkSize = 16;
int32_t gGetDraftMarkTop(const CNEDocSetting& settings, const RowInfo& info, int32_t row_top);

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
