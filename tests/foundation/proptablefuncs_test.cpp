/*
 * Runs the text property table's built-in functions through its parser. Each case is parsed as the
 * row "r = expression", and the text of r is compared with the expected answer. The fixture links
 * the table to a parent and to a cook table, and the cook table has a parent of its own, so key
 * lookups and cook reads can reach inherited rows. A second test shows that the cook table keeps
 * values across separate parses and that a table without one keeps nothing. A third checks the
 * accepted argument counts of all 27 built-ins, that the built-in list holds exactly that many,
 * and that names match case-sensitively.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/textproptable.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

// Reads "r = <expression>" into a table (with a cook table) and answers r,
// or "<error>" for a syntax error.
class BuiltinFunctions : public ::testing::Test {
protected:
    // The parent gives IsAccessable a key that lies outside the table itself. The cook table's
    // parent gives GetCook a value it can reach only through inheritance, even though
    // IsHasCook(inherited) is expected to be false.
    void SetUp() override {
        table_.SetParent(&parent_);
        table_.SetCookTable(&cook_);
        cook_.SetParent(&cook_parent_);
        parent_.Add(u"in_parent", u"p");
        cook_parent_.Add(u"inherited", u"from cook parent");
    }
    // Parses into the same table_ on every call, so cook values stored by earlier expressions stay
    // visible to later ones. A false return from ParseText is turned into the marker "<error>".
    std::string Eval(const std::string& expression) {
        std::u16string text = gUtf8ToUtf16("r = " + expression);
        if (!CTextPropertyTable::ParseText(&table_, text.data(), text.data() + text.size())) return "<error>";
        return U8(table_.GetText(u"r"));
    }
    CUniqueTextPropertyTable table_, parent_, cook_, cook_parent_;
};

struct Case {
    const char* expression;
    const char* result;
};

// Overflow wraps at 32 bits: 2147483647 + 1 gives -2147483648 and 65536 * 65536 gives 0, but a
// literal too large to fit saturates to 2147483647. Text that is not a number reads as its leading
// number or 0, and division by zero yields 0. Pick clamps its index into the list and trims spaces
// from the chosen item.
const Case kCases[] = {
    // arithmetic, 32-bit with wrap-around
    {"nAdd(1, 2, 3)", "6"},
    {"nAdd(2147483647, 1)", "-2147483648"},
    {"nAdd(abc, 5)", "5"},
    {"nAdd(\"12x\", \" 3\")", "15"},
    {"nSub(10, 3, 2)", "5"},
    {"nSub(-2147483648, 1)", "2147483647"},
    {"nMul(6, 7)", "42"},
    {"nMul(65536, 65536)", "0"},
    {"nDiv(7, 2)", "3"},
    {"nDiv(-7, 2)", "-3"},
    {"nDiv(7, 0)", "0"},
    {"nDiv(100, 0, 5)", "0"},
    {"nDiv(100, 5, 2)", "10"},
    {"nDiv(-2147483648, -1)", "-2147483648"},
    {"nAdd(99999999999, 0)", "2147483647"},
    // numeric comparison
    {"nGreater(10, 9)", "true"},
    {"nGreater(9, 10)", "false"},
    {"nGreaterEqual(3, 3)", "true"},
    {"nEqual(007, 7)", "true"},
    {"nNotEqual(1, 2)", "true"},
    {"nLesser(-1, 0)", "true"},
    {"nLesserEqual(2, 1)", "false"},
    // texts
    {"IsEmptyStr(\"\")", "true"},
    {"IsEmptyStr(x)", "false"},
    {"tEqual(Abc, aBC)", "true"},
    {"tNotEqual(Abc, aBC)", "false"},
    {"tcEqual(Abc, aBC)", "false"},
    {"tcNotEqual(Abc, aBC)", "true"},
    {"tcEqual(\"中\", \"中\")", "true"},
    // booleans
    {"bEqual(1, true)", "true"},
    {"bEqual(0, maybe)", "true"},
    {"bNotEqual(真, 假)", "true"},
    {"And(1, \"\")", "true"},
    {"And(1, 0)", "false"},
    {"And(true, 真, 1, \"\")", "true"},
    {"And(1, yes)", "false"},
    {"Or(0, false)", "false"},
    {"Or(0, 真)", "true"},
    {"Or(0, no, \"\")", "true"},
    {"IsTrue(真)", "true"},
    {"IsTrue(假)", "false"},
    {"IsTrue(\"\")", "true"},
    {"IsFalse(maybe)", "true"},
    {"IsFalse(1)", "false"},
    // lists
    {"Pick(1, \"a, b , c\")", "b"},
    {"Pick(5, \"a,b,c\")", "c"},
    {"Pick(-1, \"a,b,c\")", "a"},
    {"Pick(1, \"a,,c\")", ""},
    {"Pick(0, \"\")", ""},
    {"Pick(x, \" solo \")", "solo"},
    // keys
    {"IsAccessable(in_parent)", "true"},
    {"IsAccessable(nowhere)", "false"},
    // the cook table
    {"GetCook(absent, fallback)", "fallback"},
    {"GetCook(inherited, fallback)", "from cook parent"},
    {"GetCook(\"\", fallback)", "fallback"},
    {"IsHasCook(inherited)", "false"},
};

TEST_F(BuiltinFunctions, ComputeTheirResults) {
    for (const auto& c : kCases) {
        // All cases share one assertion, so each failure is labelled with its expression.
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Eval(c.expression), c.result);
    }
}

TEST_F(BuiltinFunctions, CookTableRemembersValues) {
    // "+" joins the texts of the results; SetCook contributes an empty text, which leaves just
    // "true".
    EXPECT_EQ(Eval("SetCook(name, value) + IsHasCook(name)"), "true");
    EXPECT_EQ(Eval("GetCook(name, none)"), "value");
    // The value is stored in cook_ itself, not in table_.
    EXPECT_EQ(U8(cook_.GetText(u"name")), "value");
    EXPECT_EQ(Eval("RemoveCook(name) + IsHasCook(name) + GetCook(name, none)"), "falsenone");
    EXPECT_EQ(Eval("IsAccessable(r)"), "true");  // the table's own rows count too

    // without a cook table nothing is remembered
    CUniqueTextPropertyTable lone;
    // With no cook table, IsHasCook gives false and GetCook gives its fallback d; SetCook and
    // RemoveCook add nothing, so the joined text is "falsed".
    std::u16string text = u"a = SetCook(x, 1) + IsHasCook(x) + GetCook(x, d) + RemoveCook(x)";
    ASSERT_EQ(CTextPropertyTable::ParseText(&lone, text.data(), text.data() + text.size()), 1);
    EXPECT_EQ(U8(lone.GetText(u"a")), "falsed");
}

TEST_F(BuiltinFunctions, WrongArgumentCountsAreSyntaxErrors) {
    struct Arity {
        const char* name;
        int min, max;  // accepted counts; max -1 for no upper limit
    } functions[] = {
        {"nAdd", 2, -1},         {"nSub", 2, -1},      {"nMul", 2, -1},       {"nDiv", 2, -1},
        {"nGreater", 2, 2},      {"nGreaterEqual", 2, 2}, {"nEqual", 2, 2},    {"nNotEqual", 2, 2},
        {"nLesser", 2, 2},       {"nLesserEqual", 2, 2}, {"IsEmptyStr", 1, 1}, {"tEqual", 2, 2},
        {"tNotEqual", 2, 2},     {"tcEqual", 2, 2},    {"tcNotEqual", 2, 2},  {"bEqual", 2, 2},
        {"bNotEqual", 2, 2},     {"And", 2, -1},       {"Or", 2, -1},         {"IsTrue", 1, 1},
        {"IsFalse", 1, 1},       {"SetCook", 2, 2},    {"GetCook", 2, 2},     {"IsHasCook", 1, 1},
        {"RemoveCook", 1, 1},    {"Pick", 2, 2},       {"IsAccessable", 1, 1},
    };
    // Keeps this table in step with the built-in list, which is counted by walking it up to the
    // entry with a null callback.
    ASSERT_EQ(std::size(functions), 27u);
    int builtins = 0;
    for (const PROPTABLE_FUNCTION* f = gGetBuiltinPropTableFunctions(); f->callback; ++f) ++builtins;
    EXPECT_EQ(builtins, 27);
    for (const auto& f : functions) {
        for (int argc = 0; argc <= 4; ++argc) {
            std::string call = std::string(f.name) + "(";
            // Builds calls with 0 to 4 arguments, each the literal 1, e.g. "nAdd(1, 1, 1)" for
            // argc 3.
            for (int i = 0; i < argc; ++i) call += i ? ", 1" : "1";
            call += ")";
            SCOPED_TRACE(call);
            // A max of -1 accepts any count from min upward, so nAdd accepts 2, 3 and 4 arguments
            // here but rejects 0 and 1.
            bool accepted = argc >= f.min && (f.max < 0 || argc <= f.max);
            EXPECT_EQ(Eval(call) != "<error>", accepted);
        }
        // names are matched exactly
        std::string lower = f.name;
        // XOR with 0x20 flips the ASCII case of the first letter, e.g. nAdd becomes NAdd and
        // IsTrue becomes isTrue; the changed name must fail to parse.
        lower[0] = char(lower[0] ^ 0x20);
        EXPECT_EQ(Eval(lower + "(1, 1)"), "<error>") << lower;
    }
}

}  // namespace
