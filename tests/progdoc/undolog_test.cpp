/*
 * Tests an undo log by driving it from a small document type that overrides two hooks: one replays
 * a record forward or backward, and the other may fold two neighbouring records into one. Each
 * edit follows a fixed order: SetPendingSnapshot with the caret, AppendRecord for each change
 * already made to the document, then CommitEdit with the caret after. CommitEdit frames those
 * records between a snapshot and an end marker. Undo and Redo walk one framed step, call back for
 * each record, and hand back the caret saved at the start or end of the frame. Further tests cover
 * cancelling, joining, merging with serials, trimming by byte limit, the saved point and reset.
 */
#include "progdoc/undolog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A small document: eight integer cells and a text. Kind 1 sets a cell
// {index, old, new} and merges with a later kind 1 of the same cell; kind 2
// appends one character to the text and never merges.
class TestDoc : public IDocSupportUndo {
public:
    // Only the byte limit varies between tests; a limit such as 2 * 56 + 10 keeps the newest two
    // 56-byte steps, as the byte-limit test checks.
    explicit TestDoc(int64_t limit = 0) : IDocSupportUndo(limit, 0) {}

    // Payload of a kind 1 record, copied byte for byte into the log; its 12 bytes are the record
    // data that ApplyUndoRecord and MergeUndoRecords read back with memcpy.
    struct SetCell {
        int32_t index, old_value, new_value;
    };

    // One edit: a snapshot with the caret before, the changes, the caret after.
    bool Edit(int32_t caret_before, std::vector<SetCell> sets, std::u16string typed, int32_t caret_after,
              bool join = false) {
        // The snapshot must be pending before any AppendRecord so the records belong to this edit;
        // its 4 bytes are the caret that Undo later hands back.
        SetPendingSnapshot(&caret_before, 4);
        for (SetCell s : sets) {
            // old_value comes from the live cell, not from the caller, so tests may pass 0.
            // Setting cell 0 to 7 over a 5 records {0, 5, 7}.
            s.old_value = cells[s.index];
            cells[s.index] = s.new_value;
            // The cell changes before its record is appended, so restoring old_value on undo or
            // cancel returns exactly to the prior state.
            AppendRecord(1, &s, sizeof s);
        }
        for (char16_t c : typed) {
            text += c;
            AppendRecord(2, &c, 2);
        }
        // Returns false when nothing was appended since the snapshot; with join true the records
        // attach to the previous step rather than opening a new one.
        return CommitEdit(&caret_after, 4, join);
    }

    // A nonzero direction means undo: applied gets the negated kind, and the old value is restored
    // or the character removed; zero replays forward.
    void ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length, void*) override {
        applied.push_back(direction ? -kind : kind);
        // A record whose length does not fit its kind is noted in applied but otherwise ignored.
        if (kind == 1 && length == sizeof(SetCell)) {
            SetCell s;
            std::memcpy(&s, data, sizeof s);
            cells[s.index] = direction ? s.old_value : s.new_value;
        } else if (kind == 2 && length == 2) {
            char16_t c;
            std::memcpy(&c, data, 2);
            if (direction) {
                // The character must sit at the end of the text, which holds only if the records
                // of a step are undone newest first.
                ASSERT_FALSE(text.empty());
                ASSERT_EQ(text.back(), c);  // undone in reverse order
                text.pop_back();
            } else {
                text += c;
            }
        }
    }

    // Returns 1 with the combined payload in out, or 0 to keep both records. Sets {3,0,1} then
    // {3,1,2} become {3,0,2}: the first old value and the last new value.
    int32_t MergeUndoRecords(const UNDO_RECORD& previous, const UNDO_RECORD& next, CMemBuffer& out) override {
        ++merge_calls;
        if (previous.kind != 1 || next.kind != 1) return 0;
        SetCell a, b;
        std::memcpy(&a, previous.data, sizeof a);
        std::memcpy(&b, next.data, sizeof b);
        if (a.index != b.index) return 0;
        SetCell m = {a.index, a.old_value, b.new_value};
        out.Append(&m, sizeof m);
        return 1;
    }

    // The kinds of the records in the log, in order.
    std::vector<int32_t> Kinds() const {
        std::vector<int32_t> kinds;
        UNDO_RECORD r;
        const CUndoRecordLog& log = GetUndoLog();
        for (int64_t at = 0; log.ReadRecordAt(at, &r); at += kUndoRecordHeaderSize + r.length) kinds.push_back(r.kind);
        return kinds;
    }

    // Reads the caret that Undo or Redo wrote into out, or -1 when out does not hold exactly 4
    // bytes.
    static int32_t Caret(const CMemBuffer& out) {
        int32_t v = -1;
        if (out.GetLength() == 4) std::memcpy(&v, out.GetData(), 4);
        return v;
    }

    int32_t cells[8] = {};
    std::u16string text;
    // Kinds passed to ApplyUndoRecord in call order, negated for undo, so tests can check the
    // replay order.
    std::vector<int32_t> applied;
    int merge_calls = 0;
};

