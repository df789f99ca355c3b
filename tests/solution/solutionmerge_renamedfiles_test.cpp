// 否 to a project file changed on disk, where the other IDE renamed the file
// of a document that this IDE moved to another project. The merge is the
// disk's version with this IDE's own changes done again on it, each entry
// found by the file it is (else by the name this IDE knew): a document this
// IDE moved into a project is listed under the name its file has now, also
// where the other IDE lists it there already (one entry, in this IDE's
// place). A save that asks no question writes this IDE's version and
// follows no rename of the other IDE's: a listing under a name whose file
// the other IDE renamed stays until a merge of a file that the other IDE
// changed; a rename this IDE made of a document the other IDE took out
// stays listed where this IDE has it. And an active project unavailable
// here is written as its file names it, a dependency on a project of one
// name that the other IDE removed does not pass to its own project of that
// name, and a save takes the other IDE's renames of two projects where one
// took the name the other gave up. A document both IDEs moved out of a
// project into different ones stays listed in both, and the output pane
// says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "foundation/textproptable.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fakeuiservices.h"
#include "solutiontest.h"

using namespace solution_test;

namespace {

// Answers the question about a file changed on disk by the file it names:
// 是 for those in `yes`, else 否; each file asked is kept.
class CAnswerByFile : public CFakeUiServices {
public:
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        const std::u16string text = r.text ? r.text : u"";
        if (r.buttons != MessageBoxButtons::YesNoCancel) return CFakeUiServices::ShowMessageBox(r);
        for (const std::string& name : yes)
            if (text.find(U(name)) != std::u16string::npos) {
                asked += name + " 是;";
                return MESSAGE_BOX_YES;
            }
        asked += N(gFileNameOfPath(text.substr(text.find(u'"') + 1, text.rfind(u'"') - text.find(u'"') - 1))) + " 否;";
        return MESSAGE_BOX_NO;
    }
    std::vector<std::string> yes;
    std::string asked;
};

// Two IDEs on one solution of two projects: 项目一 lists 甲.qpg, 乙.qpg and
// 丙.qpg of its folder, 项目二 nothing. A document is renamed as the
// solution pane renames it: the file first, then the project file at once.
class MovedToAnotherProjectRenamed : public ::testing::Test {
protected:
    void SetUp() override {
        CMemBuffer error;
        CQSolution init(&host);
        std::filesystem::create_directories(dir.Path("sln"));
        ASSERT_TRUE(init.CreateNew(u"解决", dir.UPath("sln/解决.qsln"), error)) << N(error.GetText());
        for (const char* name : {"项目一", "项目二"}) {
            std::filesystem::create_directories(dir.Path("sln/" + std::string(name)));
            CQProject* project = init.GetRoot().CreateProject(
                &init, FakeProjectType(), U(name), dir.UPath("sln/" + std::string(name) + "/" + name + ".qprj"), error);
            ASSERT_NE(project, nullptr) << N(error.GetText());
        }
        for (const char* name : {"甲", "乙", "丙"}) {
            Touch(N(Doc(name)));
            ASSERT_NE(One(init)->AddDocFileByName(Doc(name), error), nullptr) << N(error.GetText());
        }
        ASSERT_TRUE(init.Save(nullptr, error)) << N(error.GetText());
        for (CQSolution* side : {&a, &b})
            ASSERT_TRUE(side->ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
    }
    std::u16string Doc(const std::string& name) const { return dir.UPath("sln/项目一/" + name + ".qpg"); }
    static CQProject* One(CQSolution& side) { return side.FindProjectByName(u"项目一"); }
    static CQProject* Two(CQSolution& side) { return side.FindProjectByName(u"项目二"); }
    void Move(CQSolution& side, const std::string& name, CQFilter& to) const {
        CQDocFile* doc = One(side)->FindDocFileInTree(Doc(name));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(to.AdoptDocFile(doc));
    }
    void Rename(CQSolution& side, const std::string& from, const std::string& to, bool in_two = false) {
        CQProject* project = in_two ? Two(side) : One(side);
        CQDocFile* doc = project->FindDocFileInTree(Doc(from));
        ASSERT_NE(doc, nullptr);
        std::filesystem::rename(N(Doc(from)), N(Doc(to)));
        doc->SetFileName(Doc(to));
        CMemBuffer error;
        ASSERT_TRUE(project->WriteProjectFile(error)) << N(error.GetText());
    }
    // Each side makes a project 新, in a folder of its own (甲新, 乙新).
    void NewOnBothSides() {
        CMemBuffer error;
        for (auto [side, folder] : {std::pair{&a, "甲新"}, std::pair{&b, "乙新"}}) {
            std::filesystem::create_directories(dir.Path("sln/" + std::string(folder)));
            ASSERT_NE(side->GetRoot().CreateProject(side, FakeProjectType(), u"新",
                                                    dir.UPath("sln/" + std::string(folder) + "/新.qprj"), error),
                      nullptr)
                << N(error.GetText());
        }
    }
    // `project` taken out of `side`'s solution, as the solution pane does.
    static void RemoveProject(CQSolution& side, CQProject* project) {
        ASSERT_NE(project, nullptr);
        side.RemoveProject(project);
        ASSERT_TRUE(project->GetParent()->DetachChildFilter(project));
        project->Destroy();
    }
    // The file names each project lists, in `side` and in a model that
    // reads the files again.
    void Expect(CQSolution& side, const std::string& one, const std::string& two) {
        ForSideAndReadAgain(side, [&](CQSolution& model) {
            for (const auto& [project, wanted] : {std::pair{One(model), one}, std::pair{Two(model), two}}) {
                ASSERT_NE(project, nullptr);
                std::vector<CQDocFile*> docs;
                project->CollectDocFiles(docs);
                std::map<std::string, bool> listed;
                for (const CQDocFile* doc : docs)
                    listed[N(gBaseNameOfPath(doc->GetPath()))] = std::filesystem::exists(N(doc->GetPath()));
                std::string found;
                for (const auto& [name, exists] : listed) found += (found.empty() ? "" : " ") + name + (exists ? "" : "(no file)");
                EXPECT_EQ(found, wanted) << N(project->GetName());
            }
        });
    }
    // `check` on `side` and on a model that reads the files again.
    template <class CHECK>
    void ForSideAndReadAgain(CQSolution& side, CHECK&& check) {
        CMemBuffer error;
        CFakeSolutionHost fresh_host(dir.UPath("program/"));
        CQSolution fresh(&fresh_host);
        ASSERT_TRUE(fresh.ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
        for (CQSolution* model : {&side, &fresh}) {
            SCOPED_TRACE(model == &side ? "the IDE that saved last" : "read again");
            check(*model);
        }
    }

    // The filter that lists the document `name` of 项目一 (of 项目二 where
    // `in_two`), in `side` and in a model that reads the files again.
    void ExpectInFilter(CQSolution& side, const std::string& name, const std::string& filter, bool in_two = false) {
        ForSideAndReadAgain(side, [&](CQSolution& model) {
            const CQDocFile* doc = (in_two ? Two(model) : One(model))->FindDocFileInTree(Doc(name));
            ASSERT_NE(doc, nullptr);
            ASSERT_NE(doc->GetParent(), nullptr);
            EXPECT_EQ(N(doc->GetParent()->GetName()), filter);
        });
    }

    CTempDir dir;
    CFakeSolutionHost host{dir.UPath("program/")};
    CQSolution a{&host}, b{&host};
    CAnswerByFile ui;
};

// A moves 乙 into 项目二 and renames 甲 to 甲改, and saves; B moves 甲 into
// 项目二 and saves, writing its 项目一 over A's (是) and answering 否 for
// 项目二. 乙 is the one new document of A's in 甲's folder, but not 甲's
// file: 项目二 lists both, 甲 under its new name.
TEST_F(MovedToAnotherProjectRenamed, NoFindsTheDocumentMovedHereByItsFileNotByAnotherOneOfItsFolder) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(a, "乙", *Two(a)));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
    ui.yes = {"项目一.qprj"};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 是;项目二.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 乙", "乙 甲改"));
}

