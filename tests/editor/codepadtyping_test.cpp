// Typing in the program editor of the real IDE: key and input-method
// events into the viewer window, the save command, undo and redo.
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMdiArea>
#include <QDialog>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <filesystem>

#include "codepadidetest.h"
#include "editor/core/nedocdata.h"
#include "ide/core/idecommandids.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace ui_test {
namespace {

void Unfold(CPrgElementGroup* group) {
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        CPrgElement* e = group->GetElementAt(i);
        if (e->GetType() == PRG_STATEMENT) continue;
        e->SetViewFlags(e->GetViewFlags() & ~PRG_VIEW_FOLDED);
        Unfold(e->GetChildGroup(1));
    }
}

class CodepadTypingTest : public CCodepadIdeTest {
protected:
    // The IDE started on a copy of the sample, the caret moved down to the
    // start window's class row.
    void StartOnClassRow(OpenedSample& sample, RowInfo& info) {
        ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_CLASS, 20, info));
    }
    // The same, then further down to the first row of a kind.
    void StartOnRowKind(OpenedSample& sample, int32_t row_kind, RowInfo& info) {
        ASSERT_NO_FATAL_FAILURE(StartOnClassRow(sample, info));
        DownToRowKind(sample.window, sample.data, row_kind, 200, info);
        ASSERT_EQ(info.row_kind, row_kind);
    }
};

TEST_F(CodepadTypingTest, AStatementTypedIntoAMethodIsParsedSavedAndUndone) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnClassRow(sample, info));
    auto& [copy, doc, window, data] = sample;

    // On the class row, Ctrl+M adds a method with an empty statement line.
    CPrgElement* owner = info.element;
    const int64_t members = owner->GetChildCount(1);
    Key(window, Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(owner->GetChildCount(1), members + 1);
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(owner->GetChildCount(1), members);
    Key(window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(owner->GetChildCount(1), members + 1);

    // Down to its statement line: "返回" typed by the input method.
    DownToRowKind(window, data, NE_ROW_STATEMENT, 200, info);
    ASSERT_EQ(info.row_kind, NE_ROW_STATEMENT);
    CPrgElement* method = info.element->FindEnclosingMethod();
    ASSERT_NE(method, nullptr);
    Commit(window, QString::fromUtf16(u"返回"));
    Key(window, Qt::Key_End);
    const int64_t statements = method->GetChildCount(1);

    // Enter opens a new line below; the typed statement is a draft until
    // Enter leaves it, then it is parsed.
    Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(method->GetChildCount(1), statements + 1);
    Commit(window, QString::fromUtf16(u"标题"));
    for (QChar c : QString("=\"")) Key(window, 0, Qt::NoModifier, QString(c));
    Commit(window, QString::fromUtf16(u"你好"));
    Key(window, 0, Qt::NoModifier, "\"");
    CPrgElement* typed = FindStatement(method->GetChildGroup(1), u"标题=\"你好\"");
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(typed->NeedsReparse());
    const uint64_t id = typed->GetId();
    Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
    typed = data->FindElementById(id);
    ASSERT_NE(typed, nullptr);
    const std::u16string parsed = typed->GetStatementLineText().GetText();
    EXPECT_FALSE(typed->NeedsReparse());
    EXPECT_GT(typed->GetChildCount(0), 0);
    EXPECT_TRUE(frame_->GetOutputPane()->GetPage(0)->toPlainText().contains(QString::fromUtf16(u"语句编译成功")));
    EXPECT_EQ(method->GetChildCount(1), statements + 2);

    // Undo: the second Enter (with the parse), the typing (one step), the
    // first Enter.
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    typed = data->FindElementById(id);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(std::u16string(typed->GetStatementLineText().GetText()), u"标题=\"你好\"");
    EXPECT_TRUE(typed->NeedsReparse());
    EXPECT_EQ(method->GetChildCount(1), statements + 1);
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(data->FindElementById(id), nullptr);
    EXPECT_EQ(std::u16string(data->FindElementById(id)->GetStatementLineText().GetText()), u"");
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(data->FindElementById(id), nullptr);
    EXPECT_EQ(method->GetChildCount(1), statements);
    for (int i = 0; i < 3; ++i) Key(window, Qt::Key_Y, Qt::ControlModifier);
    typed = data->FindElementById(id);
    ASSERT_NE(typed, nullptr);
    EXPECT_FALSE(typed->NeedsReparse());
    EXPECT_EQ(std::u16string(typed->GetStatementLineText().GetText()), parsed);

    // Saved with the save command and read back by the document reader.
    EXPECT_TRUE(doc->GetDocument()->IsModified());
    ASSERT_TRUE(frame_->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    CPrgDocData* reread = new CPrgDocData;
    ASSERT_TRUE(gLoadObjectFromFile(*reread, U16(copy).c_str()));
    CPrgElement* loaded = reread->FindElementById(id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::u16string(loaded->GetStatementLineText().GetText()), parsed);
    EXPECT_FALSE(loaded->NeedsReparse());
    EXPECT_EQ(loaded->GetChildCount(0), typed->GetChildCount(0));
    reread->Release();
}

// A remark typed wider than the window into the class's row: the view's
// horizontal bar shows, follows the caret to the remark's end and back, and
// a step of the bar reaches the viewer, which puts the bar where the view
// now stands. (Statement lines wrap instead, below.)
TEST_F(CodepadTypingTest, ALongRemarkScrollsTheViewSideways) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnClassRow(sample, info));
    auto& [copy, doc, window, data] = sample;
    // The class row's remark cell is its sixth.
    Key(window, Qt::Key_Home);
    Key(window, Qt::Key_Home);
    for (int i = 0; i < 5; ++i) Key(window, Qt::Key_Tab);
    Key(window, Qt::Key_End);
    QScrollBar* bar = frame_->GetActiveView()->GetScrollBarControl(SCROLL_BAR_HORZ);
    const int start = bar->value();

    QString remark;
    while (remark.size() < 400) remark += "abcdefghij";
    Commit(window, remark);
    Settle();
    ASSERT_TRUE(std::u16string(info.element->GetCommentText()).size() > 400);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_GT(bar->maximum(), 0);
    const int at_end = bar->value();
    EXPECT_GT(at_end, start);

    Key(window, Qt::Key_Home);
    EXPECT_LT(bar->value(), at_end);
    const int at_home = bar->value();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), at_home + 1);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(bar->value(), bar->maximum());
    Key(window, Qt::Key_End);
    EXPECT_EQ(bar->value(), at_end);
}

