// The IDE's dialogs, run through the modal-dialog runner so that each test
// answers its dialog at once.
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "ide/core/idecommandids.h"
#include "ide/ui/desktopservices.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/docgroup.h"
#include "ide/ui/docgroupview.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/newdocdialog.h"
#include "ide/ui/newprojectdialog.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/settingdialog.h"
#include "ide/ui/smalldialogs.h"
#include "ide/ui/solutionview.h"
#include "tests/common/modalanswer.h"
#include "uitest.h"

namespace ui_test {
namespace {

// Gives every project that MakeSolution creates the same PROJECT_TYPE: the static is built once,
// by the lambda, on the first call, so each call returns the same address.
const PROJECT_TYPE* DialogProjectType() {
    // The lambda starts from a value-initialised struct, so every field it does not set stays
    // zeroed. C++ runs this static initialiser exactly once, even when several threads call the
    // function.
    static const PROJECT_TYPE type = [] {
        PROJECT_TYPE t{};
        t.id = u"test.ui.dialogs.1";
        t.version = u"1.0";
        t.template_path = u"Test/Dialogs";
        t.description = u"";
        t.doc_extension = u"udoc";
        t.bitmap_id = 1;
        return t;
    }();
    return &type;
}

// Adds three helpers to the UI test base: a three-project solution builder, a driver for Qt's own
// save dialog, and a row lookup in that dialog's file listing.
class DialogTest : public CUiIdeTest {
protected:
    // A solution S with projects A, B and C (build orders 3, 1, 2).
    void MakeSolution() {
        // The solution belongs to the running core, so Start must have run before MakeSolution is
        // called.
        CQSolution& solution = app_->Core().GetSolution();
        CMemBuffer error;
        // An ASSERT inside a void helper returns only from the helper, and the calling test goes
        // on. Callers therefore fail later, on their own checks, when the solution or a project is
        // missing.
        ASSERT_TRUE(solution.CreateNew(u"S", U16(work_ + "S.qsln"), error));
        // Build orders are given by position: A gets 3, B gets 1 and C gets 2. Sorting by build
        // order therefore gives B, C, A.
        const int32_t orders[3] = {3, 1, 2};
        for (const char* name : {"A", "B", "C"}) {
            // The folder is created first so that the project file path work_/name/name.qprj has a
            // directory to go in.
            std::filesystem::create_directories(work_ + name);
            CQProject* project = solution.GetRoot().CreateProject(
                &solution, DialogProjectType(), U16(name), U16(work_ + name + "/" + name + ".qprj"), error);
            ASSERT_NE(project, nullptr);
            // projects_.size() is the index of the project being added (0, 1, 2), so it picks that
            // project's entry in orders before the push_back.
            project->SetBuildOrder(orders[projects_.size()]);
            projects_.push_back(project);
        }
        // Clearing the modified flag lets a test see that only its own dialog actions set it
        // again.
        solution.SetModified(false);
    }
    // Runs Qt's own 另存为 dialog on `folder` and gives it, with its detail
    // view, to `probe` every 20 ms until the probe answers true or ten
    // seconds have passed; then cancels it. False when the probe never
    // answered true.
    static bool ProbeSaveAs(const std::string& folder, const std::function<bool(QFileDialog&, QTreeView&)>& probe) {
        // Once the probe has answered true, done stays true. The `done ||` short-circuit then
        // keeps the probe from being called again on later ticks.
        bool done = false;
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer waited;
        waited.start();
        // The timer fires from the event loop that the modal dialog runs while PickSaveFile
        // blocks. Ticks that come before the dialog is the active modal widget do nothing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // The probe runs only once the dialog's child view named "treeView" exists and has a
            // model.
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            done = done || (view && view->model() && probe(*dialog, *view));
            // Rejecting ends the modal loop, both on success and after 10000 ms. PickSaveFile
            // therefore returns false either way, which the EXPECT_FALSE below relies on.
            if (done || waited.elapsed() > 10000) dialog->reject();
        });
        poll.start();
        // With the fake desktop services taken out, gGetDesktopServices gives the implementation
        // that shows Qt's own dialog. The fake is put back right after the dialog closes.
        IDesktopServices* fake = gSetDesktopServices(nullptr);  // Qt's own dialog
        // The start path names a file b.q inside `folder`, so the dialog opens on that folder's
        // listing.
        std::u16string path = U16(folder + "b.q");
        int filter = 0;
        EXPECT_FALSE(gGetDesktopServices()->PickSaveFile(nullptr, u"程序文件(*.q)|*.q||", path, filter));
        gSetDesktopServices(fake);
        // The timer is stopped before returning because its lambda holds references to this
        // function's locals.
        poll.stop();
        return done;
    }
    // The row of the file of that name in a file dialog's view (invalid
    // while it is not listed).
    static QModelIndex FileRow(QTreeView& view, const QString& name) {
        // Only rows directly under the view's root index, the folder shown, are searched, and only
        // column 0, which holds the file names, is compared.
        QAbstractItemModel* model = view.model();
        for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
            if (model->index(row, 0, view.rootIndex()).data().toString() == name)
                return model->index(row, 0, view.rootIndex());
        // The index stays invalid until the file system model has listed the file, so probes keep
        // polling until they get a valid row.
        return QModelIndex();
    }
    // Holds A, B and C in creation order; it stays empty until MakeSolution runs.
    std::vector<CQProject*> projects_;
};

