// What the real IDE writes back, and when: solution and project files that
// another program changed while the IDE had them open, a renamed document
// whose file another program changed, a document whose file another IDE
// renamed, a copied solution's session, edits made after the desktop
// session's save question, document paths that are not regular files, a
// new document closed without saving, and the reasons that failed new
// documents and the save before a build give.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/core/nedocdata.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/solutioninstance.h"
#include "ide/core/tessorapp.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/framemenu.h"
#include "ide/ui/newdocdialog.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "platform/fileio.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "buildcheck.h"
#include "newprojectdialog.h"
#include "sampleide.h"
#include "startwindow.h"
#include "tests/common/fifoguard.h"
#include "tests/common/modalanswer.h"
#include "viewerkeyboard.h"

namespace {

constexpr int kSaveCommand = 57603;


// Another program writes a program document with another start window
// comment (a later time stamp and another size than the IDE read).
void WriteCommentAsAnotherProgram(const std::u16string& path, const std::u16string& comment) {
    auto* doc = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*doc, path.c_str()));
    ASSERT_GE(doc->GetRootGroup().GetCount(), 2);
    doc->GetRootGroup().GetElementAt(1)->SetCommentText(comment.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gSaveObjectToFile(*doc, path.c_str()));
    doc->Release();
}

// Another program adds a row to a table file (solution or project file).
void AddRowAsAnotherProgram(const std::string& path, const char16_t* key, const char16_t* value) {
    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(path).c_str()));
    table.Add(key, value);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(table.SaveToFile(U16(path).c_str()));
}

bool Contains(const std::string& bytes, const std::u16string& text) {
    const std::string wide(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    return bytes.find(wide) != std::string::npos;
}

}  // namespace

class WritebackIdeTest : public SampleIdeTest {
protected:
    void StartIde(std::vector<std::string> args) {
        ASSERT_NO_FATAL_FAILURE(SampleIdeTest::StartIde(std::move(args)));
        ASSERT_EQ(app_->Core().GetPluginCount(), 3);
    }
    std::string Folder() const { return root_ + "/示例/"; }
    std::string ProjectFile() const { return Folder() + U8(kSampleProjectFile); }
    std::u16string DocumentPath() const { return U16(Folder()) + kSampleDocumentFile; }
    CTessorDoc* Open(const std::u16string& path) {
        return frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(), path.c_str(), false,
                                                       nullptr, true, false);
    }
    // Changes the start window's comment as an edit does.
    static void Edit(CTessorDoc* doc, const char16_t* comment = u"改过的注释") {
        CPrgElement* window = StartWindowOf(doc->GetDocument());
        ASSERT_NE(window, nullptr);
        window->SetCommentText(comment);
        static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr))->SetModified(1);
        ASSERT_TRUE(doc->IsModified());
    }
    // The first line of the general output page that holds `text`, from
    // its start ("" when none does).
    std::u16string LineWith(const std::u16string& text) {
        for (const std::u16string& line : GeneralOutputLines(*frame_).lines) {
            const size_t at = line.find(text);
            if (at == std::u16string::npos) continue;
            const size_t start = line.find(u"保存文件");
            return line.substr(start == std::u16string::npos ? 0 : start);
        }
        return u"";
    }
    void NoBoxes() {
        for (const auto& box : ui_.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
        ui_.boxes.clear();
    }
    // The question about a file changed on disk: a solution or project
    // file's 否 reads the disk's file and does this IDE's changes again.
    std::u16string ChangedOnDiskQuestion(const std::u16string& path) const {
        if (path.ends_with(u".qsln") || path.ends_with(u".qprj"))
            return u"解决方案或项目文件\"" + path + u"\"在读入后已经被其它程序修改,请问是否用当前内容覆盖它?\r\n"
                   u"是: 覆盖磁盘上的文件;  否: 读入磁盘上的文件,并在其上重做本程序所做的修改;  取消: 不保存.";
        return u"文档文件\"" + path + u"\"在读入后已经被其它程序修改,请问是否用当前内容覆盖它?\r\n"
               u"是: 覆盖磁盘上的文件;  否: 放弃当前的修改,保留磁盘上的文件内容;  取消: 不保存.";
    }

    CFakeUiServices ui_;
};

namespace {

// An IDE that changed nothing leaves the solution and project files as
// another program (another IDE that added a document) wrote them while it
// had them open: the exit writes neither, and asks nothing.
TEST_F(WritebackIdeTest, AnExitThatChangedNothingKeepsWhatAnotherProgramWrote) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    ASSERT_TRUE(frame_->Solution().IsOpen());
    AddRowAsAnotherProgram(ProjectFile(), u"root_filter.files.file9.file_name", u"其它程序.q");
    AddRowAsAnotherProgram(solution_file, u"property.settings.其它程序", u"写入");
    const std::string project_bytes = FileBytes(ProjectFile());
    const std::string solution_bytes = FileBytes(solution_file);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    EXPECT_FALSE(frame_->Solution().IsOpen());
    EXPECT_EQ(FileBytes(ProjectFile()), project_bytes);
    EXPECT_EQ(FileBytes(solution_file), solution_bytes);
    NoBoxes();
}

// The IDE changed the project (a new filter) while another program changed
// its file: saving at the exit asks as for documents. Yes writes the IDE's
// project, No takes the disk's file with the IDE's filter and closes,
// Cancel writes nothing and the IDE stays.
struct ChangedOnDiskCase {
    const char* name;
    int answer;
    bool written;
    bool closes;
};

class ChangedOnDiskTest : public WritebackIdeTest, public testing::WithParamInterface<ChangedOnDiskCase> {};

TEST_P(ChangedOnDiskTest, SavingAProjectFileChangedOnDiskAsks) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->AddChildFilter(u"新过滤器"), nullptr);
    ASSERT_TRUE(frame_->Solution().IsModified());
    AddRowAsAnotherProgram(ProjectFile(), u"settings.其它程序.记录", u"写入");
    const std::string disk = FileBytes(ProjectFile());
    ui_.answers = {MESSAGE_BOX_YES, GetParam().answer};
    frame_->ExecuteCommand(ID_APP_EXIT);
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, u"当前解决方案或所打开文档内容已经被修改,请问是否保存?");
    EXPECT_EQ(ui_.boxes[1].text, ChangedOnDiskQuestion(U16(ProjectFile())));
    const std::string after = FileBytes(ProjectFile());
    if (GetParam().answer == MESSAGE_BOX_NO) {
        EXPECT_TRUE(Contains(after, u"新过滤器"));
        EXPECT_TRUE(Contains(after, u"其它程序"));
    } else if (GetParam().written) {
        EXPECT_TRUE(Contains(after, u"新过滤器"));
        EXPECT_FALSE(Contains(after, u"其它程序"));
    } else {
        EXPECT_EQ(after, disk);
    }
    EXPECT_EQ(frame_->Solution().IsOpen(), !GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Answers, ChangedOnDiskTest,
                         testing::Values(ChangedOnDiskCase{"Yes", MESSAGE_BOX_YES, true, true},
                                         ChangedOnDiskCase{"No", MESSAGE_BOX_NO, true, true},
                                         ChangedOnDiskCase{"Cancel", MESSAGE_BOX_CANCEL, false, false}),
                         [](const testing::TestParamInfo<ChangedOnDiskCase>& info) { return info.param.name; });

