// A text with a colour pair per character, as the program viewer draws a
// cell or a line: the text colour index and the background index of each
// character, and the marking of a search text's hits in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colour indexes: 0 the host's colour 1, 30 the host's colour 0, any other
// index an entry of the editor's colour table; as background, -1 draws
// nothing (transparent), 13 is a marked search hit and 14 a background the
// marking leaves alone (a selection).
enum : int32_t {
    NE_COLOUR_NO_BACKGROUND = -1,
    NE_COLOUR_HIT_BACKGROUND = 13,
    NE_COLOUR_KEPT_BACKGROUND = 14,
};

struct NE_COLOUR_PAIR {
    int32_t text = 30;
    int32_t background = NE_COLOUR_NO_BACKGROUND;
    bool operator==(const NE_COLOUR_PAIR&) const = default;
};

class CNEColouredText {
public:
    CNEColouredText() = default;
    // Every character starts with the same colours.
    explicit CNEColouredText(std::u16string text, NE_COLOUR_PAIR colours = NE_COLOUR_PAIR{});

    const std::u16string& GetText() const { return text_; }
    int64_t GetLength() const { return int64_t(text_.size()); }
    const NE_COLOUR_PAIR& GetColours(int64_t index) const { return colours_[size_t(index)]; }
    // Colours characters [from, to) (clamped to the text).
    void SetColours(int64_t from, int64_t to, NE_COLOUR_PAIR colours);

    // Marks every hit of `what` that lies wholly within the first `limit`
    // characters (capped at the length; a negative limit marks nothing).
    // A hit's characters get background 13 and, unless text_colour is -1,
    // that text colour; a character with background 14 keeps both. The
    // search goes on after each hit. Answers the number of hits.
    int64_t MarkHits(int64_t limit, const std::u16string& what, bool match_case, bool whole_word,
                     int32_t text_colour);

    // Runs of characters with equal colours, in order: start and length.
    struct RUN {
        int64_t start;
        int64_t length;
        NE_COLOUR_PAIR colours;
    };
    std::vector<RUN> GetRuns() const;

private:
    std::u16string text_;
    std::vector<NE_COLOUR_PAIR> colours_;
};
