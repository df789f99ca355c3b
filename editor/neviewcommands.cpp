// The viewer's commands that change what is shown rather than the program:
// folding, the bracket jump and going to a name's definition. Run by a hot
// key where they find nothing to do, they say why.
#include <algorithm>
#include <utility>
#include <vector>

#include "editor/core/nebracket.h"
#include "editor/core/necompletion.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "ide/core/projectinfocontract.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

bool HoldsElements(const CPrgElement* e, int group) {
    const CPrgElementGroup* g = e->GetChildGroup(group);
    return g && g->GetCount() > 0;
}

bool HasAttributesToFold(const CPrgElement* e) {
    return (e->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED) || e->GetAttributeCount() > 0;
}

bool SetFlag(CPrgElement* e, int32_t bit, bool on) {
    const int32_t flags = on ? (e->GetViewFlags() | bit) : (e->GetViewFlags() & ~bit);
    if (flags == e->GetViewFlags()) return false;
    e->SetViewFlags(flags);
    return true;
}

// Hides the argument groups of every statement outside `keep`'s subtree.
void FoldOtherArguments(CPrgElementGroup* group, const CPrgElement* keep, bool& changed) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e == keep) continue;
        if (e->GetType() == PRG_STATEMENT && HoldsElements(e, 0)) changed = SetFlag(e, PRG_VIEW_FOLDED, true) || changed;
        FoldOtherArguments(e->GetChildGroup(0), keep, changed);
        FoldOtherArguments(e->GetChildGroup(1), keep, changed);
    }
}

// The open program documents of the viewer's project.
void CollectProjectDocuments(IComViewerOwner* owner, CPrgDocList& documents) {
    CComObject* info = nullptr;
    if (!owner || !owner->CreateProjectInstanceInfo(&info) || !info) return;
    auto* project =
        static_cast<IComProjectInstanceInfo*>(info->QueryInterface(IComProjectInstanceInfo::InterfaceName()));
    if (project && project->GetDocumentSource()) gCollectOpenProgramDocuments(*project->GetDocumentSource(), documents);
    info->Release();
}

}  // namespace

bool CComNEDocViewer::RevealElement(const CPrgElement* element) {
    bool changed = false;
    const CPrgElement* child = element;
    for (CPrgElement* up = element ? element->GetParentElement() : nullptr; up;
         child = up, up = up->GetParentElement()) {
        // A statement's flag hides its arguments, a class's or method's its
        // body; a method's parameters always show.
        const int in_group = child->GetParentGroupIndex();
        const bool hides = up->GetType() == PRG_STATEMENT
                               ? in_group == 0
                               : in_group == 1 && (up->GetType() == PRG_CLASS || up->GetType() == PRG_METHOD);
        if (hides) changed = SetFlag(up, PRG_VIEW_FOLDED, false) || changed;
    }
    return changed;
}

bool CComNEDocViewer::FoldSelectionOrCaret(int32_t mode) {
    if (data_->GetRowCount() <= 0 || (mode != 1 && mode != 2)) return false;
    const bool fold = mode == 1;
    // The statement whose arguments are about to show, if any.
    CPrgElement* shown_statement = nullptr;
    bool changed = false;
    auto apply = [&](CPrgElement* e, int32_t bit) {
        if (bit == PRG_VIEW_FOLDED && e->GetType() == PRG_STATEMENT && !fold &&
            (e->GetViewFlags() & PRG_VIEW_FOLDED))
            shown_statement = e;
        changed = SetFlag(e, bit, fold) || changed;
    };
    RowInfo info;
    // The caret row alone: as its fold mark does.
    if (!HasSelection()) return data_->GetRowInfo(caret_.row, info) && ToggleFold(info.element, info.row_kind, mode);
    // The caret and the first shown row keep their places in the elements.
    ElementPosition caret_place, top_place;
    data_->RowToElementPosition(caret_.row, caret_.cell, caret_.character, caret_place);
    data_->RowToElementPosition(top_row_, 0, 0, top_place);
    {
        std::vector<CPrgElement*> elements;
        const int64_t lo = std::min(anchor_.row, caret_.row), hi = std::max(anchor_.row, caret_.row);
        for (int64_t row = lo; row <= hi && data_->GetRowInfo(row, info); ++row)
            if (elements.empty() || elements.back() != info.element) elements.push_back(info.element);
        for (CPrgElement* e : elements) {
            const int32_t type = e->GetType();
            if (type == PRG_STATEMENT) {
                // Arguments show for one statement at a time.
                if (HoldsElements(e, 0) && (fold || elements.size() == 1)) apply(e, PRG_VIEW_FOLDED);
            } else if ((type == PRG_CLASS || type == PRG_METHOD) && HoldsElements(e, 1)) {
                apply(e, PRG_VIEW_FOLDED);
            } else if (type >= PRG_PACKAGE && type <= PRG_METHOD && HasAttributesToFold(e)) {
                apply(e, PRG_VIEW_ATTRS_COLLAPSED);
            }
        }
    }
    if (!changed) return false;
    if (shown_statement) {
        CPrgElement* outermost = shown_statement;
        while (outermost->GetParentGroupIndex() == 0 && outermost->GetParentElement() &&
               outermost->GetParentElement()->GetType() == PRG_STATEMENT)
            outermost = outermost->GetParentElement();
        bool others = false;
        FoldOtherArguments(&data_->GetRootGroup(), outermost, others);
    }
    data_->LayoutRows(true);
    int64_t row = 0, character = 0;
    int cell = 0;
    if (data_->ElementPositionToRow(top_place, &row, &cell, &character)) {
        top_row_ = row;
        if (owner_) owner_->SetScrollPos(SCROLL_BAR_VERT, int32_t(top_row_), true);
    }
    NE_CARET caret = caret_;
    if (data_->ElementPositionToRow(caret_place, &row, &cell, &character)) caret = NE_CARET{row, cell, character};
    caret_ = caret;
    selection_marked_ = false;
    ClampCaret(caret_);
    anchor_ = caret_;
    data_->UpdateAllViewers(this, true);
    SetCaret(caret_, false);
    return true;
}