// A statement line of 200 characters in a view 800 pixels wide wraps: the
// caret, Up and Down, a click and a selection work on its wrapped lines and
// the view does not scroll sideways. With TESSOR_WRAP_SCREENSHOT naming a
// file, a picture of the main window is saved there (for review under Xvfb).
TEST_F(CodepadTypingTest, AStatementLineLongerThanTheViewWraps) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnClassRow(sample, info));
    auto& [copy, doc, window, data] = sample;
    for (int i = 0; i < 5 && window->width() != 800; ++i) {
        frame_->resize(frame_->width() + 800 - window->width(), 700);
        Settle();
    }
    ASSERT_EQ(window->width(), 800);
    Key(window, Qt::Key_M, Qt::ControlModifier);
    DownToRowKind(window, data, NE_ROW_STATEMENT, 200, info);
    ASSERT_EQ(info.row_kind, NE_ROW_STATEMENT);
    QString line = QString::fromUtf16(u"输出(");
    while (line.size() < 199) line += "abcdefgh, ";
    line = line.left(199) + ")";
    Commit(window, line);
    Settle();
    const int64_t row = frame_->GetActiveViewer()->GetCurrentLine();
    auto caret = [&] { return window->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
    QScrollBar* bar = frame_->GetActiveView()->GetScrollBarControl(SCROLL_BAR_HORZ);

    // The end stands lower than the start, on the same row.
    const QRect end = caret();
    Key(window, Qt::Key_Home);
    const QRect home = caret();
    EXPECT_GT(end.y(), home.y() + home.height());
    EXPECT_LT(end.right(), 800);
    EXPECT_EQ(bar->value(), 0);
    // Down goes to the next wrapped line of the row, Up back.
    Key(window, Qt::Key_Right);
    Key(window, Qt::Key_Down);
    EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentLine(), row);
    const QRect second = caret();
    EXPECT_GT(second.y(), home.y());
    EXPECT_GT(frame_->GetActiveViewer()->GetCurrentColumn(), 20);
    Key(window, Qt::Key_Up);
    EXPECT_EQ(caret().y(), home.y());
    EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentColumn(), 2);

    // A click on the second wrapped line, then Shift+Up selects back over
    // the line break.
    const QPointF at(second.x() + 1, second.y() + second.height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    }
    EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentLine(), row);
    EXPECT_EQ(caret().y(), second.y());
    Key(window, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_TRUE(frame_->GetActiveViewer()->HasSelection());
    EXPECT_EQ(caret().y(), home.y());
    EXPECT_EQ(bar->value(), 0);

    if (const char* shot = std::getenv("TESSOR_WRAP_SCREENSHOT"); shot && *shot) {
        frame_->repaint();
        Settle();
        EXPECT_TRUE(frame_->grab().save(QString::fromUtf8(shot)));
    }
}

