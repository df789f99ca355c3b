// The output-name pass: every declaration gets the ASCII name the target
// source knows it by. Names given with "@输出名" come first and are checked
// against the reserved words and each other; every other declaration gets a
// generated name. Related declarations (same-named packages, a virtual
// method and the base methods it overrides) always carry one name. Then the
// texts that name other elements (inline target code, "取类输出名") are
// written out, and every name is recorded in the build's debug information.
#include <map>
#include <string>
#include <vector>

#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/javamethods.h"
#include "android/precompile/prepasses.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/sortarray.h"
#include "platform/cpus.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

// From foundation/textutil.h, whose name-character helpers clash with those
// of the program model: the first '@' outside quotes that does not follow a
// name character.
const char16_t* gFindAttributeMark(const char16_t* p, const char16_t* end);

namespace {

// Base-class chains of a sound program are short; the bound keeps a cycle
// in a damaged one from running away.
constexpr int kMaxBaseClassDepth = 4096;

const char16_t* OutputNameOf(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element ? element->GetCompilingData() : nullptr;
    return data ? data->output_name.GetText() : u"";
}

void SetOutputName(CPrgElement* element, const char16_t* name) {
    gEnsureCompilingData(element).output_name.SetText(name);
}

bool SameName(const CPrgElement* a, const CPrgElement* b) {
    return a->GetTextHash() == b->GetTextHash() && gTextCmp(a->GetText(), b->GetText()) == 0;
}

// Elements that must carry the element's output name.
void CollectRelated(const CCompilePreprocessor& context, CPrgElement* element, std::vector<CPrgElement*>& related) {
    related.clear();
    if (element->GetType() == PRG_PACKAGE) {
        const CPrgDocList* documents = context.documents;
        for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
            const CPrgDocData* doc = documents->GetAt(d)->doc;
            CPrgElement* package = doc ? doc->GetPackageElement() : nullptr;
            if (package && package != element && SameName(package, element)) related.push_back(package);
        }
        return;
    }
    const CPrgElementCompilingData* data = element->GetCompilingData();
    if (element->GetType() != PRG_METHOD || !data || !(data->flags & PRG_CDATA_VIRTUAL)) return;
    const CPrgElement* owner = element->FindEnclosingClass();
    const CPrgElementCompilingData* owner_data = owner ? owner->GetCompilingData() : nullptr;
    CPrgElement* base = owner_data ? owner_data->base_class : nullptr;
    for (int depth = 0; base && base != owner && depth < kMaxBaseClassDepth; ++depth) {
        const CPrgElementGroup* members = base->GetChildGroup(1);
        for (int64_t i = 0; members && i < members->GetCount(); ++i) {
            CPrgElement* member = members->GetElementAt(i);
            const CPrgElementCompilingData* member_data = member->GetCompilingData();
            if (member->GetType() == PRG_METHOD && (member->GetDeclFlags() & PRG_DECL_PUBLIC) && member_data &&
                (member_data->flags & PRG_CDATA_VIRTUAL) && SameName(member, element))
                related.push_back(member);
        }
        const CPrgElementCompilingData* base_data = base->GetCompilingData();
        base = base_data ? base_data->base_class : nullptr;
    }
}

bool Contains(const std::vector<CPrgElement*>& list, const CPrgElement* element) {
    for (const CPrgElement* e : list)
        if (e == element) return true;
    return false;
}

// The user's "@输出名" value of an element, trimmed and unquoted; "" without one.
const char16_t* UserOutputName(const CPrgElement* element, CMemBuffer& out) {
    const BUILTIN_NAME& attr = gGetFixedNames().output_name_attr;
    out.Free();
    const PRG_ELEMENT_ATTR* attribute = element->FindAttribute(attr.name, attr.hash);
    if (!attribute) return out.GetText();
    CMemBuffer unquoted;
    out.SetText(gUnquoteTextLiteral(attribute->GetValue(), unquoted));
    return out.GetText();
}

