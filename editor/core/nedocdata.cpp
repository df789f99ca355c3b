#include "editor/core/nedocdata.h"

#include <cstring>

#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/rowcounter.h"

namespace {

// Changes kept for the viewers before the list is dropped (a viewer that
// has not looked since then measures every row again).
constexpr size_t kNEMaxNotedRowChanges = 4096;

int g_clip_format_registrations = 0;

void RegisterClipFormat() {
    // The format is a MIME type name; it is "registered" once per process.
    if (g_clip_format_registrations == 0) g_clip_format_registrations = 1;
}

// The element numbered next after `e` and everything below it, in the order
// of the row numbering; null at the end of the document.
const CPrgElement* NextNumberedAfter(const CPrgElement* e) {
    for (int depth = 0; e && depth < 100000; ++depth) {
        const CPrgElementGroup* group = e->GetParentGroup();
        if (!group) return nullptr;
        const int64_t index = group->IndexOfElement(e);
        if (index >= 0 && index + 1 < group->GetCount()) return group->GetElementAt(index + 1);
        const CPrgElement* parent = e->GetParentElement();
        if (!parent) return nullptr;
        // After a method's parameters (or a statement's parse tree) comes its body.
        if (group->GetIndexInParent() == 0) {
            const CPrgElementGroup* body = parent->GetChildGroup(1);
            if (body && body->GetCount() > 0) return body->GetElementAt(0);
        }
        e = parent;
    }
    return nullptr;
}

// Numbers an element and everything below it again as the whole walk
// would, from its own serial number and first row; true when it ends where
// the element after it starts (so that every other element keeps its
// numbers). Only a shown element with a serial number qualifies.
bool RenumberInPlace(CPrgElement& e, int64_t row_count) {
    if (e.GetFirstRow() < 0 || e.GetSerialNumber() <= 0) return false;
    const CPrgElementGroup* group = e.GetParentGroup();
    if (!group) return false;
    const CPrgElement* parent = e.GetParentElement();
    if (parent && parent->GetType() == PRG_STATEMENT && group->GetIndexInParent() == 0) return false;
    const CPrgElement* next = NextNumberedAfter(&e);
    if (next && (next->GetFirstRow() < 0 || next->GetSerialNumber() <= 0)) return false;
    const int64_t index = group->IndexOfElement(&e);
    const int32_t previous_type = index > 0 ? group->GetElementAt(index - 1)->GetType() : -1;

    CPrgRowCounter counter;
    counter.serial = e.GetSerialNumber();
    counter.row = e.GetFirstRow();
    const bool folded = (e.GetViewFlags() & PRG_VIEW_FOLDED) != 0;
    counter.Number(e, false, false, previous_type);
    switch (e.GetType()) {
    case PRG_STATEMENT:
        counter.Walk(e.GetChildGroup(0), folded, true);
        counter.Walk(e.GetChildGroup(1), false, false);
        break;
    case PRG_METHOD:
        counter.Walk(e.GetChildGroup(0), false, false);
        counter.Walk(e.GetChildGroup(1), folded, false);
        break;
    case PRG_CLASS:
        counter.Walk(e.GetChildGroup(1), folded, false);
        break;
    default:
        break;
    }
    if (!next) return counter.row == row_count;
    return counter.row == next->GetFirstRow() && counter.serial == next->GetSerialNumber();
}

}  // namespace

int gGetNEClipFormatRegistrations() { return g_clip_format_registrations; }

CNEPrgDocData::CNEPrgDocData(CComObject* owner, CComQDocument* document, int64_t undo_byte_limit,
                             const CNEDocSetting* settings)
    : IDocSupportUndo(undo_byte_limit > 0 ? undo_byte_limit : 0, 4096),
      owner_(owner),
      document_(document),
      settings_(settings) {
    RegisterClipFormat();
}

CNEPrgDocData::~CNEPrgDocData() {
    while (viewers_.GetItemCount() > 0) RemoveViewer(GetViewer(viewers_.GetItemCount() - 1), 1);
    viewers_.Free();
    find_text.Free();
    ResetLog();
}

void CNEPrgDocData::ResetContent() {
    NoteAnyRowChanged();
    ResetLog();
    CPrgDocData::ResetContent();
}

bool CNEPrgDocData::Load(CBaseInputStream& stream, void* context) {
    if (!CPrgDocData::Load(stream, context)) return false;
    // The edits recorded were made to the content that is gone.
    ResetLog();
    TakeChanged();
    LayoutRows(true);
    UpdateAllViewers(nullptr, true);
    return true;
}

// --- viewers ---

void CNEPrgDocData::AddViewer(CNEDocViewerBase* viewer) {
    if (viewer) viewers_.AppendPointer(viewer);
}

void CNEPrgDocData::RemoveViewer(CNEDocViewerBase* viewer, intptr_t flag) {
    for (int64_t i = 0; i < viewers_.GetItemCount(); ++i) {
        if (viewers_.GetPointerAt(i) != viewer) continue;
        viewers_.RemoveItemsAt(i, 1);
        viewer->Release(flag);
        return;
    }
}

void CNEPrgDocData::UpdateAllViewers(CNEDocViewerBase* changed, bool drop_selection) {
    // A refresh from outside an edit says nothing of what changed.
    if (!changed) NoteAnyRowChanged();
    for (int64_t i = 0; i < viewers_.GetItemCount(); ++i) {
        CNEDocViewerBase* viewer = GetViewer(i);
        viewer->OnDocumentUpdated(viewer == changed, drop_selection);
    }
    // Every viewer has taken note: the list starts afresh (a viewer that
    // asks about an older serial is told that any row may have changed).
    row_changes_.clear();
    rows_known_from_ = row_serial_;
}

