// Pieces of the object-file form shared by its writer and its reader.
#pragma once

#include <cstdint>

#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/compilingdata.h"
#include "progdoc/elementgroupform.h"

// Element nesting written or read: as deep as a document may be.
inline constexpr int kCacheMaxDepth = PRG_MAX_LIST_DEPTH + 2;
// The longest text buffer read (names and output names).
inline constexpr int32_t kCacheMaxTextBytes = 1 << 20;

// The check word that closes an object file: FNV-1a (64 bits) over every
// byte before it, so that a damaged file is never taken for a valid one.
inline uint64_t gCacheCheckWord(const void* data, int64_t n) {
    uint64_t h = 0xCBF29CE484222325ull;
    const auto* p = static_cast<const uint8_t*>(data);
    for (int64_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// The check words of several blocks at once, each as gCacheCheckWord gives
// it. One block's word is a chain of dependent multiplications; four chains
// run side by side take little more time than one.
inline void gCacheCheckWords(const uint8_t* const* data, const int64_t* sizes, uint64_t* words, int64_t count) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    int64_t b = 0;
    for (; b + 4 <= count; b += 4) {
        uint64_t h0 = 0xCBF29CE484222325ull, h1 = h0, h2 = h0, h3 = h0;
        const uint8_t *p0 = data[b], *p1 = data[b + 1], *p2 = data[b + 2], *p3 = data[b + 3];
        int64_t common = sizes[b];
        for (int k = 1; k < 4; ++k) common = sizes[b + k] < common ? sizes[b + k] : common;
        for (int64_t i = 0; i < common; ++i) {
            h0 = (h0 ^ p0[i]) * kPrime;
            h1 = (h1 ^ p1[i]) * kPrime;
            h2 = (h2 ^ p2[i]) * kPrime;
            h3 = (h3 ^ p3[i]) * kPrime;
        }
        const uint64_t heads[4] = {h0, h1, h2, h3};
        for (int k = 0; k < 4; ++k) {
            uint64_t h = heads[k];
            for (int64_t i = common; i < sizes[b + k]; ++i) h = (h ^ data[b + k][i]) * kPrime;
            words[b + k] = h;
        }
    }
    for (; b < count; ++b) words[b] = gCacheCheckWord(data[b], sizes[b]);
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
