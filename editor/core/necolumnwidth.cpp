/*
 * Lets a dragged column width apply to a group of elements that share the column, and keeps undo
 * steps for the drag. gGetNEColumnRun picks the elements and gGetNEDraggedWidth turns pixels into
 * a column width. gStoreNEColumnWidth writes the encoded width into each element's slot and
 * records every change in the undo log. gNEColumnDragJoinsLastStep reads that log to tell whether
 * the last step holds only this run's column changes for the same selector.
 */
#include "editor/core/necolumnwidth.h"

#include <algorithm>
#include <cstring>

#include "editor/core/necolumnslots.h"
#include "editor/core/nedocdata.h"
#include "editor/core/nesettings.h"
#include "progdoc/prgelement.h"

// Initial-value cells map to selector 2, and so to slot 1; every other cell kind maps to selector
// 1 and slot 0.
int32_t gGetNEColumnSelector(int32_t cell_kind) { return cell_kind == NE_CELL_INITIAL_VALUE ? 2 : 1; }

// A method's run is the method and its parameters. A constant's or variable's run is itself plus
// its unbroken neighbours of the same type, earlier ones first in reverse order. For [V1, V2, C,
// V3] and V2, the run is V2, V1.
bool gGetNEColumnRun(CPrgElement* e, int32_t cell_kind, std::vector<CPrgElement*>& run) {
    run.clear();
    if (!e) return false;
    if (cell_kind != NE_CELL_INITIAL_VALUE && cell_kind != NE_CELL_ATTR_VALUE && cell_kind != NE_CELL_RETURN_REMARK_LABEL)
        return false;
    if (e->GetType() < PRG_PACKAGE || e->GetType() > PRG_METHOD) return false;
    // A parameter's columns are its method's table's.
    if (e->GetType() == PRG_VARIABLE && e->GetRole() == PRG_ROLE_PARAMETER && e->GetParentElement())
        e = e->GetParentElement();
    if (cell_kind == NE_CELL_INITIAL_VALUE && e->GetType() != PRG_CONSTANT && e->GetType() != PRG_VARIABLE)
        return false;
    run.push_back(e);
    if (e->GetType() == PRG_METHOD) {
        if (const CPrgElementGroup* params = e->GetChildGroup(0))
            for (int64_t i = 0; i < params->GetCount(); ++i) run.push_back(params->GetElementAt(i));
    } else if (e->GetType() == PRG_CONSTANT || e->GetType() == PRG_VARIABLE) {
        const CPrgElementGroup* group = e->GetParentGroup();
        const int64_t index = group ? group->IndexOfElement(e) : -1;
        if (index >= 0) {
            for (int64_t i = index - 1; i >= 0 && group->GetElementAt(i)->GetType() == e->GetType(); --i)
                run.push_back(group->GetElementAt(i));
            for (int64_t i = index + 1; i < group->GetCount() && group->GetElementAt(i)->GetType() == e->GetType(); ++i)
                run.push_back(group->GetElementAt(i));
        }
    }
    return true;
}

int32_t gGetNEDraggedWidth(const CNEDocSetting& settings, int32_t pixels) {
    // Under 4 pixels means no width. Otherwise the padding on both sides and 2 border pixels come
    // off: with padding 3, 20 pixels give 12. The result is never below 1.
    if (pixels < 4) return 0;
    // The cell adds its padding (and the resize border) around the column.
    const int32_t column = pixels - 2 * settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X) - 2;
    return column > 1 ? column : 1;
}

bool gStoreNEColumnWidth(CNEPrgDocData& data, const CNEDocSetting& settings, const std::vector<CPrgElement*>& run,
                         int32_t cell_kind, int32_t width) {
    const int32_t selector = gGetNEColumnSelector(cell_kind);
    const int slot = gNEColumnSlot(selector);
    // A width of 0 or less stores 0 and clears the slot. Elements without slots, and slots already
    // holding the value, are skipped without an undo record.
    const uint32_t value = width > 0 ? settings.EncodeColumnWidth(width) : 0;
    bool changed = false;
    for (CPrgElement* e : run) {
        if (!gHasNEColumnSlots(e)) continue;
        const uint32_t old = gGetNEColumnSlot(e, slot);
        if (old == value) continue;
        gSetNEColumnSlot(e, slot, value);
        data.RecordColumnValue(e, selector, int32_t(old), int32_t(value));
        changed = true;
    }
    return changed;
}

// Ids are sorted for the binary search below. The log is walked from its start up to its position:
// each snapshot starts a new step, an end-of-edit record closes it, and records of kind 0 or less
// are ignored.
bool gNEColumnDragJoinsLastStep(const CNEPrgDocData& data, const std::vector<CPrgElement*>& run, int32_t selector) {
    std::vector<uint64_t> ids;
    for (const CPrgElement* e : run) ids.push_back(e->GetId());
    std::sort(ids.begin(), ids.end());
    const CUndoRecordLog& log = data.GetUndoLog();
    // The change records of the last step before the log's position.
    std::vector<UNDO_RECORD> step;
    bool in_step = false;
    UNDO_RECORD r;
    // Stops early if a record cannot be read, moving by the header size plus each record's length.
    for (int64_t at = 0; at < log.GetPosition() && log.ReadRecordAt(at, &r); at += kUndoRecordHeaderSize + r.length) {
        if (r.kind == kUndoSnapshot) {
            step.clear();
            in_step = true;
        } else if (r.kind == kUndoEndOfEdit) {
            in_step = false;
        } else if (in_step && r.kind > 0) {
            step.push_back(r);
        }
    }
    if (step.empty()) return false;
    for (const UNDO_RECORD& record : step) {
        // Each record needs at least 20 bytes: an 8-byte id, then a 4-byte selector. All of them
        // must match this selector and an id in the run, or the drag starts a step of its own.
        if (record.kind != NE_UNDO_COLUMN_VALUE || record.length < 20) return false;
        uint64_t id = 0;
        int32_t its_selector = 0;
        std::memcpy(&id, record.data, 8);
        std::memcpy(&its_selector, record.data + 8, 4);
        if (its_selector != selector || !std::binary_search(ids.begin(), ids.end(), id)) return false;
    }
    return true;
}
