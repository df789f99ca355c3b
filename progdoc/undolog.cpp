/*
 * Keeps a document's edit history as records packed into one byte log. An edit is assembled in a
 * separate pending buffer that opens with a snapshot record and collects the owner's change
 * records. CommitEdit moves it into the log at the current position, which drops any redo tail,
 * lets the owner fold neighbouring records together, and closes the edit with an end record. Undo
 * and Redo then step the position back or forward one snapshot-to-end step, applying change
 * records through the owner. A step's serials and the position, compared with a saved point,
 * decide the modified state.
 */
#include "progdoc/undolog.h"

#include <cstring>
#include <vector>

namespace {

int64_t RecordSize(const UNDO_RECORD& r) { return kUndoRecordHeaderSize + r.length; }

void WriteHeader(uint8_t* at, int32_t serial, int32_t kind, int32_t length) {
    std::memcpy(at, &serial, 4);
    std::memcpy(at + 4, &kind, 4);
    std::memcpy(at + 8, &length, 4);
}

// Header plus data must fit in int32, so the length field and every record size stay
// representable.
bool ValidLength(int64_t length) { return length >= 0 && length <= INT32_MAX - kUndoRecordHeaderSize; }

}  // namespace

CUndoRecordLog::CUndoRecordLog(IDocSupportUndo* owner, int64_t byte_limit, int64_t grow_step)
    : owner_(owner), byte_limit_(byte_limit > 0 ? byte_limit : 0), log_(grow_step), pending_(grow_step) {}

// Counts through uint32_t so wrapping is defined, and skips 0: LastChangeSerialBefore answers 0
// for "no change record", so no real record may carry 0.
int32_t CUndoRecordLog::NextSerial() {
    serial_ = int32_t(uint32_t(serial_) + 1u);
    if (serial_ == 0) serial_ = 1;
    return serial_;
}

bool CUndoRecordLog::ReadRecordAt(int64_t offset, UNDO_RECORD* record) const {
    const int64_t n = log_.GetLength();
    if (offset < 0 || offset + kUndoRecordHeaderSize > n) return false;
    const uint8_t* at = log_.GetData() + offset;
    std::memcpy(&record->serial, at, 4);
    std::memcpy(&record->kind, at + 4, 4);
    std::memcpy(&record->length, at + 8, 4);
    // The data must lie wholly inside the log; a negative or overlong length reads as the end.
    if (record->length < 0 || record->length > n - offset - kUndoRecordHeaderSize) return false;
    record->data = at + kUndoRecordHeaderSize;
    return true;
}

void CUndoRecordLog::DropPending() {
    pending_.Free();
    pending_length_ = 0;
}

// An invalid length leaves an empty snapshot. pending_length_ becomes the snapshot's size (at
// least 12), so it is non-zero exactly while an edit is open.
void CUndoRecordLog::SetPendingSnapshot(const void* data, int64_t length) {
    if (!ValidLength(length)) length = 0;
    pending_.Free();
    AppendRecord(pending_, kUndoSnapshot, data, length);
    pending_length_ = pending_.GetLength();
}

void CUndoRecordLog::AppendRecord(CMemBuffer& buffer, int32_t kind, const void* data, int64_t length) {
    // A length outside ValidLength appends nothing.
    if (!ValidLength(length)) return;
    int64_t at = buffer.GetLength();
    buffer.Resize(at + kUndoRecordHeaderSize + length);
    WriteHeader(buffer.GetData() + at, NextSerial(), kind, int32_t(length));
    if (length > 0) {
        // Null data with a positive length gives zero-filled data.
        if (data) std::memcpy(buffer.GetData() + at + kUndoRecordHeaderSize, data, size_t(length));
        else std::memset(buffer.GetData() + at + kUndoRecordHeaderSize, 0, size_t(length));
    }
    // Only change records notify the owner; snapshot and end records do not.
    if (kind > 0 && owner_) owner_->MarkChanged();
}

