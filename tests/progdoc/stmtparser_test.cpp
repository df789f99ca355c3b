/*
 * Tests the statement parser and printer. gParseStatementInto turns one line of text into a tree
 * of statement elements, ParseStatementText does the same on an element inside a document, and
 * GetStatementLineText prints a tree back as a line. Dump and DumpStatement render a tree in a
 * compact bracket form, so that the tables compare whole trees as strings. ScratchStatement
 * supplies a statement in a free group that belongs to no document. The parse table checks result
 * codes and trees. The print table checks that each printed line parses back to the same tree and
 * prints the same again.
 */
#include "progdoc/stmtparser.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/wtext.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"
#include "tests/common/testtext.h"

namespace {

// A parse tree in short form: a leaf (subkind 3) is its text; any other
// node is text[children...] with the children separated by blanks (an empty
// argument is "[]"); the statement's comment follows as " //comment".
std::u16string Dump(const CPrgElement& e) {
    // Leaves, the RAW subkind, print only their text. Every other node adds a bracket list even
    // with no children, so "x[]" is a call without arguments while "x" is a leaf. For example,
    // "f(a, 1)" dumps as "f[a 1]".
    std::u16string s = e.GetText();
    if (e.GetSubkind() != PRG_SUBKIND_RAW) {
        s += u'[';
        if (CPrgElementGroup* g = e.GetChildGroup(0)) {
            for (int64_t i = 0; i < g->GetCount(); ++i) {
                if (i) s += u' ';
                s += Dump(*g->GetElementAt(i));
            }
        }
        s += u']';
    }
    return s;
}

std::u16string DumpStatement(const CPrgElement& e) {
    std::u16string s = Dump(e);
    // The table shows how the parser stores a comment: it drops one blank after "//" and any
    // trailing whitespace. So "// note" is stored as "note", and "//  two words \t " as " two
    // words".
    if (!e.GetComment().IsTextEmpty()) s += u" //" + std::u16string(e.GetCommentText());
    return s;
}

// A free statement for parsing into, released with its group.
class ScratchStatement {
public:
    // The group is built with two null pointers and belongs to no document. Releasing it frees the
    // statement. The type parameter lets the table try parsing into elements other than
    // statements.
    explicit ScratchStatement(int32_t type = PRG_STATEMENT) : group_(new CPrgElementGroup(nullptr, nullptr)) {
        statement_ = group_->InsertNewElement(type, 0);
    }
    ~ScratchStatement() { group_->Release(); }
    CPrgElement& Get() { return *statement_; }

private:
    CPrgElementGroup* group_;
    CPrgElement* statement_;
};

// A result of 0 means success, and tree is checked only then; any other result is compared as a
// code.
struct ParseCase {
    const char16_t* text;
    bool argument_mode;
    int result;
    const char16_t* tree;  // for result 0
    int32_t type = PRG_STATEMENT;  // the element parsed into
};

// The error codes follow the groups in this table: 13 for a target that is no statement, 14 for a
// misplaced token, 15 and 16 for an unclosed text or character literal, 17 for unbalanced
// brackets, 18 for something other than a name after a dot, and 31 for bad operators or
// characters. At the top of a statement "=" assigns, while inside brackets or in argument mode it
// compares. A negated number literal folds into one leaf, and a negated expression becomes a
// "$取负数" node.
const ParseCase kCases[] = {
    // Only statements parse.
    {u"a = 1", false, 13, nullptr, PRG_CLASS},
    {u"a = 1", false, 13, nullptr, PRG_COMMENT},
    // Raw target-language lines.
    {u"@ raw (( \"line", false, 0, u"@ raw (( \"line"},
    {u"   @x", false, 0, u"@x"},
    // Empty lines and comments.
    {u"", false, 0, u"[]"},
    {u"// only a note", false, 0, u"[] //only a note"},
    {u"a = 1 // note", false, 0, u"=[a 1] //note"},
    {u"a = 1 //  two words \t ", false, 0, u"=[a 1] // two words"},
    {u"a = 1 //", false, 0, u"=[a 1]"},
    {u"x = \"http://a\"", false, 0, u"=[x \"http://a\"]"},
    // Assignment against comparison.
    {u"a = b == c", false, 0, u"=[a ==[b c]]"},
    {u"如果(a = b)", false, 0, u"如果[==[a b]]"},
    {u"a = b", true, 0, u"==[a b]"},
    {u"(a) = 1", false, 0, u"=[a 1]"},
    {u"1 = a", false, 0, u"==[1 a]"},
    // Levels and grouping.
    {u"a + b * c", false, 0, u"+[a *[b c]]"},
    {u"(a + b) * c", false, 0, u"*[+[a b] c]"},
    {u"a - b - c", false, 0, u"-[a b c]"},
    {u"(a - b) - c", false, 0, u"-[a b c]"},
    {u"a - (b - c)", false, 0, u"-[a -[b c]]"},
    {u"a + b + c", false, 0, u"+[a b c]"},
    {u"s + (1 + 2)", false, 0, u"+[s +[1 2]]"},
    {u"a / b / c", false, 0, u"/[a b c]"},
    {u"a * b / c", false, 0, u"/[*[a b] c]"},
    {u"a = b = c", false, 0, u"=[a b c]"},
    {u"a && b || c", false, 0, u"||[&&[a b] c]"},
    {u"a || b && c", false, 0, u"&&[||[a b] c]"},
    {u"a <= b", false, 0, u"<=[a b]"},
    {u"a<b", false, 0, u"<[a b]"},
    {u"a!=b", false, 0, u"!=[a b]"},
    {u"a 属于 b", false, 0, u"属于[a b]"},
    {u"x = a + b * c - d", false, 0, u"=[x -[+[a *[b c]] d]]"},
    // Negation.
    {u"a - -1", false, 0, u"-[a -1]"},
    {u"x = -1", false, 0, u"=[x -1]"},
    {u"-(-1)", false, 0, u"1"},
    {u"-(1.5)", false, 0, u"-1.5"},
    {u"--1", false, 0, u"1"},
    {u"-x", false, 0, u"$取负数[x]"},
    {u"x = -y * 2", false, 0, u"=[x *[$取负数[y] 2]]"},
    {u"x = -f(1).y", false, 0, u"=[x $取负数[.[f[1] y]]]"},
    // Calls and arguments.
    {u"f(a, b)", false, 0, u"f[a b]"},
    {u"f(a,)", false, 0, u"f[a []]"},
    {u"f(,a)", false, 0, u"f[[] a]"},
    {u"f(,)", false, 0, u"f[[] []]"},
    {u"f()", false, 0, u"f[]"},
    {u"f(g(1), -2)", false, 0, u"f[g[1] -2]"},
    {u"循环(1, 10, i)", false, 0, u"循环[1 10 i]"},
    {u"返回", false, 0, u"返回[]"},
    {u"返回(x + 1)", false, 0, u"返回[+[x 1]]"},
    {u"另如", false, 0, u"另如[]"},
    // Bare names, members.
    {u"x", false, 0, u"x[]"},
    {u"x", true, 0, u"x"},
    {u"跳出循环", false, 0, u"跳出循环[]"},
    {u"本对象", false, 0, u"本对象"},
    {u"真", false, 0, u"真"},
    {u"a.b.c", false, 0, u".[a b c[]]"},
    {u"a.f(1).g", false, 0, u".[a f[1] g[]]"},
    {u"本对象.a = 1", false, 0, u"=[.[本对象 a] 1]"},
    {u"((((a))))", false, 0, u"a[]"},
    // Array indexing.
    {u"x = a[1]", false, 0, u"=[x $取数组成员[a 1]]"},
    {u"a[1][2] = 0", false, 0, u"=[$取数组成员[a 1 2] 0]"},
    {u"x = a[i + 1]", false, 0, u"=[x $取数组成员[a +[i 1]]]"},
    {u"x = a[b[1]]", false, 0, u"=[x $取数组成员[a $取数组成员[b 1]]]"},
    {u"x = f(y)[0]", false, 0, u"=[x $取数组成员[f[y] 0]]"},
    {u"x = a.b[1]", false, 0, u"=[x $取数组成员[.[a b] 1]]"},
    {u"x = a[1].b", false, 0, u"=[x .[$取数组成员[a 1] b]]"},
    // Literals.
    {u"x = 'a'", false, 0, u"=[x 'a']"},
    {u"x = '\\''", false, 0, u"=[x '\\'']"},
    {u"x = \"a\\\"b\"", false, 0, u"=[x \"a\\\"b\"]"},
    {u"x = 假", false, 0, u"=[x 假]"},
    {u"x = 1.5e3", false, 0, u"=[x 1.5e3]"},
    // Unterminated text and character literals.
    {u"x = \"abc", false, 15, nullptr},
    {u"x = \"abc\\\"", false, 15, nullptr},
    {u"c = 'a", false, 16, nullptr},
    // Unbalanced brackets.
    {u"f(a", false, 17, nullptr},
    {u"(a", false, 17, nullptr},
    {u"a]", false, 17, nullptr},
    {u"a)", false, 17, nullptr},
    {u"a[1)", false, 17, nullptr},
    {u"f(a]", false, 17, nullptr},
    // Indexing what cannot be indexed, and other misplaced tokens.
    {u"1[2]", false, 14, nullptr},
    {u"x = \"s\"[0]", false, 14, nullptr},
    {u"[1]", false, 14, nullptr},
    {u"a +", false, 14, nullptr},
    {u"* a", false, 14, nullptr},
    {u"a = = b", false, 14, nullptr},
    {u"a + + b", false, 14, nullptr},
    {u"a, b", false, 14, nullptr},
    {u"()", false, 14, nullptr},
    {u"如果 x", false, 14, nullptr},
    // A number (or anything but a name) after a dot.
    {u"a.1", false, 18, nullptr},
    {u"a.(b)", false, 18, nullptr},
    {u"a.真", false, 18, nullptr},
    {u"a.-b", false, 18, nullptr},
    // Bad operators and characters.
    {u"a # b", false, 31, nullptr},
    {u"a $取负数 b", false, 31, nullptr},
    {u"!a", false, 31, nullptr},
    {u"_a = 1", false, 31, nullptr},
    {u"a b", false, 31, nullptr},
    {u"f(a b)", false, 31, nullptr},
    {u"(a)(b)", false, 31, nullptr},
    {u"返回(a, b)", false, 31, nullptr},
};

// The result code is asserted, so a wrong code ends the test before a meaningless tree comparison
// is made.
TEST(StatementParserTest, Table) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(U8(c.text));
        ScratchStatement s(c.type);
        int result = gParseStatementInto(s.Get(), c.text, c.argument_mode);
        ASSERT_EQ(result, c.result);
        if (result == 0) {
            EXPECT_EQ(U8(DumpStatement(s.Get())), U8(c.tree));
        }
    }
}

