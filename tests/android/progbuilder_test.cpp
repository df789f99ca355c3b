// The program builder of the pre-processor tests: what each outline line
// turns into.
#include <gtest/gtest.h>

#include "progbuilder.h"
#include "tests/common/testtext.h"

namespace {

TEST(ProgramBuilderTest, OutlineLines) {
    TestProgram p;
    // Indentation nests var, const and method under A and the statement lines under f; the outline
    // has four unindented lines, which become the root elements.
    CPrgDocData* doc = p.Add(
        u"package a.b\n"
        u"class public A : B\n"
        u"  attr @输出名 = x\\ny\n"
        u"  var public static ref 整数[] v = {1}\n"
        u"  const c = 1\n"
        u"  method public receiver 整数 f(整数 a, ref 文本型 b)\n"
        u"    var 整数 y\n"
        u"    如果(a > 1)\n"
        u"      @raw line\n"
        u"    ? x = (1\n"
        u"    stmt var\n"
        u"line @import x;\n"
        u"line a comment");
    const CPrgElementGroup& root = doc->GetRootGroup();
    ASSERT_EQ(root.GetCount(), 4);
    EXPECT_EQ(root.GetElementAt(0)->GetType(), PRG_PACKAGE);
    EXPECT_EQ(U8(root.GetElementAt(0)->GetText()), "a.b");

    CPrgElement* cls = p.Find(u"A");
    EXPECT_EQ(cls->GetDeclFlags(), PRG_DECL_PUBLIC);
    EXPECT_EQ(U8(cls->GetRemarkText()), "B");
    ASSERT_EQ(cls->GetAttributeCount(), 1);
    EXPECT_EQ(U8(cls->GetAttributeAt(0)->GetValue()), "x\ny");

    CPrgElement* v = p.Find(u"A/v");
    // All three modifiers are OR'ed into the flags, and the second-to-last word, 整数[], becomes the
    // type.
    EXPECT_EQ(v->GetDeclFlags(), PRG_DECL_PUBLIC | PRG_DECL_STATIC | PRG_DECL_REFERENCE);
    EXPECT_EQ(U8(v->GetDataTypeText()), "整数[]");
    EXPECT_EQ(U8(v->GetRemarkText()), "{1}");
    EXPECT_EQ(p.Find(u"A/c")->GetType(), PRG_CONSTANT);
    // "const c = 1" has one word before "=", so no type text is set.
    EXPECT_EQ(U8(p.Find(u"A/c")->GetDataTypeText()), "");

    CPrgElement* f = p.Find(u"A/f");
    EXPECT_EQ(f->GetSubkind(), 2);
    EXPECT_EQ(U8(f->GetDataTypeText()), "整数");
    // Parameters a and b go to group 0, while "var 整数 y" joins the body in group 1, so body #0 is
    // y and #1 is the 如果.
    ASSERT_EQ(f->GetChildCount(0), 2);
    EXPECT_EQ(p.Find(u"A/f/b")->GetDeclFlags(), PRG_DECL_REFERENCE);
    EXPECT_EQ(p.Find(u"A/f/%1"), p.Find(u"A/f/b"));
    EXPECT_EQ(p.Tree(u"A/f/#1"), "如果[>[a 1]]");
    // "@raw line" matches no builder keyword, so it goes to the statement parser.
    EXPECT_TRUE(p.Find(u"A/f/#1/#0")->IsRawTextLine());
    EXPECT_EQ(p.Find(u"A/f/#2")->GetSubkind(), PRG_SUBKIND_REPARSE);
    EXPECT_EQ(U8(p.Find(u"A/f/#2")->GetText()), "x = (1");
    // "stmt" lets the word var be parsed as a statement; it has no operands, so Tree prints
    // "var[]".
    EXPECT_EQ(p.Tree(u"A/f/#3"), "var[]");

    EXPECT_TRUE(root.GetElementAt(2)->IsRawTextLine());
    EXPECT_EQ(U8(root.GetElementAt(2)->GetCommentText()), "@import x;");
    EXPECT_FALSE(root.GetElementAt(3)->IsRawTextLine());
    EXPECT_EQ(p.Find(u"A/nothing"), nullptr);
    // The body holds four elements, so index 9 makes FindPath answer null.
    EXPECT_EQ(p.Find(u"A/f/#9"), nullptr);
}

}  // namespace
