// The program viewer's edit frame: every change opens an undo edit with the
// caret before it, runs, and closes the edit with the caret after it; the
// edit dispatcher and the typed characters sit on it.
#include <algorithm>
#include <cstring>

#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "platform/uiservices.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int64_t kSnapshotSize = 96;

void PutPosition(uint8_t* at, const ElementPosition& p) {
    const int64_t fields[5] = {p.element_id, p.row_kind, p.line, p.cell, p.character};
    std::memcpy(at, fields, 40);
}

ElementPosition GetPosition(const uint8_t* at) {
    int64_t fields[5];
    std::memcpy(fields, at, 40);
    ElementPosition p;
    p.element_id = fields[0];
    p.row_kind = int32_t(fields[1]);
    p.line = fields[2];
    p.cell = int32_t(fields[3]);
    p.character = fields[4];
    return p;
}

void Beep() {
    if (IUiServices* ui = gGetUiServices()) ui->Beep(MessageBoxKind::Information);
}

}  // namespace

void CComNEDocViewer::MakeSnapshot(CMemBuffer& out, uint64_t element_id) const {
    out.Free();
    out.Resize(kSnapshotSize);
    uint8_t* data = out.GetData();
    std::memset(data, 0, kSnapshotSize);
    std::memcpy(data, &element_id, 8);
    if (element_id != 0) return;
    ElementPosition caret, anchor;
    data_->RowToElementPosition(caret_.row, caret_.cell, caret_.character, caret);
    if (anchor_ == caret_) anchor = caret;
    else data_->RowToElementPosition(anchor_.row, anchor_.cell, anchor_.character, anchor);
    PutPosition(data + 8, anchor);
    PutPosition(data + 48, caret);
    const int64_t flag = selection_marked_ ? 1 : 0;
    std::memcpy(data + 88, &flag, 8);
}

void CComNEDocViewer::RestoreSnapshot(const CMemBuffer& snapshot) {
    if (snapshot.GetLength() < kSnapshotSize) return;
    const uint8_t* data = snapshot.GetData();
    uint64_t id = 0;
    std::memcpy(&id, data, 8);
    if (id != 0) {
        GoToElement(id);
        return;
    }
    NE_CARET caret, anchor;
    int cell = 0;
    if (!data_->ElementPositionToRow(GetPosition(data + 48), &caret.row, &cell, &caret.character)) return;
    caret.cell = cell;
    if (data_->ElementPositionToRow(GetPosition(data + 8), &anchor.row, &cell, &anchor.character)) anchor.cell = cell;
    else anchor = caret;
    int64_t flag = 0;
    std::memcpy(&flag, data + 88, 8);
    caret_ = caret;
    anchor_ = anchor;
    ClampCaret(caret_);
    ClampCaret(anchor_);
    selection_marked_ = flag != 0;
    SetCaret(caret_, true);
}

bool CComNEDocViewer::MayEditNow() const { return !plugin_ || plugin_->MayChangeNow(); }

bool CComNEDocViewer::BeginEditGroup(uint64_t element_id) {
    if (data_->IsReadOnly()) {
        // Every edit of a read-only document is refused aloud, whichever
        // key or entry asked for it.
        RefuseEdit(kNEReadOnly);
        return false;
    }
    if (data_->GetUndoLog().IsEditPending()) return false;
    // Every edit, whatever started it (a key, a click on a check cell, a
    // drag, a picker, the layout designer), asks the host's one guard.
    if (!MayEditNow()) return false;
    CMemBuffer snapshot;
    MakeSnapshot(snapshot, element_id);
    data_->SetPendingSnapshot(snapshot.GetData(), snapshot.GetLength());
    caret_element_ = 0;
    caret_line_ = 0;
    return true;
}