// A user call keeps subkind NONE and has no builtin keyword. Its arguments are RAW leaves with no
// child group. Reparsing into the same scratch statement replaces the tree, so the same element
// then carries the subtract keyword.
TEST(StatementParserTest, LeavesAndCallsCarryTheirSubkinds) {
    ScratchStatement s;
    ASSERT_EQ(gParseStatementInto(s.Get(), u"f(a, 1)", false), 0);
    CPrgElement& root = s.Get();
    EXPECT_EQ(root.GetSubkind(), PRG_SUBKIND_NONE);
    CPrgElementGroup* args = root.GetChildGroup(0);
    ASSERT_NE(args, nullptr);
    ASSERT_EQ(args->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(args->GetElementAt(i)->GetType(), PRG_STATEMENT);
        EXPECT_EQ(args->GetElementAt(i)->GetSubkind(), PRG_SUBKIND_RAW);
        EXPECT_EQ(args->GetElementAt(i)->GetChildGroup(0), nullptr);
    }
    EXPECT_EQ(root.GetBuiltinKeyword(), nullptr);
    ASSERT_EQ(gParseStatementInto(s.Get(), u"a - b - c", false), 0);
    ASSERT_NE(s.Get().GetBuiltinKeyword(), nullptr);
    EXPECT_EQ(s.Get().GetBuiltinKeyword()->id, kBuiltinSubtract);
    EXPECT_EQ(s.Get().GetArgumentCount(), 3);  // evaluated from the left: (a - b) - c
    ASSERT_EQ(gParseStatementInto(s.Get(), u"@raw", false), 0);
    EXPECT_TRUE(gIsRawStatement(s.Get()));
}