// A swaps the names of 甲 and 乙 (through a third name), which leaves its
// 项目一 as it was; B, which has not read it again, puts 甲 into a new
// filter 界面 and saves (nothing to ask: the project file is as B last read
// it). A save that asks nothing follows no rename of the other side's: 界面
// lists the name 甲, as B wrote it.
TEST_F(MovedToAnotherProjectRenamed, APlainSaveFollowsNoSwapOfNamesTheOtherSideMade) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "临时"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙", "甲"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "临时", "乙"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQFilter* view = One(b)->AddChildFilter(u"界面");
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *view));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 乙 甲", ""));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(b, "甲", "界面"));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(b, "乙", "项目一"));
}

// B renames 甲 to 甲改. A moves 甲 into 项目二 and saves, writing its 项目一
// over B's (是). B adds 丁 to 项目一 and saves, writing its 项目一 over A's
// (是): it lists 甲改 again. A, which changed nothing since, saves: its
// 项目一 is the one on disk, with 甲改, and 项目二 lists 甲 as A wrote it (no
// question, no rename followed).
TEST_F(MovedToAnotherProjectRenamed, NoTakesTheOtherSidesListingOfADocumentMovedAwayInAnEarlierSave) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(b, "甲", "甲改"));
    ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *Two(a)));
    ui.yes = {"项目一.qprj"};
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    Touch(N(Doc("丁")));
    ASSERT_NE(One(b)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 是;项目一.qprj 是;");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 是;项目一.qprj 是;");
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丁 丙 乙 甲改", "甲(no file)"));
}

