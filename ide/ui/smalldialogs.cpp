/*
 * Builds the project dependencies dialog and the about box. The dependencies dialog lists the
 * solution's collected projects twice: in a combo box that picks the project being edited, and as
 * a check list of the projects it may depend on. A second tab holds a build-order list filled from
 * a CProjectBuildOrderArray. Checks are written back only when a project is left or on OK, and
 * only if a check differs from what was shown. OK also writes a new build order to each project
 * whose row moved, and marks the solution modified.
 */
#include "ide/ui/smalldialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/ui/qtext.h"

namespace {

// Item data role holding the check state an entry had when its project was shown, so StoreChecks
// can tell whether the user changed anything.
constexpr int kRoleShownState = Qt::UserRole + 1;

// Items keep their project pointer as a void* under Qt::UserRole; a null item gives null.
CQProject* ProjectOf(const QListWidgetItem* item) {
    return item ? static_cast<CQProject*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

// --- build order list ---

CProjectBuildOrderListBox::CProjectBuildOrderListBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("buildOrder"));
    layout->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    auto* up = new QPushButton(gToQString(u"上移(&U)"), this);
    auto* down = new QPushButton(gToQString(u"下移(&D)"), this);
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Each button moves the current row by one; MoveCurrent refuses a move past either end, so Up
    // on the top entry does nothing.
    QObject::connect(up, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    QObject::connect(down, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
}

void CProjectBuildOrderListBox::AddProject(CQProject* project) {
    auto* item = new QListWidgetItem(gToQString(project->GetName()), list_);
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(project)));
}

int CProjectBuildOrderListBox::GetCount() const { return list_->count(); }

CQProject* CProjectBuildOrderListBox::GetProject(int row) const { return ProjectOf(list_->item(row)); }

// Example: with 3 rows and row 2 current, step +1 gives target 3, out of range, so it returns
// false and nothing moves; row 1 with step -1 goes to row 0. Any successful move sets changed_,
// even one that undoes an earlier move, so Apply still compares each row with the project's stored
// build order.
bool CProjectBuildOrderListBox::MoveCurrent(int step) {
    int row = list_->currentRow();
    int target = row + step;
    if (row < 0 || target < 0 || target >= list_->count()) return false;
    // The item is taken out and put back at the target, then made current again so repeated clicks
    // keep moving the same project.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(target, item);
    list_->setCurrentRow(target);
    changed_ = true;
    return true;
}

// --- dependencies ---

