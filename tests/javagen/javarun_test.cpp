// Programs of the language generated into Java, compiled by the JDK's javac
// and run on the JVM: each program's output is what the language says it
// computes. All programs are compiled by one javac call and run by one JVM
// (a driver class calls each program's entry and marks its output).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "javagen_support.h"

namespace {

namespace fs = std::filesystem;

// The printing class the programs share: its methods print with Java's
// own println (inline Java naming the parameter by its output name).
const char16_t* kOutDocument =
    u"package t.io\nclass public Out\n  method public static say(文本型 s)\n    @System.out.println(rg_As);\n"
    u"  method public static num(长整数 n)\n    @System.out.println(rg_An);\n"
    u"  method public static dbl(小数 d)\n    @System.out.println(rg_Ad);\n";

struct RunProgram {
    std::string name;
    std::u16string outline;  // package NAME, with class Main and its static method run
    std::vector<std::string> output;
};

// A value of each basic type written in each literal form the language takes
// for it, at every place the Java meets a literal: a constant propagated as
// an argument, the initialisers of a member, a local, arrays of one and two
// dimensions, property assignments (to a member and through a setter, from
// the literal and from a constant's name), a returned constant, an argument
// passed on, the constant folded, and the constant in an expression with a
// variable (where Java computes by the literal's own type).
struct LiteralCase {
    const char16_t* type;
    const char16_t* literal;
    std::string printed;  // the value as Java prints one of the type
    std::string folded;   // the folded expression's value
    std::string mixed;    // the expression with a variable
};

// Per type: the printing method, the folded expression and its printing
// method, the expression with a variable (declared first) and its printing
// method.
struct LiteralType {
    const char16_t* type;
    const char16_t* show;
    const char16_t* folded;
    const char16_t* folded_show;
    const char16_t* variable;
    const char16_t* mixed;
    const char16_t* mixed_show;
};

const LiteralType kLiteralTypes[] = {
    {u"字节", u"b", u"C + 0", u"i", u"var 整数 z = 0", u"z + C", u"i"},
    {u"短整数", u"h", u"C + 0", u"i", u"var 整数 z = 0", u"z + C", u"i"},
    {u"整数", u"i", u"C + 0", u"i", u"var 整数 z = 0", u"z + C", u"i"},
    {u"长整数", u"l", u"C + 0", u"l", u"var 整数 z = 2000000000", u"z * C", u"l"},
    {u"小数", u"d", u"C + 0", u"d", u"var 整数 z = 1", u"z / C", u"d"},
    {u"逻辑型", u"z", u"C && 真", u"z", u"var 逻辑型 z = 真", u"z && C", u"z"},
    {u"字符", u"c", u"C + 0", u"i", u"var 整数 z = 0", u"z + C", u"i"},
    {u"文本型", u"s", u"C + \"!\"", u"s", u"var 文本型 z = \"\"", u"z + C", u"s"},
};

const LiteralCase kLiteralCases[] = {
    {u"字节", u"5", "5", "5", "5"},
    {u"字节", u"-5", "-5", "-5", "-5"},
    {u"字节", u"0x7F", "127", "127", "127"},
    {u"字节", u"'a'", "97", "97", "97"},
    {u"短整数", u"300", "300", "300", "300"},
    {u"短整数", u"-300", "-300", "-300", "-300"},
    {u"短整数", u"0x7FFF", "32767", "32767", "32767"},
    {u"短整数", u"'a'", "97", "97", "97"},
    {u"整数", u"100000", "100000", "100000", "100000"},
    {u"整数", u"-7", "-7", "-7", "-7"},
    {u"整数", u"0xFF", "255", "255", "255"},
    {u"整数", u"0x7FFFFFFF", "2147483647", "2147483647", "2147483647"},
    {u"整数", u"0x80000000", "-2147483648", "-2147483648", "-2147483648"},
    {u"整数", u"0xFFFFFFFF", "-1", "-1", "-1"},
    {u"整数", u"'a'", "97", "97", "97"},
    {u"长整数", u"3000000000", "3000000000", "3000000000", "6000000000000000000"},
    {u"长整数", u"-3000000000", "-3000000000", "-3000000000", "-6000000000000000000"},
    {u"长整数", u"5", "5", "5", "10000000000"},
    {u"长整数", u"-5", "-5", "-5", "-10000000000"},
    {u"长整数", u"0x100000000", "4294967296", "4294967296", "8589934592000000000"},
    {u"长整数", u"'a'", "97", "97", "194000000000"},
    // hex digits of up to 32 bits are one 32-bit value at every site
    {u"长整数", u"0xFFFFFFFF", "-1", "-1", "-2000000000"},
    {u"长整数", u"0x80000000", "-2147483648", "-2147483648", "-4294967296000000000"},
    {u"长整数", u"0x0FFFFFFFF", "-1", "-1", "-2000000000"},
    {u"长整数", u"0xFFFFFFFFFFFFFFFF", "-1", "-1", "-2000000000"},
    // a sign before hex digits negates their value as Java negates a
    // literal of that width, wrapping
    {u"字节", u"-0x10", "-16", "-16", "-16"},
    {u"短整数", u"-0x8000", "-32768", "-32768", "-32768"},
    {u"整数", u"-0x10", "-16", "-16", "-16"},
    {u"整数", u"-0x80000000", "-2147483648", "-2147483648", "-2147483648"},
    {u"整数", u"-0x7FFFFFFF", "-2147483647", "-2147483647", "-2147483647"},
    {u"整数", u"-0xFFFFFFFF", "1", "1", "1"},
    {u"长整数", u"-0x100000000", "-4294967296", "-4294967296", "-8589934592000000000"},
    {u"长整数", u"-0x80000000", "-2147483648", "-2147483648", "-4294967296000000000"},
    {u"长整数", u"-0xFFFFFFFF", "1", "1", "2000000000"},
    {u"小数", u"-0x10", "-16.0", "-16.0", "-0.0625"},
    {u"小数", u"-0xFFFFFFFF", "1.0", "1.0", "1.0"},
    {u"小数", u"2", "2.0", "2.0", "0.5"},
    {u"小数", u"-2.5", "-2.5", "-2.5", "-0.4"},
    {u"小数", u"0x10", "16.0", "16.0", "0.0625"},
    {u"小数", u"0xFFFFFFFF", "-1.0", "-1.0", "-1.0"},
    {u"小数", u"0x80000000", "-2.147483648E9", "-2.147483648E9", "-4.6566128730773926E-10"},
    {u"小数", u"'@'", "64.0", "64.0", "0.015625"},
    {u"小数", u"1e3", "1000.0", "1000.0", "0.001"},
    {u"小数", u"2.5E1", "25.0", "25.0", "0.04"},
    {u"逻辑型", u"真", "true", "true", "true"},
    {u"逻辑型", u"假", "false", "false", "false"},
    {u"字符", u"'a'", "a", "97", "97"},
    {u"字符", u"'汉'", "汉", "27721", "27721"},
    {u"字符", u"65", "A", "65", "65"},
    {u"字符", u"0x42", "B", "66", "66"},
    {u"字符", u"'\\''", "'", "39", "39"},
    {u"字符", u"'\\\\'", "\\", "92", "92"},
    {u"文本型", u"\"ab\"", "ab", "ab!", "ab"},
    {u"文本型", u"\"引号\\\"\"", "引号\"", "引号\"!", "引号\""},
    {u"文本型", u"\"a\\\\b\"", "a\\b", "a\\b!", "a\\b"},
    {u"文本型", u"\"\\x41\"", "A", "A!", "A"},
    {u"文本型", u"\"\"", "", "!", ""},
};

const char16_t* kShowDocument =
    u"package t.show\nclass public Show\n"
    u"  method public static b(字节 v)\n    @System.out.println(@<v>);\n"
    u"  method public static h(短整数 v)\n    @System.out.println(@<v>);\n"
    u"  method public static i(整数 v)\n    @System.out.println(@<v>);\n"
    u"  method public static l(长整数 v)\n    @System.out.println(@<v>);\n"
    u"  method public static d(小数 v)\n    @System.out.println(@<v>);\n"
    u"  method public static z(逻辑型 v)\n    @System.out.println(@<v>);\n"
    u"  method public static c(字符 v)\n    @System.out.println(@<v>);\n"
    u"  method public static s(文本型 v)\n    @System.out.println(@<v>);\n";

RunProgram LiteralProgram(size_t index) {
    const LiteralCase& c = kLiteralCases[index];
    const LiteralType* t = nullptr;
    for (const LiteralType& candidate : kLiteralTypes)
        if (std::u16string(candidate.type) == c.type) t = &candidate;
    const std::u16string T = c.type, L = c.literal, show = std::u16string(u"    Show.") + t->show + u"(";
    // package names of letters: a digit is no part of a generated name
    const std::u16string package = {u'l', char16_t(u'a' + index / 26), char16_t(u'a' + index % 26)};
    std::u16string o = u"package t." + package + u"\nclass public Holder\n";
    o += u"  var public " + T + u" p\n    attr @属性变量 = 真\n  var public " + T + u" q\n";
    o += u"  method public setter setQ(" + T + u" v)\n    q = v\n";
    o += u"class public Main\n  const " + T + u" C = " + L + u"\n  var static " + T + u" m = " + L + u"\n";
    o += u"  var static " + T + u"[] a = {" + L + u", " + L + u"}\n";
    o += u"  var static " + T + u"[][] g = {{" + L + u"}, {" + L + u"}}\n";
    o += u"  var static Holder h\n    attr p = " + L + u"\n    attr setQ = " + L + u"\n";
    o += u"  var static Holder h2\n    attr p = C\n";
    o += u"  method static " + T + u" give()\n    返回(C)\n";
    o += u"  method static " + T + u" back(" + T + u" v)\n    返回(v)\n";
    o += u"  method public static run\n    var " + T + u" l = " + L + u"\n";
    o += u"    var " + T + u"[] la = {" + L + u"}\n    " + t->variable + u"\n";
    for (const char16_t* site : {u"C", u"m", u"l", u"a[1]", u"g[1][0]", u"la[0]", u"h.p", u"h.q", u"h2.p", u"give()",
                                 u"back(C)"})
        o += show + site + u")\n";
    o += std::u16string(u"    Show.") + t->folded_show + u"(" + t->folded + u")\n";
    o += std::u16string(u"    Show.") + t->mixed_show + u"(" + t->mixed + u")\n";
    RunProgram program{"literal " + std::to_string(index), o, {}};
    program.output.assign(11, c.printed);
    program.output.push_back(c.folded);
    program.output.push_back(c.mixed);
    return program;
}

const std::vector<RunProgram>& LiteralPrograms() {
    static const std::vector<RunProgram> programs = [] {
        std::vector<RunProgram> all;
        for (size_t i = 0; i < std::size(kLiteralCases); ++i) all.push_back(LiteralProgram(i));
        return all;
    }();
    return programs;
}

const std::vector<RunProgram>& Programs() {
    static const std::vector<RunProgram> programs = {
        {"arith",
         u"package t.arith\nclass public Main\n  method public static run\n    var 整数 x = 2147483647\n"
         u"    var 整数 y = 5\n    var 长整数 l = 9223372036854775807\n    x = x + 1\n    Out.num(x)\n"
         u"    l = l + 1\n    Out.num(l)\n    x = 10 - (4 - 3)\n    Out.num(x)\n    x = 10 - 4 - 3\n    Out.num(x)\n"
         u"    x = 100 / (10 / 2)\n    Out.num(x)\n    x = 2 * (7 / 2)\n    Out.num(x)\n    x = 7 % (2 * 3)\n"
         u"    Out.num(x)\n    x = -(-y)\n    Out.num(x)\n    x = 0 - 7 / 2\n    Out.num(x)\n    x = 65536 * 65536\n"
         u"    Out.num(x)\n    l = 3000000000 + y\n    Out.num(l)\n",
         {"-2147483648", "-9223372036854775808", "9", "3", "20", "6", "1", "5", "-3", "0", "3000000005"}},
        {"loops",
         u"package t.loops\nclass public Main\n  method public static run\n    var 整数 i\n    var 整数 sum = 0\n"
         u"    循环(1, 10, i, 1)\n      sum = sum + i\n    Out.num(sum)\n    循环(10, 0, i, -2)\n      Out.num(i)\n"
         u"    判断循环(sum > 50)\n      sum = sum - 1\n      如果(sum == 53)\n        到循环尾\n"
         u"      另如(sum == 52)\n        跳出循环\n      另如\n        Out.num(sum)\n    Out.num(sum)\n"
         u"    循环(3, 1, i, -1)\n      如果(i == 2)\n        Out.say(\"two\")\n      另如\n        Out.num(i)\n",
         {"55", "10", "8", "6", "4", "2", "0", "54", "52", "3", "two", "1"}},
        {"texts",
         u"package t.texts\nclass public Main\n  const 文本型 SEP = \"-\"\n  var static 文本型 kept\n"
         u"  method public static run\n    var 文本型 s = \"ab\"\n    var 文本型 w = \"cd\"\n    var 文本型 u = "
         u"\"ef\"\n"
         u"    s = s + (w + u)\n    Out.say(s)\n    s = s + SEP + \"汉字\"\n    Out.say(s)\n    kept = s\n    "
         u"Out.say(kept)\n"
         u"    Out.say(\"quote \\\" and \\\\\")\n",
         {"abcdef", "abcdef-汉字", "abcdef-汉字", "quote \" and \\"}},
        {"arrays",
         u"package t.arrays\nclass public Main\n  method public static run\n    var 整数[5] sq\n    var 整数[2][3] "
         u"grid\n"
         u"    var 整数 i\n    var 整数 j\n    var 整数 sum = 0\n    循环(0, 4, i, 1)\n      sq[i] = i * i\n"
         u"    循环(0, 4, i, 1)\n      sum = sum + sq[i]\n    Out.num(sum)\n    循环(0, 1, i, 1)\n"
         u"      循环(0, 2, j, 1)\n        grid[i][j] = i * 10 + j\n    Out.num(grid[1][2])\n    Out.num(sq[sq[2] - "
         u"1])\n",
         {"30", "12", "9"}},
        {"events",
         u"package t.events\nclass public Counter\n  var 整数 value\n  method public event 整数 changed(整数 v)\n"
         u"  method public bump(整数 by)\n    value = value + by\n    changed(value)\n"
         u"class public Loud : Counter\n"
         u"class public Main\n  var Loud c\n  var static 整数 total\n  method 类初始化\n    total = 100\n"
         u"  method receiver 整数 Loud_changed(Loud src, 整数 v)\n    Out.num(v)\n    返回(0)\n"
         u"  method receiver 整数 Counter_changed(Counter src, 整数 v)\n    Out.num(0 - v)\n    返回(0)\n"
         u"  method go\n    c.bump(2)\n    c.bump(3)\n    var Counter other\n    other.bump(7)\n    接收事件(other)\n"
         u"    other.bump(1)\n  method public static run\n    var Main m\n    m.go()\n    Out.num(total)\n",
         {"2", "5", "-8", "100"}},
        // An "另如" whose condition is always true is the chain's else
        // branch: it runs only when no branch before it did. One whose
        // condition is always false drops out of the chain alone.
        {"elseif",
         u"package t.elseif\nclass public Main\n  const 逻辑型 ON = 真\n  method public static pick(整数 x)\n"
         u"    如果(x > 5)\n      Out.say(\"big\")\n    另如(假)\n      Out.say(\"never\")\n"
         u"    另如(x > 0)\n      Out.say(\"small\")\n    另如(ON)\n      Out.say(\"other\")\n"
         u"    另如(x == 0)\n      Out.say(\"zero\")\n"
         u"    如果(x > 0)\n      Out.say(\"debug?\")\n    另如(为调试版())\n      Out.say(\"debug\")\n"
         u"  method public static run\n    pick(9)\n    pick(1)\n    pick(0)\n",
         {"big", "debug?", "small", "debug?", "other", "debug"}},
        // A constant keeps its declared type wherever it is propagated or
        // folded: 7 / a 小数 2 divides in floating point, 长整数 2 times the
        // largest 整数 multiplies in 64 bits. A folded product with a
        // 小数 is a 小数 (0.0), a folded 小数 keeps Java's double value, and a
        // call before a deciding "&& 假" still runs.
        {"consts",
         u"package t.consts\nclass public Main\n  const 小数 二 = 2\n  const 长整数 大二 = 2\n"
         u"  const public 小数 半 = 2\n  var static 整数 calls\n"
         u"  method public static 逻辑型 noted()\n    calls = calls + 1\n    返回(真)\n"
         u"  method public static run\n    var 整数 甲 = 7\n    var 整数 m = 2147483647\n"
         u"    Out.dbl(甲 / 二)\n    Out.dbl(甲 / Main.半)\n    Out.num(m * 大二)\n    Out.dbl(0 * 2.5)\n"
         u"    Out.dbl(0.1 + 0.2)\n    如果(noted() && 假)\n      Out.say(\"never\")\n    Out.num(calls)\n"
         u"    如果(noted() || 真)\n      Out.num(calls)\n",
         {"3.5", "3.5", "4294967294", "0.0", "0.30000000000000004", "1", "2"}},
        // A value meets a narrower Java type than its own (an int literal
        // passed to a byte, short or char parameter, arithmetic on the
        // narrow types that Java computes in int, a long expression
        // returned as a byte, a long loop start or array index): each is
        // cast, and each prints what Java gives the cast value.
        {"narrow",
         u"package t.narrow\nclass public Main\n  const 字节 CB = 5\n"
         u"  method static 字节 seven(长整数 v)\n    返回(7 * v)\n"
         u"  method public static run\n    Show.b(5)\n    Show.b(-5)\n    Show.h(300)\n    Show.c(65)\n"
         u"    Show.b(CB + 1)\n    var 短整数 r\n    var 字节 v = 5\n    r = 位或(v, -(v))\n    Show.h(r)\n"
         u"    Show.b(seven(20))\n    Show.b(v * 30)\n    var 长整数 big = 3\n    var 整数 i\n"
         u"    循环(big, 4, i, 1)\n      Show.i(i)\n    var 整数[3] arr\n    arr[big - 1] = 7\n    Show.i(arr[2])\n"
         u"    var 整数 wide\n    v = wide = 300\n    Show.b(v)\n    Show.i(wide)\n",
         {"5", "-5", "300", "A", "6", "-1", "-116", "-106", "3", "4", "7", "44", "300"}},
        // A folded value is what the same expression gives when Java
        // computes it: byte, short and char operands in int, shifts masked
        // to the promoted width, the negated smallest int itself.
        {"folds",
         u"package t.folds\nclass public Main\n  const 字节 B1 = 100\n  const 短整数 C = -20945\n  const 字节 B = 1\n"
         u"  method public static run\n    Show.i(B1 + B1)\n    Show.i(-(-2147483648))\n    Show.i(位左移(C, 8) / 7)\n"
         u"    Show.i(位左移(B, 31))\n    Show.l(位左移(B, 33))\n    Show.z(0.1 + 0.2 == 0.3)\n"
         u"    var 字节 b1 = 100\n    Show.i(b1 + b1)\n    var 整数 m = -2147483648\n    Show.i(-(m))\n",
         {"200", "-2147483648", "-765988", "-2147483648", "2", "false", "200", "-2147483648"}},
        // A counted loop's start and end are both given to the loop
        // variable's type, so a 长整数 start and end beyond the 整数 range
        // run as many times as their 整数 values say (a guard stops a loop
        // that would not end). A step of -2147483648, and an 整数 step
        // written 0xFFFFFFFF (-1), step by their values.
        {"loopsites",
         u"package t.loopsites\nclass public Main\n  method public static run\n    var 长整数 big = 3000000001\n"
         u"    var 整数 i\n    var 整数 n = 0\n    循环(big, big + 2, i, 1)\n      n = n + 1\n      如果(n > 10)\n"
         u"        跳出循环\n    Show.i(n)\n    Show.i(i)\n    n = 0\n    循环(2147483647, 0, i, -2147483648)\n"
         u"      n = n + 1\n      如果(n > 10)\n        跳出循环\n    Show.i(n)\n    Show.i(i)\n    n = 0\n"
         u"    循环(3, 1, i, 0xFFFFFFFF)\n      n = n + 1\n    Show.i(n)\n",
         {"3", "-1294967292", "1", "-1", "3"}},
        // A lone surrogate in a text literal stays in the text (a pair stays
        // a pair).
        {"surrogate",
         u"package t.surrogate\nclass public Main\n  method public static run\n    var 文本型 s = \"x\\uD800y\"\n"
         u"    @System.out.println(@<s>.length() + \" \" + (int) @<s>.charAt(1));\n"
         u"    s = \"\\uDC00\" + \"z\"\n    @System.out.println((int) @<s>.charAt(0));\n",
         {"3 55296", "56320"}},
        // A NUL in a text literal is a unit of the text: in a local's and a
        // member's initialiser, an argument, a folded join (where a digit
        // follows it) and a constant.
        {"nul",
         u"package t.nul\nclass public Main\n  const 文本型 K = \"k\\0\"\n  var static 文本型 m = \"a\\0\"\n"
         u"  method static len(文本型 s)\n    @System.out.println(@<s>.length());\n"
         u"  method public static run\n    var 文本型 s = \"x\\0yz\"\n    len(s)\n"
         u"    len(\"x\\0yz\")\n    len(m)\n    s = \"p\\0\" + \"1\"\n    len(s)\n"
         u"    @System.out.println((int) @<s>.charAt(1) + \" \" + @<s>.charAt(2));\n    len(K + \"\")\n",
         {"4", "4", "2", "3", "0 1", "2"}},
        // A counted loop whose variable is narrower than 整数 compares it
        // with the end as an 整数 and ends where the variable cannot take
        // the next value: a 字节 from 0 to 200 goes round for 0 to 127, a
        // 短整数 from 32760 to 40000 for 32760 to 32767, a 字符 from 2 down
        // to -1 for 2, 1 and 0; one within the range ends after its end,
        // and one whose body sets its variable goes on from there.
        {"narrowloops",
         u"package t.narrowloops\nclass public Main\n  method public static run\n    var 字节 b\n    var 短整数 h\n"
         u"    var 字符 c\n    var 整数 n = 0\n    循环(0, 200, b, 1)\n      n = n + 1\n    Out.num(n)\n    Show.b(b)\n"
         u"    n = 0\n    循环(32760, 40000, h, 1)\n      n = n + 1\n    Out.num(n)\n    n = 0\n"
         u"    循环(2, -1, c, -1)\n      n = n + 1\n    Out.num(n)\n    n = 0\n    循环(-5, 100, b, 10)\n"
         u"      n = n + 1\n    Out.num(n)\n    Show.b(b)\n    n = 0\n    循环(0, 9, b, 1)\n      n = n + 1\n"
         u"      b = b + 1\n    Out.num(n)\n    Show.b(b)\n",
         {"128", "-128", "8", "3", "11", "105", "5", "10"}},
        // A counted 整数 or 长整数 loop that ends at its type's limit goes
        // round at the limit and ends (a guard stops one that would not),
        // as a narrow one ends at the first value its variable cannot hold;
        // a body that sets the variable moves the loop, 到循环尾 and
        // 跳出循环 work as they do, and after the loop the variable holds
        // the value the count went on to.
        {"limitloops",
         u"package t.limitloops\nclass public Main\n  method public static run\n    var 整数 i\n    var 长整数 L\n"
         u"    var 整数 n = 0\n    循环(2147483645, 2147483647, i, 1)\n      n = n + 1\n      如果(n > 10)\n"
         u"        跳出循环\n    Show.i(n)\n    Show.i(i)\n    n = 0\n"
         u"    循环(-2147483646, -2147483648, i, -1)\n      n = n + 1\n      如果(n > 10)\n        跳出循环\n"
         u"    Show.i(n)\n    n = 0\n    循环(0, 2147483647, i, 1000000000)\n      n = n + 1\n"
         u"      如果(n > 10)\n        跳出循环\n    Show.i(n)\n    Show.i(i)\n    n = 0\n"
         u"    循环(9223372036854775806, 9223372036854775807, L, 1)\n      n = n + 1\n      如果(n > 10)\n"
         u"        跳出循环\n    Show.i(n)\n    Show.l(L)\n    n = 0\n"
         u"    循环(-9223372036854775807, 0x8000000000000000, L, -1)\n      n = n + 1\n      如果(n > 10)\n"
         u"        跳出循环\n    Show.i(n)\n    n = 0\n"
         u"    循环(9223372036000000000, 9223372036854775807, L, 2000000000)\n      n = n + 1\n"
         u"      如果(n > 10)\n        跳出循环\n    Show.i(n)\n    n = 0\n"
         u"    循环(0, 10, i, 1)\n      n = n + 1\n      i = i + 4\n    Show.i(n)\n    Show.i(i)\n    n = 0\n"
         u"    循环(0, 10, L, 1)\n      n = n + 1\n      L = L + 4\n    Show.i(n)\n    Show.l(L)\n    n = 0\n"
         u"    循环(10, 0, L, -3)\n      n = n + 1\n    Show.i(n)\n    Show.l(L)\n    n = 0\n"
         u"    循环(2147483640, 2147483647, i, 1)\n      如果(i < 2147483645)\n        到循环尾\n      n = n + 1\n"
         u"      如果(i == 2147483646)\n        跳出循环\n    Show.i(n)\n    Show.i(i)\n",
         {"3", "-2147483648", "3", "3", "-1294967296", "2", "-9223372036854775808", "2", "1", "3", "15", "3", "15",
          "4", "-2", "2", "2147483646"}},
        // 小数 folds that overflow are Java's infinities; 整数 members,
        // constants and locals take hex literals of 32 bits as their bit
        // pattern.
        {"edgefolds",
         u"package t.edgefolds\nclass public Main\n  const 整数 MIN = 0x80000000\n  var static 整数 all = 0xFFFFFFFF\n"
         u"  method public static run\n    Show.d(1e308 * 10.0)\n    Show.d(0.0 - 1e308 * 10.0)\n"
         u"    Show.z(1e308 * 10.0 > 1e308)\n    Show.i(MIN)\n    Show.i(all)\n    var 整数 l = 0x80000000\n"
         u"    Show.i(l)\n    Show.i(MIN - 1)\n",
         {"Infinity", "-Infinity", "true", "-2147483648", "-1", "-2147483648", "2147483647"}},
        // A hex literal of up to 32 bits has its one value wherever it
        // stands: a 长整数 or 小数 declaration reads it as the statement
        // does, and a constant declared with it folds equal to it; one of
        // more bits keeps its 64-bit value.
        {"hexone",
         u"package t.hexone\nclass public Main\n  const 长整数 L32 = 0x80000000\n  const 小数 D32 = 0xFFFFFFFF\n"
         u"  const 长整数 WIDE = 0x100000000\n  const 长整数 B31 = 2147483648\n  const 长整数 L1 = 1\n"
         u"  method public static run\n    var 长整数 l = 0xFFFFFFFF\n"
         u"    Show.l(l)\n    l = 0xFFFFFFFF\n    Show.l(l)\n    var 小数 d = 0xFFFFFFFF\n    Show.d(d)\n"
         u"    d = 0xFFFFFFFF\n    Show.d(d)\n    Show.l(L32)\n    Show.l(0x80000000)\n"
         u"    Show.z(L32 == 0x80000000)\n    Show.z(D32 == 0xFFFFFFFF)\n    Show.z(D32 == -1)\n"
         u"    Show.l(WIDE)\n    Show.z(WIDE == 0x100000000)\n    Show.l(L32 * 2)\n"
         // a folded 长整数 bit command of 32 bits is that 长整数, not the 整数 its hex digits would say
         u"    Show.l(位异或(B31, 0))\n    Show.l(位左移(L1, 31))\n    Show.l(位或(L1, 0xFFFFFFFF00000000))\n",
         {"-1", "-1", "-1.0", "-1.0", "-2147483648", "-2147483648", "true", "true", "true", "4294967296", "true",
          "-4294967296", "2147483648", "2147483648", "-4294967295"}},
        // A sign before a hex literal, written or folded from a negation,
        // negates the hex's value as Java does: in 32 bits for up to 32
        // bits of digits, in 64 for more.
        {"signedhex",
         u"package t.signedhex\nclass public Main\n  const 整数 N = -0x10\n"
         u"  method public static run\n    Show.i(-(0x10))\n    Show.i(-0x10)\n    Show.i(N)\n"
         u"    var 整数 y = -0x80000000\n    Show.i(y)\n    y = -0x7FFFFFFF\n    Show.i(y)\n"
         u"    Show.i(-(0xFFFFFFFF))\n    Show.l(-(0x100000000))\n    Show.i(3 * -(0x10))\n"
         u"    var 整数 z = 2\n    Show.i(z * -(0x10))\n    Show.z(-0x10 == -16)\n",
         {"-16", "-16", "-16", "-2147483648", "-2147483647", "1", "-4294967296", "-48", "-32", "true"}},
        // "取类输出名" joined with texts still names its class: the names
        // Java itself gives the classes (the generated output names).
        {"classname",
         u"package t.cname\nclass public Named\nclass public Main\n  method public static run\n"
         u"    var 文本型 s\n    s = \"类: \" + 取类输出名(Named)\n    Out.say(s)\n"
         u"    Out.say(\"<\" + 取类输出名(Main) + \">\" + \"!\")\n    Out.say(取类输出名(Named))\n"
         u"    @System.out.println(\"类: \" + @c<Named>.class.getName());\n"
         u"    @System.out.println(\"<\" + @c<Main>.class.getName() + \">!\");\n",
         {"类: rg_At.cname.rg_ANamed", "<rg_At.cname.rg_AMain>!", "rg_At.cname.rg_ANamed", "类: rg_At.cname.rg_ANamed",
          "<rg_At.cname.rg_AMain>!"}},
    };
    return programs;
}

// Generates, compiles and runs every program once for the whole binary.
class JavaRun {
public:
    static JavaRun& Get() {
        static JavaRun run;
        return run;
    }
    std::map<std::string, std::vector<std::string>> outputs;
    std::map<std::string, std::vector<std::string>> reports;
    std::string compile_log;
    std::string run_log;
    bool compiled = false;

private:
    JavaRun() {
        // a folder of this process's own: the normal and the sanitizer tree may run at once
        const fs::path folder = fs::path(testing::TempDir()) / ("tessor-javagen-run-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<std::string> sources;
        std::string driver = "public class RunAll {\n    public static void main (String[] args) {\n";
        std::vector<const RunProgram*> all;
        for (const RunProgram& p : Programs()) all.push_back(&p);
        for (const RunProgram& p : LiteralPrograms()) all.push_back(&p);
        for (const RunProgram* each : all) {
            const RunProgram& p = *each;
            GeneratedProgram program;
            program.Add(kOutDocument);
            program.Add(kShowDocument);
            program.Add(p.outline);
            program.Generate();
            // constant folding may warn; errors would stop a build
            for (const std::string& report : program.program.Reports())
                if (report.rfind("W ", 0) != 0) reports[p.name].push_back(report);
            for (const auto& [name, text] : program.files) {
                CPrgElement* cls = program.program.Find(name);
                CMemBuffer package;
                gGetJavaClassName(nullptr, cls->GetDocument()->GetPackageElement(), package);
                fs::path dir = folder / "src" / gUtf16ToUtf8(package.GetText());
                fs::create_directories(dir);
                fs::path file = dir / (gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java");
                if (fs::exists(file)) continue;  // the shared printing class
                std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
                sources.push_back(file.string());
            }
            // the entry by its generated names
            CPrgElement* main_class = program.program.Find(u"Main");
            CPrgElement* run_method = program.program.Find(u"Main/run");
            if (!main_class || !run_method) {
                ADD_FAILURE() << "no entry in " << p.name;
                continue;
            }
            CMemBuffer entry;
            gGetJavaClassName(nullptr, main_class, entry);
            driver += std::string("        System.out.println (\"==") + p.name + "\");\n        try { " +
                      gUtf16ToUtf8(entry.GetText()) + "." +
                      gUtf16ToUtf8(run_method->GetCompilingData()->output_name.GetText()) +
                      " (); } catch (Throwable e) { System.out.println (\"EXCEPTION \" + e); }\n";
        }
        driver += "    }\n}\n";
        std::ofstream(folder / "RunAll.java", std::ios::binary) << driver;
        sources.push_back((folder / "RunAll.java").string());
        // one javac for everything
        int32_t exit_code = -1;
        compile_log = gCompileJava(sources, (folder / "classes").string(), &exit_code);
        compiled = exit_code == 0;
        if (!compiled) return;
        run_log = gRunJavaMain((folder / "classes").string(), u"RunAll", &exit_code);
        std::string current;
        gForEachTextLine(run_log, [&](const std::string& one) {
            if (one.rfind("==", 0) == 0)
                current = one.substr(2);
            else
                outputs[current].push_back(one);
        });
        fs::remove_all(folder);  // kept only where javac refused, to look at
    }
};

// One case for all programs: CTest runs each case in a process of its own,
// and javac is to run once. The table of literals is among them: each
// literal form of each type at each place, taken by javac and printed by
// the JVM as the value the type gives.
TEST(JavaRunTest, ProgramsPrintWhatTheyCompute) {
    JavaRun& run = JavaRun::Get();
    ASSERT_TRUE(run.compiled) << run.compile_log;
    for (const RunProgram& program : Programs()) {
        SCOPED_TRACE(program.name);
        EXPECT_EQ(run.reports[program.name], std::vector<std::string>{});
        EXPECT_EQ(run.outputs[program.name], program.output) << run.run_log;
    }
    for (size_t i = 0; i < LiteralPrograms().size(); ++i) {
        const RunProgram& program = LiteralPrograms()[i];
        SCOPED_TRACE(gUtf16ToUtf8(std::u16string(kLiteralCases[i].type) + u" " + kLiteralCases[i].literal));
        EXPECT_EQ(run.reports[program.name], std::vector<std::string>{});
        EXPECT_EQ(run.outputs[program.name], program.output);
    }
}

}  // namespace
