// Commands 22 ("添加虚拟方法(&V)") and 23 ("添加事件接收方法(&E)") of the
// program viewer: the method adder over the classes of the document's
// project, and the chosen method added to the caret's class (or the caret
// moved to the one it already has).
#include <memory>

#include "editor/core/nemethodadder.h"
#include "editor/nemethodadderdlg.h"
#include "editor/neviewer.h"
#include "ide/core/projectinfocontract.h"
#include "platform/uiservices.h"
#include "platform/wformat.h"
#include "progdoc/literals.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// The program documents of the viewer's project (outside a project, or when
// the owner cannot tell, the viewer's own document only).
void CollectProjectDocuments(IComViewerOwner* owner, CNEPrgDocData* data, CPrgDocList& list) {
    CComObject* info = nullptr;
    if (owner && owner->CreateProjectInstanceInfo(&info) && info) {
        if (auto* project = gQueryInterface<IComProjectInstanceInfo>(info))
            if (IPrgDocumentSource* source = project->GetDocumentSource()) gCollectOpenProgramDocuments(*source, list);
        info->Release();
    }
    if (list.IndexOf(data) < 0) list.Append(data, -1, u"");
}

// A data type naming a class (not a basic type, not an array).
bool IsClassType(const CPrgElement* variable) {
    DATA_TYPE_REF type;
    const bool ok = *variable->GetDataTypeText() && gParseDataTypeName(variable->GetDataTypeText(), type) == 0 &&
                    type.IsClassType() && type.dimension_count == 0;
    gFreeDataTypeName(type);
    return ok;
}

void SetCaption(FUNCTION_STATE* state, const std::u16string& caption) {
    size_t n = caption.size() < size_t(kFunctionStateTextSize - 1) ? caption.size() : size_t(kFunctionStateTextSize - 1);
    caption.copy(state->text, n);
    state->text[n] = 0;
}

}  // namespace

bool CComNEDocViewer::RunMethodAdder(int64_t id, FUNCTION_STATE* state) {
    NE_ADDER_REQUEST request;
    CPrgElement* object = nullptr;
    RowInfo info;
    if (!data_->IsReadOnly() && data_->GetRowCount() > 0 && data_->GetRowInfo(caret_.row, info) && info.element) {
        for (CPrgElement* e = info.element; e && !request.current_class; e = e->GetParentElement())
            if (e->GetType() == PRG_CLASS) request.current_class = e;
        // Events are received from a member variable of a class type.
        if (id == 23 && request.current_class && info.element->IsMemberVariable() && IsClassType(info.element))
            object = info.element;
    }
    const bool enabled = request.current_class && (id == 22 || object);
    // The menu asks often: the state does not load the project's documents
    // to find the object's class; running the command does.
    if (state) {
        state->flags = enabled ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
        if (enabled)
            SetCaption(state, id == 22 ? gFormatWideText(u"添加\"%s\"的虚拟方法(&V)", request.current_class->GetText())
                                       : gFormatWideText(u"添加\"%s\"的事件接收方法(&E)", object->GetText()));
        return true;
    }
    if (!enabled) {
        // Run anyway (by its hot key): refused aloud.
        if (data_->IsReadOnly()) RefuseEdit(kNEReadOnly);
        else RefuseEdit(id == 22 ? u"光标不在类中,不能添加虚拟方法"
                                 : u"光标不在类类型的成员变量上,不能添加事件接收方法");
        return true;
    }

    CPrgDocList list;
    CollectProjectDocuments(owner_, data_, list);
    const NEClassLookup lookup = [&list](const CPrgElement* asking, const char16_t* name) {
        return gFindClassByName(list, asking, name, nullptr);
    };
    if (object) {
        CPrgElement* source = lookup(object, object->GetDataTypeText());
        if (!source || source->GetType() != PRG_CLASS) {
            RefuseEdit(gFormatWideText(u"找不到成员\"%s\"的类型\"%s\",不能列出它的事件", object->GetText(),
                                       object->GetDataTypeText())
                           .c_str());
            return true;
        }
        request.source_object = object;
        request.source_class = source;
    }

    CMethodAdderDialog dialog(request, gCollectNEAdderCandidates(request, lookup), window_);
    if (!gRunNEMethodAdder(dialog) || !dialog.GetChosenMethod()) return true;
    const CPrgElement* chosen = dialog.GetChosenMethod();
    if (CPrgElement* existing = gFindNEClassMember(request.current_class, gNEAdderNewName(request, chosen))) {
        GoToElement(existing->GetId());
        return true;
    }
    if (!BeginEditGroup(0)) return true;
    // The selection's deletion may take the class, the object or the chosen
    // method out of the document: they are held until the method is added.
    CPrgElement* held[3] = {request.current_class, request.source_object, const_cast<CPrgElement*>(chosen)};
    for (CPrgElement* e : held)
        if (e) e->AddRef();
    DeleteSelection();
    if (OwnsElement(request.current_class) && (!request.source_object || OwnsElement(request.source_object))) {
        if (CPrgElement* added = gAddNEAdderMethod(*data_, request, chosen)) {
            caret_element_ = added->GetId();
            caret_row_kind_ = NE_ROW_NONE;
            caret_cell_ = 0;
            caret_character_ = 0;
        }
    }
    EndEditGroup(false, 0);
    for (CPrgElement* e : held)
        if (e) e->Release();
    merge_position_ = -1;
    return true;
}
