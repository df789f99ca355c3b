// Copy, cut and paste of program elements: what the selection covers goes
// to the clipboard in the editor's own form ("QinNEPrgClipFormat") -- whole
// elements, then a run of attribute records or the selected part of a row's
// text -- and the selected text of its lines beside it as plain text; a
// paste puts the partial piece in at the caret and pasted elements where
// the caret's place allows them.
#include <algorithm>
#include <vector>

#include "editor/core/neclip.h"
#include "editor/neviewer.h"
#include "platform/uiservices.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

bool IsAncestor(const CPrgElement* ancestor, const CPrgElement* e) {
    for (const CPrgElement* up = e; up; up = up->GetParentElement())
        if (up == ancestor) return true;
    return false;
}

// A new free element of a kind with the given line text.
CPrgElement* NewLine(int32_t kind, const char16_t* text, CPrgDocData& doc) {
    auto* e = new CPrgElement(kind, doc.TakeNextId(), nullptr);
    if (text && *text) {
        if (kind == PRG_STATEMENT) e->SetSubkind(PRG_SUBKIND_REPARSE);
        if (kind == PRG_COMMENT) e->SetCommentLineText(text);
        else e->SetText(text);
    }
    return e;
}

std::u16string LineText(const CPrgElement* e) {
    if (e->GetType() == PRG_STATEMENT) {
        CMemBuffer text = e->GetStatementLineText();
        return text.GetText() ? std::u16string(text.GetText()) : std::u16string();
    }
    if (e->GetType() == PRG_COMMENT) return e->GetCommentLineText();
    return e->GetText() ? std::u16string(e->GetText()) : std::u16string();
}

// Whether an element and everything below it stand where their kinds may.
bool TreeValid(const CPrgElement* e, int depth = 0) {
    if (depth > PRG_MAX_LIST_DEPTH || !e->IsPlacementValid()) return false;
    for (int g = 0; g < 2; ++g)
        if (const CPrgElementGroup* group = e->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i)
                if (!TreeValid(group->GetElementAt(i), depth + 1)) return false;
    return true;
}

// The cell kind at a cell index of a row; -1 past its cells.
int32_t CellKindAt(const RowInfo& info, int32_t cell) {
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(info.row_kind, &kinds);
    return cell >= 0 && cell < n ? kinds[cell] : -1;
}

bool IsTextRowKind(int32_t row_kind) { return row_kind == NE_ROW_COMMENT || row_kind == NE_ROW_STATEMENT; }

}  // namespace

bool gIsNELowerRowWhole(const RowInfo& info, const NE_CARET& hi, bool marked) {
    if (marked) return true;
    if (hi.cell <= 0 && hi.character <= 0) return false;
    if (IsTextRowKind(info.row_kind)) {
        std::u16string text;
        return !gGetNECellText(info, NE_CELL_TEXT, text) || hi.character >= int64_t(text.size());
    }
    if (info.row_kind < NE_ROW_PACKAGE || info.row_kind > NE_ROW_LOCAL_VARIABLE) return true;
    if (info.line != info.entry_rows - 1) return false;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (n <= 0 || hi.cell < n - 1) return n <= 0;
    std::u16string text;
    return !gGetNECellText(info, cells[n - 1].cell_kind, text) || hi.character >= int64_t(text.size());
}

