// The editor's undo records: writing them while an edit is assembled,
// applying them backward and forward, and merging neighbours of one edit.
#include <cstring>

#include "editor/core/necolumnslots.h"
#include "editor/core/nedocdata.h"
#include "foundation/stream.h"
#include "progdoc/elementgroupform.h"
#include "progdoc/literals.h"
#include "progdoc/prgelement.h"

namespace {

// Content record layout: element id at offset 0, int64 old length at 8, int64 new length at 16,
// then the old bytes followed directly by the new bytes.
constexpr int64_t kContentHeader = 24;  // id, old length, new length
// List record layout: parent id at 0 (0 meaning the root group), int32 group index at 8, a zero
// int32 at 12, int64 index at 16, int64 list length at 24, then the serialized element list.
constexpr int64_t kListHeader = 32;     // parent id, group index, reserved, index, list length

// memcpy reads an unaligned value from record bytes. Callers must check that offset plus sizeof(T)
// fits inside the record, as every case of ApplyUndoRecord does before reading.
template <typename T>
T Read(const uint8_t* data, int64_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// Appends the raw bytes of the value in host byte order, which is exactly the layout Read expects
// back.
template <typename T>
void Put(CMemBuffer& buffer, T value) {
    buffer.Append(&value, sizeof(T));
}

// A null parent is encoded as id 0, which the appliers decode back as the root group.
uint64_t IdOf(const CPrgElement* element) { return element ? element->GetId() : 0; }

// Moves the element at `from` of one group before position `before` of
// another (both counted before the move).
void MoveOne(CPrgElementGroup* source, int64_t from, CPrgElementGroup* target, int64_t before) {
    // Within one group, a target after the source drops by one. For example, moving from 1 before
    // 4 passes 3 to MoveElements. Across groups, the position is used as given.
    if (source == target && from < before) --before;
    source->MoveElements(from, 1, target, before);
}

// Reads an element's content section, first into a scratch element, so
// that a damaged section changes nothing.
bool ReadContent(CPrgElement* element, const uint8_t* data, int64_t length) {
    // The section is first parsed into a throwaway element of the same type, so a section that
    // fails to parse never reaches the real element. Only after the probe succeeds is the data
    // read a second time, into `element`.
    CPrgElement* scratch = new CPrgElement(element->GetType(), 0, nullptr);
    CMemoryInputStream probe(data, length);
    bool ok = gReadElementContent(probe, *scratch, nullptr);
    scratch->Release();
    if (!ok) return false;
    CMemoryInputStream in(data, length);
    return gReadElementContent(in, *element, nullptr);
}

}  // namespace

// A null parent always means the root group, whatever group_index is. Elements have only groups 0
// and 1, and `create` chooses between get-or-create and a plain lookup that may return null.
CPrgElementGroup* CNEPrgDocData::GroupOf(CPrgElement* parent, int group_index, bool create) {
    if (!parent) return &GetRootGroup();
    if (group_index < 0 || group_index > 1) return nullptr;
    return create ? parent->GetOrCreateChildGroup(group_index) : parent->GetChildGroup(group_index);
}

// --- writers ---

void CNEPrgDocData::RecordColumnValue(CPrgElement* element, int32_t selector, int32_t old_value, int32_t new_value) {
    // Nothing is recorded for a null element or an unchanged value. The record is 20 bytes: id,
    // selector, old value, new value.
    if (!element || old_value == new_value) return;
    CMemBuffer data;
    Put<uint64_t>(data, element->GetId());
    Put<int32_t>(data, selector);
    Put<int32_t>(data, old_value);
    Put<int32_t>(data, new_value);
    AppendRecord(NE_UNDO_COLUMN_VALUE, data.GetData(), data.GetLength());
}

// Opens a content edit by snapshotting the element's current content behind a header with zero
// lengths. Each call frees any earlier snapshot, so only the latest Begin pairs with
// CommitContentChange.
void CNEPrgDocData::BeginContentChange(CPrgElement* element) {
    content_scratch_.Free();
    content_element_ = element;
    if (!element) return;
    Put<uint64_t>(content_scratch_, element->GetId());
    Put<int64_t>(content_scratch_, 0);
    Put<int64_t>(content_scratch_, 0);
    CMemoryOutputStream out(content_scratch_);
    gWriteElementContent(out, *element);
    out.Flush();
    int64_t old_length = content_scratch_.GetLength() - kContentHeader;
    // Patches the old length into offset 8. The new length at 16 stays zero until commit.
    std::memcpy(content_scratch_.GetData() + 8, &old_length, 8);
}

bool CNEPrgDocData::CommitContentChange(bool mark_enclosing) {
    CPrgElement* element = content_element_;
    content_element_ = nullptr;
    // Returns false when no edit is open, or when the open edit was begun with a null element.
    if (!element || content_scratch_.GetLength() < kContentHeader) return false;
    const int64_t old_length = Read<int64_t>(content_scratch_.GetData(), 8);
    {
        // The second snapshot is appended right after the old bytes in the same buffer. The scope
        // ends the stream before the lengths are computed from the buffer.
        CMemoryOutputStream out(content_scratch_);
        gWriteElementContent(out, *element);
        out.Flush();
    }
    const int64_t new_length = content_scratch_.GetLength() - kContentHeader - old_length;
    const uint8_t* old_bytes = content_scratch_.GetData() + kContentHeader;
    // When the content is byte-identical before and after, no record is made and the snapshot is
    // dropped. The false return tells the caller nothing was recorded.
    if (old_length == new_length && std::memcmp(old_bytes, old_bytes + old_length, size_t(old_length)) == 0) {
        content_scratch_.Free();
        return false;
    }
    std::memcpy(content_scratch_.GetData() + 16, &new_length, 8);
    // Marking first means any flag-change records for enclosing statements are appended before
    // this content record.
    if (mark_enclosing) MarkEnclosingStatements(element);
    AppendRecord(NE_UNDO_CONTENT, content_scratch_.GetData(), content_scratch_.GetLength());
    content_scratch_.Free();
    return true;
}

void CNEPrgDocData::CaptureContent(CPrgElement* element, CMemBuffer& out) {
    out.Free();
    if (!element) return;
    CMemoryOutputStream stream(out);
    gWriteElementContent(stream, *element);
    stream.Flush();
}

// This is the alternative to Begin/Commit for callers that hold a snapshot from CaptureContent. It
// builds the same layout as CommitContentChange, and equal or both-empty contents record nothing.
bool CNEPrgDocData::RecordContentSince(CPrgElement* element, const CMemBuffer& before) {
    if (!element) return false;
    CMemBuffer after;
    CaptureContent(element, after);
    const int64_t old_length = before.GetLength(), new_length = after.GetLength();
    if (old_length == new_length &&
        (old_length == 0 || std::memcmp(before.GetData(), after.GetData(), size_t(old_length)) == 0))
        return false;
    CMemBuffer data;
    Put<uint64_t>(data, element->GetId());
    Put<int64_t>(data, old_length);
    Put<int64_t>(data, new_length);
    if (old_length) data.Append(before.GetData(), old_length);
    if (new_length) data.Append(after.GetData(), new_length);
    MarkEnclosingStatements(element);
    AppendRecord(NE_UNDO_CONTENT, data.GetData(), data.GetLength());
    return true;
}

// Must be called after the flags change, since the current flags become the record's new value.
// The record is 16 bytes: id, old flags, new flags.
void CNEPrgDocData::RecordDeclFlagsChanged(CPrgElement* element, int32_t old_flags) {
    if (!element || element->GetDeclFlags() == old_flags) return;
    CMemBuffer data;
    Put<uint64_t>(data, element->GetId());
    Put<int32_t>(data, old_flags);
    Put<int32_t>(data, element->GetDeclFlags());
    AppendRecord(NE_UNDO_DECL_FLAGS, data.GetData(), data.GetLength());
}

// Walks upward while the element sits in its parent's child group 0 and that parent is a
// statement, setting each such parent to PRG_DECL_REPARSE with an undo record. It stops at a
// member group (index 1) or a non-statement parent. Parents already marked are skipped, but the
// walk still continues past them.
void CNEPrgDocData::MarkEnclosingStatements(CPrgElement* element) {
    for (CPrgElement* e = element; e && e->GetParentGroupIndex() == 0;) {
        CPrgElement* parent = e->GetParentElement();
        if (!parent || parent->GetType() != PRG_STATEMENT) break;
        int32_t old_flags = parent->GetDeclFlags();
        if (old_flags != PRG_DECL_REPARSE) {
            parent->SetDeclFlags(PRG_DECL_REPARSE);
            RecordDeclFlagsChanged(parent, old_flags);
        }
        e = parent;
    }
}

// Serializes the one element at `index` of its parent group, then patches the list length at
// offset 24. The element must be in the group at that index when this runs. A removal is therefore
// recorded before removing, and an insertion after inserting.
static void AppendListRecord(CNEPrgDocData& doc, int32_t kind, CPrgElement* element, int64_t index) {
    CPrgElementGroup* group = element->GetParentGroup();
    if (!group) return;
    CMemBuffer data;
    Put<uint64_t>(data, IdOf(group->GetParentElement()));
    Put<int32_t>(data, group->GetIndexInParent());
    Put<int32_t>(data, 0);
    Put<int64_t>(data, index);
    Put<int64_t>(data, 0);
    {
        CMemoryOutputStream out(data);
        gWriteElementList(out, *group, index, 1);
        out.Flush();
    }
    int64_t list_length = data.GetLength() - kListHeader;
    std::memcpy(data.GetData() + 24, &list_length, 8);
    doc.AppendRecord(kind, data.GetData(), data.GetLength());
}

void CNEPrgDocData::RecordElementRemoved(CPrgElement* element, int64_t index) {
    if (!element || index < 0) return;
    MarkEnclosingStatements(element);
    AppendListRecord(*this, NE_UNDO_REMOVED, element, index);
}

void CNEPrgDocData::RecordElementInserted(CPrgElement* element, int64_t index) {
    if (!element || index < 0) return;
    MarkEnclosingStatements(element);
    AppendListRecord(*this, NE_UNDO_INSERTED, element, index);
}

// Moves one element between the member groups (group 1) of two parents, or of the root. Moving an
// element onto its own slot, or to the slot just after it, changes nothing and returns false.
bool CNEPrgDocData::MoveElement(CPrgElement* source_parent, int64_t source_index, CPrgElement* target_parent,
                                int64_t target_index) {
    if (source_index < 0 || target_index < 0) return false;
    if (source_parent == target_parent && (target_index == source_index || target_index == source_index + 1))
        return false;
    CPrgElementGroup* source = GroupOf(source_parent, 1, true);
    CPrgElementGroup* target = GroupOf(target_parent, 1, true);
    // The target may equal the count, which appends the element. The groups were created on
    // demand, so they are released again below if empty, whether or not the move happened.
    bool ok = source_index < source->GetCount() && target_index <= target->GetCount();
    if (ok) {
        CMemBuffer data;
        Put<uint64_t>(data, IdOf(source_parent));
        Put<int64_t>(data, source_index);
        Put<uint64_t>(data, IdOf(target_parent));
        Put<int64_t>(data, target_index);
        // The record stores the indices as they were before the move, which is the form the undo
        // path of NE_UNDO_MOVED expects.
        AppendRecord(NE_UNDO_MOVED, data.GetData(), data.GetLength());
        MoveOne(source, source_index, target, target_index);
    }
    if (source_parent) source_parent->ReleaseChildGroupIfEmpty(1);
    if (target_parent) target_parent->ReleaseChildGroupIfEmpty(1);
    return ok;
}

// Moves all of source's members, in order, to position `index` in target's member group. Undo puts
// them back at position 0 of source's group, which is empty after this move.
bool CNEPrgDocData::MoveAllMembers(CPrgElement* source, CPrgElement* target, int64_t index) {
    if (!source || !target || source == target || index < 0) return false;
    CPrgElementGroup* members = source->GetChildGroup(1);
    if (!members || members->IsEmpty()) return false;
    CPrgElementGroup* into = target->GetOrCreateChildGroup(1);
    // On an out-of-range index, the group created just above is released so that no empty member
    // group is left behind.
    if (index > into->GetCount()) {
        target->ReleaseChildGroupIfEmpty(1);
        return false;
    }
    const int64_t count = members->GetCount();
    CMemBuffer data;
    Put<uint64_t>(data, source->GetId());
    Put<int64_t>(data, count);
    Put<uint64_t>(data, target->GetId());
    Put<int64_t>(data, index);
    AppendRecord(NE_UNDO_MEMBERS_MOVED, data.GetData(), data.GetLength());
    members->MoveElements(0, count, into, index);
    source->ReleaseChildGroupIfEmpty(1);
    return true;
}

// Returns 0 when the text is not a statement or parses cleanly. On success, the content change is
// recorded without marking enclosing statements. On failure, the snapshot is discarded and the
// nonzero parse result is reported and returned.
int CNEPrgDocData::ReparseStatement(CPrgElement* statement) {
    if (!statement || statement->GetType() != PRG_STATEMENT) return 0;
    BeginContentChange(statement);
    CMemBuffer line = statement->GetStatementLineText();
    int result = statement->ParseStatementText(line.GetText());
    if (result == 0) {
        CommitContentChange(false);
        return 0;
    }
    // Closes the open edit so that a later CommitContentChange finds nothing and records nothing.
    content_element_ = nullptr;
    content_scratch_.Free();
    ReportParseError(statement, result);
    return result;
}

void CNEPrgDocData::ReportSuccess(const CPrgElement* statement) {
    // Nothing is reported when no reporter is attached.
    if (reporter_) reporter_->ReportElement(1, u"语句编译成功", statement);
}

void CNEPrgDocData::ReportParseError(CPrgElement* statement, int result) {
    if (reporter_) reporter_->ReportElement(3, gGetParseResultText(result), statement);
}

// --- applying ---

void CNEPrgDocData::ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length, void* context) {
    // Direction 1 is undo and any other value is redo. Every case checks its record's length and
    // ids, and returns without touching the document when they do not fit.
    const bool undo = direction == 1;
    NoteRecordRows(kind, data, length);
    switch (kind) {
    case NE_UNDO_COLUMN_VALUE: {
        if (length < 20) return;
        CPrgElement* e = FindElementById(Read<uint64_t>(data, 0));
        if (!e) return;
        int32_t selector = Read<int32_t>(data, 8);
        // Undo takes the old value at offset 12 and redo the new value at offset 16. An element
        // without column slots gets 0.
        int32_t value = Read<int32_t>(data, undo ? 12 : 16);
        gSetNEColumnSlot(e, gNEColumnSlot(selector), gHasNEColumnSlots(e) ? uint32_t(value) : 0);
        return;
    }
    case NE_UNDO_CONTENT: {
        if (length < kContentHeader) return;
        CPrgElement* e = FindElementById(Read<uint64_t>(data, 0));
        int64_t old_length = Read<int64_t>(data, 8), new_length = Read<int64_t>(data, 16);
        // Both lengths must be non-negative and together cover the record body exactly. Otherwise
        // the record is ignored.
        if (!e || old_length < 0 || new_length < 0 || old_length > length - kContentHeader ||
            new_length != length - kContentHeader - old_length)
            return;
        const uint8_t* old_bytes = data + kContentHeader;
        // ReadContent's result is not checked. A section that fails to parse leaves the element as
        // it was.
        if (undo) ReadContent(e, old_bytes, old_length);
        else ReadContent(e, old_bytes + old_length, new_length);
        return;
    }
    case NE_UNDO_REMOVED:
    case NE_UNDO_INSERTED: {
        if (length < kListHeader) return;
        uint64_t parent_id = Read<uint64_t>(data, 0);
        int32_t group_index = Read<int32_t>(data, 8);
        int64_t index = Read<int64_t>(data, 16);
        int64_t list_length = Read<int64_t>(data, 24);
        if (index < 0 || list_length < 0 || list_length > length - kListHeader) return;
        CPrgElement* parent = parent_id ? FindElementById(parent_id) : nullptr;
        if (parent_id && !parent) return;
        if (parent && group_index != 0 && group_index != 1) return;
        // Undoing a removal inserts, and redoing it removes. An insertion works the other way
        // round.
        const bool remove = (kind == NE_UNDO_REMOVED) != undo;
        if (remove) {
            CPrgElementGroup* group = GroupOf(parent, group_index, false);
            if (!group || index >= group->GetCount()) return;
            group->RemoveElements(index, 1);
            if (parent) parent->ReleaseChildGroupIfEmpty(group_index);
        } else {
            CPrgElementGroup* group = GroupOf(parent, group_index, true);
            // Insertion is allowed at any index up to the count. A group created here for nothing
            // is released again.
            if (index <= group->GetCount()) {
                CMemoryInputStream in(data + kListHeader, list_length);
                gReadElementList(in, *group, index, context);
            }
            if (parent) parent->ReleaseChildGroupIfEmpty(group_index);
        }
        return;
    }
    case NE_UNDO_DECL_FLAGS: {
        if (length < 16) return;
        CPrgElement* e = FindElementById(Read<uint64_t>(data, 0));
        if (e) e->SetDeclFlags(Read<int32_t>(data, undo ? 8 : 12));
        return;
    }
    case NE_UNDO_MOVED: {
        if (length < 32) return;
        uint64_t source_id = Read<uint64_t>(data, 0), target_id = Read<uint64_t>(data, 16);
        int64_t s = Read<int64_t>(data, 8), t = Read<int64_t>(data, 24);
        CPrgElement* source_parent = source_id ? FindElementById(source_id) : nullptr;
        CPrgElement* target_parent = target_id ? FindElementById(target_id) : nullptr;
        if ((source_id && !source_parent) || (target_id && !target_parent)) return;
        const bool same = source_parent == target_parent;
        if (s < 0 || t < 0 || (same && (t == s || t == s + 1))) return;
        CPrgElementGroup* source = GroupOf(source_parent, 1, true);
        CPrgElementGroup* target = GroupOf(target_parent, 1, true);
        if (undo) {
            // Inverts the redo move. For example, in one group with s=1 and t=4, redo left the
            // element at 3, so undo takes it from 3 back before 1. With s=4 and t=1, undo takes it
            // from 1 before 5, and MoveOne lowers that to 4.
            int64_t from = (same && s < t) ? t - 1 : t;
            int64_t before = (same && s >= t) ? s + 1 : s;
            if (from < target->GetCount() && before <= source->GetCount())
                MoveOne(target, from, source, before);
        } else if (s < source->GetCount() && t <= target->GetCount()) {
            MoveOne(source, s, target, t);
        }
        if (source_parent) source_parent->ReleaseChildGroupIfEmpty(1);
        if (target_parent) target_parent->ReleaseChildGroupIfEmpty(1);
        return;
    }
    case NE_UNDO_MEMBERS_MOVED: {
        if (length < 32) return;
        CPrgElement* source = FindElementById(Read<uint64_t>(data, 0));
        CPrgElement* target = FindElementById(Read<uint64_t>(data, 16));
        // Undo moves the count elements found at `index` of target back to the start of source's
        // group. Redo repeats the original move of the first count members.
        int64_t count = Read<int64_t>(data, 8), index = Read<int64_t>(data, 24);
        if (!source || !target || source == target || count < 1 || index < 0) return;
        if (undo) {
            CPrgElementGroup* from = target->GetChildGroup(1);
            if (from && index + count <= from->GetCount())
                from->MoveElements(index, count, source->GetOrCreateChildGroup(1), 0);
        } else {
            CPrgElementGroup* from = source->GetChildGroup(1);
            CPrgElementGroup* into = target->GetOrCreateChildGroup(1);
            if (from && count <= from->GetCount() && index <= into->GetCount())
                from->MoveElements(0, count, into, index);
        }
        source->ReleaseChildGroupIfEmpty(1);
        target->ReleaseChildGroupIfEmpty(1);
        return;
    }
    default:
        return;
    }
}

