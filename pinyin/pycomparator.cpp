/*
 * Decides whether a name in Chinese characters matches typed pinyin. SetPattern must run first: it
 * stores the typed text and, for each typed position, the range of pinyin pieces whose text starts
 * there. IsMatch first tries a plain case-insensitive comparison. It then fills name_ with each
 * name unit's upper-cased form and readings, folded when the southern-accent flag is on, and runs
 * MatchPinyin by first letters and then by full pinyin. MatchPinyin walks the typed text once,
 * keeping in reach_ the name positions reached at each typed position.
 */
#include "pinyin/pycomparator.h"

#include <algorithm>

#include "pinyin/pinyinpieces.h"
#include "platform/wtext.h"

namespace {

// The longest step through the typed text: an initial and a final ("zhuang").
constexpr size_t kRingRows = 8;

bool HasReading(const uint16_t* readings, int count, uint16_t wanted) {
    for (int k = 0; k < count; ++k)
        if (readings[k] == wanted) return true;
    return false;
}

// First-letter match of an initial: some reading begins with it, zh, ch and
// sh counting as z, c and s.
bool HasInitial(const uint16_t* readings, int count, int32_t initial) {
    int32_t plain = gPinyinPlainInitial(initial);
    for (int k = 0; k < count; ++k)
        if (gPinyinPlainInitial(readings[k] & 0xFF) == plain) return true;
    return false;
}

// Folds a name reading the way MatchPinyin folds typed pieces: the initial with no previous piece,
// then the final with the folded initial as its previous piece, so both sides compare equal.
uint16_t FoldReading(uint16_t reading) {
    int32_t first = gFoldPinyinPiece(reading & 0xFF, 0);
    int32_t final_id = gFoldPinyinPiece(reading >> 8, first);
    return gMakePinyinReading(first, final_id);
}

}  // namespace

// Non-letter positions get an empty range. At a letter, every piece whose text matches is kept, so
// a short and a long piece can start at one position and MatchPinyin tries both. The extra last
// entry closes the range of position n - 1. The answer is always true.
bool CPYComparator::SetPattern(const char16_t* text) {
    pattern_.assign(text ? text : u"");
    size_t n = pattern_.size();
    pieces_.clear();
    piece_start_.assign(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        piece_start_[i] = uint32_t(pieces_.size());
        if (!IsLetterAt(i)) continue;
        for (const PINYIN_PIECE* p = gPinyinPieces; p->id; ++p) {
            size_t len = size_t(p->length);
            if (len <= n - i && pattern_.compare(i, len, p->text, len) == 0)
                pieces_.push_back({uint8_t(p->id), uint8_t(len), uint8_t(p->piece_class)});
        }
    }
    piece_start_[n] = uint32_t(pieces_.size());
    return true;
}

// The upper-cased form lets a typed capital such as "A" match a name's "a" or "A". With no table,
// every unit has no readings.
void CPYComparator::PrepareName(const char16_t* name, size_t count, bool south) {
    name_.resize(count);
    for (size_t j = 0; j < count; ++j) {
        NAME_CHAR& c = name_[j];
        c.upper = gAsciiUpper(name[j]);
        c.count = table_ ? uint8_t(gGetPinyinReadings(*table_, name[j], c.readings)) : 0;
        if (south)
            for (int k = 0; k < c.count; ++k) c.readings[k] = FoldReading(c.readings[k]);
    }
}

// Row i has bit j set when the first i typed characters can spell the first j name units. A step
// moves forward by at most one initial and one final, so eight ring rows suffice; each row is
// cleared after use so that it can serve position i + 8. Bits run from 0 to units, so 64 units
// need 65 bits, which is two words.
bool CPYComparator::MatchPinyin(int mode, size_t name_length, bool prefix, bool south) {
    const size_t n = pattern_.size();
    const size_t units = name_.size();  // min(name length, typed length)
    const size_t words = (units + 1 + 63) / 64;
    reach_.assign(kRingRows * words, 0);
    auto row_of = [&](size_t i) { return &reach_[(i % kRingRows) * words]; };
    auto reach = [&](size_t i, size_t j) { row_of(i)[j / 64] |= uint64_t(1) << (j % 64); };
    auto fold = [&](int32_t id, int32_t previous) { return south ? gFoldPinyinPiece(id, previous) : id; };

    reach(0, 0);
    for (size_t i = 0; i <= n; ++i) {
        uint64_t* row = row_of(i);
        if (std::all_of(row, row + words, [](uint64_t w) { return w == 0; })) continue;
        // At the end, a prefix match needs any reached state, while a whole match needs the full
        // name prepared and its last position reached.
        if (i == n) {
            if (prefix) return true;
            return units == name_length && (row[units / 64] >> (units % 64) & 1);
        }
        for (size_t w = 0; w < words; ++w) {
            for (uint64_t bits = row[w]; bits; bits &= bits - 1) {
                size_t j = w * 64 + size_t(__builtin_ctzll(bits));
                if (j >= units) continue;  // the name is used up
                const NAME_CHAR& c = name_[j];
                // Typed characters other than a..z, such as digits, capitals or Chinese
                // characters, match one name unit literally.
                if (!IsLetterAt(i)) {
                    if (c.upper == pattern_[i]) reach(i + 1, j + 1);
                    continue;
                }
                if (c.count == 0) continue;
                for (uint32_t k = piece_start_[i]; k < piece_start_[i + 1]; ++k) {
                    const PIECE_AT& p = pieces_[k];
                    if (p.piece_class == 3) continue;  // a syllable starts with an initial or a solo final
                    // A new syllable has no previous piece that changes its folding.
                    int32_t first = fold(p.id, 0);
                    size_t next = i + p.length;
                    // A solo final (class 2) is a whole syllable, stored with final 0. Otherwise,
                    // first-letter mode accepts any reading with this initial, and full mode needs
                    // a following final that forms a reading together with it.
                    if (gPinyinPieceClass(first) == 2) {
                        if (HasReading(c.readings, c.count, gMakePinyinReading(first, 0))) reach(next, j + 1);
                    } else if (mode == kFirstLetters) {
                        if (HasInitial(c.readings, c.count, first)) reach(next, j + 1);
                    } else if (IsLetterAt(next)) {
                        for (uint32_t q = piece_start_[next]; q < piece_start_[next + 1]; ++q) {
                            const PIECE_AT& f = pieces_[q];
                            if (f.piece_class == 1) continue;
                            uint16_t wanted = gMakePinyinReading(first, fold(f.id, first));
                            if (HasReading(c.readings, c.count, wanted)) reach(next + f.length, j + 1);
                        }
                    }
                }
            }
        }
        std::fill(row, row + words, 0);
    }
    return false;
}

bool CPYComparator::IsMatch(const char16_t* name, bool prefix) {
    const size_t m = gTextLen(name);
    const size_t n = pattern_.size();
    if (n == 0) return m == 0 || prefix;
    if (m == 0) return false;
    // Every unit of a name takes at least one typed character.
    if (!prefix && m > n) return false;
    if ((prefix ? m >= n : m == n) && gTextNICmp(name, pattern_.c_str(), n) == 0) return true;
    const bool south = gIsSouthPronunciation();
    // Only the first min(m, n) units are prepared, because each unit takes at least one typed
    // character.
    PrepareName(name, std::min(m, n), south);
    return MatchPinyin(kFirstLetters, m, prefix, south) || MatchPinyin(kFullPinyin, m, prefix, south);
}