bool CComNEDocViewer::EndEditGroup(bool join, uint64_t element_id, bool drop_selection) {
    auto& log = data_->GetUndoLog();
    if (!log.IsEditPending()) return false;
    // Only the opening snapshot: nothing was written.
    const CMemBuffer& pending = log.GetPendingBuffer();
    const int64_t opening = kUndoRecordHeaderSize + kSnapshotSize;
    const bool changed = pending.GetLength() > opening;
    if (changed) {
        // Rows first, so that the caret's element position is found.
        ResolveCaret();
        if (drop_selection) {
            anchor_ = caret_;
            selection_marked_ = false;
        }
    }
    CMemBuffer snapshot;
    MakeSnapshot(snapshot, element_id);
    data_->CommitEdit(snapshot.GetData(), snapshot.GetLength(), join);
    caret_element_ = 0;
    caret_line_ = 0;
    const bool refused = refusal_pending_ && !changed;
    refusal_pending_ = false;
    if (refused) RefuseEdit(pending_reason_);
    if (changed) {
        // An accepted edit: a refusal before it is over.
        EndRefusal();
        data_->UpdateAllViewers(this, drop_selection);
    } else {
        SetCaret(caret_, true);
    }
    return changed;
}

void CComNEDocViewer::CancelEditGroup(const NE_CARET& anchor, const NE_CARET& caret, bool marked) {
    data_->GetUndoLog().CancelEdit(nullptr);
    caret_element_ = 0;
    caret_line_ = 0;
    refusal_pending_ = false;
    data_->LayoutRows(true);
    caret_ = caret;
    anchor_ = anchor;
    ClampCaret(caret_);
    ClampCaret(anchor_);
    selection_marked_ = marked;
    SetCaret(caret_, true);
}

bool CComNEDocViewer::ResolveCaret() {
    data_->LayoutRows(true);
    bool ok = true;
    if (caret_element_ != 0) {
        ElementPosition position;
        position.element_id = int64_t(caret_element_);
        position.row_kind = caret_row_kind_;
        position.line = caret_line_;
        position.cell = caret_cell_;
        position.character = caret_character_;
        int64_t row = 0, character = 0;
        int cell = 0;
        ok = data_->ElementPositionToRow(position, &row, &cell, &character);
        if (ok) caret_ = NE_CARET{row, cell, character};
    }
    ClampCaret(caret_);
    anchor_ = caret_;
    return ok;
}

