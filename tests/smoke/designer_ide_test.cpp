// The layout designer in the real IDE with the real plug-ins: the sample's
// window is opened in the designer from the program viewer's context menu,
// a button is dragged from the palette into the window's layout, its text is
// set in the attribute grid, undone and redone; OK writes a member variable
// into the program as one undo step of the editor; saved and built, the
// layout file and the window's Java hold the new button and the APK builds.
// A second design makes the layout vertical, the button full width, adds an
// edit box and moves the button below it: the button's member stays whole,
// and the built APK's layout (aapt dump xmltree) shows it. A preview size
// added in the designer is offered again after the IDE restarts, and the
// designer's load messages follow their step's heading, naming the place.
// The slow tools (javac, dx, aapt) run in the two building tests.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ide/core/idecommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputedit.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fakeuiservices.h"
#include "android/library/outlinereader.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "buildcheck.h"
#include "viewerkeyboard.h"
#include "sampletest.h"

namespace {

namespace fs = std::filesystem;

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void Mouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, const QPoint& local,
           Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held, mods);
    QApplication::sendEvent(to, &event);
}

// A left click (press and release) at a point of a widget.
void Click(QWidget* to, const QPoint& local, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(to, QEvent::MouseButtonPress, Qt::LeftButton, local, Qt::LeftButton, mods);
    Mouse(to, QEvent::MouseButtonRelease, Qt::LeftButton, local, Qt::NoButton, mods);
}

void Key(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

// Runs `step` every 20 ms until it answers true (or 10 seconds passed).
void Poll(std::function<bool()> step) {
    auto* timer = new QTimer;
    auto* ticks = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, step] {
        if (++*ticks > 500 || step()) {
            timer->stop();
            timer->deleteLater();
            delete ticks;
        }
    });
    timer->start(20);
}

std::u16string AttrValue(const CPrgElement* e, const char16_t* name) {
    const PRG_ELEMENT_ATTR* a = e->FindAttribute(name);
    if (!a) return u"<none>";
    CMemBuffer out;
    const char16_t* v = gUnquoteTextLiteral(a->GetValue(), out);
    return v ? v : u"";
}

std::vector<std::u16string> MemberNames(CPrgElement* cls) {
    std::vector<std::u16string> names;
    CPrgElementGroup* members = cls->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i)
        if (members->GetElementAt(i)->GetType() == PRG_VARIABLE) names.push_back(members->GetElementAt(i)->GetText());
    return names;
}

CPrgElement* Member(CPrgElement* cls, const std::u16string& name) {
    CPrgElementGroup* members = cls->GetChildGroup(1);
    for (int64_t i = 0; members && i < members->GetCount(); ++i)
        if (members->GetElementAt(i)->GetType() == PRG_VARIABLE && members->GetElementAt(i)->GetText() == name)
            return members->GetElementAt(i);
    return nullptr;
}

// What the script inside the designer saw.
struct DesignerRun {
    QStringList menu;
    bool opened = false;
    QStringList groups, palette;
    QStringList tree_after_drop, tree_after_undo, tree_after_redo;
    QString text_after_edit, text_after_undo, text_after_redo;
};

QStringList TreeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) texts << (*it)->text(0);
    return texts;
}

