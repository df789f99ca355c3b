#pragma once
// Text conversions for test expectations and trace messages: the system's
// UTF-16 texts read as UTF-8 and back. A null text reads as empty.

#include <string>

#include "platform/wtext.h"

inline std::string U8(const char16_t* text) { return gUtf16ToUtf8(text ? text : u""); }
inline std::string U8(const std::u16string& text) { return gUtf16ToUtf8(text); }
inline std::u16string U16(const std::string& text) { return gUtf8ToUtf16(text); }

// A null text as an empty one.
inline std::u16string TextOrEmpty(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
