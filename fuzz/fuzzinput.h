// Turning fuzz input into the forms the readers take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wtext.h"

namespace fuzz {

// The bytes as UTF-16LE units (an odd last byte is dropped).
inline std::u16string Utf16(const uint8_t* data, size_t size) {
    std::u16string s(size / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    return s;
}

// The bytes read as UTF-8 (bad sequences become U+FFFD): readable seeds.
inline std::u16string Text(const uint8_t* data, size_t size) {
    std::u16string out;
    CUtf8StreamDecoder decoder;
    decoder.Feed(reinterpret_cast<const char*>(data), size, out);
    decoder.Finish(out);
    return out;
}

// Embedded 0 units end the text a reader of 0-terminated texts sees.
inline std::u16string UpToZero(std::u16string s) {
    size_t zero = s.find(u'\0');
    if (zero != std::u16string::npos) s.resize(zero);
    return s;
}

}  // namespace fuzz
