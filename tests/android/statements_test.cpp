// The statement checks of the pre-processor: folding, control flow, the
// compile-time commands, loop defaults and name resolution, on programs
// from the program builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/precompile/stmtchecks.h"
#include "progbuilder.h"
#include "progdoc/vocabulary.h"
#include "tests/common/testtext.h"

namespace {

// A class with variables of every kind the cases assign to, and methods
// to call; the line under test is the only line of method g.
std::u16string WithLine(const std::u16string& line) {
    return u"package a.b\nclass public A\n  var 整数 x\n  var 小数 y\n  var 文本型 s\n  var 逻辑型 b\n  var 长整数 l\n"
           u"  method 整数 f\n    返回(1)\n  method 逻辑型 h\n    返回(真)\n  method g\n    " +
           line;
}

struct LineCase {
    const char16_t* line;
    std::string tree;  // of the line after the run ("[]" when it was emptied)
    std::vector<std::string> reports;
};

// Arrays, a derived class, the class initialisation.
std::u16string WithObjects(const std::u16string& line) {
    return u"package a.b\nclass public A\n  var 整数 x\n  var 逻辑型 b\n  var 文本型 s\n  var 整数[3] arr\n"
           u"  var B other\n  var A peer\n  method 类初始化\n  method g\n    " +
           line + u"\nclass public B : A";
}

void RunLineCases(const std::vector<LineCase>& cases, std::u16string (*outline)(const std::u16string&) = WithLine) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(U8(c.line));
        TestProgram program;
        program.Add(outline(c.line));
        const int answer = program.Run();
        EXPECT_EQ(program.Tree(u"A/g/#0"), c.tree);
        EXPECT_EQ(program.Reports(), c.reports);
        EXPECT_EQ(answer, program.sink.errors == 0 ? 1 : 0);
    }
}

TEST(StatementChecksTest, Folding) {
    RunLineCases({
        {u"x = 位左移(1, 33)", "=[x 2]", {}},
        {u"x = 位与(255, 15)", "=[x 0xF]", {}},
        {u"x = 位或(1, 2)", "=[x 3]", {}},
        {u"x = 位左移(0x40000000, 2)", "=[x 0]", {Report(u"位左移", 12)}},
        {u"x = 7 / 2", "=[x 3]", {"W /: 立即数表达式计算过程中发现数值精度丢失现象"}},
        {u"x = x / 0", "[]", {"0: 不能除于数值0"}},
        {u"x = 0 / 0", "[]", {"0: 不能除于数值0"}},
        {u"x = 5 % 0.0", "[]", {Report(u"0.0", 124, u"%", u"小数")}},
        {u"x = 2147483647 + 1", "=[x -2147483648]", {}},
        {u"x = (-2147483647 - 1) / -1", "=[x -2147483648]", {}},
        {u"x = (-2147483647 - 1) % -1", "=[x 0]", {}},
        {u"l = 9223372036854775807 + 1", "=[l -9223372036854775808]", {}},
        {u"x = 65536 * 65536", "=[x 0]", {Report(u"*", 12)}},
        {u"y = 2.0 * 50", "=[y 100.0]", {}},
        {u"y = 0.1 + 0.2", "=[y 0.30000000000000004]", {}},
        {u"y = 1e308 * 10", "=[y (1.0 / 0.0)]", {Report(u"*", 12)}},
        {u"y = -(1.5)", "=[y -1.5]", {}},
        {u"x = -x", "=[x $取负数[x]]", {}},
        {u"s = \"a\" + \"b\"", "=[s \"ab\"]", {}},
        {u"s = \"a\" + 1", "[]", {Report(u"1", 92, u"整数", u"文本型")}},
        {u"b = 1 < 2", "=[b 真]", {}},
        {u"b = 2.5 >= 3", "=[b 假]", {}},
        {u"b = 1 == 1.0", "=[b 真]", {}},
        {u"b = \"a\" == \"b\"", "[]", {Report(u"==", 126, u"文本型", u"文本型")}},
        {u"b = 取反(真)", "=[b 假]", {}},
        // A zero decides only when no other operand calls or assigns.
        {u"x = f() * 0", "=[x *[f[] 0]]", {}},
        {u"x = x * 0", "=[x 0]", {}},
        // A floating zero decides nothing: y * 0 is -0.0 for a negative y,
        // NaN for an infinite one.
        {u"y = y * 0", "=[y *[y 0]]", {}},
        {u"b = h() && 假", "=[b &&[h[] 假]]", {}},
        {u"b = b && 假", "=[b 假]", {}},
        {u"b = 真 || b", "=[b 真]", {}},
        {u"b = b || 假", "=[b ||[b 假]]", {}},
        // Nor when another operand may throw: a zero dividend leaves the
        // division by a divisor that may be zero, a zero factor or a
        // deciding 假 an operand that divides.
        {u"x = 0 / x", "=[x /[0 x]]", {}},
        {u"l = 0 % l", "=[l %[0 l]]", {}},
        {u"x = (x / x) * 0", "=[x *[/[x x] 0]]", {}},
        {u"b = (x % x > 0) && 假", "=[b &&[>[%[x x] 0] 假]]", {}},
    });
}