// The grid's value of the row labelled `label` ("" when not shown).
QString GridValue(QTreeWidget* grid, const QString& label) {
    const QList<QTreeWidgetItem*> rows = grid->findItems(label, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return rows.isEmpty() ? QString("<no row>") : rows[0]->text(1);
}

// The open designer made large enough to show a whole phone: its palette,
// design surface, attribute grid and content tree.
std::tuple<QListWidget*, QAbstractScrollArea*, QTreeWidget*, QTreeWidget*> DesignerWindows(QDialog* dialog) {
    dialog->resize(1100, 860);
    Settle();
    return {dialog->findChild<QListWidget*>("palette"), dialog->findChild<QAbstractScrollArea*>("surface"),
            dialog->findChild<QTreeWidget*>("attributes"), dialog->findChild<QTreeWidget*>("content_tree")};
}

// Drags a class from the palette onto the design surface: the press on the
// class starts the drag where the pointer is; moves and the release over the
// surface drop it at the last point. False when the palette lacks the class.
bool DropFromPalette(QListWidget* palette, QAbstractScrollArea* surface, const QString& name, const QPoint& over,
                     const QPoint& at) {
    const QList<QListWidgetItem*> found = palette->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    const QPoint item = palette->visualItemRect(found[0]).center();
    QCursor::setPos(palette->viewport()->mapToGlobal(item));
    Mouse(palette->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, item, Qt::LeftButton);
    QWidget* view = surface->viewport();
    for (const QPoint& to : {over, at}) Mouse(view, QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    Mouse(palette->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, item);
    Settle();
    return true;
}

// The editor of the grid's row of that label, opened as a user does: the
// row made current, its value edited where that did not open it already;
// nullptr when there is no such row or its editor is of another kind.
template <class Editor>
Editor* OpenRowEditor(QTreeWidget* grid, const QString& label) {
    const QList<QTreeWidgetItem*> rows = grid->findItems(label, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (rows.isEmpty()) return nullptr;
    grid->setCurrentItem(rows[0], 1);
    Settle();
    if (!grid->viewport()->findChild<Editor*>()) grid->editItem(rows[0], 1);
    return grid->viewport()->findChild<Editor*>();
}

// Types a text into the grid's row of that label through the row's own
// editor and ends it with Enter; false when there is no such row or editor.
bool TypeInGrid(QTreeWidget* grid, const QString& label, const QString& text) {
    auto* edit = OpenRowEditor<QLineEdit>(grid, label);
    if (!edit) return false;
    edit->setText(text);
    Key(edit, Qt::Key_Return);
    Settle();
    return true;
}

// Presses the designer's OK button.
void PressOk(QDialog* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf16(u"确定(&O)")) b->click();
}

// Inside the open designer: drag the button class from the palette into the
// root layout, type its text into the grid, undo and redo both, press OK.
void Design(QDialog* dialog, DesignerRun& run) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    if (!palette || !surface || !grid || !tree) return;
    for (QPushButton* b : palette->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        run.groups << b->text();
    for (int i = 0; i < palette->count(); ++i) run.palette << palette->item(i)->text();
    if (!DropFromPalette(palette, surface, QString::fromUtf16(u"按钮"), QPoint(120, 260), QPoint(130, 300))) return;
    run.tree_after_drop = TreeTexts(tree);

    // The new control is selected: its text typed into the grid's row.
    const QString label = QString::fromUtf16(u"文本");
    if (!TypeInGrid(grid, label, QString::fromUtf16(u"确定"))) return;
    run.text_after_edit = GridValue(grid, label);

    surface->setFocus();
    Key(surface, Qt::Key_Z, Qt::ControlModifier);
    run.text_after_undo = GridValue(grid, label);
    Key(surface, Qt::Key_Z, Qt::ControlModifier);
    run.tree_after_undo = TreeTexts(tree);
    Key(surface, Qt::Key_Y, Qt::ControlModifier);
    Key(surface, Qt::Key_Y, Qt::ControlModifier);
    Settle();
    run.tree_after_redo = TreeTexts(tree);
    run.text_after_redo = GridValue(grid, label);

    // For review: DESIGNER_SCREENSHOT=<file.png> keeps a picture of it
    // (run under xvfb-run for real fonts).
    if (const char* picture = std::getenv("DESIGNER_SCREENSHOT")) dialog->grab().save(QString::fromLocal8Bit(picture));
    PressOk(dialog);
}

// Builds the active project with the build command; the general page's lines.
std::vector<std::u16string> Build(CSampleApp& app) {
    EXPECT_TRUE(app.RunIdeCommand(ID_BUILD_PROJECT));
    CTessorOuputEdit* page = app.GetFrame()->GetOutputPane()->GetPage(OUTPUT_PAGE_GENERAL);
    std::vector<std::u16string> lines;
    for (int n = 0; n < page->document()->blockCount(); ++n)
        lines.push_back(gFromQString(page->document()->findBlockByNumber(n).text()));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Builds the active project as Build does, which must succeed; the APK its
// success line names. Call through ASSERT_NO_FATAL_FAILURE.
void BuildApk(CSampleApp& app, std::u16string& apk) {
    const std::vector<std::u16string> lines = Build(app);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(U8(lines.back()).find("编译并连接成功"), std::string::npos) << Joined(lines);
    apk = BuiltApk(lines);
    ASSERT_FALSE(apk.empty()) << Joined(lines);
}

// The IDE on a copy of the sample, with the sample's program document open.
struct SampleSession {
    explicit SampleSession(const std::string& solution_file)
        : command_line({solution_file}), app(command_line.argc, command_line.argv.data()), solution(solution_file) {}
    // Starts the IDE and opens the document; false (with a failure) when
    // something is missing.
    bool Open() {
        EXPECT_TRUE(app.Core().InitInstance(app.GetArguments()));
        frame = app.GetFrame();
        if (!frame || !frame->Solution().IsOpen()) return false;
        frame->show();
        frame->activateWindow();
        const std::string document = (fs::path(solution).parent_path() / U8(kSampleDocumentFile)).string();
        doc = frame->Opener().OpenDocumentWithPlugin(frame->Solution().GetActiveProject(), U16(document).c_str(), true,
                                                     nullptr, true, false);
        if (!doc) return false;
        auto* data = static_cast<CPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID));
        if (!data) return false;
        window_class = data->GetRootGroup().GetElementAt(1);
        viewer_window = frame->GetActiveView()->GetViewerWindow();
        if (!viewer_window || std::u16string(window_class->GetText()) != u"启动类") return false;
        viewer_window->setFocus();
        Settle();
        return true;
    }

    // The IDE's window active again with the focus in the program viewer,
    // as after a dialog.
    void FocusViewer() {
        frame->activateWindow();
        viewer_window->setFocus();
        Settle();
    }

    CSampleCommandLine command_line;
    CSampleApp app;
    std::string solution;
    CMainFrame* frame = nullptr;
    CTessorDoc* doc = nullptr;
    CPrgElement* window_class = nullptr;
    QWidget* viewer_window = nullptr;
};

// Saves the document, builds it (BuildApk) and reads the APK's compiled
// layout of the start window as aapt dumps it. Call through
// ASSERT_NO_FATAL_FAILURE.
void SaveBuildAndDumpLayout(SampleSession& session, std::string& tree) {
    ASSERT_TRUE(session.frame->ExecuteCommand(ID_FILE_SAVE));
    std::u16string apk;
    ASSERT_NO_FATAL_FAILURE(BuildApk(session.app, apk));
    ASSERT_EQ(RunTool({Tool("aapt"), u"dump", u"xmltree", apk, u"res/layout/rg_qidonglei.xml"}, tree), 0) << tree;
}

// Opens the designer on the window class from the program viewer's context
// menu and runs `script` inside it; the dialog is cancelled if the script
// leaves it open. The row of the class is found with right presses sent to
// the viewer alone (they move the caret); then a right click goes through
// the frame's window as the window system delivers it, and Qt's own
// context-menu event after the press opens the menu. `menu` receives the
// texts of every popup menu that showed; answers whether the designer opened.
bool RunDesignerFromMenu(SampleSession& session, const std::function<void(QDialog*)>& script, QStringList& menu) {
    CComQDocViewer* viewer = session.frame->GetActiveViewer();
    QWidget* view = session.viewer_window;
    QPoint at;
    for (int y = 2; y < view->height(); y += 3) {
        Mouse(view, QEvent::MouseButtonPress, Qt::RightButton, QPoint(80, y), Qt::RightButton);
        if (viewer->GetCurrentPosition() >= session.window_class->GetSerialNumber()) {
            at = QPoint(80, y);
            break;
        }
    }
    if (at.isNull()) return false;
    QWindow* window = session.frame->windowHandle();
    if (!window) return false;
    // Kept by the poll, which may outlive this call: a menu without the
    // entry (the frame's pane menu) is closed and the poll goes on.
    struct Seen {
        QStringList menu;
        bool opened = false;
    };
    auto seen = std::make_shared<Seen>();
    Poll([seen, script] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return false;
        QAction* design = nullptr;
        for (QAction* a : popup->actions()) {
            seen->menu << a->text();
            if (a->text().startsWith(QString::fromUtf16(u"设计\"启动类\"的界面布局(&U)")) && a->isEnabled()) design = a;
        }
        if (!design) {
            popup->close();
            return false;
        }
        Poll([seen, script] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "layout_designer") return false;
            seen->opened = true;
            script(static_cast<QDialog*>(modal));
            // a script that stopped early leaves without asking
            if (modal->isVisible()) static_cast<QDialog*>(modal)->done(QDialog::Rejected);
            return true;
        });
        popup->setActiveAction(design);
        Key(popup, Qt::Key_Return);
        return true;
    });
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, view->mapTo(session.frame, at));
    Settle();
    menu = seen->menu;
    // The first menu that showed is the editor's (never the frame's panes).
    EXPECT_FALSE(menu.contains(QString::fromUtf16(u"状态栏(&B)"))) << menu.join("|").toStdString();
    return seen->opened;
}

// Runs `script` in the designer opened as RunDesignerFromMenu does, which
// must open it. Call through ASSERT_NO_FATAL_FAILURE.
void OpenDesignerFromMenu(SampleSession& session, const std::function<void(QDialog*)>& script) {
    QStringList menu;
    ASSERT_TRUE(RunDesignerFromMenu(session, script, menu)) << menu.join("|").toStdString();
}

