/*
 * Tests the binary reading table that maps each CJK character in a fixed range to up to three
 * pinyin readings. A hand-built table, serialized in the same little-endian layout the loader
 * reads, checks lookups, the refusal of damaged bytes and the text gAppendCharPinyin writes in
 * each mode. A further test loads the generated table compiled into the program. Piece lookup and
 * southern folding are checked through gFindPinyinPiece and gFoldPinyinPiece.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "pinyin/pinyindata.h"
#include "pinyin/pinyinpieces.h"
#include "pinyin/pinyintable.h"

namespace {

// Packs a first piece and an optional final into one reading. The reference matcher in the
// comparator tests reads the first piece from the low byte and the final from the high byte.
uint16_t R(int32_t first, int32_t final_id = 0) { return gMakePinyinReading(first, final_id); }

// A reading table written by hand.
struct HandTable {
    // One 16-bit entry per character in the range, indexed by the character minus
    // kPinyinFirstChar; an entry left at 0 gives no reading.
    std::vector<uint16_t> entries = std::vector<uint16_t>(kPinyinEntryCount, 0);
    std::vector<uint16_t> rows;

    void Set(char16_t ch, uint16_t entry) { entries[ch - kPinyinFirstChar] = entry; }
    void SetRow(char16_t ch, uint16_t a, uint16_t b, uint16_t c = 0) {
        // An entry with the top bit set points to a row of three readings. The row index is taken
        // before the insert, so the first SetRow writes 0x8000 and the second 0x8001.
        Set(ch, uint16_t(0x8000 | rows.size() / 3));
        rows.insert(rows.end(), {a, b, c});
    }
    // Lays out the table as the loader expects: a 32-bit magic, a 32-bit row count, every entry,
    // then every row, all little-endian. The rows therefore start at kPinyinRowsOffset, and each
    // row adds six bytes.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        auto put16 = [&](uint16_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
        put32(kPinyinTableMagic);
        put32(uint32_t(rows.size() / 3));
        for (uint16_t e : entries) put16(e);
        for (uint16_t r : rows) put16(r);
        return out;
    }
};

// 中 zhong; 按 an; 长 chang/zhang; 行 xing/hang/heng; the first and last
// characters of the range yi and ye.
HandTable SampleTable() {
    HandTable t;
    t.Set(u'中', R(kPinyinPieceZh, 40));
    t.Set(u'按', R(kPinyinPieceAn));
    t.SetRow(u'长', R(kPinyinPieceCh, 24), R(kPinyinPieceZh, 24));
    t.SetRow(u'行', R(kPinyinPieceX, kPinyinPieceIng), R(14, 24), R(14, kPinyinPieceEng));
    t.Set(kPinyinFirstChar, R(kPinyinPieceY, kPinyinPieceI));
    t.Set(kPinyinLastChar, R(kPinyinPieceY, 35));
    return t;
}

std::vector<uint16_t> Readings(const PINYIN_TABLE_VIEW& view, char16_t ch) {
    uint16_t out[kPinyinMaxReadings];
    int n = gGetPinyinReadings(view, ch, out);
    return std::vector<uint16_t>(out, out + n);
}

TEST(PinyinTable, HandMadeTableGivesOneTwoOrThreeReadings) {
    std::vector<uint8_t> bytes = SampleTable().Bytes();
    ASSERT_EQ(bytes.size(), kPinyinRowsOffset + 6 * 2);
    PINYIN_TABLE_VIEW view;
    ASSERT_TRUE(gLoadPinyinTable(bytes.data(), bytes.size(), view));
    EXPECT_EQ(view.row_count, 2);

    EXPECT_EQ(Readings(view, u'中'), (std::vector<uint16_t>{R(kPinyinPieceZh, 40)}));
    EXPECT_EQ(Readings(view, u'长'), (std::vector<uint16_t>{R(kPinyinPieceCh, 24), R(kPinyinPieceZh, 24)}));
    EXPECT_EQ(Readings(view, u'行'),
              (std::vector<uint16_t>{R(kPinyinPieceX, kPinyinPieceIng), R(14, 24), R(14, kPinyinPieceEng)}));
    EXPECT_EQ(Readings(view, kPinyinFirstChar).size(), 1u);
    EXPECT_EQ(Readings(view, kPinyinLastChar).size(), 1u);
    // None of these has a reading set in the sample table, so each comes back empty.
    for (char16_t ch : {char16_t(0x4DFF), char16_t(0x9FA6), u'a', u'国', char16_t(0)})
        EXPECT_TRUE(Readings(view, ch).empty()) << int(ch);
    // A default view that was never loaded gives no readings rather than failing.
    EXPECT_TRUE(Readings(PINYIN_TABLE_VIEW{}, u'中').empty());
}

TEST(PinyinTable, DamagedTablesAreRefused) {
    using EditTable = void (*)(HandTable&);
    using EditBytes = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* what;
        EditTable edit_table;
        EditBytes edit_bytes;
    };
    // Setting byte 7 to 0x80 sets the top bit of the little-endian row count, making it negative.
    // Setting byte 4 to 3 claims three rows while only two are stored. Each table edit overwrites
    // the entry of 一 with one bad value, such as row 2 when only rows 0 and 1 exist, piece 56
    // (which gFindPinyinPiece refuses), or a row whose second and third readings are 0.
    const Case cases[] = {
        {"one byte longer", nullptr, [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"one byte shorter", nullptr, [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"only the header", nullptr, [](std::vector<uint8_t>& b) { b.resize(8); }},
        {"seven bytes", nullptr, [](std::vector<uint8_t>& b) { b.resize(7); }},
        {"no bytes", nullptr, [](std::vector<uint8_t>& b) { b.clear(); }},
        {"wrong magic", nullptr, [](std::vector<uint8_t>& b) { b[0] ^= 1; }},
        {"negative row count", nullptr, [](std::vector<uint8_t>& b) { b[7] = 0x80; }},
        {"more rows counted than stored", nullptr, [](std::vector<uint8_t>& b) { b[4] = 3; }},
        {"row index past the rows", [](HandTable& t) { t.Set(u'一', 0x8002); }, nullptr},
        {"unknown first piece", [](HandTable& t) { t.Set(u'一', R(56)); }, nullptr},
        {"final without a first piece", [](HandTable& t) { t.Set(u'一', R(0, 40)); }, nullptr},
        {"unknown final", [](HandTable& t) { t.Set(u'一', R(4, 56)); }, nullptr},
        {"initial after an initial", [](HandTable& t) { t.Set(u'一', R(4, 5)); }, nullptr},
        {"two finals", [](HandTable& t) { t.Set(u'一', R(kPinyinPieceAn, 40)); }, nullptr},
        {"final that needs an initial, alone", [](HandTable& t) { t.Set(u'一', R(40)); }, nullptr},
        {"row with one reading", [](HandTable& t) { t.SetRow(u'一', R(4, 33), 0); }, nullptr},
        {"bad third reading", [](HandTable& t) { t.SetRow(u'一', R(4, 33), R(5, 33), R(60)); }, nullptr},
    };
    for (const Case& c : cases) {
        HandTable table = SampleTable();
        if (c.edit_table) c.edit_table(table);
        std::vector<uint8_t> bytes = table.Bytes();
        if (c.edit_bytes) c.edit_bytes(bytes);
        // The view is primed with marker values so a refused load can be seen to leave it
        // untouched, not half-filled.
        const uint8_t marker = 0;
        PINYIN_TABLE_VIEW view;
        view.entries = &marker;
        view.row_count = 7;
        EXPECT_FALSE(gLoadPinyinTable(bytes.data(), bytes.size(), view)) << c.what;
        EXPECT_EQ(view.entries, &marker) << c.what;
        EXPECT_EQ(view.row_count, 7) << c.what;
    }
    PINYIN_TABLE_VIEW view;
    // Null data is refused even though this length alone fits a table with no rows.
    EXPECT_FALSE(gLoadPinyinTable(nullptr, kPinyinRowsOffset, view));
    EXPECT_FALSE(view.IsLoaded());
}

TEST(PinyinTable, CharPinyinByMode) {
    std::vector<uint8_t> bytes = SampleTable().Bytes();
    PINYIN_TABLE_VIEW view;
    ASSERT_TRUE(gLoadPinyinTable(bytes.data(), bytes.size(), view));
    struct Case {
        char16_t ch;
        const char16_t* before;
        int mode;
        int answer;
        const char16_t* after;
    };
    // Mode 1 gives lowercase pinyin and puts _ between it and any existing text. Mode 2
    // capitalises with no separator, mode 3 writes only the first piece, and mode 0 appends
    // lowercase with no separator. A character without a reading returns 0 and leaves the text as
    // it was.
    const Case cases[] = {
        {u'中', u"", 1, 1, u"zhong"},
        {u'中', u"get", 1, 1, u"get_zhong"},
        {u'中', u"", 2, 1, u"Zhong"},
        {u'中', u"x", 3, 1, u"xzh"},
        {u'中', u"x", 0, 1, u"xzhong"},
        {u'按', u"", 1, 1, u"an"},
        {u'按', u"", 2, 1, u"An"},
        {u'长', u"", 1, 1, u"chang"},  // a row gives its first reading only
        {u'行', u"", 2, 1, u"Xing"},
        {u'国', u"ab", 1, 0, u"ab"},
        {char16_t(0x4DFF), u"ab", 1, 0, u"ab"},
        {char16_t(0x9FA6), u"", 2, 0, u""},
        {u'A', u"", 1, 0, u""},
    };
    for (const Case& c : cases) {
        CMemBuffer text;
        text.SetText(c.before);
        EXPECT_EQ(gAppendCharPinyin(view, c.ch, text, c.mode), c.answer) << int(c.ch) << " mode " << c.mode;
        EXPECT_EQ(std::u16string(text.GetText()), std::u16string(c.after)) << int(c.ch) << " mode " << c.mode;
    }
    CMemBuffer text;
    EXPECT_EQ(gAppendCharPinyin(PINYIN_TABLE_VIEW{}, u'中', text, 1), 0);
    EXPECT_TRUE(text.IsTextEmpty());
}

TEST(PinyinPieces, LookupByIdAndFolding) {
    ASSERT_NE(gFindPinyinPiece(55), nullptr);
    EXPECT_EQ(std::u16string(gFindPinyinPiece(55)->text), u"u");
    EXPECT_EQ(std::u16string(gFindPinyinPiece(1)->text), u"zh");
    EXPECT_EQ(std::u16string(gFindPinyinPiece(24)->text), u"ang");
    EXPECT_EQ(gFindPinyinPiece(0), nullptr);
    EXPECT_EQ(gFindPinyinPiece(56), nullptr);
    EXPECT_EQ(gFindPinyinPiece(-3), nullptr);

    struct Fold {
        int32_t id, previous, folded;
    };
    // Southern folding turns zh, ch and sh into z, c and s, l into n, and en, in and ie into eng,
    // ing and ue in the cases shown. Some finals fold only after a given initial: u becomes i
    // after q, y or n but not after piece 4; un becomes ing after j; ian becomes uan after x; an
    // becomes uan after y. Piece 0, and 40 after zh, come back unchanged.
    const Fold folds[] = {
        {kPinyinPieceUn, kPinyinPieceJ, kPinyinPieceIng}, {kPinyinPieceU, kPinyinPieceQ, kPinyinPieceI},
        {kPinyinPieceIan, kPinyinPieceX, kPinyinPieceUan}, {kPinyinPieceU, kPinyinPieceY, kPinyinPieceI},
        {kPinyinPieceZh, 0, kPinyinPieceZ}, {kPinyinPieceCh, 40, kPinyinPieceC},
        {kPinyinPieceSh, 0, kPinyinPieceS}, {kPinyinPieceL, 0, kPinyinPieceN},
        {kPinyinPieceEn, 4, kPinyinPieceEng}, {kPinyinPieceIe, 0, kPinyinPieceUe},
        {kPinyinPieceIn, 4, kPinyinPieceIng}, {kPinyinPieceU, kPinyinPieceN, kPinyinPieceI},
        {kPinyinPieceAn, kPinyinPieceY, kPinyinPieceUan}, {kPinyinPieceAn, 0, kPinyinPieceAn},
        {kPinyinPieceU, 4, kPinyinPieceU}, {kPinyinPieceUn, 4, kPinyinPieceUn},
        {kPinyinPieceIan, 4, kPinyinPieceIan}, {0, kPinyinPieceY, 0}, {40, kPinyinPieceZh, 40},
    };
    for (const Fold& f : folds)
        EXPECT_EQ(gFoldPinyinPiece(f.id, f.previous), f.folded) << f.id << " after " << f.previous;
}

TEST(PinyinTable, GeneratedTableLoadsWithMainReadingsFirst) {
    PINYIN_TABLE_VIEW view;
    // Loads the table compiled into the program and checks that the first reading of each
    // character, the one mode 1 writes, is its common one.
    ASSERT_TRUE(gLoadPinyinTable(gPinyinReadingData, gPinyinReadingDataSize, view));
    EXPECT_GT(view.row_count, 0);
    struct Case {
        char16_t ch;
        const char16_t* main;
    };
    const Case cases[] = {
        {u'中', u"zhong"}, {u'取', u"qu"}, {u'整', u"zheng"}, {u'按', u"an"}, {u'钮', u"niu"},
        {u'南', u"nan"},   {u'军', u"jun"}, {u'行', u"xing"},  {u'女', u"nu"}, {u'略', u"lue"},
        {u'一', u"yi"},    {u'儿', u"er"},
    };
    for (const Case& c : cases) {
        CMemBuffer text;
        EXPECT_EQ(gAppendCharPinyin(view, c.ch, text, 1), 1) << int(c.ch);
        EXPECT_EQ(std::u16string(text.GetText()), std::u16string(c.main)) << int(c.ch);
    }
    // 行 reads xing, hang and heng; 中 zhong and zhong (fourth tone) count once.
    uint16_t readings[kPinyinMaxReadings];
    EXPECT_EQ(gGetPinyinReadings(view, u'行', readings), 3);
    EXPECT_EQ(readings[1], R(14, 24));
    EXPECT_EQ(gGetPinyinReadings(view, u'中', readings), 1);
    EXPECT_EQ(gGetPinyinReadings(view, char16_t(0x3400), readings), 0);
}

}  // namespace