// A document edited in the IDE, its file changed by another program, then
// renamed in the solution pane: saving still asks, and Cancel keeps the
// other program's content in the renamed file.
TEST_F(WritebackIdeTest, ARenamedDocumentStillAsksBeforeWritingOverAnotherProgramsChange) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    const std::u16string path = DocumentPath();
    const std::u16string renamed = U16(Folder() + "你好安卓/其它.q");
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc));
    ASSERT_NO_FATAL_FAILURE(WriteCommentAsAnotherProgram(path, u"其它程序的注释"));

    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    QTreeWidgetItem* item = pane->FindItemOfDoc(project->FindDocFileInTree(path));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pane->RenameItem(item, u"其它.q"));
    Settle();
    NoBoxes();
    ASSERT_EQ(frame_->Opener().FindOpenDocument(renamed), doc);

    ui_.answers = {MESSAGE_BOX_CANCEL};
    ASSERT_TRUE(doc->RouteCommand(kSaveCommand, nullptr));
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(renamed));
    EXPECT_EQ(StoredComment(renamed), u"其它程序的注释");
    EXPECT_TRUE(doc->IsModified());
}

// The session manager asked for the data and the user answered (or was
// asked nothing, since nothing had changed); then the user edited again
// (the title shows "*"). When the session ends, that edit is saved after
// "yes", and asked about otherwise.
struct LateEditCase {
    const char* name;
    int first_answer;  // 0: nothing changed, nothing asked
    bool asks_again;
};

class LateEditTest : public WritebackIdeTest, public testing::WithParamInterface<LateEditCase> {};

TEST_P(LateEditTest, AnEditAfterTheSessionsQuestionIsNotLost) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    frame_->resize(1000, 700);
    frame_->show();
    frame_->activateWindow();
    const std::u16string path = DocumentPath();
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    const bool asked = GetParam().first_answer != 0;
    if (asked) {
        ASSERT_NO_FATAL_FAILURE(Edit(doc));
        ui_.answers = {GetParam().first_answer};
    }
    ASSERT_TRUE(app_->OnSessionEnding(true));
    ASSERT_EQ(ui_.boxes.size(), asked ? 1u : 0u);

    // The user works again: a key in the viewer, and the edit it makes.
    QWidget* window = doc->GetView() ? doc->GetView()->GetViewerWindow() : nullptr;
    ASSERT_NE(window, nullptr);
    CViewerKeyboard(window).Key(Qt::Key_Down);
    Settle();
    ASSERT_NO_FATAL_FAILURE(Edit(doc, u"再改的注释"));
    frame_->OnIdleUpdate();
    EXPECT_EQ(doc->BuildTitle(), u"主窗口.q*");

    ui_.answers = {MESSAGE_BOX_YES};
    QTimer::singleShot(0, app_.get(), [&] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(app_.get(), &quit);
    });
    app_->exec();
    Settle();
    EXPECT_EQ(ui_.boxes.size(), (asked ? 1u : 0u) + (GetParam().asks_again ? 1u : 0u));
    EXPECT_FALSE(frame_->Solution().IsOpen());
    EXPECT_EQ(StoredComment(path), u"再改的注释");
}

INSTANTIATE_TEST_SUITE_P(Answers, LateEditTest,
                         testing::Values(LateEditCase{"Yes", MESSAGE_BOX_YES, false},
                                         LateEditCase{"No", MESSAGE_BOX_NO, true},
                                         LateEditCase{"NothingAsked", 0, true}),
                         [](const testing::TestParamInfo<LateEditCase>& info) { return info.param.name; });

// A document path that names a FIFO: "tessor x.q" and a solution whose
// document is a FIFO both come up at once, with a message that says what
// the path is, and nothing ever waits for a writer.
TEST_F(WritebackIdeTest, AFifoNamedOnTheCommandLineIsRefusedWithoutWaiting) {
    const std::string fifo = root_ + "/x.q";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    CFifoGuard guard(fifo);
    ASSERT_NO_FATAL_FAILURE(StartIde({fifo}));
    Settle();
    EXPECT_FALSE(guard.ReaderWaited());
    EXPECT_EQ(frame_->Opener().FindOpenDocument(U16(fifo)), nullptr);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(U16(fifo)), std::u16string::npos) << U8(ui_.boxes[0].text);
    EXPECT_NE(ui_.boxes[0].text.find(u"不是普通文件"), std::u16string::npos) << U8(ui_.boxes[0].text);
}

TEST_F(WritebackIdeTest, AFifoInPlaceOfASolutionsDocumentIsRefusedWithoutWaiting) {
    const std::string solution_file = CopySample();
    const std::string document = U8(DocumentPath());
    std::filesystem::remove(document);
    ASSERT_EQ(mkfifo(document.c_str(), 0644), 0);
    CFifoGuard guard(document);
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    ASSERT_TRUE(frame_->Solution().IsOpen());
    EXPECT_EQ(Open(DocumentPath()), nullptr);
    Settle();
    EXPECT_FALSE(guard.ReaderWaited());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(U16(document)), std::u16string::npos) << U8(ui_.boxes[0].text);
    EXPECT_NE(ui_.boxes[0].text.find(u"不是普通文件"), std::u16string::npos) << U8(ui_.boxes[0].text);
}

// 新建文档 主程序 in the project, typed into, 文件 > 退出, "否": the project
// file lists the file the IDE made, so that the solution opened again
// shows it in the project and a second 主程序 is refused as a name taken,
// not offered to overwrite a file the user never saved.
TEST_F(WritebackIdeTest, ANewDocumentStaysInItsProjectAfterNo) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    const std::u16string made = U16(Folder() + "你好安卓/主程序.q");
    {
        CNewDocFileDialog dialog(frame_, nullptr, frame_);
        ASSERT_TRUE(dialog.SelectTemplate(u"q"));
        dialog.GetNameEdit()->setText(QStringLiteral("主程序"));
        dialog.GetLocationEdit()->setText(gToQString(U16(Folder() + "你好安卓")));
        ASSERT_TRUE(dialog.CreateDocument());
    }
    Settle();
    NoBoxes();
    CTessorDoc* doc = frame_->Opener().FindOpenDocument(made);
    ASSERT_NE(doc, nullptr);
    auto* data = static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr));
    ASSERT_NE(data, nullptr);
    data->SetModified(1);
    ui_.answers = {MESSAGE_BOX_NO};
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    ui_.boxes.clear();
    StopIde();

    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    EXPECT_NE(project->FindDocFileInTree(made), nullptr);
    CNewDocFileDialog again(frame_, nullptr, frame_);
    ASSERT_TRUE(again.SelectTemplate(u"q"));
    again.GetNameEdit()->setText(QStringLiteral("主程序"));
    again.GetLocationEdit()->setText(gToQString(U16(Folder() + "你好安卓")));
    EXPECT_FALSE(again.CreateDocument());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, u"错误: ");
    EXPECT_EQ(ui_.boxes[0].text.find(u"已经存在,请问是否将其覆盖"), std::u16string::npos) << U8(ui_.boxes[0].text);
}