// Qt's file dialogs speak the IDE's language: 另存为 lists sizes and dates
// in the Chinese locale ("594 bytes" and "14 Dec" before), while the C
// library's numbers, which the IDE's own formatter keeps to, stay C.
TEST_F(DialogTest, SaveAsShowsSizesAndDatesInTheIdesLanguage) {
    Start(false);
    // QLocale() is the default locale, which the started IDE must have set to zh_CN. The two
    // checks after it require LC_NUMERIC to stay "C", with '.' as the decimal point.
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(std::string(setlocale(LC_NUMERIC, nullptr)).substr(0, 1), "C");
    EXPECT_STREQ(localeconv()->decimal_point, ".");
    const std::string folder = work_ + "files/";
    std::filesystem::create_directories(folder);
    // 594 bytes stays under a kilobyte, so the size column shows a byte count. 3000 bytes is about
    // 2.93 KiB, so k.q brings out the kilobyte wording instead.
    std::ofstream(folder + "a.q", std::ios::binary) << std::string(594, 'x');
    std::ofstream(folder + "k.q", std::ios::binary) << std::string(3000, 'x');
    // The subfolder gives a row whose type column holds the folder word.
    std::filesystem::create_directories(folder + "sub");
    const QFileInfo file(QString::fromStdString(folder + "a.q"));
    // The expected size and date texts come from this locale's own formatting rather than fixed
    // strings. Only the type words are written out.
    const QLocale chinese(QLocale::Chinese, QLocale::China);

    // The probe fills these from inside the dialog, and the checks read them after the dialog has
    // closed. Each keeps the last value seen.
    QString size, date, k_size, folder_type, root_type;
    ProbeSaveAs(folder, [&](QFileDialog& dialog, QTreeView& view) {
        const QModelIndex a = FileRow(view, QStringLiteral("a.q"));
        const QModelIndex k = FileRow(view, QStringLiteral("k.q"));
        const QModelIndex sub = FileRow(view, QStringLiteral("sub"));
        // In QFileSystemModel, column 1 is the size, column 2 the type and column 3 the
        // modification date.
        if (k.isValid()) k_size = k.siblingAtColumn(1).data().toString();
        if (sub.isValid()) folder_type = sub.siblingAtColumn(2).data().toString();
        if (a.isValid()) {
            size = a.siblingAtColumn(1).data().toString();
            date = a.siblingAtColumn(3).data().toString();
        }
        // The type column of the root path "/" holds the word used for drives.
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            root_type = files->index(QStringLiteral("/"), 2).data().toString();
        // The probe finishes only when a.q is listed and both k.q's size and sub's type are
        // present. root_type keeps whatever it held at that moment.
        return a.isValid() && !k_size.isEmpty() && !folder_type.isEmpty();
    });
    // If a.q never appeared, the comparisons that follow would only compare empty strings, so the
    // test stops here.
    ASSERT_FALSE(size.isEmpty()) << "the dialog never listed a.q";
    EXPECT_EQ(size, chinese.formattedDataSize(594)) << size.toStdString();
    EXPECT_FALSE(size.contains(QStringLiteral("bytes"))) << size.toStdString();
    // The date is compared with the short-format text of the file's own modification time, so the
    // check does not depend on when the test runs.
    EXPECT_EQ(date, chinese.toString(file.lastModified(), QLocale::ShortFormat)) << date.toStdString();
    // Sizes in kilobytes and the type words are the language's too, never
    // Qt's English ("2.93 KiB", "Folder", "Drive").
    EXPECT_TRUE(k_size.contains(QString::fromUtf16(u"千字节")) && !k_size.contains(QStringLiteral("KiB")))
        << k_size.toStdString();
    EXPECT_EQ(folder_type, QString::fromUtf16(u"文件夹")) << folder_type.toStdString();
    EXPECT_EQ(root_type, QString::fromUtf16(u"驱动器")) << root_type.toStdString();
}

// The file dialogs' size column holds its whole text ("4.82 千字节", not
// "4....字节"), whatever size the dialog has.
TEST_F(DialogTest, FileDialogsShowWholeSizes) {
    Start(false);
    const std::string folder = work_ + "sizes/";
    std::filesystem::create_directories(folder);
    // 4936 / 1024 = 4.82, giving "4.82 千字节". 1048000 / 1024 = 1023.4375, which is shown with a
    // group separator as "1,023.44 千字节".
    std::ofstream(folder + "k.q", std::ios::binary) << std::string(4936, 'x');
    std::ofstream(folder + "m.q", std::ios::binary) << std::string(1048000, 'x');
    // Each dialog size gets its own SCOPED_TRACE, so a failure names the size it happened at.
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        QStringList texts;
        int column = 0, needed = 0;
        ASSERT_TRUE(ProbeSaveAs(folder, [&](QFileDialog& dialog, QTreeView& view) {
            // The dialog is resized on every tick before anything is measured, so the widths read
            // below belong to this size.
            dialog.resize(size);
            const QModelIndex k = FileRow(view, QStringLiteral("k.q"));
            const QModelIndex m = FileRow(view, QStringLiteral("m.q"));
            // Returning false keeps the polling going until both files are listed.
            if (!k.isValid() || !m.isValid()) return false;
            // Processing events lets the resize and the header layout take effect before the
            // widths are read.
            QApplication::processEvents();
            texts = {k.siblingAtColumn(1).data().toString(), m.siblingAtColumn(1).data().toString()};
            column = view.header()->sectionSize(1);
            // sizeHintForColumn is called through the QAbstractItemView reference, where it is
            // public. The virtual call still reaches QTreeView's override.
            needed = static_cast<QAbstractItemView&>(view).sizeHintForColumn(1);
            return true;
        })) << "the dialog never listed k.q and m.q";
        const QStringList whole{QString::fromUtf16(u"4.82 千字节"), QString::fromUtf16(u"1,023.44 千字节")};
        EXPECT_EQ(texts, whole);
        EXPECT_GT(needed, 0);
        // A section at least as wide as its widest text means neither size is elided with "...".
        EXPECT_GE(column, needed) << texts.join(u'|').toStdString();
    }
}

TEST_F(DialogTest, AboutBox) {
    Start(false);
    // The callback gets the shown dialog, clicks its close button and returns the dialog's result;
    // answer.runs counts how often it ran.
    CModalAnswer answer([](QDialog& dialog) {
        EXPECT_EQ(gFromQString(dialog.windowTitle()), u"关于");
        auto* name = dialog.findChild<QLabel*>(QStringLiteral("productName"));
        // Folding the null check into the EXPECT keeps a missing label from being dereferenced.
        EXPECT_TRUE(name && gFromQString(name->text()) == u"青岚软件开发平台");
        auto* close = dialog.findChild<QPushButton*>(QStringLiteral("close"));
        EXPECT_TRUE(close && gFromQString(close->text()) == u"关闭(&C)");
        if (close) close->click();
        return dialog.result();
    });
    EXPECT_TRUE(app_->Core().RunCommand(ID_APP_ABOUT));
    EXPECT_EQ(answer.runs, 1);
}

