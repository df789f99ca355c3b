/*
 * Tests the main frame: the panes, tool bar, output pages, status bar, solution tree and menus it
 * starts with, then its commands, keys, plug-in bar pop-up, stored layout, looks and caption. Each
 * test starts the application through the CUiIdeTest fixture, with or without plug-ins, and drives
 * the frame by its command entry points. RouteCommand with a FUNCTION_STATE only reports a
 * command's state, RouteCommand with nullptr runs it, and ExecuteCommand runs a command directly.
 * FilterKey returns true when the frame takes a key itself.
 */
#include <filesystem>
#include <QAction>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

#include "foundation/textproptable.h"
#include "ide/core/hotkeys.h"
#include "ide/core/idecommandids.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/lookcolors.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/solutionview.h"
#include "ide/ui/statebar.h"
#include "ide/ui/tessordoc.h"
#include "uitest.h"

namespace ui_test {
namespace {

using FrameTest = CUiIdeTest;

// Converts a widget's Qt title to UTF-16 so it compares with u"" literals.
std::u16string Title(QWidget* w) { return gFromQString(w->windowTitle()); }

TEST_F(FrameTest, StartsWithoutPluginsOrSolution) {
    Start(false);
    EXPECT_EQ(Title(frame_), u"青岚平台");
    EXPECT_EQ(frame_->GetMdiArea()->viewMode(), QMdiArea::TabbedView);

    // Each pane id is paired with the dock caption and dock area it must have at start.
    struct {
        uint32_t id;
        const char16_t* caption;
        Qt::DockWidgetArea area;
    } const panes[] = {
        {133, u"解决方案", Qt::LeftDockWidgetArea},
        {149, u"查找/替换", Qt::LeftDockWidgetArea},
        {150, u"属性", Qt::LeftDockWidgetArea},
        {132, u"输出", Qt::BottomDockWidgetArea},
    };
    for (const auto& p : panes) {
        // GetPane hands back a plain QWidget; qobject_cast yields null when it is not a dock,
        // which the assertion reports with the id.
        auto* dock = qobject_cast<QDockWidget*>(frame_->GetPane(p.id));
        ASSERT_NE(dock, nullptr) << p.id;
        EXPECT_EQ(Title(dock), p.caption);
        EXPECT_EQ(frame_->dockWidgetArea(dock), p.area) << p.id;
    }
    // One tab group: solution, properties and find/replace, the solution in front.
    auto* solution = qobject_cast<QDockWidget*>(frame_->GetPane(133));
    // tabifiedDockWidgets leaves out the dock it is asked about, so two here means a group of
    // three.
    QList<QDockWidget*> group = frame_->tabifiedDockWidgets(solution);
    EXPECT_EQ(group.size(), 2);
    EXPECT_TRUE(group.contains(qobject_cast<QDockWidget*>(frame_->GetPane(149))));
    EXPECT_TRUE(group.contains(qobject_cast<QDockWidget*>(frame_->GetPane(150))));
    EXPECT_TRUE(frame_->tabifiedDockWidgets(qobject_cast<QDockWidget*>(frame_->GetPane(132))).isEmpty());
    // The tab bar of tabified docks only exists once the frame is shown and laid out, so the
    // search for it must come after show and Settle.
    frame_->show();
    Settle();
    QTabBar* group_tabs = nullptr;
    // The group's tab bar is picked out by holding the properties tab; if several bars held it,
    // the last one found wins.
    for (QTabBar* tabs : frame_->findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("属性")) group_tabs = tabs;
    ASSERT_NE(group_tabs, nullptr);
    EXPECT_EQ(group_tabs->count(), 3);
    EXPECT_EQ(gFromQString(group_tabs->tabText(group_tabs->currentIndex())), u"解决方案");

    EXPECT_EQ(Title(frame_->GetStandardToolBar()), u"标准");
    EXPECT_EQ(frame_->toolBarArea(frame_->GetStandardToolBar()), Qt::TopToolBarArea);
    EXPECT_FALSE(frame_->GetStandardToolBar()->actions().isEmpty());

    COutputWnd* output = frame_->GetOutputPane();
    // Four pages; the find tests write "find all" results to indices 2 and 3.
    ASSERT_EQ(output->GetPageCount(), 4);
    const char16_t* pages[] = {u"通常", u"调试", u"查找结果 1", u"查找结果 2"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(output->GetPageCaption(i), pages[i]);
    EXPECT_EQ(output->GetTabs()->tabPosition(), QTabWidget::South);

    // The idle update fills the status panes; with no active document the line and column panes
    // show their empty texts.
    frame_->OnIdleUpdate();
    CMStateBar* status = frame_->GetStatusBar();
    EXPECT_EQ(status->GetPaneText(CMStateBar::kPaneLine), u"行: 无");
    EXPECT_EQ(status->GetPaneText(CMStateBar::kPaneColumn), u"列: 无");
    EXPECT_EQ(status->GetPaneText(CMStateBar::kPaneInputMethod), u"默认程序输入法");

    QTreeWidget* tree = frame_->GetSolutionPane()->GetTree();
    // Without a solution the tree holds a single placeholder item.
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(gFromQString(tree->topLevelItem(0)->text(0)), u"未打开解决方案");

    // The start-up notice is the first thing on the general page.
    QString general = output->GetPage(0)->toPlainText();
    EXPECT_TRUE(general.startsWith(QStringLiteral("警告: 本软件版本仅用作内部测试使用"))) << general.toStdString();

    // Without a document the menu bar holds the menus shown without one.
    std::vector<std::u16string> menus;
    // Menu texts keep their & mnemonics, so the expected list carries them too.
    for (QAction* a : frame_->menuBar()->actions()) menus.push_back(gFromQString(a->text()));
    EXPECT_EQ(menus, (std::vector<std::u16string>{u"文件(&F)", u"视图(&V)", u"项目(&P)", u"工具(&T)", u"帮助(&H)"}));
}

TEST_F(FrameTest, PaneCommandsReportAndToggle) {
    Start(false);
    frame_->show();
    Settle();
    // For each pane: a visible pane reports checked, running its command hides it and it then
    // reports unchecked, and a second run shows it again, leaving it as it was.
    for (uint32_t id : {133u, 149u, 150u, 132u}) {
        QWidget* pane = frame_->GetPane(id);
        FUNCTION_STATE state{};
        ASSERT_TRUE(frame_->RouteCommand(id, &state));
        EXPECT_EQ(state.flags, kFunctionStateChecked) << id;
        ASSERT_TRUE(frame_->RouteCommand(id, nullptr));
        EXPECT_TRUE(pane->isHidden()) << id;
        state = FUNCTION_STATE{};
        frame_->RouteCommand(id, &state);
        EXPECT_EQ(state.flags, kFunctionStateUnchecked) << id;
        frame_->RouteCommand(id, nullptr);
        EXPECT_FALSE(pane->isHidden()) << id;
    }
    // Alt+1 is the output pane's key: the frame takes it before anyone else.
    EXPECT_TRUE(frame_->FilterKey(0x4000 | '1', frame_));
    // The pane was visible after the loop, so taking the key toggled it to hidden.
    EXPECT_TRUE(frame_->GetOutputPane()->isHidden());
    // An id past the plug-in bars does nothing.
    FUNCTION_STATE state{};
    // The command is still handled (true), but it reports disabled and running it changes nothing.
    EXPECT_TRUE(frame_->RouteCommand(1059, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);
    EXPECT_TRUE(frame_->RouteCommand(1059, nullptr));
}

TEST_F(FrameTest, F10NeverReachesTheMenu) {
    Start(false);
    // The key is taken with and without the 0x8000 bit, while a plain letter passes through.
    EXPECT_TRUE(frame_->FilterKey(0x79, frame_));
    EXPECT_TRUE(frame_->FilterKey(0x79 | 0x8000, frame_));
    EXPECT_FALSE(frame_->FilterKey('Q', frame_));
}

// The pop-up of View that lists the plug-ins' tool bars and panes, as it is
// when View opens.
QAction* PluginBarPopup(CMainFrame* frame) {
    for (QAction* top : frame->menuBar()->actions()) {
        if (!top->menu() || top->text() != QString::fromUtf8("视图(&V)")) continue;
        emit top->menu()->aboutToShow();
        for (QAction* action : top->menu()->actions())
            if (action->menu() && action->text() == QString::fromUtf8("插件工具条/窗口(&G)")) return action;
    }
    return nullptr;
}

TEST_F(FrameTest, PluginBarPopupListsBarsAndPanesOrIsDisabled) {
    Start(false);
    QAction* popup = PluginBarPopup(frame_);
    ASSERT_NE(popup, nullptr);
    // With no plug-ins the pop-up is disabled and holds no actions.
    EXPECT_FALSE(popup->isEnabled());
    EXPECT_TRUE(popup->menu()->actions().isEmpty());
}

TEST_F(FrameTest, PluginBarPopupListsThePluginsBarsAndPanes) {
    Start(true, "mixed");
    // Opening twice and expecting the same two entries shows the pop-up is rebuilt on each show
    // rather than appended to, which would give four the second time.
    for (int opened = 0; opened < 2; ++opened) {  // filled afresh each time
        QAction* popup = PluginBarPopup(frame_);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isEnabled());
        QStringList texts;
        for (QAction* action : popup->menu()->actions()) texts << action->text();
        // Mnemonics &1 and &2 follow the entries' places, as PluginBarMenuText numbers indices 0
        // and 1.
        EXPECT_EQ(texts, QStringList({QString::fromUtf8("测试工具条(&1)"), QString::fromUtf8("测试窗口(&2)")}));
    }
}

// The main window's place and size, its panes and the status bar's
// visibility come back at the next start; Shift held starts afresh.
TEST_F(FrameTest, WindowPlaceAndStatusBarComeBackAtTheNextStart) {
    Start(false);
    // showNormal comes first so the geometry set next belongs to a normal, not maximized, window.
    frame_->showNormal();
    frame_->setGeometry(30, 40, 640, 480);
    // The status bar starts visible, so this one run hides it.
    ASSERT_TRUE(frame_->ExecuteCommand(ID_VIEW_STATUS_BAR));
    ASSERT_TRUE(frame_->ExecuteCommand(ID_VIEW_PROPERTIES));  // hidden
    Settle();
    ASSERT_TRUE(frame_->GetStatusBar()->isHidden());
    // The geometry is read after Settle, once the window system has applied it.
    QRect placed = frame_->geometry();
    // Quitting closes the window first (its place is taken then), then ends.
    ASSERT_TRUE(frame_->close());
    // Shutdown then destruction of the app ends the first run; the layout file must exist
    // afterwards for the next start to read.
    app_->Shutdown();
    app_.reset();
    ASSERT_TRUE(std::filesystem::exists(home_ + "/Documents/Tessor/2/简体中文/测试版/tessor.layout_w"));

    Start(false);
    Settle();
    EXPECT_FALSE(frame_->isMaximized());
    EXPECT_EQ(frame_->geometry().size(), placed.size());
    EXPECT_EQ(frame_->geometry().topLeft(), placed.topLeft());
    EXPECT_TRUE(frame_->GetStatusBar()->isHidden());
    // View command ids double as pane ids for GetPane.
    EXPECT_TRUE(frame_->GetPane(ID_VIEW_PROPERTIES)->isHidden());
    EXPECT_FALSE(frame_->GetPane(ID_VIEW_SOLUTION)->isHidden());
    app_->Shutdown();
    app_.reset();

    // Shift held: the stored layout is dropped and the window opens as new.
    struct CShiftApp : CUiTestApp {
        using CUiTestApp::CUiTestApp;
        bool IsShiftHeld() override { return true; }
    };
    // QApplication keeps argc by reference: they outlive the test's app
    static char arg0[] = "tessor";
    static char* argv[] = {arg0, nullptr};
    static int argc = 1;
    app_ = std::make_unique<CShiftApp>(argc, argv, U16(program_));
    // InitInstance with no arguments runs the start-up that Start would run, now with Shift held.
    ASSERT_TRUE(app_->Core().InitInstance({}));
    frame_ = app_->GetFrame();
    EXPECT_FALSE(frame_->GetStatusBar()->isHidden());
    EXPECT_FALSE(frame_->GetPane(ID_VIEW_PROPERTIES)->isHidden());
    // Besides opening with default panes and status bar, the start with Shift held removes the
    // stored layout file.
    EXPECT_FALSE(std::filesystem::exists(home_ + "/Documents/Tessor/2/简体中文/测试版/tessor.layout_w"));
}

TEST_F(FrameTest, PluginBarMenuTexts) {
    // Index 0 to 8 gives mnemonics &1 to &9, index 9 gives "1&0", and index 10 or higher gives the
    // bare caption with no mnemonic.
    EXPECT_EQ(CMainFrame::PluginBarMenuText(0, u"甲"), u"甲(&1)");
    EXPECT_EQ(CMainFrame::PluginBarMenuText(8, u"甲"), u"甲(&9)");
    EXPECT_EQ(CMainFrame::PluginBarMenuText(9, u"甲"), u"甲(1&0)");
    EXPECT_EQ(CMainFrame::PluginBarMenuText(10, u"甲"), u"甲");
    EXPECT_EQ(CMainFrame::PluginBarMenuText(11, u"甲"), u"甲");
}

TEST_F(FrameTest, LooksAreRadioItemsAndStored) {
    Start(false);
    EXPECT_EQ(frame_->GetLook(), 215u);  // the stored default
    // Running look 216 stores it in the history settings at once and replaces the application
    // palette.
    ASSERT_TRUE(frame_->ExecuteCommand(216));
    EXPECT_EQ(app_->Core().GetHistorySetting().app_look, 216);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
    // Looks act as radio items: after choosing 216 it reports checked and 207 unchecked.
    for (uint32_t look : {216u, 207u}) {
        FUNCTION_STATE state{};
        frame_->RouteCommand(look, &state);
        EXPECT_EQ(state.flags, look == 216 ? kFunctionStateChecked : kFunctionStateUnchecked);
    }
}

// A stored look is the one the window is built in: the style and palette
// are set before the widgets are made, the tool-bar icons are redrawn for
// a dark look all the same.
TEST_F(FrameTest, AStoredDarkLookIsTheLookBuiltIn) {
    const std::string user_data = home_ + "/Documents/Tessor/2/简体中文/测试版/";
    std::filesystem::create_directories(user_data);
    {
        CUniqueTextPropertyTable table;
        table.Add(u"history.app_look", u"216");
        ASSERT_TRUE(table.SaveToFile(U16(user_data + "tessor.cfg_w").c_str()));
    }
    Start(false);
    frame_->show();
    Settle();
    EXPECT_EQ(frame_->GetLook(), 216u);
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
    // The solution pane takes the application palette, so it shows the same window colour.
    EXPECT_EQ(frame_->GetSolutionPane()->palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
    QToolBar* bar = frame_->GetStandardToolBar();
    // The tool bar's Button colour is the background each icon's mean colour is measured against.
    QColor back = bar->palette().color(QPalette::Button);
    int icons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->icon().isNull()) continue;
        ++icons;
        EXPECT_GE(gContrastRatio(gMeanIconColor(action->icon(), QIcon::Normal, back), back), 3.0)
            << action->text().toStdString();
    }
    // At least eight icons must be measured, so an empty or icon-less tool bar cannot pass.
    EXPECT_GE(icons, 8);
}

// The black look keeps every mark readable (3:1 at least): the tree's
// expand arrows and selection on the tree's base, disabled tool-bar buttons
// (icons and texts) and the run icon on the tool bar.
TEST_F(FrameTest, BlackLookKeepsArrowsSelectionAndButtonsVisible) {
    Start(false);
    ASSERT_TRUE(frame_->ExecuteCommand(216));
    frame_->show();
    Settle();
    QTreeWidget* tree = frame_->GetSolutionPane()->GetTree();
    QPalette tree_colors = tree->palette();
    QColor base = tree_colors.color(QPalette::Active, QPalette::Base);
    QColor arrow = tree_colors.color(QPalette::Active, QPalette::WindowText);
    // The arrow's colour is blended over the tree's base at this alpha before its contrast is
    // measured.
    arrow.setAlpha(160);  // as the style draws it
    EXPECT_GE(gContrastRatio(gBlendOver(arrow, base), base), 3.0);
    // Selection must stand out in both the focused and unfocused groups, and its text against the
    // selection itself.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QColor selection = tree_colors.color(group, QPalette::Highlight);
        EXPECT_GE(gContrastRatio(selection, base), 3.0) << group;
        EXPECT_GE(gContrastRatio(tree_colors.color(group, QPalette::HighlightedText), selection), 3.0) << group;
    }

