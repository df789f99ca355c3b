#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolBar>

#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/childframe.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/pluginbars.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "uitest.h"

namespace ui_test {
namespace {

class DocumentTest : public CUiIdeTest {
protected:
    CTessorDoc* Open(const std::string& name) {
        std::u16string path = WorkFile(name);
        return frame_->Opener().OpenDocumentWithPlugin(nullptr, path.c_str(), false, nullptr, true, false);
    }
    UI_PROBE_STATE& State() { return *probe_->GetState(); }
};

TEST_F(DocumentTest, OpensItsExtensionInATabbedView) {
    Start(true);
    // The extension is compared ignoring letter case.
    CTessorDoc* doc = Open("Main.UDOC");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 1);
    EXPECT_EQ(frame_->GetMdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frame_->GetActiveDocument(), doc);
    EXPECT_EQ(gFromQString(doc->GetFrame()->windowTitle()), u"Main.UDOC");
    ASSERT_NE(frame_->GetActiveViewer(), nullptr);
    EXPECT_EQ(State().viewers_alive, 1);
    QWidget* viewer_window = frame_->GetActiveView()->GetViewerWindow();
    ASSERT_NE(viewer_window, nullptr);
    EXPECT_TRUE(frame_->GetActiveView()->isAncestorOf(viewer_window));
    // The core sees the viewer too.
    EXPECT_EQ(app_->Core().GetActiveViewer(), frame_->GetActiveViewer());

    // Opening it again finds the same window.
    bool already = false;
    EXPECT_EQ(frame_->Opener().OpenDocumentWithPlugin(nullptr, doc->GetPath().c_str(), false, &already, true, false),
              doc);
    EXPECT_TRUE(already);

    // With a document open the menu bar holds the document menus.
    frame_->OnIdleUpdate();
    EXPECT_TRUE(frame_->IsDocumentMenuShown());
    EXPECT_EQ(frame_->GetStatusBar()->GetPaneText(CMStateBar::kPaneLine), u"行: 3");
    EXPECT_EQ(frame_->GetStatusBar()->GetPaneText(CMStateBar::kPaneColumn), u"列: 无");

