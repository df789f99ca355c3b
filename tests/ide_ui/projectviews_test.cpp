// Projects seen from plug-ins and from document windows: the project
// information a viewer and the host give, and the windows that go with a
// deleted project.
#include <QApplication>
#include <QEventLoop>
#include <QBrush>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include "ide/core/idecommandids.h"
#include "ide/core/projectinstanceinfo.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "tests/common/eventwait.h"
#include "uitest.h"

namespace ui_test {
namespace {

const PROJECT_TYPE* TestProjectType() {
    static const PROJECT_TYPE type = [] {
        PROJECT_TYPE t{};
        t.id = u"test.ui.project.1";
        t.version = u"1.0";
        t.template_path = u"Test/Ui";
        t.description = u"";
        t.doc_extension = u"udoc";
        t.bitmap_id = 1;
        return t;
    }();
    return &type;
}

class ProjectViewsTest : public CUiIdeTest {
protected:
    void SetUp() override {
        CUiIdeTest::SetUp();
        Start(true);
        CQSolution& solution = app_->Core().GetSolution();
        CMemBuffer error;
        ASSERT_TRUE(solution.CreateNew(u"S", U16(work_ + "S.qsln"), error));
        std::filesystem::create_directories(work_ + "P");
        project_ = solution.GetRoot().CreateProject(&solution, TestProjectType(), u"P", U16(work_ + "P/P.qprj"), error);
        ASSERT_NE(project_, nullptr);
        for (const char* name : {"P/a.udoc", "P/b.udoc"}) {
            std::u16string path = WorkFile(name);
            ASSERT_NE(project_->AddDocFileByName(path, error), nullptr);
        }
        frame_->MarkSolutionChanged();
        frame_->OnIdleUpdate();
        doc_ = frame_->Opener().OpenDocumentWithPlugin(project_, U16(work_ + "P/a.udoc").c_str(), false, nullptr,
                                                        true, false);
        ASSERT_NE(doc_, nullptr);
        ASSERT_EQ(doc_->GetProject(), project_);
    }
    CQProject* project_ = nullptr;
    CTessorDoc* doc_ = nullptr;
};

// Runs the event loop (a label edit's timer, its commit) until the condition
// holds, at most five seconds.
bool WaitForPaneCondition(const std::function<bool()>& condition) { return gRunEventsUntil(condition, 5000); }

// A key pressed and released at a widget, as the keyboard delivers it.
void PressPaneKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
}

TEST_F(ProjectViewsTest, ViewerAndHostListTheProjectsDocuments) {
    CComObject* object = nullptr;
    ASSERT_TRUE(doc_->GetView()->CreateProjectInstanceInfo(&object));
    IComProjectInstanceInfo* info = gQueryInterface<IComProjectInstanceInfo>(object);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->GetProjectName()), u"P");
    EXPECT_EQ(info->GetProjectType(), TestProjectType());
    IPrgDocumentSource* source = info->GetDocumentSource();
    ASSERT_EQ(source->GetDocumentCount(), 2);  // the open one and the other
    EXPECT_EQ(std::u16string(source->GetDocumentPath(0)), U16(work_ + "P/a.udoc"));
    EXPECT_EQ(std::u16string(source->GetDocumentPath(1)), U16(work_ + "P/b.udoc"));
    auto* listed = static_cast<CProjectInstanceInfo*>(object);
    EXPECT_EQ(listed->GetOpenedDocument(0), doc_->GetComDoc());
    ASSERT_NE(listed->GetOpenedDocument(1), nullptr);
    EXPECT_NE(listed->GetOpenedDocument(1)->GetDocument(), nullptr);
    // The test documents are no program documents: no data is handed out.
    EXPECT_EQ(source->GetDocData(0, u"zerin.prg_doc_data.mem.1"), nullptr);
    object->Release();

    CTessorApp& core = app_->Core();
    CComObject* by_name = nullptr;
    ASSERT_TRUE(core.CreateProjectInstanceInfo(u"P", &by_name));
    EXPECT_EQ(gQueryInterface<IComProjectInstanceInfo>(by_name)->GetDocumentSource()->GetDocumentCount(), 2);
    by_name->Release();
    EXPECT_FALSE(core.CreateProjectInstanceInfo(u"Q", &by_name));
    EXPECT_EQ(by_name, nullptr);
    CComObject* project = core.FindProjectByName(u"P");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project, core.FindProjectByName(u"P"));
    EXPECT_EQ(core.FindProjectByName(u""), nullptr);
    EXPECT_EQ(core.FindProjectByName(u"Q"), nullptr);
    EXPECT_EQ(core.FindProjectByName(nullptr), nullptr);
}

