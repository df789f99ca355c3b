/*
 * Reads and writes the program language's literals and data-type names. The private Range holds a
 * span of UTF-16 units, trimmed of units <= 32, and feeds the classifiers. ClassifyRange tries, in
 * order, the logical words, quoted text, a character literal, a floating reading and an integer
 * reading. ReadIntegerValue gives each integer spelling one value, which gParseIntLiteral,
 * gParseLongLiteral and gParseDoubleLiteral all share. gParseDataTypeName fills a DATA_TYPE_REF
 * from package, name and bracketed dimensions. gParseArrayInitializer drives ArrayInitParser,
 * which checks every nested level against the first branch seen at that depth and writes a
 * normalised copy; failures answer the numbered codes that gGetParseResultText turns into
 * messages.
 */
#include "progdoc/literals.h"

#include <cmath>

#include "foundation/numutil.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"
#include "progdoc/vocabulary.h"

namespace {

// A half-open span [begin, end) over text owned elsewhere; nothing is copied, so the text must
// outlive the Range.
struct Range {
    const char16_t* begin;
    const char16_t* end;
    int64_t Length() const { return end - begin; }
    bool IsEmpty() const { return begin == end; }
};

// The text without units <= 32 at both ends.
Range Trimmed(const char16_t* text) {
    // A null text is read as empty, so every public entry point that trims accepts null.
    if (!text) text = u"";
    const char16_t* end = text + gTextLen(text);
    while (text < end && *text <= 32) ++text;
    while (end > text && end[-1] <= 32) --end;
    return {text, end};
}

// The same trimming over a span that is not 0-terminated, as used for one member of an array
// initialiser.
Range Trimmed(const char16_t* begin, const char16_t* end) {
    while (begin < end && *begin <= 32) ++begin;
    while (end > begin && end[-1] <= 32) --end;
    return {begin, end};
}

// Compares the lengths first, then unit by unit, so a longer text that starts with the word never
// matches.
bool Equals(Range r, const char16_t* word) {
    int64_t n = int64_t(gTextLen(word));
    if (r.Length() != n) return false;
    for (int64_t i = 0; i < n; ++i)
        if (r.begin[i] != word[i]) return false;
    return true;
}


// Answers -1 for any non-hex unit; callers treat that as the end of a valid literal.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A quoted character literal: one unit (or one escape) between single quotes.
bool ParseCharLiteral(Range r, int64_t* value) {
    // At least three units are needed, a quote, one unit or escape, and a quote; "''" is rejected
    // here.
    if (r.Length() < 3 || r.begin[0] != u'\'' || r.end[-1] != u'\'') return false;
    const char16_t* content_end = r.end - 1;
    char16_t c = 0;
    const char16_t* next = gDecodeEscapedChar(r.begin + 1, content_end, &c);
    // Exactly one decoded character must fill the quotes; "'ab'" stops decoding before the closing
    // quote and fails.
    if (next != content_end) return false;
    if (value) *value = c;
    return true;
}

// Whether the text spells a hex literal ("0x" and digits), after an
// optional sign.
bool IsHexSpelling(Range r) {
    const char16_t* p = r.begin;
    if (p < r.end && (*p == u'+' || *p == u'-')) ++p;
    // Needs at least one unit after "0x"; a bare "0x" falls through to the decimal reading, which
    // then fails on the "x".
    return r.end - p > 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X');
}

// A whole integer literal: an optional sign and decimal digits within 64
// bits, or an optional sign, "0x" and at most 16 hex digits (taken as a
// 64-bit pattern, the sign left to `negative`; `hex_bits` tells how many of
// the digits were significant).
bool ParseIntegerText(Range r, int64_t* value, int* hex_bits, bool* negative_hex) {
    // value is written only on success; hex_bits is -1 for a decimal spelling and 4 per
    // significant digit for hex.
    const char16_t* p = r.begin;
    if (p == r.end) return false;
    if (negative_hex) *negative_hex = false;
    if (IsHexSpelling(r)) {
        const bool negative = *p == u'-';
        if (*p == u'+' || *p == u'-') ++p;
        p += 2;
        uint64_t v = 0;
        int digits = 0;
        for (; p < r.end; ++p) {
            int h = HexValue(*p);
            if (h < 0) return false;
            // Leading zeros are not counted, so "0x00000000FFFFFFFF" still has 8 digits and counts
            // as a 32-bit pattern.
            if (digits == 0 && h == 0) continue;  // leading zeros
            // A 17th significant digit would shift bits out of the 64-bit value, so it fails
            // instead.
            if (++digits > 16) return false;
            v = (v << 4) | uint64_t(h);
        }
        *value = int64_t(v);
        if (hex_bits) *hex_bits = digits * 4;
        if (negative_hex) *negative_hex = negative;
        return true;
    }
    bool negative = false;
    // The sign is consumed here, so "-" or "+" alone leaves p at the end and fails on the next
    // line.
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    if (p == r.end) return false;
    uint64_t v = 0;
    // A negative number may reach 2^63, whose negation is the smallest int64; a positive one stops
    // at 2^63-1.
    const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    for (; p < r.end; ++p) {
        if (!gIsAsciiDigit(*p)) return false;
        uint64_t d = uint64_t(*p - u'0');
        // Overflow test done before multiplying. For "9223372036854775808", the last digit 8 meets
        // v=922337203685477580 > (2^63-1-8)/10 = 922337203685477579 and fails; with a leading "-"
        // the limit is 2^63, the quotient is 922337203685477580 and the text is accepted.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    *value = negative ? int64_t(0 - v) : int64_t(v);
    if (hex_bits) *hex_bits = -1;
    return true;
}

// An integer or character literal's one value, the same at every site and
// for every target type: hex digits up to 32 bits are a 32-bit pattern, as
// Java reads an int literal (0xFFFFFFFF is -1, 0x80000000 the smallest
// 整数); more of them are a 64-bit pattern (0x100000000 stays 2^32). A sign
// before hex digits negates that value as Java negates one of its width,
// wrapping: -0x80000000 is the smallest 整数 again, -0xFFFFFFFF is 1 and
// -0x100000000 the 长整数 -2^32.
bool ReadIntegerValue(Range r, int64_t* value) {
    if (ParseCharLiteral(r, value)) return true;
    int hex_bits = -1;
    bool negative_hex = false;
    int64_t v;
    if (!ParseIntegerText(r, &v, &hex_bits, &negative_hex)) return false;
    // Traces: "0xFFFFFFFF" has 32 bits, so bits 0xFFFFFFFF gives int32 -1; "-0xFFFFFFFF" gives
    // 0-0xFFFFFFFF = 1; "0x100000000" has 36 bits and stays 4294967296.
    if (hex_bits >= 0 && hex_bits <= 32) {
        uint32_t bits = uint32_t(uint64_t(v));
        if (negative_hex) bits = 0u - bits;
        v = int32_t(bits);
    } else if (negative_hex) {
        v = int64_t(uint64_t(0) - uint64_t(v));
    }
    *value = v;
    return true;
}

bool ParseDouble(Range r, double* out) {
    CMemBuffer copy;
    // Copies the span into a 0-terminated buffer, because gParseDoubleText reads up to a
    // terminator.
    copy.SetTextN(r.begin, r.Length());
    return gParseDoubleText(copy.GetText(), out);
}

bool HasFloatMark(Range r) {
    for (const char16_t* p = r.begin; p < r.end; ++p)
        if (*p == u'.' || *p == u'e' || *p == u'E') return true;
    return false;
}

int32_t ClassifyRange(Range r, bool text_fallback, int64_t* value) {
    // What a non-literal answers depends on the caller: text when falling back, otherwise invalid.
    const int32_t failed = text_fallback ? kLiteralText : kLiteralInvalid;
    // The logical words are checked before the empty test; neither is empty, so the order does not
    // change the outcome.
    if (Equals(r, u"真") || Equals(r, u"假")) return kLiteralBool;
    if (r.IsEmpty()) return failed;
    char16_t c = r.begin[0];
    // An array initialiser is never a scalar literal, even with text_fallback.
    if (c == u'{') return kLiteralInvalid;
    if (c == u'"') {
        // The quoted text must end exactly at the range end; "\"a\" b" leaves units after it and
        // fails.
        const char16_t* after = gSkipQuotedText(r.begin);
        return after == r.end ? kLiteralText : failed;
    }
    if (c == u'\'') return ParseCharLiteral(r, value) ? kLiteralInteger : failed;
    // A number must start with a digit, or with a sign followed by a digit; ".5" and "-.5" are not
    // numeric here.
    bool numeric = gIsAsciiDigit(c) || ((c == u'+' || c == u'-') && r.Length() > 1 && gIsAsciiDigit(r.begin[1]));
    if (!numeric) return failed;
    // "0x1E" holds an "E" but is an integer: the floating reading only wins
    // when it succeeds.
    double d;
    if (HasFloatMark(r) && ParseDouble(r, &d)) return kLiteralFloat;
    int64_t v;
    if (ReadIntegerValue(r, &v)) {
        if (value) *value = v;
        return kLiteralInteger;
    }
    return failed;
}

}  // namespace

// Codes match the kParse enum in literals.h; any unlisted code, kParseOk included, gives "".
const char16_t* gGetParseResultText(int code) {
    switch (code) {
        case 13: return u"当前成员不为语句型成员";
        case 14: return u"语法格式无效";
        case 15: return u"双引号缺失";
        case 16: return u"单引号缺失";
        case 17: return u"括号缺失或不匹配";
        case 18: return u"句点操作符后方必须跟随一个有效名称";
        case 31: return u"发现字符处于无效位置";
        case 35: return u"数据类型名称为空";
        case 36: return u"无效的包名称,必须为有效的全名称且中间至少包括一个句点分隔符.";
        case 37: return u"无效的数据类型名称";
        case 38: return u"所使用的基础数据类型不被当前项目所支持";
        case 39: return u"基础数据类型不位于任何包中";
        case 40: return u"所定义的数组维数过多";
        case 41: return u"所定义数组的维值无效";
        case 42: return u"不是数组数据";
        case 43: return u"无效的数组数据";
        case 44: return u"数组数据为空";
        case 45: return u"多维数组数据中存在成员数目不一致的维";
        case 46: return u"数组数据成员的数据类型不一致";
        default: return u"";
    }
}

// --- data-type names ---

void gFreeDataTypeName(DATA_TYPE_REF& record) {
    // Resets every field to its default so the record can be filled again; basic_type -1 marks a
    // class type.
    record.basic_type = -1;
    record.package.Free();
    record.class_name.Free();
    record.package_hash = 0;
    record.class_hash = 0;
    record.dimension_count = 0;
    for (int32_t& d : record.dimensions) d = 0;
}

int gParseDataTypeName(const char16_t* text, DATA_TYPE_REF& out, const bool* allowed_basic_types,
                       bool report_empty) {
    // The record is cleared first, so on an error it keeps only what was read before the failing
    // step.
    gFreeDataTypeName(out);
    if (!text) text = u"";
    const char16_t* end = text + gTextLen(text);
    const char16_t* p = text;
    while (p < end && *p <= 32) ++p;
    // Without report_empty, a blank text goes on and fails below as an empty name with
    // kParseBadTypeName.
    if (p == end && report_empty) return kParseEmptyTypeName;

    // The name part ends at the first "["; its last "." splits off the package.
    const char16_t* name_end = p;
    while (name_end < end && *name_end != u'[') ++name_end;
    // The search stops at the first "[", so a "." inside the dimensions never splits off a
    // package.
    const char16_t* dot = nullptr;
    for (const char16_t* q = p; q < name_end; ++q)
        if (*q == u'.') dot = q;
    if (dot) {
        // The package must be non-empty and gSkipDottedName must consume it exactly up to the last
        // dot; otherwise the answer is kParseBadPackageName.
        if (dot == p || gSkipDottedName(p, dot) != dot) return kParseBadPackageName;
        out.package.SetTextN(p, dot - p);
        out.package_hash = gNameHash(p, dot - p);
        p = dot + 1;
    }

    // The class or basic type name: not starting with a digit.
    const char16_t* name = p;
    while (p < end && gIsNameCharW(*p)) ++p;
    // Fails on an empty name, such as "pkg." or "[3]", and on a name that starts with a digit.
    if (p == name || gIsAsciiDigit(*name)) return kParseBadTypeName;
    // Only the keyword rows up to kBuiltinLastBasicType are searched, so other keywords become
    // class names.
    if (const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(name, p - name, kBuiltinLastBasicType)) {
        // The allowed flags are checked before the package test, so a disallowed basic type
        // written with a package gives 38, not 39.
        if (allowed_basic_types && !allowed_basic_types[row->id]) return kParseBasicTypeNotAllowed;
        if (dot) return kParseBasicTypeInPackage;
        out.basic_type = row->id;
    } else {
        out.class_name.SetTextN(name, p - name);
        out.class_hash = gNameHash(name, p - name);
    }

    // Dimensions.
    bool any_sized = false, any_unsized = false;
    for (;;) {
        while (p < end && *p <= 32) ++p;
        if (p == end || *p != u'[') break;
        // A ninth "[" is refused before any array index goes past the 8 slots.
        if (out.dimension_count == kMaxArrayDimensions) return kParseTooManyDimensions;
        ++p;
        while (p < end && *p <= 32) ++p;
        int64_t size = 0;
        if (p < end && gIsAsciiDigit(*p)) {
            while (p < end && gIsAsciiDigit(*p)) {
                // Once size passes 2147483647 the remaining digits are only skipped, so size stays
                // far from int64 overflow and is rejected below.
                if (size <= 2147483647) size = size * 10 + (*p - u'0');
                ++p;
            }
            // Size 0 is refused because 0 is reserved in dimensions[] for an unsized bracket;
            // sizes run from 1 to 2147483646.
            if (size == 0 || size > 2147483646) return kParseBadDimension;
            any_sized = true;
        } else {
            any_unsized = true;
        }
        while (p < end && *p <= 32) ++p;
        // Blanks are allowed inside the brackets, as in "[ 3 ]", but only a "]" may close a
        // bracket.
        if (p == end || *p != u']') return kParseBracketMismatch;
        ++p;
        out.dimensions[out.dimension_count++] = int32_t(size);
    }
    // Any unit after the last dimension that is not a blank or "[", such as "整数 x", makes the name
    // invalid.
    if (p != end) return kParseBadTypeName;
    // Brackets must be all sized or all empty: "[3][]" gives kParseBadDimension, while "[3][4]"
    // and "[][]" are accepted.
    if (any_sized && any_unsized) return kParseBadDimension;
    return kParseOk;
}

CMemBuffer gFormatQualifiedName(const DATA_TYPE_REF& record) {
    CMemBuffer text;
    // A basic-type record has an empty class_name and no package, so it formats as "".
    if (!record.package.IsTextEmpty()) {
        text.SetText(record.GetPackage());
        text.AppendChar(u'.');
        text.AppendText(record.GetClassName());
    } else {
        text.SetText(record.GetClassName());
    }
    return text;
}

// --- literals ---

int gParseBoolLiteral(const char16_t* text) {
    // Blanks around the word are ignored, so " 真 " gives 1.
    Range r = Trimmed(text);
    if (Equals(r, u"真")) return 1;
    if (Equals(r, u"假")) return 0;
    return -1;
}

int32_t gClassifyLiteral(const char16_t* text, bool text_fallback, int64_t* value) {
    return ClassifyRange(Trimmed(text), text_fallback, value);
}

bool gLiteralFitsBasicType(int32_t basic_type, const char16_t* text, bool* precision_loss) {
    if (precision_loss) *precision_loss = false;
    int64_t value = 0;
    // Classified with text fallback, so any text that is not another literal counts as text.
    int32_t cls = gClassifyLiteral(text, true, &value);
    switch (basic_type) {
        case kBuiltinBool: return cls == kLiteralBool;
        case kBuiltinText: return cls == kLiteralText;
        // Any number fits a double, and precision_loss stays false for it.
        case kBuiltinDouble: return cls == kLiteralInteger || cls == kLiteralFloat;
        case kBuiltinByte:
        case kBuiltinShort:
        case kBuiltinChar:
        case kBuiltinInt:
        case kBuiltinLong: break;
        default: return false;
    }
    if (cls != kLiteralInteger && cls != kLiteralFloat) return false;
    // A floating literal always loses its fraction in an integer type; a 长整数 (long) never reports
    // loss for an integer, because ReadIntegerValue already keeps it within 64 bits.
    bool loss = cls == kLiteralFloat;
    if (cls == kLiteralInteger) {
        switch (basic_type) {
            // The value of a character literal is its unit, so 'A' (65) fits a byte and also a
            // char.
            case kBuiltinByte: loss = value < -128 || value > 127; break;
            case kBuiltinShort: loss = value < -32768 || value > 32767; break;
            case kBuiltinChar: loss = value < 0 || value > 65535; break;
            case kBuiltinInt: {
                // a 64-bit hex pattern (0xFFFFFFFFFFFFFFFF) is a 长整数 even
                // where its value would fit, as in a statement
                int32_t as_int = 0;
                loss = !gParseIntLiteral(text, &as_int);
                break;
            }
            default: break;
        }
    }
    if (precision_loss) *precision_loss = loss;
    return true;
}

const char16_t* gQuoteTextLiteral(const char16_t* text, CMemBuffer& out, bool quote_empty) {
    return gQuoteTextUnits(text, text ? int64_t(gTextLen(text)) : 0, out, quote_empty);
}

const char16_t* gQuoteTextUnits(const char16_t* text, int64_t n, CMemBuffer& out, bool quote_empty) {
    // A null or empty input never reaches the escaper; the answer is then either an empty literal
    // or an empty text.
    if (!text || n <= 0) {
        out.SetText(quote_empty ? u"\"\"" : u"");
        return out.GetText();
    }
    CMemBuffer escaped;
    gEscapeText(text, text + n, escaped);
    out.SetText(u"\"");
    out.AppendText(escaped.GetText());
    out.AppendChar(u'"');
    return out.GetText();
}

const char16_t* gUnquoteTextLiteral(const char16_t* text, CMemBuffer& out) {
    Range r = Trimmed(text);
    // A lone quote has length 1 and is returned unchanged by the else branch.
    if (r.Length() >= 2 && r.begin[0] == u'"' && r.end[-1] == u'"') {
        out.SetText(u"");
        const char16_t* p = r.begin + 1;
        const char16_t* end = r.end - 1;
        while (p < end) {
            char16_t c = 0;
            p = gDecodeEscapedChar(p, end, &c);
            out.AppendTextN(&c, 1);  // a 0 unit too, which AppendChar would skip
        }
    } else {
        // Text without quotes is returned trimmed but not decoded.
        out.SetTextN(r.begin, r.Length());
    }
    return out.GetText();
}

bool gParseLongLiteral(const char16_t* text, int64_t* out) {
    int64_t v;
    if (!ReadIntegerValue(Trimmed(text), &v)) return false;
    *out = v;
    return true;
}

bool gParseIntLiteral(const char16_t* text, int32_t* out) {
    Range r = Trimmed(text);
    int64_t v;
    int hex_bits = -1;
    // A character literal is a single unit, so it always fits 32 bits.
    if (ParseCharLiteral(r, &v)) {
        *out = int32_t(v);
        return true;
    }
    // more than 32 hex digits' bits need 64 (0x0FFFFFFFF fits: its leading
    // zero is no digit of the value)
    if (!ParseIntegerText(r, &v, &hex_bits, nullptr) || hex_bits > 32 || !ReadIntegerValue(r, &v)) return false;
    // ReadIntegerValue already folded 32-bit hex patterns; this check rejects a decimal outside
    // int32, such as "4294967295".
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = int32_t(v);
    return true;
}

bool gParseDoubleLiteral(const char16_t* text, double* out) {
    Range r = Trimmed(text);
    if (r.IsEmpty()) return false;
    // The floating reading is tried first; hex and character literals reach the integer fallback,
    // so "'A'" gives 65.0.
    if (ParseDouble(r, out)) return true;
    int64_t v;
    if (!ReadIntegerValue(r, &v)) return false;
    *out = double(v);
    return true;
}

bool gIsDoubleInRange(const char16_t* text) {
    double value = 0;
    if (!gParseDoubleLiteral(text, &value)) return false;
    if (std::isinf(value) || std::isnan(value)) return false;
    // Any finite non-zero result is in range; only a zero result needs a closer look.
    if (value != 0) return true;
    // Zero: a floating spelling with a digit other than 0 before its
    // exponent underflowed (an integer or character spelling never does).
    Range r = Trimmed(text);
    // Zero can only come from underflow when the spelling has a fraction or exponent mark and is
    // not a hex literal.
    if (!HasFloatMark(r) || IsHexSpelling(r)) return true;
    // Only the mantissa is scanned: "0.0e5" is a true zero, "1e-400" has the digit 1 and is
    // refused.
    for (const char16_t* p = r.begin; p < r.end && *p != u'e' && *p != u'E'; ++p)
        if (*p >= u'1' && *p <= u'9') return false;
    return true;
}

// --- array initialisers ---

namespace {

class ArrayInitParser {
public:
    ArrayInitParser(const char16_t* begin, const char16_t* end, const char16_t* true_word,
                    const char16_t* false_word, CMemBuffer& out)
        : p_(begin), end_(end), true_word_(true_word), false_word_(false_word), out_(out) {}