TEST_F(DialogTest, ProjectDependenciesAndBuildOrder) {
    Start(false);
    MakeSolution();
    CQSolution& solution = app_->Core().GetSolution();
    CModalAnswer answer([&](QDialog& dialog) {
        // The cast relies on ID_PROJECT_DEPENDENCIES showing a CProjectDependenceDialog.
        auto& d = static_cast<CProjectDependenceDialog&>(dialog);
        EXPECT_EQ(d.GetTabs()->tabText(0), QStringLiteral("项目依赖项"));
        EXPECT_EQ(d.GetTabs()->tabText(1), QStringLiteral("项目生成顺序"));
        QListWidget* checks = d.GetCheckList();
        // The shown project itself is unchecked and disabled.
        EXPECT_EQ(checks->item(0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(checks->item(0)->flags() & Qt::ItemIsEnabled);
        EXPECT_TRUE(checks->item(1)->flags() & Qt::ItemIsEnabled);
        // Switching without a change leaves the solution unmodified.
        d.ShowProject(1);
        EXPECT_FALSE(solution.IsModified());
        EXPECT_FALSE(checks->item(1)->flags() & Qt::ItemIsEnabled);
        // Checking A and C while B is shown, then switching to C, stores B's dependencies and
        // marks the solution modified.
        checks->item(0)->setCheckState(Qt::Checked);
        checks->item(2)->setCheckState(Qt::Checked);
        d.ShowProject(2);
        EXPECT_TRUE(solution.IsModified());
        // Dependencies are stored as project names, in list order.
        EXPECT_EQ(projects_[1]->GetDependencies(), (std::vector<std::u16string>{u"A", u"C"}));
        // The build-order list starts in build order; moving renumbers all.
        CProjectBuildOrderListBox* order = d.GetOrderList();
        // The order list is sorted by the build orders 1, 2 and 3 set in MakeSolution, which gives
        // B, C, A.
        EXPECT_EQ(order->GetProject(0), projects_[1]);
        EXPECT_EQ(order->GetProject(1), projects_[2]);
        EXPECT_EQ(order->GetProject(2), projects_[0]);
        // A sits on row 2. The first move takes it to row 1. In the next line, the move to row 0
        // succeeds and the move past the top fails, so the && is false.
        order->GetList()->setCurrentRow(2);
        EXPECT_TRUE(order->MoveCurrent(-1));
        EXPECT_FALSE(order->MoveCurrent(-1) && order->MoveCurrent(-1));
        // The project box is set back to A before OK, and A's checks are left as they were.
        d.GetProjectBox()->setCurrentIndex(0);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定")) button->click();
        return dialog.result();
    });
    EXPECT_TRUE(app_->Core().RunCommand(ID_PROJECT_DEPENDENCIES));
    EXPECT_EQ(answer.runs, 1);
    // After OK the orders are renumbered from 0 in list order. The list now reads A, B, C, so A
    // gets 0, B 1 and C 2.
    EXPECT_EQ(projects_[0]->GetBuildOrder(), 0);  // A moved to the top
    EXPECT_EQ(projects_[1]->GetBuildOrder(), 1);
    EXPECT_EQ(projects_[2]->GetBuildOrder(), 2);
    // Nothing was checked while A was shown, so A still depends on nothing.
    EXPECT_TRUE(projects_[0]->GetDependencies().empty());
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

// Starts the IDE in SetUp and writes plugins/init.udoc under program_. That is the initial file
// the new project is later shown to contain.
class NewProjectTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Start(true);
        FILE* f = std::fopen((program_ + "plugins/init.udoc").c_str(), "wb");
        std::fputs("init", f);
        std::fclose(f);
    }
    // Each call builds a fresh dialog, so every case starts from the dialog's initial state.
    std::unique_ptr<CNewProjectDialog> Dialog(CQFilter* target = nullptr) {
        return std::make_unique<CNewProjectDialog>(frame_, target, frame_);
    }
    // Picks the entry by its item data, a kChoice constant, rather than by row, because the number
    // of offered entries depends on whether a solution is open. With no matching entry the box is
    // left unchanged.
    static void Choose(CNewProjectDialog& d, int choice) {
        QComboBox* box = d.GetSolutionChoice();
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i).toInt() == choice) box->setCurrentIndex(i);
    }
    // The solution name defaults to empty, for the cases that add to the current solution.
    static void Fill(CNewProjectDialog& d, const std::u16string& name, const std::string& location,
                     const char16_t* solution = u"") {
        d.GetNameEdit()->setText(gToQString(name));
        d.GetLocationEdit()->setText(QString::fromStdString(location));
        d.GetSolutionNameEdit()->setText(gToQString(solution));
    }
};

