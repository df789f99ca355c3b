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
    if (!e.GetComment().IsTextEmpty()) s += u" //" + std::u16string(e.GetCommentText());
    return s;
}

// A free statement for parsing into, released with its group.
class ScratchStatement {
public:
    explicit ScratchStatement(int32_t type = PRG_STATEMENT) : group_(new CPrgElementGroup(nullptr, nullptr)) {
        statement_ = group_->InsertNewElement(type, 0);
    }
    ~ScratchStatement() { group_->Release(); }
    CPrgElement& Get() { return *statement_; }

private:
    CPrgElementGroup* group_;
    CPrgElement* statement_;
};

struct ParseCase {
    const char16_t* text;
    bool argument_mode;
    int result;
    const char16_t* tree;  // for result 0
    int32_t type = PRG_STATEMENT;  // the element parsed into
};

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
    ASSERT_EQ(gParseStatementInto(s.Get(), chain(300).c_str(), false), 0);
    EXPECT_EQ(s.Get().GetChildGroup(0)->GetElementAt(1)->GetArgumentCount(), 300);
    EXPECT_EQ(gParseStatementInto(s.Get(), chain(20000).c_str(), false), kParseBadSyntax);
    std::u16string negations(20000, u'-');
    EXPECT_EQ(gParseStatementInto(s.Get(), (negations + u"x").c_str(), false), kParseBadSyntax);
    std::u16string indexes = u"a";
    for (int i = 0; i < 20000; ++i) indexes += u"[1]";
    EXPECT_EQ(gParseStatementInto(s.Get(), indexes.c_str(), false), kParseBadSyntax);
}

class ParseStatementTextTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(method_->ParseStatementText(u"a = 1"), kParseNotStatement);
    EXPECT_EQ(doc_->GetRootGroup().GetElementAt(1)->ParseStatementText(u"x"), kParseNotStatement);
    EXPECT_EQ(std::u16string(method_->GetText()), u"");
}

TEST_F(ParseStatementTextTest, SuccessReplacesTreeKeepsBodyAndFolds) {
    statement_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0)->SetText(u"body");
    statement_->SetViewFlags(0);
    ASSERT_EQ(statement_->ParseStatementText(u"如果(a = b) // why"), 0);
    EXPECT_EQ(U8(DumpStatement(*statement_)), "如果[==[a b]] //why");
    EXPECT_TRUE(statement_->GetViewFlags() & PRG_VIEW_FOLDED);
    ASSERT_EQ(statement_->GetChildCount(1), 1);
    EXPECT_EQ(std::u16string(statement_->GetChildGroup(1)->GetElementAt(0)->GetText()), u"body");
    EXPECT_EQ(U8(statement_->GetStatementLineText().GetText()), "如果//why");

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
    ASSERT_EQ(statement_->ParseStatementText(u"f(a)"), 0);
    CPrgElement* argument = statement_->GetChildGroup(0)->GetElementAt(0);
    ASSERT_TRUE(argument->IsStatementArgument());
    ASSERT_EQ(argument->ParseStatementText(u"x = y"), 0);
    EXPECT_EQ(U8(Dump(*argument)), "==[x y]");
    ASSERT_EQ(argument->ParseStatementText(u"z"), 0);
    EXPECT_EQ(U8(Dump(*argument)), "z");  // stays a leaf
    EXPECT_EQ(U8(Dump(*statement_)), "f[z]");
}

TEST(StatementParserTest, ResultCodesHaveTexts) {
    for (int code : {13, 14, 15, 16, 17, 18, 31}) EXPECT_NE(gGetParseResultText(code)[0], 0) << code;
}

}  // namespace
