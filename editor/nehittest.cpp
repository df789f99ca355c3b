// What lies under a point of a program viewer's window (cells, fold marks,
// the fold band, the caret cell's buttons, column borders), and folding.
#include <algorithm>

#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nerowpainter.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

// The fold mark area: this many pixels left of a row's left x.
constexpr int32_t kFoldReach = 28;
// A column border is hit from 2 pixels left to 4 pixels right of it.
constexpr int32_t kBorderLeft = 2;
constexpr int32_t kBorderRight = 4;
// The category button: from 20 to 4 pixels before the column's width,
// measured from the cell's text start.
constexpr int32_t kButtonFrom = 20;
constexpr int32_t kButtonTo = 4;

bool IsEntryRow(int32_t row_kind) { return row_kind >= NE_ROW_PACKAGE && row_kind <= NE_ROW_LOCAL_VARIABLE; }

bool IsResizable(int32_t kind) {
    return kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE || kind == NE_CELL_RETURN_REMARK_LABEL;
}

int64_t GroupSize(const CPrgElement* e, int index) { return e->GetChildGroup(index) ? e->GetChildCount(index) : 0; }

}  // namespace

bool gHasNEFoldMark(const RowInfo& info, int64_t caret_row, bool* folded) {
    const CPrgElement* e = info.element;
    if (!e || info.line != 0) return false;
    bool shown = false;
    int32_t bit = PRG_VIEW_FOLDED;
    if (IsEntryRow(info.row_kind)) {
        bit = PRG_VIEW_ATTRS_COLLAPSED;
        shown = (e->GetViewFlags() & bit) != 0 || e->GetAttributeCount() > 1;
    } else if (info.row_kind == NE_ROW_CLASS_HEADER || info.row_kind == NE_ROW_METHOD_HEADER) {
        shown = GroupSize(e, 1) > 0;
    } else if (info.row_kind == NE_ROW_STATEMENT) {
        shown = info.row == caret_row && GroupSize(e, 0) > 0;
    }
    if (shown && folded) *folded = (e->GetViewFlags() & bit) != 0;
    return shown;
}

int32_t CComNEDocViewer::HitTestKind(int32_t x, int32_t y, NE_HIT* out) {
    NE_HIT hit;
    if (out) *out = hit;
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    if (!settings || !window_ || y < 0) return NE_HIT_NOTHING;
    // The row under the point.
    int32_t top = 0;
    RowInfo info;
    bool found = false;
    for (bool ok = data_->GetRowInfo(top_row_, info); ok && top < window_->height(); ok = data_->NextRow(info)) {
        const int32_t height = gGetRowHeight(*settings, info);
        if (y < top + height) {
            found = true;
            break;
        }
        top += height;
    }
    if (!found || !info.element) return NE_HIT_NOTHING;
    hit.caret = NE_CARET{info.row, 0, 0};

    // The caret cell's value button.
    QRect button;
    int64_t attribute = -1;
    const int32_t code = info.row == caret_.row ? GetCaretValueButton(&button, &attribute) : 0;
    if (code && button.contains(x, y)) {
        hit.kind = code;
        hit.attribute = attribute;
        hit.button = button;
        hit.caret.cell = caret_.cell;
        if (out) *out = hit;
        return hit.kind;
    }

    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    const int32_t left = gGetElementIndent(*settings, info.element);
    if (!text_row) {
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        NE_COLUMN_WIDTHS widths;
        int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
        const int n = gGetCellEdges(measurer, *settings, info, left, window_->width(), widths, lefts, rights);
        const int32_t* kinds = nullptr;
        const int count = std::min(n, gGetRowCellKinds(info.row_kind, &kinds));
        // The method category button of the caret's category cell.
        if (info.row == caret_.row && info.line == 0 && caret_.cell >= 0 && caret_.cell < count &&
            kinds[caret_.cell] == NE_CELL_CATEGORY && rights[caret_.cell] > lefts[caret_.cell]) {
            const int32_t from = gGetCellTextLeft(*settings, info, lefts[caret_.cell]);
            const int32_t width = rights[caret_.cell] - lefts[caret_.cell];
            if (x >= from + width - kButtonFrom && x <= from + width - kButtonTo) {
                hit.kind = NE_HIT_CATEGORY_BUTTON;
                hit.caret.cell = caret_.cell;
                if (out) *out = hit;
                return hit.kind;
            }
        }
        // The right border of a resizable column.
        for (int cell = 0; cell < count; ++cell) {
            if (!IsResizable(kinds[cell]) || rights[cell] <= lefts[cell]) continue;
            if (x < rights[cell] - kBorderLeft || x > rights[cell] + kBorderRight) continue;
            hit.kind = NE_HIT_COLUMN_BORDER;
            hit.caret.cell = cell;
            hit.column_left = lefts[cell];
            hit.column_right = rights[cell];
            if (out) *out = hit;
            return hit.kind;
        }
    }

    // The fold mark: left of the row's left x, or where the mark is drawn.
    if (gHasNEFoldMark(info, caret_.row, nullptr)) {
        const int32_t mark = settings->GetLineNumberWidth() + kNEFoldMarkOffset;
        if ((x >= left - kFoldReach && x < left) || (x >= mark && x < mark + kNEFoldMarkSize)) {
            hit.kind = NE_HIT_FOLD_MARK;
            if (out) *out = hit;
            return hit.kind;
        }
    } else if (x <= kNEFoldBandWidth) {
        hit.kind = NE_HIT_FOLD_BAND;
        if (out) *out = hit;
        return hit.kind;
    }

    NE_CARET cell;
    if (!HitTest(x, y, cell)) return NE_HIT_NOTHING;
    hit.kind = NE_HIT_CELL;
    hit.caret = cell;
    if (out) *out = hit;
    return hit.kind;
}

bool CComNEDocViewer::ToggleFold(CPrgElement* element, int32_t row_kind, int32_t mode) {
    if (!element || !OwnsElement(element)) return false;
    int32_t bit = 0;
    if (IsEntryRow(row_kind)) {
        if (element->GetAttributeCount() > 0 || (element->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED))
            bit = PRG_VIEW_ATTRS_COLLAPSED;
    } else if (row_kind == NE_ROW_CLASS_HEADER || row_kind == NE_ROW_METHOD_HEADER) {
        if (GroupSize(element, 1) > 0) bit = PRG_VIEW_FOLDED;
    } else if (row_kind == NE_ROW_STATEMENT) {
        if (GroupSize(element, 0) > 0) bit = PRG_VIEW_FOLDED;
    }
    if (!bit) return false;
    const int32_t old_flags = element->GetViewFlags();
    const int32_t flags = mode == 1 ? (old_flags | bit) : mode == 2 ? (old_flags & ~bit) : (old_flags ^ bit);
    if (flags == old_flags) return false;
    // The caret keeps its place in the elements (or lands on the fold).
    ElementPosition position;
    data_->RowToElementPosition(caret_.row, caret_.cell, caret_.character, position);
    element->SetViewFlags(flags);
    data_->LayoutRows(true);
    data_->UpdateAllViewers(this, true);
    int64_t row = 0, character = 0;
    int cell = 0;
    if (data_->ElementPositionToRow(position, &row, &cell, &character)) SetCaret(NE_CARET{row, cell, character}, false);
    else SetCaret(caret_, false);
    return true;
}
