// The project instance information that plug-ins read: a project's program
// documents to compile, whether a view shows them or not, and the single
// document of a file outside any project.
#include <gtest/gtest.h>

#include "ide/core/projectinstanceinfo.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qsolution.h"
#include "solutiontest.h"

using namespace solution_test;

CComObject* gNewProgramDocData();  // projectinfo_doc_test.cpp

namespace {

constexpr const char16_t* PRG_DOC_DATA_ID = u"zerin.prg_doc_data.mem.1";

// A program document: its data is a real program document model.
class CProgramDocument : public CComQDocument {
public:
    CProgramDocument() { data_ = gNewProgramDocData(); }
    ~CProgramDocument() override { data_->Release(); }
    CComObject* GetDocData(const char16_t* id) override {
        if (!id || gTextCmp(id, PRG_DOC_DATA_ID) == 0) return data_;
        return this;  // a document that answers foreign ids with itself
    }
    bool HasViewer() override { return true; }
    bool LoadDocument(const char16_t*) override { return true; }
    bool SaveDocument(const char16_t*) override { return false; }
    bool IsModified() override { return false; }
    CComObject* data_;
};

class CProgramManager : public IComQDocManager {
public:
    CProgramManager() {
        types_[0] = DOC_TYPE{u"test.prg.1", u"1", 1, u"Test", u"qpg", 0, 0, u"Prg", u"", 0};
        types_[1] = DOC_TYPE{};
    }
    CComObject* GetPluginObject() override { return nullptr; }
    const DOC_TYPE* GetDocumentTypes() override { return types_; }
    int32_t CreateDocument(const char16_t*, CComObject** document) override {
        ++created;
        *document = new CProgramDocument;
        return 0;
    }
    int created = 0;

private:
    DOC_TYPE types_[2];
};

struct ProjectWorld {
    ProjectWorld() : host(dir.UPath("program/")), solution(&host) {
        managers = {&manager};
        table.SetDocManagers(&managers);
    }
    ~ProjectWorld() {
        solution.Clear();
        table.ReleaseAll();
    }
    CTempDir dir;
    CProgramManager manager;
    std::vector<IComQDocManager*> managers;
    CQinComDocTable table;
    CFakeSolutionHost host;
    CQSolution solution;
};

}  // namespace

TEST(ProjectInstanceInfo, ListsEveryDocumentToCompileOpenOrNot) {
    ProjectWorld w;
    CMemBuffer error;
    ASSERT_TRUE(w.solution.CreateNew(u"S", w.dir.UPath("S.qsln"), error));
    for (const char* name : {"App/a.qpg", "App/b.qpg", "App/skip.qpg", "App/notes.txt"}) Touch(w.dir.Path(name));
    CQProject* app =
        w.solution.GetRoot().CreateProject(&w.solution, FakeProjectType(), u"App", w.dir.UPath("App/App.qprj"), error);
    ASSERT_NE(app, nullptr) << N(error.GetText());
    // a.qpg joins while no document table is known: the project holds no
    // opened document for it, so the information opens it.
    ASSERT_NE(app->AddDocFileByName(w.dir.UPath("App/a.qpg"), error), nullptr);
    w.host.table = &w.table;
    ASSERT_NE(app->AddDocFileByName(w.dir.UPath("App/b.qpg"), error), nullptr);
    CQDocFile* skip = app->AddDocFileByName(w.dir.UPath("App/skip.qpg"), error);
    ASSERT_NE(skip, nullptr);
    skip->GetSettings().SetNeedCompile(false);
    ASSERT_NE(app->AddDocFileByName(w.dir.UPath("App/notes.txt"), error), nullptr);
    EXPECT_EQ(app->FindDocFileByPath(w.dir.UPath("App/a.qpg"))->GetOpenDocument(), nullptr);

    CProjectInstanceInfo* info = CProjectInstanceInfo::Create(app, &w.table, nullptr);
    IComProjectInstanceInfo* project = gQueryInterface<IComProjectInstanceInfo>(info);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(std::u16string(project->GetProjectName()), u"App");
    EXPECT_EQ(project->GetProjectType(), FakeProjectType());
    IPrgDocumentSource* source = project->GetDocumentSource();
    ASSERT_EQ(source->GetDocumentCount(), 2);
    EXPECT_EQ(std::u16string(source->GetDocumentPath(0)), w.dir.UPath("App/a.qpg"));
    EXPECT_EQ(std::u16string(source->GetDocumentPath(1)), w.dir.UPath("App/b.qpg"));
    EXPECT_EQ(std::u16string(source->GetDocumentPath(2)), u"");
    // Each listed document is the table's shared one.
    EXPECT_EQ(info->GetOpenedDocument(1), app->FindDocFileByPath(w.dir.UPath("App/b.qpg"))->GetOpenDocument());
    EXPECT_EQ(info->GetOpenedDocument(0), w.table.Find(w.dir.UPath("App/a.qpg")));
    // Only program document data is handed out, and only under its id.
    EXPECT_NE(source->GetDocData(0, PRG_DOC_DATA_ID), nullptr);
    EXPECT_EQ(source->GetDocData(0, u"other.data.1"), nullptr);
    EXPECT_EQ(source->GetDocData(5, PRG_DOC_DATA_ID), nullptr);
    CPrgDocList list;
    gCollectOpenProgramDocuments(*source, list);
    EXPECT_EQ(list.GetCount(), 2);
    list.ReleaseAll();
    info->Release();

    // The project's own object follows the project as it is now.
    CProjectInstanceInfo* own = app->GetInstanceInfo();
    EXPECT_EQ(own->GetDocumentCount(), 2);
    skip->GetSettings().SetNeedCompile(true);
    EXPECT_EQ(app->GetInstanceInfo(), own);
    EXPECT_EQ(own->GetDocumentCount(), 3);
    EXPECT_EQ(w.manager.created, 3);
}

TEST(ProjectInstanceInfo, OutsideAProjectOnlyTheDocument) {
    ProjectWorld w;
    Touch(w.dir.Path("lone.qpg"));
    CMemBuffer error;
    CQinComDoc* doc = w.table.FindOrOpen(w.dir.UPath("lone.qpg").c_str(), error);
    ASSERT_NE(doc, nullptr);
    CProjectInstanceInfo* info = CProjectInstanceInfo::Create(nullptr, &w.table, doc);
    EXPECT_EQ(std::u16string(info->GetProjectName()), u"");
    EXPECT_EQ(info->GetProjectType(), nullptr);
    ASSERT_EQ(info->GetDocumentCount(), 1);
    EXPECT_EQ(std::u16string(info->GetDocumentPath(0)), w.dir.UPath("lone.qpg"));
    EXPECT_NE(info->GetDocData(0, PRG_DOC_DATA_ID), nullptr);
    // The information keeps the document alive after its last user let go.
    doc->Release();
    w.table.ReleaseAll();
    EXPECT_NE(info->GetDocData(0, PRG_DOC_DATA_ID), nullptr);
    info->Release();

    CProjectInstanceInfo* none = CProjectInstanceInfo::Create(nullptr, &w.table, nullptr);
    EXPECT_EQ(none->GetDocumentCount(), 0);
    none->Release();
}