// A project type's initial files: names each ended by a zero, the list by an
// empty name; a list that runs into a bound stops there.
TEST(InitialFileList, TheWalkStopsAtTheEmptyNameOrABound) {
    std::vector<std::u16string> names;
    // A null list and an empty list both count as read and give no names.
    EXPECT_TRUE(gReadInitialFileList(nullptr, names));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(gReadInitialFileList(u"", names));
    EXPECT_TRUE(names.empty());
    // The literal has a zero after each name, and its own terminating zero supplies the empty name
    // that ends the list.
    EXPECT_TRUE(gReadInitialFileList(u"a.qgrp\0b.q\0", names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a.qgrp", u"b.q"}));
    // kMaxInitialFiles names and no empty one after them: nothing past them is read.
    std::u16string full;
    // Names run nA, nB and so on, cycling through 26 letters, each followed by a zero. Copying the
    // string into the vector leaves out the string's terminator, so no empty name follows the last
    // one.
    for (size_t i = 0; i < kMaxInitialFiles; ++i) full += u"n" + std::u16string(1, char16_t(u'A' + i % 26)) + u'\0';
    std::vector<char16_t> exact(full.begin(), full.end());
    EXPECT_FALSE(gReadInitialFileList(exact.data(), names));
    // Reaching the bound gives false, yet the names read up to it are kept. They replace the two
    // names the vector held before.
    EXPECT_EQ(names.size(), kMaxInitialFiles);
    // A name without its zero within kMaxInitialFileName units.
    std::vector<char16_t> endless(kMaxInitialFileName, u'x');
    EXPECT_FALSE(gReadInitialFileList(endless.data(), names));
    EXPECT_TRUE(names.empty());
}

TEST_F(NewProjectTest, NewSolutionAroundTheProject) {
    auto d = Dialog();
    // The templates: the 32x32 bitmap shows, the 16x16 one gives no image.
    CImageListBox* list = d->GetTemplateList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(gFromQString(list->item(0)->text()), u"界面项目");
    // The template with the 32x32 bitmap gets image 0, and the 16x16 one gets -1, meaning no
    // image.
    EXPECT_EQ(list->GetItemImage(0), 0);
    EXPECT_EQ(gFromQString(list->item(1)->text()), u"小图项目");
    EXPECT_EQ(list->GetItemImage(1), -1);
    EXPECT_TRUE(d->GetDescription()->toPlainText().contains(QStringLiteral("项目标识符: \"test.ui.project.1\"")));
    // Without a solution only a new one is offered.
    ASSERT_EQ(d->GetSolutionChoice()->count(), 1);
    EXPECT_EQ(gFromQString(d->GetSolutionChoice()->itemText(0)), u"新建解决方案");

    std::string location = work_ + "L";
    Fill(*d, u"P", location, u"S");
    // The fake message box answers yes to the one question asked here, whether to create the
    // missing folder L.
    boxes_.answers = {MESSAGE_BOX_YES};  // create the missing folder
    // On failure, the text of the last message box shown is printed.
    ASSERT_TRUE(d->CreateProject()) << (boxes_.boxes.empty() ? "" : gUtf16ToUtf8(boxes_.boxes.back().text));
    EXPECT_EQ(boxes_.boxes[0].text, u"所指定目录\"" + U16(location + "/") + u"\"不存在,请问是否创建?");
    // The new solution file goes into the location itself, and the project goes into a subfolder
    // named after it.
    EXPECT_TRUE(std::filesystem::exists(location + "/S.qsln"));
    EXPECT_TRUE(std::filesystem::exists(location + "/P/P.qprj"));
    CQSolution& solution = app_->Core().GetSolution();
    EXPECT_EQ(solution.GetName(), u"S");
    CQProject* project = solution.FindProjectByName(u"P");
    ASSERT_EQ(project, d->GetCreatedProject());
    // The location is remembered in the history as last_new_project_dir.
    EXPECT_EQ(gUtf16ToUtf8(app_->Core().GetHistorySetting().last_new_project_dir.GetText()), location);
    // The type's initial file lands in the collapsed filter "系统".
    CQFilter* system = project->FindFilterByName(u"系统", CQFilter::TYPE_FILTER, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->IsCollapsed());
    ASSERT_EQ(system->GetDocFileCount(), 1);
    EXPECT_EQ(system->GetDocFile(0)->GetPath(), U16(program_ + "plugins/init.udoc"));
    // The idle update refreshes the solution pane, which then has an item for the new project.
    frame_->OnIdleUpdate();
    EXPECT_NE(frame_->GetSolutionPane()->FindItemOfFilter(project), nullptr);

    // Into the current solution the project file goes right into the location.
    auto second = Dialog();
    Choose(*second, CNewProjectDialog::kChoiceCurrentSolution);
    EXPECT_EQ(second->GetSolutionChoice()->count(), 2);
    Fill(*second, u"Q", location);
    ASSERT_TRUE(second->CreateProject());
    EXPECT_TRUE(std::filesystem::exists(location + "/Q.qprj"));
    // Names taken by a project are refused.
    auto third = Dialog();
    Choose(*third, CNewProjectDialog::kChoiceCurrentSolution);
    Fill(*third, u"Q", location);
    boxes_.boxes.clear();
    // Q is already a project name, so creation stops after exactly one message box.
    EXPECT_FALSE(third->CreateProject());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"指定名称\"Q\"已经存在");
}

TEST_F(NewProjectTest, NameRuleAndRelativeLocation) {
    CMemBuffer error;
    ASSERT_TRUE(app_->Core().GetSolution().CreateNew(u"S", U16(work_ + "S.qsln"), error));
    frame_->MarkSolutionChanged();
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    // With work_ as the working directory, the relative location "proj" resolves under work_. The
    // old directory is restored at the end of the test.
    ASSERT_EQ(chdir(work_.c_str()), 0);
    // long_name is 64 characters, an 'a' followed by 63 'b's. With the extra 'c' it has 65 and is
    // refused. A name that starts with a digit is refused, and so is an empty one.
    std::u16string long_name = u"a" + std::u16string(63, u'b');
    const struct {
        std::u16string name;
        bool ok;
    } cases[] = {{long_name + u"c", false}, {long_name, true}, {u"1abc", false}, {u"", false}};
    for (const auto& c : cases) {
        auto d = Dialog();
        Choose(*d, CNewProjectDialog::kChoiceCurrentSolution);
        Fill(*d, c.name, "proj");
        boxes_.boxes.clear();
        // A yes is queued in every round, in case the question about the missing "proj" folder
        // comes up.
        boxes_.answers = {MESSAGE_BOX_YES};
        EXPECT_EQ(d->CreateProject(), c.ok) << gUtf16ToUtf8(c.name);
        // The message text is checked only for refused names that are not empty.
        if (!c.ok && !c.name.empty()) {
            ASSERT_FALSE(boxes_.boxes.empty());
            EXPECT_EQ(boxes_.boxes.back().text,
                      u"无效的名称\"" + c.name +
                          u"\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符).");
        }
    }
    // "proj" became a folder under the current directory.
    EXPECT_TRUE(std::filesystem::exists(work_ + "proj/" + gUtf16ToUtf8(long_name) + ".qprj"));
    ASSERT_EQ(chdir(old_cwd), 0);
}

TEST_F(NewProjectTest, RefusedCloseOfTheOpenSolutionStops) {
    CQSolution& solution = app_->Core().GetSolution();
    CMemBuffer error;
    ASSERT_TRUE(solution.CreateNew(u"Old", U16(work_ + "Old.qsln"), error));
    // A modified solution makes closing it ask about saving. Cancel keeps it open and stops the
    // new project.
    solution.SetModified(true);
    frame_->MarkSolutionChanged();
    auto d = Dialog();
    Choose(*d, CNewProjectDialog::kChoiceNewSolution);
    std::filesystem::create_directories(work_ + "L");
    Fill(*d, u"P", work_ + "L", u"S");
    boxes_.answers = {MESSAGE_BOX_CANCEL};  // the save question of the open solution
    EXPECT_FALSE(d->CreateProject());
    EXPECT_EQ(solution.GetName(), u"Old");
    EXPECT_FALSE(std::filesystem::exists(work_ + "L/S.qsln"));
    // Opening another solution while the user keeps this one opens nothing.
    {
        CQSolution other;
        ASSERT_TRUE(other.CreateNew(u"Other", U16(work_ + "Other.qsln"), error));
    }
    boxes_.boxes.clear();
    boxes_.answers = {MESSAGE_BOX_CANCEL};
    // Cancelling the save question stops the opening. The check two lines down confirms the save
    // question was the only box shown.
    EXPECT_FALSE(frame_->Opener().OpenSolution(U16(work_ + "Other.qsln").c_str(), false));
    EXPECT_EQ(solution.GetName(), u"Old");
    EXPECT_EQ(boxes_.boxes.size(), 1u);  // only the save question
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

class NewDocumentTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        Start(true);
    }
    // A solution S with project P of the test plug-in's type (udoc files).
    CQProject* MakeProject() {
        CQSolution& solution = app_->Core().GetSolution();
        CMemBuffer error;
        EXPECT_TRUE(solution.CreateNew(u"S", U16(work_ + "S.qsln"), error));
        std::filesystem::create_directories(work_ + "P");
        // Uses the first project type the plugin host lists.
        const PROJECT_TYPE* type = app_->Core().GetPluginHost().GetProjectTypes()[0].type;
        CQProject* project = solution.GetRoot().CreateProject(&solution, type, u"P", U16(work_ + "P/P.qprj"), error);
        frame_->MarkSolutionChanged();
        return project;
    }
};

