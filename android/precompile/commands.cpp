// Statements and built-in commands (keyword ids 32..50): argument counts
// and kinds, loop defaults, conditions folded away, unreachable lines,
// the bit commands and the compile-time commands.
#include <algorithm>
#include <string>

#include "android/precompile/stmtinternal.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"

using namespace stmt;

bool gIsCommentLine(const CPrgElement* e) { return e->GetType() == PRG_STATEMENT && e->IsTextEmptyOrComment(); }

int32_t gBuiltinKeywordOf(const CPrgElement* e) {
    const BUILTIN_KEYWORD* keyword = gLookupBuiltinKeyword(e->GetText(), -1, 0, kBuiltinKeywordCount - 1);
    return keyword ? keyword->id : -1;
}

namespace {

bool ProducesValue(int32_t id) {
    return (id >= 39 && id <= 45) || id == kBuiltinIsDebugBuild || id == kBuiltinClassOutputName;
}

// A line of a block that only holds a comment (or was emptied).

// The statement line after / before `line` in its block, comment lines
// skipped; null when none.
CPrgElement* NextLine(const CPrgElement* line, int direction) {
    const CPrgElementGroup* group = line->GetParentGroup();
    for (int64_t i = group->IndexOfElement(line) + direction; i >= 0 && i < group->GetCount(); i += direction) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() != PRG_STATEMENT) continue;
        if (!gIsCommentLine(e)) return e;
    }
    return nullptr;
}

// The "另如" lines that follow a branch which always runs never run.
void EmptyFollowingElseIfs(CPrgElement* line) {
    for (CPrgElement* next = NextLine(line, 1); next && gBuiltinKeywordOf(next) == kBuiltinElseIf; next = NextLine(line, 1))
        EmptyStatement(next);
}

// Every later line of the block cannot run, nor the lines after each
// enclosing line that is a plain block.
void EmptyUnreachableLines(CPrgElement* line) {
    for (CPrgElement* current = line; current && current->GetType() == PRG_STATEMENT;) {
        const CPrgElementGroup* group = current->GetParentGroup();
        for (int64_t i = group->IndexOfElement(current) + 1; i < group->GetCount(); ++i) {
            CPrgElement* e = group->GetElementAt(i);
            if (e->GetType() == PRG_STATEMENT) EmptyStatement(e);
        }
        CPrgElement* parent = current->GetParentElement();
        if (!parent || parent->GetType() != PRG_STATEMENT || !parent->IsTextEmptyOrComment()) break;
        current = parent;
    }
}

// A branch whose condition is always true: text and condition go, the body
// stays and always runs.
void MakePlainBlock(CPrgElement* line) {
    line->ClearContent();
    Data(line).Reset();
}

// "循环": omitted arguments become start 0, target 1, step 1 and a new
// local loop variable in front of the loop; answers that variable (null
// when the loop names its own).
CPrgElement* FillLoopDefaults(CCompilePreprocessor& context, CPrgElement* node) {
    CPrgElement* made = nullptr;
    CPrgElementGroup* operands = node->GetOrCreateChildGroup(0);
    for (int64_t i = 0; i < 4; ++i) {
        CPrgElement* operand = i < operands->GetCount() ? operands->GetElementAt(i) : nullptr;
        if (operand && !IsOmitted(operand)) continue;
        if (!operand) operand = operands->InsertNewElement(PRG_STATEMENT, i);
        operand->SetSubkind(PRG_SUBKIND_RAW);
        if (i != 2) {
            operand->SetText(i == 0 ? u"0" : u"1");
            continue;
        }
        char16_t name[40];
        gFormatWideToArray(name, 40, u"rg_%lld", static_cast<long long>(context.loop_variable_counter++));
        CPrgElementGroup* block = node->GetParentGroup();
        CPrgElement* variable = block->InsertNewElement(PRG_VARIABLE, block->IndexOfElement(node));
        variable->SetTypeText(gBasicTypeName(kBuiltinInt));
        variable->SetText(name);
        CPrgElementCompilingData& data = Data(variable);
        SetBasicType(data, kBuiltinInt);
        data.flags |= PRG_CDATA_NO_ASSIGN_CHECK;
        operand->SetText(name);
        made = variable;
    }
    return made;
}