NE_SELECTION_PIECES CComNEDocViewer::CollectSelection() {
    NE_SELECTION_PIECES pieces;
    if (!HasSelection()) return pieces;
    const auto [lo, hi] = gOrderNECarets(anchor_, caret_);
    RowInfo lo_info, hi_info;
    if (!data_->GetRowInfo(lo.row, lo_info) || !data_->GetRowInfo(hi.row, hi_info)) return pieces;
    auto set_partial = [&](uint32_t kind, const RowInfo& info, const NE_CARET& at, int32_t cell_kind, int64_t from,
                           int64_t to) {
        pieces.partial_kind = kind;
        pieces.element = info.element;
        pieces.row_kind = info.row_kind;
        pieces.line = info.line;
        pieces.cell = at.cell;
        pieces.cell_kind = cell_kind;
        pieces.from = from;
        pieces.to = to;
    };
    const bool lo_table = lo_info.row_kind >= NE_ROW_PACKAGE && lo_info.row_kind <= NE_ROW_LOCAL_VARIABLE;
    const int32_t lo_kind = CellKindAt(lo_info, lo.cell);
    const bool lo_attribute = lo_table && (lo_kind == NE_CELL_ATTR_NAME || lo_kind == NE_CELL_ATTR_VALUE);
    const bool attributes_shown = !(lo_info.element->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);

    if (!selection_marked_ && lo.row == hi.row) {
        if (lo_info.row_kind < NE_ROW_RETURN) return pieces;  // header rows carry nothing
        if (lo.cell == hi.cell) {
            // Inside one cell: a range of its characters.
            std::u16string text;
            if (!gGetNECellText(lo_info, lo_kind, text)) return pieces;
            const int64_t a = std::min<int64_t>(lo.character, int64_t(text.size()));
            const int64_t b = std::min<int64_t>(hi.character, int64_t(text.size()));
            if (a < b) set_partial(NE_CLIP_PARTIAL_TEXT, lo_info, lo, lo_kind, a, b);
            pieces.partial_first = true;
            return pieces;
        }
        const int32_t hi_kind = CellKindAt(hi_info, hi.cell);
        if (lo_attribute && (hi_kind == NE_CELL_ATTR_NAME || hi_kind == NE_CELL_ATTR_VALUE)) {
            // An attribute's name and value cells go together: its record.
            if (attributes_shown && lo_info.line < lo_info.element->GetAttributeCount())
                set_partial(NE_CLIP_PARTIAL_ATTRIBUTES, lo_info, lo, lo_kind, lo_info.line, lo_info.line + 1);
            pieces.partial_first = true;
            return pieces;
        }
    }

    // Over several rows. The upper row counts whole when the selection
    // starts at its beginning, the lower one when the selection covers it
    // to its end (a text line taken in part gives its first part; a table
    // entry the selection only reaches into gives nothing).
    const bool lo_whole = selection_marked_ || (lo.cell == 0 && lo.character == 0);
    const bool hi_into = hi.cell > 0 || hi.character > 0;
    const bool hi_whole = gIsNELowerRowWhole(hi_info, hi, selection_marked_);
    // The selected start of a lower text line taken in part.
    const int64_t hi_head = !hi_whole && hi_into && IsTextRowKind(hi_info.row_kind) ? hi.character : 0;
    const int64_t first = lo_whole ? lo.row : lo.row + 1;
    const int64_t last = hi_whole ? hi.row : hi.row - 1;

    // The upper row's tail: attribute records down to the selection's end
    // within the entry, or the rest of the cell's text.
    if (!lo_whole && lo.row < hi.row && lo_info.row_kind >= NE_ROW_RETURN && !lo_info.element->IsStatementArgument()) {
        if (lo_attribute) {
            int64_t upper = lo_info.entry_rows - 1;
            if (hi_info.element == lo_info.element && hi_info.row_kind == lo_info.row_kind)
                upper = hi_into ? hi_info.line : hi_info.line - 1;
            const int64_t to = std::min<int64_t>(upper + 1, lo_info.element->GetAttributeCount());
            if (attributes_shown && lo_info.line < to)
                set_partial(NE_CLIP_PARTIAL_ATTRIBUTES, lo_info, lo, lo_kind, lo_info.line, to);
        } else {
            std::u16string text;
            if (gGetNECellText(lo_info, lo_kind, text) && lo.character < int64_t(text.size()))
                set_partial(NE_CLIP_PARTIAL_TEXT, lo_info, lo, lo_kind, lo.character, int64_t(text.size()));
        }
        pieces.partial_first = true;
    }

    // Elements whose own rows lie wholly inside.
    auto covered = [&](const CPrgElement* e) { return pieces.Covers(e); };
    RowInfo info;
    for (int64_t row = first; row <= last && data_->GetRowInfo(row, info); ++row) {
        if (info.row_kind < NE_ROW_PACKAGE || info.line > 0) continue;
        CPrgElement* e = info.element;
        // A statement's shown arguments are part of its line and travel
        // inside it, never as lines of their own.
        if (e->IsStatementArgument()) continue;
        // Below an element already taken, it goes with that element; a
        // statement line below a statement line is a record of its own.
        if (covered(e)) continue;
        // The element's own rows (its table entry, or its line).
        if (info.row + info.entry_rows - 1 > last) continue;
        // Below a text line taken in part: that line goes whole. (A table
        // entry's row the selection only reaches into leaves its element:
        // a method's tables and body below its row or its return row are
        // taken element by element.)
        if (pieces.element && IsTextRowKind(pieces.row_kind) && e != pieces.element &&
            IsAncestor(pieces.element, e)) {
            CPrgElement* owner = pieces.element;
            pieces.partial_kind = NE_CLIP_PARTIAL_NONE;
            pieces.element = nullptr;
            if (!covered(owner)) pieces.Take(owner);
            if (covered(e)) continue;
        }
        pieces.Take(e);
    }
    if (pieces.partial_kind == NE_CLIP_PARTIAL_NONE) pieces.element = nullptr;

    // The lower text line's head, when nothing came in part before. An
    // argument row is part of its statement's line, as in the plain text.
    if (!pieces.element && hi_head > 0 && !covered(hi_info.element) && !hi_info.element->IsStatementArgument()) {
        set_partial(NE_CLIP_PARTIAL_TEXT, hi_info, hi, NE_CELL_TEXT, 0, hi_head);
        pieces.partial_first = pieces.whole.empty();
    }
    if (pieces.IsEmpty()) pieces.partial_first = false;
    return pieces;
}