TEST_F(SampleTest, TheDesignerWritesANewButtonIntoTheWindowClassAndItBuilds) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    CMainFrame* frame = session.frame;
    CTessorDoc* doc = session.doc;
    CPrgElement* window_class = session.window_class;
    QWidget* viewer_window = session.viewer_window;
    CSampleApp& app = session.app;
    ASSERT_EQ(MemberNames(window_class), std::vector<std::u16string>{u"确定"});

    DesignerRun run;
    run.opened = RunDesignerFromMenu(session, [&run](QDialog* dialog) { Design(dialog, run); }, run.menu);
    ASSERT_TRUE(run.opened) << run.menu.join("|").toStdString();
    ASSERT_FALSE(run.groups.isEmpty());
    EXPECT_EQ(run.groups[0], QString::fromUtf16(u"基本组件")) << run.groups.join("|").toStdString();
    EXPECT_TRUE(run.groups.contains(QString::fromUtf16(u"基本容器组件"))) << run.groups.join("|").toStdString();
    EXPECT_TRUE(run.palette.contains(QString::fromUtf16(u"按钮"))) << run.palette.join("|").toStdString();
    const QString added = QString::fromUtf16(u"按钮1");
    EXPECT_TRUE(run.tree_after_drop.contains(added)) << run.tree_after_drop.join("|").toStdString();
    EXPECT_EQ(run.text_after_edit, QString::fromUtf16(u"确定"));
    EXPECT_EQ(run.text_after_undo, QString());
    EXPECT_FALSE(run.tree_after_undo.contains(added)) << run.tree_after_undo.join("|").toStdString();
    EXPECT_TRUE(run.tree_after_redo.contains(added)) << run.tree_after_redo.join("|").toStdString();
    EXPECT_EQ(run.text_after_redo, QString::fromUtf16(u"确定"));

    // OK wrote the member: its class, its layout text.
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"确定", u"按钮1"}));
    CPrgElement* member = Member(window_class, u"按钮1");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(std::u16string(member->GetTypeText()), u"按钮");
    const std::u16string layout = AttrValue(member, u"@安卓.窗口.布局");
    EXPECT_NE(layout.find(u"text = 确定"), std::u16string::npos) << U8(layout);
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // The designer gone, the IDE's window is active again with the focus in
    // the viewer: the keys go where the user left off.
    EXPECT_TRUE(frame->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), viewer_window);

    // One undo step in the editor: Ctrl+Z removes it, Ctrl+Y brings it back.
    Key(viewer_window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MemberNames(window_class), std::vector<std::u16string>{u"确定"});
    Key(viewer_window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"确定", u"按钮1"}));

    // Hot keys that reach the viewer run also while no window is active (as
    // without a window manager after a window closed): Ctrl+S saves, F7
    // builds the new layout into the APK.
    {
        QWidget other;
        other.show();
        Settle();
        other.hide();
        Settle();
    }
    if (frame->isActiveWindow()) ADD_FAILURE() << "no way found to leave the IDE's window inactive";
    Key(viewer_window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    CViewerKeyboard keyboard(viewer_window);
    const std::u16string apk = gBuildWithF7(*frame, keyboard);
    ASSERT_TRUE(fs::is_regular_file(U8(apk)));
    std::string built_layout;
    ASSERT_EQ(RunTool({Tool("aapt"), u"dump", u"xmltree", apk, u"res/layout/rg_qidonglei.xml"}, built_layout), 0)
        << built_layout;
    size_t built_buttons = 0;
    for (size_t at = built_layout.find("E: Button"); at != std::string::npos; at = built_layout.find("E: Button", at + 1))
        ++built_buttons;
    EXPECT_EQ(built_buttons, 2u) << built_layout;
    const fs::path project = fs::path(U8(apk)).parent_path().parent_path() / "project";
    std::string xml;
    for (const auto& entry : fs::directory_iterator(project / "res/layout")) xml += FileBytes(entry.path().string());
    const size_t button = xml.find("<Button");
    ASSERT_NE(button, std::string::npos) << xml;
    EXPECT_NE(xml.find("android:text=\"确定\"", xml.find("<Button", button + 1)), std::string::npos) << xml;
    const std::string java = FileBytes((project / "src/com/example/hello/rg_QiDongLei.java").string());
    // two buttons bound from the layout
    const std::string bind = " = new tessor.android.AndroidButton ((Button)findViewById (R.id.";
    const size_t first = java.find(bind);
    ASSERT_NE(first, std::string::npos) << java;
    const size_t second = java.find(bind, first + 1);
    ASSERT_NE(second, std::string::npos) << java;
    const size_t id_end = java.find(')', second + bind.size());
    const std::string id = java.substr(second + bind.size(), id_end - second - bind.size());
    EXPECT_NE(xml.find("android:id=\"@+id/" + id + "\""), std::string::npos) << id << "\n" << xml;
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    app.Shutdown();
}

// Picks a list row's entry in the grid through the row's own editor (its
// drop-down list), as a user does; the grid's value shown afterwards.
QString PickInGrid(QTreeWidget* grid, const QString& label, const QString& entry) {
    auto* combo = OpenRowEditor<QComboBox>(grid, label);
    if (!combo) return QString("<no row or list>");
    combo->setCurrentIndex(combo->findText(entry));
    Key(combo, Qt::Key_Return);
    Settle();
    return GridValue(grid, label);
}

// Clicks down a column of the design surface and notes, per control name
// the grid then shows, the first and last row where a click selected it.
std::map<QString, std::pair<int, int>> ScanSurface(QAbstractScrollArea* surface, QTreeWidget* grid, int x) {
    std::map<QString, std::pair<int, int>> found;
    QWidget* view = surface->viewport();
    for (int y = 4; y < view->height() - 4; y += 3) {
        Click(view, QPoint(x, y));
        const QString name = GridValue(grid, QString::fromUtf16(u"名称"));
        auto it = found.find(name);
        if (it == found.end()) found[name] = {y, y};
        else it->second.second = y;
    }
    return found;
}

QStringList KeysOf(const std::map<QString, std::pair<int, int>>& places) {
    QStringList keys;
    for (const auto& [name, rows] : places) keys << QString("%1 %2-%3").arg(name).arg(rows.first).arg(rows.second);
    return keys;
}

// Selects the control `name` with a click on the design surface, in the
// middle of the rows where clicks down its left edge select it; false when
// no click there does. `stopped` tells what the clicks found.
bool SelectOnSurface(QAbstractScrollArea* surface, QTreeWidget* grid, const QString& name, QString& stopped) {
    const auto places = ScanSurface(surface, grid, 30);
    stopped = name + " on the surface: " + KeysOf(places).join("|");
    const auto found = places.find(name);
    if (found == places.end()) return false;
    Click(surface->viewport(), QPoint(30, (found->second.first + found->second.second) / 2));
    return true;
}

// What the second design saw.
struct ReshapeRun {
    QString stopped;  // the step the script could not take
    QString root_name, orientation, button_name, width, edit_box_name;
    QStringList tree_after_drop, tree_after_move;
};

// Inside the open designer: the window's linear layout made vertical, the
// button 确定 full width, an edit box dragged from the palette below it, the
// button dragged below the edit box, OK.
void Reshape(QDialog* dialog, ReshapeRun& run) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    run.stopped = "windows";
    if (!palette || !surface || !grid || !tree) return;
    QWidget* view = surface->viewport();
    const QString name_label = QString::fromUtf16(u"名称");

    // The root: a click on the layout's empty part.
    Click(view, QPoint(200, 400));
    run.root_name = GridValue(grid, name_label);
    run.orientation = PickInGrid(grid, QString::fromUtf16(u"排列方向"), QString::fromUtf16(u"纵向"));

    // The button: found by clicking down the surface near its left edge.
    const QString button = QString::fromUtf16(u"确定");
    if (!SelectOnSurface(surface, grid, button, run.stopped)) return;
    run.button_name = GridValue(grid, name_label);
    run.width = PickInGrid(grid, QString::fromUtf16(u"宽度"), QString::fromUtf16(u"充满父容器"));

    // An edit box from the palette onto the layout's empty part, below the button.
    run.stopped = "edit box in the palette";
    if (!DropFromPalette(palette, surface, QString::fromUtf16(u"编辑框"), QPoint(120, 360), QPoint(130, 400))) return;
    run.edit_box_name = GridValue(grid, name_label);
    run.tree_after_drop = TreeTexts(tree);

    // The button dragged on the surface to below the edit box.
    auto places = ScanSurface(surface, grid, 30);
    const QString edit_box = QString::fromUtf16(u"编辑框1");
    run.stopped = "button and edit box on the surface: " + QStringList(KeysOf(places)).join("|");
    if (!places.count(button) || !places.count(edit_box)) return;
    const QPoint from(30, (places[button].first + places[button].second) / 2);
    const QPoint to(30, places[edit_box].second + 12);
    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
    for (const QPoint at : {from + QPoint(0, 10), to - QPoint(0, 4), to})
        Mouse(view, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, to);
    Settle();
    run.tree_after_move = TreeTexts(tree);
    run.stopped.clear();

    PressOk(dialog);
}

