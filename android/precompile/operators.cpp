// Operators (keyword ids 13..31): member access, array access, casts,
// comparisons, logic and assignment, each typed and, where every operand
// is a constant, folded into a literal. Arithmetic is in folding.cpp.
#include <algorithm>
#include <cmath>
#include <string>

#include "android/precompile/stmtinternal.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"

using namespace stmt;


namespace {

const char16_t* BoolWord(bool value) { return gGetBuiltinKeyword(value ? kBuiltinTrue : kBuiltinFalse)->name; }

// node_flags: the member access's own flags. Its last member is a value
// only when the access is one: "obj.run()" may stand as a statement.
bool CheckMemberAccess(CCompilePreprocessor& context, CPrgElement* node, uint32_t node_flags) {
    // gResolveStatementName reports through class_index and named_class whether the leading dotted
    // segments name a class, and at which operand that class segment stands. When they do not, the
    // loop below checks every operand from the first.
    int class_index = -1;
    CPrgElement* named_class = nullptr;
    if (!gResolveStatementName(context, node, &class_index, &named_class)) return false;
    int64_t start = 0;
    CPrgElement* current = nullptr;
    bool static_next = false;
    if (named_class && class_index >= 0) {
        // The package segments go; the class segment names the class.
        if (class_index > 0) node->GetChildGroup(0)->RemoveElements(0, class_index);
        CPrgElement* class_operand = Operand(node, 0);
        CPrgElementCompilingData& class_data = Data(class_operand);
        class_data.Reset();
        class_data.class_type = named_class;
        class_data.flags |= PRG_CDATA_NAMES_TYPE;
        current = named_class;
        static_next = true;
        start = 1;
    }
    const int64_t count = OperandCount(node);
    for (int64_t i = start; i < count; ++i) {
        CPrgElement* operand = Operand(node, i);
        if (IsOmitted(operand)) {
            gReportPreprocessMessage(&context, operand, 130);
            return false;
        }
        // Every operand but the last is used as a value. The last one takes STMT_AS_OPERAND only
        // if the whole access has it, so a trailing call may stand as a statement.
        uint32_t flags = i + 1 < count ? STMT_AS_OPERAND : (node_flags & STMT_AS_OPERAND);
        if (i == 0) flags |= STMT_FIRST_OF_MEMBER;
        if (static_next) flags |= STMT_STATIC_ONLY;
        // The first operand is checked with no object class. Each later operand is checked as a
        // member of the class of the operand before it, and only the operand right after a named
        // class is limited to static members.
        if (!gCheckStatement(context, operand, i == 0 ? nullptr : current, flags)) return false;
        static_next = false;
        if (i + 1 < count) {
            const CPrgElementCompilingData& data = Data(operand);
            // Each operand except the last must yield a non-array object; otherwise there is no
            // class in which to look up the next member.
            if (!data.class_type || data.dimension_count > 0) {
                gReportPreprocessMessage(&context, operand, 121, operand->GetText());
                return false;
            }
            current = data.class_type;
        }
    }
    CPrgElement* last = Operand(node, count - 1);
    // When the last member is a constant, the whole access collapses into a leaf holding that
    // constant's text and basic type.
    if (IsConstant(last)) {
        std::u16string text = last->GetText();
        gMakeConstantLeaf(node, Data(last).basic_type, text.c_str());
        return true;
    }
    CopyType(Data(node), Data(last));
    return true;
}

bool CheckArrayMember(CCompilePreprocessor& context, CPrgElement* node) {
    CPrgElement* array = Operand(node, 0);
    const CPrgElementCompilingData& array_data = Data(array);
    // Every operand after the array is an index, and their number must equal the array's dimension
    // count exactly.
    const int32_t indexes = int32_t(OperandCount(node) - 1);
    if (array_data.dimension_count != indexes) {
        gReportPreprocessMessage(&context, node, 107, array->GetText(), int32_t(array_data.dimension_count), indexes);
        return false;
    }
    for (int32_t i = 0; i < indexes; ++i) {
        CPrgElement* index = Operand(node, i + 1);
        const CPrgElementCompilingData& data = Data(index);
        int32_t value = 0;
        const bool bad_type = !IsScalar(data) || !IsIntegerType(data.basic_type);
        // A constant index must parse as an integer and be zero or more. A non-constant index is
        // only type-checked, and its value stays 0.
        if (bad_type || (IsConstant(index) && (!gParseIntLiteral(index->GetText(), &value) || value < 0))) {
            gReportPreprocessMessage(&context, index, 108, array->GetText(), i, index->GetText());
            return false;
        }
        // Dimensions past kPrgMaxResolvedDimensions, and dimensions of size 0, have no known size,
        // so no upper bound is checked for them. For example, with size 10 a constant index of 10
        // is rejected, and 9 is reported as the limit.
        const int32_t size = i < kPrgMaxResolvedDimensions ? array_data.dimensions[i] : 0;
        if (IsConstant(index) && size > 0 && value >= size) {
            gReportPreprocessMessage(&context, index, 109, array->GetText(), i, value, size - 1);
            return false;
        }
    }
    CPrgElementCompilingData& data = Data(node);
    // Indexing every dimension yields one element: the array's type with all dimensions cleared.
    CopyType(data, array_data);
    data.dimension_count = 0;
    for (int32_t& size : data.dimensions) size = 0;
    return true;
}

// Numbers compared at the wider of their types, exactly as Java compares
// them: -1, 0, 1.
bool CompareNumbers(CCompilePreprocessor& context, CPrgElement* a, CPrgElement* b, int& order, bool& equal) {
    // The operands are read at the larger of the two basic type ids. Ids up to kBuiltinInt compare
    // as 32-bit values, kBuiltinLong as 64-bit, and anything above as double.
    const int32_t kind = std::max(Data(a).basic_type, Data(b).basic_type);
    int32_t x32 = 0, y32 = 0;
    int64_t x64 = 0, y64 = 0;
    double x = 0, y = 0;
    if (!ReadNumber(context, a, kind, x32, x64, x) || !ReadNumber(context, b, kind, y32, y64, y)) return false;
    if (kind <= kBuiltinInt) {
        order = x32 < y32 ? -1 : x32 > y32 ? 1 : 0;
        equal = order == 0;
    } else if (kind == kBuiltinLong) {
        order = x64 < y64 ? -1 : x64 > y64 ? 1 : 0;
        equal = order == 0;
    } else {
        // Here equal comes from == rather than from order, so two doubles that are neither less
        // nor greater but not equal give order 0 with equal false.
        order = x < y ? -1 : x > y ? 1 : 0;
        equal = x == y;  // as Java compares doubles
    }
    return true;
}

bool CheckRelational(CCompilePreprocessor& context, CPrgElement* node, int32_t id) {
    CPrgElement* a = Operand(node, 0);
    CPrgElement* b = Operand(node, 1);
    if (!IsScalar(Data(a)) || !IsNumericType(Data(a).basic_type) || !IsScalar(Data(b)) ||
        !IsNumericType(Data(b).basic_type)) {
        CMemBuffer ta, tb;
        gReportPreprocessMessage(&context, node, 126, TypeText(a, ta), TypeText(b, tb));
        return false;
    }
    // Unless both sides are constants, only the result type is set; nothing is folded.
    if (!IsConstant(a) || !IsConstant(b)) {
        SetBasicType(Data(node), kBuiltinBool);
        return true;
    }
    int order = 0;
    bool equal = false;
    if (!CompareNumbers(context, a, b, order, equal)) return false;
    // Id 22 folds as <=, 23 as >=, 24 as <, and any other (25) as >. For example, 3 and 5 give
    // order -1, so id 24 folds to true.
    bool value = id == 22 ? order <= 0 : id == 23 ? order >= 0 : id == 24 ? order < 0 : order > 0;
    gMakeConstantLeaf(node, kBuiltinBool, BoolWord(value));
    return true;
}

bool CheckEquality(CCompilePreprocessor& context, CPrgElement* node, int32_t id) {
    CPrgElement* a = Operand(node, 0);
    CPrgElement* b = Operand(node, 1);
    const CPrgElementCompilingData& x = Data(a);
    const CPrgElementCompilingData& y = Data(b);
    auto takes_null = [](const CPrgElementCompilingData& d) {
        // A value can be compared with null if it is null itself, an object, an array or text.
        return IsNullWord(d) || d.class_type || d.dimension_count > 0 || d.basic_type == kBuiltinText;
    };
    bool comparable = false;
    if (IsNullWord(x) || IsNullWord(y)) {
        comparable = takes_null(x) && takes_null(y);
    } else if (x.class_type && y.class_type) {
        comparable = x.dimension_count == 0 && y.dimension_count == 0 &&
                     (gIsSameOrBaseClass(x.class_type, y.class_type) || gIsSameOrBaseClass(y.class_type, x.class_type));
    } else if (IsScalar(x) && IsScalar(y)) {
        comparable = (IsNumericType(x.basic_type) && IsNumericType(y.basic_type)) ||
                     (x.basic_type == kBuiltinBool && y.basic_type == kBuiltinBool);
    }
    if (!comparable) {
        CMemBuffer ta, tb;
        gReportPreprocessMessage(&context, node, 126, TypeText(a, ta), TypeText(b, tb));
        return false;
    }
    const bool equal_wanted = id == kBuiltinEqual;
    // null compared with null always folds, to the == or != answer.
    if (IsNullWord(x) && IsNullWord(y)) {
        gMakeConstantLeaf(node, kBuiltinBool, BoolWord(equal_wanted));
        return true;
    }
    if (IsConstant(a) && IsConstant(b)) {
        bool equal = false;
        if (x.basic_type == kBuiltinBool) {
            // Boolean constants compare by their keyword kind, true or false; numeric constants go
            // through CompareNumbers.
            equal = x.statement_kind == y.statement_kind;
        } else {
            int order = 0;
            if (!CompareNumbers(context, a, b, order, equal)) return false;
        }
        gMakeConstantLeaf(node, kBuiltinBool, BoolWord(equal == equal_wanted));
        return true;
    }
    SetBasicType(Data(node), kBuiltinBool);
    return true;
}

bool CheckInstanceOf(CCompilePreprocessor& context, CPrgElement* node) {
    CPrgElement* object = Operand(node, 0);
    CPrgElement* named = Operand(node, 1);
    const CPrgElementCompilingData& data = Data(object);
    // Only a non-array object can be tested. The second operand was resolved as a class name by
    // CheckOperator, so its class_type is the target.
    if (!data.class_type || data.dimension_count > 0) {
        CMemBuffer type;
        gReportPreprocessMessage(&context, node, 125, TypeText(object, type));
        return false;
    }
    CPrgElement* target = Data(named).class_type;
    // A test between unrelated classes could never succeed, so it is rejected rather than folded
    // to false.
    if (!gIsSameOrBaseClass(data.class_type, target) && !gIsSameOrBaseClass(target, data.class_type)) {
        gReportPreprocessMessage(&context, node, 112, object->GetText(), named->GetText());
        return false;
    }
    SetBasicType(Data(node), kBuiltinBool);
    return true;
}

bool CheckLogic(CCompilePreprocessor& context, CPrgElement* node, int32_t id) {
    const bool deciding = id == kBuiltinOr;  // the value that decides: 真 for "||", 假 for "&&"
    bool all_constant = true, decided = false, side_effects = false;
    for (int64_t i = 0; i < OperandCount(node); ++i) {
        CPrgElement* operand = Operand(node, i);
        const CPrgElementCompilingData& data = Data(operand);
        if (!IsScalar(data) || data.basic_type != kBuiltinBool) {
            CMemBuffer type;
            gReportPreprocessMessage(&context, operand, 92, TypeText(operand, type), gBasicTypeName(kBuiltinBool));
            return false;
        }
        side_effects = side_effects || HasSideEffects(operand);
        if (!IsConstant(operand)) {
            all_constant = false;
            continue;
        }
        // A bool constant whose kind is neither true nor false is rejected.
        if (data.statement_kind != kBuiltinTrue && data.statement_kind != kBuiltinFalse) {
            gReportPreprocessMessage(&context, operand, 112, operand->GetText(), gBasicTypeName(kBuiltinBool));
            return false;
        }
        // For example, in "||" with operands (true, f()), the operand true decides the result. It
        // folds to true only if f() has no side effects; otherwise only the type is set.
        if ((data.statement_kind == kBuiltinTrue) == deciding) decided = true;
    }
    // A deciding constant never drops an operand that calls or assigns.
    if (decided && !side_effects) gMakeConstantLeaf(node, kBuiltinBool, BoolWord(deciding));
    else if (all_constant) gMakeConstantLeaf(node, kBuiltinBool, BoolWord(!deciding));
    else SetBasicType(Data(node), kBuiltinBool);
    return true;
}

bool CheckAssign(CCompilePreprocessor& context, CPrgElement* node) {
    const int64_t count = OperandCount(node);
    CPrgElement* value = Operand(node, count - 1);
    CPrgElement* first = nullptr;
    // Every operand before the last is a target, and each must be a variable that takes the
    // value's type. Only the first target's variable is recorded on the node.
    for (int64_t i = 0; i + 1 < count; ++i) {
        CPrgElement* target = Operand(node, i);
        CPrgElement* variable = gGetAssignedVariable(target);
        if (!variable || variable->GetType() != PRG_VARIABLE) {
            gReportPreprocessMessage(&context, target, 127);
            return false;
        }
        if (!gCheckTypeConversion(context, Data(target), Data(value), false, value)) return false;
        if (!first) first = variable;
    }
    Data(node).assigned_variable = first;
    return true;
}

}  // namespace

