/*
 * Paints the program viewer's rows with Qt. CNERowPainter::Paint walks rows from a top row;
 * DrawRow builds each row's cells once, wraps comment and statement text into wrap_ends_, and
 * draws the separator, text or table cells and guides. It then overlays find marks and bracket
 * marks, then the margin (fold band, line numbers), the fold mark and the reparse mark.
 * CNESelectionShown turns an NE_PAINT_SELECTION into per-row answers (whole row, part of a cell,
 * attribute lines) that the drawing consults. The helpers read members set per row or per paint
 * (wrap_ends_, paint_height_, offset, button and bracket positions), so wrap_ends_ must be filled
 * before the text and mark helpers run.
 */
#include "editor/nerowpainter.h"

#include <algorithm>

#include <QFontMetrics>
#include <QString>

#include "editor/core/nebracket.h"
#include "editor/core/rowmetrics.h"
#include "editor/nefindmarks.h"
#include "editor/neviewer.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/vocabulary.h"

namespace {

// Settings keep colours with red in the low byte. Example: 0x00FF8000 gives red 0x00, green 0x80
// and blue 0xFF.
QColor FromBgr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Cell texts longer than this are laid out only where they show.
constexpr int64_t kLongCellUnits = 256;

// This relies on every header row kind lying between the package header and the local variable
// header kinds.
bool IsHeader(int32_t kind) { return kind >= NE_ROW_PACKAGE_HEADER && kind <= NE_ROW_LOCAL_VARIABLE_HEADER; }

// Control characters show as blanks.
QString Shown(const char16_t* text, int64_t length) {
    // Each code unit below 32 becomes one space, so the shown text keeps one character per code
    // unit and widths measured on it match character positions.
    QString s = QString::fromUtf16(text, qsizetype(length));
    for (QChar& c : s)
        if (c.unicode() < 32) c = u' ';
    return s;
}

QString CellString(const RowCell& cell) {
    // A caption index of zero or more names a fixed label. Only cells with a negative caption show
    // their own text.
    if (cell.caption >= 0) {
        const NE_LABEL& label = gGetNELabel(cell.caption);
        return QString::fromUtf16(label.text, label.length);
    }
    return Shown(cell.text.c_str(), int64_t(cell.text.size()));
}

// Whether a row belongs to a table inside a method (grid pens 20 and 22).
bool InsideMethod(const CPrgElement* e) {
    // Any enclosing method counts, not only the direct parent, so tables of nested elements also
    // take the method pens.
    for (const CPrgElement* p = e->GetParentElement(); p; p = p->GetParentElement())
        if (p->GetType() == PRG_METHOD) return true;
    return false;
}

// The statement that owns an element's group, when the element is one of
// its arguments.
const CPrgElement* ArgumentOwner(const CPrgElement* e) {
    const CPrgElement* parent = e->GetParentElement();
    // Arguments are the elements in group 0 of a statement. Group 1 is the body, as HasBody reads
    // it.
    return parent && parent->GetType() == PRG_STATEMENT && e->GetParentGroupIndex() == 0 ? parent : nullptr;
}

bool HasBody(const CPrgElement* e) {
    return e->GetType() == PRG_STATEMENT && e->GetChildGroup(1) && e->GetChildCount(1) > 0;
}

// How many statements enclose a statement; guides alternate their pens by it.
int32_t NestingLevel(const CPrgElement* e) {
    int32_t level = 0;
    // Counting stops at the first ancestor that is not a statement. Example: a statement in the
    // body of a statement that is itself at top level has level 1 and takes pen 27, while its
    // parent takes 26.
    for (const CPrgElement* p = e->GetParentElement(); p && p->GetType() == PRG_STATEMENT; p = p->GetParentElement())
        ++level;
    return level;
}

int32_t GuidePen(const CPrgElement* statement) { return NestingLevel(statement) % 2 == 0 ? 26 : 27; }

// The last element shown under a statement: the end of its body, or of its
// shown arguments when it has no body.
const CPrgElement* FindLastShownDescendant(const CPrgElement* e) {
    for (;;) {
        // A body is followed whether or not the statement is folded. Only arguments are skipped
        // when folded, so the walk ends at a statement with neither a body nor shown arguments.
        if (HasBody(e)) {
            e = e->GetChildGroup(1)->GetElementAt(e->GetChildCount(1) - 1);
        } else if (e->GetType() == PRG_STATEMENT && !(e->GetViewFlags() & PRG_VIEW_FOLDED) && e->GetChildGroup(0) &&
                   e->GetChildCount(0) > 0) {
            e = e->GetChildGroup(0)->GetElementAt(e->GetChildCount(0) - 1);
        } else {
            return e;
        }
    }
}

// The built-in word a statement line begins with; -1 when none.
int32_t KeywordOf(const CPrgElement* e) {
    // A null text has no keyword. Leading characters at or below the space are skipped, then the
    // run of name characters is looked up over the whole built-in keyword range.
    const char16_t* text = e->GetText();
    if (!text) return -1;
    while (*text && *text <= 32) ++text;
    int64_t length = 0;
    while (text[length] && gIsNameChar(text[length])) ++length;
    if (length == 0) return -1;
    const BUILTIN_KEYWORD* word = gLookupBuiltinKeyword(text, length, 0, kBuiltinKeywordCount - 1);
    return word ? word->id : -1;
}

// An "另如" right after an "如果" or "另如" with a body continues its chain.
bool ContinuesBranchChain(const CPrgElement* e, int64_t index) {
    const CPrgElementGroup* group = e->GetParentGroup();
    // index is the element's position in its parent group. The statement just before it must carry
    // a body, and it must start with "如果" or "另如".
    if (!group || index <= 0 || index > group->GetCount() || KeywordOf(e) != kBuiltinElseIf) return false;
    const CPrgElement* previous = group->GetElementAt(index - 1);
    const int32_t keyword = KeywordOf(previous);
    return HasBody(previous) && (keyword == kBuiltinIf || keyword == kBuiltinElseIf);
}

}  // namespace

