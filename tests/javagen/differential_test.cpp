// The compiler against the JVM: random methods over every basic type, each
// written twice, once over constants (so that the pre-processor folds the
// expressions) and once over variables of the same types (so that Java
// computes them), run through the real pre-processor and Java generator,
// compiled by one javac call per batch and run by one JVM per batch. A
// method's lines walk the statement grammar from the keyword table: every
// statement row with each of its operands, assignments to every kind of
// place (arrays initialised or not, of members, of objects, passed back),
// calls of several parameters (arrays and objects among them), property
// setters, over every expression form; each value stored is noted in a
// trace, and each counted loop's rounds are counted and checked against its
// start, end and step. A method is built as a debug or a release build, and
// is static or an instance method of a class that redefines the methods of
// its base class and calls them through 本对象, 父对象 and a base-class
// reference.
// After every batch:
// - every method the checks accept compiles (a program the checks refuse
//   is refused with a message, never by javac);
// - the folded method returns and notes what the run-time method does (a
//   method of a text literal: the text the literal's escapes say);
// - every counted loop goes round as often as its values say.
// Each batch also makes 30 methods of classes derived from the base class
// library's window and control classes (see RandomLibraryCase): output names
// of the Java methods such a class inherits, with parameters that meet them,
// are refused; near misses are taken, compiled with the library's Java and
// run.
// At the end, every operand of every row of the table and every form of
// kRequiredFeatures was taken by a compared method. The first batch starts
// with hand-written methods of known faults. Each run makes 3 batches of
// 150 methods (1 under the
// sanitizers); TESSOR_COMPILER_DIFF_BATCHES=n makes n,
// TESSOR_COMPILER_DIFF_SECONDS=s runs for s seconds,
// TESSOR_COMPILER_DIFF_SEED=s starts at seed s. A failure names its
// method's seed and prints both programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "android/precompile/javamethods.h"
#include "foundation/stream.h"
#include "javagen_support.h"
#include "progdoc/literals.h"
#include "progdoc/vocabulary.h"
#include "tests/common/envnumber.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kDefaultBatches = 1;
#else
constexpr int64_t kDefaultBatches = 3;
#endif
constexpr int kMethodsPerBatch = 150;
// methods of classes derived from the library's window and control classes
constexpr int kLibraryCasesPerBatch = 30;

const char16_t* const kTypeNames[] = {u"字节", u"短整数", u"字符", u"整数", u"长整数", u"小数", u"逻辑型", u"文本型"};

// Literals of every form the language takes, by the type they are given to
// (some on purpose beyond the type's range or of another kind).
const std::vector<std::u16string> kLiterals[] = {
    /* 字节 */ {u"5", u"-5", u"0", u"127", u"-128", u"100", u"0x7F", u"'a'", u"300", u"-1", u"0x10", u"0xFFFFFFFF",
                u"-0x10"},
    /* 短整数 */ {u"300", u"-300", u"32767", u"-32768", u"0x7FFF", u"'a'", u"-20945", u"70000", u"1", u"-1",
                u"0xFFFFFFFF"},
    /* 字符 */ {u"'a'", u"'汉'", u"65", u"0x42", u"'\\''", u"'\\\\'", u"'\\n'", u"'\\t'", u"65535", u"0", u"'0'"},
    /* 整数 */ {u"100000", u"-7", u"0xFF", u"0x7FFFFFFF", u"2147483647", u"-2147483648", u"0xFFFFFFFF",
                u"0x80000000", u"'a'", u"0", u"1", u"3", u"-1", u"31", u"65536",
                // a sign before hex digits negates their 32-bit value, wrapping
                u"-0x10", u"-0x80000000", u"-0xFFFFFFFF", u"-0x7FFFFFFF"},
    /* 长整数 */ {u"3000000000", u"-3000000000", u"5", u"-5", u"0x100000000", u"9223372036854775807",
                u"-9223372036854775808", u"0xFFFFFFFFFFFFFFFF", u"'a'", u"1", u"-1", u"63", u"2147483648",
                // hex digits of 32 bits: the 整数 they are, at a 长整数 site too
                u"0xFFFFFFFF", u"0x80000000", u"0x7FFFFFFF", u"0x0FFFFFFFF",
                // signed: the negated 整数, or the negated 长整数 of more digits
                u"-0xFFFFFFFF", u"-0x100000000", u"-0xFFFFFFFFFFFFFFFF"},
    /* 小数 */ {u"2", u"-2.5", u"0x10", u"'@'", u"1e3", u"2.5E1", u"0.1", u"1e-300", u"1.7976931348623157E308",
              u"4.9E-324", u"1e400", u"-0.5", u"3.0", u"1e-400", u"2e-324", u"3e-324", u"0e-400", u"0xFFFFFFFF",
              u"0x80000000", u"-0x1E", u"-0x80000000"},
    /* 逻辑型 */ {u"真", u"假"},
    /* 文本型 */ {u"\"ab\"", u"\"引号\\\"\"", u"\"a\\\\b\"", u"\"\\x41\"", u"\"\"", u"\"x\\uD800y\"", u"\"汉字\"",
                u"\"\\n\"",
                // every escape the language reads, and how far each goes:
                // \x takes up to three digits, an octal escape up to three
                u"\"\\t\\r\"", u"\"\\b\\f\"", u"\"\\101\\60\"", u"\"\\x41BC\"", u"\"\\1234\"", u"\"\\u00e9\\u0041\"",
                u"\"\\q\"", u"\"\\'\"", u"\"a\\0b\"", u"\"\\x7F\\u007f\""},
};

// A method: typed leaves (a constant each in the folded form, a variable in
// the run-time one), the lines of its body and the members it needs, with
// kLeafMark + i standing for leaf i; it returns a value of type `result`.
// Every value a line stores, and every counted loop, is noted in a trace
// that the run prints after the returned value.
constexpr char16_t kLeafMark = 0xE000;

struct Leaf {
    int type;
    std::u16string literal;
    // of the method: a local constant (folded form) or a local (run-time
    // form); else a constant or a static member of M
    bool local = false;
    // a number the run-time form writes in place, cast to its type (the
    // statement's reading of the literal against the declaration's)
    bool in_place = false;
};

struct DiffMethod {
    uint64_t seed = 0;
    std::vector<Leaf> leaves;
    std::u16string members;  // of class M, after the leaves
    std::u16string attrs;    // attributes of M's holder h (a leaf in the folded form by its constant's name)
    std::u16string locals;   // the method's own declarations (and the lines that set them up)
    std::u16string body;
    int result = 3;
    bool release = false;   // built as a release build: 为调试版 is 假, 调试检查 left out
    bool instance = false;  // the body is M's instance method g, which f calls on a new M
    std::u16string named_class;  // when not empty: the output name of class N (of M's package)
    std::set<std::string> features;  // the forms it takes beyond the statement rows (Figures::features)
    std::string expected;  // when not empty: what both forms return and note, as the run prints it
};

bool IsNumber(int t) { return t <= 5; }
bool IsInteger(int t) { return t <= 4; }
int Promoted(int t) { return t < 3 ? 3 : t; }
std::u16string Digit(int t) { return std::u16string(1, char16_t(u'0' + t)); }
std::u16string Number(int64_t n) { return gUtf8ToUtf16(std::to_string(n)); }

// The commands that give a value of their operands' type: the expression
// maker writes them.
bool IsValueCommand(int32_t id) { return id >= 40 && id <= 45; }

// The keyword rows of statements (no operator, no value): the statement
// kinds the maker walks. "=" and a call are statements too.
std::vector<const BUILTIN_KEYWORD*> StatementRows() {
    std::vector<const BUILTIN_KEYWORD*> rows;
    for (int32_t id = kBuiltinLastOperator + 1; id < kBuiltinKeywordCount; ++id) {
        const BUILTIN_KEYWORD* k = gGetBuiltinKeyword(id);
        if (k && !k->result_type[0] && !IsValueCommand(id)) rows.push_back(k);
    }
    return rows;
}

// Rows a static method of a class without events cannot take: each is
// tested where it can (the event reception with the events of a class).
bool IsOutsideTheWalk(int32_t id) { return id == kBuiltinReceiveEvents; }
// Rows whose every use the checks refuse: taken, never compared.
bool AlwaysRefuses(int32_t id) { return id == kBuiltinCompileError; }

class ProgramMaker {
public:
    ProgramMaker(std::mt19937_64& random, DiffMethod& method) : random_(random), m_(method) {}

    void Make() {
        m_.result = Pick(8);
        m_.release = Pick(3) == 0;
        m_.instance = Pick(2) == 0;
        if (m_.release) Feature("release build");
        if (m_.instance) {
            Feature("instance method");
            // hb, an H0, refers to this M: its calls go to M's methods
            m_.locals += Indent(4) + u"hb = 本对象\n";
            for (int i = 1 + Pick(3); i > 0; --i) Redefine();
        }
        const int lines = 2 + Pick(4);
        std::u16string body;
        for (int i = 0; i < lines; ++i) body += Statement(2, 4, Loop::kNone);
        int type = m_.result;
        body += Indent(4) + u"返回(" + Value(m_.result, 2, type) + u")\n";
        m_.body = body;
        // a property of the holder set from a leaf, now and then
        if (Pick(3) == 0) {
            const int t = Pick(8);
            int type = t;
            member_context_ = true;
            const std::u16string leaf = MakeLeafOfType(t, type);
            member_context_ = false;
            // mostly of the leaf's kind: a number, a logic value or a text
            // (a number to one of a wider type: a narrower one loses
            // precision, which the checks refuse)
            int to = Pick(32) == 0 ? Pick(8) : IsNumber(t) ? t + Pick(6 - t) : t;
            if (to == 2 && t != 2) to = 3;
            if (m_.leaves.back().literal.rfind(u"0x", 0) == 0) Feature("hex literal as a property value");
            m_.attrs += (Pick(2) ? u"    attr p" : u"    attr s") + Digit(to) + u" = " + leaf + u"\n";
        }
    }

    // An expression of the kind: 0 number, 1 logic, 2 text; answers the
    // language type it has.
    std::u16string Make(int kind, int depth, int& type) {
        if (depth <= 0 || Pick(3) == 0) return MakeLeaf(kind, type);
        if (kind == 2) {
            int a, b;
            switch (Pick(5)) {
                case 0:
                    type = 7;
                    return u"取类输出名(H0)";
                case 1:
                    return Read(7, depth, type);
                case 2:
                    // a text joined with a value of another type, now and then
                    if (Pick(16) == 0) {
                        std::u16string x = Make(2, depth - 1, a), y = Make(Pick(7) ? 0 : 1, depth - 1, b);
                        Feature("text joined with " + gUtf16ToUtf8(kTypeNames[b]));
                        type = 7;
                        return Pick(2) ? x + u" + " + y : y + u" + " + x;
                    }
                    [[fallthrough]];
                default: {
                    std::u16string x = Make(2, depth - 1, a), y = Make(2, depth - 1, b);
                    type = 7;
                    // a chain of three now and then
                    if (Pick(3) == 0) return x + u" + " + y + u" + " + Make(2, depth - 1, b);
                    return x + u" + " + y;
                }
            }
        }
        if (kind == 1) {
            int a, b;
            type = 6;
            switch (Pick(9)) {
                case 0: {
                    std::u16string x = Make(0, depth - 1, a), y = Make(0, depth - 1, b);
                    const char16_t* ops[] = {u" < ", u" <= ", u" > ", u" >= ", u" == ", u" != "};
                    return u"(" + x + ops[Pick(6)] + y + u")";
                }
                case 1:
                case 2: {
                    std::u16string x = Make(1, depth - 1, a), y = Make(1, depth - 1, b);
                    const std::u16string op = Pick(2) ? u" && " : u" || ";
                    if (Pick(3) == 0) return u"(" + x + op + y + op + Make(1, depth - 1, b) + u")";
                    return u"(" + x + op + y + u")";
                }
                case 3:
                    return u"取反(" + Make(1, depth - 1, a) + u")";
                case 4:
                    return u"为调试版()";
                case 5:
                    if (Pick(3) == 0) {
                        // texts compared with each other or with 空对象
                        std::u16string x = Make(2, depth - 1, a);
                        if (Pick(16)) {
                            Feature("text compared with 空对象");
                            return Pick(2) ? u"(" + x + u" != 空对象)" : u"(空对象 == " + x + u")";
                        }
                        Feature("text compared with a text");
                        const char16_t* ops[] = {u" == ", u" != ", u" < ", u" >= "};
                        return u"(" + x + ops[Pick(4)] + Make(2, depth - 1, b) + u")";
                    }
                    if (m_.instance && !member_context_ && Pick(3) == 0) {
                        Feature("本对象");
                        return Pick(2) ? u"(本对象 属于 H0)" : u"(hb == 本对象)";
                    }
                    return Pick(2) ? u"(h 属于 H0)" : Pick(2) ? u"(h.n != 空对象)" : u"(h == 空对象)";
                case 6:
                    return Read(6, depth, type);
                default:
                    return MakeLeaf(1, type);
            }
        }
        int a = 3, b = 3;
        switch (Pick(10)) {
            case 6: {
                // a cast, written as a call that the tree turns into one
                std::u16string x = Make(0, depth - 1, a);
                type = Pick(6);
                return u"cast" + Digit(type) + u"(" + x + u")";
            }
            case 0:
            case 1:
            case 3: {
                std::u16string x = Make(0, depth - 1, a), y = Make(0, depth - 1, b);
                const char16_t* ops[] = {u" + ", u" - ", u" * ", u" / ", u" % "};
                const std::u16string op = ops[Pick(5)];
                type = Promoted(std::max(a, b));
                if (Pick(3) == 0) {
                    // a chain longer than two, of one operator or two
                    int c = 3;
                    std::u16string z = Make(0, depth - 1, c);
                    type = Promoted(std::max(type, c));
                    return u"(" + x + op + y + (Pick(2) ? op : std::u16string(ops[Pick(5)])) + z + u")";
                }
                return u"(" + x + op + y + u")";
            }
            case 2: {
                std::u16string x = Make(0, depth - 1, a);
                type = Promoted(a);
                return u"-(" + x + u")";
            }
            case 4: {
                std::u16string x = MakeInteger(depth - 1, a), y = MakeInteger(depth - 1, b);
                const char16_t* commands[] = {u"位与", u"位或", u"位异或", u"位左移", u"位右移"};
                const int c = Pick(5);
                type = Promoted(c >= 3 ? a : std::max(a, b));
                return std::u16string(commands[c]) + u"(" + x + u", " + y + u")";
            }
            case 7:
                return Read(Pick(6), depth, type);
            case 8: {
                // a value passed on as an argument of a narrower or wider type
                const int t = Pick(6);
                std::u16string x = Value(t, depth - 1, a);
                type = t;
                if (Pick(2)) return ObjectCall(t, x);
                return u"Id.p" + Digit(t) + u"(" + x + u")";
            }
            default: {
                std::u16string x = MakeInteger(depth - 1, a);
                type = Promoted(a);
                return u"位取反(" + x + u")";
            }
        }
    }

private:
    enum class Loop { kNone, kWhile, kCounted };

