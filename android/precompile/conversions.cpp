// Type conversions between resolved types: what an assignment, an argument,
// a returned value or an attribute value may store where.
#include "android/precompile/compilecontext.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/stmtchecks.h"
#include "android/precompile/stmtinternal.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

bool IsNumeric(int32_t type) { return type >= kBuiltinByte && type <= kBuiltinDouble; }

void ReportPair(CCompilePreprocessor& context, CPrgElement* element, int32_t number,
                const CPrgElementCompilingData& source, const CPrgElementCompilingData& target) {
    if (!element) return;
    CMemBuffer source_text, target_text;
    gReportPreprocessMessage(&context, element, number, gFormatResolvedTypeText(source, source_text),
                             gFormatResolvedTypeText(target, target_text));
}

}  // namespace

CPrgElementCompilingData& gEnsureCompilingData(CPrgElement* element) {
    if (!element->GetCompilingData()) element->SetCompilingData(new CPrgElementCompilingData);
    return *element->GetCompilingData();
}

bool gIsSameOrBaseClass(const CPrgElement* class_element, const CPrgElement* other) {
    if (!class_element || !other || class_element->GetType() != PRG_CLASS || other->GetType() != PRG_CLASS)
        return false;
    // Base chains are finite after the base-class check; the bound only
    // guards against a chain that was never checked.
    int steps = 0;
    for (const CPrgElement* c = class_element; c && steps < 4096; ++steps) {
        if (c == other) return true;
        const CPrgElementCompilingData* data = c->GetCompilingData();
        c = data ? data->base_class : nullptr;
    }
    return false;
}

bool gCheckScalarConversion(CCompilePreprocessor& context, const CPrgElementCompilingData& target,
                            const CPrgElementCompilingData& source, bool strict, CPrgElement* element) {
    bool accepted = false;
    bool loss = false;
    if (target.class_type) {
        accepted = stmt::IsNullWord(source) ||
                   (source.class_type && gIsSameOrBaseClass(source.class_type, target.class_type));
    } else if (!source.class_type && source.basic_type == target.basic_type && target.basic_type >= 0) {
        accepted = true;
    } else if (!IsNumeric(target.basic_type) || source.class_type || !IsNumeric(source.basic_type)) {
        accepted = target.basic_type == kBuiltinText && stmt::IsNullWord(source);
    } else {
        accepted = true;
        // strict: every change that Java does not widen (字节 to 字符 too)
        if (strict && gNeedsJavaNumericCast(source.basic_type, target.basic_type)) loss = true;
        if (source.basic_type == kBuiltinDouble && target.basic_type <= kBuiltinLong) loss = true;
    }
    if (!accepted) ReportPair(context, element, 92, source, target);
    else if (loss) ReportPair(context, element, 178, source, target);
    return accepted;
}

bool gCheckTypeConversion(CCompilePreprocessor& context, const CPrgElementCompilingData& target,
                          const CPrgElementCompilingData& source, bool strict, CPrgElement* element) {
    if (target.dimension_count > 0 && stmt::IsNullWord(source)) return true;
    bool same_shape = target.dimension_count == source.dimension_count;
    for (int64_t i = 0; same_shape && i < target.dimension_count && i < kPrgMaxResolvedDimensions; ++i)
        same_shape = target.dimensions[i] == 0;
    if (!same_shape) {
        ReportPair(context, element, 92, source, target);
        return false;
    }
    if (target.dimension_count == 0) return gCheckScalarConversion(context, target, source, strict, element);
    // Arrays: Java converts no array of one basic type into an array of
    // another; an array of a class goes to an array of that class or a base.
    const bool same = target.class_type ? gIsSameOrBaseClass(source.class_type, target.class_type)
                                        : !source.class_type && target.basic_type == source.basic_type;
    if (!same) ReportPair(context, element, 92, source, target);
    return same;
}