TEST(StatementParserTest, NestingHasADepthLimit) {
    ScratchStatement s;
    // 100000 unmatched '(' fail with kParseBadSyntax, the same code as deep nesting, rather than
    // kParseBracketMismatch. One level below kMaxStatementNesting still parses, and the redundant
    // brackets vanish, leaving "a[]".
    std::u16string open(100000, u'(');
    EXPECT_EQ(gParseStatementInto(s.Get(), open.c_str(), false), kParseBadSyntax);

    auto nested = [](int depth) {
        return std::u16string(depth, u'(') + u"a" + std::u16string(depth, u')');
    };
    EXPECT_EQ(gParseStatementInto(s.Get(), nested(kMaxStatementNesting - 1).c_str(), false), 0);
    EXPECT_EQ(U8(Dump(s.Get())), "a[]");
    EXPECT_EQ(gParseStatementInto(s.Get(), nested(100000).c_str(), false), kParseBadSyntax);

    // Implied brackets count too: a long chain nests one level per operator.
    auto chain = [](int terms) {
        std::u16string t = u"x = a";
        for (int i = 1; i < terms; ++i) t += u" - a";
        return t;
    };
    // Each " - a" adds one implied level, yet 300 terms fit and flatten into a single subtraction
    // with 300 arguments, the second child of the "=" root. 20000 terms, 20000 negations and 20000
    // indexes all exceed the limit.
    ASSERT_EQ(gParseStatementInto(s.Get(), chain(300).c_str(), false), 0);
    EXPECT_EQ(s.Get().GetChildGroup(0)->GetElementAt(1)->GetArgumentCount(), 300);
    EXPECT_EQ(gParseStatementInto(s.Get(), chain(20000).c_str(), false), kParseBadSyntax);
    std::u16string negations(20000, u'-');
    EXPECT_EQ(gParseStatementInto(s.Get(), (negations + u"x").c_str(), false), kParseBadSyntax);
    // A chain of negations printed with its brackets, "-(-(-x))", nests as
    // deep as the typed one and reads back within the limit.
    ASSERT_EQ(gParseStatementInto(s.Get(), (u"y = " + std::u16string(400, u'-') + u"x").c_str(), false), 0);
    // 400 negations print as nested bracketed negations, which is longer text than was typed. The
    // test shows that this text reparses within the limit to the same tree. On failure, the first
    // 40 units are shown.
    const std::u16string printed = s.Get().GetStatementLineText().GetText();
    ScratchStatement again;
    EXPECT_EQ(gParseStatementInto(again.Get(), printed.c_str(), false), 0) << U8(printed.substr(0, 40));
    EXPECT_EQ(U8(Dump(again.Get())), U8(Dump(s.Get())));
    std::u16string indexes = u"a";
    for (int i = 0; i < 20000; ++i) indexes += u"[1]";
    EXPECT_EQ(gParseStatementInto(s.Get(), indexes.c_str(), false), kParseBadSyntax);
}

