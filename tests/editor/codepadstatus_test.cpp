// The program editor in the real IDE, seen from the status bar and the view:
// the line number the status bar shows is the one of the line-number band
// (and of the build messages), also after a message was double-clicked; a
// typed character brings the caret's row into view.
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <functional>
#include <string>
#include <vector>

#include "codepadidetest.h"
#include "editor/core/rowlayout.h"
#include "ide/core/hostoutput.h"
#include "ide/core/idecommandids.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/statebar.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadStatusTest : public CCodepadIdeTest {
protected:
    std::u16string LinePane() {
        frame_->OnIdleUpdate();
        return frame_->GetStatusBar()->GetPaneText(CMStateBar::kPaneLine);
    }
    static std::u16string Line(int64_t number) { return u"行: " + U16(std::to_string(number)); }
    void DoubleClickAMessage(bool floating);
    // A key that is refused: one beep (of `ui` or a message box) and the
    // reason in the status bar.
    void ExpectKeyRefused(CFakeUiServices& ui, const std::function<void()>& key, const std::u16string& reason) {
        ui.beeps.clear();
        boxes_.beeps.clear();
        key();
        Settle();
        EXPECT_EQ(ui.beeps.size() + boxes_.beeps.size(), 1u);
        EXPECT_EQ(frame_->GetStatusBar()->GetText(), reason);
    }
};

// On the sample's rows (headers and tables above the statements) the status
// bar shows the element's number in the line-number band, not the row.
TEST_F(CodepadStatusTest, TheLinePaneShowsTheLineNumberBandsNumber) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 200, info));
    auto& [copy, doc, window, data] = sample;
    const int64_t serial = info.element->GetSerialNumber();
    ASSERT_GT(serial, 0);
    // Rows and numbers differ here: the table headers take rows of their own.
    ASSERT_NE(frame_->GetActiveViewer()->GetCurrentLine(), serial);
    EXPECT_EQ(LinePane(), Line(serial));
    EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentPosition(), serial);

    // A class header row shows its class's number.
    for (int i = 0; i < 200 && CaretRow(data).row_kind != NE_ROW_CLASS_HEADER; ++i) Key(window, Qt::Key_Up);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_CLASS_HEADER);
    EXPECT_EQ(LinePane(), Line(CaretRow(data).element->GetSerialNumber()));
}

// A build message names an element by its number; double-clicking it in the
// output pane shows that element, and the status bar shows that number,
// also while the output pane floats as a window of its own (the active one
// when it is clicked).
void CodepadStatusTest::DoubleClickAMessage(bool floating) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 200, info));
    auto& [copy, doc, window, data] = sample;
    const int64_t serial = info.element->GetSerialNumber();
    // The caret back on the package row, then the message double-clicked.
    Key(window, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_NE(LinePane(), Line(serial));
    COutputWnd* pane = frame_->GetOutputPane();
    CTessorOuputEdit* page = pane->GetPage(OUTPUT_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    if (floating) {
        pane->setFloating(true);
        pane->show();
        pane->activateWindow();
        Settle();
    }
    const OUTPUT_LINE_RECORD record{serial, doc->GetDocument()};
    page->AppendLine(&record, (u"<" + U16(copy) + u">, " + U16(std::to_string(serial)) + u": 错误: 示例").c_str());
    Settle();
    QWidget* lines = page->viewport();
    const QTextBlock message = page->document()->find(QStringLiteral("错误: 示例")).block();
    ASSERT_TRUE(message.isValid());
    const QPoint at = page->cursorRect(QTextCursor(message)).center() + QPoint(4, 0);
    lines->setFocus();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), QPointF(lines->mapToGlobal(at)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(lines, &event);
    }
    Settle();
    EXPECT_EQ(doc->GetViewer()->GetCurrentPosition(), serial);
    EXPECT_EQ(LinePane(), Line(serial));
}

TEST_F(CodepadStatusTest, ADoubleClickedMessageLeavesItsNumberInTheLinePane) {
    DoubleClickAMessage(false);
}

TEST_F(CodepadStatusTest, ADoubleClickedMessageInAFloatingPaneLeavesItsNumberInTheLinePane) {
    DoubleClickAMessage(true);
}