TEST_F(SampleTest, AMovedButtonKeepsItsMemberAndTheBuiltLayoutIsVertical) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    CPrgElement* window_class = session.window_class;
    CPrgElement* button = Member(window_class, u"确定");
    ASSERT_NE(button, nullptr);
    // the member's remark, which a write-back that loses the member drops
    button->SetCommentText(u"确认输入的按钮");

    ReshapeRun run;
    ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&run](QDialog* dialog) { Reshape(dialog, run); }));
    EXPECT_EQ(run.stopped, QString()) << run.stopped.toStdString();
    EXPECT_EQ(run.root_name, QString::fromUtf16(u"启动类"));
    EXPECT_EQ(run.orientation, QString::fromUtf16(u"纵向"));
    EXPECT_EQ(run.button_name, QString::fromUtf16(u"确定"));
    EXPECT_EQ(run.width, QString::fromUtf16(u"充满父容器"));
    EXPECT_EQ(run.edit_box_name, QString::fromUtf16(u"编辑框1"));
    EXPECT_EQ(run.tree_after_drop, (QStringList{QString::fromUtf16(u"启动类"), QString::fromUtf16(u"确定"),
                                                QString::fromUtf16(u"编辑框1")}));
    EXPECT_EQ(run.tree_after_move, (QStringList{QString::fromUtf16(u"启动类"), QString::fromUtf16(u"编辑框1"),
                                                QString::fromUtf16(u"确定")}));

    // OK: the button's member is the same element, with its remark; the
    // members follow the controls' order.
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"编辑框1", u"确定"}));
    EXPECT_EQ(Member(window_class, u"确定"), button);
    EXPECT_EQ(std::u16string(button->GetCommentText()), u"确认输入的按钮");
    EXPECT_EQ(std::u16string(button->GetTypeText()), u"按钮");
    EXPECT_NE(AttrValue(button, u"@安卓.窗口.布局").find(u"p_layout_width_type = match_parent"), std::u16string::npos)
        << U8(AttrValue(button, u"@安卓.窗口.布局"));
    EXPECT_NE(AttrValue(window_class, u"@安卓.窗口.布局").find(u"orientation = vertical"), std::u16string::npos)
        << U8(AttrValue(window_class, u"@安卓.窗口.布局"));
    EXPECT_EQ(std::u16string(Member(window_class, u"编辑框1")->GetTypeText()), u"编辑框");

    // The editor's undo takes the whole design back in one step, and redo
    // brings it again; the member stays whole throughout.
    session.FocusViewer();
    Key(session.viewer_window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(MemberNames(window_class), std::vector<std::u16string>{u"确定"});
    EXPECT_EQ(std::u16string(Member(window_class, u"确定")->GetCommentText()), u"确认输入的按钮");
    EXPECT_EQ(AttrValue(Member(window_class, u"确定"), u"@安卓.窗口.布局").find(u"match_parent"), std::u16string::npos);
    Key(session.viewer_window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"编辑框1", u"确定"}));
    button = Member(window_class, u"确定");
    EXPECT_EQ(std::u16string(button->GetCommentText()), u"确认输入的按钮");
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // Saved and built (F7); the APK's compiled layout, as aapt reads it.
    std::string tree;
    ASSERT_NO_FATAL_FAILURE(SaveBuildAndDumpLayout(session, tree));
    const size_t layout = tree.find("E: LinearLayout");
    const size_t edit = tree.find("E: EditText");
    const size_t view = tree.find("E: Button");
    ASSERT_NE(layout, std::string::npos) << tree;
    ASSERT_NE(edit, std::string::npos) << tree;
    ASSERT_NE(view, std::string::npos) << tree;
    EXPECT_LT(layout, edit);
    EXPECT_LT(edit, view) << tree;
    // android:orientation 1 (vertical) on the layout, before its children
    const size_t orientation = tree.find("A: android:orientation(0x010100c4)=(type 0x10)0x1\n");
    EXPECT_TRUE(orientation > layout && orientation < edit) << tree;
    // android:layout_width -1 (match_parent) on the button
    EXPECT_NE(tree.find("A: android:layout_width(0x010100f4)=(type 0x10)0xffffffff", view), std::string::npos) << tree;
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    session.app.Shutdown();
}

// What the multi-selection design saw.
struct MultiSelectRun {
    QString stopped;  // the step the script could not take
    QString added_text, common_text;
    bool editor_opened = false;
    QStringList selected;
};

// Inside the open designer: a second button from the palette with its own
// text; both buttons selected in the content tree (a click, then Ctrl and a
// click); on the attribute page a click into the value of the 文本 row,
// which the two do not share, and a click on another row; OK.
void ClickThroughSharedText(QDialog* dialog, MultiSelectRun& run) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    run.stopped = "windows";
    auto* tabs = dialog->findChild<QTabWidget*>();
    if (!palette || !surface || !grid || !tree || !tabs) return;
    const QString label = QString::fromUtf16(u"文本");
    run.stopped = "button from the palette";
    if (!DropFromPalette(palette, surface, QString::fromUtf16(u"按钮"), QPoint(120, 260), QPoint(130, 300))) return;
    run.stopped = "text of the new button";
    if (!TypeInGrid(grid, label, QString::fromUtf16(u"取消"))) return;
    run.added_text = GridValue(grid, label);

    // Both buttons selected in the content tree.
    Click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    Settle();
    const QList<QTreeWidgetItem*> first = tree->findItems(QString::fromUtf16(u"确定"), Qt::MatchExactly | Qt::MatchRecursive);
    const QList<QTreeWidgetItem*> second = tree->findItems(QString::fromUtf16(u"按钮1"), Qt::MatchExactly | Qt::MatchRecursive);
    run.stopped = "buttons in the tree: " + TreeTexts(tree).join("|");
    if (first.isEmpty() || second.isEmpty()) return;
    Click(tree->viewport(), tree->visualItemRect(first[0]).center());
    Click(tree->viewport(), tree->visualItemRect(second[0]).center(), Qt::ControlModifier);
    Settle();
    for (QTreeWidgetItem* item : tree->selectedItems()) run.selected << item->text(0);
    run.selected.sort();

    // Into the text's value and out again.
    Click(tabs->tabBar(), tabs->tabBar()->tabRect(0).center());
    Settle();
    const QList<QTreeWidgetItem*> rows = grid->findItems(label, Qt::MatchExactly | Qt::MatchRecursive, 0);
    run.stopped = "text row";
    if (rows.isEmpty() || grid->topLevelItemCount() == 0) return;
    run.common_text = rows[0]->text(1);
    const int value_x = grid->header()->sectionViewportPosition(1) + 10;
    Click(grid->viewport(), QPoint(value_x, grid->visualItemRect(rows[0]).center().y()));
    Settle();
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        run.editor_opened = run.editor_opened || w->isVisible();
    // the heading of the attributes
    const int heading_x = grid->header()->sectionSize(0) - 10;
    Click(grid->viewport(), QPoint(heading_x, grid->visualItemRect(grid->topLevelItem(0)).center().y()));
    Settle();
    run.stopped.clear();
    PressOk(dialog);
}