    int Pick(int n) { return int(random_() % uint64_t(n)); }
    static std::u16string Indent(int n) { return std::u16string(size_t(n), u' '); }

    // A value for a place of type t (a number of any type where t is one).
    std::u16string Value(int t, int depth, int& type) {
        // now and then passed through a method of an object
        if (depth > 0 && Pick(16) == 0) {
            std::u16string x = Value(t, depth - 1, type);
            type = t;
            return ObjectCall(t, x);
        }
        // mostly an integer value for an integer type (a 小数 is refused there)
        std::u16string e = IsInteger(t) && Pick(32) ? MakeInteger(depth, type)
                                                    : Make(t == 7 ? 2 : t == 6 ? 1 : 0, depth, type);
        // mostly cast where it is narrower than its value (a constant that
        // does not fit is refused)
        if (IsNumber(t) && IsNumber(type) && type != t && (type > t || t == 2) && Pick(4)) {
            Feature("value cast to a narrower place");
            type = t;
            return u"cast" + Digit(t) + u"(" + e + u")";
        }
        return e;
    }

    std::u16string MakeInteger(int depth, int& type) {
        for (int tries = 0; tries < 8; ++tries) {
            std::u16string e = Make(0, depth, type);
            if (IsInteger(type)) return e;
        }
        return MakeLeafOfType(Pick(5), type);
    }

    std::u16string MakeLeaf(int kind, int& type) {
        const int t = kind == 2 ? 7 : kind == 1 ? 6 : Pick(6);
        return MakeLeafOfType(t, type);
    }

    // A leaf of type t with the literal. A leaf of a redefined method or of
    // the holder's attributes is one of the class's.
    std::u16string Leaf(int t, const std::u16string& literal) {
        m_.leaves.push_back({t, literal, !member_context_ && Pick(2) == 0});
        if (m_.leaves.back().local) Feature("local constant");
        if (literal.rfind(u"0x", 0) == 0) Feature("hex literal at a " + gUtf16ToUtf8(kTypeNames[t]) + " declaration");
        if (literal.rfind(u"-0x", 0) == 0) Feature("signed hex literal at a " + gUtf16ToUtf8(kTypeNames[t]) + " declaration");
        if (IsNumber(t) && Pick(6) == 0 && literal != u"-9223372036854775808") {
            m_.leaves.back().in_place = true;
            Feature("literal in place of a declared one");
        }
        return std::u16string(1, char16_t(kLeafMark + m_.leaves.size() - 1));
    }

    std::u16string MakeLeafOfType(int t, int& type) {
        type = t;
        // mostly a literal of the type's own list that fits it, now and then
        // any of the list or one of another type's
        int from = t;
        if (IsNumber(t) && Pick(256) == 0) from = Pick(6);
        const std::vector<std::u16string>& list = kLiterals[from];
        std::u16string literal = list[size_t(Pick(int(list.size())))];
        for (int tries = 0; tries < 8 && Pick(64); ++tries) {
            bool loss = false;
            if (gLiteralFitsBasicType(t, literal.c_str(), &loss) && !loss && gIsDoubleInRange(literal.c_str())) break;
            literal = list[size_t(Pick(int(list.size())))];
        }
        return Leaf(t, literal);
    }

    // An index of an array of two members: mostly 0 or 1 computed from an
    // integer expression, now and then the expression itself.
    std::u16string Index(int depth) {
        int type = 3;
        std::u16string e = MakeInteger(depth - 1, type);
        return Pick(20) ? u"位与(" + e + u", 1)" : e;
    }

    // A place that holds a value of type t: a local, a static member, a
    // field of the holder or of one at the end of a chain, a property, an
    // element of an array of one or two dimensions (a local, a static
    // member, a field, initialised or not, one a method passed back), a
    // field of an element of an array of objects, of an object a method
    // passed back, of this object. A redefined method's lines have no
    // locals.
    std::u16string Place(int t, int depth, bool read = false) {
        const std::u16string T = Digit(t), type = kTypeNames[t];
        if (Pick(24) == 0) {
            // a field of an object of class N, which has an output name
            if (m_.named_class.empty()) m_.named_class = OutputName("class");
            if (!m_.named_class.empty()) {
                DeclareMember(u"mn", u"  var static N mn\n");
                return u"mn.f" + T;
            }
        }
        for (;;) {
            switch (read ? 1 + Pick(13) : Pick(14)) {
                case 0: {
                    if (member_context_) continue;
                    const std::u16string name = u"x" + Number(int64_t(locals_++));
                    m_.locals += Indent(4) + u"var " + type + u" " + name + u"\n";
                    if (Pick(8) == 0) {
                        const std::u16string output = OutputName("local");
                        if (!output.empty()) m_.locals += Indent(6) + u"attr @输出名 = " + output + u"\n";
                    }
                    return name;
                }
                case 1:
                    return u"m" + T;
                case 2:
                    return u"h.f" + T;
                case 3:
                    return Pick(2) ? u"h.n.n.f" + T : u"h.n.f" + T;
                case 4:
                    return u"h.p" + T;
                case 5:
                    if (member_context_) continue;
                    Declare(u"a" + T, u"var " + type + u"[2] a" + T);
                    return u"a" + T + u"[" + Index(depth) + u"]";
                case 6:
                    if (member_context_) continue;
                    Declare(u"g" + T, u"var " + type + u"[2][2] g" + T);
                    return u"g" + T + u"[" + Index(depth) + u"][" + Index(depth) + u"]";
                case 7:
                    Feature("static member array");
                    return u"ma" + T + u"[" + Index(depth) + u"]";
                case 8:
                    Feature("array field");
                    return (Pick(2) ? u"h.fa" : u"h.n.fa") + T + u"[" + Index(depth) + u"]";
                case 9: {
                    // an array its initialiser makes: a local of one or two
                    // dimensions, or a static member
                    if (member_context_ || Pick(3) == 0) {
                        Feature("array initialiser of a member");
                        DeclareMember(u"mi" + T, u"  var static " + type + u"[] mi" + T + u" = {" + InitLiteral(t) +
                                                    u", " + InitLiteral(t) + u"}\n");
                        return u"mi" + T + u"[" + Index(depth) + u"]";
                    }
                    if (Pick(2)) {
                        Feature("array initialiser");
                        Declare(u"ia" + T,
                                u"var " + type + u"[] ia" + T + u" = {" + InitLiteral(t) + u", " + InitLiteral(t) + u"}");
                        return u"ia" + T + u"[" + Index(depth) + u"]";
                    }
                    Feature("array initialiser of two dimensions");
                    Declare(u"ja" + T, u"var " + type + u"[][] ja" + T + u" = {{" + InitLiteral(t) + u", " +
                                           InitLiteral(t) + u"}, {" + InitLiteral(t) + u", " + InitLiteral(t) + u"}}");
                    return u"ja" + T + u"[" + Index(depth) + u"][" + Index(depth) + u"]";
                }
                case 10:
                    if (member_context_) continue;
                    Feature("array of objects");
                    Declare(u"oa", u"var H0[2] oa\n    oa[0] = h\n    oa[1] = hb");
                    return u"oa[" + Index(depth) + u"].f" + T;
                case 11:
                    if (member_context_) continue;
                    // an array a method takes and passes back
                    Feature("array returned");
                    Declare(u"ra" + T, u"var " + type + u"[] ra" + T + u"\n    ra" + T + u" = ar" + T +
                                           (Pick(2) ? u"(ma" : u"(h.fa") + T + u")");
                    return u"ra" + T + u"[" + Index(depth) + u"]";
                case 12:
                    Feature("object returned");
                    return Pick(2) ? u"ob(h).f" + T : u"ob(hb).n.f" + T;
                default:
                    if (!m_.instance && !member_context_) continue;
                    if (Pick(2)) {
                        Feature("本对象");
                        return Pick(3) ? u"本对象.f" + T : u"本对象.n.f" + T;
                    }
                    Feature("inherited field");
                    return u"f" + T;
            }
        }
    }

    // A literal of an array initialiser of type t: mostly one that fits,
    // now and then any of its list or of another number type's.
    std::u16string InitLiteral(int t) {
        const std::vector<std::u16string>& list = kLiterals[IsNumber(t) && Pick(64) == 0 ? Pick(6) : t];
        std::u16string literal = list[size_t(Pick(int(list.size())))];
        for (int tries = 0; tries < 8 && Pick(64); ++tries) {
            bool loss = false;
            if (gLiteralFitsBasicType(t, literal.c_str(), &loss) && !loss && gIsDoubleInRange(literal.c_str())) break;
            literal = list[size_t(Pick(int(list.size())))];
        }
        if (literal.rfind(u"0x", 0) == 0) Feature("hex literal in an array initialiser");
        return literal;
    }

    std::u16string Read(int t, int depth, int& type) {
        type = t;
        return Place(t, depth, true);
    }

    // A local of the method, declared once (with the lines that set it up).
    void Declare(const std::u16string& name, const std::u16string& lines) {
        if (declared_.insert(name).second) m_.locals += Indent(4) + lines + u"\n";
    }
    void DeclareMember(const std::u16string& name, const std::u16string& lines) {
        if (declared_.insert(name).second) m_.members += lines;
    }

    void Feature(const std::string& name) { m_.features.insert(name); }

    // An output name for a declaration of the kind: mostly one Java takes
    // there (also where it is a name of java.lang or of Android's views),
    // now and then one that would hide a name the generated Java refers to
    // (the checks refuse it); each at most once a method.
    std::u16string OutputName(const char* kind) {
        static const std::vector<std::u16string> kTaken[] = {
            {u"Object", u"Integer", u"Math", u"System", u"Exception", u"Thread", u"Number", u"Runnable", u"Button",
             u"Helper", u"Strings", u"Views"},
            {u"run", u"get", u"value", u"hashCode", u"toString", u"equals", u"clone", u"finalize", u"main", u"length",
             u"compute"},
            {u"String", u"Math", u"System", u"Object", u"Integer", u"out", u"length", u"args", u"Override", u"Button",
             u"trace"}};
        static const std::vector<std::u16string> kHiding[] = {
            {u"String", u"Override", u"AssertionError", u"Activity", u"View", u"ViewGroup"},
            {u"dispatch", u"findViewById", u"setContentView", u"onCreate", u"getClass", u"wait", u"notify"},
            {u"objSource", u"objListener", u"savedInstanceState"}};
        const int k = kind == std::string("class") ? 0 : kind == std::string("method") ? 1 : 2;
        const bool hiding = Pick(12) == 0;
        const std::vector<std::u16string>& list = hiding ? kHiding[k] : kTaken[k];
        const std::u16string name = list[size_t(Pick(int(list.size())))];
        if (!named_.insert(name).second) return u"";
        Feature(hiding ? std::string("output name that hides a Java name") : std::string("output name of a ") + kind);
        return name;
    }

