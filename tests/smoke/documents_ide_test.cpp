// What the IDE keeps of documents, projects and solutions, through the real
// IDE with its real plug-ins on a copy of the sample: discarded edits stay
// discarded, Save As gives the window to the new file, a project file opened
// alone stays as it is, and the recent-solution list outlives the IDE.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/nedocdata.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "sampletest.h"

namespace {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A Save As picker that answers a prepared path.
class CSaveAsAnswer : public IDesktopServices {
public:
    CSaveAsAnswer() { previous_ = gSetDesktopServices(this); }
    ~CSaveAsAnswer() { gSetDesktopServices(previous_); }
    bool PickSaveFile(void*, const std::u16string&, std::u16string& path) override {
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    bool OpenUrl(const std::u16string&) override { return false; }
    int64_t GetTickCount() override { return 0; }
    std::u16string answer;

private:
    IDesktopServices* previous_;
};

// The start window class of a program document (its second root element).
CPrgElement* StartWindowOf(CComQDocument* document) {
    auto* data = document ? static_cast<CPrgDocData*>(document->GetDocData(nullptr)) : nullptr;
    if (!data || data->GetRootGroup().GetCount() < 2) return nullptr;
    return data->GetRootGroup().GetElementAt(1);
}

// The comment of the start window as a file holds it.
std::u16string StoredComment(const std::u16string& path) {
    auto* doc = new CPrgDocData;
    std::u16string comment = u"(unreadable)";
    if (gLoadObjectFromFile(*doc, path.c_str()) && doc->GetRootGroup().GetCount() >= 2)
        comment = doc->GetRootGroup().GetElementAt(1)->GetCommentText();
    doc->Release();
    return comment;
}

constexpr const char16_t* kSampleComment = u"程序启动时显示的窗口";

class DocumentsIdeTest : public SampleTest {
protected:
    void StartIde(std::vector<std::string> args) {
        command_line_ = std::make_unique<CSampleCommandLine>(std::move(args));
        app_ = std::make_unique<CSampleApp>(command_line_->argc, command_line_->argv.data());
        ASSERT_TRUE(app_->Core().InitInstance(app_->GetArguments()));
        frame_ = app_->GetFrame();
        ASSERT_NE(frame_, nullptr);
        ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    }
    void StopIde() {
        if (app_) app_->Shutdown();
        app_.reset();
        command_line_.reset();
        frame_ = nullptr;
    }
    void TearDown() override {
        StopIde();
        SampleTest::TearDown();
    }
    static void Settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    CTessorDoc* Open(const std::u16string& path) {
        return frame_->Opener().OpenDocumentWithPlugin(nullptr, path.c_str(), false, nullptr, true, false);
    }
    // Changes the start window's comment as an edit does: the document is modified.
    static void Edit(CTessorDoc* doc) {
        CPrgElement* window = StartWindowOf(doc->GetDocument());
        ASSERT_NE(window, nullptr);
        window->SetCommentText(u"改过的注释");
        static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr))->SetModified(1);
        ASSERT_TRUE(doc->IsModified());
    }
    // The document as the solution's entry holds it (what go-to-definition,
    // the designer and completion read).
    CComQDocument* HeldDocument(const std::u16string& path) {
        CQDocFile* file = frame_->Solution().FindDocFile(path);
        return file && file->GetOpenDocument() ? file->GetOpenDocument()->GetDocument() : nullptr;
    }

    CFakeUiServices ui_;
    std::unique_ptr<CSampleCommandLine> command_line_;
    std::unique_ptr<CSampleApp> app_;
    CMainFrame* frame_ = nullptr;
};

struct DiscardCase {
    const char* name;
    bool close_solution;  // else the document's window
};

class DiscardTest : public DocumentsIdeTest, public testing::WithParamInterface<DiscardCase> {};