    doc->Close();
    Settle();
    EXPECT_EQ(State().viewers_alive, 0);
    EXPECT_EQ(frame_->GetMdiArea()->subWindowList().size(), 0);
}

TEST_F(DocumentTest, StandardEditCommandsGoToTheViewer) {
    Start(true);
    ASSERT_NE(Open("a.udoc"), nullptr);
    for (int i = 0; i < kStandardEditCommandCount; ++i) {
        uint32_t command = uint32_t(kStandardEditCommands[i].command_id);
        FUNCTION_STATE state{};
        ASSERT_TRUE(frame_->RouteCommand(command, &state)) << command;
        ASSERT_FALSE(State().commands.empty());
        EXPECT_EQ(State().commands.back(), (std::array<int64_t, 2>{-1 - i, 1}));
        ASSERT_TRUE(frame_->RouteCommand(command, nullptr));
        EXPECT_EQ(State().commands.back(), (std::array<int64_t, 2>{-1 - i, 0}));
    }
    // A hot key pressed in the viewer runs its command there: Ctrl+C copies.
    State().commands.clear();
    EXPECT_TRUE(frame_->FilterKey(0x2000 | 'C', frame_->GetActiveView()->GetViewerWindow()));
    ASSERT_FALSE(State().commands.empty());
    EXPECT_EQ(State().commands.back(), (std::array<int64_t, 2>{kEditCopy, 0}));
}

TEST_F(DocumentTest, PluginFunctionsAndDocumentFunctions) {
    Start(true);
    uint32_t tool = gMakePluginCommandId(0, 0);      // function 11
    uint32_t document = gMakePluginCommandId(0, 1);  // function 12, a document function
    FUNCTION_STATE state{};
    ASSERT_TRUE(frame_->RouteCommand(tool, &state));
    EXPECT_EQ(state.flags & kFunctionStateDisabled, 0u);
    // Without a document window nobody runs a document function.
    state = FUNCTION_STATE{};
    EXPECT_FALSE(frame_->RouteCommand(document, &state));
    EXPECT_TRUE(frame_->ExecuteCommand(tool));
    EXPECT_EQ(State().functions_run, 1);

    ASSERT_NE(Open("a.udoc"), nullptr);
    State().commands.clear();
    EXPECT_TRUE(frame_->ExecuteCommand(document));
    ASSERT_FALSE(State().commands.empty());
    EXPECT_EQ(State().commands.back(), (std::array<int64_t, 2>{12, 0}));

    // The set's tool bar: its caption, one button with the strip's icon.
    ASSERT_FALSE(frame_->GetPluginBars().empty());
    auto* bar = dynamic_cast<CPluginToolBar*>(frame_->GetPluginBars()[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(gFromQString(bar->windowTitle()), u"测试工具条");
    EXPECT_EQ(bar->GetId(), 1059);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(gFromQString(bar->actions()[0]->text()), u"测试命令");
    EXPECT_FALSE(bar->actions()[0]->icon().isNull());
    EXPECT_EQ(gFromQString(bar->actions()[0]->statusTip()), u"测试命令的说明");
}

TEST_F(DocumentTest, HostOwnsTheScrollBars) {
    Start(true);
    ASSERT_NE(Open("a.udoc"), nullptr);
    CTessorView* view = frame_->GetActiveView();
    QScrollBar* bar = view->GetScrollBarControl(SCROLL_BAR_VERT);
    // The viewer set the range and position through its owner.
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(view->GetScrollPos(SCROLL_BAR_VERT), 10);
    EXPECT_TRUE(view->GetScrollBarControl(SCROLL_BAR_HORZ)->isHidden());

    // A move of the bar reaches the viewer, which decides where it stands.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_FALSE(State().scrolls.empty());
    EXPECT_EQ(State().scrolls.back(), (std::array<int32_t, 3>{SCROLL_BAR_VERT, SCROLL_LINE_DOWN, 11}));
    EXPECT_EQ(bar->value(), 11);
    // This viewer does not follow pages: the bar stays.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(State().scrolls.back()[1], SCROLL_PAGE_DOWN);
    EXPECT_EQ(bar->value(), 11);
    // A scroll the viewer asks for comes back to it like a move of the bar.
    view->SendScroll(SCROLL_BAR_VERT, SCROLL_BOTTOM, 0);
    EXPECT_EQ(State().scrolls.back(), (std::array<int32_t, 3>{SCROLL_BAR_VERT, SCROLL_BOTTOM, 0}));
    EXPECT_EQ(bar->value(), 100);
    // The range setter changes nothing for equal bounds; an empty range
    // hides the bar.
    view->SetScrollRange(SCROLL_BAR_VERT, 0, 0, true);
    EXPECT_TRUE(bar->isHidden());
    view->EnableScrollBar(SCROLL_BAR_BOTH, SCROLL_DISABLE_BOTH);
    EXPECT_FALSE(bar->isEnabled());
    // The shared paint surface grows and never shrinks.
    EXPECT_EQ(view->GetSharedMemoryDC(0, 10), nullptr);
    EXPECT_NE(view->GetSharedMemoryDC(40, 30), nullptr);
}

struct CloseCase {
    const char* name;
    std::vector<int> answers;
    bool closed;
    bool saved;
};

class CloseModifiedTest : public DocumentTest, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseModifiedTest, AsksAndDoesWhatTheAnswerSays) {
    const CloseCase& c = GetParam();
    Start(true);
    CTessorDoc* doc = Open("m.udoc");
    ASSERT_NE(doc, nullptr);
    std::u16string path = doc->GetPath();
    // A paste changes the document.
    ASSERT_TRUE(frame_->ExecuteCommand(57637));
    EXPECT_TRUE(doc->IsModified());
    frame_->OnIdleUpdate();
    EXPECT_EQ(gFromQString(doc->GetFrame()->windowTitle()), u"m.udoc*");
    for (int a : c.answers) boxes_.answers.push_back(a);
    boxes_.boxes.clear();
    // The tab's close button closes through the document.
    doc->GetFrame()->close();
    Settle();
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_EQ(boxes_.boxes[0].text, u"当前文档文件\"" + path + u"\"已经被修改,请问是否保存?");
    EXPECT_EQ(boxes_.boxes[0].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), c.closed ? 0 : 1) << c.name;
    EXPECT_EQ(ReadFile(path), c.saved ? "saved" : "text") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseModifiedTest,
                         testing::Values(CloseCase{"cancel", {MESSAGE_BOX_CANCEL}, false, false},
                                         CloseCase{"no", {MESSAGE_BOX_NO}, true, false},
                                         CloseCase{"yes", {MESSAGE_BOX_YES}, true, true}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// After a failed save the question is whether to keep the work: Yes keeps
// the document open with its changes, No closes it without them.
TEST_F(DocumentTest, AFailedSaveAsksWhetherToKeepTheWork) {
    struct KeepCase {
        const char* name;
        int answer;
        bool kept;
    };
    Start(true);
    int open = 0;
    for (const KeepCase& c : {KeepCase{"yes keeps", MESSAGE_BOX_YES, true}, KeepCase{"no closes", MESSAGE_BOX_NO, false}}) {
        SCOPED_TRACE(c.name);
        CTessorDoc* doc = Open(std::string(c.name) + ".udoc");
        ASSERT_NE(doc, nullptr);
        ++open;
        std::u16string path = doc->GetPath();
        chmod(gUtf16ToUtf8(path).c_str(), 0444);
        probe_->SetDocumentsModified(true);
        boxes_.boxes.clear();
        boxes_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_OK, c.answer};
        EXPECT_EQ(doc->CloseWithSavePrompt(false), !c.kept);
        ASSERT_EQ(boxes_.boxes.size(), 3u);
        EXPECT_EQ(boxes_.boxes[1].text,
                  u"欲保存到的文件\"" + path + u"\"为只读状态,请取消该文件的只读状态或者保存到另外的文件.");
        EXPECT_EQ(boxes_.boxes[2].text,
                  u"当前文档文件\"" + path + u"\"保存失败,请问是否保留所作的修改(不关闭该文档文件)?");
        EXPECT_EQ(boxes_.boxes[2].buttons, MessageBoxButtons::YesNo);
        if (!c.kept) --open;
        EXPECT_EQ(frame_->Documents().GetDocumentCount(), open);
        if (c.kept) {
            EXPECT_TRUE(doc->IsModified());
        }
        EXPECT_EQ(ReadFile(path), "text");
        chmod(gUtf16ToUtf8(path).c_str(), 0644);
    }
}

// A failed save says why, in the system's words. A folder that now stands
// where the file was is no longer the file read: the save asks first, and
// 是 (save under the old name) then fails with the system's reason.
TEST_F(DocumentTest, AFailedSaveGivesTheSystemsReason) {
    Start(true);
    CTessorDoc* doc = Open("gone.udoc");
    ASSERT_NE(doc, nullptr);
    std::u16string path = doc->GetPath();
    // a folder now stands where the file was
    ASSERT_EQ(unlink(gUtf16ToUtf8(path).c_str()), 0);
    ASSERT_EQ(mkdir(gUtf16ToUtf8(path).c_str(), 0755), 0);
    probe_->SetDocumentsModified(true);
    boxes_.boxes.clear();
    boxes_.answers = {MESSAGE_BOX_YES};
    ASSERT_TRUE(frame_->ExecuteCommand(57603));
    ASSERT_EQ(boxes_.boxes.size(), 2u);
    EXPECT_NE(boxes_.boxes[0].text.find(u"在读入后已经被其它程序删除或改名"), std::u16string::npos);
    EXPECT_EQ(boxes_.boxes[1].text, u"保存文档文件\"" + path + u"\"失败: 是一个目录");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocumentTest, UnclaimedFilesGoToTheDesktopOnlyFromTheOpenDialog) {
    Start(true);
    std::u16string text_file = WorkFile("notes.txt");
    // Command line (and dropped files): an error, nothing handed on.
    EXPECT_FALSE(frame_->Opener().OpenDocumentFile(text_file.c_str()));
    EXPECT_TRUE(desktop_.urls.empty());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"未找到能够打开\"txt\"文档文件的管理器插件");
    // A clicked output line never opens it either.
    OUTPUT_LINE_RECORD record{5, nullptr};
    frame_->OnOutputLineActivated(0, record, u"<" + text_file + u">, 5: 错误");
    EXPECT_TRUE(desktop_.urls.empty());
    EXPECT_EQ(frame_->GetStatusBar()->GetText(), u"打开文档文件\"" + text_file + u"\"失败");
    // Picked in the open-file dialog: the desktop opens it.
    picker_.files = {text_file};
    frame_->Opener().OnFileOpen();
    ASSERT_EQ(desktop_.urls.size(), 1u);
    EXPECT_EQ(desktop_.urls[0], gFileUrl(text_file));
    ASSERT_EQ(picker_.filters.size(), 1u);
    EXPECT_EQ(picker_.filters[0],
              u"所有类型文档|*.udoc;*.9.png|测试文档 (*.udoc)|*.udoc|测试图片 (*.9.png)|*.9.png|"
              u"青岚文档组文件 (*.qgrp)|*.qgrp||");
    EXPECT_EQ(gFromQString(QString::fromStdU16String(app_->Core().GetHistorySetting().last_doc_file_open_dir.GetText())),
              U16(work_.substr(0, work_.size() - 1)));
}

TEST_F(DocumentTest, OutputLinesJumpToTheirDocument) {
    Start(true);
    CTessorDoc* doc = Open("j.udoc");
    ASSERT_NE(doc, nullptr);
    // A line that carries the document jumps there.
    OUTPUT_LINE_RECORD record{42, doc->GetDocument()};
    frame_->OnOutputLineActivated(0, record, u"");
    EXPECT_EQ(doc->GetPosition(), 42);
    // A line that names the file opens it quietly and jumps.
    doc->Close();
    Settle();
    std::u16string path = U16(work_ + "j.udoc");
    frame_->OnOutputLineActivated(0, OUTPUT_LINE_RECORD{7, nullptr}, u"<" + path + u">, 7: 警告");
    ASSERT_NE(frame_->GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_->GetActiveDocument()->GetPosition(), 7);
    EXPECT_TRUE(boxes_.boxes.empty());
    // The pane's double click hands the line's record to the frame.
    frame_->GetActiveDocument()->Close();
    Settle();
    CTessorOuputEdit* page = frame_->GetOutputPane()->GetPage(0);
    page->GetLog().Clear();
    OUTPUT_LINE_RECORD none{9, nullptr};
    page->AppendLine(&none, (u"<" + path + u">, 9: 错误").c_str());
    page->ActivateLine(0);
    ASSERT_NE(frame_->GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_->GetActiveDocument()->GetPosition(), 9);
}

TEST_F(DocumentTest, DocumentTabCommands) {
    Start(true);
    CTessorDoc* doc = Open("t.udoc");
    ASSERT_NE(doc, nullptr);
    // The containing folder goes to the desktop as a file URL, never a command.
    ASSERT_TRUE(frame_->ExecuteCommand(ID_DOC_OPEN_CONTAINING_FOLDER));
    ASSERT_EQ(desktop_.urls.size(), 1u);
    EXPECT_EQ(desktop_.urls[0], gFileUrl(U16(work_)));
    // Read-only is a checked item and shows in the title.
    FUNCTION_STATE state{};
    frame_->RouteCommand(ID_DOC_READ_ONLY, &state);
    EXPECT_EQ(state.flags, kFunctionStateUnchecked);
    frame_->ExecuteCommand(ID_DOC_READ_ONLY);
    EXPECT_EQ(gFromQString(doc->GetFrame()->windowTitle()), u"t.udoc(只读)");
    // Close all: nothing modified, nothing asked.
    ASSERT_NE(Open("u.udoc"), nullptr);
    frame_->ExecuteCommand(ID_WINDOW_CLOSE_OTHERS);
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 1);
    frame_->ExecuteCommand(ID_WINDOW_CLOSE_ALL);
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 0);
    EXPECT_TRUE(boxes_.boxes.empty());
    state = FUNCTION_STATE{};
    frame_->RouteCommand(ID_WINDOW_CLOSE_ALL, &state);
    EXPECT_EQ(state.flags, kFunctionStateDisabled);
}

