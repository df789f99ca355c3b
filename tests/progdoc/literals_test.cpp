/*
 * Drives the literal and data type name parsers through tables of cases. Each row gives an input
 * and its expected result code, where 0 means success and any other number names an error that
 * gGetParseResultText turns into a message. Rows also fix what the output structure holds after a
 * failure, so the test checks where parsing stops as well as whether it fails. A failing row
 * prints its input through SCOPED_TRACE or a streamed message. Hex literals get one value
 * everywhere: up to 32 bits they wrap as a 32-bit int, wider ones take a 64-bit pattern, and a
 * sign negates that value.
 */
#include "progdoc/literals.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/object.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

TEST(DataTypeNameTest, Table) {
    // The fields after result give the expected basic_type (-1 for a class name), the package and
    // class texts, the dimension count and the first two sizes, with 0 for an unsized dimension.
    struct Case {
        const char16_t* text;
        int result;
        int basic_type;
        const char16_t* package;
        const char16_t* class_name;
        int dimension_count;
        int dim0, dim1;
    };
    // Sizes must lie in 1..2147483646, so [0] and [2147483647] fail with 41, as does mixing sized
    // and unsized brackets. Eight bracket pairs pass and a ninth gives 40. A basic type name under
    // a package gives 39, and a malformed package gives 36. A bad part after a good package gives
    // 37, with that package already stored.
    const Case cases[] = {
        {u"整数", 0, 3, u"", u"", 0, 0, 0},
        {u"  文本型  ", 0, 7, u"", u"", 0, 0, 0},
        {u"整数[]", 0, 3, u"", u"", 1, 0, 0},
        {u"整数 [ ] [ ]", 0, 3, u"", u"", 2, 0, 0},
        {u"整数[3][ 4 ]", 0, 3, u"", u"", 2, 3, 4},
        {u"整数[3][]", 41, 3, u"", u"", 2, 3, 0},  // sized and unsized
        {u"整数[][3]", 41, 3, u"", u"", 2, 0, 3},
        {u"整数[0]", 41, 3, u"", u"", 0, 0, 0},
        {u"整数[2147483647]", 41, 3, u"", u"", 0, 0, 0},
        {u"整数[2147483646]", 0, 3, u"", u"", 1, 2147483646, 0},
        {u"整数[][][][][][][][]", 0, 3, u"", u"", 8, 0, 0},
        {u"整数[][][][][][][][][]", 40, 3, u"", u"", 8, 0, 0},
        {u"整数[3", 17, 3, u"", u"", 0, 0, 0},
        {u"整数[x]", 17, 3, u"", u"", 0, 0, 0},
        {u"整数 x", 37, 3, u"", u"", 0, 0, 0},
        {u"整数[]x", 37, 3, u"", u"", 1, 0, 0},
        {u"com.example.整数", 39, -1, u"com.example", u"", 0, 0, 0},
        {u"com.example.窗口", 0, -1, u"com.example", u"窗口", 0, 0, 0},
        {u"com.example.窗口[2]", 0, -1, u"com.example", u"窗口", 1, 2, 0},
        {u"我的类", 0, -1, u"", u"我的类", 0, 0, 0},
        {u"com..x.类", 36, -1, u"", u"", 0, 0, 0},
        {u".类", 36, -1, u"", u"", 0, 0, 0},
        {u"1com.类", 36, -1, u"", u"", 0, 0, 0},
        {u"com.1类", 37, -1, u"com", u"", 0, 0, 0},
        {u"com.", 37, -1, u"com", u"", 0, 0, 0},
        {u"", 37, -1, u"", u"", 0, 0, 0},
        {u"   ", 37, -1, u"", u"", 0, 0, 0},
        {u"*", 37, -1, u"", u"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        DATA_TYPE_REF r;
        SCOPED_TRACE(U8(c.text));
        // Type and name fields are compared even after a failure, so they record how far the parse
        // got before it stopped.
        EXPECT_EQ(gParseDataTypeName(c.text, r), c.result);
        EXPECT_EQ(r.basic_type, c.basic_type);
        EXPECT_EQ(TextOrEmpty(r.GetPackage()), TextOrEmpty(c.package));
        EXPECT_EQ(TextOrEmpty(r.GetClassName()), TextOrEmpty(c.class_name));
        // Dimensions are checked only on success, since a failed row may leave them partly filled,
        // e.g. 整数[3][] stops with two.
        if (c.result == 0) {
            EXPECT_EQ(r.dimension_count, c.dimension_count);
            EXPECT_EQ(r.dimensions[0], c.dim0);
            EXPECT_EQ(r.dimensions[1], c.dim1);
        }
    }
}

TEST(DataTypeNameTest, HashesFormatAllowedTypesAndEmpty) {
    DATA_TYPE_REF r;
    // The parse stores name hashes beside the texts. gFormatQualifiedName joins package and class
    // with a dot, or gives the class alone when the package is empty, whose hash is then 0.
    ASSERT_EQ(gParseDataTypeName(u"com.example.窗口", r), 0);
    EXPECT_EQ(r.package_hash, gNameHash(u"com.example"));
    EXPECT_EQ(r.class_hash, gNameHash(u"窗口"));
    EXPECT_EQ(TextOrEmpty(gFormatQualifiedName(r).GetText()), u"com.example.窗口");
    ASSERT_EQ(gParseDataTypeName(u"窗口", r), 0);
    EXPECT_EQ(r.package_hash, 0u);
    EXPECT_EQ(TextOrEmpty(gFormatQualifiedName(r).GetText()), u"窗口");
    gFreeDataTypeName(r);
    EXPECT_TRUE(r.class_name.IsTextEmpty());

    // Eight flags, one per basic type. With the flag at index 5 cleared, 小数 fails with 38 while 整数
    // passes, and this check runs before any package is read.
    const bool no_double[8] = {true, true, true, true, true, false, true, true};
    EXPECT_EQ(gParseDataTypeName(u"小数", r, no_double), 38);
    EXPECT_EQ(gParseDataTypeName(u"整数", r, no_double), 0);
    EXPECT_EQ(gParseDataTypeName(u"com.小数", r, no_double), 38);  // checked before the package
    // Blank text gives 35 when the fourth argument is true and 37 when it is false.
    EXPECT_EQ(gParseDataTypeName(u"  ", r, nullptr, true), 35);
    EXPECT_EQ(gParseDataTypeName(u"", r, nullptr, false), 37);
}

TEST(LiteralTest, ClassifyTable) {
    // The class numbers are 0 for none, 1 integer, 2 floating, 3 bool and 4 text. The fallback
    // turns an unknown text into 4.
    struct Case {
        const char16_t* text;
        int plain;          // without the text fallback
        int with_fallback;
        int64_t value;      // for class 1
    };
    // INT64_MAX is an integer, but one more is neither an integer nor floating. A quoted character
    // yields its code unit, so '字' gives 0x5B57. "{1, 2}" stays 0 even with the fallback.
    const Case cases[] = {
        {u"真", 3, 3, 0},
        {u" 假 ", 3, 3, 0},
        {u"123", 1, 1, 123},
        {u"-42", 1, 1, -42},
        {u"+7", 1, 1, 7},
        {u"0x1E", 1, 1, 30},
        // a sign before hex digits: the negated value, not a floating "-0x1E"
        {u"-0x1E", 1, 1, -30},
        {u"+0x1E", 1, 1, 30},
        {u" -0x10 ", 1, 1, -16},
        {u"-0x", 0, 4, 0},
        {u"--0x10", 0, 4, 0},
        {u"-0xG", 0, 4, 0},
        {u"9223372036854775807", 1, 1, INT64_MAX},
        {u"9223372036854775808", 0, 4, 0},
        {u"1.5", 2, 2, 0},
        {u"-2.5e3", 2, 2, 0},
        {u"1e5", 2, 2, 0},
        {u"1.2.3", 0, 4, 0},
        {u"12abc", 0, 4, 0},
        {u"'a'", 1, 1, 97},
        {u"'\\n'", 1, 1, 10},
        {u"'字'", 1, 1, 0x5B57},
        {u"'ab'", 0, 4, 0},
        {u"''", 0, 4, 0},
        {u"'", 0, 4, 0},
        {u"\"abc\"", 4, 4, 0},
        {u"\"a\\\"b\"", 4, 4, 0},
        {u"\"abc", 0, 4, 0},
        {u"\"a\" \"b\"", 0, 4, 0},
        {u"{1, 2}", 0, 0, 0},
        {u"abc", 0, 4, 0},
        {u"", 0, 4, 0},
        {u"-", 0, 4, 0},
    };
    for (const Case& c : cases) {
        // v starts at -999 so that a value left unwritten shows. It is checked only for class 1,
        // and the second call passes null in its place.
        int64_t v = -999;
        EXPECT_EQ(gClassifyLiteral(c.text, false, &v), c.plain) << U8(c.text);
        if (c.plain == 1) {
            EXPECT_EQ(v, c.value);
        }
        EXPECT_EQ(gClassifyLiteral(c.text, true, nullptr), c.with_fallback);
    }
}

TEST(LiteralTest, FitsBasicTypeTable) {
    struct Case {
        // type is a basic type number. fits says whether the text can be read as that type, and
        // loss says whether reading it there loses information.
        int type;
        const char16_t* text;
        bool fits;
        bool loss;
    };
    // Type 0 holds -128..127, so 128 fits with loss. Type 2 is unsigned 16-bit: 65535 fits, while
    // 65536 and -1 lose. Type 7 takes quoted or unquoted text but not a number or a bool, and type
    // -1 fits nothing. For type 3, -0xFFFFFFFF negates -1 to give 1, so there is no loss.
    const Case cases[] = {
        {3, u"300", true, false},         {1, u"300", true, false},
        {0, u"300", true, true},          {0, u"-128", true, false},
        {0, u"127", true, false},         {0, u"128", true, true},
        {1, u"-32769", true, true},       {2, u"65535", true, false},
        {2, u"65536", true, true},        {2, u"-1", true, true},
        {2, u"'a'", true, false},         {3, u"2147483648", true, true},
        {4, u"2147483648", true, false},  {3, u"1.5", true, true},
        {4, u"1.5", true, true},          {3, u"真", false, false},
        {5, u"3", true, false},           {5, u"3.25", true, false},
        {5, u"\"3\"", false, false},      {6, u"真", true, false},
        {6, u"1", false, false},          {7, u"\"文本\"", true, false},
        {7, u"任意文本", true, false},    {7, u"12", false, false},
        {7, u"假", false, false},         {-1, u"1", false, false},
        // an 整数 reads hex digits of up to 32 bits as Java's int does
        {3, u"0x80000000", true, false},  {3, u"0xFFFFFFFF", true, false},
        {3, u"0x100000000", true, true},  {3, u"-2147483649", true, true},
        {0, u"0xFF", true, true},         {4, u"0xFFFFFFFF", true, false},
        // a signed one is the negated value of its width, wrapped as Java wraps it
        {0, u"-0x10", true, false},       {0, u"-0x81", true, true},
        {1, u"-0x8000", true, false},     {2, u"-0x10", true, true},
        {3, u"-0x80000000", true, false}, {3, u"-0xFFFFFFFF", true, false},
        {3, u"-0x7FFFFFFF", true, false}, {3, u"-0x100000000", true, true},
        {4, u"-0x100000000", true, false}, {5, u"-0x10", true, false},
        {5, u"-0x1E", true, false},
    };
    for (const Case& c : cases) {
        // loss starts opposite to the expected flag, so a flag the call never writes fails. It is
        // compared only when the text fits.
        bool loss = !c.loss;
        EXPECT_EQ(gLiteralFitsBasicType(c.type, c.text, &loss), c.fits) << c.type << " " << U8(c.text);
        if (c.fits) {
            EXPECT_EQ(loss, c.loss) << c.type;
        }
    }
}

TEST(LiteralTest, BoolIntLongDoubleParsers) {
    // Answers 1 for 真, 0 for 假 and -1 for anything else, null included. Surrounding spaces are
    // allowed.
    EXPECT_EQ(gParseBoolLiteral(u" 真 "), 1);
    EXPECT_EQ(gParseBoolLiteral(u"假"), 0);
    EXPECT_EQ(gParseBoolLiteral(u"真的"), -1);
    EXPECT_EQ(gParseBoolLiteral(nullptr), -1);

    int32_t i = 0;
    // Decimal text must fit the 32-bit range, but hex of up to 32 bits wraps: 0xFFFFFFFF reads as
    // -1, while 33 bits fail.
    EXPECT_TRUE(gParseIntLiteral(u" -2147483648 ", &i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_FALSE(gParseIntLiteral(u"2147483648", &i));
    EXPECT_TRUE(gParseIntLiteral(u"0xFFFFFFFF", &i));
    EXPECT_EQ(i, -1);
    EXPECT_FALSE(gParseIntLiteral(u"0x1FFFFFFFF", &i));
    // A sign negates the wrapped value. -0xFFFFFFFF is minus -1, which gives 1, and -0x80000000
    // stays INT32_MIN.
    for (const auto& [text, value] : {std::pair{u"-0x10", -16}, std::pair{u"-0x80000000", INT32_MIN},
                                      std::pair{u"-0xFFFFFFFF", 1}, std::pair{u"+0x7FFFFFFF", INT32_MAX}}) {
        i = 0;
        EXPECT_TRUE(gParseIntLiteral(text, &i)) << U8(text);
        EXPECT_EQ(i, value) << U8(text);
    }
    // a negated 长整数 stays one
    EXPECT_FALSE(gParseIntLiteral(u"-0x100000000", &i));
    EXPECT_FALSE(gParseIntLiteral(u"-0xFFFFFFFFFFFFFFFF", &i));
    // A quoted character reads as its code unit, 65 for A.
    EXPECT_TRUE(gParseIntLiteral(u"'A'", &i));
    EXPECT_EQ(i, 65);
    EXPECT_FALSE(gParseIntLiteral(u"1.0", &i));
    EXPECT_FALSE(gParseIntLiteral(u"", &i));

    int64_t l = 0;
    // INT64_MIN is accepted, while INT64_MAX plus one fails. An escape inside quotes, such as \t,
    // gives 9.
    EXPECT_TRUE(gParseLongLiteral(u"-9223372036854775808", &l));
    EXPECT_EQ(l, INT64_MIN);
    EXPECT_FALSE(gParseLongLiteral(u"9223372036854775808", &l));
    EXPECT_TRUE(gParseLongLiteral(u"'\\t'", &l));
    EXPECT_EQ(l, 9);
    // a hex literal has one value whatever type reads it: up to 32 bits,
    // the 整数 it is; more, a 64-bit pattern
    struct Hex {
        const char16_t* text;
        int64_t value;
    };
    // Leading zeros do not widen a literal: 0x00FFFFFFFF still has 32 significant bits and reads
    // as -1. 0x100000000 needs 33 bits and stays 4294967296.
    for (const Hex& h : {Hex{u"0xFFFFFFFF", -1}, Hex{u"0x80000000", INT32_MIN}, Hex{u"0x7FFFFFFF", INT32_MAX},
                         Hex{u"0x00FFFFFFFF", -1}, Hex{u"0x100000000", 4294967296}, Hex{u"0xFFFFFFFFFFFFFFFF", -1},
                         Hex{u"0x8000000000000000", INT64_MIN},
                         // a sign negates the value the digits have, as Java
                         // negates a literal of that width
                         Hex{u"-0x10", -16}, Hex{u"+0x10", 16}, Hex{u"-0x80000000", INT32_MIN},
                         Hex{u"-0x7FFFFFFF", -INT32_MAX}, Hex{u"-0xFFFFFFFF", 1}, Hex{u"-0x0FFFFFFFF", 1},
                         Hex{u"-0x100000000", -4294967296}, Hex{u"-0xFFFFFFFFFFFFFFFF", 1},
                         Hex{u"-0x8000000000000000", INT64_MIN}, Hex{u"-0x1E", -30}}) {
        l = 0;
        EXPECT_TRUE(gParseLongLiteral(h.text, &l)) << U8(h.text);
        EXPECT_EQ(l, h.value) << U8(h.text);
        // The double parser yields exactly the long value converted to double, and classify
        // reports an integer with that same value.
        double hd = 0;
        EXPECT_TRUE(gParseDoubleLiteral(h.text, &hd)) << U8(h.text);
        EXPECT_EQ(hd, double(h.value)) << U8(h.text);
        int64_t classified = 0;
        EXPECT_EQ(gClassifyLiteral(h.text, false, &classified), kLiteralInteger) << U8(h.text);
        EXPECT_EQ(classified, h.value) << U8(h.text);
    }

    double d = 0;
    EXPECT_TRUE(gParseDoubleLiteral(u" 2.5 ", &d));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_TRUE(gParseDoubleLiteral(u"7", &d));
    EXPECT_DOUBLE_EQ(d, 7.0);
    // A point with no digit before it is refused.
    EXPECT_FALSE(gParseDoubleLiteral(u".5", &d));
    // hex digits E are no exponent, signed or not
    EXPECT_TRUE(gIsDoubleInRange(u"0x1E"));
    EXPECT_TRUE(gIsDoubleInRange(u"-0x1E"));
    EXPECT_FALSE(gParseDoubleLiteral(u"abc", &d));
}

TEST(LiteralTest, QuoteAndUnquoteRoundTrip) {
    CMemBuffer out;
    // out is reused across calls. Empty text quotes to nothing unless the third argument is true.
    // Unit 0x01 becomes the octal escape \001, and non-ASCII text is kept as it is.
    EXPECT_EQ(TextOrEmpty(gQuoteTextLiteral(u"a\"b\\c\nd\x01", out, false)), u"\"a\\\"b\\\\c\\nd\\001\"");
    EXPECT_EQ(TextOrEmpty(gQuoteTextLiteral(u"", out, false)), u"");
    EXPECT_EQ(TextOrEmpty(gQuoteTextLiteral(u"", out, true)), u"\"\"");
    EXPECT_EQ(TextOrEmpty(gQuoteTextLiteral(u"中文", out, false)), u"\"中文\"");

    const char16_t* samples[] = {u"plain", u"tab\there", u"quote\"s 'both'", u"back\\slash", u"\r\n", u"中\x1f"};
    // Quoting with the flag set and then unquoting must give back each sample unchanged, control
    // characters and both quote kinds included.
    for (const char16_t* s : samples) {
        CMemBuffer quoted, back;
        gQuoteTextLiteral(s, quoted, true);
        EXPECT_EQ(TextOrEmpty(gUnquoteTextLiteral(quoted.GetText(), back)), TextOrEmpty(s));
    }
    EXPECT_EQ(TextOrEmpty(gUnquoteTextLiteral(u"  not quoted  ", out)), u"not quoted");
    EXPECT_EQ(TextOrEmpty(gUnquoteTextLiteral(u" \"\" ", out)), u"");
    EXPECT_EQ(TextOrEmpty(gUnquoteTextLiteral(u"\"", out)), u"\"");
    EXPECT_EQ(TextOrEmpty(gUnquoteTextLiteral(u"\"\\u4e2d\\x41\"", out)), u"中A");
}

// A NUL is a unit of a text like any other: decoded into the buffer (whose
// length counts it) and escaped back so that it reads as one unit again,
// also where an octal digit follows it.
TEST(LiteralTest, ANulUnitStaysInTheText) {
    struct Case {
        const char16_t* literal;
        std::u16string units;
        const char16_t* quoted;
    } cases[] = {
        {u"\"x\\0yz\"", std::u16string(u"x\0yz", 4), u"\"x\\0yz\""},
        {u"\"a\\0\"", std::u16string(u"a\0", 2), u"\"a\\0\""},
        {u"\"\\0\"", std::u16string(1, u'\0'), u"\"\\0\""},
        {u"\"\\0001\"", std::u16string(u"\0" u"1", 2), u"\"\\0001\""},
        {u"\"\\x0\\0\"", std::u16string(2, u'\0'), u"\"\\0\\0\""},
    };
    // Lengths come from the buffer, not from a zero terminator, since the units hold NULs. The
    // quoted form escapes each NUL as \0, or as \000 where a digit follows, so the 1 in \0001 is
    // not read into the escape. \x0 is written back as \0.
    for (const Case& c : cases) {
        CMemBuffer unquoted, quoted;
        gUnquoteTextLiteral(c.literal, unquoted);
        EXPECT_EQ(std::u16string(unquoted.GetText(), size_t(unquoted.GetTextLength())), c.units) << U8(c.literal);
        gQuoteTextUnits(unquoted.GetText(), unquoted.GetTextLength(), quoted, true);
        EXPECT_EQ(TextOrEmpty(quoted.GetText()), c.quoted) << U8(c.literal);
    }
}

TEST(LiteralTest, ArrayInitializerTable) {
    struct Case {
        // The normalised text, the element class numbered as in gClassifyLiteral, the dimension
        // count and the first two sizes.
        const char16_t* text;
        int result;
        const char16_t* normalised;
        int element_class;
        int dimensions;
        int size0, size1;
    };
    // Output is spaced as { a, b }, with bools written as the words given to the parser. The error
    // codes are 42 for a missing outer brace, 43 for an element that is missing, not a literal or
    // at the wrong depth, and 44 for an empty brace pair. 45 marks rows of unequal length, 46
    // mixed element classes, 17 unbalanced braces, and 40 nesting deeper than eight levels.
    const Case cases[] = {
        {u"{1,2,3}", 0, u"{ 1, 2, 3 }", 1, 1, 3, 0},
        {u" { 1 , 2.5 } ", 0, u"{ 1, 2.5 }", 2, 1, 2, 0},
        {u"{{1,2},{3,4},{5,6}}", 0, u"{ { 1, 2 }, { 3, 4 }, { 5, 6 } }", 1, 2, 3, 2},
        {u"{真, 假}", 0, u"{ true, false }", 3, 1, 2, 0},
        {u"{\"a,b\", \"}\"}", 0, u"{ \"a,b\", \"}\" }", 4, 1, 2, 0},
        {u"{'a', 66}", 0, u"{ 'a', 66 }", 1, 1, 2, 0},
        {u"1, 2", 42, u"", 0, 0, 0, 0},
        {u"{1, 2", 42, u"", 0, 0, 0, 0},
        {u"{}", 44, u"", 0, 0, 0, 0},
        {u"{ }", 44, u"", 0, 0, 0, 0},
        {u"{{1},{}}", 44, u"", 0, 0, 0, 0},
        {u"{1,,2}", 43, u"", 0, 0, 0, 0},
        {u"{1,}", 43, u"", 0, 0, 0, 0},
        {u"{{1},2}", 43, u"", 0, 0, 0, 0},
        {u"{1,{2}}", 43, u"", 0, 0, 0, 0},
        {u"{abc}", 43, u"", 0, 0, 0, 0},
        {u"{{1,2},{3}}", 45, u"", 0, 0, 0, 0},
        {u"{1, \"a\"}", 46, u"", 0, 0, 0, 0},
        {u"{真, 1}", 46, u"", 0, 0, 0, 0},
        {u"{{1}}}", 17, u"", 0, 0, 0, 0},
        {u"{{1}", 17, u"", 0, 0, 0, 0},
        {u"{{{{{{{{1}}}}}}}}", 0, u"{ { { { { { { { 1 } } } } } } } }", 1, 8, 1, 1},
        {u"{{{{{{{{{1}}}}}}}}}", 40, u"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CMemBuffer out;
        ARRAY_INIT_INFO info;
        EXPECT_EQ(gParseArrayInitializer(c.text, out, &info, u"true", u"false"), c.result) << U8(c.text);
        // out is compared even on failure, where it must stay empty.
        EXPECT_EQ(TextOrEmpty(out.GetText()), TextOrEmpty(c.normalised));
        if (c.result == 0) {
            EXPECT_EQ(info.element_class, c.element_class);
            EXPECT_EQ(info.dimension_count, c.dimensions);
            EXPECT_EQ(info.sizes[0], c.size0);
            EXPECT_EQ(info.sizes[1], c.size1);
        }
    }
}

TEST(LiteralTest, ResultTexts) {
    // Code 0 maps to an empty text.
    EXPECT_EQ(TextOrEmpty(gGetParseResultText(17)), u"括号缺失或不匹配");
    EXPECT_EQ(TextOrEmpty(gGetParseResultText(41)), u"所定义数组的维值无效");
    EXPECT_EQ(TextOrEmpty(gGetParseResultText(0)), u"");
}

}  // namespace