TEST_F(NewDocumentTest, TypesTheProjectRefusesAreDisabled) {
    {
        CNewDocFileDialog d(frame_, nullptr, frame_);
        CImageListBox* list = d.GetTemplateList();
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->IsItemEnabled(0));
        EXPECT_TRUE(list->IsItemEnabled(1));  // no project: every type
        EXPECT_EQ(d.GetProjectChoice()->count(), 0);
    }
    CQProject* project = MakeProject();
    ASSERT_NE(project, nullptr);
    CNewDocFileDialog d(frame_, nullptr, frame_);
    ASSERT_EQ(d.GetProjectChoice()->count(), 1);
    CImageListBox* list = d.GetTemplateList();
    ASSERT_EQ(list->count(), 2);
    // Once a project exists, only the type with its extension, udoc, stays enabled; 9.png is
    // greyed out.
    EXPECT_EQ(gFromQString(list->item(0)->text()), u"测试");
    EXPECT_TRUE(list->IsItemEnabled(0));   // udoc
    EXPECT_FALSE(list->IsItemEnabled(1));  // 9.png
    EXPECT_TRUE(d.GetDescription()->toPlainText().contains(QStringLiteral("文档文件名后缀: \"udoc\"")));
    // Even a disabled template can be selected, but creating from it is refused with a single
    // message.
    d.SelectTemplate(u"9.png");
    d.GetNameEdit()->setText(QStringLiteral("img"));
    d.GetLocationEdit()->setText(QString::fromStdString(work_ + "P"));
    boxes_.boxes.clear();
    EXPECT_FALSE(d.CreateDocument());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"没有选择需要创建的文档类型");
}

// The location starts in the chosen project's folder unless the remembered
// folder lies within it; without a project it is the remembered folder.
TEST_F(NewDocumentTest, TheLocationStartsInTheChosenProjectsFolder) {
    CQDHistorySetting& history = app_->Core().GetHistorySetting();
    // Builds a fresh dialog on each call and returns the location it starts with.
    auto location = [&] {
        CNewDocFileDialog d(frame_, nullptr, frame_);
        return gFromQString(d.GetLocationEdit()->text());
    };
    history.last_new_doc_file_dir.SetText(U16(work_ + "elsewhere").c_str());
    EXPECT_EQ(location(), U16(work_ + "elsewhere"));  // no solution, no project
    CQProject* project = MakeProject();
    ASSERT_NE(project, nullptr);
    const std::u16string folder = U16(work_ + "P");
    // "Px" shares the prefix "P" but is not inside the project folder, so containment is decided
    // per path component, not by string prefix. Only the remembered subfolder is kept as it is.
    const struct {
        std::u16string remembered;
        std::u16string shown;
    } cases[] = {
        {u"", folder},
        {U16(work_ + "elsewhere"), folder},
        {U16(work_ + "Px"), folder},
        {folder, folder},
        {folder + u"/源代码", folder + u"/源代码"},
    };
    for (const auto& c : cases) {
        history.last_new_doc_file_dir.SetText(c.remembered.c_str());
        EXPECT_EQ(location(), c.shown) << gUtf16ToUtf8(c.remembered);
    }
    // From the pane's filter of the project as well.
    history.last_new_doc_file_dir.SetText(u"");
    // The project passed as the second argument gives the same starting folder.
    CNewDocFileDialog d(frame_, project, frame_);
    EXPECT_EQ(gFromQString(d.GetLocationEdit()->text()), folder);
    // A document made with the location as it starts goes into the folder.
    ASSERT_TRUE(d.SelectTemplate(u"udoc"));
    d.GetNameEdit()->setText(QStringLiteral("m"));
    boxes_.boxes.clear();
    ASSERT_TRUE(d.CreateDocument());
    // The folder exists and the name is free, so no message box appears.
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_NE(project->FindDocFileByPath(folder + u"/m.udoc"), nullptr);
}