    // Parses "{ ... }" at p_ (which is a "{") at the given nesting depth.
    int ParseLevel(int depth) {
        // Depths 0 to 7 are allowed, so at most 8 nested levels; the sizes_ and level_kind_ arrays
        // hold one slot per depth.
        if (depth >= kMaxArrayDimensions) return kParseTooManyDimensions;
        ++p_;  // "{"
        out_.AppendText(u"{ ");
        int64_t count = 0;
        // One level holds only literals or only braces: "{1, {2}}" fails with kParseBadArrayData.
        int kind = 0;  // 1 literals, 2 sub-initialisers
        for (;;) {
            SkipBlanks();
            if (p_ == end_) return kParseBracketMismatch;
            // "{}" and "{ , }" are refused, but a trailing ",}" after a member reaches ParseMember
            // with an empty span and fails there.
            if (*p_ == u'}' && count == 0) return kParseEmptyArrayData;
            if (count > 0) out_.AppendText(u", ");
            if (*p_ == u'{') {
                if (kind == 1) return kParseBadArrayData;
                kind = 2;
                int r = ParseLevel(depth + 1);
                if (r) return r;
            } else {
                if (kind == 2) return kParseBadArrayData;
                kind = 1;
                int r = ParseMember();
                if (r) return r;
            }
            ++count;
            SkipBlanks();
            if (p_ == end_) return kParseBracketMismatch;
            if (*p_ == u',') {
                ++p_;
                continue;
            }
            if (*p_ == u'}') break;
            // A stray closing bracket of another kind is reported as a bracket mismatch; anything
            // else as bad data.
            return *p_ == u']' || *p_ == u')' ? kParseBracketMismatch : kParseBadArrayData;
        }
        ++p_;  // "}"
        out_.AppendText(u" }");
        // Every branch of a level has the same shape: the same member count
        // and the same kind of members.
        if (level_kind_[depth] == 0) {
            // The first level closed at a depth sets its shape. Inner levels close first, so for
            // "{ {1,2}, {3} }" depth 1 records size 2 and the second branch fails with
            // kParseUnevenArrayData.
            level_kind_[depth] = kind;
            sizes_[depth] = int32_t(count);
            // depth_count_ ends as the deepest depth reached plus one, which is the dimension
            // count.
            if (depth + 1 > depth_count_) depth_count_ = depth + 1;
        } else if (level_kind_[depth] != kind) {
            return kParseBadArrayData;
        } else if (sizes_[depth] != count) {
            // Same kind but a different member count is reported separately from a kind mismatch.
            return kParseUnevenArrayData;
        }
        return kParseOk;
    }