// Keys refused on a header row through the IDE's own key handling (F10
// and Ctrl+V are the frame's hot keys): one beep each, the reason in the
// status bar, nothing changed; the reason leaves with the next key, a caret
// move to another row, a save, the focus going to a widget that is no
// program viewer (the output pane's page) and the document's closing.
TEST_F(CodepadStatusTest, ARefusedKeySaysWhyUntilTheNextKeyOrTheDocumentCloses) {
    CFakeUiServices ui;
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    auto& [copy, doc, window, data] = sample;
    Key(window, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_PACKAGE_HEADER);
    CMStateBar* bar = frame_->GetStatusBar();
    const int64_t position = data->GetUndoLog().GetPosition();
    struct Refusal {
        const char* name;
        std::function<void()> key;
        std::u16string reason;
    };
    const std::vector<Refusal> refusals = {
        {"F10", [&] { Key(window, Qt::Key_F10); }, u"表头行不能删除,请把光标移到要删除的行上"},
        {"Ctrl+V of text",
         [&] {
             ui.SetClipboardText(u"文字");
             Key(window, Qt::Key_V, Qt::ControlModifier);
         },
         u"表头行不能输入文字,请把光标移到下面的行"},
        {"a typed letter", [&] { Key(window, Qt::Key_X, Qt::NoModifier, "x"); },
         u"表头行不能输入文字,请把光标移到下面的行"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ExpectKeyRefused(ui, r.key, r.reason);
        EXPECT_EQ(data->GetUndoLog().GetPosition(), position);
        EXPECT_EQ(CaretRow(data).row_kind, NE_ROW_PACKAGE_HEADER);
        // The next key, on the same row.
        Key(window, Qt::Key_End);
        EXPECT_NE(bar->GetText(), r.reason);
    }
    // A caret move to another row; a save.
    Key(window, Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    Key(window, Qt::Key_Down);
    EXPECT_NE(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    Key(window, Qt::Key_Up);
    Key(window, Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    Key(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_NE(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    Key(window, Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    CTessorOuputEdit* page = frame_->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
    ASSERT_NE(page, nullptr);
    page->setFocus(Qt::MouseFocusReason);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), page);
    EXPECT_NE(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    window->setFocus(Qt::MouseFocusReason);
    Settle();
    // The document closes: no document is open, no reason stays.
    Key(window, Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
    ASSERT_TRUE(doc->CloseWithSavePrompt(true));
    Settle();
    EXPECT_EQ(frame_->GetActiveView(), nullptr);
    EXPECT_NE(bar->GetText(), u"表头行不能输入文字,请把光标移到下面的行");
}

// Every editing key acts or says why: Ctrl+Z with no step to take back and
// Ctrl+Y with none to take again beep and say so (before any edit, after
// every step was taken back, after a new edit dropped the steps ahead), and
// a letter typed on the table's header row after the package's name was
// typed says why it goes nowhere.
TEST_F(CodepadStatusTest, UndoAndRedoWithNoStepAndTypingOnAHeaderRowSayWhy) {
    CFakeUiServices ui;
    OpenedSample sample;
    ASSERT_NO_FATAL_FAILURE(StartWithSample(sample));
    auto& [copy, doc, window, data] = sample;
    const std::u16string nothing_to_undo = u"没有可撤消的操作", nothing_to_redo = u"没有可重做的操作";
    auto ctrl_z = [&] { Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a")); };
    auto ctrl_y = [&] { Key(window, Qt::Key_Y, Qt::ControlModifier, QStringLiteral("\x19")); };
    auto unchanged = [&](const std::function<void()>& key, const std::u16string& reason) {
        const std::string tree = gDumpNETree(data->GetRootGroup(), true);
        const int64_t position = data->GetUndoLog().GetPosition();
        ExpectKeyRefused(ui, key, reason);
        EXPECT_EQ(gDumpNETree(data->GetRootGroup(), true), tree);
        EXPECT_EQ(data->GetUndoLog().GetPosition(), position);
    };
    ASSERT_FALSE(data->GetUndoLog().CanUndo());
    {
        SCOPED_TRACE("before any edit");
        unchanged(ctrl_z, nothing_to_undo);
        unchanged(ctrl_y, nothing_to_redo);
    }
    // The package's name typed on its row, then Down onto the class's header row.
    Key(window, Qt::Key_Home, Qt::ControlModifier);
    Key(window, Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_PACKAGE);
    Key(window, Qt::Key_End);
    for (const char* letter : {"a", "b"}) Key(window, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(letter));
    ASSERT_TRUE(data->GetUndoLog().CanUndo());
    Key(window, Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_CLASS_HEADER);
    {
        SCOPED_TRACE("a letter on the header row");
        unchanged([&] { Key(window, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); },
                  u"表头行不能输入文字,请把光标移到下面的行");
    }
    {
        SCOPED_TRACE("after a new edit");
        unchanged(ctrl_y, nothing_to_redo);
    }
    // Every step taken back: one more Ctrl+Z says why; Ctrl+Y then acts.
    for (int i = 0; i < 50 && data->GetUndoLog().CanUndo(); ++i) ctrl_z();
    ASSERT_FALSE(data->GetUndoLog().CanUndo());
    {
        SCOPED_TRACE("after every step was taken back");
        unchanged(ctrl_z, nothing_to_undo);
    }
    const int64_t position = data->GetUndoLog().GetPosition();
    ctrl_y();
    Settle();
    EXPECT_NE(data->GetUndoLog().GetPosition(), position);
    EXPECT_NE(frame_->GetStatusBar()->GetText(), nothing_to_redo);
}

// In a read-only document (编辑 > 只读) every editing key beeps and says
// why, as F10, Insert and Ctrl+M do: typing, an input method's commit,
// Backspace, Delete, Enter, Tab, Ctrl+V, Ctrl+X, Ctrl+Z and Ctrl+Y, with and
// without a selection. Copy and Cut with nothing selected say why too.
TEST_F(CodepadStatusTest, EveryEditingKeyInAReadOnlyDocumentSaysWhy) {
    CFakeUiServices ui;
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 200, info));
    auto& [copy, doc, window, data] = sample;
    // Two steps typed, one undone: undo and redo both have a step to take.
    Key(window, Qt::Key_End);
    Key(window, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    Key(window, Qt::Key_Home);
    Key(window, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    ASSERT_TRUE(data->GetUndoLog().CanUndo());
    ASSERT_TRUE(data->GetUndoLog().CanRedo());
    ASSERT_TRUE(frame_->ExecuteCommand(ID_DOC_READ_ONLY));
    ASSERT_TRUE(doc->GetDocument()->IsReadOnly());
    const std::u16string read_only = u"文档是只读的,不能修改";
    struct Refusal {
        const char* name;
        int select;  // the key pressed with Shift first (0: none): End over the line's text
        std::function<void()> key;
        std::u16string reason;
    };
    auto ctrl = [&](Qt::Key key, const char* text) {
        return [&, key, text] { Key(window, key, Qt::ControlModifier, QString::fromLatin1(text)); };
    };
    const std::vector<Refusal> refusals = {
        {"a typed letter", 0, [&] { Key(window, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }, read_only},
        {"a typed letter over a selection", Qt::Key_End, [&] { Key(window, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); },
         read_only},
        {"an input method's commit", 0, [&] { Commit(window, QString::fromUtf16(u"你好")); }, read_only},
        {"Backspace", 0, [&] { Key(window, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); }, read_only},
        {"Backspace over a selection", Qt::Key_End,
         [&] { Key(window, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); }, read_only},
        {"Delete", 0, [&] { Key(window, Qt::Key_Delete); }, read_only},
        {"Delete over a selection", Qt::Key_End, [&] { Key(window, Qt::Key_Delete); }, read_only},
        {"Enter", 0, [&] { Key(window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }, read_only},
        {"Tab", 0, [&] { Key(window, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }, read_only},
        {"Ctrl+V",
         0,
         [&] {
             ui.SetClipboardText(u"文字");
             Key(window, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
         },
         read_only},
        {"Ctrl+X over a selection", Qt::Key_End, ctrl(Qt::Key_X, "\x18"), read_only},
        {"Ctrl+X", 0, ctrl(Qt::Key_X, "\x18"), read_only},
        {"Ctrl+Z", 0, ctrl(Qt::Key_Z, "\x1a"), read_only},
        {"Ctrl+Y", 0, ctrl(Qt::Key_Y, "\x19"), read_only},
        {"F10", 0, [&] { Key(window, Qt::Key_F10); }, read_only},
        {"Insert", 0, [&] { Key(window, Qt::Key_Insert); }, read_only},
        {"Ctrl+M", 0, ctrl(Qt::Key_M, "\r"), read_only},
    };
    auto check = [&](const std::vector<Refusal>& cases) {
        for (const Refusal& r : cases) {
            SCOPED_TRACE(r.name);
            Key(window, Qt::Key_Home);
            if (r.select) Key(window, r.select, Qt::ShiftModifier);
            ASSERT_EQ(frame_->GetActiveViewer()->HasSelection(), r.select != 0);
            const std::string tree = gDumpNETree(data->GetRootGroup(), true);
            const int64_t position = data->GetUndoLog().GetPosition();
            const int64_t row = frame_->GetActiveViewer()->GetCurrentLine();
            ExpectKeyRefused(ui, r.key, r.reason);
            EXPECT_EQ(gDumpNETree(data->GetRootGroup(), true), tree);
            EXPECT_EQ(data->GetUndoLog().GetPosition(), position);
            EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentLine(), row);
        }
    };
    check(refusals);

    // Editable again: Copy and Cut without a selection, and over rows that
    // hold nothing to take (a table's header row).
    ASSERT_TRUE(frame_->ExecuteCommand(ID_DOC_READ_ONLY));
    ASSERT_FALSE(doc->GetDocument()->IsReadOnly());
    check({{"Ctrl+C", 0, ctrl(Qt::Key_C, "\x03"), u"当前选择区域不存在"},
           {"Ctrl+X", 0, ctrl(Qt::Key_X, "\x18"), u"当前选择区域不存在"}});
    const std::u16string takes_nothing = u"选择区域里没有可复制的内容:表格项要整个选中才能复制";
    for (const Refusal& r : {Refusal{"Ctrl+C over a header row", Qt::Key_Down, ctrl(Qt::Key_C, "\x03"), takes_nothing},
                             Refusal{"Ctrl+X over a header row", Qt::Key_Down, ctrl(Qt::Key_X, "\x18"), takes_nothing}}) {
        for (int i = 0; i < 200 && CaretRow(data).row_kind != NE_ROW_PARAMETER_HEADER; ++i) Key(window, Qt::Key_Up);
        ASSERT_EQ(CaretRow(data).row_kind, NE_ROW_PARAMETER_HEADER);
        check({r});
    }
}

// A long method: the view paged down many times and then moved away from
// the caret by the scroll bar; a typed character brings the caret's row
// (and the character) into view, below or above.
TEST_F(CodepadStatusTest, ATypedCharacterBringsTheCaretIntoView) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 200, info));
    auto& [copy, doc, window, data] = sample;
    ASSERT_NO_FATAL_FAILURE(AppendOutputLines(data, info, 3000));
    auto caret_shown = [&] {
        const QRect caret = window->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return !caret.isEmpty() && caret.top() >= 0 && caret.bottom() < window->height();
    };
    for (int i = 0; i < 60; ++i) Key(window, Qt::Key_PageDown);
    Settle();
    ASSERT_TRUE(caret_shown());
    QScrollBar* bar = frame_->GetActiveView()->GetScrollBarControl(SCROLL_BAR_VERT);
    for (const int away : {-40, 40}) {
        SCOPED_TRACE(away);
        const int64_t row = frame_->GetActiveViewer()->GetCurrentLine() - 1;
        const int top = bar->value();
        // The bar moves the view, not the caret.
        bar->triggerAction(away < 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        for (int i = 1; i < std::abs(away) / 10; ++i)
            bar->triggerAction(away < 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        Settle();
        ASSERT_NE(bar->value(), top);
        ASSERT_FALSE(caret_shown());
        Key(window, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        Settle();
        EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentLine() - 1, row);
        EXPECT_TRUE(caret_shown());
    }
}

}  // namespace
}  // namespace ui_test