TEST_F(SampleTest, AClickThroughTheSharedTextOfTwoButtonsKeepsBothTexts) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    CPrgElement* window_class = session.window_class;
    MultiSelectRun run;
    ASSERT_NO_FATAL_FAILURE(
        OpenDesignerFromMenu(session, [&run](QDialog* dialog) { ClickThroughSharedText(dialog, run); }));
    EXPECT_EQ(run.stopped, QString()) << run.stopped.toStdString();
    EXPECT_EQ(run.added_text, QString::fromUtf16(u"取消"));
    QStringList both{QString::fromUtf16(u"确定"), QString::fromUtf16(u"按钮1")};
    both.sort();
    EXPECT_EQ(run.selected, both);
    // the two texts differ: the row shows none
    EXPECT_EQ(run.common_text, QString());
    EXPECT_TRUE(run.editor_opened);

    // OK kept both texts in the program.
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"确定", u"按钮1"}));
    const std::u16string kept = AttrValue(Member(window_class, u"确定"), u"@安卓.窗口.布局");
    const std::u16string added = AttrValue(Member(window_class, u"按钮1"), u"@安卓.窗口.布局");
    EXPECT_NE(kept.find(u"text = 确定"), std::u16string::npos) << U8(kept);
    EXPECT_NE(added.find(u"text = 取消"), std::u16string::npos) << U8(added);
    // the layout text that was read is replaced, not kept beside the new one
    for (CPrgElement* e : {window_class, Member(window_class, u"确定"), Member(window_class, u"按钮1")}) {
        int layouts = 0;
        for (int64_t i = 0; i < e->GetAttributeCount(); ++i)
            layouts += std::u16string(e->GetAttributeAt(i)->GetName()) == u"@安卓.窗口.布局" ? 1 : 0;
        EXPECT_LE(layouts, 1) << U8(e->GetText());
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // Saved and built: the APK's layout carries both texts.
    std::string tree;
    ASSERT_NO_FATAL_FAILURE(SaveBuildAndDumpLayout(session, tree));
    const size_t first = tree.find("E: Button");
    ASSERT_NE(first, std::string::npos) << tree;
    const size_t second = tree.find("E: Button", first + 1);
    ASSERT_NE(second, std::string::npos) << tree;
    const size_t text_ok = tree.find("android:text(0x0101014f)=\"确定\"", first);
    const size_t text_cancel = tree.find("android:text(0x0101014f)=\"取消\"", second);
    EXPECT_TRUE(text_ok != std::string::npos && text_ok < second) << tree;
    EXPECT_NE(text_cancel, std::string::npos) << tree;
    session.app.Shutdown();
}

// Adds a preview size through the designer's size list: its last entry opens
// the manager, whose 新增 opens the entry dialog.
void AddPreviewSize(QDialog* dialog, bool& added) {
    auto* sizes = dialog->findChild<QComboBox*>("preview_size");
    if (!sizes || sizes->count() == 0) return;
    auto button = [](QWidget* in, const char16_t* text) -> QPushButton* {
        for (QPushButton* b : in->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf16(text)) return b;
        return nullptr;
    };
    Poll([&added, button] {
        QWidget* manager = QApplication::activeModalWidget();
        if (!manager || !button(manager, u"新增(&A)")) return false;
        Poll([&added, button] {
            QWidget* entry = QApplication::activeModalWidget();
            if (!entry || entry->windowTitle() != QString::fromUtf16(u"自定义布局预览尺寸修改:")) return false;
            const QList<QLineEdit*> edits = entry->findChildren<QLineEdit*>();
            if (edits.size() < 3) return false;
            edits[0]->setText(QString::fromUtf16(u"我的平板"));
            edits[1]->setText(QStringLiteral("500"));
            edits[2]->setText(QStringLiteral("900"));
            if (QPushButton* ok = button(entry, u"确定")) ok->click();
            added = !entry->isVisible();
            if (entry->isVisible()) static_cast<QDialog*>(entry)->done(QDialog::Rejected);
            return true;
        });
        button(manager, u"新增(&A)")->click();
        if (QPushButton* ok = button(manager, u"确定(&O)")) ok->click();
        return true;
    });
    const int last = sizes->count() - 1;
    sizes->setCurrentIndex(last);
    emit sizes->activated(last);
    Settle();
}

QStringList PreviewSizes(QDialog* dialog) {
    QStringList texts;
    if (auto* sizes = dialog->findChild<QComboBox*>("preview_size"))
        for (int i = 0; i < sizes->count(); ++i) texts << sizes->itemText(i);
    return texts;
}

// Types a text into a colour row's box (its editable list) and presses
// Enter, as a user does; the grid's value shown afterwards.
QString TypeColourInGrid(QTreeWidget* grid, const QString& label, const QString& text) {
    auto* combo = OpenRowEditor<QComboBox>(grid, label);
    if (!combo || !combo->lineEdit()) return QString("<no row or box>");
    combo->lineEdit()->setText(text);
    Key(combo->lineEdit(), Qt::Key_Return);
    // the view's commit, then the refusal's box and the row's editor again
    for (int round = 0; round < 3; ++round) Settle();
    return GridValue(grid, label);
}

// What the colour script inside the designer saw.
struct ColourRun {
    QString stopped = "windows";
    QString set, after_invalid, after_bad_hex, after_pick, box_text;
    int picker_opened = 0;
};

// Inside the open designer: the button 确定 selected on the surface, its
// text colour set, two texts that are no colour typed (each refused, the
// colour kept), then "其它..." chosen with Down, which opens the colour
// picker at once; its colour is taken.
void RecolourButton(QDialog* dialog, ColourRun& run, CFakeUiServices& ui) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    if (!surface || !grid) return;
    if (!SelectOnSurface(surface, grid, QString::fromUtf16(u"确定"), run.stopped)) return;
    const QString label = QString::fromUtf16(u"文本颜色");
    run.set = TypeColourInGrid(grid, label, QStringLiteral("#00FF00"));
    ui.boxes.clear();
    run.after_invalid = TypeColourInGrid(grid, label, QStringLiteral("red"));
    if (!ui.boxes.empty()) run.box_text = gToQString(ui.boxes.front().text);
    run.after_bad_hex = TypeColourInGrid(grid, label, QStringLiteral("#GG00"));

    // The picker answers a colour as soon as it shows.
    Poll([&run] {
        auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!picker) return false;
        ++run.picker_opened;
        picker->setCurrentColor(QColor(0x33, 0x66, 0x99));
        picker->accept();
        return true;
    });
    auto* combo = OpenRowEditor<QComboBox>(grid, label);
    run.stopped = "colour row or its list";
    if (!combo) return;
    combo->setCurrentIndex(0);  // "不设置", the box keeps the colour
    Key(combo, Qt::Key_Down);   // "其它..."
    Settle();
    run.after_pick = GridValue(grid, label);
    run.stopped.clear();
    PressOk(dialog);
}

TEST_F(SampleTest, TheDesignersGridRefusesAnInvalidColourAndPicksOneAtOnce) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    ColourRun run;
    ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&](QDialog* dialog) { RecolourButton(dialog, run, ui); }));
    EXPECT_EQ(run.stopped, QString());
    EXPECT_EQ(run.set, QStringLiteral("#00FF00"));
    EXPECT_EQ(run.after_invalid, QStringLiteral("#00FF00"));
    EXPECT_TRUE(run.box_text.contains(QStringLiteral("\"red\"不是有效的颜色值"))) << run.box_text.toStdString();
    EXPECT_EQ(run.after_bad_hex, QStringLiteral("#00FF00"));
    EXPECT_EQ(run.picker_opened, 1);
    EXPECT_EQ(run.after_pick, QStringLiteral("#336699"));
    // OK wrote the colour into the button's layout text.
    CPrgElement* member = Member(session.window_class, u"确定");
    ASSERT_NE(member, nullptr);
    const std::u16string layout = AttrValue(member, u"@安卓.窗口.布局");
    EXPECT_NE(layout.find(u"#336699"), std::u16string::npos) << U8(layout);
    session.app.Shutdown();
}