TEST(UndoLogTest, SnapshotWithoutChangeCommitsNothing) {
    TestDoc doc;
    EXPECT_FALSE(doc.CommitEdit(nullptr, 0, false));  // nothing pending
    // An edit with no records commits nothing, so undo and redo find no step to act on.
    EXPECT_FALSE(doc.Edit(1, {}, u"", 2));
    EXPECT_TRUE(doc.GetUndoLog().GetLog().IsEmpty());
    EXPECT_FALSE(doc.GetUndoLog().IsEditPending());
    EXPECT_FALSE(doc.TakeChanged());
    CMemBuffer out;
    EXPECT_FALSE(doc.Undo(nullptr, out));
    EXPECT_FALSE(doc.Redo(nullptr, out));
}

TEST(UndoLogTest, CommitUndoAndRedoExactly) {
    TestDoc doc;
    // The two sets of the first edit target different cells, and the second edit is a separate
    // step, so no records merge.
    ASSERT_TRUE(doc.Edit(10, {{0, 0, 5}, {1, 0, 6}}, u"ab", 11));
    ASSERT_TRUE(doc.Edit(20, {{0, 0, 7}}, u"c", 21));
    EXPECT_TRUE(doc.TakeChanged());
    EXPECT_FALSE(doc.TakeChanged());
    // Each step is framed by a -1 snapshot and a -2 end, with its records between them in append
    // order.
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, 1, 2, 2, -2, -1, 1, 2, -2}));

    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    // Undo hands back the caret from the step's snapshot (the caret before); Redo hands back the
    // one from its end.
    EXPECT_EQ(TestDoc::Caret(out), 20);
    EXPECT_EQ(doc.cells[0], 5);
    EXPECT_EQ(doc.text, u"ab");
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 10);
    EXPECT_EQ(doc.cells[0], 0);
    EXPECT_EQ(doc.cells[1], 0);
    EXPECT_EQ(doc.text, u"");
    // Undoing step two gives -2, -1; undoing step one gives -2, -2, -1, -1: within each step the
    // records run newest first.
    EXPECT_EQ(doc.applied, (std::vector<int32_t>{-2, -1, -2, -2, -1, -1}));  // each step backwards
    EXPECT_TRUE(doc.TakeChanged());
    EXPECT_FALSE(doc.Undo(nullptr, out));

    doc.applied.clear();
    ASSERT_TRUE(doc.Redo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 11);
    EXPECT_EQ(doc.cells[0], 5);
    EXPECT_EQ(doc.cells[1], 6);
    EXPECT_EQ(doc.text, u"ab");
    ASSERT_TRUE(doc.Redo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 21);
    EXPECT_EQ(doc.cells[0], 7);
    EXPECT_EQ(doc.text, u"abc");
    // Redo replays records oldest first, with positive kinds.
    EXPECT_EQ(doc.applied, (std::vector<int32_t>{1, 1, 2, 2, 1, 2}));
    EXPECT_FALSE(doc.Redo(nullptr, out));

    // A new edit after an undo drops the redo tail.
    ASSERT_TRUE(doc.Undo(nullptr, out));
    ASSERT_TRUE(doc.Edit(30, {{2, 0, 9}}, u"", 31));
    EXPECT_FALSE(doc.GetUndoLog().CanRedo());
    // Step two is gone, and the new step holds only its set of cell 2; there is no kind 2 record
    // because no text was typed.
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, 1, 2, 2, -2, -1, 1, -2}));
}

TEST(UndoLogTest, UndoAndRedoRefusedWhileAnEditIsPending) {
    TestDoc doc;
    ASSERT_TRUE(doc.Edit(1, {{0, 0, 1}}, u"", 2));
    int32_t caret = 3;
    // While a snapshot is pending, Undo refuses and leaves cells untouched. Committing the empty
    // edit drops the snapshot and unblocks Undo.
    doc.SetPendingSnapshot(&caret, 4);
    CMemBuffer out;
    EXPECT_FALSE(doc.Undo(nullptr, out));
    EXPECT_EQ(doc.cells[0], 1);
    EXPECT_TRUE(doc.GetUndoLog().IsEditPending());
    EXPECT_FALSE(doc.CommitEdit(&caret, 4, false));  // no change: dropped
    EXPECT_TRUE(doc.Undo(nullptr, out));
}

