// The solution pane and the properties pane on a fixture solution with one
// project: labels, images and the bold active project, the properties of
// the selected item, rename rules, new filters, delete, the paste buffer,
// and dragging.
#include "ide/ui/solutionview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTranslator>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/deferredicon.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/tessorqtapp.h"
#include "panetest.h"
#include "platform/fileio.h"
#include "tests/solution/solutiontest.h"

namespace {

using pane_test::CRecordingMessageBoxes;
using pane_test::EnsureApp;
using solution_test::CFakeSolutionHost;
using solution_test::CTempDir;
using solution_test::FakeProjectType;
using solution_test::Touch;

class CTestPaneHost : public ISolutionPaneHost {
public:
    void ShowInPropertiesPane(CPropGridWndData* data, bool raise) override {
        if (props) props->ShowData(data);
        raised = raise;
    }
    void RefreshPropertiesPane() override {
        if (props) props->Refresh();
    }
    void UpdateFrameTitle() override { ++title_updates; }
    void OpenDocument(CQDocFile* doc) override { opened.push_back(doc); }
    void RemoveProjectFromBuildQueue(CQProject* project) override { dequeued.push_back(project); }

    CPropertiesWnd* props = nullptr;
    bool raised = false;
    int title_updates = 0;
    std::vector<CQDocFile*> opened;
    std::vector<CQProject*> dequeued;
};

class SolutionPaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApp(); }

    void SetUp() override {
        CMemBuffer error;
        ASSERT_TRUE(solution.CreateNew(u"Demo", dir.UPath("Demo.qsln"), error));
        project = solution.GetRoot().CreateProject(&solution, FakeProjectType(), u"App", dir.UPath("App.qprj"), error);
        ASSERT_NE(project, nullptr);
        Touch(dir.Path("main.qpg"));
        Touch(dir.Path("readme.txt"));
        ASSERT_TRUE(project->AddExistingFile(dir.UPath("main.qpg"), error));
        ASSERT_TRUE(project->AddExistingFile(dir.UPath("readme.txt"), error));
        sub = project->AddChildFilter(u"Sub");
        ASSERT_NE(sub, nullptr);
        main_doc = project->FindDocFileByPath(dir.UPath("main.qpg"));
        readme = project->FindDocFileByPath(dir.UPath("readme.txt"));
        ASSERT_TRUE(main_doc && readme);
        solution.SetActiveProject(project);
        solution.SetModified(false);

        host.props = &props;
        view.SetHost(&host);
        view.SetSolution(&solution);
        view.resize(300, 400);
        view.show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The panes go before the solution they show.
        props.ShowData(nullptr);
    }

    CSolutionTreeCtrl* Tree() { return view.GetTree(); }
    QTreeWidgetItem* Root() { return view.GetRootItem(); }
    QTreeWidgetItem* ItemOf(CQFilter* f) { return view.FindItemOfFilter(f); }
    QTreeWidgetItem* ItemOf(CQDocFile* d) { return view.FindItemOfDoc(d); }
    void Select(QTreeWidgetItem* item) { Tree()->SelectOnlyItem(item); }
    int Image(QTreeWidgetItem* item) { return item->data(0, kSolutionImageRole).toInt(); }
    std::vector<std::pair<QString, QString>> Rows() {
        std::vector<std::pair<QString, QString>> rows;
        for (CGridProperty* p : props.GetPropGrid()->GetProperties()) rows.push_back({p->text(0), p->text(1)});
        return rows;
    }

    CTempDir dir;
    CFakeSolutionHost solution_host{u"/nonexistent/program/"};
    CQSolution solution{&solution_host};
    CQProject* project = nullptr;
    CQFilter* sub = nullptr;
    CQDocFile* main_doc = nullptr;
    CQDocFile* readme = nullptr;
    CTestPaneHost host;
    CPropertiesWnd props;
    CSolutionView view;
    CRecordingMessageBoxes boxes;
};

