// The program viewer's pixels, mouse and navigation keys.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <algorithm>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <cmath>

#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "ide/core/plugincommands.h"
#include "editor/qtmeasurer.h"
#include "platform/qt/qtkeymap.h"

namespace {

constexpr uint32_t kShift = 0x8000;
constexpr uint32_t kCtrl = 0x2000;
constexpr uint32_t kShiftF10 = kShift | 0x79;
constexpr int64_t kRepeatMs = 1000;
constexpr int32_t kLast = 2147483647;  // the last cell or the end of the text

int64_t SystemClock() { return QDateTime::currentMSecsSinceEpoch(); }

struct RowGeometry {
    RowInfo info;
    NE_COLUMN_WIDTHS widths;
    RowCell cells[kNEMaxRowCells];
    int32_t lefts[kNEMaxRowCells];
    int32_t rights[kNEMaxRowCells];
    int n = 0;
};

int64_t CellLength(const RowGeometry& g, int cell) {
    if (cell < 0 || cell >= g.n || g.cells[cell].caption >= 0) return 0;
    return int64_t(g.cells[cell].text.size());
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character before `at` (a surrogate pair counts as one).
int64_t PreviousCharacter(const std::u16string& text, int64_t at) {
    if (at <= 0) return 0;
    --at;
    if (at > 0 && at < int64_t(text.size()) && IsLowSurrogate(text[size_t(at)]) &&
        IsHighSurrogate(text[size_t(at - 1)]))
        --at;
    return at;
}

int64_t NextCharacter(const std::u16string& text, int64_t at) {
    const int64_t length = int64_t(text.size());
    if (at >= length) return length;
    if (at + 1 < length && IsHighSurrogate(text[size_t(at)]) && IsLowSurrogate(text[size_t(at + 1)])) return at + 2;
    return at + 1;
}

bool IsWordUnit(char16_t c) { return gIsNameChar(c); }

// The start of the word before `at`, and the end of the word after it.
int64_t PreviousWordStart(const std::u16string& text, int64_t at) {
    while (at > 0 && !IsWordUnit(text[size_t(at - 1)])) --at;
    while (at > 0 && IsWordUnit(text[size_t(at - 1)])) --at;
    return at;
}

int64_t NextWordEnd(const std::u16string& text, int64_t at) {
    const int64_t length = int64_t(text.size());
    while (at < length && !IsWordUnit(text[size_t(at)])) ++at;
    while (at < length && IsWordUnit(text[size_t(at)])) ++at;
    return at;
}

}  // namespace

// --- geometry ---

namespace {

// `shift`: the pixels the text area is scrolled left by.
bool Geometry(CNEPrgDocData& data, CNEDocSetting& settings, int64_t row, int32_t width, int32_t shift,
              RowGeometry& g) {
    if (!data.GetRowInfo(row, g.info)) return false;
    CNEQtMeasurer measurer(gMakeNEFont(settings.GetFont()));
    g.n = gBuildRowCells(g.info, g.cells, false, -1, nullptr);
    gGetCellEdges(measurer, settings, g.info, gGetElementIndent(settings, g.info.element) - shift, width, g.widths,
                  g.lefts, g.rights);
    return true;
}

// A value cell's text from which the caret's offset is first placed by
// the characters' widths, not by measuring ever shorter tails.
constexpr int64_t kLongCellText = 256;

bool IsValueCell(int32_t cell_kind) { return cell_kind == NE_CELL_INITIAL_VALUE || cell_kind == NE_CELL_ATTR_VALUE; }

// The character nearest to x (from the text's left) on wrapped line k of a
// text; before the last character of a line that is not the text's last,
// so that the caret stays on that line.
int64_t WrappedCharacterAt(INETextMeasurer& measurer, const std::u16string& text, const std::vector<int64_t>& ends,
                           int64_t k, int32_t x) {
    const int64_t start = k > 0 ? ends[size_t(k - 1)] : 0, end = ends[size_t(k)];
    int64_t at = start + gGetCharacterAt(measurer, text.c_str() + start, end - start, x);
    if (k + 1 < int64_t(ends.size()) && at >= end) at = std::max(start, PreviousCharacter(text, end));
    return at;
}

}  // namespace

bool CComNEDocViewer::FitCellTextOffset() {
    const int64_t old = GetCellTextOffset();
    offset_row_ = caret_.row;
    offset_cell_ = caret_.cell;
    cell_offset_ = 0;
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    RowGeometry g;
    if (settings && window_ && Geometry(*data_, *settings, caret_.row, window_->width(), 0, g) && caret_.cell >= 0 &&
        caret_.cell < g.n && IsValueCell(g.cells[caret_.cell].cell_kind) && g.cells[caret_.cell].caption < 0) {
        const std::u16string& text = g.cells[caret_.cell].text;
        const int64_t character = std::clamp<int64_t>(caret_.character, 0, int64_t(text.size()));
        int64_t offset = std::min(old, character);
        // Never between the halves of a surrogate pair.
        if (offset > 0 && offset < int64_t(text.size()) && IsLowSurrogate(text[size_t(offset)]) && IsHighSurrogate(text[size_t(offset - 1)])) --offset;
        const int32_t room = gGetCaretTextRoom(g.widths.widths[g.cells[caret_.cell].cell_kind],
                                               GetCaretValueButtonCode(nullptr) != 0);
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        auto fits = [&](int64_t from) { return measurer.MeasureText(text.c_str() + from, character - from) <= room; };
        if (character - offset > kLongCellText) {
            // A long text: the offset its characters measured one by one
            // give first (each once), then the exact one from there.
            std::vector<int64_t> right(size_t(character - offset) + 1, 0);
            measurer.MeasureCharacterRights(text.c_str() + offset, character - offset, right.data() + 1);
            const int64_t total = right.back();
            int64_t guess = offset +
                            (std::lower_bound(right.begin(), right.end(), total - room) - right.begin());
            guess = std::min(guess, character);
            if (guess > 0 && guess < int64_t(text.size()) && IsLowSurrogate(text[size_t(guess)]) &&
                IsHighSurrogate(text[size_t(guess - 1)]))
                --guess;
            while (guess > offset && fits(PreviousCharacter(text, guess))) guess = PreviousCharacter(text, guess);
            offset = std::max(offset, guess);
        }
        while (offset < character && !fits(offset)) offset = NextCharacter(text, offset);
        cell_offset_ = offset;
    }
    return cell_offset_ != old;
}

NE_TEXT_WRAP CComNEDocViewer::TextWrap(INETextMeasurer& measurer) const {
    if (const CNEDocSetting* settings = data_->GetSettings()) wrap_cache_.SetFont(settings->GetFont());
    return NE_TEXT_WRAP{&measurer, window_ ? window_->width() : 0, &wrap_cache_};
}

CNETextWrapCache& CComNEDocViewer::GetWrapCache() {
    if (const CNEDocSetting* settings = data_->GetSettings()) wrap_cache_.SetFont(settings->GetFont());
    return wrap_cache_;
}

bool CComNEDocViewer::GetRowTop(int64_t row, int32_t* top) {
    const CNEDocSetting* settings = data_->GetSettings();
    if (!settings || row < top_row_ || !window_) return false;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    const NE_TEXT_WRAP wrap = TextWrap(measurer);
    int32_t y = 0;
    RowInfo info;
    for (bool ok = data_->GetRowInfo(top_row_, info); ok && y < window_->height(); ok = data_->NextRow(info)) {
        if (info.row == row) {
            *top = y;
            return true;
        }
        y += gGetRowHeight(*settings, info, &wrap);
    }
    return false;
}

int64_t CComNEDocViewer::LastShownRow() {
    const CNEDocSetting* settings = data_->GetSettings();
    int64_t last = top_row_;
    if (!settings || !window_) return last;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    const NE_TEXT_WRAP wrap = TextWrap(measurer);
    int32_t y = 0;
    RowInfo info;
    for (bool ok = data_->GetRowInfo(top_row_, info); ok; ok = data_->NextRow(info)) {
        y += gGetRowHeight(*settings, info, &wrap);
        if (y > window_->height()) break;
        last = info.row;
    }
    return last;
}

void CComNEDocViewer::ScrollView(int32_t code) {
    // The owner moves its bar and hands the move back (OnOwnerScroll).
    if (owner_) owner_->SendScroll(SCROLL_BAR_VERT, code, 0);
    else OnOwnerScroll(SCROLL_BAR_VERT, code, 0);
}

bool CComNEDocViewer::HitTest(int32_t x, int32_t y, NE_CARET& out) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    if (!settings || !window_) return false;
    CNEQtMeasurer wrap_measurer(gMakeNEFont(settings->GetFont()));
    const NE_TEXT_WRAP wrap = TextWrap(wrap_measurer);
    int32_t top = 0;
    RowInfo info;
    for (bool ok = data_->GetRowInfo(top_row_, info); ok; ok = data_->NextRow(info)) {
        const int32_t height = gGetRowHeight(*settings, info, &wrap);
        if (y < top + height) break;
        top += height;
        if (top > window_->height()) return false;
    }
    if (!info.element) return false;
    RowGeometry g;
    if (!Geometry(*data_, *settings, info.row, window_->width(), GetHOffset(), g) || g.n == 0) return false;
    // A wrapped text line: the wrapped line under y, the character under x in it.
    const std::vector<int64_t> ends = gWrapNERowText(*settings, info, g.cells[0].text, &wrap);
    if (ends.size() > 1) {
        const int32_t line_height = settings->GetFontHeight() + kNEWrappedLineGap;
        const int64_t k = std::clamp<int64_t>((y - top - gGetRowSpaceAbove(*settings, info)) / line_height, 0,
                                              int64_t(ends.size()) - 1);
        out = NE_CARET{info.row, 0, WrappedCharacterAt(wrap_measurer, g.cells[0].text, ends, k,
                                                        x - gGetCellTextLeft(*settings, g.info, g.lefts[0], 0))};
        return true;
    }
    // Text scrolled under the margin is not there to be hit: a point in the
    // margin counts as the text area's left edge, and lands on the first
    // character boundary shown.
    const int32_t area_left = gGetTextAreaLeft(*settings, data_);
    const bool shown_only = GetHOffset() > 0;
    if (shown_only) x = std::max(x, area_left);
    int cell = 0;
    for (int i = 0; i < g.n; ++i)
        if (g.rights[i] > g.lefts[i] && x >= g.lefts[i]) cell = i;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    const int32_t text_left = gGetCellTextLeft(*settings, g.info, g.lefts[cell], cell);
    const std::u16string& text = g.cells[cell].text;
    // The caret's value cell shows its text from the offset on.
    const int64_t offset = info.row == caret_.row && cell == caret_.cell
                               ? std::min<int64_t>(GetCellTextOffset(), int64_t(text.size()))
                               : 0;
    out = NE_CARET{info.row, cell,
                   g.cells[cell].caption >= 0
                       ? 0
                       : offset + gGetCharacterAt(measurer, text.c_str() + offset, int64_t(text.size()) - offset,
                                                  x - text_left)};
    if (shown_only && g.cells[cell].caption < 0) {
        const int64_t length = int64_t(text.size());
        while (out.character < length &&
               text_left + measurer.MeasureText(text.c_str() + offset, out.character - offset) < area_left)
            out.character = NextCharacter(text, out.character);
    }
    return true;
}