TEST_F(ProjectViewsTest, DeletingAProjectClosesItsWindowsFirst) {
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    QTreeWidgetItem* item = pane->FindItemOfFilter(project_);
    ASSERT_NE(item, nullptr);
    probe_->SetDocumentsModified(true);
    // Yes to the deletion, Cancel to the save question: nothing goes.
    boxes_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_CANCEL};
    pane->GetTree()->SelectOnlyItem(item);
    ASSERT_TRUE(pane->RunCommand(ID_SLN_DELETE));
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 1);
    EXPECT_EQ(app_->Core().GetSolution().FindProjectByName(u"P"), project_);
    ASSERT_GE(boxes_.boxes.size(), 2u);
    EXPECT_EQ(boxes_.boxes[1].text, u"当前文档文件\"" + U16(work_ + "P/a.udoc") + u"\"已经被修改,请问是否保存?");
    // Yes, then No (close without saving): the window goes, then the project.
    boxes_.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_NO};
    item = pane->FindItemOfFilter(project_);
    pane->GetTree()->SelectOnlyItem(item);
    ASSERT_TRUE(pane->RunCommand(ID_SLN_DELETE));
    Settle();
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 0);
    EXPECT_EQ(app_->Core().GetSolution().FindProjectByName(u"P"), nullptr);
}

// The solution pane's removal of a project reaches the application, which
// stops debugging the project it removes (its build commands' part).
TEST_F(ProjectViewsTest, RemovingAProjectTellsTheApplication) {
    ASSERT_TRUE(frame_->project_removed);  // the application listens
    std::vector<std::u16string> removed;
    auto application = frame_->project_removed;
    frame_->project_removed = [&](CQProject* project) {
        removed.push_back(project->GetName());
        application(project);
    };
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    boxes_.answers = {MESSAGE_BOX_YES};
    pane->GetTree()->SelectOnlyItem(pane->FindItemOfFilter(project_));
    ASSERT_TRUE(pane->RunCommand(ID_SLN_DELETE));
    Settle();
    EXPECT_EQ(removed, std::vector<std::u16string>{u"P"});
    EXPECT_EQ(app_->Core().GetSolution().FindProjectByName(u"P"), nullptr);
}

