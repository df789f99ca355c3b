// The statement parser on any line, as a statement and as an argument.
#include <cstddef>
#include <cstdint>

#include "../fuzzinput.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"
#include "progdoc/stmtparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    const bool argument_mode = data[0] & 1;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data + 1, size - 1));
    CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* statement = group->InsertNewElement(PRG_STATEMENT, 0);
    gParseStatementInto(*statement, text.c_str(), argument_mode);
    group->Release();
    return 0;
}