bool CComNEDocViewer::GetCaretX(int32_t shift, int32_t* x) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    RowGeometry g;
    if (!settings || !window_ || !Geometry(*data_, *settings, caret_.row, window_->width(), shift, g) || g.n == 0)
        return false;
    const int cell = caret_.cell < g.n ? caret_.cell : g.n - 1;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    const std::u16string& text = g.cells[cell].text;
    const int64_t character = std::min<int64_t>(caret_.character, int64_t(text.size()));
    int64_t offset = cell == caret_.cell ? std::min(GetCellTextOffset(), character) : 0;
    // In a wrapped text line, from the start of the wrapped line that holds it.
    const NE_TEXT_WRAP wrap = TextWrap(measurer);
    const std::vector<int64_t> ends = gWrapNERowText(*settings, g.info, g.cells[0].text, &wrap);
    if (ends.size() > 1) {
        const int64_t k = gGetNEWrappedLineOf(ends, character);
        offset = k > 0 ? ends[size_t(k - 1)] : 0;
    }
    // A long cell text (a remark) is measured character by character.
    *x = gGetCellTextLeft(*settings, g.info, g.lefts[cell], cell) +
         int32_t(std::min<int64_t>(gMeasureNELongText(measurer, text.c_str() + offset, character - offset),
                                   INT32_MAX));
    return true;
}