// A moves 甲 into 项目二 (into its filter 界面 where `into_filter`) and
// renames it 甲改 there, and saves. B adds 丁 to 项目一 and saves, writing
// its 项目一 (which lists 甲) over A's (是) and taking A's 项目二 (甲改). A
// adds 戊 to 项目二 and saves (项目一 taken as B wrote it). B moves 甲 into
// 项目二 itself and saves (项目一 as it wrote it last, 否 for 项目二): 甲 is
// 甲改, which 项目二 lists already; one entry stays, under the file's name,
// in the place B gave it.
class MovedHereListedUnderItsNewName : public MovedToAnotherProjectRenamed {
protected:
    void Run(bool into_filter) {
        CMemBuffer error;
        CQFilter* place = into_filter ? Two(a)->AddChildFilter(u"界面") : Two(a);
        ASSERT_NE(place, nullptr);
        ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *place));
        ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改", true));
        ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
        Touch(N(Doc("丁")));
        ASSERT_NE(One(b)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
        ui.yes = {"项目一.qprj"};
        ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
        Touch(dir.Path("sln/项目二/戊.qpg"));
        ASSERT_NE(Two(a)->AddDocFileByName(dir.UPath("sln/项目二/戊.qpg"), error), nullptr) << N(error.GetText());
        ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
        EXPECT_EQ(ui.asked, "项目一.qprj 是;") << "A asked";
        ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
        ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
        EXPECT_EQ(ui.asked, "项目一.qprj 是;项目二.qprj 否;");
        ASSERT_NO_FATAL_FAILURE(Expect(b, "丁 丙 乙", "戊 甲改"));
        // (Expect shows each name once: the entries are counted too)
        CFakeSolutionHost fresh_host(dir.UPath("program/"));
        CQSolution fresh(&fresh_host);
        ASSERT_TRUE(fresh.ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
        for (CQSolution* model : {&b, &fresh}) {
            SCOPED_TRACE(model == &b ? "the IDE that saved last" : "read again");
            std::vector<CQDocFile*> docs;
            Two(*model)->CollectDocFiles(docs);
            EXPECT_EQ(docs.size(), 2u);
            EXPECT_NE(Two(*model)->FindDocFileByPath(Doc("甲改")), nullptr);
        }
    }
};

TEST_F(MovedHereListedUnderItsNewName, NoKeepsOneEntryForADocumentMovedHereThatTheProjectListsUnderItsNewName) {
    Run(false);
}

// (the step before the solution write that follows renames must not give
// B's entry the new name too: the project would list the file twice)
TEST_F(MovedHereListedUnderItsNewName, NoKeepsOneEntryForADocumentMovedHereThatAFilterListsUnderItsNewName) {
    Run(true);
}

// B moves 乙 into 项目二 and renames 丙 to 丙乙 (项目一 written at once). A
// renames 乙 to 乙甲, writing its 项目一 over B's (是), and saves. B, which
// changed nothing of 项目一 since, saves: 项目一 is A's, whose 是 wrote over
// B's rename (a change written is not replayed), and 项目二 lists 乙 as B
// moved it.
TEST_F(MovedToAnotherProjectRenamed, ASaveTakesTheOtherSidesYesOverAChangeWrittenBefore) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "丙", "丙乙"));
    ui.yes = {"项目一.qprj"};
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙", "乙甲"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 是;");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙(no file) 乙甲 甲", "乙(no file)"));
}

// A renames 甲 to 甲改, takes it out of 项目一 and adds 丁, and saves. B
// moves 甲 into 项目二 and answers 否 for 项目一: 项目一 lists it no more
// (removed on both sides), and 项目二, written without a question, lists it
// as B knew it.
TEST_F(MovedToAnotherProjectRenamed, NoTakesTheRemovalOfADocumentMovedAwayThatTheOtherSideRenamedAndTookOut) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改"));
    CQDocFile* renamed = One(a)->FindDocFileInTree(Doc("甲改"));
    ASSERT_TRUE(renamed && renamed->GetParent()->DetachDocFile(renamed));
    renamed->Destroy();
    Touch(N(Doc("丁")));
    ASSERT_NE(One(a)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丁 丙 乙", "甲(no file)"));
}

// A renames 甲 to 甲二 and saves. B, which knows 甲 by its old name, puts
// it into a new filter 界面 of 项目一 and saves, writing its 项目一 over A's
// (是): it lists 甲, whose file is 甲二 now, in 界面. A renames 甲二 to 甲三
// and answers 否: B's entry leads to no file and is found by its name only,
// which is not the one A knew; A's renamed document, which B's version
// does not list, stays where A has it (said in the output pane).
TEST_F(MovedToAnotherProjectRenamed, NoKeepsThisSidesRenameOfADocumentTheOtherSideListsUnderAnEarlierName) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲二"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQFilter* ui_filter = One(b)->AddChildFilter(u"界面");
    ASSERT_NE(ui_filter, nullptr);
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *ui_filter));
    ui.yes = {"项目一.qprj"};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ui.yes.clear();
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲二", "甲三"));
    EXPECT_EQ(ui.asked, "项目一.qprj 是;项目一.qprj 否;");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 乙 甲(no file) 甲三", ""));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(a, "甲三", "项目一"));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(a, "甲", "界面"));
}