bool CComNEDocViewer::RunEditCommand(int32_t code, intptr_t argument, intptr_t extra) {
    // What would take the selection's place (typed or committed text,
    // Enter, Tab's blanks, a paste, a new line) first asks where the
    // selection starts: nothing goes where a header row stands.
    const bool puts = (code == 9 && argument) || (code == 10 && argument != 1 && argument != 8) || code == 11;
    if (puts && !data_->IsReadOnly())
        if (const char16_t* reason = WhySelectionStartTakesNothing()) {
            HideAssist();
            RefuseEdit(reason);
            merge_position_ = -1;
            return false;
        }
    // Text of several lines that cannot go in whole changes nothing, not
    // even the selection it would replace.
    if (code == 9 && (extra == -1 || extra == -2) && argument)
        if (const char16_t* reason = WhyLinesRefused(reinterpret_cast<const char16_t*>(argument))) {
            RefuseEdit(reason);
            return false;
        }
    if (!BeginEditGroup(0)) return false;
    const NE_CARET before = caret_, before_anchor = anchor_;
    const bool before_marked = selection_marked_;
    const bool had_selection = HasSelection();
    bool deleted = false;
    if (code < 1 || code > 8) deleted = DeleteSelection();
    const int64_t position = data_->GetUndoLog().GetPosition();
    // Text committed by an input method is typing too (extra -2).
    const bool typing = (code == 10 && argument >= 32) || code == 15 || (code == 9 && extra == -2);
    const bool join = (typing && !deleted && merge_position_ == position && merge_caret_ == caret_) || code == 5;
    // A paste goes in whole or not at all.
    const bool paste = code == 9 && argument && (extra > 0 || extra == -1);
    bool pasted = false;
    // So does what is typed (or committed, or a line put in) over a
    // selection: the selection goes only when the text comes in its place.
    const bool replacing = deleted && (code == 9 || (code == 10 && argument != 1 && argument != 8));
    bool inserted = false;
    switch (code) {
    case 1:
    case 2:
        IndentStatements(code == 1);
        break;
    case 3:
        for (uint64_t id : SelectedStatements())
            if (CPrgElement* e = data_->FindElementById(id)) CompileStatement(e);
        break;
    case 4:
        CompileAllDrafts();
        break;
    case 9:
        if (extra > 0 && argument) {
            pasted = InsertClipForm(reinterpret_cast<const char*>(argument), int64_t(extra));
        } else if (extra == -1 && argument) {
            // Pasted text is text: its control characters never act as keys.
            const std::u16string text = gCleanNEPastedText(reinterpret_cast<const char16_t*>(argument));
            pasted = InsertText(text.c_str(), int64_t(text.size()));
        } else if (extra == -2 && argument) {
            const char16_t* text = reinterpret_cast<const char16_t*>(argument);
            inserted = InsertText(text, int64_t(std::char_traits<char16_t>::length(text)));
        }
        break;
    case 11:
        InsertNewRow(int32_t(argument));
        break;
    case 12:
        DeleteCurrentRow();
        break;
    case 5:
        TrimCaretCell(false);
        break;
    case 6: {
        // Toggles the caret's check cell (public, static, reference).
        RowInfo info;
        int32_t cell_kind = 0;
        if (data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind) && info.line == 0 &&
            cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE) {
            const char16_t toggle = u' ';
            InsertText(&toggle, 1);
        }
        break;
    }
    case 10: {
        if (had_selection && (argument == 1 || argument == 8)) {
            // Delete and Backspace take the selection and nothing else.
            if (!deleted) RefuseEdit(u"选择区域里没有可删除的内容:表格项要整个选中才能删除");
            break;
        }
        char16_t c = char16_t(argument);
        inserted = InsertText(&c, 1);
        break;
    }
    default:
        break;
    }
    if ((paste && (!pasted || refusal_pending_)) || (replacing && !paste && (!inserted || refusal_pending_))) {
        // Nothing of it went in, or a part was refused: the selection it
        // replaced comes back and the refusal is shown (where the text
        // finds no place: why the selection's start takes none).
        const char16_t* reason = refusal_pending_ ? pending_reason_ : paste ? kNEPasteFitsNowhere : nullptr;
        if (!reason) reason = WhyCaretTakesNoText();
        if (!reason) reason = kNETypedTextFitsNowhere;
        CancelEditGroup(before_anchor, before, before_marked);
        RefuseEdit(reason);
        merge_position_ = -1;
        return false;
    }
    // A trim keeps every selection where it is.
    const NE_CARET anchor = anchor_;
    const bool marked = selection_marked_;
    const bool changed = EndEditGroup(join, 0, code != 5);
    if (code == 5) {
        anchor_ = anchor;
        selection_marked_ = marked;
        ClampCaret(anchor_);
    }
    if (typing && changed) {
        merge_position_ = data_->GetUndoLog().GetPosition();
        merge_caret_ = caret_;
    } else {
        merge_position_ = -1;
    }
    return changed;
}

bool CComNEDocViewer::OnClickCell(const NE_CARET& pressed) {
    if (!(caret_ == pressed) || HasSelection()) return false;
    RowInfo info;
    int32_t cell_kind = 0;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind) || info.line != 0 ||
        info.row_kind < NE_ROW_PACKAGE || info.row_kind > NE_ROW_LOCAL_VARIABLE || cell_kind < NE_CELL_PUBLIC ||
        cell_kind > NE_CELL_REFERENCE)
        return false;
    return RunEditCommand(6);
}

void CComNEDocViewer::RefuseEdit(const char16_t* reason) {
    // Inside an edit the refusal waits for its end: an edit that changed
    // the document (a selection replaced, elements pasted) was no refusal.
    if (data_->GetUndoLog().IsEditPending()) {
        if (!refusal_pending_) {
            refusal_pending_ = true;
            pending_reason_ = reason;
        }
        return;
    }
    if (CNEComLibPlugin* plugin = GetPlugin()) plugin->ShowRefusal(this, reason);
    else Beep();
}

void CComNEDocViewer::EndRefusal() {
    if (CNEComLibPlugin* plugin = GetPlugin()) plugin->EndRefusal(this);
}

