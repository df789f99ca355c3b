// The chunk record block: an object that understands two record ids reads
// any block; the flagged-object form follows it with its flag word.
#include <cstddef>
#include <cstdint>

#include "foundation/stream.h"
#include "progdoc/chunkrecord.h"

namespace {

class CTwoRecords : public IObjectSerialize {
public:
    bool LoadRecord(int32_t id, int32_t version, const void* data, int64_t length, void* context) override {
        if (id == 1 && length == 4) return true;
        if (id == 2 && version == 1) {
            total += length;
            return true;
        }
        return false;
    }
    int64_t total = 0;
};

class CFlagged : public CComObjectFS {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CMemoryInputStream in(data + 1, int64_t(size - 1));
    if (data[0] & 1) {
        CTwoRecords object;
        gReadChunkBlock(in, object, nullptr);
    } else {
        CFlagged* object = new CFlagged;
        object->Load(in, nullptr);
        object->Release();
    }
    return 0;
}
