// Going to a name's definition (Ctrl+G) in the real IDE with the real
// plug-ins, in a project of two program documents: a name defined in the
// project's other document opens that document with the caret on the
// definition; a name defined only in a document outside the project, or
// nowhere, leaves the command disabled, and its key says that there is no
// definition; a name defined in the viewer's own document is shown there as
// before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>

#include <filesystem>
#include <string>
#include <vector>

#include "android/library/outlinereader.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "sampleide.h"

namespace {

namespace fs = std::filesystem;

void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

// Writes a program document from an outline; `fold` folds its first class.
bool WriteOutline(const std::string& path, const std::u16string& outline, bool fold) {
    std::string reason;
    CPrgDocData* doc = gReadProgramOutline(outline, reason);
    if (!doc) {
        ADD_FAILURE() << reason;
        return false;
    }
    CPrgElementGroup& root = doc->GetRootGroup();
    for (int64_t i = 0; fold && i < root.GetCount(); ++i)
        if (root.GetElementAt(i)->GetType() == PRG_CLASS) {
            root.GetElementAt(i)->SetViewFlags(root.GetElementAt(i)->GetViewFlags() | PRG_VIEW_FOLDED);
            break;
        }
    doc->NumberRows();
    const bool saved = gSaveObjectToFile(*doc, U16(path).c_str());
    doc->Release();
    return saved;
}

CNEPrgDocData* DataOf(CTessorDoc* doc) {
    return doc ? static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID)) : nullptr;
}

// The line the test types into the click handler: a class and a method of
// the project's other document, a class of a document outside the project,
// a name defined nowhere and a member of the start window's own class.
constexpr const char16_t* kCall = u"助手类.问候(外部类, 无此名称, 确定)";

class GoToDefinitionIdeTest : public SampleIdeTest {
protected:
    void SetUp() override {
        SampleIdeTest::SetUp();
        folder_ = root_ + "/转到定义/";
        fs::create_directories(folder_ + "你好安卓");
        helper_ = folder_ + "你好安卓/助手.q";
        outside_ = folder_ + "你好安卓/外部.q";
        // The helper class is folded: its method shows only once unfolded.
        ASSERT_TRUE(WriteOutline(helper_,
                                 u"package com.example.hello\n"
                                 u"class public 助手类\n"
                                 u"  var 整数 次数\n"
                                 u"  method public static 整数 问候(整数 甲, 整数 乙)\n"
                                 u"    返回(甲)\n",
                                 true));
        // On disk beside the project's documents, but not one of them.
        ASSERT_TRUE(WriteOutline(outside_, u"package com.example.hello\nclass public 外部类\n", false));
        CMemBuffer error;
        ASSERT_TRUE(gWriteSampleSolution(U16(folder_), error, kSamplePackage, nullptr, {U16(helper_)}))
            << U8(error.GetText());
    }