// These icon colours are fixed and do not follow the colour settings.
QColor gGetNEElementIconColour(int32_t element_type) {
    switch (element_type) {
    case PRG_PACKAGE: return QColor(0xB0, 0x78, 0x28);
    case PRG_CLASS: return QColor(0x28, 0x68, 0xC8);
    case PRG_CONSTANT: return QColor(0x20, 0x90, 0x40);
    case PRG_VARIABLE: return QColor(0x88, 0x48, 0xB8);
    case PRG_METHOD: return QColor(0xC8, 0x30, 0x60);
    default: return QColor(0x80, 0x80, 0x80);
    }
}

QColor gGetNEReparseMarkColour() { return QColor(0xE0, 0x40, 0x18); }

QColor gGetNECellButtonFace() { return QColor(0xEC, 0xEC, 0xE6); }

CNERowPainter::CNERowPainter(QPainter& painter, CNEPrgDocData& data, CNEDocSetting& settings, const QFont& font)
    : painter_(painter), data_(data), settings_(settings), measurer_(font), font_(font) {
    painter_.setFont(font_);
    // The ascent is taken once, and every text line is drawn at its top plus this ascent.
    ascent_ = QFontMetrics(font_).ascent();
}

QColor CNERowPainter::Colour(int32_t index) { return FromBgr(settings_.GetColour(index)); }

int64_t CNERowPainter::ShownFrom(const RowInfo& info, int index, const RowCell& cell) const {
    // Only the offset cell of the offset row is shifted, only by a positive offset, and never a
    // caption.
    if (info.row != offset_row_ || index != offset_cell_ || offset_ <= 0 || cell.caption >= 0) return 0;
    if (cell.cell_kind != NE_CELL_INITIAL_VALUE && cell.cell_kind != NE_CELL_ATTR_VALUE &&
        cell.cell_kind != NE_CELL_RETURN_REMARK_LABEL)
        return 0;
    // The offset is clamped to the text. Example: an offset of 40 in a 25-character value gives
    // 25, so none of its text shows.
    return std::min<int64_t>(offset_, int64_t(cell.text.size()));
}

QRect CNERowPainter::CellTextRect(const RowInfo& info, int index, int32_t cell_left, int32_t cell_right,
                                  int32_t line_top) const {
    const int32_t text_left = gGetCellTextLeft(settings_, info, cell_left, index);
    int32_t text_right = cell_right - settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    // The caret cell's button takes room from the text's right end only on non-header rows. The
    // width never goes below zero.
    if (!IsHeader(info.row_kind) && info.row == button_row_ && index == button_cell_ &&
        button_image_ != NE_CELL_BUTTON_NONE)
        text_right -= kNECellButtonRoom;
    return QRect(text_left, line_top, std::max(text_right - text_left, 0), settings_.GetFontHeight());
}

bool CNERowPainter::GetShiftedCell(const RowInfo& info, const RowCell* cells, int n, int32_t x, int32_t line_top,
                                   int32_t width, int* index, int64_t* from, QRect* rect) {
    // This tells the find marks where a shifted cell's text now starts. It returns false for text
    // rows, for cells not shifted, and for cells with no width.
    if (info.row != offset_row_ || offset_cell_ < 0 || offset_cell_ >= n) return false;
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) return false;
    const int64_t shown = ShownFrom(info, offset_cell_, cells[offset_cell_]);
    if (shown <= 0) return false;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    NE_COLUMN_WIDTHS widths;
    gGetCellEdges(measurer_, settings_, info, x, width, widths, lefts, rights);
    if (rights[offset_cell_] <= lefts[offset_cell_]) return false;
    *index = offset_cell_;
    *from = shown;
    *rect = CellTextRect(info, offset_cell_, lefts[offset_cell_], rights[offset_cell_], line_top);
    return true;
}

void CNERowPainter::Paint(int64_t top_row, int32_t width, int32_t height, int64_t caret_row, int32_t h_offset) {
    RowInfo info;
    int32_t y = 0;
    paint_height_ = height;
    const bool highlight = settings_.GetSwitch(NE_SWITCH_CURRENT_LINE);
    // Each row returns its height, so drawing stops when the rows end or y passes the window's
    // bottom.
    for (bool ok = data_.GetRowInfo(top_row, info); ok && y < height; ok = data_.NextRow(info))
        y += DrawRow(info, y, width, highlight && info.row == caret_row, h_offset);
    // Below the last row, the margin and the background fill the rest of the window.
    if (y < height) {
        DrawMargin(y, height - y, width, false);
        const int32_t left = gGetTextAreaLeft(settings_, &data_);
        painter_.fillRect(QRect(left, y, width - left, height - y), Colour(0));
    }
}

void CNERowPainter::SetSelection(const NE_PAINT_SELECTION& selection) {
    shown_ = CNESelectionShown(data_, selection);
}

CNESelectionShown::CNESelectionShown(CNEPrgDocData& data, const NE_PAINT_SELECTION& selection)
    : selection_(selection) {
    RowInfo info;
    // Whether the lower end's row counts as wholly taken depends only on the selection, so it is
    // worked out once here and not for every painted row.
    hi_whole_ = selection.active && data.GetRowInfo(selection.hi_row, info) &&
                gIsNELowerRowWhole(info, NE_CARET{selection.hi_row, selection.hi_cell, selection.hi_character},
                                   selection.marked);
}

