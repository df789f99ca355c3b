// The element forms of program documents: the whole group form, an element
// list, one element record and one element's content, read into a
// document's root group (so fresh ids come from the document); with bit 3
// of the first byte, under a batch of pooled texts as a document's read is
// (a read drops a stored text of a single 0 unit while the batch holds
// others).
#include <cstddef>
#include <cstdint>
#include <optional>

#include "foundation/stream.h"
#include "platform/heapkit.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int form = data[0] & 3;
    const uint32_t flags = (data[0] & 4) ? PRG_READ_FRESH_IDS : 0;
    CMemoryInputStream in(data + 1, int64_t(size - 1));
    std::optional<CConstTextPoolBatch> batch;
    if (data[0] & 8) batch.emplace();
    CPrgDocData* doc = new CPrgDocData;
    CPrgElementGroup& root = doc->GetRootGroup();
    switch (form) {
        case 0:
            gReadElementGroup(in, root, nullptr);
            break;
        case 1:
            gReadElementList(in, root, 0, nullptr, 0, flags);
            break;
        case 2: {
            CPrgElement* e = root.InsertNewElement(PRG_CLASS, 0);
            gReadElementRecord(in, *e, nullptr, 0, flags);
            break;
        }
        default: {
            CPrgElement* e = root.InsertNewElement(PRG_STATEMENT, 0);
            gReadElementContent(in, *e, nullptr, 0, flags);
            break;
        }
    }
    doc->Release();
    return 0;
}