// Constants of the narrow types, and 小数 ones at the ends of the range.
std::u16string WithConstants(const std::u16string& line) {
    return u"package a.b\nclass public A\n  var 整数 x\n  var 长整数 l\n  var 小数 y\n  var 逻辑型 b\n"
           u"  var 字节 v\n  const 字节 B1 = 100\n  const 短整数 C = -20945\n  const 字节 B = 1\n"
           u"  const 小数 TINY = 1e-300\n  method g\n    " +
           line;
}

// A folded value is the value the expression has when Java computes it:
// 字节, 短整数 and 字符 operands promoted to 整数, shifts masked to the
// promoted width, the negated smallest 整数 itself, doubles compared
// exactly, a constant holding the value its type gives it.
TEST(StatementChecksTest, FoldsAsJavaComputes) {
    RunLineCases(
        {
            {u"x = B1 + B1", "=[x 200]", {}},
            // the parser reads "-(-2147483648)" as the 长整数 2147483648; an
            // 整数 variable holding -2147483648 negated stays itself
            {u"x = -(-2147483648)", "=[x 2147483648]", {}},
            {u"x = -(x)", "=[x $取负数[x]]", {}},
            {u"x = 位左移(C, 8) / 7", "=[x -765988]", {Report(u"/", 12)}},
            {u"x = 位左移(B, 31)", "=[x -2147483648]", {Report(u"位左移", 12)}},
            {u"x = 位左移(1, 33)", "=[x 2]", {}},
            {u"l = 位左移(1, 33)", "=[l 2]", {}},
            {u"l = 位左移(l, 1)", "=[l 位左移[l 1]]", {}},
            {u"l = 位左移(B, 63)", "=[l -2147483648]", {Report(u"位左移", 12)}},
            {u"x = 位右移(-8, 33)", "=[x -4]", {}},
            {u"b = 0.1 + 0.2 == 0.3", "=[b 假]", {}},
            {u"b = TINY == 0", "=[b 假]", {}},
            {u"v = 位或(v, -(v))", "=[v 位或[v $取负数[v]]]", {}},
            // a chain from the left, each step in its own operands' type
            {u"y = -5 / 2 / 2.0", "=[y -1.0]", {Report(u"/", 12)}},
            {u"y = 2147483647 + 1 + 1.5", "=[y -2147483646.5]", {}},
            {u"l = 2147483647 + 1 + l", "=[l +[2147483647 1 l]]", {}},

        },
        WithConstants);
}

// A 小数 literal beyond the range of a double is refused as one below it
// is, as a literal, as a constant's value and through a constant.
TEST(StatementChecksTest, ALiteralBeyondTheDoubleRangeIsRefused) {
    RunLineCases({
        {u"y = 1e400", "[]", {"1e400: 无效的数值文本格式\"1e400\""}},
        {u"y = -1e400", "[]", {"-1e400: 无效的数值文本格式\"-1e400\""}},
        // read as "1e - 400"
        {u"y = 1e-400", "[]", {"1e: 无效的数值文本格式\"1e\""}},
    });
    TestProgram program;
    program.Add(u"package a.b\nclass public A\n  const 小数 BIG = 1e400\n  method g\n    var 小数 y = 1\n"
                u"    y = -BIG");
    program.Run();
    EXPECT_EQ(program.Reports(), std::vector<std::string>{"BIG: 成员\"BIG\"的初始值数据格式无效或者不匹配成员数据类型"});
}