// Edit, close with "否", open again: the file's content, not modified; the
// held document and a later save-all keep to the file.
TEST_P(DiscardTest, DiscardedEditsStayDiscarded) {
    const std::string solution_file = CopySample();
    const std::u16string path = U16(root_ + "/示例/") + kSampleDocumentFile;
    const std::string before = ReadFileBytes(U8(path));
    StartIde({solution_file});
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Edit(doc);
    ui_.answers.push_back(MESSAGE_BOX_NO);
    if (GetParam().close_solution) {
        ASSERT_TRUE(frame_->Opener().CloseSolution());
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, u"当前解决方案或所打开文档内容已经被修改,请问是否保存?");
        Settle();
        ASSERT_TRUE(frame_->Opener().OpenSolution(U16(solution_file).c_str(), false));
    } else {
        ASSERT_TRUE(doc->CloseWithSavePrompt(false));
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, u"当前文档文件\"" + path + u"\"已经被修改,请问是否保存?");
    }
    Settle();
    ui_.boxes.clear();
    CComQDocument* held = HeldDocument(path);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->IsModified());
    EXPECT_EQ(std::u16string(StartWindowOf(held)->GetCommentText()), kSampleComment);

    CTessorDoc* again = frame_->Opener().FindOpenDocument(path);
    if (!again) again = Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(again->BuildTitle(), u"主窗口.q");
    EXPECT_EQ(std::u16string(StartWindowOf(again->GetDocument())->GetCommentText()), kSampleComment);
    // Save-all writes nothing of the discarded edit.
    EXPECT_TRUE(frame_->Opener().SaveAll());
    EXPECT_EQ(StoredComment(path), kSampleComment);
    EXPECT_EQ(ReadFileBytes(U8(path)), before);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

INSTANTIATE_TEST_SUITE_P(Closes, DiscardTest,
                         testing::Values(DiscardCase{"window", false}, DiscardCase{"solution", true}),
                         [](const testing::TestParamInfo<DiscardCase>& info) { return info.param.name; });

// Save As: the window is the new file's; the old file keeps its content and
// its window, opened again, says so; closing both asks nothing.
TEST_F(DocumentsIdeTest, SaveAsGivesTheWindowToTheNewFile) {
    const std::string solution_file = CopySample();
    const std::u16string path = U16(root_ + "/示例/") + kSampleDocumentFile;
    const std::u16string copy = U16(root_ + "/示例/你好安卓/副本.q");
    StartIde({solution_file});
    CSaveAsAnswer picker;
    picker.answer = copy;
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Edit(doc);
    ASSERT_TRUE(doc->RouteCommand(ID_FILE_SAVE_AS, nullptr));
    Settle();
    EXPECT_EQ(doc->GetPath(), copy);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->BuildTitle(), u"副本.q");
    EXPECT_EQ(doc->GetProject(), nullptr);  // the project does not hold the new file
    EXPECT_EQ(frame_->Opener().FindOpenDocument(copy), doc);
    EXPECT_EQ(frame_->Opener().FindOpenDocument(path), nullptr);
    EXPECT_EQ(StoredComment(copy), u"改过的注释");
    EXPECT_EQ(StoredComment(path), kSampleComment);
    // The solution's entry of the old file holds the old content.
    CComQDocument* held = HeldDocument(path);
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(held->IsModified());
    EXPECT_EQ(std::u16string(StartWindowOf(held)->GetCommentText()), kSampleComment);

    CTessorDoc* old = Open(path);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(old, doc);
    EXPECT_FALSE(old->IsModified());
    EXPECT_EQ(std::u16string(StartWindowOf(old->GetDocument())->GetCommentText()), kSampleComment);
    EXPECT_TRUE(old->CloseWithSavePrompt(false));
    EXPECT_TRUE(doc->CloseWithSavePrompt(false));
    Settle();
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    EXPECT_EQ(StoredComment(copy), u"改过的注释");
    EXPECT_EQ(StoredComment(path), kSampleComment);
}

