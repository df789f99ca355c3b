#include "foundation/keystreamahead.h"

#include <algorithm>
#include <new>
#include <cstdlib>
#include <system_error>

namespace {

// How often a side looks again before it sleeps: a chunk takes the helper
// some tens of microseconds, so a short look usually finds it made.
constexpr int kSpins = 4000;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

CKeystreamAhead* CKeystreamAhead::Start(const RC4_STATE& state) {
    auto* ahead = new (std::nothrow) CKeystreamAhead(state);
    if (!ahead) return nullptr;
    if (!ahead->ring_) {
        delete ahead;
        return nullptr;
    }
    try {
        ahead->thread_ = std::thread(&CKeystreamAhead::Produce, ahead);
    } catch (const std::system_error&) {
        delete ahead;
        return nullptr;
    }
    return ahead;
}

CKeystreamAhead::CKeystreamAhead(const RC4_STATE& state)
    : ring_(new (std::nothrow) uint8_t[kRingBytes]), i_(uint8_t(state.i)), j_(uint8_t(state.j)) {
    for (int x = 0; x < 256; ++x) s_[x] = state.s[x];
}

CKeystreamAhead::~CKeystreamAhead() {
    if (thread_.joinable()) {
        stop_.store(true);
        // Any change of the released count wakes a helper waiting for room.
        released_.fetch_add(kRingBytes);
        released_.notify_one();
        thread_.join();
    }
    delete[] ring_;
}

void CKeystreamAhead::WaitForKeystream() {
    for (int spin = 0; spin < kSpins; ++spin) {
        int64_t made = produced_.load(std::memory_order_acquire);
        if (made > ready_) {
            ready_ = made;
            return;
        }
        CpuRelax();
    }
    for (;;) {
        produced_.wait(ready_, std::memory_order_acquire);
        int64_t made = produced_.load(std::memory_order_acquire);
        if (made > ready_) {
            ready_ = made;
            return;
        }
    }
}

void CKeystreamAhead::ApplySlow(uint8_t* p, int64_t n) {
    while (n > 0) {
        if (ready_ == position_) {
            // Take whatever else has been made before waiting for it.
            int64_t made = produced_.load(std::memory_order_acquire);
            if (made > ready_) ready_ = made;
            else WaitForKeystream();
        }
        const int64_t in_chunk = position_ & (kChunkBytes - 1);
        const int64_t take = std::min({n, ready_ - position_, kChunkBytes - in_chunk});
        if (p) {
            gXorKeystream(p, ring_ + (position_ & (kRingBytes - 1)), take);
            p += take;
        }
        n -= take;
        position_ += take;
        if ((position_ & (kChunkBytes - 1)) == 0) {
            // A whole chunk passed: the helper may make it anew.
            released_.store(position_, std::memory_order_release);
            released_.notify_one();
        }
    }
}

void CKeystreamAhead::Produce() {
    int64_t made = 0;
    int spins = 0;
    while (!stop_.load(std::memory_order_relaxed)) {
        const int64_t released = released_.load(std::memory_order_acquire);
        if (made + kChunkBytes - released > kRingBytes) {
            // The ring is full: the reader has not passed the oldest chunk yet.
            if (++spins < kSpins) {
                CpuRelax();
            } else {
                released_.wait(released, std::memory_order_acquire);
                spins = 0;
            }
            continue;
        }
        spins = 0;
        uint8_t* __restrict out = ring_ + (made & (kRingBytes - 1));
        // XORed into a cleared chunk rather than stored: the loop runs about
        // a quarter faster that way (its extra load paces the swaps).
        std::memset(out, 0, size_t(kChunkBytes));
        uint32_t i = i_, j = j_;
        for (int64_t k = 0; k < kChunkBytes; ++k) out[k] ^= gRc4Step(s_, i, j);
        i_ = i;
        j_ = j;
        made += kChunkBytes;
        produced_.store(made, std::memory_order_release);
        produced_.notify_one();
    }
}
