// Changes to the shown program made by other plug-ins: one undo step from
// SaveViewState to RestoreViewState, with the caret brought back to its
// element afterwards.
#include <cstring>

#include "editor/neviewer.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"

namespace {

// Layout in 8-byte slots: undo serial at 0, anchor row, cell and character at 8 to 24, caret at 32
// to 48, selection flag at 56, element id at 64, row kind at 72 (4 bytes, with 76 to 79 left
// zero), then line, cell and character at 80, 88 and 96.
constexpr int64_t kViewStateSize = 104;

// memcpy copies need no alignment and keep host byte order.
void PutAt(uint8_t* data, int64_t offset, int64_t value) { std::memcpy(data + offset, &value, 8); }
int64_t GetAt(const uint8_t* data, int64_t offset) {
    int64_t value;
    std::memcpy(&value, data + offset, 8);
    return value;
}

// Walks up from of; true when element is of or one of its parents.
bool IsAncestorOrSelf(const CPrgElement* element, const CPrgElement* of) {
    for (const CPrgElement* e = of; e; e = e->GetParentElement())
        if (e == element) return true;
    return false;
}

}  // namespace

void* CComNEDocViewer::QueryInterface(const HASHED_NAME& name) {
    // Only IComNEDocModifier is offered; any other name gives null.
    if (gIsSameName(name, IComNEDocModifier::InterfaceName())) return static_cast<IComNEDocModifier*>(this);
    return nullptr;
}

CComObject* CComNEDocViewer::GetDocData(const char16_t* data_id) {
    // The data is handed out only to a caller naming its data id.
    if (!data_id || gTextCmp(data_id, data_->GetDataId()) != 0) return nullptr;
    return data_;
}

int32_t CComNEDocViewer::GetCaretCell(NE_CARET_CELL* out) {
    RowInfo info;
    int32_t cell_kind = 0;
    // Returns 1 with out filled when the caret's cell exists, 0 otherwise.
    if (!out || !data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind)) return 0;
    *out = NE_CARET_CELL{info.element, info.row_kind, cell_kind, info.line};
    return 1;
}

// Id 0 never matches an element.
CPrgElement* CComNEDocViewer::GetElementById(uint64_t id) { return id ? data_->FindElementById(id) : nullptr; }

int32_t CComNEDocViewer::SaveViewState(CMemBuffer* state) {
    // Opens the edit group that RestoreViewState closes. modifier_open_ lets the element changes
    // below run only between the two calls. Fails when there are no rows or the group cannot open.
    if (!state || data_->GetRowCount() <= 0 || !BeginEditGroup(0)) return 0;
    modifier_open_ = true;
    state->Free();
    state->Resize(kViewStateSize);
    uint8_t* data = state->GetData();
    std::memset(data, 0, kViewStateSize);
    PutAt(data, 0, data_->GetUndoLog().GetSerialCounter());
    PutAt(data, 8, anchor_.row);
    PutAt(data, 16, anchor_.cell);
    PutAt(data, 24, anchor_.character);
    PutAt(data, 32, caret_.row);
    PutAt(data, 40, caret_.cell);
    PutAt(data, 48, caret_.character);
    PutAt(data, 56, selection_marked_ ? 1 : 0);
    ElementPosition position;
    // The caret is also saved as an element position, so it can be found again after rows shift.
    data_->RowToElementPosition(caret_.row, caret_.cell, caret_.character, position);
    PutAt(data, 64, position.element_id);
    int32_t row_kind = position.row_kind;
    std::memcpy(data + 72, &row_kind, 4);
    PutAt(data, 80, position.line);
    PutAt(data, 88, position.cell);
    PutAt(data, 96, position.character);
    return 1;
}

