// The pinyin plug-in's service for other plug-ins: the pinyin of a single
// character, used to build ASCII names from Chinese ones.
#pragma once

#include <cstdint>

#include "foundation/object.h"

class CMemBuffer;

class IComPYHelper {
public:
    DECLARE_INTERFACE_ID("IComPYHelper.1")
    // Appends the pinyin of the character's main reading to *text and answers
    // 1, or answers 0 and appends nothing (no table, no reading, or a
    // character outside U+4E00..U+9FA5). Mode 1: the syllable, after a "_"
    // when *text is not empty; 2: the syllable with its first letter
    // upper-cased; 3: the first piece only; any other: the syllable.
    virtual int32_t GetCharPinyin(char16_t ch, CMemBuffer* text, int32_t mode) = 0;

protected:
    ~IComPYHelper() = default;
};
