// Two IDE processes on one solution, each the real IDE with its real
// plug-ins: the first changes the project and saves it with 全部保存; the
// second, which has not read the files again, makes a change of its own,
// saves with 全部保存 and answers 否 to the question about the project file
// changed on disk. Its merge is the first's file with its own changes done
// again on it, a filter known by the name it knew: a document moved into a
// filter the first renamed goes into the nearest filter above, a rename of
// a filter the first renamed too is dropped (the output pane says so for
// both); and a save that asks nothing follows no rename of the first's,
// also where the first swapped the names of two documents.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTreeWidgetItem>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/textutil.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/treemerge.h"
#include "ide/ui/solutionview.h"
#include "platform/fakeuiservices.h"
#include "buildcheck.h"
#include "childide.h"
#include "panesteps.h"
#include "tests/common/eventwait.h"
#include "sampleide.h"

namespace {

constexpr const char16_t* kMergeProject = u"你好安卓";

// The sample's project in the IDE's model.
CQProject* MergeProjectOf(CMainFrame& frame) { return frame.Solution().FindProjectByName(kMergeProject); }

// A document of the project by its file name.
CQDocFile* MergeDocNamed(CQProject& project, const std::u16string& name) {
    return project.FindDocFileInTree(project.GetProjectFolder() + name);
}

// The chain of filter names from the project down to a filter.
std::u16string MergeChainOf(const CQFilter* filter) {
    std::u16string chain;
    for (; filter && filter->GetType() == CQFilter::TYPE_FILTER; filter = filter->GetParent())
        chain = chain.empty() ? filter->GetName() : filter->GetName() + u"/" + chain;
    return chain;
}

// One step of a side's script, "verb|a|b", through the solution pane as a
// user gives it: a rename ends a label edit (F2, a name, Enter), a move
// cuts the document's item (Ctrl+X) and pastes it on the filter's
// (Ctrl+V), 全部保存 is the command of Ctrl+Shift+S.
void PlayMergeStep(CMainFrame& frame, const std::string& step) {
    const std::vector<std::u16string> parts = gStepParts(step);
    CSolutionView* pane = frame.GetSolutionPane();
    ASSERT_NE(pane, nullptr);
    pane->RefreshTree();
    CQProject* project = MergeProjectOf(frame);
    ASSERT_NE(project, nullptr);
    const std::u16string& verb = parts[0];
    if (verb == u"save-all") {
        frame.ExecuteCommand(ID_SAVE_ALL);
    } else if (verb == u"rename-filter") {
        ASSERT_EQ(parts.size(), 3u) << step;
        CQFilter* filter = project->FindFilterByName(parts[1], CQFilter::TYPE_FILTER);
        ASSERT_NE(filter, nullptr) << step;
        ASSERT_TRUE(pane->RenameItem(pane->FindItemOfFilter(filter), parts[2])) << step;
    } else if (verb == u"rename-doc") {
        ASSERT_EQ(parts.size(), 3u) << step;
        CQDocFile* doc = MergeDocNamed(*project, parts[1]);
        ASSERT_NE(doc, nullptr) << step;
        ASSERT_TRUE(pane->RenameItem(pane->FindItemOfDoc(doc), parts[2])) << step;
    } else if (verb == u"move-doc") {
        ASSERT_EQ(parts.size(), 3u) << step;
        CQDocFile* doc = MergeDocNamed(*project, parts[1]);
        CQFilter* filter = project->FindFilterByName(parts[2], CQFilter::TYPE_FILTER);
        ASSERT_TRUE(doc && filter) << step;
        ASSERT_NO_FATAL_FAILURE(gMoveDocInPane(*pane, doc, filter)) << step;
    } else if (verb == u"move-doc-to-project") {
        ASSERT_EQ(parts.size(), 3u) << step;
        CQDocFile* doc = MergeDocNamed(*project, parts[1]);
        CQProject* to = frame.Solution().FindProjectByName(parts[2]);
        ASSERT_TRUE(doc && to) << step;
        ASSERT_NO_FATAL_FAILURE(gMoveDocInPane(*pane, doc, to)) << step;
    } else {
        FAIL() << "unknown step " << step;
    }
}

// The child's side: the IDE on TESSOR_MERGE_IDE_SOLUTION; once up it writes
// "<out>.ready", waits for the file TESSOR_MERGE_IDE_GO, plays the steps of
// TESSOR_MERGE_IDE_STEPS (";" between them), answering 否 to every question,
// and writes to TESSOR_MERGE_IDE_OUT what it asked and said, the project's
// filters and where each document is with its file's inode. Run only by the
// test below.
using TwoIdeMergeChild = SampleIdeTest;

TEST_F(TwoIdeMergeChild, DISABLED_PlaysItsStepsWhenTold) {
    const char* solution = std::getenv("TESSOR_MERGE_IDE_SOLUTION");
    const char* steps = std::getenv("TESSOR_MERGE_IDE_STEPS");
    const char* go = std::getenv("TESSOR_MERGE_IDE_GO");
    const char* out = std::getenv("TESSOR_MERGE_IDE_OUT");
    ASSERT_TRUE(solution && steps && go && out);
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({solution}));
    ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    frame_->show();
    Settle();
    std::ofstream(std::string(out) + ".ready") << "ready";
    ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(go); }, 180000));
    for (int i = 0; i < 8; ++i) ui.answers.push_back(MESSAGE_BOX_NO);
    const std::string script = steps;
    size_t from = 0;
    for (size_t end; from <= script.size(); from = end + 1) {
        end = std::min(script.find(';', from), script.size());
        ASSERT_NO_FATAL_FAILURE(PlayMergeStep(*frame_, script.substr(from, end - from)));
        Settle();
    }
    std::string text;
    for (const auto& box : ui.boxes) text += "box: " + U8(box.text) + "\n";
    for (const auto& line : GeneralOutputLines(*frame_).lines) text += "line: " + U8(line) + "\n";
    CQProject* project = MergeProjectOf(*frame_);
    ASSERT_NE(project, nullptr);
    std::vector<CQFilter*> filters;
    project->CollectFilters(filters);
    for (const CQFilter* filter : filters)
        if (filter->GetType() == CQFilter::TYPE_FILTER) text += "filter: " + U8(MergeChainOf(filter)) + "\n";
    std::vector<CQDocFile*> docs;
    project->CollectDocFiles(docs);
    for (const CQDocFile* doc : docs) {
        struct stat st {};
        const bool found = stat(U8(doc->GetPath()).c_str(), &st) == 0;
        text += "doc: " + U8(gFileNameOfPath(doc->GetPath())) + "@" + U8(MergeChainOf(doc->GetParent())) + " " +
                (found ? std::to_string(st.st_ino) : std::string("-")) + "\n";
    }
    WriteChildFileWhole(out, text);
}