    const char16_t* Position() const { return p_; }
    int32_t ElementClass() const { return element_class_; }
    int32_t DepthCount() const { return depth_count_; }
    const int32_t* Sizes() const { return sizes_; }

private:
    void SkipBlanks() {
        while (p_ < end_ && *p_ <= 32) ++p_;
    }

    // One literal member up to the next "," or "}" of this level.
    int ParseMember() {
        const char16_t* start = p_;
        // Quoted units are skipped as a whole, so a "," or "}" inside "\"a,b\"" does not end the
        // member.
        while (p_ < end_ && *p_ != u',' && *p_ != u'}') {
            if (*p_ == u'"' || *p_ == u'\'') {
                // A quote with no closing quote before end_ makes the member bad data.
                const char16_t* after = gSkipQuotedText(p_);
                if (!after || after > end_) return kParseBadArrayData;
                p_ = after;
                continue;
            }
            if (*p_ == u'{') return kParseBadArrayData;
            ++p_;
        }
        Range r = Trimmed(start, p_);
        if (r.IsEmpty()) return kParseBadArrayData;
        // No text fallback here: a bare word such as "abc" is invalid and rejects the whole
        // initialiser.
        int32_t cls = ClassifyRange(r, false, nullptr);
        if (cls == kLiteralInvalid) return kParseBadArrayData;
        if (element_class_ == kLiteralInvalid) {
            element_class_ = cls;
        } else if (cls != element_class_) {
            // Integers and floats may mix; the class then becomes float for all members, while
            // mixing with text or logical values fails.
            bool numbers = (cls == kLiteralInteger || cls == kLiteralFloat) &&
                           (element_class_ == kLiteralInteger || element_class_ == kLiteralFloat);
            if (!numbers) return kParseMixedArrayData;
            element_class_ = kLiteralFloat;  // integers widen to floating
        }
        // Logical members are replaced only when both words are given; otherwise they are copied
        // as written.
        if (cls == kLiteralBool && true_word_ && false_word_)
            out_.AppendText(Equals(r, u"真") ? true_word_ : false_word_);
        else
            out_.AppendTextN(r.begin, r.Length());
        return kParseOk;
    }