void RemoveUserOutputName(CPrgElement* element) {
    const BUILTIN_NAME& attr = gGetFixedNames().output_name_attr;
    int64_t index = -1;
    if (element->FindAttribute(attr.name, attr.hash, &index) && index >= 0) element->RemoveAttributes(index, 1);
}

// Reserved as a whole, or in one of its dotted segments.
bool IsReservedOutputName(const COutputNameGenerator& names, const char16_t* value) {
    if (names.IsReservedName(value)) return true;
    bool dotted = false;
    for (const char16_t* p = value; *p; ++p) dotted = dotted || *p == u'.';
    if (!dotted) return false;
    CMemBuffer segment;
    for (const char16_t* start = value;;) {
        const char16_t* end = start;
        while (*end && *end != u'.') ++end;
        segment.SetTextN(start, end - start);
        if (segment.GetTextLength() > 0 && names.IsReservedName(segment.GetText())) return true;
        if (!*end) return false;
        start = end + 1;
    }
}

// The class aapt writes into the app's package: a class of that name
// there is a second one, and a variable of that name hides it from the
// window's layout code (R.layout.x would name the variable's member).
constexpr const char16_t* kResourceClassName = u"R";

const char16_t* AsciiLower(const char16_t* text, CMemBuffer& out) {
    out.SetText(text);
    char16_t* units = out.GetTextData();
    for (int64_t i = 0; i < out.GetTextLength(); ++i)
        if (units[i] >= u'A' && units[i] <= u'Z') units[i] = char16_t(units[i] + 32);
    return out.GetText();
}

// A name the user gave that the Java or the resources cannot carry though
// it is a dotted ASCII name: a dot in anything but a package (Java names
// a class or member by one identifier), R, and for a class or a variable
// (whose output name in lower case names its layout file or its view id
// in R) a name that is a reserved word of Java once lowered ("Int").
bool IsUnusableOutputName(const COutputNameGenerator& names, const CPrgElement* element, const char16_t* value) {
    if (element->GetType() == PRG_PACKAGE) return false;
    for (const char16_t* p = value; *p; ++p)
        if (*p == u'.') return true;
    if (gTextCmp(value, kResourceClassName) == 0) return true;
    if (element->GetType() != PRG_CLASS && element->GetType() != PRG_VARIABLE) return false;
    CMemBuffer lower;
    return names.IsReservedName(AsciiLower(value, lower));
}

// Simple names the generated Java refers to without a package, so that a
// declaration given one of them as its name would hide what the Java means
// (javac then fails): classes, by the types it names (文本型 is String,
// @Override on every redefined method, the AssertionError of 调试检查, the
// imports of a window or view class and android.os.Bundle of the layout
// preview); variables, by the parameters the generated methods take beside
// the program's own. Methods are checked against the Java methods their
// class inherits (javamethods.h).
constexpr const char16_t* kJavaClassNames[] = {u"String", u"Override", u"AssertionError", u"Activity",
                                               u"View",   u"ViewGroup", u"android"};
constexpr const char16_t* kJavaVariableNames[] = {u"objSource", u"objListener", u"savedInstanceState"};

// Every native class the documents' control settings name: under the
// window's import of android.widget.*, a class of the program's package of
// such a name would be the one the window code casts to.
std::vector<std::u16string> NativeClassNames(const CCompilePreprocessor& context) {
    std::vector<std::u16string> names;
    const CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        const CPrgDocData* doc = documents->GetAt(d)->doc;
        if (!doc) continue;
        const CPrgElementGroup& root = doc->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            const CPrgElement* cls = root.GetElementAt(i);
            for (int64_t a = 0; cls->GetType() == PRG_CLASS && a < cls->GetAttributeCount(); ++a) {
                const PRG_ELEMENT_ATTR* attribute = cls->GetAttributeAt(a);
                if (gTextCmp(attribute->GetName(), kControlSettingAttribute) != 0) continue;
                CMemBuffer unquoted;
                std::u16string native = gNativeClassOfSetting(gUnquoteTextLiteral(attribute->GetValue(), unquoted));
                if (!native.empty()) names.push_back(native);
            }
        }
    }
    return names;
}