    // A call of a method of an object that passes on its value of type t:
    // the holder's, virtual (v) or not (u), through 父对象 and 本对象 and
    // through hb, an H0 that refers to this M, in an instance method. A
    // redefined method calls none of M's (none would end).
    std::u16string ObjectCall(int t, const std::u16string& x) {
        const std::u16string T = Digit(t), call = u"(" + x + u")";
        const bool own = m_.instance && !member_context_;
        switch (Pick(member_context_ ? 4 : own ? 7 : 2)) {
            case 0:
                Feature("call of a virtual method");
                return u"h.v" + T + call;
            case 1:
                Feature("call of a method of an object");
                return u"h.u" + T + call;
            case 2:
            case 3:
                Feature("父对象");
                return (Pick(2) ? u"父对象.v" : u"父对象.u") + T + call;
            case 4:
                Feature("本对象");
                return (Pick(2) ? u"本对象.v" : u"本对象.u") + T + call;
            case 5:
                Feature("virtual call through a base class reference");
                return (Pick(2) ? u"hb.v" : u"hb.u") + T + call;
            default:
                Feature("call of an own method");
                return (Pick(2) ? u"v" : u"u") + T + call;
        }
    }

    // M redefines one of H0's methods: a virtual one (v) or another (u);
    // its lines set places of the class and its objects.
    void Redefine() {
        const int t = Pick(8);
        const bool is_virtual = Pick(3) != 0;
        const std::u16string name = (is_virtual ? u"v" : u"u") + Digit(t);
        if (!declared_.insert(name).second) return;
        Feature(is_virtual ? "override of a virtual method" : "redefinition of a method");
        member_context_ = true;
        std::u16string body = Note(4, t, u"a");
        if (Pick(2)) body += Assignment(2, 4);
        int type = t;
        std::u16string value = Value(t, 2, type);
        if (Pick(2)) {
            Feature("父对象");
            value = u"父对象." + name + u"(" + value + u")";
        } else if (Pick(2)) {
            value = u"a";
        }
        member_context_ = false;
        m_.members += u"  method public " + std::u16string(kTypeNames[t]) + u" " + name + u"(" + kTypeNames[t] +
                      u" a)\n" + body + u"    返回(" + value + u")\n";
    }

    // The trace of a place's value, as its type prints it.
    static std::u16string Note(int indent, int t, const std::u16string& place) {
        return Indent(indent) + u"Id.t" + Digit(t) + u"(" + place + u")\n";
    }

    std::u16string Block(int depth, int indent, Loop loop) {
        std::u16string out;
        const int lines = 1 + Pick(2);
        for (int i = 0; i < lines; ++i) out += Statement(depth, indent, loop);
        return out;
    }

    // One statement of a kind the keyword table has, or "=", or a call.
    std::u16string Statement(int depth, int indent, Loop loop) {
        static const std::vector<const BUILTIN_KEYWORD*> rows = StatementRows();
        const int choice = Pick(int(rows.size()) + 3);
        if (depth <= 0 || choice >= int(rows.size()) + 1) return choice % 2 ? Assignment(depth, indent) : Call(depth, indent);
        if (choice == int(rows.size())) return Assignment(depth, indent);
        const BUILTIN_KEYWORD& row = *rows[size_t(choice)];
        const std::u16string I = Indent(indent);
        int type = 3;
        switch (row.id) {
            case kBuiltinWhile:
                return While(depth, indent, u"");
            case kBuiltinFor:
                return CountedLoop(depth, indent);
            case kBuiltinIf:
            case kBuiltinElseIf: {
                std::u16string out = I + u"如果(" + Make(1, depth, type) + u")\n" + Block(depth - 1, indent + 2, loop);
                if (row.id == kBuiltinElseIf || Pick(2)) {
                    out += I + u"另如(" + Make(1, depth, type) + u")\n" + Block(depth - 1, indent + 2, loop);
                    if (Pick(2)) out += I + u"另如\n" + Block(depth - 1, indent + 2, loop);
                }
                return out;
            }
            case kBuiltinContinue:
            case kBuiltinBreak: {
                // in a loop of its own where a counted loop would count it
                const std::u16string jump = I + u"  如果(" + Make(1, depth, type) + u")\n" + I + u"    " + row.name + u"\n";
                if (loop == Loop::kWhile || (loop == Loop::kCounted && row.id == kBuiltinContinue))
                    return I + u"如果(" + Make(1, depth, type) + u")\n" + I + u"  " + row.name + u"\n";
                return While(depth, indent, jump);
            }
            case kBuiltinReturn: {
                std::u16string value = Value(m_.result, depth, type);
                return I + u"如果(" + Make(1, depth, type) + u")\n" + I + u"  返回(" + value + u")\n";
            }
            case kBuiltinCompileError:
                // refuses the method: now and then only
                if (Pick(40) == 0) return I + u"编译出错(\"停\")\n";
                return Assignment(depth, indent);
            case kBuiltinAssert: {
                std::u16string out = I + u"调试检查(" + Make(1, depth, type);
                if (Pick(2)) out += u", " + Make(2, depth - 1, type);
                return out + u")\n";
            }
            default:
                if (IsOutsideTheWalk(row.id)) return Call(depth, indent);
                return Generic(row, depth, indent);
        }
    }

    // A row the maker knows nothing more of: each operand as its record
    // says (a variable, a type or class name, or a value of its type).
    std::u16string Generic(const BUILTIN_KEYWORD& row, int depth, int indent) {
        std::u16string out = Indent(indent) + row.name + u"(";
        for (int32_t i = 0; i < row.operand_count; ++i) {
            const BUILTIN_OPERAND& operand = row.operands[i];
            if ((operand.flags & kOperandOptional) && Pick(3) == 0) break;
            if (i) out += u", ";
            int type = 3;
            const int32_t named = gLookupBuiltinKeyword(operand.type_name, -1, 0, kBuiltinLastBasicType)
                                      ? gLookupBuiltinKeyword(operand.type_name, -1, 0, kBuiltinLastBasicType)->id
                                      : Pick(8);
            if ((operand.flags & kOperandTypeName) == kOperandTypeName) out += kTypeNames[Pick(8)];
            else if (operand.flags & kOperandClassName) out += u"H0";
            else if (operand.flags & kOperandVariable) out += Place(named, depth);
            else out += Value(named, depth, type);
        }
        return out + u")\n";
    }

    // "=": one target, or a chain of two or three of different types; each
    // target's value is noted.
    std::u16string Assignment(int depth, int indent) {
        const int targets = Pick(4) == 0 ? 2 + Pick(2) : 1;
        std::vector<std::pair<int, std::u16string>> places;
        for (int i = 0; i < targets; ++i) {
            const int t = Pick(8);
            places.push_back({t, Place(t, depth)});
        }
        // a value of the first target's kind (the checks refuse a mixed chain)
        int type = 3;
        const int kind = places[0].first == 7 ? 2 : places[0].first == 6 ? 1 : 0;
        for (auto& [t, place] : places)
            if ((t == 7 ? 2 : t == 6 ? 1 : 0) != kind) {
                t = places[0].first;
                place = Place(t, depth);
            }
        std::u16string out = Indent(indent);
        for (const auto& [t, place] : places) out += place + u" = ";
        out += Value(places[0].first, depth, type) + u"\n";
        for (const auto& [t, place] : places)
            if (place.find(u'[') == std::u16string::npos) out += Note(indent, t, place);
        return out;
    }

    // A call of a method of M with up to three parameters, or a property's
    // setter, each given an expression.
    std::u16string Call(int depth, int indent) {
        int type = 3;
        if (Pick(3) == 0) {
            const int t = Pick(8);
            return Indent(indent) + u"h.s" + Digit(t) + u"(" + Value(t, depth, type) + u")\n";
        }
        if (Pick(4) == 0) return ObjectOrArrayCall(depth, indent);
        const int count = 1 + Pick(3);
        const std::u16string name = u"c" + Number(int64_t(calls_++));
        std::u16string method = u"  method static " + name + u"(", body, call = Indent(indent) + name + u"(";
        for (int i = 0; i < count; ++i) {
            const int t = Pick(8);
            const std::u16string parameter = u"q" + Digit(i);
            method += (i ? u", " : u"") + std::u16string(kTypeNames[t]) + u" " + parameter;
            body += Note(4, t, parameter);
            call += (i ? u", " : u"") + Value(t, depth, type);
        }
        std::u16string named;
        if (Pick(6) == 0) {
            const std::u16string output = OutputName("method");
            if (!output.empty()) named = u"    attr @输出名 = " + output + u"\n";
        }
        m_.members += method + u")\n" + named + body;
        return call + u")\n";
    }

    // A call of a method of M that takes an array (and sets an element), or
    // an object and passes back another; or of a method of an object.
    std::u16string ObjectOrArrayCall(int depth, int indent) {
        const int t = Pick(8);
        const std::u16string T = Digit(t), type = kTypeNames[t];
        int value_type = t;
        const std::u16string value = Value(t, depth, value_type);
        switch (Pick(3)) {
            case 0: {
                Feature("array parameter");
                const std::u16string name = u"c" + Number(int64_t(calls_++));
                m_.members += u"  method static " + name + u"(" + type + u"[] q0, " + type + u" q1)\n    q0[1] = q1\n" +
                              Note(4, t, u"q0[0]") + Note(4, t, u"q0[1]");
                std::u16string array;
                switch (member_context_ ? Pick(2) : Pick(4)) {
                    case 0: array = u"ma" + T; break;
                    case 1: array = u"h.n.fa" + T; break;
                    case 2:
                        Declare(u"a" + T, u"var " + type + u"[2] a" + T);
                        array = u"a" + T;
                        break;
                    default:
                        Declare(u"ia" + T, u"var " + type + u"[] ia" + T + u" = {" + InitLiteral(t) + u", " +
                                               InitLiteral(t) + u"}");
                        array = u"ia" + T;
                        break;
                }
                return Indent(indent) + name + u"(" + array + u", " + value + u")\n";
            }
            case 1: {
                Feature("object parameter");
                const std::u16string name = u"c" + Number(int64_t(calls_++));
                m_.members += u"  method static H1 " + name + u"(H0 q0, " + type + u" q1)\n    q0.f" + T + u" = q1\n" +
                              Note(4, t, u"q0.f" + T) + u"    返回(q0.n)\n";
                std::u16string object = u"h";
                switch (Pick(4)) {
                    case 0: object = u"hb"; break;
                    case 1: object = u"ob(h)"; break;
                    case 2:
                        if (m_.instance || member_context_) object = u"本对象";
                        break;
                    default: break;
                }
                std::u16string call = name + u"(" + object + u", " + value + u")";
                if (Pick(2)) return Indent(indent) + call + u"\n";
                // the object it passes back, used at once
                Feature("object returned");
                return Indent(indent) + call + u".f" + T + u" = " + Value(t, depth - 1, value_type) + u"\n" +
                       Note(indent, t, u"h.n.f" + T);
            }
            default:
                return Indent(indent) + ObjectCall(t, value) + u"\n";
        }
    }

    // "判断循环" with a counter that ends it (counted first, so that a
    // "到循环尾" in its body does not keep it going), around `inner`.
    std::u16string While(int depth, int indent, const std::u16string& inner) {
        const std::u16string w = u"w" + Number(int64_t(loops_++));
        m_.locals += Indent(4) + u"var 整数 " + w + u"\n";
        int type = 6;
        std::u16string condition = u"(" + w + u" < " + Number(1 + Pick(3)) + u")";
        if (Pick(2)) condition = u"(" + condition + u" && " + Make(1, depth - 1, type) + u")";
        const std::u16string I = Indent(indent);
        return I + w + u" = 0\n" + I + u"判断循环(" + condition + u")\n" + I + u"  " + w + u" = " + w + u" + 1\n" +
               inner + Block(depth - 1, indent + 2, Loop::kWhile) + Note(indent, 3, w);
    }

