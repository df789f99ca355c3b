// The program editor's split view in the real IDE: the split box makes a
// second pane with its own viewer of the one document; the Tab key in a
// statement line, typed in one pane, shows in both; closing one pane leaves
// the other working.
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <filesystem>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/childframe.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

class CodepadSplitTest : public CCodepadIdeTest {};

TEST_F(CodepadSplitTest, TabInOnePaneShowsInBothAndOnePaneOutlivesTheOther) {
    ASSERT_NO_FATAL_FAILURE(StartIde());
    CTessorDoc* doc = OpenDocument(CopySample());
    ASSERT_NE(doc, nullptr);
    CChildFrame* child = doc->GetFrame();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(child->IsSplittable());
    ASSERT_EQ(child->GetPaneCount(), 1);
    CTessorView* first = child->GetPane(0);
    ASSERT_NE(first->GetSplitBox(), nullptr);

    // A press on the split box splits the window into two rows.
    QWidget* box = first->GetSplitBox();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), box->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    Settle();
    ASSERT_EQ(child->GetPaneCount(), 2);
    CTessorView* second = child->GetPane(1);
    ASSERT_NE(second->GetViewer(), nullptr);
    EXPECT_NE(second->GetViewer(), first->GetViewer());
    EXPECT_EQ(first->GetSplitBox(), nullptr);  // at most two panes
    EXPECT_GE(first->height(), 50);
    EXPECT_GE(second->height(), 50);
    auto* data = static_cast<CNEPrgDocData*>(doc->GetDocument()->GetDocData(nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetViewerCount(), 2);

    // The first pane's caret on the first statement line.
    QWidget* window = first->GetViewerWindow();
    window->setFocus();
    Settle();
    EXPECT_EQ(frame_->GetActiveView(), first);
    RowInfo info;
    DownToRowKind(window, data, NE_ROW_STATEMENT, 400, info, first->GetViewer());
    ASSERT_EQ(info.row_kind, NE_ROW_STATEMENT);
    CPrgElement* statement = info.element;
    const std::u16string before = statement->GetStatementLineText().GetText();
    Key(window, Qt::Key_Home);
    // The second pane shows the same line.
    ASSERT_TRUE(second->GetViewer()->GoToPosition(statement->GetSerialNumber()));
    Settle();
    const QImage second_before = second->GetViewerWindow()->grab().toImage();

    const int64_t position = data->GetUndoLog().GetPosition();
    Key(window, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(std::u16string(statement->GetStatementLineText().GetText()), u"    " + before);
    Settle();
    const QImage second_after = second->GetViewerWindow()->grab().toImage();
    EXPECT_NE(second_after, second_before);

    // Closing the first pane leaves the second one working.
    ASSERT_TRUE(child->ClosePane(first));
    Settle();
    ASSERT_EQ(child->GetPaneCount(), 1);
    EXPECT_EQ(child->GetView(), second);
    EXPECT_EQ(data->GetViewerCount(), 1);
    EXPECT_NE(second->GetSplitBox(), nullptr);
    QWidget* rest = second->GetViewerWindow();
    rest->setFocus();
    Settle();
    EXPECT_EQ(frame_->GetActiveView(), second);
    ASSERT_TRUE(second->GetViewer()->GoToPosition(statement->GetSerialNumber()));
    Key(rest, Qt::Key_Home);
    Key(rest, Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(std::u16string(statement->GetStatementLineText().GetText()), u"        " + before);
    Key(rest, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(std::u16string(statement->GetStatementLineText().GetText()), u"    " + before);
    Key(rest, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(std::u16string(statement->GetStatementLineText().GetText()), before);
    EXPECT_EQ(data->GetUndoLog().GetPosition(), position);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
}

}  // namespace
}  // namespace ui_test