// The new-document dialog's failed save names the system's reason (a
// folder stands where the file goes).
TEST_F(WritebackIdeTest, ANewDocumentsFailedSaveSaysWhy) {
    const std::string solution_file = CopySample();
    const std::string in_the_way = Folder() + "你好安卓/主程序.q";
    std::filesystem::create_directories(in_the_way + "/内容");
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CNewDocFileDialog dialog(frame_, nullptr, frame_);
    ASSERT_TRUE(dialog.SelectTemplate(u"q"));
    dialog.GetNameEdit()->setText(QStringLiteral("主程序"));
    dialog.GetLocationEdit()->setText(gToQString(U16(Folder() + "你好安卓")));
    ui_.answers = {MESSAGE_BOX_YES};  // the overwrite question
    EXPECT_FALSE(dialog.CreateDocument());
    ASSERT_FALSE(ui_.boxes.empty());
    const std::u16string expected = u"保存文档文件\"" + U16(in_the_way) + u"\"失败: ";
    const std::u16string& text = ui_.boxes.back().text;
    EXPECT_EQ(text.compare(0, expected.size(), expected), 0) << U8(text);
    EXPECT_GT(text.size(), expected.size()) << U8(text);
    EXPECT_TRUE(std::filesystem::is_directory(in_the_way));
}

// The save that F7 makes first: cancelling its question about a file
// changed on disk stops the build as cancelled (not as a failed save), and
// a read-only file says that it is read-only.
TEST_F(WritebackIdeTest, TheSaveBeforeABuildSaysWhyItStopped) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    const std::u16string path = DocumentPath();
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc));
    ASSERT_NO_FATAL_FAILURE(WriteCommentAsAnotherProgram(path, u"其它程序的注释"));
    ui_.answers = {MESSAGE_BOX_CANCEL};
    app_->RunIdeCommand(ID_BUILD_PROJECT);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(path));
    std::u16string line = LineWith(u"项目\"你好安卓\"的编译已停止");
    EXPECT_EQ(line, u"保存文件时已取消,项目\"你好安卓\"的编译已停止");
    EXPECT_EQ(StoredComment(path), u"其它程序的注释");

    // Kept as the other program wrote it: the edit goes again, then the
    // file is made read-only and edited.
    ui_.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(doc->RouteCommand(kSaveCommand, nullptr));
    Settle();
    ui_.boxes.clear();
    doc = frame_->Opener().FindOpenDocument(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc));
    chmod(U8(path).c_str(), 0444);
    app_->RunIdeCommand(ID_BUILD_PROJECT);
    chmod(U8(path).c_str(), 0644);
    line = LineWith(u"项目\"你好安卓\"的编译已停止");
    EXPECT_EQ(line, u"保存文件失败,项目\"你好安卓\"的编译已停止: 欲保存到的文件\"" + path +
                        u"\"为只读状态,请取消该文件的只读状态或者保存到另外的文件.");
    EXPECT_EQ(StoredComment(path), u"其它程序的注释");
}

// Save As on a program document offers the types that hold a program
// document, not the group files' type.
class CSaveAsFilterRecorder : public IDesktopServices {
public:
    CSaveAsFilterRecorder() { previous_ = gSetDesktopServices(this); }
    ~CSaveAsFilterRecorder() { gSetDesktopServices(previous_); }
    bool PickSaveFile(void*, const std::u16string& filter, std::u16string& path, int&) override {
        shown_filter = filter;
        if (answer.empty()) return false;
        path = answer;
        return true;
    }
    bool OpenUrl(const std::u16string&) override { return false; }
    int64_t GetTickCount() override { return 0; }
    std::u16string shown_filter;
    std::u16string answer;  // the path picked; none when empty

private:
    IDesktopServices* previous_;
};

TEST_F(WritebackIdeTest, SaveAsOffersOnlyTheTypesThatHoldTheDocument) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CTessorDoc* doc = Open(DocumentPath());
    ASSERT_NE(doc, nullptr);
    CSaveAsFilterRecorder picker;
    ASSERT_TRUE(doc->RouteCommand(ID_FILE_SAVE_AS, nullptr));
    ASSERT_FALSE(picker.shown_filter.empty());
    EXPECT_EQ(picker.shown_filter.find(u"qgrp"), std::u16string::npos) << U8(picker.shown_filter);
    EXPECT_GE(gFilterEntryOfExtension(picker.shown_filter, u"q"), 0) << U8(picker.shown_filter);
    // The Open dialog still offers group files.
    EXPECT_NE(frame_->Opener().BuildDocumentFilter().find(u"*.qgrp"), std::u16string::npos);
    NoBoxes();
}

// A second IDE started with a solution that another IDE has open asks
// once whether to switch there; after "否" the solution opens without a
// second question.
TEST_F(WritebackIdeTest, ASolutionOpenElsewhereIsAskedAboutOnce) {
    const std::string solution_file = CopySample();
    std::string folder;
    ASSERT_TRUE(gGetInstanceFolder(folder));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The other IDE: a process that answers that it has the solution open.
    const pid_t other = fork();
    if (other == 0) {
        close(ready[0]);
        CSolutionInstanceServer server;
        const std::u16string wanted = U16(solution_file);
        if (!server.Start(folder, [wanted](const std::u16string& path) { return path == wanted; }, [] {}))
            _exit(1);
        if (write(ready[1], "r", 1) != 1) _exit(1);
        for (;;) {
            pollfd watch{server.GetListenFd(), POLLIN, 0};
            poll(&watch, 1, 100);
            server.ProcessPending();
        }
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{other};
    ASSERT_TRUE(started);

    command_line_ = std::make_unique<CSampleCommandLine>(std::vector<std::string>{solution_file});
    app_ = std::make_unique<CSampleApp>(command_line_->argc, command_line_->argv.data());
    ui_.answers = {MESSAGE_BOX_NO};
    EXPECT_FALSE(app_->SwitchedToRunningInstance(app_->GetArguments()));
    ASSERT_TRUE(app_->Core().InitInstance(app_->GetArguments()));
    frame_ = app_->GetFrame();
    ASSERT_NE(frame_, nullptr);
    EXPECT_TRUE(frame_->Solution().IsOpen());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"所欲打开的解决方案文件\"" + U16(solution_file) +
                                     u"\"已经被另一份青岚平台系统所打开,请问是否切换过去?");
}

}  // namespace

// --- a damaged settings file ---

