// Member types: every constant, variable and method gets its data type
// resolved into its compiling data; initial values must fit that type and
// are normalised; array members get their dimensions; event methods keep
// their rules. Later checks read only the recorded type.
#include <cmath>
#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Counts every basic type whose id lies from kBuiltinByte to kBuiltinDouble inclusive.
bool IsNumericType(int32_t basic_type) { return basic_type >= kBuiltinByte && basic_type <= kBuiltinDouble; }

// The declared type of one element while it is checked.
struct DeclaredType {
    DATA_TYPE_REF type;
    bool valid = false;            // a type is known (declared and parsed, or taken from the value)
    bool class_looked_up = false;  // FindClassForType already ran (and reported)
    CPrgElement* class_element = nullptr;

    // The destructor releases the type on every exit of gCheckMemberTypes.
    ~DeclaredType() { gFreeDataTypeName(type); }

    // Caches the result, a null one included, so gFindClassForType runs and reports at most once
    // per element although CheckClassValue and RecordType both ask.
    CPrgElement* FindClass(CCompilePreprocessor& context, CPrgElement* element) {
        if (!class_looked_up) {
            class_looked_up = true;
            class_element = gFindClassForType(context, element, type, element);
        }
        return class_element;
    }
};

// Step 1: the declared type, or the type of the initial value.
void ReadDeclaredType(CCompilePreprocessor& context, CPrgElement* element, DeclaredType& declared) {
    const int32_t type = element->GetType();
    const int32_t role = element->GetRole();
    // Without a type text a method keeps no type (valid stays false); a constant or variable that
    // is not a parameter and has an initial value takes the basic type of that literal's class.
    if (element->IsTypeTextEmpty()) {
        if (type == PRG_METHOD) return;
        if (role != PRG_ROLE_PARAMETER && element->GetRemarkText()[0]) {
            declared.type.basic_type = gBasicTypeOfLiteralClass(gClassifyLiteral(element->GetRemarkText(), true));
            declared.valid = true;
            return;
        }
        gReportPreprocessMessage(&context, element, 65, element->GetText());
    } else {
        // gGetBasicTypeSupport fills the local buffer, and what it returns is handed to the
        // parser.
        bool support[8];
        int result =
            gParseDataTypeName(element->GetDataTypeText(), declared.type, gGetBasicTypeSupport(context, support), true);
        if (result == kParseOk) {
            declared.valid = true;
            return;
        }
        gReportPreprocessMessage(&context, element, result);
        // A method whose type does not parse keeps valid false, so gCheckMemberTypes leaves its
        // recorded type alone.
        if (type == PRG_METHOD) return;
    }
    // A constant or variable without a usable type counts as 整数, so that
    // later checks do not report it again.
    gFreeDataTypeName(declared.type);
    // Reached by a constant or variable with no type and no value, or with a type that fails to
    // parse; valid stays false, so its value is not checked, yet RecordType records int for it.
    declared.type.basic_type = kBuiltinInt;
}

// A scalar value of a basic type; false when it was emptied.
bool CheckScalarValue(CCompilePreprocessor& context, CPrgElement* element, int32_t basic_type) {
    // gLiteralFitsBasicType sets loss when the value fits only with a loss; that is reported, but
    // the value is kept.
    bool loss = false;
    // a floating literal beyond the range of a double (1e400) or rounding
    // to zero (1e-400) is no value of any number type
    if (!gLiteralFitsBasicType(basic_type, element->GetRemarkText(), &loss) ||
        (IsNumericType(basic_type) && gClassifyLiteral(element->GetRemarkText(), false) == kLiteralFloat &&
         !gIsDoubleInRange(element->GetRemarkText()))) {
        gReportPreprocessMessage(&context, element, 57, element->GetText());
        return false;
    }
    if (loss) gReportPreprocessMessage(&context, element, 176, element->GetText());
    // A text value that does not begin with a double quote is quoted and stored back, so later
    // steps see a quoted literal.
    if (basic_type == kBuiltinText && element->GetRemarkText()[0] != u'"') {
        CMemBuffer quoted;
        gQuoteTextLiteral(element->GetRemarkText(), quoted, true);
        element->SetValueText(quoted.GetText());
    }
    return true;
}

// Whether every floating member of a checked array initialiser has a double
// of its own (none is 1e400 or 1e-400).
bool EveryFloatInRange(const char16_t* text) {
    // Braces, commas and characters up to the space are separators; quoted members are skipped
    // whole and never range-tested.
    for (const char16_t* p = text ? text : u""; *p;) {
        if (*p == u'{' || *p == u'}' || *p == u',' || *p <= u' ') {
            ++p;
            continue;
        }
        const char16_t* end = p;
        if (*p == u'"' || *p == u'\'') {
            end = gSkipQuotedText(p);
            // A quote with no end stops the scan and counts as in range.
            if (!end) return true;
            p = end;
            continue;
        }
        while (*end && *end != u',' && *end != u'}' && *end != u'{' && *end > u' ') ++end;
        const std::u16string member(p, end);
        if (gClassifyLiteral(member.c_str(), false) == kLiteralFloat && !gIsDoubleInRange(member.c_str())) return false;
        p = end;
    }
    return true;
}

