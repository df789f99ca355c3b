// Paints the rows of a program document into a viewer window: margin bands,
// line numbers, definition tables with their cells and grid lines, and
// coloured text lines.
#pragma once

#include <cstdint>
#include <vector>

#include <QFont>
#include <QPainter>

#include "editor/core/neclip.h"
#include "editor/core/nedocdata.h"
#include "progdoc/vocabulary.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/qtmeasurer.h"

// The selection as the painter shows it: its upper and lower ends (row,
// cell, character) and the selection flag of a selection that runs to the
// end of its last row.
struct NE_PAINT_SELECTION {
    bool active = false;
    int64_t lo_row = 0, hi_row = 0;
    int32_t lo_cell = 0, hi_cell = 0;
    int64_t lo_character = 0, hi_character = 0;
    bool marked = false;
    // What the selection takes (the viewer's CollectSelection): the rows of
    // taken elements (those past the two ends too) and the partial piece
    // are drawn selected.
    NE_SELECTION_PIECES pieces;
};

// How much of a row a selection is drawn over.
enum : int32_t { NE_SHOWN_NONE = 0, NE_SHOWN_PART = 1, NE_SHOWN_WHOLE = 2 };

// What the painter draws selected for a selection: whole rows, characters
// of a cell, attribute records. The viewer asks it too (for a row's answer
// without painting).
class CNESelectionShown {
public:
    CNESelectionShown() = default;
    CNESelectionShown(CNEPrgDocData& data, const NE_PAINT_SELECTION& selection);
    // Whether a row is wholly selected: a header row between the selection's
    // whole rows, any other row between its ends whose element is taken, and
    // past the ends every row that goes with an element taken whole.
    bool IsWholeRowSelected(const RowInfo& info) const;
    // The selected character range of a cell of a partly selected row; false
    // when none.
    bool GetSelectedRange(const RowInfo& info, int cell, int64_t length, int64_t* from, int64_t* to) const;
    // Whether a table row's attribute name or value cell is one of the
    // attribute records the selection takes.
    bool IsAttributeLineSelected(const RowInfo& info, int32_t cell_kind) const;
    // One of NE_SHOWN_*: the whole row, some of its cells or characters, or
    // none of it.
    int32_t GetRowShown(const RowInfo& info) const;

private:
    NE_PAINT_SELECTION selection_;
    // Whether the selection's lower row counts whole (gIsNELowerRowWhole).
    bool hi_whole_ = false;
};

// The fold mark: where it is drawn (past the line-number band) and its size.
inline constexpr int32_t kNEFoldMarkOffset = 26;
inline constexpr int32_t kNEFoldMarkSize = 16;
// Whether a row shows a fold mark: the first line of a table entry whose
// attributes are hidden or more than one, a class or method header whose
// body holds elements, the caret's statement row when it has arguments.
// `folded` answers whether the mark shows the folded state.
bool gHasNEFoldMark(const RowInfo& info, int64_t caret_row, bool* folded);

// Colours of the painter's own glyphs: the element icons of header rows (by
// element type), the re-parse marks and the face of the caret cell's button.
QColor gGetNEElementIconColour(int32_t element_type);
QColor gGetNEReparseMarkColour();
QColor gGetNECellButtonFace();

// Images of the caret cell's button: a choice list, a dialog, the value
// editor.
enum : int32_t { NE_CELL_BUTTON_NONE = 0, NE_CELL_BUTTON_CHOICES = 2, NE_CELL_BUTTON_DIALOG = 3,
                 NE_CELL_BUTTON_EDITOR = 4 };

class CNERowPainter {
public:
    CNERowPainter(QPainter& painter, CNEPrgDocData& data, CNEDocSetting& settings, const QFont& font);
    // Wholly selected rows take the selection brush (14) with white text
    // (style 61); a selection inside one cell marks its characters so.
    // What is drawn selected is what a copy or a deletion takes.
    void SetSelection(const NE_PAINT_SELECTION& selection);
    // The caret's row: its statement shows its argument fold mark.
    void SetFoldCaretRow(int64_t row) { fold_caret_row_ = row; }
    // The caret: with bracket matching on, a bracket at it and its partner in
    // the same cell are marked (brush 18, style 61). A row of -1: no caret.
    void SetBracketCaret(int64_t row, int32_t cell, int64_t character) {
        bracket_row_ = row;
        bracket_cell_ = cell;
        bracket_character_ = character;
    }

    // The button of the caret's cell (one of NE_CELL_BUTTON_*), drawn at the
    // cell's right end; the cell's text loses the button's room.
    void SetCellButton(int64_t row, int32_t cell, int32_t image) {
        button_row_ = row;
        button_cell_ = cell;
        button_image_ = image;
    }

    // The caret's value cell shows its text from character `offset` on.
    void SetCellTextOffset(int64_t row, int32_t cell, int64_t offset) {
        offset_row_ = row;
        offset_cell_ = cell;
        offset_ = offset;
    }