    // Starts the IDE on the solution and opens the start window's document
    // with the focus in its viewer. Call through ASSERT_NO_FATAL_FAILURE.
    void Open() {
        ASSERT_NO_FATAL_FAILURE(StartIde({folder_ + U8(kSampleSolutionFile)}));
        ASSERT_TRUE(frame_->Solution().IsOpen());
        frame_->show();
        frame_->activateWindow();
        main_ = frame_->Opener().OpenDocumentWithPlugin(frame_->Solution().GetActiveProject(),
                                                        U16(folder_ + U8(kSampleDocumentFile)).c_str(), true,
                                                        nullptr, true, false);
        ASSERT_NE(main_, nullptr);
        ASSERT_NE(DataOf(main_), nullptr);
        handler_ = FindNamed(&DataOf(main_)->GetRootGroup(), PRG_METHOD, u"按钮_被单击");
        ASSERT_NE(handler_, nullptr);
        ASSERT_EQ(handler_->GetChildCount(1), 2);
        // A new line before the handler's return, typed as the user types
        // it (a draft line keeps its text), then saved.
        QWidget* window = frame_->GetActiveView()->GetViewerWindow();
        window->setFocus();
        Settle();
        ASSERT_TRUE(frame_->GetActiveViewer()->GoToPosition(handler_->GetChildGroup(1)->GetElementAt(1)->GetSerialNumber()));
        Key(window, Qt::Key_Insert, Qt::ControlModifier);
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf16(kCall));
        QApplication::sendEvent(window, &typed);
        Settle();
        ASSERT_EQ(handler_->GetChildCount(1), 3);
        call_ = handler_->GetChildGroup(1)->GetElementAt(1);
        ASSERT_EQ(std::u16string(call_->GetStatementLineText().GetText()), kCall);
        ASSERT_TRUE(main_->GetDocument()->SaveDocument(main_->GetPath().c_str()));
        Settle();
    }
    // Puts the main document's caret on a word of a line of the handler
    // (the call line by default), moving right from the line's start as the
    // user does, with the focus in its viewer; answers the viewer window.
    QWidget* CaretOn(const std::u16string& word, CPrgElement* line = nullptr) {
        main_->Activate();
        QWidget* window = frame_->GetActiveView()->GetViewerWindow();
        window->setFocus();
        Settle();
        CComQDocViewer* viewer = frame_->GetActiveViewer();
        EXPECT_TRUE(viewer->GoToPosition((line ? line : call_)->GetSerialNumber()));
        CMemBuffer text;
        for (int i = 0; i < 40 && !(viewer->GetTextAtCaret(text) && text.GetText() == word); ++i)
            Key(window, Qt::Key_Right);
        EXPECT_EQ(std::u16string(text.GetText() ? text.GetText() : u""), word);
        return window;
    }
    FUNCTION_STATE State() {
        FUNCTION_STATE state{};
        EXPECT_TRUE(frame_->GetActiveViewer()->RunCommand(21, &state));
        return state;
    }
    int64_t WindowCount() const { return int64_t(frame_->GetMdiArea()->subWindowList().size()); }
    // The active window's caret: its element's serial number and row.
    int64_t CaretPosition() const { return frame_->GetActiveViewer()->GetCurrentPosition(); }
    int64_t CaretRow() const { return frame_->GetActiveViewer()->GetCurrentLine() - 1; }
    // The caret put on `word`: the command is enabled and names it. The window.
    QWidget* CaretOnEnabled(const std::u16string& word) {
        QWidget* window = CaretOn(word);
        FUNCTION_STATE state = State();
        EXPECT_FALSE(state.flags & kFunctionStateDisabled);
        EXPECT_EQ(std::u16string(state.text), u"跳到\"" + word + u"\"定义位置(&G)");
        return window;
    }
    // Ctrl+G in the window; then the active viewer's caret stands on the element's first row.
    void GoToAndExpectCaretOn(QWidget* window, const CPrgElement* element) {
        Key(window, Qt::Key_G, Qt::ControlModifier);
        Settle();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(CaretPosition(), element->GetSerialNumber());
        EXPECT_EQ(CaretRow(), gGetFirstEntryRow(element));
    }
    static void ExpectNoMessageBox(const CFakeUiServices& ui) {
        for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    }

    std::string folder_, helper_, outside_;
    CTessorDoc* main_ = nullptr;
    CPrgElement* handler_ = nullptr;
    CPrgElement* call_ = nullptr;
};

TEST_F(GoToDefinitionIdeTest, ANameOfTheProjectsOtherDocumentOpensItAtTheDefinition) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_EQ(WindowCount(), 1);

    // The method, inside the folded class of the other document: asking
    // for the state finds it without opening a window.
    QWidget* window = CaretOnEnabled(u"问候");
    EXPECT_EQ(WindowCount(), 1);
    Key(window, Qt::Key_G, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(WindowCount(), 2);
    CTessorDoc* helper = frame_->GetActiveDocument();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetPath(), U16(helper_));
    CNEPrgDocData* data = DataOf(helper);
    ASSERT_NE(data, nullptr);
    CPrgElement* method = FindNamed(&data->GetRootGroup(), PRG_METHOD, u"问候");
    ASSERT_NE(method, nullptr);
    // Unfolded, the caret on the method's row; nothing changed in the file.
    EXPECT_FALSE(method->GetParentElement()->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_GE(method->GetFirstRow(), 0);
    EXPECT_EQ(CaretPosition(), method->GetSerialNumber());
    EXPECT_EQ(CaretRow(), gGetFirstEntryRow(method));
    EXPECT_FALSE(helper->GetDocument()->IsModified());

    // The class, its document open now: the same window comes to the front.
    window = CaretOnEnabled(u"助手类");
    GoToAndExpectCaretOn(window, FindNamed(&data->GetRootGroup(), PRG_CLASS, u"助手类"));
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(frame_->GetActiveDocument(), helper);
    ExpectNoMessageBox(ui);
}

