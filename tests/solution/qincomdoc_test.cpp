// Opened plug-in documents: choosing the manager, reloading, identity and
// the purge.
#include <gtest/gtest.h>

#include <filesystem>

#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qsolution.h"
#include "solutiontest.h"

using namespace solution_test;

namespace {

// A document that counts its loads through its manager's counter and fixes its validity when it is
// created.
class CFakeDocument : public CComQDocument {
public:
    explicit CFakeDocument(const char16_t* tag, int* loads, bool valid) : tag(tag), loads(loads), valid(valid) {}
    // Answers with itself when valid and null otherwise; the table refuses a document with null
    // data, which gives the bad.qpg message.
    CComObject* GetDocData(const char16_t*) override { return valid ? this : nullptr; }
    bool HasViewer() override { return true; }
    bool LoadDocument(const char16_t* path) override {
        ++*loads;
        // A missing file never reaches this call, because the table reports it as not found first
        // (absent.qpg).
        return std::filesystem::file_size(N(path)) != 0;  // an empty file reads as damaged
    }
    bool SaveDocument(const char16_t*) override { return false; }
    bool IsModified() override { return false; }
    const char16_t* tag;
    int* loads;
    bool valid;
};

// A manager that offers one document type under the given extension and counts the loads of every
// document it made.
class CFakeManager : public IComQDocManager {
public:
    CFakeManager(const char16_t* tag, const char16_t* extension) : tag_(tag) {
        types_[0] = DOC_TYPE{u"test.doc.1", u"1", 1, u"Test", extension, 0, 0, u"Doc", u"", 0};
        types_[1] = DOC_TYPE{};
    }
    CComObject* GetPluginObject() override { return nullptr; }
    const DOC_TYPE* GetDocumentTypes() override { return types_; }
    // Each new document shares the loads counter and takes valid as it is at that moment, so
    // clearing valid affects only documents created afterwards.
    int32_t CreateDocument(const char16_t*, CComObject** document) override {
        *document = new CFakeDocument(tag_, &loads, valid);
        return 0;
    }
    int loads = 0;
    bool valid = true;

private:
    const char16_t* tag_;
    DOC_TYPE types_[2];
};

// Gives the tag of the manager that made the document, or "" when there is no entry or the entry
// holds no document, so that failures compare with u"".
const char16_t* TagOf(CQinComDoc* doc) {
    return doc && doc->GetDocument() ? static_cast<CFakeDocument*>(doc->GetDocument())->tag : u"";
}

struct DocWorld {
    DocWorld() {
        // png is listed before 9.PNG, yet button.9.png goes to nine_png, and Main.QPG matches qpg.
        // The choice is by the longer matching extension and ignores case, not by list order.
        managers = {&png, &nine_png, &qpg};
        table.SetDocManagers(&managers);
        // The clock reads now through this, so a test moves the purge clock forward just by
        // changing w.now.
        table.SetTickSource([this] { return now; });
    }
    CTempDir dir;
    CFakeManager png{u"png", u"png"};
    CFakeManager nine_png{u"9png", u"9.PNG"};
    CFakeManager qpg{u"qpg", u"qpg"};
    std::vector<IComQDocManager*> managers;
    CQinComDocTable table;
    int64_t now = 1000;
};

}  // namespace

