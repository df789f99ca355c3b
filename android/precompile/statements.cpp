// Statement trees: the statement-line pass, and the check of one node that
// hands operators and commands on and itself types leaves (keywords,
// literals, names) and method calls.
#include <cmath>

#include "android/precompile/stmtinternal.h"
#include "foundation/namecheck.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/stmtparser.h"

using namespace stmt;

namespace {

// Marks a statement line that was checked in this run: a loop line that
// got a loop variable inserted in front of it comes round once more.
constexpr uint32_t kLineChecked = 0x1;

// True when the node has no enclosing method or sits in a static one; the same test refuses this
// and super and limits unqualified method lookups to static members.
bool IsOutsideInstanceMethod(const CPrgElement* node) {
    const CPrgElement* method = node->FindEnclosingMethod();
    return !method || (method->GetDeclFlags() & PRG_DECL_STATIC);
}

// A constant with a basic type and a value is replaced by its value; any
// other declaration lends the node its type.
bool UseDeclaration(CPrgElement* node, CPrgElement* found) {
    const CPrgElementCompilingData& declared = Data(found);
    // A constant is replaced by a literal only when it has a scalar type and non-empty remark
    // text, since that text becomes the leaf's value; any other found declaration, a constant
    // included, lends its type and is recorded as the assigned variable.
    if (found->GetType() == PRG_CONSTANT && IsScalar(declared) && found->GetRemarkText()[0]) {
        gMakeConstantLeaf(node, declared.basic_type, found->GetRemarkText());
        return true;
    }
    CPrgElementCompilingData& data = Data(node);
    CopyType(data, declared);
    data.assigned_variable = found;
    return true;
}

// An optional sign, then an optional dot, then a digit: "-.5x" and "+3" pass, "x3" does not. It
// runs only after literal classification failed, so number-like text is reported as a bad number
// (122) instead of a bad name (101).
bool LooksNumeric(const char16_t* text) {
    if (*text == u'-' || *text == u'+') ++text;
    if (*text == u'.') ++text;
    return *text >= u'0' && *text <= u'9';
}

bool CheckLiteral(CCompilePreprocessor& context, CPrgElement* node, int32_t literal_class) {
    const char16_t* text = node->GetText();
    int32_t type = gBasicTypeOfLiteralClass(literal_class);
    int32_t i32;
    int64_t i64;
    double d;
    // An integer that does not parse as 32-bit gets a second try as 64-bit and then takes the type
    // long; only when both fail is it reported. Other literal classes keep the type of their
    // class.
    if (literal_class == kLiteralInteger && !gParseIntLiteral(text, &i32)) {
        if (!gParseLongLiteral(text, &i64)) {
            gReportPreprocessMessage(&context, node, 122, text);
            return false;
        }
        type = kBuiltinLong;
    } else if (literal_class == kLiteralFloat && (!gParseDoubleLiteral(text, &d) || !gIsDoubleInRange(text))) {
        // beyond the range of a double (1e400) or rounding to zero (1e-400)
        gReportPreprocessMessage(&context, node, 122, text);
        return false;
    }
    gMakeConstantLeaf(node, type, nullptr);
    return true;
}

// Typing of keyword leaves: this and super need an enclosing class and an instance method; true
// and false become bool constants; null takes the target language's spelling when one is given;
// any other keyword cannot stand as a leaf (101).
bool CheckKeywordLeaf(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword,
                      uint32_t flags) {
    CPrgElementCompilingData& data = Data(node);
    switch (keyword.id) {
    case kBuiltinThis:
    case kBuiltinSuper: {
        CPrgElement* class_element = node->FindEnclosingClass();
        if (IsOutsideInstanceMethod(node) || !class_element) {
            gReportPreprocessMessage(&context, node, 117, keyword.name);
            return false;
        }
        if (keyword.id == kBuiltinThis) {
            data.class_type = class_element;
            return true;
        }
        // super is accepted only where the caller passes STMT_FIRST_OF_MEMBER, and the node is
        // then typed as the base class; a class without a base is reported (103).
        if (!(flags & STMT_FIRST_OF_MEMBER)) {
            gReportPreprocessMessage(&context, node, 118, keyword.name);
            return false;
        }
        CPrgElement* base = Data(class_element).base_class;
        if (!base) {
            gReportPreprocessMessage(&context, node, 103, class_element->GetText());
            return false;
        }
        data.class_type = base;
        return true;
    }
    case kBuiltinTrue:
    case kBuiltinFalse:
        gMakeConstantLeaf(node, kBuiltinBool, nullptr);
        return true;
    case kBuiltinNull: {
        const TARGET_LANGUAGE_DESC* target = context.request.target_language;
        if (target && target->literals && target->literals[kTargetLiteralNull].name)
            node->SetText(target->literals[kTargetLiteralNull].name);
        data.statement_kind = kBuiltinNull;
        return true;
    }
    default:
        gReportPreprocessMessage(&context, node, 101, node->GetText());
        return false;
    }
}

// Tried in order: keyword, literal, number-like text, valid name, then lookup. A literal after an
// object class is refused, because a member name cannot be a literal.
bool CheckLeaf(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD* keyword,
               CPrgElement* object_class, uint32_t flags) {
    const char16_t* text = node->GetText();
    if (keyword) return CheckKeywordLeaf(context, node, *keyword, flags);
    if (int32_t literal_class = gClassifyLiteral(text, false)) {
        if (object_class) {
            gReportPreprocessMessage(&context, node, 101, text);
            return false;
        }
        return CheckLiteral(context, node, literal_class);
    }
    if (LooksNumeric(text)) {
        gReportPreprocessMessage(&context, node, 122, text);
        return false;
    }
    if (!gIsValidName(text)) {
        gReportPreprocessMessage(&context, node, 101, text);
        return false;
    }
    CPrgElement* found = nullptr;
    // With an object class the name is sought among its constants and variables, passing whether
    // that class differs from the enclosing one and whether STMT_STATIC_ONLY is set; without one,
    // the variables in scope are searched.
    if (object_class)
        found = gFindClassMember(object_class, text, PRG_CONSTANT, PRG_VARIABLE,
                                 object_class != node->FindEnclosingClass(), (flags & STMT_STATIC_ONLY) != 0);
    else
        found = gFindVariableInScope(node, text);
    if (!found) {
        gReportPreprocessMessage(&context, node, 114, text);
        return false;
    }
    return UseDeclaration(node, found);
}

bool CheckMethodCall(CCompilePreprocessor& context, CPrgElement* node, CPrgElement* object_class, uint32_t flags) {
    const char16_t* name = node->GetText();
    if (!gIsValidName(name)) {
        gReportPreprocessMessage(&context, node, 101, name);
        return false;
    }
    CPrgElement* own = node->FindEnclosingClass();
    CPrgElement* method = nullptr;
    if (object_class)
        method = gFindClassMember(object_class, name, PRG_METHOD, PRG_METHOD, object_class != own,
                                  (flags & STMT_STATIC_ONLY) != 0);
    else if (own)
        method = gFindClassMember(own, name, PRG_METHOD, PRG_METHOD, false, IsOutsideInstanceMethod(node));
    if (!method) {
        gReportPreprocessMessage(&context, node, 116, name);
        return false;
    }
    // A call that resolves to the enclosing class's init or cleanup method is refused (102),
    // whichever class it was looked up in.
    if (own && (Data(own).class_init == method || Data(own).class_cleanup == method)) {
        gReportPreprocessMessage(&context, node, 102);
        return false;
    }
    const int64_t given = OperandCount(node);
    const int64_t wanted = method->GetChildCount(0);
    // Operands must match the parameters in group 0 one for one: a method with two parameters
    // called with three operands reports 129 with 3 and 2.
    if (given != wanted) {
        gReportPreprocessMessage(&context, node, 129, name, int32_t(given), int32_t(wanted));
        return false;
    }
    for (int64_t i = 0; i < given; ++i) {
        CPrgElement* argument = Operand(node, i);
        CPrgElement* parameter = method->GetChildGroup(0)->GetElementAt(i);
        if (IsOmitted(argument)) {
            gReportPreprocessMessage(&context, argument, 130);
            return false;
        }
        // Each argument is typed as an operand before its conversion to the parameter's type is
        // checked; the first failing argument ends the check.
        if (!gCheckStatement(context, argument, nullptr, STMT_AS_OPERAND) ||
            !gCheckTypeConversion(context, Data(parameter), Data(argument), false, argument))
            return false;
        Data(argument).referenced_element = parameter;
    }
    const CPrgElementCompilingData& declared = Data(method);
    // A method with neither a basic nor a class type yields no value, so it may stand as a
    // statement but not as an operand (132).
    if ((flags & STMT_AS_OPERAND) && declared.basic_type < 0 && !declared.class_type) {
        gReportPreprocessMessage(&context, node, 132, name);
        return false;
    }
    CPrgElementCompilingData& data = Data(node);
    CopyType(data, declared);
    data.referenced_element = method;
    return true;
}

// A line that only yields a value cannot stand as a statement.
bool IsValueOnlyLine(const CPrgElement* line, const BUILTIN_KEYWORD* keyword) {
    // Raw leaves, keywords whose id is at or below kBuiltinNull, and computing operators yield
    // only a value. A member access counts when it has fewer than two operands or ends in a raw
    // leaf: "a.b" is value-only, while a member access ending in a call is not.
    if (line->GetSubkind() == PRG_SUBKIND_RAW) return true;
    if (!keyword) return false;
    if (keyword->id <= kBuiltinNull) return true;
    if (keyword->id == kBuiltinMember) {
        const int64_t count = OperandCount(line);
        return count < 2 || Operand(line, count - 1)->GetSubkind() == PRG_SUBKIND_RAW;
    }
    return keyword->id > kBuiltinMember && keyword->id <= kBuiltinLastOperator &&
           (keyword->flags & kBuiltinComputes);
}

// A failed line loses its content and compiling data, so later passes find nothing half-typed on
// it.
void ResetLine(CPrgElement* line) {
    line->ClearContent();
    Data(line).Reset();
}

}  // namespace