// --- rows ---

bool CNEPrgDocData::LayoutRows(bool skip_check) {
    if (!skip_check && !TakeChanged()) return false;
    const int64_t rows = GetRowCount();
    // Only an edit's noted changes leave the other rows as they were: when
    // the changed elements still take the rows and serial numbers they took,
    // only they are numbered again.
    if (!rows_noted_since_layout_ || !RenumberNotedRows()) {
        NumberRows();
        if (!rows_noted_since_layout_ || rows != GetRowCount()) NoteAnyRowChanged();
    }
    rows_noted_since_layout_ = false;
    rows_laid_out_serial_ = row_serial_;
    return true;
}

bool CNEPrgDocData::RenumberNotedRows() {
    // Changes noted since the last layout that are no longer listed are unknown.
    if (rows_laid_out_serial_ < rows_known_from_) return false;
    for (auto at = row_changes_.rbegin(); at != row_changes_.rend() && at->first > rows_laid_out_serial_; ++at) {
        CPrgElement* element = FindElementById(at->second);
        if (!element || !RenumberInPlace(*element, GetRowCount())) return false;
    }
    return true;
}

void CNEPrgDocData::NoteAnyRowChanged() {
    row_changes_.clear();
    rows_known_from_ = ++row_serial_;
}

void CNEPrgDocData::NoteRecordRows(int32_t kind, const void* data, int64_t length) {
    uint64_t id = 0;
    if ((kind == NE_UNDO_COLUMN_VALUE || kind == NE_UNDO_CONTENT || kind == NE_UNDO_DECL_FLAGS) &&
        length >= int64_t(sizeof id)) {
        std::memcpy(&id, data, sizeof id);
    }
    if (id == 0 || row_changes_.size() >= kNEMaxNotedRowChanges) {
        NoteAnyRowChanged();
        return;
    }
    row_changes_.emplace_back(++row_serial_, id);
    rows_noted_since_layout_ = true;
}

void CNEPrgDocData::AppendRecord(int32_t kind, const void* data, int64_t length) {
    NoteRecordRows(kind, data, length);
    IDocSupportUndo::AppendRecord(kind, data, length);
}

bool CNEPrgDocData::GetRowChangesSince(uint64_t since, std::vector<uint64_t>& ids) const {
    if (since < rows_known_from_) return false;
    for (auto at = row_changes_.rbegin(); at != row_changes_.rend() && at->first > since; ++at)
        ids.push_back(at->second);
    return true;
}

bool CNEPrgDocData::GetRowInfo(int64_t row, RowInfo& info) const {
    info = RowInfo{};
    if (row < 0 || row >= GetRowCount()) return false;
    info.row = row;
    if (gFindRowInGroup(&GetRootGroup(), info, 0)) return true;
    info = RowInfo{};
    return false;
}

bool CNEPrgDocData::NextRow(RowInfo& info) const {
    int64_t next = info.row + 1;
    return GetRowInfo(next, info);
}

bool CNEPrgDocData::GetCellAt(int64_t row, int cell, RowInfo* info, int32_t* cell_kind) const {
    RowInfo found;
    if (!GetRowInfo(row, found)) return false;
    const int32_t* kinds = nullptr;
    int n = gGetRowCellKinds(found.row_kind, &kinds);
    if (cell < 0 || cell >= n) return false;
    if (info) *info = found;
    if (cell_kind) *cell_kind = kinds[cell];
    return true;
}

void CNEPrgDocData::RowToElementPosition(int64_t row, int cell, int64_t character, ElementPosition& out) const {
    out = ElementPosition{};
    RowInfo info;
    if (!GetRowInfo(row, info)) return;
    out.element_id = int64_t(info.element->GetId());
    out.row_kind = info.row_kind;
    out.line = info.line;
    out.cell = cell;
    out.character = character;
}

bool CNEPrgDocData::ElementPositionToRow(const ElementPosition& position, int64_t* row, int* cell,
                                         int64_t* character) const {
    int64_t r = 0;
    int c = 0;
    int64_t ch = 0;
    if (position.element_id == -1) {
        if (GetRowCount() <= 0) return false;
        r = GetRowCount() - 1;
    } else {
        CPrgElement* element = FindElementById(uint64_t(position.element_id));
        if (!element) return false;
        CPrgElement* shown = element;
        while (shown && shown->GetFirstRow() == -1) shown = shown->GetParentElement();
        if (!shown) return false;
        const int64_t first = shown->GetFirstRow();
        if (shown == element && position.row_kind != NE_ROW_NONE) {
            const int32_t kind = position.row_kind;
            const int64_t line = position.line > 0 ? position.line : 0;
            if (kind >= NE_ROW_PACKAGE && kind <= NE_ROW_LOCAL_VARIABLE) {
                int64_t entry_rows = gGetEntryLineCount(element);
                r = gGetFirstEntryRow(element) + (line < entry_rows - 1 ? line : entry_rows - 1);
            } else if (kind == NE_ROW_RETURN) {
                int64_t entry_rows = gGetEntryLineCount(element);
                int64_t return_rows = gGetReturnRemarkLineCount(element);
                r = first + entry_rows + (line < return_rows - 1 ? line : return_rows - 1) + 1;
            } else {
                r = first;
            }
            c = position.cell;
            ch = position.character;
        } else {
            int32_t type = shown->GetType();
            r = first + ((type == PRG_PACKAGE || type == PRG_CLASS || type == PRG_METHOD) ? 1 : 0);
        }
    }
    if (row) *row = r;
    if (cell) *cell = c;
    if (character) *character = ch;
    return true;
}
