/*
 * Runs the settings dialog: a tree of page nodes on the left and a property grid on the right.
 * Showing a page gives the grid a fresh copy of the node's settings table. Apply and OK copy that
 * copy back into the node's table, mark the node modified and call its on_saved hook. Reset writes
 * the defaults into both tables at once. The name column keeps its width as a percentage of the
 * grid, and the window size and split are stored in the history settings when the dialog closes.
 * Builders make the options tree from the system and plugin groups, or a single page from a
 * project's settings template.
 */
#include "ide/ui/settingdialog.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "foundation/settinggroup.h"
#include "foundation/textproptable.h"
#include "ide/core/idesettings.h"
#include "ide/core/messagebox.h"
#include "ide/core/pluginhost.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/qtext.h"

namespace {

constexpr int kRolePageNode = Qt::UserRole + 1;

// Reads back the node pointer that FillTree stored under kRolePageNode; a null item gives null.
CSettingDataItem* NodeOf(const QTreeWidgetItem* item) {
    return item ? static_cast<CSettingDataItem*>(item->data(0, kRolePageNode).value<void*>()) : nullptr;
}

// A group is offered only when it exists, bit 0 of the entry's kind is clear, and it has items.
bool IsOffered(const SETTING_GROUP_ENTRY& entry) {
    return entry.group && !(entry.kind & 1) && !entry.group->HasNoItems();
}

}  // namespace

// --- nodes ---

CSettingDataItem::CSettingDataItem(const std::u16string& name, CEditingPropTable* table, bool owns_table)
    : name_(name), table_(table), owns_table_(owns_table) {}

// The copy is released before the children and the owned table go, so no grid data outlives this
// node's table.
CSettingDataItem::~CSettingDataItem() {
    ReleaseCopy();
    children_.clear();
    if (owns_table_ && table_) table_->Destroy();
}

CSettingDataItem* CSettingDataItem::AddChild(const std::u16string& name, CEditingPropTable* table) {
    children_.push_back(std::make_unique<CSettingDataItem>(name, table));
    return children_.back().get();
}

// Only one copy exists per node: an earlier one is released first. The clone is followed by
// CopyFrom so the copy starts with the table's current values. The data object owns the cloned
// group.
CSimplePropGridData* CSettingDataItem::MakeCopy() {
    ReleaseCopy();
    if (!table_) return nullptr;
    CEditingPropTable* copy = table_->Clone();
    copy->CopyFrom(*table_);
    copy_ = new CSimplePropGridData(copy, true);
    return copy_;
}

void CSettingDataItem::ReleaseCopy() {
    if (copy_) copy_->Release();
    copy_ = nullptr;
}

// --- the dialog ---

