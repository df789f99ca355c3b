// A user's walk through the real IDE with its real plug-ins on a copy of the
// sample: a save asks before it writes over a file that another program
// changed since it was read; a document opened alone saves and closes like
// any other; find in files that are not open names each file and goes
// there; documents reopened at start get a working editor menu; the event
// receiver that the method adder makes builds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "android/library/outlinereader.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/childframe.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "menuactions.h"
#include "sampleide.h"
#include "viewerkeyboard.h"

namespace {

namespace fs = std::filesystem;

CPrgDocData* DataOf(CTessorDoc* doc) {
    return doc && doc->GetDocument() ? static_cast<CPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID))
                                     : nullptr;
}

// The start window class of a program document (its second root element).
CPrgElement* StartWindowOf(CTessorDoc* doc) {
    CPrgDocData* data = DataOf(doc);
    return data && data->GetRootGroup().GetCount() >= 2 ? data->GetRootGroup().GetElementAt(1) : nullptr;
}

// The start window's comment as the file holds it.
std::u16string StoredComment(const std::string& path) {
    auto* doc = new CPrgDocData;
    std::u16string comment = u"(unreadable)";
    if (gLoadObjectFromFile(*doc, U16(path).c_str()) && doc->GetRootGroup().GetCount() >= 2)
        comment = doc->GetRootGroup().GetElementAt(1)->GetCommentText();
    doc->Release();
    return comment;
}

// Another program (another IDE) writes the file: the start window's comment.
void WriteCommentElsewhere(const std::string& path, const std::u16string& comment) {
    auto* doc = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*doc, U16(path).c_str()));
    doc->GetRootGroup().GetElementAt(1)->SetCommentText(comment.c_str());
    ASSERT_TRUE(gSaveObjectToFile(*doc, U16(path).c_str()));
    doc->Release();
}

class DocumentWalkIdeTest : public SampleIdeTest {
protected:
    void SetUp() override {
        SampleIdeTest::SetUp();
        solution_file_ = CopySample();
        document_ = root_ + "/示例/" + U8(kSampleDocumentFile);
    }
    // Starts the IDE with its main window shown and active. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void StartIde(std::vector<std::string> args) {
        ASSERT_NO_FATAL_FAILURE(SampleIdeTest::StartIde(std::move(args)));
        frame_->show();
        frame_->activateWindow();
        gSettleViewerEvents();
        gSettleViewerEvents();
    }
    CTessorDoc* OpenDocument() {
        CTessorDoc* doc = frame_->Opener().OpenDocumentWithPlugin(nullptr, U16(document_).c_str(), true, nullptr,
                                                                  true, false);
        gSettleViewerEvents();
        return doc;
    }
    // The focused program viewer of the active document window (the IDE's
    // window active again, as after a dialog).
    QWidget* FocusedViewer() {
        frame_->activateWindow();
        return gFocusViewerOf(frame_->GetActiveView());
    }
    // A user's edit: Ctrl+Enter opens a new line in the start window's
    // method, where a comment line is typed.
    void EditInViewer(CTessorDoc* doc) {
        QWidget* window = FocusedViewer();
        ASSERT_NE(window, nullptr);
        ASSERT_NO_FATAL_FAILURE(gTypeCommentInClickHandler(doc, window, DataOf(doc)->GetRootGroup()));
    }
    // Ctrl+S in the focused viewer; its release goes where the focus then
    // is (a save that shows the disk's version replaces the window).
    void CtrlS() { KeyInViewer(Qt::Key_S, Qt::ControlModifier); }
    // A key pressed in the focused viewer; its release goes where the focus
    // then is (the key may close the window or replace it).
    void KeyInViewer(int key, Qt::KeyboardModifiers mods) {
        QPointer<QWidget> to = FocusedViewer();
        ASSERT_FALSE(to.isNull());
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(to, &press);
        gSettleViewerEvents();
        QWidget* focus = to ? to.data() : QApplication::focusWidget();
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        if (focus) QApplication::sendEvent(focus, &release);
        gSettleViewerEvents();
    }
    // The state of an IDE command as its menu item shows it.
    FUNCTION_STATE CommandState(uint32_t command) {
        FUNCTION_STATE state{};
        EXPECT_TRUE(frame_->RouteCommand(command, &state)) << command;
        return state;
    }
    bool Enabled(uint32_t command) { return !(CommandState(command).flags & kFunctionStateDisabled); }

    CFakeUiServices ui_;
    std::string solution_file_, document_;
};

// --- a file changed on disk since it was read ---

struct DiskChangeCase {
    const char* name;
    int answer;             // to the question whether to overwrite
    bool written;           // the file then holds the IDE's edit
    bool shows_disk;        // the window then shows the file's content
};