bool CComNEDocViewer::GetCaretPixel(int32_t* x, int32_t* top, int32_t* height) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    int32_t row_top = 0;
    RowInfo info;
    if (!settings || !GetRowTop(caret_.row, &row_top) || !data_->GetRowInfo(caret_.row, info)) return false;
    if (!GetCaretX(GetHOffset(), x)) return false;
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    *top = row_top + gGetRowSpaceAbove(*settings, info) +
           (text_row ? 0 : settings->GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y));
    *height = settings->GetFontHeight();
    if (text_row) {
        // The wrapped line that holds the caret.
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        const NE_TEXT_WRAP wrap = TextWrap(measurer);
        const std::vector<int64_t> ends = gWrapNERow(*settings, info, &wrap);
        *top += int32_t(gGetNEWrappedLineOf(ends, caret_.character)) * (*height + kNEWrappedLineGap);
    }
    return true;
}

// --- keys ---

bool CComNEDocViewer::ExecuteKeyCommand(uint32_t code) {
    if (code == 0) return false;
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    const int64_t rows = data_->GetRowCount();
    if (!settings || rows <= 0) return false;
    const int64_t now = clock_ ? clock_() : SystemClock();
    const bool repeat = code == last_key_ && now - last_key_time_ <= kRepeatMs;
    last_key_ = code;
    last_key_time_ = now;
    // Ctrl+Enter and Shift+Enter break a value or remark line.
    if (BreakLineInValueCell(code)) return true;

    const bool extend = (code & kShift) != 0 && code != (kShift | 0x09);
    const uint32_t key = code == (kShift | 0x09) ? code : (code & ~kShift);
    const int32_t width = window_ ? window_->width() : 0;
    RowGeometry g;
    if (!Geometry(*data_, *settings, caret_.row, width, GetHOffset(), g)) return false;
    NE_CARET to = caret_;
    const int64_t length = CellLength(g, caret_.cell);
    // From the start of the caret's cell: the end of the cell before, else of
    // the row before.
    auto previous_cell_end = [&](NE_CARET& c) {
        if (caret_.cell > 0) {
            c.cell = caret_.cell - 1;
            c.character = kLast;
        } else if (c.row > 0) {
            c.row -= 1;
            c.cell = kLast;
            c.character = kLast;
        }
    };
    // From the end of the caret's cell: the start of the next cell, else of
    // the next row.
    auto next_cell_start = [&](NE_CARET& c) {
        if (caret_.cell + 1 < g.n) {
            c.cell = caret_.cell + 1;
            c.character = 0;
        } else if (caret_.row + 1 < rows) {
            c = NE_CARET{caret_.row + 1, 0, 0};
        }
    };
    const std::u16string empty;
    const std::u16string& cell_text =
        caret_.cell < g.n && g.cells[caret_.cell].caption < 0 ? g.cells[caret_.cell].text : empty;
    switch (key) {
    case kCtrl | 0x25:  // Ctrl+Left: the previous word start in the cell, else as Left
        if (caret_.character > 0) to.character = PreviousWordStart(cell_text, std::min(caret_.character, length));
        else previous_cell_end(to);
        break;
    case kCtrl | 0x27:  // Ctrl+Right: the next word end in the cell
        if (caret_.character < length) to.character = NextWordEnd(cell_text, caret_.character);
        else next_cell_start(to);
        break;
    case 0x24:  // Home
        to.character = 0;
        if (repeat && caret_.character == 0) to.cell = 0;
        break;
    case 0x23:  // End
        to.character = kLast;
        if (repeat && caret_.character >= length) {
            to.cell = kLast;
            to.character = 0;
        }
        break;
    case 0x25:  // Left
        if (!extend && HasSelection() && anchor_.row == caret_.row && anchor_.cell == caret_.cell &&
            anchor_.character < caret_.character) {
            to = anchor_;
        } else if (caret_.character > 0) {
            to.character = PreviousCharacter(cell_text, std::min(caret_.character, length));
        } else {
            previous_cell_end(to);
        }
        break;
    case 0x27:  // Right
        if (!extend && HasSelection() && anchor_.row == caret_.row && anchor_.cell == caret_.cell &&
            anchor_.character > caret_.character) {
            to = anchor_;
        } else if (caret_.character < length) {
            to.character = NextCharacter(cell_text, caret_.character);
        } else {
            next_cell_start(to);
        }
        break;
    case 0x26:  // Up
    case 0x28: {  // Down
        const bool up = key == 0x26;
        CNEQtMeasurer wrap_measurer(gMakeNEFont(settings->GetFont()));
        const NE_TEXT_WRAP wrap = TextWrap(wrap_measurer);
        int32_t caret_x = 0;
        const bool have_x = GetCaretX(GetHOffset(), &caret_x);
        // Within a wrapped text line: the wrapped line above or below.
        const std::vector<int64_t> here_ends =
            g.n > 0 ? gWrapNERowText(*settings, g.info, g.cells[0].text, &wrap) : std::vector<int64_t>{0};
        const int64_t here_line = gGetNEWrappedLineOf(here_ends, caret_.character);
        if (have_x && here_ends.size() > 1 && (up ? here_line > 0 : here_line + 1 < int64_t(here_ends.size()))) {
            to.character = WrappedCharacterAt(wrap_measurer, g.cells[0].text, here_ends, here_line + (up ? -1 : 1),
                                              caret_x - gGetCellTextLeft(*settings, g.info, g.lefts[0], 0));
            break;
        }
        const int64_t row = caret_.row + (key == 0x26 ? -1 : 1);
        if (row < 0 || row >= rows) {
            if (extend) return true;
            break;
        }
        to.row = row;
        RowGeometry other;
        if (Geometry(*data_, *settings, row, width, GetHOffset(), other) && other.n > 0) {
            // The same x in the other row.
            CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
            const int32_t x = caret_x;
            int cell = 0;
            for (int i = 0; i < other.n; ++i)
                if (other.rights[i] > other.lefts[i] && x >= other.lefts[i]) cell = i;
            const int32_t text_left = gGetCellTextLeft(*settings, other.info, other.lefts[cell], cell);
            const std::u16string& text = other.cells[cell].text;
            const bool inside = x >= text_left && x < text_left + measurer.MeasureText(text.c_str(), int64_t(text.size()));
            to.cell = cell;
            to.character = gGetCharacterAt(measurer, text.c_str(), int64_t(text.size()), x - text_left);
            // Into a wrapped text line from below: its last wrapped line.
            const std::vector<int64_t> ends = gWrapNERowText(*settings, other.info, other.cells[0].text, &wrap);
            if (up && ends.size() > 1)
                to.character = WrappedCharacterAt(measurer, text, ends, int64_t(ends.size()) - 1, x - text_left);
            if (caret_.character == 0 && !inside) to.character = 0;
        }
        break;
    }
    case 0x21:  // PgUp
    case 0x22: {  // PgDn
        // A page of the view; the caret keeps its pixel on the new page.
        const bool up = key == 0x21;
        const int64_t last_top = rows > 1 ? rows - 1 : 0;
        if (window_ && (up ? top_row_ > 0 : top_row_ < last_top)) {
            int32_t x = 0, top = 0, line = 0;
            QPoint at(window_->width() / 2, window_->height() / 2);
            if (GetCaretPixel(&x, &top, &line)) at = QPoint(x, top + line / 2);
            const int64_t before = top_row_;
            ScrollView(up ? SCROLL_PAGE_UP : SCROLL_PAGE_DOWN);
            NE_CARET hit;
            if (top_row_ != before && HitTest(at.x(), at.y(), hit)) {
                if (extend) hit.character = 0;
                SetCaret(hit, extend);
                return true;
            }
        }
        to = up ? NE_CARET{0, 0, 0} : NE_CARET{rows - 1, 0, 0};
        break;
    }
    case kCtrl | 0x24:
        to = NE_CARET{0, 0, 0};
        break;
    case kCtrl | 0x23:
        to = NE_CARET{rows - 1, kLast, kLast};
        break;
    case kCtrl | 0x26:
    case kCtrl | 0x28: {
        // One line of the view; the caret follows only when it left it.
        const bool up = key == (kCtrl | 0x26);
        ScrollView(up ? SCROLL_LINE_UP : SCROLL_LINE_DOWN);
        const int64_t first = top_row_, last = LastShownRow();
        if (caret_.row >= first && caret_.row <= last) return true;
        to = NE_CARET{up ? last : first, 0, 0};
        break;
    }
    case 0x09:  // Tab: the next cell of a table row; blanks in a text line
        if (g.info.row_kind == NE_ROW_COMMENT || g.info.row_kind == NE_ROW_STATEMENT) {
            const int32_t width = std::max(1, settings->GetLayoutNumber(NE_LAYOUT_TAB_WIDTH));
            const std::u16string blanks(size_t(std::min(width, 64)), u' ');
            RunEditCommand(9, reinterpret_cast<intptr_t>(blanks.c_str()), -1);
            return true;
        }
        if (caret_.cell + 1 < g.n) to = NE_CARET{caret_.row, caret_.cell + 1, 0};
        else if (caret_.row + 1 < rows) to = NE_CARET{caret_.row + 1, 0, 0};
        break;
    case kShift | 0x09:  // Shift+Tab
        if (caret_.cell > 0) to = NE_CARET{caret_.row, caret_.cell - 1, 0};
        else if (caret_.row > 0) to = NE_CARET{caret_.row - 1, kLast, 0};
        break;
    default:
        return false;
    }
    SetCaret(to, extend);
    return true;
}