CProjectDependenceDialog::CProjectDependenceDialog(CQSolution& solution, QWidget* parent)
    : CMBaseDialog(0, parent), solution_(solution) {
    setWindowTitle(gToQString(u"项目依赖项"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    auto* first = new QWidget(tabs_);
    auto* first_layout = new QVBoxLayout(first);
    first_layout->addWidget(new QLabel(gToQString(u"项目:"), first));
    projects_box_ = new QComboBox(first);
    projects_box_->setObjectName(QStringLiteral("projects"));
    first_layout->addWidget(projects_box_);
    first_layout->addWidget(new QLabel(gToQString(u"依赖项:"), first));
    checks_ = new QListWidget(first);
    checks_->setObjectName(QStringLiteral("dependencies"));
    first_layout->addWidget(checks_, 1);
    order_ = new CProjectBuildOrderListBox(tabs_);
    tabs_->addTab(first, gToQString(u"项目依赖项"));
    tabs_->addTab(order_, gToQString(u"项目生成顺序"));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(gToQString(u"确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(gToQString(u"取消"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A project's row in the combo box and in the check list both match its index in projects_,
    // which ShowProject and StoreChecks rely on.
    solution_.CollectProjects(projects_);
    for (CQProject* project : projects_) {
        projects_box_->addItem(gToQString(project->GetName()));
        auto* item = new QListWidgetItem(gToQString(project->GetName()), checks_);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(project)));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    // The array decides the build-order tab's sequence; the list shows the projects in the array's
    // order.
    CProjectBuildOrderArray order;
    for (CQProject* project : projects_) order.Insert(project, true);
    for (int64_t i = 0; i < order.GetCount(); ++i) order_->AddProject(order.GetAt(i));
    // activated fires only on a user choice, not on setCurrentIndex, so the first project is shown
    // explicitly below.
    QObject::connect(projects_box_, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int index) { ShowProject(index); });
    tabs_->setCurrentIndex(0);
    if (!projects_.empty()) {
        projects_box_->setCurrentIndex(0);
        ShowProject(0);
    }
    resize(420, 380);
}

// Does nothing before any project was shown (shown_ is -1). When at least one entry differs from
// its kRoleShownState, it writes the full list of checked names, not a difference; checking B and
// unchecking it again leaves the project's dependencies untouched.
void CProjectDependenceDialog::StoreChecks() {
    if (shown_ < 0 || size_t(shown_) >= projects_.size()) return;
    std::vector<std::u16string> names;
    bool changed = false;
    for (int i = 0; i < checks_->count(); ++i) {
        QListWidgetItem* item = checks_->item(i);
        bool checked = item->checkState() == Qt::Checked;
        if (checked) names.push_back(ProjectOf(item)->GetName());
        if (checked != item->data(kRoleShownState).toBool()) changed = true;
    }
    if (!changed) return;
    projects_[size_t(shown_)]->SetDependencies(std::move(names));
    solution_.SetModified(true);
}

void CProjectDependenceDialog::ShowProject(int index) {
    // The outgoing project's checks are kept first; this happens even for an out-of-range index,
    // which then leaves shown_ and the list as they were.
    StoreChecks();
    if (index < 0 || size_t(index) >= projects_.size()) return;
    shown_ = index;
    CQProject* project = projects_[size_t(index)];
    const std::vector<std::u16string>& depends = project->GetDependencies();
    for (int i = 0; i < checks_->count(); ++i) {
        QListWidgetItem* item = checks_->item(i);
        CQProject* other = ProjectOf(item);
        // A project never depends on itself.
        bool self = other == project;
        // Dependencies are matched by project name; the project's own entry is unchecked and loses
        // ItemIsEnabled, so it can't be ticked.
        bool checked = !self && std::find(depends.begin(), depends.end(), other->GetName()) != depends.end();
        item->setFlags(self ? Qt::ItemIsUserCheckable : (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setData(kRoleShownState, checked);
    }
}

// Stores the shown project's checks first, then writes a build order only for rows whose project's
// stored order differs. The return value covers the build order alone: changed dependencies mark
// the solution modified inside StoreChecks but neither make Apply return true nor run
// on_order_changed.
bool CProjectDependenceDialog::Apply() {
    StoreChecks();
    bool changed = false;
    if (order_->IsOrderChanged()) {
        for (int row = 0; row < order_->GetCount(); ++row) {
            CQProject* project = order_->GetProject(row);
            if (project && project->GetBuildOrder() != row) {
                project->SetBuildOrder(row);
                changed = true;
            }
        }
    }
    if (changed) {
        solution_.SetModified(true);
        if (on_order_changed) on_order_changed();
    }
    return changed;
}

// --- about ---

CAboutDialog::CAboutDialog(QWidget* parent) : CMBaseDialog(0, parent) {
    setWindowTitle(gToQString(u"关于"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    // Falls back to the style's computer icon at 32x32 when the application has no window icon.
    icon->setPixmap(QApplication::windowIcon().isNull()
                        ? style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32)
                        : QApplication::windowIcon().pixmap(32, 32));
    top->addWidget(icon);
    auto* name = new QLabel(gToQString(u"青岚软件开发平台"), this);
    name->setObjectName(QStringLiteral("productName"));
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    top->addWidget(name, 1);
    layout->addLayout(top);
    auto* notice = new QLabel(gToQString(u"版本 2 简体中文 测试版\n以中文编写程序并生成 Android 应用的集成开发环境."), this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setWordWrap(true);
    layout->addWidget(notice);
    auto* close = new QPushButton(gToQString(u"关闭(&C)"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