std::u16string CComNEDocViewer::SelectedPlainText() {
    std::u16string out;
    const NE_SELECTION_PIECES pieces = CollectSelection();
    if (!HasSelection()) return out;
    const auto [lo, hi] = gOrderNECarets(anchor_, caret_);
    if (lo.row == hi.row && !selection_marked_ && pieces.whole.empty()) {
        // One row: the text piece, if that is what the selection holds.
        std::u16string text;
        if (pieces.partial_kind == NE_CLIP_PARTIAL_TEXT && pieces.whole.empty() && pieces.element &&
            gGetNECellText(RowInfo{pieces.element, -1, pieces.row_kind, lo.row, 1, pieces.line}, pieces.cell_kind,
                           text) &&
            pieces.to <= int64_t(text.size()))
            out = text.substr(size_t(pieces.from), size_t(pieces.to - pieces.from));
        return out;
    }
    // Over several rows: each comment or statement line, one line each. A
    // selection that starts inside its first row ends before its last row
    // when that is taken only in part (one partial piece to a selection).
    const bool lo_whole = selection_marked_ || (lo.cell == 0 && lo.character == 0);
    RowInfo info;
    CNEPlainTextLines lines;
    // A table row's cell taken in part leads, as in the private form.
    if (!lo_whole && pieces.partial_kind == NE_CLIP_PARTIAL_TEXT && pieces.partial_first && pieces.element &&
        data_->GetRowInfo(lo.row, info) && info.element == pieces.element && !IsTextRowKind(info.row_kind)) {
        std::u16string text;
        if (gGetNECellText(RowInfo{pieces.element, -1, pieces.row_kind, lo.row, 1, pieces.line}, pieces.cell_kind,
                           text) &&
            pieces.to <= int64_t(text.size())) {
            lines.Append(nullptr, std::u16string_view(text).substr(size_t(pieces.from), size_t(pieces.to - pieces.from)));
        }
    }
    for (int64_t row = lo.row; row <= hi.row && data_->GetRowInfo(row, info); ++row) {
        if (!IsTextRowKind(info.row_kind) || info.element->IsStatementArgument()) continue;
        std::u16string text;
        if (!gGetNECellText(info, NE_CELL_TEXT, text)) continue;
        size_t from = 0, to = text.size();
        // A first line whose element the private form takes whole (a line
        // below it is taken too) is taken whole here as well.
        const bool taken_whole = pieces.Holds(info.element);
        if (row == lo.row && !lo_whole && !taken_whole) {
            from = std::min<size_t>(size_t(lo.character), text.size());
            // Nothing of the first line is selected: no line for it.
            if (from == text.size()) continue;
        }
        // A last line the private form takes whole (the selection ends at
        // or past its end, an empty line's too) is taken whole here as well.
        if (row == hi.row && !selection_marked_ && !taken_whole) {
            to = std::min<size_t>(size_t(hi.character), text.size());
            // Its head, when the private form takes it (its piece).
            const bool head_taken = pieces.partial_kind == NE_CLIP_PARTIAL_TEXT && pieces.element == info.element;
            if (to == 0 || (to < text.size() && !head_taken)) break;
        }
        lines.Append(info.element, std::u16string_view(text).substr(from, to > from ? to - from : 0));
    }
    return lines.Text();
}

