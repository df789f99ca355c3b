// The start-up pass: finds the class the app starts with (the one the
// request names, else the class named "启动类") and its start-up method
// ("启动方法": no parameters, returns 整数). Each must be unique; a private
// one is made public with a warning.
#include "android/precompile/compilecontext.h"
#include "android/precompile/debuginfo.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/prepasses.h"
#include "platform/wtext.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

bool HasName(const CPrgElement* element, const BUILTIN_NAME& name) {
    return element->GetTextHash() == name.hash && gTextCmp(element->GetText(), name.name) == 0;
}

// The request's start-up class name: a bare class name, or a package, "."
// and a class name.
bool MatchesClassName(const CPrgElement* element, const char16_t* wanted) {
    const char16_t* dot = nullptr;
    for (const char16_t* p = wanted; *p; ++p)
        if (*p == u'.') dot = p;
    if (!dot) return gTextCmp(element->GetText(), wanted) == 0;
    const char16_t* package = element->GetPackageName();
    size_t package_length = size_t(dot - wanted);
    return gTextLen(package) == package_length && gTextNCmp(package, wanted, package_length) == 0 &&
           gTextCmp(element->GetText(), dot + 1) == 0;
}

bool ReturnsPlainInteger(const CPrgElement* method) {
    if (const CPrgElementCompilingData* data = method->GetCompilingData()) {
        if (data->basic_type >= 0 || data->class_type)
            return data->basic_type == kBuiltinInt && data->dimension_count == 0;
    }
    // Not resolved: the declared type text.
    CMemBuffer type;
    type.SetText(method->GetDataTypeText());
    type.TrimLeft();
    type.TrimRight();
    const BUILTIN_KEYWORD* keyword = gGetBuiltinKeyword(kBuiltinInt);
    return keyword && gTextCmp(type.GetText(), keyword->name) == 0;
}

void Record(CCompilePreprocessor* context, CPrgElement*& slot, CPrgElement* element, int32_t again, int32_t earlier) {
    if (slot) {
        gReportPreprocessMessage(context, element, again);
        gReportPreprocessMessage(context, slot, earlier);
    }
    if (!(element->GetDeclFlags() & PRG_DECL_PUBLIC)) {
        gReportPreprocessMessage(context, element, 9);
        element->SetDeclFlags(element->GetDeclFlags() | PRG_DECL_PUBLIC);
    }
    slot = element;
}

}  // namespace

int gCheckStartUp(void* context, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    auto* preprocessor = static_cast<CCompilePreprocessor*>(context);
    auto* holder = reinterpret_cast<START_UP_HOLDER*>(arg1);
    if (!holder || !preprocessor) return PRG_WALK_CONTINUE;
    const BUILTIN_FIXED_NAMES& fixed = gGetFixedNames();
    if (element->GetType() == PRG_CLASS) {
        const char16_t* wanted = preprocessor->request.start_class_name;
        bool start_class = wanted && *wanted ? MatchesClassName(element, wanted) : HasName(element, fixed.entry_class);
        if (start_class) Record(preprocessor, holder->start_class, element, 151, 152);
    } else if (element->GetType() == PRG_METHOD && HasName(element, fixed.entry_method)) {
        if (element->GetChildCount(0) != 0 || !ReturnsPlainInteger(element))
            gReportPreprocessMessage(preprocessor, element, 155);
        else
            Record(preprocessor, holder->start_method, element, 153, 154);
    }
    return PRG_WALK_CONTINUE;
}
