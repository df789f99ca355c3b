// A stand-in for the statement checks of the pre-processor in generator
// tests: it gives every node of the statement trees of a program the
// compiling data the generator reads (statement kind, resolved names and
// methods, types of leaves and operators, constants, folded negative
// literals), without any checking.
#pragma once

#include "progbuilder.h"
#include "progdoc/literals.h"
#include "progdoc/vocabulary.h"

namespace treeresolve {

// Creates the compiling data on first access, so a caller can read or copy the type of any node,
// even one nothing has resolved yet, and gets freshly constructed data.
inline CPrgElementCompilingData& Data(CPrgElement* e) {
    if (!e->GetCompilingData()) e->SetCompilingData(new CPrgElementCompilingData);
    return *e->GetCompilingData();
}

// Copies only the type: basic type, class type and dimensions. Flags, the resolved variable and
// the referenced element of `to` are left as they were.
inline void CopyType(CPrgElementCompilingData& to, const CPrgElementCompilingData& from) {
    to.basic_type = from.basic_type;
    to.class_type = from.class_type;
    to.dimension_count = from.dimension_count;
    for (int i = 0; i < kPrgMaxResolvedDimensions; ++i) to.dimensions[i] = from.dimensions[i];
}

// Returns the first element of the group, in group order, whose kind is either of the two given
// and whose text matches. Pass the same kind twice to look for one kind. A null group finds
// nothing.
inline CPrgElement* FindIn(const CPrgElementGroup* group, const char16_t* name, int32_t kind1, int32_t kind2) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if ((e->GetType() == kind1 || e->GetType() == kind2) && gTextCmp(e->GetText(), name) == 0) return e;
    }
    return nullptr;
}

inline CPrgElement* FindMember(const CPrgElement* cls, const char16_t* name, int32_t kind1, int32_t kind2) {
    // Climbs from the class through its base classes, at most 64 levels. A class whose compiling
    // data gives no base class ends the search.
    for (int guard = 0; cls && guard < 64; ++guard) {
        if (CPrgElement* e = FindIn(cls->GetChildGroup(1), name, kind1, kind2)) return e;
        cls = cls->GetCompilingData() ? cls->GetCompilingData()->base_class : nullptr;
    }
    return nullptr;
}

// Locals of the enclosing blocks (any position), then parameters.
inline CPrgElement* FindLocal(const CPrgElement* node, const char16_t* name) {
    for (const CPrgElement* e = node; e; e = e->GetParentElement()) {
        if (e->GetType() == PRG_CLASS) break;
        // Operand nodes sit in group 0 of their parent and hold no lines, so the search skips them
        // and moves up. Group 1 of each enclosing line holds its block, so a local declared
        // anywhere in that block is found, even below its use.
        if (e->GetParentGroupIndex() == 0 && e->GetType() == PRG_STATEMENT) continue;
        if (CPrgElement* found = FindIn(e->GetChildGroup(1), name, PRG_VARIABLE, PRG_CONSTANT)) return found;
        if (e->GetType() == PRG_METHOD)
            if (CPrgElement* found = FindIn(e->GetChildGroup(0), name, PRG_VARIABLE, PRG_CONSTANT)) return found;
    }
    return nullptr;
}

// Searches the documents' root groups in order, so a class in an earlier document wins over one of
// the same name in a later document.
inline CPrgElement* FindClass(const CPrgDocList& documents, const char16_t* name) {
    for (int64_t d = 0; d < documents.GetCount(); ++d)
        if (CPrgElement* c = FindIn(&documents.GetAt(d)->doc->GetRootGroup(), name, PRG_CLASS, PRG_CLASS)) return c;
    return nullptr;
}

