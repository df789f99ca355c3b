#include "progdoc/elementgroupform.h"

#include "foundation/stream.h"
#include "platform/heapkit.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/rowcounter.h"

namespace {

constexpr uint32_t kContentKeySalt = 0x6B13F0A5u;
constexpr uint32_t kAttributeKeySalt = 0x1D8B4E62u;
// The fewest bytes an element of a list can take (type, id, empty chunk
// block, the fixed fields of its content), so that a count can be checked
// against the bytes left before anything is made for it.
constexpr int64_t kMinElementBytes = 4 + 8 + 24 + 20 + 16 + 24 + 4 + 16;
constexpr int64_t kMinAttributeBytes = PRG_MIN_ATTRIBUTE_BYTES;

// The plain carrier of an element's content: its block is always empty.
struct CPrgElementSerialize final : public IObjectSerialize {
    explicit CPrgElementSerialize(CPrgElement* e) : element(e) {}
    CPrgElement* element;
};

uint32_t ContentKey(int32_t attribute_count, int32_t decl_flags, int32_t subkind, uint32_t type_hash,
                    uint32_t text_hash) {
    uint32_t mixed = uint32_t(attribute_count) ^ uint32_t(decl_flags) ^ uint32_t(subkind);
    return (mixed << 16) ^ type_hash ^ text_hash ^ kContentKeySalt;
}

// A buffer read from a stream must be a text: empty, or whole units ending in a 0 unit.
bool IsTextForm(const CMemBuffer& buffer) {
    int64_t n = buffer.GetLength();
    if (n == 0) return true;
    return n % 2 == 0 && reinterpret_cast<const char16_t*>(buffer.GetData())[n / 2 - 1] == 0;
}

// Reads a scrambled text into the pool; the empty text comes back as null.
bool ReadPooledText(CBaseInputStream& stream, uint32_t& key, const char16_t*& out) {
    out = nullptr;
    const char16_t* pooled = nullptr;
    if (!gReadXoredPooledText(pooled, stream, key, true)) return false;
    if (pooled && !*pooled) {  // a text of only a 0 unit
        gRemoveFromConstTextPool(pooled);
        pooled = nullptr;
    }
    out = pooled;
    return true;
}

// A stored hash must be the hash of the text read; anything else is a damaged body.
bool CheckHash(CBaseInputStream& stream, const char16_t* text, uint32_t stored) {
    if (gPrgTextHash(text ? text : u"") == stored) return true;
    stream.SetError(STREAM_ERR_BAD_DATA);
    return false;
}

bool ReadTextBuffer(CBaseInputStream& stream, CMemBuffer& buffer, uint32_t& key) {
    if (!buffer.ReadXored(stream, key)) return false;
    if (IsTextForm(buffer)) return true;
    buffer.Free();
    stream.SetError(STREAM_ERR_BAD_DATA);
    return false;
}

// How the elements of a list being read are numbered: not at all (a plain
// read), or for a document, where every element is counted and checked and,
// in the lists the row walk enters, numbered as it comes in.
struct ListNumbering {
    PRG_READ_TALLY* tally = nullptr;
    bool rows = false;  // serial numbers and rows here (else numbered later, or never)
    bool hidden = false;
    bool no_serial = false;