// What a side wrote: its lines by their kind ("box", "line", "filter",
// "doc").
std::multimap<std::string, std::string> MergeChildLines(const std::string& text) {
    std::multimap<std::string, std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = text.substr(from, end - from);
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) lines.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    return lines;
}

std::set<std::string> MergeValues(const std::multimap<std::string, std::string>& lines, const std::string& kind) {
    std::set<std::string> values;
    for (auto [at, end] = lines.equal_range(kind); at != end; ++at) values.insert(at->second);
    return values;
}

// A case: the project's filters and documents before (made by the IDE
// itself, each document a file of its own), the steps of the first IDE
// and of the second, and what the second holds afterwards: filters, and
// each document with its chain and the name its file had before ("" for
// the same name), and whether the output names a filter both renamed.
struct MergeIdeCase {
    const char* name;
    std::vector<std::pair<const char16_t*, std::vector<const char16_t*>>> filters;  // filter, its documents
    std::string first_steps, second_steps;
    std::set<std::string> filters_after;
    std::map<std::string, std::pair<std::string, std::string>> docs_after;  // name: chain, the file's name before
    const char16_t* noted_filter;  // null: no note
    bool asked;                     // whether the second was asked about the project file
    const char16_t* line_part = nullptr;  // a text that a line of the output pane holds
};

