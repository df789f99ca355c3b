// Resource qualifiers and resource names in both modes.
#include <cstddef>
#include <cstdint>

#include "../fuzzinput.h"
#include "android/designer/androidqualifier.h"
#include "foundation/membuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    // Bit 0 of the first byte chooses ABI or configuration mode, and bit 1 sets the retry flag for
    // the resource-name parse.
    const int32_t mode = (data[0] & 1) ? QUALIFIER_MODE_ABI : QUALIFIER_MODE_CONFIG;
    const bool retry = data[0] & 2;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data + 1, size - 1));
    CAndroidQualifier q(mode);
    // Both parsers use the same rejected and built buffers.
    CMemBuffer rejected, built, base, ext;
    q.Parse(text.c_str(), rejected);
    q.BuildText(built);
    CAndroidQualifier r(mode);
    // The same text is parsed again, this time as a resource name, by a second qualifier in the
    // same mode.
    r.ParseResourceName(text.c_str(), rejected, base, ext, retry);
    r.BuildText(built);
    return 0;
}