void CComNEDocViewer::OnDoubleClick(int32_t x, int32_t y) {
    NE_CARET hit;
    if (!HitTest(x, y, hit)) return;
    ClampCaret(hit);
    RowInfo info;
    int32_t cell_kind = 0;
    if (!data_->GetCellAt(hit.row, hit.cell, &info, &cell_kind)) return;
    if (cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE) {
        if (info.line == 0 && info.row_kind >= NE_ROW_PACKAGE && info.row_kind <= NE_ROW_LOCAL_VARIABLE) {
            SetCaret(hit, false);
            RunEditCommand(6);
        }
        return;
    }
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (hit.cell >= n || cells[hit.cell].caption >= 0) return;
    const std::u16string& text = cells[hit.cell].text;
    if (text.size() <= 1) return;
    int64_t from = std::min<int64_t>(hit.character, int64_t(text.size()));
    int64_t to = from;
    while (from > 0 && IsWordUnit(text[size_t(from - 1)])) --from;
    while (to < int64_t(text.size()) && IsWordUnit(text[size_t(to)])) ++to;
    if (from == to) return;
    SetCaret(NE_CARET{hit.row, hit.cell, from}, false);
    SetCaret(NE_CARET{hit.row, hit.cell, to}, true);
}

bool CComNEDocViewer::IsInSelection(const NE_CARET& at) {
    if (!HasSelection()) return false;
    auto not_after = [](const NE_CARET& a, const NE_CARET& b) { return gOrderNECarets(a, b).first == a; };
    const auto [first, last] = gOrderNECarets(anchor_, caret_);
    // A marked selection runs to the end of its last row.
    return not_after(first, at) && (selection_marked_ ? at.row <= last.row : not_after(at, last));
}