    const char16_t* p_;
    const char16_t* end_;
    const char16_t* true_word_;
    const char16_t* false_word_;
    CMemBuffer& out_;
    // kLiteralInvalid means no member has been read yet; it becomes the class of the first
    // literal.
    int32_t element_class_ = kLiteralInvalid;
    int32_t depth_count_ = 0;
    // 0 means no level at this depth has closed yet; after that it holds 1 for literals or 2 for
    // sub-initialisers.
    int level_kind_[kMaxArrayDimensions] = {};
    int32_t sizes_[kMaxArrayDimensions] = {};
};

}  // namespace

int gParseArrayInitializer(const char16_t* text, CMemBuffer& out, ARRAY_INIT_INFO* info,
                           const char16_t* true_word, const char16_t* false_word) {
    out.SetText(u"");
    // info is reset up front, so on failure the caller sees the defaults.
    if (info) *info = ARRAY_INIT_INFO();
    Range r = Trimmed(text);
    // The trimmed text must both start with "{" and end with "}" to count as array data at all.
    if (r.IsEmpty() || r.begin[0] != u'{' || r.end[-1] != u'}') return kParseNotArrayData;
    ArrayInitParser parser(r.begin, r.end, true_word, false_word, out);
    int result = parser.ParseLevel(0);
    // The outer level must close at the last unit: "{1}{2}" stops after "{1}" and is reported as a
    // bracket mismatch.
    if (result == kParseOk && parser.Position() != r.end) result = kParseBracketMismatch;
    if (result != kParseOk) {
        // On failure the partial normalised text is discarded, so out never holds half an
        // initialiser.
        out.SetText(u"");
        return result;
    }
    if (info) {
        info->element_class = parser.ElementClass();
        info->dimension_count = parser.DepthCount();
        for (int i = 0; i < kMaxArrayDimensions; ++i) info->sizes[i] = parser.Sizes()[i];
    }
    return kParseOk;
}