class DiskChangeTest : public DocumentWalkIdeTest, public testing::WithParamInterface<DiskChangeCase> {};

// Ctrl+S after another program wrote the file asks first: Yes overwrites,
// No keeps the file and shows its content, Cancel writes nothing and keeps
// the edit. A save with no change on disk asks nothing.
TEST_P(DiskChangeTest, CtrlSAsksBeforeOverwritingAFileChangedOnDisk) {
    const DiskChangeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    // Saved once as it is: nothing else wrote the file, nothing is asked.
    CtrlS();
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    const std::string ours_before = FileBytes(document_);

    WriteCommentElsewhere(document_, u"别处的注释");
    const std::string theirs = FileBytes(document_);
    ASSERT_NE(theirs, ours_before);
    ui_.answers.push_back(c.answer);
    CtrlS();
    gSettleViewerEvents();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"文档文件\"" + U16(document_) +
                                     u"\"在读入后已经被其它程序修改,请问是否用当前内容覆盖它?\r\n"
                                     u"是: 覆盖磁盘上的文件;  否: 放弃当前的修改,保留磁盘上的文件内容;  取消: 不保存.");
    EXPECT_EQ(ui_.boxes[0].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(ui_.boxes[0].default_answer, MESSAGE_BOX_CANCEL);
    if (c.written) {
        EXPECT_EQ(StoredComment(document_), u"程序启动时显示的窗口");
        EXPECT_NE(FileBytes(document_), theirs);
    } else {
        EXPECT_EQ(FileBytes(document_), theirs);
    }
    CTessorDoc* shown = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->IsModified(), !c.written && !c.shows_disk);
    EXPECT_EQ(std::u16string(StartWindowOf(shown)->GetCommentText()),
              c.shows_disk ? u"别处的注释" : u"程序启动时显示的窗口");
    // What the window shows now saves without a question.
    ui_.boxes.clear();
    if (shown->IsModified()) {
        ui_.answers.push_back(MESSAGE_BOX_YES);
        CtrlS();
        EXPECT_EQ(ui_.boxes.size(), 1u);  // the file is still the other program's
        ui_.boxes.clear();
    }
    ASSERT_NO_FATAL_FAILURE(EditInViewer(shown));
    CtrlS();
    EXPECT_FALSE(shown->IsModified());
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
}

INSTANTIATE_TEST_SUITE_P(Answers, DiskChangeTest,
                         testing::Values(DiskChangeCase{"overwrite", MESSAGE_BOX_YES, true, false},
                                         DiskChangeCase{"keep_disk", MESSAGE_BOX_NO, false, true},
                                         DiskChangeCase{"cancel", MESSAGE_BOX_CANCEL, false, false}),
                         [](const testing::TestParamInfo<DiskChangeCase>& info) { return info.param.name; });

// --- something else than the file read at its path ---

struct PathReplacedCase {
    const char* name;
    enum Kind { kDanglingLink, kLinkToAFile, kFifo, kFolder, kAnotherFile, kFolderLinkedElsewhere } kind;
    bool changed_question;  // asked as for a changed file (another regular file there)
    bool yes_saves;         // 是 puts the edit into a file at the path itself
};

class PathReplacedTest : public DocumentWalkIdeTest, public testing::WithParamInterface<PathReplacedCase> {};