// B moves 甲 into 项目二 and saves; A takes that. A puts 甲 into a new
// filter 界面 of 项目二 and renames it 甲改 there, adds 丁 to 项目一, and
// saves. B adds 戊 to 项目一 and 己 to 项目二 and saves, 否 for both: the
// merge of 项目一, which listed 甲 before, gives B's entry in 项目二 the new
// name first; the merge of 项目二 then takes it for the document A moved
// and keeps A's move into 界面.
TEST_F(MovedToAnotherProjectRenamed, NoKeepsTheOtherSidesMoveOfADocumentAnotherFilesMergeRenamedHere) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQFilter* ui_filter = Two(a)->AddChildFilter(u"界面");
    ASSERT_NE(ui_filter, nullptr);
    CQDocFile* moved = Two(a)->FindDocFileInTree(Doc("甲"));
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(ui_filter->AdoptDocFile(moved));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改", true));
    for (const char* name : {"丁", "戊"}) Touch(N(Doc(name)));
    Touch(dir.Path("sln/项目二/己.qpg"));
    ASSERT_NE(One(a)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(One(b)->AddDocFileByName(Doc("戊"), error), nullptr) << N(error.GetText());
    ASSERT_NE(Two(b)->AddDocFileByName(dir.UPath("sln/项目二/己.qpg"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;项目二.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丁 丙 乙 戊", "己 甲改"));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(b, "甲改", "界面", true));
}

// A and B each make a project 新; B saves. A saves, 否: B's 新 is
// unavailable here, named after its file; A makes it active and saves. B
// renames its project 乙名 and saves; A adds a filter and saves, 否: the
// solution file names the active project as its file does (乙名), not by
// the name A gave it.
TEST_F(MovedToAnotherProjectRenamed, AnActiveProjectUnavailableHereIsNamedAsItsFileNamesIt) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(NewOnBothSides());
    b.SetActiveProject(b.FindProjectByName(u"新"));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    std::vector<CQProject*> projects;
    a.GetRoot().CollectProjects(projects);
    CQProject* theirs = nullptr;
    for (CQProject* project : projects)
        if (project->IsUnavailable()) theirs = project;
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->GetProjectFile(), dir.UPath("sln/乙新/新.qprj"));
    a.SetActiveProject(theirs);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    b.RenameProject(b.FindProjectByName(u"新"), u"乙名");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CSortedTextPropertyTable written;
    written.LoadFromFile(dir.UPath("sln/解决.qsln").c_str());
    EXPECT_EQ(N(written.GetText(u"property.settings.active_project_name")), "乙名");
    CFakeSolutionHost fresh_host(dir.UPath("program/"));
    CQSolution fresh(&fresh_host);
    ASSERT_TRUE(fresh.ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
    ASSERT_NE(fresh.GetActiveProject(), nullptr);
    EXPECT_EQ(fresh.GetActiveProject()->GetProjectFile(), dir.UPath("sln/乙新/新.qprj"));
}

// B moves 乙 into 项目二 and renames it 乙改 there: 项目二 is written at once,
// 项目一 not yet. A, which changed nothing of either, saves: it takes B's
// 项目二, and 项目一 lists 乙 as before (its file unchanged). B saves,
// writing 项目一 without 乙: A's next save takes that.
TEST_F(MovedToAnotherProjectRenamed, ASaveTakesTheOtherSidesMoveOfADocumentOnceItsOldProjectIsWritten) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "乙", "乙改", true));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 乙(no file) 甲", "乙改"));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 甲", "乙改"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 甲", "乙改"));
}

// A and B each make a project 新 and save, B after A (否), then A again
// (否): each holds the other's as unavailable. A makes 项目一 depend on its 新 and saves; B
// removes the project it holds as unavailable (A's 新) and saves, 否: A's
// dependency went with the project it named; it does not pass to B's 新.
TEST_F(MovedToAnotherProjectRenamed, ADependencyOnAProjectOfOneNameTheOtherSideRemovedDoesNotPassToItsOwn) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(NewOnBothSides());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "解决.qsln 否;解决.qsln 否;");
    auto unavailable_of = [](CQSolution& side) -> CQProject* {
        std::vector<CQProject*> projects;
        side.GetRoot().CollectProjects(projects);
        for (CQProject* project : projects)
            if (project->IsUnavailable()) return project;
        return nullptr;
    };
    ASSERT_NE(unavailable_of(a), nullptr);
    CQProject* theirs = unavailable_of(b);
    ASSERT_NE(theirs, nullptr);
    ASSERT_EQ(theirs->GetProjectFile(), dir.UPath("sln/甲新/新.qprj"));

    One(a)->SetDependencies({u"新"});
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(RemoveProject(b, theirs));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "解决.qsln 否;解决.qsln 否;解决.qsln 否;");
    ForSideAndReadAgain(b, [&](CQSolution& model) {
        ASSERT_NE(One(model), nullptr);
        EXPECT_TRUE(One(model)->GetDependencies().empty()) << N(One(model)->GetDependencies().front());
    });
}

