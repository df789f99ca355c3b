// Find and replace in a program viewer: the step from the caret to the next
// or previous match, replacing the selected match, and replacing all matches
// as one undo step.
#include <algorithm>

#include "editor/neviewer.h"
#include "progdoc/prgelement.h"

namespace {

// Where the caret stands as a find place; `character` is taken from the
// selection's start (backward) or end (forward).
bool CaretPlace(CNEPrgDocData& data, const NE_CARET& caret, int64_t character, NE_FIND_PLACE& place) {
    RowInfo info;
    if (!data.GetRowInfo(caret.row, info) || !info.element) return false;
    place.element = info.element;
    place.cell = caret.cell;
    place.character = character;
    // Kinds below NE_ROW_RETURN map to line -1, cell 0, character 0 whatever the caret held.
    if (info.row_kind < NE_ROW_RETURN) {
        // A table's header row: before its first element.
        place.row_line = -1;
        place.cell = 0;
        place.character = 0;
    } else if (info.row_kind == NE_ROW_RETURN) {
        place.row_line = gGetEntryLineCount(info.element) + info.line;
    } else {
        place.row_line = info.line;
    }
    return true;
}

}  // namespace

void CComNEDocViewer::SelectFindHit(const NE_FIND_HIT& hit, bool backward) {
    CPrgElement* e = hit.slot.element;
    bool relayout = false;
    // Folded ancestors and a collapsed attribute list would hide the match.
    for (CPrgElement* up = e->GetParentElement(); up; up = up->GetParentElement())
        if (up->GetViewFlags() & PRG_VIEW_FOLDED) {
            up->SetViewFlags(up->GetViewFlags() & ~PRG_VIEW_FOLDED);
            relayout = true;
        }
    if ((hit.slot.column == NE_FIND_ATTR_NAME || hit.slot.column == NE_FIND_ATTR_VALUE) &&
        (e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED)) {
        e->SetViewFlags(e->GetViewFlags() & ~PRG_VIEW_ATTRS_COLLAPSED);
        relayout = true;
    }
    // Rows are laid out again only when something was unfolded, and before the hit is mapped to a
    // row.
    if (relayout) {
        data_->LayoutRows(true);
        data_->UpdateAllViewers(this, false);
    }
    ElementPosition position;
    position.element_id = int64_t(e->GetId());
    position.row_kind = hit.slot.row_kind;
    position.line = hit.slot.line;
    position.cell = hit.slot.cell;
    position.character = hit.start;
    int64_t row = 0, character = 0;
    int cell = 0;
    // When the hit no longer maps to a row, the caret and selection stay as they are.
    if (!data_->ElementPositionToRow(position, &row, &cell, &character)) return;
    NE_CARET start{row, cell, hit.start};
    NE_CARET end{row, cell, hit.start + hit.length};
    // An unmarked one-cell selection is what RunFindStep reads as the current match.
    selection_marked_ = false;
    // Going backward, the caret ends at the match start, so the next backward step searches before
    // this match; going forward, it ends at the match end.
    anchor_ = backward ? end : start;
    ClampCaret(anchor_);
    SetCaret(backward ? start : end, true);
}

int64_t CComNEDocViewer::RunFindStep(int32_t mode, const char16_t* replacement, int32_t* edge_reached) {
    // Reset first, so callers see 0 on every early return.
    if (edge_reached) *edge_reached = 0;
    if (data_->GetRowCount() <= 0) return 0;
    const NE_FIND_QUERY query = CNEFindReplace(*data_).GetQuery();
    if (query.text.empty()) return 0;
    if (mode == kFindModeAll) {
        // Replace-all needs a replacement and an edit group that opens.
        if (!replacement || !BeginEditGroup(0)) return 0;
        const int64_t count = gNEReplaceAll(*data_, query, replacement);
        EndEditGroup(false, 0, false);
        merge_position_ = -1;
        return count;
    }
    if (mode != kFindModeNext && mode != kFindModePrevious) return 0;
    const bool backward = mode == kFindModePrevious;
    int64_t handled = 0;

    // The selection lies in one cell: it is the current match when it holds
    // the find text there.
    const bool one_cell = anchor_.row == caret_.row && anchor_.cell == caret_.cell && !selection_marked_;
    // Without a one-cell selection, both ends are the caret character.
    const int64_t low = one_cell ? std::min(anchor_.character, caret_.character) : caret_.character;
    const int64_t high = one_cell ? std::max(anchor_.character, caret_.character) : caret_.character;
    NE_FIND_PLACE place;
    // Backward searches from the selection's start and forward from its end, so a selected match
    // is not found again.
    if (!CaretPlace(*data_, caret_, backward ? low : high, place)) return 0;

    // Replacing needs the selected span to be exactly as long as the find text and to lie outside
    // a header row.
    if (replacement && one_cell && high - low == int64_t(query.text.size()) && place.row_line >= 0) {
        std::vector<NE_FIND_SLOT> candidates;
        gCollectNEFindSlots(place.element, query.scope, candidates);
        for (const NE_FIND_SLOT& slot : candidates) {
            if (slot.row_line != place.row_line || slot.cell != place.cell) continue;
            std::u16string text = gGetNEFindSlotText(slot);
            // The find from low must start exactly at low; otherwise the loop stops without
            // replacing and only the search runs.
            if (gNEFindInText(text, query.text, query.options, low, false) != low) break;
            const std::u16string with = replacement;
            // A match already equal to the replacement is not rewritten, but it still counts as
            // handled and moves the search place.
            if (text.compare(size_t(low), size_t(high - low), with) != 0) {
                if (!BeginEditGroup(0)) return 0;
                text.replace(size_t(low), size_t(high - low), with);
                data_->BeginContentChange(slot.element);
                gSetNEFindSlotText(slot, text);
                data_->CommitContentChange(false);
                caret_element_ = slot.element->GetId();
                caret_row_kind_ = slot.row_kind;
                caret_cell_ = slot.cell;
                caret_character_ = backward ? low : low + int64_t(with.size());
                EndEditGroup(false, 0, true);
                merge_position_ = -1;
            }
            ++handled;
            // The search resumes past the inserted text (or at its start going backward), so the
            // new text is not matched again.
            place.character = backward ? low : low + int64_t(with.size());
            break;
        }
    }

    NE_FIND_HIT hit;
    bool wrapped = false;
    if (gNEFindFrom(*data_, query, place, backward, hit, &wrapped)) {
        SelectFindHit(hit, backward);
        ++handled;
        // Set only when the search wrapped around the document to find the hit; the result counts
        // the replacement and the hit, 0 to 2.
        if (edge_reached && wrapped) *edge_reached = 1;
    }
    return handled;
}
