// Helpers shared by the statement checks (statements.cpp, operators.cpp,
// commands.cpp); not for use outside them.
#pragma once

#include <cstdint>

#include "android/precompile/compilecontext.h"
#include "android/precompile/declchecks.h"
#include "android/precompile/diagnostics.h"
#include "android/precompile/stmtchecks.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace stmt {

inline CPrgElementCompilingData& Data(CPrgElement* node) { return gEnsureCompilingData(node); }
inline int64_t OperandCount(const CPrgElement* node) { return node->GetChildCount(0); }
inline CPrgElement* Operand(const CPrgElement* node, int64_t i) { return node->GetChildGroup(0)->GetElementAt(i); }
inline bool IsNumericType(int32_t type) { return type >= kBuiltinByte && type <= kBuiltinDouble; }
inline bool IsIntegerType(int32_t type) { return type >= kBuiltinByte && type <= kBuiltinLong; }
inline bool IsConstant(CPrgElement* node) { return (Data(node).flags & PRG_CDATA_CONSTANT) != 0; }
// A value of a basic type without array dimensions.
inline bool IsScalar(const CPrgElementCompilingData& d) {
    return !d.class_type && d.dimension_count == 0 && d.basic_type >= 0;
}
inline bool IsNullWord(const CPrgElementCompilingData& d) { return d.statement_kind == kBuiltinNull; }
// An omitted argument: an operand node without text and operands.
inline bool IsOmitted(const CPrgElement* node) {
    return node->GetText()[0] == 0 && node->GetChildCount(0) == 0 && node->GetSubkind() != PRG_SUBKIND_RAW;
}

void CopyType(CPrgElementCompilingData& to, const CPrgElementCompilingData& from);
void SetBasicType(CPrgElementCompilingData& data, int32_t type);
// The type text of a node for messages.
const char16_t* TypeText(CPrgElement* node, CMemBuffer& out);
// Whether evaluating the node does more than give a value: it calls a
// method, assigns, or may throw (an array element, a member of an object
// that may be null, an integer division or remainder): a constant that
// decides an operation leaves such an operand in.
bool HasSideEffects(const CPrgElement* node);
// A statement line that cannot run: text, operands, body and compiling
// data gone.
void EmptyStatement(CPrgElement* line);

// Operators (ids 13..31) and commands (ids 32..50).
bool CheckOperator(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword,
                   CPrgElement* object_class, uint32_t flags);
// Arithmetic, negation and casts (folding.cpp).
bool CheckArithmetic(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword);
bool CheckNegate(CCompilePreprocessor& context, CPrgElement* node);
bool CheckCast(CCompilePreprocessor& context, CPrgElement* node);
// Reads a constant numeric node at a kind (0..3 32-bit, 4 64-bit, 5 double).
bool ReadNumber(CCompilePreprocessor& context, CPrgElement* node, int32_t kind, int32_t& i32, int64_t& i64, double& d);
bool CheckCommand(CCompilePreprocessor& context, CPrgElement* node, const BUILTIN_KEYWORD& keyword, uint32_t flags);

}  // namespace stmt