// A and B each make a project 新; B saves, A saves (否): A holds B's 新 as
// unavailable. B saves again (是), its file without A's 新. A makes its 新
// active and saves (否): A's 新 goes, as B took it out, and the active name
// 新 stands for B's 新, which A holds as unavailable. B makes 项目二 active
// and saves; A adds a filter and saves (否): A did not change the active
// project since it last wrote, so B's choice is taken.
TEST_F(MovedToAnotherProjectRenamed, AnActiveProjectHeldAsUnavailableThatThisSideDidNotChangeGivesWayToTheOthers) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(NewOnBothSides());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(b.GetRoot().AddChildFilter(u"乙组"), nullptr);
    ui.yes = {"解决.qsln"};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ui.yes.clear();
    a.SetActiveProject(a.FindProjectByName(u"新"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "解决.qsln 否;解决.qsln 是;解决.qsln 否;");
    ASSERT_EQ(a.FindProjectByName(u"新"), nullptr);
    EXPECT_EQ(N(a.GetSettings().GetActiveProjectName()), "新");

    b.SetActiveProject(Two(b));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(a.GetRoot().AddChildFilter(u"甲组"), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ForSideAndReadAgain(a, [&](CQSolution& model) {
        ASSERT_NE(model.GetActiveProject(), nullptr);
        EXPECT_EQ(N(model.GetActiveProject()->GetName()), "项目二");
    });
}

// B moves 乙 into 项目二 and renames 丙 to 丙改 (项目一 written at once,
// without 乙). A renames 乙 to 乙改 and answers 否: B's version no longer
// lists 乙, and A's rename stays in 项目一. B adds 丁 to 项目二 and renames it
// 丁改 (项目二 written at once: it lists 乙). A, which changed nothing of
// 项目二, saves: it takes B's 项目二 as it is (乙, whose file is 乙改 now),
// and 项目一 keeps 乙改 as the merge kept it. B saves: the same.
TEST_F(MovedToAnotherProjectRenamed, ARenameKeptOverTheOtherSidesRemovalStaysWhenItsMoveIsFoundLater) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "丙", "丙改"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙", "乙改"));
    EXPECT_EQ(ui.asked, "项目一.qprj 否;");
    ASSERT_NE(One(a)->FindDocFileInTree(Doc("乙改")), nullptr);
    Touch(N(Doc("丁")));
    ASSERT_NE(Two(b)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(b, "丁", "丁改", true));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙改 乙改 甲", "丁改 乙(no file)"));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙改 乙改 甲", "丁改 乙(no file)"));
}

// B moves 乙 into 项目二; A renames it 乙改 (项目一 written at once) and
// saves; B saves, writing its 项目一 over A's (是). A renames 乙改 to 乙二
// (项目一 written at once, 否): the rename stays over B's removal. B renames
// 甲 to 甲改 (项目一 written at once, 否): it takes A's 乙二 into 项目一 and
// lists it in both projects; B saves. A saves: 项目一 keeps 乙二, as the
// files B wrote list it, and 项目二 lists 乙 as B moved it.
TEST_F(MovedToAnotherProjectRenamed, ARenameKeptOverTheOtherSidesRemovalStaysWhereTheOtherSideTookItsListing) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙", "乙改"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ui.yes = {"项目一.qprj"};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ui.yes.clear();
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙改", "乙二"));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "甲", "甲改"));
    EXPECT_EQ(ui.asked, "项目一.qprj 是;项目一.qprj 否;项目一.qprj 否;");
    ASSERT_NE(One(b)->FindDocFileInTree(Doc("乙二")), nullptr);
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 乙二 甲改", "乙(no file)"));
}

// A moves 乙 into 项目二 and saves; B reads the solution again, renames 乙
// to 乙改 there (项目二 written at once), takes it out of 项目二, renames 甲
// to 甲改 and saves. A adds 丁 to 项目二 and saves, 否: the merge of 项目一
// follows B's rename of the file to 项目二's entry first, and the merge of
// 项目二 then takes B's removal of it all the same.
TEST_F(MovedToAnotherProjectRenamed, NoTakesTheOtherSidesRemovalOfADocumentWhoseRenameAnotherFilesMergeFollowedFirst) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(a, "乙", *Two(a)));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(b, "乙", "乙改", true));
    CQDocFile* renamed = Two(b)->FindDocFileInTree(Doc("乙改"));
    ASSERT_NE(renamed, nullptr);
    ASSERT_TRUE(renamed->GetParent()->DetachDocFile(renamed));
    renamed->Destroy();
    ASSERT_NO_FATAL_FAILURE(Rename(b, "甲", "甲改"));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    Touch(N(Doc("丁")));
    ASSERT_NE(Two(a)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目二.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 甲改", "丁"));
}

// 乙 is listed in both projects. B renames it to 乙改 in 项目二 (项目二
// written at once): its entry in 项目一 keeps the old name. A takes 乙 out
// of 项目一 and saves. B renames 甲 to 甲改 (项目一 written at once, 否):
// A's removal is taken; B's rename elsewhere does not make its stale
// entry here one of its own.
TEST_F(MovedToAnotherProjectRenamed, NoTakesTheOtherSidesRemovalOfAnEntryWhoseFileThisSideRenamedInAnotherProject) {
    CMemBuffer error;
    ASSERT_NE(Two(b)->AddDocFileByName(Doc("乙"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(b, "乙", "乙改", true));
    ASSERT_NE(One(b)->FindDocFileInTree(Doc("乙")), nullptr);
    CQDocFile* gone = One(a)->FindDocFileInTree(Doc("乙"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->GetParent()->DetachDocFile(gone));
    gone->Destroy();
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(b, "甲", "甲改"));
    EXPECT_EQ(ui.asked, "项目一.qprj 否;");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 甲改", "乙改"));
}

// B renames 乙 to 乙改 and moves it into 项目二; A puts 乙 into a new
// filter 界面 of 项目一. B saves; A saves, writing its 项目一 over B's (是):
// A's place for the document. A adds a filter and saves again: 项目一 keeps
// A's entry as A wrote it, in 界面 (B's 项目二 lists it as 乙改).
TEST_F(MovedToAnotherProjectRenamed, AListingThisSideWroteByYesAfterTheOtherSidesRenameAndMoveStays) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(b, "乙", "乙改"));
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙改", *Two(b)));
    CQFilter* ui_filter = One(a)->AddChildFilter(u"界面");
    ASSERT_NE(ui_filter, nullptr);
    ASSERT_NO_FATAL_FAILURE(Move(a, "乙", *ui_filter));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ui.yes = {"项目一.qprj"};
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 是;");
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(a, "乙", "界面"));
    ASSERT_NO_FATAL_FAILURE(ExpectInFilter(a, "乙改", "项目二", true));
}