TEST(SolutionPaneEmptyTest, NoSolutionShowsOneLineAndDisablesEverything) {
    EnsureApp();
    CSolutionView view;
    EXPECT_EQ(view.windowTitle(), "解决方案");
    ASSERT_EQ(view.GetTree()->topLevelItemCount(), 1);
    EXPECT_EQ(view.GetRootItem()->text(0), "未打开解决方案");
    EXPECT_EQ(view.GetRootItem()->childCount(), 0);
    view.GetTree()->SelectOnlyItem(view.GetRootItem());
    for (const SOLUTION_PANE_COMMAND* c = gGetSolutionPaneCommands(); c->id; ++c)
        EXPECT_FALSE(view.IsCommandEnabled(c->id)) << c->id;
    EXPECT_FALSE(view.BeginLabelEdit(view.GetRootItem()));
}

// A style that counts the standard icons asked of it.
class CCountingIconStyle : public QProxyStyle {
public:
    CCountingIconStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        ++asked[which];
        return QProxyStyle::standardIcon(which, option, widget);
    }
    // How often the images of solution items were asked for.
    int ItemImagesAsked() const {
        int n = 0;
        for (StandardPixmap which : {SP_DirClosedIcon, SP_DirOpenIcon, SP_FileIcon, SP_DirHomeIcon, SP_DriveHDIcon})
            n += asked.count(which) ? asked.at(which) : 0;
        return n;
    }
    mutable std::map<StandardPixmap, int> asked;
};

// The pane's images are read from the style when an item is first drawn:
// a pane without a solution measures its one item without reading any,
// and its first paint reads only the solution's image, once.
TEST(SolutionPaneEmptyTest, ItemImagesAreReadWhenFirstDrawn) {
    EnsureApp();
    const QString previous = QApplication::style()->name();
    auto* style = new CCountingIconStyle;
    QApplication::setStyle(style);
    {
        CSolutionView view;
        view.resize(300, 200);
        view.RefreshTree();  // fits the column to the item, image included
        EXPECT_EQ(view.GetImage(6).actualSize(QSize(16, 16)), QSize(16, 16));
        EXPECT_FALSE(view.GetImage(6).isNull());
        EXPECT_EQ(style->ItemImagesAsked(), 0);
        view.grab();
        EXPECT_EQ(style->asked[QStyle::SP_DriveHDIcon], 1);
        EXPECT_EQ(style->ItemImagesAsked(), 1);
        view.grab();
        EXPECT_EQ(style->ItemImagesAsked(), 1);
    }
    QApplication::setStyle(QStyleFactory::create(previous));
}

// A deferred icon is made on its first drawing, once for all its copies;
// its actual size within the nominal size needs no making, beyond it does.
TEST(DeferredIconTest, MadeOnceWhenFirstDrawn) {
    EnsureApp();
    int made = 0;
    auto make = [&made] {
        ++made;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    };
    QIcon icon = gDeferredIcon(make, QSize(16, 16));
    QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16));
    EXPECT_EQ(icon.actualSize(QSize(8, 12)), QSize(8, 8));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(copy.pixmap(16, 16).toImage().pixelColor(4, 4), QColor(Qt::red));
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Disabled).size(), QSize(16, 16));
    EXPECT_EQ(made, 1);
    QIcon unsized = gDeferredIcon(make);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(unsized.actualSize(QSize(32, 32)), QSize(16, 16));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(gDeferredIcon(make, QSize(16, 16)).actualSize(QSize(32, 32)), QSize(16, 16));
    EXPECT_EQ(made, 3);
}