class TwoIdeMergeTest : public SampleIdeTest, public testing::WithParamInterface<MergeIdeCase> {
protected:
    // The set-up's IDE saves all, asking nothing, and ends.
    void SaveAllAndStop(const CFakeUiServices& ui) {
        frame_->Solution().SetModified();
        ASSERT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
        Settle();
        for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
        StopIde();
    }
    // Two child IDEs on `solution_file`; once both have read the files, the
    // first plays its steps, then the second, which writes what it holds
    // to `second_out`. Call through ASSERT_NO_FATAL_FAILURE.
    void PlayBoth(const std::string& solution_file, const std::string& first_steps, const std::string& second_steps,
                  const std::string& second_out) {
        const std::string first_out = root_ + "/first.txt";
        const std::string first_go = root_ + "/first.go", second_go = root_ + "/second.go";
        const std::string child = "TwoIdeMergeChild.DISABLED_PlaysItsStepsWhenTold";
        const CTwoIdes ides(root_,
                            {"first", child,
                             {"TESSOR_MERGE_IDE_SOLUTION=" + solution_file, "TESSOR_MERGE_IDE_STEPS=" + first_steps,
                              "TESSOR_MERGE_IDE_GO=" + first_go, "TESSOR_MERGE_IDE_OUT=" + first_out}},
                            {"second", child,
                             {"TESSOR_MERGE_IDE_SOLUTION=" + solution_file, "TESSOR_MERGE_IDE_STEPS=" + second_steps,
                              "TESSOR_MERGE_IDE_GO=" + second_go, "TESSOR_MERGE_IDE_OUT=" + second_out}});
        const pid_t first = ides.First(), second = ides.Second();
        const auto logs = [&] { return ides.Logs(); };
        ASSERT_TRUE(ides.Up(first_out, second_out)) << logs();
        std::ofstream(first_go) << "go";
        ASSERT_TRUE(WaitForChildFile(first_out, first, 180)) << logs();
        std::ofstream(second_go) << "go";
        ASSERT_TRUE(WaitForChildFile(second_out, second, 180)) << logs();
    }
};