void CComNEDocViewer::RestoreViewState(CMemBuffer* state) {
    // Without an open SaveViewState this does nothing. Only the element position (64 onward) is
    // read back; a buffer of the wrong length leaves caret_element_ at 0.
    if (!modifier_open_) return;
    // The step is closed whatever the buffer holds: a faulty caller must not
    // leave the document refusing every edit.
    modifier_open_ = false;
    caret_element_ = 0;
    if (state && state->GetLength() == kViewStateSize) {
        const uint8_t* data = state->GetData();
        caret_element_ = uint64_t(GetAt(data, 64));
        std::memcpy(&caret_row_kind_, data + 72, 4);
        caret_line_ = GetAt(data, 80);
        caret_cell_ = int32_t(GetAt(data, 88));
        caret_character_ = GetAt(data, 96);
    }
    // merge_position_ is reset only when the group actually closed.
    if (EndEditGroup(false, 0)) merge_position_ = -1;
}

// Whether an element belongs to this viewer's document.
bool CComNEDocViewer::OwnsElement(const CPrgElement* element) const {
    // The id lookup must return this very object, so an element of another document with the same
    // id is refused.
    return element && element->GetId() != 0 && data_->FindElementById(element->GetId()) == element;
}

CPrgElement* CComNEDocViewer::InsertNewElement(CPrgElement* anchor, int32_t kind) {
    if (!modifier_open_ || !OwnsElement(anchor) || !anchor->GetParentGroup()) return nullptr;
    CPrgElementGroup* group = anchor->GetParentGroup();
    int64_t index = group->IndexOfElement(anchor);
    int32_t type = anchor->GetType();
    // kind 0 inserts before the anchor and 1 after it, both of the anchor's type. 4 puts a member
    // variable before a member in a class's group 1. 9 puts a variable first in a class's group 1.
    // Any other kind gives null.
    switch (kind) {
    case 0: break;
    case 1: ++index; break;
    case 4: {
        // A member variable in front of a class member.
        const CPrgElement* parent = anchor->GetParentElement();
        if (!parent || parent->GetType() != PRG_CLASS || anchor->GetParentGroupIndex() != 1) return nullptr;
        type = PRG_VARIABLE;
        break;
    }
    case 9:
        if (anchor->GetType() != PRG_CLASS) return nullptr;
        type = PRG_VARIABLE;
        group = anchor->GetOrCreateChildGroup(1);
        index = 0;
        break;
    default: return nullptr;
    }
    // The anchor's type is kept for kinds 0 and 1, so inserting beside a package is refused.
    if (index < 0 || (type == PRG_PACKAGE && anchor->GetType() == PRG_PACKAGE)) return nullptr;
    CPrgElement* added = group->InsertNewElement(type, index);
    // The insertion is recorded for undo with the element's index after the insert.
    data_->RecordElementInserted(added, group->IndexOfElement(added));
    return added;
}

int32_t CComNEDocViewer::RemoveElement(CPrgElement* element) {
    if (!modifier_open_ || !OwnsElement(element)) return 0;
    return DeleteElement(element) ? 1 : 0;
}

int32_t CComNEDocViewer::MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) {
    // Refuses moving an element onto itself or into its own subtree, a negative index, and
    // elements in their parent's group 0.
    if (!modifier_open_ || !OwnsElement(element) || !OwnsElement(target) || element == target || index < 0) return 0;
    if (IsAncestorOrSelf(element, target) || element->GetParentGroupIndex() == 0) return 0;
    CPrgElementGroup* group = element->GetParentGroup();
    if (!group) return 0;
    return data_->MoveElement(element->GetParentElement(), group->IndexOfElement(element), target, index) ? 1 : 0;
}

void CComNEDocViewer::BeginElementChange(CPrgElement* element, CMemBuffer* state) {
    // Captures the element's content before a change; EndElementChange with the same buffer
    // records the change against it.
    if (!modifier_open_ || !OwnsElement(element) || !state) return;
    data_->CaptureContent(element, *state);
}

void CComNEDocViewer::EndElementChange(CPrgElement* element, CMemBuffer* state) {
    if (!modifier_open_ || !OwnsElement(element) || !state) return;
    data_->RecordContentSince(element, *state);
}