// A floating literal other than zero that rounds to zero has no double
// of its own (Java refuses to read it) and is refused as 1e400 is: as a
// constant, a member, a local, a member of an array initialiser and a
// property value (a line that names such a constant reports nothing more). A
// zero written with an exponent, and the smallest double, are values.
TEST(StatementChecksTest, ALiteralThatRoundsToZeroIsRefused) {
    TestProgram program;
    program.Add(u"package a.b\nclass public H\n  var public 小数 p\n    attr @属性变量 = 真\n"
                u"class public A\n  const 小数 TINY = 1e-400\n  var 小数 m = 2e-324\n  var 小数[] arr = {1.5, -1e-400}\n"
                u"  var 整数[] ints = {1, 2e-324}\n  var H h\n    attr p = 1E-999\n  const 小数 ZERO = 0e-400\n"
                u"  const 小数 SMALL = 3e-324\n  var 小数[] ok = {0.0e-999, 4.9E-324}\n  method g\n    var 小数 y = 2.0e-330\n"
                u"    y = TINY\n    y = ZERO + SMALL\n");
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(program.Reports(), (std::vector<std::string>{
                                     "TINY: 成员\"TINY\"的初始值数据格式无效或者不匹配成员数据类型",
                                     "m: 成员\"m\"的初始值数据格式无效或者不匹配成员数据类型",
                                     "arr: 成员\"arr\"的初始值数据格式无效或者不匹配成员数据类型",
                                     "W arr: 未提供维定义的数组成员的\"参考\"属性将被自动设置为真",
                                     "ints: 成员\"ints\"的初始值数据格式无效或者不匹配成员数据类型",
                                     "W ints: 未提供维定义的数组成员的\"参考\"属性将被自动设置为真",
                                     "y: 成员\"y\"的初始值数据格式无效或者不匹配成员数据类型",
                                     "h: 成员\"h\"的属性\"p\"的值数据格式无效或者不匹配属性数据类型\"小数\"",
                                 }));
    EXPECT_EQ(program.Tree(u"A/g/#2"), "=[y 4.940656458412E-324]");
}

// The step of a counted loop is an 整数: one beyond its range, whatever
// its type, is refused with a message that says so; -2147483648 is a step.
TEST(StatementChecksTest, ALoopStepBeyondTheIntegerRangeIsRefused) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  const 长整数 WIDE = 3000000000\n  const 长整数 FIVE = 5\n  var 整数 x\n  method g\n"
          u"    循环(1, 10, x, 2147483648)\n    循环(1, 10, x, WIDE)\n    循环(1, 10, x, -1e10)\n"
          u"    循环(10, 1, x, -2147483648)\n    循环(1, 10, x, FIVE)\n    循环(1, 10, x, 2147483647.9)");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Reports(), (std::vector<std::string>{
                               "2147483648: \"循环\"命令的\"变量递增值\"参数值\"2147483648\"超出了整数的取值范围(-2147483648到2147483647)",
                               "3000000000: \"循环\"命令的\"变量递增值\"参数值\"3000000000\"超出了整数的取值范围(-2147483648到2147483647)",
                               "-1e10: \"循环\"命令的\"变量递增值\"参数值\"-1e10\"超出了整数的取值范围(-2147483648到2147483647)",
                           }));
    for (const char16_t* line : {u"A/g/#0", u"A/g/#1", u"A/g/#2"}) EXPECT_EQ(p.Tree(line), "[]") << U8(line);
    EXPECT_EQ(p.Tree(u"A/g/#3"), "循环[10 1 x -2147483648]");
    EXPECT_EQ(p.Tree(u"A/g/#4"), "循环[1 10 x 5]");
    EXPECT_EQ(p.Tree(u"A/g/#5"), "循环[1 10 x 2147483647.9]");
}