// B adds 丁 to 项目一 and saves. A adds a filter to 项目一 and one to the
// solution. B moves 丁 into
// 项目二 and renames it 丁改 there (项目二 written at once), takes 项目一 out
// of its solution and saves: its 项目一 still lists 丁, whose file is gone.
// A saves, 否 for both files: the project, which A changed, stays here, as
// its disk's file lists it (丁 too) with A's changes; 项目二 has B's move.
TEST_F(MovedToAnotherProjectRenamed, NoKeepsAProjectTheOtherSideTookOutAsItsFileListsIt) {
    CMemBuffer error;
    Touch(N(Doc("丁")));
    ASSERT_NE(One(b)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(One(a)->AddChildFilter(u"组"), nullptr);
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    a.SetModified();
    ASSERT_NO_FATAL_FAILURE(Move(b, "丁", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "丁", "丁改", true));
    ASSERT_NO_FATAL_FAILURE(RemoveProject(b, One(b)));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;解决.qsln 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丁(no file) 丙 乙 甲", "丁改"));
}

// B renames 乙 to 丁 (项目一 written at once), adds a new file 乙 to 项目一
// and saves, then takes 项目一 out of its solution and saves. A takes its
// 乙 (the file that is 丁 now) out of 项目一 and adds a filter to the
// solution, and saves, 否 for both: the merge of 项目一 comes out as the
// version A last knew, byte for byte (甲, the new 乙, 丙), but A changed
// the project: it stays in the solution.
TEST_F(MovedToAnotherProjectRenamed, NoKeepsAProjectTheOtherSideTookOutWhoseMergeComesOutAsTheVersionKnown) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(b, "乙", "丁"));
    Touch(N(Doc("乙")));
    ASSERT_NE(One(b)->AddDocFileByName(Doc("乙"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(RemoveProject(b, One(b)));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    CQDocFile* gone = One(a)->FindDocFileInTree(Doc("乙"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->GetParent()->DetachDocFile(gone));
    gone->Destroy();
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;解决.qsln 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 乙 甲", ""));
}

// A renames 项目二 to 月 and adds 戊 to it (its file written at once), takes
// it out of its solution, and saves. B makes 项目一 depend on 项目二, renames 项目一 to 月
// and saves, 否 for the solution: B takes A's 项目二 (it changed nothing
// of it), keeping its name 项目二 there, as 月 is its 项目一's now; that is
// no change of B's to 项目二, which goes as A took it out, and the
// dependency on it with it.
TEST_F(MovedToAnotherProjectRenamed, NoTakesTheOtherSidesRemovalOfAProjectWhoseNameThisSidesRenameKept) {
    CMemBuffer error;
    CQProject* two = Two(a);
    a.RenameProject(two, u"月");
    Touch(dir.Path("sln/项目二/戊.qpg"));
    ASSERT_NE(two->AddDocFileByName(dir.UPath("sln/项目二/戊.qpg"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(two->WriteProjectFile(error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(RemoveProject(a, two));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    One(b)->SetDependencies({u"项目二"});
    b.RenameProject(One(b), u"月");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "解决.qsln 否;");
    ForSideAndReadAgain(b, [&](CQSolution& model) {
        EXPECT_EQ(model.GetRoot().FindProjectByFile(dir.UPath("sln/项目二/项目二.qprj")), nullptr);
        const CQProject* one = model.GetRoot().FindProjectByFile(dir.UPath("sln/项目一/项目一.qprj"));
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(N(one->GetName()), "月");
        EXPECT_TRUE(one->GetDependencies().empty());
    });
}


// B moves 丙 into 项目二, adds 丁 there, and saves; A takes that. A moves
// 丙 back into 项目一, renames 丁 to 丁改 (项目二 written at once, without
// 丙) and adds 戊 to 项目二. B, which does not see A's move, renames 丙 to 丙改 in 项目二 (the
// merge keeps its rename over A's removal) and 甲 to 甲改 in 项目一. A
// saves, 否 for both: the merge of 项目一 lists A's move back under the name
// the file has now (丙改), and 项目二, where B's merge kept its rename over
// A's removal written before, lists it too.
TEST_F(MovedToAnotherProjectRenamed, NoListsADocumentMovedBackUnderTheNameItsFileHasNow) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(b, "丙", *Two(b)));
    Touch(N(Doc("丁")));
    ASSERT_NE(Two(b)->AddDocFileByName(Doc("丁"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQDocFile* moved = Two(a)->FindDocFileInTree(Doc("丙"));
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(One(a)->AdoptDocFile(moved));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "丁", "丁改", true));
    Touch(N(Doc("戊")));
    ASSERT_NE(Two(a)->AddDocFileByName(Doc("戊"), error), nullptr) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(b, "丙", "丙改", true));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "甲", "甲改"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目二.qprj 否;项目一.qprj 否;项目二.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙改 乙 甲改", "丁改 丙改 戊"));
}

// B takes 甲 out of 项目一 and saves. A moves 甲 into 项目二, renames it to
// 甲改 there (项目二 written at once) and moves it back into 项目一, and
// saves, 否 for 项目一: 甲改 is the entry 甲 of the version A knew,
// renamed and moved here, which the other side took out: it stays listed,
// with the line that says so.
TEST_F(MovedToAnotherProjectRenamed, NoKeepsADocumentRenamedWhileAnotherProjectListedItWithItsLine) {
    CMemBuffer error;
    CQDocFile* gone = One(b)->FindDocFileInTree(Doc("甲"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->GetParent()->DetachDocFile(gone));
    gone->Destroy();
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *Two(a)));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改", true));
    CQDocFile* back = Two(a)->FindDocFileInTree(Doc("甲改"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(One(a)->AdoptDocFile(back));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;");
    const std::u16string line = u"文件\"" + dir.UPath("sln/项目一/项目一.qprj") + u"\"中的文档\"" + Doc("甲改") +
                                u"\"已在别处移除,本处有修改,保留在本处.";
    EXPECT_EQ(std::count(host.notes.begin(), host.notes.end(), line), 1);
    ASSERT_NO_FATAL_FAILURE(Expect(a, "丙 乙 甲改", ""));
}

// A swaps the names of 甲 and 乙 and moves its 乙 (甲's file) into 项目二,
// and saves. B sets its 甲 not to be compiled and saves, 否 for 项目一: the
// other side took B's 甲 (its file) out of 项目一, so B's change keeps it
// listed, under the name its file has now (乙), not under 甲, which names
// the other file now; 项目一 lists both files.
TEST_F(MovedToAnotherProjectRenamed, NoKeepsADocumentTheOtherSideMovedAwayUnderTheNameItsFileHasNow) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "临时"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "乙", "甲"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "临时", "乙"));
    ASSERT_NO_FATAL_FAILURE(Move(a, "乙", *Two(a)));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQDocFile* changed = One(b)->FindDocFileInTree(Doc("甲"));
    ASSERT_NE(changed, nullptr);
    changed->GetSettings().SetNeedCompile(false);
    b.SetModified();
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目一.qprj 否;");
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 乙 甲", "乙"));
    ForSideAndReadAgain(b, [&](CQSolution& model) {
        const CQDocFile* kept = One(model)->FindDocFileInTree(Doc("乙"));
        ASSERT_NE(kept, nullptr);
        EXPECT_FALSE(const_cast<CQDocFile*>(kept)->GetSettings().GetNeedCompile());
    });
}

// Both list 甲 in 项目二 too. A takes it out of 项目二 and renames it to
// 甲改 in 项目一; B takes its 项目二 entry out, moves its 项目一 entry
// into 项目二 and adds a filter there, and saves, 否 to each file. B's entry in 项目二 is another
// entry than the one that version listed, under the same name: its move is
// done again (under the name its file has now), and 甲改 stays in the
// solution.
TEST_F(MovedToAnotherProjectRenamed, NoDoesAMoveIntoAProjectWhoseEntryOfThatNameThisSideTookOut) {
    CMemBuffer error;
    ASSERT_NE(Two(a)->AddDocFileByName(Doc("甲"), error), nullptr) << N(error.GetText());
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(Two(b)->FindDocFileInTree(Doc("甲")), nullptr);
    for (CQSolution* side : {&a, &b}) {
        CQDocFile* gone = Two(*side)->FindDocFileInTree(Doc("甲"));
        ASSERT_NE(gone, nullptr);
        ASSERT_TRUE(gone->GetParent()->DetachDocFile(gone));
        gone->Destroy();
    }
    ASSERT_NO_FATAL_FAILURE(Rename(a, "甲", "甲改"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
    ASSERT_NE(Two(b)->AddChildFilter(u"组"), nullptr);
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_NE(ui.asked.find("项目二.qprj 否;"), std::string::npos) << ui.asked;
    ASSERT_NO_FATAL_FAILURE(Expect(b, "丙 乙", "甲改"));
}

// The fixture's solution with a third project, 项目三, which both sides
// read.
class MovedApart : public MovedToAnotherProjectRenamed,
                   public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MovedToAnotherProjectRenamed::SetUp());
        CMemBuffer error;
        std::filesystem::create_directories(dir.Path("sln/项目三"));
        ASSERT_NE(a.GetRoot().CreateProject(&a, FakeProjectType(), u"项目三", dir.UPath("sln/项目三/项目三.qprj"), error),
                  nullptr)
            << N(error.GetText());
        ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
        for (CQSolution* side : {&a, &b})
            ASSERT_TRUE(side->ReadSolutionFile(dir.UPath("sln/解决.qsln"), nullptr, error)) << N(error.GetText());
    }
    static CQProject* Three(CQSolution& side) { return side.FindProjectByName(u"项目三"); }
    // The file names `project` lists in `side` and in a model that reads
    // the files again.
    void ExpectListed(CQSolution& side, const char16_t* project, const std::string& wanted) {
        ForSideAndReadAgain(side, [&](CQSolution& model) {
            ASSERT_NE(model.FindProjectByName(project), nullptr);
            std::vector<CQDocFile*> docs;
            model.FindProjectByName(project)->CollectDocFiles(docs);
            std::string found;
            for (const CQDocFile* doc : docs) found += (found.empty() ? "" : " ") + N(gBaseNameOfPath(doc->GetPath()));
            EXPECT_EQ(found, wanted) << N(project);
        });
    }
    size_t NotesWith(const std::u16string& text) const {
        return size_t(std::count_if(host.notes.begin(), host.notes.end(),
                                    [&](const std::u16string& note) { return note.find(text) != std::u16string::npos; }));
    }
};

// A moves 甲 out of 项目一 into 项目二 and adds a filter 组 to the project
// (or projects) of the row, and saves; B moves 甲 into 项目三 and saves, 否
// to each file asked. Whichever merge meets B's move (of the file it left,
// of the file it went to, both, or none: 项目一 came out the same on both
// sides and nothing is asked), 甲 stays listed in 项目二 and in 项目三 and
// one line names both; 项目一 lists it no more.
TEST_P(MovedApart, NoKeepsBothListingsOfADocumentMovedIntoDifferentProjectsWithOneLine) {
    const auto [changed, asked] = GetParam();
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *Two(a)));
    for (const std::string name : {"项目一", "项目三"}) {
        if (std::string(changed).find(name) != std::string::npos) {
            ASSERT_NE(a.FindProjectByName(U(name))->AddChildFilter(u"组"), nullptr);
        }
    }
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Three(b)));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, asked);
    EXPECT_EQ(NotesWith(u"文档\"" + Doc("甲") + u"\"在本处移到了项目\"项目三\",在别处移到了项目\"项目二\",两个项目中都保留了它."), 1u);
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目一", "丙 乙"));
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目二", "甲"));
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目三", "甲"));
}
INSTANTIATE_TEST_SUITE_P(WhereTheOtherSideChangedMore, MovedApart,
                         ::testing::Values(std::pair{"项目一", "项目一.qprj 否;"}, std::pair{"项目三", "项目三.qprj 否;"},
                                           std::pair{"项目一 项目三", "项目一.qprj 否;项目三.qprj 否;"},
                                           std::pair{"", ""}));