bool CNESelectionShown::IsWholeRowSelected(const RowInfo& info) const {
    const NE_PAINT_SELECTION& s = selection_;
    if (!s.active) return false;
    if (info.row < s.lo_row || info.row > s.hi_row) {
        // Past the two ends: the rows of an element taken whole (one whose
        // entry row is selected takes its tables and body with it). A
        // header or return row goes with its class or method, a table's
        // header row with the last entry of its table; the package's rows
        // stay (a deleted package is emptied).
        if (info.row_kind >= NE_ROW_RETURN || info.row_kind == NE_ROW_CLASS_HEADER ||
            info.row_kind == NE_ROW_METHOD_HEADER)
            return s.pieces.Covers(info.element);
        const CPrgElementGroup* group = info.element->GetParentGroup();
        if (!group || info.row_kind == NE_ROW_PACKAGE_HEADER) return false;
        const int32_t type = info.element->GetType();
        for (int64_t i = info.index; i < group->GetCount() && group->GetElementAt(i)->GetType() == type; ++i)
            if (!s.pieces.Covers(group->GetElementAt(i))) return false;
        return true;
    }
    // A row with content (a method's return rows too: its type and return
    // remark) shows whether its element is taken.
    if (info.row_kind >= NE_ROW_RETURN) return s.pieces.Covers(info.element);
    // Header rows carry nothing: they show whether the selection runs over
    // them.
    if (s.lo_row == s.hi_row && !s.marked) return false;
    // Example: from row 5 at cell 0, character 0, to row 8 whose row is not whole, header rows 5
    // to 7 show selected. Starting at any later cell, the range begins at row 6. A marked
    // selection takes both end rows.
    const int64_t first = s.marked || (s.lo_cell == 0 && s.lo_character == 0) ? s.lo_row : s.lo_row + 1;
    const int64_t last = hi_whole_ ? s.hi_row : s.hi_row - 1;
    return info.row >= first && info.row <= last;
}

bool CNESelectionShown::GetSelectedRange(const RowInfo& info, int cell, int64_t length, int64_t* from,
                                         int64_t* to) const {
    const NE_SELECTION_PIECES& p = selection_.pieces;
    // Only a partial text piece on this very element, row kind, line and cell counts. Its ends are
    // clamped to the cell's length, and an empty range returns false.
    if (!selection_.active || p.partial_kind != NE_CLIP_PARTIAL_TEXT || p.element != info.element ||
        p.row_kind != info.row_kind || p.line != info.line || p.cell != cell)
        return false;
    *from = std::min(p.from, length);
    *to = std::min(p.to, length);
    return *from < *to;
}

bool CNESelectionShown::IsAttributeLineSelected(const RowInfo& info, int32_t cell_kind) const {
    const NE_SELECTION_PIECES& p = selection_.pieces;
    // The attribute lines from p.from up to p.to (exclusive) are selected, and only in their name
    // and value cells.
    return selection_.active && p.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES && p.element == info.element &&
           p.row_kind == info.row_kind && info.line >= p.from && info.line < p.to &&
           (cell_kind == NE_CELL_ATTR_NAME || cell_kind == NE_CELL_ATTR_VALUE);
}

int32_t CNESelectionShown::GetRowShown(const RowInfo& info) const {
    if (IsWholeRowSelected(info)) return NE_SHOWN_WHOLE;
    RowCell cells[kNEMaxRowCells];
    // The cells are built without names, as GetRowShown needs only their kinds and texts.
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    for (int i = 0; i < n; ++i) {
        int64_t from = 0, to = 0;
        if (IsAttributeLineSelected(info, cells[i].cell_kind) ||
            (cells[i].caption < 0 && GetSelectedRange(info, i, int64_t(cells[i].text.size()), &from, &to)))
            return NE_SHOWN_PART;
    }
    return NE_SHOWN_NONE;
}

void CNERowPainter::DrawSelectedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top) {
    // These are the same brush and text colour indices that DrawTableRow uses for selected cells.
    DrawMarkedWrapped(text, from, to, x, top, 14, 61);
}

void CNERowPainter::DrawMarkedWrapped(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top,
                                      int32_t brush, int32_t style) {
    // An empty wrap_ends_ (a table row) or a single line draws the range unwrapped.
    if (wrap_ends_.size() <= 1) {
        DrawMarkedText(text, from, to, x, top, brush, style);
        return;
    }
    const int32_t step = settings_.GetFontHeight() + kNEWrappedLineGap;
    int64_t first = 0, end = 0;
    GetShownLines(top, &first, &end);
    for (int64_t k = first; k < end; ++k) {
        const int64_t start = k > 0 ? wrap_ends_[size_t(k - 1)] : 0;
        const int64_t a = std::max(from, start), b = std::min(to, wrap_ends_[size_t(k)]);
        if (a < b) DrawMarkedText(text + start, a - start, b - start, x, top + int32_t(k) * step, brush, style);
    }
}

void CNERowPainter::GetShownLines(int32_t top, int64_t* first, int64_t* end) const {
    // A row without wrapped lines counts as one line.
    const int64_t lines = std::max<int64_t>(1, int64_t(wrap_ends_.size()));
    const int64_t step = settings_.GetFontHeight() + kNEWrappedLineGap;
    *first = top >= 0 ? 0 : std::min(lines, -int64_t(top) / step);
    *end = top >= paint_height_ ? *first : std::min(lines, (int64_t(paint_height_) - top) / step + 1);
    if (*end < *first) *end = *first;
}

void CNERowPainter::DrawMarkedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top,
                                   int32_t brush, int32_t style) {
    // A long cell text's part is placed by its characters' widths, each measured once.
    const int32_t left = x + int32_t(std::min<int64_t>(gMeasureNELongText(measurer_, text, from), INT32_MAX));
    const int32_t right = x + int32_t(std::min<int64_t>(gMeasureNELongText(measurer_, text, to), INT32_MAX));
    painter_.fillRect(QRect(left, top, std::max(right - left, 1), settings_.GetFontHeight()), Colour(brush));
    painter_.setPen(Colour(style));
    painter_.drawText(left, top + ascent_, Shown(text + from, to - from));
}

