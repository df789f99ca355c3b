// What lies under a point of a program viewer's window (cells, fold marks,
// the fold band, the caret cell's buttons, column borders), and folding.
#include <algorithm>

#include <QPainter>

#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nerowpainter.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

// The fold mark area: this many pixels left of a row's left x.
constexpr int32_t kFoldReach = 28;
// A column border is hit from 2 pixels left to 4 pixels right of it.
constexpr int32_t kBorderLeft = 2;
constexpr int32_t kBorderRight = 4;

// Row kinds NE_ROW_PACKAGE through NE_ROW_LOCAL_VARIABLE inclusive; their fold mark collapses the
// attribute list.
bool IsEntryRow(int32_t row_kind) { return row_kind >= NE_ROW_PACKAGE && row_kind <= NE_ROW_LOCAL_VARIABLE; }

// Column kinds whose right border can be dragged.
bool IsResizable(int32_t kind) {
    return kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE || kind == NE_CELL_RETURN_REMARK_LABEL;
}

// The four method categories, by subkind + 1.
const char16_t* const kCategories[] = {u"通常", u"属性写入", u"定义事件", u"接收事件"};

// The category list's listener: the method it was opened for.
class CCategorySink final : public ITipListSink {
public:
    CCategorySink(CComNEDocViewer* viewer, uint64_t id) : viewer_(viewer), id_(id) {}
    // The list calls Release when it is done; the sink is made with new in OpenMethodCategoryList
    // and deletes itself here.
    void Release(intptr_t) override { delete this; }
    // Table entry i sets subkind i - 1, so the first name gives -1 and the last 2; a name not in
    // the table does nothing.
    void OnChoose(const char16_t* name, int64_t, void*) override {
        if (!name) return;
        for (int32_t i = 0; i < 4; ++i)
            if (std::u16string_view(name) == kCategories[i]) viewer_->SetMethodCategoryById(id_, i - 1);
    }

private:
    CComNEDocViewer* viewer_;
    uint64_t id_;
};

// Hides the arguments of every statement below a group but those of `keep`
// and the statements inside it.
void HideOtherArguments(CPrgElementGroup* group, const CPrgElement* keep) {
    // Recurses through both child groups of every element and folds each statement; keep is
    // skipped as a whole, so neither it nor anything below it changes.
    if (!group) return;
    for (int64_t i = 0; i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e == keep) continue;
        if (e->GetType() == PRG_STATEMENT) e->SetViewFlags(e->GetViewFlags() | PRG_VIEW_FOLDED);
        HideOtherArguments(e->GetChildGroup(0), keep);
        HideOtherArguments(e->GetChildGroup(1), keep);
    }
}

// A missing child group counts as empty.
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

// Walks rows from top_row_ and adds their heights until y falls inside one; rows below the window
// are not reached. With heights 20 and 30, y 35 lands in the second row (20 <= 35 < 50).
bool CComNEDocViewer::FindRowAtY(int32_t y, RowInfo& info) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    if (!settings || !window_) return false;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    const NE_TEXT_WRAP wrap = TextWrap(measurer);
    int32_t top = 0;
    for (bool ok = data_->GetRowInfo(top_row_, info); ok && top < window_->height(); ok = data_->NextRow(info)) {
        const int32_t height = gGetRowHeight(*settings, info, &wrap);
        if (y < top + height) return true;
        top += height;
    }
    return false;
}