    // "循环" over a loop variable of an integer type, its start and end
    // any expressions, its step a constant; its rounds counted (a guard
    // stops it after 20) and noted with its values, which the trace checks
    // the count against.
    std::u16string CountedLoop(int depth, int indent) {
        static const char16_t* const kSteps[] = {
            u"1", u"-1", u"2", u"-3", u"7", u"2147483647", u"-2147483648", u"-2147483647", u"0xFFFFFFFF",
            u"0x7FFFFFFF", u"2.5", u"-1.5", u"'a'", u"-(2147483648)", u"位左移(1, 31)", u"3 - 5", u"1000000000",
            u"-1000000000"};
        // steps the checks refuse (beyond the 整数 range, or 0): now and then
        static const char16_t* const kRefusedSteps[] = {u"2147483648", u"3000000000", u"1e10", u"0.5"};
        const int v = Pick(3) ? 3 : Pick(5);
        const std::u16string id = Number(int64_t(loops_++));
        const std::u16string n = u"n" + id, I = Indent(indent), V = Digit(v);
        m_.locals += Indent(4) + u"var 整数 " + n + u"\n";
        Feature(std::string("loop variable of type ") + gUtf16ToUtf8(kTypeNames[v]));
        // the loop variable: mostly a local, else a place of the class or
        // of an object, which no line of the loop sets and its start and
        // end do not read (they are leaves)
        std::u16string i;
        switch (Pick(3) ? 0 : 1 + Pick(5)) {
            case 0:
                i = u"i" + id;
                m_.locals += Indent(4) + u"var " + kTypeNames[v] + u" " + i + u"\n";
                break;
            case 1: i = u"m" + V; Feature("loop variable a static member"); break;
            case 2: i = Pick(2) ? u"h.f" + V : u"h.n.f" + V; Feature("loop variable a field"); break;
            case 3: i = u"ma" + V + u"[1]"; Feature("loop variable an array element"); break;
            case 4:
                if (m_.instance) {
                    i = Pick(2) ? u"本对象.f" + V : u"f" + V;
                    Feature("loop variable a field of this object");
                    break;
                }
                [[fallthrough]];
            default: i = u"m" + V; Feature("loop variable a static member"); break;
        }
        const bool local = i[0] == u'i';
        // lines of the body beside the count: the start and end are then
        // leaves too (the end is read each round, and a line may set what
        // it reads, which the model, given the values after the loop,
        // does not follow)
        const bool with_block = local && Pick(2);
        int type = 3;
        auto bound = [&] {
            if (!local || with_block) return MakeLeafOfType(Pick(4), type);
            return Pick(6) ? MakeInteger(depth, type) : Make(0, depth, type);
        };
        std::u16string start = bound();
        std::u16string end = bound();
        std::u16string step = Pick(24) ? kSteps[Pick(int(std::size(kSteps)))]
                                       : kRefusedSteps[Pick(int(std::size(kRefusedSteps)))];
        if (v >= 3 && Pick(4) == 0) {
            // an 整数 or 长整数 variable to the end of its range, up or down,
            // by a step that reaches it or one that passes it
            static const char16_t* const kLimits[][4] = {
                {u"2147483640", u"2147483647", u"-2147483640", u"-2147483648"},
                {u"9223372036854775800", u"9223372036854775807", u"-9223372036854775800", u"0x8000000000000000"}};
            const bool up = Pick(2);
            start = Leaf(v, kLimits[v - 3][up ? 0 : 2]);
            end = Leaf(v, kLimits[v - 3][up ? 1 : 3]);
            const char16_t* const steps[] = {u"1", u"3", u"7", u"2147483647"};
            step = steps[Pick(4)];
            if (!up) step = step == std::u16string(u"2147483647") ? u"-2147483648" : u"-" + step;
            Feature("loop variable ending at its type's limit");
        }
        if (v < 3 && Pick(2)) {
            // a narrow variable over the end of its range, up or down
            static const char16_t* const kEdges[][4] = {{u"120", u"200", u"-120", u"-200"},
                                                        {u"32760", u"40000", u"-32760", u"-40000"},
                                                        {u"65530", u"70000", u"2", u"-1"}};
            const bool up = Pick(2);
            start = Leaf(3, kEdges[v][up ? 0 : 2]);
            end = Leaf(3, kEdges[v][up ? 1 : 3]);
            step = up ? u"3" : u"-3";
            Feature("loop variable over the end of its range");
        }
        // a body that sets a local loop variable by a constant, before any
        // line that may jump to the loop's end; the model moves the count
        // by as much each round
        std::u16string set, moved = u"0";
        if (local && Pick(4) == 0) {
            static const char16_t* const kMoves[] = {u"1", u"2", u"-1", u"5", u"-3"};
            moved = kMoves[Pick(int(std::size(kMoves)))];
            set = I + u"  " + i + u" = " + i + (moved[0] == u'-' ? u" - " + moved.substr(1) : u" + " + moved) + u"\n";
            if (v < 3) set = I + u"  " + i + u" = cast" + V + u"(" + i +
                             (moved[0] == u'-' ? u" - " + moved.substr(1) : u" + " + moved) + u")\n";
            Feature("loop variable set in the body");
        }
        return I + n + u" = 0\n" + I + u"循环(" + start + u", " + end + u", " + i + u", " + step + u")\n" + I + u"  " +
               n + u" = " + n + u" + 1\n" + I + u"  如果(" + n + u" > 20)\n" + I + u"    跳出循环\n" + set +
               (with_block ? Block(depth - 1, indent + 2, Loop::kCounted) : u"") + I + u"Id.loop" + V + u"(" +
               start + u", " + end + u", " + step + u", " + n + u", " + moved + u")\n" + Note(indent, v, i);
    }

    std::mt19937_64& random_;
    DiffMethod& m_;
    int locals_ = 0, calls_ = 0, loops_ = 0;
    bool member_context_ = false;     // making a redefined method's lines (or the holder's attributes)
    std::set<std::u16string> declared_;  // the locals and members made once
    std::set<std::u16string> named_;     // the output names given
};

DiffMethod RandomMethod(uint64_t seed) {
    std::mt19937_64 random(seed);
    DiffMethod m;
    m.seed = seed;
    ProgramMaker(random, m).Make();
    return m;
}

// A text literal's text, as the language reads its escapes: \" \' \b \f
// \n \r \t \\, \x with one to three hex digits, \u with one to four (either
// without a digit: the letter alone), a backslash and one to three octal
// digits; a backslash before anything else is itself.
std::u16string DecodeTextLiteral(std::u16string_view quoted) {
    std::u16string out;
    const std::u16string_view text = quoted.substr(1, quoted.size() - 2);
    auto hex = [](char16_t c) {
        return c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i++];
            continue;
        }
        const char16_t c = text[i + 1];
        const std::u16string_view simple = u"\"\"'\'b\bf\fn\nr\rt\t\\\\";
        const size_t at = simple.find(c);
        if (at != std::u16string_view::npos && at % 2 == 0) {
            out += simple[at + 1];
            i += 2;
        } else if (c == u'x' || c == u'u') {
            size_t j = i + 2;
            unsigned v = 0;
            while (j < text.size() && j - (i + 2) < (c == u'x' ? 3u : 4u) && hex(text[j]) >= 0) v = v * 16 + hex(text[j++]);
            out += j == i + 2 ? c : char16_t(v);
            i = j;
        } else if (c >= u'0' && c <= u'7') {
            size_t j = i + 1;
            unsigned v = 0;
            while (j < text.size() && j - (i + 1) < 3 && text[j] >= u'0' && text[j] <= u'7') v = v * 8 + (text[j++] - u'0');
            out += char16_t(v);
            i = j;
        } else {
            out += u'\\';
            ++i;
        }
    }
    return out;
}

// A value as the run prints it (Driver.show): the value, " | " and the
// trace, control units and surrogates as \uXXXX.
std::string PrintedValue(const std::u16string& value, const std::u16string& trace) {
    std::string out;
    for (char16_t c : value + u" | " + trace) {
        if (c < 32 || c == 127 || (c >= 0xD800 && c <= 0xDFFF)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", unsigned(c));
            out += hex;
        } else {
            out += gUtf16ToUtf8(std::u16string(1, c));
        }
    }
    return out;
}

// A text as the trace notes it (Trace.add).
std::u16string NotedText(std::u16string text) {
    for (char16_t& c : text)
        if (c == u'\n') c = u'/';
    return text + u" ";
}