class ParseStatementTextTest : public ::testing::Test {
protected:
    // Unlike ScratchStatement, the method and its body statement here are inside a document, so
    // parsed nodes get ids that FindElementById can resolve.
    void SetUp() override {
        doc_ = new CPrgDocData();
        CPrgElement* cls = doc_->GetRootGroup().GetElementAt(1);
        method_ = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, 0);
        statement_ = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    }
    void TearDown() override { doc_->Release(); }

    CPrgDocData* doc_ = nullptr;
    CPrgElement* method_ = nullptr;
    CPrgElement* statement_ = nullptr;
};

TEST_F(ParseStatementTextTest, NonStatementIsRefused) {
    // Parsing on a method or a class returns kParseNotStatement and leaves the element's text
    // empty.
    EXPECT_EQ(method_->ParseStatementText(u"a = 1"), kParseNotStatement);
    EXPECT_EQ(doc_->GetRootGroup().GetElementAt(1)->ParseStatementText(u"x"), kParseNotStatement);
    EXPECT_EQ(std::u16string(method_->GetText()), u"");
}

TEST_F(ParseStatementTextTest, SuccessReplacesTreeKeepsBodyAndFolds) {
    // A body line is added and the view flags cleared first. A successful parse sets FOLDED,
    // replaces only group 0, and keeps group 1. The "=" inside the brackets was read as a
    // comparison, so the line prints it as "==".
    statement_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0)->SetText(u"body");
    statement_->SetViewFlags(0);
    ASSERT_EQ(statement_->ParseStatementText(u"如果(a = b) // why"), 0);
    EXPECT_EQ(U8(DumpStatement(*statement_)), "如果[==[a b]] //why");
    EXPECT_TRUE(statement_->GetViewFlags() & PRG_VIEW_FOLDED);
    ASSERT_EQ(statement_->GetChildCount(1), 1);
    EXPECT_EQ(std::u16string(statement_->GetChildGroup(1)->GetElementAt(0)->GetText()), u"body");
    EXPECT_EQ(U8(statement_->GetStatementLineText().GetText()), "如果(a == b) // why");

    // Every node is in the document under a fresh id.
    CPrgElement* compare = statement_->GetChildGroup(0)->GetElementAt(0);
    EXPECT_NE(compare->GetId(), 0u);
    EXPECT_EQ(doc_->FindElementById(compare->GetId()), compare);
    CPrgElement* b = compare->GetChildGroup(0)->GetElementAt(1);
    const uint64_t b_id = b->GetId();
    EXPECT_EQ(doc_->FindElementById(b_id), b);

    // A second parse replaces the tree.
    ASSERT_EQ(statement_->ParseStatementText(u"x = 1"), 0);
    EXPECT_EQ(U8(DumpStatement(*statement_)), "=[x 1]");
    EXPECT_EQ(doc_->FindElementById(b_id), nullptr);
}

