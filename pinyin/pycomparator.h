// The pinyin comparator: finds names written in Chinese characters by their
// typed pinyin, full ("quzheng") or by first letters ("qz"), mixed freely
// with literal characters ("j算j1"), with southern-accent folding when the
// setting is on.
//
// The typed text is not cut into one fixed list of syllable sequences.
// SetPattern notes which syllable pieces start at each typed position, and
// IsMatch walks the typed text and the name together, keeping for each typed
// position the set of name positions reached. Every way of cutting the text
// is thereby tried, in time linear in the typed length times the name length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/core/inputmethodcomparator.h"
#include "pinyin/pinyintable.h"

class CPYComparator : public CInputMethodComparator {
public:
    // `table` belongs to the plug-in object and outlives the comparator; it
    // may still be unloaded (then no character has a reading).
    explicit CPYComparator(const PINYIN_TABLE_VIEW* table) : table_(table) {}

    bool SetPattern(const char16_t* text) override;
    bool IsMatch(const char16_t* name, bool prefix) override;

private:
    // A piece whose text starts the typed text at some position.
    struct PIECE_AT {
        uint8_t id;
        uint8_t length;
        uint8_t piece_class;
    };
    // What IsMatch needs of one name character.
    struct NAME_CHAR {
        char16_t upper;  // a..z upper-cased
        uint8_t count;   // readings, 0 to 3
        uint16_t readings[kPinyinMaxReadings];
    };
    enum { kFullPinyin = 1, kFirstLetters = 2 };

    bool IsLetterAt(size_t i) const { return i < pattern_.size() && pattern_[i] >= u'a' && pattern_[i] <= u'z'; }
    void PrepareName(const char16_t* name, size_t count, bool south);
    bool MatchPinyin(int mode, size_t name_length, bool prefix, bool south);

    const PINYIN_TABLE_VIEW* table_;
    std::u16string pattern_;
    std::vector<uint32_t> piece_start_;  // pieces of position i: [piece_start_[i], piece_start_[i + 1])
    std::vector<PIECE_AT> pieces_;
    // Scratch of IsMatch, kept to spare allocations.
    std::vector<NAME_CHAR> name_;
    std::vector<uint64_t> reach_;
};