// The methods of known faults, first in the first batch: each a body over
// leaves written "$a", "$b", ... and the result type.
std::vector<DiffMethod> KnownMethods() {
    std::vector<DiffMethod> known;
    auto add = [&](std::vector<Leaf> leaves, std::u16string body, int result, std::u16string locals = u"",
                   std::u16string members = u"", std::u16string attrs = u"") {
        DiffMethod m;
        m.leaves = std::move(leaves);
        for (std::u16string* text : {&body, &attrs})
            for (size_t at = text->find(u'$'); at != std::u16string::npos; at = text->find(u'$', at))
                text->replace(at, 2, 1, char16_t(kLeafMark + ((*text)[at + 1] - u'a')));
        m.body = std::move(body);
        m.result = result;
        m.locals = std::move(locals);
        m.members = std::move(members);
        m.attrs = std::move(attrs);
        known.push_back(std::move(m));
    };
    auto ret = [](const std::u16string& e) { return u"    返回(" + e + u")\n"; };
    auto arg = [](int t, const std::u16string& e) { return u"    返回(Id.p" + Digit(t) + u"(" + e + u"))\n"; };
    add({{0, u"100"}, {0, u"100"}}, arg(3, u"$a + $b"), 3);                // folded into (byte) 200
    add({{3, u"-2147483648"}}, arg(3, u"-($a)"), 3);                       // folded into 2147483648L
    add({{1, u"-20945"}, {3, u"8"}, {3, u"7"}}, ret(u"位左移($a, $b) / $c"), 3);  // cut to 16 bits
    add({{0, u"1"}, {3, u"31"}}, ret(u"位左移($a, $b)"), 3);                 // cut to 8 bits
    add({{0, u"5"}}, u"    var 短整数 r\n    r = 位或($a, -($a))\n" + ret(u"r"), 1);  // javac: lossy conversion
    add({{4, u"7"}, {0, u"3"}}, ret(u"7 * $a * $b"), 0);                    // return (7 * rg_v)
    add({{3, u"5"}}, arg(0, u"$a"), 0);                                    // Show.b(5)
    add({{3, u"300"}}, arg(1, u"$a"), 1);                                  // Show.h(300)
    add({{3, u"65"}}, arg(2, u"$a"), 2);                                   // Show.c(65)
    add({{0, u"5"}, {3, u"1"}}, arg(0, u"$a + $b"), 0);                     // Show.b(CB + 1)
    add({{5, u"1e400"}}, ret(u"-($a)"), 5);                                // refused
    add({{7, u"\"x\\uD800y\""}}, ret(u"$a"), 7);                           // a lone surrogate
    add({{5, u"0.1"}, {5, u"0.2"}, {5, u"0.3"}}, ret(u"($a + $b == $c)"), 6);  // doubles compared exactly
    add({{0, u"200"}, {3, u"1"}}, ret(u"$a + $b"), 3);                      // a 字节 constant of 200
    add({{3, u"2147483647"}, {3, u"1"}}, arg(4, u"$a + $b"), 4);            // int overflow wraps
    add({{4, u"1"}, {3, u"63"}}, u"    var 长整数 r\n    r = 位左移($a, $b)\n" + ret(u"r"), 4);  // long shift masked by 63
    add({{3, u"1"}, {4, u"33"}}, ret(u"位左移($a, $b)"), 3);                 // int shift masked by 31
    add({{2, u"'a'"}, {2, u"'b'"}}, u"    var 字符 r\n    r = $a + $b\n" + ret(u"r"), 2);  // char arithmetic is int
    add({{4, u"-5"}, {2, u"'\\''"}, {5, u"'汉'"}}, ret(u"(($a / $b) / $c)"), 5);  // a chain, step by step
    add({{5, u"-2.5"}}, u"    var 字节[2] a\n    a[1] = $a\n" + ret(u"a[1]"), 0);  // double into a byte element
    add({{4, u"1"}, {3, u"9"}}, u"    var 整数[2] a\n    a[$a] = $b\n" + ret(u"a[$a]"), 3);  // a long index
    add({{5, u"1e30"}}, ret(u"cast4($a)"), 4);                              // a saturating cast
    add({{3, u"-1"}}, arg(3, u"cast2($a)"), 3);                             // (字符) -1 as 整数
    add({{3, u"300"}}, ret(u"h.p0"), 0, u"", u"", u"    attr p0 = $a\n");  // a property of type 字节
    add({{4, u"5"}}, ret(u"h.p5"), 5, u"", u"", u"    attr p5 = $a\n");    // a 长整数 to a 小数 property
    // this issue's: a loop end beyond the 整数 range; steps of -2147483648
    // and beyond the range; literals that round to zero; 位取反 at a narrow
    // site; mixed 字节 and 长整数 bit operations; an index expression into
    // two dimensions; a chain of three targets; a call of three parameters
    const std::u16string loop_locals = u"    var 整数 i\n    var 整数 k\n";
    auto loop = [](const std::u16string& start, const std::u16string& end, const std::u16string& step) {
        return u"    循环(" + start + u", " + end + u", i, " + step + u")\n      k = k + 1\n      如果(k > 20)\n"
               u"        跳出循环\n    Id.loop3(" + start + u", " + end + u", " + step + u", k, 0)\n    返回(i)\n";
    };
    add({{4, u"3000000001"}}, loop(u"$a", u"$a + 2", u"1"), 3, loop_locals);
    add({{3, u"2147483647"}}, loop(u"$a", u"0", u"-2147483648"), 3, loop_locals);
    add({{3, u"1"}}, loop(u"$a", u"10", u"2147483648"), 3, loop_locals);  // refused
    add({{3, u"3"}}, loop(u"$a", u"1", u"0xFFFFFFFF"), 3, loop_locals);
    add({{5, u"1e-400"}}, ret(u"$a"), 5);                                  // refused
    add({{5, u"2e-324"}}, ret(u"-($a)"), 5);                               // refused
    add({{0, u"5"}}, ret(u"cast0(位取反($a))"), 0);
    add({{0, u"5"}}, u"    var 字节 r\n    r = 位取反($a)\n" + ret(u"r"), 0);
    add({{0, u"-1"}, {4, u"0x100000000"}}, ret(u"位或($a, $b)"), 4);
    add({{0, u"-128"}, {4, u"4"}}, ret(u"位右移($b, $a)"), 4);
    add({{3, u"5"}, {4, u"1"}}, u"    var 整数[2][2] g\n    g[位与($a, 1)][$b] = $a\n" + ret(u"g[1][1]"), 3);
    add({{3, u"300"}}, u"    var 字节 x\n    var 短整数 y\n    var 长整数 z\n    x = y = z = $a\n    Id.t0(x)\n"
                       u"    Id.t1(y)\n" + ret(u"z"), 4);
    add({{3, u"70000"}, {5, u"2.5"}}, u"    c(\"a\", $a, $b)\n" + ret(u"0"), 3, u"",
        u"  method static c(文本型 q0, 短整数 q1, 字节 q2)\n    Id.t7(q0)\n    Id.t1(q1)\n    Id.t0(q2)\n");
    add({{3, u"70000"}}, u"    h.s1($a + 1)\n    h.n.n.f2 = $a\n    Id.t2(h.n.n.f2)\n" + ret(u"h.p1"), 1);
    // hex literals of 32 bits are the 整数 they are at a 长整数 or 小数
    // declaration, in an array initialiser, as a member's initial value
    // and a property's value, folded or not; counted 整数 and 长整数 loops
    // that end at their type's limit go round at it and end
    add({{4, u"0xFFFFFFFF"}}, ret(u"$a"), 4);
    known.back().expected = PrintedValue(u"-1", u"");
    add({{5, u"0x80000000"}}, ret(u"$a"), 5);
    known.back().expected = PrintedValue(u"-2.147483648E9", u"");
    add({{4, u"0xFFFFFFFF"}, {4, u"0x80000000"}},
        u"    var 长整数[] ia = {0xFFFFFFFF, 0x80000000}\n    Id.t4(ia[0])\n    Id.t4(h.p4)\n    Id.t6($b == 0x80000000)\n" +
            ret(u"ia[1] + mi[0] + $a"),
        4, u"", u"  var static 长整数[] mi = {0x80000000}\n", u"    attr p4 = $a\n");
    known.back().expected = PrintedValue(u"-4294967297", u"-1 -1 true ");
    add({{3, u"2147483645"}}, loop(u"$a", u"2147483647", u"1"), 3, loop_locals);
    known.back().expected = PrintedValue(u"-2147483648", u"LOOP=3 ");
    add({{3, u"0"}}, loop(u"$a", u"2147483647", u"1000000000"), 3, loop_locals);
    known.back().expected = PrintedValue(u"-1294967296", u"LOOP=3 ");
    add({{4, u"9223372036854775806"}},
        u"    循环($a, 9223372036854775807, L, 1)\n      k = k + 1\n      如果(k > 20)\n        跳出循环\n"
        u"    Id.loop4($a, 9223372036854775807, 1, k, 0)\n" + ret(u"L"),
        4, u"    var 长整数 L\n    var 整数 k\n");
    known.back().expected = PrintedValue(u"-9223372036854775808", u"LOOP=2 ");
    // the rarer forms the random methods take, so that a run of one batch
    // has them all: a release build; a narrow field of this object as a
    // loop variable over the end of its range; texts compared and joined
    // with values of every type (refused)
    auto form = [&](std::set<std::string> features, bool instance, bool release) {
        known.back().features = std::move(features);
        known.back().instance = instance;
        known.back().release = release;
    };
    add({{6, u"假"}}, u"    调试检查($a, \"x\")\n" + ret(u"为调试版()"), 6);
    form({"release build"}, false, true);
    add({{3, u"120"}}, u"    循环($a, 200, 本对象.f0, 3)\n      k = k + 1\n      如果(k > 20)\n        跳出循环\n"
                       u"    Id.loop0($a, 200, 3, k, 0)\n" + ret(u"f0"), 0, u"    var 整数 k\n");
    form({"instance method", "本对象", "loop variable of type 字节", "loop variable a field of this object",
          "loop variable over the end of its range"},
         true, false);
    add({{3, u"5"}}, u"    Id.t3(hb.v3($a))\n    Id.t3(v3($a))\n    Id.t3(本对象.u3($a))\n    Id.t3(hb.u3($a))\n" +
                         ret(u"父对象.v3($a)"),
        3, u"    hb = 本对象\n",
        u"  method public 整数 v3(整数 a)\n    Id.t3(a)\n    返回(父对象.v3(a + 1))\n"
        u"  method public 整数 u3(整数 a)\n    Id.t3(a)\n    返回(a * 3)\n");
    form({"instance method", "virtual call through a base class reference", "call of an own method", "本对象", "父对象",
          "override of a virtual method", "redefinition of a method"},
         true, false);
    // hb, an H0, calls M's v3 (virtual), which calls H0's; and H0's u3 (not
    // virtual), where 本对象 calls M's
    known.back().expected = PrintedValue(u"5", u"5 6 6 5 6 6 5 15 5 5 5 ");
    add({{4, u"3000000000"}},
        u"    循环($a, $a + 2, h.n.f4, 1)\n      k = k + 1\n      如果(k > 20)\n        跳出循环\n"
        u"    Id.loop4($a, $a + 2, 1, k, 0)\n    op(h, h.n.f4).f4 = 7\n    ap(ma4, 9)\n    r = ar4(ma4)\n" +
            ret(u"r[1] + h.n.f4 + h.f4"),
        4, u"    var 整数 k\n    var 长整数[] r\n",
        u"  method static H1 op(H0 q0, 长整数 q1)\n    q0.f4 = q1\n    Id.t4(q0.f4)\n    返回(q0.n)\n"
        u"  method static ap(长整数[] q0, 长整数 q1)\n    q0[1] = q1\n    Id.t4(q0[0])\n    Id.t4(q1)\n");
    form({"object parameter", "object returned", "loop variable of type 长整数", "loop variable a field", "array parameter",
          "array returned", "static member array"},
         false, false);
    known.back().expected = PrintedValue(u"3000000019", u"LOOP=3 3000000003 0 9 ");
    add({{7, u"\"a\\0b\""}, {7, u"\"\\101\""}}, ret(u"(($a + $b) != 空对象)"), 6);
    form({"text compared with 空对象"}, false, false);
    add({{7, u"\"ab\""}, {7, u"\"ab\""}}, ret(u"($a == $b)"), 6);
    form({"text compared with a text"}, false, false);
    for (int t = 0; t < 7; ++t) {
        add({{7, u"\"ab\""}, {t, kLiterals[t][0]}}, ret(u"$a + $b"), 7);
        form({"text joined with " + gUtf16ToUtf8(kTypeNames[t])}, false, false);
    }
    // every text literal: its text as the language reads it, alone, joined
    // (folded into one literal) and noted
    for (const std::u16string& literal : kLiterals[7]) {
        const std::u16string text = DecodeTextLiteral(literal);
        // alone, joined (folded into one literal and not), in array
        // initialisers of a local and of a member, and set as a property
        add({{7, literal}, {7, u"\"|\""}},
            u"    var 文本型[] ia = {\"-\", " + literal + u"}\n    Id.t7($b + $a)\n    Id.t7($a + $b + $a)\n" +
                ret(u"$a + ia[1] + mi[0] + h.p7"),
            7, u"", u"  var static 文本型[] mi = {" + literal + u"}\n", u"    attr p7 = " + literal + u"\n");
        known.back().expected = PrintedValue(text + text + text + text, NotedText(u"|" + text) + NotedText(text + u"|" + text));
    }
    // every quoted 字符 literal, alone, in an array initialiser and set as a
    // property
    for (const std::u16string& literal : kLiterals[2]) {
        if (literal[0] != u'\'') continue;
        const std::u16string text = DecodeTextLiteral(literal);
        add({{2, literal}}, u"    var 字符[] ia = {" + literal + u", 0}\n    Id.t2(ia[0])\n    Id.t2(h.p2)\n" + ret(u"$a"), 2,
            u"", u"", u"    attr p2 = " + literal + u"\n");
        known.back().expected = PrintedValue(text, NotedText(text) + NotedText(text));
    }
    return known;
}

// The text of a leaf in one form: constants by name (folded), or
// variables by name (computed).
std::u16string LeafName(bool folded, size_t i) {
    std::u16string name = folded ? u"K" : u"V";
    name += char16_t(u'a' + i / 26);
    name += char16_t(u'a' + i % 26);
    return name;
}

std::u16string Expand(const DiffMethod& m, const std::u16string& text, bool folded, bool literals = false) {
    std::u16string out;
    for (char16_t c : text) {
        if (c >= kLeafMark && c < kLeafMark + 0x1000) {
            const size_t i = size_t(c - kLeafMark);
            const Leaf& leaf = m.leaves[i];
            if (!folded && !literals && leaf.in_place)
                out += u"cast" + Digit(leaf.type) + u"(" + leaf.literal + u")";
            else
                out += literals ? leaf.literal : LeafName(folded, i);
            continue;
        }
        out += c;
    }
    return out;
}

// The holder classes: H0 holds H1 as n, H1 holds H2; each has a field, an
// array and a property (with its setter) of every type; H0 has a method of
// every type that passes its value on, virtual (v) or not (u), which M (an
// H0) may redefine.
std::u16string HolderClasses() {
    std::u16string o;
    for (int level = 0; level < 3; ++level) {
        o += u"class public H" + Digit(level) + u"\n";
        if (level < 2) o += u"  var public H" + Digit(level + 1) + u" n\n";
        for (int t = 0; t < 8; ++t) {
            const std::u16string T = Digit(t), type = kTypeNames[t];
            o += u"  var public " + type + u"[2] fa" + T + u"\n";
            if (level == 0)
                o += u"  method public " + type + u" v" + T + u"(" + type + u" a)\n    attr @虚拟方法 = 真\n" +
                     u"    Id.t" + T + u"(a)\n    返回(a)\n  method public " + type + u" u" + T + u"(" + type +
                     u" a)\n    Id.t" + T + u"(a)\n    返回(a)\n";
            o += std::u16string(u"  var public ") + kTypeNames[t] + u" f" + Digit(t) + u"\n";
            o += std::u16string(u"  var public ") + kTypeNames[t] + u" p" + Digit(t) + u"\n    attr @属性变量 = 真\n";
            o += std::u16string(u"  var public ") + kTypeNames[t] + u" r" + Digit(t) + u"\n";
            o += std::u16string(u"  method public setter s") + Digit(t) + u"(" + kTypeNames[t] + u" v)\n    r" +
                 Digit(t) + u" = v\n    Id.t" + Digit(t) + u"(r" + Digit(t) + u")\n";
        }
    }
    return o;
}

// The outline of one form of a method: package NAME, class M (an H0),
// static method f (or f calling the instance method g on a new M). The
// shared class t.did.Id passes each type on and notes values.
std::u16string Outline(const DiffMethod& m, bool folded, const std::u16string& package) {
    const std::u16string R = kTypeNames[m.result];
    std::u16string o = u"package t." + package + u"\nclass public M : H0\n";
    for (size_t i = 0; i < m.leaves.size(); ++i) {
        const Leaf& leaf = m.leaves[i];
        if (leaf.local)
            continue;
        if (folded)
            o += std::u16string(u"  const ") + kTypeNames[leaf.type] + u" " + LeafName(true, i) + u" = " + leaf.literal +
                 u"\n";
        else if (!leaf.local)
            o += std::u16string(u"  var static ") + kTypeNames[leaf.type] + u" " + LeafName(false, i) + u" = " +
                 leaf.literal + u"\n";
    }
    for (int t = 0; t < 8; ++t) {
        const std::u16string T = Digit(t), type = kTypeNames[t];
        o += u"  var static " + type + u" m" + T + u"\n  var static " + type + u"[2] ma" + T + u"\n";
        o += u"  method static " + type + u"[] ar" + T + u"(" + type + u"[] a)\n    返回(a)\n";
    }
    // a property set from the constant's name, or from the literal
    o += u"  var static H0 h\n" + Expand(m, m.attrs, folded, !folded);
    o += u"  var static H0 hb\n  method static H0 ob(H0 a)\n    返回(a)\n";
    o += Expand(m, m.members, folded);
    o += u"  method public static " + R + u" f()\n";
    if (m.instance) o += u"    var M o\n    返回(o.g())\n  method public " + R + u" g()\n";
    // the method's own leaves: local constants, or locals
    for (size_t i = 0; i < m.leaves.size(); ++i)
        if (m.leaves[i].local)
            o += std::u16string(folded ? u"    const " : u"    var ") + kTypeNames[m.leaves[i].type] + u" " +
                 LeafName(folded, i) + u" = " + m.leaves[i].literal + u"\n";
    o += m.locals + Expand(m, m.body, folded);
    if (!m.named_class.empty()) {
        o += u"class public N\n  attr @输出名 = " + m.named_class + u"\n";
        for (int t = 0; t < 8; ++t) o += std::u16string(u"  var public ") + kTypeNames[t] + u" f" + Digit(t) + u"\n";
    }
    return o + HolderClasses();
}

