// The IDE's dialogs, run through the modal-dialog runner so that each test
// answers its dialog at once.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "ide/core/idecommandids.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/smalldialogs.h"
#include "uitest.h"

namespace ui_test {
namespace {

// Answers every modal dialog with a test's function while it lives.
class CDialogAnswer {
public:
    explicit CDialogAnswer(std::function<int(QDialog&)> answer) {
        previous_ = gSetModalDialogRunner([this, answer](QDialog& dialog) {
            ++runs;
            return answer(dialog);
        });
    }
    ~CDialogAnswer() { gSetModalDialogRunner(std::move(previous_)); }
    int runs = 0;

private:
    ModalDialogRunner previous_;
};

const PROJECT_TYPE* DialogProjectType() {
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

class DialogTest : public CUiIdeTest {
protected:
    // A solution S with projects A, B and C (build orders 3, 1, 2).
    void MakeSolution() {
        CQSolution& solution = app_->Core().GetSolution();
        CMemBuffer error;
        ASSERT_TRUE(solution.CreateNew(u"S", U16(work_ + "S.qsln"), error));
        const int32_t orders[3] = {3, 1, 2};
        for (const char* name : {"A", "B", "C"}) {
            std::filesystem::create_directories(work_ + name);
            CQProject* project = solution.GetRoot().CreateProject(
                &solution, DialogProjectType(), U16(name), U16(work_ + name + "/" + name + ".qprj"), error);
            ASSERT_NE(project, nullptr);
            project->SetBuildOrder(orders[projects_.size()]);
            projects_.push_back(project);
        }
        solution.SetModified(false);
    }
    std::vector<CQProject*> projects_;
};

TEST_F(DialogTest, AboutBox) {
    Start(false);
    CDialogAnswer answer([](QDialog& dialog) {
        EXPECT_EQ(gFromQString(dialog.windowTitle()), u"关于");
        auto* name = dialog.findChild<QLabel*>(QStringLiteral("productName"));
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
    CDialogAnswer answer([&](QDialog& dialog) {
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
        checks->item(0)->setCheckState(Qt::Checked);
        checks->item(2)->setCheckState(Qt::Checked);
        d.ShowProject(2);
        EXPECT_TRUE(solution.IsModified());
        EXPECT_EQ(projects_[1]->GetDependencies(), (std::vector<std::u16string>{u"A", u"C"}));
        // The build-order list starts in build order; moving renumbers all.
        CProjectBuildOrderListBox* order = d.GetOrderList();
        EXPECT_EQ(order->GetProject(0), projects_[1]);
        EXPECT_EQ(order->GetProject(1), projects_[2]);
        EXPECT_EQ(order->GetProject(2), projects_[0]);
        order->GetList()->setCurrentRow(2);
        EXPECT_TRUE(order->MoveCurrent(-1));
        EXPECT_FALSE(order->MoveCurrent(-1) && order->MoveCurrent(-1));
        d.GetProjectBox()->setCurrentIndex(0);
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("确定")) button->click();
        return dialog.result();
    });
    EXPECT_TRUE(app_->Core().RunCommand(ID_PROJECT_DEPENDENCIES));
    EXPECT_EQ(answer.runs, 1);
    EXPECT_EQ(projects_[0]->GetBuildOrder(), 0);  // A moved to the top
    EXPECT_EQ(projects_[1]->GetBuildOrder(), 1);
    EXPECT_EQ(projects_[2]->GetBuildOrder(), 2);
    EXPECT_TRUE(projects_[0]->GetDependencies().empty());
}

}  // namespace
}  // namespace ui_test