TEST_F(DocumentTest, SolutionReopensItsDocuments) {
    Start(true);
    CQSolution& solution = app_->Core().GetSolution();
    std::u16string path = U16(work_ + "demo.qsln");
    CMemBuffer error;
    ASSERT_TRUE(solution.CreateNew(u"demo", path, error));
    frame_->MarkSolutionChanged();
    EXPECT_TRUE(app_->Core().IsSolutionOpen());
    CTessorDoc* doc = Open("w.udoc");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->GoToPosition(5));
    probe_->SetDocumentsModified(true);

    // Cancel keeps everything open.
    boxes_.answers = {MESSAGE_BOX_CANCEL};
    EXPECT_FALSE(frame_->Opener().CloseSolution());
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 1);
    EXPECT_EQ(boxes_.boxes.back().text, u"当前解决方案或所打开文档内容已经被修改,请问是否保存?");
    // Yes saves the document and the solution with its workspace.
    boxes_.answers = {MESSAGE_BOX_YES};
    ASSERT_TRUE(frame_->Opener().CloseSolution());
    Settle();
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 0);
    EXPECT_FALSE(solution.IsOpen());
    EXPECT_EQ(ReadFile(U16(work_ + "w.udoc")), "saved");
    EXPECT_EQ(gFromQString(frame_->windowTitle()), u"青岚平台");

    // Opening it again brings the document back where it stood.
    ASSERT_TRUE(app_->Core().OpenDocumentFile(path.c_str()));
    EXPECT_TRUE(solution.IsOpen());
    ASSERT_EQ(frame_->Documents().GetDocumentCount(), 1);
    ASSERT_NE(frame_->GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_->GetActiveDocument()->GetPosition(), 5);
    frame_->UpdateFrameTitle(false);
    EXPECT_EQ(gFromQString(frame_->windowTitle()), u"[demo/无/w.udoc] - 青岚平台");
    // The same path again is the open solution; a missing one is reported.
    EXPECT_TRUE(frame_->Opener().OpenSolution(path.c_str(), false));
    boxes_.boxes.clear();
    std::u16string missing = U16(work_ + "none.qsln");
    EXPECT_FALSE(frame_->Opener().OpenSolution(missing.c_str(), false));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"所指定文件\"" + missing + u"\"未找到");
    EXPECT_TRUE(solution.IsOpen());
}