// A click on the label of the one selected item edits it once the
// double-click time has passed: the root's edit starts with the solution's
// name and renames the solution; a double click edits nothing.
TEST_F(ProjectViewsTest, ClickingTheSelectedRootRenamesTheSolution) {
    CSolutionView* pane = frame_->GetSolutionPane();
    frame_->show();
    frame_->activateWindow();
    pane->show();
    pane->RefreshTree();
    Settle();
    CSolutionTreeCtrl* tree = pane->GetTree();
    QTreeWidgetItem* root = pane->GetRootItem();
    ASSERT_NE(root, nullptr);
    tree->SelectOnlyItem(root);
    const QPoint at = tree->visualItemRect(root).center();
    auto press = [&](QEvent::Type type) {
        QMouseEvent event(type, QPointF(at), QPointF(tree->viewport()->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    };
    // A double click: no edit.
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    press(QEvent::MouseButtonDblClick);
    press(QEvent::MouseButtonRelease);
    EXPECT_FALSE(tree->IsLabelEditPending());
    EXPECT_FALSE(tree->IsEditingLabel());
    // A click on the selected root: its edit opens with the solution's name.
    ASSERT_EQ(tree->itemAt(at), root);
    press(QEvent::MouseButtonPress);
    press(QEvent::MouseButtonRelease);
    EXPECT_TRUE(tree->IsLabelEditPending());
    ASSERT_TRUE(WaitForPaneCondition([&] { return tree->IsEditingLabel(); }));
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    if (!editor) editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(gFromQString(editor->text()), u"S");
    editor->setText(QStringLiteral("T"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(WaitForPaneCondition([&] { return app_->Core().GetSolution().GetName() == u"T"; }));
    EXPECT_TRUE(app_->Core().GetSolution().IsModified());
}

// The background brush plug-ins' controls paint with: the colour of
// "color.back".
TEST_F(ProjectViewsTest, TheBackgroundBrushHasTheBackgroundColour) {
    CTessorApp& core = app_->Core();
    auto* brush = static_cast<QBrush*>(core.GetBackBrush());
    ASSERT_NE(brush, nullptr);
    const uint32_t back = core.GetColor(1);
    EXPECT_EQ(brush->style(), Qt::SolidPattern);
    EXPECT_EQ(brush->color(), QColor(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF)));
}

// With the solution tree focused, the tool bar's cut, copy and paste are the
// tree's Ctrl+X, Ctrl+C and Ctrl+V: the same enabling, the same effect
// (even while a document window is open).
TEST_F(ProjectViewsTest, ToolBarEditCommandsFollowTheFocusedSolutionTree) {
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    frame_->show();
    frame_->activateWindow();
    pane->GetTree()->setFocus();
    Settle();
    if (QApplication::focusWidget() != pane->GetTree()) GTEST_SKIP() << "this platform gives no focus";
    auto enabled = [&](uint32_t command) {
        FUNCTION_STATE state{};
        return frame_->RouteCommand(command, &state) && !(state.flags & kFunctionStateDisabled);
    };
    QTreeWidgetItem* doc_item = pane->FindItemOfDoc(project_->FindDocFileByPath(U16(work_ + "P/b.udoc")));
    ASSERT_NE(doc_item, nullptr);
    pane->GetTree()->SelectOnlyItem(doc_item);
    for (uint32_t command : {uint32_t(ID_EDIT_CUT), uint32_t(ID_EDIT_COPY), uint32_t(ID_EDIT_PASTE)})
        EXPECT_EQ(enabled(command), pane->IsCommandEnabled(frame_->SolutionTreeCommandOf(command))) << command;
    EXPECT_TRUE(enabled(ID_EDIT_COPY));
    EXPECT_FALSE(enabled(ID_EDIT_PASTE));  // nothing cut or copied yet
    EXPECT_TRUE(frame_->ExecuteCommand(ID_EDIT_COPY));
    EXPECT_EQ(pane->GetPasteCount(), 1);
    EXPECT_TRUE(enabled(ID_EDIT_PASTE));
    // Another focus: the commands are not the tree's.
    doc_->GetView()->setFocus();
    Settle();
    EXPECT_EQ(frame_->SolutionTreeCommandOf(ID_EDIT_COPY), 0u);
}

// The solution pane's keys are in the main window's accelerator table and
// act on the tree while it has the focus; with the focus in the find bar's
// field or in a label being edited, Enter and Del are that field's.
TEST_F(ProjectViewsTest, SolutionPaneKeysActOnTheFocusedTreeOnly) {
    const CAcceleratorList& keys = frame_->GetAccelerators();
    const struct {
        uint32_t code;
        uint32_t command;
    } table[] = {
        {0x0D, ID_SLN_OPEN},          {0x71, ID_SLN_RENAME},      {0x4000 | 0x0D, ID_SLN_PROPERTIES},
        {0x2E, ID_SLN_DELETE},        {0x2000 | 'X', ID_SLN_CUT}, {0x2000 | 'C', ID_SLN_COPY},
        {0x2000 | 'V', ID_SLN_PASTE}, {0x76, ID_BUILD_PROJECT},  // F7 stays the IDE's
    };
    for (const auto& row : table) EXPECT_EQ(keys.FindCommand(row.code), row.command) << std::hex << row.code;

    CSolutionView* pane = frame_->GetSolutionPane();
    CSolutionTreeCtrl* tree = pane->GetTree();
    pane->RefreshTree();
    frame_->show();
    frame_->activateWindow();
    pane->show();
    auto focus = [&](QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        Settle();
        return QApplication::focusWidget() == widget;
    };
    if (!focus(tree)) GTEST_SKIP() << "this platform gives no focus";
    CQDocFile* b = project_->FindDocFileByPath(U16(work_ + "P/b.udoc"));
    ASSERT_NE(b, nullptr);
    tree->SelectOnlyItem(pane->FindItemOfDoc(b));

    // The find bar's field: Enter is the field's (it is not the tree's open),
    // Del deletes a character of the field (not the selected document).
    frame_->ShowFindReplaceBar(false, u"zz");
    QComboBox* box = frame_->GetFindBar()->GetDialog()->GetFindBox();
    QLineEdit* field = box->lineEdit();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(focus(box));  // the editable box keeps the focus for its field
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, field, [&] { ++returns; });
    field->setText(QStringLiteral("zz"));
    field->setCursorPosition(0);
    PressPaneKey(box, Qt::Key_Return);
    PressPaneKey(box, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(field->text(), QStringLiteral("z"));
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 1);  // b was not opened
    EXPECT_EQ(project_->FindDocFileByPath(U16(work_ + "P/b.udoc")), b);

    // The tree: Enter opens the selected document.
    ASSERT_TRUE(focus(tree));
    PressPaneKey(tree, Qt::Key_Return);
    Settle();
    ASSERT_EQ(frame_->Documents().GetDocumentCount(), 2);
    ASSERT_NE(frame_->GetActiveDocument(), nullptr);
    EXPECT_EQ(frame_->GetActiveDocument()->GetPath(), U16(work_ + "P/b.udoc"));

    // Alt+Enter shows the document in the properties pane.
    CPropertiesWnd* properties = frame_->GetPropertiesPane();
    properties->hide();
    ASSERT_TRUE(focus(tree));
    PressPaneKey(tree, Qt::Key_Return, Qt::AltModifier);
    Settle();
    EXPECT_TRUE(properties->isVisible());
    ASSERT_NE(properties->GetShownData(), nullptr);
    EXPECT_EQ(properties->GetShownData()->GetDocFile(), b);

    // Ctrl+C copies the selection into the pane's paste buffer.
    ASSERT_TRUE(focus(tree));
    PressPaneKey(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(pane->GetPasteCount(), 1);

    // F2 edits the label; Enter in the label's edit renames (it does not
    // open the document again: its window stays, under the new name).
    PressPaneKey(tree, Qt::Key_F2);
    ASSERT_TRUE(WaitForPaneCondition([&] { return tree->IsEditingLabel(); }));
    QLineEdit* editor = tree->viewport()->findChild<QLineEdit*>();
    if (!editor) editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(focus(editor));
    editor->setText(QStringLiteral("c.udoc"));
    PressPaneKey(editor, Qt::Key_Return);
    ASSERT_TRUE(WaitForPaneCondition([&] { return b->GetPath() == U16(work_ + "P/c.udoc"); }));
    Settle();
    EXPECT_FALSE(tree->IsEditingLabel());
    EXPECT_TRUE(std::filesystem::exists(work_ + "P/c.udoc"));
    EXPECT_EQ(frame_->Documents().GetDocumentCount(), 2);
    EXPECT_NE(frame_->Opener().FindOpenDocument(U16(work_ + "P/c.udoc")), nullptr);
    EXPECT_EQ(frame_->Opener().FindOpenDocument(U16(work_ + "P/b.udoc")), nullptr);

    // Del removes the one selected document without a question.
    tree->SelectOnlyItem(pane->FindItemOfDoc(b));
    ASSERT_TRUE(focus(tree));
    const size_t boxes = boxes_.boxes.size();
    PressPaneKey(tree, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(project_->FindDocFileByPath(U16(work_ + "P/c.udoc")), nullptr);
    EXPECT_EQ(boxes_.boxes.size(), boxes);
    EXPECT_TRUE(std::filesystem::exists(work_ + "P/c.udoc"));  // files on disk stay

    // A floating pane keeps its keys: its window is the frame's too.
    pane->setFloating(true);
    pane->activateWindow();
    tree->SelectOnlyItem(pane->FindItemOfFilter(project_));
    if (!focus(tree) || !pane->isActiveWindow()) return;
    PressPaneKey(tree, Qt::Key_F2);
    EXPECT_TRUE(WaitForPaneCondition([&] { return tree->IsEditingLabel(); }));
}

}  // namespace
}  // namespace ui_test