bool CComNEDocViewer::OnContextPress(int32_t x, int32_t y) {
    HideAssist();
    NE_CARET hit;
    if (!HitTest(x, y, hit)) return false;
    ClampCaret(hit);
    // A selection the click lies in stays, for the menu's commands.
    if (!IsInSelection(hit)) SetCaret(hit, false);
    return true;
}

void CComNEDocViewer::OnContextClick(int32_t x, int32_t y, int32_t global_x, int32_t global_y) {
    if (OnContextPress(x, y)) ShowContextMenu(global_x + 2, global_y + 2);
}

void CComNEDocViewer::ShowContextMenuAtCaret() {
    if (!window_) return;
    HideAssist();
    // Below the caret's text line, its row scrolled into view first.
    int32_t x = 0, top = 0, height = 0;
    if (!GetCaretPixel(&x, &top, &height)) {
        ScrollToCaret();
        window_->update();
    }
    QPoint at(2, 2);
    if (GetCaretPixel(&x, &top, &height))
        at = QPoint(std::clamp(x, 0, std::max(0, window_->width() - 1)), top + height);
    const QPoint global = window_->mapToGlobal(at);
    ShowContextMenu(global.x(), global.y());
}

// --- window events ---

void CNEPrgViewerWnd::wheelEvent(QWheelEvent* event) {
    if (tracking_) {
        event->accept();  // no wheel scrolling during a drag
        return;
    }
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && viewer_->GetViewerOwner())
        viewer_->GetViewerOwner()->SendScroll(SCROLL_BAR_VERT, notches > 0 ? SCROLL_LINE_UP : SCROLL_LINE_DOWN, 0);
    event->accept();
}

