// Golden texts of generated statements and expressions.
#include <gtest/gtest.h>

#include "javagen_support.h"

namespace {

// The class the lines are written in: the line under test is the only
// statement of method g.
std::u16string WithLine(const std::u16string& line) {
    // Every test line becomes g's only statement at four spaces of indentation. A line with a body
    // has to indent its inner lines further itself, as the break and continue cases do.
    return u"package a.b\nclass public A\n  var 整数 x\n  var 整数 y\n  var 整数 z\n  var 文本型 s\n  var 文本型 t\n"
           u"  var 文本型 u\n  var 逻辑型 b\n  var 逻辑型 c\n  var 长整数 l\n  var 小数 d\n  var 整数[3] arr\n"
           u"  var 整数[2][4] grid\n  var 字节 bt\n  var 字符 ch\n  method 整数 f(整数 p, 整数 q)\n    返回(p + q)\n  method g\n    " +
           line + u"\n";
}

// The Java text of the line, with the generated-name prefix taken out.
std::string LineJava(const std::u16string& line, const char16_t* path = u"A/g/#0") {
    // The whole program is generated first. Its temporary counter, shared through services, then
    // carries on, so the statement generated again here gets rp_2 after the full pass took rp_1.
    GeneratedProgram program;
    program.Add(WithLine(line));
    program.Generate();
    CPrgElement* element = program.program.Find(path);
    // "(no line)" fails a comparison plainly instead of dereferencing null.
    if (!element) return "(no line)";
    JAVA_CLASS_GEN_CONTEXT context(program.services, program.program.Find(u"A"));
    CMemBuffer code, text;
    // Only the statement's own line is written, not its body: a 如果 yields just "if (x > y)".
    gGenerateStatement(context, element, code);
    std::string java = gUtf16ToUtf8(gCodeText(code, text));
    for (size_t at; (at = java.find("rg_A")) != std::string::npos;) java.erase(at, 4);
    return java;
}

struct ExprCase {
    const char16_t* line;
    const char* java;
};

// Parentheses stay only where leaving them out would change the value. x - (y + z) keeps them,
// while (x - y) + z drops them because - groups to the left. A literal beyond int gets L. When a
// joined text "x\0" + "1" is folded, the NUL is written \000, so the following 1 cannot extend the
// octal escape.
TEST(JavaExpressionTest, Operators) {
    const ExprCase cases[] = {
        {u"x = x - (y + z)", "x = x - (y + z)"},
        {u"x = (x - y) + z", "x = x - y + z"},
        {u"x = x / (y * z)", "x = x / (y * z)"},
        {u"x = x * (y / z)", "x = x * (y / z)"},
        {u"x = x % (y * z)", "x = x % (y * z)"},
        {u"x = x * y / z", "x = x * y / z"},
        {u"x = (x + y) * z", "x = (x + y) * z"},
        {u"x = x + y * z", "x = x + y * z"},
        {u"s = s + (t + u)", "s = s + (t + u)"},
        {u"b = b == (c == b)", "b = b == (c == b)"},
        {u"b = x < y && (b || c)", "b = x < y && (b || c)"},
        {u"x = -(-x)", "x = -(-x)"},
        {u"x = -(x + y)", "x = -(x + y)"},
        {u"x = -x", "x = -x"},
        {u"x = arr[x + 1]", "x = arr [x + 1]"},
        {u"x = grid[1][x]", "x = grid [1][x]"},
        {u"x = f(x, y + 1)", "x = f (x, y + 1)"},
        {u"x = f(f(1, 2), 3) * 2", "x = f (f (1, 2), 3) * 2"},
        {u"本对象.x = 1", "this.x = 1"},
        {u"l = 3000000000", "l = 3000000000L"},
        {u"l = 5", "l = 5"},
        {u"d = 1.5", "d = 1.5"},
        {u"s = \"a b\"", "s = \"a b\""},
        {u"s = \"x\\0yz\"", "s = \"x\\0yz\""},
        {u"s = \"x\\0\" + \"1\"", "s = \"x\\0001\""},
        {u"b = 真", "b = true"},
        {u"b = 取反(b)", "b = !b"},
        {u"x = 位与(x, 255)", "x = x & 255"},
    };
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.line));
        EXPECT_EQ(LineJava(c.line), c.java);
    }
}

// A 长整数 loop variable steps under a boolean guard that checks room before adding. For step 1 the
// bound is 9223372036854775806, the largest long minus 1. For step -2147483648 it is
// -9223372034707292160, the smallest long plus 2147483648, so l += step never wraps.
TEST(JavaExpressionTest, Statements) {
    const ExprCase cases[] = {
        {u"如果(x > y)", "if (x > y)"},
        {u"判断循环(x < 10)", "while (x < 10)"},
        {u"返回", "return"},
        {u"g()", "g ()"},
        {u"循环(0, 10, x, 1)", "for (long rp_2 = 0; (x = (int) rp_2) == rp_2 && rp_2 <= 10; rp_2 = (long) x + 1)"},
        {u"循环(10, 0, x, -1)", "for (long rp_2 = 10; (x = (int) rp_2) == rp_2 && rp_2 >= 0; rp_2 = (long) x - 1)"},
        {u"循环(10, 0, x, -2)", "for (long rp_2 = 10; (x = (int) rp_2) == rp_2 && rp_2 >= 0; rp_2 = (long) x - 2)"},
        {u"循环(0, y + 1, x, 3)", "for (long rp_2 = 0; (x = (int) rp_2) == rp_2 && rp_2 <= y + 1; rp_2 = (long) x + 3)"},
        {u"循环(0, 位与(y, 7), x, 3)", "for (long rp_2 = 0; (x = (int) rp_2) == rp_2 && rp_2 <= (y & 7); rp_2 = (long) x + 3)"},
        // an 整数 variable counts by a 长整数 of its own, a narrower one by an
        // 整数, so that a loop to the variable's limit ends there; a
        // 长整数 one goes on while the next value neither passes the end
        // nor leaves its range
        {u"循环(0, 200, bt, 1)", "for (int rp_2 = 0; (bt = (byte) rp_2) == rp_2 && rp_2 <= 200; rp_2 = bt + 1)"},
        {u"循环(l, y, ch, -3)", "for (int rp_2 = (int)l; (ch = (char) rp_2) == rp_2 && rp_2 >= y; rp_2 = ch - 3)"},
        {u"循环(l, y, l, 1)", "for (boolean rp_2 = (l = l) <= y; rp_2; rp_2 = l <= 9223372036854775806L & (l += 1) <= y)"},
        {u"循环(l, y, l, -2147483648)",
         "for (boolean rp_2 = (l = l) >= y; rp_2; rp_2 = l >= -9223372034707292160L & (l += -2147483648) >= y)"},
        {u"调试检查(x > 0)", "if (!(x > 0))  throw new AssertionError (\"运行时校验出错\")"},
        {u"调试检查(b, \"bad\")", "if (!b)  throw new AssertionError (\"bad\")"},
    };
    for (const ExprCase& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.line));
        EXPECT_EQ(LineJava(c.line), c.java);
    }
    // The path names the first statement inside the loop's body, so only that statement is
    // generated.
    EXPECT_EQ(LineJava(u"判断循环(b)\n      跳出循环", u"A/g/#0/#0"), "break");
    EXPECT_EQ(LineJava(u"判断循环(b)\n      到循环尾", u"A/g/#0/#0"), "continue");
}

}  // namespace
