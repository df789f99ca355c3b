/*
 * Builds what the method adder offers and carries out the user's choice. gCollectNEAdderCandidates
 * walks a chain of classes through the lookup, using each class's remark text as the name of its
 * base. In virtual mode the chain starts at the current class's base; in event mode it starts at
 * the source class. For each class it keeps the members that Qualifies accepts, labels them with
 * gNEAdderNewName, and marks those whose new name already exists in the current class. The text
 * functions format the dialog from the same request, and gAddNEAdderMethod appends the chosen
 * method's new counterpart to the current class and records the insertion in the document data.
 */
#include "editor/core/nemethodadder.h"

#include <set>

#include "editor/core/nedocdata.h"
#include "platform/wformat.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int32_t kBasicInteger = 3;  // "整数"

// name[1] is read only when name[0] is '/', so a one-unit name stops at its terminator. Names
// starting with "//" mark comment rows among the parameters, and these are never checked, listed
// or copied.
bool IsCommentName(const char16_t* name) { return name[0] == u'/' && name[1] == u'/'; }
bool IsListedParameterName(const char16_t* name) { return *name && !IsCommentName(name); }

// A data-type name (no restriction of the basic types).
bool IsDataTypeName(const char16_t* text) {
    DATA_TYPE_REF type;
    const bool ok = gParseDataTypeName(text, type) == 0;
    // The reference is freed whether or not the parse succeeded, and only a zero result counts as
    // a type name.
    gFreeDataTypeName(type);
    return ok;
}

// True only for the plain integer basic type; an integer array of any dimension, or any other
// type, fails.
bool IsIntegerType(const char16_t* text) {
    DATA_TYPE_REF type;
    const bool ok = gParseDataTypeName(text, type) == 0 && type.basic_type == kBasicInteger &&
                    type.dimension_count == 0;
    gFreeDataTypeName(type);
    return ok;
}

// Every listed parameter needs a name-text name and a non-empty data type that parses. Comment
// rows and empty names are skipped, and a method with no parameter group qualifies.
bool ParametersQualify(const CPrgElement* method) {
    const CPrgElementGroup* params = method->GetChildGroup(0);
    for (int64_t i = 0; params && i < params->GetCount(); ++i) {
        const CPrgElement* p = params->GetElementAt(i);
        if (!IsListedParameterName(p->GetText())) continue;
        if (!p->IsNameText() || !*p->GetDataTypeText() || !IsDataTypeName(p->GetDataTypeText())) return false;
    }
    return true;
}

// Offered methods are non-static methods named by a name text. Event mode wants subkind 1 with a
// plain integer return type. Virtual mode wants the @虚拟方法 attribute and a return type that is
// empty or parses. Both modes then need qualifying parameters.
bool Qualifies(const CPrgElement* m, bool event_mode) {
    if (m->GetType() != PRG_METHOD || !m->IsNameText() || (m->GetDeclFlags() & PRG_DECL_STATIC)) return false;
    if (event_mode) {
        if (m->GetSubkind() != 1 || !IsIntegerType(m->GetDataTypeText())) return false;
    } else {
        if (!m->GetBoolAttribute(u"@虚拟方法")) return false;
        if (*m->GetDataTypeText() && !IsDataTypeName(m->GetDataTypeText())) return false;
    }
    return ParametersQualify(m);
}

// Re-ends every line with CR LF and drops a CR before an LF so CRLF input is not doubled. For
// example, "a\r\nb" gives "a\r\n" and then "b\r\n". An empty remark adds nothing, and a trailing
// LF adds no empty last line because the loop ends once start reaches the size.
void AppendRemarkLines(std::u16string& out, const char16_t* remark) {
    std::u16string text = remark;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        std::u16string line = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        out += line;
        out += u"\r\n";
        if (end == std::u16string::npos) break;
        start = end + 1;
    }
}

}  // namespace

// The cheap text hash is compared first, and the full text only on a hash match. The first match
// in member order wins, and a null class or a missing member group gives null.
CPrgElement* gFindNEClassMember(const CPrgElement* cls, const std::u16string& name) {
    const CPrgElementGroup* members = cls ? cls->GetChildGroup(1) : nullptr;
    const uint32_t hash = gPrgTextHash(name.c_str());
    for (int64_t i = 0; members && i < members->GetCount(); ++i) {
        CPrgElement* m = members->GetElementAt(i);
        if (m->GetTextHash() == hash && name == m->GetText()) return m;
    }
    return nullptr;
}

std::u16string gNEAdderNewName(const NE_ADDER_REQUEST& request, const CPrgElement* chosen) {
    if (!chosen) return std::u16string();
    if (!request.IsEventMode()) return chosen->GetText();
    // A receiver is named after the class of the objects whose events it
    // receives (its first parameter's class), not after one variable: the
    // compiler binds it to the event by that name.
    const CPrgElement* cls = request.source_class;
    // For example, source class Btn and event Click give "Btn_Click"; a null source class gives
    // "_Click".
    return std::u16string(cls ? cls->GetText() : u"") + u"_" + chosen->GetText();
}