const char16_t* CComNEDocViewer::WhyCaretTakesNoText() {
    RowInfo info;
    int32_t cell_kind = -1;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind)) return nullptr;
    if (info.row_kind < NE_ROW_RETURN) return kNEHeaderTakesNoText;
    const bool table = info.row_kind <= NE_ROW_LOCAL_VARIABLE;
    const bool attribute = cell_kind == NE_CELL_ATTR_NAME || cell_kind == NE_CELL_ATTR_VALUE;
    const bool remark = cell_kind == NE_CELL_REMARK || cell_kind == NE_CELL_RETURN_REMARK;
    // Check cells take any key as a toggle.
    if (table && info.line == 0 && cell_kind >= NE_CELL_PUBLIC && cell_kind <= NE_CELL_REFERENCE) return nullptr;
    if (attribute) {
        if (info.element->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) return u"属性已折叠,请先展开再输入";
        return nullptr;  // a record is made for the line as typing reaches it
    }
    if (table && info.line > 0 && !remark) return u"表格项的后续行只能输入属性和备注";
    std::u16string text;
    if (gGetNECellText(info, cell_kind, text)) return nullptr;
    if (cell_kind == NE_CELL_CATEGORY) return u"方法类别请单击后从列表中选择";
    return u"这里是标签,不能输入文字,请把光标移到可输入的栏中";
}

const char16_t* CComNEDocViewer::WhySelectionStartTakesNothing() {
    if (!HasSelection() || CollectSelection().IsEmpty()) return nullptr;
    RowInfo info;
    const NE_CARET start = gOrderNECarets(anchor_, caret_).first;
    return data_->GetRowInfo(start.row, info) && info.row_kind < NE_ROW_RETURN ? kNEHeaderTakesNoText : nullptr;
}

// Typed text never vanishes without a sign: where the caret's cell takes
// none (and no selection is replaced), the key is refused aloud.
bool CComNEDocViewer::RefuseTextAtCaret() {
    // A read-only document takes no text anywhere: that reason first.
    if (data_->IsReadOnly()) {
        HideAssist();
        RefuseEdit(kNEReadOnly);
        return true;
    }
    if (!CollectSelection().IsEmpty()) return false;
    const char16_t* reason = WhyCaretTakesNoText();
    if (!reason) return false;
    HideAssist();
    RefuseEdit(reason);
    return true;
}

void CComNEDocViewer::OnChar(char16_t character) {
    if (character == 27) {
        if (data_->highlight_on) {
            data_->highlight_on = false;
            data_->UpdateAllViewers(nullptr, false);
        }
        return;
    }
    if (character < 32 && character != 8 && character != 9 && character != 13) return;
    if (character == 9) character = 32;
    if (character >= 32 && RefuseTextAtCaret()) return;
    if (RunEditCommand(10, character, 0) && (character >= 32 || character == 8)) AfterTyping(character);
    else HideAssist();
}

void CComNEDocViewer::OnCommitText(const std::u16string& text) {
    if (text.empty()) return;
    // One printable character merges with typing; longer text is one edit.
    if (text.size() == 1) {
        OnChar(text[0]);
        return;
    }
    std::u16string clean;
    for (char16_t c : text)
        if (c >= 32) clean.push_back(c);
    if (!clean.empty() && RefuseTextAtCaret()) return;
    if (!clean.empty() && RunEditCommand(9, reinterpret_cast<intptr_t>(clean.c_str()), -2)) AfterTyping(clean.back());
}

bool CComNEDocViewer::CompileStatement(CPrgElement* statement) {
    if (!statement || statement->GetType() != PRG_STATEMENT || !statement->NeedsReparse()) return true;
    if (data_->ReparseStatement(statement) != 0) return false;
    data_->ReportSuccess(statement);
    return true;
}

