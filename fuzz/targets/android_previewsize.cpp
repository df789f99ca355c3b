// The preview-size text form ("name|width|height|..."), read, cleaned of
// redundant entries and written back; the written form must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../fuzzinput.h"
#include "android/plugin/previewsize.h"
#include "foundation/membuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data, size));
    CPreviewSizeList list;
    gPreviewSizesFromText(text.c_str(), list);
    gRemoveRedundantPreviewSizes(list);
    CMemBuffer out;
    gPreviewSizesToText(list, out);
    CPreviewSizeList again;
    gPreviewSizesFromText(out.GetText(), again);
    if (again.GetCount() != list.GetCount()) std::abort();
    return 0;
}