CSettingDialog::CSettingDialog(CSettingDataItem* root, const std::u16string& caption, CQDHistorySetting* history,
                               QWidget* parent)
    : CMBaseDialog(0, parent), root_(root), history_(history), single_(root && root->GetChildren().empty()) {
    setWindowTitle(gToQString(caption));
    setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("groupTree"));
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_, 1);
    auto* right = new QVBoxLayout;
    auto* section_row = new QHBoxLayout;
    section_row->addWidget(new QLabel(gToQString(u"跳到属性节:"), this));
    sections_ = new QComboBox(this);
    sections_->setObjectName(QStringLiteral("sections"));
    section_row->addWidget(sections_, 1);
    right->addLayout(section_row);
    // The stored name-column share is clamped to 20..80 percent; without history it is 40.
    int percent = history_ ? std::clamp(int(history_->setting_window_prop_grid_left_col_width), 20, 80) : 40;
    grid_ = new CPropGrid(this, caption, 0.2);
    right->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    custom_ = new QPushButton(gToQString(u"自定义(&M)..."), this);
    reset_ = new QPushButton(gToQString(u"重置当前页为默认值(&D)"), this);
    apply_ = new QPushButton(gToQString(u"应用(&A)"), this);
    auto* ok = new QPushButton(gToQString(u"确定(&O)"), this);
    auto* cancel = new QPushButton(gToQString(u"取消(&C)"), this);
    ok->setDefault(true);
    buttons->addWidget(custom_);
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    buttons->addWidget(apply_);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->setSpacing(20);
    right->addLayout(buttons);
    layout->addLayout(right, 3);
    // A root without children is a single page, so the tree is hidden and that page is shown
    // directly.
    tree_->setVisible(!single_);

    QObject::connect(apply_, &QPushButton::clicked, this, [this] {
        SavePage();
        grid_->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        SavePage();
        accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(reset_, &QPushButton::clicked, this, [this] { ResetPage(); });
    // The custom hook may change the page's values outside the grid, so the grid reads them all
    // again afterwards.
    QObject::connect(custom_, &QPushButton::clicked, this, [this] {
        if (shown_ && shown_->custom) shown_->custom(this);
        grid_->RefreshValues();
        grid_->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(sections_, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int index) { JumpToSection(index); });
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         OnCurrentItemChanged(current, previous);
                     });

    int width = history_ ? history_->setting_window_width : 900;
    int height = history_ ? history_->setting_window_height : 640;
    // A stored width of 0 means the window was maximized. Otherwise the stored size is raised to
    // at least the minimum; without history it is 900 by 640.
    if (width > 0) resize(std::max(width, kMinWidth), std::max(height, kMinHeight));
    else setWindowState(windowState() | Qt::WindowMaximized);
    grid_->GetTree()->header()->setStretchLastSection(true);
    // The split is a share of the grid: kept over page switches (which fit
    // the grid's columns to their contents) and size changes; a drag of the
    // split changes it.
    split_percent_ = percent;
    // Resizes of the grid's viewport reach eventFilter, which reapplies the split so the name
    // column keeps its share.
    grid_->GetTree()->viewport()->installEventFilter(this);
    // Only column 0 counts, and only when the resize is not one this dialog is making itself. In
    // that case the user's drag becomes the new share.
    QObject::connect(grid_->GetTree()->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (logical != 0 || applying_split_) return;
        if (grid_->GetTree()->viewport()->width() > 0) split_percent_ = NameColumnPercent();
    });
    ApplySplit();

    apply_->setEnabled(false);
    reset_->setEnabled(false);
    custom_->setEnabled(false);
    // With several pages, filling_ keeps OnCurrentItemChanged from showing pages while rows are
    // inserted. Selecting the first row afterwards shows the first page.
    if (single_) {
        ShowPage(root_);
    } else if (root_) {
        filling_ = true;
        FillTree(nullptr, root_);
        tree_->expandAll();
        filling_ = false;
        tree_->setCurrentItem(tree_->topLevelItem(0));
    }
}

// The grid drops the data first, so the node's copy is released only after the grid no longer
// shows it.
CSettingDialog::~CSettingDialog() {
    grid_->SetData(nullptr);
    if (shown_) shown_->ReleaseCopy();
}

void CSettingDialog::FillTree(QTreeWidgetItem* parent, CSettingDataItem* node) {
    // Nodes that carry a table get " >" after their name.
    QString text = gToQString(node->GetName() + (node->GetTable() ? u" >" : u""));
    auto* item = parent ? new QTreeWidgetItem(parent, QStringList(text)) : new QTreeWidgetItem(tree_, QStringList(text));
    item->setData(0, kRolePageNode, QVariant::fromValue(static_cast<void*>(node)));
    for (const auto& child : node->GetChildren()) FillTree(item, child.get());
}

void CSettingDialog::ShowPage(CSettingDataItem* node) {
    sections_->clear();
    shown_ = node;
    // A node without a table, such as a branch, shows an empty grid, and Reset stays disabled.
    CSimplePropGridData* data = node && node->GetTable() ? node->MakeCopy() : nullptr;
    // As listener, the dialog enables Apply on the first change made through the grid.
    if (data) data->SetListener(this);
    custom_->setEnabled(node && node->custom);
    // Rebuilding the rows fits the columns to their contents, which fires sectionResized. The flag
    // keeps that from overwriting split_percent_, and ApplySplit then restores the share.
    applying_split_ = true;
    grid_->SetData(data);
    applying_split_ = false;
    ApplySplit();
    grid_->SetModified(false);
    // Groups with an empty caption are left out of the jump list. Each entry keeps its group
    // pointer for JumpToSection.
    for (CGridGroup* group : grid_->GetGroups())
        if (!group->text(0).isEmpty()) sections_->addItem(group->text(0), QVariant::fromValue(static_cast<void*>(group)));
    if (sections_->count() > 0) sections_->setCurrentIndex(0);
    apply_->setEnabled(false);
    reset_->setEnabled(data != nullptr);
}

