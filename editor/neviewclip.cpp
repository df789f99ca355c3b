// Copy, cut and paste of program elements: the selection's whole elements go
// to the clipboard in the editor's own form ("QinNEPrgClipFormat"), the
// selected part of one cell's text beside it as plain text; a paste puts
// pasted elements where the caret's place allows them.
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
        e->SetText(text);
    }
    return e;
}

std::u16string LineText(const CPrgElement* e) {
    if (e->GetType() == PRG_STATEMENT) {
        CMemBuffer text = e->GetStatementLineText();
        return text.GetText() ? std::u16string(text.GetText()) : std::u16string();
    }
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

}  // namespace

std::vector<CPrgElement*> CComNEDocViewer::CollectWholeElements() {
    std::vector<CPrgElement*> whole;
    if (!HasSelection() || (anchor_.row == caret_.row && anchor_.cell == caret_.cell && !selection_marked_))
        return whole;
    // Rows from the upper end to the lower; the lower end's row counts when
    // the selection reaches past its start.
    const NE_CARET& lo = anchor_.row <= caret_.row ? anchor_ : caret_;
    const NE_CARET& hi = anchor_.row <= caret_.row ? caret_ : anchor_;
    const int64_t last = (hi.cell > 0 || hi.character > 0 || selection_marked_) ? hi.row : hi.row - 1;
    CPrgElement* last_added = nullptr;
    RowInfo info;
    for (int64_t row = lo.row; row <= last && data_->GetRowInfo(row, info); ++row) {
        if (info.row_kind < NE_ROW_PACKAGE || info.line > 0) continue;
        CPrgElement* e = info.element;
        // Below an element already taken, it goes with that element; a
        // statement line below a statement line is a record of its own.
        if (last_added && IsAncestor(last_added, e) &&
            !(e != last_added && e->GetType() == PRG_STATEMENT && last_added->GetType() == PRG_STATEMENT))
            continue;
        bool covered = false;
        for (CPrgElement* taken : whole)
            if (IsAncestor(taken, e) && !(e->GetType() == PRG_STATEMENT && taken->GetType() == PRG_STATEMENT))
                covered = true;
        if (covered) continue;
        // The element's own rows (its table entry, or its line).
        if (info.row + info.entry_rows - 1 > last) continue;
        whole.push_back(e);
        last_added = e;
    }
    return whole;
}

bool CComNEDocViewer::CopyToClipboard() {
    IUiServices* ui = gGetUiServices();
    std::vector<CPrgElement*> whole = CollectWholeElements();
    std::u16string text;
    const bool has_text = whole.empty() && GetSelectedText(text);
    if (!ui || (whole.empty() && !has_text)) return false;
    std::string form;
    if (!gWriteNEClipForm(whole, has_text, has_text ? &text : nullptr, form)) return false;
    return ui->SetClipboardData(kNEClipFormatName, form, has_text ? text : std::u16string());
}

bool CComNEDocViewer::CanPaste() {
    IUiServices* ui = gGetUiServices();
    if (!ui || data_->IsReadOnly() || data_->GetRowCount() <= 0) return false;
    std::string form;
    if (ui->GetClipboardData(kNEClipFormatName, form) && !form.empty()) return true;
    std::u16string text;
    return ui->GetClipboardText(text) && !text.empty();
}

bool CComNEDocViewer::PasteFromClipboard() {
    IUiServices* ui = gGetUiServices();
    if (!ui) return false;
    std::string form;
    if (ui->GetClipboardData(kNEClipFormatName, form) && !form.empty())
        return RunEditCommand(9, reinterpret_cast<intptr_t>(form.data()), intptr_t(form.size()));
    std::u16string text;
    if (ui->GetClipboardText(text) && !text.empty())
        return RunEditCommand(9, reinterpret_cast<intptr_t>(text.c_str()), -1);
    return false;
}

// Inside an open edit: reads the form and puts what it holds at the caret.
bool CComNEDocViewer::InsertClipForm(const char* bytes, int64_t length) {
    CNEClipContent content;
    if (length <= 0 || !gReadNEClipForm(std::string(bytes, size_t(length)), content)) return false;
    CPrgElementGroup& pasted_group = content.GetElements();
    if (pasted_group.IsEmpty()) {
        if (content.has_text && !content.text.empty())
            return InsertText(content.text.c_str(), int64_t(content.text.size()));
        return false;
    }
    RowInfo info;
    if (!data_->GetRowInfo(caret_.row, info) || !info.element) return false;
    CPrgElement* caret_element = info.element;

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

    // Inserts (taking the reference) and records; drops what may not stand there.
    auto insert = [&](CPrgElement* e, CPrgElementGroup* group, int64_t index) {
        group->InsertElements(index, &e, 1);
        if (!TreeValid(e)) {
            e->RemoveFromParent();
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
                if (package && package->GetType() == PRG_PACKAGE) {
                    data_->BeginContentChange(package);
                    if (package->CopyFrom(*e))
                        package->SetViewFlags((package->GetViewFlags() & ~3) | (e->GetViewFlags() & 3));
                    if (data_->CommitContentChange(false) && !first_inserted) first_inserted = package;
                }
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
                drop(e);  // members outside every class
            }
        }
        if (into_class) top->ReleaseChildGroupIfEmpty(1);
    }

    if (!first_inserted) return false;
    caret_element_ = first_inserted->GetId();
    caret_row_kind_ = NE_ROW_NONE;
    caret_cell_ = 0;
    caret_character_ = 0;
    return true;
}