// A project file opened alone: a solution beside it names it, and the
// project file (read-only here) stays byte for byte as it was, also after
// the solution closes.
TEST_F(DocumentsIdeTest, AProjectFileOpenedAloneStaysAsItWas) {
    CopySample();
    const std::string folder = root_ + "/示例/你好安卓/";
    const std::string project_file = folder + "你好安卓.qprj";
    std::filesystem::remove(root_ + "/示例/" + U8(kSampleSolutionFile));
    const std::string before = ReadFileBytes(project_file);
    ASSERT_FALSE(before.empty());
    chmod(project_file.c_str(), 0444);
    StartIde({});
    ui_.answers.push_back(MESSAGE_BOX_YES);
    ASSERT_TRUE(frame_->Opener().OpenDocumentFile(U16(project_file).c_str(), true));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(u"项目文件不能被单独打开"), std::u16string::npos) << U8(ui_.boxes[0].text);
    CQSolution& solution = frame_->Solution();
    ASSERT_TRUE(solution.IsOpen());
    EXPECT_EQ(U8(solution.GetPath()), folder + "你好安卓.qsln");
    CQProject* project = solution.FindProjectByName(u"你好安卓");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->GetProjectType(), nullptr);
    EXPECT_EQ(project->GetChild(0)->GetDocFileCount(), 1);
    EXPECT_EQ(ReadFileBytes(project_file), before);
    ASSERT_TRUE(frame_->Opener().CloseSolution());
    EXPECT_EQ(ReadFileBytes(project_file), before);
    ASSERT_EQ(ui_.boxes.size(), 1u) << U8(ui_.boxes.back().text);
    chmod(project_file.c_str(), 0644);
}

// Logging out or shutting down asks about unsaved changes as closing the
// solution does; Cancel keeps the session (and everything) open.
TEST_F(DocumentsIdeTest, TheSessionsEndAsksToSave) {
    const std::string solution_file = CopySample();
    const std::u16string path = U16(root_ + "/示例/") + kSampleDocumentFile;
    StartIde({solution_file});
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Edit(doc);
    // Without leave to ask nothing is asked and nothing closes.
    EXPECT_TRUE(app_->OnSessionEnding(false));
    EXPECT_TRUE(ui_.boxes.empty());
    ui_.answers.push_back(MESSAGE_BOX_CANCEL);
    EXPECT_FALSE(app_->OnSessionEnding(true));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"当前解决方案或所打开文档内容已经被修改,请问是否保存?");
    EXPECT_TRUE(frame_->Solution().IsOpen());
    EXPECT_TRUE(doc->IsModified());
    ui_.answers.push_back(MESSAGE_BOX_YES);
    EXPECT_TRUE(app_->OnSessionEnding(true));
    EXPECT_FALSE(frame_->Solution().IsOpen());
    EXPECT_EQ(StoredComment(path), u"改过的注释");
}

// The recent-solution list: kept as solutions open, written at exit, read
// at the next start and shown in the File menu, whose entry opens it.
TEST_F(DocumentsIdeTest, TheRecentSolutionListSurvivesARestart) {
    const std::string solution_file = CopySample();
    StartIde({solution_file});
    ASSERT_TRUE(frame_->Solution().IsOpen());
    ASSERT_EQ(app_->GetRecentSolutions().GetEntries(), std::vector<std::u16string>{U16(solution_file)});
    StopIde();

    StartIde({});
    EXPECT_FALSE(frame_->Solution().IsOpen());
    ASSERT_EQ(app_->GetRecentSolutions().GetEntries(), std::vector<std::u16string>{U16(solution_file)});
    QMenu* recent = nullptr;
    for (QAction* top : frame_->menuBar()->actions())
        if (top->menu())
            for (QAction* item : top->menu()->actions())
                if (item->menu() && item->text() == QStringLiteral("最近的解决方案(&R)")) recent = item->menu();
    ASSERT_NE(recent, nullptr);
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    QAction* entry = recent->actions().front();
    EXPECT_EQ(gFromQString(entry->text()), u"&1 " + U16(solution_file));
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    EXPECT_TRUE(frame_->Solution().IsOpen());
    EXPECT_EQ(U8(frame_->Solution().GetPath()), solution_file);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

}  // namespace