TEST_F(ParseStatementTextTest, FailureLeavesTheStatementUnchanged) {
    // A bracket mismatch, an unclosed text and the depth limit each leave the tree, the comment
    // and the view flags exactly as they were after the first parse.
    ASSERT_EQ(statement_->ParseStatementText(u"a = f(1) // keep"), 0);
    const std::u16string before = DumpStatement(*statement_);
    const int32_t flags = statement_->GetViewFlags();
    EXPECT_EQ(statement_->ParseStatementText(u"a = f(1"), kParseBracketMismatch);
    EXPECT_EQ(statement_->ParseStatementText(u"a = \"x"), kParseNoDoubleQuote);
    EXPECT_EQ(statement_->ParseStatementText(std::u16string(100000, u'(').c_str()), kParseBadSyntax);
    EXPECT_EQ(DumpStatement(*statement_), before);
    EXPECT_EQ(statement_->GetViewFlags(), flags);
}

TEST_F(ParseStatementTextTest, ArgumentsParseInArgumentMode) {
    // Parsing on an argument uses argument mode, so "x = y" compares and a single name stays a
    // leaf without "[]". The parent's tree shows the new argument at once.
    ASSERT_EQ(statement_->ParseStatementText(u"f(a)"), 0);
    CPrgElement* argument = statement_->GetChildGroup(0)->GetElementAt(0);
    ASSERT_TRUE(argument->IsStatementArgument());
    ASSERT_EQ(argument->ParseStatementText(u"x = y"), 0);
    EXPECT_EQ(U8(Dump(*argument)), "==[x y]");
    ASSERT_EQ(argument->ParseStatementText(u"z"), 0);
    EXPECT_EQ(U8(Dump(*argument)), "z");  // stays a leaf
    EXPECT_EQ(U8(Dump(*statement_)), "f[z]");
    // An argument prints as its own subtree; a call in it keeps its "()".
    ASSERT_EQ(argument->ParseStatementText(u"g()"), 0);
    // An argument's line holds only its own subtree, and an argument call without arguments keeps
    // its "()". A call without arguments that makes up a whole line prints bare, as "f()" does in
    // the print table.
    EXPECT_EQ(U8(argument->GetStatementLineText().GetText()), "g()");
    EXPECT_EQ(U8(statement_->GetStatementLineText().GetText()), "f(g())");
}

// Lines the parser accepts, with the line their tree prints as.
struct PrintCase {
    // printed is the canonical line expected from the parsed tree. argument_mode applies to both
    // parses.
    const char16_t* text;
    const char16_t* printed;
    bool argument_mode = false;
};