// The IDE started on a settings file that does not read whole, then 文件 >
// 退出: the good rows (also those beside the damaged one in its block) are
// read and are in the settings file afterwards, the start-up names the
// damaged row's line, and the file's bytes stay beside it as
// "tessor.cfg_w.damaged", whatever its form (also cut to an odd length, or
// with rows that end with CR alone) and also through a link.
struct DamagedSettingsCase {
    const char* name;
    enum Form { kUtf16, kUtf16CutOdd, kUtf16CrOnly, kUtf8, kUtf8WithANul, kRandom } form;
    bool through_link;
    int damaged_rows;  // rows without their closing quote in the block
    const char16_t* named;  // what the start-up report says of the file
};

class DamagedSettingsTest : public WritebackIdeTest, public testing::WithParamInterface<DamagedSettingsCase> {};

TEST_P(DamagedSettingsTest, TheGoodRowsSurviveAStartAndAnExit) {
    const DamagedSettingsCase& c = GetParam();
    const std::string folder = home_ + "/Documents/Tessor/2/简体中文/测试版/";
    std::filesystem::create_directories(folder);
    std::u16string text = u"history\r\n{\r\n    app_look = 207\r\n";
    for (int i = 0; i < c.damaged_rows; ++i) text += u"    last_new_doc_file_dir = \"/some/folder\r\n";
    text += u"    last_doc_file_open_dir = \"/home/用户/工程\"\r\n}\r\n";
    std::string bytes;
    switch (c.form) {
        case DamagedSettingsCase::kUtf16:
        case DamagedSettingsCase::kUtf16CutOdd:
        case DamagedSettingsCase::kUtf16CrOnly:
            if (c.form == DamagedSettingsCase::kUtf16CrOnly)
                for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", at))
                    text.erase(at + 1, 1);
            text.insert(text.begin(), u'\uFEFF');
            bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            if (c.form == DamagedSettingsCase::kUtf16CutOdd) bytes.pop_back();  // a byte cut off the end
            break;
        case DamagedSettingsCase::kUtf8: bytes = U8(text); break;
        case DamagedSettingsCase::kUtf8WithANul:
            // good rows, then a line of one zero byte, then more good rows
            bytes = U8(text);
            bytes.insert(bytes.find("    last_doc_file_open_dir"), std::string("\0\r\n", 3));
            break;
        case DamagedSettingsCase::kRandom:
            for (int i = 0; i < 333; ++i) bytes.push_back(char((i * 7919 + 13) % 251));
            break;
    }
    const std::string config = folder + "tessor.cfg_w";
    const std::string written = c.through_link ? root_ + "/elsewhere.cfg_w" : config;
    std::ofstream(written, std::ios::binary) << bytes;
    if (c.through_link) std::filesystem::create_symlink(written, config);

    ASSERT_NO_FATAL_FAILURE(StartIde({}));
    const bool good_rows = c.form != DamagedSettingsCase::kRandom;
    CQDHistorySetting& history = app_->Core().GetHistorySetting();
    if (good_rows) {
        EXPECT_EQ(history.app_look, 207);
        EXPECT_EQ(std::u16string(history.last_doc_file_open_dir.GetText()), u"/home/用户/工程");
    }
    // and whether any setting could be read
    const std::u16string read = good_rows ? u" 能读出的设置已经读入;" : u" 文件中没有能读出的设置;";
    bool named = false;
    for (const std::u16string& line : GeneralOutputLines(*frame_).lines)
        named = named || (line.find(u"文件\"" + U16(config) + u"\"" + c.named) != std::u16string::npos &&
                          line.find(read) != std::u16string::npos);
    EXPECT_TRUE(named) << Joined(GeneralOutputLines(*frame_).lines);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    StopIde();

    EXPECT_EQ(FileBytes(config + ".damaged"), bytes);
    CUniqueTextPropertyTable rows;
    if (good_rows) {
        ASSERT_TRUE(rows.LoadFromFile(U16(config).c_str()));
        EXPECT_EQ(std::u16string(rows.GetText(u"history.app_look")), u"207");
        EXPECT_EQ(std::u16string(rows.GetText(u"history.last_doc_file_open_dir")), u"/home/用户/工程");
    }
    if (c.through_link) {
        EXPECT_TRUE(std::filesystem::is_symlink(config) || !std::filesystem::exists(written));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DamagedSettingsTest,
    testing::Values(DamagedSettingsCase{"RowInABlock", DamagedSettingsCase::kUtf16, false, 1, u"第4行格式错误"},
                    DamagedSettingsCase{"ThroughALink", DamagedSettingsCase::kUtf16, true, 1, u"第4行格式错误"},
                    DamagedSettingsCase{"ManyDamagedRows", DamagedSettingsCase::kUtf16, false, 40, u"第4行格式错误"},
                    DamagedSettingsCase{"CutToAnOddLength", DamagedSettingsCase::kUtf16CutOdd, false, 0,
                                        u"的长度不是偶数(末尾多出一个字节)"},
                    DamagedSettingsCase{"OddWithADamagedRow", DamagedSettingsCase::kUtf16CutOdd, false, 1,
                                        u"的长度不是偶数(末尾多出一个字节),文件可能已损坏. 文件\""},
                    DamagedSettingsCase{"RowsEndingWithCR", DamagedSettingsCase::kUtf16CrOnly, false, 1,
                                        u"第4行格式错误"},
                    DamagedSettingsCase{"Utf8Copy", DamagedSettingsCase::kUtf8, false, 0, u"不是UTF-16格式的设置文件"},
                    DamagedSettingsCase{"Utf8WithANulLine", DamagedSettingsCase::kUtf8WithANul, false, 0,
                                        u"不是UTF-16格式的设置文件"},
                    DamagedSettingsCase{"RandomBytes", DamagedSettingsCase::kRandom, false, 0,
                                        u"不是UTF-16格式的设置文件"}),
    [](const testing::TestParamInfo<DamagedSettingsCase>& info) { return info.param.name; });

// --- the disk's version of a solution or project file, read again ---

namespace {

// Another program (another IDE) lists one more document in a project file
// (or in a solution file, outside its projects).
void AddDocumentAsAnotherProgram(const std::string& project_file, const std::u16string& name) {
    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(project_file).c_str()));
    const int32_t n = table.GetInt(u"root_filter.files.num_files", 0) + 1;
    table.SetInt64(u"root_filter.files.num_files", n);
    table.Add((u"root_filter.files.file" + U16(std::to_string(n)) + u".file_name").c_str(), name.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(table.SaveToFile(U16(project_file).c_str()));
}

// The documents a project file lists, by their stored names.
std::vector<std::u16string> ListedDocuments(const std::string& project_file) {
    CUniqueTextPropertyTable table;
    std::vector<std::u16string> names;
    if (!table.LoadFromFile(U16(project_file).c_str())) return names;
    for (int64_t i = 0; i < table.GetCount(); ++i)
        if (std::u16string_view(table.GetKeyAt(i)).ends_with(u".file_name")) names.push_back(table.GetValueAt(i));
    return names;
}

bool Lists(const std::vector<std::u16string>& names, const std::u16string& name) {
    for (const std::u16string& n : names)
        if (n == name || n.ends_with(u"\\" + name) || n.ends_with(u"/" + name)) return true;
    return false;
}

}  // namespace