template <size_t N>
bool InList(const char16_t* const (&list)[N], const char16_t* value) {
    for (const char16_t* name : list)
        if (gTextCmp(name, value) == 0) return true;
    return false;
}

struct OutputNameRun {
    CCompilePreprocessor* context;
    // the native classes of the control settings
    std::vector<std::u16string> natives;
    // the Java methods each class met so far inherits
    std::map<const CPrgElement*, std::vector<JAVA_METHOD_SIGNATURE>> inherited;
    CUniqueStringArray registry{256 * 8};
    CMemBuffer owners{256 * 8};  // CPrgElement*, parallel to the registry
    std::vector<CPrgElement*> related;
    // Every declaration, in the order the walks meet them.
    std::vector<CPrgElement*> declarations;
};

// Whether a method given the name would override, hide or clash with a Java
// method its class inherits or declares in its inline Java, whose
// parameters it could meet: a window's onStart would take the place of the
// base window's (which asks for the permissions and must call Android's),
// a control's GetNativeView of the base view's.
bool MeetsInheritedMethod(OutputNameRun& run, const CPrgElement* method, const char16_t* value) {
    const CPrgElement* cls = method->FindEnclosingClass();
    if (!cls) return false;
    auto found = run.inherited.find(cls);
    if (found == run.inherited.end()) {
        found = run.inherited.emplace(cls, std::vector<JAVA_METHOD_SIGNATURE>()).first;
        gInheritedJavaMethods(cls, found->second);
    }
    const std::u16string name = value;
    const std::vector<std::u16string> parameters = gJavaParameterTypes(method);
    for (const JAVA_METHOD_SIGNATURE& signature : found->second)
        if (gJavaSignatureMeets(signature, name, parameters)) return true;
    return false;
}

// Whether the name given to the element would hide a name the generated
// Java refers to, or a method its class inherits.
bool HidesJavaName(OutputNameRun& run, const CPrgElement* element, const char16_t* value) {
    switch (element->GetType()) {
    case PRG_CLASS:
        if (InList(kJavaClassNames, value)) return true;
        for (const std::u16string& native : run.natives)
            if (native == value) return true;
        return false;
    case PRG_METHOD:
        return MeetsInheritedMethod(run, element, value);
    case PRG_VARIABLE:
    case PRG_CONSTANT:
        return InList(kJavaVariableNames, value);
    default:
        return false;
    }
}

OutputNameRun& RunOf(intptr_t arg) {
    return *reinterpret_cast<OutputNameRun*>(arg);
}

// Names of an earlier run (a record restored from a compile cache) are no
// names of this one: every run names all declarations afresh.
int ForgetName(void*, CPrgElement*, CPrgElementCompilingData* data, intptr_t, intptr_t) {
    if (data) data->output_name.Free();
    return PRG_WALK_CONTINUE;
}

// ForgetName, keeping the declaration for the passes after it.
int ForgetAndKeepName(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t arg1,
                      intptr_t arg2) {
    RunOf(arg1).declarations.push_back(element);
    return ForgetName(context, element, data, arg1, arg2);
}