TEST_F(SolutionPaneTest, LabelsImagesAndTheBoldActiveProject) {
    EXPECT_EQ(Root()->text(0), "解决方案\"Demo\"(1个项目)");
    EXPECT_EQ(Image(Root()), 6);
    QTreeWidgetItem* app = ItemOf(project);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->text(0), "App");
    EXPECT_TRUE(app->font(0).bold()) << "the first project is the active one";
    EXPECT_EQ(Image(app), 7);
    // Child filters come before the documents; documents show their file name.
    ASSERT_EQ(app->childCount(), 3);
    EXPECT_EQ(app->child(0), ItemOf(sub));
    EXPECT_EQ(Image(ItemOf(sub)), 0);
    EXPECT_EQ(app->child(1)->text(0), "main.qpg");
    EXPECT_EQ(Image(ItemOf(main_doc)), 2);
    EXPECT_EQ(Image(ItemOf(readme)), 4) << "a file the project type does not take";

    main_doc->GetSettings().SetNeedCompile(false);
    sub->SetCollapsed(true);
    view.SetRefreshNeeded();
    EXPECT_TRUE(view.TakeRefreshNeeded());
    view.RefreshTree();
    EXPECT_EQ(Image(ItemOf(main_doc)), 3);
    EXPECT_FALSE(ItemOf(sub)->isExpanded());
    // Expanding in the tree goes back into the node.
    ItemOf(sub)->setExpanded(true);
    EXPECT_FALSE(sub->IsCollapsed());

    // Commands follow the selection.
    Select(ItemOf(project));
    EXPECT_TRUE(view.IsCommandEnabled(ID_SLN_SET_ACTIVE_PROJECT));
    EXPECT_TRUE(view.IsCommandEnabled(ID_SLN_NEW_FILE));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_NEW_PROJECT));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_OPEN));
    Select(ItemOf(main_doc));
    EXPECT_TRUE(view.RunCommand(ID_SLN_OPEN));
    EXPECT_EQ(host.opened, (std::vector<CQDocFile*>{main_doc}));
    Select(Root());
    EXPECT_TRUE(view.IsCommandEnabled(ID_SLN_NEW_PROJECT));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_DELETE));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_RENAME));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_PASTE));
    EXPECT_EQ(CSolutionView::FindCommandByHotkey(0x2000 | 'V'), ID_SLN_PASTE);
    EXPECT_EQ(CSolutionView::FindCommandByHotkey(0x4000 | 0x0D), ID_SLN_PROPERTIES);
}

// Out of view the pane makes no caption or grid; made later (first shown or
// asked for), they show the data and the colours given meanwhile.
TEST_F(SolutionPaneTest, ThePropertiesPaneIsMadeLaterWithWhatWasGivenMeanwhile) {
    ASSERT_FALSE(props.HasContent());
    props.ApplyColors(0x00102030, 0x00E0D0C0);
    Select(Root());
    props.Refresh();
    EXPECT_FALSE(props.HasContent());
    props.show();
    QApplication::processEvents();
    ASSERT_TRUE(props.HasContent());
    EXPECT_TRUE(props.GetCaptionEdit()->isVisible());
    EXPECT_EQ(props.GetCaptionEdit()->text(), "解决方案");
    EXPECT_EQ(props.GetCaptionEdit()->palette().color(QPalette::Base), QColor(0xC0, 0xD0, 0xE0));
    EXPECT_EQ(props.GetGrid()->palette().color(QPalette::Text), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(Rows(), (std::vector<std::pair<QString, QString>>{{"活动项目名称", "App"}}));
}

TEST_F(SolutionPaneTest, SelectionFillsThePropertiesPane) {
    EXPECT_EQ(props.windowTitle(), "属性");
    Select(Root());
    EXPECT_EQ(props.GetCaptionText(), u"解决方案");
    std::vector<CGridGroup*> groups = props.GetPropGrid()->GetGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->text(0), "通常");
    EXPECT_EQ(Rows(), (std::vector<std::pair<QString, QString>>{{"活动项目名称", "App"}}));
    EXPECT_FALSE(host.raised) << "selecting does not bring the pane forward";

    Select(ItemOf(main_doc));
    EXPECT_EQ(props.GetCaptionText(), u"\"" + dir.UPath("main.qpg") + u"\"文件");
    EXPECT_EQ(Rows(), (std::vector<std::pair<QString, QString>>{{"是否进行编译", "真"}}));

    // A change in the grid goes into the document's settings and asks for a rebuild.
    CGridProperty* row = props.GetPropGrid()->FindProperty(u"need_compile");
    ASSERT_NE(row, nullptr);
    PROPERTY_VALUE v = gEmptyPropertyValue();
    v.SetBool(false);
    row->SetValue(v);
    props.GetPropGrid()->OnPropertyChanged(row);
    EXPECT_FALSE(main_doc->GetSettings().GetNeedCompile());
    EXPECT_TRUE(solution.IsModified());
    EXPECT_TRUE(view.IsRefreshNeeded());

    // The same data shown again adds no reference.
    CPropGridWndData* shown = props.GetShownData();
    int64_t refs = shown->RefCount();
    props.ShowData(shown);
    EXPECT_EQ(shown->RefCount(), refs);

    // A project shows nothing here; Properties on the root brings the pane forward.
    Select(ItemOf(project));
    EXPECT_EQ(props.GetShownData(), nullptr);
    EXPECT_TRUE(props.GetCaptionText().empty());
    Select(Root());
    EXPECT_TRUE(view.RunCommand(ID_SLN_PROPERTIES));
    EXPECT_TRUE(host.raised);
}