std::vector<NE_ADDER_CLASS> gCollectNEAdderCandidates(const NE_ADDER_REQUEST& request, const NEClassLookup& lookup) {
    std::vector<NE_ADDER_CLASS> out;
    const CPrgElement* start = request.current_class;
    if (!start) return out;
    const bool event_mode = request.IsEventMode();
    // The chain, each class once: a cycle through the base names ends the
    // walk wherever it returns.
    std::vector<CPrgElement*> chain;
    // The start class is seeded into `seen`, so a base chain leading back to the current class
    // stops there instead of offering the class its own methods.
    std::set<const CPrgElement*> seen{start};
    CPrgElement* cls = nullptr;
    // An empty remark on the current class leaves the chain empty in virtual mode, and so does a
    // null source class in event mode.
    if (event_mode) cls = request.source_class;
    else if (*start->GetRemarkText()) cls = lookup(start, start->GetRemarkText());
    // The walk ends at a failed lookup, a non-class element or a class already seen. A class not
    // named by a name text is passed through to reach its base but is not listed.
    while (cls && cls->GetType() == PRG_CLASS && seen.insert(cls).second) {
        if (cls->IsNameText()) chain.push_back(cls);
        const char16_t* base = cls->GetRemarkText();
        cls = *base ? lookup(cls, base) : nullptr;
    }
    for (CPrgElement* c : chain) {
        NE_ADDER_CLASS entry;
        entry.cls = c;
        std::set<std::u16string> names;
        const CPrgElementGroup* members = c->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i) {
            CPrgElement* m = members->GetElementAt(i);
            // Within one class only the first qualifying member of each name is offered; the same
            // name in another class of the chain is offered again.
            if (!Qualifies(m, event_mode) || !names.insert(m->GetText()).second) continue;
            NE_ADDER_METHOD method;
            method.method = m;
            method.label = gNEAdderNewName(request, m);
            // The check uses the new name, so in event mode it looks for the "class_event" form in
            // the current class, not for the event's own name.
            method.exists = gFindNEClassMember(start, method.label) != nullptr;
            if (method.exists) method.label += u" *";
            entry.methods.push_back(method);
        }
        if (!entry.methods.empty()) out.push_back(entry);
    }
    return out;
}

std::u16string gNEAdderCaption(const NE_ADDER_REQUEST& request) {
    const char16_t* cls = request.current_class ? request.current_class->GetText() : u"";
    // Event mode reads source_object without a null check; this is sound because IsEventMode is
    // true only when source_object is non-null.
    if (request.IsEventMode())
        return gFormatWideText(u"在类\"%s\"中添加\"%s\"的事件接收方法:", cls, request.source_object->GetText());
    return gFormatWideText(u"在类\"%s\"中定义其基础类中虚拟方法的覆盖方法:", cls);
}

std::u16string gNEAdderMethodText(const NE_ADDER_REQUEST& request, const NE_ADDER_METHOD& entry) {
    const CPrgElement* m = entry.method;
    std::u16string out = gFormatWideText(request.IsEventMode() ? u"事件定义方法名: %s\r\n格式: " : u"虚拟方法名: %s\r\n格式: ",
                                         entry.label.c_str());
    // An empty return type is shown as a placeholder text instead of an empty gap.
    out += *m->GetDataTypeText() ? m->GetDataTypeText() : u"<无返回值>";
    out += u" ";
    out += m->GetText();
    out += u" (";
    const CPrgElementGroup* params = m->GetChildGroup(0);
    const int64_t count = params ? params->GetCount() : 0;
    // The signature lists every parameter, comment rows included, whereas the numbered list below
    // skips comment rows and empty names and numbers only the listed ones, from 1.
    for (int64_t i = 0; i < count; ++i) {
        const CPrgElement* p = params->GetElementAt(i);
        if (i) out += u", ";
        out += p->GetDataTypeText();
        out += u" ";
        out += p->GetText();
    }
    out += u")\r\n";
    AppendRemarkLines(out, m->GetCommentText());
    if (count > 0) {
        out += u"\r\n参数信息:\r\n";
        int number = 0;
        for (int64_t i = 0; i < count; ++i) {
            const CPrgElement* p = params->GetElementAt(i);
            if (!IsListedParameterName(p->GetText())) continue;
            out += gFormatWideText(u"    %d. %s(%s)", ++number, p->GetText(), p->GetDataTypeText());
            if (*p->GetCommentText()) {
                out += u": ";
                out += p->GetCommentText();
            }
            out += u"\r\n";
        }
    }
    if (request.IsEventMode())
        out += u"\r\n提示: 如果同一事件定义有多个事件接收方法(所定义的事件来源对象类不同),"
               u"运行时事件将仅被投递到与实际事件来源对象类在类继承体系中最接近的那个方法.\r\n";
    // The note is keyed on the label's trailing '*', which candidate collection appends exactly
    // when it sets `exists`.
    if (!entry.label.empty() && entry.label.back() == u'*') out += u"\r\n提示: 该方法已经存在\r\n";
    return out;
}

