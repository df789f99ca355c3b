// The reading table of the Chinese characters U+4E00..U+9FA5.
//
// Binary form (little-endian):
//   0       u32 magic 0x663A901E
//   4       i32 row count n (n >= 0)
//   8       20,902 i16 entries, one per character in code order:
//           0 no reading; > 0 the only reading; < 0 0x8000 | index of a row
//   41,812  n rows of three u16 readings; the first is the main reading, a
//           third reading of 0 means the row holds two
// The size is exactly 41,812 + 6n bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class CMemBuffer;

constexpr uint32_t kPinyinTableMagic = 0x663A901Eu;
constexpr char16_t kPinyinFirstChar = 0x4E00;
constexpr char16_t kPinyinLastChar = 0x9FA5;
constexpr size_t kPinyinEntryCount = size_t(kPinyinLastChar - kPinyinFirstChar + 1);
constexpr size_t kPinyinEntriesOffset = 8;
constexpr size_t kPinyinRowsOffset = kPinyinEntriesOffset + 2 * kPinyinEntryCount;  // 41,812
constexpr size_t kPinyinMaxReadings = 3;

// A view of a loaded table; the bytes stay where they are.
struct PINYIN_TABLE_VIEW {
    const uint8_t* entries = nullptr;
    int32_t row_count = 0;
    const uint8_t* rows = nullptr;

    bool IsLoaded() const { return entries != nullptr; }
};

// Points `view` at a table after checking its size, magic, row count, every
// entry's row index and every reading's piece ids. A table that fails any
// check is refused (false) and `view` is left as it was.
bool gLoadPinyinTable(const void* data, size_t size, PINYIN_TABLE_VIEW& view);

// The readings of a character, main reading first: 0 to 3 of them. Characters
// outside U+4E00..U+9FA5 and an unloaded table have none.
int gGetPinyinReadings(const PINYIN_TABLE_VIEW& view, char16_t ch, uint16_t out[kPinyinMaxReadings]);

// Appends the pinyin of a character's main reading to a text buffer and
// answers 1, or answers 0 and appends nothing. Mode 1: the syllable, after a
// "_" when the text is not empty; 2: the syllable with its first letter
// upper-cased; 3: the first piece only; any other: the syllable.
int gAppendCharPinyin(const PINYIN_TABLE_VIEW& view, char16_t ch, CMemBuffer& text, int mode);

// The process-wide southern-accent setting (on at start).
void gSetSouthPronunciation(bool on);
bool gIsSouthPronunciation();
