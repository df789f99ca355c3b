#include "editor/nerowpainter.h"

#include <algorithm>

#include <QFontMetrics>
#include <QString>

#include "editor/core/nebracket.h"
#include "editor/core/rowmetrics.h"
#include "editor/nefindmarks.h"
#include "progdoc/prgelement.h"

namespace {

QColor FromBgr(uint32_t bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

bool IsHeader(int32_t kind) { return kind >= NE_ROW_PACKAGE_HEADER && kind <= NE_ROW_LOCAL_VARIABLE_HEADER; }

// Control characters show as blanks.
QString Shown(const char16_t* text, int64_t length) {
    QString s = QString::fromUtf16(text, qsizetype(length));
    for (QChar& c : s)
        if (c.unicode() < 32) c = u' ';
    return s;
}

QString CellString(const RowCell& cell) {
    if (cell.caption >= 0) {
        const NE_LABEL& label = gGetNELabel(cell.caption);
        return QString::fromUtf16(label.text, label.length);
    }
    return Shown(cell.text.c_str(), int64_t(cell.text.size()));
}

// Whether a row belongs to a table inside a method (grid pens 20 and 22).
bool InsideMethod(const CPrgElement* e) {
    for (const CPrgElement* p = e->GetParentElement(); p; p = p->GetParentElement())
        if (p->GetType() == PRG_METHOD) return true;
    return false;
}

}  // namespace

CNERowPainter::CNERowPainter(QPainter& painter, CNEPrgDocData& data, CNEDocSetting& settings, const QFont& font)
    : painter_(painter), data_(data), settings_(settings), measurer_(font), font_(font) {
    painter_.setFont(font_);
    ascent_ = QFontMetrics(font_).ascent();
}

QColor CNERowPainter::Colour(int32_t index) { return FromBgr(settings_.GetColour(index)); }

void CNERowPainter::Paint(int64_t top_row, int32_t width, int32_t height, int64_t caret_row, int32_t h_offset) {
    RowInfo info;
    int32_t y = 0;
    const bool highlight = settings_.GetSwitch(NE_SWITCH_CURRENT_LINE);
    for (bool ok = data_.GetRowInfo(top_row, info); ok && y < height; ok = data_.NextRow(info))
        y += DrawRow(info, y, width, highlight && info.row == caret_row, h_offset);
    if (y < height) {
        DrawMargin(y, height - y, width, false);
        const int32_t left = gGetTextAreaLeft(settings_);
        painter_.fillRect(QRect(left, y, width - left, height - y), Colour(0));
    }
}

bool CNERowPainter::IsWholeRowSelected(int64_t row, int64_t text_length) const {
    const NE_PAINT_SELECTION& s = selection_;
    if (!s.active || (s.lo_row == s.hi_row && !s.marked)) return false;
    const int64_t first = s.lo_cell == 0 && s.lo_character == 0 ? s.lo_row : s.lo_row + 1;
    const int64_t last = s.hi_cell > 0 || s.hi_character > 0 || s.marked ? s.hi_row : s.hi_row - 1;
    // A text line the selection ends inside is selected in part.
    if (row == s.hi_row && !s.marked && text_length >= 0 && s.hi_character < text_length) return false;
    return row >= first && row <= last;
}

bool CNERowPainter::GetSelectedRange(int64_t row, int cell, int64_t length, int64_t* from, int64_t* to) const {
    const NE_PAINT_SELECTION& s = selection_;
    if (!s.active || s.marked) return false;
    if (s.lo_row != s.hi_row) {
        // Over several rows: the tail of the upper row's cell, or the head
        // of the lower text line when the upper row is taken whole.
        if (row == s.lo_row && cell == s.lo_cell && (s.lo_cell > 0 || s.lo_character > 0)) {
            *from = std::min(s.lo_character, length);
            *to = length;
        } else if (row == s.hi_row && cell == s.hi_cell && s.lo_cell == 0 && s.lo_character == 0) {
            *from = 0;
            *to = std::min(s.hi_character, length);
        } else {
            return false;
        }
        return *from < *to;
    }
    if (s.lo_row != row || s.lo_cell != cell || s.hi_cell != cell) return false;
    *from = std::min(std::min(s.lo_character, s.hi_character), length);
    *to = std::min(std::max(s.lo_character, s.hi_character), length);
    return *from < *to;
}

void CNERowPainter::DrawSelectedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top) {
    DrawMarkedText(text, from, to, x, top, 14, 61);
}

