// The language's own attribute descriptors, the descriptor look-up, the
// conventional names and the constants an attribute value may name.
#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/methodchecks.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Validator for descriptors that apply to classes, methods and member variables.
bool ClassMemberVariableOrMethod(int32_t element_type, int32_t, int32_t role, intptr_t) {
    return element_type == PRG_CLASS || element_type == PRG_METHOD || role == PRG_ROLE_MEMBER_VARIABLE;
}

}  // namespace

const ATTR_DESCRIPTOR* gGetBuiltinAttributeDescriptors() {
    struct Row {
        uint32_t id;
        int32_t value_kind;
        const char16_t* choices;
        AttrValidator validator;
        int32_t element_type;
        bool may_name_constant;
    };
    // Rows in the same order as gGetBuiltinAttributeNames, which supplies each descriptor's name
    // by index.
    static const Row rows[kBuiltinAttributeCount] = {
        {0x80000001u, kLiteralBool, u"", nullptr, PRG_VARIABLE, false},
        {0x80000002u, kLiteralInteger, u"\n颜色\n文件名\n字体\n定宽字体", ClassMemberVariableOrMethod, -1, false},
        {0x80000003u, kLiteralText, u"", ClassMemberVariableOrMethod, -1, false},
        {0x80000004u, kLiteralText, u"", ClassMemberVariableOrMethod, -1, false},
        {0x80000005u, kLiteralBool, u"", nullptr, PRG_CLASS, true},
        {0x80000006u, kLiteralInteger, u"字节\n短整数\n字符\n整数\n长整数\n小数\n逻辑型\n文本型\n文本到ID", nullptr, PRG_CLASS,
         false},
        {0x80000007u, kLiteralText, u"", nullptr, -1, false},
        {0x80000008u, kLiteralBool, u"", nullptr, PRG_METHOD, true},
        {0xC0000001u, kLiteralText, u"", nullptr, PRG_CLASS, false},
        {0x80000009u, kLiteralBool, u"", nullptr, PRG_CLASS, true},
        {0x8000000Au, kLiteralBool, u"", nullptr, PRG_METHOD, true},
        {0x8000000Bu, kLiteralText, u"", nullptr, PRG_CLASS, false},
    };
    // Built once on first call; the extra zeroed entry has id 0 and ends the search in
    // gFindAttributeDescriptor.
    static const ATTR_DESCRIPTOR* table = [] {
        static ATTR_DESCRIPTOR descriptors[kBuiltinAttributeCount + 1] = {};
        for (int i = 0; i < kBuiltinAttributeCount; ++i) {
            ATTR_DESCRIPTOR& d = descriptors[i];
            d.id = rows[i].id;
            d.name = gGetBuiltinAttributeNames()[i];
            d.flags = rows[i].may_name_constant ? kAttrDescMayNameConstant : 0;
            d.description = u"";
            d.value_kind = rows[i].value_kind;
            d.class_type_name = u"";
            d.choice_list = rows[i].choices;
            d.file_filter = u"";
            d.validator = rows[i].validator;
            d.element_type = rows[i].element_type;
            d.name_list_index = -1;
        }
        return descriptors;
    }();
    return table;
}

const ATTR_DESCRIPTOR* gFindAttributeDescriptor(const ATTR_DESCRIPTOR* table, const char16_t* name, uint32_t hash,
                                                bool project_table) {
    // Only '@' names with exactly one of a literal kind or a class type name are considered; the
    // project table also requires a '.' in the descriptor name.
    for (const ATTR_DESCRIPTOR* d = table; d && d->id != 0; ++d) {
        const char16_t* own = d->name.name;
        if (!own || own[0] != u'@') continue;
        const bool literal = d->value_kind != 0;
        const bool class_typed = d->class_type_name && d->class_type_name[0];
        if (literal == class_typed) continue;
        if (project_table) {
            bool dotted = false;
            for (const char16_t* p = own; *p; ++p) dotted = dotted || *p == u'.';
            if (!dotted) continue;
        }
        if (gMatchBuiltinAttributeName(*d, name, hash)) return d;
    }
    return nullptr;
}

const char16_t* gFindConventionalName(const CCompilePreprocessor& context, const char16_t* name) {
    // A null or empty name finds nothing without searching the name lists.
    if (!name || !name[0]) return nullptr;
    return gFindNameInNameLists(name, gPrgTextHash(name), context.request.builtin_classes,
                                context.request.builtin_class_count);
}

CPrgElement* gResolveConstantReference(CCompilePreprocessor& context, CPrgElement* element, const char16_t* name) {
    CPrgElement* class_element = element->FindEnclosingClass();
    // Outside a class no constant is resolved and the function returns nullptr.
    if (!class_element || !gIsDottedName(name)) return nullptr;
    std::u16string text = name;
    const size_t dot = text.rfind(u'.');
    // With a dot, the part before the last dot is resolved as a class and the rest looked up as
    // its constant or variable.
    if (dot != std::u16string::npos) {
        CPrgElement* named = gResolveClassTypeName(context, element, text.substr(0, dot).c_str(), element);
        if (!named) return nullptr;
        return gFindClassMember(named, text.c_str() + dot + 1, PRG_CONSTANT, PRG_VARIABLE, named != class_element, false);
    }
    // A name without a dot inside a method body is looked up first among local declarations, then
    // in the enclosing class.
    if (element->GetType() != PRG_CLASS && element->GetParentElement() &&
        element->GetParentElement()->GetType() != PRG_CLASS) {
        if (CPrgElement* local = gFindLocalDeclaration(element, name)) return local;
    }
    return gFindClassMember(class_element, name, PRG_CONSTANT, PRG_VARIABLE, false, false);
}
