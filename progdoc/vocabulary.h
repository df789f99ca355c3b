// The built-in vocabulary of the program language: the 51 basic types,
// keywords, operators, statements and built-in functions, the "@" attribute
// names, the fixed names and the small value lists, with their look-ups.
//
// The tables are built once, on first use, and never change. This file needs
// nothing beyond foundation/, so every module that wants the words (the
// document model, the editor, the pinyin input method) links it alone.
#pragma once

#include <cstdint>

class CPrgElement;

// One operand record (32 bytes): a parameter of an operator, a statement or
// a built-in function.
struct BUILTIN_OPERAND {
    uint32_t flags;  // kOperand* bits
    uint32_t reserved;
    const char16_t* name;
    const char16_t* type_name;  // "" = any type
    const char16_t* description;
};

enum : uint32_t {
    kOperandVariable = 0x1,         // the argument must be a variable or parameter
    kOperandNumericConstant = 0x2,  // the argument must be a numeric constant
    kOperandOptional = 0x4,         // may be omitted (trailing arguments only)
    kOperandRepeats = 0x8,          // the last record repeats: any number of operands
    kOperandClassName = 0x20,       // the argument names a class
    kOperandTypeName = 0x30,        // the argument names a data type
};

// Bits of BUILTIN_KEYWORD::flags.
enum : uint32_t {
    kBuiltinOpensBlock = 0x1,   // a statement with a body of child statements
    kBuiltinBareCall = 0x2,     // called without arguments it is written without "()"
    kBuiltinRightToLeft = 0x4,  // an operator whose level groups from the right
    kBuiltinComputes = 0x8,     // an operator that computes a value (all but "." and "=")
};

struct BUILTIN_KEYWORD {
    int32_t id;  // row 0..50
    const char16_t* name;
    int32_t name_length;
    uint32_t name_hash;
    const char16_t* target_name;  // "" when the row has none
    const char16_t* description;
    uint32_t flags;
    int32_t level;  // operator level 1..8 of rows 13..31, -1 for the others
    int32_t operand_count;
    const BUILTIN_OPERAND* operands;
    const char16_t* result_type;  // "" when the word yields no fixed type
};

// Row numbers that other code names.
enum : int32_t {
    kBuiltinByte = 0,
    kBuiltinShort = 1,
    kBuiltinChar = 2,
    kBuiltinInt = 3,
    kBuiltinLong = 4,
    kBuiltinDouble = 5,
    kBuiltinBool = 6,
    kBuiltinText = 7,
    kBuiltinLastBasicType = 7,
    kBuiltinThis = 8,
    kBuiltinSuper = 9,
    kBuiltinTrue = 10,
    kBuiltinFalse = 11,
    kBuiltinNull = 12,
    kBuiltinMember = 13,      // "."
    kBuiltinArrayMember = 14, // "$取数组成员"
    kBuiltinNegate = 15,      // "$取负数"
    kBuiltinCast = 16,        // "$类型转换"
    kBuiltinMultiply = 17,
    kBuiltinDivide = 18,
    kBuiltinModulo = 19,
    kBuiltinAdd = 20,
    kBuiltinSubtract = 21,
    kBuiltinInstanceOf = 26,
    kBuiltinEqual = 27,       // "=="
    kBuiltinNotEqual = 28,
    kBuiltinAnd = 29,
    kBuiltinOr = 30,
    kBuiltinAssign = 31,      // "="
    kBuiltinFirstOperator = 13,
    kBuiltinLastOperator = 31,
    kBuiltinWhile = 32,
    kBuiltinFor = 33,
    kBuiltinIf = 34,
    kBuiltinElseIf = 35,
    kBuiltinContinue = 36,
    kBuiltinBreak = 37,
    kBuiltinReturn = 38,
    kBuiltinCompileError = 46,
    kBuiltinAssert = 47,
    kBuiltinIsDebugBuild = 48,
    kBuiltinReceiveEvents = 49,
    kBuiltinClassOutputName = 50,
    kBuiltinKeywordCount = 51,
};

// The whole table (kBuiltinKeywordCount rows, row i has id i).
const BUILTIN_KEYWORD* gGetBuiltinKeywords();
// Row `id`, or null outside 0..50.
const BUILTIN_KEYWORD* gGetBuiltinKeyword(int32_t id);

// The row with id first_id..last_id (inclusive) whose name equals the text
// trimmed of units <= 32 at both ends (hash, length, then units); null when
// none or when the trimmed text is empty. length < 0: up to the terminator.
// Basic types are looked up with last id kBuiltinLastBasicType.
const BUILTIN_KEYWORD* gLookupBuiltinKeyword(const char16_t* text, int64_t length, int32_t last_id);
const BUILTIN_KEYWORD* gLookupBuiltinKeyword(const char16_t* text, int64_t length, int32_t first_id,
                                             int32_t last_id);

// Operators (ids 13..31): 1 when the row has fewer than two operand records,
// 3 when its last operand record repeats, else 2. 0 for every other id.
int gGetOperatorArity(int32_t id);