// An array initialiser; the member's sizes come from it.
bool CheckArrayValue(CCompilePreprocessor& context, CPrgElement* element, DATA_TYPE_REF& type) {
    // An initialiser goes only with a type whose first size is left open, since the sizes are
    // taken from the value itself.
    if (type.dimensions[0] != 0) {
        gReportPreprocessMessage(&context, element, 58, element->GetText());
        return false;
    }
    const TARGET_LANGUAGE_DESC* target = context.request.target_language;
    // When the target language has a literal table, its first two literal names are passed to the
    // initialiser parser; otherwise both are null.
    const bool words = target && target->literals;
    CMemBuffer normalised;
    ARRAY_INIT_INFO info;
    int result = gParseArrayInitializer(element->GetRemarkText(), normalised, &info,
                                        words ? target->literals[0].name : nullptr,
                                        words ? target->literals[1].name : nullptr);
    if (result != kParseOk) {
        gReportPreprocessMessage(&context, element, 184, gGetParseResultText(result));
        return false;
    }
    // The initialiser's nesting depth must equal the declared dimension count, e.g. a two-level
    // initialiser for a one-dimension type fails.
    if (info.dimension_count != type.dimension_count) {
        gReportPreprocessMessage(&context, element, 60, info.dimension_count, type.dimension_count);
        return false;
    }
    const int32_t value_type = gBasicTypeOfLiteralClass(info.element_class);
    // The element types must match exactly, except that any number literal is allowed for any
    // number type.
    if (value_type != type.basic_type && !(IsNumericType(value_type) && IsNumericType(type.basic_type))) {
        gReportPreprocessMessage(&context, element, 59, gBasicTypeName(value_type), gBasicTypeName(type.basic_type));
        return false;
    }
    if (IsNumericType(type.basic_type) && !EveryFloatInRange(normalised.GetText())) {
        gReportPreprocessMessage(&context, element, 57, element->GetText());
        return false;
    }
    // Double literals in an array of a type from kBuiltinByte to kBuiltinLong draw a warning only;
    // the value is kept.
    if (value_type == kBuiltinDouble && type.basic_type >= kBuiltinByte && type.basic_type <= kBuiltinLong)
        gReportPreprocessMessage(&context, element, 177, gBasicTypeName(value_type), gBasicTypeName(type.basic_type));
    // The initialiser's sizes become the type's dimensions, at most kMaxArrayDimensions of them;
    // RecordType later copies them into the record.
    for (int32_t i = 0; i < type.dimension_count && i < kMaxArrayDimensions; ++i) type.dimensions[i] = info.sizes[i];
    element->SetValueText(normalised.GetText());
    return true;
}

// A value of a class type: only constant classes take one.
bool CheckClassValue(CCompilePreprocessor& context, CPrgElement* element, DeclaredType& declared) {
    if (declared.type.dimension_count > 0) {
        gReportPreprocessMessage(&context, element, 56, element->GetText());
        return false;
    }
    CPrgElement* class_element = declared.FindClass(context, element);
    if (!class_element) return false;
    const CPrgElementCompilingData* class_data = class_element->GetCompilingData();
    // A class without a record counts as -1; any negative value means it is no constant class, so
    // it takes no initial value.
    const int32_t literal_type = class_data ? class_data->const_class_value : -1;
    if (literal_type < 0) {
        gReportPreprocessMessage(&context, element, 56, element->GetText());
        return false;
    }
    // Only a short-typed constant class whose choice text has at least two characters stores a
    // choice index; any other constant class checks the value as a scalar of its literal type.
    if (literal_type != kBuiltinShort) return CheckScalarValue(context, element, literal_type);
    const char16_t* choices = u"";
    if (class_element->GetValueDetailType(&choices) != 0 || gTextLen(choices) < 2)
        return CheckScalarValue(context, element, literal_type);
    // A value not among the choices is refused; a found one is replaced by the decimal text of its
    // index.
    const int32_t index = gFindChoiceIndex(element->GetRemarkText(), choices);
    if (index < 0) {
        gReportPreprocessMessage(&context, element, 98, element->GetText(), element->GetRemarkText());
        return false;
    }
    CMemBuffer text;
    text.AppendInt(index);
    element->SetValueText(text.GetText());
    return true;
}

// Step 3: the initial value of a constant or a variable that is no parameter.
void CheckInitialValue(CCompilePreprocessor& context, CPrgElement* element, DeclaredType& declared) {
    // A missing value is reported only for constants; variables may lack one.
    if (!element->GetRemarkText()[0]) {
        if (element->GetType() == PRG_CONSTANT) gReportPreprocessMessage(&context, element, 55, element->GetText());
        return;
    }
    bool kept;
    if (declared.type.IsClassType()) kept = CheckClassValue(context, element, declared);
    else if (declared.type.dimension_count > 0) kept = CheckArrayValue(context, element, declared.type);
    else kept = CheckScalarValue(context, element, declared.type.basic_type);
    // A rejected value is removed, its report having been made by the check that refused it.
    if (!kept) element->SetValueText(nullptr);
}