TEST_F(NewDocumentTest, CreatesOpensAndRefusesAnOpenFile) {
    CQProject* project = MakeProject();
    ASSERT_NE(project, nullptr);
    // WorkFile writes "keep" to P/x.udoc and returns its path, and the file is then opened as a
    // document.
    std::u16string open_path = WorkFile("P/x.udoc", "keep");
    ASSERT_NE(frame_->Opener().OpenDocumentWithPlugin(nullptr, open_path.c_str(), false, nullptr, true, false),
              nullptr);
    CNewDocFileDialog d(frame_, nullptr, frame_);
    ASSERT_TRUE(d.SelectTemplate(u"udoc"));
    d.GetNameEdit()->setText(QStringLiteral("x"));
    d.GetLocationEdit()->setText(QString::fromStdString(work_ + "P"));
    boxes_.boxes.clear();
    // The refusal leaves the open file's content as it was.
    EXPECT_FALSE(d.CreateDocument());
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, u"所欲新建的文档文件\"" + open_path + u"\"已经被打开");
    EXPECT_EQ(ReadFile(open_path), "keep");

    d.GetNameEdit()->setText(QStringLiteral("n"));
    ASSERT_TRUE(d.CreateDocument());
    std::u16string created = U16(work_ + "P/n.udoc");
    EXPECT_EQ(ReadFile(created), "saved");
    ASSERT_NE(d.GetCreatedFile(), nullptr);
    EXPECT_EQ(d.GetCreatedFile()->GetPath(), created);
    EXPECT_EQ(project->FindDocFileByPath(created), d.GetCreatedFile());
    // The created document is open and bound to the project. Adding it to the project marks the
    // solution modified.
    CTessorDoc* shown = frame_->Opener().FindOpenDocument(created);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetProject(), project);
    EXPECT_TRUE(app_->Core().GetSolution().IsModified());
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

class SettingDialogTest : public DialogTest {
protected:
    // Changes the "名称混淆" value of the shown page through the grid.
    static void ToggleNameConfuse(CSettingDialog& d, bool on) {
        // The property exists only on the page that is shown, so callers must select the global
        // page first. The ASSERT returns only from this helper.
        CGridProperty* prop = d.GetGrid()->FindProperty(u"compile.name_confuse");
        ASSERT_NE(prop, nullptr);
        PROPERTY_VALUE v = gEmptyPropertyValue();
        v.SetBool(on);
        prop->SetValue(v);
        // Telling the grid about the change, as an edit in it would, is what enables the Apply
        // button.
        d.GetGrid()->OnPropertyChanged(prop);
    }
    // Walks the tree in preorder, indenting each item by two spaces per ancestor, so an expected
    // list shows the tree's shape.
    static std::vector<std::u16string> TreeTexts(QTreeWidget* tree) {
        std::vector<std::u16string> texts;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            std::u16string indent;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) indent += u"  ";
            texts.push_back(indent + gFromQString((*it)->text(0)));
        }
        return texts;
    }
    // The real plug-ins beside the test's program, for their settings pages.
    void CopyRealPlugins() {
        // std::filesystem::copy_file throws when the target already exists, so this runs at most
        // once per test. chmod gives the copied modules execute permission.
        for (const char* module : {"droidkit.qmx", "spellin.qmx", "codepad.qmx"}) {
            std::string target = program_ + "plugins/" + module;
            std::filesystem::copy_file(std::string(REAL_PLUGIN_DIR) + module, target);
            chmod(target.c_str(), 0755);
        }
    }
};

TEST_F(SettingDialogTest, OptionsTreeOkSavesCancelDrops) {
    Start(true);
    CTessorApp& core = app_->Core();
    // The dialog works on this tree through a raw pointer, so root must outlive every dialog
    // below.
    std::unique_ptr<CSettingDataItem> root = gBuildOptionsTree(core);
    {
        CSettingDialog d(root.get(), root->GetName(), &core.GetHistorySetting(), frame_);
        // No history group, no plug-in branch without groups.
        EXPECT_EQ(TreeTexts(d.GetTree()), (std::vector<std::u16string>{u"系统及插件属性", u"  系统", u"    全局 >"}));
        EXPECT_EQ(d.GetShownNode(), root.get());
        EXPECT_FALSE(d.GetResetButton()->isEnabled());  // no page on the root
        // The global page is the first child of the root's first child.
        CSettingDataItem* global = root->GetChildren()[0]->GetChildren()[0].get();
        ASSERT_TRUE(d.SelectNode(global));
        EXPECT_EQ(d.GetShownNode(), global);
        EXPECT_GT(d.GetSectionList()->count(), 0);
        EXPECT_FALSE(d.GetApplyButton()->isEnabled());
        ToggleNameConfuse(d, true);
        EXPECT_TRUE(d.GetApplyButton()->isEnabled());
        // The dialog edits a copy, so the global setting stays unchanged until OK.
        EXPECT_FALSE(core.GetGlobalSetting().GetNameConfuse());  // only the copy changed
        d.reject();
    }
    EXPECT_FALSE(core.GetGlobalSetting().GetNameConfuse());
    EXPECT_FALSE(gIsSettingTreeModified(*root));

    // Through the command: OK writes the page and the configuration file.
    CModalAnswer answer([&](QDialog& dialog) {
        auto& d = static_cast<CSettingDialog&>(dialog);
        std::vector<std::u16string> texts = TreeTexts(d.GetTree());
        EXPECT_EQ(texts.size(), 3u);
        // The global page is selected and changed. Switching to the root then asks about saving,
        // and the queued No drops the change. The page is then selected and changed again before
        // OK.
        d.GetTree()->setCurrentItem(d.GetTree()->topLevelItem(0)->child(0)->child(0));
        ToggleNameConfuse(d, true);
        // A page switch after a change asks; No drops the change.
        boxes_.answers = {MESSAGE_BOX_NO};
        d.GetTree()->setCurrentItem(d.GetTree()->topLevelItem(0));
        EXPECT_EQ(boxes_.boxes.back().text, u"当前页属性数据被修改,请问是否保存?");
        d.GetTree()->setCurrentItem(d.GetTree()->topLevelItem(0)->child(0)->child(0));
        ToggleNameConfuse(d, true);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定(&O)")) button->click();
        return dialog.result();
    });
    EXPECT_TRUE(core.RunCommand(ID_OPTIONS));
    EXPECT_TRUE(core.GetGlobalSetting().GetNameConfuse());
    EXPECT_NE(ReadFile(core.GetIdeConfigPath()).find("c\0o\0m\0p\0i\0l\0e\0.\0n\0a\0m\0e\0_\0c\0o\0n\0f\0u\0s\0e"),
              std::string::npos);
}

