#pragma once
// Contents of buffers and tables as plain values that expectations compare.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/textproptable.h"
#include "tests/common/testtext.h"

// The bytes of a buffer.
inline std::vector<uint8_t> Bytes(const CMemBuffer& b) {
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

// The texts of a text array; with nulls, also which items are null.
inline std::vector<std::u16string> Items(const CMemBuffer& arr, std::vector<bool>* nulls = nullptr) {
    std::vector<std::u16string> out;
    for (int64_t i = 0; i < arr.GetItemCount(); ++i) {
        out.push_back(arr.GetTextAt(i));
        if (nulls) nulls->push_back(arr.GetPointerAt(i) == nullptr);
    }
    return out;
}

// The rows of a table as "key=value" lines in store order.
inline std::string Rows(const CTextPropertyTable& t) {
    std::string out;
    for (int64_t i = 0; i < t.GetCount(); ++i) {
        if (i) out += '\n';
        out += U8(t.GetKeyAt(i)) + "=" + U8(t.GetValueAt(i));
    }
    return out;
}