std::u16string IdDocument() {
    std::u16string o = u"package t.did\nclass public Id\n";
    static const char16_t* const kBits[] = {u"8", u"16", u"-16", u"32", u"64"};
    for (int t = 0; t < 8; ++t) {
        o += std::u16string(u"  method public static ") + kTypeNames[t] + u" p" + Digit(t) + u"(" + kTypeNames[t] +
             u" v)\n    返回(v)\n";
        o += u"  method public static t" + Digit(t) + u"(" + kTypeNames[t] +
             u" v)\n    @trace.Trace.add(String.valueOf(@<v>));\n";
        if (IsInteger(t))
            // the start and end as they were given (the model takes them as
            // the loop does)
            o += u"  method public static loop" + Digit(t) +
                 u"(长整数 s, 长整数 e, 小数 k, 整数 n, 长整数 d)\n    @trace.Trace.loop(" + kBits[t] +
                 u", @<s>, @<e>, @<k>, @<n>, @<d>);\n";
    }
    return o;
}

// The trace the run-time notes go to, and the model of a counted loop: the
// loop variable counts from the start by the step truncated to an 整数
// while the count is not past the end and the variable can hold it, at
// most 21 rounds. One of 整数 or narrower counts from and to the 整数
// start and end (a narrow one by an 整数, which may wrap; an 整数 one by a
// 长整数, which does not), and stops where the count leaves the variable's
// range; a 长整数 one stops where the next value would leave it. A body
// that sets the variable to itself plus d moves it by d (at the variable's
// type) before the count goes on from it.
const char* const kTraceJava =
    "package trace;\n"
    "public class Trace {\n"
    "    static final StringBuilder b = new StringBuilder ();\n"
    "    public static void start () { b.setLength (0); }\n"
    "    public static String take () { String s = b.toString (); b.setLength (0); return s; }\n"
    "    public static void add (String s) { if (b.length () < 3000) b.append (s.replace ('\\n', '/')).append (' '); }\n"
    "    static long narrow (int bits, long v) {\n"
    "        switch (bits) { case 8: return (byte) v; case 16: return (short) v; case -16: return (char) v;\n"
    "        case 32: return (int) v; default: return v; }\n"
    "    }\n"
    "    public static void loop (int bits, long s, long e, double k, int n, long d) {\n"
    "        long step = (long) k, i = narrow (bits, s), end = narrow (bits, e);\n"
    "        int count = 0;\n"
    "        if (bits <= 32) {\n"
    "            i = (int) s; end = (int) e;\n"
    "            while (count < 21 && narrow (bits, i) == i && (step > 0 ? i <= end : i >= end)) {\n"
    "                ++count; i = narrow (bits, i + d); i = bits < 32 ? (int) (i + step) : i + step;\n"
    "            }\n"
    "        }\n"
    "        while (bits > 32 && count < 21 && (step > 0 ? i <= end : i >= end)) {\n"
    "            ++count; i += d;\n"
    "            if (step > 0 ? i > Long.MAX_VALUE - step : i < Long.MIN_VALUE - step) break;\n"
    "            i += step;\n"
    "        }\n"
    "        if (count != n) b.append (\"LOOP! ran \" + n + \" rounds from \" + s + \" to \" + e + \" by \" + k\n"
    "            + \", its values say \" + count + \" \");\n"
    "        else add (\"LOOP=\" + n);\n"
    "    }\n"
    "}\n";

// Every call "castN(x)" in the element's trees becomes the cast of x to
// basic type N (the statement parser reads no cast: the tree holds one).
void MakeCasts(CPrgElement* element) {
    if (!element) return;
    for (int g = 0; g < 2; ++g)
        if (CPrgElementGroup* group = element->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i) MakeCasts(group->GetElementAt(i));
    const std::u16string text = element->GetText();
    if (element->GetType() != PRG_STATEMENT || element->GetSubkind() == PRG_SUBKIND_RAW || text.size() != 5 ||
        text.compare(0, 4, u"cast") != 0)
        return;
    element->SetText(u"$类型转换");
    CPrgElement* type = element->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, 0);
    type->SetSubkind(PRG_SUBKIND_RAW);
    type->SetText(kTypeNames[text[4] - u'0']);
}

// --- classes derived from the library's window and control classes ---
//
// Each batch also gives methods of classes derived from the base class
// library's classes output names: names drawn from the Java methods such a
// class inherits (the library's inline Java, the generated code's, those of
// Android's classes and of Object), with parameters that meet them, which
// the checks must refuse (163, or 158 for a conventional name); and near
// misses (another case, a name one letter longer or shorter, other
// parameters), which they must take, javac must compile with the library's
// Java and the JVM must run (a window is started as Android starts it
// first).


// The library, run through the pre-processor once: its classes, the Java
// methods a class derived from each inherits, and the output names it takes.
struct LibraryModel {
    struct Base {
        std::u16string name;
        bool window = false;
        std::vector<JAVA_METHOD_SIGNATURE> inherited;
    };
    std::vector<Base> bases;
    std::set<std::u16string> taken;  // the library's own output names

    static const LibraryModel& Get() {
        static const LibraryModel model;
        return model;
    }

private:
    LibraryModel() {
        TestProgram program;
        CPrgDocData* library = gLoadProgramDocument(ANDROID_LIBRARY_DOCUMENT);
        if (!library) return;
        program.documents.Append(library, 0, u"/plugins/安卓基本类.q");
        library->Release();
        program.Run();
        const CPrgElementGroup& root = library->GetRootGroup();
        for (int64_t i = 0; i < root.GetCount(); ++i) {
            const CPrgElement* cls = root.GetElementAt(i);
            if (cls->GetType() != PRG_CLASS) continue;
            Base base{cls->GetText(), false, {}};
            for (const CPrgElement* c = cls; c; c = c->GetCompilingData() ? c->GetCompilingData()->base_class : nullptr)
                base.window = base.window || std::u16string(c->GetText()) == u"窗口";
            gInheritedJavaMethods(cls, base.inherited);
            bases.push_back(std::move(base));
        }
        TakeNames(root);
    }
    void TakeNames(const CPrgElementGroup& group) {
        for (int64_t i = 0; i < group.GetCount(); ++i) {
            const CPrgElement* e = group.GetElementAt(i);
            if (e->GetCompilingData() && !e->GetCompilingData()->output_name.IsTextEmpty())
                taken.insert(e->GetCompilingData()->output_name.GetText());
            for (int g = 0; g < 2; ++g)
                if (const CPrgElementGroup* children = e->GetChildGroup(g)) TakeNames(*children);
        }
    }
};

// The basic types by their Java names, with a Java argument of each.
struct JavaBasic {
    const char16_t* java;
    int type;  // of kTypeNames
    const char* argument;
};
const JavaBasic kJavaBasics[] = {{u"byte", 0, "(byte) 3"},  {u"short", 1, "(short) 3"}, {u"char", 2, "'c'"},
                                 {u"int", 3, "3"},          {u"long", 4, "3L"},         {u"double", 5, "2.5"},
                                 {u"boolean", 6, "true"},   {u"String", 7, "\"s\""}};

const JavaBasic* BasicOfJava(const std::u16string& java) {
    for (const JavaBasic& b : kJavaBasics)
        if (java == b.java) return &b;
    return nullptr;
}

bool IsJavaKeyword(const std::u16string& name) {
    static const std::set<std::u16string> kKeywords = {
        u"abstract", u"assert", u"boolean", u"break", u"byte", u"case", u"catch", u"char", u"class", u"const",
        u"continue", u"default", u"do", u"double", u"else", u"enum", u"extends", u"final", u"finally", u"float",
        u"for", u"goto", u"if", u"implements", u"import", u"instanceof", u"int", u"interface", u"long", u"native",
        u"new", u"package", u"private", u"protected", u"public", u"return", u"short", u"static", u"strictfp",
        u"super", u"switch", u"synchronized", u"this", u"throw", u"throws", u"transient", u"try", u"void",
        u"volatile", u"while", u"true", u"false", u"null", u"var", u"record", u"yield"};
    return kKeywords.count(name) > 0;
}

struct LibraryCase {
    uint64_t seed = 0;
    std::u16string base;
    bool window = false;
    bool is_static = false;
    std::u16string name;
    std::vector<const JavaBasic*> parameters;
    bool drawn = false;  // drawn from the inherited methods: to be refused
    int32_t value = 0;   // what the method answers
    std::set<std::string> features;
    std::u16string outline;
};

// Whether a method of the name and parameters meets one the base's classes inherit.
bool MeetsInherited(const LibraryModel::Base& base, const std::u16string& name,
                    const std::vector<const JavaBasic*>& parameters) {
    std::vector<std::u16string> types;
    for (const JavaBasic* p : parameters) types.push_back(p->java);
    for (const JAVA_METHOD_SIGNATURE& s : base.inherited)
        if (gJavaSignatureMeets(s, name, types)) return true;
    return false;
}

LibraryCase RandomLibraryCase(uint64_t seed) {
    std::mt19937_64 random(seed);
    auto pick = [&random](size_t n) { return size_t(random() % n); };
    const LibraryModel& model = LibraryModel::Get();
    LibraryCase c;
    c.seed = seed;
    // a window's class one time in two, else a control's
    std::vector<const LibraryModel::Base*> kind_bases;
    const bool window = pick(2) == 0;
    for (const LibraryModel::Base& b : model.bases)
        if (b.window == window) kind_bases.push_back(&b);
    const LibraryModel::Base& base = *kind_bases[pick(kind_bases.size())];
    c.base = base.name;
    c.window = base.window;
    c.is_static = pick(4) == 0;
    c.value = int32_t(100 + seed % 900);
    const std::string kind = c.window ? "window" : "control";
    if (c.is_static) c.features.insert("static method of a library " + kind + "'s class");
    for (int tries = 0; tries < 64; ++tries) {
        // of each origin alike (Android's classes have the most)
        const int origin = int(pick(3));
        std::vector<const JAVA_METHOD_SIGNATURE*> of_origin;
        for (const JAVA_METHOD_SIGNATURE& one : base.inherited)
            if (one.origin == origin) of_origin.push_back(&one);
        if (of_origin.empty()) continue;
        const JAVA_METHOD_SIGNATURE& s = *of_origin[pick(of_origin.size())];
        // parameters that meet it: its basic types, a basic type where any goes
        std::vector<const JavaBasic*> meeting;
        bool expressible = true;
        const size_t count = s.any_parameters ? pick(3) : s.parameters.size();
        for (size_t i = 0; i < count && expressible; ++i) {
            const std::u16string type = s.any_parameters ? u"*" : s.parameters[i];
            const JavaBasic* b = type == u"*" ? &kJavaBasics[pick(std::size(kJavaBasics))] : BasicOfJava(type);
            if (!b) expressible = false;
            meeting.push_back(b);
        }
        if (count > 3) continue;
        static const char* const kOrigins[] = {"the generated code's", "the library's Java", "Android's"};
        // (a name of the library's own elements is refused as taken)
        if (expressible && pick(3) == 0 && !model.taken.count(s.name)) {
            c.drawn = true;
            c.name = s.name;
            c.parameters = meeting;
            c.features.insert(std::string("name of ") + kOrigins[s.origin] + " method on a library " + kind +
                              "'s class");
            return c;
        }
        // a near miss of it
        std::u16string name = s.name;
        std::vector<const JavaBasic*> parameters = meeting;
        std::string form;
        // other parameter types where its own are all known, a third of the time
        bool typed = !s.any_parameters && count > 0;
        for (const std::u16string& type : s.parameters) typed = typed && type != u"*";
        switch (typed && pick(3) == 0 ? 4 : pick(4)) {
            case 0:
                name[0] = name[0] >= u'a' && name[0] <= u'z' ? char16_t(name[0] - 32)
                          : name[0] >= u'A' && name[0] <= u'Z' ? char16_t(name[0] + 32)
                                                               : name[0];
                form = "another case";
                break;
            case 1:
                name += char16_t(u'0' + pick(10));
                form = "a name one longer";
                break;
            case 2:
                if (name.size() < 3) continue;
                name.pop_back();
                form = "a name one shorter";
                break;
            case 3:
                parameters.resize(s.any_parameters ? 0 : count);
                if (s.any_parameters) continue;
                for (size_t i = 0; i < count; ++i)
                    if (!parameters[i]) parameters[i] = &kJavaBasics[pick(std::size(kJavaBasics))];
                parameters.push_back(&kJavaBasics[pick(std::size(kJavaBasics))]);
                form = "one parameter more";
                break;
            default:
                parameters.assign(count, nullptr);
                for (size_t i = 0; i < count; ++i) parameters[i] = &kJavaBasics[pick(std::size(kJavaBasics))];
                form = "other parameter types";
                break;
        }
        bool complete = true;
        for (const JavaBasic* p : parameters) complete = complete && p;
        if (!complete || IsJavaKeyword(name) || model.taken.count(name) || MeetsInherited(base, name, parameters))
            continue;
        c.name = name;
        c.parameters = parameters;
        c.features.insert("near miss of a library " + kind + "'s method: " + form);
        return c;
    }
    // nothing found: a name of its own
    c.name = u"ownName";
    c.features.insert("near miss of a library " + kind + "'s method: a name of its own");
    return c;
}