// Every node's statement_kind records its keyword id, or -1 when there is none. A non-raw node
// with empty text is an omitted operand (130), and text that is no keyword is taken as a method
// call.
bool gCheckStatement(CCompilePreprocessor& context, CPrgElement* node, CPrgElement* object_class, uint32_t flags) {
    const BUILTIN_KEYWORD* keyword = gLookupBuiltinKeyword(node->GetText(), -1, 0, kBuiltinKeywordCount - 1);
    CPrgElementCompilingData& data = Data(node);
    data.statement_kind = keyword ? keyword->id : -1;
    if (node->GetSubkind() == PRG_SUBKIND_RAW) return CheckLeaf(context, node, keyword, object_class, flags);
    if (!node->GetText()[0]) {
        gReportPreprocessMessage(&context, node, 130);
        return false;
    }
    if (!keyword) return CheckMethodCall(context, node, object_class, flags);
    if (keyword->id < kBuiltinFirstOperator) {
        gReportPreprocessMessage(&context, node, 101, node->GetText());
        return false;
    }
    if (keyword->id <= kBuiltinLastOperator) return CheckOperator(context, node, *keyword, object_class, flags);
    return CheckCommand(context, node, *keyword, flags);
}

// Walker callback for each statement line. The kLineChecked bit in value32 makes a line that the
// walk reaches again after a loop inserted its variable be skipped instead of checked twice.
int gCheckStatementLine(void* context_pointer, CPrgElement* line, CPrgElementCompilingData*, intptr_t, intptr_t) {
    CCompilePreprocessor& context = *static_cast<CCompilePreprocessor*>(context_pointer);
    if (line->IsTextEmptyOrComment()) return PRG_WALK_CONTINUE;
    CPrgElementCompilingData& data = Data(line);
    if (data.value32 & kLineChecked) return PRG_WALK_CONTINUE;
    if (line->IsRawTextLine()) {
        // expanded once: a loop that puts its variable in front of itself
        // has its body walked again
        if (!gExpandInlineStatement(context, line)) ResetLine(line);
        else Data(line).value32 |= kLineChecked;
        return PRG_WALK_CONTINUE;
    }
    const BUILTIN_KEYWORD* keyword = gLookupBuiltinKeyword(line->GetText(), -1, 0, kBuiltinKeywordCount - 1);
    // Only a branch or a loop takes a body: the lines below any other
    // statement (a file may hold such a tree) would run as a plain block
    // after it, whatever the program meant.
    if (line->GetChildCount(1) > 0 && line->GetParentGroupIndex() == 1 &&
        !(keyword && (keyword->flags & kBuiltinOpensBlock)))
        gReportPreprocessMessage(&context, line, 187, gPrintStatementTree(*line).c_str());
    if (IsValueOnlyLine(line, keyword)) {
        gReportPreprocessMessage(&context, line, 104, line->GetText());
        ResetLine(line);
        return PRG_WALK_CONTINUE;
    }
    // A line that fails is emptied; one that passes is marked so the repeated walk leaves it
    // alone.
    if (!gCheckStatement(context, line, nullptr, 0)) ResetLine(line);
    else Data(line).value32 |= kLineChecked;
    return PRG_WALK_CONTINUE;
}