// The grid's open line editor, or null.
QLineEdit* GridLineEditor(QTreeWidget* grid) {
    for (QLineEdit* line : grid->viewport()->findChildren<QLineEdit*>())
        if (line->isVisible()) return line;
    return nullptr;
}

// What 确定 pressed twice on a refused text showed, press by press.
struct RefusedTwiceRun {
    QString stopped = "windows";
    std::vector<size_t> boxes;
    std::vector<bool> open;
    QStringList editor_texts;
};

// Inside the open designer: the button 确定 selected on the surface, "zz"
// typed into its 上内边距 (no length), then 确定 pressed twice, the text
// left as the refusal left it.
void OkTwiceOnARefusedPadding(QDialog* dialog, RefusedTwiceRun& run, CFakeUiServices& ui) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    if (!surface || !grid) return;
    if (!SelectOnSurface(surface, grid, QString::fromUtf16(u"确定"), run.stopped)) return;
    run.stopped = "the row 上内边距 or its editor";
    auto* edit = OpenRowEditor<QLineEdit>(grid, QString::fromUtf16(u"上内边距"));
    if (!edit) return;
    edit->setText(QStringLiteral("zz"));
    ui.boxes.clear();
    for (int press = 0; press < 2; ++press) {
        PressOk(dialog);
        for (int round = 0; round < 3; ++round) Settle();
        run.boxes.push_back(ui.boxes.size());
        run.open.push_back(dialog->isVisible());
        QLineEdit* editor = GridLineEditor(grid);
        run.editor_texts << (editor ? editor->text() : QStringLiteral("<no editor>"));
        if (!dialog->isVisible()) break;
    }
    run.stopped.clear();
}

// A length the grid refuses is refused at every 确定: "zz" in 上内边距,
// 确定 says why and the editor opens on "zz" again; 确定 again, the text
// untouched, says why again and the designer stays open. Left with 取消,
// the button has no top padding.
TEST_F(SampleTest, TheDesignersGridRefusesARefusedTextAgainAtTheNextOk) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    RefusedTwiceRun run;
    ASSERT_NO_FATAL_FAILURE(
        OpenDesignerFromMenu(session, [&](QDialog* dialog) { OkTwiceOnARefusedPadding(dialog, run, ui); }));
    EXPECT_EQ(run.stopped, QString()) << run.stopped.toStdString();
    EXPECT_EQ(run.boxes, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(run.open, (std::vector<bool>{true, true}));
    EXPECT_EQ(run.editor_texts, (QStringList{QStringLiteral("zz"), QStringLiteral("zz")}));
    for (const auto& box : ui.boxes)
        EXPECT_NE(box.text.find(u"zz"), std::u16string::npos) << U8(box.text);
    CPrgElement* member = Member(session.window_class, u"确定");
    ASSERT_NE(member, nullptr);
    const std::u16string layout = AttrValue(member, u"@安卓.窗口.布局");
    EXPECT_EQ(layout.find(u"paddingTop"), std::u16string::npos) << U8(layout);
    session.app.Shutdown();
}

QPushButton* DialogButton(QDialog* dialog, const char16_t* text) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf16(text)) return b;
    return nullptr;
}

// What one route that ends the designer met while the grid's editor held
// a refused text.
struct RouteSeen {
    QString route;
    // (the mouse routes) the press took the focus off the editor, as a
    // user's press does
    bool press_took_focus = true;
    size_t boxes = 0;
    QString box_text;
    bool open = false;
    QString editor_text;
    bool editor_has_focus = false;
};

struct RoutesRun {
    QString stopped = "windows";
    size_t boxes_after_enter = 0;
    QString editor_after_enter;
    std::vector<RouteSeen> routes;
    size_t boxes_after_escape = 0;
    bool open_after_escape = false, editor_after_escape = false, open_after_second_escape = false;
    QString value_after_escape;
    bool closed_by_cancel = false;
};

// A press and a release of the left button on a dialog's button, delivered
// through Qt as the window system's are: the press gives the button the
// focus. `took_focus` tells whether it did.
void PressButton(QDialog* dialog, const char16_t* text, bool& took_focus) {
    QPushButton* button = DialogButton(dialog, text);
    if (!button) return;
    QTest::mousePress(button, Qt::LeftButton);
    took_focus = QApplication::focusWidget() == button;
    QTest::mouseRelease(button, Qt::LeftButton);
}

// Inside the open designer: the button 确定 selected on the surface, "abc"
// typed into its 左内边距 and Enter (refused, the editor opens on it again);
// then, with the text left as it is, every route that ends the dialog in
// turn: the mouse on 确定 and on 取消, Alt+O, Alt+C, the window's close; "xyz"
// typed over it and the mouse on 确定, then on 取消; Esc in the editor, Esc
// on the grid; last the mouse on 取消.
void EndWithARefusedPadding(QDialog* dialog, RoutesRun& run, CFakeUiServices& ui) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    if (!surface || !grid) return;
    if (!SelectOnSurface(surface, grid, QString::fromUtf16(u"确定"), run.stopped)) return;
    const QString label = QString::fromUtf16(u"左内边距");
    run.stopped = "the row 左内边距 or its editor";
    auto* edit = OpenRowEditor<QLineEdit>(grid, label);
    if (!edit) return;
    edit->setFocus();
    ui.boxes.clear();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(edit, Qt::Key_Return);
    for (int round = 0; round < 3; ++round) Settle();
    run.boxes_after_enter = ui.boxes.size();
    QLineEdit* again = GridLineEditor(grid);
    run.editor_after_enter = again ? again->text() : QStringLiteral("<no editor>");

    // Alt+O and Alt+C click their buttons after a short show of the press.
    auto wait_for_box = [&ui](size_t before) {
        for (int i = 0; i < 100 && ui.boxes.size() == before; ++i) QTest::qWait(10);
    };
    struct Route {
        const char* name;
        // typed over the editor's text first (not taken); null: left as it is
        const char* typed;
        std::function<void(RouteSeen&, size_t)> run;
    };
    const std::vector<Route> routes = {
        {"the mouse on 确定", nullptr, [&](RouteSeen& seen, size_t) { PressButton(dialog, u"确定(&O)", seen.press_took_focus); }},
        {"the mouse on 取消", nullptr, [&](RouteSeen& seen, size_t) { PressButton(dialog, u"取消(&C)", seen.press_took_focus); }},
        {"Alt+O", nullptr,
         [&](RouteSeen&, size_t before) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
             wait_for_box(before);
         }},
        {"Alt+C", nullptr,
         [&](RouteSeen&, size_t before) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
             wait_for_box(before);
         }},
        {"the window's close", nullptr, [&](RouteSeen&, size_t) { dialog->windowHandle()->close(); }},
        {"the mouse on 确定", "xyz", [&](RouteSeen& seen, size_t) { PressButton(dialog, u"确定(&O)", seen.press_took_focus); }},
        {"the mouse on 取消", nullptr, [&](RouteSeen& seen, size_t) { PressButton(dialog, u"取消(&C)", seen.press_took_focus); }},
    };
    for (const Route& route : routes) {
        RouteSeen seen;
        seen.route = QString::fromUtf8(route.name);
        if (route.typed) {
            seen.route += QStringLiteral(", %1 typed").arg(QString::fromUtf8(route.typed));
            if (QLineEdit* line = GridLineEditor(grid)) {
                line->selectAll();
                QTest::keyClicks(line, QString::fromUtf8(route.typed));
            }
        }
        const size_t before = ui.boxes.size();
        route.run(seen, before);
        for (int round = 0; round < 3; ++round) Settle();
        seen.boxes = ui.boxes.size() - before;
        if (seen.boxes > 0) seen.box_text = gToQString(ui.boxes.back().text);
        seen.open = dialog->isVisible();
        QLineEdit* editor = GridLineEditor(grid);
        seen.editor_text = editor ? editor->text() : QStringLiteral("<no editor>");
        seen.editor_has_focus = editor && QApplication::focusWidget() == editor;
        run.routes.push_back(seen);
        if (!seen.open) return;
    }

    // Esc hands the editor back its row's value; the dialog stays.
    const size_t before = ui.boxes.size();
    if (QLineEdit* editor = GridLineEditor(grid)) QTest::keyClick(editor, Qt::Key_Escape);
    for (int round = 0; round < 3; ++round) Settle();
    run.boxes_after_escape = ui.boxes.size() - before;
    run.open_after_escape = dialog->isVisible();
    run.editor_after_escape = GridLineEditor(grid) != nullptr;
    run.value_after_escape = GridValue(grid, label);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : grid, Qt::Key_Escape);
    Settle();
    run.open_after_second_escape = dialog->isVisible();

    // Nothing changed: 取消 ends the designer without a question.
    bool took_focus = false;
    PressButton(dialog, u"取消(&C)", took_focus);
    Settle();
    run.closed_by_cancel = !dialog->isVisible();
    run.stopped.clear();
}

