// The layout designer in the real IDE with the real plug-ins: the sample's
// window is opened in the designer from the program viewer's context menu,
// a button is dragged from the palette into the window's layout, its text is
// set in the attribute grid, undone and redone; OK writes a member variable
// into the program as one undo step of the editor; saved and built, the
// layout file and the window's Java hold the new button and the APK builds.
// The slow tools (javac, dx, aapt) run once here.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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
#include "progdoc/literals.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "sampletest.h"

namespace {

namespace fs = std::filesystem;

void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void Mouse(QWidget* to, QEvent::Type type, Qt::MouseButton button, const QPoint& local,
           Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent event(type, QPointF(local), QPointF(to->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

// Inside the open designer: drag the button class from the palette into the
// root layout, type its text into the grid, undo and redo both, press OK.
void Design(QDialog* dialog, DesignerRun& run) {
    run.opened = true;
    dialog->resize(1100, 860);
    Settle();
    auto* palette = dialog->findChild<QListWidget*>("palette");
    auto* surface = dialog->findChild<QAbstractScrollArea*>("surface");
    auto* grid = dialog->findChild<QTreeWidget*>("attributes");
    auto* tree = dialog->findChild<QTreeWidget*>("content_tree");
    if (!palette || !surface || !grid || !tree) return;
    for (QPushButton* b : palette->parentWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        run.groups << b->text();
    for (int i = 0; i < palette->count(); ++i) run.palette << palette->item(i)->text();
    const QList<QListWidgetItem*> found = palette->findItems(QString::fromUtf16(u"按钮"), Qt::MatchExactly);
    if (found.isEmpty()) return;

    // The press on the class starts the drag where the pointer is; moves
    // and the release over the layout's empty part drop it there.
    const QPoint item = palette->visualItemRect(found[0]).center();
    QCursor::setPos(palette->viewport()->mapToGlobal(item));
    Mouse(palette->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, item, Qt::LeftButton);
    QWidget* view = surface->viewport();
    for (const QPoint at : {QPoint(120, 260), QPoint(130, 300)})
        Mouse(view, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(130, 300));
    Mouse(palette->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, item);
    Settle();
    run.tree_after_drop = TreeTexts(tree);

    // The new control is selected: its text typed into the grid's row.
    const QString label = QString::fromUtf16(u"文本");
    const QList<QTreeWidgetItem*> rows = grid->findItems(label, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (rows.isEmpty()) return;
    grid->setCurrentItem(rows[0], 1);
    Settle();
    if (!grid->viewport()->findChild<QLineEdit*>()) grid->editItem(rows[0], 1);
    auto* edit = grid->viewport()->findChild<QLineEdit*>();
    if (!edit) return;
    edit->setText(QString::fromUtf16(u"确定"));
    Key(edit, Qt::Key_Return);
    Settle();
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
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf16(u"确定(&O)")) b->click();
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

std::string Joined(const std::vector<std::u16string>& lines) {
    std::string text;
    for (const auto& line : lines) text += U8(line) + "\n";
    return text;
}

TEST_F(SampleTest, TheDesignerWritesANewButtonIntoTheWindowClassAndItBuilds) {
    CFakeUiServices ui;
    const std::string solution_file = CopySample();
    CSampleCommandLine command_line({solution_file});
    CSampleApp app(command_line.argc, command_line.argv.data());
    ASSERT_TRUE(app.Core().InitInstance(app.GetArguments()));
    CMainFrame* frame = app.GetFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->Solution().IsOpen());
    frame->show();
    frame->activateWindow();

    const std::string document = (fs::path(solution_file).parent_path() / U8(kSampleDocumentFile)).string();
    CTessorDoc* doc = frame->Opener().OpenDocumentWithPlugin(frame->Solution().GetActiveProject(),
                                                             U16(document).c_str(), true, nullptr, true, false);
    ASSERT_NE(doc, nullptr);
    auto* data = static_cast<CPrgDocData*>(doc->GetDocument()->GetDocData(PRG_DOC_DATA_ID));
    ASSERT_NE(data, nullptr);
    CPrgElement* window_class = data->GetRootGroup().GetElementAt(1);
    ASSERT_EQ(std::u16string(window_class->GetText()), u"启动类");
    ASSERT_EQ(MemberNames(window_class), std::vector<std::u16string>{u"确定"});
    QWidget* viewer_window = frame->GetActiveView()->GetViewerWindow();
    ASSERT_NE(viewer_window, nullptr);
    viewer_window->setFocus();
    Settle();

    // A right press on a row of the window class puts the caret there.
    CComQDocViewer* viewer = frame->GetActiveViewer();
    QPoint at;
    for (int y = 2; y < viewer_window->height(); y += 3) {
        Mouse(viewer_window, QEvent::MouseButtonPress, Qt::RightButton, QPoint(80, y), Qt::RightButton);
        if (viewer->GetCurrentPosition() >= window_class->GetSerialNumber()) {
            at = QPoint(80, y);
            break;
        }
    }
    ASSERT_FALSE(at.isNull());

    // Its release opens the context menu; the designer's entry names the class.
    DesignerRun run;
    Poll([&run] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        QAction* design = nullptr;
        for (QAction* a : menu->actions()) {
            run.menu << a->text();
            if (a->text().startsWith(QString::fromUtf16(u"设计\"启动类\"的界面布局(&U)")) && a->isEnabled()) design = a;
        }
        if (!design) {
            menu->close();
            return true;
        }
        Poll([&run] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != "layout_designer") return false;
            Design(static_cast<QDialog*>(modal), run);
            if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
            return true;
        });
        menu->setActiveAction(design);
        Key(menu, Qt::Key_Return);
        return true;
    });
    Mouse(viewer_window, QEvent::MouseButtonRelease, Qt::RightButton, at);
    Settle();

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

    // One undo step in the editor: Ctrl+Z removes it, Ctrl+Y brings it back.
    frame->activateWindow();
    viewer_window->setFocus();
    Settle();
    Key(viewer_window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(MemberNames(window_class), std::vector<std::u16string>{u"确定"});
    Key(viewer_window, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(MemberNames(window_class), (std::vector<std::u16string>{u"确定", u"按钮1"}));

    // Saved and built.
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_FALSE(doc->GetDocument()->IsModified());
    const std::vector<std::u16string> lines = Build(app);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(U8(lines.back()).find("编译并连接成功"), std::string::npos) << Joined(lines);
    std::u16string apk;
    const std::u16string head = u"编译生成安卓APK输出文件\"", tail = u"\"成功";
    for (const auto& line : lines) {
        const size_t from = line.find(head);
        if (from == std::u16string::npos || line.size() < from + head.size() + tail.size()) continue;
        apk = line.substr(from + head.size(), line.size() - tail.size() - from - head.size());
    }
    ASSERT_FALSE(apk.empty()) << Joined(lines);
    ASSERT_TRUE(fs::is_regular_file(U8(apk)));
    const fs::path project = fs::path(U8(apk)).parent_path().parent_path() / "project";
    std::string xml;
    for (const auto& entry : fs::directory_iterator(project / "res/layout")) xml += ReadFile(entry.path());
    const size_t button = xml.find("<Button");
    ASSERT_NE(button, std::string::npos) << xml;
    EXPECT_NE(xml.find("android:text=\"确定\"", xml.find("<Button", button + 1)), std::string::npos) << xml;
    const std::string java = ReadFile(project / "src/com/example/hello/rg_QiDongLei.java");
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

}  // namespace
