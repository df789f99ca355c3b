/*
 * Converts between numbers and UTF-16 text using fixed ASCII rules, independent of the process
 * locale. ReadSaturated does the blank, sign and digit scan for both integer readers and clamps to
 * the requested range. The strict gParse*Text checks accept a whole text only when it fits their
 * grammar, then hand the actual reading to the lenient readers. Text is written through
 * gFormatTextTo, a bounded wrapper around the platform wide formatter.
 */
#include "foundation/numutil.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdarg>
#include <string>

#include "platform/wformat.h"
#include "foundation/textutil.h"

namespace {

// Blanks, sign and digits, saturating at the limits of [min, max].
int64_t ReadSaturated(const char16_t* t, int64_t min, int64_t max) {
    if (!t) return 0;
    while (*t && *t <= 32) ++t;
    bool negative = false;
    if (*t == u'+' || *t == u'-') negative = *t++ == u'-';
    // accumulate the magnitude as unsigned; the limit of a negative value is one larger
    uint64_t limit = negative ? uint64_t(0) - uint64_t(min) : uint64_t(max);
    uint64_t mag = 0;
    bool over = false;
    for (; gIsAsciiDigit(*t); ++t) {
        unsigned d = unsigned(*t - u'0');
        // This is mag*10+d > limit rearranged so it cannot overflow. For 32 bits, "2147483648"
        // reaches d=8 with mag 214748364 > (2147483647-8)/10 = 214748363, so it saturates to
        // INT32_MAX; after '-' the limit is 2147483648, so the same digits give INT32_MIN exactly.
        if (over || mag > (limit - d) / 10) {
            over = true;
            // Digits after the overflow are still consumed but no longer change the result.
            continue;
        }
        mag = mag * 10 + d;
    }
    if (over) return negative ? min : max;
    // Negating through uint64_t lets a magnitude of 2^63 become INT64_MIN without signed overflow.
    return negative ? int64_t(uint64_t(0) - mag) : int64_t(mag);
}

bool IsSignedDecimal(const char16_t* t) {
    // No leading blanks are allowed here, and a lone "+" fails because gIsDecimalDigits rejects
    // the empty rest.
    if (*t == u'+' || *t == u'-') ++t;
    return gIsDecimalDigits(t);
}

bool IsHexLiteral(const char16_t* t) { return t[0] == u'0' && (t[1] == u'x' || t[1] == u'X') && gIsHexDigits(t + 2); }
}  // namespace

int gFormatTextTo(char16_t* buf, size_t capacity, const char16_t* fmt, ...) {
    // With no room at all, nothing is written, not even the terminating 0.
    if (!buf || capacity == 0) return 0;
    va_list ap;
    va_start(ap, fmt);
    int n = gFormatWideToArrayV(buf, capacity, fmt, ap);
    va_end(ap);
    if (n < 0) {
        buf[0] = 0;
        return -1;
    }
    // A formatted length of capacity or more means the text was cut, so the answer is clipped to
    // the units actually kept.
    return size_t(n) < capacity ? n : int(capacity - 1);
}

const char16_t* gInt64ToText(int64_t value, char16_t (&buf)[kInt64TextUnits]) {
    char16_t* p = buf + kInt64TextUnits - 1;
    *p = 0;
    bool negative = value < 0;
    // For INT64_MIN, 0 - 2^63 wraps to 2^63, which fits in uint64_t, so its digits come out right.
    uint64_t mag = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        *--p = char16_t(u'0' + mag % 10);
        mag /= 10;
    } while (mag);
    if (negative) *--p = u'-';
    return p;
}

int64_t gTextToInt64(const char16_t* t) { return ReadSaturated(t, INT64_MIN, INT64_MAX); }

// The value is saturated to the 32-bit range first, so the narrowing cast never changes it.
int32_t gTextToInt32(const char16_t* t) { return int32_t(ReadSaturated(t, INT32_MIN, INT32_MAX)); }

