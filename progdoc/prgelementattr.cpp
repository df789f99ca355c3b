// Attribute values that the document model reads as words of the language.
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Looks up the built-in attribute at `index` by its name and stored hash; a null element yields
// null, so callers may pass a missing fallback.
const PRG_ELEMENT_ATTR* FindBuiltin(const CPrgElement* element, int32_t index) {
    if (!element) return nullptr;
    const BUILTIN_NAME& name = gGetBuiltinAttributeNames()[index];
    return element->FindAttribute(name.name, name.hash);
}

}  // namespace

bool CPrgElement::GetBoolAttribute(const char16_t* name) const {
    const PRG_ELEMENT_ATTR* attribute = FindAttribute(name);
    // True only when the attribute exists and its value parses to 1; a missing or unparsable
    // attribute reads as false.
    return attribute && gParseBoolLiteral(attribute->GetValue()) == 1;
}

bool CPrgElement::IsPropertyVariable() const {
    return GetRole() == PRG_ROLE_MEMBER_VARIABLE &&
           GetBoolAttribute(gGetBuiltinAttributeNames()[kAttrPropertyVariable].name);
}

void CPrgElement::GetConstantClassKind(int32_t* value_type, int32_t* literal_type) const {
    // Both outputs stay -1 for a non-class, a missing attribute or a negative parsed kind; either
    // output pointer may be null.
    int32_t value = -1, literal = -1;
    const PRG_ELEMENT_ATTR* attribute = type_ == PRG_CLASS ? FindBuiltin(this, kAttrConstantClass) : nullptr;
    if (attribute) {
        CMemBuffer text;
        int32_t kind = gParseConstClassType(gUnquoteTextLiteral(attribute->GetValue(), text));
        if (kind == kConstClassTextToId) {
            // Text names that stand for integer ids.
            value = kBuiltinInt;
            literal = kBuiltinText;
        } else if (kind >= 0) {
            value = literal = kind;
        }
    }
    if (value_type) *value_type = value;
    if (literal_type) *literal_type = literal;
}

int32_t CPrgElement::GetValueDetailType(const char16_t** choice_list, const CPrgElement* fallback) const {
    // Each attribute is taken from this element first, then from `fallback`, independently, so the
    // detail type and choice list may come from different elements.
    const PRG_ELEMENT_ATTR* detail = FindBuiltin(this, kAttrValueDetailType);
    if (!detail) detail = FindBuiltin(fallback, kAttrValueDetailType);
    if (choice_list) {
        const PRG_ELEMENT_ATTR* choices = FindBuiltin(this, kAttrChoiceList);
        if (!choices) choices = FindBuiltin(fallback, kAttrChoiceList);
        *choice_list = choices ? choices->GetValue() : u"";
    }
    // Without a detail attribute the type is 0, while the choice list still gets filled.
    if (!detail) return 0;
    CMemBuffer text;
    return gParseValueDetailType(gUnquoteTextLiteral(detail->GetValue(), text));
}