// While the document has an unsaved edit, another program puts something
// else where its file was: a link that leads to a file not yet there in a
// folder outside the solution, a link to a file there, a FIFO, a folder,
// another file of the same size and time, or its folder moved aside and a
// link to a folder outside in its place, with a file of the document's
// name there. Ctrl+S asks (as for a file removed, or as for a file changed
// when another file stands there in the folder read from); 取消 leaves
// everything as it is, the edit kept; 是 writes the edit at the path
// itself: a link is replaced, never written through, and the file outside
// keeps what it held (or stays missing); a file reached through another
// folder is not written over, the save fails and says so.
TEST_P(PathReplacedTest, CtrlSAsksWhenThePathNoLongerHoldsTheFileRead) {
    const PathReplacedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    const std::string read = FileBytes(document_);
    struct stat read_stat;
    ASSERT_EQ(stat(document_.c_str(), &read_stat), 0);
    const std::string outside = root_ + "/外面/";
    fs::create_directories(outside);
    const std::string target = outside + "target.q";
    const std::string folder = fs::path(document_).parent_path().string();
    const std::string reached = outside + fs::path(document_).filename().string();
    switch (c.kind) {
        case PathReplacedCase::kDanglingLink:
            fs::remove(document_);
            fs::create_symlink(target, document_);
            break;
        case PathReplacedCase::kLinkToAFile:
            std::ofstream(target, std::ios::binary) << read;
            fs::remove(document_);
            fs::create_symlink(target, document_);
            break;
        case PathReplacedCase::kFifo:
            fs::remove(document_);
            ASSERT_EQ(mkfifo(document_.c_str(), 0644), 0);
            break;
        case PathReplacedCase::kFolder:
            fs::remove(document_);
            fs::create_directory(document_);
            break;
        case PathReplacedCase::kAnotherFile: {
            const std::string copy = document_ + ".其它";
            std::ofstream(copy, std::ios::binary) << read;
            const struct timespec times[2] = {read_stat.st_atim, read_stat.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
            fs::rename(copy, document_);
            break;
        }
        case PathReplacedCase::kFolderLinkedElsewhere:
            std::ofstream(reached, std::ios::binary) << read;
            fs::rename(folder, folder + ".real");
            fs::create_directory_symlink(fs::path(outside).parent_path(), folder);
            break;
    }
    const auto unchanged = [&] {
        struct stat st;
        ASSERT_EQ(lstat(document_.c_str(), &st), 0);
        switch (c.kind) {
            case PathReplacedCase::kDanglingLink:
                EXPECT_TRUE(S_ISLNK(st.st_mode));
                EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
                break;
            case PathReplacedCase::kLinkToAFile:
                EXPECT_TRUE(S_ISLNK(st.st_mode));
                EXPECT_EQ(FileBytes(target), read);
                break;
            case PathReplacedCase::kFifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)); break;
            case PathReplacedCase::kFolder: EXPECT_TRUE(S_ISDIR(st.st_mode)); break;
            case PathReplacedCase::kAnotherFile: EXPECT_EQ(FileBytes(document_), read); break;
            case PathReplacedCase::kFolderLinkedElsewhere:
                EXPECT_TRUE(fs::is_symlink(folder));
                EXPECT_EQ(FileBytes(reached), read);
                EXPECT_EQ(FileBytes(folder + ".real/" + fs::path(document_).filename().string()), read);
                break;
        }
    };
    const std::u16string question =
        c.changed_question
            ? u"文档文件\"" + U16(document_) +
                  u"\"在读入后已经被其它程序修改,请问是否用当前内容覆盖它?\r\n"
                  u"是: 覆盖磁盘上的文件;  否: 放弃当前的修改,保留磁盘上的文件内容;  取消: 不保存."
            : u"文档文件\"" + U16(document_) +
                  u"\"在读入后已经被其它程序删除或改名,请问是否仍保存到该文件?\r\n"
                  u"是: 按原来的文件名保存;  否: 另存为其它文件;  取消: 不保存.";

    ui_.answers = {MESSAGE_BOX_CANCEL};
    CtrlS();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, question);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_NO_FATAL_FAILURE(unchanged());
    ui_.boxes.clear();

    ui_.answers = {MESSAGE_BOX_YES};
    CtrlS();
    ASSERT_GE(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, question);
    if (c.yes_saves) {
        EXPECT_FALSE(doc->IsModified());
        struct stat st;
        ASSERT_EQ(lstat(document_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_NE(FileBytes(document_), read);
        if (c.kind == PathReplacedCase::kDanglingLink) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
        if (c.kind == PathReplacedCase::kLinkToAFile) {
            EXPECT_EQ(FileBytes(target), read);
        }
    } else {
        // a folder stays, a file reached through another folder too: the
        // save fails and says so, the edit stays
        ASSERT_NO_FATAL_FAILURE(unchanged());
        ASSERT_EQ(ui_.boxes.size(), 2u);
        EXPECT_TRUE(ui_.boxes[1].text.starts_with(u"保存文档文件\"" + U16(document_) + u"\"失败: "))
            << U8(ui_.boxes[1].text);
        EXPECT_TRUE(doc->IsModified());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, PathReplacedTest,
    testing::Values(PathReplacedCase{"DanglingLink", PathReplacedCase::kDanglingLink, false, true},
                    PathReplacedCase{"LinkToAFileOutside", PathReplacedCase::kLinkToAFile, false, true},
                    PathReplacedCase{"Fifo", PathReplacedCase::kFifo, false, true},
                    PathReplacedCase{"Folder", PathReplacedCase::kFolder, false, false},
                    PathReplacedCase{"AnotherFileOfTheSameSizeAndTime", PathReplacedCase::kAnotherFile, true, true},
                    PathReplacedCase{"FolderLinkedElsewhere", PathReplacedCase::kFolderLinkedElsewhere, false, false}),
    [](const testing::TestParamInfo<PathReplacedCase>& info) { return info.param.name; });

// --- a folder on the way replaced since the file was read ---

struct FolderElsewhereCase {
    const char* name;
    enum Route { kCtrlS, kSaveAll, kF7, kClose, kExit } route;
    bool whole_solution;  // the solution's folder linked to a copy (with the file there), else the
                          // project's folder linked to an empty folder outside
};

class FolderElsewhereTest : public DocumentWalkIdeTest, public testing::WithParamInterface<FolderElsewhereCase> {};

// While the document has an unsaved edit, another program moves a folder on
// its path aside and puts a link to another folder in its place: an empty
// folder outside the solution (nothing stands at the document's name
// there), or a copy of the whole solution (the document's copy stands
// there). Every route of a save asks 214; 是 writes nothing anywhere and
// fails, saying that the folder is not the one read from; F7's line gives
// that reason too; a close or an exit then asks whether to keep the edit,
// and 是 keeps the document open and modified.
TEST_P(FolderElsewhereTest, YesNeverWritesThroughAnotherFolder) {
    const FolderElsewhereCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    const std::string read = FileBytes(document_);
    const std::string name = fs::path(document_).filename().string();
    const std::string project_folder = fs::path(document_).parent_path().string();
    const std::string solution_folder = root_ + "/示例";
    std::string reached, kept;  // the file reached through the link now; the one read, moved aside
    if (c.whole_solution) {
        fs::copy(solution_folder, solution_folder + ".copy", fs::copy_options::recursive);
        fs::rename(solution_folder, solution_folder + ".real");
        fs::create_directory_symlink("示例.copy", solution_folder);
        reached = solution_folder + ".copy/" + U8(kSampleDocumentFile);
        kept = solution_folder + ".real/" + U8(kSampleDocumentFile);
        ASSERT_EQ(FileBytes(reached), read);
    } else {
        fs::create_directory(root_ + "/other");
        fs::rename(project_folder, project_folder + ".real");
        fs::create_directory_symlink("../other", project_folder);
        reached = root_ + "/other/" + name;
        kept = project_folder + ".real/" + name;
    }
    const std::u16string question = u"文档文件\"" + U16(document_) +
                                    u"\"在读入后已经被其它程序删除或改名,请问是否仍保存到该文件?\r\n"
                                    u"是: 按原来的文件名保存;  否: 另存为其它文件;  取消: 不保存.";
    const std::u16string reason = u"路径所经的文件夹已不是读入该文件时的文件夹";
    const std::u16string failure = u"保存文档文件\"" + U16(document_) + u"\"失败: " + reason;
    const std::u16string keep = u"当前文档文件\"" + U16(document_) + u"\"保存失败,请问是否保留所作的修改(不关闭该文档文件)?";

    std::vector<std::u16string> boxes;
    switch (c.route) {
        case FolderElsewhereCase::kCtrlS:
            ui_.answers = {MESSAGE_BOX_YES};
            CtrlS();
            boxes = {question, failure};
            break;
        case FolderElsewhereCase::kSaveAll: {
            ui_.answers = {MESSAGE_BOX_YES};
            KeyInViewer(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            boxes = {question, failure};
            break;
        }
        case FolderElsewhereCase::kF7:
            ui_.answers = {MESSAGE_BOX_YES};
            KeyInViewer(Qt::Key_F7, Qt::NoModifier);
            boxes = {question, failure};
            break;
        case FolderElsewhereCase::kClose:
            ui_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_YES, MESSAGE_BOX_OK, MESSAGE_BOX_YES};
            KeyInViewer(Qt::Key_F4, Qt::ControlModifier);
            boxes = {u"当前文档文件\"" + U16(document_) + u"\"已经被修改,请问是否保存?", question, failure, keep};
            break;
        case FolderElsewhereCase::kExit: {
            ui_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_YES, MESSAGE_BOX_OK, MESSAGE_BOX_YES};
            QAction* exit = MenuAction(*frame_, u"退出");
            ASSERT_NE(exit, nullptr);
            exit->trigger();
            gSettleViewerEvents();
            boxes = {u"当前解决方案或所打开文档内容已经被修改,请问是否保存?", question, failure, keep};
            break;
        }
    }
    std::vector<std::u16string> shown;
    for (const auto& box : ui_.boxes) shown.push_back(box.text);
    EXPECT_EQ(shown, boxes) << [&] {
        std::string all;
        for (const auto& text : shown) all += U8(text) + "\n";
        return all;
    }();
    if (c.route == FolderElsewhereCase::kF7) {
        const OutputLines out = GeneralOutputLines(*frame_);
        bool named = false;
        for (const auto& line : out.lines) {
            if (line.find(u"的编译已停止") == std::u16string::npos) continue;
            named = true;
            EXPECT_EQ(line, u"错误: 保存文件失败,项目\"你好安卓\"的编译已停止: " + reason);
        }
        EXPECT_TRUE(named) << Joined(out.lines);
    }
    // Nothing was written: the file read keeps what it held, and the place
    // the link leads to holds what it held.
    EXPECT_EQ(FileBytes(kept), read);
    if (c.whole_solution) {
        EXPECT_EQ(FileBytes(reached), read);
    } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(reached)));
        EXPECT_TRUE(fs::is_empty(root_ + "/other"));
    }
    CTessorDoc* still = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_EQ(still, doc);
    EXPECT_TRUE(doc->IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Routes, FolderElsewhereTest,
    testing::Values(FolderElsewhereCase{"CtrlS", FolderElsewhereCase::kCtrlS, false},
                    FolderElsewhereCase{"SaveAll", FolderElsewhereCase::kSaveAll, false},
                    FolderElsewhereCase{"F7", FolderElsewhereCase::kF7, false},
                    FolderElsewhereCase{"Close", FolderElsewhereCase::kClose, false},
                    FolderElsewhereCase{"Exit", FolderElsewhereCase::kExit, false},
                    FolderElsewhereCase{"CtrlSSolutionCopy", FolderElsewhereCase::kCtrlS, true},
                    FolderElsewhereCase{"F7SolutionCopy", FolderElsewhereCase::kF7, true},
                    FolderElsewhereCase{"ExitSolutionCopy", FolderElsewhereCase::kExit, true}),
    [](const testing::TestParamInfo<FolderElsewhereCase>& info) { return info.param.name; });