int TakeUserName(void*, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    OutputNameRun& run = RunOf(arg1);
    CCompilePreprocessor* context = run.context;
    CPrgElementCompilingData* data = &gEnsureCompilingData(element);
    if (!data->output_name.IsTextEmpty()) return PRG_WALK_CONTINUE;
    CMemBuffer value;
    if (UserOutputName(element, value)[0] == 0) return PRG_WALK_CONTINUE;

    if (IsReservedOutputName(context->names, value.GetText()) ||
        IsUnusableOutputName(context->names, element, value.GetText()) ||
        HidesJavaName(run, element, value.GetText())) {
        gReportPreprocessMessage(context, element, 163, value.GetText());
        RemoveUserOutputName(element);
        return PRG_WALK_CONTINUE;
    }
    CollectRelated(*context, element, run.related);
    int64_t index = -1;
    if (run.registry.InsertUnique(value.GetText(), &index) < 0) {
        auto* owner = static_cast<CPrgElement*>(run.owners.GetPointerAt(index));
        if (owner != element && !Contains(run.related, owner)) {
            gReportPreprocessMessage(context, element, 161, value.GetText());
            gReportPreprocessMessage(context, owner, 162, owner->GetText());
            RemoveUserOutputName(element);
            return PRG_WALK_CONTINUE;
        }
    } else {
        run.owners.InsertPointerAt(index, element);
    }
    for (CPrgElement* other : run.related) {
        CMemBuffer other_value;
        if (UserOutputName(other, other_value)[0] != 0 && gTextCmp(other_value.GetText(), value.GetText()) != 0) {
            gReportPreprocessMessage(context, element, 159, value.GetText(), other_value.GetText());
            gReportPreprocessMessage(context, other, 160, other->GetText());
        }
        SetOutputName(other, value.GetText());
    }
    context->names.AddReservedName(value.GetText());
    data->output_name.SetText(value.GetText());
    return PRG_WALK_CONTINUE;
}

int GenerateName(void*, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    OutputNameRun& run = RunOf(arg1);
    if (!gEnsureCompilingData(element).output_name.IsTextEmpty()) return PRG_WALK_CONTINUE;
    CollectRelated(*run.context, element, run.related);
    CMemBuffer name;
    for (const CPrgElement* other : run.related) {
        if (OutputNameOf(other)[0]) {
            name.SetText(OutputNameOf(other));
            break;
        }
    }
    if (name.IsTextEmpty()) run.context->names.MakeGeneratedName(element->GetText(), name);
    SetOutputName(element, name.GetText());
    for (CPrgElement* other : run.related) SetOutputName(other, name.GetText());
    return PRG_WALK_CONTINUE;
}

// The first segments of the packages' output names: Java reads a dotted
// name's first identifier as a variable, else as a class, before it reads
// it as a package, so a variable or class of that output name would hide
// the package from every qualified name that starts with it (the R class
// of the app's package named from a window in another one, a class of
// another package). A name the user gave is refused; a generated one
// is generated again.
void KeepPackagesVisible(OutputNameRun& run) {
    // every document's package, those restored from a cache among them
    std::vector<std::u16string> firsts;
    const CPrgDocList* documents = run.context->documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        const CPrgDocData* doc = documents->GetAt(d)->doc;
        const CPrgElement* package = doc ? doc->GetPackageElement() : nullptr;
        if (!package) continue;
        std::u16string name = OutputNameOf(package);
        name = name.substr(0, name.find(u'.'));
        if (!name.empty()) firsts.push_back(name);
    }
    auto hides = [&firsts](const char16_t* name) {
        for (const std::u16string& first : firsts)
            if (first == name) return true;
        return false;
    };
    for (CPrgElement* element : run.declarations) {
        const int32_t type = element->GetType();
        if ((type != PRG_CLASS && type != PRG_VARIABLE && type != PRG_CONSTANT) || !hides(OutputNameOf(element)))
            continue;
        CMemBuffer value;
        if (gTextCmp(UserOutputName(element, value), OutputNameOf(element)) == 0) {
            gReportPreprocessMessage(run.context, element, 163, value.GetText());
            continue;
        }
        CMemBuffer name;
        do run.context->names.MakeGeneratedName(element->GetText(), name);
        while (hides(name.GetText()));
        SetOutputName(element, name.GetText());
    }
}