// A rename in the solution pane (the file is renamed on disk at once) over
// a project file that another program changed: after 否 the disk's file is
// read again and the rename applied to it, so the project file lists the
// new name and not the old one, and keeps the other program's row; 否 at
// the exit then loses nothing.
TEST_F(WritebackIdeTest, NoToARenameKeepsTheDisksChangeAndTheRename) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    AddRowAsAnotherProgram(ProjectFile(), u"settings.其它程序.记录", u"写入");
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    QTreeWidgetItem* item = pane->FindItemOfDoc(project->FindDocFileInTree(DocumentPath()));
    ASSERT_NE(item, nullptr);
    ui_.answers = {MESSAGE_BOX_NO};
    EXPECT_TRUE(pane->RenameItem(item, u"改名.q"));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(ProjectFile())));
    ui_.boxes.clear();
    EXPECT_TRUE(std::filesystem::exists(Folder() + "你好安卓/改名.q"));
    std::vector<std::u16string> listed = ListedDocuments(ProjectFile());
    EXPECT_TRUE(Lists(listed, u"改名.q"));
    EXPECT_FALSE(Lists(listed, u"主窗口.q"));
    EXPECT_TRUE(Contains(FileBytes(ProjectFile()), u"其它程序"));

    ui_.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO};
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    listed = ListedDocuments(ProjectFile());
    EXPECT_TRUE(Lists(listed, u"改名.q"));
    EXPECT_FALSE(Lists(listed, u"主窗口.q"));
    EXPECT_TRUE(Contains(FileBytes(ProjectFile()), u"其它程序"));
}

// Two IDEs: the other one added a document to the project and exited; this
// one makes a new document (the new-document dialog) and answers 否: the
// project lists both, also in this IDE, and a later save with a change of
// its own (answered 是 if asked) keeps the other one's document.
TEST_F(WritebackIdeTest, NoToANewDocumentKeepsTheOtherIdesDocument) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    std::filesystem::copy_file(U8(DocumentPath()), Folder() + "你好安卓/其它.q");
    ASSERT_NO_FATAL_FAILURE(AddDocumentAsAnotherProgram(ProjectFile(), u"其它.q"));
    const std::u16string made = U16(Folder() + "你好安卓/主程序.q");
    ui_.answers = {MESSAGE_BOX_NO};
    {
        CNewDocFileDialog dialog(frame_, nullptr, frame_);
        ASSERT_TRUE(dialog.SelectTemplate(u"q"));
        dialog.GetNameEdit()->setText(QStringLiteral("主程序"));
        dialog.GetLocationEdit()->setText(gToQString(U16(Folder() + "你好安卓")));
        ASSERT_TRUE(dialog.CreateDocument());
    }
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    ui_.boxes.clear();
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    EXPECT_NE(project->FindDocFileInTree(made), nullptr);
    EXPECT_NE(project->FindDocFileInTree(U16(Folder() + "你好安卓/其它.q")), nullptr);
    std::vector<std::u16string> listed = ListedDocuments(ProjectFile());
    EXPECT_TRUE(Lists(listed, u"主程序.q"));
    EXPECT_TRUE(Lists(listed, u"其它.q"));

    ASSERT_NE(project->AddChildFilter(u"新过滤器"), nullptr);
    ui_.answers = {MESSAGE_BOX_YES};
    frame_->ExecuteCommand(ID_SAVE_ALL);
    Settle();
    NoBoxes();
    listed = ListedDocuments(ProjectFile());
    EXPECT_TRUE(Lists(listed, u"主程序.q"));
    EXPECT_TRUE(Lists(listed, u"其它.q"));
    EXPECT_TRUE(Contains(FileBytes(ProjectFile()), u"新过滤器"));
}

// 取消 to the question about a solution file changed on disk, at closing
// without the save question (only the open documents changed): the
// solution stays open and the IDE with it.
TEST_F(WritebackIdeTest, CancelAtClosingKeepsTheSolutionOpenWithoutTheSaveQuestion) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    frame_->show();
    ASSERT_NE(Open(DocumentPath()), nullptr);
    ASSERT_FALSE(frame_->Solution().IsModified());
    AddRowAsAnotherProgram(solution_file, u"property.settings.其它程序", u"写入");
    const std::string disk = FileBytes(solution_file);
    ui_.answers = {MESSAGE_BOX_CANCEL};
    frame_->ExecuteCommand(ID_APP_EXIT);
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(solution_file)));
    EXPECT_TRUE(frame_->Solution().IsOpen());
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_NE(frame_->Opener().FindOpenDocument(DocumentPath()), nullptr);
    EXPECT_EQ(FileBytes(solution_file), disk);
}

// A solution file that another IDE rewrote only in its rows of open
// documents: saving and the exit write this IDE's rows without asking.
TEST_F(WritebackIdeTest, AnotherIdesOpenDocumentsAreMergedWithoutAsking) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    AddRowAsAnotherProgram(solution_file, u"history.opened_files.num_files", u"1");
    AddRowAsAnotherProgram(solution_file, u"history.opened_files.file1.name", U16(Folder() + "你好安卓/其它.q").c_str());
    ASSERT_NE(Open(DocumentPath()), nullptr);
    EXPECT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
    Settle();
    NoBoxes();
    // this IDE's session, its document named relative to the solution's folder
    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(solution_file).c_str()));
    EXPECT_EQ(std::u16string(table.GetText(u"history.opened_files.file1.name", u"")), u"你好安卓\\主窗口.q");
    EXPECT_FALSE(Contains(FileBytes(solution_file), u"其它.q"));
    EXPECT_TRUE(frame_->ExecuteCommand(ID_APP_EXIT));
    Settle();
    NoBoxes();
}

// A document of the restored session that is no longer a regular file (a
// FIFO took its place) is named, and nothing waits for a writer.
TEST_F(WritebackIdeTest, ASessionsDocumentThatIsNoLongerAFileIsNamed) {
    const std::string solution_file = CopySample();
    AddRowAsAnotherProgram(solution_file, u"history.opened_files.num_files", u"1");
    AddRowAsAnotherProgram(solution_file, u"history.opened_files.file1.name", DocumentPath().c_str());
    const std::string document = U8(DocumentPath());
    std::filesystem::remove(document);
    ASSERT_EQ(mkfifo(document.c_str(), 0644), 0);
    CFifoGuard guard(document);
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    Settle();
    EXPECT_FALSE(guard.ReaderWaited());
    bool named = false;
    for (const std::u16string& line : GeneralOutputLines(*frame_).lines)
        named = named || (line.find(DocumentPath()) != std::u16string::npos && line.find(u"不是普通文件") != std::u16string::npos);
    EXPECT_TRUE(named) << Joined(GeneralOutputLines(*frame_).lines);
}

