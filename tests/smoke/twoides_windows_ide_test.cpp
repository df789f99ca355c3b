// Two IDE processes on one solution, each the real IDE with its real
// plug-ins, with document windows open. The first renames, swaps or removes
// a document and saves with 全部保存; the second, which has the document
// open, moves it into a filter, saves with 全部保存 and answers 否 to the
// question about the project file: its window follows its own file (the
// name, the tab, the file Ctrl+S writes), and one whose file is gone keeps
// its text and asks before it saves. And a build in one IDE of a document
// that the other changed and saved while a window here showed it unchanged
// reads that window again first and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/childframe.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/qtext.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "buildcheck.h"
#include "childide.h"
#include "panesteps.h"
#include "sampleide.h"
#include "tests/common/eventwait.h"
#include "viewerkeyboard.h"

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kFollowProject = u"你好安卓";
// The method whose body the edit (gTypeCommentInClickHandler) adds a row to.
constexpr const char16_t* kFollowHandler = u"按钮_被单击";

CPrgDocData* FollowDataOf(CTessorDoc* doc) {
    return doc && doc->GetDocument() ? static_cast<CPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID))
                                     : nullptr;
}

// What a program document holds that tells the files apart: its start
// window's comment, and whether the handler holds the edit's row
// ("/改过") or not ("/原样").
std::string FollowMarksOf(CPrgDocData* data) {
    if (!data || data->GetRootGroup().GetCount() < 2) return "(none)";
    bool edited = false;
    CPrgElement* handler = FindNamed(&data->GetRootGroup(), PRG_METHOD, kFollowHandler);
    CPrgElementGroup* body = handler ? handler->GetChildGroup(1) : nullptr;
    for (int64_t i = 0; body && i < body->GetCount(); ++i) {
        const CPrgElement* row = body->GetElementAt(i);
        edited = edited || (std::u16string(row->GetText()) + row->GetCommentText()).find(u"改过") != std::u16string::npos;
    }
    return U8(data->GetRootGroup().GetElementAt(1)->GetCommentText()) + (edited ? "/改过" : "/原样");
}

// A message box's text on one line.
std::string FollowOneLine(const std::u16string& text) {
    std::string line = U8(text);
    for (size_t at; (at = line.find("\r\n")) != std::string::npos;) line.replace(at, 2, " / ");
    return line;
}

// The same of a file ("absent" when there is none).
std::string FollowMarksOfFile(const std::string& path) {
    if (!ChildFileExists(path)) return "absent";
    auto* data = new CPrgDocData;
    const std::string marks = gLoadObjectFromFile(*data, U16(path).c_str()) ? FollowMarksOf(data) : "(unreadable)";
    data->Release();
    return marks;
}

// The start window's comment of a file.
std::string FollowCommentOf(const std::string& path) {
    const std::string marks = FollowMarksOfFile(path);
    return marks.substr(0, marks.rfind('/'));
}

// The window of a document file by its name, or null.
CTessorDoc* FollowWindowOf(CMainFrame& frame, const std::u16string& name) {
    CQProject* project = frame.Solution().FindProjectByName(kFollowProject);
    return project ? frame.Opener().FindOpenDocument(project->GetProjectFolder() + name) : nullptr;
}

// The window's program viewer, focused as a user's click leaves it.
QWidget* FollowFocusedViewer(CMainFrame& frame, CTessorDoc* doc) {
    doc->Activate();
    frame.activateWindow();
    gSettleViewerEvents();
    return gFocusViewerOf(doc->GetView());
}