void CNERowPainter::DrawBracketMarks(const RowInfo& info, const RowCell* cells, int n, int32_t x, int32_t top,
                                     int32_t width) {
    // The marks need the matching switch and the caret on this row. The caret's cell must be one
    // of the row's cells and show its own text, and there must be a bracket at the caret with a
    // matching partner.
    if (!settings_.GetSwitch(NE_SWITCH_BRACKET_MATCHING) || info.row != bracket_row_ || bracket_cell_ < 0 ||
        bracket_cell_ >= n)
        return;
    const RowCell& cell = cells[bracket_cell_];
    if (cell.caption >= 0) return;
    const int64_t at = gFindBracketAtCaret(cell.text, bracket_character_);
    const int64_t partner = at < 0 ? -1 : gFindMatchingBracket(cell.text, at);
    if (partner < 0) return;
    int32_t text_left = x, mark_top = top;
    int64_t shown = 0;
    QRect clip;
    // Comment and statement rows draw from x with no padding. Table cells start at their text's
    // left edge below the cell padding, and a cell with no width shows no marks.
    if (info.row_kind != NE_ROW_COMMENT && info.row_kind != NE_ROW_STATEMENT) {
        int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
        NE_COLUMN_WIDTHS widths;
        gGetCellEdges(measurer_, settings_, info, x, width, widths, lefts, rights);
        if (rights[bracket_cell_] <= lefts[bracket_cell_]) return;
        text_left = gGetCellTextLeft(settings_, info, lefts[bracket_cell_]);
        mark_top = top + settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
        shown = ShownFrom(info, bracket_cell_, cell);
        if (shown > 0)
            clip = CellTextRect(info, bracket_cell_, lefts[bracket_cell_], rights[bracket_cell_], mark_top);
    }
    // A cell shown from a later character: the marks move left with its
    // text and stay inside the cell.
    painter_.save();
    if (shown > 0) painter_.setClipRect(clip, Qt::IntersectClip);
    // A bracket before the shown start is scrolled out and skipped; the others are placed relative
    // to that start.
    for (int64_t position : {at, partner})
        if (position >= shown)
            DrawMarkedWrapped(cell.text.c_str() + shown, position - shown, position - shown + 1, text_left, mark_top,
                              18, 61);
    painter_.restore();
}

void CNERowPainter::DrawMargin(int32_t y, int32_t height, int32_t width, bool current) {
    // The fold band is always filled, the line-number band only when it has a width. The current
    // row's colour is laid over the whole margin last.
    const int32_t band = settings_.GetLineNumberWidth(&data_);
    painter_.fillRect(QRect(0, y, kNEFoldBandWidth, height), Colour(1));
    if (band > 0) painter_.fillRect(QRect(kNEFoldBandWidth, y, band, height), Colour(2));
    const int32_t left = gGetTextAreaLeft(settings_, &data_);
    const int32_t from = kNEFoldBandWidth + band;
    if (left > from) painter_.fillRect(QRect(from, y, left - from, height), Colour(0));
    if (current) painter_.fillRect(QRect(0, y, left, height), Colour(15));
}

int32_t CNERowPainter::DrawRow(const RowInfo& info, int32_t y, int32_t width, bool current, int32_t h_offset) {
    const NE_TEXT_WRAP wrap{&measurer_, width, wrap_cache_};
    // The row's cells once: a text row wraps its text as built here.
    RowCell cells[kNEMaxRowCells];
    // The same cells serve the text, the bracket marks and the shifted-cell lookup, so the row is
    // built only once.
    int n = gBuildRowCells(info, cells, true, -1, names_);
    wrap_ends_.clear();
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    // A text row with no cells gets one line ending at 0. Table rows leave wrap_ends_ empty, which
    // DrawMarkedWrapped and gPaintNEFindMarks read as unwrapped.
    if (text_row) wrap_ends_ = n > 0 ? gWrapNERowText(settings_, info, cells[0].text, &wrap) : std::vector<int64_t>{0};
    const int32_t height = text_row ? gGetTextRowHeight(settings_, info, int64_t(wrap_ends_.size()))
                                    : gGetRowHeight(settings_, info, &wrap);
    const int32_t above = gGetRowSpaceAbove(settings_, info);
    const int32_t left = gGetTextAreaLeft(settings_, &data_);
    const int32_t x = gGetElementIndent(settings_, info.element) - h_offset;

    painter_.save();
    painter_.setClipRect(QRect(left, y, width - left, height));
    painter_.fillRect(QRect(left, y, width - left, above), Colour(0));
    // A separator line needs space above the row and a header or comment row. Style 29 draws
    // dotted, every other style solid.
    if (int32_t style = gGetSeparatorStyle(settings_, info.element, info.index);
        style && above > 0 && (IsHeader(info.row_kind) || info.row_kind == NE_ROW_COMMENT)) {
        painter_.setPen(QPen(Colour(style), 1, style == 29 ? Qt::DotLine : Qt::SolidLine));
        painter_.drawLine(kNEFoldBandWidth, y + above / 2, width, y + above / 2);
    }
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        if (n > 0) {
            DrawTextRow(info, cells[0], x, y + above, width, current);
            const char16_t* text = cells[0].text.c_str();
            const int64_t length = int64_t(cells[0].text.size());
            int64_t from = 0, to = 0;
            if (shown_.IsWholeRowSelected(info)) {
                // An empty line shows one selected blank.
                if (length == 0) DrawSelectedText(u" ", 0, 1, x, y + above);
                else DrawSelectedText(text, 0, length, x, y + above);
            } else if (shown_.GetSelectedRange(info, 0, length, &from, &to)) {
                DrawSelectedText(text, from, to, x, y + above);
            }
        }
        if (info.row_kind == NE_ROW_STATEMENT) DrawStatementGuides(info, x, y, y + above, y + height, h_offset);
    } else {
        DrawTableRow(info, cells, n, x, y + above, y + height, width, current);
        const int32_t mid = y + above + settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y) + settings_.GetFontHeight() / 2;
        DrawEnclosingGuides(info, y, mid, y + height, h_offset);
    }
    int shifted_cell = -1;
    int64_t shifted_from = 0;
    QRect shifted_rect;
    // The shifted cell is passed to the find marks, so their highlights move with the shifted
    // text.
    GetShiftedCell(info, cells, n, x, y + above + settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y), width,
                   &shifted_cell, &shifted_from, &shifted_rect);
    int64_t first_line = 0, end_line = 0;
    GetShownLines(y + above, &first_line, &end_line);
    gPaintNEFindMarks(painter_, data_, settings_, measurer_, info, x, y + above, width, shifted_cell, shifted_from,
                      shifted_rect, wrap_ends_.size() > 1 ? &wrap_ends_ : nullptr, first_line, end_line);
    DrawBracketMarks(info, cells, n, x, y + above, width);
    painter_.restore();

    DrawMargin(y, height, width, current);
    // Line numbers on the first line of entries and statements.
    const int32_t band = settings_.GetLineNumberWidth(&data_);
    const int64_t serial = info.element->GetSerialNumber();
    // Numbers go only on the first line of rows from the package kind on, and only for elements
    // with a positive serial. They are elided when the band is too narrow.
    if (band > 0 && info.row_kind >= NE_ROW_PACKAGE && info.line == 0 && serial > 0) {
        const int32_t pad = IsHeader(info.row_kind) || info.row_kind >= NE_ROW_COMMENT
                                ? 0
                                : settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
        painter_.setPen(Colour(44));
        QRect rect(kNEFoldBandWidth, y + above + pad, band - 2, settings_.GetFontHeight());
        QString number = QString::number(serial);
        painter_.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(font_).elidedText(number, Qt::ElideRight, rect.width()));
    }
    // This is the same padding as the number's, so the fold mark sits centred on the row's first
    // text line.
    const int32_t line_pad =
        IsHeader(info.row_kind) || info.row_kind >= NE_ROW_COMMENT ? 0 : settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    DrawFoldMark(info, y + above + line_pad);
    DrawReparseMark(info, y);
    return height;
}

