/*
 * Implements RC4. gRc4SetKey runs the key schedule; gRc4Crypt and gRc4Keystream run the keystream
 * eight bytes at a time through Rc4Word, then byte by byte for the tail, and write i and j back so
 * that a later call continues the same stream. gRc4NewRandomState keys a state from the kernel's
 * random source. CRc4SharedKeystream keeps its start state and a running state, from which Make
 * extends one growing keystream buffer on demand.
 */
#include "foundation/rc4.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "platform/heapkit.h"

void gRc4SetKey(RC4_STATE* state, const void* key, size_t n) {
    const auto* k = static_cast<const uint8_t*>(key);
    for (int x = 0; x < 256; ++x) state->s[x] = uint8_t(x);
    uint8_t j = 0;
    for (int x = 0; x < 256; ++x) {
        // The uint8_t cast wraps j mod 256, and the key repeats cyclically: with n = 3 it uses
        // k[0], k[1], k[2], k[0], and so on. n = 0 adds zero and skips the modulo.
        j = uint8_t(j + state->s[x] + (n ? k[size_t(x) % n] : 0));
        uint8_t t = state->s[x];
        state->s[x] = state->s[j];
        state->s[j] = t;
    }
    state->i = 0;
    state->j = 0;
}

namespace {

// Eight keystream bytes, the first in the lowest byte.
inline uint64_t Rc4Word(uint8_t* __restrict s, uint32_t& i, uint32_t& j) {
    uint64_t word = 0;
#pragma GCC unroll 8
    // Bytes are packed lowest first, so on a little-endian host the 8-byte store puts them in
    // keystream order.
    for (int b = 0; b < 8; ++b) word |= uint64_t(gRc4Step(s, i, j)) << (8 * b);
    return word;
}

}  // namespace

void gRc4Crypt(void* buf, int64_t n, RC4_STATE* state) {
    if (n <= 0 || !state) return;
    // The data never lies inside the state: with that known, the compiler
    // keeps the state's bytes where they are instead of reloading them
    // after every data byte.
    uint8_t* __restrict p = static_cast<uint8_t*>(buf);
    uint8_t* __restrict s = state->s;
    // Only the low 8 bits of the stored i and j are used, so every index stays inside S.
    uint32_t i = uint8_t(state->i);
    uint32_t j = uint8_t(state->j);
    int64_t k = 0;
    if (p) {
        for (; k + 8 <= n; k += 8) {
            uint64_t data;
            // memcpy moves possibly unaligned 8-byte groups without breaking aliasing rules.
            std::memcpy(&data, p + k, 8);
            data ^= Rc4Word(s, i, j);
            std::memcpy(p + k, &data, 8);
        }
        for (; k < n; ++k) p[k] ^= gRc4Step(s, i, j);
    } else {
        for (; k < n; ++k) gRc4Step(s, i, j);  // the byte's load is left out
    }
    // Written back so the next call resumes where this one stopped; one run split over several
    // calls gives the same bytes.
    state->i = uint8_t(i);
    state->j = uint8_t(j);
}

void gRc4Keystream(uint8_t* out, int64_t n, RC4_STATE* state) {
    if (n <= 0 || !state || !out) return;
    uint8_t* __restrict p = out;
    uint8_t* __restrict s = state->s;
    uint32_t i = uint8_t(state->i);
    uint32_t j = uint8_t(state->j);
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const uint64_t word = Rc4Word(s, i, j);
        std::memcpy(p + k, &word, 8);
    }
    for (; k < n; ++k) p[k] = gRc4Step(s, i, j);
    state->i = uint8_t(i);
    state->j = uint8_t(j);
}

bool gRc4NewRandomState(RC4_STATE* state) {
    uint8_t key[256];
    size_t got = 0;
    while (got < sizeof key) {
        // getrandom may return fewer bytes than asked, or fail with EINTR, so the loop retries
        // until all 256 bytes are filled.
        ssize_t r = getrandom(key + got, sizeof key - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            // On any other failure, the partial key is wiped and the state is not touched.
            std::memset(key, 0, sizeof key);
            return false;
        }
        got += size_t(r);
    }
    gRc4SetKey(state, key, sizeof key);
    // the key is not kept
    std::memset(key, 0, sizeof key);
    // This empty asm uses the key's address and clobbers memory, which stops the compiler from
    // dropping the memset as a dead store.
    __asm__ __volatile__("" : : "r"(key) : "memory");
    return true;
}

CRc4SharedKeystream::CRc4SharedKeystream(const RC4_STATE& start) : start_(start), run_(start) {}

CRc4SharedKeystream::~CRc4SharedKeystream() { MFreeMemory(bytes_); }

void CRc4SharedKeystream::Make(int64_t n) {
    // The buffer starts at 64 KiB and doubles until it covers n; for example, n = 100000 grows
    // 65536 to 131072.
    int64_t size = made_ > 0 ? made_ : 64 * 1024;
    while (size < n) size *= 2;
    bytes_ = static_cast<uint8_t*>(MReallocMemory(bytes_, size_t(size)));
    // Only the new tail is filled, continuing run_ from where the earlier bytes ended, so those
    // bytes stay unchanged after the reallocation.
    gRc4Keystream(bytes_ + made_, size - made_, &run_);
    made_ = size;
}
