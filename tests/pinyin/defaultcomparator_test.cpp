/*
 * Checks the default input-method comparator. A table of pattern, name and prefix cases pins down
 * case-insensitive literal matching. An object embedded in another struct shows that its reference
 * count stays usable after every handed-out reference is released.
 */
#include <gtest/gtest.h>

#include "ide/core/inputmethodcomparator.h"

namespace {

TEST(DefaultInputMethodComparator, MatchesIgnoringCase) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool prefix;
        bool matches;
    };
    // An empty or null pattern matches any name as a prefix but only an empty name exactly, and a
    // null name never matches. Letters compare without case even after a CJK character, as 中a
    // against 中Ab shows.
    const Case cases[] = {
        {u"", u"abc", true, true},    {u"", u"", true, true},      {u"", u"abc", false, false},
        {u"", u"", false, true},      {nullptr, u"x", true, true}, {u"ab", u"ABC", true, true},
        {u"ab", u"ab", true, true},   {u"ab", u"xab", true, false}, {u"ab", u"a", true, false},
        {u"ab", u"AB", false, true},  {u"ab", u"abc", false, false}, {u"中a", u"中Ab", true, true},
        {u"ab", nullptr, true, false},
    };
    CDefaultInputMethodComparator comparator;
    for (const Case& c : cases) {
        EXPECT_TRUE(comparator.SetPattern(c.pattern));
        EXPECT_EQ(comparator.IsMatch(c.name, c.prefix), c.matches)
            << (c.pattern ? "pattern" : "null pattern") << " prefix " << c.prefix;
    }
}

// The comparator is a member of its owner; handing it out and taking every
// reference back must leave it alive.
TEST(DefaultInputMethodComparator, LastReleaseKeepsTheObject) {
    struct Owner {
        int before = 1;
        CDefaultInputMethodComparator comparator;
        int after = 2;
    } owner;
    CInputMethodComparator* handed[3];
    for (auto& h : handed) {
        owner.comparator.AddRef();
        h = &owner.comparator;
    }
    // Each Release returns 0 here and the count never falls below 1, so extra releases leave the
    // member and the ints on either side of it intact.
    for (auto* h : handed) EXPECT_EQ(h->Release(), 0);
    EXPECT_EQ(owner.comparator.RefCount(), 1);
    EXPECT_EQ(owner.comparator.Release(), 0);
    EXPECT_EQ(owner.comparator.Release(), 0);
    EXPECT_EQ(owner.comparator.RefCount(), 1);
    EXPECT_TRUE(owner.comparator.SetPattern(u"ok"));
    EXPECT_TRUE(owner.comparator.IsMatch(u"OK", false));
    EXPECT_EQ(owner.before + owner.after, 3);
}

}  // namespace