void CNERowPainter::GuideLine(int32_t pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    painter_.setPen(QPen(Colour(pen), 1, Qt::DotLine));
    painter_.drawLine(x1, y1, x2, y2);
}

void CNERowPainter::DrawStatementGuides(const RowInfo& info, int32_t x, int32_t y, int32_t line_top, int32_t bottom,
                                        int32_t h_offset) {
    const CPrgElement* e = info.element;
    const int32_t mid = line_top + settings_.GetFontHeight() / 2;
    painter_.save();
    // The connector marks an argument. A stub runs from 14 pixels left of the text to the text.
    // The vertical line starts at the row's top, or below the wedge for the first argument, and
    // reaches the middle for the last argument or the bottom for the others.
    if (settings_.GetSwitch(NE_SWITCH_ARGUMENT_CONNECTORS) && ArgumentOwner(e)) {
        const CPrgElementGroup* group = e->GetParentGroup();
        const bool first = info.index == 0;
        const bool last = info.index == group->GetCount() - 1;
        const int32_t cx = x - 14;
        GuideLine(28, cx, mid, x - 2, mid);
        int32_t from = y;
        if (first) {
            // The argument mark: a small downward wedge over the connector.
            const int32_t mark_top = line_top + 2;
            const QPoint wedge[3] = {QPoint(cx - 4, mark_top), QPoint(cx + 4, mark_top), QPoint(cx, mark_top + 4)};
            painter_.setPen(Colour(28));
            painter_.setBrush(Colour(28));
            painter_.drawPolygon(wedge, 3);
            painter_.setBrush(Qt::NoBrush);
            from = mark_top + 6;
        }
        GuideLine(28, cx, from, cx, last ? mid : bottom);
        // Argument groups further out whose statement has more arguments below.
        for (const CPrgElement* a = ArgumentOwner(e); a && ArgumentOwner(a); a = ArgumentOwner(a)) {
            const CPrgElementGroup* outer = a->GetParentGroup();
            if (outer->IndexOfElement(a) == outer->GetCount() - 1) continue;
            const int32_t ax = gGetElementIndent(settings_, a) - h_offset - 14;
            GuideLine(28, ax, y, ax, bottom);
        }
    }
    if (settings_.GetSwitch(NE_SWITCH_STRUCTURE_GUIDES)) {
        // A statement with a body draws a stub and a line down from its middle. The line starts at
        // the row's top when it continues an if-branch chain, so it joins the previous branch's
        // line.
        if (HasBody(e)) {
            const int32_t pen = GuidePen(e);
            GuideLine(pen, x - 14, mid, x - 2, mid);
            GuideLine(pen, x - 14, ContinuesBranchChain(e, info.index) ? y : mid, x - 14, bottom);
        }
        DrawEnclosingGuides(info, y, mid, bottom, h_offset);
    }
    painter_.restore();
}