void CNERowPainter::DrawMarkedText(const char16_t* text, int64_t from, int64_t to, int32_t x, int32_t top,
                                   int32_t brush, int32_t style) {
    const int32_t left = x + measurer_.MeasureText(text, from);
    const int32_t right = x + measurer_.MeasureText(text, to);
    painter_.fillRect(QRect(left, top, std::max(right - left, 1), settings_.GetFontHeight()), Colour(brush));
    painter_.setPen(Colour(style));
    painter_.drawText(left, top + ascent_, Shown(text + from, to - from));
}

void CNERowPainter::DrawBracketMarks(const RowInfo& info, const RowCell* cells, int n, int32_t x, int32_t top,
                                     int32_t width) {
    if (!settings_.GetSwitch(NE_SWITCH_BRACKET_MATCHING) || info.row != bracket_row_ || bracket_cell_ < 0 ||
        bracket_cell_ >= n)
        return;
    const RowCell& cell = cells[bracket_cell_];
    if (cell.caption >= 0) return;
    const int64_t at = gFindBracketAtCaret(cell.text, bracket_character_);
    const int64_t partner = at < 0 ? -1 : gFindMatchingBracket(cell.text, at);
    if (partner < 0) return;
    int32_t text_left = x, mark_top = top;
    if (info.row_kind != NE_ROW_COMMENT && info.row_kind != NE_ROW_STATEMENT) {
        int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
        NE_COLUMN_WIDTHS widths;
        gGetCellEdges(measurer_, settings_, info, x, width, widths, lefts, rights);
        if (rights[bracket_cell_] <= lefts[bracket_cell_]) return;
        text_left = gGetCellTextLeft(settings_, info, lefts[bracket_cell_]);
        mark_top = top + settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    }
    for (int64_t position : {at, partner})
        DrawMarkedText(cell.text.c_str(), position, position + 1, text_left, mark_top, 18, 61);
}

void CNERowPainter::DrawMargin(int32_t y, int32_t height, int32_t width, bool current) {
    const int32_t band = settings_.GetLineNumberWidth();
    painter_.fillRect(QRect(0, y, kNEFoldBandWidth, height), Colour(1));
    if (band > 0) painter_.fillRect(QRect(kNEFoldBandWidth, y, band, height), Colour(2));
    const int32_t left = gGetTextAreaLeft(settings_);
    const int32_t from = kNEFoldBandWidth + band;
    if (left > from) painter_.fillRect(QRect(from, y, left - from, height), Colour(0));
    if (current) painter_.fillRect(QRect(0, y, left, height), Colour(15));
}

int32_t CNERowPainter::DrawRow(const RowInfo& info, int32_t y, int32_t width, bool current, int32_t h_offset) {
    const int32_t height = gGetRowHeight(settings_, info);
    const int32_t above = gGetRowSpaceAbove(settings_, info);
    const int32_t left = gGetTextAreaLeft(settings_);
    const int32_t x = gGetElementIndent(settings_, info.element) - h_offset;
    RowCell cells[kNEMaxRowCells];
    int n = gBuildRowCells(info, cells, true, -1, nullptr);

    painter_.save();
    painter_.setClipRect(QRect(left, y, width - left, height));
    painter_.fillRect(QRect(left, y, width - left, above), Colour(0));
    if (int32_t style = gGetSeparatorStyle(settings_, info.element, info.index);
        style && above > 0 && (IsHeader(info.row_kind) || info.row_kind == NE_ROW_COMMENT)) {
        painter_.setPen(QPen(Colour(style), 1, style == 29 ? Qt::DotLine : Qt::SolidLine));
        painter_.drawLine(kNEFoldBandWidth, y + above / 2, width, y + above / 2);
    }
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        if (n > 0) {
            DrawTextRow(cells[0], x, y + above, width, current);
            const char16_t* text = cells[0].text.c_str();
            const int64_t length = int64_t(cells[0].text.size());
            int64_t from = 0, to = 0;
            if (IsWholeRowSelected(info.row, length)) {
                // An empty line shows one selected blank.
                if (length == 0) DrawSelectedText(u" ", 0, 1, x, y + above);
                else DrawSelectedText(text, 0, length, x, y + above);
            } else if (GetSelectedRange(info.row, 0, length, &from, &to)) {
                DrawSelectedText(text, from, to, x, y + above);
            }
        }
    } else {
        DrawTableRow(info, cells, n, x, y + above, y + height, width, current);
    }
    gPaintNEFindMarks(painter_, data_, settings_, measurer_, info, x, y + above, width);
    DrawBracketMarks(info, cells, n, x, y + above, width);
    painter_.restore();

    DrawMargin(y, height, width, current);
    // Line numbers on the first line of entries and statements.
    const int32_t band = settings_.GetLineNumberWidth();
    const int64_t serial = info.element->GetSerialNumber();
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
    const int32_t line_pad =
        IsHeader(info.row_kind) || info.row_kind >= NE_ROW_COMMENT ? 0 : settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    DrawFoldMark(info, y + above + line_pad);
    return height;
}

