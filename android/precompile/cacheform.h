// Pieces of the object-file form shared by its writer and its reader.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/compilingdata.h"
#include "progdoc/elementgroupform.h"

// Element nesting written or read: as deep as a document may be.
inline constexpr int kCacheMaxDepth = PRG_MAX_LIST_DEPTH + 2;
// The longest text buffer read (names and output names).
inline constexpr int32_t kCacheMaxTextBytes = 1 << 20;

// The check word that closes an object file, so that a damaged file is
// never taken for a valid one. The bytes are read as little-endian 64-bit
// words dealt out in turn to four lanes; each lane's chain of multiplications
// runs beside the others, so a large file is checked at several bytes a
// cycle. Every step of a lane mixes the whole word into the lane (a
// multiplication carries low bits up, the rotation brings high bits down),
// and the lanes, the left-over bytes and the length are folded together at
// the end.
namespace cache_check {
inline constexpr uint64_t kMulA = 0x9E3779B97F4A7C15ull;
inline constexpr uint64_t kMulB = 0xC2B2AE3D27D4EB4Full;
inline constexpr uint64_t kMulC = 0x165667B19E3779F9ull;
inline uint64_t RotateLeft(uint64_t v, int bits) { return (v << bits) | (v >> (64 - bits)); }
inline uint64_t Step(uint64_t lane, uint64_t word) { return RotateLeft(lane ^ (word * kMulB), 31) * kMulA; }
inline uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}
}  // namespace cache_check

inline uint64_t gCacheCheckWord(const void* data, int64_t n) {
    // declarations, not a using-directive: they hide a name of the same
    // spelling that a source batched before this header declares
    using cache_check::kMulA, cache_check::kMulB, cache_check::kMulC;
    using cache_check::RotateLeft, cache_check::Step, cache_check::Word;
    const auto* p = static_cast<const uint8_t*>(data);
    const uint64_t length = n > 0 ? uint64_t(n) : 0;
    uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    uint64_t at = 0;
    for (; at + 32 <= length; at += 32) {
        lane[0] = Step(lane[0], Word(p + at));
        lane[1] = Step(lane[1], Word(p + at + 8));
        lane[2] = Step(lane[2], Word(p + at + 16));
        lane[3] = Step(lane[3], Word(p + at + 24));
    }
    int next = 0;
    for (; at + 8 <= length; at += 8, ++next) lane[next] = Step(lane[next], Word(p + at));
    uint64_t tail = 0;
    for (uint64_t k = length; k > at; --k) tail = (tail << 8) | p[k - 1];
    lane[next] = Step(lane[next], tail ^ (length - at) << 56);
    uint64_t h = length * kMulC;
    for (uint64_t l : lane) h = RotateLeft(h ^ Step(0, l), 27) * kMulA + kMulC;
    h ^= h >> 33;
    h *= kMulB;
    h ^= h >> 29;
    h *= kMulC;
    h ^= h >> 32;
    return h;
}

// A text buffer: i32 byte count, the units and their terminator.
inline bool gWriteCacheText(CBaseOutputStream& stream, const char16_t* text) {
    if (!text) text = u"";
    const int64_t bytes = int64_t(gTextLen(text) + 1) * 2;
    if (bytes > kCacheMaxTextBytes) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    stream.WriteInt32(int32_t(bytes));
    return stream.WriteBytes(text, bytes);
}

// Reads a text buffer into out: whole units, the last one 0 and no other 0.
inline bool gReadCacheText(CBaseInputStream& stream, CMemBuffer& out) {
    int32_t bytes = 0;
    if (!stream.ReadInt32(bytes)) return false;
    if (bytes < 2 || bytes % 2 != 0 || bytes > kCacheMaxTextBytes || !stream.CheckCount(bytes, 1)) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    uint8_t* block = out.Alloc(bytes);
    if (!stream.ReadExact(block, bytes)) return false;
    const auto* units = reinterpret_cast<const char16_t*>(block);
    const int64_t count = bytes / 2;
    for (int64_t i = 0; i < count; ++i) {
        if ((units[i] == 0) != (i == count - 1)) {
            stream.SetError(STREAM_ERR_BAD_DATA);
            return false;
        }
    }
    return true;
}

// The attribute record's value type and named constant, whatever the
// record's fields are called in this build of the attribute checks.
template <typename T>
int32_t gAttrValueType(const T& data) {
    if constexpr (requires { data.value_type; }) return data.value_type;
    else if constexpr (requires { data.basic_type; }) return data.basic_type;
    else return -1;
}
template <typename T>
void gSetAttrValueType(T& data, int32_t type) {
    if constexpr (requires { data.value_type; }) data.value_type = type;
    else if constexpr (requires { data.basic_type; }) data.basic_type = type;
}
template <typename T>
CPrgElement* gAttrConstant(const T& data) {
    if constexpr (requires { data.constant; }) return data.constant;
    else return data.value_constant;
}
template <typename T>
void gSetAttrConstant(T& data, CPrgElement* element) {
    if constexpr (requires { data.constant; }) data.constant = element;
    else data.value_constant = element;
}
