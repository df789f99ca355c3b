// The pinyin reading table loader on any bytes, then readings asked of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/membuffer.h"
#include "pinyin/pinyintable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // the loader keeps pointers into the data: an aligned copy as a file load gives
    std::vector<uint64_t> copy((size + 7) / 8);
    if (size) std::memcpy(copy.data(), data, size);
    PINYIN_TABLE_VIEW view;
    if (!gLoadPinyinTable(copy.data(), size, view)) return 0;
    uint16_t readings[kPinyinMaxReadings];
    CMemBuffer text;
    for (char16_t ch : {char16_t(kPinyinFirstChar), u'中', u'行', u'了', char16_t(kPinyinLastChar), u'a'}) {
        gGetPinyinReadings(view, ch, readings);
        for (int mode = 0; mode < 4; ++mode) gAppendCharPinyin(view, ch, text, mode);
    }
    return 0;
}