// The step of "循环": a numeric constant that is not 0 once truncated, and
// an 整数 as its parameter says (a wider step has no Java text that steps
// an 整数 loop variable by it).
bool CheckLoopStep(CCompilePreprocessor& context, CPrgElement* step, const BUILTIN_KEYWORD& keyword) {
    const CPrgElementCompilingData& data = Data(step);
    const char16_t* name = keyword.operands[3].name;
    if (!IsConstant(step) || !IsScalar(data) || !IsNumericType(data.basic_type)) {
        gReportPreprocessMessage(&context, step, 140, keyword.name, name);
        return false;
    }
    int64_t value = 0;
    if (!gParseNumericLiteral(context, data.basic_type, step->GetText(), kBuiltinLong, nullptr, &value, nullptr, step))
        return false;
    if (value == 0) {
        gReportPreprocessMessage(&context, step, 141, keyword.name, name);
        return false;
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        gReportPreprocessMessage(&context, step, 188, keyword.name, name, step->GetText());
        return false;
    }
    return true;
}

bool CheckArgumentList(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword,
                       CPrgElement*& made);

// "循环" whose constant start or end lies outside the range of its loop
// variable's type: the variable cannot take that value, so the loop cannot
// start there or cannot reach its end (a 字节 counting to 200 stops after
// 127). Warning 11 names the value.
void WarnLoopBoundsOutOfRange(CCompilePreprocessor& context, CPrgElement* node) {
    if (OperandCount(node) != 4) return;
    const CPrgElementCompilingData& variable = Data(Operand(node, 2));
    if (!IsScalar(variable)) return;
    int64_t low = 0, high = 0;
    switch (variable.basic_type) {
    case kBuiltinByte: low = INT8_MIN, high = INT8_MAX; break;
    case kBuiltinShort: low = INT16_MIN, high = INT16_MAX; break;
    case kBuiltinChar: low = 0, high = UINT16_MAX; break;
    case kBuiltinInt: low = INT32_MIN, high = INT32_MAX; break;
    default: return;
    }
    for (int64_t i = 0; i < 2; ++i) {
        CPrgElement* bound = Operand(node, i);
        const CPrgElementCompilingData& data = Data(bound);
        if (!IsConstant(bound) || !IsScalar(data) || !IsNumericType(data.basic_type)) continue;
        int32_t i32 = 0;
        int64_t i64 = 0;
        double d = 0;
        if (!gReadNumericLiteral(data.basic_type, bound->GetText(), i32, i64, d)) continue;
        if (i64 < low || i64 > high) gReportPreprocessMessage(&context, bound, 11, bound->GetText());
    }
}

// Argument count, then every argument by its parameter record. A loop
// refused for an argument takes the variable it made along.
bool CheckArguments(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    CPrgElement* made = nullptr;
    if (!CheckArgumentList(context, node, keyword, made)) {
        if (made) {
            CPrgElementGroup* block = made->GetParentGroup();
            block->RemoveElements(block->IndexOfElement(made), 1);
        }
        return false;
    }
    return true;
}

