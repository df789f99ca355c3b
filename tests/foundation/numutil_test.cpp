/*
 * Checks the numeric text helpers against tables of inputs and expected results. The helpers
 * covered are integer-to-text conversion into a fixed array, lenient and whole-text parsers for
 * integers and doubles, digit-run scanners, bounded formatting, colour channel scaling, and
 * wrapping 32- and 64-bit arithmetic. Each test walks its table and tags a failure with the input,
 * and no test depends on another.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "foundation/numutil.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

// The returned pointer, not buf itself, is where the text starts, so the string is built from the
// return value; INT64_MIN checks that a value with no positive counterpart still gets its sign and
// digits.
TEST(Int64Text, WritesEveryValueBackwardsIntoTheArray) {
    const struct {
        int64_t value;
        const char16_t* text;
    } cases[] = {
        {0, u"0"},
        {-1, u"-1"},
        {7, u"7"},
        {1234567890123LL, u"1234567890123"},
        {INT64_MAX, u"9223372036854775807"},
        {INT64_MIN, u"-9223372036854775808"},
    };
    for (const auto& c : cases) {
        // The array must hold the longest case, "-9223372036854775808", which is 20 units plus the
        // terminator that std::u16string needs.
        char16_t buf[kInt64TextUnits];
        EXPECT_EQ(std::u16string(gInt64ToText(c.value, buf)), c.text) << c.value;
    }
}

// The lenient readers skip leading spaces, take one sign and stop at the first non-digit. They
// clamp instead of wrapping: "2147483648" stays 2147483648 as 64 bits but becomes INT32_MAX as 32
// bits, and a twenty-digit run becomes INT64_MAX. Text with no digit, including a lone "-", gives
// 0.
TEST(NumberText, ReadsWithSaturationLikeTheRuntime) {
    const struct {
        const char16_t* text;
        int64_t as64;
        int32_t as32;
    } cases[] = {
        {u"  +42", 42, 42},
        {u"-17xyz", -17, -17},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"-", 0, 0},
        {u"2147483648", 2147483648LL, INT32_MAX},
        {u"-2147483649", -2147483649LL, INT32_MIN},
        {u"9223372036854775807", INT64_MAX, INT32_MAX},
        {u"99999999999999999999", INT64_MAX, INT32_MAX},
        {u"-9223372036854775808", INT64_MIN, INT32_MIN},
        {u"-99999999999999999999", INT64_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gTextToInt64(c.text), c.as64) << U8(c.text);
        EXPECT_EQ(gTextToInt32(c.text), c.as32);
    }
    // A null pointer reads as 0, like empty text.
    EXPECT_EQ(gTextToInt64(nullptr), 0);
}

// These succeed only when the whole text is consumed, so a leading space, a trailing letter, a
// bare "0x" or a dot fails. A "0x" or "0X" prefix selects hex. A value out of 32-bit range still
// succeeds but clamps, so "4294967296" gives true and INT32_MAX.
TEST(NumberText, WholeTextParsers) {
    const struct {
        const char16_t* text;
        bool ok32;
        int64_t v32;
        bool ok64;
        int64_t v64;
    } cases[] = {
        {u"0x1F", true, 31, true, 31},
        {u"0XfF", true, 255, true, 255},
        {u"0xFFFFFFFFFF", true, 0xFFFFFFFFFFLL, true, 0xFFFFFFFFFFLL},
        {u"-12", true, -12, true, -12},
        {u"+7", true, 7, true, 7},
        {u"4294967296", true, INT32_MAX, true, 4294967296LL},
        {u"-4294967296", true, INT32_MIN, true, -4294967296LL},
        {u"12a", false, 0, false, 0},
        {u"0x", false, 0, false, 0},
        {u"0x1G", false, 0, false, 0},
        {u"", false, 0, false, 0},
        {u"-", false, 0, false, 0},
        {u" 1", false, 0, false, 0},
        {u"1.0", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        // Starting at 99 lets the next check prove that a failed parse leaves the output
        // untouched.
        int64_t v = 99;
        EXPECT_EQ(gParseIntText(c.text, &v), c.ok32) << U8(c.text);
        EXPECT_EQ(v, c.ok32 ? c.v32 : 99);
        v = 99;
        EXPECT_EQ(gParseInt64Text(c.text, &v), c.ok64);
        EXPECT_EQ(v, c.ok64 ? c.v64 : 99);
    }
}

// The strict parser needs a digit first, so ".5" fails; it allows at most one dot, and an exponent
// needs a digit after its optional sign. "1." is accepted as 1.
TEST(NumberText, DoubleTextsNeedADigitFirstAndAtMostOneDot) {
    const struct {
        const char16_t* text;
        bool ok;
        double value;
    } cases[] = {
        {u"1.5e-3", true, 0.0015}, {u"+2E+2", true, 200},  {u"-0.25", true, -0.25}, {u"1.", true, 1},
        {u"42", true, 42},         {u".5", false, 0},       {u"1.2.3", false, 0},    {u"1e", false, 0},
        {u"1e+", false, 0},        {u"abc", false, 0},      {u"", false, 0},         {u"1 ", false, 0},
        {u"--1", false, 0},
    };
    for (const auto& c : cases) {
        double v = -99;
        EXPECT_EQ(gParseDoubleText(c.text, &v), c.ok) << U8(c.text);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value);
        } else {
            EXPECT_EQ(v, -99);
        }
    }
    // The lenient reader accepts leading spaces and ".5" and stops at trailing letters. It gives 0
    // when there is no digit, infinity for "1e999" and 0 for "1e-999".
    EXPECT_DOUBLE_EQ(gTextToDouble(u"  2.5abc"), 2.5);
    EXPECT_DOUBLE_EQ(gTextToDouble(u"-1e3"), -1000);
    EXPECT_DOUBLE_EQ(gTextToDouble(u".5"), 0.5);
    EXPECT_EQ(gTextToDouble(u"abc"), 0);
    EXPECT_EQ(gTextToDouble(u"-"), 0);
    EXPECT_TRUE(std::isinf(gTextToDouble(u"1e999")));
    EXPECT_EQ(gTextToDouble(u"1e-999"), 0);
}

TEST(NumberText, DigitRuns) {
    // Hex digits are read while they last; with none the result is 0.
    EXPECT_EQ(gParseHexDigits(u"ffz"), 255u);
    EXPECT_EQ(gParseHexDigits(u"z"), 0u);
    int64_t v = -1;
    const char16_t* t = u"123x";
    // For "123x" the returned position is just past the run, three units in; text that does not
    // start with a digit gives null.
    EXPECT_EQ(gParseDecimalDigits(t, &v), t + 3);
    EXPECT_EQ(v, 123);
    EXPECT_EQ(gParseDecimalDigits(u"x", &v), nullptr);
    // a run too long for 63 bits stays past every range check instead of
    // wrapping round to a small or negative value
    EXPECT_NE(gParseDecimalDigits(u"9223372036854775807", &v), nullptr);
    EXPECT_EQ(v, INT64_MAX);
    // Values one past INT64_MAX and far longer runs all stop at INT64_MAX and still report a run.
    for (const char16_t* run : {u"9223372036854775808", u"18446744073709551617", u"99999999999999999999999"}) {
        EXPECT_NE(gParseDecimalDigits(run, &v), nullptr);
        EXPECT_EQ(v, INT64_MAX) << gUtf16ToUtf8(run);
    }
    // The output pointer may be null; the run is still scanned.
    EXPECT_NE(gParseDecimalDigits(u"9", nullptr), nullptr);
    // gIsDecimalDigits needs at least one digit and no sign; gIsHexDigits takes either letter case
    // and rejects null.
    EXPECT_TRUE(gIsDecimalDigits(u"0123"));
    EXPECT_FALSE(gIsDecimalDigits(u""));
    EXPECT_FALSE(gIsDecimalDigits(u"-1"));
    EXPECT_TRUE(gIsHexDigits(u"aF09"));
    EXPECT_FALSE(gIsHexDigits(u"g"));
    EXPECT_FALSE(gIsHexDigits(nullptr));
}

TEST(NumberText, FormattingIntoAnArrayIsBounded) {
    char16_t small[8];
    // The array form truncates to the array and returns the units written: 8 units keep 7
    // characters and the terminator.
    EXPECT_EQ(gFormatTextTo(small, u"%s", u"0123456789"), 7);
    EXPECT_EQ(std::u16string(small), u"0123456");
    char16_t exact[6];
    // The count is in units, not bytes, hence sizeof / 2; "-1234" is 5 units plus the terminator,
    // exactly 6.
    EXPECT_EQ(gFormatTextTo(exact, sizeof exact / 2, u"%d", -1234), 5);
    EXPECT_EQ(std::u16string(exact), u"-1234");
    // A rejected format returns -1 and leaves empty text.
    EXPECT_EQ(gFormatTextTo(small, u"%n"), -1);
    EXPECT_EQ(std::u16string(small), u"");
    char16_t buf[32];
    const struct {
        double value;
        int digits;
        const char16_t* text;
    } cases[] = {
        {0.1, 13, u"0.1"},
        {3.14159265358979, 8, u"3.1415927"},
        {1e20, 13, u"1E+20"},
        {-2.5, 8, u"-2.5"},
        {123456789.0, 8, u"1.2345679E+08"},
    };
    for (const auto& c : cases) {
        gDoubleToText(c.value, c.digits, buf, 32);
        EXPECT_EQ(std::u16string(buf), c.text);
    }
    // With room for only 4 units, 1/3 is cut to "0.3", and 3 is the count written without the
    // terminator.
    EXPECT_EQ(gDoubleToText(1.0 / 3, 13, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"0.3");
}

// Each of the low three bytes is multiplied and clamped to 0..255, and the top byte is cleared.
// 0xFF * 0.5 truncates to 0x7F, 0x80 * 3 = 384 clamps to 0xFF, and negative or NaN factors give 0.
TEST(Colour, ScalesEachChannelAndClamps) {
    EXPECT_EQ(gScaleRgbColour(0x00FF8040u, 0.5), 0x007F4020u);
    EXPECT_EQ(gScaleRgbColour(0xFF102030u, 1.0), 0x00102030u);
    EXPECT_EQ(gScaleRgbColour(0x00808080u, 3.0), 0x00FFFFFFu);
    EXPECT_EQ(gScaleRgbColour(0x00808080u, -1.0), 0u);
    EXPECT_EQ(gScaleRgbColour(0x00808080u, NAN), 0u);
}

// Nothing traps. INT32_MIN / -1 is INT32_MIN with remainder 0. Sums and differences wrap. 65536 *
// 65536 keeps the low 32 bits, which are 0. Division by zero gives 0 for both quotient and
// remainder. Division truncates toward zero, so -7 / 2 is -3 and -7 % 2 is -1.
TEST(WrappingArithmetic, BehavesLikeTwosComplementWithoutTraps) {
    const struct {
        char op;
        int32_t a, b, expected;
    } cases[] = {
        {'/', INT32_MIN, -1, INT32_MIN}, {'%', INT32_MIN, -1, 0},        {'+', INT32_MAX, 1, INT32_MIN},
        {'-', INT32_MIN, 1, INT32_MAX},  {'*', 65536, 65536, 0},         {'*', INT32_MIN, -1, INT32_MIN},
        {'/', 7, 2, 3},                  {'/', -7, 2, -3},               {'%', -7, 2, -1},
        {'/', 5, 0, 0},                  {'%', 5, 0, 0},                 {'n', INT32_MIN, 0, INT32_MIN},
    };
    for (const auto& c : cases) {
        int32_t r = 0;
        switch (c.op) {
        case '+': r = gWrapAdd32(c.a, c.b); break;
        case '-': r = gWrapSub32(c.a, c.b); break;
        case '*': r = gWrapMul32(c.a, c.b); break;
        case '/': r = gWrapDiv32(c.a, c.b); break;
        case '%': r = gWrapMod32(c.a, c.b); break;
        // The 'n' cases negate a and ignore b.
        case 'n': r = gWrapNeg32(c.a); break;
        }
        EXPECT_EQ(r, c.expected) << c.a << ' ' << c.op << ' ' << c.b;
    }
    // The 64-bit forms keep the same rules at the INT64 limits.
    EXPECT_EQ(gWrapDiv64(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(gWrapMod64(INT64_MIN, -1), 0);
    EXPECT_EQ(gWrapAdd64(INT64_MAX, 1), INT64_MIN);
    EXPECT_EQ(gWrapMul64(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(gWrapSub64(INT64_MIN, 1), INT64_MAX);
    EXPECT_EQ(gWrapDiv64(1, 0), 0);
}

}  // namespace
