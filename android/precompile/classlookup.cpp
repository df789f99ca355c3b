// Class look-ups and small helpers shared by the declaration, attribute and
// statement checks.
#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

// Reports 61 on the new element and 62 on the earlier one. A null element is reported with empty
// text.
void gReportDuplicateName(CCompilePreprocessor& context, CPrgElement* element, CPrgElement* earlier) {
    gReportPreprocessMessage(&context, element, 61, element ? element->GetText() : u"");
    gReportPreprocessMessage(&context, earlier, 62, earlier ? earlier->GetText() : u"");
}

CPrgElement* gFindClassForType(CCompilePreprocessor& context, const CPrgElement* where, const DATA_TYPE_REF& type,
                               CPrgElement* report_on) {
    CMemBuffer matches(16 * 8);
    // Without documents the match list stays empty, which leads to message 111.
    if (context.documents) gFindClassByDataType(*context.documents, where, type, &matches);
    if (matches.GetItemCount() == 1) return static_cast<CPrgElement*>(matches.GetPointerAt(0));
    CMemBuffer name = gFormatQualifiedName(type);
    if (matches.GetItemCount() == 0) {
        gReportPreprocessMessage(&context, report_on, 111, name.GetText());
        return nullptr;
    }
    // Several matches give message 66, then one message 68 per candidate, numbered from 1. The
    // result is null.
    gReportPreprocessMessage(&context, report_on, 66, name.GetText());
    for (int64_t i = 0; i < matches.GetItemCount(); ++i) {
        auto* match = static_cast<CPrgElement*>(matches.GetPointerAt(i));
        gReportPreprocessMessage(&context, match, 68, int32_t(i + 1), match->GetText());
    }
    return nullptr;
}

CPrgElement* gResolveClassTypeName(CCompilePreprocessor& context, const CPrgElement* where, const char16_t* type_text,
                                   CPrgElement* report_on) {
    bool support[8];
    DATA_TYPE_REF type;
    CPrgElement* found = nullptr;
    // A parse failure is reported using the parse result code itself as the message number. The
    // parsed type is freed on both paths.
    int result = gParseDataTypeName(type_text, type, gGetBasicTypeSupport(context, support), true);
    if (result != kParseOk) gReportPreprocessMessage(&context, report_on, result);
    else found = gFindClassForType(context, where, type, report_on);
    gFreeDataTypeName(type);
    return found;
}

// Items are separated by '\n', and both the items and the text are trimmed. With list "a\nb\nc",
// the text " b " gives 1. If no item matches, an integer literal is taken as a 0-based index below
// the item count, so "2" gives 2 and "3" gives -1.
int32_t gFindChoiceIndex(const char16_t* text, const char16_t* choice_list) {
    if (gIsEmptyText(text) || gIsEmptyText(choice_list)) return -1;
    CMemBuffer wanted;
    wanted.SetText(text);
    wanted.TrimLeft();
    wanted.TrimRight();
    int32_t count = 0;
    const char16_t* p = choice_list;
    for (;;) {
        const char16_t* end = p;
        while (*end && *end != u'\n') ++end;
        CMemBuffer item;
        item.SetTextN(p, end - p);
        item.TrimLeft();
        item.TrimRight();
        if (gTextCmp(item.GetText(), wanted.GetText()) == 0) return count;
        ++count;
        if (!*end) break;
        p = end + 1;
    }
    int32_t index = -1;
    // Literals starting with a quote are refused as indexes even when classified as integers.
    if (gClassifyLiteral(wanted.GetText(), false) == kLiteralInteger && wanted.GetText()[0] != u'\'' &&
        gParseIntLiteral(wanted.GetText(), &index) && index >= 0 && index < count)
        return index;
    return -1;
}

// buffer[i] is true when the target gives basic type i a non-empty name. With no target or no type
// table the result is null, and no buffer entry is written.
const bool* gGetBasicTypeSupport(const CCompilePreprocessor& context, bool (&buffer)[8]) {
    const TARGET_LANGUAGE_DESC* target = context.request.target_language;
    if (!target || !target->basic_types) return nullptr;
    for (int i = 0; i < 8; ++i) buffer[i] = target->basic_types[i].name && target->basic_types[i].name[0];
    return buffer;
}

int32_t gBasicTypeOfLiteralClass(int32_t literal_class) {
    switch (literal_class) {
    case kLiteralInteger:
        return kBuiltinInt;
    case kLiteralFloat:
        return kBuiltinDouble;
    case kLiteralBool:
        return kBuiltinBool;
    default:
        // Every literal class other than integer, float and bool maps to text.
        return kBuiltinText;
    }
}

const char16_t* gBasicTypeName(int32_t basic_type) {
    const BUILTIN_KEYWORD* keyword =
        basic_type >= 0 && basic_type <= kBuiltinLastBasicType ? gGetBuiltinKeyword(basic_type) : nullptr;
    // Out-of-range or unknown types give an empty string, never null.
    return keyword ? keyword->name : u"";
}
