/*
 * Tests the text property table: reading its text form into key/value rows, writing rows back in
 * one canonical layout, saving and loading files, and the lookups the table kinds share. Parse and
 * Write wrap the static reader and the store's writer, so each case is just a text and its rows.
 * Reader cases mostly use CNotSortedTextPropertyTable, which keeps rows in the order the text
 * gives them. Writer cases use CUniqueTextPropertyTable, and several tests chain writer and reader
 * to check round trips. The file fixture gives each test its own temporary folder and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buffertest.h"
#include "foundation/textproptable.h"
#include "platform/wtext.h"

namespace {

// Converts the UTF-8 test text to UTF-16 and runs the reader over exactly its units with an empty
// key prefix. The tests expect ParseText to return 1 on success and 0 on a syntax error. With
// prefix_char 0, no extra character may start a name; the plain table in
// PrefixCharacterStaysPartOfNames shows this.
int Parse(CTextPropertyTable& t, const std::string& text, char16_t prefix_char = 0) {
    std::u16string w = U16(text);
    return CTextPropertyTable::ParseText(&t, w.data(), w.data() + w.size(), u"", prefix_char);
}

// Writes every row, from index 0 up to the count, through the table's store into a memory buffer
// and returns it as UTF-8, so tests can compare with literal text that uses CRLF line ends.
std::string Write(const CTextPropertyTable& t) {
    CMemBuffer out;
    t.GetStore()->WriteText(out, 0, t.GetCount(), u"", 0);
    return U8(out.GetText());
}

// --- the reader ---------------------------------------------------------------

struct ReadCase {
    // Input in UTF-8; Parse converts it. Expected rows are key=value lines joined by LF, in table
    // order.
    const char* text;
    const char* rows;  // null: a syntax error
};

// A block name becomes a row of its own, empty when no value comes before the brace, and each
// inner key gets the block name and a dot in front: "a = 1 { b = 2 }" gives a=1 and a.b=2. A
// reference #name takes the latest row of that name in the nearest enclosing block, then looks
// outward. A .Condition whose value is 0 or unknown drops its block without failing. Every case
// with null rows must make Parse return 0.
const ReadCase kReadCases[] = {
    // keys, blocks and key prefixes
    {"k", "k="},
    {"k = v", "k=v"},
    {"a.b.c = x", "a.b.c=x"},
    {"a = 1 { b = 2 }", "a=1\na.b=2"},
    {"a { b = 2 }", "a=\na.b=2"},
    {"a { b { c = 1 } d = 2 } e", "a=\na.b=\na.b.c=1\na.d=2\ne="},
    {"a = 1, b = 2,", "a=1\nb=2"},
    {"= 5\nk = 1", "k=1"},
    {"; only a comment", ""},
    {"", ""},
    {"k = 1 ; comment\n; another { \nj = 2", "k=1\nj=2"},
    {"a { ; a brace in a comment }\n b = 1 }", "a=\na.b=1"},
    // a comment ends at its line's end, also a CR alone
    {"; comment\rk = 1\r; another\r\nj = 2", "k=1\nj=2"},
    {"a { ; brace }\r b = 1 }", "a=\na.b=1"},
    {"a { b = \"}\" }", "a=\na.b=}"},
    // quoting and escapes
    {R"(k = "say \"hi\" \\ \x")", R"(k=say "hi" \ \x)"},
    {"k = \"\"", "k="},
    {"k = \"two\r\nlines\"", "k=two\r\nlines"},
    {"k = \"中文;{}\"", "k=中文;{}"},
    // numbers and bare words
    {"k = -1.5", "k=-1.5"},
    {"k = +3", "k=+3"},
    {"k = 007", "k=007"},
    {"k = 中文名", "k=中文名"},
    {"k = a.b", "k=a.b"},
    // + joins
    {"k = \"x y\" + 12 + xyz", "k=x y12xyz"},
    {"k = 1 +\n 2", "k=12"},
    // references
    {"b = 1\nc { d = #b }", "b=1\nc=\nc.d=1"},
    {"x = outer\na { x = mid\n b { y = #x } }", "x=outer\na=\na.x=mid\na.b=\na.b.y=mid"},
    {"x = outer\na { b { y = #x } }", "x=outer\na=\na.b=\na.b.y=outer"},
    {"a { x = 1 }\nk = #a.x", "a=\na.x=1\nk=1"},
    {"x = 1\nx = 2\nk = #x", "x=1\nx=2\nk=2"},
    {"s = \"a+b\"\nk = #s + #s", "s=a+b\nk=a+ba+b"},
    // function calls
    {"k = nAdd(1, 2)", "k=3"},
    {"k = nAdd(nMul(2, 3), 1, -10)", "k=-3"},
    {"k = \"n\" + nAdd(1,1) + x", "k=n2x"},
    {"k = tEqual ( \"A\" , a )", "k=true"},
    {"n = 5\nk = nGreater(#n, 4)", "n=5\nk=true"},
    // conditions
    {".Condition = 0 { a = 1 }\nb = 2", "b=2"},
    {".Condition = \"\" { a = 1 }", "a=1"},
    {".Condition { a = 1 }", "a=1"},
    {".Condition = nGreater(2, 1) { a = 1 }", "a=1"},
    {".Condition = maybe { a = 1 }", ""},
    {"g { .Condition = 1 { a = 1 } }", "g=\ng.a=1"},
    {"v = 1\n.Condition = IsTrue(#v) { on = yes }", "v=1\non=yes"},
    // syntax errors
    {".Other { a = 1 }", nullptr},
    {".Condition = 1\na = 1", nullptr},
    {".Condition = 1 { a = 1", nullptr},
    {"a { b = 1", nullptr},
    {"}", nullptr},
    {"{ a }", nullptr},
    {"k = ", nullptr},
    {"k = \"open", nullptr},
    {"k = .5", nullptr},
    {"k = 1.", nullptr},
    {"k = -x", nullptr},
    {"k = ;comment", nullptr},
    {"a.b. = 1", nullptr},
    {"a..b = 1", nullptr},
    {"1a = 1", nullptr},
    {"k = #nowhere", nullptr},
    {"k = #", nullptr},
    {"k = nope(1)", nullptr},
    {"k = nGreater(1)", nullptr},
    {"k = nAdd(1)", nullptr},
    {"k = IsTrue()", nullptr},
    {"k = nAdd(1,)", nullptr},
    {"k = nAdd(1, 2", nullptr},
    {"k = nAdd(1 2)", nullptr},
    {"k = @v", nullptr},
};

// Each case gets a fresh table, so rows from one case never reach the next. For an error case only
// the 0 result is checked, not the rows left behind.
TEST(TextPropertyReader, ReadsTheTextForm) {
    for (const auto& c : kReadCases) {
        SCOPED_TRACE(c.text);
        CNotSortedTextPropertyTable t;
        int r = Parse(t, c.text);
        if (!c.rows) {
            EXPECT_EQ(r, 0);
            continue;
        }
        EXPECT_EQ(r, 1);
        EXPECT_EQ(Rows(t), c.rows);
    }
}

TEST(TextPropertyReader, RowsBeforeASyntaxErrorStayWithParseText) {
    CNotSortedTextPropertyTable t;
    EXPECT_EQ(Parse(t, "a = 1\nb = #missing\nc = 3"), 0);
    EXPECT_EQ(Rows(t), "a=1");
}

TEST(TextPropertyReader, PrefixCharacterStaysPartOfNames) {
    // A table's own function list ends with an all-null entry. Each entry carries the name, its
    // length in units, gNameHash of that name, a further number, and the callback that builds the
    // result in r from the argument texts.
    static const PROPTABLE_FUNCTION own[] = {
        {u"@twice", 6, gNameHash(u"@twice", 6), 1,
         [](CTextPropertyTable*, const CMemBlockArray& a, CMemBuffer& r) {
             r.SetText(a.GetTextAt(0));
             r.AppendText(a.GetTextAt(0));
         }},
        // a table's own entry is found before the built-in one of the same name
        {u"nAdd", 4, gNameHash(u"nAdd", 4), -2,
         [](CTextPropertyTable*, const CMemBlockArray&, CMemBuffer& r) { r.SetText(u"own"); }},
        {nullptr, 0, 0, 0, nullptr},
    };
    CNotSortedTextPropertyTable t;
    t.SetFunctionTable(own);
    // With '@' as the prefix character, "@k = @v" is a row whose value is the bare word @v. #@k
    // copies @v, @twice(ab) doubles its argument to abab, and the table's own nAdd is chosen over
    // the built-in one, giving "own" instead of 3.
    EXPECT_EQ(Parse(t, "@k = @v\nj = #@k + @twice(ab) + nAdd(1, 2)", u'@'), 1);
    EXPECT_EQ(Rows(t), "@k=@v\nj=@vababown");
    CNotSortedTextPropertyTable plain;
    // Without the prefix character the same text is a syntax error.
    EXPECT_EQ(Parse(plain, "@k = 1"), 0);
}

// Lookups and references look in the table itself first, then in each ancestor in turn, so a key
// held by both parent and grandparent reads as the parent's.
TEST(TextPropertyReader, ReferencesAndLookupsFollowTheParentChain) {
    CUniqueTextPropertyTable grand, parent, child;
    parent.SetParent(&grand);
    child.SetParent(&parent);
    // References copy values while the child is read, so the ancestors are filled first.
    ASSERT_EQ(Parse(grand, "g = from_grand\nshared = grand"), 1);
    ASSERT_EQ(Parse(parent, "p = from_parent\nshared = parent"), 1);
    ASSERT_EQ(Parse(child, "k = #g + #p + #shared\nn = 42\nb = 真"), 1);
    // k joins g from the grandparent, p from the parent, and shared, where the parent's "parent"
    // hides the grandparent's "grand".
    EXPECT_EQ(U8(child.GetText(u"k")), "from_grandfrom_parentparent");
    EXPECT_EQ(U8(child.GetText(u"g")), "from_grand");
    EXPECT_EQ(U8(child.GetText(u"absent", u"dflt")), "dflt");
    // An empty key is treated like a missing one and gives the default.
    EXPECT_EQ(U8(child.GetText(u"", u"dflt")), "dflt");
    EXPECT_EQ(child.GetInt(u"n", 7), 42);
    EXPECT_EQ(child.GetInt(u"absent", 7), 7);
    // 真 reads as true, as in gParseBoolText; a missing key reads as false.
    EXPECT_TRUE(child.GetBool(u"b"));
    EXPECT_FALSE(child.GetBool(u"absent"));
    // gLookupInTableChain returns null both for a key found nowhere in the chain and for a null
    // key.
    EXPECT_EQ(gLookupInTableChain(&child, u"nowhere"), nullptr);
    EXPECT_EQ(gLookupInTableChain(&child, nullptr), nullptr);
    EXPECT_EQ(U8(gLookupInTableChain(&child, u"shared")), "parent");

    // SetInt64 stores the number as decimal text. INT64_MIN has no positive counterpart, so it
    // checks that the sign and all 19 digits are written.
    child.SetInt64(u"big", INT64_MIN);
    child.SetInt64(u"zero", 0);
    EXPECT_EQ(U8(child.GetText(u"big")), "-9223372036854775808");
    EXPECT_EQ(U8(child.GetText(u"zero")), "0");
}

// gFindBlockEnd starts just after an opening brace. On success it moves p onto the matching
// closing brace and returns 1, skipping nested braces, quoted text with backslash escapes, and
// comments up to a CR or LF. For "\\" } the escaped backslash ends before the second quote, so
// that quote closes the string and the brace at index 5 is found.
TEST(TextPropertyReader, FindBlockEndSkipsQuotesAndComments) {
    struct Case {
        const char* text;  // after the opening brace
        int at;            // index of the closing brace, -1 for none
    } cases[] = {
        {"a }", 2},
        {"{ } }", 4},
        {"\"}\" }", 4},
        {R"("\"}" })", 6},
        {R"("\\" })", 5},
        {"; } in a comment\n}", 17},
        {"; } in a comment\r}", 17},
        {"\"; not a comment\" }", 18},
        {"{ }", -1},
        {"\"}", -1},
        {"; }", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::u16string w = U16(c.text);
        const char16_t* p = w.data();
        int found = gFindBlockEnd(p, w.data() + w.size());
        EXPECT_EQ(found, c.at >= 0 ? 1 : 0);
        // On failure p must be back at the start, not wherever the scan stopped.
        EXPECT_EQ(p - w.data(), c.at >= 0 ? c.at : 0);
    }
}

// Only the forms marked known in the table below return 1. Other spellings, other letter case and
// leading spaces return 0.
TEST(TextPropertyReader, ParseBoolText) {
    struct Case {
        const char16_t* text;
        bool value;
        int known;
    } cases[] = {
        {u"1", true, 1},     {u"true", true, 1},   {u"真", true, 1},  {u"", true, 1},
        {nullptr, true, 1},  {u"0", false, 1},     {u"false", false, 1}, {u"假", false, 1},
        {u"TRUE", false, 0}, {u"yes", false, 0},   {u" 1", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.text));
        // out starts opposite to the expected value, so every case proves the call wrote out:
        // unknown text also sets it, to false.
        bool out = !c.value;
        EXPECT_EQ(gParseBoolText(c.text, out), c.known);
        EXPECT_EQ(out, c.value);
    }
}

// Both texts are otherwise well formed, so their 0 results come from a limit on nesting depth, for
// blocks and for call arguments alike.
TEST(TextPropertyReader, NestingIsBounded) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "a{";
    deep += std::string(5000, '}');
    CNotSortedTextPropertyTable t;
    EXPECT_EQ(Parse(t, deep), 0);
    std::string calls = "k = ";
    for (int i = 0; i < 5000; ++i) calls += "IsTrue(";
    calls += "1" + std::string(5000, ')');
    CNotSortedTextPropertyTable u;
    EXPECT_EQ(Parse(u, calls), 0);
}

// References copy values: a few short rows that each join four copies of
// the row before would need gigabytes. LoadFromText refuses them, says so
// and which line failed, and keeps the table's rows.
TEST(TextPropertyReader, GrowingValuesAreRefused) {
    // line is the 1-based text line that GetLoadErrorLine must report after the refusal.
    struct Case {
        const char* name;
        std::string text;
        int64_t line;
    };
    std::string fourfold = "a=abcdefgh\n";
    for (char c = 'b'; c <= 'z'; ++c) {
        std::string r = std::string("#") + char(c - 1);
        fourfold += std::string(1, c) + "=" + r + "+" + r + "+" + r + "+" + r + "\n";
    }
    // rows of about three million units each, copied until the total is too much
    std::string copies = "a=abcdefgh\n";
    for (char c = 'b'; c <= 'i'; ++c) {
        std::string r = std::string("#") + char(c - 1);
        copies += std::string(1, c) + "=" + r + "+" + r + "+" + r + "+" + r + "\n";
    }
    copies += "j=#i+#i+#i+#i+#i+#i\n";  // 6 x 4^9 units
    for (int i = 0; i < 20; ++i) copies += "c" + std::to_string(i) + "=#j\n";
    const Case cases[] = {
        {"fourfold rows", fourfold, 11},  // k is the first row past four million units
        {"many big rows", copies, 20},    // c9 is the copy past the total
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNotSortedTextPropertyTable t;
        // A row read before the load shows that a refused LoadFromText keeps the existing rows
        // rather than clearing them.
        ASSERT_EQ(Parse(t, "kept = 1"), 1);
        std::u16string w = U16(c.text);
        EXPECT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 0);
        EXPECT_EQ(t.GetLoadError(), CTextPropertyTable::LOAD_TOO_LARGE);
        EXPECT_EQ(t.GetLoadErrorLine(), c.line);
        EXPECT_EQ(Rows(t), "kept=1");
    }
}

TEST(TextPropertyReader, ASyntaxErrorNamesItsLine) {
    CSortedTextPropertyTable t;
    std::u16string w = U16("a = 1\nb = 2\ng {\n  c = 3\n  d = (\n}\n");
    EXPECT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 0);
    EXPECT_EQ(t.GetLoadError(), CTextPropertyTable::LOAD_SYNTAX);
    EXPECT_EQ(t.GetLoadErrorLine(), 5);
    // lines end at CR, LF or CRLF
    w = U16("a = 1\rb = 2\r\ng {\n  c = 3\r  d = (\r}\r");
    EXPECT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 0);
    EXPECT_EQ(t.GetLoadErrorLine(), 5);
    // A successful load resets the error to LOAD_OK, so the earlier failure stays recorded only
    // until the next load.
    w = U16("a = 1");
    EXPECT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 1);
    EXPECT_EQ(t.GetLoadError(), CTextPropertyTable::LOAD_OK);
}

// Kept row lines name a row's line; a key no row has, where a row's key
// differs from it in one unit (a byte changed by damage), names that row,
// but a numbered row is not taken for another number's, nor one of two.
TEST(TextPropertyReader, RowLinesNameAKeyWithAChangedByte) {
    CUniqueTextPropertyTable t;
    // Switched on before LoadFromText, so each row's source line is recorded while the text is
    // read.
    t.KeepRowLines(true);
    const std::u16string w = U16("a = 1\nfiles\n{\n    file1.file_name = x\n}\nproject_fkle_name = \"P\"\nb = 2\n");
    ASSERT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 1);
    struct Case {
        const char16_t* key;
        int64_t line;
    };
    const Case cases[] = {
        {u"b", 7},
        {u"files.file1.file_name", 4},
        {u"project_file_name", 6},       // project_fkle_name
        {u"files.file2.file_name", 0},   // another number
        {u"files.file1.file_nam", 0},    // one unit fewer
        {u"project_fkle_name_x", 0},
        {u"c", 0},                       // a and b: which one is not known
    };
    // A result of 0 means no line is known for the key. "c" differs in one unit from both "a" and
    // "b", so neither is chosen.
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.key));
        EXPECT_EQ(t.GetRowLine(c.key), c.line);
    }
}

namespace {

// A project file as the solution model writes it (50 lines).
const char* const kProjectFileLines[] = {
    "doc_format_version = 1",
    "project_identifier = \"zerin.qproject.mobile.android.1\"",
    "",
    "root_filter",
    "{",
    "    child_filter",
    "    {",
    "        filter1",
    "        {",
    "            files",
    "            {",
    "                file1.file_name = \"主窗口.q\"",
    "                num_files = 1",
    "            }",
    "",
    "            name = 源代码",
    "        }",
    "",
    "        filter2",
    "        {",
    "            child_filter",
    "            {",
    "                filter1",
    "                {",
    "                    collapsed = true",
    "",
    "                    files",
    "                    {",
    "                        file1.file_name = \"*plugins\\\\安卓基本类.q\"",
    "                        num_files = 1",
    "                    }",
    "",
    "                    name = 安卓基本类",
    "                }",
    "",
    "                num_child_filters = 1",
    "            }",
    "",
    "            collapsed = true",
    "            name = 系统",
    "        }",
    "",
    "        num_child_filters = 2",
    "    }",
    "",
    "    name = 你好安卓",
    "    type = project",
    "}",
    "",
    "settings.project.app_caption = 你好安卓",
};

// Returns a fresh copy on each call, so a case can cut or edit its lines without affecting the
// next.
std::vector<std::string> ProjectFileLines() { return {std::begin(kProjectFileLines), std::end(kProjectFileLines)}; }

// Appends end_of_line after every line, the last included, so the same lines can be read with CRLF
// and with LF.
std::string JoinLines(const std::vector<std::string>& lines, const char* end_of_line) {
    std::string text;
    for (const std::string& line : lines) text += line + end_of_line;
    return text;
}

}  // namespace

// A table file whose braces or quotes no longer balance is named at the line
// where the damage shows: where a quote opens that nothing closes, where a
// block begins that cannot close, or the last line of a file cut short; not
// at the first line of the outermost block left open.
TEST(TextPropertyReader, UnbalancedBracesAndQuotesNameTheLineOfTheDamage) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int64_t line;
    };
    std::vector<Case> cases;
    {
        // Cutting the file leaves blocks open. The last kept line, 43, is named whether the cut
        // falls after it or inside it.
        std::vector<std::string> lines = ProjectFileLines();
        ASSERT_EQ(lines.size(), 50u);
        lines.resize(43);
        cases.push_back({"cut after line 43", lines, 43});
        lines.back().resize(15);
        cases.push_back({"cut inside line 43", lines, 43});
        lines.resize(29);
        lines.back().resize(47);  // inside the quoted name
        cases.push_back({"cut inside a quoted value", lines, 29});
        lines = ProjectFileLines();
        // The blank line and the space-only line after the cut do not move the named line past 36,
        // the last line with content.
        lines.resize(36);
        lines.push_back("");
        lines.push_back("   ");
        cases.push_back({"cut, blank lines after", lines, 36});
    }
    {
        std::vector<std::string> lines = ProjectFileLines();
        lines.insert(lines.begin() + 18, "        {");  // a stray brace as line 19
        cases.push_back({"a stray brace on a line of its own", lines, 19});
        lines = ProjectFileLines();
        lines[12] += " {";  // "num_files = 1 {"
        cases.push_back({"a stray brace after a row", lines, 13});
        lines = ProjectFileLines();
        lines.insert(lines.begin() + 46, "    {");  // after "name = 你好安卓"
        cases.push_back({"a stray brace in the outermost block", lines, 47});
        lines = ProjectFileLines();
        lines[11].pop_back();  // file1.file_name = "主窗口.q
        cases.push_back({"an unclosed quote", lines, 12});
        lines = ProjectFileLines();
        lines[28].pop_back();
        cases.push_back({"an unclosed quote, no quote after it", lines, 29});
        lines = ProjectFileLines();
        lines[15] = "            name = \"源代码";  // a value of two lines, then an unclosed quote
        lines[16] = "  多行\"";
        lines.insert(lines.begin() + 17, "        }");
        lines[29].pop_back();
        cases.push_back({"an unclosed quote after a value of two lines", lines, 30});
    }
    {
        // Every block's "{" removed, its line left blank or gone: named at
        // the line where it stood, not at the "}" left over at the end.
        const std::vector<std::string> whole = ProjectFileLines();
        // Counts lines that hold only "{" after their indentation. The project file has eight, and
        // each yields two cases.
        int removed = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            const size_t at = whole[i].find_first_not_of(' ');
            if (at == std::string::npos || whole[i].substr(at) != "{") continue;
            ++removed;
            std::vector<std::string> lines = whole;
            lines[i].resize(lines[i].size() - 1);  // the brace gone, its indentation left
            // The named line is where the brace stood, i+1 counting from 1. Once that line is
            // erased, the same number names the line that followed it.
            cases.push_back({"a block's brace removed", lines, int64_t(i) + 1});
            lines.erase(lines.begin() + i);  // the brace's line gone
            cases.push_back({"a block's brace line removed", lines, int64_t(i) + 1});
        }
        ASSERT_EQ(removed, 8);
        // written "name {", the brace gone: named at the line after the row
        std::vector<std::string> lines = {"a = 1", "g {", "    c = 3", "    h {",
                                          "        d = 4", "    }", "}", "b = 2"};
        lines[3] = "    h";
        cases.push_back({"a brace behind its row removed", lines, 5});
        // a "}" too many, its blocks whole: that "}" is named
        lines = ProjectFileLines();
        lines.insert(lines.begin() + 15, "        }");
        cases.push_back({"a closing brace too many", lines, 16});
        // the lines of a value of several lines are no block
        lines = ProjectFileLines();
        lines[11] = "                file1.file_name = \"主窗口";
        lines.insert(lines.begin() + 12, "                        .q\"");
        lines.insert(lines.begin() + 16, "}");
        cases.push_back({"a closing brace too many after a value of two lines", lines, 17});
    }
    for (const Case& c : cases) {
        // Each case is read with CRLF and with LF line ends, and both must name the same line.
        for (const char* end_of_line : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(c.name) + (end_of_line[0] == '\r' ? " (CRLF)" : " (LF)") + " line " +
                         std::to_string(c.line));
            CUniqueTextPropertyTable t;
            const std::u16string w = U16(JoinLines(c.lines, end_of_line));
            EXPECT_EQ(t.LoadFromText(w.data(), w.data() + w.size()), 0);
            EXPECT_EQ(t.GetLoadError(), CTextPropertyTable::LOAD_SYNTAX);
            EXPECT_EQ(t.GetLoadErrorLine(), c.line);
        }
    }
    // The whole file still reads.
    CUniqueTextPropertyTable whole;
    // The unchanged file reads, so each failure above comes from its edit alone.
    const std::u16string w = U16(JoinLines(ProjectFileLines(), "\r\n"));
    EXPECT_EQ(whole.LoadFromText(w.data(), w.data() + w.size()), 1);
}

// Many references in a table whose keys keep their order are found through
// the index, which follows every change of the rows.
TEST(TextPropertyReader, ReferencesInALongNotSortedTable) {
    // 80,000 rows k0 to k79999 are followed by 80,000 references to them in reverse order, so
    // every reference must be found by key in a table that keeps insertion order.
    std::string text;
    for (int i = 0; i < 80000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    for (int i = 0; i < 80000; ++i) text += "r" + std::to_string(i) + "=#k" + std::to_string(79999 - i) + "\n";
    CNotSortedTextPropertyTable t;
    ASSERT_EQ(Parse(t, text), 1);
    EXPECT_EQ(U8(t.GetText(u"r0")), "79999");
    EXPECT_EQ(U8(t.GetText(u"r79999")), "0");

    // FindKey gives the first row of a key and FindLastKey the last. After RemoveAt(0) the indices
    // shift down by one: the second a moves from 2 to 1 and b to 0.
    CNotSortedTextPropertyTable u;
    ASSERT_EQ(Parse(u, "a=1\nb=2\na=3"), 1);
    EXPECT_EQ(u.FindKey(u"a"), 0);
    EXPECT_EQ(u.FindLastKey(u"a"), 2);
    u.RemoveAt(0);
    EXPECT_EQ(u.FindKey(u"a"), 1);
    EXPECT_EQ(u.FindLastKey(u"b"), 0);
    // Add appends at index 2, and GetText returns that last row's value, 4, not the earlier 3.
    u.Add(u"a", u"4");
    EXPECT_EQ(u.FindLastKey(u"a"), 2);
    EXPECT_EQ(U8(u.GetText(u"a")), "4");
    // RemoveKey removes a's rows, after which FindKey returns -1.
    u.RemoveKey(u"a");
    EXPECT_EQ(u.FindKey(u"a"), -1);
    CNotSortedTextPropertyTable v;
    // SwapWith exchanges the stores' rows and the index follows them: b is found in v at 0 and is
    // gone from u.
    v.GetStore()->SwapWith(*u.GetStore());
    EXPECT_EQ(v.FindKey(u"b"), 0);
    EXPECT_EQ(u.FindKey(u"b"), -1);
}

// Any text is read or refused; nothing is read outside it.
TEST(TextPropertyReader, SurvivesArbitraryText) {
    // A fixed-seed linear congruential generator builds 3000 strings of up to 47 units from the
    // reader's own symbols. Only that ParseText and gFindBlockEnd return is checked, not their
    // results.
    const char16_t alphabet[] = u"ab1.;{}\"\\#+-=(),@ \n中.Condition";
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        size_t n = next() % 48;
        std::u16string text;
        // Shifting right by 8 skips the generator's low bits, which repeat with short periods. The
        // size minus one leaves out the terminating null.
        for (size_t i = 0; i < n; ++i) text += alphabet[(next() >> 8) % (std::size(alphabet) - 1)];
        // a copy of exactly n units, so that reading past the end is caught
        std::vector<char16_t> exact(text.begin(), text.end());
        CNotSortedTextPropertyTable t;
        // Either result is accepted, as long as the call reads nothing outside exact.
        CTextPropertyTable::ParseText(&t, exact.data(), exact.data() + exact.size(), u"", u'@');
        const char16_t* p = exact.data();
        gFindBlockEnd(p, exact.data() + exact.size());
    }
}

// --- the writer ---------------------------------------------------------------

struct WriteCase {
    // Rows are added in this order. text is the exact writer output with CRLF line ends.
    std::vector<std::pair<const char*, const char*>> rows;
    const char* text;
};

TEST(TextPropertyWriter, WritesTheCanonicalLayout) {
    // Keys that share a first segment become a block with four-space indentation, preceded by an
    // empty line. A key's own value goes on the head line, as in "a = 1". A lone dotted key like
    // a.b, next to c, stays dotted. Values that are not a bare word or a number the reader accepts
    // are quoted, with a backslash before each quote and backslash. An empty value writes only the
    // key.
    const WriteCase cases[] = {
        {{{"k", "v"}}, "k = v\r\n"},
        {{{"k", ""}}, "k\r\n"},
        {{{"a.b", "1"}, {"a.c", "two words"}}, "\r\na\r\n{\r\n    b = 1\r\n    c = \"two words\"\r\n}\r\n"},
        {{{"a", "1"}, {"a.b", "2"}}, "\r\na = 1\r\n{\r\n    b = 2\r\n}\r\n"},
        {{{"a.b", "1"}, {"a.c", "2"}, {"z", "3"}},
         "\r\na\r\n{\r\n    b = 1\r\n    c = 2\r\n}\r\n\r\nz = 3\r\n"},
        {{{"x.y.w", "2"}, {"x.y.z", "1"}},
         "\r\nx\r\n{\r\n    y\r\n    {\r\n        w = 2\r\n        z = 1\r\n    }\r\n}\r\n"},
        {{{"a.b", "1"}, {"c", "2"}}, "a.b = 1\r\nc = 2\r\n"},
        {{{"k", R"(say "hi" \)"}}, R"(k = "say \"hi\" \\")" "\r\n"},
        {{{"k", "中文"}}, "k = 中文\r\n"},
        {{{"k", "-2.25"}}, "k = -2.25\r\n"},
        {{{"k", ".5"}}, "k = \".5\"\r\n"},
        {{{"k", "1."}}, "k = \"1.\"\r\n"},
        {{{"k", "-.5"}}, "k = \"-.5\"\r\n"},
        {{{"k", "1E+20"}}, "k = \"1E+20\"\r\n"},
        {{{"k", "a.b"}}, "k = \"a.b\"\r\n"},
        {{{"k", "_x"}}, "k = \"_x\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CUniqueTextPropertyTable t;
        for (const auto& [k, v] : c.rows) t.Add(U16(k).c_str(), U16(v).c_str());
        EXPECT_EQ(Write(t), c.text);
    }
}

// A bare value of 64 units is written unquoted; one of 65 is quoted.
TEST(TextPropertyWriter, LongNamesAreQuoted) {
    CUniqueTextPropertyTable t;
    std::u16string name64(64, u'n'), name65(65, u'n');
    t.Add(u"a", name64.c_str());
    t.Add(u"b", name65.c_str());
    EXPECT_EQ(Write(t), "a = " + std::string(64, 'n') + "\r\nb = \"" + std::string(65, 'n') + "\"\r\n");
}

// Every value survives a write and a read, and writing again gives the same text.
TEST(TextPropertyWriter, RoundTripIsExactAndCanonical) {
    // The values are chosen to hit each quoting rule: reader symbols, escapes, line breaks,
    // numbers the reader refuses bare, and padding.
    const char* values[] = {"",      "a",        "1",         "-1.5",      ".5",       "1.",     "+7",
                            "a b",   "\"",       "\\",        "x\\\"y\\",  "line\r\nnext", "中文", "{",
                            "}",     ";not",     "#ref",      "nAdd(1,2)", "a+b",      "+",      "=",
                            "a,b",   "@at",      "tab\there", "0x10",      "1e5",      " pad ",  "\\\\\""};
    CUniqueTextPropertyTable src;
    int n = 0;
    // n counts across all keys, so each key gets one child per value, named v0, v1 and so on, and
    // no two rows share a key.
    const char* keys[] = {"top", "grp.k", "grp.sub.k", "grp.sub.j", "grp", "z.y.x.w", "中.文", "t_1"};
    for (const char* key : keys)
        for (const char* v : values) {
            std::string k = std::string(key) + "." + "v" + std::to_string(n++);
            src.Add(U16(k).c_str(), U16(v).c_str());
        }
    // Each key also gets a value of its own, so top, grp and the rest have both a head row and
    // children.
    for (const char* key : keys) src.Add(U16(key).c_str(), u"own value");
    std::string text = Write(src);
    CUniqueTextPropertyTable back;
    ASSERT_EQ(Parse(back, text), 1) << text;
    // every row comes back; a block written for rows that share a first
    // segment reads back with an empty row for that segment as well
    for (int64_t i = 0; i < src.GetCount(); ++i) {
        int64_t at = back.FindKey(src.GetKeyAt(i));
        ASSERT_GE(at, 0) << U8(src.GetKeyAt(i));
        EXPECT_EQ(U8(back.GetValueAt(at)), U8(src.GetValueAt(i))) << U8(src.GetKeyAt(i));
    }
    std::vector<std::string> heads;
    for (int64_t i = 0; i < back.GetCount(); ++i)
        if (src.FindKey(back.GetKeyAt(i)) < 0) heads.push_back(U8(back.GetKeyAt(i)) + "=" + U8(back.GetValueAt(i)));
    // grp.sub, z, z.y, z.y.x and 中 had no row in src, so the reader adds them with empty values.
    // Every other block head already had one.
    EXPECT_EQ(heads, (std::vector<std::string>{"grp.sub=", "z=", "z.y=", "z.y.x=", "中="}));
    // Writing the read-back table gives the same text, so the empty head rows the reader added do
    // not change the output.
    EXPECT_EQ(Write(back), text);
}

TEST(TextPropertyWriter, NonCanonicalTextIsWrittenCanonically) {
    // Commas, quoted and bare values, a + join and a comment are all read. The writer sorts the
    // rows, puts b.x before b.y, and writes the joined "x" + y as xy.
    const char* text =
        "; settings\n"
        "b.y=2 , b.x = \"1\"\n"
        "a { c { d = \"x\" + y } }\n"
        "top = abc\n";
    CUniqueTextPropertyTable t;
    ASSERT_EQ(Parse(t, text), 1);
    std::string canonical = Write(t);
    EXPECT_EQ(canonical,
              "\r\na\r\n{\r\n    c\r\n    {\r\n        d = xy\r\n    }\r\n}\r\n"
              "\r\nb\r\n{\r\n    x = 1\r\n    y = 2\r\n}\r\n"
              "\r\ntop = abc\r\n");
    CUniqueTextPropertyTable again;
    ASSERT_EQ(Parse(again, canonical), 1);
    EXPECT_EQ(Write(again), canonical);
}

TEST(TextPropertyWriter, DeepGroupsStayReadable) {
    CUniqueTextPropertyTable t;
    std::string key = "k";
    // The key has 201 segments, "k" and 200 more ".k", so the writer nests about 200 blocks, which
    // the reader must accept, unlike the 5000 of NestingIsBounded.
    for (int i = 0; i < 200; ++i) key += ".k";
    t.Add(U16(key + ".a").c_str(), u"1");
    t.Add(U16(key + ".b").c_str(), u"2");
    std::string text = Write(t);
    CUniqueTextPropertyTable back;
    ASSERT_EQ(Parse(back, text), 1);
    EXPECT_EQ(U8(back.GetText(U16(key + ".a").c_str())), "1");
    EXPECT_EQ(U8(back.GetText(U16(key + ".b").c_str())), "2");
    EXPECT_EQ(Write(back), text);
}

// --- the file form --------------------------------------------------------------

class TablePropertyFile : public ::testing::Test {
protected:
    // mkdtemp replaces the X's with a unique name and creates the folder, so each test starts in
    // its own empty directory.
    void SetUp() override {
        char tmpl[] = "/tmp/textproptable_XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
    }
    // Removes the folder and everything a test left in it.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::u16string Path(const char* name) const { return U16(dir_ + "/" + name); }
    std::string Bytes(const char* name) const {
        std::ifstream f(dir_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    void Put(const char* name, const std::string& bytes) const {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    // Encodes UTF-16 units as little-endian bytes, low byte first, with no byte order mark added,
    // so tests can write files the loader must read.
    static std::string Utf16le(const std::u16string& s) {
        std::string out;
        for (char16_t c : s) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        }
        return out;
    }
    std::string dir_;
};

TEST_F(TablePropertyFile, OneRowIsExactlyTheseBytes) {
    CUniqueTextPropertyTable t;
    t.Add(u"k", u"v");
    ASSERT_TRUE(t.SaveToFile(Path("one.cfg_w").c_str()));
    const unsigned char expected[] = {0xFF, 0xFE, 0x6B, 0x00, 0x20, 0x00, 0x3D, 0x00,
                                      0x20, 0x00, 0x76, 0x00, 0x0D, 0x00, 0x0A, 0x00};
    // The whole file is compared byte for byte, so any change in encoding, spacing or line end
    // fails this test.
    EXPECT_EQ(Bytes("one.cfg_w"), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST_F(TablePropertyFile, SavesAndLoadsBack) {
    CUniqueTextPropertyTable t;
    t.Add(u"global.color.text", u"#000000");
    t.Add(u"global.name", u"中文 \"名\"");
    t.Add(u"history.app_look", u"215");
    ASSERT_TRUE(t.SaveToFile(Path("t.cfg_w").c_str()));
    CUniqueTextPropertyTable back;
    // back holds a stale row before loading; its absence afterwards shows that a successful load
    // replaces the rows.
    back.Add(u"stale", u"row");
    EXPECT_EQ(back.LoadFromFile(Path("t.cfg_w").c_str()), 1);
    // the block written for the two global rows reads back with a row of its own
    EXPECT_EQ(Rows(back), "global=\n" + Rows(t));

    // An empty table saves as a zero-byte file, and loading that file succeeds and leaves back
    // empty.
    CUniqueTextPropertyTable empty;
    ASSERT_TRUE(empty.SaveToFile(Path("t.cfg_w").c_str()));
    EXPECT_EQ(Bytes("t.cfg_w"), "");
    EXPECT_EQ(back.LoadFromFile(Path("t.cfg_w").c_str()), 1);
    EXPECT_EQ(back.GetCount(), 0);
}

TEST_F(TablePropertyFile, ReadsWithAndWithoutTheByteOrderMark) {
    // The same text is read with and without a leading byte order mark, and both give the same
    // rows.
    for (bool bom : {true, false}) {
        SCOPED_TRACE(bom);
        Put("in.cfg_w", (bom ? std::string("\xFF\xFE") : std::string()) + Utf16le(u"a = 1\r\nb { c = 中 }\r\n"));
        CNotSortedTextPropertyTable t;
        EXPECT_EQ(t.LoadFromFile(Path("in.cfg_w").c_str()), 1);
        EXPECT_EQ(Rows(t), "a=1\nb=\nb.c=中");
    }
}

TEST_F(TablePropertyFile, FailedLoadLeavesTheTableUnchanged) {
    struct Case {
        const char* name;
        const char* file;  // null: no file at all
        std::u16string content;
    } cases[] = {
        {"missing file", nullptr, u""},
        {"syntax error after good rows", "bad.cfg_w", u"\xFEFF" u"a = 1\r\nb = #nowhere\r\n"},
        {"unclosed block", "bad.cfg_w", u"\xFEFF" u"a { b = 1\r\n"},
    };
    // A missing file, a reference to a missing key, and an unclosed block must each make
    // LoadFromFile return 0 and leave keep=me alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file) Put(c.file, Utf16le(c.content));
        CUniqueTextPropertyTable t;
        t.Add(u"keep", u"me");
        EXPECT_EQ(t.LoadFromFile(Path(c.file ? c.file : "none.cfg_w").c_str()), 0);
        EXPECT_EQ(Rows(t), "keep=me");
        // Adding after the failed load shows the table still works: the new row is kept in key
        // order after keep.
        t.Add(u"still", u"sorted");
        EXPECT_EQ(Rows(t), "keep=me\nstill=sorted");
    }
}

TEST_F(TablePropertyFile, FailedSaveLeavesTheOldFileWhole) {
    CUniqueTextPropertyTable t;
    t.Add(u"k", u"v");
    // A missing parent folder makes the save fail.
    EXPECT_FALSE(t.SaveToFile(Path("no/such/folder/x.cfg_w").c_str()));
    Put("old.cfg_w", "old bytes");
    std::filesystem::create_directory(dir_ + "/old.cfg_w.d");
    // a folder where the file should be cannot be replaced
    EXPECT_FALSE(t.SaveToFile(Path("old.cfg_w.d").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/old.cfg_w.d"));
    EXPECT_EQ(Bytes("old.cfg_w"), "old bytes");
    // and nothing is left behind in the folder
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

// --- table kinds ----------------------------------------------------------------

TEST(TextPropertyTableKinds, RemoveKeyRemovesTheRowsOfTheKey) {
    // On all three kinds, RemoveKey returns true the first time for b. A second call for b, or any
    // call for a key never present, returns false. Each kind ends with the same rows, a=2 then
    // c=4.
    CUniqueTextPropertyTable unique;
    CNotSortedTextPropertyTable not_sorted;
    CSortedTextPropertyTable sorted;
    for (CTextPropertyTable* t : {static_cast<CTextPropertyTable*>(&unique), static_cast<CTextPropertyTable*>(&not_sorted),
                                  static_cast<CTextPropertyTable*>(&sorted)}) {
        ASSERT_EQ(Parse(*t, "b = 1\na = 2\nb = 3\nc = 4"), 1);
        EXPECT_TRUE(t->RemoveKey(u"b"));
        EXPECT_FALSE(t->RemoveKey(u"b"));
        EXPECT_FALSE(t->RemoveKey(u"zz"));
    }
    EXPECT_EQ(Rows(unique), "a=2\nc=4");
    EXPECT_EQ(Rows(not_sorted), "a=2\nc=4");
    EXPECT_EQ(Rows(sorted), "a=2\nc=4");
}

}  // namespace