void CNERowPainter::DrawFoldMark(const RowInfo& info, int32_t line_top) {
    bool folded = false;
    if (!gHasNEFoldMark(info, fold_caret_row_, &folded)) return;
    // A boxed "+" (folded) or "-" (unfolded), centred on the text line.
    const int32_t box = 9;
    const int32_t cx = settings_.GetLineNumberWidth() + kNEFoldMarkOffset + kNEFoldMarkSize / 2;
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

void CNERowPainter::DrawTextRow(const RowCell& cell, int32_t x, int32_t y, int32_t width, bool current) {
    const int32_t line = settings_.GetFontHeight();
    const int32_t left = gGetTextAreaLeft(settings_);
    painter_.fillRect(QRect(left, y, width - left, line), Colour(current ? 15 : 0));
    const char16_t* text = cell.text.c_str();
    for (const NE_TEXT_RUN& run : cell.runs) {
        const int32_t start_x = x + measurer_.MeasureText(text, run.start);
        painter_.setPen(Colour(run.style));
        painter_.drawText(start_x, y + ascent_, Shown(text + run.start, run.length));
    }
}

void CNERowPainter::DrawCheck(const QRect& rect, const QColor& colour) {
    const QPoint c = rect.center();
    painter_.setPen(QPen(colour, 2));
    painter_.drawLine(c.x() - 5, c.y(), c.x() - 1, c.y() + 4);
    painter_.drawLine(c.x() - 1, c.y() + 4, c.x() + 6, c.y() - 4);
}

void CNERowPainter::DrawTableRow(const RowInfo& info, RowCell* cells, int n, int32_t x, int32_t top, int32_t bottom,
                                 int32_t width, bool current) {
    const int32_t pad_x = settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    const int32_t pad_y = settings_.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    const int32_t left = gGetTextAreaLeft(settings_);
    const bool header = IsHeader(info.row_kind);
    const bool last_line = !header && info.line == info.entry_rows - 1;
    const bool in_method = InsideMethod(info.element);
    const bool selected = IsWholeRowSelected(info.row);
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
        const int32_t right = cell_left + 2 * pad_x + column + (resizable ? 2 : 0);
        int32_t fill = header ? info.row_kind + 4 : current ? 15 : 3;
        if (selected) fill = 14;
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
            const bool stored = settings_.GetStoredColumnWidth(info.element, kind) > 0;
            painter_.setPen(stored ? Colour(23) : grid);
            painter_.drawLine(right - 2, top, right - 2, bottom - 1);
        }

        // Text, or a check mark for a set flag.
        const QRect text_rect(cell_left + pad_x, top + pad_y, right - cell_left - 2 * pad_x,
                              settings_.GetFontHeight());
        if (!header && (kind == NE_CELL_PUBLIC || kind == NE_CELL_STATIC || kind == NE_CELL_REFERENCE)) {
            if (cell.caption == NE_LABEL_TRUE) DrawCheck(rect, Colour(cell.style));
        } else {
            painter_.setPen(Colour(selected ? 61 : cell.style));
            painter_.drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, CellString(cell));
            int64_t from = 0, to = 0;
            if (!selected && cell.caption < 0 &&
                GetSelectedRange(info.row, i, int64_t(cell.text.size()), &from, &to)) {
                painter_.save();
                painter_.setClipRect(text_rect, Qt::IntersectClip);
                DrawSelectedText(cell.text.c_str(), from, to, text_rect.left(), text_rect.top());
                painter_.restore();
            }
        }
        cell_left = right + 1;
    }
    if (cell_left < width) painter_.fillRect(QRect(cell_left, top, width - cell_left, bottom - top), Colour(0));
}
