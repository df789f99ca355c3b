/*
 * Keeps a process-wide hook for editing a value, and runs the viewer's value editor command.
 * RunValueEditor checks the caret's cell: the initial value on the first line of a constant or
 * variable entry, or the value of an existing attribute while attributes are shown. When asked for
 * its state it only reports the enabled flag. Otherwise it explains a refusal through
 * WhyNoValueEditor, or edits the text through the hook or EditValueText. A changed text is written
 * inside one edit group, and the caret then goes back to the changed cell.
 */
#include "editor/nevalueentry.h"

#include "editor/neviewer.h"
#include "platform/uiservices.h"
#include "progdoc/prgelement.h"

namespace {
// Null means RunValueEditor falls back to EditValueText, the dialog.
NEValueEditorRunner g_value_editor_runner = nullptr;
}

void gSetNEValueEditorRunner(NEValueEditorRunner runner) { g_value_editor_runner = runner; }
NEValueEditorRunner gGetNEValueEditorRunner() { return g_value_editor_runner; }

// Picks the first matching reason: read-only, then an initial value on a lower line, then
// collapsed attributes, then an attribute cell with no attribute yet; anything else gets the
// general message.
const char16_t* CComNEDocViewer::WhyNoValueEditor() {
    if (data_->IsReadOnly()) return kNEReadOnly;
    RowInfo info;
    int32_t kind = -1;
    const bool entry = data_->GetCellAt(caret_.row, caret_.cell, &info, &kind) && info.element &&
                       info.row_kind >= NE_ROW_PACKAGE && info.row_kind <= NE_ROW_LOCAL_VARIABLE;
    if (entry && kind == NE_CELL_INITIAL_VALUE && info.line > 0)
        return u"初始值在表格项的第一行,请把光标移到那一行的初始值栏";
    if (entry && kind == NE_CELL_ATTR_VALUE) {
        if (info.element->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) return u"属性已折叠,请先展开再打开值编辑器";
        return u"这一行还没有属性,请先输入属性名";
    }
    return u"光标不在初始值栏或属性值栏中,不能打开值编辑器";
}

bool CComNEDocViewer::RunValueEditor(FUNCTION_STATE* state) {
    RowInfo info;
    int32_t kind = -1;
    bool enabled = !data_->IsReadOnly() && data_->GetRowCount() > 0 &&
                   data_->GetCellAt(caret_.row, caret_.cell, &info, &kind) && info.element &&
                   info.row_kind >= NE_ROW_PACKAGE && info.row_kind <= NE_ROW_LOCAL_VARIABLE;
    CPrgElement* e = enabled ? info.element : nullptr;
    int64_t attribute = -1;
    if (enabled) {
        if (kind == NE_CELL_INITIAL_VALUE)
            enabled = info.line == 0 && (e->GetType() == PRG_CONSTANT || e->GetType() == PRG_VARIABLE);
        else if (kind == NE_CELL_ATTR_VALUE)
            enabled = !(e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) && info.line < e->GetAttributeCount();
        else
            enabled = false;
        if (kind == NE_CELL_ATTR_VALUE) attribute = info.line;
    }
    // A state query only sets the disabled flag and never edits.
    if (state) {
        state->flags = enabled ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
        return true;
    }
    if (!enabled) {
        // Run anyway (by its hot key): refused aloud.
        RefuseEdit(WhyNoValueEditor());
        return true;
    }
    const std::u16string current = attribute < 0 ? e->GetRemarkText() : e->GetAttributeAt(attribute)->GetValue();
    std::u16string text = current;
    const uint64_t id = e->GetId();
    // The hook or dialog edits `text` in place; `current` is kept so an unchanged result can be
    // detected.
    const bool accepted = g_value_editor_runner ? g_value_editor_runner(e, attribute, this, text) : EditValueText(e, attribute, text);
    // Cancelled or unchanged text records no edit group at all.
    if (!accepted || text == current) return true;
    if (!BeginEditGroup(0)) return true;
    DeleteSelection();
    // The dialog or the deleted selection may have taken the element.
    e = data_->FindElementById(id);
    // The element is looked up again by id, and its attribute index is re-checked because it may
    // now have fewer attributes.
    if (e && (attribute < 0 || attribute < e->GetAttributeCount())) {
        data_->BeginContentChange(e);
        if (attribute < 0) e->SetValueText(text.c_str());
        else e->SetAttributeValue(e->GetAttributeAt(attribute), text.c_str());
        data_->CommitContentChange(false);
        caret_element_ = id;
        caret_row_kind_ = info.row_kind;
        caret_cell_ = caret_.cell;
        caret_character_ = 0;
    }
    EndEditGroup(false, 0, false);
    merge_position_ = -1;
    // On the changed cell (its attribute's line).
    ElementPosition position{int64_t(id), info.row_kind, info.line, caret_.cell, 0};
    int64_t row = 0, character = 0;
    int cell = 0;
    if (data_->FindElementById(id) && data_->ElementPositionToRow(position, &row, &cell, &character))
        SetCaret(NE_CARET{row, cell, character}, false);
    return true;
}
