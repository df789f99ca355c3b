// Bracket matching in one line: nesting, quotes, escapes and mismatches.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/nebracket.h"

namespace {

TEST(BracketTest, PartnersAcrossNestingAndQuotes) {
    struct Case {
        const char16_t* text;
        int64_t at;
        int64_t partner;  // -1: none
    } cases[] = {
        {u"f(a)", 1, 3},
        {u"f(a)", 3, 1},
        {u"f(a[1], {2})", 1, 11},
        {u"f(a[1], {2})", 3, 5},
        {u"f(a[1], {2})", 10, 8},
        {u"((()))", 1, 4},
        // Brackets in quotes do not count, nor do escaped quotes end them.
        {u"f(\")\", a)", 1, 8},
        {u"f('(', \"\\\")\")", 1, 12},
        {u"f(\")\")", 3, -1},
        // Unclosed, unopened and crossed pairs.
        {u"f(a", 1, -1},
        {u"a)", 1, -1},
        {u"(]", 0, -1},
        {u"([)]", 0, -1},
        {u"abc", 1, -1},
        {u"", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(gFindMatchingBracket(c.text, c.at), c.partner);
    }
}

TEST(BracketTest, TheBracketAtOrBeforeTheCaret) {
    EXPECT_EQ(gFindBracketAtCaret(u"f(a)", 1), 1);
    EXPECT_EQ(gFindBracketAtCaret(u"f(a)", 4), 3);
    EXPECT_EQ(gFindBracketAtCaret(u"f(a)", 0), -1);
    EXPECT_EQ(gFindBracketAtCaret(u"f(\"(\")", 4), -1);
    EXPECT_EQ(gFindBracketAtCaret(u"", 0), -1);
}

}  // namespace