TEST_F(DocumentTest, PluginPanesOfEveryKind) {
    Start(true, "mixed");
    // The tool bar first, then the one pane that was taken.
    ASSERT_EQ(frame_->GetPluginBars().size(), 2u);
    EXPECT_EQ(frame_->GetFirstPluginPaneIndex(), 1);
    auto* pane = dynamic_cast<CPluginUIWnd*>(frame_->GetPluginBars()[1]);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(gFromQString(pane->windowTitle()), u"测试窗口");
    EXPECT_EQ(pane->GetId(), 1060);
    EXPECT_TRUE(frame_->tabifiedDockWidgets(pane).contains(qobject_cast<QDockWidget*>(frame_->GetPane(133))));
    // The page of kind 1 follows the fixed pages.
    COutputWnd* output = frame_->GetOutputPane();
    ASSERT_EQ(output->GetPageCount(), 5);
    EXPECT_EQ(output->GetPageCaption(4), u"测试页");
    // Without an icon, of an unknown kind or without a caption: destroyed.
    EXPECT_EQ(probe_->GetLivePaneWindows(), 2);
    // Toggling by id.
    frame_->show();
    EXPECT_TRUE(frame_->ExecuteCommand(1060));
    EXPECT_TRUE(pane->isHidden());
    // The host owns the pane and the page it took: both are gone with the
    // main frame, before the plug-in is told to unload.
    unsetenv("UIDOC_LIVE_AT_UNLOAD");
    probe_ = nullptr;
    app_->Shutdown();
    const char* alive = std::getenv("UIDOC_LIVE_AT_UNLOAD");
    ASSERT_NE(alive, nullptr);
    EXPECT_STREQ(alive, "0");
}

TEST_F(DocumentTest, ElevenPaneEntriesGetNone) {
    Start(true, "eleven");
    EXPECT_EQ(frame_->GetPluginBars().size(), 1u);  // only the tool bar
    EXPECT_EQ(probe_->GetLivePaneWindows(), 0);
}

}  // namespace
}  // namespace ui_test