// No to the question reads the file again where the document is shown: with
// two documents open, its tab stays first (the next click on the first tab
// still lands in it), it stays the active window, and its caret and scroll
// position are where they were; its edit is gone and undo has nothing left.
TEST_F(DocumentWalkIdeTest, ADocumentReadAgainKeepsItsPlaceCaretAndScrollPosition) {
    const std::string other = fs::path(document_).parent_path().string() + "/文档丙.q";
    fs::copy_file(document_, other);
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    CTessorDoc* second =
        frame_->Opener().OpenDocumentWithPlugin(nullptr, U16(other).c_str(), true, nullptr, true, false);
    ASSERT_NE(second, nullptr);
    gSettleViewerEvents();
    QMdiArea* area = frame_->GetMdiArea();
    auto window_files = [&] {
        std::vector<std::string> files;
        for (QMdiSubWindow* window : area->subWindowList(QMdiArea::CreationOrder))
            files.push_back(fs::path(U8(gFromQString(window->windowTitle()))).filename().string());
        return files;
    };
    auto tab_texts = [&] {
        std::vector<std::string> texts;
        if (QTabBar* tabs = area->findChild<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i) texts.push_back(U8(gFromQString(tabs->tabText(i))));
        return texts;
    };
    const std::vector<std::string> windows = window_files(), tabs = tab_texts();
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_NE(tabs[0].find("主窗口.q"), std::string::npos) << tabs[0];

    // The first document active, edited, its caret in the method and the
    // view scrolled down a few rows.
    doc->Activate();
    gSettleViewerEvents();
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    CComQDocViewer* viewer = doc->GetViewer();
    IComViewerOwner* owner = viewer->GetViewerOwner();
    ASSERT_NE(owner, nullptr);
    for (int i = 0; i < 4; ++i) owner->SendScroll(SCROLL_BAR_VERT, SCROLL_LINE_DOWN, 0);
    gSettleViewerEvents();
    const int64_t caret = viewer->GetCurrentPosition();
    const int64_t line = viewer->GetCurrentLine();
    const int32_t scrolled = owner->GetScrollPos(SCROLL_BAR_VERT);
    ASSERT_GT(scrolled, 0);
    QMdiSubWindow* shown = area->activeSubWindow();

    WriteCommentElsewhere(document_, u"别处的注释");
    ui_.answers.push_back(MESSAGE_BOX_NO);
    CtrlS();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    CTessorDoc* again = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::u16string(StartWindowOf(again)->GetCommentText()), u"别处的注释");
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(window_files(), windows);
    EXPECT_EQ(tab_texts(), tabs);
    EXPECT_EQ(area->activeSubWindow(), shown);
    EXPECT_EQ(frame_->GetActiveDocument(), again);
    CComQDocViewer* viewer_again = again->GetViewer();
    ASSERT_NE(viewer_again, nullptr);
    EXPECT_EQ(viewer_again->GetCurrentPosition(), caret);
    EXPECT_EQ(viewer_again->GetCurrentLine(), line);
    ASSERT_NE(viewer_again->GetViewerOwner(), nullptr);
    EXPECT_EQ(viewer_again->GetViewerOwner()->GetScrollPos(SCROLL_BAR_VERT), scrolled);
    // The first tab is still this document; the other one is untouched.
    if (QTabBar* bar = area->findChild<QTabBar*>()) {
        bar->setCurrentIndex(1);
        gSettleViewerEvents();
        bar->setCurrentIndex(0);
        gSettleViewerEvents();
        EXPECT_EQ(frame_->GetActiveDocument(), again);
    }
    EXPECT_EQ(frame_->Opener().FindOpenDocument(U16(other)), second);
    // Undo has nothing of the edit that was given up.
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    for (const auto& box : ui_.boxes)
        EXPECT_NE(box.text.find(u"在读入后已经被其它程序修改"), std::u16string::npos) << U8(box.text);
}

