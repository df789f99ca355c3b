// Widget (control-class) definitions read from program attributes, and
// colour texts.
#include <cstddef>
#include <cstdint>

#include "../../tests/designer/designertesting.h"
#include "../fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 16384) return 0;
    // Static, so the helper set is made on the first input and shared by all later ones.
    static CWidgetHelperSet* helpers = new CWidgetHelperSet;
    // Bit 0 of the first byte decides whether the class is parsed as a container; the text comes
    // from the bytes after it.
    const bool container = data[0] & 1;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data + 1, size - 1));
    ElementPool pool;
    CPrgElement* cls = pool.Add(PRG_CLASS, u"按钮");
    CWinControlSetting setting;
    CMemBuffer error;
    // Validate runs only when the definition parses, and it reuses the same error buffer.
    if (CWinControlSetting::ParseDefinition(setting, u"/src/ui", text.c_str(), cls, container, helpers->GetHelpers(), 5,
                                            error))
        setting.Validate(error);
    uint32_t colour;
    // The same text is also parsed as a colour, and the result is not checked.
    gParseColourText(text.c_str(), colour);
    return 0;
}