// A 小数 fold whose double differs from the exact value by more than
// 0.001 warns, found exactly: 1e20 + 1 loses the 1 (a long double loses it
// too), 1e16 + 2 and 1.0 / 3 lose nothing worth telling. One that
// overflows is Java's infinity with the warning; only a NaN is refused.
TEST(StatementChecksTest, DoubleFoldsWarnOfWhatTheyLose) {
    RunLineCases({
        {u"y = 1e20 + 1", "=[y 1E+20]", {Report(u"+", 12)}},
        {u"y = 1e20 - 1", "=[y 1E+20]", {Report(u"-", 12)}},
        {u"y = 1e16 + 1", "=[y 1E+16]", {Report(u"+", 12)}},
        {u"y = 1e16 + 2", "=[y 10000000000000002.0]", {}},
        {u"y = 123456789.0 * 987654321.0", "=[y 1.2193263111263526E+17]", {Report(u"*", 12)}},
        {u"y = 3.0 * 0.1", "=[y 0.30000000000000004]", {}},
        {u"y = 1e20 / 3", "=[y 3.3333333333333332E+19]", {Report(u"/", 12)}},
        {u"y = 1.0 / 3", "=[y 0.33333333333333331]", {}},
        {u"y = 0 - 1e308 * 10", "=[y (-1.0 / 0.0)]", {Report(u"*", 12)}},
        {u"b = 1e308 * 10 > 1e308", "=[b 真]", {Report(u"*", 12)}},
        {u"y = 1e308 * 10 - 1e308 * 10", "[]", {Report(u"*", 12), Report(u"*", 12), Report(u"-", 185)}},
    });
}

// A counted loop whose constant start or end lies outside its variable's
// range warns with the value: the variable cannot take it.
TEST(StatementChecksTest, ALoopBoundOutsideTheVariablesRangeWarns) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 字节 b\n  var 短整数 h\n  var 字符 c\n  var 整数 x\n  var 长整数 l\n  method g\n"
          u"    循环(0, 200, b, 1)\n    循环(-129, 127, b, 1)\n    循环(32760, 40000, h, 1)\n    循环(2, -1, c, -1)\n"
          u"    循环(0, 65535, c, 1)\n    循环(0, 3000000000, x, 1)\n    循环(0, 3000000000, l, 1)\n    循环(0, 127, b, 1)");
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.Reports(), (std::vector<std::string>{Report(u"200", 11, u"200"), Report(u"-129", 11, u"-129"),
                                                     Report(u"40000", 11, u"40000"), Report(u"-1", 11, u"-1"),
                                                     Report(u"3000000000", 11, u"3000000000")}));
}

TEST(StatementChecksTest, StatementsAndCommands) {
    RunLineCases({
        {u"x = 12abc", "[]", {"12abc: 无效的数值文本格式\"12abc\""}},
        {u"f(1, 2)", "[]", {"f: 为\"f\"所提供的参数数目为2个,不等于所需求的0个."}},
        {u"未知()", "[]", {Report(u"未知", 116, u"未知")}},
        {u"x = 未知", "[]", {Report(u"未知", 114, u"未知")}},
        {u"x = 1 + 2", "=[x 3]", {}},
        {u"x + 1", "[]", {Report(u"+", 104, u"+")}},
        {u"跳出循环", "[]", {Report(u"跳出循环", 136, u"跳出循环")}},
        {u"另如(b)", "[]", {Report(u"另如", 135, u"另如", u"如果", u"另如")}},
        {u"编译出错(\"abc\")", "编译出错[\"abc\"]", {"编译出错: 用户指定编译出错,错误信息为: \"abc\""}},
        {u"编译出错(s)", "[]", {Report(u"编译出错", 133, u"编译出错")}},
        {u"调试检查(b)", "调试检查[b]", {}},
        {u"如果(x)", "[]", {Report(u"x", 92, u"整数", u"逻辑型")}},
        {u"返回(1)", "返回[1]", {}},
        {u"x = 返回(1)", "[]", {Report(u"返回", 132, u"返回")}},
        {u"x = 1.5", "=[x 1.5]", {Report(u"1.5", 178, u"小数", u"整数")}},  // an error, the line stays
    });
}