// Save-all asks the same; closing the document with "save" and keeping the
// disk's version closes it without writing.
TEST_F(DocumentWalkIdeTest, SaveAllAndCloseAskBeforeOverwritingAFileChangedOnDisk) {
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    WriteCommentElsewhere(document_, u"别处的注释");
    const std::string theirs = FileBytes(document_);
    ui_.answers.push_back(MESSAGE_BOX_CANCEL);
    EXPECT_FALSE(frame_->Opener().SaveAll());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(FileBytes(document_), theirs);
    EXPECT_TRUE(doc->IsModified());

    ui_.boxes.clear();
    ui_.answers.push_back(MESSAGE_BOX_YES);  // save?
    ui_.answers.push_back(MESSAGE_BOX_NO);   // overwrite? keep the disk's
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_CLOSE));
    gSettleViewerEvents();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, u"当前文档文件\"" + U16(document_) + u"\"已经被修改,请问是否保存?");
    EXPECT_EQ(frame_->Opener().FindOpenDocument(U16(document_)), nullptr);
    EXPECT_EQ(FileBytes(document_), theirs);
    CTessorDoc* again = OpenDocument();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(std::u16string(StartWindowOf(again)->GetCommentText()), u"别处的注释");
}

// --- a document opened alone ---

// "tessor 主窗口.q" with a fresh HOME: after an edit, save, save as and close
// are offered, Ctrl+S saves and the title loses its "*", close closes.
TEST_F(DocumentWalkIdeTest, ADocumentOpenedAloneSavesAndCloses) {
    const std::string before = FileBytes(document_);
    ASSERT_NO_FATAL_FAILURE(StartIde({document_}));
    EXPECT_FALSE(frame_->Solution().IsOpen());
    CTessorDoc* doc = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame_->GetActiveDocument(), doc);
    ASSERT_NO_FATAL_FAILURE(EditInViewer(doc));
    EXPECT_EQ(doc->BuildTitle(), u"主窗口.q*");
    for (uint32_t command : {uint32_t(ID_FILE_SAVE), uint32_t(ID_FILE_SAVE_AS), uint32_t(ID_FILE_CLOSE)})
        EXPECT_TRUE(Enabled(command)) << command;
    CtrlS();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->BuildTitle(), u"主窗口.q");
    EXPECT_NE(FileBytes(document_), before);
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_CLOSE));
    gSettleViewerEvents();
    EXPECT_EQ(frame_->Opener().FindOpenDocument(U16(document_)), nullptr);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
}