bool CUndoRecordLog::CommitEdit(const void* data, int64_t length, bool join) {
    if (pending_length_ == 0) return false;
    if (pending_.GetLength() <= pending_length_) {  // a snapshot and no change
        DropPending();
        return false;
    }
    // The saved state is about to leave the log for good.
    if (position_ < saved_position_ && owner_) owner_->SetModified(1);
    // Cutting at the position discards every redone-able step.
    log_.Resize(position_);

    // Where the merge pass starts.
    int64_t merge_start = -1;
    if (join && position_ > 0) {
        // The previous step's last change record: the record right before
        // the last end record.
        int64_t before_end = -1, last = -1;
        UNDO_RECORD r;
        // last is each record's start, and before_end is the start of the record just before each
        // end record. For a log S C1 E, before_end is C1.
        for (int64_t at = 0; at < position_ && ReadRecordAt(at, &r); at += RecordSize(r)) {
            if (r.kind == kUndoEndOfEdit && last >= 0) before_end = last;
            last = at;
        }
        if (before_end >= 0) {
            UNDO_RECORD prev;
            ReadRecordAt(before_end, &prev);
            // The new change records follow C1 without the new snapshot, so merging can fold them
            // into it.
            log_.Resize(before_end + RecordSize(prev));  // drops the previous end record
            log_.Append(pending_.GetData() + pending_length_, pending_.GetLength() - pending_length_);
            merge_start = before_end;
        }
    }
    if (merge_start < 0) {
        // Unjoined, merging starts after the new snapshot, at its first change record.
        merge_start = log_.GetLength() + pending_length_;
        log_.Append(pending_.GetData(), pending_.GetLength());
    }

    // Merge pass: neighbours the owner can fold into one record.
    if (owner_) {
        CMemBuffer merged;
        UNDO_RECORD s, n;
        int64_t s_at = merge_start;
        while (ReadRecordAt(s_at, &s)) {
            int64_t n_at = s_at + RecordSize(s);
            if (!ReadRecordAt(n_at, &n)) break;
            merged.Free();
            int32_t kind = owner_->MergeUndoRecords(s, n, merged);
            // After a merge s_at stays put, so the merged record is tried again with the following
            // one: three foldable records become one. A result kind below 1 is not taken.
            if (kind >= 1 && ValidLength(merged.GetLength())) {
                int64_t new_size = kUndoRecordHeaderSize + merged.GetLength();
                log_.ReplaceRange(s_at, RecordSize(s) + RecordSize(n), new_size);
                // The merged record gets a fresh serial, so IsModified sees the content as
                // changed.
                WriteHeader(log_.GetData() + s_at, NextSerial(), kind, int32_t(merged.GetLength()));
                if (merged.GetLength() > 0)
                    std::memcpy(log_.GetData() + s_at + kUndoRecordHeaderSize, merged.GetData(),
                                size_t(merged.GetLength()));
            } else {
                s_at = n_at;
            }
        }
    }

    AppendRecord(log_, kUndoEndOfEdit, data, ValidLength(length) ? length : 0);
    DropPending();
    position_ = log_.GetLength();

    // Byte limit: whole steps leave the log from the front.
    if (byte_limit_ > 0 && byte_limit_ < log_.GetLength()) {
        // The cut is the first snapshot at or after the excess, so only whole steps are removed.
        // Example: log 1000 bytes, limit 600, snapshots at 0, 300 and 700: threshold 400, cut 700.
        const int64_t threshold = log_.GetLength() - byte_limit_;
        int64_t cut = -1, last_snapshot = -1;
        UNDO_RECORD r;
        for (int64_t at = 0; ReadRecordAt(at, &r); at += RecordSize(r)) {
            if (r.kind != kUndoSnapshot) continue;
            last_snapshot = at;
            if (at >= threshold) {
                cut = at;
                break;
            }
        }
        // With no snapshot past the excess, the newest step is kept. A cut of 0 removes nothing.
        if (cut < 0) cut = last_snapshot;
        if (cut > 0) {
            log_.Remove(0, cut);
            position_ = log_.GetLength();
            // The saved point's offset no longer matches the shifted log, so the modified state is
            // forced on.
            if (owner_) owner_->SetModified(1);
        }
    }
    return true;
}