// The output name of the package of an element's document; "" without one.
const char16_t* PackageOutputName(const CPrgElement* element) {
    const CPrgDocData* doc = element ? element->GetDocument() : nullptr;
    return doc && doc->GetPackageElement() ? OutputNameOf(doc->GetPackageElement()) : u"";
}

bool InSamePackage(const CPrgElement* a, const CPrgElement* b) {
    return gTextCmp(a->GetPackageName(), b->GetPackageName()) == 0;
}

// Appends what stands for one referenced element in inline target code.
void AppendReference(CCompilePreprocessor* context, const CPrgElement* line, CPrgElement* target, CMemBuffer& out) {
    if (target->GetType() == PRG_CLASS) {
        const CPrgElementCompilingData* data = target->GetCompilingData();
        if (data && data->const_class_type >= 0 && data->const_class_type <= kBuiltinLastBasicType) {
            const TARGET_LANGUAGE_DESC* target_language = context->request.target_language;
            const BUILTIN_NAME* types = target_language ? target_language->basic_types : nullptr;
            const char16_t* type_name = types ? types[data->const_class_type].name : nullptr;
            if (type_name && *type_name) {
                out.AppendText(type_name);
            } else {
                const BUILTIN_KEYWORD* keyword = gGetBuiltinKeyword(data->const_class_type);
                gReportPreprocessMessage(context, target, 180, target->GetText(), keyword ? keyword->name : u"");
            }
            return;
        }
        int64_t length = out.GetTextLength();
        bool after_dot = length > 0 && out.GetTextData()[length - 1] == u'.';
        const char16_t* package = PackageOutputName(target);
        if (!after_dot && *package && !InSamePackage(target, line)) {
            out.AppendText(package);
            out.AppendChar(u'.');
        }
    }
    out.AppendText(OutputNameOf(target));
}

void WriteInlineCode(CCompilePreprocessor* context, CPrgElement* element, CPrgElementCompilingData* data) {
    const char16_t* raw = element->GetRawText(false);
    const char16_t* end = raw + gTextLen(raw);
    int64_t next = 0;
    int64_t count = data->inline_references.GetItemCount();
    CMemBuffer out;
    out.SetText(u"");
    const char16_t* p = raw;
    while (const char16_t* mark = gFindAttributeMark(p, end)) {
        out.AppendTextN(p, mark - p);
        if (mark[1] == u'%' && mark[2] == u'%' && next < count) {
            AppendReference(context, element, static_cast<CPrgElement*>(data->inline_references.GetPointerAt(next++)),
                            out);
            p = mark + 3;
        } else {
            out.AppendChar(u'@');
            p = mark + 1;
        }
    }
    out.AppendTextN(p, end - p);
    element->SetRawText(out.GetText());
    data->inline_references.Free();
}

int WriteFinalTexts(void* context, CPrgElement* element, CPrgElementCompilingData* data, intptr_t, intptr_t) {
    if (!data) return PRG_WALK_CONTINUE;
    if (CPrgElement* named = data->output_name_class) {
        CMemBuffer text;
        text.SetText(u"\"");
        const char16_t* package = PackageOutputName(named);
        if (*package) {
            text.AppendText(package);
            text.AppendChar(u'.');
        }
        text.AppendText(OutputNameOf(named));
        text.AppendChar(u'"');
        element->SetText(text.GetText());
    }
    if (data->inline_references.GetItemCount() > 0 && element->IsRawTextLine())
        WriteInlineCode(static_cast<CCompilePreprocessor*>(context), element, data);
    return PRG_WALK_CONTINUE;
}

