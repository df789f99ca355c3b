// The program editor's clipboard form of elements, read as another process
// may have put it on the clipboard; what it gives is then pasted ids anew
// into a document, as the editor does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/core/neclip.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNEClipContent content;
    if (!gReadNEClipForm(std::string(reinterpret_cast<const char*>(data), size), content)) return 0;
    CPrgDocData* doc = new CPrgDocData;
    CPrgElementGroup& pasted = content.GetElements();
    for (int64_t i = 0; i < pasted.GetCount(); ++i) gRenewElementIds(pasted.GetElementAt(i), *doc);
    // Pasted attribute records are copied by their texts.
    CPrgElement& records = content.GetAttributes();
    CPrgElement* target = new CPrgElement(PRG_VARIABLE, 0, nullptr);
    for (int64_t i = 0; i < records.GetAttributeCount(); ++i) {
        PRG_ELEMENT_ATTR* to = target->InsertAttribute(i);
        target->SetAttributeName(to, records.GetAttributeAt(i)->GetName());
        target->SetAttributeValue(to, records.GetAttributeAt(i)->GetValue() ? records.GetAttributeAt(i)->GetValue() : u"");
    }
    target->Release();
    doc->Release();
    return 0;
}
