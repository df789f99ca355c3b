// Class definitions: a full class name is unique across the run and never
// clashes with its package, a constant class holds no members, and the
// class initialisation and clean-up methods have their fixed form.
#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "foundation/sortarray.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// True when `name` is the whole package name or a run of its leading dotted segments. For package
// "a.b", the names "a" and "a.b" clash. The name "ab" does not, because the compare fails at '.'
// versus 'b'. An empty name never clashes.
bool ClashesWithPackage(const char16_t* package, const char16_t* name) {
    const size_t length = gTextLen(name);
    return length > 0 && gTextNCmp(package, name, length) == 0 && (package[length] == 0 || package[length] == u'.');
}

// Records the class initialisation and clean-up methods; the one nearer the
// top wins, as the walk runs from the last member to the first.
void CheckInitCleanupMethods(CCompilePreprocessor& context, CPrgElement* class_element,
                             CPrgElementCompilingData& data) {
    const CPrgElementGroup* members = class_element->GetChildGroup(1);
    if (!members) return;
    const BUILTIN_FIXED_NAMES& fixed = gGetFixedNames();
    for (int64_t i = members->GetCount() - 1; i >= 0; --i) {
        CPrgElement* method = members->GetElementAt(i);
        if (method->GetType() != PRG_METHOD) continue;
        const bool init = gTextCmp(method->GetText(), fixed.class_initialiser.name) == 0;
        if (!init && gTextCmp(method->GetText(), fixed.class_cleanup.name) != 0) continue;
        // A matching method with a declared result type gets message 77, and one with parameters
        // (child group 0) gets message 76. Only methods with neither are recorded.
        if (!method->IsTypeTextEmpty()) {
            gReportPreprocessMessage(&context, method, 77, class_element->GetText(), method->GetText());
        } else if (method->GetChildCount(0) > 0) {
            gReportPreprocessMessage(&context, method, 76, class_element->GetText(), method->GetText());
        } else {
            // Only accepted methods lose the public flag. Rejected ones keep their declared flags.
            method->SetDeclFlags(method->GetDeclFlags() & ~PRG_DECL_PUBLIC);
            (init ? data.class_init : data.class_cleanup) = method;
        }
    }
}

}  // namespace

// Returns PRG_WALK_SKIP after reporting a clash or a duplicate, so no constant-class or method
// checks run for that class. Otherwise it returns PRG_WALK_CONTINUE.
int gCheckClassDefinition(CCompilePreprocessor& context, CPrgElement* class_element, CPrgElementCompilingData* data,
                          CUniqueStringArray& class_names, CMemBuffer& class_elements) {
    CPrgElement* package = class_element->GetPackageElement();
    const char16_t* package_name = package ? package->GetText() : u"";
    if (package && ClashesWithPackage(package_name, class_element->GetText())) {
        gReportDuplicateName(context, class_element, package);
        return PRG_WALK_SKIP;
    }

    // Package "a.b" and class "C" give "a.b.C". With no package the name is ".C", so all
    // package-less classes share one namespace.
    CMemBuffer full_name;
    full_name.SetText(package_name);
    full_name.AppendChar(u'.');
    full_name.AppendText(class_element->GetText());
    int64_t index = -1;
    // A negative result means the name is already present, and `index` then points at the existing
    // entry. `class_elements` is kept at the same positions as `class_names`, so that entry yields
    // the earlier element.
    if (class_names.InsertUnique(full_name.GetText(), &index) < 0) {
        gReportDuplicateName(context, class_element, static_cast<CPrgElement*>(class_elements.GetPointerAt(index)));
        return PRG_WALK_SKIP;
    }
    // Inserting at the same index keeps the two arrays parallel. Any change to one insertion must
    // be made to the other.
    class_elements.InsertPointerAt(index, class_element);

    // Creates the compiling data when the class has none yet and attaches it to the element.
    if (!data) {
        data = new CPrgElementCompilingData;
        class_element->SetCompilingData(data);
    }
    // A kind of 0 or more marks a constant class. Its member group is dropped, with message 137
    // only if the body had content. The call below then finds no members and records nothing.
    class_element->GetConstantClassKind(&data->const_class_type, &data->const_class_value);
    if (data->const_class_type >= 0) {
        if (class_element->HasContentInBody())
            gReportPreprocessMessage(&context, class_element, 137, class_element->GetText());
        class_element->SetChildGroup(1, nullptr);
    }
    CheckInitCleanupMethods(context, class_element, *data);
    return PRG_WALK_CONTINUE;
}

// Prefixes each recorded method with its class name and '_', so class "Foo" and method "M" become
// "Foo_M". The unnamed parameters are not used.
int gRenameClassInitCleanup(void*, CPrgElement* class_element, CPrgElementCompilingData* data, intptr_t, intptr_t) {
    if (!data) return PRG_WALK_CONTINUE;
    for (CPrgElement* method : {data->class_init, data->class_cleanup}) {
        if (!method) continue;
        CMemBuffer name;
        name.SetText(class_element->GetText());
        name.AppendChar(u'_');
        name.AppendText(method->GetText());
        method->SetText(name.GetText());
    }
    return PRG_WALK_CONTINUE;
}
