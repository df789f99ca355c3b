/*
 * Tests for the program document model, its element walk and its document lists. A fresh
 * CPrgDocData holds a package element and a class in its root group, and takes element ids from a
 * counter it keeps and maps in an id map. NumberRows gives each visible element a serial number
 * and a first row. SwapContent and MoveElements carry elements and their ids between documents.
 * gWalkGroupElements visits a tree in document order under stop, skip and removal answers from a
 * callback. A CPrgDocList gathers open documents from a source and looks up packages and classes,
 * with or without a class index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "progdoc/elementwalk.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"

namespace {

// Index -1 appends, so on a new document the class lands at index 2, after the package and the
// built-in class; a false flag stores declaration flags 0.
CPrgElement* AddClass(CPrgDocData* doc, const char16_t* name, bool is_public) {
    CPrgElement* cls = doc->GetRootGroup().InsertNewElement(PRG_CLASS, -1);
    cls->SetText(name);
    cls->SetDeclFlags(is_public ? PRG_DECL_PUBLIC : 0);
    return cls;
}

// The caller holds the one reference and must end with Release.
CPrgDocData* NewDoc(const char16_t* package) {
    auto* doc = new CPrgDocData;
    doc->GetPackageElement()->SetText(package);
    return doc;
}

// Counts FilterFlags calls and passes the requested flags through unchanged, so a test can see
// when SetReadOnly consults it.
class CountingDoc : public CPrgDocData {
public:
    uint32_t FilterFlags(uint32_t requested) override {
        ++calls;
        return requested;
    }
    int calls = 0;
};

}  // namespace

// A new document's package takes id 1 and rows 0-1, and its class takes id 2 and rows 2-3, which
// gives a row count of 4. ResetContent empties the root, clears the id map and the read-only flag,
// and restarts the counter, so the next element again gets id 1.
TEST(PrgDocDataTest, NewDocumentAndReset) {
    CPrgDocData* doc = new CPrgDocData;
    CPrgElementGroup& root = doc->GetRootGroup();
    ASSERT_EQ(root.GetCount(), 2);
    CPrgElement* package = root.GetElementAt(0);
    CPrgElement* cls = root.GetElementAt(1);
    EXPECT_EQ(package->GetType(), PRG_PACKAGE);
    EXPECT_EQ(cls->GetType(), PRG_CLASS);
    EXPECT_EQ(package->GetId(), 1u);
    EXPECT_EQ(cls->GetId(), 2u);
    EXPECT_EQ(package->GetSerialNumber(), 1);
    EXPECT_EQ(package->GetFirstRow(), 0);
    EXPECT_EQ(cls->GetSerialNumber(), 2);
    EXPECT_EQ(cls->GetFirstRow(), 2);
    EXPECT_EQ(doc->GetRowCount(), 4);
    EXPECT_EQ(doc->GetPackageElement(), package);
    EXPECT_EQ(doc->FindElementById(2), cls);
    EXPECT_EQ(doc->FindElementById(3), nullptr);
    // IsKindOf is asked with hashed base-class names, for the document and for its root group.
    EXPECT_TRUE(doc->IsKindOf(gMakeHashedName("CComObjectFS")));
    EXPECT_TRUE(doc->IsKindOf(gMakeHashedName("CComDocData")));
    EXPECT_TRUE(root.IsKindOf(gMakeHashedName("CComObjectS")));
    EXPECT_EQ(std::u16string(doc->GetDataId()), u"zerin.prg_doc_data.mem.1");

    doc->SetReadOnly(true);
    doc->ResetContent();
    EXPECT_TRUE(root.IsEmpty());
    EXPECT_EQ(doc->GetIdMapCount(), 0);
    EXPECT_FALSE(doc->IsReadOnly());
    EXPECT_EQ(root.InsertNewElement(PRG_PACKAGE, 0)->GetId(), 1u);
    doc->Release();
}

// A counter set to -1 wraps past zero, so the first id handed out is 1 and the next insert takes
// 2.
TEST(PrgDocDataTest, IdCounterWrapsPastZero) {
    CPrgDocData* doc = new CPrgDocData;
    doc->SetNextId(-1);
    EXPECT_EQ(doc->TakeNextId(), 1u);
    EXPECT_EQ(doc->GetRootGroup().InsertNewElement(PRG_CLASS, -1)->GetId(), 2u);
    doc->Release();
}

// Setting the same read-only state twice consults FilterFlags only once; only a change of state
// reaches it.
TEST(PrgDocDataTest, ReadOnlyFiltersOnlyChanges) {
    CountingDoc* doc = new CountingDoc;
    doc->SetReadOnly(true);
    doc->SetReadOnly(true);
    EXPECT_EQ(doc->calls, 1);
    EXPECT_TRUE(doc->IsReadOnly());
    doc->SetReadOnly(false);
    EXPECT_EQ(doc->calls, 2);
    doc->Release();
}

TEST(PrgDocDataTest, Renumbering) {
    CPrgDocData* doc = new CPrgDocData;
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
    CPrgElement* v1 = members->InsertNewElement(PRG_VARIABLE, -1);
    CPrgElement* v2 = members->InsertNewElement(PRG_VARIABLE, -1);
    CPrgElement* c1 = members->InsertNewElement(PRG_CONSTANT, -1);
    CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
    CPrgElement* statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    CPrgElement* leaf = statement->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    // Serial numbers count visible elements in order: package 1, class 2, v1 3, v2 4, c1 5, method
    // 6, statement 7.
    doc->NumberRows();
    // package 0-1, class 2-3, two variables 2 + 1 rows, a constant opens a new run.
    EXPECT_EQ(v1->GetFirstRow(), 4);
    EXPECT_EQ(v2->GetFirstRow(), 6);
    EXPECT_EQ(c1->GetFirstRow(), 7);
    // The constant at row 7 takes two rows, so the method starts at 9.
    EXPECT_EQ(method->GetFirstRow(), 9);
    EXPECT_EQ(statement->GetFirstRow(), 12);
    EXPECT_EQ(statement->GetSerialNumber(), 7);
    // A statement starts folded: its parse tree is hidden and has no serial.
    EXPECT_EQ(leaf->GetSerialNumber(), 0);
    EXPECT_EQ(leaf->GetFirstRow(), -1);
    // The statement at row 12 takes one row, so the rows end at 13.
    EXPECT_EQ(doc->GetRowCount(), 13);

    // Unfolding the statement lets its parse tree leaf take a row and a serial at the next
    // numbering.
    statement->SetViewFlags(0);
    // Three comment lines on a method, two attributes on a variable, a remark of two lines.
    method->SetCommentText(u"a\nb\nc");
    v1->AppendAttributes(2);
    method->SetRemarkText(u"x\ny");
    doc->NumberRows();
    // v1's two attributes move v2 down one row, from 6 to 7.
    EXPECT_EQ(v2->GetFirstRow(), 7);
    EXPECT_EQ(statement->GetFirstRow(), 10 + 3 + 2 + 1);
    // The leaf follows directly after the statement's row 16.
    EXPECT_EQ(leaf->GetFirstRow(), 17);
    // Folding the method hides its body: the statement loses its first row (-1) but keeps serial
    // 7.
    method->SetViewFlags(PRG_VIEW_FOLDED);
    doc->NumberRows();
    EXPECT_EQ(statement->GetFirstRow(), -1);
    EXPECT_EQ(statement->GetSerialNumber(), 7);
    doc->Release();
}

// b's extra class takes id 3, so b's counter stands at 3 before the swap. SwapContent exchanges
// the elements, id maps, counters and read-only flags, and re-parents the moved elements into a's
// root group.
TEST(PrgDocDataTest, SwapContent) {
    CPrgDocData* a = NewDoc(u"pa");
    CPrgDocData* b = NewDoc(u"pb");
    AddClass(b, u"乙", true);
    a->SetReadOnly(true);
    CPrgElement* b_class = b->GetRootGroup().GetElementAt(2);
    a->SwapContent(*b);
    EXPECT_EQ(std::u16string(a->GetPackageElement()->GetText()), u"pb");
    EXPECT_EQ(a->GetRootGroup().GetCount(), 3);
    EXPECT_EQ(b_class->GetDocument(), a);
    EXPECT_EQ(b_class->GetParentGroup(), &a->GetRootGroup());
    EXPECT_EQ(a->FindElementById(b_class->GetId()), b_class);
    EXPECT_TRUE(b->IsReadOnly());
    EXPECT_FALSE(a->IsReadOnly());
    EXPECT_EQ(b->GetNextId(), 2);
    EXPECT_EQ(a->GetNextId(), 3);
    // Ids now come from a's counter (3), so the new method gets 4 and lands in a's map.
    CPrgElement* m = b_class->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    EXPECT_EQ(m->GetId(), 4u);
    EXPECT_EQ(a->FindElementById(4), m);
    a->Release();
    b->Release();
}

TEST(PrgDocDataTest, MovingElementsBetweenDocumentsMovesTheirIds) {
    CPrgDocData* a = NewDoc(u"pa");
    CPrgDocData* b = NewDoc(u"pb");
    CPrgElement* cls = AddClass(a, u"甲", false);
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    uint64_t method_id = method->GetId();
    // Index 2 is the class AddClass appended; its whole subtree moves, so the method's id leaves
    // a's map and enters b's.
    a->GetRootGroup().MoveElements(2, 1, &b->GetRootGroup(), -1);
    EXPECT_EQ(a->FindElementById(method_id), nullptr);
    EXPECT_EQ(b->FindElementById(method_id), method);
    EXPECT_EQ(method->GetDocument(), b);
    a->Release();
    b->Release();
}

// --- the element walk ---

namespace {

// The callback's log: every element reached, plus at most one element to stop at and one to skip.
struct WalkLog {
    std::vector<CPrgElement*> seen;
    CPrgElement* stop_at = nullptr;
    CPrgElement* skip = nullptr;
};

// Stop wins over skip when both name the same element. Any other element gets back the walker's
// fourth argument.
int LogCallback(void* context, CPrgElement* element, CPrgElementCompilingData*, intptr_t arg1, intptr_t) {
    auto* log = static_cast<WalkLog*>(context);
    log->seen.push_back(element);
    if (element == log->stop_at) return PRG_WALK_STOP;
    if (element == log->skip) return PRG_WALK_SKIP;
    return int(arg1);
}

// Members initialize in declaration order: m1's line creates the class's member group, which m2
// then reads with GetChildGroup. The tree is package, then class, with m1 (param in group 0, s1 in
// group 1, leaf in s1's parse-tree group 0) and m2.
struct WalkFixture : ::testing::Test {
    CPrgDocData* doc = NewDoc(u"p");
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* m1 = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    CPrgElement* param = m1->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
    CPrgElement* s1 = m1->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    CPrgElement* leaf = s1->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    CPrgElement* m2 = cls->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    WalkLog log;
    PRG_ELEMENT_WALKER walker;
    WalkFixture() {
        walker.callback = LogCallback;
        walker.context = &log;
    }
    ~WalkFixture() override { doc->Release(); }
};

// Without flags the walk skips parse trees, so the leaf is missing. PRG_WALK_PARSE_TREES adds it,
// and PRG_WALK_DECLARATIONS_ONLY drops every statement. A type filter reports only matching
// elements but still descends through the others, and false means the walk ran to its end.
TEST_F(WalkFixture, VisitsInDocumentOrder) {
    EXPECT_FALSE(gWalkGroupElements(walker, &doc->GetRootGroup()));
    std::vector<CPrgElement*> expected = {doc->GetPackageElement(), cls, m1, param, s1, m2};
    EXPECT_EQ(log.seen, expected);
    log.seen.clear();
    walker.flags = PRG_WALK_PARSE_TREES;
    gWalkGroupElements(walker, &doc->GetRootGroup());
    expected = {doc->GetPackageElement(), cls, m1, param, s1, leaf, m2};
    EXPECT_EQ(log.seen, expected);
    log.seen.clear();
    walker.flags = PRG_WALK_DECLARATIONS_ONLY | PRG_WALK_PARSE_TREES;
    gWalkGroupElements(walker, &doc->GetRootGroup());
    expected = {doc->GetPackageElement(), cls, m1, param, m2};
    EXPECT_EQ(log.seen, expected);
    log.seen.clear();
    walker.flags = 0;
    walker.type_filter = PRG_CLASS;  // root level only
    gWalkGroupElements(walker, &doc->GetRootGroup());
    expected = {cls};
    EXPECT_EQ(log.seen, expected);
    log.seen.clear();
    walker.type_filter = PRG_METHOD;  // the classes' children
    walker.flags = PRG_WALK_PARSE_TREES;
    gWalkGroupElements(walker, &doc->GetRootGroup());
    expected = {m1, m2};
    EXPECT_EQ(log.seen, expected);
}

// A stop answer makes the walk return true at once; s1 and m2 are never reached.
TEST_F(WalkFixture, StopEndsTheWholeWalk) {
    log.stop_at = param;
    EXPECT_TRUE(gWalkGroupElements(walker, &doc->GetRootGroup()));
    std::vector<CPrgElement*> expected = {doc->GetPackageElement(), cls, m1, param};
    EXPECT_EQ(log.seen, expected);
}

// Without PRG_WALK_ALLOW_REMOVE, a skip only passes over m1's children; m1 itself stays in the
// class.
TEST_F(WalkFixture, SkipSkipsChildrenAndKeepsTheElementWithoutRemoval) {
    log.skip = m1;
    EXPECT_FALSE(gWalkGroupElements(walker, &doc->GetRootGroup()));
    std::vector<CPrgElement*> expected = {doc->GetPackageElement(), cls, m1, m2};
    EXPECT_EQ(log.seen, expected);
    EXPECT_EQ(cls->GetChildCount(1), 2);
}

// With removal allowed, a skipped element is deleted with its subtree and the walk goes on at the
// same index. Removing s1 empties m1's body, which is then released; removing m1 still reaches m2.
TEST_F(WalkFixture, SkipWithRemovalDeletesAndGoesOnAtTheSamePosition) {
    uint64_t s1_id = s1->GetId(), leaf_id = leaf->GetId(), m1_id = m1->GetId();
    walker.flags = PRG_WALK_ALLOW_REMOVE;
    log.skip = s1;
    EXPECT_FALSE(gWalkGroupElements(walker, &doc->GetRootGroup()));
    std::vector<CPrgElement*> expected = {doc->GetPackageElement(), cls, m1, param, s1, m2};
    EXPECT_EQ(log.seen, expected);
    // The body the walk left empty is released; the ids are gone with the statement.
    EXPECT_EQ(m1->GetChildGroup(1), nullptr);
    EXPECT_EQ(doc->FindElementById(s1_id), nullptr);
    EXPECT_EQ(doc->FindElementById(leaf_id), nullptr);
    // Removing a method goes on with the next one.
    log.seen.clear();
    log.skip = m1;
    gWalkGroupElements(walker, &doc->GetRootGroup());
    expected = {doc->GetPackageElement(), cls, m1, m2};
    EXPECT_EQ(log.seen, expected);
    EXPECT_EQ(doc->FindElementById(m1_id), nullptr);
    EXPECT_EQ(cls->GetChildCount(1), 1);
}

// --- program-document lists ---

class FakeSource : public IPrgDocumentSource {
public:
    // Documents and paths are parallel vectors indexed by the source's document index; a null slot
    // stands for an index with no document.
    std::vector<CComDocData*> docs;
    std::vector<std::u16string> paths;
    int64_t GetDocumentCount() override { return int64_t(docs.size()); }
    // The document is answered only when its data id equals the requested id, so documents of
    // another kind read as absent.
    CComDocData* GetDocData(int64_t i, const char16_t* id) override {
        return docs[i] && std::u16string(docs[i]->GetDataId()) == id ? docs[i] : nullptr;
    }
    const char16_t* GetDocumentPath(int64_t i) override { return paths[i].c_str(); }
};

}  // namespace

// Collecting skips null slots and documents whose root is empty after ResetContent. Each entry
// keeps the source index (b is 3), the path and a zero file size, and adds a reference of its own,
// so a's count becomes 2.
TEST(PrgDocListTest, CollectFindAndWalk) {
    CPrgDocData* a = NewDoc(u"com.a");
    CPrgDocData* b = NewDoc(u"com.b");
    CPrgDocData* empty = NewDoc(u"com.c");
    empty->ResetContent();
    CPrgElement* a_class = a->GetRootGroup().GetElementAt(1);
    a_class->SetText(u"窗口");
    CPrgElement* b_private = AddClass(b, u"窗口", false);
    CPrgElement* b_public = AddClass(b, u"按钮", true);
    CPrgElement* b_hidden = AddClass(b, u"标签", false);

    FakeSource source;
    source.docs = {a, nullptr, empty, b};
    source.paths = {u"/p/a.q", u"", u"/p/c.q", u"/p/b.q"};
    CPrgDocList list;
    gCollectOpenProgramDocuments(source, list);
    ASSERT_EQ(list.GetCount(), 2);  // the empty document and the missing one are left out
    EXPECT_EQ(list.GetAt(0)->doc, a);
    EXPECT_EQ(list.GetAt(1)->index, 3);
    EXPECT_EQ(std::u16string(list.GetAt(1)->GetPath()), u"/p/b.q");
    EXPECT_EQ(list.GetAt(1)->file_size, 0u);
    EXPECT_EQ(a->RefCount(), 2);
    EXPECT_EQ(list.IndexOf(b), 1);
    EXPECT_EQ(list.IndexOf(empty), -1);

    EXPECT_EQ(gFindDocumentByPackage(list, u"com.b", gPrgTextHash(u"com.b"))->doc, b);
    EXPECT_EQ(gFindDocumentByPackage(list, u"com.x", gPrgTextHash(u"com.x")), nullptr);

    // Own package first; other packages only for public classes.
    EXPECT_EQ(gFindClassByName(list, a_class, u"窗口", nullptr), a_class);
    // From b's package, b's own private class named 窗口 comes before a's.
    EXPECT_EQ(gFindClassByName(list, b_public, u"窗口", nullptr), b_private);
    EXPECT_EQ(gFindClassByName(list, a_class, u"按钮", nullptr), b_public);
    EXPECT_EQ(gFindClassByName(list, a_class, u"标签", nullptr), nullptr);
    // A package-qualified name reaches a private class in another package; the bare name does not.
    EXPECT_EQ(gFindClassByName(list, a_class, u"com.b.标签", nullptr), b_hidden);
    EXPECT_EQ(gFindClassByName(list, a_class, u"整数", nullptr), nullptr);
    // The buffer gets every match: a's two classes named 窗口. b's private one is left out because
    // it sits in another package.
    CMemBuffer matches;
    AddClass(a, u"窗口", false);
    EXPECT_EQ(gFindClassByName(list, a_class, u"窗口", &matches), a_class);
    EXPECT_EQ(matches.GetItemCount(), 2);

    // A walk over the list, skipping excluded documents when asked.
    WalkLog log;
    PRG_ELEMENT_WALKER walker;
    walker.callback = LogCallback;
    walker.context = &log;
    walker.type_filter = PRG_PACKAGE;
    // Asked to skip excluded documents, the walk sees only a's package; otherwise it sees both.
    b->SetFlagWord(PRG_DOC_EXCLUDED);
    gWalkDocumentElements(list, walker, true);
    EXPECT_EQ(log.seen.size(), 1u);
    log.seen.clear();
    gWalkDocumentElements(list, walker, false);
    EXPECT_EQ(log.seen.size(), 2u);

    // RemoveAt and ReleaseAll drop the list's references and bring the counts back to 1.
    list.RemoveAt(0);
    EXPECT_EQ(a->RefCount(), 1);
    list.ReleaseAll();
    EXPECT_EQ(b->RefCount(), 1);
    a->Release();
    b->Release();
    empty->Release();
}

// With a class index set, every look-up answers what the walk over the
// documents answers (first class and every match, in order), for names in
// the asking element's package, in other packages, qualified, repeated and
// private; a list that has grown since the index was made is walked again.
TEST(PrgDocListTest, TheClassIndexAnswersAsTheWalk) {
    // Append takes its own reference, so each document outlives the Release at the end of its loop
    // turn.
    CPrgDocList list;
    const char16_t* packages[] = {u"com.a", u"com.b", u"com.a", u"com.c", u"com.b"};
    std::vector<CPrgElement*> asking;
    int n = 0;
    for (const char16_t* package : packages) {
        CPrgDocData* doc = NewDoc(package);
        doc->GetRootGroup().GetElementAt(1)->SetText(u"窗口");
        // Visibility varies by index: the first 按钮 is public for even n. The third class is 标签
        // when n%3 is nonzero and public only when n%3 is 1; when n%3 is 0 it is a second, private
        // 按钮.
        AddClass(doc, u"按钮", n % 2 == 0);
        AddClass(doc, n % 3 ? u"标签" : u"按钮", n % 3 == 1);
        asking.push_back(doc->GetRootGroup().GetElementAt(1));
        list.Append(doc, n++, u"");
        doc->Release();
    }
    const char16_t* names[] = {u"窗口", u"按钮", u"标签", u"列表", u"com.a.按钮", u"com.b.标签", u"com.c.窗口",
                               u"com.x.窗口", u"整数"};
    auto look_up_all = [&](std::vector<std::vector<CPrgElement*>>& out) {
        out.clear();
        for (CPrgElement* from : asking) {
            for (const char16_t* name : names) {
                CMemBuffer matches;
                std::vector<CPrgElement*> found{gFindClassByName(list, from, name, nullptr),
                                                gFindClassByName(list, from, name, &matches)};
                for (int64_t i = 0; i < matches.GetItemCount(); ++i)
                    found.push_back(static_cast<CPrgElement*>(matches.GetPointerAt(i)));
                out.push_back(found);
            }
        }
    };
    std::vector<std::vector<CPrgElement*>> walked, indexed;
    look_up_all(walked);
    // The index is built from the list as it stands; every answer, match lists included, must
    // equal the walk's.
    CPrgClassIndex index(list);
    list.SetClassIndex(&index);
    look_up_all(indexed);
    EXPECT_EQ(indexed, walked);

    // A document added after the index was made is found all the same.
    CPrgDocData* late = NewDoc(u"com.d");
    late->GetRootGroup().GetElementAt(1)->SetText(u"列表");
    late->GetRootGroup().GetElementAt(1)->SetDeclFlags(PRG_DECL_PUBLIC);
    list.Append(late, n, u"");
    late->Release();
    // late was released by the test, but the list's reference keeps it alive for this look-up.
    EXPECT_EQ(gFindClassByName(list, asking[0], u"列表", nullptr), late->GetRootGroup().GetElementAt(1));
    // The index is a local destroyed before the list, so the list must stop pointing to it first.
    list.SetClassIndex(nullptr);
}