double gTextToDouble(const char16_t* t) {
    if (!t) return 0;
    while (*t && *t <= 32) ++t;
    bool negative = false;
    if (*t == u'+' || *t == u'-') negative = *t++ == u'-';
    // the number is ASCII; anything else ends it
    std::string ascii;
    // Collecting stops at a blank, a non-ASCII unit or 400 characters; from_chars then finds where
    // the number actually ends.
    for (; *t > 32 && *t < 128 && ascii.size() < 400; ++t) ascii.push_back(char(*t));
    // A second sign ("--5", "+-1") yields 0 instead of a negated value.
    if (ascii.empty() || ascii[0] == '+' || ascii[0] == '-') return 0;
    double v = 0;
    auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, std::chars_format::general);
    // "1e999" overflows and becomes HUGE_VAL; "1e-999" has a negative exponent before the end of
    // the match and becomes 0.0.
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone then; take the limit the text points to
        bool tiny = false;
        for (const char* p = ascii.data(); p < r.ptr; ++p)
            if ((*p == 'e' || *p == 'E') && p + 1 < r.ptr && p[1] == '-') tiny = true;
        v = tiny ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
        return 0;
    }
    return negative ? -v : v;
}

uint64_t gParseHexDigits(const char16_t* t) {
    uint64_t v = 0;
    if (!t) return 0;
    // Each digit shifts in 4 bits, so digits beyond the sixteenth push the oldest ones out.
    for (int d; (d = gHexDigitValue(*t)) >= 0; ++t) v = v << 4 | uint64_t(d);
    return v;
}

const char16_t* gParseDecimalDigits(const char16_t* p, int64_t* out) {
    if (!p || !gIsAsciiDigit(*p)) return nullptr;
    int64_t v = 0;
    for (; gIsAsciiDigit(*p); ++p) {
        const int digit = *p - u'0';
        // Once v is INT64_MAX, the test stays true, so every further digit keeps it at INT64_MAX.
        v = v > (INT64_MAX - digit) / 10 ? INT64_MAX : v * 10 + digit;
    }
    if (out) *out = v;
    return p;
}

bool gIsDecimalDigits(const char16_t* t) {
    if (!t || !*t) return false;
    for (; *t; ++t)
        if (!gIsAsciiDigit(*t)) return false;
    return true;
}

bool gIsHexDigits(const char16_t* t) {
    if (!t || !*t) return false;
    for (; *t; ++t)
        if (gHexDigitValue(*t) < 0) return false;
    return true;
}

bool gParseIntText(const char16_t* t, int64_t* out) {
    if (!t || !*t) return false;
    int64_t v;
    // "0xFFFFFFFFFFFFFFFF" becomes -1 through the cast, while decimal "3000000000" saturates to
    // INT32_MAX.
    if (IsHexLiteral(t)) v = int64_t(gParseHexDigits(t + 2));
    else if (IsSignedDecimal(t)) v = gTextToInt32(t);
    else return false;
    if (out) *out = v;
    return true;
}

bool gParseInt64Text(const char16_t* t, int64_t* out) {
    if (!t || !*t) return false;
    int64_t v;
    if (IsHexLiteral(t)) v = int64_t(gParseHexDigits(t + 2));
    else if (IsSignedDecimal(t)) v = gTextToInt64(t);
    else return false;
    if (out) *out = v;
    return true;
}

bool gParseDoubleText(const char16_t* t, double* out) {
    if (!t) return false;
    const char16_t* p = t;
    if (*p == u'+' || *p == u'-') ++p;
    // A leading '.' is rejected, so ".5" fails while "5." passes.
    if (!gIsAsciiDigit(*p)) return false;
    bool dot = false;
    for (; gIsAsciiDigit(*p) || *p == u'.'; ++p) {
        if (*p == u'.') {
            if (dot) return false;
            dot = true;
        }
    }
    if (*p == u'e' || *p == u'E') {
        ++p;
        if (*p == u'+' || *p == u'-') ++p;
        if (!gIsAsciiDigit(*p)) return false;
        while (gIsAsciiDigit(*p)) ++p;
    }
    if (*p) return false;
    // The grammar has already been checked in full, so the lenient reader sees only well-formed
    // text.
    if (out) *out = gTextToDouble(t);
    return true;
}

int gDoubleToText(double value, int digits, char16_t* buf, size_t capacity) {
    return gFormatTextTo(buf, capacity, u"%.*G", digits, value);
}

uint32_t gScaleRgbColour(uint32_t colour, double factor) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double c = double((colour >> shift) & 0xFF) * factor;
        // For 0x00804020 times 2, the channels become 0x40 and 0x80, and 0x100 clamps to 0xFF,
        // giving 0x00FF8040. Fractions are truncated.
        if (!(c > 0)) c = 0;  // also NaN
        if (c > 255) c = 255;
        result |= uint32_t(c) << shift;
    }
    return result;
}