// One step of a side's script, "verb|a|b": through the solution pane as a
// user gives it (F2 and a name, Ctrl+X and Ctrl+V, Del), the viewer's keys
// (Ctrl+Insert and a comment typed into the handler; Ctrl+S), 全部保存 and
// 生成项目 as their commands; "signal"/"wait" make and wait for a file of
// `meeting` to keep step with the other side.
void PlayFollowStep(CMainFrame& frame, const std::string& step, const std::string& meeting) {
    const std::vector<std::u16string> parts = gStepParts(step);
    CSolutionView* pane = frame.GetSolutionPane();
    ASSERT_NE(pane, nullptr);
    pane->RefreshTree();
    CQProject* project = frame.Solution().FindProjectByName(kFollowProject);
    ASSERT_NE(project, nullptr);
    const std::u16string& verb = parts[0];
    const auto doc_named = [&](const std::u16string& name) {
        return project->FindDocFileInTree(project->GetProjectFolder() + name);
    };
    if (verb == u"save-all") {
        frame.ExecuteCommand(ID_SAVE_ALL);
    } else if (verb == u"build") {
        frame.ExecuteCommand(ID_BUILD_PROJECT);
    } else if (verb == u"signal") {
        WriteChildFileWhole(meeting + U8(parts.at(1)), "here");
    } else if (verb == u"wait") {
        ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(meeting + U8(parts.at(1))); }, 180000)) << step;
    } else if (verb == u"open") {
        CQDocFile* doc = doc_named(parts.at(1));
        ASSERT_NE(doc, nullptr) << step;
        ASSERT_NE(frame.Opener().OpenDocumentWithPlugin(project, doc->GetPath().c_str(), true, nullptr, true, false),
                  nullptr)
            << step;
    } else if (verb == u"rename-doc") {
        CQDocFile* doc = doc_named(parts.at(1));
        ASSERT_NE(doc, nullptr) << step;
        ASSERT_TRUE(pane->RenameItem(pane->FindItemOfDoc(doc), parts.at(2))) << step;
    } else if (verb == u"move-doc") {
        CQDocFile* doc = doc_named(parts.at(1));
        CQFilter* filter = project->FindFilterByName(parts.at(2), CQFilter::TYPE_FILTER);
        ASSERT_TRUE(doc && filter) << step;
        ASSERT_NO_FATAL_FAILURE(gMoveDocInPane(*pane, doc, filter)) << step;
    } else if (verb == u"remove-doc") {
        // taken out of the project, and its file deleted (as in a file manager)
        CQDocFile* doc = doc_named(parts.at(1));
        ASSERT_NE(doc, nullptr) << step;
        const std::string path = U8(doc->GetPath());
        gSelectPaneItem(*pane, pane->FindItemOfDoc(doc));
        ASSERT_TRUE(pane->RunCommand(ID_SLN_DELETE)) << step;
        ASSERT_EQ(doc_named(parts.at(1)), nullptr) << step;
        ASSERT_TRUE(fs::remove(path)) << step;
    } else if (verb == u"edit" || verb == u"ctrl-s") {
        CTessorDoc* doc = FollowWindowOf(frame, parts.at(1));
        ASSERT_NE(doc, nullptr) << step;
        QWidget* window = FollowFocusedViewer(frame, doc);
        ASSERT_NE(window, nullptr) << step;
        if (verb == u"edit") {
            ASSERT_NO_FATAL_FAILURE(gTypeCommentInClickHandler(doc, window, FollowDataOf(doc)->GetRootGroup())) << step;
        } else {
            CViewerKeyboard(window).Key(Qt::Key_S, Qt::ControlModifier);
            gSettleViewerEvents();
        }
    } else {
        FAIL() << "unknown step " << step;
    }
}

// The child's side: the IDE on TESSOR_FOLLOW_IDE_SOLUTION, its Java tools
// set to a folder that has none (no build here runs the real tools; the
// sample with 文档丙.q, a copy of its start window, stops at the check
// anyway); once up it writes "<out>.ready", waits for TESSOR_FOLLOW_IDE_GO,
// plays the steps of TESSOR_FOLLOW_IDE_STEPS (";" between them), answering
// 否 TESSOR_FOLLOW_IDE_NOS times and then as an unattended IDE does
// (Cancel), and writes to TESSOR_FOLLOW_IDE_OUT what it asked and said and
// each open window: its file's name, its title (without the change mark),
// whether it has changes, and the marks of what it shows. Run only by the
// test below.
using TwoIdeFollowChild = SampleIdeTest;