TEST_F(CodepadTypingTest, CtrlBAddsAConstantToTheClassAndUndoTakesItAway) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnClassRow(sample, info));
    auto& [copy, doc, window, data] = sample;

    auto caret_row = [&] { return data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info); };
    CPrgElement* owner = info.element;
    const int64_t members = owner->GetChildCount(1);

    // The new constant opens the class's member group, with the caret on it.
    Key(window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(owner->GetChildCount(1), members + 1);
    CPrgElement* added = owner->GetChildGroup(1)->GetElementAt(0);
    EXPECT_EQ(added->GetType(), PRG_CONSTANT);
    ASSERT_TRUE(caret_row());
    EXPECT_EQ(info.element, added);
    EXPECT_TRUE(doc->GetDocument()->IsModified());
    Key(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(owner->GetChildCount(1), members);
    EXPECT_NE(owner->GetChildGroup(1)->GetElementAt(0)->GetType(), PRG_CONSTANT);
}

// Insert (向前插入对应行) at the start of 返回(0) puts a new line before it
// and the caret on the new line, as Ctrl+Insert does: what is typed next
// goes into the new line, 返回(0) stays as it was.
TEST_F(CodepadTypingTest, InsertPutsTheCaretOnTheNewLineBeforeTheCaretsLine) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnRowKind(sample, NE_ROW_STATEMENT, info));
    auto& [copy, doc, window, data] = sample;
    CPrgElement* method = info.element->FindEnclosingMethod();
    ASSERT_NE(method, nullptr);
    CPrgElement* back = FindStatement(method->GetChildGroup(1), u"返回(0)");
    ASSERT_NE(back, nullptr);
    for (int i = 0; i < 5 && CaretRow(data).element != back; ++i) Key(window, Qt::Key_Down);
    ASSERT_EQ(CaretRow(data).element, back);
    Key(window, Qt::Key_Home);
    auto body = [&] {
        std::vector<std::u16string> lines;
        for (int64_t i = 0; i < method->GetChildCount(1); ++i)
            lines.push_back(method->GetChildGroup(1)->GetElementAt(i)->GetStatementLineText().GetText());
        return lines;
    };
    const std::vector<std::u16string> before = body();
    ASSERT_EQ(before.back(), u"返回(0)");
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "Ctrl+Insert" : "Insert");
        Key(window, Qt::Key_Insert, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        ASSERT_EQ(method->GetChildCount(1), int64_t(before.size() + 1));
        EXPECT_EQ(CaretRow(data).element, method->GetChildGroup(1)->GetElementAt(int64_t(before.size()) - 1));
        Key(window, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        std::vector<std::u16string> expected = before;
        expected.insert(expected.end() - 1, u"x");
        EXPECT_EQ(body(), expected);
        EXPECT_EQ(std::u16string(back->GetStatementLineText().GetText()), u"返回(0)");
        // Both steps undone: the line typed into, then the new line.
        Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        Key(window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        ASSERT_EQ(body(), before);
        for (int i = 0; i < 5 && CaretRow(data).element != back; ++i) Key(window, Qt::Key_Down);
        ASSERT_EQ(CaretRow(data).element, back);
        Key(window, Qt::Key_Home);
    }
}

// A document of more than 300 rows: PgDn moves the view one page down and
// the caret keeps its pixel (its x, on the new page's row there).
TEST_F(CodepadTypingTest, PgDnPagesALongDocumentKeepingTheCaretsX) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnRowKind(sample, NE_ROW_STATEMENT, info));
    auto& [copy, doc, window, data] = sample;
    ASSERT_NO_FATAL_FAILURE(AppendOutputLines(data, info, 300));
    ASSERT_GT(data->GetRowCount(), 300);
    // Onto the first of those lines, so that the rows of the next page are alike.
    const std::u16string line = u"输出(\"一行\")";
    for (int i = 0; i < 20 && data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info) &&
                    std::u16string(info.element->GetText()) != line;
         ++i)
        Key(window, Qt::Key_Down);
    ASSERT_EQ(std::u16string(info.element->GetText()), line);
    Key(window, Qt::Key_Home);
    for (int i = 0; i < 3; ++i) Key(window, Qt::Key_Right);
    Settle();
    QScrollBar* bar = frame_->GetActiveView()->GetScrollBarControl(SCROLL_BAR_VERT);
    const int top = bar->value();
    const int64_t row = frame_->GetActiveViewer()->GetCurrentLine();
    const QRect before = window->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    ASSERT_FALSE(before.isEmpty());

    Key(window, Qt::Key_PageDown);
    Settle();
    EXPECT_GT(bar->value(), top + 5);
    // The caret on the row now under its pixel: further down, at its x (the
    // rows there are alike), within a row's height of its y.
    EXPECT_GT(frame_->GetActiveViewer()->GetCurrentLine(), row + 5);
    const QRect after = window->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(after.x(), before.x());
    EXPECT_LT(std::abs(after.y() - before.y()), 2 * before.height());
    EXPECT_EQ(frame_->GetActiveViewer()->GetCurrentColumn(), 4);
    ASSERT_TRUE(data->GetRowInfo(frame_->GetActiveViewer()->GetCurrentLine() - 1, info));
    EXPECT_EQ(std::u16string(info.element->GetText()), line);
}