TEST_F(SettingDialogTest, SizeAndColumnShareAreRemembered) {
    Start(false);
    CQDHistorySetting& history = app_->Core().GetHistorySetting();
    std::unique_ptr<CSettingDataItem> root = gBuildOptionsTree(app_->Core());
    // 300x200 is below the minimum, and the dialog opens at least at kMinWidth by kMinHeight.
    history.setting_window_width = 300;  // below the minimum
    history.setting_window_height = 200;
    history.setting_window_prop_grid_left_col_width = 40;
    const struct {
        int drag_percent;
        int stored;
    } drags[] = {{45, 40}, {50, 40}, {51, 51}, {95, 80}, {5, 20}};
    for (const auto& drag : drags) {
        // Each round starts again from a stored 40.
        history.setting_window_prop_grid_left_col_width = 40;
        CSettingDialog d(root.get(), u"选项", &history, nullptr);
        EXPECT_GE(d.width(), CSettingDialog::kMinWidth);
        EXPECT_GE(d.height(), CSettingDialog::kMinHeight);
        d.show();
        QTreeWidget* tree = d.GetGrid()->GetTree();
        // Setting column 0's width stands in for a drag, and closing the dialog stores the
        // resulting share.
        tree->setColumnWidth(0, tree->viewport()->width() * drag.drag_percent / 100);
        d.reject();
        EXPECT_EQ(history.setting_window_prop_grid_left_col_width, drag.stored) << drag.drag_percent;
    }
    EXPECT_GE(history.setting_window_width, CSettingDialog::kMinWidth);
    // Closed while maximised: width 0, and it opens maximised again.
    {
        CSettingDialog d(root.get(), u"选项", &history, nullptr);
        // Closing while maximised stores a width of 0, and the next dialog opens maximised.
        d.showMaximized();
        d.reject();
    }
    EXPECT_EQ(history.setting_window_width, 0);
    CSettingDialog again(root.get(), u"选项", &history, nullptr);
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

// Every page fits its grid to its contents; the name column's share stays
// the stored one (or the user's drag) over page switches and the next opening.
TEST_F(SettingDialogTest, TheColumnShareSurvivesPageSwitchesAndReopening) {
    // The real plug-ins add pages of several sizes.
    CopyRealPlugins();  // pages of several sizes
    Start(false);
    CQDHistorySetting& history = app_->Core().GetHistorySetting();
    std::unique_ptr<CSettingDataItem> root = gBuildOptionsTree(app_->Core());
    history.setting_window_width = 800;
    history.setting_window_height = 600;
    history.setting_window_prop_grid_left_col_width = 60;
    // Rounds the name column's share to the nearest percent: 301 of 500 pixels gives (30100 + 250)
    // / 500 = 60.
    auto share = [](CSettingDialog& d) {
        QTreeWidget* grid = d.GetGrid()->GetTree();
        return (grid->columnWidth(0) * 100 + grid->viewport()->width() / 2) / grid->viewport()->width();
    };
    auto pages = [](CSettingDialog& d) {
        std::vector<QTreeWidgetItem*> found;
        for (QTreeWidgetItemIterator it(d.GetTree()); *it; ++it)
            if ((*it)->text(0).endsWith(QStringLiteral(" >"))) found.push_back(*it);
        return found;
    };
    {
        CSettingDialog d(root.get(), u"选项", &history, nullptr);
        d.show();
        Settle();
        std::vector<QTreeWidgetItem*> shown = pages(d);
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(share(d), 60);
        d.GetTree()->setCurrentItem(shown[1]);
        Settle();
        ASSERT_NE(d.GetGrid()->GetTree()->topLevelItemCount(), 0);
        EXPECT_EQ(share(d), 60);
        // A drag of the split is kept by the next page too.
        QTreeWidget* grid = d.GetGrid()->GetTree();
        // Resizing the header section stands in for the user's drag, and GetSplitPercent follows
        // it.
        grid->header()->resizeSection(0, grid->viewport()->width() * 30 / 100);
        EXPECT_EQ(d.GetSplitPercent(), 30);
        d.GetTree()->setCurrentItem(shown[0]);
        Settle();
        EXPECT_EQ(share(d), 30);
        // Widening the dialog keeps the 30 percent share.
        d.resize(d.width() + 120, d.height());
        Settle();
        EXPECT_EQ(share(d), 30);
        d.reject();
    }
    // Closing the dialog stored the dragged share, and the reopened dialog shows it.
    EXPECT_EQ(history.setting_window_prop_grid_left_col_width, 30);
    CSettingDialog again(root.get(), u"选项", &history, nullptr);
    again.show();
    Settle();
    EXPECT_EQ(share(again), 30);
}

}  // namespace
}  // namespace ui_test