void CNERowPainter::DrawEnclosingGuides(const RowInfo& info, int32_t y, int32_t mid, int32_t bottom,
                                        int32_t h_offset) {
    if (!settings_.GetSwitch(NE_SWITCH_STRUCTURE_GUIDES) || !info.element) return;
    const CPrgElement* e = info.element;
    painter_.save();
    // Every enclosing statement with a body draws at its own indent less 14. The line runs the
    // full row unless this element is the last shown under it; then only that element's first row
    // gets a line to the middle and a 12-pixel foot, and its later rows get none.
    for (const CPrgElement* a = e->GetParentElement(); a && a->GetType() == PRG_STATEMENT; a = a->GetParentElement()) {
        // Levels without a body (only arguments) draw no guide.
        if (!HasBody(a)) continue;
        const CPrgElement* last = FindLastShownDescendant(a);
        const int32_t ax = gGetElementIndent(settings_, a) - h_offset - 14;
        const int32_t pen = GuidePen(a);
        if (last != e) {
            GuideLine(pen, ax, y, ax, bottom);
        } else if (info.row == e->GetFirstRow()) {
            // The guide ends on its last line with a foot to the right.
            GuideLine(pen, ax, y, ax, mid);
            GuideLine(pen, ax, mid, ax + 12, mid);
        }
    }
    painter_.restore();
}

void CNERowPainter::DrawReparseMark(const RowInfo& info, int32_t row_top) {
    const CPrgElement* e = info.element;
    if (info.row_kind != NE_ROW_STATEMENT || !e || !e->NeedsReparse()) return;
    // A filled disc with a white bar when the statement itself is marked; a
    // ring when only a statement of its parse tree is.
    const bool itself = e->GetSubkind() == PRG_SUBKIND_REPARSE || (e->GetDeclFlags() & PRG_DECL_REPARSE);
    const QRect box(kNEDraftMarkLeft, gGetDraftMarkTop(settings_, info, row_top), kNEDraftMarkSize, kNEDraftMarkSize);
    const QColor colour = gGetNEReparseMarkColour();
    painter_.save();
    // Antialiasing is turned off for the small shapes, and restore brings back the painter's
    // former setting.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    if (itself) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(colour);
        painter_.drawEllipse(box.adjusted(2, 2, -2, -2));
        painter_.fillRect(QRect(box.center().x() - 1, box.top() + 5, 2, 4), Qt::white);
        painter_.fillRect(QRect(box.center().x() - 1, box.top() + 10, 2, 2), Qt::white);
    } else {
        painter_.setPen(QPen(colour, 2));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawEllipse(box.adjusted(3, 3, -3, -3));
    }
    painter_.restore();
}

void CNERowPainter::DrawHeaderIcon(int32_t element_type, int32_t x, int32_t y) {
    // A small shape per element kind: a box for a package, a disc for a
    // class, a diamond for constants, a square for variables, an arrow head
    // for methods.
    const QColor colour = gGetNEElementIconColour(element_type);
    // Every shape fits a 16-pixel square from (x, y). The default branch draws the arrow head for
    // methods and any other type.
    const QRect box(x + 2, y + 2, 12, 12);
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(colour);
    switch (element_type) {
    case PRG_PACKAGE:
        painter_.fillRect(QRect(x + 1, y + 4, 14, 10), colour);
        painter_.fillRect(QRect(x + 1, y + 6, 14, 1), Qt::white);
        break;
    case PRG_CLASS:
        painter_.drawEllipse(box);
        break;
    case PRG_CONSTANT: {
        const QPoint diamond[4] = {QPoint(x + 8, y + 1), QPoint(x + 15, y + 8), QPoint(x + 8, y + 15),
                                   QPoint(x + 1, y + 8)};
        painter_.drawPolygon(diamond, 4);
        break;
    }
    case PRG_VARIABLE:
        painter_.fillRect(box, colour);
        painter_.fillRect(QRect(x + 5, y + 5, 6, 6), Qt::white);
        break;
    default: {
        const QPoint arrow[3] = {QPoint(x + 3, y + 2), QPoint(x + 14, y + 8), QPoint(x + 3, y + 14)};
        painter_.drawPolygon(arrow, 3);
        break;
    }
    }
    painter_.restore();
}

void CNERowPainter::DrawCellButton(const QRect& rect, int32_t image) {
    painter_.save();
    painter_.setPen(QColor(0x80, 0x80, 0x80));
    painter_.setBrush(gGetNECellButtonFace());
    painter_.drawRect(rect.adjusted(0, 0, -1, -1));
    const QColor ink(0x20, 0x20, 0x20);
    const QPoint c = rect.center();
    // Any image other than choices or dialog draws the pen.
    if (image == NE_CELL_BUTTON_CHOICES) {
        // A downward arrow: pick from a list.
        const QPoint arrow[3] = {QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1), QPoint(c.x(), c.y() + 2)};
        painter_.setPen(ink);
        painter_.setBrush(ink);
        painter_.drawPolygon(arrow, 3);
    } else if (image == NE_CELL_BUTTON_DIALOG) {
        // "...": a dialog.
        for (int i = -1; i <= 1; ++i) painter_.fillRect(QRect(c.x() + i * 3 - 1, c.y() + 1, 2, 2), ink);
    } else {
        // A pen: the value editor.
        painter_.setPen(QPen(ink, 2));
        painter_.drawLine(c.x() - 3, c.y() + 3, c.x() + 3, c.y() - 3);
        painter_.setPen(ink);
        painter_.drawLine(c.x() - 5, c.y() + 5, c.x() - 4, c.y() + 4);
    }
    painter_.restore();
}

void CNERowPainter::DrawFoldMark(const RowInfo& info, int32_t line_top) {
    bool folded = false;
    // gHasNEFoldMark decides whether the row has a mark, and folded chooses "+" over "-".
    if (!gHasNEFoldMark(info, fold_caret_row_, &folded)) return;
    // A boxed "+" (folded) or "-" (unfolded), centred on the text line.
    const int32_t box = 9;
    const int32_t cx = settings_.GetLineNumberWidth(&data_) + kNEFoldMarkOffset + kNEFoldMarkSize / 2;
    const int32_t cy = line_top + settings_.GetFontHeight() / 2;
    const QColor colour = Colour(62);
    painter_.save();
    painter_.setPen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(cx - box / 2, cy - box / 2, box - 1, box - 1));
    painter_.drawLine(cx - 2, cy, cx + 2, cy);
    if (folded) painter_.drawLine(cx, cy - 2, cx, cy + 2);
    painter_.restore();
}

