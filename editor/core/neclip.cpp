/*
 * Turns program elements into a byte form for the clipboard and back, and lays copied lines out as
 * plain text. The writer puts down a header (version, language, the partial_first flag, the record
 * count), then for each element its kind, its id and the id of its parent when that parent came
 * earlier in the list (else 0), then its record, and last a tagged partial piece. The reader
 * rebuilds this into a CNEClipContent: each element goes under the earlier record whose id
 * matches, or at top level. Depth, kinds, counts and placement are all checked, and any fault
 * clears everything read. NE_SELECTION_PIECES keeps the taken elements both in order and in a set,
 * and CNEPlainTextLines indents each line with TABs by how deep it sits.
 */
#include "editor/core/neclip.h"

#include <map>

#include "foundation/stream.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

// The ordered list feeds the writer, and the set answers Holds and Covers.
void NE_SELECTION_PIECES::Take(CPrgElement* e) {
    whole.push_back(e);
    taken_.insert(e);
}

// Walks from the element up through its parents. An own-line statement under a taken statement is
// not covered, so it must be taken itself. Anything else under a taken element is covered, and so
// is an own-line statement under a taken element that is not a statement.
bool NE_SELECTION_PIECES::Covers(const CPrgElement* e) const {
    if (taken_.empty()) return false;
    const bool own_line = e->GetType() == PRG_STATEMENT && !e->IsStatementArgument();
    for (const CPrgElement* up = e; up; up = up->GetParentElement())
        if (taken_.count(up) && (up == e || !own_line || up->GetType() != PRG_STATEMENT)) return true;
    return false;
}

namespace {

// One element's stream form; a statement line without its child statements.
bool WriteRecord(CBaseOutputStream& stream, CPrgElement& element) {
    // Only non-statements go through the shared record writer. A statement is written by hand with
    // a child count of 0, so its selected child lines travel as records of their own, linked by
    // parent id.
    if (element.GetType() != PRG_STATEMENT) return gWriteElementRecord(stream, element);
    if (!element.Save(stream) || !gWriteElementContent(stream, element)) return false;
    stream.WriteInt32(element.GetViewFlags());
    stream.WriteBytes(element.GetViewBytes(), 16);
    stream.WriteInt32(0);  // no child statements
    return stream.IsOk();
}

// Whether an element and all below it stand where their kinds may stand.
bool PlacementValid(const CPrgElement* element, int depth) {
    // A top-level element has no parent, so its own place is not checked; only its descendants
    // are. Both child groups are walked, and any element deeper than PRG_MAX_LIST_DEPTH fails.
    if (depth > PRG_MAX_LIST_DEPTH) return false;
    if (element->GetParentElement() && !element->IsPlacementValid()) return false;
    for (int g = 0; g < 2; ++g) {
        const CPrgElementGroup* group = element->GetChildGroup(g);
        if (!group) continue;
        for (int64_t i = 0; i < group->GetCount(); ++i)
            if (!PlacementValid(group->GetElementAt(i), depth + 1)) return false;
    }
    return true;
}

}  // namespace