bool CUndoRecordLog::CancelEdit(void* context) {
    if (pending_length_ == 0) return false;
    std::vector<UNDO_RECORD> records;
    const uint8_t* base = pending_.GetData();
    const int64_t n = pending_.GetLength();
    // Parses from after the snapshot and stops at the first record that does not fit.
    for (int64_t at = pending_length_; at + kUndoRecordHeaderSize <= n;) {
        UNDO_RECORD r;
        std::memcpy(&r.serial, base + at, 4);
        std::memcpy(&r.kind, base + at + 4, 4);
        std::memcpy(&r.length, base + at + 8, 4);
        if (r.length < 0 || r.length > n - at - kUndoRecordHeaderSize) break;
        r.data = base + at + kUndoRecordHeaderSize;
        records.push_back(r);
        at += RecordSize(r);
    }
    // Applied newest first with direction 1, so each change is reversed in the opposite order it
    // was made.
    for (auto it = records.rbegin(); it != records.rend() && owner_; ++it)
        owner_->ApplyUndoRecord(1, it->kind, it->data, it->length, context);
    DropPending();
    return true;
}

bool CUndoRecordLog::Undo(void* context, CMemBuffer& out) {
    if (pending_length_ != 0 || position_ <= 0) return false;
    int64_t snapshot = -1;
    UNDO_RECORD r;
    // The last snapshot before the position opens the step being undone.
    for (int64_t at = 0; at < position_ && ReadRecordAt(at, &r); at += RecordSize(r))
        if (r.kind == kUndoSnapshot) snapshot = at;
    if (snapshot < 0) return false;

    ReadRecordAt(snapshot, &r);
    out.Free();
    out.Append(r.data, r.length);
    // The step's change records, applied backwards.
    std::vector<int64_t> offsets;
    for (int64_t at = snapshot + RecordSize(r); ReadRecordAt(at, &r) && r.kind != kUndoEndOfEdit;
         at += RecordSize(r))
        offsets.push_back(at);
    // The undone step becomes the start of the redo tail.
    position_ = snapshot;
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
        ReadRecordAt(*it, &r);
        if (owner_) {
            owner_->ApplyUndoRecord(1, r.kind, r.data, r.length, context);
            owner_->MarkChanged();
        }
    }
    return true;
}

bool CUndoRecordLog::Redo(void* context, CMemBuffer& out) {
    if (pending_length_ != 0 || position_ >= log_.GetLength()) return false;
    UNDO_RECORD r;
    // The record at the position is the step's snapshot; applying starts after it.
    if (!ReadRecordAt(position_, &r)) return false;
    int64_t at = position_ + RecordSize(r);
    out.Free();
    while (ReadRecordAt(at, &r)) {
        at += RecordSize(r);
        if (r.kind == kUndoEndOfEdit) {
            out.Append(r.data, r.length);
            break;
        }
        if (owner_) {
            owner_->ApplyUndoRecord(0, r.kind, r.data, r.length, context);
            owner_->MarkChanged();
        }
    }
    // The position ends past the end record, or at the log's end if none was found.
    position_ = at;
    return true;
}

void CUndoRecordLog::ResetLog() {
    log_.Free();
    pending_.Free();
    serial_ = 0;
    position_ = 0;
    pending_length_ = 0;
    saved_position_ = 0;
    saved_serial_ = 0;
    modified_mark_ = 0;
    changed_ = false;
}

// Lets IsModified tell apart two histories that reach the same position. Example: save at 100,
// undo, then commit a different edit of the same size: the position is 100 again, but the last
// change serial differs.
int32_t CUndoRecordLog::LastChangeSerialBefore(int64_t end) const {
    int32_t serial = 0;
    UNDO_RECORD r;
    for (int64_t at = 0; at < end && ReadRecordAt(at, &r); at += RecordSize(r))
        if (r.kind > 0) serial = r.serial;
    return serial;
}

void CUndoRecordLog::SetModifiedMark(int64_t mark) {
    modified_mark_ = mark;
    // Only mark 0 records the current point as saved; a non-zero mark leaves the saved point
    // alone.
    if (mark == 0) {
        saved_position_ = position_;
        saved_serial_ = LastChangeSerialBefore(position_);
    }
}

bool CUndoRecordLog::IsModified() const {
    return modified_mark_ != 0 || position_ != saved_position_ ||
           LastChangeSerialBefore(position_) != saved_serial_;
}
