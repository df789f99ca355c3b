#include "platform/wtext.h"

#include <cstring>

size_t gTextLen(const char16_t* t) {
    if (!t) return 0;
    const char16_t* p = t;
    while (*p) ++p;
    return static_cast<size_t>(p - t);
}

int gTextCmp(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) ++a, ++b;
    return int(*a) - int(*b);
}

int gTextNCmp(const char16_t* a, const char16_t* b, size_t n) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (; n; --n, ++a, ++b) {
        if (*a != *b) return int(*a) - int(*b);
        if (!*a) return 0;
    }
    return 0;
}

int gTextICmp(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (;; ++a, ++b) {
        char16_t x = gAsciiLower(*a), y = gAsciiLower(*b);
        if (x != y || !x) return int(x) - int(y);
    }
}

int gTextNICmp(const char16_t* a, const char16_t* b, size_t n) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (; n; --n, ++a, ++b) {
        char16_t x = gAsciiLower(*a), y = gAsciiLower(*b);
        if (x != y) return int(x) - int(y);
        if (!x) return 0;
    }
    return 0;
}

namespace {
void PutCodePoint(char32_t cp, std::u16string& out) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(char16_t(cp));
    }
}

// Length of a sequence from its lead byte; 0 for a byte that cannot lead.
size_t SeqLen(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Decodes a complete sequence of `len` bytes; false when it is malformed
// (bad continuation, overlong form, surrogate or above U+10FFFF).
bool Decode(const unsigned char* s, size_t len, char32_t& cp) {
    for (size_t i = 1; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) return false;
    switch (len) {
    case 1: cp = s[0]; return true;
    case 2: cp = char32_t(s[0] & 0x1F) << 6 | (s[1] & 0x3F); return true;
    case 3:
        cp = char32_t(s[0] & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
        return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    case 4:
        cp = char32_t(s[0] & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6 | (s[3] & 0x3F);
        return cp >= 0x10000 && cp <= 0x10FFFF;
    }
    return false;
}

// Number of bytes from s (at most n) that form a valid prefix of a sequence
// led by s[0]; used to tell "incomplete" from "bad".
bool IsValidPrefix(const unsigned char* s, size_t n, size_t len) {
    for (size_t i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return false;
    if (n >= 2) {
        if (s[0] == 0xE0 && s[1] < 0xA0) return false;
        if (s[0] == 0xED && s[1] > 0x9F) return false;
        if (s[0] == 0xF0 && s[1] < 0x90) return false;
        if (s[0] == 0xF4 && s[1] > 0x8F) return false;
    }
    return n < len;
}
}  // namespace

std::u16string gUtf8ToUtf16(std::string_view s) {
    std::u16string out;
    CUtf8StreamDecoder d;
    d.Feed(s.data(), s.size(), out);
    d.Finish(out);
    return out;
}

void CUtf8StreamDecoder::Feed(const char* data, size_t n, std::u16string& out) {
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < n || pending_len_) {
        if (pending_len_) {
            // complete the pending sequence from this chunk; the input bytes
            // are consumed only when they complete a well-formed sequence, so
            // that pieces decode exactly as the whole text would
            const size_t need = SeqLen(pending_[0]);
            unsigned char seq[4];
            std::memcpy(seq, pending_, pending_len_);
            size_t have = pending_len_, taken = 0;
            while (have < need && i + taken < n) seq[have++] = in[i + taken++];
            if (have < need && IsValidPrefix(seq, have, need)) {
                std::memcpy(pending_, seq, have);  // still incomplete: wait for more
                pending_len_ = have;
                return;
            }
            char32_t cp;
            if (have == need && Decode(seq, need, cp)) {
                PutCodePoint(cp, out);
                i += taken;
            } else {
                // a malformed sequence: its lead and each pending continuation
                // byte are replaced on their own, the chunk is read afresh
                out.append(pending_len_, u'\xFFFD');
            }
            pending_len_ = 0;
            continue;
        }
        unsigned char b = in[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t len = SeqLen(b);
        if (len == 0) {
            out.push_back(u'\xFFFD');
            ++i;
            continue;
        }
        if (i + len <= n) {
            char32_t cp;
            if (Decode(in + i, len, cp)) {
                PutCodePoint(cp, out);
                i += len;
            } else {
                // each byte of a malformed sequence is replaced on its own
                out.push_back(u'\xFFFD');
                ++i;
            }
            continue;
        }
        // sequence runs past the chunk: keep what is there when it is a valid start
        size_t have = n - i;
        if (IsValidPrefix(in + i, have, len)) {
            for (size_t k = 0; k < have; ++k) pending_[k] = in[i + k];
            pending_len_ = have;
            return;
        }
        out.push_back(u'\xFFFD');
        ++i;
    }
}

void CUtf8StreamDecoder::Finish(std::u16string& out) {
    if (pending_len_) out.push_back(u'\xFFFD');
    pending_len_ = 0;
}

std::string gUtf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
