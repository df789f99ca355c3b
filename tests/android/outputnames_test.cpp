/*
 * Exercises the generator of output names: splitting a name into base and trailing counter, adding
 * the "rg_" prefix, translating through a helper, short names, and names reserved by a target
 * language's keyword list. Reserved names are added first and fixed with a snapshot, and reset
 * returns to that snapshot. Each base then keeps the largest counter seen, so the next name uses
 * the counter after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/outputnames.h"
#include "testsink.h"

namespace {

// Each call gets a fresh scratch buffer. Only the generator's own state carries counters from one
// call to the next.
std::u16string Make(COutputNameGenerator& names, const char16_t* name) {
    CMemBuffer out;
    return names.MakeGeneratedName(name, out);
}

// Only the text matters here. An entry with empty text ends the keyword list.
BUILTIN_NAME Entry(const char16_t* text) { return BUILTIN_NAME{text, 0, 0}; }

TEST(OutputNamesTest, SplitsTrailingDigits) {
    struct Case {
        const char16_t* name;
        std::u16string base;
        int64_t suffix;
    } cases[] = {
        {u"class", u"class", 0},  {u"class1", u"class", 1}, {u"a12b34", u"a12b", 34},
        {u"007", u"", 7},         {u"", u"", 0},
        // More than 18 digits are no counter: they stay in the base.
        {u"x99999999999999999999999", u"x99999999999999999999999", 0},
        {u"x1234567890123456789", u"x1234567890123456789", 0},
        {u"x999999999999999999", u"x", 999999999999999999},
    };
    for (const Case& c : cases) {
        CMemBuffer base;
        // Starts at -1 so that cases expecting 0 prove the call wrote the suffix.
        int64_t suffix = -1;
        gSplitNumberedName(c.name, base, &suffix);
        EXPECT_EQ(std::u16string(base.GetText()), c.base);
        EXPECT_EQ(suffix, c.suffix);
    }
}

TEST(OutputNamesTest, TranslatedNamesGetThePrefixAndACounter) {
    CRecordingSink helper;  // translates "x" to "Ax"
    COutputNameGenerator names(&helper, nullptr);
    EXPECT_EQ(Make(names, u"中文"), u"rg_A中文");
    EXPECT_EQ(Make(names, u"中文"), u"rg_A中文1");
    // The "7" is split off first, so the base "中文" is repeated and takes the next counter, 2.
    EXPECT_EQ(Make(names, u"中文7"), u"rg_A中文2");  // trailing digits are dropped first
    EXPECT_EQ(Make(names, u"b.c"), u"rg_Ab.c");
}

TEST(OutputNamesTest, PrefixRules) {
    COutputNameGenerator names(nullptr, nullptr);  // names are taken as they are
    EXPECT_EQ(Make(names, u"rg_done"), u"rg_done");
    // A leading underscore joins the prefix rather than doubling it: "rg_under", not "rg__under".
    EXPECT_EQ(Make(names, u"_under"), u"rg_under");
    EXPECT_EQ(Make(names, u"plain"), u"rg_plain");
    EXPECT_EQ(Make(names, u"rg_done"), u"rg_done1");
}

TEST(OutputNamesTest, ShortNames) {
    int on = 1;
    CRecordingSink helper;
    COutputNameGenerator names(&helper, &on);
    // With short names on, a translated undotted name shrinks to the bare prefix, so only the
    // counter tells the names apart.
    EXPECT_EQ(Make(names, u"甲"), u"rg_");
    EXPECT_EQ(Make(names, u"乙"), u"rg_1");
    EXPECT_EQ(Make(names, u"丙"), u"rg_2");
    EXPECT_EQ(Make(names, u"包.类"), u"rg_A包.类");  // a dotted name is still translated
}

TEST(OutputNamesTest, ReservedNamesAndTheSnapshot) {
    const BUILTIN_NAME keywords[] = {Entry(u"class"), Entry(u"rg_x12"), Entry(u"base9"), Entry(u"int"), Entry(u""),
                                     Entry(u"never")};
    TARGET_LANGUAGE_DESC target{keywords, nullptr, nullptr, 0, nullptr, 0};
    CCompilePreprocessor context(nullptr, &target, nullptr);
    COutputNameGenerator& names = context.names;
    // Four entries: "class", "rg_x12", "base9" and "int". The empty fifth entry stops the list, so
    // "never" is not reserved.
    EXPECT_EQ(names.GetReservedCount(), 4);  // the list ends at the empty entry

    EXPECT_TRUE(names.IsReservedName(u"class"));
    EXPECT_FALSE(names.IsReservedName(u"class1"));
    // "base9" reserves base "base" with counters 0 to 9. So "base" and "base9" match, but "base10"
    // does not, and "class1" exceeds class's counter 0.
    EXPECT_TRUE(names.IsReservedName(u"base"));
    EXPECT_TRUE(names.IsReservedName(u"base9"));
    EXPECT_FALSE(names.IsReservedName(u"base10"));
    EXPECT_FALSE(names.IsReservedName(u"never"));

    // A reserved base with suffix 12 makes the next generated name carry 13.
    EXPECT_EQ(Make(names, u"x"), u"rg_x13");
    EXPECT_EQ(Make(names, u"y"), u"rg_y");
    // Generated names never become reserved ones.
    EXPECT_FALSE(names.IsReservedName(u"rg_y"));

    // A new run starts from the reserved names again.
    names.ResetToReserved();
    // Only the four reserved names stay live; "rg_y" and "rg_x13" are forgotten.
    EXPECT_EQ(names.GetLiveCount(), 4);
    EXPECT_EQ(Make(names, u"y"), u"rg_y");
    EXPECT_EQ(Make(names, u"x"), u"rg_x13");

    CCompilePreprocessor without(nullptr, nullptr, nullptr);
    EXPECT_EQ(without.names.GetReservedCount(), 0);
    EXPECT_EQ(Make(without.names, u"x"), u"rg_x");
}

TEST(OutputNamesTest, AReservedNameKeepsTheLargestSuffix) {
    COutputNameGenerator names(nullptr, nullptr);
    names.AddReservedName(u"rg_a5");
    names.AddReservedName(u"rg_a3");
    names.AddReservedName(u"rg_a");
    // The order of adding does not matter: base "rg_a" keeps the largest counter, 5.
    names.TakeReservedSnapshot();
    EXPECT_TRUE(names.IsReservedName(u"rg_a5"));
    EXPECT_FALSE(names.IsReservedName(u"rg_a6"));
    EXPECT_EQ(Make(names, u"a"), u"rg_a6");
}

TEST(OutputNamesTest, AHugeReservedSuffixNeverOverflowsTheCounter) {
    COutputNameGenerator names(nullptr, nullptr);
    names.AddReservedName(u"rg_b999999999999999999");  // 18 digits: a counter
    names.AddReservedName(u"rg_c99999999999999999999999");  // a longer run: a base of its own
    names.TakeReservedSnapshot();
    // The 18-digit counter plus one needs 19 digits, which still fits in int64_t.
    EXPECT_EQ(Make(names, u"b"), u"rg_b1000000000000000000");
    EXPECT_TRUE(names.IsReservedName(u"rg_c99999999999999999999999"));
    EXPECT_FALSE(names.IsReservedName(u"rg_c"));
    EXPECT_EQ(Make(names, u"c"), u"rg_c");
    // The 23-digit run is part of the reserved base, whose counter is 0, so this name gets counter
    // 1.
    EXPECT_EQ(Make(names, u"c99999999999999999999999"), u"rg_c999999999999999999999991");
}

}  // namespace