// As above, but B changed 项目二 too and writes its own version of it over
// A's (是): 项目二 no longer lists 甲, and no line says it does.
TEST_F(MovedApart, NoNamesNoMoveApartWhereAYesWroteOverTheOtherSidesListing) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *Two(a)));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Three(b)));
    ASSERT_NE(Two(b)->AddChildFilter(u"组"), nullptr);
    ui.yes = {"项目二.qprj"};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.asked, "项目二.qprj 是;");
    EXPECT_EQ(NotesWith(u"在本处移到了项目"), 0u);
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目二", ""));
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目三", "甲"));
}

// Where both moved it into one project, or only this side moved it (the
// other took it out), no line names a move apart.
TEST_F(MovedApart, NoNamesNoMoveApartWhereTheMovesMeetOrOnlyOneSideMoved) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Move(a, "甲", *Two(a)));
    ASSERT_NE(Two(a)->AddChildFilter(u"组"), nullptr);
    CQDocFile* gone = One(a)->FindDocFileInTree(Doc("乙"));
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->GetParent()->DetachDocFile(gone));
    gone->Destroy();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Move(b, "甲", *Two(b)));
    ASSERT_NO_FATAL_FAILURE(Move(b, "乙", *Three(b)));
    ASSERT_NE(One(b)->AddChildFilter(u"组"), nullptr);
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(NotesWith(u"在本处移到了项目"), 0u);
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目二", "甲"));
    ASSERT_NO_FATAL_FAILURE(ExpectListed(b, u"项目三", "乙"));
}


// A renames 项目二 to 项目三, then 项目一 to 项目二, and saves. B, which
// changed neither project, saves: it takes both project files as A wrote
// them (项目一's new name is free here once 项目二 takes its own from its
// file in the same save), and writes neither back with its old name.
TEST_F(MovedToAnotherProjectRenamed, ASaveTakesTheOtherSidesRenameIntoANameItsOtherRenameFreed) {
    CMemBuffer error;
    CQProject* two = Two(a);
    a.RenameProject(two, u"项目三");
    a.RenameProject(One(a), u"项目二");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ForSideAndReadAgain(b, [&](CQSolution& model) {
        for (const auto& [folder, name] : {std::pair{"项目一/项目一.qprj", u"项目二"}, std::pair{"项目二/项目二.qprj", u"项目三"}}) {
            const CQProject* project = model.GetRoot().FindProjectByFile(dir.UPath("sln/" + std::string(folder)));
            ASSERT_NE(project, nullptr) << folder;
            EXPECT_EQ(N(project->GetName()), N(name)) << folder;
            EXPECT_EQ(N(CQProject::ReadProjectNameFromFile(project->GetProjectFile())), N(name)) << folder;
        }
    });
}

}  // namespace