bool CComNEDocViewer::CopyToClipboard() {
    IUiServices* ui = gGetUiServices();
    const NE_SELECTION_PIECES pieces = CollectSelection();
    if (!ui || pieces.IsEmpty()) return false;
    NE_CLIP_PARTIAL partial;
    partial.kind = pieces.partial_kind;
    if (pieces.partial_kind == NE_CLIP_PARTIAL_ATTRIBUTES) {
        partial.element = pieces.element;
        partial.first = pieces.from;
        partial.count = pieces.to - pieces.from;
    } else if (pieces.partial_kind == NE_CLIP_PARTIAL_TEXT) {
        std::u16string text;
        RowInfo info{pieces.element, -1, pieces.row_kind, 0, 1, pieces.line};
        if (!gGetNECellText(info, pieces.cell_kind, text) || pieces.to > int64_t(text.size())) return false;
        partial.text = text.substr(size_t(pieces.from), size_t(pieces.to - pieces.from));
    }
    std::string form;
    if (!gWriteNEClipForm(pieces.whole, pieces.partial_first, partial, form)) return false;
    return ui->SetClipboardData(kNEClipFormatName, form, SelectedPlainText());
}

namespace {

// What the clipboard holds, as far as a paste goes: learnt once after each
// change of the clipboard (its serial), so that asking whether Paste can
// run (every idle pass does) never asks again. The editor's own form is
// read then (it says whether elements or several lines would go in);
// plain text, which for another program's clipboard may be many megabytes
// asked from that program, is known by its format only and read when it is
// pasted, which then says why it cannot go in (control characters only,
// several lines into an argument row).
struct NE_CLIP_STATE {
    IUiServices* services = nullptr;
    uint64_t serial = 0;
    bool known = false;
    bool has_data = false;  // the own form, or plain text offered
    bool own_form = false;
    bool readable = false;  // the own form reads
    bool elements = false;  // the own form holds elements or attribute records
    // The own form's text that goes in at the caret: 0 of one line, 1 of
    // one line with a line feed at its end, 2 of several lines.
    int text_lines = 0;
};

NE_CLIP_STATE g_clip_state;

// The clipboard's state, read anew only when it changed (or when `fresh`:
// a paste that runs reads what is there now).
const NE_CLIP_STATE& ClipState(bool fresh) {
    IUiServices* ui = gGetUiServices();
    const uint64_t serial = ui->GetClipboardSerial();
    NE_CLIP_STATE& state = g_clip_state;
    if (!fresh && state.known && state.services == ui && state.serial == serial) return state;
    state = NE_CLIP_STATE{};
    state.services = ui;
    state.serial = serial;
    state.known = true;
    std::string form;
    if (ui->HasClipboardData(kNEClipFormatName) && ui->GetClipboardData(kNEClipFormatName, form) && !form.empty()) {
        state.has_data = state.own_form = true;
        CNEClipContent content;
        state.readable = gReadNEClipForm(form, content);
        if (state.readable) {
            if (content.has_text) {
                const std::u16string text = gCleanNEPastedText(content.text);
                state.text_lines = gHasSeveralNELines(text) ? 2 : text.find(u'\n') != std::u16string::npos ? 1 : 0;
            }
            state.elements = !content.GetElements().IsEmpty() || content.has_attributes;
        }
    } else {
        state.has_data = ui->HasClipboardText();
    }
    return state;
}

}  // namespace

void CComNEDocViewer::ForgetClipboardState() { g_clip_state.known = false; }

bool CComNEDocViewer::HasPasteData() { return ClipState(false).has_data; }

