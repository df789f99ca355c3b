// Attribute checks, method overrides, inline target code and the method
// checks (unused locals, return paths, reads before assignment, event
// receivers), on programs from the program builder.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "android/precompile/declchecks.h"
#include "android/precompile/methodchecks.h"
#include "progbuilder.h"
#include "progdoc/vocabulary.h"
#include "tests/common/testtext.h"

namespace {

using MethodCheckReports = std::vector<std::string>;

struct MethodCheckCase {
    const char* title;
    std::vector<std::u16string> documents;
    MethodCheckReports reports;
    std::function<void(TestProgram&)> check = nullptr;
    std::function<void(TestProgram&)> prepare = nullptr;
};

// Every case gets a fresh TestProgram, so flags, reports and deleted elements never leak from one
// case into the next; SCOPED_TRACE puts the case title on any failure inside the loop.
void RunMethodCheckCases(const std::vector<MethodCheckCase>& cases) {
    for (const MethodCheckCase& c : cases) {
        SCOPED_TRACE(c.title);
        TestProgram program;
        // Each outline string becomes one document, in order, so multi-document cases can refer
        // from a later document to an earlier one's package.
        for (const std::u16string& outline : c.documents) program.Add(outline);
        // The attributes that served the checks only would go at the end of
        // the run; the cases look at them.
        program.context.passes.compile_time_attributes = [](void*, CPrgElement*, CPrgElementCompilingData*,
                                                            intptr_t, intptr_t) { return int(PRG_WALK_CONTINUE); };
        // Output names would replace the placeholders of inline code.
        program.context.passes.output_names = [](CCompilePreprocessor&) {};
        // prepare runs after both passes are replaced and before Run, so it can edit elements in
        // ways an outline cannot express, or replace a pass again.
        if (c.prepare) c.prepare(program);
        // Run's answer must be 1 exactly when the sink counted no errors and 0 otherwise; reports
        // that are not errors do not change it.
        const int answer = program.Run();
        // The whole report list is compared, so the order of reports is part of each case, as well
        // as their count and text.
        EXPECT_EQ(program.Reports(), c.reports);
        EXPECT_EQ(answer, program.sink.errors == 0 ? 1 : 0);
        if (c.check) c.check(program);
    }
}

// Gives "name=value" in UTF-8 for the index-th attribute of the element at path, or "(none)" when
// the path finds nothing or the index is past the last attribute, so a missing attribute fails the
// comparison instead of crashing.
std::string Attribute(TestProgram& p, const char16_t* path, int64_t index = 0) {
    CPrgElement* e = p.Find(path);
    if (!e || index >= e->GetAttributeCount()) return "(none)";
    return U8(e->GetAttributeAt(index)->GetName()) + "=" + U8(e->GetAttributeAt(index)->GetValue());
}

// Each case is an outline, the exact reports it must produce, and an optional check of the
// attributes and flags left after the run.
TEST(AttributeChecksTest, Table) {
    RunMethodCheckCases({
        {"value-detail type from its list",
         {u"package a.b\nclass A\n  attr @值细节类型 = 字体\nclass B\n  attr @值细节类型 = 7"},
         {Report(u"B", 95, u"B", u"@值细节类型", u"7")},
         [](TestProgram& p) {
             // A valid list value is rewritten in place to "3", while B's attribute is reported
             // and removed outright rather than left with a bad value.
             EXPECT_EQ(Attribute(p, u"A"), "@值细节类型=3");
             EXPECT_EQ(p.Find(u"B")->GetAttributeCount(), 0);
             ASSERT_EQ(p.Find(u"A")->GetAttributeCount(), 1);
             // ASSERT before dereferencing compile_data, so a missing record stops this check
             // instead of crashing.
             ASSERT_NE(p.Find(u"A")->GetAttributeAt(0)->compile_data, nullptr);
             EXPECT_EQ(p.Find(u"A")->GetAttributeAt(0)->compile_data->descriptor_id, 0x80000002u);
         }},
        {"the last of two equal attributes stays",
         {u"package a.b\nclass A\n  var 整数 x\n    attr @输出名 = first\n    attr @输出名 = second"},
         {Report(u"x", 82, u"x", u"@输出名")},
         [](TestProgram& p) {
             // Of the two attributes with the same name, only one survives and it holds the second
             // value, stored with quotes added.
             ASSERT_EQ(p.Find(u"A/x")->GetAttributeCount(), 1);
             EXPECT_EQ(Attribute(p, u"A/x"), "@输出名=\"second\"");
         }},
        {"a static method is never virtual",
         {u"package a.b\nclass A\n  method public static f\n    attr @虚拟方法 = 真\n  method g\n    attr @虚拟方法 = 真"},
         {"f: 虚拟方法不能为静态方法", Report(u"g", 8)},
         [](TestProgram& p) {
             // The static method keeps its static flag, gets no virtual flag and loses the
             // attribute, while the non-static g is marked virtual and made public, and is
             // reported under 8.
             EXPECT_TRUE(p.Find(u"A/f")->GetDeclFlags() & PRG_DECL_STATIC);
             EXPECT_FALSE(p.Data(u"A/f")->flags & PRG_CDATA_VIRTUAL);
             EXPECT_EQ(p.Find(u"A/f")->GetAttributeCount(), 0);
             EXPECT_TRUE(p.Data(u"A/g")->flags & PRG_CDATA_VIRTUAL);
             EXPECT_TRUE(p.Find(u"A/g")->GetDeclFlags() & PRG_DECL_PUBLIC);
         }},
        {"dependencies",
         {u"package a.b\nclass public A\n  attr @依赖类 = A\nclass B\n  attr @依赖类 = A, a.b.A\\nC\nclass C"},
         {"A: 不能指定类自身为其依赖类"},
         [](TestProgram& p) {
             // A's self-dependency is reported and the attribute dropped; B's value names A twice,
             // once by the package-qualified name, and both spellings resolve to one entry, so the
             // list holds A then C.
             EXPECT_EQ(p.Find(u"A")->GetAttributeCount(), 0);
             const CMemBuffer& list = p.Data(u"B")->referenced;
             ASSERT_EQ(list.GetItemCount(), 2);
             EXPECT_EQ(list.GetPointerAt(0), p.Find(u"A"));
             EXPECT_EQ(list.GetPointerAt(1), p.Find(u"C"));
         }},
        {"constant class kinds",
         {u"package a.b\nclass public K\n  attr @常量类 = 文本到ID"},
         {},
         [](TestProgram& p) {
             // The value is rewritten to "8", and the class records a built-in int type and a
             // built-in text value type.
             EXPECT_EQ(Attribute(p, u"K"), "@常量类=8");
             EXPECT_EQ(p.Data(u"K")->const_class_type, kBuiltinInt);
             EXPECT_EQ(p.Data(u"K")->const_class_value, kBuiltinText);
         }},
        {"output names and conventional names",
         {u"package a.b\nclass A\n  attr @输出名 = AndroidActivity\nclass B\n  attr @输出名 = @AndroidActivity\n"
          u"class C\n  attr @输出名 = @无此名\nclass D\n  attr @输出名 = rg_x\nclass E\n  attr @输出名 = 中文"},
         {Report(u"A", 158, u"AndroidActivity"), Report(u"C", 167, u"无此名"), Report(u"D", 52, u"rg_x"),
          Report(u"E", 156, u"中文")},
         [](TestProgram& p) {
             // Only the "@"-prefixed name that exists is kept, stored quoted and without the "@";
             // every other form is reported and its attribute removed.
             EXPECT_EQ(Attribute(p, u"B"), "@输出名=\"AndroidActivity\"");
             for (const char16_t* name : {u"A", u"C", u"D", u"E"}) EXPECT_EQ(p.Find(name)->GetAttributeCount(), 0);
         }},
        {"switches take literals and constants",
         {u"package a.b\nclass A\n  attr @禁止静态 = 真\n  attr @禁止创建对象 = 开\n  const 逻辑型 开 = 真\n"
          u"  method f\n    attr @禁止流程检查 = 关\nclass B\n  attr @禁止静态 = 无此常量"},
         {Report(u"f", 89, u"f", u"@禁止流程检查", u"关"), Report(u"B", 89, u"B", u"@禁止静态", u"无此常量")},
         [](TestProgram& p) {
             // A literal true sets the class flags directly; a value naming the constant 开 is
             // stored as that constant's value "真", and value_constant keeps the link to the
             // constant.
             EXPECT_TRUE(p.Data(u"A")->flags & PRG_CDATA_NO_STATIC_VARS);
             EXPECT_TRUE(p.Data(u"A")->flags & PRG_CDATA_NO_VALUE_VARS);
             EXPECT_EQ(Attribute(p, u"A", 1), "@禁止创建对象=真");
             EXPECT_EQ(p.Find(u"A")->GetAttributeAt(1)->compile_data->value_constant, p.Find(u"A/开"));
         }},
        {"unknown, misplaced and empty attributes",
         {u"package a.b\nclass A\n  attr @名称 = 1\n  attr @属性变量 = 真\n  attr @附加文本 =\n  attr 1x = 2\n"
          u"  method f(整数 p)"},
         {Report(u"A", 83, u"A", u"1x"), Report(u"A", 5, u"A", u"@附加文本"), Report(u"A", 96, u"@属性变量", u"A"),
          Report(u"A", 170, u"@名称"), Report(u"p", 87, u"p")},
         [](TestProgram& p) { EXPECT_EQ(p.Find(u"A")->GetAttributeCount(), 0); },
         [](TestProgram& p) {
             // The outline cannot put attributes on a parameter, so prepare adds @输出名 to p by
             // hand; the expected 87 report on p comes from that attribute.
             CPrgElement* parameter = p.Find(u"A/f/p");
             parameter->SetAttributeName(parameter->InsertAttribute(0), u"@输出名");
             parameter->SetAttributeValue(parameter->GetAttributeAt(0), u"pp");
         }},
        {"class restrictions",
         {u"package a.b\nclass public K\n  attr @禁止静态 = 真\nclass public L\n  attr @禁止创建对象 = 真\nclass public M : K\n"
          u"class A\n  var public static M s\n  var L v\n  var ref L r\n  var public K pk\n    attr @属性变量 = 真"},
         {Report(u"s", 99, u"K"), Report(u"v", 100, u"L"), Report(u"pk", 169, u"K")}},
        {"properties of a class",
         {u"package a.b\nclass public P\n  var public 整数 宽\n    attr @属性变量 = 真\n  var public 整数 深\n"
          u"class A\n  var P p\n    attr 宽 = 5\n    attr 高 = 1\n  var 整数 n\n    attr 宽 = 1"},
         {Report(u"p", 81, u"p", u"高"), Report(u"n", 81, u"n", u"宽")},
         [](TestProgram& p) {
             // The one kept property attribute is tied to the property member P/宽 and its int
             // type; 高 is not a property of P, and the int variable n has none, so both are
             // reported.
             ASSERT_EQ(p.Find(u"A/p")->GetAttributeCount(), 1);
             const CAttrCompilingData* data = p.Find(u"A/p")->GetAttributeAt(0)->compile_data;
             ASSERT_NE(data, nullptr);
             EXPECT_EQ(data->descriptor_id, 0xFFFFFFFFu);
             EXPECT_EQ(data->property_member, p.Find(u"P/宽"));
             EXPECT_EQ(data->value_type, kBuiltinInt);
         }},
    });
}

// Redefinitions in a derived class, checked as pairs of reports on the two declarations.
TEST(MethodOverridesTest, Table) {
    RunMethodCheckCases({
        {"a redefinition of another form",
         {u"package a.b\nclass public A\n  method public f(整数 v)\nclass public B : A\n  method public f(小数 v)"},
         {Report(u"f", 63, u"A", u"f", u"B"), Report(u"f", 64, u"f")},
         [](TestProgram& p) {
             // The first report of each pair is attached to the base's method and the second to
             // the derived class's method.
             EXPECT_EQ(p.sink.messages[0].element, p.Find(u"A/f"));
             EXPECT_EQ(p.sink.messages[1].element, p.Find(u"B/f"));
         }},
        {"same form, other static flag, or private",
         {u"package a.b\nclass public A\n  method public f(整数 v)\n  method public g\nclass public B : A\n"
          u"  method public static f(整数 v)\n  method g"},
         {Report(u"f", 63, u"A", u"f", u"B"), Report(u"f", 64, u"f"), Report(u"g", 63, u"A", u"g", u"B"),
          Report(u"g", 64, u"g")}},
        {"a virtual method redefined privately",
         {u"package a.b\nclass public A\n  method public f(整数 v)\n    attr @虚拟方法 = 真\nclass public B : A\n"
          u"  method f(整数 v)"},
         {Report(u"f", 8)},
         [](TestProgram& p) {
             // Redefining a virtual method without public access is reported on the override,
             // which is then made public and marked virtual itself.
             EXPECT_EQ(p.sink.messages[0].element, p.Find(u"B/f"));
             EXPECT_TRUE(p.Find(u"B/f")->GetDeclFlags() & PRG_DECL_PUBLIC);
             EXPECT_TRUE(p.Data(u"B/f")->flags & PRG_CDATA_VIRTUAL);
         }},
        {"members against members",
         {u"package a.b\nclass public A\n  method public f\n  var 整数 hidden\nclass public B : A\n  var public 整数 f\n"
          u"  var 整数 hidden\n  var 整数 B\n  var 整数 hidden"},
         {Report(u"hidden", 61, u"hidden"), Report(u"hidden", 62, u"hidden"), Report(u"B", 61, u"B"),
          Report(u"B", 62, u"B"), Report(u"f", 61, u"f"), Report(u"f", 62, u"f")},
         [](TestProgram& p) {
             // The last pair comes from the derived member variable f against the base method f:
             // report 4 names the base method and report 5 the derived variable.
             EXPECT_EQ(p.sink.messages[4].element, p.Find(u"A/f"));
             EXPECT_EQ(p.sink.messages[5].element, p.Find(u"B/f"));
         }},
        {"a base class of the same simple name",
         {u"package x.y\nclass public A\n  var public 整数 n", u"package a.b\nclass A : x.y.A"},
         {Report(u"A", 61, u"A"), Report(u"A", 62, u"A")},
         [](TestProgram& p) {
             // The derived class is element 1 of the second document's root; with a base of the
             // same simple name it is reported and its base_class link is cleared.
             CPrgElement* derived = p.documents.GetAt(1)->doc->GetRootGroup().GetElementAt(1);
             EXPECT_EQ(p.sink.messages[0].element, derived);
             EXPECT_EQ(derived->GetCompilingData()->base_class, nullptr);
         }},
        {"locals hide nothing; sibling blocks may reuse names",
         {u"package a.b\nclass A\n  var 逻辑型 b\n  method g(整数 x)\n    判断循环(b)\n      var 整数 x\n      x = 1\n"
          u"    如果(b)\n      var 整数 y\n      y = 1\n    另如\n      var 整数 y\n      y = 2"},
         {Report(u"x", 61, u"x"), Report(u"x", 62, u"x")},
         [](TestProgram& p) {
             // "#0" picks the loop statement by its index in g's body: the loop's x clashes with
             // parameter x, and is reported first, while the two y variables in sibling branches
             // produce nothing.
             EXPECT_EQ(p.sink.messages[0].element, p.Find(u"A/g/#0/x"));
             EXPECT_EQ(p.sink.messages[1].element, p.Find(u"A/g/x"));
         }},
    });
}

// Inline "@" lines: checks of the text left in each line and of the targets recorded for its
// placeholders.
TEST(InlineCodeTest, Table) {
    // Top-level lines keep their text in the comment field and statement lines in the main text,
    // so the helper picks the field by element type.
    auto line_text = [](TestProgram& p, const char16_t* path) {
        CPrgElement* e = p.Find(path);
        if (!e) return std::string("(none)");
        return U8(e->GetType() == PRG_COMMENT ? e->GetCommentText() : e->GetText());
    };
    // Copies the inline_references pointers into a vector so a whole list can be compared in one
    // EXPECT_EQ.
    auto references = [](TestProgram& p, const char16_t* path) {
        std::vector<CPrgElement*> out;
        const CMemBuffer& list = p.Data(path)->inline_references;
        for (int64_t i = 0; i < list.GetItemCount(); ++i) out.push_back(static_cast<CPrgElement*>(list.GetPointerAt(i)));
        return out;
    };
    RunMethodCheckCases({
        {"literal at signs, addresses, quotes and comments",
         {u"package a.b\nclass A\nline @a@@b\nline @mail@host\nline @ s = \"@x\"; // @y"},
         {},
         [&](TestProgram& p) {
             // "#2" to "#4" are the three lines after the package and class; "@@" collapses to
             // "@", "@mail@host" and the quoted "@x" stay as written, the trailing comment is cut,
             // and no line records any targets.
             EXPECT_EQ(line_text(p, u"#2"), "@a@b");
             EXPECT_EQ(line_text(p, u"#3"), "@mail@host");
             EXPECT_EQ(line_text(p, u"#4"), "@ s = \"@x\";");
             for (const char16_t* path : {u"#2", u"#3", u"#4"}) EXPECT_TRUE(references(p, path).empty());
         }},
        {"failing top-level lines are deleted",
         {u"package a.b\nclass A\nline @@c<A\nline @@n<>\nline @@p<x.y>\nline @@ok\nline @@ ok"},
         // A top-level line holds its text in the comment field: the reports name no text.
         {": 所插入的嵌入名称缺失对应的回括号\">\"", ": 所嵌入名称不能为空", Report(u"", 150, u"x.y"),
          Report(u"", 115, u"ok"), Report(u"", 115, u"ok")},
         [&](TestProgram& p) { EXPECT_EQ(p.Find(u"A")->GetParentGroup()->GetCount(), 2); }},
        {"classes, packages and paths in statement lines",
         {u"package a.b\nclass public A\n  var public 整数 n\n  var A next\n  method g\n    var 整数 i\n    i = 1\n"
          u"    @@c<>\n    @@c< a.b.A >.class\n    @@p<>\n    @@next.n++;\n    @@<i>\n    @@i.n\n    @@x"},
         {Report(u"@@i.n", 121, u"i"), Report(u"@@x", 115, u"x")},
         [&](TestProgram& p) {
             // Each resolved name becomes a "%%" placeholder, with its target appended in order;
             // the first placeholder of a line keeps "@@" and later ones "@", so "c< a.b.A >"
             // gives the package then the class.
             CPrgElement* cls = p.Find(u"A");
             CPrgElement* package = p.Find(u"a.b");
             EXPECT_EQ(line_text(p, u"A/g/#2"), "@@%%");
             EXPECT_EQ(references(p, u"A/g/#2"), std::vector<CPrgElement*>{cls});
             EXPECT_EQ(line_text(p, u"A/g/#3"), "@@%%.@%%.class");
             EXPECT_EQ(references(p, u"A/g/#3"), (std::vector<CPrgElement*>{package, cls}));
             EXPECT_EQ(line_text(p, u"A/g/#4"), "@@%%");
             EXPECT_EQ(references(p, u"A/g/#4"), std::vector<CPrgElement*>{package});
             EXPECT_EQ(line_text(p, u"A/g/#5"), "@@%%.@%%++;");
             EXPECT_EQ(references(p, u"A/g/#5"), (std::vector<CPrgElement*>{p.Find(u"A/next"), p.Find(u"A/n")}));
             EXPECT_EQ(line_text(p, u"A/g/#6"), "@@%%");
             EXPECT_EQ(references(p, u"A/g/#6"), std::vector<CPrgElement*>{p.Find(u"A/g/i")});
             // Lines whose names fail are reported and left with empty text instead of being
             // deleted from the method.
             EXPECT_EQ(line_text(p, u"A/g/#7"), "");  // emptied
             EXPECT_EQ(line_text(p, u"A/g/#8"), "");
         }},
        // The loop puts its variable in front of itself: its body is still
        // expanded once (a second time a placeholder gives 149 and an
        // escaped "@" 115).
        {"lines in a loop that makes its own variable",
         {u"package a.b\nclass public A\n  var 整数 n\n  method g\n    循环()\n      @@<n> = @<n> + 1;\n"
          u"      @ @@ok\n      循环()\n        @@<n>--;"},
         {},
         [&](TestProgram& p) {
             // The loop's own variable sits as #0 in front of the loop at #1, and the nested
             // loop's as #1/#2; each placeholder of the body is resolved exactly once, and both n
             // placeholders record A/n.
             EXPECT_EQ(line_text(p, u"A/g/#0"), "rg_1");
             EXPECT_EQ(line_text(p, u"A/g/#1/#0"), "@@%% = @%% + 1;");
             EXPECT_EQ(references(p, u"A/g/#1/#0"), (std::vector<CPrgElement*>{p.Find(u"A/n"), p.Find(u"A/n")}));
             EXPECT_EQ(line_text(p, u"A/g/#1/#1"), "@ @ok");
             EXPECT_EQ(line_text(p, u"A/g/#1/#2"), "rg_2");
             EXPECT_EQ(line_text(p, u"A/g/#1/#3/#0"), "@@%%--;");
             EXPECT_EQ(references(p, u"A/g/#1/#3/#0"), std::vector<CPrgElement*>{p.Find(u"A/n")});
         }},
    });
}

// Checks done per method: local use, return paths, reads before assignment and event receivers.
TEST(MethodChecksTest, Table) {
    RunMethodCheckCases({
        {"unused locals",
         {u"package a.b\nclass public K\n  method 类初始化\nclass A\n  method g\n    var 整数 x\n    const 整数 c = 1\n"
          u"    var K k\n    var 整数 used\n    used = 1\n    如果(真)\n      var 文本型 inner"},
         {Report(u"inner", 6, u"inner"), Report(u"x", 6, u"x")},
         [](TestProgram& p) {
             // The unused x and constant c are deleted (only x and inner are reported); k stays
             // because its class K has a 类初始化 method, and used stays because it is assigned.
             EXPECT_EQ(p.Find(u"A/g/x"), nullptr);
             EXPECT_EQ(p.Find(u"A/g/c"), nullptr);
             EXPECT_NE(p.Find(u"A/g/k"), nullptr);
             EXPECT_NE(p.Find(u"A/g/used"), nullptr);
         }},
        // Java runs a base class's initialiser when it makes the object: a
        // local whose class inherits one, from any level and from another
        // document, stays as one whose own class has one.
        {"unused locals whose class inherits an initialiser",
         {u"package a.b\nclass public 丙\n  method 类初始化\n    n = n + 1\n  var static 整数 n\n"
          u"class public 乙 : 丙\nclass public 甲 : 乙\nclass public 无\nclass public 无子 : 无\n",
          u"package a.c\nclass 远 : 甲\nclass A\n  method g\n    var 乙 x\n    var 甲 y\n    var 远 z\n"
          u"    var 无子 w\n    var 乙[2] arr"},
         {Report(u"w", 6, u"w"), Report(u"arr", 6, u"arr")},
         [](TestProgram& p) {
             // x, y and z stay through initialisers inherited from 丙 at any depth and across
             // documents; w's class chain has none, and the array arr is deleted even though its
             // element class inherits one.
             EXPECT_NE(p.Find(u"A/g/x"), nullptr);
             EXPECT_NE(p.Find(u"A/g/y"), nullptr);
             EXPECT_NE(p.Find(u"A/g/z"), nullptr);
             EXPECT_EQ(p.Find(u"A/g/w"), nullptr);
             EXPECT_EQ(p.Find(u"A/g/arr"), nullptr);
         }},
        {"return paths",
         {u"package a.b\nclass A\n  var 逻辑型 b\n  method 整数 f\n    如果(b)\n      返回(1)\n"
          u"  method 整数 g\n    如果(b)\n      返回(1)\n    另如\n      返回(2)\n"
          u"  method 整数 h\n    判断循环(真)\n      b = 假\n  method 整数 k\n    判断循环(b)\n      返回(1)\n"
          u"  method 整数 m\n    attr @禁止流程检查 = 真\n  method 整数 e\n    循环(1, 3)\n      返回(1)"},
         {Report(u"f", 142, u"f"), Report(u"k", 142, u"k"), Report(u"e", 142, u"e")}},
        {"reads before assignment",
         {u"package a.b\nclass A\n  var 逻辑型 b\n  var 整数 n\n  var A o\n  method g\n    var 整数 v\n    var 整数 w\n"
          u"    var 逻辑型 t\n    var 文本型 s\n    var ref A r\n    如果(b)\n      v = 1\n      t = 真\n    n = v\n    w = 2\n    n = w\n"
          u"    b = t\n    s = s + \"x\"\n    o = r\n    r = o\n    n = r.n"},
         {},
         [](TestProgram& p) {
             // Locals that may be read before assignment get their type's default written as
             // remark text (0, 假, ""), w is assigned before its read and gets none, and the
             // reference r is only flagged.
             EXPECT_EQ(U8(p.Find(u"A/g/v")->GetRemarkText()), "0");
             EXPECT_EQ(U8(p.Find(u"A/g/w")->GetRemarkText()), "");
             EXPECT_EQ(U8(p.Find(u"A/g/t")->GetRemarkText()), "假");
             EXPECT_EQ(U8(p.Find(u"A/g/s")->GetRemarkText()), "\"\"");
             EXPECT_TRUE(p.Data(u"A/g/r")->flags & PRG_CDATA_MAY_READ_UNASSIGNED);
         }},
        {"a reference read through before any assignment",
         {u"package a.b\nclass A\n  var public 整数 n\n  method g\n    var ref A r\n    n = r.n"},
         {Report(u"r", 143, u"r")}},
        {"event receivers",
         {u"package a.b\nclass public E\n  method public event 整数 点击(整数 a)\n"
          u"class A\n  method public receiver 整数 E点击(E e, 整数 a)\n    返回(0)\n"
          u"  method public receiver 整数 E_点击(E e, 整数 a, 整数 b)\n    返回(0)\n"
          u"  method public receiver 整数 E_按下(E e)\n    返回(0)\n"
          u"  method public receiver 整数 E_点击(E e, 小数 a)\n    返回(0)\n"
          u"  method public receiver 整数 点(整数 e)\n    返回(0)\n"},
         {Report(u"E_点击", 61, u"E_点击"), Report(u"E_点击", 62, u"E_点击"),
          Report(u"E点击", 172, u"E点击", u"E"), Report(u"E_点击", 174, u"E", u"点击"),
          Report(u"E_按下", 173, u"E", u"按下"), Report(u"E_点击", 175, u"E", u"点击", u"a", u"a"),
          Report(u"点", 171)},
         [](TestProgram& p) {
             // The first five receivers of A are the reported ones, and each is left with subkind
             // -1, unbound to any event.
             for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(p.Find(u"A")->GetChildGroup(1)->GetElementAt(i)->GetSubkind(), -1);
         }},
        {"a receiver bound to its event; a definition body released",
         {u"package a.b\nclass public E\n  method public event 整数 点击(整数 a)\n    var 整数 z\n    z = 1\n"
          u"class A\n  method public receiver 整数 E_点击(E e, 整数 a)\n    返回(a)"},
         {Report(u"点击", 7, u"点击")},
         [](TestProgram& p) {
             // The well-formed receiver is tied to E/点击 and gets subkind 2, and the event
             // definition's body group is released, which is why it is null afterwards.
             EXPECT_EQ(p.Data(u"A/E_点击")->event_definition, p.Find(u"E/点击"));
             EXPECT_EQ(p.Find(u"A/E_点击")->GetSubkind(), 2);
             EXPECT_EQ(p.Find(u"E/点击")->GetChildGroup(1), nullptr);
         }},
    });
}

// After locals are deleted and event bodies released, every element that
// compiling data points to is still in the program.
void CollectElements(CPrgElementGroup* group, std::set<const CPrgElement*>& out) {
    // Gathers every element of the group and, recursively, of both child groups of each; a null
    // group adds nothing because the loop condition tests it first.
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        out.insert(e);
        CollectElements(e->GetChildGroup(0), out);
        CollectElements(e->GetChildGroup(1), out);
    }
}

