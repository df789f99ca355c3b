// Keyed save and load of buffers and pooled texts.
//
// The running key is carried from field to field: after each field it takes
// in a check of the plain data, so reader and writer stay in step, and a
// wrong starting key garbles everything after.
#include <cstring>

#include "foundation/membuffer.h"
#include "foundation/stream.h"
#include "platform/wtext.h"

namespace {
constexpr uint32_t kBufferKeySalt = 0x3FA61C97u;
constexpr uint32_t kPooledTextKeySalt = 0x4C7E2D19u;
}  // namespace

bool CMemBuffer::WriteXored(CBaseOutputStream& stream, uint32_t& key) const {
    CMemBuffer copy(*this);
    gXorWithKey(copy.GetData(), copy.GetLength(), key);
    stream.WriteBuffer(copy);
    key ^= gXorWords(data_, length_) ^ uint32_t(length_) ^ kBufferKeySalt;
    return stream.IsOk();
}

int CMemBuffer::ReadXored(CBaseInputStream& stream, uint32_t& key) {
    if (!stream.ReadBuffer(*this)) return 0;
    gXorWithKey(data_, length_, key);
    key ^= gXorWords(data_, length_) ^ uint32_t(length_) ^ kBufferKeySalt;
    return 1;
}

bool gWriteXoredPooledText(const char16_t* text, CBaseOutputStream& stream, uint32_t& key) {
    int64_t bytes = int64_t(gTextLen(text)) * 2;
    if (bytes > INT32_MAX) {
        stream.SetError(STREAM_ERR_WRITE);
        return false;
    }
    CMemBuffer copy;
    copy.Append(text, bytes);
    gXorWithKey(copy.GetData(), bytes, key);
    if (stream.WriteInt32(int32_t(bytes))) stream.WriteBytes(copy.GetData(), bytes);
    key ^= gXorWords(text, bytes) ^ uint32_t(bytes) ^ kPooledTextKeySalt;
    return stream.IsOk();
}

bool gReadXoredPooledText(const char16_t*& out, CBaseInputStream& stream, uint32_t& key, bool empty_as_null) {
    int32_t bytes = 0;
    if (!stream.ReadInt32(bytes)) return false;
    if (bytes < 0 || bytes % 2 != 0) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!stream.CheckCount(bytes, 1)) return false;
    int64_t units = bytes / 2;
    if (units == 0 && empty_as_null) {
        key ^= gXorWords(u"", 0) ^ kPooledTextKeySalt;
        out = nullptr;
        return true;
    }
    // Most texts are names and short lines: read them on the stack.
    char16_t small[128];
    auto* text = units < 128 ? small : static_cast<char16_t*>(_MAllocMemory_MaybeRetNull(size_t(units + 1) * 2));
    if (!text) {
        stream.SetError(STREAM_ERR_NO_MEMORY);
        return false;
    }
    if (!stream.ReadExact(text, bytes)) {
        if (text != small) MFreeMemory(text);
        return false;
    }
    gXorWithKey(text, bytes, key);
    text[units] = 0;
    key ^= gXorWords(text, bytes) ^ uint32_t(bytes) ^ kPooledTextKeySalt;
    out = gAddIntoConstTextPool(text, units);
    if (text != small) MFreeMemory(text);
    return true;
}

int gTrimPooledText(const char16_t*& ref) {
    if (!ref) return 0;
    int64_t n = int64_t(gTextLen(ref));
    int64_t begin = 0, end = n;
    while (begin < end && ref[begin] <= 32) ++begin;
    while (end > begin && ref[end - 1] <= 32) --end;
    if (begin == 0 && end == n) return 0;
    const char16_t* trimmed = gAddIntoConstTextPool(ref + begin, end - begin);
    gRemoveFromConstTextPool(ref);
    ref = trimmed;
    return 1;
}