// --- merging ---

int32_t CNEPrgDocData::MergeUndoRecords(const UNDO_RECORD& previous, const UNDO_RECORD& next, CMemBuffer& out) {
    // Merges only two records of the same kind that start with the same id. It returns the merged
    // kind, with the merged bytes in `out`, or 0 for no merge.
    if (previous.kind != next.kind || previous.length < 8 || next.length < 8) return 0;
    if (Read<uint64_t>(previous.data, 0) != Read<uint64_t>(next.data, 0)) return 0;
    out.Free();
    switch (previous.kind) {
    case NE_UNDO_COLUMN_VALUE: {
        if (previous.length < 20 || next.length < 20) return 0;
        int32_t selector = Read<int32_t>(previous.data, 8);
        // Only changes of one element's same column fold into one record.
        if (Read<int32_t>(next.data, 8) != selector || Read<uint64_t>(next.data, 0) != Read<uint64_t>(previous.data, 0))
            return 0;
        // Merging keeps the oldest old value and the newest new value, so 1→2 followed by 2→5
        // becomes 1→5. A pair that ends where it began, such as 1→2 then 2→1, returns 0.
        int32_t old_value = Read<int32_t>(previous.data, 12), new_value = Read<int32_t>(next.data, 16);
        if (new_value == old_value) return 0;
        Put<uint64_t>(out, Read<uint64_t>(previous.data, 0));
        Put<int32_t>(out, selector);
        Put<int32_t>(out, old_value);
        Put<int32_t>(out, new_value);
        return NE_UNDO_COLUMN_VALUE;
    }
    case NE_UNDO_CONTENT: {
        if (previous.length < kContentHeader || next.length < kContentHeader) return 0;
        int64_t p_old = Read<int64_t>(previous.data, 8), p_new = Read<int64_t>(previous.data, 16);
        int64_t n_old = Read<int64_t>(next.data, 8), n_new = Read<int64_t>(next.data, 16);
        if (p_old < 0 || p_new < 0 || p_old + p_new != previous.length - kContentHeader) return 0;
        if (n_old < 0 || n_new < 0 || n_old + n_new != next.length - kContentHeader) return 0;
        // Keeps the previous record's old bytes and the next record's new bytes, dropping the
        // state in between. For example, lengths 10/12 and 12/7 merge to 10/7 with a 17-byte body.
        Put<uint64_t>(out, Read<uint64_t>(previous.data, 0));
        Put<int64_t>(out, p_old);
        Put<int64_t>(out, n_new);
        out.Append(previous.data + kContentHeader, p_old);
        out.Append(next.data + kContentHeader + n_old, n_new);
        return NE_UNDO_CONTENT;
    }
    case NE_UNDO_DECL_FLAGS: {
        if (previous.length < 16 || next.length < 16) return 0;
        // Follows the same rule as column values: the first old flags and the last new flags, with
        // no merge when they end up equal.
        int32_t old_flags = Read<int32_t>(previous.data, 8), new_flags = Read<int32_t>(next.data, 12);
        if (new_flags == old_flags) return 0;
        Put<uint64_t>(out, Read<uint64_t>(previous.data, 0));
        Put<int32_t>(out, old_flags);
        Put<int32_t>(out, new_flags);
        return NE_UNDO_DECL_FLAGS;
    }
    // Moves, insertions and removals never merge.
    default:
        return 0;
    }
}