const char16_t* CComNEDocViewer::WhyPasteRefused() {
    // The text that goes in at the caret, whatever the clipboard's form:
    // the own form's text piece, or the plain text.
    const NE_CLIP_STATE& state = ClipState(false);
    if (!state.has_data || (state.own_form && !state.readable)) return nullptr;
    // Text that holds as many lines as the own form's.
    static const std::u16string kLines[] = {u"", u"x\n", u"x\nx"};
    if (const char16_t* reason = WhyLinesRefused(kLines[state.text_lines])) return reason;
    // Nothing takes the place of a selection that starts on a header row.
    if (const char16_t* reason = WhySelectionStartTakesNothing()) return reason;
    // A selection is replaced (one that takes nothing leaves the text at the
    // caret); elements find their own places.
    if (!CollectSelection().IsEmpty() || state.elements) return nullptr;
    // Only text: it goes in at the caret.
    return WhyCaretTakesNoText();
}

const char16_t* CComNEDocViewer::WhyLinesRefused(const std::u16string& text) {
    if (text.find(u'\n') == std::u16string::npos) return nullptr;
    RowInfo info;
    const NE_CARET at = HasSelection() ? gOrderNECarets(anchor_, caret_).first : caret_;
    if (!data_->GetRowInfo(at.row, info)) return nullptr;
    if (const char16_t* reason = gWhyNERowTakesNoLines(info)) return reason;
    // A cell of one line at the caret (where a selection is replaced, the
    // cell the text lands in refuses it then).
    int32_t cell_kind = -1;
    if (HasSelection() || !gHasSeveralNELines(text) || !data_->GetCellAt(caret_.row, caret_.cell, &info, &cell_kind))
        return nullptr;
    std::u16string cell;
    return gGetNECellText(info, cell_kind, cell) ? gWhyNECellTakesNoLines(info.row_kind, cell_kind) : nullptr;
}

bool CComNEDocViewer::CanPaste() {
    if (data_->IsReadOnly() || data_->GetRowCount() <= 0 || !HasPasteData()) return false;
    // Text where the caret's cell takes none: nothing to paste there.
    return WhyPasteRefused() == nullptr;
}

bool CComNEDocViewer::PasteFromClipboard() {
    IUiServices* ui = gGetUiServices();
    if (!ui) return false;
    std::string form;
    if (ui->GetClipboardData(kNEClipFormatName, form) && !form.empty()) {
        // Damaged or foreign data is refused before any edit opens.
        CNEClipContent probe;
        if (!gReadNEClipForm(form, probe)) {
            ui->Beep(MessageBoxKind::Warning);
            return false;
        }
        return RunEditCommand(9, reinterpret_cast<intptr_t>(form.data()), intptr_t(form.size()));
    }
    // Plain text is read now, when it is pasted.
    std::u16string text;
    if (!ui->GetClipboardText(text)) return false;
    // Control characters go before anything goes in: a NUL among them,
    // which would end the text handed on, too.
    const std::u16string clean = gCleanNEPastedText(text);
    // Only control characters (or nothing): nothing to put in.
    if (clean.empty()) {
        RefuseEdit(kNEPasteNoCharacters);
        return false;
    }
    return RunEditCommand(9, reinterpret_cast<intptr_t>(clean.c_str()), -1);
}

