/*
 * Tests the undo log of CNEPrgDocData on the NETestDoc fixture. Each edit starts with a pending
 * snapshot and ends with CommitEdit, which leaves a snapshot record, the change records and an
 * end-of-edit record in the log. The tests check when records merge: typed content, declaration
 * flags and column values. They also check moves and whole-member moves, removed and inserted
 * elements coming back with their ids, refusal of records for vanished elements or of damaged
 * records, re-parse marking, and reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/core/necolumnslots.h"
#include "testdoc.h"

namespace {

// The kinds of every record in the log.
std::vector<int32_t> LogKinds(const CNEPrgDocData& doc) {
    std::vector<int32_t> kinds;
    const CUndoRecordLog& log = doc.GetUndoLog();
    UNDO_RECORD r;
    // Each record starts at the previous offset plus the header size plus the previous record's
    // data length. Reading stops when ReadRecordAt fails past the end.
    for (int64_t at = 0; log.ReadRecordAt(at, &r); at += kUndoRecordHeaderSize + r.length) kinds.push_back(r.kind);
    return kinds;
}

std::vector<std::u16string> MemberNames(const CPrgElement* cls) {
    std::vector<std::u16string> names;
    // A class without a member group yields an empty list.
    if (const CPrgElementGroup* g = cls->GetChildGroup(1))
        for (int64_t i = 0; i < g->GetCount(); ++i) names.emplace_back(g->GetElementAt(i)->GetText());
    return names;
}

class NEUndoTest : public ::testing::Test {
protected:
    // The pending snapshot (caret 7) must be set before any record call of the edit. The commit
    // stores caret 8.
    void Begin() {
        int32_t caret = 7;
        doc().SetPendingSnapshot(&caret, sizeof(caret));
    }
    bool Commit(bool join = false) {
        int32_t caret = 8;
        return doc().CommitEdit(&caret, sizeof(caret), join);
    }
    bool Undo() {
        CMemBuffer out;
        return doc().Undo(nullptr, out);
    }
    bool Redo() {
        CMemBuffer out;
        return doc().Redo(nullptr, out);
    }
    // One whole edit. With join true, the commit may merge it into the previous edit.
    void Type(CPrgElement* e, const char16_t* text, bool join) {
        Begin();
        doc().BeginContentChange(e);
        e->SetText(text);
        EXPECT_TRUE(doc().CommitContentChange(false));
        EXPECT_TRUE(Commit(join));
    }
    CNEPrgDocData& doc() { return *t.doc; }

    NETestDoc t;
};

TEST_F(NEUndoTest, TypedCharactersMergeIntoOneContentRecord) {
    Type(t.statement, u"返回a", false);
    Type(t.statement, u"返回ab", true);
    Type(t.statement, u"返回abc", true);
    // Three joined edits leave one snapshot, one content record and one end. A single undo
    // restores 返回, and a second has nothing left.
    EXPECT_EQ(LogKinds(doc()), (std::vector<int32_t>{kUndoSnapshot, NE_UNDO_CONTENT, kUndoEndOfEdit}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(std::u16string(t.statement->GetText()), u"返回");
    EXPECT_FALSE(Undo());
    ASSERT_TRUE(Redo());
    EXPECT_EQ(std::u16string(t.statement->GetText()), u"返回abc");

    // Twice within one edit: one record with the oldest and the newest content.
    Begin();
    doc().BeginContentChange(t.variable);
    t.variable->SetText(u"甲");
    doc().CommitContentChange(false);
    doc().BeginContentChange(t.variable);
    t.variable->SetText(u"乙");
    doc().CommitContentChange(false);
    // An unchanged content is not recorded.
    doc().BeginContentChange(t.constant1);
    EXPECT_FALSE(doc().CommitContentChange(false));
    ASSERT_TRUE(Commit());
    // 6 = the first edit's 3 records, plus a snapshot, one merged content record and an end.
    EXPECT_EQ(LogKinds(doc()).size(), 6u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(std::u16string(t.variable->GetText()), u"数目");
    // Records of two elements stay apart.
    Begin();
    doc().BeginContentChange(t.variable);
    t.variable->SetText(u"丙");
    doc().CommitContentChange(false);
    doc().BeginContentChange(t.constant1);
    t.constant1->SetText(u"丁");
    doc().CommitContentChange(false);
    ASSERT_TRUE(Commit());
    // 7 = the 3 records left before the undone edit, plus a snapshot, two content records and an
    // end. The undone edit's records are gone.
    EXPECT_EQ(LogKinds(doc()).size(), 7u);
}

TEST_F(NEUndoTest, DeclarationFlagsSetBackStayTwoRecords) {
    Begin();
    t.variable->SetDeclFlags(PRG_DECL_PUBLIC);
    doc().RecordDeclFlagsChanged(t.variable, 0);
    t.variable->SetDeclFlags(0);
    doc().RecordDeclFlagsChanged(t.variable, PRG_DECL_PUBLIC);
    // Setting the flags back to the start makes the second record a separate one.
    doc().RecordDeclFlagsChanged(t.variable, 0);  // no change: nothing recorded
    ASSERT_TRUE(Commit());
    EXPECT_EQ(LogKinds(doc()),
              (std::vector<int32_t>{kUndoSnapshot, NE_UNDO_DECL_FLAGS, NE_UNDO_DECL_FLAGS, kUndoEndOfEdit}));

    Begin();
    t.variable->SetDeclFlags(PRG_DECL_PUBLIC);
    doc().RecordDeclFlagsChanged(t.variable, 0);
    t.variable->SetDeclFlags(PRG_DECL_PUBLIC | PRG_DECL_STATIC);
    doc().RecordDeclFlagsChanged(t.variable, PRG_DECL_PUBLIC);
    ASSERT_TRUE(Commit());
    // 7 = the first edit's 4 records, plus a snapshot, one merged flags record and an end.
    EXPECT_EQ(LogKinds(doc()).size(), 7u);  // the second edit merged into one record
    ASSERT_TRUE(Undo());
    EXPECT_EQ(t.variable->GetDeclFlags(), 0);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(t.variable->GetDeclFlags(), PRG_DECL_PUBLIC | PRG_DECL_STATIC);
}

TEST_F(NEUndoTest, ColumnValuesApplyAndMerge) {
    Begin();
    gSetNEColumnSlot(t.variable, 1, 5);
    // The arguments are element, column, old value and new value. The second call continues from 5
    // and merges into one record holding 0 → 9.
    doc().RecordColumnValue(t.variable, 2, 0, 5);
    gSetNEColumnSlot(t.variable, 1, 9);
    doc().RecordColumnValue(t.variable, 2, 5, 9);
    ASSERT_TRUE(Commit());
    EXPECT_EQ(LogKinds(doc()), (std::vector<int32_t>{kUndoSnapshot, NE_UNDO_COLUMN_VALUE, kUndoEndOfEdit}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(gGetNEColumnSlot(t.variable, 1), 0u);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(gGetNEColumnSlot(t.variable, 1), 9u);

    // Different columns, or back to the start, do not merge.
    Begin();
    doc().RecordColumnValue(t.variable, 2, 9, 3);
    doc().RecordColumnValue(t.variable, 0, 0, 3);
    doc().RecordColumnValue(t.variable, 0, 3, 0);
    ASSERT_TRUE(Commit());
    // 8 = the previous 3, plus a snapshot, three unmerged records and an end.
    EXPECT_EQ(LogKinds(doc()).size(), 8u);
    // A statement has no column slots: applying sets 0.
    uint8_t data[20] = {};
    uint64_t id = t.statement->GetId();
    int32_t fields[3] = {0, 0, 7};
    std::memcpy(data, &id, 8);
    std::memcpy(data + 8, fields, 12);
    doc().ApplyUndoRecord(0, NE_UNDO_COLUMN_VALUE, data, 20, nullptr);
    EXPECT_EQ(gGetNEColumnSlot(t.statement, 0), 0u);
}

TEST_F(NEUndoTest, MoveDownAndUndoRestoreTheOrder) {
    const auto original = MemberNames(t.cls);
    Begin();
    // The target index counts positions before removal, so 0 and 1 leave the element where it is.
    // Index 9 is out of range. All three return false.
    EXPECT_FALSE(doc().MoveElement(t.cls, 0, t.cls, 0));
    EXPECT_FALSE(doc().MoveElement(t.cls, 0, t.cls, 1));
    EXPECT_FALSE(doc().MoveElement(t.cls, 0, t.cls, 9));
    ASSERT_TRUE(doc().MoveElement(t.cls, 0, t.cls, 2));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(MemberNames(t.cls), (std::vector<std::u16string>{u"常乙", u"常甲", u"数目", u"计算"}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MemberNames(t.cls), original);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(MemberNames(t.cls), (std::vector<std::u16string>{u"常乙", u"常甲", u"数目", u"计算"}));

    // Up, from the end to the front.
    Begin();
    ASSERT_TRUE(doc().MoveElement(t.cls, 3, t.cls, 0));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(MemberNames(t.cls).front(), u"计算");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MemberNames(t.cls), (std::vector<std::u16string>{u"常乙", u"常甲", u"数目", u"计算"}));

    // Into another class, whose body is made and released as needed.
    CPrgElement* other = doc().GetRootGroup().InsertNewElement(PRG_CLASS, -1);
    Begin();
    ASSERT_TRUE(doc().MoveElement(t.cls, 2, other, 0));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(MemberNames(other), (std::vector<std::u16string>{u"数目"}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(other->GetChildGroup(1), nullptr);
    EXPECT_EQ(MemberNames(t.cls)[2], u"数目");
}

TEST_F(NEUndoTest, RemovedAndInsertedElementsComeBackWithTheirIds) {
    const uint64_t id = t.variable->GetId();
    Begin();
    // The removal is recorded with its index 2 before RemoveFromParent, while the element still
    // sits in the tree.
    doc().RecordElementRemoved(t.variable, 2);
    t.variable->RemoveFromParent();
    ASSERT_TRUE(Commit());
    EXPECT_EQ(doc().FindElementById(id), nullptr);
    ASSERT_TRUE(Undo());
    CPrgElement* back = doc().FindElementById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->GetText()), u"数目");
    EXPECT_EQ(t.cls->GetChildGroup(1)->IndexOfElement(back), 2);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(doc().FindElementById(id), nullptr);

    // An inserted statement with its parse tree; the body group is made again.
    CPrgElement* method = t.method;
    // Emptying and releasing the body first makes the insertion create group 1, so undo must
    // release it and redo must build it again.
    method->GetChildGroup(1)->RemoveAll();
    method->ReleaseChildGroupIfEmpty(1);
    Begin();
    CPrgElement* st = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    ASSERT_EQ(st->ParseStatementText(u"数目 = 1"), 0);
    const uint64_t st_id = st->GetId();
    doc().RecordElementInserted(st, 0);
    ASSERT_TRUE(Commit());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(method->GetChildGroup(1), nullptr);
    EXPECT_EQ(doc().FindElementById(st_id), nullptr);
    ASSERT_TRUE(Redo());
    CPrgElement* again = doc().FindElementById(st_id);
    ASSERT_NE(again, nullptr);
    // The parse tree of "数目 = 1" has two children, and gCheckElementTree accepts the tree rebuilt
    // by redo.
    EXPECT_EQ(again->GetChildCount(0), 2);
    EXPECT_TRUE(gCheckElementTree(again, nullptr));
}

TEST_F(NEUndoTest, RecordsOfVanishedElementsDoNothing) {
    Begin();
    doc().RecordElementRemoved(t.variable, 2);
    t.variable->RemoveFromParent();
    ASSERT_TRUE(Commit());
    const CUndoRecordLog& log = doc().GetUndoLog();
    UNDO_RECORD snapshot, record;
    ASSERT_TRUE(log.ReadRecordAt(0, &snapshot));
    // The removal record follows the snapshot at the header size plus the snapshot's length.
    ASSERT_TRUE(log.ReadRecordAt(kUndoRecordHeaderSize + snapshot.length, &record));
    ASSERT_EQ(record.kind, NE_UNDO_REMOVED);
    std::vector<uint8_t> data(record.data, record.data + record.length);

    doc().GetRootGroup().RemoveElements(1, 1);  // the class goes
    const int64_t count = doc().GetIdMapCount();
    // With the parent class gone, applying the removal adds no element, and the id map keeps its
    // count.
    doc().ApplyUndoRecord(1, NE_UNDO_REMOVED, data.data(), int64_t(data.size()), nullptr);
    EXPECT_EQ(doc().GetIdMapCount(), count);
    // Damaged records are refused whole.
    doc().ApplyUndoRecord(1, NE_UNDO_REMOVED, data.data(), 20, nullptr);
    data[24] = 0xFF;  // list length past the data
    doc().ApplyUndoRecord(1, NE_UNDO_REMOVED, data.data(), int64_t(data.size()), nullptr);
    doc().ApplyUndoRecord(1, 99, data.data(), int64_t(data.size()), nullptr);
    EXPECT_EQ(doc().GetIdMapCount(), count);
}

TEST_F(NEUndoTest, AllMembersMoveAndComeBack) {
    CPrgElement* other = doc().GetRootGroup().InsertNewElement(PRG_CLASS, -1);
    other->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1)->SetText(u"旧");
    const auto members = MemberNames(t.cls);
    Begin();
    // All 4 members are inserted at index 1 of the other class, after 旧, so 常甲 lands at index 1.
    // The source's emptied member group is released.
    ASSERT_TRUE(doc().MoveAllMembers(t.cls, other, 1));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(t.cls->GetChildGroup(1), nullptr);
    EXPECT_EQ(MemberNames(other).size(), 5u);
    EXPECT_EQ(MemberNames(other)[1], u"常甲");
    ASSERT_TRUE(Undo());
    EXPECT_EQ(MemberNames(t.cls), members);
    EXPECT_EQ(MemberNames(other), (std::vector<std::u16string>{u"旧"}));
    ASSERT_TRUE(Redo());
    EXPECT_EQ(MemberNames(other).size(), 5u);
    Begin();
    EXPECT_FALSE(doc().MoveAllMembers(t.cls, other, 0));  // nothing left to move
    // Nothing was recorded, so the commit returns false.
    EXPECT_FALSE(Commit());
}

TEST_F(NEUndoTest, ArgumentChangesMarkTheirStatementsForReparsing) {
    ASSERT_EQ(t.statement->ParseStatementText(u"数目 = 1 + 2"), 0);
    CPrgElement* plus = t.statement->GetChildGroup(0)->GetElementAt(1);
    CPrgElement* leaf = plus->GetChildGroup(0)->GetElementAt(0);
    Begin();
    doc().BeginContentChange(leaf);
    leaf->SetText(u"3");
    // With true, the change also marks the enclosing argument and the statement for re-parsing.
    // Those two flag records come before the content record.
    ASSERT_TRUE(doc().CommitContentChange(true));
    ASSERT_TRUE(Commit());
    EXPECT_EQ(plus->GetDeclFlags(), PRG_DECL_REPARSE);
    EXPECT_EQ(t.statement->GetDeclFlags(), PRG_DECL_REPARSE);
    EXPECT_EQ(LogKinds(doc()), (std::vector<int32_t>{kUndoSnapshot, NE_UNDO_DECL_FLAGS, NE_UNDO_DECL_FLAGS,
                                                     NE_UNDO_CONTENT, kUndoEndOfEdit}));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(plus->GetDeclFlags(), 0);
    EXPECT_EQ(std::u16string(leaf->GetText()), u"1");

    // A re-parse is one content change; it reads the whole line, the
    // changed argument's text in its place.
    leaf->SetSubkind(PRG_SUBKIND_REPARSE);
    leaf->SetText(u"(5 - 4)");
    // The line text is built from the tree, with the changed argument's own text in its place.
    ASSERT_EQ(std::u16string(t.statement->GetStatementLineText().GetText()), u"数目 = (5 - 4) + 2");
    Begin();
    EXPECT_EQ(doc().ReparseStatement(t.statement), 0);
    EXPECT_TRUE(Commit());
    // After the re-parse the parentheses are gone and the plus node has two arguments.
    EXPECT_EQ(std::u16string(t.statement->GetStatementLineText().GetText()), u"数目 = 5 - 4 + 2");
    EXPECT_EQ(t.statement->GetChildGroup(0)->GetElementAt(1)->GetArgumentCount(), 2);
    EXPECT_NE(doc().ReparseStatement(nullptr), 1);
}

TEST_F(NEUndoTest, ResetContentLeavesNothingToUndo) {
    Type(t.statement, u"x", false);
    ASSERT_TRUE(doc().GetUndoLog().CanUndo());
    doc().ResetContent();
    EXPECT_FALSE(doc().GetUndoLog().CanUndo());
    // ResetContent empties the root group and clears the undo log.
    EXPECT_EQ(doc().GetRootGroup().GetCount(), 0);
    // One format registration for every document of the process.
    CNEPrgDocData* second = new CNEPrgDocData(nullptr, nullptr, 0);
    // The clip-format registration count stays 1 when a second document is created.
    EXPECT_EQ(gGetNEClipFormatRegistrations(), 1);
    second->Release();
}

}  // namespace