void CNEPrgViewerWnd::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (tracking_) {
        // Another button during a drag ends it and drops the selection.
        StopTracking(true);
        return;
    }
    viewer_->HideAssist();
    // A press on a column divider drags the column's width; one on the
    // caret cell's value button opens its picker.
    if (event->button() == Qt::LeftButton &&
        (viewer_->BeginColumnDrag(int32_t(event->position().x()), int32_t(event->position().y())) ||
         viewer_->PressValueButton(int32_t(event->position().x()), int32_t(event->position().y()))))
        return;
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    NE_CARET hit;
    const QPoint point = event->position().toPoint();
    // A press on a fold mark folds or unfolds that row's element; one on
    // the category button lists the method categories.
    NE_HIT where;
    const int32_t kind = event->button() == Qt::LeftButton ? viewer_->HitTestKind(point.x(), point.y(), &where) : 0;
    if (kind == NE_HIT_FOLD_MARK) {
        RowInfo info;
        if (viewer_->GetData()->GetRowInfo(where.caret.row, info))
            viewer_->ToggleFold(info.element, info.row_kind, 0);
        swallow_double_click_ = true;  // a quick second click toggles nothing back
        return;
    }
    if (kind == NE_HIT_CATEGORY_BUTTON) {
        viewer_->OpenMethodCategoryList();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The menu itself opens on the context-menu event that Qt sends
        // after this press (contextMenuEvent).
        viewer_->OnContextPress(point.x(), point.y());
        return;
    }
    if (!viewer_->HitTest(point.x(), point.y(), hit)) return;
    const bool extend = (event->modifiers() & Qt::ShiftModifier) != 0;
    swallow_double_click_ = false;
    viewer_->SetCaret(hit, extend);
    tracking_ = true;
    click_ = true;
    press_ = pointer_ = point;
    press_hit_ = viewer_->GetCaret();
    ticks_ = 0;
    divisor_ = 1;
    track_timer_.start();
}

void CNEPrgViewerWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_) {
        const QPoint point = event->position().toPoint();
        switch (viewer_->HitTestKind(point.x(), point.y(), nullptr)) {
        case NE_HIT_CELL: setCursor(Qt::IBeamCursor); break;
        case NE_HIT_COLUMN_BORDER: setCursor(Qt::SizeHorCursor); break;
        case NE_HIT_NOTHING:
        case NE_HIT_FOLD_BAND:
        case NE_HIT_DRAFT_MARK: unsetCursor(); break;
        default: setCursor(Qt::PointingHandCursor); break;  // marks and buttons
        }
        return;
    }
    TrackTo(event->position().toPoint());
}

void CNEPrgViewerWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_ || event->button() != Qt::LeftButton) return;
    TrackTo(event->position().toPoint());
    const bool click = click_;
    StopTracking(false);
    if (click) swallow_double_click_ = viewer_->OnClickCell(press_hit_);
}

void CNEPrgViewerWnd::contextMenuEvent(QContextMenuEvent* event) {
    // Taken wherever it points: the frame's pane menu never opens over the
    // program.
    event->accept();
    if (tracking_) return;
    if (event->reason() == QContextMenuEvent::Mouse)
        viewer_->OnContextClick(event->pos().x(), event->pos().y(), event->globalPos().x(), event->globalPos().y());
    else
        viewer_->ShowContextMenuAtCaret();
}

void CNEPrgViewerWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        event->ignore();
        return;
    }
    if (swallow_double_click_) {
        swallow_double_click_ = false;
        return;
    }
    viewer_->OnDoubleClick(int32_t(event->position().x()), int32_t(event->position().y()));
}

void CNEPrgViewerWnd::TrackTo(const QPoint& pointer) {
    pointer_ = pointer;
    if (std::abs(pointer.x() - press_.x()) > 3 || std::abs(pointer.y() - press_.y()) > 3) click_ = false;
    if (click_) return;
    const int32_t y = std::clamp(pointer.y(), 0, std::max(0, height() - 1));
    NE_CARET hit;
    if (!viewer_->HitTest(pointer.x(), y, hit)) {
        // Below the last row: the end of the document.
        const int64_t rows = viewer_->GetData()->GetRowCount();
        if (rows <= 0) return;
        hit = NE_CARET{rows - 1, kLast, kLast};
    }
    if (!(hit == viewer_->GetCaret())) viewer_->SetCaret(hit, true);
}

void CNEPrgViewerWnd::OnTrackTimer() {
    if (!tracking_) return;
    if (++ticks_ % divisor_ == 0) {
        const int64_t rows = viewer_->GetData()->GetRowCount();
        const int64_t row = viewer_->GetCaret().row;
        const QRect client(mapToGlobal(QPoint(0, 0)), size());
        const QRect screen_area = screen() ? screen()->availableGeometry() : QRect();
        const int global_y = mapToGlobal(pointer_).y();
        double factor = -1;
        int32_t code = -1;
        if (pointer_.y() >= height() && row + 1 < rows) {
            const int room = std::min(screen_area.bottom() - client.bottom(), 80);
            factor = room > 0 ? 1.0 - double(global_y - client.bottom()) / room : 0;
            code = SCROLL_LINE_DOWN;
        } else if (pointer_.y() < 0 && row > 0) {
            const int room = std::min(client.top() - screen_area.top(), 80);
            factor = room > 0 ? double(global_y - screen_area.top()) / room : 0;
            code = SCROLL_LINE_UP;
        }
        if (code >= 0) {
            click_ = false;
            if (IComViewerOwner* owner = viewer_->GetViewerOwner()) owner->SendScroll(SCROLL_BAR_VERT, code, 0);
            divisor_ = int(std::lround(std::clamp(factor, 0.0, 1.0) * 20)) + 1;
        }
        // Left of the text area the view steps back sideways (past the
        // right edge the caret follows the pointer, and the view the caret).
        const CNEDocSetting* settings = viewer_->GetData()->GetSettings();
        if (settings && pointer_.x() < gGetTextAreaLeft(*settings, viewer_->GetData()) && viewer_->GetHScrollPos() > 0) {
            click_ = false;
            if (IComViewerOwner* owner = viewer_->GetViewerOwner()) owner->SendScroll(SCROLL_BAR_HORZ, SCROLL_LINE_UP, 0);
        }
    }
    TrackTo(pointer_);
}

