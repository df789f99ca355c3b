// The designer's control stream form (undo snapshots and its clipboard):
// read into a layout, then copied and written again.
#include <cstddef>
#include <cstdint>

#include "android/designer/androidwincontrol.h"
#include "foundation/membuffer.h"
#include "foundation/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryInputStream in(data, int64_t(size));
    CAndroidWinLayout layout;
    if (layout.ReadFrom(in, &layout)) {
        CMemBuffer bytes;
        CMemoryOutputStream out(bytes);
        layout.WriteTo(out);
        CMemBuffer names;
        layout.CollectDescendants(names);
    }
    return 0;
}