TEST_F(TwoIdeFollowChild, DISABLED_PlaysItsStepsWhenTold) {
    const char* solution = std::getenv("TESSOR_FOLLOW_IDE_SOLUTION");
    const char* steps = std::getenv("TESSOR_FOLLOW_IDE_STEPS");
    const char* nos = std::getenv("TESSOR_FOLLOW_IDE_NOS");
    const char* go = std::getenv("TESSOR_FOLLOW_IDE_GO");
    const char* out = std::getenv("TESSOR_FOLLOW_IDE_OUT");
    ASSERT_TRUE(solution && steps && nos && go && out);
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(StartIde({solution}));
    ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    ASSERT_TRUE(SetPluginTextSetting(app_->Core(), u"java_sdk_path", U16(root_ + "/no-jdk")));
    frame_->show();
    Settle();
    const std::string meeting = fs::path(out).parent_path().string() + "/";
    WriteChildFileWhole(std::string(out) + ".ready", "ready");
    ASSERT_TRUE(gRunEventsUntil([&] { return ChildFileExists(go); }, 180000));
    for (int i = std::atoi(nos); i > 0; --i) ui.answers.push_back(MESSAGE_BOX_NO);
    const std::string script = steps;
    size_t from = 0;
    for (size_t end; from <= script.size(); from = end + 1) {
        end = std::min(script.find(';', from), script.size());
        ASSERT_NO_FATAL_FAILURE(PlayFollowStep(*frame_, script.substr(from, end - from), meeting));
        Settle();
    }
    std::string text;
    for (const auto& box : ui.boxes) text += "box: " + FollowOneLine(box.text) + "\n";
    for (const auto& line : GeneralOutputLines(*frame_).lines) text += "line: " + U8(line) + "\n";
    for (CTessorDoc* doc : frame_->Documents().GetDocuments()) {
        // (the title's change mark comes when the IDE is next idle)
        std::string title = U8(gFromQString(doc->GetFrame()->windowTitle()));
        if (title.ends_with("*")) title.pop_back();
        text += "window: " + U8(gFileNameOfPath(doc->GetPath())) + "|" + title + "|" +
                (doc->IsModified() ? "changed" : "saved") + "|" + FollowMarksOf(FollowDataOf(doc)) + "\n";
    }
    WriteChildFileWhole(out, text);
}

// What a side wrote, by the lines' kinds ("box", "line", "window").
std::vector<std::string> FollowLines(const std::string& text, const std::string& kind) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = text.substr(from, end - from);
        if (line.starts_with(kind + ": ")) lines.push_back(line.substr(kind.size() + 2));
    }
    return lines;
}

// A case: the steps of the first IDE and of the second, how many times the
// second answers 否, and what the second shows and asks afterwards and what
// the files hold. In the marks, "{ours}" and "{theirs}" stand for the start
// window's comment in the sample's 主窗口.q and in 文档丙.q.
struct FollowCase {
    const char* name;
    std::string first_steps, second_steps;
    int second_nos;
    std::vector<std::string> windows;                             // name|title|changed or saved|marks
    std::vector<std::pair<int, const char16_t*>> boxes;           // message number, file name
    std::vector<std::pair<const char16_t*, std::string>> files;   // file name, its marks
    std::vector<const char16_t*> read_again;                      // files the build's lines name
};

class TwoIdeFollowTest : public SampleIdeTest, public testing::WithParamInterface<FollowCase> {};

