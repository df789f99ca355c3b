/*
 * Validates the built-in pinyin reading table, reads it, and appends a character's pinyin to a
 * buffer. gLoadPinyinTable checks the magic, the size and every reading once, then fills a
 * PINYIN_TABLE_VIEW that points into the caller's data. gGetPinyinReadings and gAppendCharPinyin
 * read through that view and rely on those checks. The south-pronunciation setting is a relaxed
 * atomic flag, true until set.
 */
#include "pinyin/pinyintable.h"

#include <atomic>

#include "foundation/membuffer.h"
#include "platform/wtext.h"
#include "pinyin/pinyinpieces.h"

namespace {

std::atomic<bool> g_south_pronunciation{true};

// Both readers take the bytes as little-endian.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A reading's first piece is an initial or a final that stands alone; its
// final, when present, follows an initial.
bool IsValidReading(uint16_t reading) {
    int32_t first = reading & 0xFF, final_id = reading >> 8;
    int32_t first_class = gPinyinPieceClass(first);
    if (first_class != 1 && first_class != 2) return false;
    if (final_id == 0) return true;
    // Example: the reading 0x1801 (zh, then ang) is valid, while a solo final followed by a final
    // is not.
    return first_class == 1 && gPinyinPieceClass(final_id) >= 2;
}

}  // namespace

bool gLoadPinyinTable(const void* data, size_t size, PINYIN_TABLE_VIEW& view) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kPinyinRowsOffset) return false;
    if (ReadU32(bytes) != kPinyinTableMagic) return false;
    int32_t rows = int32_t(ReadU32(bytes + 4));
    // The size must be exactly the header plus 6 bytes per row, one row being three readings; the
    // sum is taken in 64 bits so a large count cannot wrap.
    if (rows < 0 || uint64_t(size) != uint64_t(kPinyinRowsOffset) + 6u * uint64_t(rows)) return false;

    const uint8_t* row_data = bytes + kPinyinRowsOffset;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = row_data + 6 * size_t(r);
        uint16_t third = ReadU16(row + 4);
        // The third slot may be 0 for a row with two readings.
        if (!IsValidReading(ReadU16(row)) || !IsValidReading(ReadU16(row + 2)) ||
            (third != 0 && !IsValidReading(third)))
            return false;
    }
    const uint8_t* entries = bytes + kPinyinEntriesOffset;
    for (size_t i = 0; i < kPinyinEntryCount; ++i) {
        uint16_t entry = ReadU16(entries + 2 * i);
        if (entry == 0) continue;
        // With the high bit set, the entry holds a row index; otherwise it is a single reading.
        if (entry & 0x8000) {
            if (int32_t(entry & 0x7FFF) >= rows) return false;
        } else if (!IsValidReading(entry)) {
            return false;
        }
    }
    view.entries = entries;
    view.row_count = rows;
    view.rows = row_data;
    return true;
}

int gGetPinyinReadings(const PINYIN_TABLE_VIEW& view, char16_t ch, uint16_t out[kPinyinMaxReadings]) {
    if (!view.entries || ch < kPinyinFirstChar || ch > kPinyinLastChar) return 0;
    uint16_t entry = ReadU16(view.entries + 2 * size_t(ch - kPinyinFirstChar));
    if (entry == 0) return 0;
    if (!(entry & 0x8000)) {
        out[0] = entry;
        return 1;
    }
    int32_t index = entry & 0x7FFF;
    if (index >= view.row_count) return 0;  // a checked table never gets here
    const uint8_t* row = view.rows + 6 * size_t(index);
    out[0] = ReadU16(row);
    out[1] = ReadU16(row + 2);
    out[2] = ReadU16(row + 4);
    // The count is 2 or 3, depending on whether the third slot is used.
    return out[2] ? 3 : 2;
}

// Only the first reading is appended. Mode 1 puts '_' before it when the buffer has text, mode 2
// capitalises the first letter, and mode 3 writes only the first piece; for example, zh with ang
// gives "Zhang" in mode 2 and "zh" in mode 3.
int gAppendCharPinyin(const PINYIN_TABLE_VIEW& view, char16_t ch, CMemBuffer& text, int mode) {
    uint16_t readings[kPinyinMaxReadings];
    if (gGetPinyinReadings(view, ch, readings) == 0) return 0;
    const PINYIN_PIECE* first = gFindPinyinPiece(readings[0] & 0xFF);
    if (!first) return 0;
    // Null when the reading has no final.
    const PINYIN_PIECE* final_piece = gFindPinyinPiece(readings[0] >> 8);
    if (mode == 1 && !text.IsTextEmpty()) text.AppendChar(u'_');
    if (mode == 2) {
        text.AppendChar(gAsciiUpper(first->text[0]));
        text.AppendTextN(first->text + 1, first->length - 1);
    } else {
        text.AppendTextN(first->text, first->length);
    }
    if (mode != 3 && final_piece) text.AppendTextN(final_piece->text, final_piece->length);
    return 1;
}

void gSetSouthPronunciation(bool on) { g_south_pronunciation.store(on, std::memory_order_relaxed); }
bool gIsSouthPronunciation() { return g_south_pronunciation.load(std::memory_order_relaxed); }
