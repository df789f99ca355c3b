// User layout preview sizes: the records, their list, the built-in sizes and
// the text form kept in the "user_layout_preview_sizes" setting, name|width|
// height triples joined by '|' ("Pad|800|1280|Tiny|240|320").
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"

inline constexpr int kPreviewSizeNameUnits = 68;
inline constexpr int kPreviewSizeMaxName = 64;
inline constexpr int64_t kPreviewSizeMin = 32;
inline constexpr int64_t kPreviewSizeMax = 20000;

// One preview size: pixels in the device's normal holding direction.
struct LAYOUT_PREVIEW_SIZE {
    char16_t name[kPreviewSizeNameUnits];  // at most 64 characters, zero-terminated
    int64_t width;
    int64_t height;
};

// Valid: a non-empty name without '|', width and height in 32..20000.
bool gIsValidPreviewSize(const LAYOUT_PREVIEW_SIZE& size);
// Fills a record; the name is cut to 64 characters.
LAYOUT_PREVIEW_SIZE gMakePreviewSize(const char16_t* name, int64_t width, int64_t height);

// The nine built-in sizes of the layout designer.
inline constexpr int kBuiltinPreviewSizeCount = 9;
const LAYOUT_PREVIEW_SIZE* gGetBuiltinPreviewSizes();

// A list of preview sizes in the user's order.
class CPreviewSizeList : public CCommonBase {
public:
    CPreviewSizeList() : items_(8 * int64_t(sizeof(LAYOUT_PREVIEW_SIZE))) {}
    CPreviewSizeList(const CPreviewSizeList& other) : CPreviewSizeList() { items_ = other.items_; }
    CPreviewSizeList& operator=(const CPreviewSizeList& other) {
        items_ = other.items_;
        return *this;
    }

    int64_t GetCount() const { return items_.GetLength() / int64_t(sizeof(LAYOUT_PREVIEW_SIZE)); }
    const LAYOUT_PREVIEW_SIZE& GetAt(int64_t i) const {
        return reinterpret_cast<const LAYOUT_PREVIEW_SIZE*>(items_.GetData())[i];
    }
    LAYOUT_PREVIEW_SIZE& GetAt(int64_t i) { return reinterpret_cast<LAYOUT_PREVIEW_SIZE*>(items_.GetData())[i]; }
    void Append(const LAYOUT_PREVIEW_SIZE& size) { items_.Append(&size, int64_t(sizeof size)); }
    void RemoveAt(int64_t i) {
        items_.Remove(i * int64_t(sizeof(LAYOUT_PREVIEW_SIZE)), int64_t(sizeof(LAYOUT_PREVIEW_SIZE)));
    }
    void RemoveAll() { items_.Free(); }
    void Swap(CPreviewSizeList& other) { items_.Swap(other.items_); }

private:
    CMemBuffer items_;
};

// The text form of the valid records, in list order.
const char16_t* gPreviewSizesToText(const CPreviewSizeList& list, CMemBuffer& out);
// Replaces the list by the records of a text form; malformed triples, sizes
// out of range and empty names are dropped, names are cut to 64 characters,
// then redundant records are removed.
void gPreviewSizesFromText(const char16_t* text, CPreviewSizeList& list);
// Removes invalid records and records of a size that is built in or comes
// again later in the list (the last of equal sizes stays).
void gRemoveRedundantPreviewSizes(CPreviewSizeList& list);

// The export file: a byte-order mark, then the text form in UTF-16 little
// endian, written atomically.
bool gExportPreviewSizes(const CPreviewSizeList& list, const char16_t* path);
// Reads an export file (with or without byte-order mark) into the list.
bool gImportPreviewSizes(const char16_t* path, CPreviewSizeList& list);