// 否 to "changed on disk" when the disk's version cannot be read (another
// program left bytes that are no program document): the document stays
// open with its edits, and the user is told.
TEST_F(WritebackIdeTest, NoWithAnUnreadableDiskVersionKeepsTheEdits) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    const std::u16string path = DocumentPath();
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(U8(path), std::ios::binary) << "not a program document";
    ui_.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(doc->RouteCommand(kSaveCommand, nullptr));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(path));
    EXPECT_NE(ui_.boxes[1].text.find(u"无法读入文档文件\"" + path + u"\"在磁盘上的内容"), std::u16string::npos)
        << U8(ui_.boxes[1].text);
    EXPECT_EQ(frame_->Opener().FindOpenDocument(path), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(FileBytes(U8(path)), "not a program document");
}

// The same rename over a project file that another program left unreadable:
// after 否 the rename cannot be applied to the disk's file, so it is undone
// (the file has its old name again), and the user is told why.
TEST_F(WritebackIdeTest, NoToARenameOverAnUnreadableProjectFileUndoesIt) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    CQProject* project = frame_->Solution().GetActiveProject();
    ASSERT_NE(project, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(ProjectFile(), std::ios::binary) << "not a project file";
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    QTreeWidgetItem* item = pane->FindItemOfDoc(project->FindDocFileInTree(DocumentPath()));
    ASSERT_NE(item, nullptr);
    ui_.answers = {MESSAGE_BOX_NO};
    EXPECT_FALSE(pane->RenameItem(item, u"改名.q"));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(ProjectFile())));
    EXPECT_NE(ui_.boxes[1].text.find(U16(ProjectFile())), std::u16string::npos) << U8(ui_.boxes[1].text);
    EXPECT_TRUE(std::filesystem::exists(U8(DocumentPath())));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "你好安卓/改名.q"));
    EXPECT_NE(project->FindDocFileInTree(DocumentPath()), nullptr);
    EXPECT_EQ(FileBytes(ProjectFile()), "not a project file");
}

// --- the disk's version of a solution file, read again after 否 ---

namespace {

// Another program (another IDE) adds a project to the solution file: a copy
// of the sample's project under another name, in a folder of its own.
void AddProjectAsAnotherProgram(const std::string& solution_file, const std::string& folder,
                                const std::u16string& name) {
    const std::string project_folder = folder + U8(name);
    std::filesystem::create_directories(project_folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder + "你好安卓"))
        if (entry.is_regular_file() && entry.path().extension() != ".qprj")
            std::filesystem::copy_file(entry.path(), project_folder + "/" + entry.path().filename().string());
    CUniqueTextPropertyTable project;
    ASSERT_TRUE(project.LoadFromFile(U16(folder + "你好安卓/你好安卓.qprj").c_str()));
    project.Add(u"root_filter.name", name.c_str());
    ASSERT_TRUE(project.SaveToFile(U16(project_folder + "/" + U8(name) + ".qprj").c_str()));

    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(solution_file).c_str()));
    const int32_t n = table.GetInt(u"root_filter.child_filter.num_child_filters", 0) + 1;
    const std::u16string prefix = u"root_filter.child_filter.filter" + U16(std::to_string(n));
    table.SetInt64(u"root_filter.child_filter.num_child_filters", n);
    table.Add((prefix + u".build_order").c_str(), u"1");
    table.Add((prefix + u".project_file_name").c_str(), (name + u"\\" + name + u".qprj").c_str());
    table.Add((prefix + u".projects_dependent").c_str(), u"");
    table.Add((prefix + u".type").c_str(), u"project");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(table.SaveToFile(U16(solution_file).c_str()));
}

// Another program lists a document in the solution itself (outside its
// projects), by its absolute path.
void AddSolutionDocumentAsAnotherProgram(const std::string& solution_file, const std::u16string& path) {
    std::ofstream(U8(path), std::ios::binary) << "说明";
    AddDocumentAsAnotherProgram(solution_file, path);
}

// The values of a table file's rows whose key ends with `suffix`.
std::vector<std::u16string> ValuesEndingWith(const std::string& file, std::u16string_view suffix) {
    CUniqueTextPropertyTable table;
    std::vector<std::u16string> values;
    if (!table.LoadFromFile(U16(file).c_str())) return values;
    for (int64_t i = 0; i < table.GetCount(); ++i)
        if (std::u16string_view(table.GetKeyAt(i)).ends_with(suffix)) values.push_back(table.GetValueAt(i));
    return values;
}

}  // namespace

// Another program changed the solution file (a project or a document of the
// solution added); this IDE makes a change of its own (文件 > 新建项目 into
// the open solution, written at once; a project renamed in the solution
// pane, then 全部保存) and answers 否 to the question about the changed
// file: the solution file holds both changes, and this IDE has the other
// program's entry too. A later save of another change of this IDE (是 if
// asked) keeps the other program's entry.
struct SolutionNoCase {
    const char* name;
    enum Other { kProject, kDocument } other;
    enum Own { kNewProject, kRenamedProject } own;
};

class SolutionNoTest : public WritebackIdeTest, public testing::WithParamInterface<SolutionNoCase> {
protected:
    // Whether the solution file and the model hold the other program's entry.
    void ExpectOthersEntry(const std::string& solution_file) {
        if (GetParam().other == SolutionNoCase::kProject) {
            EXPECT_TRUE(Lists(ValuesEndingWith(solution_file, u".project_file_name"), u"其它项目.qprj"));
            CQProject* project = frame_->Solution().FindProjectByName(u"其它项目");
            ASSERT_NE(project, nullptr);
            EXPECT_FALSE(project->IsUnavailable());
            EXPECT_NE(project->FindDocFileInTree(U16(Folder() + "其它项目/主窗口.q")), nullptr);
        } else {
            EXPECT_TRUE(Lists(ValuesEndingWith(solution_file, u".file_name"), u"说明.txt"));
            EXPECT_NE(frame_->Solution().GetRoot().FindDocFileByPath(U16(Folder() + "说明.txt")), nullptr);
        }
    }
    void ExpectOwnChange(const std::string& solution_file) {
        if (GetParam().own == SolutionNoCase::kNewProject) {
            EXPECT_TRUE(Lists(ValuesEndingWith(solution_file, u".project_file_name"), u"新项目.qprj"));
            EXPECT_NE(frame_->Solution().FindProjectByName(u"新项目"), nullptr);
        } else {
            EXPECT_EQ(ValuesEndingWith(solution_file, u"active_project_name"), std::vector<std::u16string>{u"改名项目"});
            EXPECT_NE(frame_->Solution().FindProjectByName(u"改名项目"), nullptr);
        }
        EXPECT_TRUE(Lists(ValuesEndingWith(solution_file, u".project_file_name"), u"你好安卓.qprj"));
    }
};