TEST(StatementChecksTest, ObjectsAndArrays) {
    RunLineCases(
        {
            {u"x = arr[1]", "=[x $取数组成员[arr 1]]", {}},
            {u"x = arr[3]", "[]", {Report(u"3", 109, u"arr", 0, 3, 2)}},
            {u"x = arr[-1]", "[]", {Report(u"-1", 108, u"arr", 0, u"-1")}},
            {u"x = arr[b]", "[]", {Report(u"b", 108, u"arr", 0, u"b")}},
            {u"x = arr[1][2]", "[]", {Report(u"$取数组成员", 107, u"arr", 1, 2)}},
            {u"b = other 属于 A", "=[b 属于[other A]]", {}},
            {u"b = x 属于 A", "[]", {Report(u"属于", 125, u"整数")}},
            {u"other = 本对象", "[]", {Report(u"本对象", 92, u"a.b.A", u"a.b.B")}},
            {u"本对象.x = 1", "=[.[本对象 x] 1]", {}},
            // a method without a result may be called on an object as a statement
            {u"peer.g()", ".[peer g[]]", {}},
            {u"x = 父对象.x", "[]", {Report(u"父对象", 103, u"A")}},
            {u"类初始化()", "[]", {Report(u"类初始化", 102)}},
            {u"x = peer.arr[1]", "=[x $取数组成员[.[peer arr] 1]]", {}},
            {u"x = other.arr[1]", "[]", {Report(u"arr", 114, u"arr")}},  // private members are not inherited
            {u"x = arr.x", "[]", {Report(u"arr", 121, u"arr")}},
        },
        WithObjects);

    // A class named through period operators becomes one name leaf.
    TestProgram p;
    p.Add(WithObjects(u"s = 取类输出名(a.b.B)"));
    p.context.passes.output_names = [](CCompilePreprocessor&) {};  // keeps the placeholder text
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.Tree(u"A/g/#0"), "=[s \"$DummyClassOutName\"]");
    EXPECT_EQ(p.Data(u"A/g/#0/%1")->output_name_class, p.Find(u"B"));
    EXPECT_EQ(p.Data(u"A/g/#0/%1")->basic_type, kBuiltinText);
}

// The lines after a statement that never ends normally are emptied, as Java
// finds them unreachable: after a branch chain whose every branch (a final
// "另如" among them) returns, jumps or ends so, after a "判断循环(真)" that
// nothing leaves, and after a plain block that so ends. A chain without a
// final "另如", and a loop that a "跳出循环" of its own leaves, end normally.
TEST(StatementChecksTest, LinesAfterAStatementThatNeverEndsNormallyAreEmptied) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n"
          u"  method 整数 a\n    如果(x > 1)\n      返回(1)\n    另如(x > 0)\n      如果(x == 1)\n        返回(2)\n"
          u"      另如\n        返回(3)\n    另如\n      判断循环(真)\n        x = x + 1\n    x = 4\n    返回(x)\n"
          u"  method 整数 b\n    如果(x > 1)\n      返回(1)\n    x = 5\n    返回(x)\n"
          u"  method 整数 c\n    判断循环(真)\n      如果(x > 1)\n        跳出循环\n      判断循环(真)\n"
          u"        跳出循环\n    返回(x)\n"
          u"  method 整数 d\n    如果(真)\n      返回(1)\n    x = 6\n");
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.Tree(u"A/a/#3"), "[]");
    EXPECT_EQ(p.Tree(u"A/a/#4"), "[]");
    EXPECT_EQ(p.Tree(u"A/b/#1"), "=[x 5]");
    EXPECT_EQ(p.Tree(u"A/c/#1"), "返回[x]");
    EXPECT_EQ(p.Tree(u"A/d/#1"), "[]");
}

TEST(StatementChecksTest, ReturnsAndUnreachableLines) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n  method 整数 f\n    返回\n"
          u"  method 整数 r\n    如果(x > 1)\n      返回(1)\n      x = 2\n    另如\n      返回(2)\n"
          u"    返回(3)\n    如果(真)\n      x = 1\n    x = 2");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Reports(),
              (std::vector<std::string>{"返回: 方法\"f\"的返回值数据类型被定义为\"整数\",但是\"返回\"语句没有提供对应的数据.",
                                        Report(u"f", 142, u"f")}));
    EXPECT_EQ(p.Tree(u"A/r/#0/#1"), "[]");
    // the chain with a final "另如" returns on every branch: Java finds the
    // lines after it unreachable
    EXPECT_EQ(p.Tree(u"A/r/#1"), "另如[]");
    for (const char16_t* path : {u"A/r/#2", u"A/r/#3", u"A/r/#4"}) {
        EXPECT_EQ(p.Tree(path), "[]") << U8(path);
        EXPECT_EQ(p.Find(path)->GetChildGroup(1), nullptr) << U8(path);  // bodies go too
    }
}

