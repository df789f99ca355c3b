// The stream readers of foundation: buffers, hashed texts, text arrays,
// keyed-XOR buffers and pooled texts, and both hash-map stream forms, each
// over a memory stream, a file stream with a small block and an RC4
// enciphered memory stream. The first byte picks reader and stream.
#include <cstddef>
#include <cstdint>

#include "../../tests/foundation/fake_file.h"
#include "foundation/hashmap.h"
#include "foundation/membuffer.h"
#include "foundation/rc4.h"
#include "foundation/stream.h"

namespace {

bool ReadOne(int reader, CBaseInputStream& s) {
    switch (reader) {
        case 0: {
            CMemBuffer b;
            return s.ReadBuffer(b);
        }
        case 1: {
            CHashedText t;
            return s.ReadHashedText(t);
        }
        case 2: {
            CMemBlockArray a;
            return s.ReadTextArray(a);
        }
        case 3: {
            uint32_t key = 0x5A5A1234;
            CMemBuffer b;
            while (b.ReadXored(s, key) == 1) {
            }
            return true;
        }
        case 4: {
            uint32_t key = 99;
            for (int i = 0; i < 4; ++i) {
                const char16_t* t = nullptr;
                if (!gReadXoredPooledText(t, s, key)) return false;
                gRemoveFromConstTextPool(t);
            }
            return true;
        }
        case 5: {
            CMHashMap32To64 m;
            if (!m.ReadFromStream(s)) return false;
            uint64_t v;
            m.Lookup(37, v);
            return true;
        }
        default: {
            CMHashMap64To32 m;
            if (!m.ReadFromStream(s)) return false;
            int v;
            m.Lookup(0x100000001ull, v);
            return true;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int reader = data[0] % 7;
    const int mode = (data[0] / 7) % 3;
    const bool ahead = (data[0] / 21) % 2;
    ++data;
    --size;
    if (mode == 0) {
        CMemoryInputStream m(data, int64_t(size));
        ReadOne(reader, m);
    } else if (mode == 1) {
        CFakeFile f;
        f.data.assign(data, data + size);
        CFileInputStream fs(&f, 64);
        ReadOne(reader, fs);
    } else {
        RC4_STATE state;
        gRc4SetKey(&state, "fuzz", 4);
        CMemoryInputStream m(data, int64_t(size));
        m.SetCipherState(&state);
        // The keystream made ahead on a helper thread for every other input.
        if (ahead) m.RunKeystreamAhead();
        ReadOne(reader, m);
    }
    return 0;
}