std::u16string gNEAdderClassText(const NE_ADDER_REQUEST& request, const CPrgElement* cls) {
    std::u16string out = gFormatWideText(request.IsEventMode() ? u"事件来源对象类名: %s\r\n\r\n" : u"基础类名: %s\r\n\r\n",
                                         cls->GetText());
    out += cls->GetCommentText();
    return out;
}

std::u16string gNEAdderEmptyText(const NE_ADDER_REQUEST& request) {
    if (request.IsEventMode())
        return gFormatWideText(u"所指定事件来源类\"%s\"及其所有直接/间接基础类中不存在任何事件定义方法",
                               request.source_class ? request.source_class->GetText() : u"");
    return gFormatWideText(u"当前类\"%s\"的所有直接/间接基础类中没有定义任何虚拟方法",
                           request.current_class ? request.current_class->GetText() : u"");
}

CPrgElement* gAddNEAdderMethod(CNEPrgDocData& data, const NE_ADDER_REQUEST& request, const CPrgElement* chosen) {
    CPrgElement* cls = request.current_class;
    // Nothing is added without a chosen method and a current class that is a class element.
    if (!cls || !chosen || cls->GetType() != PRG_CLASS) return nullptr;
    const bool event_mode = request.IsEventMode();
    CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
    CPrgElement* added = members->InsertNewElement(PRG_METHOD, -1);
    added->SetText(gNEAdderNewName(request, chosen).c_str());
    if (event_mode) {
        // Receivers get subkind 2 and an integer return type, which matches the "返回 (0)" body
        // below; the event definitions they answer are subkind 1.
        added->SetSubkind(2);
        added->SetTypeText(u"整数");
    } else {
        const int32_t type = chosen->GetType();
        // Virtual mode copies the return type only from a constant, variable or method, and the
        // override is made public.
        if (type == PRG_CONSTANT || type == PRG_VARIABLE || type == PRG_METHOD)
            added->SetTypeText(chosen->GetDataTypeText());
        added->SetDeclFlags(added->GetDeclFlags() | PRG_DECL_PUBLIC);
    }
    added->SetCommentText(chosen->GetCommentText());
    added->SetRemarkText(chosen->GetRemarkText());

    // Parameters: the event's source object first, then copies of the
    // chosen method's named parameters.
    CPrgElementGroup* params = added->GetOrCreateChildGroup(0);
    // The receiver's first parameter is the source object, typed like the source member variable,
    // so the event's own parameters follow it.
    if (event_mode) {
        CPrgElement* source = params->InsertNewElement(PRG_VARIABLE, -1);
        source->SetText(u"来源对象");
        source->SetTypeText(request.source_object->GetDataTypeText());
        source->SetCommentText(u"提供事件产生的具体来源对象");
    }
    std::u16string arguments;
    const CPrgElementGroup* from = chosen->GetChildGroup(0);
    // Only listed parameters are copied, and their names in order form the base call's arguments.
    // For example, parameters a, //note and b give "a, b".
    for (int64_t i = 0; from && i < from->GetCount(); ++i) {
        const CPrgElement* p = from->GetElementAt(i);
        if (!IsListedParameterName(p->GetText())) continue;
        CPrgElement* copy = params->InsertNewElement(PRG_VARIABLE, -1);
        copy->SetText(p->GetText());
        copy->SetTypeText(p->GetDataTypeText());
        copy->SetCommentText(p->GetCommentText());
        if (!arguments.empty()) arguments += u", ";
        arguments += p->GetText();
    }

    // The body's one line: the overridden method called with the same
    // arguments (its result returned), or the receiver's "返回 (0)".
    CPrgElement* line = added->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    std::u16string text;
    if (event_mode) {
        text = u"返回 (0)";
    } else {
        // The base call is wrapped in "返回 (...)" only when the override has a return type.
        text = std::u16string(u"父对象.") + chosen->GetText() + u"(" + arguments + u")";
        if (*added->GetDataTypeText()) text = u"返回 (" + text + u")";
    }
    if (line->ParseStatementText(text.c_str()) != 0) {
        // Kept as a draft for the compiler when the parser refuses it.
        line->ClearContent();
        line->SetSubkind(PRG_SUBKIND_REPARSE);
        line->SetText(text.c_str());
    }
    if (!event_mode) line->SetCommentText(u"调用基础类中的被覆盖虚拟方法");
    // The parameter group was created unconditionally above, so it is released again when nothing
    // was put into it.
    added->ReleaseChildGroupIfEmpty(0);
    // The insertion is recorded at the method's final index, after its parameters and body are
    // filled in.
    data.RecordElementInserted(added, members->IndexOfElement(added));
    return added;
}