TEST_F(SolutionPaneTest, ShownFileRemovedOrSolutionClosed) {
    Select(ItemOf(readme));
    CPropGridWndData* shown = props.GetShownData();
    ASSERT_NE(shown, nullptr);
    shown->AddRef();
    // A single document goes without a question; the pane is refreshed.
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(project->FindDocFileByPath(dir.UPath("readme.txt")), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("readme.txt"))) << "files on disk stay";
    EXPECT_EQ(shown->GetSettingGroup(), nullptr);
    EXPECT_TRUE(props.GetCaptionText().empty());
    EXPECT_TRUE(props.GetPropGrid()->GetProperties().empty());
    props.ValidateShownData();
    EXPECT_EQ(props.GetShownData(), nullptr);
    shown->Release();

    // With no solution open even the solution's data shows nothing.
    auto* data = new CPropGridWndData(CPropGridWndData::KIND_SOLUTION_ITEM, &solution, nullptr);
    props.ShowData(data);
    EXPECT_EQ(props.GetCaptionText(), u"解决方案");
    solution.Clear();
    props.Refresh();
    EXPECT_TRUE(props.GetCaptionText().empty());
    EXPECT_EQ(data->GetSettingGroup(), nullptr);
    data->Release();
    view.OnSolutionChanged();
    EXPECT_EQ(Root()->text(0), "未打开解决方案");
}

TEST_F(SolutionPaneTest, RenameRules) {
    Touch(dir.Path("taken.qpg"), "other");
    struct Case {
        std::u16string name;
        std::u16string message;  // empty: accepted
    };
    const Case cases[] = {
        {u"main.txt", u"不能修改文件名的后缀部分"},
        {u"main", u"不能修改文件名的后缀部分"},
        {u"sub/main.qpg", u"重命名文档文件名时不能加入路径符"},
        {u"sub\\main.qpg", u"重命名文档文件名时不能加入路径符"},
        {u"1main.qpg", u"无效的名称\"1main\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符)."},
        // the system's reason: the name exists
        {u"taken.qpg", u"将文件\"" + dir.UPath("main.qpg") + u"\"重命名为\"" + dir.UPath("taken.qpg") + u"\"失败: " +
                           gSystemErrorText(EEXIST)},
        {u"Main.QPG", u""},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        bool ok = view.RenameItem(ItemOf(main_doc), c.name);
        EXPECT_EQ(ok, c.message.empty()) << std::string(QString::fromStdU16String(c.name).toUtf8());
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.boxes.empty());
        } else {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, c.message);
            EXPECT_EQ(boxes.boxes[0].caption, u"错误: ");
        }
    }
    // The existing file was never overwritten; the case-only rename moved the file.
    EXPECT_EQ(solution_test::ReadBytes(dir.Path("taken.qpg")), "other");
    EXPECT_EQ(main_doc->GetPath(), dir.UPath("Main.QPG"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("Main.QPG")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("main.qpg")));
    EXPECT_EQ(ItemOf(main_doc)->text(0), "Main.QPG");
    EXPECT_TRUE(solution.IsModified());

    // Filters, projects and the solution.
    CQFilter* other = project->AddChildFilter(u"Other");
    view.RefreshTree();
    boxes.boxes.clear();
    EXPECT_FALSE(view.RenameItem(ItemOf(other), u"Sub"));
    EXPECT_EQ(boxes.boxes.back().text, u"指定名称\"Sub\"已经存在");
    EXPECT_TRUE(view.RenameItem(ItemOf(project), u"Game"));
    EXPECT_EQ(solution.GetSettings().GetActiveProjectName(), u"Game");
    EXPECT_TRUE(view.RenameItem(Root(), u"新解决方案"));
    EXPECT_EQ(Root()->text(0), "解决方案\"新解决方案\"(1个项目)");
    EXPECT_EQ(host.title_updates, 1);
}

