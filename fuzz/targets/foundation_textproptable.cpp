// Text property tables as read from configuration, workspace, solution,
// project, document-group and settings files: the text form parsed into
// each kind of table, with and without a prefix character.
#include <cstddef>
#include <cstdint>

#include "../fuzzinput.h"
#include "foundation/textproptable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] % 3;
    const char16_t prefix = (data[0] & 0x80) ? u'@' : 0;
    const std::u16string text = (data[0] & 0x40) ? fuzz::Utf16(data + 1, size - 1) : fuzz::Text(data + 1, size - 1);
    CUniqueTextPropertyTable unique;
    CSortedTextPropertyTable sorted;
    CNotSortedTextPropertyTable plain;
    CTextPropertyTable* table = kind == 0 ? static_cast<CTextPropertyTable*>(&unique)
                                : kind == 1 ? static_cast<CTextPropertyTable*>(&sorted)
                                            : static_cast<CTextPropertyTable*>(&plain);
    table->LoadFromText(text.data(), text.data() + text.size(), prefix);
    for (int64_t i = 0; i < table->GetCount(); ++i) {
        const char16_t* key = table->GetKeyAt(i);
        table->GetText(key);
        table->GetInt(key);
        table->GetBool(key);
    }
    bool b;
    gParseBoolText(fuzz::UpToZero(text).c_str(), b);
    return 0;
}