    ListNumbering Below(bool child_rows, bool child_hidden, bool child_no_serial) const {
        return {tally, tally && child_rows, child_hidden, child_no_serial};
    }
};
constexpr ListNumbering kPlainRead{};

bool ReadList(CBaseInputStream& stream, CPrgElementGroup& group, int64_t index, void* context, int depth,
              uint32_t flags, const ListNumbering& numbering);
bool ReadRecord(CBaseInputStream& stream, CPrgElement& element, void* context, int depth, uint32_t flags,
                const ListNumbering& numbering, int32_t previous_type);
bool ReadContent(CBaseInputStream& stream, CPrgElement& element, void* context, int depth, uint32_t flags,
                 const ListNumbering& numbering);

bool ReadChildList(CBaseInputStream& stream, CPrgElement& element, int index, void* context, int depth,
                   uint32_t flags, const ListNumbering& numbering) {
    auto* group = new CPrgElementGroup(element.GetDocument(), &element);
    element.SetChildGroup(index, group);
    const int64_t list_at = stream.GetBytesTaken();
    if (ReadList(stream, *group, 0, context, depth + 1, flags, numbering)) return true;
    // The flag just read promised a list where the stream ends: the flag is
    // damaged (what came before it was whole).
    if (stream.GetError() == STREAM_ERR_SHORT && stream.GetBytesTaken() == list_at && stream.GetBytesLeft() == 0)
        stream.NoteFault(list_at - 4);
    return false;
}

bool WriteChildList(CBaseOutputStream& stream, CPrgElement& element, int index, int depth) {
    CPrgElementGroup* group = element.GetChildGroup(index);
    int32_t present = (group && !group->IsEmpty()) ? 1 : 0;
    if (!stream.WriteInt32(present)) return false;
    return !present || gWriteElementList(stream, *group, 0, -1, depth + 1);
}

}  // namespace

// --- group form ---

bool gWriteElementGroup(CBaseOutputStream& stream, CPrgElementGroup& group) {
    stream.WriteUInt32(ELEMENT_GROUP_MAGIC);
    stream.WriteInt32(ELEMENT_GROUP_VERSION1);
    stream.WriteInt32(ELEMENT_GROUP_VERSION2);
    stream.WriteInt32(PRG_LANGUAGE_ID);
    if (!group.CComObjectFS::Save(stream)) return false;
    if (!stream.IsOk()) return false;
    return gWriteElementList(stream, group);
}

namespace {

bool ReadGroup(CBaseInputStream& stream, CPrgElementGroup& group, void* context, const ListNumbering& numbering) {
    group.RemoveAll();
    uint32_t magic = 0;
    int32_t version1 = 0, version2 = 0, language = 0;
    stream.ReadUInt32(magic);
    stream.ReadInt32(version1);
    stream.ReadInt32(version2);
    stream.ReadInt32(language);
    if (!stream.IsOk() || magic != ELEMENT_GROUP_MAGIC || uint32_t(version1) > 1 || uint32_t(version2) > 2 ||
        language != PRG_LANGUAGE_ID)
        return false;
    if (!group.CComObjectFS::Load(stream, context)) return false;
    return ReadList(stream, group, 0, context, 0, 0, numbering);
}

}  // namespace

bool gReadElementGroup(CBaseInputStream& stream, CPrgElementGroup& group, void* context) {
    return ReadGroup(stream, group, context, kPlainRead);
}

bool gReadElementGroupNumbered(CBaseInputStream& stream, CPrgElementGroup& group, void* context,
                               PRG_READ_TALLY& tally) {
    return ReadGroup(stream, group, context, {&tally, true, false, false});
}

// --- element lists ---