// A length the grid refused and still shows in its editor is refused again
// by every route that ends the designer, also by the mouse on 确定 and 取消
// (whose press takes the focus off the editor, which then closes): one box
// each, the designer stays, the editor opens on the text again with the
// focus. Esc in the editor gives up the text; Esc never ends the designer.
TEST_F(SampleTest, EveryRouteThatEndsTheDesignerRefusesTheRefusedTextItsGridStillShows) {
    CFakeUiServices ui;
    SampleSession session(CopySample());
    ASSERT_TRUE(session.Open());
    RoutesRun run;
    ASSERT_NO_FATAL_FAILURE(
        OpenDesignerFromMenu(session, [&](QDialog* dialog) { EndWithARefusedPadding(dialog, run, ui); }));
    EXPECT_EQ(run.stopped, QString()) << run.stopped.toStdString();
    EXPECT_EQ(run.boxes_after_enter, 1u);
    EXPECT_EQ(run.editor_after_enter, QStringLiteral("abc"));
    EXPECT_EQ(run.routes.size(), 7u);
    for (size_t i = 0; i < run.routes.size(); ++i) {
        const RouteSeen& seen = run.routes[i];
        const std::string route = seen.route.toStdString();
        const QString text = i < 5 ? QStringLiteral("abc") : QStringLiteral("xyz");
        EXPECT_TRUE(seen.press_took_focus) << route;
        EXPECT_EQ(seen.boxes, 1u) << route;
        EXPECT_TRUE(seen.box_text.contains(QStringLiteral("\"%1\"").arg(text))) << route << ": " << seen.box_text.toStdString();
        EXPECT_TRUE(seen.open) << route;
        EXPECT_EQ(seen.editor_text, text) << route;
        EXPECT_TRUE(seen.editor_has_focus) << route;
    }
    for (const auto& box : ui.boxes) EXPECT_EQ(box.kind, MessageBoxKind::Error) << U8(box.text);
    EXPECT_EQ(run.boxes_after_escape, 0u);
    EXPECT_TRUE(run.open_after_escape);
    EXPECT_FALSE(run.editor_after_escape);
    EXPECT_EQ(run.value_after_escape, QString());
    EXPECT_TRUE(run.open_after_second_escape);
    EXPECT_TRUE(run.closed_by_cancel);
    CPrgElement* member = Member(session.window_class, u"确定");
    ASSERT_NE(member, nullptr);
    const std::u16string layout = AttrValue(member, u"@安卓.窗口.布局");
    EXPECT_EQ(layout.find(u"paddingLeft"), std::u16string::npos) << U8(layout);
    session.app.Shutdown();
}

TEST_F(SampleTest, APreviewSizeAddedInTheDesignerIsOfferedAfterARestart) {
    CFakeUiServices ui;
    const std::string solution = CopySample();
    const QString portrait = QString::fromUtf16(u"我的平板(纵向) 500 x 900");
    {
        SampleSession session(solution);
        ASSERT_TRUE(session.Open());
        bool added = false;
        QStringList before, after;
        ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&](QDialog* dialog) {
            before = PreviewSizes(dialog);
            AddPreviewSize(dialog, added);
            after = PreviewSizes(dialog);
        }));
        EXPECT_TRUE(added);
        EXPECT_FALSE(before.contains(portrait)) << before.join("|").toStdString();
        EXPECT_TRUE(after.contains(portrait)) << after.join("|").toStdString();
        session.app.Shutdown();
    }
    // The size is in the plug-in's settings file under the user's folder.
    bool stored = false;
    const std::u16string name = u"我的平板";
    const std::string utf16(reinterpret_cast<const char*>(name.data()), name.size() * 2);
    for (const auto& entry : fs::recursive_directory_iterator(home_))
        if (entry.is_regular_file()) {
            const std::string bytes = FileBytes(entry.path().string());
            stored = stored || bytes.find(U8(name)) != std::string::npos || bytes.find(utf16) != std::string::npos;
        }
    EXPECT_TRUE(stored);
    {
        SampleSession session(solution);
        ASSERT_TRUE(session.Open());
        // A layout key the button's class does not know: reported while the
        // layouts load, after the heading of that step, at the member's place.
        CPrgElement* button = Member(session.window_class, u"确定");
        ASSERT_NE(button, nullptr);
        PRG_ELEMENT_ATTR* layout = button->FindAttribute(u"@安卓.窗口.布局");
        ASSERT_NE(layout, nullptr);
        button->SetAttributeValue(layout, u"ctrl_id = 2 text = 确定 nosuch = 1");
        QStringList offered, messages;
        ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&](QDialog* dialog) {
            offered = PreviewSizes(dialog);
            if (auto* pane = dialog->findChild<QPlainTextEdit*>("messages"))
                messages = pane->toPlainText().split(QLatin1Char('\n'));
        }));
        ASSERT_GE(messages.size(), 3) << messages.join("|").toStdString();
        EXPECT_EQ(messages[0], QString::fromUtf16(u"收集建立组件配置信息表"));
        EXPECT_EQ(messages[1], QString::fromUtf16(u"解析当前类\"启动类\"中的布局信息"));
        EXPECT_TRUE(messages[2].startsWith(QStringLiteral("<"))) << messages[2].toStdString();
        EXPECT_TRUE(messages[2].contains(QString::fromUtf16(u".q>, "))) << messages[2].toStdString();
        EXPECT_TRUE(messages[2].endsWith(QString::fromUtf16(u"中未找到具有名称\"nosuch\"的布局属性")))
            << messages[2].toStdString();
        EXPECT_TRUE(offered.contains(portrait)) << offered.join("|").toStdString();
        EXPECT_TRUE(offered.contains(QString::fromUtf16(u"我的平板(横向) 900 x 500"))) << offered.join("|").toStdString();
        session.app.Shutdown();
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
}