// Only the checks of a run and restored documents leave texts to write
// out: of a run that noted where, only those documents and the restored
// ones are walked.
void WalkFinalTexts(CCompilePreprocessor& context) {
    if (!context.final_texts_noted) {
        context.walker.Walk(-1, PRG_WALK_PARSE_TREES, WriteFinalTexts);
        return;
    }
    PRG_ELEMENT_WALKER walker;
    walker.callback = WriteFinalTexts;
    walker.context = &context;
    walker.flags = PRG_WALK_PARSE_TREES;
    const CPrgDocList* documents = context.documents;
    for (int64_t d = 0; documents && d < documents->GetCount(); ++d) {
        CPrgDocData* doc = documents->GetAt(d)->doc;
        if (doc && ((doc->GetFlagWord() & PRG_DOC_EXCLUDED) || context.final_text_documents.count(doc)))
            gWalkGroupElements(walker, &doc->GetRootGroup());
    }
}

int RecordName(void* info, CPrgElement* element, CPrgElementCompilingData* data, intptr_t, intptr_t) {
    static_cast<CPrgDebugInfo*>(info)->SetOutputName(element->GetId(), data ? data->output_name.GetText() : u"");
    return PRG_WALK_CONTINUE;
}

// Below this many documents the names are recorded one document after
// another; else side by side, each document into its own record.
constexpr size_t kSideBySideRecords = 16;

// The declarations met are those of every document, in list order, when
// the walk skipped no document: each document's are then taken from them.
void RecordDebugInfo(CCompilePreprocessor& context, const OutputNameRun& run) {
    CPrgGroupDebugInfoObject* debug_info = context.start_up ? context.start_up->debug_info : nullptr;
    CPrgDocList* documents = context.documents;
    if (!debug_info || !documents) return;
    const bool listed = !context.walker.skip_restored;
    struct DOCUMENT_NAMES {
        CPrgDebugInfo* info;
        CPrgDocData* doc;
        size_t begin, end;  // its declarations met, when listed
    };
    std::vector<DOCUMENT_NAMES> records;
    size_t next = 0;
    for (int64_t d = 0; d < documents->GetCount(); ++d) {
        PRG_DOC_ENTRY* entry = documents->GetAt(d);
        CPrgDebugInfo* info = debug_info->GetDocumentDebugInfo(entry->GetPath());
        if (!entry->doc) continue;
        const size_t begin = next;
        // a document without a record still passes its declarations by
        if (listed)
            while (next < run.declarations.size() && run.declarations[next]->GetDocument() == entry->doc) ++next;
        if (info) records.push_back({info, entry->doc, begin, next});
    }
    const size_t workers = records.size() >= kSideBySideRecords ? kBuildStepWorkers : 1;
    gForEachSideBySide(records.size(), workers, [&](size_t k, size_t) {
        const DOCUMENT_NAMES& record = records[k];
        if (listed) {
            for (size_t i = record.begin; i < record.end; ++i)
                RecordName(record.info, run.declarations[i], run.declarations[i]->GetCompilingData(), 0, 0);
            return;
        }
        PRG_ELEMENT_WALKER walker;
        walker.callback = RecordName;
        walker.context = record.info;
        walker.flags = PRG_WALK_DECLARATIONS_ONLY;
        gWalkGroupElements(walker, &record.doc->GetRootGroup());
    });
}

}  // namespace

void gAssignOutputNames(CCompilePreprocessor& context) {
    OutputNameRun run;
    run.context = &context;
    run.natives = NativeClassNames(context);
    intptr_t arg = reinterpret_cast<intptr_t>(&run);
    context.walker.Walk(-1, PRG_WALK_DECLARATIONS_ONLY, ForgetAndKeepName, arg);
    // The next two passes meet the same declarations in the same order (no
    // pass adds, removes or moves one): they go over the list instead of
    // walking every element again.
    for (PrgWalkCallback pass : {TakeUserName, GenerateName})
        for (CPrgElement* element : run.declarations) pass(&context, element, element->GetCompilingData(), arg, 0);
    KeepPackagesVisible(run);
    WalkFinalTexts(context);
    RecordDebugInfo(context, run);
}