// The printer normalises spacing ("f( a,b )" becomes "f(a, b)") and drops brackets that neither
// level nor left-to-right order needs. "a + (b + c)" keeps its brackets because without them it
// would flatten into one node. The 65-unit call name keeps its "()" while the 64-unit one prints
// bare.
const PrintCase kPrintCases[] = {
    // The sample's call, and calls in general.
    {u"来源.置文本(\"好\")", u"来源.置文本(\"好\")"},
    {u"f(x)", u"f(x)"},
    {u"f( a,b )", u"f(a, b)"},
    {u"f(g(h(1), 2), k())", u"f(g(h(1), 2), k())"},
    {u"f()", u"f"},
    {u"f", u"f"},
    {u"f(a,)", u"f(a, )"},
    {u"f(,a)", u"f(, a)"},
    {u"f(,)", u"f(, )"},
    // Every operator level, from the tightest to the loosest.
    {u"x = a.b", u"x = a.b"},
    {u"x = a[1]", u"x = a[1]"},
    {u"x = -y", u"x = -y"},
    {u"x = a * b", u"x = a * b"},
    {u"x = a / b", u"x = a / b"},
    {u"x = a % b", u"x = a % b"},
    {u"x = a + b", u"x = a + b"},
    {u"x = a - b", u"x = a - b"},
    {u"x = a <= b", u"x = a <= b"},
    {u"x = a >= b", u"x = a >= b"},
    {u"x = a < b", u"x = a < b"},
    {u"x = a > b", u"x = a > b"},
    {u"x = a 属于 B", u"x = a 属于 B"},
    {u"x = a == b", u"x = a == b"},
    {u"x = a != b", u"x = a != b"},
    {u"x = a && b", u"x = a && b"},
    {u"x = a || b", u"x = a || b"},
    {u"a = b = c", u"a = b = c"},
    {u"a = b", u"a == b", true},
    // Every command and built-in function of the vocabulary.
    {u"判断循环(i < 10)", u"判断循环(i < 10)"},
    {u"循环(1, 10, i, 2)", u"循环(1, 10, i, 2)"},
    {u"循环(1, 10)", u"循环(1, 10)"},
    {u"循环", u"循环"},
    {u"x = 循环()", u"x = 循环()"},
    {u"如果(a = b)", u"如果(a == b)"},
    {u"另如(a > 1)", u"另如(a > 1)"},
    {u"另如", u"另如"},
    {u"到循环尾", u"到循环尾"},
    {u"跳出循环", u"跳出循环"},
    {u"返回", u"返回"},
    {u"返回(x + 1)", u"返回(x + 1)"},
    {u"x = 取反(a)", u"x = 取反(a)"},
    {u"x = 位取反(a)", u"x = 位取反(a)"},
    {u"x = 位与(a, 1)", u"x = 位与(a, 1)"},
    {u"x = 位或(a, 1)", u"x = 位或(a, 1)"},
    {u"x = 位异或(a, 1)", u"x = 位异或(a, 1)"},
    {u"x = 位左移(a, 2)", u"x = 位左移(a, 2)"},
    {u"x = 位右移(a, 2)", u"x = 位右移(a, 2)"},
    {u"编译出错(\"不支持\")", u"编译出错(\"不支持\")"},
    {u"调试检查(a > 0, \"a\")", u"调试检查(a > 0, \"a\")"},
    {u"如果(为调试版())", u"如果(为调试版())"},
    {u"接收事件(按钮1)", u"接收事件(按钮1)"},
    {u"x = 取类输出名(窗口)", u"x = 取类输出名(窗口)"},
    // Member chains and array access.
    {u"a.b.c", u"a.b.c()"},
    {u"g(f())", u"g(f())"},
    {u"a.f(1).g", u"a.f(1).g()"},
    {u"本对象.a = 父对象.b", u"本对象.a = 父对象.b"},
    {u"x = a[1][2]", u"x = a[1][2]"},
    {u"a[i + 1] = b[c[1]]", u"a[i + 1] = b[c[1]]"},
    {u"x = f(y)[0]", u"x = f(y)[0]"},
    {u"x = a.b[1].c", u"x = a.b[1].c"},
    {u"x = (a + b)[1]", u"x = (a + b)[1]"},
    {u"x = (a + b).c", u"x = (a + b).c"},
    {u"x = \"abc\".长度", u"x = \"abc\".长度"},
    // Unary minus.
    {u"x = a - -b", u"x = a - -b"},
    {u"x = a - -1", u"x = a - -1"},
    {u"x = -a * b", u"x = -a * b"},
    {u"x = -(a * b)", u"x = -(a * b)"},
    {u"x = -f(1).y", u"x = -f(1).y"},
    {u"x = -(-a)", u"x = -(-a)"},
    {u"x = --a", u"x = -(-a)"},
    {u"x = (-a).b", u"x = (-a).b"},
    {u"x = -(1)", u"x = -1"},
    {u"x = ---a", u"x = -(-(-a))"},
    // Literals in their source form, numbers of every basic type.
    {u"x = \"a\\\"b\\\\c\\n\"", u"x = \"a\\\"b\\\\c\\n\""},
    {u"x = \"a, b) // c\"", u"x = \"a, b) // c\""},
    {u"x = '\\''", u"x = '\\''"},
    {u"x = 'a'", u"x = 'a'"},
    {u"x = 127", u"x = 127"},
    {u"x = -32768", u"x = -32768"},
    {u"x = 2147483647", u"x = 2147483647"},
    {u"x = -9223372036854775808", u"x = -9223372036854775808"},
    {u"x = 0x7FFFFFFFFFFFFFFF", u"x = 0x7FFFFFFFFFFFFFFF"},
    {u"x = 1.5", u"x = 1.5"},
    {u"x = 1.5e3", u"x = 1.5e3"},
    {u"x = -0.25", u"x = -0.25"},
    {u"x = (1.5).y", u"x = (1.5).y"},
    {u"x = 真 || 假", u"x = 真 || 假"},
    {u"x = 空对象", u"x = 空对象"},
    // Brackets that matter stay; brackets that do not go.
    {u"x = (a + b) * c", u"x = (a + b) * c"},
    {u"x = a + (b * c)", u"x = a + b * c"},
    {u"x = a - (b - c)", u"x = a - (b - c)"},
    {u"x = (a - b) - c", u"x = a - b - c"},
    {u"x = a + (b + c)", u"x = a + (b + c)"},
    {u"x = a / (b * c)", u"x = a / (b * c)"},
    {u"x = a * b / c", u"x = a * b / c"},
    {u"x = (a < b) == (c < d)", u"x = a < b == c < d"},
    {u"x = a == (b == c)", u"x = a == (b == c)"},
    {u"x = a && (b || c)", u"x = a && (b || c)"},
    {u"x = a || b && c", u"x = a || b && c"},
    {u"x = ((((a))))", u"x = a"},
    {u"(a) = 1", u"a = 1"},
    {u"x = f((a + b) * c, (d))", u"x = f((a + b) * c, d)"},
    // An assignment that a call takes without brackets ("=" outside them
    // assigns) is written so again: in brackets it would compare.
    {u"如果 a = 1", u"如果 a = 1"},
    {u"如果 a = b = 1 + 2", u"如果 a = b = 1 + 2"},
    {u"x = 如果 a = 1", u"x = 如果 a = 1"},
    {u"如果 a = 如果 b = 1", u"如果 a = 如果 b = 1"},
    {u"f a = g(1)", u"f a = g(1)"},
    {u"f g(x) = 1", u"f g(x) = 1"},
    {u"f g() = 1", u"f g() = 1"},
    {u"如果 a == 1", u"如果(a == 1)"},
    // A call without arguments that is the whole line stays bare only where
    // the bare name reads as that call.
    {u"如果()", u"如果()"},
    {u"判断循环()", u"判断循环()"},
    {u"整数()", u"整数()"},
    {u"本对象()", u"本对象()"},
    {u"返回()", u"返回"},
    {u"a1234567890123456789012345678901234567890123456789012345678901234()",
     u"a1234567890123456789012345678901234567890123456789012345678901234()"},
    {u"a123456789012345678901234567890123456789012345678901234567890123()",
     u"a123456789012345678901234567890123456789012345678901234567890123"},
    // A logical constant is no name that "[" may follow.
    {u"x = (真)[0]", u"x = (真)[0]"},
    // "=" assigns only after a name or ")": other targets keep brackets.
    {u"cx = (真) = 真", u"cx = (真) = 真"},
    {u"x = (a + 1) = 2", u"x = (a + 1) = 2"},
    {u"x = (1.5) = 2", u"x = (1.5) = 2"},
    {u"x = a.b = f(1) = c[2] = 3", u"x = a.b = f(1) = c[2] = 3"},
    {u"x = (假)[0].y", u"x = (假)[0].y"},
    {u"x = 真.y", u"x = 真.y"},
    // Lines that are one leaf, raw lines and comments.
    {u"本对象", u"本对象"},
    {u"1", u"1"},
    {u"@ raw (( \"line", u"@ raw (( \"line"},
    {u"", u""},
    {u"// only a note", u"// only a note"},
    {u"a = 1 //  two words", u"a = 1 //  two words"},
    {u"a = 1//note", u"a = 1 // note"},
    {u"x = \"http://a\" // note", u"x = \"http://a\" // note"},
};

