/*
 * Table-driven tests for the text helpers: name and dotted-name checks, forward and backward name
 * scans, scanning of quotes, comments, brackets and brace blocks, character classes and text
 * search, escape decoding and encoding, UTF-8 conversion, and splitting and line helpers. Each
 * case feeds a char16_t string to one or more helpers. A returned pointer is compared as an offset
 * through At, so a null answer reads as -1. Range variants get an end pointer from gTextLen, so
 * they must agree with their NUL-terminated counterparts. A failing case prints its input through
 * U8.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffertest.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"

namespace {

using std::u16string;

// Offset of a found position in t, -1 for null.
int64_t At(const char16_t* found, const char16_t* t) { return found ? found - t : -1; }

// gIsValidName wants a letter first, then letters, digits or underscores, at most 64 units (64 'a'
// pass, 65 fail), and it accepts non-ASCII letters. gIsAsciiDottedName has no such length cap and
// allows dots between non-empty ASCII parts. It rejects any non-ASCII unit, so 中文x1 is a valid
// name but not an ASCII dotted one.
TEST(Names, ValidNamesAndDottedNames) {
    const struct {
        u16string text;
        bool valid, ascii_dotted;
    } cases[] = {
        {u"abc", true, true},        {u"中文x1", true, false},  {u"_a", false, false},
        {u"1a", false, false},       {u"", false, false},        {u16string(64, u'a'), true, true},
        {u16string(65, u'a'), false, true}, {u"a-b", false, false}, {u"a_1", true, true},
        {u"java.lang.String", false, true}, {u"a..b", false, false}, {u"a.", false, false},
        {u".a", false, false},       {u"中.a", false, false},    {u"a1.b_2", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gIsValidName(c.text.c_str()), c.valid) << U8(c.text.c_str());
        EXPECT_EQ(gIsAsciiDottedName(c.text.c_str()), c.ascii_dotted) << U8(c.text.c_str());
    }
    // Null counts as empty text but never as a name; a single space is not empty.
    EXPECT_FALSE(gIsValidName(nullptr));
    EXPECT_TRUE(gIsEmptyText(nullptr));
    EXPECT_FALSE(gIsDottedName(nullptr));
    EXPECT_FALSE(gIsFullDottedName(u""));
    EXPECT_TRUE(gIsEmptyText(u""));
    EXPECT_FALSE(gIsEmptyText(u" "));
}

// gIsDottedName takes parts of any letters, non-ASCII included, that neither start with a digit
// nor hold a space. gIsFullDottedName also needs at least one dot, so abc is dotted but not full.
TEST(Names, DottedNamesAndReservedPrefixes) {
    const struct {
        u16string text;
        bool dotted, full;
    } cases[] = {
        {u"abc", true, false},    {u"青岚.用户.默认", true, true}, {u"a.b_1.c", true, true},
        {u"a..b", false, false},  {u"a.", false, false},          {u".a", false, false},
        {u"a.1b", false, false},  {u"a b.c", false, false},       {u"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gIsDottedName(c.text.c_str()), c.dotted) << U8(c.text.c_str());
        EXPECT_EQ(gIsFullDottedName(c.text.c_str()), c.full) << U8(c.text.c_str());
    }
    // The reserved-prefix cases accept a lowercase r, any one unit, then an underscore at the
    // start: r中_ counts, Rg_x and r_ do not.
    const struct {
        const char16_t* text;
        bool reserved;
    } prefixes[] = {{u"rg_x", true}, {u"r中_", true}, {u"rg_", true}, {u"x_", false},
                    {u"rg", false},  {u"r_", false},  {u"Rg_x", false}, {u"", false}};
    for (const auto& p : prefixes) EXPECT_EQ(gHasReservedNamePrefix(p.text), p.reserved) << U8(p.text);
    EXPECT_FALSE(gHasReservedNamePrefix(nullptr));
}

// Each scan returns the position just after the name at the start of the text, or null when the
// text does not start with one. For a.b c the plain and ASCII scans stop at the dot (1) and the
// dotted scan at the space (3). A trailing or doubled dot makes the dotted scan fail rather than
// stop early. The ASCII scan stops at the first non-ASCII unit, so ab中( gives 2 against 3.
TEST(Names, ForwardScans) {
    const struct {
        const char16_t* text;
        int64_t name, dotted, ascii;
    } cases[] = {
        {u"abc def", 3, 3, 3},    {u"9ab", -1, -1, -1},    {u"a.b c", 1, 3, 1},     {u"a.b.", 1, -1, 1},
        {u"a..b", 1, -1, 1},      {u"a.b.c", 1, 5, 1},     {u"ab中(", 3, 3, 2},    {u"中文.名字", 2, 5, -1},
        {u"_x", -1, -1, -1},      {u"", -1, -1, -1},
    };
    for (const auto& c : cases) {
        // The bounded scan gets the real end, so it must give the same answer as the unbounded
        // one.
        const char16_t* end = c.text + gTextLen(c.text);
        EXPECT_EQ(At(gSkipName(c.text), c.text), c.name) << U8(c.text);
        EXPECT_EQ(At(gSkipNameIn(c.text, end), c.text), c.name) << U8(c.text);
        EXPECT_EQ(At(gSkipDottedNameInText(c.text), c.text), c.dotted) << U8(c.text);
        EXPECT_EQ(At(gSkipAsciiName(c.text), c.text), c.ascii) << U8(c.text);
    }
    const char16_t* t = u"a.b.c";
    EXPECT_EQ(At(gSkipAsciiDottedNameIn(t, t + 3), t), 3);  // the range ends the name
    EXPECT_EQ(gSkipAsciiDottedNameIn(t, t + 2), nullptr);    // ... but not after a dot
}

// Each backward scan starts on the last unit of a name and returns the unit just before the name,
// or null when the name cannot end there or starts badly. For x = obj.meth the plain scans stop at
// the dot before meth (7) and the dotted scan at the space before obj (3). The ASCII scans fail
// outright on 中ab and x 中文 rather than stopping at the non-ASCII letter. A name starting with a
// digit, as in 1ab, fails for all three.
TEST(Names, BackwardScansAnswerThePositionBeforeTheName) {
    // a sentinel unit before the scanned range keeps low - 1 inside the string
    const struct {
        u16string text;  // scanned from its last unit
        int64_t ascii, ascii_dotted, any;  // index of the answer, -2 for null
    } cases[] = {
        {u"x = obj.meth", 7, 3, 7},
        {u"meth", -1, -1, -1},
        {u"中ab", -2, -2, -1},
        {u"1ab", -2, -2, -2},
        {u"+ab", 0, 0, 0},
        {u"a.b", 1, -1, 1},
        {u".b", 0, -2, 0},
        {u"a+", -2, -2, -2},
        {u"x 中文", -2, -2, 1},
    };
    for (const auto& c : cases) {
        // The # before low makes low - 1 readable and keeps it from being a name unit.
        u16string s = u"#" + c.text;
        const char16_t* low = s.data() + 1;
        const char16_t* last = s.data() + s.size() - 1;
        // Offsets count from low, so a name that fills the range answers the sentinel as -1, and
        // null shows as -2.
        auto index = [&](const char16_t* r) { return r ? int64_t(r - low) : -2; };
        EXPECT_EQ(index(gSkipAsciiNameBackward(last, low)), c.ascii) << U8(c.text.c_str());
        EXPECT_EQ(index(gSkipAsciiDottedNameBackward(last, low)), c.ascii_dotted) << U8(c.text.c_str());
        EXPECT_EQ(index(gSkipNameBackward(last, low)), c.any) << U8(c.text.c_str());
    }
}

// A versioned name is a dotted name whose last part is all digits, with at least one part before
// it.
TEST(Names, VersionedIds) {
    EXPECT_TRUE(gIsVersionedName(u"IComLibLoadAndUnLoad.1"));
    EXPECT_TRUE(gIsVersionedName(u"zerin.plugin.mobile.android.12"));
    EXPECT_FALSE(gIsVersionedName(u"a.b"));
    EXPECT_FALSE(gIsVersionedName(u"a.1x"));
    EXPECT_FALSE(gIsVersionedName(u"1"));
    EXPECT_FALSE(gIsVersionedName(u".1"));
    EXPECT_FALSE(gIsVersionedName(u"a..1"));
    // gVersionedNameSatisfies needs the same base, compared case-sensitively and by whole parts
    // (a.bc is not a.b). The offered version must be at least the wanted one, compared as numbers,
    // so 10 satisfies 9. The cases treat a missing version as 1 on either side: a.b meets a.b.1
    // but not a.b.2.
    const struct {
        const char16_t *offered, *wanted;
        bool ok;
    } cases[] = {
        {u"a.b.2", u"a.b.1", true},  {u"a.b.1", u"a.b.2", false}, {u"a.b", u"a.b.1", true},
        {u"a.b", u"a.b.2", false},   {u"A.b.2", u"a.b.1", false}, {u"a.b.10", u"a.b.9", true},
        {u"a.c.2", u"a.b.1", false}, {u"a.b.1", u"a.b", true},    {u"a.bc.1", u"a.b.1", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gVersionedNameSatisfies(c.offered, c.wanted), c.ok) << U8(c.offered) << " vs " << U8(c.wanted);
}

// gSkipQuotedText must start on a double or single quote and returns the position after the
// matching close. A backslash escapes the next unit, so in "a\"b" rest the close is at 5 and the
// answer is 6. Unterminated text, text ending on an escape and text not starting with a quote all
// give null.
TEST(SourceText, QuotesCommentsAndAttributeMarks) {
    const char16_t* q = u"\"a\\\"b\" rest";
    EXPECT_EQ(At(gSkipQuotedText(q), q), 6);
    const char16_t* s = u"'x'y";
    EXPECT_EQ(At(gSkipQuotedText(s), s), 3);
    EXPECT_EQ(gSkipQuotedText(u"\"abc"), nullptr);
    EXPECT_EQ(gSkipQuotedText(u"\"ab\\"), nullptr);
    EXPECT_EQ(gSkipQuotedText(u"abc"), nullptr);

    // Both finders skip quoted text, so a // inside quotes is no comment. An @ counts as an
    // attribute mark only at the start or after a unit that is not a name unit: a@b and 中@ have
    // none, while (@y) has one at 1. An unclosed quote hides everything after it.
    const struct {
        const char16_t* text;
        int64_t comment, mark;
    } cases[] = {
        {u"a = \"//x\" // c", 10, -1},
        {u"'//' x", -1, -1},
        {u"a / b", -1, -1},
        {u"@x", -1, 0},
        {u"a@b", -1, -1},
        {u"a @b //@c", 5, 2},
        {u"\"@\" @", -1, 4},
        {u"中@", -1, -1},
        {u"(@y)", -1, 1},
        {u"\"open // @", -1, -1},
    };
    for (const auto& c : cases) {
        const char16_t* end = c.text + gTextLen(c.text);
        EXPECT_EQ(At(gFindLineComment(c.text, end), c.text), c.comment) << U8(c.text);
        EXPECT_EQ(At(gFindAttributeMark(c.text, end), c.text), c.mark) << U8(c.text);
    }
}

// gSkipBracketGroup must start on an opener and returns the position after its matching closer. It
// nests (), [] and {} and skips quoted text. A closer of the wrong kind, an unclosed group or an
// unclosed quote gives null. In (")") the quoted ) is skipped and the group ends at 5.
TEST(SourceText, BracketGroupsBothWays) {
    const struct {
        const char16_t* text;
        int64_t from, expected;  // forward from `from` to after the closer
    } forward[] = {
        {u"(a[b]{c})x", 0, 9}, {u"(a]", 0, -1}, {u"(\")\")", 0, 5}, {u"(a", 0, -1},
        {u"x(y)", 1, 4},       {u"x", 0, -1},   {u"{'}'}", 0, 5},   {u"(\"a)", 0, -1},
    };
    for (const auto& c : forward) {
        const char16_t* end = c.text + gTextLen(c.text);
        EXPECT_EQ(At(gSkipBracketGroup(c.text + c.from, end), c.text), c.expected) << U8(c.text);
    }
    const struct {
        const char16_t* text;
        int64_t from, expected;  // backward from the closer at `from` to its opener
    } backward[] = {
        {u"f(a, g(b)) ", 9, 1}, {u"(\"(\")", 4, 0}, {u"a)", 1, -1}, {u"[)", 1, -1},
        {u"{x[y]}", 5, 0},      {u"(\"\\\")\")", 6, 0}, {u"x", 0, -1},
    };
    for (const auto& c : backward)
        EXPECT_EQ(At(gFindOpeningBracket(c.text + c.from, c.text), c.text), c.expected) << U8(c.text);
}

// gSplitTrailingBraceBlock splits at the last top-level brace block. head gets the trimmed text
// before the block, and block gets its inner text with spaces kept; braces inside quotes do not
// count. Without a final block it returns false, puts the whole text in head and empties block,
// which is why block starts as old.
TEST(SourceText, TrailingBraceBlock) {
    const struct {
        const char16_t* text;
        bool ok;
        const char16_t *head, *block;
    } cases[] = {
        {u"  head { a { b } }  ", true, u"head", u" a { b } "},
        {u"no block", false, u"no block", u""},
        {u"x \"}\" {y}", true, u"x \"}\"", u"y"},
        {u"x {\"}\"}", true, u"x", u"\"}\""},
        {u"a }", false, u"a }", u""},
        {u"{}", true, u"", u""},
        {u"", false, u"", u""},
    };
    for (const auto& c : cases) {
        CMemBuffer head, block;
        block.SetText(u"old");
        EXPECT_EQ(gSplitTrailingBraceBlock(c.text, head, block), c.ok) << U8(c.text);
        EXPECT_EQ(u16string(head.GetText()), c.head) << U8(c.text);
        EXPECT_EQ(u16string(block.GetText()), c.block) << U8(c.text);
    }
}

// gCharClass puts space, tab and NUL in class 0 and punctuation in 1. ASCII letters, digits,
// underscore and other units up to 0xFF are class 2, and units from 0x100 up are class 3. A run is
// a stretch of one class: in abc,,中文 d the letters end at 3 and the commas at 5.
TEST(Searching, ClassRuns) {
    const struct {
        char16_t c;
        int cls;
    } classes[] = {{u' ', 0}, {u'\t', 0}, {0, 0}, {u',', 1}, {u'~', 1}, {u'a', 2},
                   {u'_', 2}, {u'7', 2},  {0xE9, 2}, {0xFF, 2}, {0x100, 3}, {u'中', 3}};
    for (const auto& c : classes) EXPECT_EQ(gCharClass(c.c), c.cls) << int(c.c);
    const char16_t* t = u"abc,,中文 d";
    EXPECT_EQ(At(gSkipCharClassRun(t), t), 3);
    EXPECT_EQ(At(gSkipCharClassRunIn(t + 3, t + 10), t), 5);
    // The range end cuts a run short: from 5 with end 6 the answer is 6, though 文 would continue
    // the run.
    EXPECT_EQ(At(gSkipCharClassRunIn(t + 5, t + 6), t), 6);
    // The backward scan takes its first argument as the end of a run and returns where the run
    // before it starts. From 5 the commas give 3, from 3 the letters give 0, and at low it stays
    // at low.
    EXPECT_EQ(At(gSkipCharClassRunBackward(t + 5, t), t), 3);
    EXPECT_EQ(At(gSkipCharClassRunBackward(t + 3, t), t), 0);
    EXPECT_EQ(At(gSkipCharClassRunBackward(t, t), t), 0);
}

TEST(Searching, FindText) {
    const struct {
        const char16_t *text, *word;
        int64_t n;
        bool ignore_case, whole_word, backward;
        int64_t expected;
    } cases[] = {
        {u"Hello hello", u"hello", -1, false, false, false, 6},
        {u"Hello hello", u"hello", -1, true, false, false, 0},
        {u"Hello hello", u"HELLO", -1, true, false, true, 6},
        {u"abc xabc abc", u"abc", -1, false, true, false, 0},
        {u"abc xabc abc", u"abc", -1, false, true, true, 9},
        {u"xabc abcx", u"abc", -1, false, true, false, -1},
        {u"xabc abcx", u"abc", -1, false, false, false, 1},
        {u"a+b", u"+", -1, false, true, false, 1},
        {u"a.b", u".b", -1, false, true, false, 1},
        {u"a.bc", u".b", -1, false, true, false, -1},
        {u"", u"a", -1, false, false, false, -1},
        {u"abc", u"", -1, false, false, false, -1},
        {u"中文abc", u"文a", -1, false, true, false, -1},
        {u"中文abc", u"文a", -1, false, false, false, 1},
        {u"abcabc", u"c", 3, false, false, true, 2},
        {u"abcabc", u"abc", 5, false, false, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(At(gFindText(c.text, c.n, c.word, -1, c.ignore_case, c.whole_word, c.backward), c.text), c.expected)
            << U8(c.text) << " / " << U8(c.word);
    // gFindWordStartNoCase matches case-insensitively only where the match starts a word. So
    // offline inside xoffline is skipped, while unauthorized after - is found at 4. A word longer
    // than the text, or an empty word, gives null.
    const struct {
        const char16_t *text, *word;
        int64_t expected;
    } starts[] = {
        {u"device offline", u"OFFLINE", 7}, {u"xoffline", u"offline", -1},
        {u"foo-unauthorized", u"Unauthorized", 4}, {u"ab", u"abc", -1}, {u"ab", u"", -1},
    };
    for (const auto& c : starts)
        EXPECT_EQ(At(gFindWordStartNoCase(c.text, c.text + gTextLen(c.text), c.word), c.text), c.expected)
            << U8(c.text);
}

TEST(Escapes, DecodesOneUnit) {
    const struct {
        const char16_t* text;
        char16_t unit;
        int64_t used;
    } cases[] = {
        {u"\\n", u'\n', 2},     {u"\\x41", u'A', 4},    {u"\\x414", 0x414, 5}, {u"\\x4142", 0x414, 5},
        {u"\\u4e2d", u'中', 6}, {u"\\u4e2dz", u'中', 6}, {u"\\101", u'A', 4},  {u"\\0", 0, 2},
        {u"\\0123", 012, 4},    {u"\\xg", u'x', 2},     {u"\\u", u'u', 2},     {u"\\q", u'\\', 1},
        {u"\\", u'\\', 1},      {u"a", u'a', 1},        {u"\\\\", u'\\', 2},   {u"\\'", u'\'', 2},
        {u"\\\"", u'"', 2},     {u"\\t", u'\t', 2},     {u"\\b", u'\b', 2},    {u"\\f", u'\f', 2},
        {u"\\r", u'\r', 2},
    };
    for (const auto& c : cases) {
        // Starting at 1 lets the cases that decode to 0 show that out was written.
        char16_t out = 1;
        const char16_t* end = c.text + gTextLen(c.text);
        EXPECT_EQ(At(gDecodeEscapedChar(c.text, end, &out), c.text), c.used) << U8(c.text);
        EXPECT_EQ(out, c.unit) << U8(c.text);
    }
}

// gEscapeText writes tab, line feed and the other units with a short form as letter escapes. Other
// units below 0x20 become three octal digits, except a NUL not followed by a digit, which stays
// \0. The NUL before 1 becomes \000 so that the decoder, which reads up to three octal digits,
// does not swallow the 1. Decoding the result must give back the raw units, NULs included, and an
// empty range escapes to empty.
TEST(Escapes, EscapedTextReadsBackUnitForUnit) {
    const char16_t raw[] = {u'a', 0, u'1', u'\b', u'\t', u'\n', u'\f', u'\r', u'"', u'\'', u'\\', 1, 0x1F, u'中', 0, u'x'};
    const size_t n = sizeof raw / sizeof raw[0];
    CMemBuffer buf;
    u16string escaped = gEscapeText(raw, raw + n, buf);
    EXPECT_EQ(escaped, u"a\\0001\\b\\t\\n\\f\\r\\\"\\'\\\\\\001\\037中\\0x");
    u16string back;
    const char16_t* end = escaped.data() + escaped.size();
    // p advances by what each decode used, so the loop stops at end.
    for (const char16_t* p = escaped.data(); p < end;) {
        char16_t u;
        p = gDecodeEscapedChar(p, end, &u);
        back += u;
    }
    EXPECT_EQ(back, u16string(raw, n));
    EXPECT_EQ(u16string(gEscapeText(raw, raw, buf)), u"");
}

// gTextToUtf8 reports the byte count in n and sets bad when it drops an unpaired surrogate, which
// it leaves out of the output: a, D800, b, DC00 gives ab, 2 bytes.
TEST(Encodings, Utf8BothWays) {
    CMemBuffer buf;
    bool bad = true;
    int64_t n = -1;
    EXPECT_EQ(std::string(gTextToUtf8(u"a中😀", buf, &bad, &n)), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(n, 8);
    EXPECT_FALSE(bad);
    const char16_t unpaired[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(std::string(gTextToUtf8(unpaired, buf, &bad, &n)), "ab");
    EXPECT_TRUE(bad);
    EXPECT_EQ(n, 2);
    // every length of form, a pair at the very end, and surrogates out of order or cut off
    const struct {
        std::u16string text;
        std::string utf8;
        bool bad;
    } cases[] = {
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", false},
        {u"x\U0010FFFF", "x\xF4\x8F\xBF\xBF", false},
        {std::u16string{u'x', char16_t(0xDC00), char16_t(0xD800)}, "x", true},
        {std::u16string{u'x', char16_t(0xDBFF)}, "x", true},
        {u"", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(gTextToUtf8(c.text.c_str(), buf, &bad, &n)), c.utf8);
        EXPECT_EQ(n, int64_t(c.utf8.size()));
        EXPECT_EQ(bad, c.bad);
    }

    // gUtf8ToText reads up to NUL for -1 and otherwise a byte count, so abc with 2 gives ab; null
    // reads as empty. The last two checks expect gWideToMultiByte and gMultiByteToWide to use
    // UTF-8.
    CMemBuffer wide;
    // a stray byte and a 5-byte form are bad: one U+FFFD per byte
    EXPECT_EQ(u16string(gUtf8ToText("a\xE4\xB8\xAD\xFFz\xF8\x88\x80\x80\x80!", -1, wide)),
              u"a中\uFFFDz\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD!");
    EXPECT_EQ(u16string(gUtf8ToText("abc", 2, wide)), u"ab");
    EXPECT_EQ(u16string(gUtf8ToText("\xF0\x9F\x98\x80", -1, wide)), u"😀");
    EXPECT_EQ(u16string(gUtf8ToText(nullptr, -1, wide)), u"");
    EXPECT_EQ(std::string(gWideToMultiByte(u"名", buf)), "\xE5\x90\x8D");
    EXPECT_EQ(u16string(gMultiByteToWide("\xE5\x90\x8D", wide)), u"名");
}

// gSplitText replaces the array contents (stale must vanish), trims each item and returns the item
// count. Empty items stay as null entries unless skip is set. A trailing delimiter adds one empty
// item, and empty text gives none. Every unit of delims is a delimiter, and trimming removes the
// \r before \n.
TEST(Splitting, ItemsAreTrimmedAndEmptyOnesKeptAsNull) {
    const struct {
        const char16_t *text, *delims;
        bool skip;
        std::vector<u16string> items;
        std::vector<bool> nulls;
    } cases[] = {
        {u"a, ,b,,c", u",", false, {u"a", u"", u"b", u"", u"c"}, {false, true, false, true, false}},
        {u"a, ,b,,c", u",", true, {u"a", u"b", u"c"}, {false, false, false}},
        {u"", u",", false, {}, {}},
        {u" x ", u",", false, {u"x"}, {false}},
        {u"a|b-c", u"|-", true, {u"a", u"b", u"c"}, {false, false, false}},
        {u"a,", u",", false, {u"a", u""}, {false, true}},
        {u"line1\r\nline2\n", u"\n", true, {u"line1", u"line2"}, {false, false}},
    };
    for (const auto& c : cases) {
        CMemBlockArray arr;
        arr.AppendTextCopy(u"stale");
        std::vector<bool> nulls;
        EXPECT_EQ(gSplitText(c.text, c.delims, arr, c.skip), int64_t(c.items.size())) << U8(c.text);
        EXPECT_EQ(Items(arr, &nulls), c.items) << U8(c.text);
        EXPECT_EQ(nulls, c.nulls) << U8(c.text);
    }
}

TEST(Splitting, BarListsLinesAndFilters) {
    // gBarListContains splits at |, trims each item and compares whole items case-sensitively; a
    // null list contains nothing.
    EXPECT_TRUE(gBarListContains(u"left | right|top", u"right"));
    EXPECT_TRUE(gBarListContains(u"left", u"left"));
    EXPECT_FALSE(gBarListContains(u"left | right|top", u"Right"));
    EXPECT_FALSE(gBarListContains(u"left | right|top", u"ri"));
    EXPECT_FALSE(gBarListContains(nullptr, u"a"));

    // gCountLines counts line feeds plus one, so a text ending in a line feed has an empty last
    // line. gSkipLines returns the start of the line after n line feeds, or null when the text has
    // fewer: a\nb\nc has two, so 3 fails.
    EXPECT_EQ(gCountLines(u"a\nb\n"), 3);
    EXPECT_EQ(gCountLines(u""), 1);
    const char16_t* t = u"a\nb\nc";
    EXPECT_EQ(At(gSkipLines(t, 0), t), 0);
    EXPECT_EQ(At(gSkipLines(t, 2), t), 4);
    EXPECT_EQ(gSkipLines(t, 3), nullptr);

    // gSetTextFiltered copies n units, turns a tab into a space and drops CR and other control
    // units. The flag decides whether a line feed is kept, so with false a\tb\r\nc becomes a bc,
    // not a b c.
    CMemBuffer buf;
    const char16_t raw[] = u"a\tb\r\nc\x01";
    gSetTextFiltered(buf, raw, 7, true);
    EXPECT_EQ(u16string(buf.GetText()), u"a b\nc");
    gSetTextFiltered(buf, raw, 7, false);
    EXPECT_EQ(u16string(buf.GetText()), u"a bc");

    // gBrJoin and gCharJoin put their marker in front of the text, also when the text is empty.
    EXPECT_EQ(u16string(gBrJoin(u"x").GetText()), u"<@br@>x");
    EXPECT_EQ(u16string(gBrJoin(u"").GetText()), u"<@br@>");
    EXPECT_EQ(u16string(gCharJoin(u'#', u"ab").GetText()), u"#ab");
}

}  // namespace