namespace stmt {

bool CheckOperator(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword,
                   CPrgElement* object_class, uint32_t flags) {
    (void)object_class;
    const int32_t id = keyword.id;
    const int64_t count = OperandCount(node);
    // When the keyword's last operand repeats, the keyword's operand count is a minimum; otherwise
    // the count must match exactly.
    const bool repeats = keyword.operand_count > 0 && (keyword.operands[keyword.operand_count - 1].flags & kOperandRepeats);
    if (repeats ? count < keyword.operand_count : count != keyword.operand_count) {
        gReportPreprocessMessage(&context, node, repeats ? 106 : 105, keyword.name, keyword.operand_count, int32_t(count));
        return false;
    }
    // Member access is dispatched before its operands are checked, because each member must be
    // looked up in the class of the one before it.
    if (id == kBuiltinMember) return CheckMemberAccess(context, node, flags);
    for (int64_t i = 0; i < count; ++i) {
        CPrgElement* operand = Operand(node, i);
        // Operands past the declared list reuse the last, repeating parameter. For example, with
        // two declared operands, operand 3 uses operands[1].
        const BUILTIN_OPERAND& parameter = keyword.operands[std::min<int64_t>(i, keyword.operand_count - 1)];
        if (IsOmitted(operand)) {
            gReportPreprocessMessage(&context, operand, 130);
            return false;
        }
        if (parameter.flags & kOperandClassName) {
            // Basic types are accepted beside classes only when every bit of kOperandTypeName is
            // set on the parameter.
            const uint32_t kinds = (parameter.flags & kOperandTypeName) == kOperandTypeName
                                       ? TYPE_ARG_BASIC | TYPE_ARG_CLASS
                                       : TYPE_ARG_CLASS;
            if (!gResolveTypeNameArgument(context, operand, kinds)) return false;
        } else if (!gCheckStatement(context, operand, nullptr, STMT_AS_OPERAND)) {
            return false;
        }
    }
    // Every operand has now been checked, so each handler below can read its operands' types from
    // their compiling data.
    switch (id) {
    case kBuiltinArrayMember:
        return CheckArrayMember(context, node);
    case kBuiltinNegate:
        return CheckNegate(context, node);
    case kBuiltinCast:
        return CheckCast(context, node);
    case kBuiltinMultiply:
    case kBuiltinDivide:
    case kBuiltinModulo:
    case kBuiltinAdd:
    case kBuiltinSubtract:
        return CheckArithmetic(context, node, keyword);
    case 22:
    case 23:
    case 24:
    case 25:
        return CheckRelational(context, node, id);
    case kBuiltinInstanceOf:
        return CheckInstanceOf(context, node);
    case kBuiltinEqual:
    case kBuiltinNotEqual:
        return CheckEquality(context, node, id);
    case kBuiltinAnd:
    case kBuiltinOr:
        return CheckLogic(context, node, id);
    case kBuiltinAssign:
        return CheckAssign(context, node);
    default:
        gReportPreprocessMessage(&context, node, 47, 2);
        return false;
    }
}

}  // namespace stmt
