// Java literals of typed values: every place that writes a value of a known
// basic type into the Java text (statement leaves, initialisers of members,
// locals and arrays, property assignments) writes it through here, so that
// the literal has the value and the Java type the declared type gives,
// whatever form the program wrote it in.
#include <cmath>
#include <string>

#include "android/javagen/javagen.h"
#include "android/precompile/stmtchecks.h"
#include "foundation/textutil.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/vocabulary.h"

namespace {

std::u16string TrimmedLiteral(const char16_t* text) {
    std::u16string t = text ? text : u"";
    size_t begin = 0, end = t.size();
    while (begin < end && t[begin] <= u' ') ++begin;
    while (end > begin && t[end - 1] <= u' ') --end;
    return t.substr(begin, end - begin);
}

bool IsHexSpelling(const std::u16string& t) {
    return t.size() > 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X');
}

// A floating spelling that Java reads as the same double: digits, one
// point, an exponent; no hexadecimal and no character.
bool IsJavaFloatSpelling(const std::u16string& t) {
    bool mark = false, digit = false;
    for (char16_t c : t) {
        if (c >= u'0' && c <= u'9') digit = true;
        else if (c == u'.' || c == u'e' || c == u'E') mark = true;
        else if (c != u'+' && c != u'-') return false;
    }
    return mark && digit && !IsHexSpelling(t);
}

std::u16string Decimal(int64_t value) {
    char16_t text[40];
    gFormatWideToArray(text, 40, u"%lld", static_cast<long long>(value));
    return text;
}

// A char as a Java character literal: C escapes (Java reads them alike),
// a surrogate half as a Unicode escape (it has no UTF-8 form of its own).
std::u16string JavaCharLiteral(char16_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        char16_t text[16];
        gFormatWideToArray(text, 16, u"'\\u%04X'", unsigned(c));
        return text;
    }
    CMemBuffer escaped;
    gEscapeText(&c, &c + 1, escaped);
    std::u16string out = u"'";
    out += escaped.GetText();
    out += u'\'';
    return out;
}

std::u16string JavaDouble(double value) {
    if (std::isnan(value)) return u"(0.0 / 0.0)";
    if (std::isinf(value)) return value > 0 ? kJavaPositiveInfinity : kJavaNegativeInfinity;
    char16_t text[40];
    gFormatDoubleLiteral(value, text);
    return text;
}

// A long literal of the value: hex digits beyond 32 bits keep their
// spelling (the same 64-bit pattern); fewer would read as a different long
// with the suffix (0xFFFFFFFFL is 4294967295, the literal's value is -1), so
// that value is written in decimal.
std::u16string LongLiteral(const std::u16string& t, int64_t value) {
    int32_t narrow = 0;
    const bool wide_hex = IsHexSpelling(t) && !gParseIntLiteral(t.c_str(), &narrow);
    return (wide_hex ? t : Decimal(value)) + u'L';
}

// A literal that is no 32-bit integer in Java's own form: a long with its
// suffix, a floating one as a double; empty when the text is no number.
std::u16string OwnNumber(const std::u16string& t) {
    int64_t wide = 0;
    if (gClassifyLiteral(t.c_str(), false) == kLiteralInteger && gParseLongLiteral(t.c_str(), &wide))
        return LongLiteral(t, wide);
    double value = 0;
    if (gClassifyLiteral(t.c_str(), false) == kLiteralFloat && gParseDoubleLiteral(t.c_str(), &value))
        return JavaDouble(value);
    return u"";
}

// A quoted Java text with every lone surrogate half as a Unicode escape:
// it has no UTF-8 form, and the file is UTF-8. A pair stays as it is.
std::u16string WithSurrogatesEscaped(const char16_t* quoted) {
    std::u16string out;
    for (const char16_t* p = quoted; *p; ++p) {
        const char16_t c = *p;
        const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            out += c;
            out += *++p;
        } else if (high || low) {
            char16_t text[8];
            gFormatWideToArray(text, 8, u"\\u%04X", unsigned(c));
            out += text;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::u16string gJavaLiteral(int32_t basic_type, const char16_t* text, bool assignment) {
    const std::u16string t = TrimmedLiteral(text);
    switch (basic_type) {
    case kBuiltinBool: {
        const int value = gParseBoolLiteral(t.c_str());
        return value == 1 ? u"true" : value == 0 ? u"false" : t;
    }
    case kBuiltinText: {
        // a text value may be written without its quotes
        CMemBuffer unquoted, quoted;
        gUnquoteTextLiteral(t.c_str(), unquoted);
        // every unit, a NUL among them (Java reads the escape "\0" as one)
        return WithSurrogatesEscaped(gQuoteTextUnits(unquoted.GetText(), unquoted.GetTextLength(), quoted, true));
    }
    case kBuiltinChar: {
        int32_t value = 0;
        if (gParseIntLiteral(t.c_str(), &value)) return JavaCharLiteral(char16_t(uint32_t(value)));
        const std::u16string own = OwnNumber(t);
        return own.empty() ? t : u"(char) " + own;
    }
    case kBuiltinByte:
    case kBuiltinShort:
    case kBuiltinInt: {
        int32_t value = 0;
        if (!gParseIntLiteral(t.c_str(), &value)) {
            // beyond 32 bits or floating: Java's narrowing of the literal
            const std::u16string own = OwnNumber(t);
            if (own.empty()) return t;
            const char16_t* cast = basic_type == kBuiltinByte    ? u"(byte) "
                                   : basic_type == kBuiltinShort ? u"(short) "
                                                                 : u"(int) ";
            return cast + own;
        }
        std::u16string out = IsHexSpelling(t) ? t : Decimal(value);
        // Java narrows an int constant only where it is assigned and only
        // when it fits; anywhere else (an argument, an operand) a byte or
        // short value needs its cast
        const bool fits =
            basic_type == kBuiltinByte ? value >= -128 && value <= 127 : value >= -32768 && value <= 32767;
        if (basic_type == kBuiltinInt || (assignment && fits)) return out;
        return (basic_type == kBuiltinByte ? u"(byte) " : u"(short) ") + out;
    }
    case kBuiltinLong: {
        int64_t value = 0;
        if (!gParseLongLiteral(t.c_str(), &value)) {
            const std::u16string own = OwnNumber(t);
            return own.empty() ? t : u"(long) " + own;
        }
        return LongLiteral(t, value);
    }
    case kBuiltinDouble: {
        double value = 0;
        if (!gParseDoubleLiteral(t.c_str(), &value)) return t;
        // a spelling Java refuses (1e-400 rounds to zero) as the value read
        if (IsJavaFloatSpelling(t) && gIsDoubleInRange(t.c_str())) return t;
        return JavaDouble(value);
    }
    default:
        return t;
    }
}

std::u16string gJavaArrayLiteral(int32_t basic_type, const char16_t* text) {
    // Every member of the nested braces goes through gJavaLiteral; braces,
    // commas and blanks stay as written.
    std::u16string out;
    const char16_t* p = text ? text : u"";
    while (*p) {
        const char16_t c = *p;
        if (c == u'{' || c == u'}' || c == u',' || c <= u' ') {
            out += c;
            ++p;
            continue;
        }
        const char16_t* end = p;
        if (c == u'"' || c == u'\'') {
            end = gSkipQuotedText(p);
            if (!end) end = p + gTextLen(p);
        } else {
            while (*end && *end != u',' && *end != u'}' && *end != u'{') ++end;
            while (end > p && end[-1] <= u' ') --end;
        }
        out += gJavaLiteral(basic_type, std::u16string(p, end).c_str(), true);
        p = end;
    }
    return out;
}