    // The view tool bar is found by its object name, "toolbar" followed by its command id.
    QToolBar* bar = nullptr;
    for (QToolBar* b : frame_->findChildren<QToolBar*>())
        if (b->objectName() == QStringLiteral("toolbar%1").arg(ID_VIEW_TOOLBAR)) bar = b;
    ASSERT_NE(bar, nullptr);
    QColor back = bar->palette().color(QPalette::Button);
    QColor disabled_text = bar->palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_GE(gContrastRatio(disabled_text, back), 3.0);
    // Disabled text must be readable yet still differ from active text, so disabled buttons stay
    // recognisable.
    EXPECT_NE(disabled_text, bar->palette().color(QPalette::Active, QPalette::ButtonText));
    int icons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || action->icon().isNull()) continue;
        ++icons;
        std::string name = action->text().toStdString();
        EXPECT_GE(gContrastRatio(gMeanIconColor(action->icon(), QIcon::Normal, back), back), 3.0) << name;
        // Each icon is also checked in its disabled mode against the same background.
        EXPECT_GE(gContrastRatio(gMeanIconColor(action->icon(), QIcon::Disabled, back), back), 3.0) << name;
    }
    EXPECT_GE(icons, 8);

    // A light look gets the style's own icons back.
    ASSERT_TRUE(frame_->ExecuteCommand(207));
    QColor light = bar->palette().color(QPalette::Button);
    int checked = 0;
    for (QAction* action : bar->actions()) {
        if (action->text() != QString::fromUtf8("生成并开始调试")) continue;
        ++checked;
        EXPECT_EQ(gMeanIconColor(action->icon(), QIcon::Normal, light),
                  gMeanIconColor(frame_->style()->standardIcon(QStyle::SP_MediaPlay), QIcon::Normal, light));
    }
    // Exactly one action with that text exists, so the icon check above ran once.
    EXPECT_EQ(checked, 1);
}