// Only a branch or a loop takes a body. A call, an assignment or a return
// that holds lines (a file may carry such a tree) is an error at that line;
// a blank or comment line over lines, and inline code, stay plain blocks.
TEST(StatementChecksTest, AStatementThatTakesNoBodyHoldsNoLines) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n  method 整数 f\n    返回(1)\n  method g\n"
          u"    f()\n      x = 1\n    x = 2\n      x = 3\n    如果(x > 1)\n      x = 4\n      f()\n        x = 5\n"
          u"    另如\n      x = 6\n    循环(1, 2)\n      x = 7\n    判断循环(x < 9)\n      x = 8\n"
          u"    // 说明\n      x = 9\n    @synchronized (this)\n      x = 10\n    跳出循环\n      x = 11\n"
          u"    返回\n      x = 12");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Reports(), (std::vector<std::string>{
                               Report(u"f", 187, u"f"), Report(u"=", 187, u"x = 2"), Report(u"f", 187, u"f"),
                               Report(u"跳出循环", 187, u"跳出循环"), "跳出循环: \"跳出循环\"语句必须位于循环体中",
                               Report(u"返回", 187, u"返回")}));
}

TEST(StatementChecksTest, ConstantConditions) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n  method g\n"
          u"    如果(假)\n      x = 1\n    另如\n      x = 2\n"   // the else branch always runs
          u"    如果(假)\n      x = 3\n    另如(x > 1)\n      x = 4\n"  // becomes the "如果"
          u"    如果(真)\n      x = 5\n    另如(x > 1)\n      x = 6\n"
          u"    判断循环(假)\n      x = 7\n    判断循环(真)\n      跳出循环");
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.Reports(), std::vector<std::string>{});
    EXPECT_EQ(p.Tree(u"A/g/#0"), "[]");
    EXPECT_EQ(p.Find(u"A/g/#0")->GetChildGroup(1), nullptr);
    EXPECT_EQ(p.Tree(u"A/g/#1"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#1/#0"), "=[x 2]");
    EXPECT_EQ(p.Tree(u"A/g/#3"), "如果[>[x 1]]");
    EXPECT_EQ(p.Tree(u"A/g/#3/#0"), "=[x 4]");
    EXPECT_EQ(p.Tree(u"A/g/#4"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#4/#0"), "=[x 5]");
    EXPECT_EQ(p.Tree(u"A/g/#5"), "[]");
    EXPECT_EQ(p.Find(u"A/g/#5")->GetChildGroup(1), nullptr);
    EXPECT_EQ(p.Tree(u"A/g/#6"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#7"), "判断循环[真]");
}

// An "另如" that always runs is the final else branch of its chain (the
// generator writes "else" for it), not a block of its own.
TEST(StatementChecksTest, AnElseIfThatAlwaysRunsEndsItsChain) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n  method g\n"
          u"    如果(x > 0)\n      x = 1\n    另如(真)\n      x = 2\n    另如(x < 0)\n      x = 3\n"
          u"    如果(x > 0)\n      x = 4\n    另如(假)\n      x = 5\n    另如(为调试版())\n      x = 6\n");
    EXPECT_EQ(p.Run(), 1);
    EXPECT_EQ(p.Reports(), std::vector<std::string>{});
    EXPECT_EQ(p.Tree(u"A/g/#0"), "如果[>[x 0]]");
    EXPECT_EQ(p.Tree(u"A/g/#1"), "另如[]");
    EXPECT_EQ(p.Tree(u"A/g/#1/#0"), "=[x 2]");
    EXPECT_EQ(p.Tree(u"A/g/#2"), "[]");
    EXPECT_EQ(p.Find(u"A/g/#2")->GetChildGroup(1), nullptr);
    EXPECT_EQ(p.Tree(u"A/g/#3"), "如果[>[x 0]]");
    EXPECT_EQ(p.Tree(u"A/g/#4"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#5"), "另如[]");
    EXPECT_EQ(p.Tree(u"A/g/#5/#0"), "=[x 6]");
}

// A loop refused for a later argument leaves no variable of its own behind
// (which the unused-local check would then name).
TEST(StatementChecksTest, ARefusedLoopTakesItsVariableAlong) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  method g\n    循环(\"a\")\n    循环(1, 2)\n");
    EXPECT_EQ(p.Run(), 0);
    const std::vector<std::string> reports = p.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].find("rg_"), std::string::npos) << reports[0];
    EXPECT_EQ(p.Find(u"A/g/rg_1"), nullptr);
    EXPECT_EQ(p.Tree(u"A/g/#0"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#1"), "rg_2[]");
    EXPECT_EQ(p.Tree(u"A/g/#2"), "循环[1 2 rg_2 1]");
}

TEST(StatementChecksTest, DebugAndReleaseBuilds) {
    for (bool debug : {true, false}) {
        TestProgram p;
        p.Add(u"package a.b\nclass A\n  var 逻辑型 b\n  method g\n    b = 为调试版()\n    调试检查(b, \"x\")");
        EXPECT_EQ(p.Run(debug), 1);
        EXPECT_EQ(p.Tree(u"A/g/#0"), debug ? "=[b 真]" : "=[b 假]");
        EXPECT_EQ(p.Tree(u"A/g/#1"), debug ? "调试检查[b \"x\"]" : "[]");
    }
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  method g\n    编译出错(\"a\" + \"bc\")");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Reports(), std::vector<std::string>{"编译出错: 用户指定编译出错,错误信息为: \"abc\""});
}

TEST(StatementChecksTest, LoopDefaults) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 x\n  method g\n    循环()\n      x = 1\n    循环(2)\n"
          u"    循环(1, 10, x, x)\n    循环(1, 10, x, 0.5)\n    循环(1, 10, x, -2)");
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Tree(u"A/g/#0"), "rg_1[]");
    EXPECT_EQ(p.Tree(u"A/g/#1"), "循环[0 1 rg_1 1]");
    EXPECT_EQ(p.Tree(u"A/g/#3"), "循环[2 1 rg_2 1]");
    for (const char16_t* name : {u"A/g/rg_1", u"A/g/rg_2"}) {
        CPrgElement* variable = p.Find(name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->GetType(), PRG_VARIABLE);
        EXPECT_EQ(U8(variable->GetDataTypeText()), "整数");
        EXPECT_EQ(variable->GetCompilingData()->basic_type, kBuiltinInt);
        EXPECT_TRUE(variable->GetCompilingData()->flags & PRG_CDATA_NO_ASSIGN_CHECK);
    }
    EXPECT_EQ(p.Tree(u"A/g/#4"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#5"), "[]");
    EXPECT_EQ(p.Tree(u"A/g/#6"), "循环[1 10 x -2]");
    EXPECT_EQ(p.Reports(), (std::vector<std::string>{
                               "x: \"循环\"命令的\"变量递增值\"参数必须为有效数值型立即数",
                               "0.5: \"循环\"命令的\"变量递增值\"参数值不能为0",
                           }));
}

TEST(StatementChecksTest, Names) {
    // X.C: the class X with its constant C, and the local X whose class has a member C.
    TestProgram ambiguous;
    ambiguous.Add(u"package a.b\nclass public X\n  const public 整数 C = 1\nclass public Y\n  var public 整数 C\n"
                  u"class A\n  var 整数 n\n  method g\n    var Y X\n    n = X.C\n    n = Y.C");
    EXPECT_EQ(ambiguous.Run(), 0);
    EXPECT_EQ(ambiguous.Reports(), (std::vector<std::string>{
                                       Report(u".", 119, u"C"),
                                       Report(u"C", 120, 1, u"C"),
                                       Report(u"C", 120, 2, u"C"),
                                       Report(u"Y", 114, u"Y"),  // C is no static member of Y
                                       Report(u"X", 6, u"X"),    // used only by the rejected line
                                   }));
    EXPECT_EQ(ambiguous.Tree(u"A/g/#1"), "[]");
    EXPECT_EQ(ambiguous.sink.messages[1].element, ambiguous.Find(u"X/C"));
    EXPECT_EQ(ambiguous.sink.messages[2].element, ambiguous.Find(u"Y/C"));

    // A full class name from another package; a member of a local's class.
    TestProgram dotted;
    dotted.Add(u"package a.b\nclass public X\n  const public 整数 C = 5\n  var public static 整数 V\n  var public 整数 W");
    dotted.Add(u"package c.d\nclass A\n  var 整数 n\n  method g\n    var a.b.X o\n    n = a.b.X.C\n    n = a.b.X.V\n"
               u"    n = o.W\n    n = X.C\n    n = a.b.X.W");
    EXPECT_EQ(dotted.Run(), 0);
    EXPECT_EQ(dotted.Tree(u"A/g/#1"), "=[n 5]");
    EXPECT_EQ(dotted.Tree(u"A/g/#2"), "=[n .[X V]]");
    EXPECT_TRUE(dotted.Data(u"A/g/#2/%1/%0")->flags & PRG_CDATA_NAMES_TYPE);
    EXPECT_EQ(dotted.Data(u"A/g/#2/%1/%0")->class_type, dotted.Find(u"X"));
    EXPECT_EQ(dotted.Data(u"A/g/#2/%1/%1")->assigned_variable, dotted.Find(u"X/V"));
    EXPECT_EQ(dotted.Tree(u"A/g/#3"), "=[n .[o W]]");
    EXPECT_EQ(dotted.Data(u"A/g/#3")->assigned_variable, dotted.Find(u"A/n"));
    EXPECT_EQ(dotted.Tree(u"A/g/#4"), "=[n 5]");  // X: a public class of another package
    EXPECT_EQ(dotted.Tree(u"A/g/#5"), "[]");     // W is no static member: no reading reaches it
    EXPECT_EQ(dotted.Reports(), std::vector<std::string>{Report(u"a", 114, u"a")});
}

TEST(StatementChecksTest, ALineHoldingOnlyAName) {
    TestProgram p;
    p.Add(u"package a.b\nclass A\n  var 整数 n\n  method g\n    stmt n\n    n = 1");
    CPrgElement* line = p.Find(u"A/g/#0");
    line->SetSubkind(PRG_SUBKIND_RAW);  // the editor makes such a line; the parser makes a call
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(p.Reports(), std::vector<std::string>{"n: \"n\"只能作为语句参数使用"});
    EXPECT_EQ(p.Tree(u"A/g/#0"), "[]");
}

// The statement parser makes no cast nodes; the check handles hand-made ones.
TEST(StatementChecksTest, Casts) {
    const struct {
        const char16_t* type;
        const char16_t* value;
        std::string tree;
        std::vector<std::string> reports;
    } cases[] = {
        {u"整数", u"3.7", "3", {Report(u"$类型转换", 11, u"3.7")}},
        {u"字节", u"300", "44", {Report(u"$类型转换", 11, u"300")}},
        {u"字符", u"-1", "65535", {Report(u"$类型转换", 11, u"-1")}},
        {u"小数", u"2", "2.0", {}},
        {u"长整数", u"1e30", "9223372036854775807", {Report(u"$类型转换", 11, u"1e30")}},
        {u"整数", u"7", "7", {}},
        {u"文本型", u"空对象", "null", {}},
        {u"整数", u"\"a\"", "$类型转换[整数 \"a\"]", {Report(u"\"a\"", 112, u"\"a\"", u"整数")}},
        {u"A", u"本对象", "$类型转换[A 本对象]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.value));
        TestProgram p;
        CPrgDocData* doc = p.Add(u"package a.b\nclass A\n  method g\n    x = 1");
        (void)doc;
        CPrgElement* line = p.Find(u"A/g/#0");
        line->Clear();
        line->SetText(u"=");
        CPrgElementGroup* operands = line->GetOrCreateChildGroup(0);
        CPrgElement* cast = operands->InsertNewElement(PRG_STATEMENT, 0);
        cast->SetText(u"$类型转换");
        for (const char16_t* text : {c.type, c.value}) {
            CPrgElement* leaf = cast->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
            leaf->SetSubkind(PRG_SUBKIND_RAW);
            leaf->SetText(text);
        }
        p.context.passes.statement_lines = [](void*, CPrgElement*, CPrgElementCompilingData*, intptr_t, intptr_t) {
            return int(PRG_WALK_CONTINUE);
        };
        p.Run();
        const bool accepted = gCheckStatement(p.context, cast, nullptr, STMT_AS_OPERAND);
        EXPECT_EQ(progbuilder::Tree(cast), c.tree);
        EXPECT_EQ(p.Reports(), c.reports);
        EXPECT_EQ(accepted, p.sink.errors == 0);
    }
}

}  // namespace