// The sample's program with a land variant, a box 框 and a button 丙 that
// stands inside the box in land only; written over the copy's program
// document before the IDE opens it.
bool WriteBoxProgram(const std::string& solution) {
    const std::u16string outline =
        u"package com.example.hello\n"
        u"  attr @输出名 = \"com.example.hello\"\n"
        u"class public 启动类 : 窗口\n"
        u"  attr @安卓.系统需求 = 19\n"
        u"  attr @安卓.窗口.布局 = ctrl_id = 1\n"
        u"  attr @安卓.窗口.布局.land = orientation = horizontal\n"
        u"  var 按钮 确定\n"
        u"    attr @安卓.窗口.布局 = ctrl_id = 2 text = 确定\n"
        u"  var 线性布局 框\n"
        u"    attr @安卓.窗口.布局 = ctrl_id = 3\n"
        u"    attr @安卓.窗口.布局.land = ctrl_id = 3\n"
        u"  var 按钮 丙\n"
        u"    attr @安卓.窗口.布局 = text = 丙\n"
        u"    attr @安卓.窗口.布局.land = parent_id = 3 text = 横向丙\n"
        u"  method receiver 整数 按钮_被单击(按钮 来源)\n"
        u"    来源.置文本(\"好\")\n"
        u"    返回(0)\n";
    std::string reason;
    CPrgDocData* doc = gReadProgramOutline(outline, reason);
    if (!doc) return false;
    doc->NumberRows();
    const std::string path = (fs::path(solution).parent_path() / U8(kSampleDocumentFile)).string();
    const bool saved = gSaveObjectToFile(*doc, U16(path).c_str());
    doc->Release();
    return saved;
}

// Each item of the content tree with its parent item ("parent/item", the
// top item alone).
QStringList TreePaths(QTreeWidget* tree) {
    QStringList paths;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        paths << ((*it)->parent() ? (*it)->parent()->text(0) + "/" : QString()) + (*it)->text(0);
    return paths;
}

// Shows a variant of the designer as a user does: a double click on its
// entry in the variant list. False when the list lacks it.
bool ShowVariant(QDialog* dialog, const QString& label) {
    auto* variants = dialog->findChild<QListWidget*>("variants");
    if (!variants) return false;
    const QList<QListWidgetItem*> found = variants->findItems(label, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    const QPoint at = variants->visualItemRect(found[0]).center();
    QWidget* view = variants->viewport();
    Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    Mouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, at, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    Settle();
    return true;
}

// What the box-copying designer saw.
struct BoxCopyRun {
    QString stopped = "windows";
    QStringList land_after_paste, default_after_paste;
};

// Inside the open designer: the land variant shown; in its content tree the
// box (which holds 丙 there) selected and copied with Ctrl+C, the button 确定
// selected and Ctrl+Shift+V pressed; OK.
void CopyBoxInLand(QDialog* dialog, BoxCopyRun& run) {
    const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
    auto* tabs = dialog->findChild<QTabWidget*>();
    if (!tree || !tabs) return;
    run.stopped = "land in the variant list";
    if (!ShowVariant(dialog, QStringLiteral("land"))) return;
    Click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    Settle();
    auto click_item = [&](const char16_t* name) {
        const QList<QTreeWidgetItem*> items =
            tree->findItems(QString::fromUtf16(name), Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty()) return false;
        tree->scrollToItem(items[0]);
        Click(tree->viewport(), tree->visualItemRect(items[0]).center());
        Settle();
        return true;
    };
    run.stopped = "the box in land's tree: " + TreePaths(tree).join("|");
    if (!click_item(u"框")) return;
    tree->setFocus();
    Key(tree, Qt::Key_C, Qt::ControlModifier);
    run.stopped = "the button in land's tree";
    if (!click_item(u"确定")) return;
    tree->setFocus();
    Key(tree, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    run.land_after_paste = TreePaths(tree);
    run.stopped = "the default variant in the list";
    if (!ShowVariant(dialog, QString::fromUtf16(u"<默认布局>"))) return;
    run.default_after_paste = TreePaths(tree);
    run.stopped.clear();
    PressOk(dialog);
}

TEST_F(SampleTest, ABoxCopiedWithItsChildInAVariantComesBackInBothVariantsAndBuilds) {
    CFakeUiServices ui;
    const std::string solution = CopySample();
    ASSERT_TRUE(WriteBoxProgram(solution));
    SampleSession session(solution);
    ASSERT_TRUE(session.Open());
    ASSERT_EQ(MemberNames(session.window_class), (std::vector<std::u16string>{u"确定", u"框", u"丙"}));

    BoxCopyRun run;
    ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&run](QDialog* dialog) { CopyBoxInLand(dialog, run); }));
    EXPECT_EQ(run.stopped, QString()) << run.stopped.toStdString();
    const QString root = QString::fromUtf16(u"启动类");
    auto in_root = [&](const char16_t* name) { return root + "/" + QString::fromUtf16(name); };
    const QString box_child = QString::fromUtf16(u"框1/丙1");
    EXPECT_TRUE(run.land_after_paste.contains(in_root(u"框1"))) << run.land_after_paste.join("|").toStdString();
    EXPECT_TRUE(run.land_after_paste.contains(box_child)) << run.land_after_paste.join("|").toStdString();
    EXPECT_TRUE(run.default_after_paste.contains(box_child)) << run.default_after_paste.join("|").toStdString();

    // OK gave the pasted box and its child their members.
    EXPECT_EQ(MemberNames(session.window_class),
              (std::vector<std::u16string>{u"确定", u"框1", u"丙1", u"框", u"丙"}));
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);

    // Saved and opened again: both variants show the box with its child.
    ASSERT_TRUE(session.frame->ExecuteCommand(ID_FILE_SAVE));
    session.FocusViewer();
    std::map<QString, QStringList> shown;
    ASSERT_NO_FATAL_FAILURE(OpenDesignerFromMenu(session, [&shown](QDialog* dialog) {
        const auto [palette, surface, grid, tree] = DesignerWindows(dialog);
        if (!tree) return;
        for (const QString label : {QString::fromUtf16(u"<默认布局>"), QStringLiteral("land")})
            if (ShowVariant(dialog, label)) shown[label] = TreePaths(tree);
    }));
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& [label, paths] : shown) {
        EXPECT_TRUE(paths.contains(in_root(u"框1"))) << label.toStdString() << ": " << paths.join("|").toStdString();
        EXPECT_TRUE(paths.contains(box_child)) << label.toStdString() << ": " << paths.join("|").toStdString();
        EXPECT_TRUE(paths.contains(QString::fromUtf16(u"框/丙")) == (label == QStringLiteral("land")))
            << label.toStdString() << ": " << paths.join("|").toStdString();
    }

    // F7 builds; both layouts of the APK hold the box with its button.
    std::u16string apk;
    ASSERT_NO_FATAL_FAILURE(BuildApk(session.app, apk));
    for (const char16_t* layout : {u"res/layout/rg_qidonglei.xml", u"res/layout-land/rg_qidonglei.xml"}) {
        std::string tree;
        ASSERT_EQ(RunTool({Tool("aapt"), u"dump", u"xmltree", apk, layout}, tree), 0) << tree;
        size_t boxes = 0, buttons = 0;
        for (size_t at = tree.find("E: LinearLayout"); at != std::string::npos; at = tree.find("E: LinearLayout", at + 1)) ++boxes;
        for (size_t at = tree.find("E: Button"); at != std::string::npos; at = tree.find("E: Button", at + 1)) ++buttons;
        // the window's own layout, 框 and 框1; 确定, 丙 and 丙1
        EXPECT_EQ(boxes, 3u) << U8(layout) << "\n" << tree;
        EXPECT_EQ(buttons, 3u) << U8(layout) << "\n" << tree;
    }
    for (const auto& box : ui.boxes) ADD_FAILURE() << "message box: " << U8(box.caption) << U8(box.text);
    session.app.Shutdown();
}

}  // namespace