std::u16string LibraryCaseOutline(const LibraryCase& c, const std::u16string& package) {
    std::u16string o = u"package t." + package + u"\nclass public W : " + c.base + u"\n  method public " +
                       (c.is_static ? u"static " : u"") + u"整数 m(";
    for (size_t i = 0; i < c.parameters.size(); ++i)
        o += (i ? u", " : u"") + std::u16string(kTypeNames[c.parameters[i]->type]) + u" a" + Digit(int(i));
    o += u")\n    attr @输出名 = " + c.name + u"\n";
    for (size_t i = 0; i < c.parameters.size(); ++i)
        o += u"    Id.t" + Digit(c.parameters[i]->type) + u"(a" + Digit(int(i)) + u")\n";
    return o + u"    返回(" + Number(c.value) + u")\n";
}

// The Java call of a taken case's method (a window started first).
std::string LibraryCaseCall(const LibraryCase& c, const std::string& java_class) {
    std::string arguments;
    for (size_t i = 0; i < c.parameters.size(); ++i) arguments += (i ? ", " : "") + std::string(c.parameters[i]->argument);
    const std::string name = gUtf16ToUtf8(c.name);
    if (c.is_static) return "() -> " + java_class + "." + name + " (" + arguments + ")";
    return "() -> { " + java_class + " o = new " + java_class + " ();" + (c.window ? " o.launch ();" : "") +
           " return o." + name + " (" + arguments + "); }";
}

// What a taken case's run notes: its arguments as Id passes them on.
std::string LibraryCaseNotes(const LibraryCase& c) {
    static const char* const kNoted[] = {"3", "3", "c", "3", "3", "2.5", "true", "s"};
    std::string notes;
    for (const JavaBasic* p : c.parameters) notes += std::string(kNoted[p->type]) + " ";
    return notes;
}

struct Form {
    std::u16string outline;
    bool accepted = false;
    std::vector<std::string> reports;
    std::vector<std::string> files;
    std::string entry;  // package.Class.method of f
};

struct Figures {
    int64_t methods = 0, batches = 0, folded_accepted = 0, compared = 0, refused = 0, findings = 0;
    int64_t only_folded_accepted = 0;  // the checks take the constants' form and refuse the variables' one
    int64_t loops = 0;                 // counted loops whose rounds were checked
    // methods of classes derived from the library's: made, refused, run
    int64_t library_cases = 0, library_refused = 0, library_run = 0;
    std::map<std::string, int64_t> refusals;  // by the message's text without its quoted parts
    std::map<std::string, int64_t> sites;     // operand sites of compared methods ("循环 #1", "call of 3 #2")
    // the forms beyond the statement rows (DiffMethod::features): of the
    // compared methods, and of those the checks refused
    std::map<std::string, int64_t> features, refused_features;
};

// Every operand site of the statement trees below an element, by the
// keyword row of its node and the operand's place ("循环 #1", a call's
// "call of 3 #2"; a node without operands by its row alone).
void CountSites(const CPrgElement* e, std::map<std::string, int64_t>& sites) {
    if (!e) return;
    for (int g = 0; g < 2; ++g)
        if (const CPrgElementGroup* group = e->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i) CountSites(group->GetElementAt(i), sites);
    if (e->GetType() != PRG_STATEMENT || e->GetSubkind() == PRG_SUBKIND_RAW || !e->GetText()[0] ||
        e->GetText()[0] == u'@')
        return;
    const int64_t count = e->GetChildCount(0);
    const BUILTIN_KEYWORD* row = gLookupBuiltinKeyword(e->GetText(), -1, kBuiltinFirstOperator, kBuiltinKeywordCount - 1);
    const std::string name = row ? gUtf16ToUtf8(row->name) : "call of " + std::to_string(count);
    if (count == 0) ++sites[name];
    for (int64_t i = 0; i < count; ++i) {
        const int64_t place = row && row->operand_count > 0 ? std::min<int64_t>(i, row->operand_count - 1) : i;
        ++sites[name + " #" + std::to_string(place)];
    }
}

class DiffBatch {
public:
    DiffBatch(const fs::path& folder, Figures& figures) : folder_(folder), figures_(figures) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "src");
        std::ofstream(folder_ / "Trace.java", std::ios::binary) << kTraceJava;
    }

    void Add(const DiffMethod& m) {
        const size_t k = methods_.size();
        methods_.push_back(m);
        forms_.emplace_back();
        for (int folded = 1; folded >= 0; --folded) {
            Form& form = forms_.back()[folded];
            // package names of letters: a digit is no part of a generated name
            std::u16string package = folded ? u"c" : u"v";
            for (size_t n = k;; n /= 26) {
                package += char16_t(u'a' + n % 26);
                if (n < 26) break;
            }
            form.outline = Outline(m, folded != 0, package);
            GeneratedProgram program;
            program.Add(IdDocument());
            program.Add(form.outline);
            MakeCasts(program.program.Find(u"M"));
            if (!folded) {
                sites_.emplace_back();
                CountSites(program.program.Find(u"M"), sites_.back());
            }
            program.Generate(!m.release);
            bool errors = false;
            for (const std::string& report : program.program.Reports()) {
                form.reports.push_back(report);
                if (report.rfind("W ", 0) == 0) continue;
                if (!errors) {
                    const size_t text = report.find(": ");
                    const std::string message = text == std::string::npos ? report : report.substr(text + 2);
                    // the quoted parts left out
                    std::string kind;
                    bool quoted = false;
                    for (char c : message)
                        if (c == '"') {
                            quoted = !quoted;
                            if (quoted) kind += "\"..\"";
                        } else if (!quoted) {
                            kind += c;
                        }
                    ++figures_.refusals[kind];
                }
                errors = true;
            }
            form.accepted = !errors;
            if (!form.accepted) continue;
            for (const auto& [name, text] : program.files) {
                const fs::path file = gJavaSourceFile(folder_ / "src", program.program.Find(name));
                if (name != u"Id") form.files.push_back(file.string());
                if (name == u"Id" && id_written_) continue;
                std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
                if (name == u"Id") {
                    id_written_ = true;
                    id_file_ = file.string();
                }
            }
            CMemBuffer entry;
            gGetJavaClassName(nullptr, program.program.Find(u"M"), entry);
            form.entry = gUtf16ToUtf8(entry.GetText()) + "." +
                         gUtf16ToUtf8(program.program.Find(u"M/f")->GetCompilingData()->output_name.GetText());
        }
        ++figures_.methods;
        if (forms_.back()[1].accepted) ++figures_.folded_accepted;
        if (!forms_.back()[1].accepted || !forms_.back()[0].accepted) {
            ++figures_.refused;
            for (const std::string& feature : m.features) ++figures_.refused_features[feature];
        }
        if (forms_.back()[1].accepted && !forms_.back()[0].accepted) ++figures_.only_folded_accepted;
    }

    // A method of a class derived from a library class, in a program of its
    // own with the library.
    void AddLibraryCase(const LibraryCase& c) {
        const size_t k = library_cases_.size();
        library_cases_.push_back(c);
        library_forms_.emplace_back();
        LibraryForm& form = library_forms_.back();
        std::u16string package = u"l";
        for (size_t n = k;; n /= 26) {
            package += char16_t(u'a' + n % 26);
            if (n < 26) break;
        }
        library_cases_.back().outline = LibraryCaseOutline(c, package);
        GeneratedProgram program;
        CPrgDocData* library = gLoadProgramDocument(ANDROID_LIBRARY_DOCUMENT);
        if (!library) {
            ADD_FAILURE() << "no library document";
            return;
        }
        program.program.documents.Append(library, 0, u"/plugins/安卓基本类.q");
        library->Release();
        program.Add(IdDocument());
        program.Add(library_cases_.back().outline);
        program.Generate();
        for (const std::string& report : program.program.Reports())
            if (report.rfind("W ", 0) != 0) form.reports.push_back(report);
        ++figures_.library_cases;
        if (c.drawn) {
            const std::vector<std::string> refused163 = {Report(u"m", 163, c.name.c_str())},
                                           refused158 = {Report(u"m", 158, c.name.c_str())};
            if (form.reports == refused163 || form.reports == refused158) {
                ++figures_.library_refused;
                for (const std::string& feature : c.features) ++figures_.refused_features[feature];
            } else {
                LibraryFinding(k, "a name that meets a method the class inherits is not refused");
            }
            return;
        }
        if (!form.reports.empty()) {
            LibraryFinding(k, "a near miss of a method the class inherits is refused");
            return;
        }
        form.accepted = true;
        for (const auto& [name, text] : program.files) {
            const CPrgElement* cls = program.program.Find(name);
            const fs::path file = gJavaSourceFile(folder_ / "src", cls);
            const bool shared = name == u"Id" || cls->GetDocument() == library;
            if (!shared) form.files.push_back(file.string());
            if (name == u"Id" && id_written_) continue;
            if (shared && name != u"Id" && library_written_.count(file.string())) continue;
            std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
            if (name == u"Id") {
                id_written_ = true;
                id_file_ = file.string();
            } else if (shared) {
                library_written_.insert(file.string());
            }
        }
        CMemBuffer java_class;
        gGetJavaClassName(nullptr, program.program.Find(u"W"), java_class);
        form.java_class = gUtf16ToUtf8(java_class.GetText());
    }

    // Compiles and runs the batch; a failure per method that breaks a rule.
    void Run() {
        ++figures_.batches;
        std::set<std::string> failed_files;
        std::string log;
        bool compiled = false;
        for (int attempt = 0; attempt < 3 && !compiled; ++attempt) {
            std::vector<std::string> sources = Sources(failed_files);
            WriteDriver(failed_files);
            sources.push_back((folder_ / "Driver.java").string());
            sources.push_back((folder_ / "Trace.java").string());
            int32_t exit_code = -1;
            log = gCompileJava(sources, (folder_ / "classes").string(), &exit_code);
            compiled = exit_code == 0;
            if (compiled) break;
            // The files javac names go, with their methods.
            size_t before = failed_files.size();
            gForEachTextLine(log, [&](const std::string& line) {
                const size_t at = line.find(".java:");
                if (at != std::string::npos && line.find("error:") != std::string::npos)
                    failed_files.insert(line.substr(0, at + 5));
            });
            if (failed_files.size() == before) break;
        }
        for (size_t k = 0; k < methods_.size(); ++k)
            for (int folded = 0; folded < 2; ++folded)
                for (const std::string& file : forms_[k][folded].files)
                    if (failed_files.count(file))
                        Finding(k, "javac refuses an accepted program:\n" + Excerpt(log, file));
        for (size_t k = 0; k < library_forms_.size(); ++k)
            for (const std::string& file : library_forms_[k].files)
                if (failed_files.count(file))
                    LibraryFinding(k, "javac refuses an accepted near miss:\n" + Excerpt(log, file));
        if (!compiled) {
            if (failed_files.empty()) ADD_FAILURE() << "the batch does not compile:\n" << log.substr(0, 4000);
            return;
        }
        int32_t exit_code = -1;
        const std::string output = gRunJavaMain((folder_ / "classes").string(), u"Driver", &exit_code);
        std::map<std::string, std::string> values;
        gForEachTextLine(output, [&](const std::string& line) {
            const size_t bar = line.find('|');
            if (bar != std::string::npos) values[line.substr(0, bar)] = line.substr(bar + 1);
        });
        for (size_t k = 0; k < methods_.size(); ++k) {
            if (!Runs(k, failed_files)) continue;
            ++figures_.compared;
            std::string c = values["c" + std::to_string(k)];
            const std::string v = values["v" + std::to_string(k)];
            // the names of classes (取类输出名) in the run-time form's package
            const std::string folded_package = forms_[k][1].entry.substr(0, forms_[k][1].entry.find(".rg_AM."));
            const std::string package = forms_[k][0].entry.substr(0, forms_[k][0].entry.find(".rg_AM."));
            for (size_t at = c.find(folded_package + "."); at != std::string::npos; at = c.find(folded_package + ".", at + 1))
                c.replace(at, folded_package.size(), package);
            for (const auto& [site, count] : sites_[k]) figures_.sites[site] += count;
            for (const std::string& feature : methods_[k].features) ++figures_.features[feature];
            if (c != v || !values.count("c" + std::to_string(k)))
                Finding(k, "the folded method returns " + c + ", the run-time one " + v);
            else if (!methods_[k].expected.empty() && v != methods_[k].expected)
                Finding(k, "both forms return " + v + ", where the literals say " + methods_[k].expected);
            // each counted loop noted as often as it went round, or why not
            for (const std::string* value : {static_cast<const std::string*>(&c), &v}) {
                if (value->find("LOOP!") != std::string::npos) {
                    Finding(k, "a counted loop goes round other than its values say: " + *value);
                    break;
                }
            }
            for (size_t at = v.find("LOOP="); at != std::string::npos; at = v.find("LOOP=", at + 1)) ++figures_.loops;
        }
        for (size_t k = 0; k < library_cases_.size(); ++k) {
            if (!LibraryRuns(k, failed_files)) continue;
            ++figures_.library_run;
            for (const std::string& feature : library_cases_[k].features) ++figures_.features[feature];
            const std::string expected =
                std::to_string(library_cases_[k].value) + " | " + LibraryCaseNotes(library_cases_[k]);
            const std::string key = "l" + std::to_string(k);
            if (!values.count(key) || values[key] != expected)
                LibraryFinding(k, "the run gives " + values[key] + ", where the method answers " + expected);
        }
    }