void CNEPrgViewerWnd::StopTracking(bool collapse) {
    tracking_ = false;
    track_timer_.stop();
    if (collapse && viewer_->HasSelection()) viewer_->SetCaret(viewer_->GetCaret(), false);
}

void CComNEDocViewer::ShowContextMenu(int32_t screen_x, int32_t screen_y) {
    CNEComLibPlugin* plugin = GetPlugin();
    if (!plugin || !owner_ || plugin->GetViewerCommandCount() <= 0) return;
    std::vector<PLUGIN_POPUP_ITEM> items;
    const NE_VIEWER_COMMAND* commands = plugin->GetViewerCommands();
    for (int64_t i = 0; i < plugin->GetViewerCommandCount() && commands[i].command != 0; ++i)
        items.push_back({commands[i].owner, commands[i].command, commands[i].text});
    items.push_back({nullptr, 0, u""});
    owner_->PopupPluginFunctionMenu(screen_x, screen_y, items.data(), plugin);
}

namespace {

// Whether a key press is a key of its own (not a modifier pressed alone).
bool IsOwnKeyPress(const QKeyEvent* event) {
    const int key = event->key();
    return key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta &&
           key != Qt::Key_AltGr && key != Qt::Key_unknown;
}

}  // namespace

void CNEPrgViewerWnd::keyPressEvent(QKeyEvent* event) {
    // The frame's filter ends a refusal before its hot keys run; a key that
    // reaches the window without the filter (not focused) ends it here.
    if (IsOwnKeyPress(event)) viewer_->EndRefusal();
    if (tracking_) {
        if (event->key() == Qt::Key_Escape) StopTracking(true);
        event->accept();
        return;
    }
    if (viewer_->ExecuteKeyCommand(gKeyCodeFromKeyEvent(event))) {
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    char16_t control = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: control = 13; break;
    case Qt::Key_Backspace: control = 8; break;
    case Qt::Key_Tab: control = 9; break;
    case Qt::Key_Escape: control = 27; break;
    case Qt::Key_Delete: control = 1; break;
    default: break;
    }
    if (control && !mods) {
        if (control == 1) viewer_->RunEditCommand(10, 1);
        else viewer_->OnChar(control);
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!mods && !text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127) {
        viewer_->OnCommitText(text.toStdU16String());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CNEPrgViewerWnd::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty()) viewer_->EndRefusal();
    if (!event->commitString().isEmpty()) viewer_->OnCommitText(event->commitString().toStdU16String());
    event->accept();
}

QVariant CNEPrgViewerWnd::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImCursorRectangle || query == Qt::ImInputItemClipRectangle) {
        int32_t x = 0, top = 0, height = 0;
        if (viewer_ && viewer_->GetCaretPixel(&x, &top, &height)) return QRect(x, top, 2, height);
        return QRect();
    }
    if (query == Qt::ImEnabled) return true;
    return QWidget::inputMethodQuery(query);
}

bool CNEPrgViewerWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::KeyPress && !tracking_ && viewer_) {
        // A refusal shows until the next key; one that is refused again
        // shows its reason anew.
        if (IsOwnKeyPress(static_cast<QKeyEvent*>(event))) viewer_->EndRefusal();
        const uint32_t code = gKeyCodeFromKeyEvent(static_cast<QKeyEvent*>(event));
        if (viewer_->BreakLineInValueCell(code)) return true;
        // Shift+F10 opens the context menu as the Menu key does (the frame
        // would take it for F10).
        if (code == kShiftF10) {
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(),
                                   static_cast<QKeyEvent*>(event)->modifiers());
            QApplication::sendEvent(this, &menu);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CNEPrgViewerWnd::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Another viewer's refusal is not about this one.
    if (CNEComLibPlugin* plugin = viewer_->GetPlugin(); plugin && !plugin->IsRefusalShown(viewer_))
        plugin->EndRefusal(nullptr);
    // Installed last, the filter runs before the frame's hot keys.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    gGetActiveNEViewer();
    update();
}

void CNEPrgViewerWnd::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Another document's tab took its place, or it closes.
    viewer_->EndRefusal();
}

void CNEPrgViewerWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The focus went to a widget that is no viewer (the output pane, a find
    // box...): the refusal is not about it. A menu that pops up over this
    // window or another window becoming active leaves it.
    QWidget* next = QApplication::focusWidget();
    if (event->reason() != Qt::PopupFocusReason && next && next != this && !isAncestorOf(next) &&
        !dynamic_cast<CNEPrgViewerWnd*>(next))
        viewer_->EndRefusal();
    qApp->removeEventFilter(this);
    update();
}