void CNERowPainter::DrawTextRow(const RowInfo& info, const RowCell& cell, int32_t x, int32_t y, int32_t width,
                                bool current) {
    const int32_t line = settings_.GetFontHeight();
    const int32_t left = gGetTextAreaLeft(settings_, &data_);
    const int32_t step = line + kNEWrappedLineGap;
    const int64_t lines = std::max<int64_t>(1, int64_t(wrap_ends_.size()));
    // Only the wrapped lines inside the painted area are drawn.
    int64_t first = 0, shown_end = 0;
    GetShownLines(y, &first, &shown_end);
    // The current-line colour on the wrapped line that holds the caret;
    // a band of the background between wrapped lines.
    const int64_t caret_line = info.row == bracket_row_ ? gGetNEWrappedLineOf(wrap_ends_, bracket_character_) : 0;
    for (int64_t k = first; k < shown_end; ++k) {
        painter_.fillRect(QRect(left, y + int32_t(k) * step, width - left, line),
                          Colour(current && k == caret_line ? 15 : 0));
        // The gap between two wrapped lines is filled with the background, and no gap follows the
        // last line.
        if (k + 1 < lines) painter_.fillRect(QRect(left, y + int32_t(k) * step + line, width - left, kNEWrappedLineGap),
                                             Colour(0));
    }
    const char16_t* text = cell.text.c_str();
    // The runs come in order: each wrapped line looks up its first one.
    bool ordered = true;
    // The runs count as ordered when their starts and their ends never decrease. Then
    // partition_point finds the first run ending after the line's start and the loop stops at the
    // first run starting at or past its end. Otherwise every run is checked for each line.
    for (size_t i = 1; ordered && i < cell.runs.size(); ++i)
        ordered = cell.runs[i].start >= cell.runs[i - 1].start &&
                  int64_t(cell.runs[i].start) + cell.runs[i].length >=
                      int64_t(cell.runs[i - 1].start) + cell.runs[i - 1].length;
    for (int64_t k = first; k < shown_end; ++k) {
        const int64_t start = k > 0 ? wrap_ends_[size_t(k - 1)] : 0;
        const int64_t end = k + 1 < lines ? wrap_ends_[size_t(k)] : int64_t(cell.text.size());
        auto run = cell.runs.begin();
        if (ordered)
            run = std::partition_point(cell.runs.begin(), cell.runs.end(),
                                       [start](const NE_TEXT_RUN& r) { return int64_t(r.start) + r.length <= start; });
        // The runs' parts on this wrapped line.
        for (; run != cell.runs.end(); ++run) {
            if (ordered && run->start >= end) break;
            const int64_t a = std::max<int64_t>(run->start, start), b = std::min<int64_t>(run->start + run->length, end);
            if (a >= b) continue;
            // Each piece is placed by the width of the text from its wrapped line's start, so
            // every wrapped line begins at x.
            const int32_t start_x = x + measurer_.MeasureText(text + start, a - start);
            painter_.setPen(Colour(run->style));
            painter_.drawText(start_x, y + int32_t(k) * step + ascent_, Shown(text + a, b - a));
        }
    }
}

void CNERowPainter::DrawCheck(const QRect& rect, const QColor& colour) {
    const QPoint c = rect.center();
    painter_.setPen(QPen(colour, 2));
    painter_.drawLine(c.x() - 5, c.y(), c.x() - 1, c.y() + 4);
    painter_.drawLine(c.x() - 1, c.y() + 4, c.x() + 6, c.y() - 4);
}

void CNERowPainter::DrawCellText(const QRect& rect, const RowCell& cell, int64_t from, int32_t visible_left,
                                 int32_t visible_right) {
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int64_t length = int64_t(cell.text.size()) - from;
    // A caption, or text of at most 256 units past the shown start, is drawn whole and Qt clips it
    // to the rect.
    if (cell.caption >= 0 || length <= kLongCellUnits) {
        painter_.drawText(rect, flags, from > 0 ? Shown(cell.text.c_str() + from, length) : CellString(cell));
        return;
    }
    // A long text (a remark of many characters is as wide as its column):
    // only the characters inside the window are laid out, found by each
    // character's width, measured once, as a long line's wrapped lines are.
    const int32_t lo = std::max(rect.left(), visible_left) - rect.left();
    const int32_t hi = std::min(rect.right() + 1, visible_right) - rect.left();
    if (hi <= lo) return;
    const char16_t* text = cell.text.c_str() + from;
    std::vector<int64_t> right(static_cast<size_t>(length));
    measurer_.MeasureCharacterRights(text, length, right.data());
    // From the first character that ends past lo to the one that reaches hi.
    int64_t first = int64_t(std::upper_bound(right.begin(), right.end(), int64_t(lo)) - right.begin());
    int64_t end = std::min<int64_t>(length, int64_t(std::lower_bound(right.begin(), right.end(), int64_t(hi)) -
                                                    right.begin()) + 1);
    if (first >= end) return;
    // A surrogate pair cut at either end is kept whole, so no half character is drawn.
    if (first > 0 && QChar::isLowSurrogate(text[first]) && QChar::isHighSurrogate(text[first - 1])) --first;
    if (end < length && QChar::isLowSurrogate(text[end])) ++end;
    const int32_t start_x = rect.left() + int32_t(first > 0 ? right[size_t(first - 1)] : 0);
    painter_.drawText(QRect(start_x, rect.top(), rect.right() + 1 - start_x, rect.height()), flags,
                      Shown(text + first, end - first));
}