TEST_P(TwoIdeMergeTest, TheSecondIdesNoKeepsBothSidesChanges) {
    const MergeIdeCase& c = GetParam();
    const std::string solution_file = CopySample();
    const std::string folder = root_ + "/示例/你好安卓/";
    // The project as the case wants it, made and saved by the IDE itself.
    std::map<std::string, ino_t> inode_of;  // by the file's name before
    {
        CFakeUiServices ui;
        ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
        CQProject* project = MergeProjectOf(*frame_);
        ASSERT_NE(project, nullptr);
        for (const auto& [name, docs] : c.filters) {
            CQFilter* filter = project->FindFilterByName(name, CQFilter::TYPE_FILTER);
            if (!filter) filter = project->AddChildFilter(name);
            ASSERT_NE(filter, nullptr) << U8(name);
            for (const char16_t* doc : docs) {
                std::filesystem::copy_file(folder + "主窗口.q", folder + U8(doc));
                struct stat st {};
                ASSERT_EQ(stat((folder + U8(doc)).c_str(), &st), 0);
                inode_of[U8(doc)] = st.st_ino;
                CMemBuffer error;
                ASSERT_NE(filter->AddDocFileByName(U16(folder) + doc, error), nullptr) << U8(error.GetText());
            }
        }
        ASSERT_NO_FATAL_FAILURE(SaveAllAndStop(ui));
    }

    const std::string second_out = root_ + "/second.txt";
    ASSERT_NO_FATAL_FAILURE(PlayBoth(solution_file, c.first_steps, c.second_steps, second_out));
    const auto lines = MergeChildLines(FileBytes(second_out));
    bool asked = false;
    for (const std::string& box : MergeValues(lines, "box"))
        asked = asked || box.find("你好安卓.qprj\"在读入后已经被其它程序修改") != std::string::npos;
    EXPECT_EQ(asked, c.asked) << FileBytes(second_out);
    EXPECT_EQ(MergeValues(lines, "filter"), c.filters_after) << FileBytes(second_out);
    std::set<std::string> wanted_docs;
    for (const auto& [name, place] : c.docs_after) {
        const std::string file_before = place.second.empty() ? name : place.second;
        wanted_docs.insert(name + "@" + place.first + " " + std::to_string(inode_of.at(file_before)));
    }
    std::set<std::string> docs;
    for (const std::string& doc : MergeValues(lines, "doc"))
        if (c.docs_after.count(doc.substr(0, doc.find('@')))) docs.insert(doc);
    EXPECT_EQ(docs, wanted_docs) << FileBytes(second_out);
    const std::string note_part = "的名称在本处和别处都有修改,保留了本处的修改.";
    bool noted = false;
    for (const std::string& line : MergeValues(lines, "line")) {
        if (line.find(note_part) == std::string::npos) continue;
        ASSERT_NE(c.noted_filter, nullptr) << line;
        EXPECT_NE(line.find(U8(gMergeConflictNote(U16(folder) + u"你好安卓.qprj",
                                                  u"筛选器\"" + std::u16string(c.noted_filter) + u"\"的名称"))),
                  std::string::npos)
            << line;
        noted = true;
    }
    EXPECT_EQ(noted, c.noted_filter != nullptr) << FileBytes(second_out);
    if (c.line_part) {
        const auto shown = MergeValues(lines, "line");
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const std::string& line) { return line.find(U8(c.line_part)) != std::string::npos; }))
            << FileBytes(second_out);
    }

    // The project file says the same to an IDE that reads it now.
    {
        CFakeUiServices ui;
        ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
        CQProject* project = MergeProjectOf(*frame_);
        ASSERT_NE(project, nullptr);
        std::vector<CQFilter*> filters;
        project->CollectFilters(filters);
        std::set<std::string> chains;
        for (const CQFilter* filter : filters)
            if (filter->GetType() == CQFilter::TYPE_FILTER) chains.insert(U8(MergeChainOf(filter)));
        EXPECT_EQ(chains, c.filters_after);
        for (const auto& [name, place] : c.docs_after) {
            const CQDocFile* doc = MergeDocNamed(*project, U16(name));
            ASSERT_NE(doc, nullptr) << name;
            EXPECT_EQ(U8(MergeChainOf(doc->GetParent())), place.first) << name;
        }
    }
}

// The sample's solution with two more projects, 项目乙 and 项目丙, and a
// document 甲.q in 你好安卓; the first IDE drags 甲.q into 项目乙 and saves,
// the second drags it into 项目丙 and saves, 否: both projects list it, and
// the second's output pane names both moves in one line.
TEST_F(TwoIdeMergeTest, ADocumentBothMovedIntoDifferentProjectsStaysInBothWithOneLine) {
    const std::string solution_file = CopySample();
    const std::string sample = root_ + "/示例/";
    const std::string folder = sample + "你好安卓/";
    {
        CFakeUiServices ui;
        ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
        CQProject* project = MergeProjectOf(*frame_);
        ASSERT_NE(project, nullptr);
        CMemBuffer error;
        for (const char* name : {"项目乙", "项目丙"}) {
            std::filesystem::create_directories(sample + name);
            ASSERT_NE(frame_->Solution().GetRoot().CreateProject(&frame_->Solution(), project->GetProjectType(), U16(name),
                                                                 U16(sample + name + "/" + name + ".qprj"), error),
                      nullptr)
                << U8(error.GetText());
        }
        std::filesystem::copy_file(folder + "主窗口.q", folder + "甲.q");
        ASSERT_NE(project->AddDocFileByName(U16(folder + "甲.q"), error), nullptr) << U8(error.GetText());
        ASSERT_NO_FATAL_FAILURE(SaveAllAndStop(ui));
    }

    const std::string second_out = root_ + "/second.txt";
    ASSERT_NO_FATAL_FAILURE(PlayBoth(solution_file, "move-doc-to-project|甲.q|项目乙;save-all",
                                     "move-doc-to-project|甲.q|项目丙;save-all", second_out));
    const auto lines = MergeChildLines(FileBytes(second_out));
    const std::string wanted = "文档\"" + folder + "甲.q\"在本处移到了项目\"项目丙\",在别处移到了项目\"项目乙\",两个项目中都保留了它.";
    int shown = 0;
    for (auto [at, end] = lines.equal_range("line"); at != end; ++at) {
        if (at->second.find("在本处移到了项目") == std::string::npos) continue;
        ++shown;
        EXPECT_NE(at->second.find(wanted), std::string::npos) << at->second;
    }
    EXPECT_EQ(shown, 1) << FileBytes(second_out);
    for (const std::string& doc : MergeValues(lines, "doc")) EXPECT_NE(doc.rfind("甲.q@", 0), 0u) << doc;

    // The files say the same to an IDE that reads them now.
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    for (const char16_t* name : {u"项目乙", u"项目丙"}) {
        CQProject* project = frame_->Solution().FindProjectByName(name);
        ASSERT_NE(project, nullptr) << U8(name);
        EXPECT_NE(project->FindDocFileInTree(U16(folder + "甲.q")), nullptr) << U8(name);
    }
    ASSERT_NE(MergeProjectOf(*frame_), nullptr);
    EXPECT_EQ(MergeDocNamed(*MergeProjectOf(*frame_), u"甲.q"), nullptr);
}