TEST_P(TwoIdeFollowTest, TheSecondIdesWindowsShowTheirOwnFiles) {
    const FollowCase& c = GetParam();
    const std::string solution_file = CopySample();
    const std::string folder = root_ + "/示例/你好安卓/";
    // 文档丙.q (its start window's comment 包丙) in the filter 筛丙, and an
    // empty filter 筛子, made and saved by the IDE itself.
    {
        auto* data = new CPrgDocData;
        ASSERT_TRUE(gLoadObjectFromFile(*data, U16(folder + "主窗口.q").c_str()));
        data->GetRootGroup().GetElementAt(1)->SetCommentText(u"包丙");
        ASSERT_TRUE(gSaveObjectToFile(*data, U16(folder + "文档丙.q").c_str()));
        data->Release();
        CFakeUiServices ui;
        ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
        CQProject* project = frame_->Solution().FindProjectByName(kFollowProject);
        ASSERT_NE(project, nullptr);
        CQFilter* holder = project->AddChildFilter(u"筛丙");
        ASSERT_TRUE(holder && project->AddChildFilter(u"筛子"));
        CMemBuffer error;
        ASSERT_NE(holder->AddDocFileByName(U16(folder) + u"文档丙.q", error), nullptr) << U8(error.GetText());
        frame_->Solution().SetModified();
        ASSERT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
        Settle();
        for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
        StopIde();
    }
    const std::string ours = FollowCommentOf(folder + "主窗口.q"), theirs = FollowCommentOf(folder + "文档丙.q");
    ASSERT_NE(ours, theirs);
    const auto marks = [&](std::string text) {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{ours}", ours}, {"{theirs}", theirs}})
            if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
        return text;
    };

    const std::string meeting = root_ + "/meeting";
    fs::create_directories(meeting);
    const std::string first_out = meeting + "/first.txt", second_out = meeting + "/second.txt";
    const std::string go = meeting + "/go";
    const std::string child = "TwoIdeFollowChild.DISABLED_PlaysItsStepsWhenTold";
    const auto side = [&](const char* name, const std::string& steps, int nos, const std::string& out) {
        return CTwoIdes::Side{name, child,
                              {"TESSOR_FOLLOW_IDE_SOLUTION=" + solution_file, "TESSOR_FOLLOW_IDE_STEPS=" + steps,
                               "TESSOR_FOLLOW_IDE_NOS=" + std::to_string(nos), "TESSOR_FOLLOW_IDE_GO=" + go,
                               "TESSOR_FOLLOW_IDE_OUT=" + out}};
    };
    const CTwoIdes ides(root_, side("first", c.first_steps, 8, first_out),
                        side("second", c.second_steps, c.second_nos, second_out));
    // both have read the files before either changes them
    ASSERT_TRUE(ides.Up(first_out, second_out)) << ides.Logs();
    std::ofstream(go) << "go";
    ASSERT_TRUE(WaitForChildFile(first_out, ides.First(), 240)) << ides.Logs();
    ASSERT_TRUE(WaitForChildFile(second_out, ides.Second(), 240)) << ides.Logs();

    const std::string said = FileBytes(second_out);
    std::vector<std::string> windows;
    for (const std::string& window : c.windows) windows.push_back(marks(window));
    EXPECT_EQ(FollowLines(said, "window"), windows) << said;
    std::vector<std::string> boxes;
    for (const auto& [number, file] : c.boxes) boxes.push_back(FollowOneLine(gFormatIdeMessage(number, (U16(folder) + file).c_str())));
    EXPECT_EQ(FollowLines(said, "box"), boxes) << said;
    for (const auto& [file, wanted] : c.files) EXPECT_EQ(FollowMarksOfFile(folder + U8(file)), marks(wanted)) << U8(file);
    std::vector<std::string> read_again;
    for (const std::string& line : FollowLines(said, "line"))
        if (line.find("编译前已重新读入") != std::string::npos) read_again.push_back(line);
    std::vector<std::string> wanted_read_again;
    for (const char16_t* file : c.read_again)
        wanted_read_again.push_back(U8(gFormatIdeMessage(kMsgDocumentReadAgainForBuild, (U16(folder) + file).c_str())));
    EXPECT_EQ(read_again, wanted_read_again) << said;
}