bool CComNEDocViewer::RunFunctionCommand(int64_t id, FUNCTION_STATE* state) {
    const bool shown = data_->GetRowCount() > 0;
    const bool editable = !data_->IsReadOnly() && shown;
    RowInfo info;
    const bool on_row = data_->GetRowInfo(caret_.row, info);
    bool enabled = false;
    switch (id) {
    case 1: case 2: case 3: case 6: case 7: case 11: case 12: case 13: case 14: case 15:
        enabled = editable;
        break;
    case 4: case 5: case 9: case 10:
        // Folding and the bracket jump change only the view.
        enabled = shown;
        break;
    case 16: case 17: case 18:
        enabled = editable && on_row && (info.element->GetParentElement() || info.element->GetType() == PRG_CLASS);
        break;
    case 19:
        enabled = editable && on_row &&
                  (info.element->GetType() == PRG_METHOD || info.element->FindEnclosingMethod() != nullptr);
        break;
    case 20:
        enabled = editable && (HasSelection() || (on_row && info.row_kind >= NE_ROW_PACKAGE &&
                                                  info.row_kind <= NE_ROW_STATEMENT));
        break;
    case 21: {
        // Run (by its hot key too): the definition shown, or why not.
        if (!state) {
            if (shown) GoToDefinition();
            return true;
        }
        NE_DEFINITION definition;
        // Defined in this document or in another one of the project.
        enabled = FindDefinitionAtCaret(definition) && CanShowDefinition(definition);
        // The name shows only when there is a definition to go to.
        const std::u16string caption = !enabled ? std::u16string(u"跳到定义位置(&G)")
                                                : u"跳到\"" + definition.name + u"\"定义位置(&G)";
        const size_t length = std::min<size_t>(caption.size(), 255);
        caption.copy(state->text, length);
        state->text[length] = 0;
        break;
    }
    case 22: case 23:
        return RunMethodAdder(id, state);
    case 8:
        return RunValueEditor(state);
    default:
        return false;
    }
    if (state) {
        state->flags = enabled ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
        return true;
    }
    if (!enabled) {
        // Run anyway (a hot key runs a command without asking first): the
        // key is refused aloud.
        RefuseEdit(WhyCommandDisabled(id));
        return true;
    }
    switch (id) {
    case 1: RunEditCommand(1); break;
    case 2: RunEditCommand(2); break;
    case 3: RunEditCommand(10, 4); break;
    case 4: FoldSelectionOrCaret(2); break;
    case 5: FoldSelectionOrCaret(1); break;
    case 6:
    case 7:
        if (const char16_t* reason = WhyNothingToCompile(id == 7)) RefuseEdit(reason);
        else RunEditCommand(id == 6 ? 3 : 4);
        break;
    case 9: JumpToMatchingBracket(false); break;
    case 10: JumpToMatchingBracket(true); break;
    case 11: RunEditCommand(10, 2); break;
    case 12: RunEditCommand(10, 3); break;
    case 13: RunEditCommand(11, 0); break;
    case 14: RunEditCommand(11, 1); break;
    case 15: RunEditCommand(11, 2); break;
    case 16: RunEditCommand(11, 3); break;
    case 17: RunEditCommand(11, 4); break;
    case 18: RunEditCommand(11, 6); break;
    case 19: RunEditCommand(11, 5); break;
    case 20:
        if (HasSelection()) RunEditCommand(10, 1);
        else RunEditCommand(12);
        break;
    default: break;
    }
    return true;
}

const char16_t* CComNEDocViewer::WhyCommandDisabled(int64_t id) {
    if (data_->GetRowCount() <= 0) return nullptr;
    if (data_->IsReadOnly()) return kNEReadOnly;
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info)) return nullptr;
    switch (id) {
    case 16: case 17: case 18:
        return u"光标所在的行不在类中,不能在这里插入新成员";
    case 19:
        return u"光标不在方法中,不能插入新参数";
    case 20:
        if (info.row_kind == NE_ROW_RETURN) return u"方法的返回值类型行不能单独删除,请在方法行上删除整个方法";
        if (info.row_kind < NE_ROW_RETURN) return u"表头行不能删除,请把光标移到要删除的行上";
        return nullptr;
    default:
        return nullptr;
    }
}

// --- leaving a cell ---

void CComNEDocViewer::LeaveCaretCell() {
    RowInfo info;
    int32_t cell_kind = 0;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind)) return;
    const auto& log = data_->GetUndoLog();
    // A name typed just now (the typing merge still names this place).
    if (cell_kind == NE_CELL_NAME && merge_position_ >= 0 && merge_position_ == log.GetPosition() &&
        merge_caret_ == caret_) {
        std::u16string name;
        CNEComLibPlugin* plugin = GetPlugin();
        if (plugin && gGetNECellText(info, cell_kind, name) && !name.empty())
            plugin->GetHistorySetting().RememberName(name.c_str(), int64_t(name.size()));
    }
    HideAssist();
    if (info.row_kind == NE_ROW_STATEMENT) {
        CompileLeftDraft(info.element);
        return;
    }
    // The trim joins the last step: never while steps wait to be redone.
    if (data_->IsReadOnly() || log.IsEditPending() || log.CanRedo() || !TrimCaretCell(true)) return;
    RunEditCommand(5);
}

