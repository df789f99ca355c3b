// What the IDE keeps of documents, projects and solutions, through the real
// IDE with its real plug-ins on a copy of the sample: discarded edits stay
// discarded, Save As gives the window to the new file (with the chosen
// type's extension), renaming an open document keeps its window, a project
// file opened alone stays as it is, a new project is saved with its
// solution, the end of the desktop session closes only when it goes ahead,
// project settings the dialog does not show stay, and the recent-solution
// list outlives the IDE.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/core/nedocdata.h"
#include "foundation/textproptable.h"
#include "ide/core/idecommandids.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/basedialog.h"
#include "ide/ui/childframe.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/framemenu.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/newprojectdialog.h"
#include "ide/ui/propertygrid.h"
#include "ide/ui/qtext.h"
#include "ide/ui/settingdialog.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "newprojectdialog.h"
#include "sampleide.h"
#include "startwindow.h"
#include "tests/common/modalanswer.h"
#include "viewerkeyboard.h"

namespace {

// A Save As picker that answers a prepared path with the filter entry it
// was shown with, and keeps the filter and that entry.
class CSaveAsAnswer : public IDesktopServices {
public:
    CSaveAsAnswer() { previous_ = gSetDesktopServices(this); }
    ~CSaveAsAnswer() { gSetDesktopServices(previous_); }
    bool PickSaveFile(void*, const std::u16string& filter, std::u16string& path, int& filter_index) override {
        shown_filter = filter;
        shown_index = filter_index;
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    bool OpenUrl(const std::u16string&) override { return false; }
    int64_t GetTickCount() override { return 0; }
    std::u16string answer;
    std::u16string shown_filter;
    int shown_index = -2;

private:
    IDesktopServices* previous_;
};

// Clicks a dialog's button of that text.
bool ClickButton(QDialog& dialog, const QString& text) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return true;
        }
    return false;
}

// The values of a table file's rows whose key ends with `suffix`.
std::vector<std::u16string> RowsEndingWith(const std::string& path, const std::u16string& suffix) {
    CUniqueTextPropertyTable table;
    std::vector<std::u16string> values;
    if (!table.LoadFromFile(U16(path).c_str())) return {u"(unreadable)"};
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        const std::u16string key = table.GetKeyAt(i);
        if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            values.push_back(table.GetValueAt(i));
    }
    return values;
}

class DocumentsIdeTest : public SampleIdeTest {
protected:
    // Starts the IDE with its three plug-ins. Call through ASSERT_NO_FATAL_FAILURE.
    void StartIde(std::vector<std::string> args) {
        ASSERT_NO_FATAL_FAILURE(SampleIdeTest::StartIde(std::move(args)));
        ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    }
    CTessorDoc* Open(const std::u16string& path) {
        return frame_->Opener().OpenDocumentWithPlugin(nullptr, path.c_str(), false, nullptr, true, false);
    }
    // Opens a document of the active project with its plug-in.
    CTessorDoc* OpenInProject(const std::u16string& path) {
        return frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(), path.c_str(), false,
                                                       nullptr, true, false);
    }
    // The sample written with a second program document in its project (a
    // copy of the first at `second_path`), and the IDE started on it with
    // its main window shown and active.
    void StartIdeWithSecondDocument(const std::u16string& second_path) {
        const std::string folder = root_ + "/示例/";
        CMemBuffer error;
        ASSERT_TRUE(gWriteSampleSolution(U16(folder), error, kSamplePackage, nullptr, {second_path}))
            << U8(error.GetText());
        std::filesystem::copy_file(folder + U8(kSampleDocumentFile), U8(second_path));
        ASSERT_NO_FATAL_FAILURE(StartIde({folder + U8(kSampleSolutionFile)}));
        frame_->resize(1000, 700);
        frame_->show();
        frame_->activateWindow();
    }
    // The IDE started on a copy of the sample with its program document
    // (SampleDocumentPath) open and edited as Edit does. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartOnEditedSample(CTessorDoc*& doc) {
        ASSERT_NO_FATAL_FAILURE(StartIde({CopySample()}));
        doc = Open(SampleDocumentPath());
        ASSERT_NE(doc, nullptr);
        ASSERT_NO_FATAL_FAILURE(Edit(doc));
    }
    std::u16string SampleDocumentPath() const { return U16(root_ + "/示例/") + kSampleDocumentFile; }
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
    const std::string before = FileBytes(U8(path));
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
    EXPECT_EQ(FileBytes(U8(path)), before);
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