    // Where text lines keep their wrapped lines (the viewer's; null: each
    // row is wrapped anew).
    void SetWrapCache(CNETextWrapCache* cache) { wrap_cache_ = cache; }
    // The known names for colouring statement lines (those of the caret's
    // method); null colours them without.
    void SetStatementNames(const std::vector<BUILTIN_NAME>* names) { names_ = names; }
    // Paints from `top_row` down to the bottom of a width by height area;
    // caret_row gets the current-line colour when that is switched on.
    // h_offset: pixels scrolled to the left.
    void Paint(int64_t top_row, int32_t width, int32_t height, int64_t caret_row, int32_t h_offset);
    // Paints one row at y; answers its height.
    int32_t DrawRow(const RowInfo& info, int32_t y, int32_t width, bool current, int32_t h_offset);

private:
    QColor Colour(int32_t index);
    void DrawMargin(int32_t y, int32_t height, int32_t width, bool current);
    void DrawTextRow(const RowInfo& info, const RowCell& cell, int32_t x, int32_t y, int32_t width, bool current);
    void DrawTableRow(const RowInfo& info, RowCell* cells, int n, int32_t x, int32_t top, int32_t bottom,
                      int32_t width, bool current);
    void DrawCheck(const QRect& rect, const QColor& colour);
    void DrawFoldMark(const RowInfo& info, int32_t line_top);
    void DrawHeaderIcon(int32_t element_type, int32_t x, int32_t y);
    void DrawCellButton(const QRect& rect, int32_t image);
    void DrawReparseMark(const RowInfo& info, int32_t row_top);
    // Argument connectors and structure guides of a statement row whose band
    // runs from y (the space above included) to bottom.
    void DrawStatementGuides(const RowInfo& info, int32_t x, int32_t y, int32_t line_top, int32_t bottom,
                             int32_t h_offset);
    // The guide lines of the statements that enclose a row's element.
    void DrawEnclosingGuides(const RowInfo& info, int32_t y, int32_t mid, int32_t bottom, int32_t h_offset);
    void GuideLine(int32_t pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Marks characters [from, to) of a text drawn from x (baseline y).
    void DrawSelectedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top);
    // Characters [from, to) of a text drawn from x in a style over a brush.
    void DrawMarkedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top, int32_t brush,
                        int32_t style);
    // The same in the text row being drawn, line by line as it wraps (top:
    // its first wrapped line's).
    void DrawMarkedWrapped(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top, int32_t brush,
                           int32_t style);
    void DrawBracketMarks(const RowInfo& info, const RowCell* cells, int n, int32_t x, int32_t top,
                          int32_t width);
    // The wrapped lines [*first, *end) of the text row being drawn (its
    // first at `top`) that reach into the painted area: only those are drawn.
    void GetShownLines(int32_t top, int64_t* first, int64_t* end) const;
    // A table cell's text (from character `from` on) in its rectangle; of a
    // long text only what lies between visible_left and visible_right.
    void DrawCellText(const QRect& rect, const RowCell& cell, int64_t from, int32_t visible_left,
                      int32_t visible_right);
    // The first character shown of a row's cell: the text offset in the
    // caret's value cell, else 0.
    int64_t ShownFrom(const RowInfo& info, int index, const RowCell& cell) const;
    // The rectangle a table cell's text is drawn in (its text line from the
    // text start to the padding, or to the caret cell's button).
    QRect CellTextRect(const RowInfo& info, int index, int32_t cell_left, int32_t cell_right, int32_t line_top) const;
    // The caret's value cell of a table row when it shows its text from a
    // later character: the cell's index, that character and its text
    // rectangle; false otherwise.
    bool GetShiftedCell(const RowInfo& info, const RowCell* cells, int n, int32_t x, int32_t line_top,
                        int32_t width, int* index, int64_t* from, QRect* rect);

    QPainter& painter_;
    CNEPrgDocData& data_;
    CNEDocSetting& settings_;
    CNEQtMeasurer measurer_;
    QFont font_;
    int32_t ascent_;
    int64_t fold_caret_row_ = -1;
    int64_t bracket_row_ = -1;
    int32_t bracket_cell_ = -1;
    int64_t bracket_character_ = 0;
    int64_t button_row_ = -1;
    int32_t button_cell_ = -1;
    int32_t button_image_ = NE_CELL_BUTTON_NONE;
    int64_t offset_row_ = -1;
    int32_t offset_cell_ = -1;
    int64_t offset_ = 0;
    NE_COLUMN_WIDTHS widths_;
    CNESelectionShown shown_;
    const std::vector<BUILTIN_NAME>* names_ = nullptr;
    // The wrapped line ends of the text row being drawn (one for a line
    // that fits, none for table rows).
    std::vector<int64_t> wrap_ends_;
    CNETextWrapCache* wrap_cache_ = nullptr;
    // The height of the area painted (Paint's).
    int32_t paint_height_ = 1 << 30;
};