TEST(OpenDocuments, ManagerIsChosenByExtension) {
    DocWorld w;
    const struct {
        const char* file;
        const char16_t* tag;
        const char* error;
    } cases[] = {
        {"icon.png", u"png", ""},
        {"button.9.png", u"9png", ""},
        {"Main.QPG", u"qpg", ""},
        {"notes.txt", u"", "未找到能够打开\"txt\"文档文件的管理器插件"},
        {"README", u"", "未找到能够打开\"\"文档文件的管理器插件"},
        {"absent.qpg", u"", "所指定文件\"%s\"未找到"},
        {"empty.qpg", u"", "从文件\"%s\"载入文档数据失败"},
    };
    for (const auto& c : cases) {
        std::string path = w.dir.Path(c.file);
        // Every file except absent.qpg is created; empty.qpg has zero bytes so that its load
        // fails, and the others hold "data".
        if (std::string(c.file) != "absent.qpg") Touch(path, std::string(c.file) == "empty.qpg" ? "" : "data");
        CMemBuffer error;
        CQinComDoc* doc = w.table.FindOrOpen(U(path).c_str(), error);
        std::string expected = c.error;
        if (size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
        EXPECT_EQ(N(error.GetText()), expected) << c.file;
        EXPECT_EQ(std::u16string(TagOf(doc)), c.tag) << c.file;
        // Releasing each entry leaves the table's own reference as the only one.
        if (doc) doc->Release();
    }
    w.qpg.valid = false;
    Touch(w.dir.Path("bad.qpg"));
    CMemBuffer error;
    EXPECT_EQ(w.table.FindOrOpen(w.dir.UPath("bad.qpg").c_str(), error), nullptr);
    EXPECT_EQ(N(error.GetText()), "所建立的指定后缀类型\"qpg\"文档对象无效");
}

TEST(OpenDocuments, OneObjectPerExactPath) {
    DocWorld w;
    Touch(w.dir.Path("a.qpg"));
    Touch(w.dir.Path("A.qpg"));
    CMemBuffer error;
    CQinComDoc* first = w.table.FindOrOpen(w.dir.UPath("a.qpg").c_str(), error);
    // The path is normalized before lookup, even though sub does not exist, so the same entry
    // comes back.
    CQinComDoc* again = w.table.FindOrOpen(w.dir.UPath("sub/../a.qpg").c_str(), error);
    CQinComDoc* other_case = w.table.FindOrOpen(w.dir.UPath("A.qpg").c_str(), error);
    ASSERT_TRUE(first && again && other_case);
    EXPECT_EQ(first, again);
    // The case of a name matters: the two lookups give two entries and two loads.
    EXPECT_NE(first, other_case);  // a.qpg and A.qpg are two files here
    EXPECT_EQ(w.table.GetCount(), 2);
    EXPECT_EQ(w.qpg.loads, 2);
    EXPECT_EQ(w.table.GetOpenDocumentPath(first->GetDocument()), first->GetPath().c_str());
    // A pointer that is no open document gives null.
    EXPECT_EQ(w.table.GetOpenDocumentPath(&w), nullptr);
    first->Release();
    again->Release();
    other_case->Release();
}

TEST(OpenDocuments, ChangedFilesReloadUnlessShown) {
    DocWorld w;
    std::string path = w.dir.Path("a.qpg");
    Touch(path, "one");
    CMemBuffer error;
    CQinComDoc* doc = w.table.FindOrOpen(U(path).c_str(), error);
    ASSERT_NE(doc, nullptr);
    // An unchanged file keeps its document, with no second load.
    EXPECT_TRUE(doc->Refresh(w.managers, error));
    EXPECT_EQ(w.qpg.loads, 1);  // unchanged: not loaded again

    doc->AddView();
    Touch(path, "changed");
    EXPECT_TRUE(doc->Refresh(w.managers, error));
    EXPECT_EQ(w.qpg.loads, 1);  // shown in a view: never reloaded here

    doc->RemoveView();
    // With the view gone, the change made earlier is picked up and the file is loaded a second
    // time.
    EXPECT_TRUE(doc->Refresh(w.managers, error));
    EXPECT_EQ(w.qpg.loads, 2);

    std::filesystem::remove(path);
    // With the file removed, Refresh fails and drops the document; the entry stays alive until it
    // is released.
    EXPECT_FALSE(doc->Refresh(w.managers, error));
    EXPECT_EQ(doc->GetDocument(), nullptr);
    doc->Release();
}

TEST(OpenDocuments, PurgeDropsWhatOnlyTheTableHolds) {
    DocWorld w;
    Touch(w.dir.Path("held.qpg"));
    Touch(w.dir.Path("dropped.qpg"));
    CMemBuffer error;
    CQinComDoc* held = w.table.FindOrOpen(w.dir.UPath("held.qpg").c_str(), error);
    CQinComDoc* dropped = w.table.FindOrOpen(w.dir.UPath("dropped.qpg").c_str(), error);
    dropped->Release();
    // dropped is held only by the table, so it goes; held has a reference outside the table and
    // stays.
    w.table.Purge();  // the first purge is due at once
    EXPECT_EQ(w.table.GetCount(), 1);
    EXPECT_EQ(w.table.GetAt(0), held);

    held->Release();
    // The interval counts from the previous purge at now = 1000, so 1 ms short is not yet due.
    w.now += CQinComDocTable::kPurgeIntervalMs - 1;
    w.table.Purge();
    EXPECT_EQ(w.table.GetCount(), 1);  // not due yet
    w.now += 1;
    w.table.Purge();
    EXPECT_EQ(w.table.GetCount(), 0);
}

TEST(OpenDocuments, DocumentFilesHoldTheirProjectTypesDocuments) {
    DocWorld w;
    CFakeSolutionHost host(w.dir.UPath("program/"));
    // The host hands the solution the table, so adding a file of the project type's extension
    // opens its document there.
    host.table = &w.table;
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.CreateNew(u"S", w.dir.UPath("S.qsln"), error));
    CQProject* p = solution.GetRoot().CreateProject(&solution, FakeProjectType(), u"P", w.dir.UPath("P.qprj"), error);
    ASSERT_NE(p, nullptr);
    Touch(w.dir.Path("a.qpg"));
    Touch(w.dir.Path("b.png"));
    CQDocFile* program = p->AddDocFileByName(w.dir.UPath("a.qpg"), error);
    CQDocFile* picture = p->AddDocFileByName(w.dir.UPath("b.png"), error);
    ASSERT_TRUE(program && picture);
    ASSERT_NE(program->GetOpenDocument(), nullptr);  // the project type's extension
    EXPECT_EQ(picture->GetOpenDocument(), nullptr);
    EXPECT_EQ(program->GetOpenDocument()->RefCount(), 2);  // the table and the entry

    // Clear gives up the entries' references, leaving the table as the only holder, so the purge
    // empties it.
    solution.Clear();
    w.table.Purge();
    EXPECT_EQ(w.table.GetCount(), 0);
}

