// The declaration checks of the pre-processor: packages, member
// declarations, class definitions, member types and base classes, run
// through the whole pass order on programs from the program builder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "android/precompile/declchecks.h"
#include "progbuilder.h"
#include "progdoc/vocabulary.h"
#include "tests/common/testtext.h"

namespace {

// One table row for RunDeclCheckCases: a title for the failure trace, the outlines added to the
// program in order, the exact report texts expected in order, an optional check on the program
// after the run, and whether the run is a debug build. Debug is true unless a case passes false as
// its last field, as "empty name, release build" does.
struct DeclCheckCase {
    const char* title;
    std::vector<std::u16string> documents;
    std::vector<std::string> reports;
    // Left null when a case only compares reports; RunDeclCheckCases calls it only when it is set.
    std::function<void(TestProgram&)> check = nullptr;
    bool debug = true;
};

// Each case gets a fresh TestProgram, so no document, report or sink count carries over from one
// case to the next. SCOPED_TRACE tags every failure raised inside the loop body with the case
// title.
void RunDeclCheckCases(const std::vector<DeclCheckCase>& cases) {
    for (const DeclCheckCase& c : cases) {
        SCOPED_TRACE(c.title);
        TestProgram program;
        for (const std::u16string& outline : c.documents) program.Add(outline);
        // The answer is taken before the checks below, because the check lambda may inspect state
        // that Run left behind.
        const int answer = program.Run(c.debug);
        // The whole report vector is compared, so the order and the count of messages both matter:
        // one extra warning fails the case just as a missing error does.
        EXPECT_EQ(program.Reports(), c.reports);
        // The run must answer 1 exactly when the sink counted no errors, and 0 otherwise. Warnings
        // alone do not change the answer, as TheAnswerFollowsTheErrors shows with explicit counts.
        EXPECT_EQ(answer, program.sink.errors == 0 ? 1 : 0);
        if (c.check) c.check(program);
    }
}

TEST(DeclarationChecksTest, Packages) {
    // Package-line cases. A malformed name leaves the program with no documents at all. An empty
    // name instead falls back to kDefaultPackageName, and only a release build reports it.
    RunDeclCheckCases({
        {"no dot",
         {u"package abc\nclass public A"},
         {"abc: 无效的包名称\"abc\",必须为有效的全名称且中间至少包括一个句点分隔符."},
         [](TestProgram& p) { EXPECT_EQ(p.documents.GetCount(), 0); }},
        {"language keyword",
         {u"package a.整数.b\nclass A"},
         {Report(u"a.整数.b", 54, u"a.整数.b", u"整数")},
         [](TestProgram& p) { EXPECT_EQ(p.documents.GetCount(), 0); }},
        {"target-language keyword",
         {u"package com.int.app\nclass A"},
         {"com.int.app: 包名\"com.int.app\"中的\"int\"为关键字名称,不能使用."},
         [](TestProgram& p) { EXPECT_EQ(p.documents.GetCount(), 0); }},
        {"empty segment", {u"package a..b\nclass A"}, {Report(u"a..b", 51, u"a..b")}},
        {"empty name, debug build",
         {u"package\nclass A"},
         {},
         [](TestProgram& p) {
             // With the package name left empty in a debug build nothing is reported. The document
             // is kept, and its package element now holds kDefaultPackageName.
             ASSERT_EQ(p.documents.GetCount(), 1);
             EXPECT_EQ(U8(p.documents.GetAt(0)->doc->GetPackageElement()->GetText()), U8(kDefaultPackageName));
         }},
        {"empty name, release build",
         {u"package\nclass A"},
         {Report(u"", 186)},
         [](TestProgram& p) {
             // This is the same outline as the debug case, and the document and default name are
             // kept the same way. Now one error is counted, so the answer checked by
             // RunDeclCheckCases is 0.
             ASSERT_EQ(p.documents.GetCount(), 1);
             EXPECT_EQ(U8(p.documents.GetAt(0)->doc->GetPackageElement()->GetText()), U8(kDefaultPackageName));
             EXPECT_EQ(p.sink.errors, 1);
         },
         false},
        {"no package line",
         {u"class A", u"package a.b\nclass B"},
         {Report(u"A", 48)},
         [](TestProgram& p) {
             // The document without a package line is dropped with one report, while the second,
             // valid document survives. One bad document therefore does not stop the others from
             // being checked.
             ASSERT_EQ(p.documents.GetCount(), 1);
             EXPECT_NE(p.Find(u"B"), nullptr);
         }},
        {"commented out", {u"package //a.b\nclass A"}, {}, [](TestProgram& p) {
             // Everything after the package keyword is a comment here. Unlike the bare "package"
             // line above, this document is dropped, and no report is given.
             EXPECT_EQ(p.documents.GetCount(), 0);
         }},
    });
}

// Member checks. A member with a rejected name is removed from its class. A member that only
// breaks a property rule stays, with its flags adjusted.
TEST(DeclarationChecksTest, MemberDeclarations) {
    RunDeclCheckCases({
        {"reserved prefix",
         {u"package a.b\nclass A\n  var 整数 rg_x\n  var 整数 x_"},
         {Report(u"rg_x", 52, u"rg_x")},
         [](TestProgram& p) {
             // The reported rg_x is removed from A. x_, whose underscore comes at the end, is kept
             // without any report.
             EXPECT_EQ(p.Find(u"A/rg_x"), nullptr);
             EXPECT_NE(p.Find(u"A/x_"), nullptr);
         }},
        {"bad names and keywords",
         {u"package a.b\nclass A\n  var 整数 1x\n  var 整数 如果\n  method 返回\n  var 整数 //off"},
         {Report(u"1x", 50, u"1x"), Report(u"如果", 53, u"如果"), Report(u"返回", 53, u"返回")},
         [](TestProgram& p) { EXPECT_EQ(p.Find(u"A")->GetChildGroup(1), nullptr); }},
        {"private property variable",
         {u"package a.b\nclass A\n  var 整数 p\n    attr @属性变量 = 真"},
         {Report(u"p", 8)},
         [](TestProgram& p) {
             // The private property variable is reported but kept. It ends up public and is still
             // marked as a property member.
             EXPECT_TRUE(p.Find(u"A/p")->GetDeclFlags() & PRG_DECL_PUBLIC);
             EXPECT_TRUE(p.Data(u"A/p")->flags & PRG_CDATA_PROPERTY_MEMBER);
         }},
        {"static property variable",
         {u"package a.b\nclass A\n  var public static 整数 p\n    attr @属性变量 = 真"},
         {Report(u"p", 86, u"p")},
         [](TestProgram& p) { EXPECT_FALSE(p.Data(u"A/p")->flags & PRG_CDATA_PROPERTY_MEMBER); }},
        {"property variable: array, reference",
         {u"package a.b\nclass A\n  var public 整数[] p\n    attr @属性变量 = 真\n"
          u"  var public ref 文本型 q\n    attr @属性变量 = 真"},
         // p becomes a reference, and a reference takes no attribute.
         {Report(u"p", 85, u"p", u"整数[]"), Report(u"q", 168), Report(u"p", 10), Report(u"p", 87, u"p")},
         [](TestProgram& p) { EXPECT_FALSE(p.Find(u"A/q")->GetDeclFlags() & PRG_DECL_REFERENCE); }},
        // Java does not widen a byte to a char: a 字节 constant given to a
        // 字符 property is a loss, as the literal -1 is.
        {"a 字节 constant for a 字符 property",
         {u"package a.b\nclass A\n  var public 字符 p\n    attr @属性变量 = 真\nclass B\n  const 字节 K = -1\n"
          u"  var A h\n    attr p = K"},
         {Report(u"h", 178, u"字节", u"字符")},
         [](TestProgram&) {}},
        {"property setters",
         {u"package a.b\nclass A\n  method public setter 设(整数 v)\n  method public setter 整数 坏(整数 v)\n"
          u"  method setter 二(整数 a, 整数 b)"},
         {Report(u"坏", 84, u"坏"), Report(u"二", 8), Report(u"二", 84, u"二"), Report(u"坏", 142, u"坏")},
         [](TestProgram& p) {
             // 设 has no result and one parameter, so it becomes a property member. 坏 has a result:
             // it is reported twice and not marked. 二 takes two parameters and is also reported
             // twice.
             EXPECT_TRUE(p.Data(u"A/设")->flags & PRG_CDATA_PROPERTY_MEMBER);
             EXPECT_FALSE(p.Data(u"A/坏")->flags & PRG_CDATA_PROPERTY_MEMBER);
         }},
        {"statement re-parsed",
         {u"package a.b\nclass A\n  method f\n    ? x = (1\n    ? 返回"},
         {Report(u"x = (1", 17)},
         [](TestProgram& p) {
             // The statement that did not parse keeps its element, but its text is emptied after
             // the report. The next statement still gets compiling data and keeps no special
             // subkind, so one bad line does not stop the rest of the method.
             EXPECT_EQ(U8(p.Find(u"A/f/#0")->GetText()), "");
             EXPECT_EQ(p.Find(u"A/f/#1")->GetSubkind(), PRG_SUBKIND_NONE);
             EXPECT_NE(p.Data(u"A/f/#1"), nullptr);
         }},
        {"every kept element has compiling data",
         {u"package a.b\nclass A\n  const 整数 c = 1\n  method f(整数 a)\n    var 整数 y\n    y = a + 1\nline @import x;"},
         {},
         [](TestProgram& p) {
             // Paths use the scheme the other cases use: '/' for a child, '#n' for a statement or
             // top-level line, '%n' for an operand. In y = a + 1, statement #1's %1 is a + 1 and
             // its %0 is a. Each listed element must carry compiling data after a clean run.
             for (const char16_t* path : {u"a.b", u"A", u"A/c", u"A/f", u"A/f/a", u"A/f/y", u"A/f/#1",
                                          u"A/f/#1/%1", u"A/f/#1/%1/%0", u"#2"})
                 EXPECT_NE(p.Data(path), nullptr) << U8(path);
         }},
    });
}

// A parsed statement whose argument was edited (a draft inside its tree) is
// parsed again from its whole printed line.
TEST(DeclarationChecksTest, AnEditedArgumentReparsesTheWholeLine) {
    // A single program, not a table case, because the tree has to be edited between Add and Run.
    TestProgram program;
    program.Add(u"package a.b\nclass A\n  method f(整数 a)\n    a = 位与(a, 1)");
    // In a = 位与(a, 1), operand %1 of statement #0 is the call on the right-hand side, and that
    // call's %1 is the literal 1. The ASSERT below confirms this before the edit.
    CPrgElement* one = program.Find(u"A/f/#0/%1/%1");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(U8(one->GetText()), "1");
    // These four steps mimic an edit: the operand's content is cleared, it is marked for
    // reparsing, it gets new source text, and its statement is flagged so the pass takes up the
    // whole line again.
    one->ClearContent();
    one->SetSubkind(PRG_SUBKIND_REPARSE);
    one->SetText(u"a + 3");
    program.Find(u"A/f/#0")->SetDeclFlags(PRG_DECL_REPARSE);
    program.Run();
    EXPECT_EQ(program.Reports(), std::vector<std::string>{});
    // Tree writes each operator followed by its operands in brackets. The draft "a + 3" now stands
    // where 1 was, as a parsed node of its own.
    EXPECT_EQ(program.Tree(u"A/f/#0"), "=[a 位与[a +[a 3]]]");
    // The printed line is rebuilt from the new tree, and that whole line is what was parsed again.
    EXPECT_EQ(U8(program.Find(u"A/f/#0")->GetStatementLineText().GetText()), "a = 位与(a, a + 3)");
}

// Class-level cases: duplicate classes, clashes with the package name, constant classes, and the
// class initialisation and clean-up methods.
TEST(DeclarationChecksTest, ClassDefinitions) {
    RunDeclCheckCases({
        {"same class in two documents of one package",
         {u"package a.b\nclass public A\n  var 整数 x", u"package a.b\nclass public A\n  var 整数 y"},
         {Report(u"A", 61, u"A"), Report(u"A", 62, u"A")},
         [](TestProgram& p) {
             // The later class is gone, and its document with it.
             ASSERT_EQ(p.documents.GetCount(), 1);
             // The first document's A, the one with member x, is the one that is kept.
             EXPECT_NE(p.Find(u"A/x"), nullptr);
             // The two reports of the duplicate point at different elements, one at each of the
             // two classes.
             EXPECT_EQ(p.sink.messages[0].element != p.sink.messages[1].element, true);
         }},
        {"class named like its package",
         {u"package a.b\nclass a\nclass b"},
         {Report(u"a", 61, u"a"), Report(u"a.b", 62, u"a.b")},
         [](TestProgram& p) {
             // Class a is removed after its report. Class b stays, even though the package name
             // a.b is reported as well.
             EXPECT_EQ(p.Find(u"a"), nullptr);
             EXPECT_NE(p.Find(u"b"), nullptr);
         }},
        {"same name in another package",
         {u"package a.b\nclass public A", u"package a.c\nclass public A"},
         {},
         [](TestProgram& p) { EXPECT_EQ(p.documents.GetCount(), 2); }},
        {"constant class with members",
         {u"package a.b\nclass public K\n  attr @常量类 = 文本到ID\n  const 整数 c = 1"},
         {Report(u"K", 137, u"K")},
         [](TestProgram& p) {
             // The constant class loses its members after the report. It keeps the type and value
             // kinds taken from its @常量类 attribute, which for 文本到ID are kBuiltinInt and
             // kBuiltinText.
             EXPECT_EQ(p.Find(u"K")->GetChildGroup(1), nullptr);
             EXPECT_EQ(p.Data(u"K")->const_class_type, kBuiltinInt);
             EXPECT_EQ(p.Data(u"K")->const_class_value, kBuiltinText);
         }},
        {"class initialisation with a parameter, clean-up with a result",
         {u"package a.b\nclass A\n  method 类初始化(整数 x)\n  method 整数 类清理"},
         {Report(u"类清理", 77, u"A", u"类清理"), Report(u"类初始化", 76, u"A", u"类初始化"),
          Report(u"类清理", 142, u"类清理")},
         [](TestProgram& p) {
             // The faulty initialisation method stays in the class, but it is not recorded as the
             // class initialiser.
             EXPECT_NE(p.Find(u"A/类初始化"), nullptr);
             EXPECT_EQ(p.Data(u"A")->class_init, nullptr);
         }},
        {"class initialisation and clean-up renamed",
         {u"package a.b\nclass A\n  method public 类初始化\n  method 类清理"},
         {},
         [](TestProgram& p) {
             // Valid initialisation and clean-up methods are renamed with the class name and an
             // underscore in front. The initialiser also loses public, and both are recorded in
             // the class's compiling data.
             CPrgElement* init = p.Find(u"A/A_类初始化");
             ASSERT_NE(init, nullptr);
             EXPECT_EQ(p.Data(u"A")->class_init, init);
             EXPECT_FALSE(init->GetDeclFlags() & PRG_DECL_PUBLIC);
             EXPECT_EQ(p.Data(u"A")->class_cleanup, p.Find(u"A/A_类清理"));
         }},
    });
}

TEST(DeclarationChecksTest, MemberTypes) {
    // Checks the basic type and the dimension count recorded for the member at path. The ASSERT
    // returns only from this lambda, so a missing member fails without stopping the case's other
    // checks.
    auto type_of = [](TestProgram& p, const char16_t* path, int32_t basic, int64_t dims = 0) {
        const CPrgElementCompilingData* data = p.Data(path);
        ASSERT_NE(data, nullptr) << U8(path);
        EXPECT_EQ(data->basic_type, basic) << U8(path);
        EXPECT_EQ(data->dimension_count, dims) << U8(path);
    };
    RunDeclCheckCases({
        {"types taken from values",
         {u"package a.b\nclass A\n  var x = 1.5\n  var n = 7\n  var s = abc\n  var b = 真\n  var z"},
         {Report(u"z", 65, u"z")},
         [&](TestProgram& p) {
             // Types are taken from the initial values: 1.5 gives double, 7 gives int, abc gives
             // text and 真 gives bool. z has neither a type nor a value; it is reported and falls
             // back to int.
             type_of(p, u"A/x", kBuiltinDouble);
             type_of(p, u"A/n", kBuiltinInt);
             type_of(p, u"A/s", kBuiltinText);
             // The bare value abc is stored back in quotes.
             EXPECT_EQ(U8(p.Find(u"A/s")->GetRemarkText()), "\"abc\"");
             type_of(p, u"A/b", kBuiltinBool);
             type_of(p, u"A/z", kBuiltinInt);
         }},
        {"reference variables",
         {u"package a.b\nclass A\n  var ref 整数 r\n  var ref 文本型 t\n  var ref 文本型 v = \"x\""},
         {"r: 参考变量的数据类型不能为除开\"文本型\"外的其它基本数据类型", Report(u"v", 78, u"v")},
         [](TestProgram& p) {
             // A reference whose basic type is not 文本型 is reported with the literal text above and
             // loses its reference flag, while t keeps its flag. v's initial value is reported and
             // its remark emptied.
             EXPECT_FALSE(p.Find(u"A/r")->GetDeclFlags() & PRG_DECL_REFERENCE);
             EXPECT_TRUE(p.Find(u"A/t")->GetDeclFlags() & PRG_DECL_REFERENCE);
             EXPECT_EQ(U8(p.Find(u"A/v")->GetRemarkText()), "");
         }},
        {"arrays",
         {u"package a.b\nclass A\n  var 整数[] u\n  var 整数[3] s = {1, 2, 3}\n  const 整数[] f = {1.5, 2}\n"
          u"  const 文本型[] t = {1, 2}\n  const 整数[][] d = {1, 2}"},
         {Report(u"u", 10), Report(u"s", 58, u"s"), Report(u"f", 177, u"小数", u"整数"),
          Report(u"t", 59, u"整数", u"文本型"), Report(u"d", 60, 1, 2)},
         [&](TestProgram& p) {
             // An array declared without a size becomes a reference, and this is reported.
             EXPECT_TRUE(p.Find(u"A/u")->GetDeclFlags() & PRG_DECL_REFERENCE);
             // s's initial value is reported and dropped, but its declared size 3 is still
             // recorded.
             EXPECT_EQ(U8(p.Find(u"A/s")->GetRemarkText()), "");
             type_of(p, u"A/s", kBuiltinInt, 1);
             EXPECT_EQ(p.Data(u"A/s")->dimensions[0], 3);
             // f has no declared size, so its two values give dimension 2. Its remark keeps the
             // values as written, even though 1.5 was reported against the int element type.
             type_of(p, u"A/f", kBuiltinInt, 1);
             EXPECT_EQ(p.Data(u"A/f")->dimensions[0], 2);
             EXPECT_EQ(U8(p.Find(u"A/f")->GetRemarkText()), "{ 1.5, 2 }");
         }},
        {"scalar values",
         {u"package a.b\nclass A\n  const 整数 c = 1.5\n  const 逻辑型 b = 1\n  const 整数 e\n  var 字节 k = 300"},
         {Report(u"c", 176, u"c"), Report(u"b", 57, u"b"), Report(u"e", 55, u"e"),
          Report(u"k", 176, u"k")},
         [](TestProgram& p) { EXPECT_EQ(U8(p.Find(u"A/c")->GetRemarkText()), "1.5"); }},
        {"class types",
         {u"package a.b\nclass public A\n  var B b\n  var a.b.A self\n  var 未知 u\n  var B c = 1\n  method 整数[3] f(整数[2] p)"
          u"\nclass B"},
         {Report(u"u", 111, u"未知"), Report(u"c", 56, u"c"), Report(u"f", 73), Report(u"p", 73),
          Report(u"f", 142, u"f")},
         [](TestProgram& p) {
             // A class-typed member points at the class element. The full name a.b.A resolves to A
             // itself. The unknown type 未知 is reported and falls back to int.
             EXPECT_EQ(p.Data(u"A/b")->class_type, p.Find(u"B"));
             EXPECT_EQ(p.Data(u"A/self")->class_type, p.Find(u"A"));
             EXPECT_EQ(p.Data(u"A/u")->basic_type, kBuiltinInt);
             // The sized array result of f is reported, and its first dimension is recorded as 0
             // rather than 3.
             EXPECT_EQ(p.Data(u"A/f")->dimensions[0], 0);
         }},
        {"constant-class values",
         {u"package a.b\nclass public 色\n  attr @常量类 = 短整数\n  attr @列表选择项 = 红\\n绿\\n蓝\n"
          u"class public 名\n  attr @常量类 = 文本到ID\nclass A\n  const 色 c = 绿\n  const 色 d = 紫\n  const 色 e = 2\n"
          u"  const 名 n = 标题"},
         {Report(u"d", 98, u"d", u"紫")},
         [](TestProgram& p) {
             // 绿 is the second item of 色's list, so it is stored as index 1. The plain number 2
             // stays as it is. A name given for the 文本到ID class 名 is stored quoted. 紫 is in no
             // list and is reported.
             EXPECT_EQ(U8(p.Find(u"A/c")->GetRemarkText()), "1");
             EXPECT_EQ(U8(p.Find(u"A/e")->GetRemarkText()), "2");
             EXPECT_EQ(U8(p.Find(u"A/n")->GetRemarkText()), "\"标题\"");
         }},
        {"event methods",
         {u"package a.b\nclass A\n  method public event 整数 点击\n  method public receiver 文本型 A_点击\n"
          u"  method public static event 整数 静"},
         {Report(u"A_点击", 138, u"A_点击"), Report(u"静", 139, u"静"), Report(u"A_点击", 142, u"A_点击"),
          Report(u"静", 142, u"静")},
         [](TestProgram& p) {
             // Only the valid event keeps subkind 1. The receiver with a result and the static
             // event are both reported and end with no subkind.
             EXPECT_EQ(p.Find(u"A/点击")->GetSubkind(), 1);
             EXPECT_EQ(p.Find(u"A/A_点击")->GetSubkind(), PRG_SUBKIND_NONE);
             EXPECT_EQ(p.Find(u"A/静")->GetSubkind(), PRG_SUBKIND_NONE);
         }},
    });
}

// Base-class cases: cycles, names that are not document classes, and constant classes used as a
// base.
TEST(DeclarationChecksTest, BaseClasses) {
    RunDeclCheckCases({
        {"cycle of two",
         {u"package a.b\nclass A : B\nclass B : A"},
         {Report(u"A", 74, u"A", u"B"), Report(u"B", 75, u"B", u"A")},
         [](TestProgram& p) {
             // In a cycle of two, the first class keeps its base and the second loses it, which
             // breaks the cycle.
             EXPECT_EQ(p.Data(u"A")->base_class, p.Find(u"B"));
             EXPECT_EQ(p.Data(u"B")->base_class, nullptr);
         }},
        {"a class leading into a cycle is not named",
         {u"package a.b\nclass X : A\nclass A : B\nclass B : C\nclass C : A\nclass S : S"},
         {Report(u"A", 74, u"A", u"B"), Report(u"B", 75, u"B", u"C"), Report(u"C", 75, u"C", u"A"),
          Report(u"S", 74, u"S", u"S")},
         [](TestProgram& p) {
             // Each class's base chain is followed for at most 10 steps; reaching 10 would mean a
             // cycle is still there. X leads into the cycle but is not reported, while S, which
             // names itself, is.
             for (const char16_t* name : {u"X", u"A", u"B", u"C", u"S"}) {
                 int steps = 0;
                 for (CPrgElement* c = p.Find(name); c && steps < 10; c = c->GetCompilingData()->base_class) ++steps;
                 EXPECT_LT(steps, 10) << U8(name);
             }
             // C, the class that closes the cycle back to A, is the one that loses its base.
             EXPECT_EQ(p.Data(u"C")->base_class, nullptr);
         }},
        {"base class names",
         {u"package a.b\nclass A : 整数\nclass B : a.b.\nclass C : 无\nclass public K : A\n  attr @常量类 = 整数\n"
          u"class D : K\nclass E : A"},
         {Report(u"A", 69, u"A", u"整数"), Report(u"B", 37), Report(u"C", 111, u"无"), Report(u"K", 71, u"K"),
          Report(u"D", 70, u"K")},
         [](TestProgram& p) {
             // A's own base 整数 is reported, yet E can still take A as its base. D names the
             // constant class K as its base; D is reported and its base is cleared.
             EXPECT_EQ(p.Data(u"E")->base_class, p.Find(u"A"));
             EXPECT_EQ(p.Data(u"D")->base_class, nullptr);
         }},
    });
}

TEST(DeclarationChecksTest, TheAnswerFollowsTheErrors) {
    TestProgram warnings_only;
    warnings_only.Add(u"package a.b\nclass A\n  var 整数[] u");
    // An array without a size gives exactly one warning, and the answer stays 1.
    EXPECT_EQ(warnings_only.Run(), 1);
    EXPECT_EQ(warnings_only.sink.warnings, 1);

    TestProgram with_error;
    with_error.Add(u"package a.b\nclass A\n  var 整数 rg_x\n  var 整数[] u");
    // The same warning plus one error from the rg_ name turns the answer to 0.
    EXPECT_EQ(with_error.Run(), 0);
    EXPECT_EQ(with_error.sink.errors, 1);
}

// gFindChoiceIndex returns a 0-based item index. Spaces around the text and around items are
// ignored. A number within range is taken as an index. Out-of-range, negative, unknown and empty
// input all give -1.
TEST(DeclarationChecksTest, ChoiceIndex) {
    const struct {
        const char16_t* text;
        const char16_t* list;
        int32_t index;
    } cases[] = {
        {u"绿", u"红\n绿\n蓝", 1}, {u" 蓝 ", u"红\n 绿\n蓝 ", 2}, {u"2", u"红\n绿\n蓝", 2},
        {u"3", u"红\n绿\n蓝", -1}, {u"-1", u"红\n绿", -1},         {u"紫", u"红\n绿", -1},
        {u"", u"红", -1},           {u"红", u"", -1},                {u"1", u"1\n0", 0},
    };
    // The case {"1", "1\n0"} gives 0, not 1: an item spelled like the text matches as text before
    // the text is read as a number.
    for (const auto& c : cases) EXPECT_EQ(gFindChoiceIndex(c.text, c.list), c.index) << U8(c.text);
}

}  // namespace
