// The parts of the vocabulary that look at program elements.
#include "foundation/object.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

// Matches elements against the built-in vocabulary. GetBuiltinKeyword finds the keyword-table row
// whose hash and text both equal the element's text. gAttributeAppliesToElement decides whether an
// attribute descriptor fits an element: first by its validator, then by element type, then, when
// the descriptor names a class, by the output name of the element or of a class in its resolved
// base chain.
const BUILTIN_KEYWORD* CPrgElement::GetBuiltinKeyword() const {
    uint32_t hash = GetTextHash();
    // A zero hash ends the search with null without scanning the table.
    if (hash == 0) return nullptr;
    const BUILTIN_KEYWORD* rows = gGetBuiltinKeywords();
    const char16_t* text = GetText();
    for (int32_t id = 0; id < kBuiltinKeywordCount; ++id) {
        // The hash only filters rows; the text comparison below decides, so two names sharing a
        // hash are told apart.
        if (rows[id].name_hash != hash) continue;
        const char16_t* a = rows[id].name;
        const char16_t* b = text;
        while (*a && *a == *b) ++a, ++b;
        // Both texts ended at the same unit, so the whole text matched, not just a prefix.
        if (*a == *b) return &rows[id];
    }
    return nullptr;
}

namespace {

bool OutputNameIs(const CPrgElement& element, const BUILTIN_NAME& wanted) {
    const BUILTIN_NAME& attr = gGetFixedNames().output_name_attr;
    const PRG_ELEMENT_ATTR* found = element.FindAttribute(attr.name, attr.hash);
    if (!found) return false;
    CMemBuffer value;
    const char16_t* text = gUnquoteTextLiteral(found->GetValue(), value);
    // A leading '@' in the unquoted value is ignored, so "@X" matches the name X.
    if (*text == u'@') ++text;
    const char16_t* w = wanted.name;
    while (*w && *w == *text) ++w, ++text;
    return *w == 0 && *text == 0;
}

}  // namespace

bool gAttributeAppliesToElement(const ATTR_DESCRIPTOR& descriptor, const CPrgElement& element,
                                const BUILTIN_NAME* class_names, int64_t class_name_count) {
    const int32_t type = element.GetType();
    if (descriptor.validator &&
        !descriptor.validator(type, element.GetSubkind(), element.GetRole(), descriptor.user_data))
        return false;
    if (descriptor.element_type != -1 && descriptor.element_type != type) return false;
    // A negative list index means there is no class condition, so the validator and type checks
    // alone decide.
    if (descriptor.name_list_index < 0) return true;
    // A missing name list, or an index past its end, fails the check instead of reading outside
    // the list.
    if (!class_names || descriptor.name_list_index >= class_name_count) return false;
    const BUILTIN_NAME& wanted = class_names[descriptor.name_list_index];
    // The base chain as the pre-processor resolved it; a bounded walk, so
    // that a cycle in a broken program ends.
    const CPrgElement* current = &element;
    for (int steps = 0; current && steps < 4096; ++steps) {
        if (OutputNameIs(*current, wanted)) return true;
        // Only a class with a compiling record continues to its resolved base; any other element
        // ends the walk.
        if (current->GetType() != PRG_CLASS || !current->GetCompilingData()) break;
        current = current->GetCompilingData()->base_class;
    }
    return false;
}