// A rename moves the file and writes the project file with it, so closing
// without saving leaves the two in agreement; the properties pane names the
// new file at once.
TEST_F(SolutionPaneTest, RenameKeepsProjectFileAndDiskInStep) {
    CMemBuffer saved;
    ASSERT_TRUE(solution.Save(nullptr, saved));
    Select(ItemOf(main_doc));
    ASSERT_TRUE(view.RenameItem(ItemOf(main_doc), u"game.qpg"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("game.qpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("main.qpg")));
    std::string stored = solution_test::StoredText(dir.Path("App.qprj"));
    EXPECT_NE(stored.find("game.qpg"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("main.qpg"), std::string::npos) << stored;
    EXPECT_EQ(props.GetCaptionText(), u"\"" + dir.UPath("game.qpg") + u"\"文件");
    // A long caption keeps its start and its end.
    props.show();
    props.resize(120, 300);
    QApplication::processEvents();
    QString shown = props.GetCaptionEdit()->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("\"")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("文件")) << shown.toStdString();

    // Closing without saving: a fresh read of the solution lists the file
    // under its new name, and that file exists.
    CFakeSolutionHost other_host{u"/nonexistent/program/"};
    CQSolution reread{&other_host};
    CMemBuffer error;
    ASSERT_TRUE(reread.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error)) << QString::fromStdU16String(error.GetText()).toStdString();
    CQProject* app = reread.FindProjectByName(u"App");
    ASSERT_NE(app, nullptr);
    EXPECT_NE(app->FindDocFileByPath(dir.UPath("game.qpg")), nullptr);
    EXPECT_EQ(app->FindDocFileByPath(dir.UPath("main.qpg")), nullptr);

    // A listed file that is gone is shown slanted, and its tip says so.
    EXPECT_FALSE(ItemOf(readme)->font(0).italic());
    std::filesystem::remove(dir.Path("readme.txt"));
    view.RefreshTree();
    EXPECT_TRUE(ItemOf(readme)->font(0).italic());
    EXPECT_TRUE(ItemOf(readme)->toolTip(0).endsWith("(文件不存在)"));
    EXPECT_FALSE(ItemOf(main_doc)->font(0).italic());
}

// A project whose file is gone opens greyed and slanted, its tip says why,
// and it can be deleted from the solution.
TEST_F(SolutionPaneTest, UnavailableProjectIsShownAndCanBeRemoved) {
    CMemBuffer error;
    ASSERT_TRUE(solution.Save(nullptr, error));
    std::filesystem::remove(dir.Path("App.qprj"));
    props.ShowData(nullptr);
    ASSERT_TRUE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error));
    EXPECT_FALSE(error.IsTextEmpty());
    view.RefreshTree();
    CQProject* app = solution.FindProjectByName(u"App");
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->IsUnavailable());
    QTreeWidgetItem* item = ItemOf(app);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->font(0).italic());
    EXPECT_TRUE(item->toolTip(0).contains(QString::fromUtf8("不可用"))) << item->toolTip(0).toStdString();
    EXPECT_EQ(item->childCount(), 0);

    CRecordingMessageBoxes boxes;
    boxes.answers = {MESSAGE_BOX_YES};
    Select(item);
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    EXPECT_EQ(solution.FindProjectByName(u"App"), nullptr);
    ASSERT_TRUE(solution.Save(nullptr, error));
    EXPECT_EQ(solution_test::StoredText(dir.Path("Demo.qsln")).find("App.qprj"), std::string::npos);
}