// A pending edit cancelled: its changes applied backwards and dropped; the
// log, the undo position and the step before it as they were.
TEST(UndoLogTest, ACancelledEditLeavesNothingBehind) {
    TestDoc doc;
    ASSERT_TRUE(doc.Edit(1, {{0, 0, 4}}, u"a", 2));
    const std::vector<int32_t> kinds = doc.Kinds();
    const int64_t position = doc.GetUndoLog().GetPosition();
    // CancelEdit returns false when no snapshot is pending.
    EXPECT_FALSE(doc.GetUndoLog().CancelEdit(nullptr));  // nothing pending
    int32_t caret = 3;
    doc.SetPendingSnapshot(&caret, 4);
    // The records are appended by hand, mirroring Edit, so the cancel happens before any commit.
    TestDoc::SetCell set{0, 4, 9}, other{1, 0, 6};
    doc.cells[0] = 9;
    doc.AppendRecord(1, &set, sizeof set);
    doc.cells[1] = 6;
    doc.AppendRecord(1, &other, sizeof other);
    doc.text += u'b';
    const char16_t b = u'b';
    doc.AppendRecord(2, &b, 2);
    doc.applied.clear();
    EXPECT_TRUE(doc.GetUndoLog().CancelEdit(nullptr));
    // The three records are undone newest first: the character, then cell 1, then cell 0.
    EXPECT_EQ(doc.applied, (std::vector<int32_t>{-2, -1, -1}));  // backwards
    EXPECT_EQ(doc.cells[0], 4);
    EXPECT_EQ(doc.cells[1], 0);
    EXPECT_EQ(doc.text, u"a");
    EXPECT_FALSE(doc.GetUndoLog().IsEditPending());
    // The log, position and redo state match the values saved before the snapshot, and the earlier
    // step still undoes.
    EXPECT_EQ(doc.Kinds(), kinds);
    EXPECT_EQ(doc.GetUndoLog().GetPosition(), position);
    EXPECT_FALSE(doc.GetUndoLog().CanRedo());
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(doc.cells[0], 0);
    EXPECT_EQ(doc.text, u"");
}

TEST(UndoLogTest, RecordsOfOneEditMergeIntoOneWithAFreshSerial) {
    TestDoc doc;
    // Three sets of cell 3 in one edit collapse into one record.
    ASSERT_TRUE(doc.Edit(1, {{3, 0, 1}, {3, 0, 2}, {3, 0, 4}}, u"", 2));
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, -2}));
    const CUndoRecordLog& log = doc.GetUndoLog();
    UNDO_RECORD snapshot, merged, end;
    ASSERT_TRUE(log.ReadRecordAt(0, &snapshot));
    ASSERT_TRUE(log.ReadRecordAt(kUndoRecordHeaderSize + 4, &merged));
    // Offsets are computed by hand: the snapshot takes the header plus its 4-byte caret, and the
    // merged record takes the header plus its length.
    ASSERT_TRUE(log.ReadRecordAt(2 * kUndoRecordHeaderSize + 4 + merged.length, &end));
    TestDoc::SetCell cell;
    std::memcpy(&cell, merged.data, sizeof cell);
    EXPECT_EQ(cell.index, 3);
    EXPECT_EQ(cell.old_value, 0);
    EXPECT_EQ(cell.new_value, 4);
    // Records 2..4 were the changes, 5 and 6 the merged ones: the survivor is new.
    EXPECT_EQ(snapshot.serial, 1);
    // Serials count every record created: snapshot 1, the three changes 2 to 4, and the merge
    // outputs 5 and 6. The surviving record therefore carries 6, and the end carries 7.
    EXPECT_EQ(merged.serial, 6);
    EXPECT_EQ(end.serial, 7);
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(doc.cells[3], 0);
}

TEST(UndoLogTest, JoinedEditsFormOneStep) {
    TestDoc doc;
    ASSERT_TRUE(doc.Edit(10, {{0, 0, 1}}, u"", 11));
    ASSERT_TRUE(doc.Edit(11, {{0, 0, 2}}, u"", 12, true));
    ASSERT_TRUE(doc.Edit(12, {{0, 0, 3}}, u"", 13, true));
    // The three joined edits share one snapshot and one end, and their sets of cell 0 merge across
    // the edit boundaries.
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, -2}));
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 10);  // the first edit's snapshot
    EXPECT_EQ(doc.cells[0], 0);
    EXPECT_FALSE(doc.GetUndoLog().CanUndo());
    ASSERT_TRUE(doc.Redo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 13);  // the last edit's end
    EXPECT_EQ(doc.cells[0], 3);

    // A joined edit whose records do not merge still joins the step.
    ASSERT_TRUE(doc.Edit(13, {}, u"x", 14, true));
    // The text record sits after the merged set inside the same frame.
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, 2, -2}));
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(doc.cells[0], 0);
    EXPECT_EQ(doc.text, u"");
}