// the sample's own filters
const std::set<std::string> kSampleFilters = {"源代码", "系统", "系统/安卓基本类"};

std::set<std::string> WithSampleFilters(std::set<std::string> more) {
    more.insert(kSampleFilters.begin(), kSampleFilters.end());
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoIdeMergeTest,
    testing::Values(
        // The first renames the empty filter 筛子甲 to 筛空; the second drags 甲.q
        // from 筛子丁 onto 筛子甲: the first's file has no 筛子甲, so 甲.q goes
        // into the nearest filter above (the project), with a line.
        MergeIdeCase{"AMoveIntoAnEmptyFilterTheOtherRenamed",
                     {{u"筛子甲", {}}, {u"筛子丁", {u"甲.q"}}},
                     "rename-filter|筛子甲|筛空;save-all",
                     "move-doc|甲.q|筛子甲;save-all",
                     WithSampleFilters({"筛空", "筛子丁"}),
                     {{"甲.q", {"", ""}}},
                     nullptr,
                     true,
                     u"中的筛选器\"筛子甲\"已在别处移除,本处放入其中的文档"},
        // Both rename the empty filter 筛甲, the first to 筛子甲, the second to
        // 筛子乙: the first's file has no 筛甲, so the second's rename is
        // dropped (the filter is 筛子甲), with a line.
        MergeIdeCase{"AnEmptyFilterBothRenamed",
                     {{u"筛甲", {}}, {u"筛子丁", {u"甲.q"}}},
                     "rename-filter|筛甲|筛子甲;save-all",
                     "rename-filter|筛甲|筛子乙;save-all",
                     WithSampleFilters({"筛子甲", "筛子丁"}),
                     {{"甲.q", {"筛子丁", ""}}},
                     nullptr,
                     true,
                     u"中的筛选器\"筛甲\"已在别处移除,本处将其重命名为\"筛子乙\"未能进行."},
        // 系统 holds bing.q and ding.q, daima nothing; the first swaps the two
        // names through tmp.q; the second cuts ding.q and pastes it on daima.
        // The first's project file comes out as it was: nothing is asked,
        // and the second's save writes its version, following no rename of
        // the first's: daima holds the name ding.q (the first's bing.q file
        // before the swap), 系统 bing.q.
        MergeIdeCase{"AMoveWhereTheOtherSwappedTwoNames",
                     {{u"系统", {u"bing.q", u"ding.q"}}, {u"daima", {}}},
                     "rename-doc|bing.q|tmp.q;rename-doc|ding.q|bing.q;rename-doc|tmp.q|ding.q;save-all",
                     "move-doc|ding.q|daima;save-all",
                     WithSampleFilters({"daima"}),
                     {{"bing.q", {"系统", "ding.q"}}, {"ding.q", {"daima", "bing.q"}}},
                     nullptr,
                     false}),
    [](const testing::TestParamInfo<MergeIdeCase>& info) { return info.param.name; });

}  // namespace
