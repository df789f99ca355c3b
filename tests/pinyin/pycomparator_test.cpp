/*
 * Tests CPYComparator, which matches typed Latin text against names containing CJK characters by
 * first letters, by full pinyin or literally, with optional southern folding. A fixture loads the
 * generated table and restores the global southern setting after each test, since the comparator
 * reads that setting on every call. Hand-written cases pin down the rules. A reference matcher
 * that enumerates every way of cutting the typed text into pinyin pieces is then compared with the
 * comparator over thousands of random texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pinyin/pinyindata.h"
#include "pinyin/pinyinpieces.h"
#include "pinyin/pinyintable.h"
#include "pinyin/pycomparator.h"
#include "platform/wtext.h"

namespace {

// The real table, and the southern setting put back after each test.
class PinyinComparatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        south_before_ = gIsSouthPronunciation();
        ASSERT_TRUE(gLoadPinyinTable(gPinyinReadingData, gPinyinReadingDataSize, table_));
    }
    void TearDown() override { gSetSouthPronunciation(south_before_); }

    // Builds a fresh comparator per call so no pattern carries over, and gives up its reference
    // once the answer is taken.
    bool Match(const char16_t* typed, const char16_t* name, bool prefix) {
        CPYComparator* c = new CPYComparator(&table_);
        EXPECT_TRUE(c->SetPattern(typed));
        bool answer = c->IsMatch(name, prefix);
        c->Release();
        return answer;
    }

    struct MatchCase {
        const char16_t* typed;
        const char16_t* name;
        bool prefix;
        bool matches;
    };
    void ExpectCases(const std::vector<MatchCase>& cases, const char* setting) {
        for (const MatchCase& c : cases)
            EXPECT_EQ(Match(c.typed, c.name, c.prefix), c.matches)
                << setting << ": \"" << gUtf16ToUtf8(c.typed ? c.typed : u"") << "\" against \""
                << gUtf16ToUtf8(c.name ? c.name : u"") << "\" prefix " << c.prefix;
    }

    PINYIN_TABLE_VIEW table_;
    bool south_before_ = true;
};

TEST_F(PinyinComparatorTest, FirstLettersFullPinyinAndLiterals) {
    // A lowercase run is read as pinyin and cut either wholly as first letters or wholly as full
    // pinyin, so zhongg and zhonggu fail while zg and zhongguo pass. Other characters, uppercase
    // letters included, must equal the name's character ignoring case. That is why getqz fails and
    // GETqz2 matches.
    const std::vector<MatchCase> cases = {
        {u"qz", u"取整", true, true},        {u"qz", u"取整", false, true},
        {u"quzheng", u"取整", false, true},  {u"quzheng", u"取整", true, true},
        {u"qzh", u"取整", false, true},       {u"quz", u"取整", true, false},  // nor may it stand last
        {u"quzh", u"取整", true, false},      // a full-pinyin initial needs its final
        {u"qz", u"取整数", true, true},       {u"qz", u"取整数", false, false},
        {u"ann", u"按钮", true, true},        {u"ann", u"按钮", false, true},
        {u"anniu", u"按钮", true, true},      {u"anniu", u"按钮", false, true},
        {u"an", u"按钮", true, true},         {u"an", u"按钮", false, false},
        {u"n", u"按钮", true, false},         {u"a", u"按钮", true, false},
        {u"jsjA", u"计算机a", false, true},   {u"jsjA", u"计算机A", false, true},
        {u"jsja", u"计算机a", false, false},  {u"j算j1", u"计算机1", false, true},
        {u"GETqz2", u"get取整2", false, true}, {u"getqz", u"get取整", false, false},
        {u"_qz", u"_取整", false, true},      {u"Abc", u"abc", false, true},
        {u"abc", u"ABC", true, true},         {u"1", u"1abc", true, true},
        {u"1", u"1abc", false, false},        {u"xing", u"行", false, true},
        {u"hang", u"行", false, true},        {u"heng", u"行", false, true},
        {u"h", u"行", false, true},           {u"xh", u"行号", false, true},
        {u"zg", u"中国", false, true},        {u"zhongguo", u"中国", false, true},
        {u"zhongg", u"中国", false, false},    {u"zhonggu", u"中国", false, false},
        {u"", u"中国", true, true},           {u"", u"中国", false, false},
        {u"", u"", false, true},              {u"qz", u"", true, false},
        {u"qz", nullptr, true, false},        {nullptr, u"x", true, true},
    };
    // Every case must hold with folding both off and on.
    gSetSouthPronunciation(false);
    ExpectCases(cases, "southern off");
    gSetSouthPronunciation(true);
    ExpectCases(cases, "southern on");
}

// Modern readings come before archaic ones in the table, so the archaic
// ones never push a common reading out of the three kept per character.
TEST_F(PinyinComparatorTest, CommonReadingsAreKept) {
    const std::vector<MatchCase> cases = {
        {u"fo", u"佛", false, true},     {u"fu", u"佛", false, true},    {u"pashou", u"扒手", false, true},
        {u"bashou", u"扒手", false, true}, {u"ma", u"么", false, true},    {u"me", u"么", false, true},
        {u"bai", u"伯", false, true},    {u"bo", u"伯", false, true},    {u"ne", u"哪", false, true},
        {u"na", u"哪", false, true},     {u"ca", u"拆", false, true},    {u"chai", u"拆", false, true},
    };
    gSetSouthPronunciation(false);
    ExpectCases(cases, "southern off");
}

TEST_F(PinyinComparatorTest, SouthernAccentFolding) {
    struct Case {
        const char16_t* typed;
        const char16_t* name;
        bool when_off, when_on;
    };
    // With folding on, both the typed pieces and the table's readings are folded before comparing.
    // So zong meets 中 because zh becomes z, and eng meets 恩 because en becomes eng, while lue and
    // en match either way.
    const Case cases[] = {
        {u"zong", u"中", false, true},  {u"lan", u"南", false, true},  {u"jing", u"军", false, true},
        {u"ji", u"菊", false, true},    {u"ni", u"女", false, true},   {u"ci", u"吃", false, true},
        {u"yuan", u"烟", false, true},  {u"lue", u"略", true, true},  {u"sz", u"数字", true, true},
        {u"n", u"路", false, true},     {u"en", u"恩", true, true},   {u"eng", u"恩", false, true},
        {u"yan", u"一按", true, true},  // first letters: y, then the syllable an on its own
        {u"zhong", u"中", true, true},  {u"nan", u"南", true, true},
    };
    for (const Case& c : cases) {
        gSetSouthPronunciation(false);
        EXPECT_EQ(Match(c.typed, c.name, false), c.when_off) << "off: " << gUtf16ToUtf8(c.typed);
        gSetSouthPronunciation(true);
        EXPECT_EQ(Match(c.typed, c.name, false), c.when_on) << "on: " << gUtf16ToUtf8(c.typed);
    }
}

TEST_F(PinyinComparatorTest, PatternCanBeReplacedAndSettingIsReadAtEachCall) {
    CPYComparator* c = new CPYComparator(&table_);
    gSetSouthPronunciation(false);
    ASSERT_TRUE(c->SetPattern(u"zong"));
    EXPECT_FALSE(c->IsMatch(u"中", false));
    gSetSouthPronunciation(true);
    EXPECT_TRUE(c->IsMatch(u"中", false));
    ASSERT_TRUE(c->SetPattern(u"qz"));
    EXPECT_TRUE(c->IsMatch(u"取整", false));
    EXPECT_FALSE(c->IsMatch(u"中", true));
    // A null pattern, like an empty one, matches any name as a prefix.
    ASSERT_TRUE(c->SetPattern(nullptr));
    EXPECT_TRUE(c->IsMatch(u"中", true));
    EXPECT_EQ(c->Release(), 1);
}

TEST(PinyinComparator, WithoutTableOnlyLiteralsMatch) {
    PINYIN_TABLE_VIEW empty;
    // An empty view and a null table both leave only literal, case-insensitive matching, so qz
    // finds QZ but not 取整.
    const PINYIN_TABLE_VIEW* tables[] = {&empty, nullptr};
    for (const PINYIN_TABLE_VIEW* table : tables) {
        CPYComparator* c = new CPYComparator(table);
        c->SetPattern(u"Abc");
        EXPECT_TRUE(c->IsMatch(u"abc", false));
        EXPECT_TRUE(c->IsMatch(u"ABCD", true));
        c->SetPattern(u"qz");
        EXPECT_FALSE(c->IsMatch(u"取整", true));
        EXPECT_TRUE(c->IsMatch(u"QZ", false));
        c->Release();
    }
}

TEST_F(PinyinComparatorTest, LongTypedTexts) {
    std::u16string typed, name;
    // 128 syllables must match as a whole, fail as a prefix of an eight-character name, and match
    // as a 16-letter prefix of the long one.
    for (int i = 0; i < 128; ++i) typed += u"an", name += u"按";
    EXPECT_TRUE(Match(typed.c_str(), name.c_str(), false));
    EXPECT_FALSE(Match(typed.c_str(), name.substr(0, 8).c_str(), true));
    EXPECT_TRUE(Match(typed.substr(0, 16).c_str(), name.c_str(), true));
    // However the 255 a's and the closing x are cut, they need far more than eight characters, so
    // the match must come out false.
    std::u16string hard(255, u'a');
    hard += u'x';
    EXPECT_FALSE(Match(hard.c_str(), u"啊啊啊啊啊啊啊啊", true));
    std::u16string words;
    // 42 repetitions of zhuang give 252 letters, each cut as one full syllable against 装.
    for (int i = 0; i < 42; ++i) words += u"zhuang";
    std::u16string names(42, u'装');
    EXPECT_TRUE(Match(words.c_str(), names.c_str(), false));
    EXPECT_TRUE(Match(words.c_str(), names.c_str(), true));
    EXPECT_FALSE(Match(words.c_str(), names.substr(1).c_str(), false));
}

// --- the comparator against a plain enumeration of every cutting ---

struct Item {
    // One step of a cutting: a pinyin piece id when piece is true, otherwise a literal character
    // compared against the uppercased name character.
    bool piece;
    int32_t value;
};
using Sequence = std::vector<Item>;

// Applies southern folding only when it is enabled, so the reference cuttings follow the setting
// under test.
int32_t Fold(int32_t id, int32_t previous, bool south) { return south ? gFoldPinyinPiece(id, previous) : id; }

// Appends to out every way of cutting t from position i onward. Mode 2 treats each piece as a
// syllable of its own, and mode 1 joins each initial to the final after it. The loop follows the
// first matching piece itself and recurses with a copy of the sequence for each other match. A
// position no piece fits yields nothing, as does ending or meeting a non-letter right after an
// initial in mode 1.
void Segment(const std::u16string& t, size_t i, Sequence seq, int mode, bool south, std::vector<Sequence>& out) {
    for (;;) {
        int32_t previous = !seq.empty() && seq.back().piece ? seq.back().value : 0;
        int32_t last_class = gPinyinPieceClass(previous);
        char16_t ch = i < t.size() ? t[i] : 0;
        if (ch < u'a' || ch > u'z') {
            if (mode == 1 && last_class == 1) return;
            if (i == t.size()) {
                if (!seq.empty()) out.push_back(seq);
                return;
            }
            seq.push_back({false, ch});
            ++i;
            continue;
        }
        std::vector<const PINYIN_PIECE*> found;
        for (const PINYIN_PIECE* p = gPinyinPieces; p->id; ++p) {
            // At a syllable's start, or anywhere in mode 2, only pieces of class 2 or below may
            // begin. After an initial in mode 1, only pieces of class 2 or above may follow.
            bool allowed = (mode == 2 || last_class != 1) ? p->piece_class <= 2 : p->piece_class >= 2;
            if (allowed && t.compare(i, size_t(p->length), p->text) == 0) found.push_back(p);
        }
        if (found.empty()) return;
        // First letters: each piece is a syllable on its own.
        int32_t fold_after = mode == 2 ? 0 : previous;
        for (size_t k = 1; k < found.size(); ++k) {
            Sequence copy = seq;
            copy.push_back({true, Fold(found[k]->id, fold_after, south)});
            Segment(t, i + size_t(found[k]->length), copy, mode, south, out);
        }
        seq.push_back({true, Fold(found[0]->id, fold_after, south)});
        i += size_t(found[0]->length);
    }
}

// Decides a match the plain way. Empty typed text matches an empty name, or any name as a prefix.
// A case-insensitive literal equal, or a leading part with prefix, also matches. Otherwise every
// cutting in mode 2 and then in mode 1 is checked character by character against the name.
bool ReferenceMatch(const PINYIN_TABLE_VIEW& table, const std::u16string& typed, const std::u16string& name,
                    bool prefix, bool south) {
    if (typed.empty()) return name.empty() || prefix;
    if (name.empty()) return false;
    if ((prefix ? name.size() >= typed.size() : name.size() == typed.size()) &&
        gTextNICmp(name.c_str(), typed.c_str(), typed.size()) == 0)
        return true;
    for (int mode : {2, 1}) {
        std::vector<Sequence> alternatives;
        Segment(typed, 0, {}, mode, south, alternatives);
        for (const Sequence& seq : alternatives) {
            size_t units = 0;
            // An initial in mode 1 shares its character with its final, so it adds no unit. For
            // example, quzheng cut as q, u, zh, eng has four pieces but two units.
            for (const Item& item : seq) units += !(item.piece && gPinyinPieceClass(item.value) == 1 && mode == 1);
            if (prefix ? name.size() < units : name.size() != units) continue;
            size_t j = 0;
            bool ok = true;
            for (size_t k = 0; k < seq.size() && ok; ++k, ++j) {
                char16_t ch = name[j];
                uint16_t readings[kPinyinMaxReadings];
                int count = gGetPinyinReadings(table, ch, readings);
                // With folding on, the table's readings are folded the same way as the typed
                // pieces: the first piece with no previous piece, then the final after the folded
                // first.
                for (int r = 0; r < count && south; ++r) {
                    int32_t first = gFoldPinyinPiece(readings[r] & 0xFF, 0);
                    readings[r] = gMakePinyinReading(first, gFoldPinyinPiece(readings[r] >> 8, first));
                }
                auto has = [&](uint16_t wanted) {
                    for (int r = 0; r < count; ++r)
                        if (readings[r] == wanted) return true;
                    return false;
                };
                const Item& item = seq[k];
                if (!item.piece) {
                    ok = gAsciiUpper(ch) == item.value;
                } else if (item.value < 1 || item.value > kPinyinLastSoloFinal || count == 0) {
                    ok = false;
                } else if (gPinyinPieceClass(item.value) == 2) {
                    ok = has(gMakePinyinReading(item.value, 0));
                } else if (mode == 1) {
                    ok = has(gMakePinyinReading(item.value, seq[k + 1].value));
                    ++k;
                } else {
                    ok = false;
                    for (int r = 0; r < count; ++r)
                        ok = ok || gPinyinPlainInitial(readings[r] & 0xFF) == gPinyinPlainInitial(item.value);
                }
            }
            if (ok) return true;
        }
    }
    return false;
}

TEST_F(PinyinComparatorTest, AgreesWithEveryCuttingOfShortTexts) {
    const std::u16string letters = u"anezhgiuoyljxAN1_中";
    const std::u16string chars = u"中按钮南军恩一啊安女路绿烟严要鱼行长a1N_";
    // A fixed seed keeps the random texts the same on every run.
    std::mt19937 random(20240611);
    CPYComparator* c = new CPYComparator(&table_);
    int matched = 0;
    for (int round = 0; round < 4000; ++round) {
        std::u16string typed, name;
        for (size_t n = 1 + random() % 7; n; --n) typed += letters[random() % letters.size()];
        for (size_t n = 1 + random() % 4; n; --n) name += chars[random() % chars.size()];
        // Typed texts cut from the readings of the name find matches more often.
        if (round % 2) {
            typed.clear();
            for (char16_t ch : name) {
                CMemBuffer text;
                // Mode 1 is swapped for 0 so no _ separator enters the typed text. Mode 2's
                // capitals are lowered below, and characters without a reading are copied as they
                // are.
                int mode = int(random() % 3) + 1;
                if (!gAppendCharPinyin(table_, ch, text, mode == 1 ? 0 : mode)) text.SetTextN(&ch, 1);
                typed += text.GetText();
            }
            for (char16_t& ch : typed) ch = gAsciiLower(ch);
        }
        for (bool south : {false, true}) {
            gSetSouthPronunciation(south);
            c->SetPattern(typed.c_str());
            for (bool prefix : {false, true}) {
                bool expected = ReferenceMatch(table_, typed, name, prefix, south);
                matched += expected;
                ASSERT_EQ(c->IsMatch(name.c_str(), prefix), expected)
                    << "\"" << gUtf16ToUtf8(typed) << "\" against \"" << gUtf16ToUtf8(name) << "\" prefix "
                    << prefix << " southern " << south;
            }
        }
    }
    // Of the 16000 comparisons, more than 1000 must be matches, so agreement is not reached merely
    // by both sides failing.
    EXPECT_GT(matched, 1000);
    c->Release();
}

}  // namespace
