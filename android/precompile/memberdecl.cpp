// Member declarations: well-formed names in allowed places, statements that
// parse, and the property members of classes. Every element that stays gets
// a fresh compiling data record here.
#include "android/precompile/compilecontext.h"
#include "android/precompile/datareserve.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "foundation/namecheck.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// A candidate is a property variable or a method of subkind 0; CheckPropertyMember then decides
// whether it keeps the property mark.
bool IsPropertyCandidate(const CPrgElement& element) {
    return element.IsPropertyVariable() || element.IsMethodOfSubkind0();
}

// Array dimensions of a declared type; 0 when it does not parse (the type
// check reports that).
int32_t DeclaredDimensions(const char16_t* type_text) {
    // The count is copied out before gFreeDataTypeName releases the parsed type; a type that fails
    // to parse counts as 0 dimensions, so it is never refused here as an array.
    DATA_TYPE_REF type;
    int32_t dimensions = gParseDataTypeName(type_text, type) == kParseOk ? type.dimension_count : 0;
    gFreeDataTypeName(type);
    return dimensions;
}

// The checks of a property member; true when it is one.
bool CheckPropertyMember(CCompilePreprocessor& context, CPrgElement* element) {
    // A static member is reported and loses only the property mark; the element itself stays and
    // still gets its record.
    if (element->GetDeclFlags() & PRG_DECL_STATIC) {
        gReportPreprocessMessage(&context, element, 86, element->GetText());
        return false;
    }
    if (element->GetType() == PRG_VARIABLE) {
        // An array-typed property variable is refused: any declared type with one or more
        // dimensions gives a count above 0.
        if (DeclaredDimensions(element->GetDataTypeText()) > 0) {
            gReportPreprocessMessage(&context, element, 85, element->GetText(), element->GetDataTypeText());
            return false;
        }
        // A property variable may not be a reference: the flag is dropped after the report, and
        // the variable remains a property.
        if (element->GetDeclFlags() & PRG_DECL_REFERENCE) {
            gReportPreprocessMessage(&context, element, 168);
            element->SetDeclFlags(element->GetDeclFlags() & ~PRG_DECL_REFERENCE);
        }
        return true;
    }
    // A property-setter method: no return type, exactly one parameter.
    if (!element->IsTypeTextEmpty() || element->GetChildCount(0) != 1) {
        gReportPreprocessMessage(&context, element, 84, element->GetText());
        return false;
    }
    // Group 0 holds exactly one element here, so index 0 is the single parameter; the report goes
    // to the parameter but names the method.
    CPrgElement* parameter = element->GetChildGroup(0)->GetElementAt(0);
    if (DeclaredDimensions(parameter->GetDataTypeText()) > 0) {
        gReportPreprocessMessage(&context, parameter, 85, element->GetText(), parameter->GetDataTypeText());
        return false;
    }
    return true;
}

// The name rules of declarations; false when the element goes.
bool CheckDeclarationName(CCompilePreprocessor& context, CPrgElement* element, const BUILTIN_KEYWORD* keyword) {
    const int32_t type = element->GetType();
    const int32_t subkind = element->GetSubkind();
    // Methods of subkind 0 or 1 and property variables must be public: a missing flag is reported
    // and then set, so the element goes on instead of being dropped.
    if (((type == PRG_METHOD && (subkind == 0 || subkind == 1)) || element->IsPropertyVariable()) &&
        !(element->GetDeclFlags() & PRG_DECL_PUBLIC)) {
        gReportPreprocessMessage(&context, element, 8);
        element->SetDeclFlags(element->GetDeclFlags() | PRG_DECL_PUBLIC);
    }
    // This runs after the public fix-up, so a keyword-named method can draw both reports before it
    // is dropped.
    if (keyword) {
        gReportPreprocessMessage(&context, element, 53, element->GetText());
        return false;
    }
    if (type == PRG_PACKAGE) {
        if (!gIsFullDottedName(element->GetText())) {
            gReportPreprocessMessage(&context, element, 51, element->GetText());
            element->SetText(kDefaultPackageName);
        }
        // A package keeps its element whatever its name: the document's
        // classes live in it.
        return true;
    }
    // The package branch above returns early, so only non-package declarations reach the name and
    // prefix tests.
    if (!gIsValidName(element->GetText())) {
        gReportPreprocessMessage(&context, element, 50, element->GetText());
        return false;
    }
    if (gHasReservedNamePrefix(element->GetText())) {
        gReportPreprocessMessage(&context, element, 52, element->GetText());
        return false;
    }
    return true;
}

}  // namespace

// Walk callback: a PRG_WALK_SKIP return leaves the element without a new record, while
// PRG_WALK_CONTINUE always attaches a fresh one; the incoming data argument is not read.
int gCheckMemberDeclarations(void* context_pointer, CPrgElement* element, CPrgElementCompilingData*, intptr_t,
                             intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    element->TrimTexts();
    const int32_t type = element->GetType();
    if (element->IsDeclarationNameEmpty()) return PRG_WALK_SKIP;
    // Of the comments, only raw text lines go on and get a record.
    if (type == PRG_COMMENT && !element->IsRawTextLine()) return PRG_WALK_SKIP;

    // A misplaced statement is emptied but kept, so it still gets a record; any other misplaced
    // element is skipped.
    if (!element->IsPlacementValid()) {
        gReportPreprocessMessage(&context, element, 49);
        if (type != PRG_STATEMENT) return PRG_WALK_SKIP;
        element->ClearContent();
    }
    // On a failed reparse the parser's result code itself is the message reported, and the
    // statement is emptied rather than removed.
    if (element->NeedsReparse()) {
        CMemBuffer line = element->GetStatementLineText();
        int result = element->ParseStatementText(line.GetText());
        if (result != kParseOk) {
            gReportPreprocessMessage(&context, element, result);
            element->ClearContent();
        }
    }

    const BUILTIN_KEYWORD* keyword =
        gLookupBuiltinKeyword(element->GetText(), element->GetTextLength(), 0, kBuiltinKeywordCount - 1);
    if (type >= PRG_PACKAGE && type <= PRG_METHOD && !CheckDeclarationName(context, element, keyword))
        return PRG_WALK_SKIP;
    if (type == PRG_STATEMENT && keyword) {
        // Keywords from kBuiltinFirstOperator to kBuiltinClassOutputName may not head a raw
        // statement, and other keywords may head only raw ones; e.g. an operator keyword on a
        // PRG_SUBKIND_RAW statement makes both flags true, so its content is cleared.
        const bool operator_or_command = keyword->id >= kBuiltinFirstOperator && keyword->id <= kBuiltinClassOutputName;
        const bool leaf = element->GetSubkind() == PRG_SUBKIND_RAW;
        if (operator_or_command == leaf) {
            gReportPreprocessMessage(&context, element, 50, element->GetText());
            element->ClearContent();
        }
    }

    // The && keeps CheckPropertyMember, and its reports, to candidates only.
    const bool property = IsPropertyCandidate(*element) && CheckPropertyMember(context, element);
    // A record comes from the reserve when there is one, else from the heap; the property bit is
    // only ever added here.
    CPrgElementCompilingData* data =
        context.compiling_data_reserve ? context.compiling_data_reserve->Take() : new CPrgElementCompilingData;
    if (property) data->flags |= PRG_CDATA_PROPERTY_MEMBER;
    element->SetCompilingData(data);
    return PRG_WALK_CONTINUE;
}