// Save As with a name typed without an extension: the picker shows the
// document's own type first, the file written is that name with the
// type's extension (which the Open dialog's filter shows), and the window
// and the main window's caption name it at once.
TEST_F(DocumentsIdeTest, SaveAsAddsTheTypesExtensionAndRetitlesAtOnce) {
    const std::string solution_file = CopySample();
    const std::u16string path = U16(root_ + "/示例/") + kSampleDocumentFile;
    const std::u16string typed = U16(root_ + "/示例/你好安卓/副本");
    StartIde({solution_file});
    frame_->show();
    frame_->activateWindow();
    CSaveAsAnswer picker;
    picker.answer = typed;
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    Settle();
    ASSERT_EQ(frame_->GetActiveDocument(), doc);
    Edit(doc);
    frame_->UpdateFrameTitle(false);
    EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("主窗口.q*"))) << frame_->windowTitle().toStdString();
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE_AS));
    // The picker was shown with the program document type's own entry.
    ASSERT_GE(picker.shown_index, 0);
    EXPECT_EQ(gFilterEntryOfExtension(picker.shown_filter, u"q"), picker.shown_index);
    EXPECT_EQ(doc->GetPath(), typed + u".q");
    EXPECT_TRUE(std::filesystem::is_regular_file(U8(typed + u".q")));
    EXPECT_FALSE(std::filesystem::exists(U8(typed)));
    EXPECT_EQ(StoredComment(typed + u".q"), u"改过的注释");
    EXPECT_EQ(doc->GetFrame()->windowTitle(), QStringLiteral("副本.q"));
    EXPECT_TRUE(frame_->windowTitle().contains(QStringLiteral("/副本.q]"))) << frame_->windowTitle().toStdString();
    EXPECT_FALSE(frame_->windowTitle().contains(QStringLiteral("主窗口"))) << frame_->windowTitle().toStdString();
    // The name is also what the open-file filter of program documents shows.
    EXPECT_NE(frame_->Opener().BuildDocumentFilter().find(u"*.q"), std::u16string::npos);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // A name without an extension whose file with it exists asks first; No
    // writes nothing.
    picker.answer = U16(root_ + "/示例/你好安卓/主窗口");
    Edit(doc);
    ui_.answers.push_back(MESSAGE_BOX_NO);
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE_AS));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(path), std::u16string::npos) << U8(ui_.boxes[0].text);
    EXPECT_EQ(doc->GetPath(), typed + u".q");
    EXPECT_EQ(StoredComment(path), kSampleComment);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/示例/你好安卓/主窗口"));
}