private:
    bool Runs(size_t k, const std::set<std::string>& failed) const {
        for (int folded = 0; folded < 2; ++folded) {
            if (!forms_[k][folded].accepted) return false;
            for (const std::string& file : forms_[k][folded].files)
                if (failed.count(file)) return false;
        }
        return true;
    }

    bool LibraryRuns(size_t k, const std::set<std::string>& failed) const {
        if (!library_forms_[k].accepted) return false;
        for (const std::string& file : library_forms_[k].files)
            if (failed.count(file)) return false;
        return true;
    }

    std::vector<std::string> Sources(const std::set<std::string>& failed) const {
        std::vector<std::string> sources;
        if (!id_file_.empty()) sources.push_back(id_file_);
        // the library's Java, and the runnable Android stand-ins it is compiled and run with
        if (!library_written_.empty()) {
            sources.insert(sources.end(), library_written_.begin(), library_written_.end());
            for (const auto& entry : fs::recursive_directory_iterator(LAUNCH_STUB_SOURCES "/android"))
                if (entry.path().extension() == ".java") sources.push_back(entry.path().string());
        }
        for (size_t k = 0; k < library_forms_.size(); ++k)
            for (const std::string& file : library_forms_[k].files)
                if (!failed.count(file)) sources.push_back(file);
        for (size_t k = 0; k < forms_.size(); ++k)
            for (int folded = 0; folded < 2; ++folded)
                for (const std::string& file : forms_[k][folded].files)
                    if (!failed.count(file)) sources.push_back(file);
        return sources;
    }

    void WriteDriver(const std::set<std::string>& failed) const {
        std::string driver =
            "public class Driver {\n    static void show (String key, java.util.concurrent.Callable<Object> f) {\n"
            "        String value;\n        trace.Trace.start ();\n        try { value = String.valueOf (f.call ()); }\n"
            "        catch (Throwable e) { value = \"EXCEPTION \" + e.getClass ().getName (); }\n"
            "        value += \" | \" + trace.Trace.take ();\n"
            "        StringBuilder b = new StringBuilder ();\n"
            "        for (char c : value.toCharArray ())\n"
            "            if (c < 32 || c == 127 || (c >= 0xD800 && c <= 0xDFFF)) b.append (String.format (\"\\\\u%04X\", (int) c));\n"
            "            else b.append (c);\n"
            "        value = b.toString ();\n"
            "        System.out.println (key + \"|\" + value.replace (\"\\n\", \"\\\\n\"));\n    }\n"
            "    public static void main (String[] args) {\n";
        for (size_t k = 0; k < forms_.size(); ++k) {
            if (!Runs(k, failed)) continue;
            for (int folded = 0; folded < 2; ++folded)
                driver += std::string("        show (\"") + (folded ? "c" : "v") + std::to_string(k) + "\", () -> " +
                          forms_[k][folded].entry + " ());\n";
        }
        for (size_t k = 0; k < library_cases_.size(); ++k)
            if (LibraryRuns(k, failed))
                driver += "        show (\"l" + std::to_string(k) + "\", " +
                          LibraryCaseCall(library_cases_[k], library_forms_[k].java_class) + ");\n";
        driver += "    }\n}\n";
        std::ofstream(folder_ / "Driver.java", std::ios::binary) << driver;
    }

    static std::string Excerpt(const std::string& log, const std::string& file) {
        std::string out;
        for (size_t at = log.find(file); at != std::string::npos && out.size() < 1500; at = log.find(file, at + 1)) {
            size_t end = log.find('\n', at);
            end = log.find('\n', end == std::string::npos ? log.size() : end + 1);
            out += log.substr(at, (end == std::string::npos ? log.size() : end) - at) + "\n";
        }
        return out;
    }

    void Finding(size_t k, const std::string& what) {
        ++figures_.findings;
        const DiffMethod& m = methods_[k];
        std::string text = "method of seed " + std::to_string(m.seed) + (m.seed ? "" : " (a known case)") + ": " + what +
                           "\n--- folded form:\n" + gTextWithoutCarriageReturns(forms_[k][1].outline) +
                           "--- run-time form:\n" +
                           gTextWithoutCarriageReturns(forms_[k][0].outline);
        for (int folded = 1; folded >= 0; --folded)
            for (const std::string& report : forms_[k][folded].reports) text += "  " + report + "\n";
        ADD_FAILURE() << text;
    }

    void LibraryFinding(size_t k, const std::string& what) {
        ++figures_.findings;
        const LibraryCase& c = library_cases_[k];
        std::string text = "library case of seed " + std::to_string(c.seed) + ": " + what + "\n" +
                           gTextWithoutCarriageReturns(c.outline);
        for (const std::string& report : library_forms_[k].reports) text += "  " + report + "\n";
        ADD_FAILURE() << text;
    }

    fs::path folder_;
    Figures& figures_;
    std::vector<DiffMethod> methods_;
    std::vector<std::array<Form, 2>> forms_;
    std::vector<std::map<std::string, int64_t>> sites_;  // of each method's run-time form
    bool id_written_ = false;
    std::string id_file_;
    struct LibraryForm {
        bool accepted = false;
        std::vector<std::string> reports;
        std::vector<std::string> files;
        std::string java_class;
    };
    std::vector<LibraryCase> library_cases_;
    std::vector<LibraryForm> library_forms_;
    std::set<std::string> library_written_;  // the library's classes' files
};

// The forms beyond the statement rows that a run takes: true where a
// compared method must have taken it, false where the checks refuse it.
const std::pair<const char*, bool> kRequiredFeatures[] = {
    {"release build", true},
    {"local constant", true},
    {"instance method", true},
    {"override of a virtual method", true},
    {"redefinition of a method", true},
    {"父对象", true},
    {"本对象", true},
    {"inherited field", true},
    {"call of a virtual method", true},
    {"call of a method of an object", true},
    {"virtual call through a base class reference", true},
    {"call of an own method", true},
    {"static member array", true},
    {"array field", true},
    {"array initialiser", true},
    {"array initialiser of two dimensions", true},
    {"array initialiser of a member", true},
    {"array of objects", true},
    {"array parameter", true},
    {"array returned", true},
    {"object parameter", true},
    {"object returned", true},
    {"loop variable of type 字节", true},
    {"loop variable of type 短整数", true},
    {"loop variable of type 字符", true},
    {"loop variable of type 整数", true},
    {"loop variable of type 长整数", true},
    {"loop variable over the end of its range", true},
    {"loop variable a static member", true},
    {"loop variable a field", true},
    {"loop variable an array element", true},
    {"loop variable a field of this object", true},
    {"text compared with 空对象", true},
    {"literal in place of a declared one", true},
    {"hex literal at a 长整数 declaration", true},
    {"hex literal at a 小数 declaration", true},
    {"hex literal at a 整数 declaration", true},
    {"hex literal in an array initialiser", true},
    {"hex literal as a property value", true},
    {"signed hex literal at a 整数 declaration", true},
    {"signed hex literal at a 长整数 declaration", true},
    {"signed hex literal at a 小数 declaration", true},
    {"output name of a class", true},
    {"output name of a method", true},
    {"output name of a local", true},
    {"output name that hides a Java name", false},
    {"name of the generated code's method on a library window's class", false},
    {"name of the library's Java method on a library window's class", false},
    {"name of Android's method on a library window's class", false},
    {"name of the generated code's method on a library control's class", false},
    {"name of the library's Java method on a library control's class", false},
    {"name of Android's method on a library control's class", false},
    {"near miss of a library window's method: another case", true},
    {"near miss of a library window's method: a name one longer", true},
    {"near miss of a library window's method: a name one shorter", true},
    {"near miss of a library window's method: one parameter more", true},
    {"near miss of a library control's method: another case", true},
    {"near miss of a library control's method: a name one longer", true},
    {"near miss of a library control's method: one parameter more", true},
    {"near miss of a library control's method: other parameter types", true},
    {"static method of a library window's class", true},
    {"static method of a library control's class", true},
    {"loop variable ending at its type's limit", true},
    {"loop variable set in the body", true},
    {"value cast to a narrower place", true},
    {"text compared with a text", false},
    {"text joined with 字节", false},
    {"text joined with 短整数", false},
    {"text joined with 字符", false},
    {"text joined with 整数", false},
    {"text joined with 长整数", false},
    {"text joined with 小数", false},
    {"text joined with 逻辑型", false},
};

TEST(CompilerDifferentialTest, FoldedMethodsReturnWhatTheRunTimeOnesDo) {
    const int64_t batches = tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_BATCHES", kDefaultBatches);
    const int64_t seconds = tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_SECONDS", 0);
    const uint64_t first_seed = uint64_t(tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_SEED", 1));
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    uint64_t seed = first_seed;
    for (int64_t batch = 0;; ++batch) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds) : batch >= batches)
            break;
        // a folder of the process's own: another run may be going on
        DiffBatch run(fs::path(testing::TempDir()) / ("tessor-compiler-diff-" + std::to_string(getpid())), figures);
        int count = 0;
        if (batch == 0)
            for (const DiffMethod& m : KnownMethods()) {
                run.Add(m);
                ++count;
            }
        for (; count < kMethodsPerBatch; ++count) run.Add(RandomMethod(seed++));
        for (int i = 0; i < kLibraryCasesPerBatch; ++i) run.AddLibraryCase(RandomLibraryCase(seed++));
        run.Run();
        if (figures.findings > 50) break;
    }
    std::printf("compiler differential: %lld methods in %lld batches, %lld folded forms accepted, %lld compared, "
                "%lld with a form refused (%lld only the run-time one), %lld findings (seeds %llu..%llu)\n",
                (long long)figures.methods, (long long)figures.batches, (long long)figures.folded_accepted,
                (long long)figures.compared, (long long)figures.refused, (long long)figures.only_folded_accepted,
                (long long)figures.findings,
                (unsigned long long)first_seed, (unsigned long long)(seed - 1));
    for (const auto& [message, count] : figures.refusals)
        std::printf("  refused %lld: %s\n", (long long)count, message.c_str());
    std::printf("  methods of classes derived from the library's: %lld, %lld names of inherited methods refused, "
                "%lld near misses run\n",
                (long long)figures.library_cases, (long long)figures.library_refused, (long long)figures.library_run);
    std::printf("  %lld counted loops checked against their values; operand sites of the compared methods:\n",
                (long long)figures.loops);
    std::string sites;
    for (const auto& [site, count] : figures.sites) sites += "  " + site + " " + std::to_string(count);
    std::printf("%s\n", sites.c_str());
    std::string features;
    for (const auto& [feature, count] : figures.features) features += "  " + feature + " " + std::to_string(count);
    std::printf("  forms of the compared methods:\n%s\n", features.c_str());
    features.clear();
    for (const auto& [feature, count] : figures.refused_features)
        features += "  " + feature + " " + std::to_string(count);
    std::printf("  forms of the methods a form of which the checks refused:\n%s\n", features.c_str());
    // A run of fewer than three batches (the sanitizer build's one) is too
    // small to take every form and operand: it compares the values only.
    if (figures.batches < 3) return;
    // Every form was taken by a compared method, or, where the checks refuse
    // it, made (and refused by the checks, never by javac).
    for (const auto& [feature, compared] : kRequiredFeatures) {
        if (compared)
            EXPECT_GT(figures.features[feature], 0) << feature << " was not taken";
        else
            EXPECT_GT(figures.features[feature] + figures.refused_features[feature], 0) << feature << " was not made";
    }
    // Every operand of every row of the keyword table was taken by a method
    // that both forms ran (a row added later is walked without a new list).
    for (int32_t id = kBuiltinFirstOperator; id < kBuiltinKeywordCount; ++id) {
        const BUILTIN_KEYWORD* row = gGetBuiltinKeyword(id);
        if (IsOutsideTheWalk(id) || AlwaysRefuses(id)) continue;
        const std::string name = gUtf16ToUtf8(row->name);
        if (row->operand_count == 0) {
            EXPECT_GT(figures.sites[name], 0) << name << " was not taken";
        }
        for (int32_t i = 0; i < row->operand_count; ++i)
            EXPECT_GT(figures.sites[name + " #" + std::to_string(i)], 0) << name << " #" << i << " was not taken";
    }
    for (int parameters = 1; parameters <= 3; ++parameters)
        EXPECT_GT(figures.sites["call of " + std::to_string(parameters) + " #" + std::to_string(parameters - 1)], 0);
    EXPECT_GT(figures.loops, 0);
}

}  // namespace