namespace stmt {

void CopyType(CPrgElementCompilingData& to, const CPrgElementCompilingData& from) {
    to.basic_type = from.basic_type;
    to.class_type = from.class_type;
    to.dimension_count = from.dimension_count;
    for (int i = 0; i < kPrgMaxResolvedDimensions; ++i) to.dimensions[i] = from.dimensions[i];
}

// Zeroing the class and every dimension keeps no stale class or array shape on a node that turns
// into a plain basic type.
void SetBasicType(CPrgElementCompilingData& data, int32_t type) {
    data.basic_type = type;
    data.class_type = nullptr;
    data.dimension_count = 0;
    for (int32_t& size : data.dimensions) size = 0;
}

const char16_t* TypeText(CPrgElement* node, CMemBuffer& out) { return gFormatResolvedTypeText(Data(node), out); }

// Assignments, member and array-member accesses, non-double divide and modulo, and method calls
// all count, as does any operand that has them. For example, "x + f(1)" counts through the call
// f(1), found by the same non-raw, non-keyword text test that gCheckStatement uses for calls.
bool HasSideEffects(const CPrgElement* node) {
    const CPrgElementCompilingData* data = node->GetCompilingData();
    if (data && data->statement_kind == kBuiltinAssign) return true;
    if (data && (data->statement_kind == kBuiltinArrayMember || data->statement_kind == kBuiltinMember)) return true;
    if (data && (data->statement_kind == kBuiltinDivide || data->statement_kind == kBuiltinModulo) &&
        data->basic_type != kBuiltinDouble)
        return true;
    if (node->GetSubkind() != PRG_SUBKIND_RAW && node->GetText()[0] &&
        !gLookupBuiltinKeyword(node->GetText(), -1, 0, kBuiltinKeywordCount - 1))
        return true;  // a method call
    for (int64_t i = 0; i < OperandCount(node); ++i)
        if (HasSideEffects(Operand(node, i))) return true;
    return false;
}

// Unlike ResetLine, this calls Clear on the line rather than ClearContent, then resets its
// compiling data.
void EmptyStatement(CPrgElement* line) {
    line->Clear();
    Data(line).Reset();
}

}  // namespace stmt