// Renaming an open document in the solution pane (F2, the new name, Enter)
// keeps every document window as it was: the renamed one stays open under
// its new name, with its unsaved change, and the other keeps its place.
TEST_F(DocumentsIdeTest, RenamingAnOpenDocumentKeepsEveryWindow) {
    const std::string folder = root_ + "/示例/";
    const std::u16string main_path = U16(folder) + kSampleDocumentFile;
    const std::u16string second_path = U16(folder + "你好安卓/第二.q");
    const std::u16string renamed_path = U16(folder + "你好安卓/其它.q");
    ASSERT_NO_FATAL_FAILURE(StartIdeWithSecondDocument(second_path));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    CTessorDoc* second = OpenInProject(second_path);
    CTessorDoc* main = OpenInProject(main_path);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(main, nullptr);
    Edit(second);
    Settle();
    QMdiSubWindow* second_window = second->GetFrame();
    QMdiSubWindow* main_window = main->GetFrame();
    ASSERT_TRUE(second_window && main_window);
    const QRect second_place = second_window->geometry();
    const QRect main_place = main_window->geometry();
    ASSERT_GT(main_place.width(), 300);
    ASSERT_GT(main_place.height(), 200);

    CSolutionView* pane = frame_->GetSolutionPane();
    pane->show();
    pane->RefreshTree();
    CSolutionTreeCtrl* tree = pane->GetTree();
    QTreeWidgetItem* item = pane->FindItemOfDoc(project->FindDocFileInTree(second_path));
    ASSERT_NE(item, nullptr);
    tree->SelectOnlyItem(item);
    tree->setFocus(Qt::OtherFocusReason);
    Settle();
    CViewerKeyboard(tree).Key(Qt::Key_F2);
    Settle();
    ASSERT_TRUE(tree->IsEditingLabel());
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(gFromQString(editor->text()), u"第二.q");
    editor->clear();
    CViewerKeyboard typing(editor);
    typing.Type(u"其它.q");
    typing.Key(Qt::Key_Return);
    for (int i = 0; i < 20 && !std::filesystem::exists(U8(renamed_path)); ++i) Settle();
    Settle();
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ASSERT_TRUE(std::filesystem::is_regular_file(U8(renamed_path)));
    EXPECT_FALSE(std::filesystem::exists(U8(second_path)));
    EXPECT_NE(project->FindDocFileInTree(renamed_path), nullptr);

    // Both windows are still there, where they were.
    ASSERT_EQ(frame_->Opener().FindOpenDocument(renamed_path), second);
    EXPECT_EQ(frame_->Opener().FindOpenDocument(second_path), nullptr);
    ASSERT_EQ(frame_->Opener().FindOpenDocument(main_path), main);
    EXPECT_EQ(second->GetFrame(), second_window);
    EXPECT_EQ(main->GetFrame(), main_window);
    EXPECT_EQ(second_window->geometry(), second_place);
    EXPECT_EQ(main_window->geometry(), main_place);
    EXPECT_FALSE(main_window->isHidden());
    EXPECT_FALSE(second_window->isHidden());
    EXPECT_EQ(second_window->windowTitle(), QStringLiteral("其它.q*"));
    EXPECT_EQ(second->GetProject(), project);
    // The unsaved change went along; saving writes it to the new file.
    EXPECT_TRUE(second->IsModified());
    EXPECT_EQ(std::u16string(StartWindowOf(second->GetDocument())->GetCommentText()), u"改过的注释");
    EXPECT_TRUE(frame_->Opener().SaveAll());
    EXPECT_EQ(StoredComment(renamed_path), u"改过的注释");
    EXPECT_FALSE(std::filesystem::exists(U8(second_path)));
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// Closing the front document window (文件 > 关闭) brings the one before it
// to the front filling the document area, not as a small window in a grey
// area.
TEST_F(DocumentsIdeTest, ClosingTheFrontWindowLeavesTheNextOneWhole) {
    const std::string folder = root_ + "/示例/";
    const std::u16string main_path = U16(folder) + kSampleDocumentFile;
    const std::u16string second_path = U16(folder + "你好安卓/第二.q");
    ASSERT_NO_FATAL_FAILURE(StartIdeWithSecondDocument(second_path));
    CTessorDoc* main = OpenInProject(main_path);
    ASSERT_NE(main, nullptr);
    Settle();
    QMdiSubWindow* main_window = main->GetFrame();
    const QRect whole = main_window->geometry();
    ASSERT_TRUE(main_window->isMaximized());
    CTessorDoc* second = OpenInProject(second_path);
    ASSERT_NE(second, nullptr);
    Settle();
    ASSERT_EQ(frame_->GetActiveDocument(), second);
    ASSERT_TRUE(frame_->ExecuteCommand(57602));  // close
    Settle();
    EXPECT_EQ(frame_->Opener().FindOpenDocument(second_path), nullptr);
    ASSERT_EQ(frame_->GetActiveDocument(), main);
    EXPECT_TRUE(main_window->isMaximized());
    EXPECT_EQ(main_window->geometry(), whole);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// A project file opened alone: a solution beside it names it, and the
// project file (read-only here) stays byte for byte as it was, also after
// the solution closes.
TEST_F(DocumentsIdeTest, AProjectFileOpenedAloneStaysAsItWas) {
    CopySample();
    const std::string folder = root_ + "/示例/你好安卓/";
    const std::string project_file = folder + "你好安卓.qprj";
    std::filesystem::remove(root_ + "/示例/" + U8(kSampleSolutionFile));
    const std::string before = FileBytes(project_file);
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
    EXPECT_EQ(FileBytes(project_file), before);
    ASSERT_TRUE(frame_->Opener().CloseSolution());
    EXPECT_EQ(FileBytes(project_file), before);
    ASSERT_EQ(ui_.boxes.size(), 1u) << U8(ui_.boxes.back().text);
    chmod(project_file.c_str(), 0644);
}

// Logging out or shutting down: when the session manager asks for the data,
// the IDE asks about unsaved changes as closing the solution does and saves
// as answered, but closes nothing, since another program may still cancel
// the end; Cancel cancels it. Only when the end goes ahead (the session
// manager quits the application) does the solution close, as answered and
// without asking again.
struct SessionCase {
    const char* name;
    int answer;
    const char16_t* stored_after_quit;
};

class SessionEndTest : public DocumentsIdeTest, public testing::WithParamInterface<SessionCase> {};

TEST_P(SessionEndTest, TheSessionsEndAsksAndClosesOnlyWhenItGoesAhead) {
    const std::u16string path = SampleDocumentPath();
    CTessorDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnEditedSample(doc));
    // Without leave to ask nothing is asked and nothing closes.
    EXPECT_TRUE(app_->OnSessionEnding(false));
    EXPECT_TRUE(ui_.boxes.empty());
    ui_.answers.push_back(MESSAGE_BOX_CANCEL);
    EXPECT_FALSE(app_->OnSessionEnding(true));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"当前解决方案或所打开文档内容已经被修改,请问是否保存?");
    EXPECT_TRUE(frame_->Solution().IsOpen());
    EXPECT_TRUE(doc->IsModified());

    ui_.answers.push_back(GetParam().answer);
    EXPECT_TRUE(app_->OnSessionEnding(true));
    ASSERT_EQ(ui_.boxes.size(), 2u);
    // Another program may still cancel the end: everything stays open, the
    // edit too, and a "yes" has saved it.
    EXPECT_TRUE(frame_->Solution().IsOpen());
    ASSERT_EQ(frame_->Opener().FindOpenDocument(path), doc);
    EXPECT_EQ(std::u16string(StartWindowOf(doc->GetDocument())->GetCommentText()), u"改过的注释");
    EXPECT_EQ(doc->IsModified(), GetParam().answer == MESSAGE_BOX_NO);
    EXPECT_EQ(StoredComment(path), GetParam().answer == MESSAGE_BOX_YES ? u"改过的注释" : kSampleComment);

    // The end goes ahead: the session manager quits the running IDE, and
    // the solution closes without another question.
    bool quit_sent = false;
    QTimer::singleShot(0, app_.get(), [&] {
        quit_sent = true;
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(app_.get(), &quit);
    });
    app_->exec();
    EXPECT_TRUE(quit_sent);
    Settle();
    EXPECT_EQ(ui_.boxes.size(), 2u);
    EXPECT_FALSE(frame_->Solution().IsOpen());
    EXPECT_EQ(frame_->Opener().FindOpenDocument(path), nullptr);
    EXPECT_EQ(StoredComment(path), GetParam().stored_after_quit);
}