// The printed line of a statement, parsed again, gives the same tree, and
// printing that tree gives the same line.
TEST(StatementPrinterTest, PrintedLinesParseBackToTheSameTree) {
    // Three checks per case: the printed line matches, reparsing it gives the same dump, and
    // reprinting gives the same line, so printing reaches a fixed point after one step.
    for (const PrintCase& c : kPrintCases) {
        SCOPED_TRACE(U8(c.text));
        ScratchStatement parsed;
        ASSERT_EQ(gParseStatementInto(parsed.Get(), c.text, c.argument_mode), 0);
        const std::u16string printed = parsed.Get().GetStatementLineText().GetText();
        EXPECT_EQ(U8(printed), U8(c.printed));
        ScratchStatement again;
        ASSERT_EQ(gParseStatementInto(again.Get(), printed.c_str(), c.argument_mode), 0) << U8(printed);
        EXPECT_EQ(U8(DumpStatement(again.Get())), U8(DumpStatement(parsed.Get())));
        EXPECT_EQ(U8(again.Get().GetStatementLineText().GetText()), U8(printed));
    }
}

// Every operator and command row of the vocabulary is in the table above.
TEST(StatementPrinterTest, TableCoversTheVocabulary) {
    // The expected lines are joined and each builtin name is searched as a substring, so a name
    // found inside a longer one also passes. The three ids with no typed name are covered instead
    // by the "[" and "= -" searches below.
    std::u16string all;
    for (const PrintCase& c : kPrintCases) all += std::u16string(c.printed) + u"\n";
    for (int32_t id = kBuiltinFirstOperator; id < kBuiltinKeywordCount; ++id) {
        if (id == kBuiltinArrayMember || id == kBuiltinNegate || id == kBuiltinCast) continue;  // no typed name
        SCOPED_TRACE(id);
        EXPECT_NE(all.find(gGetBuiltinKeyword(id)->name), std::u16string::npos);
    }
    EXPECT_NE(all.find(u"["), std::u16string::npos);
    EXPECT_NE(all.find(u"= -"), std::u16string::npos);
}