namespace ui_test {
namespace {

TEST_F(DialogTest, GroupPreviewAndAboutTexts) {
    Start(false);
    std::string group = std::string(UI_SOURCE_DIR) + "../solution/fixtures/groups/Plain.qgrp";
    ASSERT_TRUE(std::filesystem::exists(group));
    // The copy's upper-case extension still gives the group summary as its preview.
    std::filesystem::copy_file(group, work_ + "Plain.QGRP");
    CMemBuffer summary;
    gDescribeDocGroupFile(U16(work_ + "Plain.QGRP"), summary);
    ASSERT_FALSE(summary.IsTextEmpty());
    // A text file, a folder named like a group file and a missing path give the "not a group file"
    // text, an empty preview and an empty preview.
    WorkFile("other.txt");
    std::filesystem::create_directories(work_ + "folder.qgrp");
    CDocGroupViewDialog d(frame_);
    const struct {
        std::string path;
        std::u16string preview;
    } cases[] = {
        {work_ + "Plain.QGRP", summary.GetText()},
        {work_ + "other.txt", u"不为文档组文件"},
        {work_ + "folder.qgrp", u""},
        {work_ + "missing.qgrp", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CDocGroupViewDialog::PreviewText(U16(c.path)), c.preview) << c.path;
        d.UpdatePreview(U16(c.path));
        std::u16string shown = c.preview;
        // The preview widget's plain text holds no '\r', so the expected text has those removed.
        shown.erase(std::remove(shown.begin(), shown.end(), u'\r'), shown.end());
        EXPECT_EQ(gFromQString(d.GetPreview()->toPlainText()), shown) << c.path;
    }
    EXPECT_FALSE(d.IsGoToDataFolder());
    // Clicking the data-folder button sets the flag that IsGoToDataFolder reports.
    d.GetDataFolderButton()->click();
    EXPECT_TRUE(d.IsGoToDataFolder());
}

}  // namespace
}  // namespace ui_test

#ifdef REAL_PLUGIN_DIR
namespace ui_test {
namespace {

TEST_F(SettingDialogTest, OptionsTreeOverTheRealPlugins) {
    CopyRealPlugins();
    Start(false);
    CTessorApp& core = app_->Core();
    ASSERT_GE(core.GetPluginCount(), 2);
    std::unique_ptr<CSettingDataItem> root = gBuildOptionsTree(core);
    CSettingDialog d(root.get(), root->GetName(), &core.GetHistorySetting(), frame_);
    std::vector<std::u16string> texts = TreeTexts(d.GetTree());
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], u"系统及插件属性");
    EXPECT_EQ(texts[1], u"  系统");
    EXPECT_EQ(texts[2], u"    全局 >");
    // Every branch holds offered pages only: none of the history groups,
    // none without items.
    const auto& branches = root->GetChildren();
    EXPECT_GE(branches.size(), 2u);
    for (const auto& branch : branches) {
        EXPECT_FALSE(branch->GetChildren().empty()) << gUtf16ToUtf8(branch->GetName());
        for (const auto& page : branch->GetChildren()) {
            ASSERT_NE(page->GetTable(), nullptr);
            EXPECT_FALSE(page->GetTable()->HasNoItems());
            EXPECT_NE(std::u16string(page->GetTable()->GetGroupId()), u"history") << gUtf16ToUtf8(page->GetName());
        }
    }
}

}  // namespace
}  // namespace ui_test
#endif

namespace ui_test {
namespace {

// Answers the documents-or-groups picker: first "go to the data folder",
// then a file, keeping the start folders it was given.
class CDataFolderPicker : public IPickerService {
public:
    // Installs this object as the picker service for as long as it lives and keeps the previous
    // service; the destructor puts that one back.
    CDataFolderPicker() { previous_ = gSetPickerService(this); }
    ~CDataFolderPicker() { gSetPickerService(previous_); }
    bool PickOpenFiles(QWidget*, const std::u16string&, const std::u16string&, const std::u16string&, bool,
                       std::vector<std::u16string>&) override {
        return false;
    }
    // Records each start folder. The first call sets *data_folder and returns false, asking to
    // start again in the data folder; later calls return `file`. data_folder must not be null.
    bool PickDocumentsOrGroups(QWidget*, const std::u16string&, const std::u16string&, const std::u16string& start,
                               std::vector<std::u16string>& paths, bool* data_folder) override {
        starts.push_back(start);
        *data_folder = starts.size() == 1;
        if (*data_folder) return false;
        paths = {file};
        return true;
    }
    // Every other kind of pick fails.
    bool PickFolder(QWidget*, const std::u16string&, std::u16string&) override { return false; }
    bool PickColor(QWidget*, uint32_t, uint32_t&) override { return false; }
    bool PickFont(QWidget*, const std::u16string&, bool, std::u16string&) override { return false; }

    std::vector<std::u16string> starts;
    std::u16string file;

private:
    IPickerService* previous_;
};

TEST_F(NewDocumentTest, AddExistingFileCanStartAgainInThePluginsDataFolder) {
    CQProject* project = MakeProject();
    ASSERT_NE(project, nullptr);
    CDataFolderPicker picker;
    picker.file = WorkFile("P/old.udoc");
    CSolutionView* pane = frame_->GetSolutionPane();
    pane->RefreshTree();
    // Selecting the project's item makes the pane's command apply to that project.
    pane->GetTree()->SelectOnlyItem(pane->FindItemOfFilter(project));
    ASSERT_TRUE(pane->RunCommand(ID_SLN_EXISTING_FILE));
    ASSERT_EQ(picker.starts.size(), 2u);
    // The second pick starts in program_/plugins/, and the file it returns is added to the
    // project.
    EXPECT_EQ(picker.starts[1], U16(program_ + "plugins/"));
    EXPECT_NE(project->FindDocFileByPath(picker.file), nullptr);
}

}  // namespace
}  // namespace ui_test
