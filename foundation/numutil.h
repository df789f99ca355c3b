// Number texts and integer arithmetic.
//
// Every conversion here works in the C locale, whatever locale the process
// runs in: numbers are written with '.' and read with '.', always.
// Integer arithmetic of the language wraps like 32-bit (or 64-bit) two's
// complement and never traps.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>

// printf-style UTF-16 formatting (the formatter of platform/wformat.h) into a
// caller's array of `capacity` units. At most capacity - 1 units are written,
// always followed by a 0 unit. Answers the units written, or -1 for a bad
// format (the array then holds "").
int gFormatTextTo(char16_t* buf, size_t capacity, const char16_t* fmt, ...);
template <size_t N>
int gFormatTextTo(char16_t (&buf)[N], const char16_t* fmt, auto... args) {
    return gFormatTextTo(static_cast<char16_t*>(buf), N, fmt, args...);
}

// Decimal text of a 64-bit value, built backwards in the array; answers its
// first unit ("0", "-1", "-9223372036854775808").
constexpr size_t kInt64TextUnits = 26;
const char16_t* gInt64ToText(int64_t value, char16_t (&buf)[kInt64TextUnits]);

// Blanks, an optional sign and decimal digits; an overflow gives the maximum
// (or the minimum after '-'); no digit gives 0.
int64_t gTextToInt64(const char16_t* t);
// The same read as 32 bits (what a Windows program read with _wtoi).
int32_t gTextToInt32(const char16_t* t);
// Leading blanks, then the longest decimal number at the start (sign, digits,
// '.', exponent; also "inf" and "nan"); 0 when there is none.
double gTextToDouble(const char16_t* t);

// Value of the hexadecimal digits at the start (no prefix; wraps past 64 bits).
uint64_t gParseHexDigits(const char16_t* t);
// A run of decimal digits into *out (out may be null), INT64_MAX for a run
// too long for it, so that a range check on the value refuses it; answers
// the unit after the run, or null when p holds no digit.
const char16_t* gParseDecimalDigits(const char16_t* p, int64_t* out);
// Non-empty and only such digits.
bool gIsDecimalDigits(const char16_t* t);
bool gIsHexDigits(const char16_t* t);

// The whole text is "0x"/"0X" and hexadecimal digits, or an optional sign and
// decimal digits read as a 32-bit value and sign-extended. False for anything
// else (out is then left alone).
bool gParseIntText(const char16_t* t, int64_t* out);
// The same with the decimal part read as 64 bits.
bool gParseInt64Text(const char16_t* t, int64_t* out);
// The whole text is an optional sign, a digit first, digits with at most one
// '.', and an optional 'E'/'e' exponent with an optional sign and digits.
bool gParseDoubleText(const char16_t* t, double* out);

// Writes a double with `digits` significant digits ("%.<digits>G") in the C
// locale; answers the units written (the array always ends in 0).
int gDoubleToText(double value, int digits, char16_t* buf, size_t capacity);

// Each of the three 8-bit channels of a 0x00BBGGRR colour times the factor,
// clamped to 0..255; the top byte is 0.
uint32_t gScaleRgbColour(uint32_t colour, double factor);

// Two's complement arithmetic without traps: MIN / -1 = MIN, MIN % -1 = 0;
// a zero divisor gives 0.
inline int32_t gWrapAdd32(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t gWrapSub32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t gWrapMul32(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t gWrapNeg32(int32_t a) { return int32_t(0u - uint32_t(a)); }
inline int32_t gWrapDiv32(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return gWrapNeg32(a);
    return a / b;
}
inline int32_t gWrapMod32(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}
inline int64_t gWrapAdd64(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
inline int64_t gWrapSub64(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
inline int64_t gWrapMul64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
inline int64_t gWrapNeg64(int64_t a) { return int64_t(uint64_t(0) - uint64_t(a)); }
inline int64_t gWrapDiv64(int64_t a, int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return gWrapNeg64(a);
    return a / b;
}
inline int64_t gWrapMod64(int64_t a, int64_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// A 64-bit value clamped into the 32-bit range.
inline int32_t gClampToInt32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
