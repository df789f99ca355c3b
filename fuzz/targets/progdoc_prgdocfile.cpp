// The program document file: header, RC4 layer, next id and root group.
#include <cstddef>
#include <cstdint>

#include "foundation/stream.h"
#include "progdoc/prgdocdata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemoryInputStream in(data, int64_t(size));
    CPrgDocData* doc = new CPrgDocData;
    doc->Load(in, nullptr);
    doc->Release();
    return 0;
}