void CSettingDialog::OnPropGridDataChanged(CPropGridData*, const char16_t*) { apply_->setEnabled(true); }

void CSettingDialog::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (filling_ || single_ || current == previous) return;
    // Unsaved edits are saved only on a yes answer; otherwise the copy and its edits are dropped
    // below.
    if (shown_ && shown_->GetCopy() && grid_->IsModified() && gAskYesNo(71)) SavePage();
    if (shown_) {
        grid_->SetData(nullptr);
        shown_->ReleaseCopy();
    }
    ShowPage(NodeOf(current));
}

// Walks every tree row; false when no row holds the node, as in a single-page dialog whose tree is
// never filled.
bool CSettingDialog::SelectNode(CSettingDataItem* node) {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if (NodeOf(*it) != node) continue;
        tree_->setCurrentItem(*it);
        return true;
    }
    return false;
}

// Nothing happens without a shown copy or unsaved edits, so Apply and OK write only real changes.
void CSettingDialog::SavePage() {
    if (!shown_ || !shown_->GetCopy() || !grid_->IsModified()) return;
    shown_->GetTable()->CopyFrom(*shown_->GetCopy()->GetSettingGroup());
    shown_->SetModified(true);
    grid_->SetModified(false);
    apply_->setEnabled(false);
    if (shown_->on_saved) shown_->on_saved(*shown_);
}

// The defaults are written at once into both the node's table and the shown copy. The node is
// marked modified without waiting for Apply, and the grid then shows the defaults with no unsaved
// edits.
void CSettingDialog::ResetPage() {
    if (!shown_ || !shown_->GetTable() || !gAskYesNo(72)) return;
    // A fresh clone serves as the defaults; MakeCopy needs a CopyFrom after Clone to carry the
    // current values.
    CEditingPropTable* defaults = shown_->GetTable()->Clone();
    shown_->GetTable()->CopyFrom(*defaults);
    if (CSimplePropGridData* copy = shown_->GetCopy()) copy->GetSettingGroup()->CopyFrom(*defaults);
    defaults->Destroy();
    shown_->SetModified(true);
    if (shown_->on_saved) shown_->on_saved(*shown_);
    grid_->RefreshValues();
    grid_->SetModified(false);
    apply_->setEnabled(false);
}

void CSettingDialog::JumpToSection(int index) {
    auto* group = static_cast<CGridGroup*>(sections_->itemData(index).value<void*>());
    if (!group) return;
    grid_->GetTree()->scrollToItem(group, QAbstractItemView::PositionAtTop);
    grid_->GetTree()->setCurrentItem(group);
    grid_->setFocus(Qt::OtherFocusReason);
}

int CSettingDialog::NameColumnPercent() const {
    int total = grid_->GetTree()->viewport()->width();
    if (total <= 0) return split_percent_;
    // Rounds to the nearest percent and clamps to 20..80. For example, column 250 in a 600-wide
    // viewport gives (25000 + 300) / 600 = 42.
    return std::clamp((grid_->GetTree()->columnWidth(0) * 100 + total / 2) / total, 20, 80);
}

// A viewport with no width yet is skipped; a later resize applies the share. For example, 40
// percent of 600 gives a column of 240, and at least 1.
void CSettingDialog::ApplySplit() {
    int total = grid_->GetTree()->viewport()->width();
    if (total <= 0) return;
    applying_split_ = true;
    grid_->GetTree()->setColumnWidth(0, std::max(1, total * split_percent_ / 100));
    applying_split_ = false;
}

bool CSettingDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->GetTree()->viewport() && event->type() == QEvent::Resize) ApplySplit();
    return CMBaseDialog::eventFilter(watched, event);
}

// Runs only once per dialog. A maximized window stores width 0, and the size is then restored as
// maximized.
void CSettingDialog::StoreGeometry() {
    if (stored_ || !history_) return;
    stored_ = true;
    if (isMaximized()) {
        history_->setting_window_width = 0;
    } else {
        history_->setting_window_width = width();
        history_->setting_window_height = height();
    }
    int percent = split_percent_;
    int stored = std::clamp(int(history_->setting_window_prop_grid_left_col_width), 20, 80);
    // Small drags keep the stored split.
    if (std::abs(percent - stored) >= 11) history_->setting_window_prop_grid_left_col_width = percent;
}

