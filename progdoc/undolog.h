// The undo log of a document: one byte log of undo records, the position
// between what can be undone and what can be redone, the edit being
// assembled, and the saved point from which the modified state is judged.
//
// Each edit is a snapshot record (the state before it, e.g. caret and
// selection), the owner's change records, and an end record (the state
// after it). The log knows nothing of what a change record means: applying
// one and merging two are operations of the owner.
//
// Record form, little-endian and packed one after another:
//   int32 serial, int32 kind, int32 data length, data bytes.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"

enum : int32_t {
    kUndoSnapshot = -1,   // opens an edit
    kUndoEndOfEdit = -2,  // closes an edit
    kUndoNeutral = 0,     // a record that changes nothing
    // Kinds above 0 are the owner's change records.
};

enum : int64_t { kUndoRecordHeaderSize = 12 };

// One record, as the log hands it to its owner. `data` points into the log
// and is valid only during the call.
struct UNDO_RECORD {
    int32_t serial;
    int32_t kind;
    int32_t length;
    const uint8_t* data;
};

class IDocSupportUndo;

class CUndoRecordLog {
public:
    // byte_limit: the largest log size in bytes; 0 (or less) = unlimited.
    explicit CUndoRecordLog(IDocSupportUndo* owner, int64_t byte_limit = 0, int64_t grow_step = 4096);
    CUndoRecordLog(const CUndoRecordLog&) = delete;
    CUndoRecordLog& operator=(const CUndoRecordLog&) = delete;

    int64_t GetByteLimit() const { return byte_limit_; }
    void SetByteLimit(int64_t limit) { byte_limit_ = limit > 0 ? limit : 0; }

    // Opens an edit: the pending buffer becomes one snapshot record.
    void SetPendingSnapshot(const void* data, int64_t length);
    // Appends a record to a buffer (the pending buffer); kind > 0 tells the
    // owner that something changed.
    void AppendRecord(CMemBuffer& buffer, int32_t kind, const void* data, int64_t length);
    void AppendRecord(int32_t kind, const void* data, int64_t length) { AppendRecord(pending_, kind, data, length); }
    // Closes the pending edit with its end data. false when nothing was
    // pending or the edit changed nothing (it is dropped); with join the edit
    // becomes part of the undo step before it.
    bool CommitEdit(const void* data, int64_t length, bool join);
    // Drops the pending edit as if it had never run: its change records are
    // applied backwards through the owner first. false when nothing was
    // pending.
    bool CancelEdit(void* context);
    // Undoes (redoes) one step: applies its change records through the
    // owner and hands out the step's snapshot (end) data. false while an
    // edit is pending or when there is nothing to undo (redo).
    bool Undo(void* context, CMemBuffer& out);
    bool Redo(void* context, CMemBuffer& out);
    // Empties everything but the byte limit.
    void ResetLog();

    bool IsEditPending() const { return pending_length_ != 0; }
    bool CanUndo() const { return pending_length_ == 0 && position_ > 0; }
    bool CanRedo() const { return pending_length_ == 0 && position_ < log_.GetLength(); }
    int64_t GetPosition() const { return position_; }
    const CMemBuffer& GetLog() const { return log_; }
    const CMemBuffer& GetPendingBuffer() const { return pending_; }
    int32_t GetSerialCounter() const { return serial_; }
    // Reads the record at a byte offset of the log; false past the end.
    bool ReadRecordAt(int64_t offset, UNDO_RECORD* record) const;

    // --- modified state (used by IDocSupportUndo) ---
    void SetModifiedMark(int64_t mark);  // 0 takes the saved point
    bool IsModified() const;
    void MarkChanged() { changed_ = true; }
    bool TakeChanged() {
        bool changed = changed_;
        changed_ = false;
        return changed;
    }

private:
    int32_t NextSerial();
    // Serial of the last change record (kind > 0) that starts before `end`.
    int32_t LastChangeSerialBefore(int64_t end) const;
    void DropPending();

    IDocSupportUndo* owner_;
    int64_t byte_limit_;
    int32_t serial_ = 0;
    int64_t position_ = 0;
    CMemBuffer log_;
    CMemBuffer pending_;
    int64_t pending_length_ = 0;
    int64_t saved_position_ = 0;
    int32_t saved_serial_ = 0;
    int64_t modified_mark_ = 0;
    bool changed_ = false;
};

// A document that can undo its edits. The derived class applies and merges
// its own change records; the rest lives in the embedded log.
class IDocSupportUndo {
public:
    explicit IDocSupportUndo(int64_t byte_limit = 0, int64_t grow_step = 4096)
        : undo_log_(this, byte_limit, grow_step) {}
    IDocSupportUndo(const IDocSupportUndo&) = delete;
    IDocSupportUndo& operator=(const IDocSupportUndo&) = delete;

    // Slot order: SetModified, IsModified, MarkChanged, TakeChanged,
    // ApplyUndoRecord, MergeUndoRecords.
    // A non-zero mark forces the modified state; 0 takes the saved point.
    virtual void SetModified(int64_t mark) { undo_log_.SetModifiedMark(mark); }
    virtual bool IsModified() { return undo_log_.IsModified(); }
    virtual void MarkChanged() { undo_log_.MarkChanged(); }
    virtual bool TakeChanged() { return undo_log_.TakeChanged(); }
    // direction 1 undo, 0 redo.
    virtual void ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length,
                                 void* context) = 0;
    // The kind of the record that replaces the two (its data in out), or 0
    // or less when they do not merge.
    virtual int32_t MergeUndoRecords(const UNDO_RECORD& previous, const UNDO_RECORD& next, CMemBuffer& out) = 0;

    CUndoRecordLog& GetUndoLog() { return undo_log_; }
    const CUndoRecordLog& GetUndoLog() const { return undo_log_; }

    void SetPendingSnapshot(const void* data, int64_t length) { undo_log_.SetPendingSnapshot(data, length); }
    void AppendRecord(int32_t kind, const void* data, int64_t length) { undo_log_.AppendRecord(kind, data, length); }
    bool CommitEdit(const void* data, int64_t length, bool join) { return undo_log_.CommitEdit(data, length, join); }
    bool Undo(void* context, CMemBuffer& out) { return undo_log_.Undo(context, out); }
    bool Redo(void* context, CMemBuffer& out) { return undo_log_.Redo(context, out); }
    void ResetLog() { undo_log_.ResetLog(); }

protected:
    ~IDocSupportUndo() = default;

private:
    CUndoRecordLog undo_log_;
};