// "@虚拟方法" typed on the sample's method marks it virtual: a class typed
// in after it, based on the sample's class, gets it offered by the method
// adder ("添加虚拟方法", command 22).
TEST_F(CodepadTypingTest, AMethodMarkedVirtualByTypingIsOfferedByTheMethodAdder) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartOnRowKind(sample, NE_ROW_METHOD, info));
    auto& [copy, doc, window, data] = sample;
    CPrgElement* method = info.element;
    // The method's attribute-name cell is its fifth.
    Key(window, Qt::Key_Home);
    Key(window, Qt::Key_Home);
    for (int i = 0; i < 4; ++i) Key(window, Qt::Key_Tab);
    Key(window, Qt::Key_At, Qt::NoModifier, "@");
    Commit(window, QString::fromUtf16(u"虚拟方法"));
    Key(window, Qt::Key_Escape);  // the list of attribute names offered
    Key(window, Qt::Key_Tab);
    Commit(window, QString::fromUtf16(u"真"));
    EXPECT_TRUE(method->GetBoolAttribute(u"@虚拟方法"));

    // "向后插入新类", then its name and base class typed.
    ASSERT_TRUE(frame_->GetActiveViewer()->RunCommand(15, nullptr));
    Commit(window, QString::fromUtf16(u"子类"));
    Key(window, Qt::Key_Tab);
    Commit(window, QString::fromUtf16(u"启动类"));
    ASSERT_EQ(data->GetRootGroup().GetCount(), 3);
    const CPrgElement* derived = data->GetRootGroup().GetElementAt(2);
    EXPECT_EQ(std::u16string(derived->GetText()), u"子类");
    EXPECT_EQ(std::u16string(derived->GetRemarkText()), u"启动类");

    // The adder's list, read from its window and closed.
    QStringList listed;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        if (auto* tree = dialog->findChild<QTreeWidget*>()) {
            for (QTreeWidgetItemIterator it(tree); *it; ++it) listed << (*it)->text(0);
        }
        dialog->reject();
    });
    ASSERT_TRUE(frame_->GetActiveViewer()->RunCommand(22, nullptr));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(listed.filter(QString::fromUtf16(u"按钮_被单击")).size() > 0) << listed.join(",").toStdString();
}

}  // namespace
}  // namespace ui_test