// Inside an open edit: reads the form and puts what it holds at the caret.
bool CComNEDocViewer::InsertClipForm(const char* bytes, int64_t length) {
    CNEClipContent content;
    if (length <= 0 || !gReadNEClipForm(std::string(bytes, size_t(length)), content)) return false;
    CPrgElementGroup& pasted_group = content.GetElements();
    // The paste goes in whole or not at all: a part that finds no place
    // refuses it all (the caller takes back what went in before).
    auto refuse = [this](const char16_t* reason) {
        RefuseEdit(reason);
        return false;
    };
    // The partial piece goes in at the caret first; the whole elements then
    // take their places beside the caret's element (after it when the piece
    // was the tail of the copied selection's first row).
    bool changed = false;
    if (content.has_attributes) {
        changed = InsertAttributeRecords(content.GetAttributes());
        if (!changed && !pasted_group.IsEmpty()) return refuse(kNEPasteFitsNowhere);
    } else if (content.has_text && !content.text.empty()) {
        // A cell's text is text: its control characters never act as keys.
        const std::u16string text = gCleanNEPastedText(content.text);
        if (!text.empty()) {
            changed = InsertText(text.c_str(), int64_t(text.size()));
            if (!changed && !pasted_group.IsEmpty()) {
                const char16_t* reason = WhyCaretTakesNoText();
                return refuse(reason ? reason : kNEPasteFitsNowhere);
            }
        }
    }
    if (pasted_group.IsEmpty()) return changed;
    if (changed) ResolveCaret();
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info) || !info.element) return refuse(kNEPasteFitsNowhere);
    CPrgElement* caret_element = info.element;
    // On a shown argument, elements go beside the statement line that
    // holds it: an argument group takes no lines.
    caret_element = gGetNEArgumentLine(caret_element);

    // Take the pasted elements out of the scratch group: each pointer holds
    // one reference until it is inserted (the group takes it) or dropped.
    std::vector<CPrgElement*> pasted;
    for (int64_t i = 0; i < pasted_group.GetCount(); ++i) {
        CPrgElement* e = pasted_group.GetElementAt(i);
        e->AddRef();
        gRenewElementIds(e, *data_);
        pasted.push_back(e);
    }
    pasted_group.RemoveAll();
    const bool after = content.partial_first;
    CPrgElement* first_inserted = nullptr;

    // What may not stand where it would go refuses the paste (see refuse).
    bool left_out = false;
    // Inserts (taking the reference) and records; drops what may not stand there.
    auto insert = [&](CPrgElement* e, CPrgElementGroup* group, int64_t index) {
        group->InsertElements(index, &e, 1);
        if (!TreeValid(e)) {
            e->RemoveFromParent();
            left_out = true;
            return false;
        }
        data_->RecordElementInserted(e, group->IndexOfElement(e));
        if (!first_inserted) first_inserted = e;
        return true;
    };
    auto drop = [](CPrgElement* e) { e->Release(); };

    // 1. Inside a method: a run of lines and locals at the caret's line.
    CPrgElement* method = caret_element->GetParentElement();
    while (method && method->GetType() != PRG_METHOD) method = method->GetParentElement();
    if (method && caret_element->GetParentGroup()) {
        const bool group0 = caret_element->GetParentGroupIndex() == 0;
        const int32_t own_kind = caret_element->GetType();
        auto fits = [&](CPrgElement* e) {
            const int32_t k = e->GetType();
            if (k == PRG_COMMENT) return true;
            if (group0) return k == own_kind;
            return k == PRG_STATEMENT || k == PRG_CONSTANT || k == PRG_VARIABLE;
        };
        size_t begin = 0, end = 0;  // the run [begin, end)
        if (after) {
            while (end < pasted.size() && fits(pasted[end])) ++end;
        } else {
            begin = end = pasted.size();
            while (begin > 0 && fits(pasted[begin - 1])) --begin;
        }
        CPrgElementGroup* group = caret_element->GetParentGroup();
        int64_t index = group->IndexOfElement(caret_element) + (after ? 1 : 0);
        for (size_t i = begin; i < end; ++i) {
            CPrgElement* e = pasted[i];
            if (e->GetType() == PRG_COMMENT) {
                CPrgElement* line = group0 ? NewLine(own_kind, nullptr, *data_)
                                           : NewLine(PRG_STATEMENT, LineText(e).c_str(), *data_);
                drop(e);
                e = line;
            } else if (group0 && e->GetType() == PRG_VARIABLE) {
                // A variable becomes a parameter: parameters have no
                // initial value and are never static.
                e->SetRemarkText(u"");
                e->SetDeclFlags(e->GetDeclFlags() & ~PRG_DECL_STATIC);
            }
            if (insert(e, group, index)) ++index;
        }
        pasted.erase(pasted.begin() + int64_t(begin), pasted.begin() + int64_t(end));
    }

    // 2. In a class: members at the place of the caret's class member.
    CPrgElement* member = caret_element;
    while (member && !(member->GetParentElement() && member->GetParentElement()->GetType() == PRG_CLASS))
        member = member->GetParentElement();
    std::vector<CPrgElement*> rest;
    if (member && !pasted.empty()) {
        CPrgElementGroup* group = member->GetParentGroup();
        int64_t index = group->IndexOfElement(member) + (after ? 1 : 0);
        for (CPrgElement* e : pasted) {
            const int32_t k = e->GetType();
            if (k == PRG_PACKAGE || k == PRG_CLASS) {
                rest.push_back(e);
                continue;
            }
            if (k == PRG_STATEMENT) {
                CPrgElement* line = NewLine(PRG_COMMENT, LineText(e).c_str(), *data_);
                drop(e);
                e = line;
            }
            if (insert(e, group, index)) ++index;
        }
    } else {
        rest = pasted;
    }

    // 3. At the top level, beside the top-level element that holds the caret.
    if (!rest.empty()) {
        CPrgElementGroup& root = data_->GetRootGroup();
        CPrgElement* top = caret_element;
        while (top->GetParentElement()) top = top->GetParentElement();
        int64_t index = root.IndexOfElement(top);
        if (index < 0) index = root.GetCount();
        else if (after) ++index;
        if (index == 0 && root.GetCount() > 0 && root.GetElementAt(0)->GetType() == PRG_PACKAGE) index = 1;
        const bool into_class = top->GetType() == PRG_CLASS;
        int64_t member_index = 0;
        for (CPrgElement* e : rest) {
            const int32_t k = e->GetType();
            if (k == PRG_PACKAGE) {
                CPrgElement* package = root.GetCount() > 0 ? root.GetElementAt(0) : nullptr;
                bool copied = false;
                if (package && package->GetType() == PRG_PACKAGE) {
                    data_->BeginContentChange(package);
                    copied = package->CopyFrom(*e);
                    if (copied) package->SetViewFlags((package->GetViewFlags() & ~3) | (e->GetViewFlags() & 3));
                    if (data_->CommitContentChange(false) && !first_inserted) first_inserted = package;
                }
                left_out = left_out || !copied;
                drop(e);
            } else if (k == PRG_STATEMENT || k == PRG_COMMENT || k == PRG_CLASS) {
                if (k == PRG_STATEMENT) {
                    CPrgElement* line = NewLine(PRG_COMMENT, LineText(e).c_str(), *data_);
                    drop(e);
                    e = line;
                }
                if (insert(e, &root, index)) ++index;
            } else if (into_class) {
                if (insert(e, top->GetOrCreateChildGroup(1), member_index)) ++member_index;
            } else {
                // Members outside every class: the paste goes nowhere.
                left_out = true;
                drop(e);
            }
        }
        if (into_class) top->ReleaseChildGroupIfEmpty(1);
    }

    if (left_out) return refuse(kNEPasteFitsNowhere);
    if (!first_inserted) return changed;
    // The caret on its entry row (below its table's header row).
    caret_element_ = first_inserted->GetId();
    caret_row_kind_ = gGetEntryRowKind(first_inserted);
    caret_line_ = 0;
    caret_cell_ = 0;
    caret_character_ = 0;
    return true;
}