// A draft keeps its text; a tree with a draft argument prints the draft's
// text in its place, bracketed where an operand needs it; an argument
// prints as its own subtree.
TEST_F(ParseStatementTextTest, DraftsKeepTheirTextInsideAPrintedTree) {
    // A statement with the REPARSE subkind prints its text verbatim, odd spacing included. After
    // the parse, product is the "=" root's second child, and call is product's first child.
    statement_->SetSubkind(PRG_SUBKIND_REPARSE);
    statement_->SetText(u"f(a,  b");
    EXPECT_EQ(U8(statement_->GetStatementLineText().GetText()), "f(a,  b");
    ASSERT_EQ(statement_->ParseStatementText(u"x = f(a, b) * c"), 0);
    CPrgElement* product = statement_->GetChildGroup(0)->GetElementAt(1);
    CPrgElement* call = product->GetChildGroup(0)->GetElementAt(0);
    EXPECT_EQ(U8(call->GetStatementLineText().GetText()), "f(a, b)");
    CPrgElement* b = call->GetChildGroup(0)->GetElementAt(1);
    // ClearContent drops the node's subtree before it becomes a draft. As a call argument "b + 1"
    // needs no brackets, but as an operand of "*" the draft "c - 1" gets them. Reparsing the
    // printed line turns both drafts into real subtrees.
    b->ClearContent();
    b->SetSubkind(PRG_SUBKIND_REPARSE);
    b->SetText(u"b + 1");
    CPrgElement* c = product->GetChildGroup(0)->GetElementAt(1);
    c->ClearContent();
    c->SetSubkind(PRG_SUBKIND_REPARSE);
    c->SetText(u"c - 1");
    EXPECT_EQ(U8(statement_->GetStatementLineText().GetText()), "x = f(a, b + 1) * (c - 1)");
    ASSERT_EQ(statement_->ParseStatementText(statement_->GetStatementLineText().GetText()), 0);
    EXPECT_EQ(U8(Dump(*statement_)), "=[x *[f[a +[b 1]] -[c 1]]]");
}

TEST(StatementParserTest, ResultCodesHaveTexts) {
    // Each listed code must have a message whose first unit is not zero.
    for (int code : {13, 14, 15, 16, 17, 18, 31}) EXPECT_NE(gGetParseResultText(code)[0], 0) << code;
}

}  // namespace