TEST_F(SolutionPaneTest, NewFiltersAreNumberedUnderOneParent) {
    Select(Root());
    ASSERT_TRUE(view.RunCommand(ID_SLN_NEW_FILTER));
    Select(Root());
    ASSERT_TRUE(view.RunCommand(ID_SLN_NEW_FILTER));
    std::vector<std::u16string> names;
    for (int64_t i = 0; i < solution.GetRoot().GetChildCount(); ++i)
        names.push_back(solution.GetRoot().GetChild(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"App", u"未命名1", u"未命名2"}));
    // The new filter is selected with its label open for editing.
    EXPECT_EQ(Tree()->currentItem(), ItemOf(solution.GetRoot().GetChild(2)));
    EXPECT_TRUE(Tree()->IsEditingLabel());
    // Under the project the numbering starts again.
    Select(ItemOf(project));
    ASSERT_TRUE(view.RunCommand(ID_SLN_NEW_FILTER));
    EXPECT_EQ(project->GetChild(1)->GetName(), u"未命名1");
    EXPECT_TRUE(solution.IsModified());
}

TEST_F(SolutionPaneTest, PasteBufferAndItsRules) {
    // A copied document that is then deleted leaves nothing to paste.
    Select(ItemOf(readme));
    ASSERT_TRUE(view.RunCommand(ID_SLN_COPY));
    EXPECT_EQ(view.GetPasteMode(), CSolutionView::PASTE_COPY);
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    EXPECT_EQ(view.GetPasteCount(), 0);
    Select(ItemOf(sub));
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_PASTE));

    // A document pasted back into its own parent is refused.
    Select(ItemOf(main_doc));
    view.RunCommand(ID_SLN_COPY);
    Select(ItemOf(project));
    ASSERT_TRUE(view.RunCommand(ID_SLN_PASTE));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"不能将所复制对象\"main.qpg\"加入/移动到其原父对象内");

    // Cut and paste moves it within the project; a second paste finds the buffer empty.
    Select(ItemOf(main_doc));
    view.RunCommand(ID_SLN_CUT);
    Select(ItemOf(sub));
    ASSERT_TRUE(view.RunCommand(ID_SLN_PASTE));
    EXPECT_EQ(main_doc->GetParent(), sub);
    EXPECT_EQ(view.GetPasteMode(), CSolutionView::PASTE_EMPTY);
    EXPECT_FALSE(view.IsCommandEnabled(ID_SLN_PASTE));
    EXPECT_EQ(Tree()->currentItem(), ItemOf(main_doc));

    // A filter holding a project may be moved, not copied, and not into a project.
    CQFilter* group = solution.GetRoot().AddChildFilter(u"Group");
    CQFilter* shelf = solution.GetRoot().AddChildFilter(u"Shelf");
    ASSERT_TRUE(group->AdoptChildFilter(project));
    view.RefreshTree();
    boxes.boxes.clear();
    Select(ItemOf(group));
    view.RunCommand(ID_SLN_COPY);
    Select(ItemOf(shelf));
    view.RunCommand(ID_SLN_PASTE);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              u"不能将过滤器/项目\"Group\"复制到所指定位置,因为其为项目对象或者其中包含项目对象(项目对象只能被移动).");
    EXPECT_EQ(shelf->GetChildCount(), 0);
    Select(ItemOf(group));
    view.RunCommand(ID_SLN_CUT);
    Select(ItemOf(sub));
    view.RunCommand(ID_SLN_PASTE);
    EXPECT_EQ(boxes.boxes.back().text, u"不能将过滤器/项目\"Group\"加入/移动到其子对象内");
    Select(ItemOf(group));
    view.RunCommand(ID_SLN_CUT);
    Select(ItemOf(shelf));
    view.RunCommand(ID_SLN_PASTE);
    EXPECT_EQ(group->GetParent(), shelf);

    // A plain filter is copied as a clone.
    Select(ItemOf(sub));
    view.RunCommand(ID_SLN_COPY);
    Select(ItemOf(shelf));
    view.RunCommand(ID_SLN_PASTE);
    ASSERT_EQ(shelf->GetChildCount(), 2);
    EXPECT_EQ(shelf->GetChild(1)->GetName(), u"Sub");
    EXPECT_NE(shelf->GetChild(1), sub);

    // A closed solution empties the buffer.
    Select(ItemOf(sub));
    view.RunCommand(ID_SLN_COPY);
    EXPECT_EQ(view.GetPasteCount(), 1);
    solution.Clear();
    view.OnSolutionChanged();
    EXPECT_EQ(view.GetPasteCount(), 0);
}