bool CheckArgumentList(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword,
                       CPrgElement*& made) {
    const int32_t id = keyword.id;
    const int64_t given = OperandCount(node);
    int64_t required = keyword.operand_count;
    while (required > 0 && (keyword.operands[required - 1].flags & kOperandOptional)) --required;
    if (given < required || given > keyword.operand_count) {
        if (required == keyword.operand_count)
            gReportPreprocessMessage(&context, node, 129, keyword.name, int32_t(given), keyword.operand_count);
        else
            gReportPreprocessMessage(&context, node, 128, keyword.name, int32_t(given), int32_t(required),
                                     keyword.operand_count);
        return false;
    }
    if (id == kBuiltinFor) made = FillLoopDefaults(context, node);
    for (int64_t i = 0; i < OperandCount(node); ++i) {
        CPrgElement* operand = Operand(node, i);
        const BUILTIN_OPERAND& parameter = keyword.operands[i];
        if (IsOmitted(operand)) {
            if (parameter.flags & kOperandOptional) continue;
            gReportPreprocessMessage(&context, operand, 130);
            return false;
        }
        if (parameter.flags & kOperandClassName) {
            const uint32_t kinds = (parameter.flags & kOperandTypeName) == kOperandTypeName
                                       ? TYPE_ARG_BASIC | TYPE_ARG_CLASS
                                       : TYPE_ARG_CLASS;
            if (!gResolveTypeNameArgument(context, operand, kinds)) return false;
            continue;
        }
        if (!gCheckStatement(context, operand, nullptr, STMT_AS_OPERAND)) return false;
        if ((parameter.flags & kOperandVariable) && !gAssignsVariable(operand)) {
            gReportPreprocessMessage(&context, operand, 145, keyword.name, parameter.name);
            return false;
        }
        if ((parameter.flags & kOperandNumericConstant) &&
            !(IsConstant(operand) && IsScalar(Data(operand)) && IsNumericType(Data(operand).basic_type))) {
            gReportPreprocessMessage(&context, operand, 146, keyword.name, parameter.name);
            return false;
        }
        if (id == kBuiltinFor && i == 3) {
            if (!CheckLoopStep(context, operand, keyword)) return false;
            continue;
        }
        // Statements take their arguments at the parameter's type; the
        // commands that compute check their own.
        const BUILTIN_KEYWORD* type = gLookupBuiltinKeyword(parameter.type_name, -1, kBuiltinLastBasicType);
        if (type && (id <= kBuiltinReturn || id == kBuiltinAssert)) {
            CPrgElementCompilingData target;
            SetBasicType(target, type->id);
            if (!gCheckTypeConversion(context, target, Data(operand), false, operand)) return false;
        }
    }
    return true;
}

bool CheckCondition(CPrgElement* node, int32_t id) {
    CPrgElement* condition = OperandCount(node) > 0 && !IsOmitted(Operand(node, 0)) ? Operand(node, 0) : nullptr;
    if (!condition || !IsConstant(condition)) return true;
    const bool value = Data(condition).statement_kind == kBuiltinTrue;
    if (id == kBuiltinWhile) {
        if (!value) EmptyStatement(node);
        return true;
    }
    if (value) {
        // The branch always runs; the rest of its chain never does. An
        // "另如" stays in its chain as the final else branch: a plain block
        // would run after the branches before it too.
        EmptyFollowingElseIfs(node);
        if (id == kBuiltinElseIf)
            node->GetChildGroup(0)->RemoveAll();
        else
            MakePlainBlock(node);
        return true;
    }
    CPrgElement* next = NextLine(node, 1);
    EmptyStatement(node);
    if (id == kBuiltinIf && next && gBuiltinKeywordOf(next) == kBuiltinElseIf) {
        if (OperandCount(next) > 0 && !IsOmitted(Operand(next, 0))) {
            next->SetText(gGetBuiltinKeyword(kBuiltinIf)->name);
            Data(next).statement_kind = kBuiltinIf;
        } else {
            MakePlainBlock(next);  // the final else branch now always runs
        }
    }
    return true;
}

bool CheckElseIf(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    CPrgElement* before = NextLine(node, -1);
    const int32_t previous = before ? gBuiltinKeywordOf(before) : -1;
    const bool chained = previous == kBuiltinIf ||
                         (previous == kBuiltinElseIf && OperandCount(before) == 1 && !IsOmitted(Operand(before, 0)));
    if (!chained) {
        const char16_t* if_name = gGetBuiltinKeyword(kBuiltinIf)->name;
        gReportPreprocessMessage(&context, node, 135, keyword.name, if_name, keyword.name);
        return false;
    }
    return CheckCondition(node, kBuiltinElseIf);
}