// object_class is set only for an operand after the first of a member access. Its names are then
// looked up as members of that class instead of as locals.
inline void Resolve(const CPrgDocList& documents, CPrgElement* node, CPrgElement* object_class) {
    CPrgElementCompilingData& data = Data(node);
    const char16_t* text = node->GetText();
    const BUILTIN_KEYWORD* keyword = gLookupBuiltinKeyword(text, -1, 0, kBuiltinKeywordCount - 1);
    data.statement_kind = keyword ? keyword->id : -1;
    CPrgElement* own = node->FindEnclosingClass();
    // A leaf is tried as a keyword, then a literal, then a variable, then a member of its own
    // class, then a class name. A local therefore hides a field, and a field hides a class of the
    // same name.
    if (node->GetSubkind() == PRG_SUBKIND_RAW) {
        if (keyword && keyword->id <= kBuiltinLastBasicType) {
            data.flags |= PRG_CDATA_NAMES_TYPE;
            data.basic_type = keyword->id;
        } else if (keyword && keyword->id == kBuiltinThis) {
            data.class_type = own;
        } else if (keyword && (keyword->id == kBuiltinTrue || keyword->id == kBuiltinFalse)) {
            data.flags |= PRG_CDATA_CONSTANT;
            data.basic_type = kBuiltinBool;
        } else if (keyword) {
        } else if (int32_t literal = gClassifyLiteral(text, false)) {
            data.flags |= PRG_CDATA_CONSTANT;
            int32_t i32;
            // An integer literal that gParseIntLiteral does not accept as an int is typed long.
            data.basic_type = literal == kLiteralInteger   ? (gParseIntLiteral(text, &i32) ? kBuiltinInt : kBuiltinLong)
                              : literal == kLiteralFloat ? kBuiltinDouble
                              : literal == kLiteralBool  ? kBuiltinBool
                                                         : kBuiltinText;
        } else if (CPrgElement* found = object_class ? FindMember(object_class, text, PRG_VARIABLE, PRG_CONSTANT)
                                                     : FindLocal(node, text)) {
            data.assigned_variable = found;
            CopyType(data, Data(found));
        } else if (CPrgElement* member = FindMember(own, text, PRG_VARIABLE, PRG_CONSTANT)) {
            data.assigned_variable = member;
            CopyType(data, Data(member));
        } else if (CPrgElement* cls = FindClass(documents, text)) {
            data.flags |= PRG_CDATA_NAMES_TYPE;
            data.class_type = cls;
        } else {
            ADD_FAILURE() << "unresolved name " << gUtf16ToUtf8(text);
        }
        return;
    }
    const int64_t count = node->GetChildCount(0);
    auto operand = [&](int64_t i) { return node->GetChildGroup(0)->GetElementAt(i); };
    CPrgElement* context_class = nullptr;
    // Operands are resolved left to right. For a member access, each one after the first is
    // resolved in the class type of the one before. In a.b.c, b is looked up in a's class and c in
    // b's class.
    for (int64_t i = 0; i < count; ++i) {
        bool member_access = keyword && keyword->id == kBuiltinMember;
        Resolve(documents, operand(i), member_access && i > 0 ? context_class : nullptr);
        context_class = Data(operand(i)).class_type;
    }
    if (!keyword) {
        // A name that is not a keyword and has operands is a method call. It is looked up in the
        // object's class, or else in the node's own class and its bases, and it takes the method's
        // type.
        CPrgElement* method = FindMember(object_class ? object_class : own, text, PRG_METHOD, PRG_METHOD);
        if (!method) ADD_FAILURE() << "unresolved method " << gUtf16ToUtf8(text);
        data.referenced_element = method;
        if (method) CopyType(data, Data(method));
        return;
    }
    const int32_t id = keyword->id;
    if (id == kBuiltinNegate && count == 1 && operand(0)->GetSubkind() == PRG_SUBKIND_RAW &&
        (Data(operand(0)).flags & PRG_CDATA_CONSTANT)) {
        // a negative literal, as the folding leaves it
        std::u16string literal = operand(0)->GetText();
        if (!literal.empty() && literal[0] == u'-') literal.erase(0, 1);
        else literal.insert(0, u"-");
        // The operand's type is read before SetChildGroup drops the operand. The sign of the text
        // is toggled: operand "5" becomes "-5", and "-5" becomes "5". Reset also clears the
        // statement kind.
        int32_t type = Data(operand(0)).basic_type;
        node->SetChildGroup(0, nullptr);
        node->SetText(literal.c_str());
        node->SetSubkind(PRG_SUBKIND_RAW);
        data.Reset();
        data.flags |= PRG_CDATA_CONSTANT;
        data.basic_type = type;
        return;
    }
    // A keyword node with no operands keeps only its statement kind.
    if (count == 0) return;
    if (id == kBuiltinMember) {
        CopyType(data, Data(operand(count - 1)));
    } else if (id == kBuiltinArrayMember) {
        // An element of an array has the array's type with no dimensions.
        CopyType(data, Data(operand(0)));
        data.dimension_count = 0;
    } else if (id == kBuiltinCast) {
        CopyType(data, Data(operand(0)));
    } else if (id >= 22 && id <= 30) {
        data.basic_type = kBuiltinBool;
    } else if (id >= kBuiltinMultiply && id <= kBuiltinSubtract) {
        int32_t type = -1;
        // The result takes the highest basic_type id among the operands.
        for (int64_t i = 0; i < count; ++i) type = std::max(type, Data(operand(i)).basic_type);
        data.basic_type = type;
    } else if (id <= kBuiltinLastOperator || (id >= 39 && id <= 45)) {
        CopyType(data, Data(operand(0)));
    }
}

// Resolves every statement line of the documents.
inline void ResolveAll(const CPrgDocList& documents) {
    struct Walk {
        const CPrgDocList& documents;
        void Group(CPrgElementGroup* group) {
            for (int64_t i = 0; group && i < group->GetCount(); ++i) {
                CPrgElement* e = group->GetElementAt(i);
                // Raw text lines and lines with empty text are not resolved. Every element's group
                // 1 is still walked, which reaches class members and method bodies.
                if (e->GetType() == PRG_STATEMENT && !e->IsRawTextLine() && e->GetText()[0])
                    Resolve(documents, e, nullptr);
                Group(e->GetChildGroup(1));
            }
        }
    } walk{documents};
    for (int64_t d = 0; d < documents.GetCount(); ++d) walk.Group(&documents.GetAt(d)->doc->GetRootGroup());
}

}  // namespace treeresolve
