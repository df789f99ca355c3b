// The coloured text record: search hits marked within a limit, kept
// backgrounds, runs of equal colours.
#include <gtest/gtest.h>

#include <string>

#include "editor/core/necolouredtext.h"
#include "editor/core/rowlayout.h"
#include "progdoc/vocabulary.h"
#include "testdoc.h"

namespace {

// The text's backgrounds as one character each: 'm' a marked hit, 'k' a
// kept background, '.' anything else.
std::string Backgrounds(const CNEColouredText& text) {
    std::string out;
    for (int64_t i = 0; i < text.GetLength(); ++i) {
        const int32_t b = text.GetColours(i).background;
        out += b == NE_COLOUR_HIT_BACKGROUND ? 'm' : b == NE_COLOUR_KEPT_BACKGROUND ? 'k' : '.';
    }
    return out;
}

TEST(NEColouredTextTest, HitsAreMarkedWhollyInsideTheLimit) {
    struct Case {
        const char16_t* text;
        const char16_t* what;
        int64_t limit;
        bool match_case, whole_word;
        const char* marked;
        int64_t hits;
    } cases[] = {
        {u"abab", u"ab", 3, true, false, "mm..", 1},
        {u"abab", u"ab", 4, true, false, "mmmm", 2},
        {u"abab", u"ab", 99, true, false, "mmmm", 2},
        {u"abab", u"ab", -1, true, false, "....", 0},
        {u"abab", u"ab", 1, true, false, "....", 0},
        {u"AbaB", u"ab", 4, false, false, "mmmm", 2},
        {u"AbaB", u"ab", 4, true, false, "....", 0},
        {u"ab abc", u"ab", 6, true, true, "mm....", 1},
        {u"aaaa", u"aa", 4, true, false, "mmmm", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.marked) + " limit " + std::to_string(c.limit));
        CNEColouredText text(c.text);
        EXPECT_EQ(text.MarkHits(c.limit, c.what, c.match_case, c.whole_word, 58), c.hits);
        EXPECT_EQ(Backgrounds(text), c.marked);
    }
}

TEST(NEColouredTextTest, AKeptBackgroundKeepsItsColoursAndRunsFollowThePairs) {
    CNEColouredText text(u"xabx", NE_COLOUR_PAIR{30, NE_COLOUR_NO_BACKGROUND});
    text.SetColours(2, 3, NE_COLOUR_PAIR{61, NE_COLOUR_KEPT_BACKGROUND});
    EXPECT_EQ(text.MarkHits(4, u"ab", true, false, 58), 1);
    EXPECT_EQ(Backgrounds(text), ".mk.");
    EXPECT_EQ(text.GetColours(1), (NE_COLOUR_PAIR{58, NE_COLOUR_HIT_BACKGROUND}));
    EXPECT_EQ(text.GetColours(2), (NE_COLOUR_PAIR{61, NE_COLOUR_KEPT_BACKGROUND}));
    // Text colour -1 leaves the text colour alone.
    CNEColouredText plain(u"ab");
    plain.MarkHits(2, u"b", true, false, -1);
    EXPECT_EQ(plain.GetColours(1), (NE_COLOUR_PAIR{30, NE_COLOUR_HIT_BACKGROUND}));

    const auto runs = text.GetRuns();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].start, 1);
    EXPECT_EQ(runs[1].length, 1);
    CNEColouredText same(u"abc");
    ASSERT_EQ(same.GetRuns().size(), 1u);
    EXPECT_EQ(same.GetRuns()[0].length, 3);
}

// A method's statement lines are coloured with the names it declares:
// those take style 32, and "@" is an operator there rather than the start of
// raw text to the line's end.
TEST(NELineColourTest, AMethodsNamesColourItsStatementLines) {
    NETestDoc t;
    CPrgElement* local = t.method->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    local->SetText(u"局部");
    std::vector<BUILTIN_NAME> names;
    gCollectNEMethodNames(t.method, names);
    ASSERT_EQ(names.size(), 2u);  // the parameter and the local
    const std::u16string line = u"局部 = 参数 @ 乙";
    std::vector<NE_TEXT_RUN> with, without;
    gColouriseLineText(line.c_str(), int64_t(line.size()), &names, with);
    gColouriseLineText(line.c_str(), int64_t(line.size()), nullptr, without);
    auto style_at = [](const std::vector<NE_TEXT_RUN>& runs, int32_t at) {
        for (const NE_TEXT_RUN& run : runs)
            if (at >= run.start && at < run.start + run.length) return run.style;
        return -1;
    };
    EXPECT_EQ(style_at(with, 0), 32);
    EXPECT_EQ(style_at(with, 5), 32);
    EXPECT_EQ(style_at(with, 8), 49);
    EXPECT_EQ(style_at(with, 10), 30);
    EXPECT_EQ(style_at(without, 0), 30);
    EXPECT_EQ(style_at(without, 10), 54);  // raw to the end
    gCollectNEMethodNames(t.cls, names);
    EXPECT_TRUE(names.empty());
}

}  // namespace