namespace {

// Files as Linux has them, through the real IDE: a '\' in a folder's name
// is part of the name (the solution under "X\Y" opens and saves there, not
// under "X/Y"), a document opened through a link is saved into the file the
// link names, and an unchanged read-only solution saves (as a build saves it
// first) without a word.
TEST_F(DocumentsIdeTest, FilesAreSavedWhereLinuxHasThem) {
    // two copies of the sample, in "X\Y" and in "X/Y"
    const std::string sample = CopySample();
    const std::string folder = std::filesystem::path(sample).parent_path().string();
    for (const std::string top : {"/X\\Y", "/X/Y"}) {
        std::filesystem::create_directories(root_ + top);
        std::filesystem::copy(folder, root_ + top + "/示例", std::filesystem::copy_options::recursive);
    }
    const std::string document = "/示例/" + U8(kSampleDocumentFile);
    const std::string other_before = ReadFileBytes(root_ + "/X/Y" + document);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    StartIde({"X\\Y/示例/" + U8(kSampleSolutionFile)});
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(frame_->Solution().GetPath(), U16(root_ + "/X\\Y/示例/") + kSampleSolutionFile);
    const std::u16string path = U16(root_ + "/X\\Y" + document);
    ASSERT_NE(frame_->Solution().FindDocFile(path), nullptr);
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Edit(doc);
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(StoredComment(path), u"改过的注释");
    EXPECT_EQ(ReadFileBytes(root_ + "/X/Y" + document), other_before);
    ASSERT_TRUE(doc->CloseWithSavePrompt(false));
    Settle();

    // a document reached through a link
    const std::string target = root_ + "/X\\Y" + document;
    const std::string link = root_ + "/链接.q";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    CTessorDoc* linked = Open(U16(link));
    ASSERT_NE(linked, nullptr);
    Edit(linked);
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_FALSE(linked->IsModified());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(StoredComment(U16(target)), u"改过的注释");

    // the solution file read-only and unchanged: saving all writes nothing and says nothing
    const std::string solution_file = root_ + "/X\\Y/示例/" + U8(kSampleSolutionFile);
    ASSERT_TRUE(frame_->Opener().SaveAll());
    struct stat before {};
    ASSERT_EQ(stat(solution_file.c_str(), &before), 0);
    ASSERT_EQ(chmod(solution_file.c_str(), 0444), 0);
    ui_.boxes.clear();
    EXPECT_TRUE(frame_->Opener().SaveAll());
    struct stat after {};
    ASSERT_EQ(stat(solution_file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
    chmod(solution_file.c_str(), 0644);
}

}  // namespace

namespace {

// Closing a changed solution whose file cannot be written: the failure, then
// the question whether to keep the work; Yes keeps the solution open, No
// closes it without the change.
TEST_F(DocumentsIdeTest, AFailedSolutionSaveOnCloseAsksWhetherToKeepTheWork) {
    const std::string solution_file = CopySample();
    const std::string before = ReadFileBytes(solution_file);
    StartIde({solution_file});
    ASSERT_EQ(chmod(solution_file.c_str(), 0444), 0);
    const std::u16string name = u"改过的方案";
    for (int answer : {MESSAGE_BOX_YES, MESSAGE_BOX_NO}) {
        SCOPED_TRACE(answer == MESSAGE_BOX_YES ? "yes" : "no");
        frame_->Solution().SetName(name);
        frame_->Solution().SetModified(true);
        ui_.boxes.clear();
        ui_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_OK, answer};
        EXPECT_EQ(frame_->Opener().CloseSolution(), answer == MESSAGE_BOX_NO);
        ASSERT_EQ(ui_.boxes.size(), 3u);
        EXPECT_EQ(ui_.boxes[2].text, u"当前解决方案\"" + name + u"\"保存失败,请问是否保留所作的修改(不关闭该解决方案)?");
        EXPECT_EQ(frame_->Solution().IsOpen(), answer == MESSAGE_BOX_YES);
        EXPECT_EQ(ReadFileBytes(solution_file), before);
    }
    chmod(solution_file.c_str(), 0644);
}

}  // namespace