bool CComNEDocViewer::CaretCellText(RowInfo& info, std::u16string& text) {
    if (!data_->GetRowInfo(caret_.row, info)) return false;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, caret_.cell, nullptr);
    if (caret_.cell < 0 || caret_.cell >= n || cells[caret_.cell].caption >= 0) return false;
    text = std::move(cells[caret_.cell].text);
    return true;
}

bool CComNEDocViewer::JumpToMatchingBracket(bool extend) {
    RowInfo info;
    std::u16string text;
    const int64_t at = CaretCellText(info, text) ? gFindBracketAtCaret(text, caret_.character) : -1;
    if (at < 0) {
        RefuseEdit(u"光标处没有括号,请把光标移到括号的前面或后面");
        return false;
    }
    const int64_t partner = gFindMatchingBracket(text, at);
    if (partner < 0) {
        RefuseEdit(u"光标处的括号没有与之配对的括号");
        return false;
    }
    if (!extend) {
        SetCaret(NE_CARET{caret_.row, caret_.cell, partner}, false);
        return true;
    }
    // Both brackets inside the selection.
    const bool forward = partner > at;
    anchor_ = NE_CARET{caret_.row, caret_.cell, forward ? at : at + 1};
    selection_marked_ = false;
    SetCaret(NE_CARET{caret_.row, caret_.cell, forward ? partner + 1 : partner}, true);
    return true;
}

bool CComNEDocViewer::FindDefinitionAtCaret(NE_DEFINITION& out) {
    out.name.clear();
    out.element = nullptr;
    out.path.clear();
    out.documents.ReleaseAll();
    RowInfo info;
    std::u16string text;
    if (!CaretCellText(info, text)) return false;
    const int64_t at = std::min<int64_t>(caret_.character, int64_t(text.size()));
    int64_t start = at, stop = at;
    while (start > 0 && gIsNEIdentChar(text[size_t(start - 1)])) --start;
    while (stop < int64_t(text.size()) && gIsNEIdentChar(text[size_t(stop)])) ++stop;
    if (start == stop) return false;
    out.name = text.substr(size_t(start), size_t(stop - start));
    // This document first (outside a project it is the only one), then the
    // project's other program documents in the project's order: those open
    // in windows as they are in memory, the others as the host loaded them.
    CPrgDocList project_documents;
    CollectProjectDocuments(owner_, project_documents);
    const int64_t own = project_documents.IndexOf(data_);
    if (own >= 0) {
        const PRG_DOC_ENTRY* entry = project_documents.GetAt(own);
        out.documents.Append(data_, entry->index, entry->path);
    } else {
        out.documents.Append(data_, project_documents.GetCount(), nullptr);
    }
    for (int64_t i = 0; i < project_documents.GetCount(); ++i) {
        const PRG_DOC_ENTRY* entry = project_documents.GetAt(i);
        if (entry->doc != data_) out.documents.Append(entry->doc, entry->index, entry->path);
    }
    NE_RESOLVED_NAME resolved;
    const bool found = gResolveNameAt(info.element, text, int64_t(text.size()), at, &out.documents, resolved);
    out.keyword = found && resolved.keyword && !resolved.element;
    if (!found || !resolved.element) return false;
    out.element = resolved.element;
    // The path under which the project lists the element's document.
    for (int64_t i = 0; i < out.documents.GetCount(); ++i) {
        const PRG_DOC_ENTRY* entry = out.documents.GetAt(i);
        if (entry->doc && entry->doc == out.element->GetDocument()) {
            out.path = entry->GetPath();
            break;
        }
    }
    return true;
}