bool CComNEDocViewer::InsertAttributeRecords(CPrgElement& records) {
    RowInfo info;
    const int64_t n = records.GetAttributeCount();
    if (n <= 0 || !data_->GetRowInfo(caret_.row, info) || info.row_kind < NE_ROW_PACKAGE ||
        info.row_kind > NE_ROW_LOCAL_VARIABLE)
        return false;
    CPrgElement* e = info.element;
    data_->BeginContentChange(e);
    // A list shorter than the caret's line first grows with empty records.
    if (e->GetAttributeCount() < info.line) e->AppendAttributes(info.line - e->GetAttributeCount());
    for (int64_t i = 0; i < n; ++i) {
        const PRG_ELEMENT_ATTR* from = records.GetAttributeAt(i);
        PRG_ELEMENT_ATTR* to = e->InsertAttribute(info.line + i);
        e->SetAttributeName(to, from->GetName());
        e->SetAttributeValue(to, from->GetValue() ? from->GetValue() : u"");
    }
    if (!data_->CommitContentChange(false)) return false;
    // The caret to the line after the pasted records (or the entry's last).
    caret_element_ = e->GetId();
    caret_row_kind_ = info.row_kind;
    caret_line_ = info.line + n;
    caret_cell_ = caret_.cell;
    caret_character_ = 0;
    return true;
}
