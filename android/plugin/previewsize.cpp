/*
 * Preview sizes move between a list, a '|'-joined text and an export file. gPreviewSizesToText
 * writes the valid records, and gPreviewSizesFromText parses triples back and then drops redundant
 * ones. The export and import functions wrap that text in a UTF-16 file that starts with a
 * byte-order mark. Redundancy is judged by width and height alone, against the built-in sizes and
 * against later records of the list.
 */
#include "android/plugin/previewsize.h"

#include <cstring>
#include <string>

#include "foundation/numutil.h"
#include "foundation/sortarray.h"
#include "foundation/textutil.h"

namespace {

// Packs the low 16 bits of each side, height above width: 480x800 gives (800 << 16) | 480. Valid
// sides (32..20000) fit in 16 bits, so distinct valid sizes get distinct keys, and 480x800 differs
// from 800x480.
uint64_t SizeKey(int64_t width, int64_t height) {
    return (uint64_t(uint16_t(height)) << 16) | uint64_t(uint16_t(width));
}

}  // namespace

bool gIsValidPreviewSize(const LAYOUT_PREVIEW_SIZE& size) {
    if (size.name[0] == 0) return false;
    for (int i = 0; i < kPreviewSizeNameUnits && size.name[i]; ++i)
        if (size.name[i] == u'|') return false;
    return size.width >= kPreviewSizeMin && size.width <= kPreviewSizeMax && size.height >= kPreviewSizeMin &&
           size.height <= kPreviewSizeMax;
}

LAYOUT_PREVIEW_SIZE gMakePreviewSize(const char16_t* name, int64_t width, int64_t height) {
    LAYOUT_PREVIEW_SIZE size = {};
    // The record was zeroed first, so a name cut at 64 units still ends in a zero; a null name
    // leaves the name empty, and the record is then invalid.
    for (int i = 0; name && i < kPreviewSizeMaxName && name[i]; ++i) size.name[i] = name[i];
    size.width = width;
    size.height = height;
    return size;
}

const LAYOUT_PREVIEW_SIZE* gGetBuiltinPreviewSizes() {
    static const LAYOUT_PREVIEW_SIZE sizes[kBuiltinPreviewSizeCount] = {
        gMakePreviewSize(u"手机1", 320, 480),      gMakePreviewSize(u"手机2", 480, 800),
        gMakePreviewSize(u"手机3", 480, 854),      gMakePreviewSize(u"手机4", 540, 960),
        gMakePreviewSize(u"手机5", 640, 960),      gMakePreviewSize(u"手机6", 720, 1024),
        gMakePreviewSize(u"手机7", 240, 320),      gMakePreviewSize(u"7英寸平板", 600, 960),
        gMakePreviewSize(u"10英寸平板", 800, 1280),
    };
    return sizes;
}

const char16_t* gPreviewSizesToText(const CPreviewSizeList& list, CMemBuffer& out) {
    out.Free();
    bool first = true;
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        const LAYOUT_PREVIEW_SIZE& size = list.GetAt(i);
        if (!gIsValidPreviewSize(size)) continue;
        // The '|' goes only between records, giving "A|320|480|B|600|960" with no trailing bar.
        if (!first) out.AppendChar(u'|');
        first = false;
        out.AppendText(size.name);
        out.AppendChar(u'|');
        out.AppendInt64(size.width);
        out.AppendChar(u'|');
        out.AppendInt64(size.height);
    }
    return out.GetText();
}

void gPreviewSizesFromText(const char16_t* text, CPreviewSizeList& list) {
    list.RemoveAll();
    CMemBlockArray fields;
    int64_t count = gSplitText(text ? text : u"", u"|", fields, true);
    // Steps three fields at a time; one or two leftover fields are ignored, and a triple with an
    // unparsable number is skipped whole.
    for (int64_t i = 0; i + 2 < count; i += 3) {
        int64_t width = 0, height = 0;
        if (!gParseIntText(fields.GetTextAt(i + 1), &width) || !gParseIntText(fields.GetTextAt(i + 2), &height))
            continue;
        LAYOUT_PREVIEW_SIZE size = gMakePreviewSize(fields.GetTextAt(i), width, height);
        if (size.name[0] == 0 || width < kPreviewSizeMin || width > kPreviewSizeMax || height < kPreviewSizeMin ||
            height > kPreviewSizeMax)
            continue;
        list.Append(size);
    }
    gRemoveRedundantPreviewSizes(list);
}

void gRemoveRedundantPreviewSizes(CPreviewSizeList& list) {
    CNumUniqueArray<uint64_t> seen;
    const LAYOUT_PREVIEW_SIZE* builtin = gGetBuiltinPreviewSizes();
    for (int i = 0; i < kBuiltinPreviewSizeCount; ++i) seen.Add(SizeKey(builtin[i].width, builtin[i].height));
    // Walks backwards, so the last of equal sizes reaches the set first and stays; the built-in
    // keys are seeded first, so any record repeating one of them goes. [P 300x500, Q 480x800, R
    // 300x500] keeps only R.
    for (int64_t i = list.GetCount() - 1; i >= 0; --i) {
        const LAYOUT_PREVIEW_SIZE& size = list.GetAt(i);
        if (!gIsValidPreviewSize(size) || seen.Add(SizeKey(size.width, size.height)) < 0) list.RemoveAt(i);
    }
}

bool gExportPreviewSizes(const CPreviewSizeList& list, const char16_t* path) {
    CMemBuffer text;
    gPreviewSizesToText(list, text);
    CMemBuffer bytes;
    const char16_t bom = 0xFEFF;
    // The mark and the text go in as raw char16_t bytes, two per unit, with no terminator.
    bytes.Append(&bom, 2);
    bytes.Append(text.GetText(), text.GetTextLength() * 2);
    return gWriteWholeFile(path, bytes.GetData(), bytes.GetLength());
}

bool gImportPreviewSizes(const char16_t* path, CPreviewSizeList& list) {
    if (gIsEmptyText(path)) return false;
    CMemBuffer bytes;
    // On any early return the list is untouched; it changes only at the Swap.
    if (bytes.LoadFile(path) < 0) return false;
    std::u16string text(size_t(bytes.GetLength() / 2), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.GetData(), text.size() * 2);
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    // A stray zero inside ends the text as the terminator would.
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    CPreviewSizeList read;
    gPreviewSizesFromText(text.c_str(), read);
    // A readable file holding no valid triple still returns true and leaves the list empty.
    list.Swap(read);
    return true;
}