TEST_F(FrameTest, CaptionNamesSolutionProjectAndDocument) {
    Start(true);
    CQSolution& solution = app_->Core().GetSolution();
    CMemBuffer error;
    // The solution is created under the work folder; error receives the reason if creation fails.
    ASSERT_TRUE(solution.CreateNew(u"demo", U16(work_ + "demo.qsln"), error));
    frame_->MarkSolutionChanged();

    solution.SetModified(false);
    // The caption is the bracketed solution name before the frame's title; an asterisk follows the
    // name while the solution is modified.
    frame_->UpdateFrameTitle(false);
    EXPECT_EQ(Title(frame_), u"[demo] - 青岚平台");
    solution.SetModified(true);
    frame_->UpdateFrameTitle(false);
    EXPECT_EQ(Title(frame_), u"[demo*] - 青岚平台");

    CTessorDoc* doc = frame_->Opener().OpenDocumentWithPlugin(nullptr, WorkFile("main.udoc").c_str(), false,
                                                              nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    frame_->UpdateFrameTitle(false);
    // With a document open and no project, the caption lists solution, a placeholder for the
    // project and the file name, separated by slashes.
    EXPECT_EQ(Title(frame_), u"[demo*/无/main.udoc] - 青岚平台");

    auto* project = new CQProject(nullptr, &solution);
    project->SetName(u"app");
    // The project is added under the solution's root before the document is given to it, so the
    // caption can name it.
    ASSERT_TRUE(solution.GetRoot().AdoptChildFilter(project));
    doc->SetProject(project);
    solution.SetModified(false);
    frame_->UpdateFrameTitle(true);
    EXPECT_EQ(Title(frame_), u"[demo/app/main.udoc] - 青岚平台");

    doc->Close();
    solution.Clear();
    frame_->MarkSolutionChanged();
    // Closing the document, clearing the solution and marking it changed restore the bare title
    // without another UpdateFrameTitle call, so MarkSolutionChanged updates the caption itself.
    EXPECT_EQ(Title(frame_), u"青岚平台");
}

}  // namespace
}  // namespace ui_test