// Each pointer field may be null but must otherwise name a collected element; list entries are
// never allowed to be null, since each one must be found in live.
void ExpectLive(const CPrgElement* e, const std::set<const CPrgElement*>& live) {
    const CPrgElementCompilingData* d = e->GetCompilingData();
    if (d) {
        for (const CPrgElement* target : {d->class_type, d->constant_class, d->base_class, d->class_init,
                                          d->class_cleanup, d->event_definition, d->assigned_variable,
                                          d->referenced_element, d->output_name_class})
            EXPECT_TRUE(!target || live.count(target)) << U8(e->GetText());
        for (const CMemBuffer* list : {&d->referenced, &d->inline_references})
            for (int64_t i = 0; i < list->GetItemCount(); ++i)
                EXPECT_TRUE(live.count(static_cast<const CPrgElement*>(list->GetPointerAt(i)))) << U8(e->GetText());
    }
    // Recurses into both child groups so the check covers every element below a root, not just
    // top-level ones.
    for (int g = 0; g < 2; ++g)
        for (int64_t i = 0; i < e->GetChildCount(g); ++i) ExpectLive(e->GetChildGroup(g)->GetElementAt(i), live);
}

// The program mixes every source of deletion and rewriting at once: an event body with a local and
// an inline line, an unused local, a loop that makes its own variable, a dependency and a
// top-level line.
TEST(MethodChecksTest, NothingPointsAtDeletedElements) {
    TestProgram p;
    p.Add(u"package a.b\nclass public E\n  method public event 整数 点击(整数 a)\n    var 整数 z\n    z = a\n"
          u"    @@<z>\nclass public A\n  attr @依赖类 = E\n  var 整数 n\n  method g\n    var 整数 unused\n    var 整数 v\n"
          u"    v = 1\n    n = v\n    @@<v>\n    循环()\n      n = n + 1\nline @@c<A>");
    p.Run();
    EXPECT_EQ(p.Find(u"A/g/unused"), nullptr);
    std::set<const CPrgElement*> live;
    // Every element of every document is collected first, so pointers between documents count as
    // live.
    for (int64_t d = 0; d < p.documents.GetCount(); ++d) CollectElements(&p.documents.GetAt(d)->doc->GetRootGroup(), live);
    // Only parentless elements start ExpectLive, since it recurses into the children itself;
    // starting from every element would check each one many times.
    for (const CPrgElement* e : live)
        if (!e->GetParentElement()) ExpectLive(e, live);
}

}  // namespace