namespace {

// The element whose serial number shows a definition: the definition or its
// nearest ancestor that has one.
const CPrgElement* NumberedElement(const CPrgElement* element) {
    while (element && element->GetSerialNumber() <= 0) element = element->GetParentElement();
    return element;
}

}  // namespace

bool CComNEDocViewer::CanShowDefinition(const NE_DEFINITION& definition) const {
    if (!definition.element) return false;
    if (OwnsElement(definition.element)) return true;
    // Another document of the project: the host opens it by the path that
    // the project lists, never by a name taken from the program.
    CNEComLibPlugin* plugin = gNEPluginOf(data_);
    return plugin && plugin->GetDocumentNavigator() && !definition.path.empty() &&
           definition.documents.IndexOf(definition.element->GetDocument()) > 0 &&
           NumberedElement(definition.element) != nullptr;
}

std::u16string CComNEDocViewer::WhyNoDefinition(const NE_DEFINITION& definition) {
    const std::u16string& name = definition.name;
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return u"光标处没有名称,不能转到定义";
    const std::u16string quoted = u"\"" + name + u"\"";
    if (definition.keyword) return quoted + u"是关键字,没有可转到的定义";
    if (definition.element) return u"不能打开" + quoted + u"的定义所在的文档";
    // A table entry's own name is where it is defined.
    RowInfo info;
    int32_t kind = -1;
    if (data_->GetCellAt(caret_.row, caret_.cell, &info, &kind) && kind == NE_CELL_NAME && info.line == 0 &&
        name == info.element->GetText())
        return u"这里就是" + quoted + u"的定义位置";
    return u"找不到" + quoted + u"的定义";
}

bool CComNEDocViewer::GoToDefinition() {
    NE_DEFINITION definition;
    if (!FindDefinitionAtCaret(definition) || !CanShowDefinition(definition)) {
        RefuseEdit(WhyNoDefinition(definition).c_str());
        return false;
    }
    CPrgElement* target = definition.element;
    if (OwnsElement(target)) {
        if (RevealElement(target)) {
            data_->LayoutRows(true);
            data_->UpdateAllViewers(this, true);
        }
        return GoToElement(target->GetId());
    }
    // The other document shows the definition unfolded once its window
    // opens (folding leaves serial numbers as they are).
    CPrgDocData* other = target->GetDocument();
    if (other && other->IsKindOf(CNEPrgDocData::ClassName()) && RevealElement(target)) {
        auto* shown = static_cast<CNEPrgDocData*>(other);
        shown->LayoutRows(true);
        shown->UpdateAllViewers(nullptr, false);
    }
    const CPrgElement* numbered = NumberedElement(target);
    IComDocumentNavigator* navigator = gNEPluginOf(data_)->GetDocumentNavigator();
    if (numbered && navigator->ShowDocumentPosition(definition.path.c_str(), numbered->GetSerialNumber())) return true;
    RefuseEdit(WhyNoDefinition(definition).c_str());
    return false;
}

namespace {

// Whether a group holds a draft statement, in it or in a body below it.
bool HoldsDraftStatement(const CPrgElementGroup* group) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        if ((e->GetType() == PRG_STATEMENT && e->NeedsReparse()) || HoldsDraftStatement(e->GetChildGroup(1)))
            return true;
    }
    return false;
}

}  // namespace

const char16_t* CComNEDocViewer::WhyNothingToCompile(bool all) {
    if (all) return HoldsDraftStatement(&data_->GetRootGroup()) ? nullptr : u"文档中没有需要编译的草稿语句";
    for (uint64_t id : SelectedStatements())
        if (const CPrgElement* e = data_->FindElementById(id); e && e->NeedsReparse()) return nullptr;
    return u"光标所在行或选择区域里没有需要编译的草稿语句";
}
