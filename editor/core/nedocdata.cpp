#include "editor/core/nedocdata.h"

#include "progdoc/prgelement.h"

namespace {

int g_clip_format_registrations = 0;

void RegisterClipFormat() {
    // The format is a MIME type name; it is "registered" once per process.
    if (g_clip_format_registrations == 0) g_clip_format_registrations = 1;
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
    ResetLog();
    CPrgDocData::ResetContent();
}

bool CNEPrgDocData::Load(CBaseInputStream& stream, void* context) {
    if (!CPrgDocData::Load(stream, context)) return false;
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
    for (int64_t i = 0; i < viewers_.GetItemCount(); ++i) {
        CNEDocViewerBase* viewer = GetViewer(i);
        viewer->OnDocumentUpdated(viewer == changed, drop_selection);
    }
}

// --- rows ---

bool CNEPrgDocData::LayoutRows(bool skip_check) {
    if (!skip_check && !TakeChanged()) return false;
    NumberRows();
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