// A name with its length and 31-bit hash.
struct BUILTIN_NAME {
    const char16_t* name;
    int32_t length;
    uint32_t hash;
};

// The "@" attribute names, in this order.
enum : int32_t {
    kAttrPropertyVariable = 0,  // "@属性变量"
    kAttrValueDetailType,       // "@值细节类型"
    kAttrChoiceList,            // "@列表选择项"
    kAttrExtraText,             // "@附加文本"
    kAttrNoStatic,              // "@禁止静态"
    kAttrConstantClass,         // "@常量类"
    kAttrOutputName,            // "@输出名"
    kAttrVirtualMethod,         // "@虚拟方法"
    kAttrExternalBaseClass,     // "@外部基础类"
    kAttrNoObjectCreation,      // "@禁止创建对象"
    kAttrNoFlowCheck,           // "@禁止流程检查"
    kAttrDependsOn,             // "@依赖类"
    kBuiltinAttributeCount = 12,
};
const BUILTIN_NAME* gGetBuiltinAttributeNames();

// The five fixed names.
struct BUILTIN_FIXED_NAMES {
    BUILTIN_NAME entry_class;       // "启动类"
    BUILTIN_NAME entry_method;      // "启动方法"
    BUILTIN_NAME class_initialiser; // "类初始化"
    BUILTIN_NAME class_cleanup;     // "类清理"
    BUILTIN_NAME output_name_attr;  // "@输出名"
};
const BUILTIN_FIXED_NAMES& gGetFixedNames();

// Value-detail types: "" (0), "颜色", "文件名", "字体", "定宽字体" (4).
enum : int32_t { kValueDetailTypeCount = 5 };
const char16_t* gGetValueDetailTypeName(int32_t index);  // "" outside the list
// Position in the list, else the text as a decimal number 0..4, else 0.
int32_t gParseValueDetailType(const char16_t* text);

// Constant-class base types: the eight basic types, then "文本到ID" (8).
enum : int32_t { kConstClassTypeCount = 9, kConstClassTextToId = 8 };
const char16_t* gGetConstClassTypeName(int32_t index);  // "" outside the list
// Position in the list, else the text as a decimal number 0..8, else -1.
int32_t gParseConstClassType(const char16_t* text);

// The stored name of the first entry with an equal hash and text, searched in
// the "@" attribute names, then in the caller's list; null when absent.
const char16_t* gFindNameInNameLists(const char16_t* name, uint32_t hash, const BUILTIN_NAME* list,
                                     int64_t list_count);

// An attribute descriptor: one row of an attribute table (the language's own
// attributes, or a project type's).
typedef bool (*AttrValidator)(int32_t element_type, int32_t subkind, int32_t role, intptr_t user_data);

enum : uint32_t {
    kAttrDescAllowsSuffix = 0x1,  // also matches name + "." + suffix
};

struct ATTR_DESCRIPTOR {
    uint32_t id;
    BUILTIN_NAME name;
    uint32_t reserved1;
    uint32_t flags;  // kAttrDesc* bits
    const char16_t* description;
    int32_t value_kind;  // literal class of the value, 0 when a class type is given
    const char16_t* class_type_name;  // "" unless the value is of a class type
    intptr_t edit_hint;  // how the editor edits the value (2: a file chosen with file_filter), 0 none
    const char16_t* choice_list;
    const char16_t* file_filter;
    intptr_t user_data;  // handed to the validator
    AttrValidator validator;  // null = no check
    int32_t element_type;     // -1 = any type
    int32_t name_list_index;  // -1 = none; else the class-name entry the element must derive from
    intptr_t reserved2;
};

// The text names the descriptor's attribute: it begins with "@" and equals
// the name (hash and units), or, when the descriptor allows a suffix, is the
// name followed by "." and a non-empty suffix.
bool gMatchBuiltinAttributeName(const ATTR_DESCRIPTOR& descriptor, const char16_t* text, uint32_t hash);

// Validators of the language's and the Android attribute tables.
bool gValidatePackageOrClass(int32_t element_type, int32_t subkind, int32_t role, intptr_t user_data);
bool gValidateClassOrMemberVariable(int32_t element_type, int32_t subkind, int32_t role, intptr_t user_data);
bool gValidateClassOrMethod(int32_t element_type, int32_t subkind, int32_t role, intptr_t user_data);

// Whether a descriptor applies to an element: its validator (when it has
// one) accepts the element's type, subkind and role, the element type
// matches (-1 = any), and, when the descriptor names an entry of the class
// name list, the element's "@输出名" value (unquoted, a leading "@" ignored)
// equals that entry; a class is also looked for along its base classes as
// the compile pre-processor resolved them. (Element-dependent: defined in
// elementvocabulary.cpp, which the other functions here do not need.)
bool gAttributeAppliesToElement(const ATTR_DESCRIPTOR& descriptor, const CPrgElement& element,
                                const BUILTIN_NAME* class_names, int64_t class_name_count);