// Tests in a fixed order and the first match wins: value button, category button, column border,
// fold mark, draft mark, fold band, then the cell. out starts as an empty hit, so a miss leaves it
// empty.
int32_t CComNEDocViewer::HitTestKind(int32_t x, int32_t y, NE_HIT* out) {
    NE_HIT hit;
    if (out) *out = hit;
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    RowInfo info;
    if (!settings || y < 0 || !FindRowAtY(y, info) || !info.element) return NE_HIT_NOTHING;
    hit.caret = NE_CARET{info.row, 0, 0};

    // The caret cell's value button.
    QRect button;
    int64_t attribute = -1;
    // The buttons exist only on the caret's row.
    const int32_t code = info.row == caret_.row ? GetCaretValueButton(&button, &attribute) : 0;
    if (code && button.contains(x, y)) {
        hit.kind = code;
        hit.attribute = attribute;
        hit.button = button;
        hit.caret.cell = caret_.cell;
        if (out) *out = hit;
        return hit.kind;
    }

    // The caret's method category button.
    if (info.row == caret_.row && GetCategoryButton(&button) && x >= button.left() &&
        x <= button.right()) {
        hit.kind = NE_HIT_CATEGORY_BUTTON;
        hit.caret.cell = caret_.cell;
        hit.button = button;
        if (out) *out = hit;
        return hit.kind;
    }

    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    // The row's left is the element's indent less the horizontal scroll offset.
    const int32_t left = gGetElementIndent(*settings, info.element) - GetHOffset();
    if (!text_row) {
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        NE_COLUMN_WIDTHS widths;
        int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
        const int n = gGetCellEdges(measurer, *settings, info, left, window_->width(), widths, lefts, rights);
        const int32_t* kinds = nullptr;
        // Only cells that have both edges and a known kind are checked.
        const int count = std::min(n, gGetRowCellKinds(info.row_kind, &kinds));
        // The right border of a resizable column.
        for (int cell = 0; cell < count; ++cell) {
            if (!IsResizable(kinds[cell]) || rights[cell] <= lefts[cell]) continue;
            // A border at x 200 is hit for x from 198 to 204.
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
    const bool fold_mark = gHasNEFoldMark(info, caret_.row, nullptr);
    if (fold_mark) {
        // With a row left of 100, x from 72 to 99 also hits through the reach zone.
        const int32_t mark = settings->GetLineNumberWidth(data_) + kNEFoldMarkOffset;
        if ((x >= left - kFoldReach && x < left) || (x >= mark && x < mark + kNEFoldMarkSize)) {
            hit.kind = NE_HIT_FOLD_MARK;
            if (out) *out = hit;
            return hit.kind;
        }
    }
    // The mark of a draft statement line, where it is drawn.
    int32_t row_top = 0;
    // Only statements whose element needs reparsing have the mark; the y test needs the row's top
    // from GetRowTop.
    if (info.row_kind == NE_ROW_STATEMENT && info.element->NeedsReparse() && x >= kNEDraftMarkLeft &&
        x < kNEDraftMarkLeft + kNEDraftMarkSize && GetRowTop(info.row, &row_top)) {
        const int32_t mark_top = gGetDraftMarkTop(*settings, info, row_top);
        if (y >= mark_top && y < mark_top + kNEDraftMarkSize) {
            hit.kind = NE_HIT_DRAFT_MARK;
            if (out) *out = hit;
            return hit.kind;
        }
    }
    // The band is a hit only when the row has no fold mark; otherwise the point falls through to
    // the cell test.
    if (!fold_mark && x <= kNEFoldBandWidth) {
        hit.kind = NE_HIT_FOLD_BAND;
        if (out) *out = hit;
        return hit.kind;
    }

    NE_CARET cell;
    // A point outside every cell is NE_HIT_NOTHING.
    if (!HitTest(x, y, cell)) return NE_HIT_NOTHING;
    hit.kind = NE_HIT_CELL;
    hit.caret = cell;
    if (out) *out = hit;
    return hit.kind;
}

// mode 1 sets the bit, 2 clears it and any other value toggles it; an element outside this viewer,
// a row with nothing to fold or no change returns false.
bool CComNEDocViewer::ToggleFold(CPrgElement* element, int32_t row_kind, int32_t mode) {
    if (!element || !OwnsElement(element)) return false;
    int32_t bit = 0;
    if (IsEntryRow(row_kind)) {
        // An entry row folds only with attributes, but it can always be unfolded once collapsed.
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
    // The caret is taken in element terms before the layout changes and mapped back to a row
    // afterwards.
    data_->RowToElementPosition(caret_.row, caret_.cell, caret_.character, position);
    if (row_kind == NE_ROW_STATEMENT && !(flags & PRG_VIEW_FOLDED)) {
        // One statement (with those inside its arguments) shows arguments
        // at a time; the view keeps its first row's place.
        ElementPosition first;
        data_->RowToElementPosition(top_row_, 0, 0, first);
        // Climbs while the element sits in group 0 of a statement parent, so the outermost
        // statement of the argument chain is kept open.
        const CPrgElement* outer = element;
        while (outer->GetParentElement() && outer->GetParentElement()->GetType() == PRG_STATEMENT &&
               outer->GetParentGroupIndex() == 0)
            outer = outer->GetParentElement();
        HideOtherArguments(&data_->GetRootGroup(), outer);
        element->SetViewFlags(flags);
        data_->LayoutRows(true);
        int64_t row = 0, character = 0;
        int cell = 0;
        // The view moves only when its first element now lands on another row, and the vertical
        // scroll bar follows.
        if (data_->ElementPositionToRow(first, &row, &cell, &character) && row != top_row_) {
            top_row_ = row;
            if (owner_) owner_->SetScrollPos(SCROLL_BAR_VERT, int32_t(top_row_), true);
        }
    } else {
        element->SetViewFlags(flags);
    }
    data_->LayoutRows(true);
    data_->UpdateAllViewers(this, true);
    int64_t row = 0, character = 0;
    int cell = 0;
    if (data_->ElementPositionToRow(position, &row, &cell, &character)) SetCaret(NE_CARET{row, cell, character}, false);
    else SetCaret(caret_, false);
    return true;
}

bool CComNEDocViewer::GetCategoryButton(QRect* rect) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    RowInfo info;
    if (!settings || !window_ || !data_->GetRowInfo(caret_.row, info) || !info.element || info.line != 0 ||
        !IsEntryRow(info.row_kind))
        return false;
    const int32_t* kinds = nullptr;
    const int count = gGetRowCellKinds(info.row_kind, &kinds);
    if (caret_.cell < 0 || caret_.cell >= count || kinds[caret_.cell] != NE_CELL_CATEGORY) return false;
    int32_t top = 0;
    if (!GetRowTop(caret_.row, &top)) return false;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    gGetCellEdges(measurer, *settings, info, gGetElementIndent(*settings, info.element) - GetHOffset(), window_->width(),
                  widths, lefts, rights);
    const int32_t button_left = gGetCellButtonLeft(*settings, rights[caret_.cell]);
    // A button that would start left of the cell's text means the cell is too narrow, so there is
    // no button.
    if (button_left < gGetCellTextLeft(*settings, info, lefts[caret_.cell], caret_.cell)) return false;
    if (rect)
        *rect = QRect(button_left, gGetCellButtonTop(*settings, info, top), kNECellButtonSize, kNECellButtonSize);
    return true;
}

bool CComNEDocViewer::OpenMethodCategoryList() {
    if (!MayEditNow()) return false;
    CComTipListWindow* list = GetListWindow();
    RowInfo info;
    QRect button;
    if (!list || !window_ || !GetCategoryButton(&button) || !data_->GetRowInfo(caret_.row, info) ||
        info.element->GetType() != PRG_METHOD)
        return false;
    TIP_LIST_ITEM items[4];
    // Each item carries subkind i - 1 as its data, the same mapping the sink uses.
    for (int i = 0; i < 4; ++i) items[i] = TIP_LIST_ITEM{kCategories[i], -1, i - 1};
    const QPoint at = window_->mapToGlobal(button.bottomRight());
    const QPoint from = window_->mapToGlobal(button.topLeft());
    // The anchor is the button in global coordinates, with right and bottom one past its last
    // pixel.
    const TIP_RECT anchor{from.x(), from.y(), at.x() + 1, at.y() + 1};
    // The sink keeps the element id, not a pointer, so the method is looked up again when a name
    // is chosen.
    return list->ShowList(anchor, nullptr, items, 4, 0, true, new CCategorySink(this, info.element->GetId()),
                          nullptr);
}

bool CComNEDocViewer::SetMethodCategoryById(uint64_t element_id, int32_t subkind) {
    CPrgElement* e = data_->FindElementById(element_id);
    // Subkind must be -1 to 2 and differ from the current one.
    if (!e || e->GetType() != PRG_METHOD || subkind < -1 || subkind > 2 || e->GetSubkind() == subkind) return false;
    const NE_CARET caret = caret_;
    if (!BeginEditGroup(0)) return false;
    data_->BeginContentChange(e);
    e->SetSubkind(subkind);
    data_->CommitContentChange(false);
    caret_element_ = 0;
    const bool changed = EndEditGroup(false, 0);
    merge_position_ = -1;
    // The caret saved before the edit is set again; the result is what EndEditGroup reports.
    SetCaret(caret, false);
    return changed;
}