TEST_P(SolutionNoTest, BothChangesAreInTheSolutionFile) {
    const SolutionNoCase& c = GetParam();
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    if (c.other == SolutionNoCase::kProject)
        ASSERT_NO_FATAL_FAILURE(AddProjectAsAnotherProgram(solution_file, Folder(), u"其它项目"));
    else
        ASSERT_NO_FATAL_FAILURE(AddSolutionDocumentAsAnotherProgram(solution_file, U16(Folder() + "说明.txt")));

    ui_.answers = {MESSAGE_BOX_NO};
    if (c.own == SolutionNoCase::kNewProject) {
        const std::string location = Folder();
        CModalAnswer answer([&](QDialog& dialog) {
            return FillNewProjectDialog(dialog, location, nullptr, QStringLiteral("新项目"),
                                        CNewProjectDialog::kChoiceCurrentSolution);
        });
        EXPECT_TRUE(frame_->ExecuteCommand(ID_NEW_PROJECT));
        EXPECT_EQ(answer.runs, 1);
    } else {
        CSolutionView* pane = frame_->GetSolutionPane();
        pane->RefreshTree();
        QTreeWidgetItem* item = pane->FindItemOfFilter(frame_->Solution().FindProjectByName(u"你好安卓"));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(pane->RenameItem(item, u"改名项目"));
        EXPECT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
    }
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(solution_file)));
    ui_.boxes.clear();
    ExpectOthersEntry(solution_file);
    ExpectOwnChange(solution_file);
    EXPECT_FALSE(frame_->Solution().IsModified());

    // Another change of this IDE, saved: the other program's entry stays.
    ASSERT_NE(frame_->Solution().GetRoot().AddChildFilter(u"新过滤器"), nullptr);
    ui_.answers = {MESSAGE_BOX_YES};
    EXPECT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
    Settle();
    NoBoxes();
    EXPECT_TRUE(Contains(FileBytes(solution_file), u"新过滤器"));
    ExpectOthersEntry(solution_file);
    ExpectOwnChange(solution_file);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SolutionNoTest,
    testing::Values(SolutionNoCase{"ProjectBesideANewProject", SolutionNoCase::kProject, SolutionNoCase::kNewProject},
                    SolutionNoCase{"DocumentBesideANewProject", SolutionNoCase::kDocument, SolutionNoCase::kNewProject},
                    SolutionNoCase{"ProjectBesideARenamedProject", SolutionNoCase::kProject,
                                   SolutionNoCase::kRenamedProject},
                    SolutionNoCase{"DocumentBesideARenamedProject", SolutionNoCase::kDocument,
                                   SolutionNoCase::kRenamedProject}),
    [](const testing::TestParamInfo<SolutionNoCase>& info) { return info.param.name; });

// 否 to the question about a solution file that another program left
// unreadable: nothing is written over it, the rename of a project stays
// in this IDE, which says why; the next save asks again and 是 writes it.
TEST_F(WritebackIdeTest, NoOverAnUnreadableSolutionFileKeepsTheChangeAndSaysWhy) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(solution_file, std::ios::binary) << "not a solution file";
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    QTreeWidgetItem* item = pane->FindItemOfFilter(frame_->Solution().FindProjectByName(u"你好安卓"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(pane->RenameItem(item, u"改名项目"));
    ui_.answers = {MESSAGE_BOX_NO};
    frame_->ExecuteCommand(ID_SAVE_ALL);
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(solution_file)));
    EXPECT_NE(ui_.boxes[1].text.find(U16(solution_file)), std::u16string::npos) << U8(ui_.boxes[1].text);
    ui_.boxes.clear();
    EXPECT_EQ(FileBytes(solution_file), "not a solution file");
    EXPECT_NE(frame_->Solution().FindProjectByName(u"改名项目"), nullptr);
    EXPECT_TRUE(frame_->Solution().IsModified());

    ui_.answers = {MESSAGE_BOX_YES};
    EXPECT_TRUE(frame_->ExecuteCommand(ID_SAVE_ALL));
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, ChangedOnDiskQuestion(U16(solution_file)));
    ui_.boxes.clear();
    EXPECT_EQ(ValuesEndingWith(solution_file, u"active_project_name"), std::vector<std::u16string>{u"改名项目"});
}

namespace {

// What another IDE on the same solution asks of its solution model.
class COtherIdeHost : public ISolutionHost {
public:
    explicit COtherIdeHost(CTessorApp& app) : app_(app) {}
    std::u16string GetProgramFolder() override { return app_.GetProgramFolder(); }
    const PROJECT_TYPE* FindProjectType(const char16_t* id) override {
        for (const PROJECT_TYPE_SUPPORTER& supporter : app_.GetPluginHost().GetProjectTypes())
            if (supporter.type && gVersionedNameSatisfies(supporter.type->id, id)) return supporter.type;
        return nullptr;
    }
    CQinComDocTable* GetOpenDocTable() override { return nullptr; }

private:
    CTessorApp& app_;
};

}  // namespace

// Two IDEs on one solution: the other renames 主窗口.q to 主窗口改.q (the
// file and its project file, as its solution pane does), then this one,
// which has the document open with an edit, saves it. It asks, saying the
// file was removed or renamed: 取消 writes nothing; 是 writes the old name
// again and says that the project file does not list it; 否 saves
// elsewhere (here onto the renamed file, which the project lists: nothing
// more to say). The edit never lands in a file no project lists unsaid.
struct GoneFileCase {
    const char* name;
    int answer;
    bool old_name_written;
    bool renamed_file_written;
    bool told_outside_project;
};

class GoneFileTest : public WritebackIdeTest, public testing::WithParamInterface<GoneFileCase> {};