// The second opens 文档丙.q; once the first saved its change, it drags the
// document into 筛子, saves all (否 to the question about the project
// file), then edits its window and presses Ctrl+S.
std::string SecondSteps(const std::string& window, const std::string& also_open = "") {
    return "open|文档丙.q;" + also_open + "signal|second-open;wait|first-done;move-doc|文档丙.q|筛子;save-all;edit|" +
           window + ";ctrl-s|" + window;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoIdeFollowTest,
    testing::Values(
        // The first swaps the names of 主窗口.q and 文档丙.q through 临时.q:
        // the second's window shows 主窗口.q, the file it read, and Ctrl+S
        // writes its edit there without a question; 文档丙.q keeps the start
        // window.
        FollowCase{"ASwapOfTheOpenFilesName",
                   "wait|second-open;rename-doc|主窗口.q|临时.q;rename-doc|文档丙.q|主窗口.q;rename-doc|临时.q|文档丙.q;save-all;"
                   "signal|first-done",
                   SecondSteps("主窗口.q"),
                   1,
                   {"主窗口.q|主窗口.q|saved|{theirs}/改过"},
                   {{kMsgTableFileChangedOnDisk, u"你好安卓.qprj"}},
                   {{u"主窗口.q", "{theirs}/改过"}, {u"文档丙.q", "{ours}/原样"}},
                   {}},
        // The same with both documents open in the second: each window
        // follows its own file.
        FollowCase{"ASwapOfTwoOpenFilesNames",
                   "wait|second-open;rename-doc|主窗口.q|临时.q;rename-doc|文档丙.q|主窗口.q;rename-doc|临时.q|文档丙.q;"
                   "save-all;signal|first-done",
                   SecondSteps("主窗口.q", "open|主窗口.q;"),
                   1,
                   {"主窗口.q|主窗口.q|saved|{theirs}/改过", "文档丙.q|文档丙.q|saved|{ours}/原样"},
                   {{kMsgTableFileChangedOnDisk, u"你好安卓.qprj"}},
                   {{u"主窗口.q", "{theirs}/改过"}, {u"文档丙.q", "{ours}/原样"}},
                   {}},
        // The same where the second changed nothing of the project: its
        // 全部保存 takes the first's project file as it is, asking nothing.
        FollowCase{"ASwapTakenWithoutAQuestion",
                   "wait|second-open;rename-doc|主窗口.q|临时.q;rename-doc|文档丙.q|主窗口.q;rename-doc|临时.q|文档丙.q;"
                   "save-all;signal|first-done",
                   "open|文档丙.q;signal|second-open;wait|first-done;save-all;edit|主窗口.q;ctrl-s|主窗口.q",
                   0,
                   {"主窗口.q|主窗口.q|saved|{theirs}/改过"},
                   {},
                   {{u"主窗口.q", "{theirs}/改过"}, {u"文档丙.q", "{ours}/原样"}},
                   {}},
        // The first renames 文档丙.q to 文档丁.q: the window follows, Ctrl+S
        // writes 文档丁.q and makes no 文档丙.q.
        FollowCase{"ARenameOfTheOpenFile",
                   "wait|second-open;rename-doc|文档丙.q|文档丁.q;save-all;signal|first-done",
                   SecondSteps("文档丁.q"),
                   1,
                   {"文档丁.q|文档丁.q|saved|{theirs}/改过"},
                   {{kMsgTableFileChangedOnDisk, u"你好安卓.qprj"}},
                   {{u"文档丁.q", "{theirs}/改过"}, {u"文档丙.q", "absent"}},
                   {}},
        // The same, where the second's project file is written by its own
        // rename of another document in the solution pane.
        FollowCase{"ARenameOfTheOpenFileMetByARenameHere",
                   "wait|second-open;rename-doc|文档丙.q|文档丁.q;save-all;signal|first-done",
                   "open|文档丙.q;signal|second-open;wait|first-done;rename-doc|主窗口.q|主窗口二.q;edit|文档丁.q;"
                   "ctrl-s|文档丁.q",
                   1,
                   {"文档丁.q|文档丁.q|saved|{theirs}/改过"},
                   {{kMsgTableFileChangedOnDisk, u"你好安卓.qprj"}},
                   {{u"文档丁.q", "{theirs}/改过"}, {u"文档丙.q", "absent"}, {u"主窗口二.q", "{ours}/原样"}},
                   {}},
        // The first takes 文档丙.q out and deletes its file: the window keeps
        // its text and its name, and Ctrl+S asks as for a removed file
        // (Cancel: nothing is written).
        FollowCase{"ARemovalOfTheOpenFile",
                   "wait|second-open;remove-doc|文档丙.q;save-all;signal|first-done",
                   SecondSteps("文档丙.q"),
                   1,
                   {"文档丙.q|文档丙.q|changed|{theirs}/改过"},
                   {{kMsgTableFileChangedOnDisk, u"你好安卓.qprj"}, {kMsgFileGoneSinceRead, u"文档丙.q"}},
                   {{u"文档丙.q", "absent"}, {u"主窗口.q", "{ours}/原样"}},
                   {}},
        // The second has 主窗口.q open and unchanged; the first edits and
        // saves it; the second's build reads its window again first and
        // says so.
        FollowCase{"ABuildOfAFileChangedElsewhere",
                   "wait|second-open;open|主窗口.q;edit|主窗口.q;ctrl-s|主窗口.q;signal|first-done",
                   "open|主窗口.q;signal|second-open;wait|first-done;build",
                   0,
                   {"主窗口.q|主窗口.q|saved|{ours}/改过"},
                   {},
                   {{u"主窗口.q", "{ours}/改过"}},
                   {u"主窗口.q"}}),
    [](const testing::TestParamInfo<FollowCase>& info) { return info.param.name; });

}  // namespace