// The parent id is looked up only among earlier entries of `whole`. An element whose parent is
// missing, or listed later, gets 0 and is read back at top level.
bool gWriteNEClipForm(const std::vector<CPrgElement*>& whole, bool partial_first, const NE_CLIP_PARTIAL& partial,
                      std::string& out) {
    CMemBuffer bytes;
    CMemoryOutputStream stream(bytes);
    stream.WriteUInt32(kNEClipVersion);
    stream.WriteUInt32(kNEClipLanguage);
    stream.WriteUInt32(partial_first ? 1 : 0);
    stream.WriteUInt32(uint32_t(whole.size()));
    for (size_t i = 0; i < whole.size(); ++i) {
        CPrgElement* element = whole[i];
        uint64_t parent_id = 0;
        CPrgElement* parent = element->GetParentElement();
        for (size_t j = 0; parent && j < i; ++j)
            if (whole[j] == parent) parent_id = parent->GetId();
        stream.WriteUInt32(uint32_t(element->GetType()));
        stream.WriteUInt64(element->GetId());
        stream.WriteUInt64(parent_id);
        if (!WriteRecord(stream, *element)) return false;
    }
    switch (partial.kind) {
    case NE_CLIP_PARTIAL_ATTRIBUTES: {
        const CPrgElement* element = partial.element;
        // The count is written as 32 bits, hence the INT32_MAX cap. For example, first 2 with
        // count 3 needs at least 5 attributes.
        if (!element || partial.first < 0 || partial.count < 0 ||
            partial.first + partial.count > element->GetAttributeCount() || partial.count > INT32_MAX)
            return false;
        stream.WriteUInt32(NE_CLIP_PARTIAL_ATTRIBUTES);
        stream.WriteUInt32(uint32_t(partial.count));
        for (int64_t i = 0; i < partial.count; ++i)
            if (!gWriteAttributeRecord(stream, *element->GetAttributeAt(partial.first + i))) return false;
        break;
    }
    case NE_CLIP_PARTIAL_TEXT:
        stream.WriteUInt32(NE_CLIP_PARTIAL_TEXT);
        // The length is in bytes and includes the terminating zero unit: a 2-unit text writes 6
        // bytes. The reader depends on that zero.
        stream.WriteBuffer(partial.text.c_str(), int64_t(partial.text.size() + 1) * 2);
        break;
    default:
        stream.WriteUInt32(NE_CLIP_PARTIAL_NONE);
        break;
    }
    // `out` is assigned only here, so every failed write leaves it as it was.
    if (!stream.IsOk() || !stream.Flush()) return false;
    out.assign(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    return true;
}

bool gWriteNEClipForm(const std::vector<CPrgElement*>& whole, bool partial_first, const std::u16string* text,
                      std::string& out) {
    NE_CLIP_PARTIAL partial;
    if (text) {
        partial.kind = NE_CLIP_PARTIAL_TEXT;
        partial.text = *text;
    }
    return gWriteNEClipForm(whole, partial_first, partial, out);
}

// The attribute holder is a free comment element that serves only as an attribute list.
CNEClipContent::CNEClipContent()
    : scratch_(new CPrgElementGroup(nullptr, nullptr)), attributes_(new CPrgElement(PRG_COMMENT, 0, nullptr)) {}

CNEClipContent::~CNEClipContent() {
    scratch_->Release();
    attributes_->Release();
}

void CNEClipContent::Clear() {
    scratch_->RemoveAll();
    attributes_->RemoveAttributes(0, attributes_->GetAttributeCount());
    partial_first = false;
    has_text = false;
    text.clear();
    has_attributes = false;
}

// Clearing first means every early return below leaves `out` empty.
bool gReadNEClipForm(const std::string& bytes, CNEClipContent& out) {
    out.Clear();
    CMemoryInputStream stream(bytes.data(), int64_t(bytes.size()));
    uint32_t version = 0, language = 0, partial_first = 0, count = 0;
    stream.ReadUInt32(version);
    stream.ReadUInt32(language);
    stream.ReadUInt32(partial_first);
    stream.ReadUInt32(count);
    if (!stream.IsOk() || version != kNEClipVersion || language != kNEClipLanguage || partial_first > 1) return false;
    // Each record takes at least its kind and two ids.
    if (int32_t(count) < 0 || !stream.CheckCount(count, 20)) return false;

    bool ok = true;
    std::map<uint64_t, std::pair<CPrgElement*, int>> read;  // id in the data -> element, depth
    for (uint32_t i = 0; i < count && ok; ++i) {
        uint32_t kind = 0;
        uint64_t id = 0, parent_id = 0;
        stream.ReadUInt32(kind);
        stream.ReadUInt64(id);
        stream.ReadUInt64(parent_id);
        if (!stream.IsOk() || kind >= uint32_t(PRG_TYPE_COUNT)) {
            ok = false;
            break;
        }
        CPrgElementGroup* group = &out.GetElements();
        int depth = 0;
        // An unknown parent id does not fail the read; the element goes to top level. Since only
        // earlier records can be parents, the links cannot form a cycle.
        if (parent_id != 0) {
            auto it = read.find(parent_id);
            if (it != read.end()) {
                group = it->second.first->GetOrCreateChildGroup(1);
                depth = it->second.second + 1;
            }
        }
        if (depth > kNEClipMaxDepth) {
            ok = false;
            break;
        }
        // The element is created with its target group but inserted only once its record is read.
        // On failure it is forgotten and released instead.
        auto* element = new CPrgElement(int32_t(kind), 0, group);
        if (!gReadElementRecord(stream, *element, nullptr, depth)) {
            CPrgElementGroup::ForgetElementTree(element, nullptr);
            element->Release();
            ok = false;
            break;
        }
        group->InsertElements(group->GetCount(), &element, 1);
        // Id 0 is never recorded, so no record can name it as a parent.
        if (id != 0) read[id] = {element, depth};
    }
    uint32_t partial = 0;
    // A missing partial tag fails the whole read, even after good records.
    if (ok && stream.ReadUInt32(partial)) {
        if (partial == NE_CLIP_PARTIAL_TEXT) {
            CMemBuffer text;
            // The buffer must hold whole units including the terminator. For example, 6 bytes
            // gives 3 units, n is 2, and unit 2 must be zero.
            ok = stream.ReadBuffer(text) && text.GetLength() >= 2 && text.GetLength() % 2 == 0;
            if (ok) {
                const auto* units = reinterpret_cast<const char16_t*>(text.GetData());
                const int64_t n = text.GetLength() / 2 - 1;
                ok = units[n] == 0;
                if (ok) out.text.assign(units, size_t(n));
                out.has_text = ok;
            }
        } else if (partial == NE_CLIP_PARTIAL_ATTRIBUTES) {
            uint32_t n = 0;
            ok = stream.ReadUInt32(n) && int32_t(n) >= 0 && stream.CheckCount(n, PRG_MIN_ATTRIBUTE_BYTES);
            CPrgElement& records = out.GetAttributes();
            for (uint32_t i = 0; ok && i < n; ++i) ok = gReadAttributeRecord(stream, *records.InsertAttribute(i));
            // A run of zero records counts as no attributes.
            out.has_attributes = ok && n > 0;
        } else if (partial != NE_CLIP_PARTIAL_NONE) {
            ok = false;
        }
    } else {
        ok = false;
    }
    // Placement is checked only after the whole tree is built, because an element's place depends
    // on its parents.
    for (int64_t i = 0; ok && i < out.GetElements().GetCount(); ++i)
        ok = PlacementValid(out.GetElements().GetElementAt(i), 0);
    if (!ok) {
        out.Clear();
        return false;
    }
    // Set only on success, because Clear reset it.
    out.partial_first = partial_first != 0;
    return true;
}

// Pre-order: the element takes the next id first, then each child in both groups does.
void gRenewElementIds(CPrgElement* element, CPrgDocData& doc) {
    element->SetId(doc.TakeNextId());
    for (int g = 0; g < 2; ++g)
        if (CPrgElementGroup* group = element->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i) gRenewElementIds(group->GetElementAt(i), doc);
}

// A line is one deeper than its parent's line only when that parent was appended before.
// Otherwise, and for a null element, it is 0. A null element is never recorded as a parent.
void CNEPlainTextLines::Append(const CPrgElement* element, std::u16string_view text) {
    int64_t depth = 0;
    if (const CPrgElement* parent = element ? element->GetParentElement() : nullptr)
        if (auto it = lines_of_.find(parent); it != lines_of_.end()) {
            const LINE& holder = lines_[it->second];
            depth = holder.depth + 1;
            // Notes an outermost empty line that holds other lines; Text then shifts every line in
            // by one TAB.
            empty_holds_lines_ = empty_holds_lines_ || (holder.depth == 0 && holder.text.empty());
        }
    size_t from = 0;
    while (from < text.size() && (text[from] == u' ' || text[from] == u'\t')) ++from;
    // Stored before the push, so it is the index the new line gets.
    if (element) lines_of_[element] = lines_.size();
    lines_.push_back(LINE{depth, std::u16string(text.substr(from))});
}

// Lines "a" (depth 0) and "b" (depth 1) give "a\n\tb". If instead "a" is empty and holds "b", the
// result is "\t\n\t\tb".
std::u16string CNEPlainTextLines::Text() const {
    const int64_t in = empty_holds_lines_ ? 1 : 0;
    std::u16string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0) out += u'\n';
        out.append(size_t(lines_[i].depth + in), u'\t');
        out += lines_[i].text;
    }
    // A single line never gets this feed; only a multi-line copy that ends in an empty outermost
    // line does.
    if (lines_.size() > 1 && lines_.back().text.empty() && lines_.back().depth + in == 0) out += u'\n';
    return out;
}
