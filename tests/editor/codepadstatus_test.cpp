// The program editor in the real IDE, seen from the status bar and the view:
// the line number the status bar shows is the one of the line-number band
// (and of the build messages), also after a message was double-clicked; a
// typed character brings the caret's row into view.
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <string>

#include "codepadidetest.h"
#include "editor/core/rowlayout.h"
#include "ide/core/hostoutput.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/statebar.h"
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