void RecordType(CCompilePreprocessor& context, CPrgElement* element, DeclaredType& declared,
                CPrgElementCompilingData& data) {
    // Dimension slots from kMaxArrayDimensions up to kPrgMaxResolvedDimensions are recorded as 0.
    data.basic_type = declared.type.basic_type;
    data.class_type = nullptr;
    data.dimension_count = declared.type.dimension_count;
    for (int i = 0; i < kPrgMaxResolvedDimensions; ++i)
        data.dimensions[i] = i < kMaxArrayDimensions ? declared.type.dimensions[i] : 0;
    if (declared.type.IsClassType()) {
        data.class_type = declared.FindClass(context, element);
        // An unresolved class type is recorded as int with a null class_type, the same fallback
        // ReadDeclaredType uses for a missing type.
        if (!data.class_type) data.basic_type = kBuiltinInt;
    }
}

// A non-int or array return type and a static declaration are each reported; either one turns the
// method into an ordinary one (PRG_SUBKIND_NONE), and the method itself stays.
void CheckEventMethod(CCompilePreprocessor& context, CPrgElement* method, const CPrgElementCompilingData& data) {
    bool ordinary = false;
    if (data.basic_type != kBuiltinInt || data.dimension_count > 0) {
        gReportPreprocessMessage(&context, method, 138, method->GetText());
        ordinary = true;
    }
    if (method->GetDeclFlags() & PRG_DECL_STATIC) {
        gReportPreprocessMessage(&context, method, 139, method->GetText());
        ordinary = true;
    }
    if (ordinary) method->SetSubkind(PRG_SUBKIND_NONE);
}

}  // namespace

int gCheckMemberTypes(void* context_pointer, CPrgElement* element, CPrgElementCompilingData* data, intptr_t,
                      intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    const int32_t type = element->GetType();
    // Only types from PRG_CLASS to PRG_METHOD are handled; an element of that range without a
    // record gets a new one here.
    if (type < PRG_CLASS || type > PRG_METHOD) return PRG_WALK_CONTINUE;
    if (!data) {
        data = new CPrgElementCompilingData;
        element->SetCompilingData(data);
    }
    if (type == PRG_CLASS) {
        // A class has only its base class name checked, and only when its remark text holds one.
        if (element->GetRemarkText()[0]) gCheckBaseClassName(context, element, *data);
        return PRG_WALK_CONTINUE;
    }

    const int32_t role = element->GetRole();
    DeclaredType declared;
    ReadDeclaredType(context, element, declared);

    // A reference variable may not have an initial value: it is reported and removed before the
    // value step.
    if (type == PRG_VARIABLE && (element->GetDeclFlags() & PRG_DECL_REFERENCE) && element->GetRemarkText()[0]) {
        gReportPreprocessMessage(&context, element, 78, element->GetText());
        element->SetValueText(nullptr);
    }
    // Only a known type and a role from PRG_ROLE_MEMBER_CONSTANT to PRG_ROLE_LOCAL_VARIABLE lead
    // to a value check.
    if (declared.valid && role >= PRG_ROLE_MEMBER_CONSTANT && role <= PRG_ROLE_LOCAL_VARIABLE)
        CheckInitialValue(context, element, declared);

    // Parameters and method return types may not fix sizes: after one report every dimension is
    // set to 0.
    if ((role == PRG_ROLE_PARAMETER || type == PRG_METHOD) && declared.type.dimension_count > 0 &&
        declared.type.dimensions[0] != 0) {
        gReportPreprocessMessage(&context, element, 73);
        for (int32_t& size : declared.type.dimensions) size = 0;
    }
    // For a variable that is no parameter, an array with an open first size becomes a reference; a
    // scalar reference is kept only for class and text types, and otherwise the flag is dropped.
    if (type == PRG_VARIABLE && role != PRG_ROLE_PARAMETER) {
        const int32_t flags = element->GetDeclFlags();
        if (declared.type.dimension_count > 0) {
            if (declared.type.dimensions[0] == 0 && !(flags & PRG_DECL_REFERENCE)) {
                gReportPreprocessMessage(&context, element, 10);
                element->SetDeclFlags(flags | PRG_DECL_REFERENCE);
            }
        } else if (declared.valid && (flags & PRG_DECL_REFERENCE) && !declared.type.IsClassType() &&
                   declared.type.basic_type != kBuiltinText) {
            gReportPreprocessMessage(&context, element, 144, gBasicTypeName(kBuiltinText));
            element->SetDeclFlags(flags & ~PRG_DECL_REFERENCE);
        }
    }

    // A method whose type is not valid leaves its record's type fields as they were; constants and
    // variables always record a type, int when none was usable.
    if (type != PRG_METHOD || declared.valid) RecordType(context, element, declared, *data);
    // Checked after RecordType, because the rules read the recorded return type.
    if (type == PRG_METHOD && (element->GetSubkind() == 1 || element->GetSubkind() == 2))
        CheckEventMethod(context, element, *data);
    return PRG_WALK_CONTINUE;
}