TEST(UndoLogTest, JoinOnAnEmptyLogOrAtPositionZeroIsAStepOfItsOwn) {
    TestDoc doc;
    // Join on an empty log, and again after undoing back to position 0 where the redo tail is
    // dropped, still yields a step of its own.
    ASSERT_TRUE(doc.Edit(1, {{0, 0, 1}}, u"", 2, true));
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, -2}));
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    ASSERT_TRUE(doc.Edit(3, {{0, 0, 5}}, u"", 4, true));
    EXPECT_EQ(doc.Kinds(), (std::vector<int32_t>{-1, 1, -2}));
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(TestDoc::Caret(out), 3);
    EXPECT_EQ(doc.cells[0], 0);
}

TEST(UndoLogTest, ByteLimitDropsTheOldestSteps) {
    // One step of one cell change: 12 + 4 snapshot, 12 + 12 change, 12 + 4 end = 56 bytes.
    TestDoc doc(2 * 56 + 10);
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(doc.Edit(i, {{0, 0, i}}, u"", i));
    EXPECT_EQ(doc.GetUndoLog().GetLog().GetLength(), 2 * 56);
    EXPECT_TRUE(doc.IsModified());
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_EQ(doc.cells[0], 3);  // steps 1..3 are gone for good
    EXPECT_FALSE(doc.Undo(nullptr, out));
    // The state before the first edit can no longer be reached through the log, so the document
    // stays modified.
    EXPECT_TRUE(doc.IsModified());

    // A single step larger than the limit stays whole.
    TestDoc small(20);
    // A lone 56-byte step over a 20-byte limit is kept, and the next step replaces it, so Undo
    // restores 1 rather than 0.
    ASSERT_TRUE(small.Edit(1, {{0, 0, 1}}, u"", 2));
    EXPECT_EQ(small.GetUndoLog().GetLog().GetLength(), 56);
    ASSERT_TRUE(small.Edit(1, {{0, 0, 2}}, u"", 2));
    EXPECT_EQ(small.GetUndoLog().GetLog().GetLength(), 56);
    EXPECT_TRUE(small.Undo(nullptr, out));
    EXPECT_EQ(small.cells[0], 1);
}

TEST(UndoLogTest, ModifiedStateFollowsUndoBackToTheSavedPoint) {
    TestDoc doc;
    EXPECT_FALSE(doc.IsModified());
    // SetModified(0) marks the current state as saved; after that, IsModified follows undo and
    // redo relative to this mark.
    doc.SetModified(0);  // saved
    ASSERT_TRUE(doc.Edit(1, {{0, 0, 1}}, u"", 2));
    EXPECT_TRUE(doc.IsModified());
    CMemBuffer out;
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.Redo(nullptr, out));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModified(0);  // saved after the edit
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.Edit(2, {{1, 0, 1}}, u"", 3));
    ASSERT_TRUE(doc.Undo(nullptr, out));
    EXPECT_FALSE(doc.IsModified());

    // Edit, save, undo, a different edit of the same size: modified.
    TestDoc other;
    ASSERT_TRUE(other.Edit(1, {{0, 0, 1}}, u"", 2));
    other.SetModified(0);
    ASSERT_TRUE(other.Undo(nullptr, out));
    EXPECT_TRUE(other.IsModified());
    // This edit is as large as the saved one and replaced it when the undo cut the tail, so the
    // log length alone would look like the saved point; the document still counts as modified.
    ASSERT_TRUE(other.Edit(1, {{0, 0, 9}}, u"", 2));
    EXPECT_TRUE(other.IsModified());
    ASSERT_TRUE(other.Undo(nullptr, out));
    EXPECT_TRUE(other.IsModified());  // the saved state left the log

    // A forced mark holds until the next save.
    TestDoc marked;
    // SetModified(1) forces the modified state even on an empty log.
    marked.SetModified(1);
    EXPECT_TRUE(marked.IsModified());
    marked.SetModified(0);
    EXPECT_FALSE(marked.IsModified());
}

TEST(UndoLogTest, ResetLogEmptiesEverythingButTheLimit) {
    TestDoc doc(1000);
    ASSERT_TRUE(doc.Edit(1, {{0, 0, 1}}, u"", 2));
    doc.SetModified(1);
    // ResetLog clears the records, the position, the serial counter, the saved mark and the
    // changed flag, but keeps the byte limit given at construction.
    doc.ResetLog();
    EXPECT_TRUE(doc.GetUndoLog().GetLog().IsEmpty());
    EXPECT_EQ(doc.GetUndoLog().GetPosition(), 0);
    EXPECT_EQ(doc.GetUndoLog().GetSerialCounter(), 0);
    EXPECT_EQ(doc.GetUndoLog().GetByteLimit(), 1000);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.TakeChanged());
    CMemBuffer out;
    EXPECT_FALSE(doc.Undo(nullptr, out));
}

}  // namespace