TEST_P(GoneFileTest, SavingADocumentAnotherIdeRenamedAsks) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    const std::u16string path = DocumentPath();
    const std::u16string renamed = U16(Folder() + "你好安卓/主窗口改.q");
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc, u"本IDE的修改"));

    COtherIdeHost other_host(app_->Core());
    CQSolution other(&other_host);
    CMemBuffer error;
    ASSERT_TRUE(other.ReadSolutionFile(U16(solution_file), nullptr, error)) << U8(error.GetText());
    CQDocFile* other_doc = other.FindDocFile(path);
    ASSERT_NE(other_doc, nullptr);
    std::filesystem::rename(U8(path), U8(renamed));
    other_doc->SetFileName(renamed);
    CQProject* other_project = other_doc->GetParent()->GetProject();
    ASSERT_NE(other_project, nullptr);
    ASSERT_TRUE(other_project->WriteProjectFile(error)) << U8(error.GetText());
    const std::string renamed_bytes = FileBytes(U8(renamed));

    CSaveAsFilterRecorder picker;
    picker.answer = renamed;
    ui_.answers = {GetParam().answer};
    ASSERT_TRUE(doc->RouteCommand(kSaveCommand, nullptr));
    Settle();
    ASSERT_GE(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"文档文件\"" + path +
                                     u"\"在读入后已经被其它程序删除或改名,请问是否仍保存到该文件?\r\n"
                                     u"是: 按原来的文件名保存;  否: 另存为其它文件;  取消: 不保存.");
    const std::u16string told = u"文档文件\"" + path +
                                u"\"已保存,但项目\"你好安卓\"的项目文件中没有列出该文件(它可能已被其它程序改名或移出项目),"
                                u"生成该项目时不会用到其中的修改.";
    ASSERT_EQ(ui_.boxes.size(), GetParam().told_outside_project ? 2u : 1u);
    if (GetParam().told_outside_project) {
        EXPECT_EQ(ui_.boxes[1].text, told);
    }
    EXPECT_EQ(std::filesystem::exists(U8(path)), GetParam().old_name_written);
    if (GetParam().old_name_written) {
        EXPECT_EQ(StoredComment(path), u"本IDE的修改");
    }
    if (GetParam().renamed_file_written) {
        EXPECT_EQ(StoredComment(renamed), u"本IDE的修改");
        EXPECT_EQ(doc->GetPath(), renamed);
    } else {
        EXPECT_EQ(FileBytes(U8(renamed)), renamed_bytes);
    }
    EXPECT_EQ(doc->IsModified(), GetParam().answer == MESSAGE_BOX_CANCEL);
}

INSTANTIATE_TEST_SUITE_P(Answers, GoneFileTest,
                         testing::Values(GoneFileCase{"Cancel", MESSAGE_BOX_CANCEL, false, false, false},
                                         GoneFileCase{"YesOldName", MESSAGE_BOX_YES, true, false, true},
                                         GoneFileCase{"NoElsewhere", MESSAGE_BOX_NO, false, true, false}),
                         [](const testing::TestParamInfo<GoneFileCase>& info) { return info.param.name; });

// A file another program deleted, saved with 保存全部 (the route of the build
// and of closing): the same question, and 取消 leaves the edit in the window.
TEST_F(WritebackIdeTest, SaveAllAsksBeforeWritingADeletedFileBack) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    const std::u16string path = DocumentPath();
    CTessorDoc* doc = Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(Edit(doc));
    std::filesystem::remove(U8(path));
    ui_.answers = {MESSAGE_BOX_CANCEL};
    frame_->ExecuteCommand(ID_SAVE_ALL);
    Settle();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(u"已经被其它程序删除或改名"), std::u16string::npos) << U8(ui_.boxes[0].text);
    EXPECT_FALSE(std::filesystem::exists(U8(path)));
    EXPECT_TRUE(doc->IsModified());
}

namespace {

// Replaces the session rows of a solution file, as an earlier IDE wrote
// them: `rows` are (field of file<n>, value) for n counting from 1.
void SetSessionRows(const std::string& solution_file,
                    const std::vector<std::vector<std::pair<const char16_t*, std::u16string>>>& rows) {
    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(solution_file).c_str()));
    for (int n = 1; n <= 4; ++n)
        for (const char16_t* field : {u"name", u"pos", u"active", u"inside_project"})
            table.RemoveKey((u"history.opened_files.file" + U16(std::to_string(n)) + u"." + field).c_str());
    table.RemoveKey(u"history.opened_files.num_files");
    for (size_t n = 0; n < rows.size(); ++n)
        for (const auto& [field, value] : rows[n])
            table.Add((u"history.opened_files.file" + U16(std::to_string(n + 1)) + u"." + field).c_str(), value.c_str());
    table.Add(u"history.opened_files.num_files", U16(std::to_string(rows.size())).c_str());
    ASSERT_TRUE(table.SaveToFile(U16(solution_file).c_str()));
}

}  // namespace

// `cp -a 示例 副本`, then the copy opened: its session shows the copy's own
// documents in their project, and an edit saved changes the copy, never the
// original. The same from the rows an earlier IDE wrote (full paths of the
// original's files): the copy's own file again, and a document of the
// original that the copy's project lacks is left out with a line that
// says so.
TEST_F(WritebackIdeTest, ACopiedSolutionRestoresAndEditsItsOwnDocuments) {
    const std::string solution_file = CopySample();
    ASSERT_NO_FATAL_FAILURE(StartIde({solution_file}));
    ASSERT_NE(Open(DocumentPath()), nullptr);
    ASSERT_TRUE(frame_->Opener().CloseSolution());
    StopIde();
    const std::string copy = root_ + "/副本/";
    std::filesystem::copy(Folder(), copy, std::filesystem::copy_options::recursive);
    const std::u16string original_only = U16(Folder() + "你好安卓/旧文档.q");
    std::filesystem::copy_file(U8(DocumentPath()), U8(original_only));
    const std::string original_bytes = FileBytes(U8(DocumentPath()));
    const std::u16string own = U16(copy) + kSampleDocumentFile;
    const std::string copy_solution = copy + U8(kSampleSolutionFile);

    for (const bool earlier_rows : {false, true}) {
        SCOPED_TRACE(earlier_rows ? "rows with the original's full paths" : "rows this IDE wrote");
        if (earlier_rows) {
            ASSERT_NO_FATAL_FAILURE(SetSessionRows(
                copy_solution, {{{u"name", DocumentPath()}, {u"inside_project", u"你好安卓"}, {u"active", u"true"}},
                                {{u"name", original_only}, {u"inside_project", u"你好安卓"}}}));
        }
        ASSERT_NO_FATAL_FAILURE(StartIde({copy_solution}));
        Settle();
        CTessorDoc* doc = frame_->GetActiveDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPath(), own);
        EXPECT_EQ(doc->GetProject(), frame_->Solution().FindProjectByName(u"你好安卓"));
        EXPECT_EQ(frame_->Documents().GetDocuments().size(), 1u);
        const std::u16string left_out = LineWith(u"旧文档.q");
        if (earlier_rows) {
            EXPECT_EQ(left_out, u"错误: 上次打开的文档\"" + original_only +
                                    u"\"位于另一个解决方案的目录中,本解决方案没有该文档,未打开它");
        } else {
            EXPECT_EQ(left_out, u"");
        }
        ASSERT_NO_FATAL_FAILURE(Edit(doc, u"副本的修改"));
        ASSERT_TRUE(doc->RouteCommand(kSaveCommand, nullptr));
        EXPECT_EQ(StoredComment(own), u"副本的修改");
        EXPECT_EQ(FileBytes(U8(DocumentPath())), original_bytes);
        NoBoxes();
        ASSERT_TRUE(frame_->Opener().CloseSolution());
        StopIde();
    }
    // The copy's session names its documents relative to its folder.
    CUniqueTextPropertyTable table;
    ASSERT_TRUE(table.LoadFromFile(U16(copy_solution).c_str()));
    EXPECT_EQ(std::u16string(table.GetText(u"history.opened_files.file1.name", u"")), u"你好安卓\\主窗口.q");
}