bool CheckLoopJump(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    for (const CPrgElement* e = node->GetParentElement(); e && e->GetType() == PRG_STATEMENT;
         e = e->GetParentElement()) {
        const int32_t id = gBuiltinKeywordOf(e);
        if (id == kBuiltinWhile || id == kBuiltinFor) {
            EmptyUnreachableLines(node);
            return true;
        }
    }
    gReportPreprocessMessage(&context, node, 136, keyword.name);
    return false;
}

bool CheckReturn(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    CPrgElement* method = node->FindEnclosingMethod();
    const CPrgElementCompilingData* result = method ? &Data(method) : nullptr;
    const bool has_result = result && (result->basic_type >= 0 || result->class_type);
    CPrgElement* value = OperandCount(node) > 0 && !IsOmitted(Operand(node, 0)) ? Operand(node, 0) : nullptr;
    if (has_result && !value) {
        CMemBuffer type;
        gReportPreprocessMessage(&context, node, 131, method->GetText(), gFormatResolvedTypeText(*result, type),
                                 keyword.name);
        return false;
    }
    if (has_result && !gCheckTypeConversion(context, *result, Data(value), false, value)) return false;
    EmptyUnreachableLines(node);
    return true;
}

// "位与" .. "位右移", computed as Java computes "&", "|", "^", "<<" and ">>":
// the operands promoted (a shift by its left operand alone), the shift
// count masked to the promoted width (31 or 63).
bool CheckBitCommand(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword) {
    CPrgElement* left = Operand(node, 0);
    CPrgElement* right = Operand(node, 1);
    for (CPrgElement* operand : {left, right}) {
        if (!IsScalar(Data(operand)) || !IsIntegerType(Data(operand).basic_type)) {
            CMemBuffer type;
            gReportPreprocessMessage(&context, node, 124, keyword.name, TypeText(operand, type));
            return false;
        }
    }
    const bool shift = keyword.id == 44 || keyword.id == 45;
    const int32_t type = gPromotedNumericType(shift ? Data(left).basic_type
                                                    : std::max(Data(left).basic_type, Data(right).basic_type));
    if (!IsConstant(left) || !IsConstant(right)) {
        SetBasicType(Data(node), type);
        return true;
    }
    int32_t unused32 = 0;
    int64_t a = 0, b = 0;
    double unused = 0;
    if (!ReadNumber(context, left, kBuiltinLong, unused32, a, unused) ||
        !ReadNumber(context, right, kBuiltinLong, unused32, b, unused))
        return false;
    const bool wide = type == kBuiltinLong;
    const int shift_by = int(b & (wide ? 63 : 31));
    // Within the promoted width: a 32-bit operand is its low half, sign
    // extended.
    auto narrow = [wide](uint64_t v) { return wide ? int64_t(v) : int64_t(int32_t(uint32_t(v))); };
    a = narrow(uint64_t(a));
    int64_t value = 0;
    switch (keyword.id) {
    case 41: value = narrow(uint64_t(a) & uint64_t(b)); break;
    case 42: value = narrow(uint64_t(a) | uint64_t(b)); break;
    case 43: value = narrow(uint64_t(a) ^ uint64_t(b)); break;
    case 44:
        value = narrow(uint64_t(a) << shift_by);
        if ((value >> shift_by) != a) gReportPreprocessMessage(&context, node, 12);
        break;
    default:
        value = a >> shift_by;
        if (shift_by && narrow(uint64_t(value) << shift_by) != a) gReportPreprocessMessage(&context, node, 12);
        break;
    }
    char16_t text[24];
    // A 长整数 of no more than 32 bits in decimal: so many hex digits are
    // read as the 整数 they are (0x80000000 is -2147483648).
    if (wide)
        gFormatWideToArray(text, 24, value <= int64_t(UINT32_MAX) ? u"%lld" : u"0x%llX",
                           static_cast<long long>(value));
    else
        gFormatWideToArray(text, 24, value < 10 ? u"%d" : u"0x%X", int32_t(value));
    gMakeConstantLeaf(node, type, text);
    return true;
}

}  // namespace

