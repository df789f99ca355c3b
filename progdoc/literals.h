// Literal values and data-type names as the program language writes them:
// parsing a type name into a record and back, classifying literals and
// testing them against the basic types, quoting and unquoting text literals,
// and checking array initialisers.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"

// Result codes of the type-name, array-initialiser and statement-line
// parsers. They are message numbers; gGetParseResultText gives the text.
enum : int {
    kParseOk = 0,
    kParseNotStatement = 13,      // "当前成员不为语句型成员"
    kParseBadSyntax = 14,         // "语法格式无效"
    kParseNoDoubleQuote = 15,     // "双引号缺失"
    kParseNoSingleQuote = 16,     // "单引号缺失"
    kParseBracketMismatch = 17,   // "括号缺失或不匹配"
    kParseNameAfterDot = 18,      // "句点操作符后方必须跟随一个有效名称"
    kParseBadCharacter = 31,      // "发现字符处于无效位置"
    kParseEmptyTypeName = 35,     // "数据类型名称为空"
    kParseBadPackageName = 36,
    kParseBadTypeName = 37,
    kParseBasicTypeNotAllowed = 38,
    kParseBasicTypeInPackage = 39,
    kParseTooManyDimensions = 40,
    kParseBadDimension = 41,
    kParseNotArrayData = 42,
    kParseBadArrayData = 43,
    kParseEmptyArrayData = 44,
    kParseUnevenArrayData = 45,
    kParseMixedArrayData = 46,
};
// The message text of a result code; "" for codes without one.
const char16_t* gGetParseResultText(int code);

// --- data-type names ---

enum : int32_t { kMaxArrayDimensions = 8 };

struct DATA_TYPE_REF {
    int32_t basic_type = -1;  // row 0..7 of the built-in table, -1 for a class type
    CMemBuffer package;       // text before the last "." of the name ("" when none)
    CMemBuffer class_name;    // the class part of a class type ("" for a basic type)
    uint32_t package_hash = 0;
    uint32_t class_hash = 0;
    int32_t dimension_count = 0;
    int32_t dimensions[kMaxArrayDimensions] = {};  // 0 = size not given

    const char16_t* GetPackage() const { return package.GetText(); }
    const char16_t* GetClassName() const { return class_name.GetText(); }
    bool IsClassType() const { return basic_type < 0; }
};

// Parses a type name such as "整数", "com.example.类名" or "整数[3][4]".
// allowed_basic_types, when given, holds 8 flags: basic type i may be used.
// An empty (or blank) text gives kParseBadTypeName, or kParseEmptyTypeName
// when report_empty is set. Answers 0 or a result code; the record is reset
// first and holds what was read.
int gParseDataTypeName(const char16_t* text, DATA_TYPE_REF& out, const bool* allowed_basic_types = nullptr,
                       bool report_empty = false);
// Package "." class name when there is a package, else the class name alone.
CMemBuffer gFormatQualifiedName(const DATA_TYPE_REF& record);
// Frees the two texts of the record and resets it.
void gFreeDataTypeName(DATA_TYPE_REF& record);

// --- literals ---

enum : int32_t {
    kLiteralInvalid = 0,
    kLiteralInteger = 1,  // an integer or a character
    kLiteralFloat = 2,
    kLiteralBool = 3,
    kLiteralText = 4,
};

// The trimmed text "真" gives 1, "假" gives 0; anything else -1 (no logical literal).
int gParseBoolLiteral(const char16_t* text);
// The literal class of a trimmed text, and the value of an integer or
// character literal (value may be null). With text_fallback, a text that is
// no literal counts as text (class 4), except an array initialiser ("{").
int32_t gClassifyLiteral(const char16_t* text, bool text_fallback, int64_t* value = nullptr);
// Whether the literal may initialise basic type 0..7 (any text that is no
// other literal counts as text); *precision_loss (may be null) tells whether
// the value changes on the way: a floating literal into an integer type, or
// an integer outside the type's range.
bool gLiteralFitsBasicType(int32_t basic_type, const char16_t* text, bool* precision_loss = nullptr);

// Escapes the text (C escapes) and encloses it in double quotes. An empty
// text gives "\"\"" only when quote_empty, else "". Answers out's text.
const char16_t* gQuoteTextLiteral(const char16_t* text, CMemBuffer& out, bool quote_empty);
// The same for n units, a 0 unit among them ("\0" is a unit of a text
// like any other).
const char16_t* gQuoteTextUnits(const char16_t* text, int64_t n, CMemBuffer& out, bool quote_empty);
// The decoded content of a trimmed "..." literal, else the trimmed text.
// A decoded 0 unit stays in out ("a\0b" gives three units): the answer,
// read as a 0-terminated text, ends at it; out's text length counts all.
const char16_t* gUnquoteTextLiteral(const char16_t* text, CMemBuffer& out);

// A trimmed integer literal (decimal, or "0x" and hex digits) or quoted
// character literal within the type's range; false otherwise (out untouched).
bool gParseIntLiteral(const char16_t* text, int32_t* out);
bool gParseLongLiteral(const char16_t* text, int64_t* out);
// A trimmed floating or integer literal.
bool gParseDoubleLiteral(const char16_t* text, double* out);
// Whether a literal that gParseDoubleLiteral reads has a double of its own:
// false for one beyond the range of a double (1e400) and for one other than
// zero that rounds to zero (1e-400, 2e-324), which Java refuses to read.
bool gIsDoubleInRange(const char16_t* text);

// The shape of a checked array initialiser.
struct ARRAY_INIT_INFO {
    int32_t element_class = kLiteralInvalid;  // literal class of the members
    int32_t dimension_count = 0;
    int32_t sizes[kMaxArrayDimensions] = {};  // member count of each level
};

// Checks an array initialiser "{ ... }" (nested up to 8 levels) and writes
// its normalised form into out: "{ " members joined by ", " " }", logical
// members written as true_word / false_word (kept as written when null).
// Answers 0 or a result code (42..46, 40 too deep, 17 brackets).
int gParseArrayInitializer(const char16_t* text, CMemBuffer& out, ARRAY_INIT_INFO* info = nullptr,
                           const char16_t* true_word = nullptr, const char16_t* false_word = nullptr);