void CNERowPainter::DrawTableRow(const RowInfo& info, RowCell* cells, int n, int32_t x, int32_t top, int32_t bottom,
                                 int32_t width, bool current) {
    const int32_t pad_x = settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    const int32_t pad_y = settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    const int32_t left = gGetTextAreaLeft(settings_, &data_);
    const bool header = IsHeader(info.row_kind);
    const bool last_line = !header && info.line == info.entry_rows - 1;
    const bool in_method = InsideMethod(info.element);
    const bool selected = shown_.IsWholeRowSelected(info);
    // widths_ is refilled for every table row, since the columns depend on the row's kind and
    // element.
    gComputeColumnWidths(measurer_, settings_, info, widths_);

    painter_.fillRect(QRect(left, top, x - left, bottom - top), Colour(current ? 15 : 0));
    const QColor grid = Colour(in_method ? 20 : 19);
    const QColor attribute_line = Colour(in_method ? 22 : 21);
    int32_t cell_left = x;
    for (int i = 0; i < n; ++i) {
        const RowCell& cell = cells[i];
        const int32_t kind = cell.cell_kind;
        const int32_t column = widths_.widths[kind];
        if (column <= 0) continue;
        const bool resizable = kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE ||
                               kind == NE_CELL_RETURN_REMARK_LABEL;
        // A resizable column is two pixels wider, to hold its resize line at right - 2.
        const int32_t right = cell_left + 2 * pad_x + column + (resizable ? 2 : 0);
        // The fill index is chosen in priority order: selection first, then header rows by their
        // kind, then the current row, then attribute, return and ordinary cells.
        int32_t fill = header ? info.row_kind + 4 : current ? 15 : 3;
        const bool cell_selected = selected || shown_.IsAttributeLineSelected(info, kind);
        if (cell_selected) fill = 14;
        else if (!header && !current) {
            if (kind == NE_CELL_ATTR_NAME) fill = 16;
            else if (kind == NE_CELL_ATTR_VALUE) fill = 17;
            else if (kind == NE_CELL_RETURN_TYPE_LABEL || kind == NE_CELL_RETURN_REMARK_LABEL) fill = 12;
        }
        const QRect rect(cell_left, top, right - cell_left, bottom - top);
        painter_.fillRect(rect, Colour(fill));

        // Lines between attribute lines.
        if (!header && !last_line && (kind == NE_CELL_ATTR_NAME || kind == NE_CELL_ATTR_VALUE) &&
            info.line < info.element->GetShownAttributeCount()) {
            painter_.setPen(attribute_line);
            painter_.drawLine(cell_left, bottom - 2, kind == NE_CELL_ATTR_VALUE ? right - 2 : right, bottom - 2);
        }
        // Grid lines.
        painter_.setPen(grid);
        if (i == 0) painter_.drawLine(x, top, x, bottom - 1);
        painter_.drawLine(right, top, right, bottom - 1);
        if (header) painter_.drawLine(cell_left, top, right + 1, top);
        if (last_line) painter_.drawLine(cell_left, bottom - 1, right + 1, bottom - 1);
        if (!header && resizable) {
            // A column whose width was stored for this element shows its resize line in its own
            // colour, and otherwise in the grid colour.
            const bool stored = settings_.GetStoredColumnWidth(info.element, kind) > 0;
            painter_.setPen(stored ? Colour(23) : grid);
            painter_.drawLine(right - 2, top, right - 2, bottom - 1);
        }

        // The element's icon before a header's name caption.
        const int32_t text_left = gGetCellTextLeft(settings_, info, cell_left, i);
        if (header && i == 0)
            DrawHeaderIcon(info.element->GetType(), cell_left + pad_x,
                           top + pad_y + (settings_.GetFontHeight() - kNEHeaderIconSize) / 2);
        // The caret cell's button at the cell's right end.
        int32_t text_right = right - pad_x;
        if (!header && info.row == button_row_ && i == button_cell_ && button_image_ != NE_CELL_BUTTON_NONE) {
            const int32_t above = gGetRowSpaceAbove(settings_, info);
            DrawCellButton(QRect(gGetCellButtonLeft(settings_, right), gGetCellButtonTop(settings_, info, top - above),
                                 kNECellButtonSize, kNECellButtonSize),
                           button_image_);
            text_right -= kNECellButtonRoom;
        }
        // Text, or a check mark for a set flag.
        const QRect text_rect(text_left, top + pad_y, std::max(text_right - text_left, 0), settings_.GetFontHeight());
        // Flag cells show no text: a check is drawn only for a true label, and an empty cell
        // otherwise.
        if (!header && (kind == NE_CELL_PUBLIC || kind == NE_CELL_STATIC || kind == NE_CELL_REFERENCE)) {
            if (cell.caption == NE_LABEL_TRUE) DrawCheck(rect, Colour(cell.style));
        } else {
            // The caret's value cell shows its text from the offset on.
            const int64_t shown = ShownFrom(info, i, cell);
            const int64_t length = int64_t(cell.text.size());
            painter_.setPen(Colour(cell_selected ? 61 : cell.style));
            DrawCellText(text_rect, cell, shown, gGetTextAreaLeft(settings_, &data_), width);
            int64_t from = 0, to = 0;
            // A partial selection is drawn over the text, clipped to the text rect. Characters
            // before the shown offset are left out, and a range ending before the offset draws
            // nothing.
            if (!cell_selected && cell.caption < 0 && shown_.GetSelectedRange(info, i, length, &from, &to) && to > shown) {
                painter_.save();
                painter_.setClipRect(text_rect, Qt::IntersectClip);
                DrawSelectedText(cell.text.c_str() + shown, std::max(from, shown) - shown, to - shown,
                                 text_rect.left(), text_rect.top());
                painter_.restore();
            }
        }
        // The next cell starts one pixel past this cell's right grid line.
        cell_left = right + 1;
    }
    if (cell_left < width) painter_.fillRect(QRect(cell_left, top, width - cell_left, bottom - top), Colour(0));
}