// Files that another program renamed (here two names swapped): the entry a
// window shows takes its file's new name with its document and its stamp;
// the entry that stood there, shown nowhere, leaves the table. A move onto
// the name of an entry that a window shows and that stays is not made.
TEST(OpenDocuments, RenamedFilesAreFollowedByTheEntriesShown) {
    DocWorld w;
    Touch(w.dir.Path("a.qpg"), "one");
    Touch(w.dir.Path("b.qpg"), "two two");
    CMemBuffer error;
    CQinComDoc* shown = w.table.FindOrOpen(w.dir.UPath("a.qpg").c_str(), error);
    CQinComDoc* other = w.table.FindOrOpen(w.dir.UPath("b.qpg").c_str(), error);
    ASSERT_TRUE(shown && other);
    shown->AddView();
    CComQDocument* document = shown->GetDocument();
    // Three renames through t.qpg swap the two names, so each entry's file now carries the other
    // entry's name.
    std::filesystem::rename(w.dir.Path("a.qpg"), w.dir.Path("t.qpg"));
    std::filesystem::rename(w.dir.Path("b.qpg"), w.dir.Path("a.qpg"));
    std::filesystem::rename(w.dir.Path("t.qpg"), w.dir.Path("b.qpg"));
    // FileReadIsAt follows the file that shown read, not its name: that file is now at b.qpg.
    EXPECT_TRUE(shown->FileReadIsAt(w.dir.UPath("b.qpg")));
    EXPECT_FALSE(shown->FileReadIsAt(w.dir.UPath("a.qpg")));

    // shown moves to b.qpg with its document and its stamp. other, which stood at b.qpg and is
    // shown in no view, leaves the table while its object lives on until the Release below.
    w.table.FollowRenamedFiles({{shown, w.dir.UPath("b.qpg")}});
    EXPECT_EQ(shown->GetPath(), w.dir.UPath("b.qpg"));
    EXPECT_EQ(shown->GetDocument(), document);
    // The stamp moved with the entry, so the file counts as unchanged and is not loaded again.
    EXPECT_EQ(shown->StateSinceRead(), CQinComDoc::PathState::kAsRead);
    EXPECT_EQ(w.table.Find(w.dir.UPath("b.qpg")), shown);
    EXPECT_EQ(w.table.Find(w.dir.UPath("a.qpg")), nullptr);
    EXPECT_EQ(w.table.GetCount(), 1);

    // A window's entry at the name stays, and so does the one that was to
    // go there.
    Touch(w.dir.Path("c.qpg"), "three");
    CQinComDoc* third = w.table.FindOrOpen(w.dir.UPath("c.qpg").c_str(), error);
    ASSERT_NE(third, nullptr);
    third->AddView();
    // b.qpg belongs to shown, which a view shows and which stays, so the move is not made and
    // third keeps c.qpg.
    w.table.FollowRenamedFiles({{third, w.dir.UPath("b.qpg")}});
    EXPECT_EQ(third->GetPath(), w.dir.UPath("c.qpg"));
    EXPECT_EQ(w.table.Find(w.dir.UPath("b.qpg")), shown);
    for (CQinComDoc* doc : {shown, other, third}) {
        doc->RemoveView();
        doc->Release();
    }
}
