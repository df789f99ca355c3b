// The RC4 stream cipher under the streams' cipher layer.
//
// A state is 264 bytes: the permutation S, then i and j as 32-bit values.
// That is also its stored form (little-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct RC4_STATE {
    uint8_t s[256];
    uint32_t i;
    uint32_t j;
};
static_assert(sizeof(RC4_STATE) == 264, "the stored form of an RC4 state is 264 bytes");

// The key schedule over S = 0..255 with a key of n bytes (n >= 1); i = j = 0.
void gRc4SetKey(RC4_STATE* state, const void* key, size_t n);
// Runs the keystream n steps and XORs each byte of buf; a null buf only advances.
void gRc4Crypt(void* buf, int64_t n, RC4_STATE* state);
// Runs the keystream n steps and stores its bytes in out.
void gRc4Keystream(uint8_t* out, int64_t n, RC4_STATE* state);
// One step of the keystream over a permutation of bytes or of wider
// entries (i and j kept below 256): swaps and answers the next byte. S[j]
// is stored before S[i]: the next step's load of S[i + 1] then seldom waits
// on a store it might alias, which lets steps overlap.
template <typename Entry>
inline uint8_t gRc4Step(Entry* __restrict s, uint32_t& i, uint32_t& j) {
    i = (i + 1) & 0xFF;
    const Entry si = s[i];
    j = (j + si) & 0xFF;
    const Entry sj = s[j];
    s[j] = si;
    s[i] = sj;
    return uint8_t(s[(si + sj) & 0xFF]);
}
// gRc4Crypt for the few bytes of a field read (n >= 1, buf not null), made
// inline so that a fixed small n becomes straight code.
inline void gRc4CryptInline(uint8_t* __restrict p, int64_t n, RC4_STATE* state) {
    uint32_t i = uint8_t(state->i);
    uint32_t j = uint8_t(state->j);
    for (int64_t k = 0; k < n; ++k) p[k] ^= gRc4Step(state->s, i, j);
    state->i = i;
    state->j = j;
}
// XORs n keystream bytes k into p (a fixed small n becomes one or two moves).
__attribute__((always_inline)) inline void gXorKeystream(uint8_t* __restrict p, const uint8_t* __restrict k,
                                                         int64_t n) {
    for (; n >= 8; n -= 8, p += 8, k += 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, k, 8);
        a ^= b;
        std::memcpy(p, &a, 8);
    }
    if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, k, 4);
        a ^= b;
        std::memcpy(p, &a, 4);
        n -= 4;
        p += 4;
        k += 4;
    }
    for (; n > 0; --n) *p++ ^= *k++;
}
// Advances the keystream n bytes without output.
inline void gRc4Skip(int64_t n, RC4_STATE* state) { gRc4Crypt(nullptr, n, state); }
// A fresh state keyed with 256 bytes from the kernel's random source. The key
// is not kept. False (state untouched) only when no random bytes could be had.
bool gRc4NewRandomState(RC4_STATE* state);

// The keystream of one RC4 state, made once for any number of streams that
// start from that state (each reads it from its start). It is made as far
// as the streams reach.
class CRc4SharedKeystream {
public:
    explicit CRc4SharedKeystream(const RC4_STATE& start);
    ~CRc4SharedKeystream();
    CRc4SharedKeystream(const CRc4SharedKeystream&) = delete;
    CRc4SharedKeystream& operator=(const CRc4SharedKeystream&) = delete;

    const RC4_STATE& GetStart() const { return start_; }
    // The keystream's first n bytes (n >= 0), made where needed. The
    // pointer holds until the next call.
    const uint8_t* Reach(int64_t n) {
        if (n > made_) Make(n);
        return bytes_;
    }

private:
    void Make(int64_t n);

    RC4_STATE start_;
    RC4_STATE run_;  // after the bytes made
    uint8_t* bytes_ = nullptr;
    int64_t made_ = 0;
};