namespace stmt {

bool CheckCommand(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword, uint32_t flags) {
    const int32_t id = keyword.id;
    if (id == kBuiltinAssert && !context.request.debug_build) {
        EmptyStatement(node);  // debug checks vanish from a release build
        return true;
    }
    if ((flags & STMT_AS_OPERAND) && !ProducesValue(id)) {
        gReportPreprocessMessage(&context, node, 132, keyword.name);
        return false;
    }
    if (!CheckArguments(context, node, keyword)) return false;
    CPrgElementCompilingData& data = Data(node);
    data.statement_kind = id;
    switch (id) {
    case kBuiltinWhile:
    case kBuiltinIf:
        return CheckCondition(node, id);
    case kBuiltinElseIf:
        return CheckElseIf(context, node, keyword);
    case kBuiltinContinue:
    case kBuiltinBreak:
        return CheckLoopJump(context, node, keyword);
    case kBuiltinReturn:
        return CheckReturn(context, node, keyword);
    case kBuiltinFor:
        WarnLoopBoundsOutOfRange(context, node);
        return true;
    case 39: {  // "取反"
        CPrgElement* operand = Operand(node, 0);
        const CPrgElementCompilingData& value = Data(operand);
        if (!IsScalar(value) || value.basic_type != kBuiltinBool) {
            gReportPreprocessMessage(&context, operand, 112, operand->GetText(), gBasicTypeName(kBuiltinBool));
            return false;
        }
        const int32_t opposite = value.statement_kind == kBuiltinTrue ? kBuiltinFalse : kBuiltinTrue;
        if (IsConstant(operand))
            gMakeConstantLeaf(node, kBuiltinBool, gGetBuiltinKeyword(opposite)->name);
        else
            SetBasicType(data, kBuiltinBool);
        return true;
    }
    case 40: {  // "位取反"
        CPrgElement* operand = Operand(node, 0);
        if (!IsScalar(Data(operand)) || !IsIntegerType(Data(operand).basic_type)) {
            CMemBuffer type;
            gReportPreprocessMessage(&context, node, 124, keyword.name, TypeText(operand, type));
            return false;
        }
        // Java computes "~" on the promoted value
        SetBasicType(data, gPromotedNumericType(Data(operand).basic_type));
        return true;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
        return CheckBitCommand(context, node, keyword);
    case kBuiltinCompileError: {
        CPrgElement* operand = Operand(node, 0);
        if (!IsConstant(operand) || !IsScalar(Data(operand)) || Data(operand).basic_type != kBuiltinText) {
            gReportPreprocessMessage(&context, node, 133, keyword.name);
            return false;
        }
        CMemBuffer text;
        gReportPreprocessMessage(&context, node, 134, gUnquoteTextLiteral(operand->GetText(), text));
        return true;
    }
    case kBuiltinIsDebugBuild:
        gMakeConstantLeaf(node, kBuiltinBool,
                          gGetBuiltinKeyword(context.request.debug_build ? kBuiltinTrue : kBuiltinFalse)->name);
        return true;
    case kBuiltinClassOutputName: {
        CPrgElement* named = Data(Operand(node, 0)).class_type;
        gMakeConstantLeaf(node, kBuiltinText, u"\"$DummyClassOutName\"");
        Data(node).output_name_class = named;
        context.NoteFinalText(node);
        return true;
    }
    default:  // "接收事件", "调试检查": their arguments are all there is to check
        return true;
    }
}

}  // namespace stmt
