// An RC4 keystream made ahead of its reader on a helper thread.
//
// Reading a large enciphered form spends about as long running the cipher as
// parsing what it deciphers. The keystream does not depend on the data, so a
// helper thread makes it into a ring of chunks while the reader parses, and
// the reader only XORs. One reader per object (the stream that owns it).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "foundation/rc4.h"

class CKeystreamAhead {
public:
    static constexpr int64_t kChunkBytes = 16 * 1024;
    static constexpr int64_t kRingBytes = 32 * kChunkBytes;

    // Starts the helper from a copy of `state`; null when no thread could be
    // started (the caller then runs the cipher itself).
    static CKeystreamAhead* Start(const RC4_STATE& state);
    // Stops and joins the helper.
    ~CKeystreamAhead();
    CKeystreamAhead(const CKeystreamAhead&) = delete;
    CKeystreamAhead& operator=(const CKeystreamAhead&) = delete;

    // XORs the next n keystream bytes into p; a null p only passes over them.
    __attribute__((always_inline)) void Apply(uint8_t* p, int64_t n) {
        const int64_t in_chunk = position_ & (kChunkBytes - 1);
        if (n <= 8 && n <= ready_ - position_ && in_chunk + n < kChunkBytes) {
            // The usual field: a few bytes inside the current chunk.
            const uint8_t* k = ring_ + (position_ & (kRingBytes - 1));
            if (p) gXorKeystream(p, k, n);
            // The helper wrote these bytes on another core: ask for them a
            // little before they are needed (never for bytes not yet made,
            // which would pull the helper's lines away from it).
            if (position_ + kPrefetchBytes < ready_)
                __builtin_prefetch(ring_ + ((position_ + kPrefetchBytes) & (kRingBytes - 1)));
            position_ += n;
            return;
        }
        ApplySlow(p, n);
    }
    // Keystream bytes taken so far.
    int64_t GetPosition() const { return position_; }

private:
    static constexpr int64_t kPrefetchBytes = 512;

    explicit CKeystreamAhead(const RC4_STATE& state);
    void ApplySlow(uint8_t* p, int64_t n);
    void WaitForKeystream();
    void Produce();

    // Each side's own fields on cache lines of their own, so that neither
    // side's writes evict what the other keeps reading.
    // The reader's side.
    alignas(64) uint8_t* ring_;
    int64_t position_ = 0;  // keystream bytes taken
    int64_t ready_ = 0;     // keystream bytes known to be made
    // The helper's side.
    alignas(64) uint32_t s_[256];
    uint32_t i_, j_;
    alignas(64) std::atomic<int64_t> produced_{0};  // whole chunks made
    alignas(64) std::atomic<int64_t> released_{0};  // bytes the reader is done with
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