void CSettingDialog::done(int result) {
    StoreGeometry();
    CMBaseDialog::done(result);
}

// --- trees ---

std::unique_ptr<CSettingDataItem> gBuildOptionsTree(CTessorApp& core) {
    auto root = std::make_unique<CSettingDataItem>(u"系统及插件属性");
    // A branch is added only when its source offers at least one group, so sources without offered
    // groups leave no empty branch. The list ends at the first entry with a null group.
    auto add_branch = [&](const std::u16string& name, const SETTING_GROUP_ENTRY* groups) {
        if (!groups) return;
        CSettingDataItem* branch = nullptr;
        for (const SETTING_GROUP_ENTRY* entry = groups; entry->group; ++entry) {
            if (!IsOffered(*entry)) continue;
            if (!branch) branch = root->AddChild(name);
            branch->AddChild(entry->group->GetDisplayName(), entry->group);
        }
    };
    add_branch(u"系统", core.GetSettingGroups());
    CPluginHost& host = core.GetPluginHost();
    for (int64_t i = 0; i < host.GetPluginCount(); ++i) {
        IComLibInfo* info = gQueryInterface<IComLibInfo>(host.GetPlugin(i));
        const LIB_INFO* lib = info ? info->GetLibInfo() : nullptr;
        // Plugins without the library-info interface, library info or a display name add no
        // branch.
        if (info && lib && lib->display_name) add_branch(lib->display_name, info->GetSettingGroups());
    }
    return root;
}

std::unique_ptr<CSettingDataItem> gBuildProjectSettingsPage(CQProject* project) {
    const PROJECT_TYPE* type = project ? project->GetProjectType() : nullptr;
    if (!type || !type->settings_template) return nullptr;
    // The page owns this clone, filled with the project's current settings.
    CEditingPropTable* table = type->settings_template->Clone();
    table->LoadFromTable(u"", project->GetSettings());
    auto page = std::make_unique<CSettingDataItem>(project->GetName(), table, true);
    page->on_saved = [project](CSettingDataItem& node) {
        // Only the rows of the page's items are written anew (an item back
        // at its default has none); other rows of the project's settings
        // stay as they are.
        CUniqueTextPropertyTable& settings = project->GetSettings();
        // A first save into an empty table collects the keys the page's items write; those keys
        // are removed from the project's settings before the real save.
        CUniqueTextPropertyTable shown;
        node.GetTable()->SaveToTable(u"", shown, false);
        for (int64_t i = 0; i < shown.GetCount(); ++i) settings.RemoveKey(shown.GetKeyAt(i));
        node.GetTable()->SaveToTable(u"", settings, true);
        if (CQSolution* solution = project->GetSolution()) solution->SetModified(true);
    };
    return page;
}

// True when this node or any node below it was marked modified by Apply, OK or Reset.
bool gIsSettingTreeModified(const CSettingDataItem& node) {
    if (node.IsModified()) return true;
    for (const auto& child : node.GetChildren())
        if (gIsSettingTreeModified(*child)) return true;
    return false;
}

void gRunOptionsDialog(CTessorApp& core, QWidget* parent) {
    std::unique_ptr<CSettingDataItem> root = gBuildOptionsTree(core);
    CSettingDialog dialog(root.get(), root->GetName(), &core.GetHistorySetting(), parent);
    gRunModalDialog(dialog);
    // Configuration is written only when some page was saved or reset; a dialog cancelled without
    // Apply writes nothing.
    if (!gIsSettingTreeModified(*root)) return;
    core.SaveIdeConfig();
    core.GetPluginHost().LoadOrSavePluginSettings(false);
    core.ReportSettingsWriteFailures();
}

// False only when the project has no type or settings template; once the dialog has run, the
// result is true whether it was accepted or cancelled.
bool gRunProjectSettingsDialog(CTessorApp& core, CQProject* project, QWidget* parent) {
    std::unique_ptr<CSettingDataItem> page = gBuildProjectSettingsPage(project);
    if (!page) return false;
    std::u16string caption = u"项目\"" + project->GetName() + u"\"属性设置对话框";
    CSettingDialog dialog(page.get(), caption, &core.GetHistorySetting(), parent);
    // Files and folders of the project are kept relative to its file.
    dialog.GetGrid()->SetBaseFolder(project->GetProjectFolder());
    gRunModalDialog(dialog);
    return true;
}