// A draft statement line (its text changed since it was last compiled,
// which its margin mark shows) that the caret leaves right after it was
// changed is compiled, as Enter compiles the line it leaves, joined to the
// change's step: the mark goes once the text parses, and stays, the
// parse's reason in the output, while it does not. Not while steps wait to
// be redone (a new step would drop them), nor where the compile would fold
// argument rows that show (the caret's target row would move).
void CComNEDocViewer::CompileLeftDraft(CPrgElement* statement) {
    const auto& log = data_->GetUndoLog();
    if (!statement || statement->GetType() != PRG_STATEMENT || !statement->NeedsReparse() || data_->IsReadOnly() ||
        log.IsEditPending() || log.CanRedo() || !LastStepChanged(statement->GetId(), true))
        return;
    if (statement->GetChildCount(0) > 0 && !(statement->GetViewFlags() & PRG_VIEW_FOLDED)) return;
    if (!BeginEditGroup(statement->GetId())) return;
    const NE_CARET caret = caret_, anchor = anchor_;
    const bool marked = selection_marked_;
    CompileStatement(statement);
    EndEditGroup(true, statement->GetId(), false);
    caret_ = caret;
    anchor_ = anchor;
    selection_marked_ = marked;
}

bool CComNEDocViewer::LastStepChanged(uint64_t id, bool or_flags) const {
    const auto& log = data_->GetUndoLog();
    UNDO_RECORD r{}, last{}, before_end{};
    for (int64_t at = 0; at < log.GetPosition() && log.ReadRecordAt(at, &r);
         at += kUndoRecordHeaderSize + r.length) {
        if (r.kind == kUndoEndOfEdit) before_end = last;
        last = r;
    }
    const bool kind = before_end.kind == NE_UNDO_CONTENT || (or_flags && before_end.kind == NE_UNDO_DECL_FLAGS);
    uint64_t changed = 0;
    if (!kind || before_end.length < 8) return false;
    std::memcpy(&changed, before_end.data, 8);
    return changed == id;
}

bool CComNEDocViewer::TrimCaretCell(bool check_only) {
    RowInfo info;
    int32_t cell_kind = 0;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind) || info.row_kind < NE_ROW_PACKAGE ||
        info.row_kind > NE_ROW_LOCAL_VARIABLE)
        return false;
    CPrgElement* e = info.element;
    if (e->GetType() < PRG_PACKAGE || e->GetType() > PRG_METHOD) return false;
    // Only right after a change of this element: the last step's last
    // record is a content record of it.
    if (!LastStepChanged(e->GetId(), false)) return false;
    std::u16string text;
    if (!gGetNECellText(info, cell_kind, text)) return false;
    size_t from = 0, to = text.size();
    while (from < to && text[from] <= 32) ++from;
    while (to > from && text[to - 1] <= 32) --to;
    if (from == 0 && to == text.size()) return false;
    if (check_only) return true;
    data_->BeginContentChange(e);
    gSetNECellText(e, info, cell_kind, text.substr(from, to - from));
    if (!data_->CommitContentChange(false)) return false;
    caret_element_ = e->GetId();
    caret_row_kind_ = info.row_kind;
    caret_line_ = info.line;
    caret_cell_ = caret_.cell;
    caret_character_ = std::clamp<int64_t>(caret_.character - int64_t(from), 0, int64_t(to - from));
    return true;
}

bool CComNEDocViewer::BreakLineInValueCell(uint32_t code) {
    // A read-only document leaves the key to its command, which says why.
    if ((code != 0x200D && code != 0x800D) || HasSelection() || data_->IsReadOnly()) return false;
    RowInfo info;
    int32_t cell_kind = 0;
    if (!data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind) || info.row_kind < NE_ROW_RETURN ||
        info.row_kind > NE_ROW_LOCAL_VARIABLE)
        return false;
    if (cell_kind != NE_CELL_INITIAL_VALUE && cell_kind != NE_CELL_ATTR_VALUE && cell_kind != NE_CELL_REMARK &&
        cell_kind != NE_CELL_RETURN_REMARK)
        return false;
    RunEditCommand(10, 4);
    return true;
}
