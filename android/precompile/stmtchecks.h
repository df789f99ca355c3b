// The statement checks of the compile pre-processor: the statement-line
// pass, typing and folding of statement trees, name resolution inside
// statements, constant leaves, numeric literals and the type conversions
// that statements and attribute values share.
#pragma once

#include <cstdint>

class CCompilePreprocessor;
class CPrgElement;
class CPrgElementCompilingData;

// --- the statement-line pass ---

// Walk callback over statement lines: real statements go to
// gCheckStatement, raw "@" lines to gExpandInlineStatement; a line that
// only yields a value gives 104. A rejected line is emptied and its
// compiling data reset. Answers 0.
int gCheckStatementLine(void* context, CPrgElement* statement, CPrgElementCompilingData* data, intptr_t arg1,
                        intptr_t arg2);
// Inline target code of a statement line; false when it is rejected.
bool gExpandInlineStatement(CCompilePreprocessor& context, CPrgElement* statement);

// Flags of gCheckStatement.
enum : uint32_t {
    STMT_AS_OPERAND = 0x1,       // the node is an operand of another node
    STMT_FIRST_OF_MEMBER = 0x2,  // the node is the first operand of "."
    STMT_STATIC_ONLY = 0x4,      // the object context is a class named directly: static members only
};

// Checks one node of a statement tree and everything below it: types it,
// folds constants, resolves names. object_class: the class a name is looked
// up in (the left side of "."), null for the ordinary scope. True when
// accepted; a rejection has reported exactly one message.
bool gCheckStatement(CCompilePreprocessor& context, CPrgElement* node, CPrgElement* object_class, uint32_t flags);

// --- name resolution ---

// A constant or variable declared before the element in its enclosing
// blocks, or a parameter of its method. Null when none.
CPrgElement* gFindLocalDeclaration(const CPrgElement* element, const char16_t* name);
// A local, else a constant or variable of the enclosing class or its bases
// (beyond the own class public ones only; in a static method only constants
// and static variables).
CPrgElement* gFindVariableInScope(const CPrgElement* element, const char16_t* name);
// The first member of one of two element kinds with that name along the
// class's base chain; from the second class on only public members.
// static_only skips members that are neither constants nor static.
CPrgElement* gFindClassMember(const CPrgElement* class_element, const char16_t* name, int32_t kind, int32_t kind2,
                              bool public_only, bool static_only);
// The readings of a dotted name (class by simple name, class by package,
// variable): false when more than one reaches a member (119, 120 reported).
// *class_index and *class_element are set when exactly one reading reached
// its member through a class name, else -1 and null.
bool gResolveMemberName(CCompilePreprocessor& context, CPrgElement* element, const char16_t* const* segments,
                        int count, const bool* call_flags, int* class_index, CPrgElement** class_element);
// gResolveMemberName over the operands of a statement (operands that are no
// name leaf are flagged as calls).
bool gResolveStatementName(CCompilePreprocessor& context, CPrgElement* statement, int* class_index,
                           CPrgElement** class_element);
// Flags of gResolveTypeNameArgument.
enum : uint32_t {
    TYPE_ARG_BASIC = 0x10,
    TYPE_ARG_CLASS = 0x20,
};
// Whether an argument names a data type (recorded in its compiling data).
bool gResolveTypeNameArgument(CCompilePreprocessor& context, CPrgElement* argument, uint32_t flags);
// The other class is the class or one of its bases.
bool gIsSameOrBaseClass(const CPrgElement* class_element, const CPrgElement* other);

// --- constants and literals ---

// The element becomes a leaf holding a constant of the basic type (its
// compiling data reset, flag 8 set; 逻辑型 records 10 or 11).
void gMakeConstantLeaf(CPrgElement* element, int32_t basic_type, const char16_t* text);
// The same with a number: "%d" for types 0..3, the 64-bit value for 4,
// a floating text that reads back as the same double otherwise.
void gMakeNumericConstant(CPrgElement* element, int32_t basic_type, int32_t value32, int64_t value64, double value);
// The text of a double as a floating literal of the target language; an
// infinity (a folded value that overflowed) as a constant expression of
// the target that names nothing (no variable or class of the program can
// hide it), which gReadNumericLiteral reads back.
void gFormatDoubleLiteral(double value, char16_t (&out)[40]);
inline constexpr const char16_t* kJavaPositiveInfinity = u"(1.0 / 0.0)";
inline constexpr const char16_t* kJavaNegativeInfinity = u"(-1.0 / 0.0)";
// A literal of a source kind (0..3 32-bit, 4 64-bit, 5.. floating) as the
// value a variable of that type holds: as 32-bit and 64-bit integers and as
// a double; false when the text is no value of the kind.
bool gReadNumericLiteral(int32_t source_kind, const char16_t* text, int32_t& i32, int64_t& i64, double& d);
// Parses a literal of a source kind into the output the target kind asks
// for. 122 on failure (on `element`).
bool gParseNumericLiteral(CCompilePreprocessor& context, int32_t source_kind, const char16_t* text,
                          int32_t target_kind, int32_t* value32, int64_t* value64, double* value, CPrgElement* element);

// Java's double to long and int conversions: NaN gives 0, a value out of
// range the nearest limit.
int64_t gJavaDoubleToLong(double d);
int32_t gJavaDoubleToInt(double d);

// --- conversions ---

// Whether a value of the source type may be stored in the target type (see
// conversions.cpp); 92 or 178 on `element` when one is given.
bool gCheckScalarConversion(CCompilePreprocessor& context, const CPrgElementCompilingData& target,
                            const CPrgElementCompilingData& source, bool strict, CPrgElement* element);
bool gCheckTypeConversion(CCompilePreprocessor& context, const CPrgElementCompilingData& target,
                          const CPrgElementCompilingData& source, bool strict, CPrgElement* element);
// The type Java computes a numeric operation on a value of the type in:
// 字节, 短整数 and 字符 are promoted to 整数; any other type stays.
inline int32_t gPromotedNumericType(int32_t type) { return type >= 0 && type < 3 ? 3 : type; }
// Whether Java needs a cast to store a value of the numeric source type in
// the numeric target type: any change that is no widening (字符 widens to
// neither 字节 nor 短整数, nothing widens to 字符).
inline bool gNeedsJavaNumericCast(int32_t source, int32_t target) {
    if (source < 0 || source > 5 || target < 0 || target > 5 || source == target) return false;
    return target < source || target == 2 || (source == 2 && target < 2);
}
// The compiling data of an element, made when it has none.
CPrgElementCompilingData& gEnsureCompilingData(CPrgElement* element);
// A line of a block that only holds a comment (or was emptied).
bool gIsCommentLine(const CPrgElement* e);
// The built-in keyword a statement's text names, -1 for none.
int32_t gBuiltinKeywordOf(const CPrgElement* e);
