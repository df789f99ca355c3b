/*
 * Computes the hashes behind HASHED_NAME records, compares those records, and implements the
 * deleting release of reference-counted objects. Names are compared by hash first and by
 * characters only when hash and length both match.
 */
#include "foundation/object.h"

#include <cstring>

namespace {
template <typename C>
uint32_t Hash(const C* text, int64_t length) {
    if (!text || length <= 0) return 0;
    uint32_t h = 0;
    for (int64_t i = 0; i < length; ++i) {
        int32_t c;
        if constexpr (sizeof(C) == 1) c = static_cast<signed char>(text[i]);
        else c = static_cast<uint16_t>(text[i]);
        // "A" hashes to 65, and "AB" to 65*5+66 = 391. Bytes at or above 0x80 of an 8-bit name
        // enter as negative values.
        h = h * 5u + static_cast<uint32_t>(c);
    }
    // Setting bit 0 keeps any non-empty name's hash from being 0, the value reserved for "".
    return (h | 1u) & 0x7FFFFFFFu;
}
}  // namespace

uint32_t gNameHash(const char* text, int64_t length) { return Hash(text, length); }
uint32_t gNameHash(const char16_t* text, int64_t length) { return Hash(text, length); }
uint32_t gNameHash(const char* text) { return text ? Hash(text, int64_t(std::strlen(text))) : 0; }
uint32_t gNameHash(const char16_t* text) {
    int64_t n = 0;
    if (text)
        while (text[n]) ++n;
    return Hash(text, n);
}

HASHED_NAME gMakeHashedName(const char* text) {
    HASHED_NAME r;
    r.text = text ? text : "";
    r.length = int64_t(std::strlen(r.text));
    r.hash = gNameHash(r.text, r.length);
    return r;
}

bool gIsSameName(const HASHED_NAME& a, const HASHED_NAME& b) {
    return a.hash == b.hash && a.length == b.length &&
           (a.length == 0 || std::strncmp(a.text, b.text, size_t(a.length)) == 0);
}

int CCommonRefBase::Release(intptr_t call_final) {
    // Any non-zero count left by gLockedDecrement keeps the object alive; only the call that
    // leaves zero deletes it.
    if (gLockedDecrement(&ref_count_) != 0) return 0;
    if (call_final) OnFinalRelease();
    delete this;
    return 1;
}
