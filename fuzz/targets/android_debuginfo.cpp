// The ".dbg" stream form of a build's debug information, then the look-ups
// the build and the debugger make on what was read.
#include <cstddef>
#include <cstdint>

#include "android/precompile/debuginfo.h"
#include "foundation/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryInputStream in(data, int64_t(size));
    auto* info = new CPrgGroupDebugInfoObject(u"/p/");
    if (info->Load(in, nullptr)) {
        uint64_t id = 0;
        info->FindOutputName(u"rg_JiaLei", &id);
        info->FindResultFileDebugInfo(u"com.demo", u"rg_JiaLei.java");
        for (int64_t i = 0; i < info->GetResultFileCount(); ++i) info->GetResultFileAt(i);
    }
    info->Release();
    return 0;
}