TEST_F(GoToDefinitionIdeTest, ANameOutsideTheProjectOrNowhereStaysDisabled) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const char16_t* word : {u"外部类", u"无此名称"}) {
        SCOPED_TRACE(U8(word));
        QWidget* window = CaretOn(word);
        const int64_t position = CaretPosition(), row = CaretRow();
        FUNCTION_STATE state = State();
        EXPECT_TRUE(state.flags & kFunctionStateDisabled);
        EXPECT_EQ(std::u16string(state.text), u"跳到定义位置(&G)");
        Key(window, Qt::Key_G, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(WindowCount(), 1);
        EXPECT_EQ(frame_->GetActiveDocument(), main_);
        EXPECT_EQ(CaretPosition(), position);
        EXPECT_EQ(CaretRow(), row);
        EXPECT_EQ(frame_->GetStatusBar()->GetText(), u"找不到\"" + std::u16string(word) + u"\"的定义");
    }
    // The document outside the project was never read.
    EXPECT_EQ(frame_->OpenDocs().Find(U16(outside_)), nullptr);
    ExpectNoMessageBox(ui);
}

TEST_F(GoToDefinitionIdeTest, ANameOfTheViewersOwnDocumentIsShownThere) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(Open());
    // 确定 is a member of the start window's class, in the same document.
    QWidget* window = CaretOnEnabled(u"确定");
    GoToAndExpectCaretOn(window, FindNamed(&DataOf(main_)->GetRootGroup(), PRG_VARIABLE, u"确定"));
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(frame_->GetActiveDocument(), main_);
    ExpectNoMessageBox(ui);
}

// The host's navigator opens only documents of the open solution.
TEST_F(GoToDefinitionIdeTest, TheHostShowsOnlyDocumentsOfTheSolution) {
    CFakeUiServices ui;
    ASSERT_NO_FATAL_FAILURE(Open());
    auto* navigator = static_cast<IComDocumentNavigator*>(
        app_->Core().QueryInterface(IComDocumentNavigator::InterfaceName()));
    ASSERT_NE(navigator, nullptr);
    // A program document beside the project's, but not in it; no path; no position.
    EXPECT_FALSE(navigator->ShowDocumentPosition(U16(outside_).c_str(), 1));
    EXPECT_EQ(frame_->OpenDocs().Find(U16(outside_)), nullptr);
    EXPECT_FALSE(navigator->ShowDocumentPosition(u"", 1));
    EXPECT_FALSE(navigator->ShowDocumentPosition(nullptr, 1));
    EXPECT_FALSE(navigator->ShowDocumentPosition(U16(helper_).c_str(), 0));
    EXPECT_EQ(WindowCount(), 1);
    // The project's document at its second element (the class).
    ASSERT_TRUE(navigator->ShowDocumentPosition(U16(helper_).c_str(), 2));
    EXPECT_EQ(WindowCount(), 2);
    ASSERT_NE(frame_->GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_->GetActiveDocument()->GetPath(), U16(helper_));
    EXPECT_EQ(CaretPosition(), 2);
    // A position its viewer cannot show: false, said in the status bar.
    EXPECT_FALSE(navigator->ShowDocumentPosition(U16(helper_).c_str(), 1000));
    CMemBuffer status;
    EXPECT_NE(std::u16string(app_->Core().GetStatusText(&status)).find(U16(helper_)), std::u16string::npos);
    EXPECT_EQ(WindowCount(), 2);
    ExpectNoMessageBox(ui);
}

}  // namespace
