/*
 * Keeps the text and one colour pair per UTF-16 unit, as two equal-length vectors fixed at
 * construction. SetColours and MarkHits rewrite ranges of pairs, and GetRuns merges equal
 * neighbours into runs for drawing.
 */
#include "editor/core/necolouredtext.h"

#include <algorithm>

#include "editor/core/nefind.h"
#include "ide/core/documentcontract.h"

CNEColouredText::CNEColouredText(std::u16string text, NE_COLOUR_PAIR colours)
    : text_(std::move(text)), colours_(text_.size(), colours) {}

void CNEColouredText::SetColours(int64_t from, int64_t to, NE_COLOUR_PAIR colours) {
    // `to` is clamped to at least `from`, so a reversed range colours nothing.
    from = std::clamp<int64_t>(from, 0, GetLength());
    to = std::clamp<int64_t>(to, from, GetLength());
    std::fill(colours_.begin() + from, colours_.begin() + to, colours);
}

int64_t CNEColouredText::MarkHits(int64_t limit, const std::u16string& what, bool match_case, bool whole_word,
                                  int32_t text_colour) {
    if (limit < 0 || what.empty()) return 0;
    limit = std::min(limit, GetLength());
    const int64_t m = int64_t(what.size());
    const int32_t options = (match_case ? kFindMatchCase : 0) | (whole_word ? kFindWholeWord : 0);
    int64_t hits = 0;
    // The search resumes after each hit, so hits never overlap: "aa" in "aaaa" counts 2. A hit
    // that reaches past the limit ends the loop.
    for (int64_t at = 0; at + m <= limit;) {
        const int64_t start = gNEFindInText(text_, what, options, at, false);
        if (start < 0 || start + m > limit) break;
        for (int64_t i = start; i < start + m; ++i) {
            NE_COLOUR_PAIR& pair = colours_[size_t(i)];
            if (pair.background == NE_COLOUR_KEPT_BACKGROUND) continue;
            pair.background = NE_COLOUR_HIT_BACKGROUND;
            if (text_colour != -1) pair.text = text_colour;
        }
        ++hits;
        at = start + m;
    }
    return hits;
}

// Pairs A, A, B give runs {0, 2, A} and {2, 1, B}.
std::vector<CNEColouredText::RUN> CNEColouredText::GetRuns() const {
    std::vector<RUN> runs;
    for (int64_t i = 0; i < GetLength(); ++i) {
        if (!runs.empty() && runs.back().colours == colours_[size_t(i)]) ++runs.back().length;
        else runs.push_back(RUN{i, 1, colours_[size_t(i)]});
    }
    return runs;
}