// --- find in files that are not open ---

// With no document open, find-all over the solution names each result's
// file; a double-click on a result opens the file at the found element.
TEST_F(DocumentWalkIdeTest, FindInFilesThatAreNotOpenNamesThemAndGoesThere) {
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    frame_->Opener().CloseDocumentsExcept(nullptr, true);
    gSettleViewerEvents();
    ASSERT_TRUE(frame_->Documents().GetDocuments().empty());
    CMFindDialog* find = frame_->GetFindBar()->GetDialog();
    ASSERT_NE(find, nullptr);
    find->GetFindBox()->setEditText(QString::fromUtf16(u"按钮"));
    find->GetScopeBox()->setEditText(QString::fromUtf16(u"<当前解决方案>"));
    auto* all = qobject_cast<QPushButton*>(find->GetControl(CMFindDialog::IDC_ALL));
    ASSERT_NE(all, nullptr);
    all->click();
    gSettleViewerEvents();

    COutputWnd* output = frame_->GetOutputPane();
    CTessorOuputEdit* page = output->GetPage(output->GetTargetPage(OUTPUT_PAGE_FIND_RESULTS));
    const std::u16string prefix = u"<" + U16(document_) + u">, ";
    int result = -1;
    std::u16string lines;
    for (int n = 0; n < page->document()->blockCount(); ++n) {
        const std::u16string line = gFromQString(page->document()->findBlockByNumber(n).text());
        lines += line + u"\n";
        if (line.find(u"按钮") == std::u16string::npos || line.rfind(u"---", 0) == 0) continue;
        // every result names its file: the sample's document or the base class library
        EXPECT_EQ(line.rfind(u"<", 0), 0u) << U8(line);
        EXPECT_NE(line.find(u".q>, "), std::u16string::npos) << U8(line);
        if (result < 0 && line.rfind(prefix, 0) == 0) result = n;
    }
    ASSERT_GE(result, 0) << U8(lines);
    const OUTPUT_LINE_RECORD* record = page->GetLog().GetRecord(result);
    ASSERT_NE(record, nullptr);
    ASSERT_GT(record->position, 0);

    // A double-click on the result line, as the mouse gives it.
    QTextCursor at(page->document()->findBlockByNumber(result));
    page->setTextCursor(at);
    const QPoint point = page->cursorRect(at).center() + QPoint(4, 0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(page->viewport()->mapToGlobal(point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), QPointF(page->viewport()->mapToGlobal(point)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page->viewport(), &release);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(point), QPointF(page->viewport()->mapToGlobal(point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->viewport(), &twice);
    gSettleViewerEvents();
    CTessorDoc* opened = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(frame_->GetActiveDocument(), opened);
    EXPECT_EQ(opened->GetPosition(), record->position);
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
}

// --- the editor's commands in the menu ---

// The labels of the editor's member commands for the caret on the button's
// row, as the menu shows them: enabled, and naming the class and the member.
void ExpectLiveEditorCommands(CMainFrame& frame) {
    QAction* events = MenuAction(frame, u"添加\"确定\"的事件接收方法");
    ASSERT_NE(events, nullptr);
    EXPECT_TRUE(events->isEnabled());
    QAction* virtuals = MenuAction(frame, u"添加\"启动类\"的虚拟方法");
    ASSERT_NE(virtuals, nullptr);
    EXPECT_TRUE(virtuals->isEnabled());
}

// Puts the caret on the start window's member 确定.
void CaretOnButton(CTessorDoc* doc) {
    CPrgElement* button = FindNamed(&DataOf(doc)->GetRootGroup(), PRG_VARIABLE, u"确定");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(doc->GetViewer()->GoToPosition(button->GetSerialNumber()));
}

// Documents that the IDE reopens at start (the solution's workspace) have
// the editor's commands as a document opened by hand has them.
TEST_F(DocumentWalkIdeTest, DocumentsReopenedAtStartHaveTheEditorsCommands) {
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    FocusedViewer();
    ASSERT_NO_FATAL_FAILURE(CaretOnButton(doc));
    ASSERT_NO_FATAL_FAILURE(ExpectLiveEditorCommands(*frame_));
    // Closing the solution keeps its open documents in its workspace.
    ASSERT_TRUE(frame_->Opener().CloseSolution());
    StopIde();

    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* reopened = frame_->Opener().FindOpenDocument(U16(document_));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(frame_->GetActiveDocument(), reopened);
    ASSERT_NO_FATAL_FAILURE(CaretOnButton(reopened));
    ASSERT_NO_FATAL_FAILURE(ExpectLiveEditorCommands(*frame_));
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
}

// --- the method adder's event receiver ---

// Picks the method labelled `label` in the open method adder and presses
// its OK button; the button's text.
QString PickInAdder(const QString& label) {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return QString("<no dialog>");
    auto* tree = dialog->findChild<QTreeWidget*>();
    if (!tree) return QString("<no list>");
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == label) tree->setCurrentItem(*it);
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf16(u"添加(&A)") || b->text() == QString::fromUtf16(u"跳转(&G)")) ok = b;
    if (!ok || !tree->currentItem() || tree->currentItem()->text(0) != label) {
        dialog->reject();
        return QString("<no entry>");
    }
    const QString text = ok->text();
    ok->click();
    return text;
}

// The start window without its receiver: the adder's receiver of 确定's
// click is named after the button's class, the document saves and F7
// builds; asked again, the adder goes to the receiver it made.
TEST_F(DocumentWalkIdeTest, TheEventReceiverTheAdderMakesBuilds) {
    std::string reason;
    CPrgDocData* program = gReadProgramOutline(
        std::u16string(u"package com.example.hello\n  attr @输出名 = \"com.example.hello\"\n"
                       u"class public 启动类 : 窗口\n"
                       u"  attr @安卓.系统需求 = 19\n"
                       u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
                       u"  var 按钮 确定\n"
                       u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n"),
        reason);
    ASSERT_NE(program, nullptr) << reason;
    program->NumberRows();
    ASSERT_TRUE(gSaveObjectToFile(*program, U16(document_).c_str()));
    program->Release();

    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CTessorDoc* doc = OpenDocument();
    ASSERT_NE(doc, nullptr);
    QWidget* viewer = FocusedViewer();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NO_FATAL_FAILURE(CaretOnButton(doc));
    QAction* adder = MenuAction(*frame_, u"添加\"确定\"的事件接收方法");
    ASSERT_NE(adder, nullptr);
    ASSERT_TRUE(adder->isEnabled());
    QString button;
    QTimer::singleShot(0, [&] { button = PickInAdder(QString::fromUtf16(u"按钮_被单击")); });
    adder->trigger();
    gSettleViewerEvents();
    EXPECT_EQ(button, QString::fromUtf16(u"添加(&A)"));
    CPrgElement* receiver = FindNamed(&DataOf(doc)->GetRootGroup(), PRG_METHOD, u"按钮_被单击");
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(FindNamed(&DataOf(doc)->GetRootGroup(), PRG_METHOD, u"确定_被单击"), nullptr);

    EXPECT_EQ(frame_->GetActiveDocument(), doc);
    CtrlS();
    EXPECT_FALSE(doc->IsModified());
    CViewerKeyboard keys(FocusedViewer());
    const std::u16string apk = gBuildWithF7(*frame_, keys);
    EXPECT_FALSE(apk.empty());

    // Asked again for the same event, the adder goes to the receiver.
    ASSERT_NO_FATAL_FAILURE(CaretOnButton(doc));
    adder = MenuAction(*frame_, u"添加\"确定\"的事件接收方法");
    ASSERT_NE(adder, nullptr);
    QTimer::singleShot(0, [&] { button = PickInAdder(QString::fromUtf16(u"按钮_被单击 *")); });
    adder->trigger();
    gSettleViewerEvents();
    EXPECT_EQ(button, QString::fromUtf16(u"跳转(&G)"));
    EXPECT_EQ(doc->GetPosition(), receiver->GetSerialNumber());
    EXPECT_FALSE(doc->IsModified());
    for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.text);
}

// A program file set not to be compiled (是否进行编译 假): F7 names the
// missing start class, says that the document holding it is left out of
// the build and names it, and fails, with no internal error.
TEST_F(DocumentWalkIdeTest, AFileSetNotToBeCompiledFailsTheBuildWithTheUsersReason) {
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    CQDocFile* file = frame_->Solution().FindDocFile(U16(document_));
    ASSERT_NE(file, nullptr);
    file->GetSettings().SetNeedCompile(false);
    ASSERT_TRUE(app_->RunIdeCommand(ID_BUILD_PROJECT));
    const std::vector<std::u16string> lines = GeneralOutputLines(*frame_).lines;
    bool reason = false, named = false;
    const std::u16string left_out =
        u"名为\"启动类\"的启动类位于本项目的程序文档\"" + U16(document_) + u"\"中,但该文档的\"是否进行编译\"被设置为假,未被编译.";
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(u"内部错误"), std::u16string::npos) << U8(line);
        if (line.find(u"没有找到名为\"启动类\"的启动类") != std::u16string::npos) reason = true;
        if (line.find(left_out) != std::u16string::npos) named = true;
    }
    EXPECT_TRUE(reason) << Joined(lines);
    EXPECT_TRUE(named) << Joined(lines);
    EXPECT_TRUE(BuiltApk(lines).empty()) << Joined(lines);
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

// A background or text colour changed in the options reaches an open
// program viewer at once (it paints again), as it reaches the panes.
TEST_F(DocumentWalkIdeTest, ANewBackgroundColourReachesAnOpenEditorAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file_}));
    ASSERT_NE(OpenDocument(), nullptr);
    QWidget* viewer = FocusedViewer();
    ASSERT_NE(viewer, nullptr);
    CPaintCounter counter;
    viewer->installEventFilter(&counter);
    gSettleViewerEvents();
    for (int index : {0, 1}) {
        counter.paints = 0;
        app_->Core().GetGlobalSetting().SetColor(index, int32_t(0x602040 + index));
        gSettleViewerEvents();
        EXPECT_GT(counter.paints, 0) << index;
    }
    viewer->removeEventFilter(&counter);
    const QColor wanted(0x40, 0x20, 0x60);
    auto shown = [&] {
        const QImage image = viewer->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) count += image.pixelColor(x, y) == wanted;
        return count;
    };
    app_->Core().GetGlobalSetting().SetColor(1, int32_t(0x602040));  // 0x00BBGGRR
    gSettleViewerEvents();
    EXPECT_GT(shown(), 1000);
}

}  // namespace