bool gWriteElementList(CBaseOutputStream& stream, const CPrgElementGroup& group, int64_t start, int64_t count,
                       int depth) {
    if (depth > PRG_MAX_LIST_DEPTH) {
        // Such a tree could not be read back: refuse to write it.
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    int64_t total = group.GetCount();
    if (start < 0) start = 0;
    if (start > total) start = total;
    if (count < 0 || count > total - start) count = total - start;
    if (!stream.WriteInt32(int32_t(count))) return false;
    for (int64_t i = start; i < start + count; ++i) {
        CPrgElement* element = group.GetElementAt(i);
        stream.WriteInt32(element->GetType());
        stream.WriteUInt64(element->GetId());
        if (!gWriteElementRecord(stream, *element, depth)) return false;
    }
    return stream.IsOk();
}

bool gReadElementList(CBaseInputStream& stream, CPrgElementGroup& group, int64_t index, void* context,
                      int depth, uint32_t flags) {
    return ReadList(stream, group, index, context, depth, flags, kPlainRead);
}

namespace {

bool ReadList(CBaseInputStream& stream, CPrgElementGroup& group, int64_t index, void* context, int depth,
              uint32_t flags, const ListNumbering& numbering) {
    if (depth > PRG_MAX_LIST_DEPTH) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    // Where the count and each element begin, for the message of a
    // damaged file (NoteFault).
    const int64_t count_at = stream.GetBytesTaken();
    int32_t count = 0;
    if (!stream.ReadInt32(count) || count < 0) {
        // (a list that begins where the stream ends is the caller's to name)
        if (stream.GetBytesTaken() != count_at || stream.GetError() != STREAM_ERR_SHORT) stream.NoteFault(count_at);
        return false;
    }
    if (!stream.CheckCount(count, kMinElementBytes)) {
        stream.NoteFault(count_at);
        return false;
    }
    CPrgDocData* doc = group.GetOwnerDocument();
    // Most lists are short (a statement's parse tree, a method's
    // parameters): collect them on the stack.
    constexpr int32_t kOnStack = 64;
    CPrgElement* on_stack[kOnStack];
    int64_t starts_on_stack[kOnStack];
    CMemBuffer on_heap, starts_on_heap;
    CPrgElement** elements = on_stack;
    int64_t* starts = starts_on_stack;
    if (count > kOnStack) {
        elements = reinterpret_cast<CPrgElement**>(on_heap.Alloc(count * int64_t(sizeof(void*))));
        starts = reinterpret_cast<int64_t*>(starts_on_heap.Alloc(count * int64_t(sizeof(int64_t))));
    }
    int32_t n = 0;
    bool ok = true;
    int32_t previous_type = -1;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = stream.GetBytesTaken();
        int32_t type = 0;
        uint64_t id = 0;
        stream.ReadInt32(type);
        stream.ReadUInt64(id);
        if (!stream.IsOk() || uint32_t(type) >= uint32_t(PRG_TYPE_COUNT)) {
            // An element the count promised begins where the stream ends:
            // the count is damaged (the elements before it were whole).
            const bool at_end = stream.GetError() == STREAM_ERR_SHORT && stream.GetBytesTaken() == start &&
                                stream.GetBytesLeft() == 0;
            stream.NoteFault(at_end ? count_at : start);
            ok = false;
            break;
        }
        if (doc && (id == 0 || (flags & PRG_READ_FRESH_IDS))) id = doc->TakeNextId();
        else if (doc) stream.NoteItemKey(id, start);  // two elements of one id: one of them is damaged
        // A document's first element is its package (ReadDocument refuses
        // it otherwise, once the whole tree is read).
        if (numbering.tally && depth == 0 && n == 0 && type != PRG_PACKAGE) stream.NoteFault(start);
        auto* element = new CPrgElement(type, id, &group);
        starts[n] = start;
        elements[n++] = element;
        if (numbering.tally) {
            ++numbering.tally->count;
            if (id > numbering.tally->largest) numbering.tally->largest = id;
        }
        if (!ReadRecord(stream, *element, context, depth, flags, numbering, previous_type)) {
            stream.NoteFault(start);
            ok = false;
            break;
        }
        previous_type = type;
    }
    if (!ok) {
        for (int32_t i = 0; i < n; ++i) {
            CPrgElementGroup::ForgetElementTree(elements[i], doc);
            elements[i]->Release();
        }
        return false;
    }
    const int64_t at = (index < 0 || index > group.GetCount()) ? group.GetCount() : index;
    group.InsertElements(at, elements, n);
    if (numbering.tally) {
        // Where an element may stand depends on its place in this list and
        // on its children, all known now (and still in the cache).
        for (int32_t i = 0; i < n; ++i) {
            if (!elements[i]->IsPlacementValid()) {
                stream.NoteFault(starts[i]);
                group.RemoveElements(at, n);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// --- element records ---

bool gWriteElementRecord(CBaseOutputStream& stream, CPrgElement& element, int depth) {
    if (!element.Save(stream)) return false;
    if (!gWriteElementContent(stream, element, depth)) return false;
    stream.WriteInt32(element.GetViewFlags());
    stream.WriteBytes(element.GetViewBytes(), 16);
    for (int index = 0; index < 2; ++index) {
        if (index == 0 && element.GetType() == PRG_STATEMENT) continue;  // its tree is in the content
        if (!WriteChildList(stream, element, index, depth)) return false;
    }
    return stream.IsOk();
}

bool gReadElementRecord(CBaseInputStream& stream, CPrgElement& element, void* context, int depth,
                        uint32_t flags) {
    return ReadRecord(stream, element, context, depth, flags, kPlainRead, -1);
}

namespace {

bool ReadRecord(CBaseInputStream& stream, CPrgElement& element, void* context, int depth, uint32_t flags,
                const ListNumbering& numbering, int32_t previous_type) {
    if (!element.Load(stream, nullptr)) return false;
    if (!ReadContent(stream, element, context, depth, flags, numbering)) return false;
    int32_t view_flags = 0;
    stream.ReadInt32(view_flags);
    stream.ReadExact(element.GetViewBytes(), 16);
    if (!stream.IsOk()) return false;
    element.SetViewFlags(view_flags);
    if (element.GetAttributeCount() < 2) element.SetViewFlags(element.GetViewFlags() & ~PRG_VIEW_ATTRS_COLLAPSED);

    // The lists below, numbered as the row walk numbers them.
    const int32_t type = element.GetType();
    const bool hidden = numbering.hidden;
    const bool folded = hidden || (element.GetViewFlags() & PRG_VIEW_FOLDED);
    ListNumbering below[2] = {numbering.Below(false, false, false), numbering.Below(false, false, false)};
    if (numbering.rows) {
        numbering.tally->rows->Number(element, hidden, numbering.no_serial, previous_type);
        if (type == PRG_STATEMENT) {
            // The parse tree came with the content, before the fold flag.
            numbering.tally->rows->Walk(element.GetChildGroup(0), folded, true);
            below[1] = numbering.Below(true, hidden, numbering.no_serial);
        } else if (type == PRG_METHOD) {
            below[0] = numbering.Below(true, hidden, numbering.no_serial);
            below[1] = numbering.Below(true, folded, numbering.no_serial);
        } else if (type == PRG_CLASS) {
            below[1] = numbering.Below(true, folded, numbering.no_serial);
        }
    }
    for (int index = 0; index < 2; ++index) {
        if (index == 0 && type == PRG_STATEMENT) continue;
        int32_t present = 0;
        if (!stream.ReadInt32(present)) return false;
        if (present && !ReadChildList(stream, element, index, context, depth, flags, below[index])) return false;
    }
    if ((type == PRG_CLASS || type == PRG_METHOD) && element.GetChildCount(1) == 0)
        element.SetViewFlags(element.GetViewFlags() & ~PRG_VIEW_FOLDED);
    return stream.IsOk();
}

}  // namespace

// --- content section ---

bool gWriteElementContent(CBaseOutputStream& stream, CPrgElement& element, int depth) {
    int64_t attribute_count = element.GetAttributeCount();
    int32_t n = int32_t(attribute_count);
    stream.WriteInt32(element.GetSubkind());
    stream.WriteInt32(element.GetDeclFlags());
    stream.WriteUInt32(element.GetTypeTextHash());
    stream.WriteUInt32(element.GetTextHash());
    stream.WriteInt32(n);
    uint32_t key = ContentKey(n, element.GetDeclFlags(), element.GetSubkind(), element.GetTypeTextHash(),
                              element.GetTextHash());
    gWriteXoredPooledText(element.GetTypeText(), stream, key);
    stream.SkipKeystream((key & 31) + 7);
    element.GetRemark().WriteXored(stream, key);
    for (int64_t i = 0; i < attribute_count; ++i) gWriteAttributeRecord(stream, *element.GetAttributeAt(i));
    gWriteXoredPooledText(element.GetText(), stream, key);
    element.GetComment().WriteXored(stream, key);
    if (!stream.IsOk()) return false;
    if (element.GetType() == PRG_STATEMENT && !WriteChildList(stream, element, 0, depth)) return false;
    CPrgElementSerialize carrier(&element);
    return carrier.Save(stream);
}

bool gReadElementContent(CBaseInputStream& stream, CPrgElement& element, void* context, int depth,
                         uint32_t flags) {
    return ReadContent(stream, element, context, depth, flags, kPlainRead);
}

namespace {

bool ReadContent(CBaseInputStream& stream, CPrgElement& element, void* context, int depth, uint32_t flags,
                 const ListNumbering& numbering) {
    element.ClearContent();
    int32_t subkind = 0, decl_flags = 0, n = 0;
    uint32_t type_hash = 0, text_hash = 0;
    stream.ReadInt32(subkind);
    stream.ReadInt32(decl_flags);
    stream.ReadUInt32(type_hash);
    stream.ReadUInt32(text_hash);
    stream.ReadInt32(n);
    if (!stream.IsOk() || subkind < -1 || subkind > 4 || n < 0) return false;
    if (!stream.CheckCount(n, kMinAttributeBytes)) return false;
    element.SetSubkind(subkind);
    element.SetDeclFlags(decl_flags);
    uint32_t key = ContentKey(n, decl_flags, subkind, type_hash, text_hash);

    const char16_t* text = nullptr;
    if (!ReadPooledText(stream, key, text)) return false;
    element.TakePooledTypeText(text);
    if (!CheckHash(stream, text, type_hash)) return false;
    stream.SkipKeystream((key & 31) + 7);
    if (!ReadTextBuffer(stream, element.GetRemark(), key)) return false;

    for (int32_t i = 0; i < n; ++i)
        if (!gReadAttributeRecord(stream, *element.InsertAttribute(i))) return false;

    if (!ReadPooledText(stream, key, text)) return false;
    element.TakePooledText(text);
    if (!CheckHash(stream, text, text_hash)) return false;
    if (!ReadTextBuffer(stream, element.GetComment(), key)) return false;

    if (element.GetType() == PRG_STATEMENT) {
        int32_t present = 0;
        if (!stream.ReadInt32(present)) return false;
        // Numbered when the statement's record has its fold flag.
        if (present && !ReadChildList(stream, element, 0, context, depth, flags, numbering.Below(false, false, true)))
            return false;
    }
    CPrgElementSerialize carrier(&element);
    return carrier.Load(stream, context);
}

}  // namespace

// --- attribute records ---

bool gWriteAttributeRecord(CBaseOutputStream& stream, const PRG_ELEMENT_ATTR& attribute) {
    uint32_t attribute_key = attribute.name_hash ^ kAttributeKeySalt;
    stream.WriteUInt32(attribute.name_hash);
    gWriteXoredPooledText(attribute.GetName(), stream, attribute_key);
    stream.SkipKeystream((attribute_key & 15) + 3);
    attribute.value.WriteXored(stream, attribute_key);
    return stream.IsOk();
}

bool gReadAttributeRecord(CBaseInputStream& stream, PRG_ELEMENT_ATTR& attribute) {
    uint32_t name_hash = 0;
    if (!stream.ReadUInt32(name_hash)) return false;
    uint32_t attribute_key = name_hash ^ kAttributeKeySalt;
    if (!ReadPooledText(stream, attribute_key, attribute.name)) return false;
    attribute.name_hash = gPrgTextHash(attribute.GetName());
    if (!CheckHash(stream, attribute.name, name_hash)) return false;
    stream.SkipKeystream((attribute_key & 15) + 3);
    return ReadTextBuffer(stream, attribute.value, attribute_key);
}

bool CPrgElement::CopyFrom(const CPrgElement& other) {
    if (other.GetType() != type_ || &other == this) return &other == this;
    CMemBuffer bytes;
    CMemoryOutputStream out(bytes);
    if (!gWriteElementContent(out, const_cast<CPrgElement&>(other)) || !out.Flush()) return false;
    CMemoryInputStream in(bytes);
    // The copied parse tree stands beside the original: it takes new ids.
    return gReadElementContent(in, *this, nullptr, 0, PRG_READ_FRESH_IDS);
}
