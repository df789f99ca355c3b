// UTF-16 text helpers used where the Windows runtime's wide-text functions
// stood (wcslen, wcscmp, _wcsicmp, ...), and the UTF-8 <-> UTF-16 conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using WChar = char16_t;

size_t gTextLen(const char16_t* t);  // 0 for null
int gTextCmp(const char16_t* a, const char16_t* b);  // unsigned unit order; null reads as ""
int gTextNCmp(const char16_t* a, const char16_t* b, size_t n);
int gTextICmp(const char16_t* a, const char16_t* b);  // ASCII letters fold
int gTextNICmp(const char16_t* a, const char16_t* b, size_t n);
inline char16_t gAsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
inline char16_t gAsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// UTF-8 to UTF-16; bad bytes become U+FFFD.
std::u16string gUtf8ToUtf16(std::string_view s);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string gUtf16ToUtf8(std::u16string_view s);

// Incremental UTF-8 decoding for pipes: an incomplete sequence at the end of
// a chunk is kept for the next one; bad bytes become U+FFFD.
class CUtf8StreamDecoder {
public:
    void Feed(const char* data, size_t n, std::u16string& out);
    void Finish(std::u16string& out);  // a dangling sequence becomes U+FFFD
private:
    unsigned char pending_[4];
    size_t pending_len_ = 0;
};