INSTANTIATE_TEST_SUITE_P(Answers, SessionEndTest,
                         testing::Values(SessionCase{"Yes", MESSAGE_BOX_YES, u"改过的注释"},
                                         SessionCase{"No", MESSAGE_BOX_NO, kSampleComment}),
                         [](const testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

// A session's end that was cancelled after "no": the changes stay, and
// closing the IDE later asks again.
TEST_F(DocumentsIdeTest, AfterACancelledSessionEndClosingAsksAgain) {
    const std::u16string path = SampleDocumentPath();
    CTessorDoc* doc = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnEditedSample(doc));
    ui_.answers.push_back(MESSAGE_BOX_NO);
    EXPECT_TRUE(app_->OnSessionEnding(true));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_TRUE(doc->IsModified());
    ui_.answers.push_back(MESSAGE_BOX_YES);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_FALSE(frame_->Solution().IsOpen());
    EXPECT_EQ(StoredComment(path), u"改过的注释");
}

// File > 新建项目 with no solution open: a blank Android project Hello in a
// new solution. The command saves the solution with it at once: the
// solution file names the project, the project file holds the 系统 filter
// with the base library; 退出 asks nothing, and the solution opened again
// shows the project with its base library.
class NewProjectCommandTest : public DocumentsIdeTest {
protected:
    // Fills the new project dialog as the user does and presses OK.
    int FillAndAccept(QDialog& dialog) { return FillNewProjectDialog(dialog, location_); }
    // Runs a new project command whose dialog is filled in and accepted:
    // the command succeeds, the dialog shows once, and no message box follows.
    void RunNewProjectCommand(const std::function<bool()>& command) {
        {
            CModalAnswer answer([this](QDialog& dialog) { return FillAndAccept(dialog); });
            EXPECT_TRUE(command());
            EXPECT_EQ(answer.runs, 1);
        }
        Settle();
        for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    }
    void SetUp() override {
        DocumentsIdeTest::SetUp();
        location_ = root_ + "/projects";
        std::filesystem::create_directories(location_);
        solution_file_ = location_ + "/Hello.qsln";
        project_file_ = location_ + "/Hello/Hello.qprj";
    }
    std::string location_, solution_file_, project_file_;
};

TEST_F(NewProjectCommandTest, ANewProjectIsSavedWithItsSolution) {
    StartIde({});
    ASSERT_FALSE(frame_->Solution().IsOpen());
    RunNewProjectCommand([this] { return app_->RunIdeCommand(ID_NEW_PROJECT); });
    ASSERT_TRUE(frame_->Solution().IsOpen());
    EXPECT_FALSE(frame_->Solution().IsModified());
    // On disk: the solution names the project, the project holds the base
    // library in 系统/安卓基本类.
    EXPECT_EQ(RowsEndingWith(solution_file_, u"project_file_name"), std::vector<std::u16string>{u"Hello\\Hello.qprj"});
    EXPECT_EQ(RowsEndingWith(project_file_, u"file_name"), std::vector<std::u16string>{u"*plugins\\安卓基本类.q"});
    std::vector<std::u16string> names = RowsEndingWith(project_file_, u".name");
    EXPECT_NE(std::find(names.begin(), names.end(), u"系统"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"安卓基本类"), names.end());

    // 退出, "否" if asked: nothing is lost.
    ui_.answers.push_back(MESSAGE_BOX_NO);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    ui_.boxes.clear();
    StopIde();

    StartIde({solution_file_});
    CQSolution& solution = frame_->Solution();
    ASSERT_TRUE(solution.IsOpen());
    CQProject* project = solution.FindProjectByName(u"Hello");
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->GetProjectType(), nullptr);
    CQFilter* system = project->FindFilterByName(u"系统", CQFilter::TYPE_FILTER, nullptr);
    ASSERT_NE(system, nullptr);
    CQFilter* library = system->FindFilterByName(u"安卓基本类", CQFilter::TYPE_FILTER, nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->GetDocFileCount(), 1);
    EXPECT_EQ(gFileNameOfPath(library->GetDocFile(0)->GetPath()), u"安卓基本类.q");
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// When the new solution cannot be saved after the dialog, the command says
// so (the solution file was made read-only meanwhile).
TEST_F(NewProjectCommandTest, AFailedSaveOfTheNewSolutionIsReported) {
    StartIde({});
    {
        CModalAnswer answer([this](QDialog& dialog) {
            int result = FillAndAccept(dialog);
            chmod(solution_file_.c_str(), 0444);
            return result;
        });
        EXPECT_FALSE(app_->RunIdeCommand(ID_NEW_PROJECT));
    }
    ASSERT_EQ(ui_.boxes.size(), 1u);
    const std::u16string expected = u"保存当前解决方案\"Hello\"到文件\"" + U16(solution_file_) + u"\"中失败";
    EXPECT_EQ(ui_.boxes[0].text.compare(0, expected.size(), expected), 0) << U8(ui_.boxes[0].text);
    EXPECT_EQ(ui_.boxes[0].caption, u"错误: ");
    EXPECT_TRUE(frame_->Solution().IsModified());
    chmod(solution_file_.c_str(), 0644);
}

// The solution pane's own 新建项目 on the open sample saves the same way:
// the solution file names the new project, whose file holds the base
// library, and nothing is left to ask at exit.
TEST_F(NewProjectCommandTest, TheSolutionPanesNewProjectIsSavedToo) {
    const std::string solution_file = CopySample();
    StartIde({solution_file});
    ASSERT_TRUE(frame_->Solution().IsOpen());
    CSolutionView* pane = frame_->GetSolutionPane();
    ASSERT_NE(pane, nullptr);
    pane->GetTree()->SelectOnlyItem(pane->GetRootItem());
    RunNewProjectCommand([pane] { return pane->RunCommand(ID_SLN_NEW_PROJECT); });
    EXPECT_FALSE(frame_->Solution().IsModified());
    CQProject* project = frame_->Solution().FindProjectByName(u"Hello");
    ASSERT_NE(project, nullptr);
    const std::string project_file = U8(project->GetProjectFile());
    bool named = false;
    for (const std::u16string& row : RowsEndingWith(solution_file, u"project_file_name"))
        named = named || (row.size() >= 10 && row.compare(row.size() - 10, 10, u"Hello.qprj") == 0);
    EXPECT_TRUE(named);
    EXPECT_EQ(RowsEndingWith(project_file, u"file_name"), std::vector<std::u16string>{u"*plugins\\安卓基本类.q"});
}

// The project settings dialog (项目 > 属性) keeps the rows of the project's
// settings that it does not show: only its own items are written anew.
TEST_F(DocumentsIdeTest, ProjectSettingsRowsTheDialogDoesNotShowAreKept) {
    const std::string solution_file = CopySample();
    const std::string project_file = root_ + "/示例/" + U8(kSampleProjectFile);
    {
        CUniqueTextPropertyTable table;
        ASSERT_TRUE(table.LoadFromFile(U16(project_file).c_str()));
        table.Add(u"settings.其它插件.记录", u"保留");
        ASSERT_TRUE(table.SaveToFile(U16(project_file).c_str()));
    }
    StartIde({solution_file});
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    ASSERT_EQ(std::u16string(project->GetSettings().GetText(u"其它插件.记录")), u"保留");
    CModalAnswer answer([](QDialog& dialog) {
        auto& d = static_cast<CSettingDialog&>(dialog);
        CGridProperty* caption = d.GetGrid()->FindProperty(u"app_caption");
        if (!caption) return int(QDialog::Rejected);
        PROPERTY_VALUE v = gEmptyPropertyValue();
        gPropertyValueSetTextCopy(v, u"新的标题");
        caption->SetValue(v);
        v.Free();
        d.GetGrid()->OnPropertyChanged(caption);
        ClickButton(dialog, QStringLiteral("确定(&O)"));
        return dialog.result();
    });
    ASSERT_TRUE(app_->RunIdeCommand(ID_PROJECT_PROPERTIES));
    ASSERT_EQ(answer.runs, 1);
    EXPECT_EQ(std::u16string(project->GetSettings().GetText(u"project.app_caption")), u"新的标题");
    EXPECT_EQ(std::u16string(project->GetSettings().GetText(u"其它插件.记录")), u"保留");
    ASSERT_TRUE(frame_->Opener().SaveAll());
    EXPECT_EQ(RowsEndingWith(project_file, u"settings.project.app_caption"),
              std::vector<std::u16string>{u"新的标题"});
    EXPECT_EQ(RowsEndingWith(project_file, u"settings.其它插件.记录"), std::vector<std::u16string>{u"保留"});
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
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
    const std::string other_before = FileBytes(root_ + "/X/Y" + document);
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
    EXPECT_EQ(FileBytes(root_ + "/X/Y" + document), other_before);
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
    const std::string before = FileBytes(solution_file);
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
        EXPECT_EQ(FileBytes(solution_file), before);
    }
    chmod(solution_file.c_str(), 0644);
}

}  // namespace
