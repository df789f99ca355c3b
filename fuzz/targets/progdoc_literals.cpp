// The literal and type-name parsers on any text.
#include <cstddef>
#include <cstdint>

#include "../fuzzinput.h"
#include "foundation/membuffer.h"
#include "progdoc/literals.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 8192 bytes are skipped.
    if (size > 8192) return 0;
    // Only the text up to the first zero unit is parsed.
    const std::u16string s = fuzz::UpToZero(fuzz::Text(data, size));
    const char16_t* text = s.c_str();

    DATA_TYPE_REF type;
    if (gParseDataTypeName(text, type, nullptr, true) == kParseOk) gFormatQualifiedName(type);
    // Freed whether or not the parse succeeded.
    gFreeDataTypeName(type);

    gParseBoolLiteral(text);
    int64_t value = 0;
    gClassifyLiteral(text, true, &value);
    gClassifyLiteral(text, false, nullptr);
    bool loss = false;
    // Each basic type number from 0 to 7 is tried on the same text.
    for (int32_t basic = 0; basic < 8; ++basic) gLiteralFitsBasicType(basic, text, &loss);

    CMemBuffer unquoted, quoted, again;
    // Round trip: text that unquotes is quoted again from its unquoted form.
    if (gUnquoteTextLiteral(text, unquoted)) gQuoteTextLiteral(unquoted.GetText(), quoted, true);
    gQuoteTextLiteral(text, again, false);

    int32_t i32;
    int64_t i64;
    double d;
    gParseIntLiteral(text, &i32);
    gParseLongLiteral(text, &i64);
    gParseDoubleLiteral(text, &d);

    CMemBuffer array;
    ARRAY_INIT_INFO info;
    gParseArrayInitializer(text, array, &info, u"真", u"假");
    return 0;
}