TEST_F(SolutionPaneTest, DeleteAsksAndTakesProjectsOutOfTheSolution) {
    Select(ItemOf(project));
    boxes.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u"确认要删除项目\"App\"吗?");
    EXPECT_EQ(solution.GetRoot().GetChildCount(), 1);

    Select(ItemOf(sub));
    Tree()->SetSubtreeSelection(ItemOf(main_doc), true, nullptr);
    boxes.answers = {MESSAGE_BOX_YES};
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    EXPECT_EQ(boxes.boxes.back().text, u"确认要删除所选中的内容吗?");
    EXPECT_EQ(project->GetChildCount(), 0);
    EXPECT_EQ(project->GetDocFileCount(), 1);

    Select(ItemOf(project));
    boxes.answers = {MESSAGE_BOX_YES};
    ASSERT_TRUE(view.RunCommand(ID_SLN_DELETE));
    EXPECT_EQ(host.dequeued.size(), 1u);
    EXPECT_EQ(solution.GetRoot().GetChildCount(), 0);
    EXPECT_TRUE(solution.GetSettings().GetActiveProjectName().empty());
    EXPECT_EQ(Root()->text(0), "解决方案\"Demo\"(0个项目)");
}

TEST_F(SolutionPaneTest, DraggingADocumentOntoAFilterMovesIt) {
    auto at = [&](QTreeWidgetItem* item) { return Tree()->visualItemRect(item).center(); };
    auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(pos), Tree()->viewport()->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(Tree()->viewport(), &e);
    };
    QPoint from = at(ItemOf(main_doc));
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, at(ItemOf(readme)), Qt::LeftButton);
    ASSERT_TRUE(Tree()->IsDragging());
    send(QEvent::MouseMove, at(ItemOf(sub)), Qt::LeftButton);
    EXPECT_EQ(Tree()->GetDropHighlightItem(), ItemOf(sub));
    send(QEvent::MouseButtonRelease, at(ItemOf(sub)), Qt::NoButton);
    EXPECT_EQ(main_doc->GetParent(), sub);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(view.GetPasteMode(), CSolutionView::PASTE_EMPTY);
}

}  // namespace

// Qt's own texts follow the user-interface language: with Qt's Chinese
// translation installed, a Yes/No message box says 是 and 否.
TEST(QtTranslation, MessageBoxButtonsInTheUiLanguage) {
    EnsureApp();
    QTranslator* translator = CTessorQtApp::InstallQtTranslation(QCoreApplication::instance());
    if (!translator) GTEST_SKIP() << "qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8("是")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QString::fromUtf8("否")))
        << box.button(QMessageBox::No)->text().toStdString();
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
