/*
 * Keeps a tree view in step with the edit model's current layout and its selection, and turns
 * drags inside the tree into moves or copies. Refill rebuilds every item from the control
 * hierarchy and stores each control's identity as item data; ControlOf and ItemOf map items and
 * controls through that identity. The filling_ flag mutes TakeSelection while the tree itself sets
 * item selection. As a result, only selection changes made by the user flow back into the model
 * through the selection listener.
 */
#include "android/designer/qt/layoutcontenttree.h"

#include "android/designer/androidwincontrol.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/layouteditmodel.h"

namespace {
// Forwards every selection change reported by the base tree to TakeSelection; Destroy deletes the
// listener itself.
class TreeSelectionListener final : public ITreeSelectionListener {
public:
    explicit TreeSelectionListener(CLayoutContentTreeCtrl* tree) : tree_(tree) {}
    void Destroy() override { delete this; }
    void OnSelectionChanged(QTreeWidgetItem* const*, int64_t) override { tree_->TakeSelection(); }

private:
    CLayoutContentTreeCtrl* tree_;
};
}  // namespace

CLayoutContentTreeCtrl::CLayoutContentTreeCtrl(CLayoutEditModel* model, QWidget* parent)
    : CMAdvancedTreeCtrl(parent), model_(model) {
    setHeaderHidden(true);
    setColumnCount(1);
    // Only the platform edit key starts a rename, never a click; the dialog also maps F2 to
    // editItem.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    SetSelectionListener(new TreeSelectionListener(this));
    // Every collapse is undone at once, which keeps the whole hierarchy visible.
    connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) { item->setExpanded(true); });
}

void CLayoutContentTreeCtrl::Refill() {
    filling_ = true;
    ForgetItems();
    clear();
    if (CAndroidWinLayout* root = model_->GetCurrent()) {
        // The generic lambda receives itself as self because a lambda cannot name itself. It walks
        // depth-first in child order, so tree order matches the hierarchy.
        auto add = [&](auto&& self, CAndroidWinControl* c, QTreeWidgetItem* parent) -> void {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
            item->setText(0, QString::fromUtf16(c->name.GetText() ? c->name.GetText() : u""));
            if (images_) item->setIcon(0, images_(c));
            gSetTreeItemData(item, int64_t(c->identity));
            // Items are editable so that a rename through the label reaches the dialog's
            // itemChanged handler.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            for (int64_t i = 0; i < c->GetChildCount(); ++i) self(self, c->GetChild(i), item);
        };
        add(add, root, nullptr);
        expandAll();
    }
    filling_ = false;
    ShowSelection();
}

CAndroidWinControl* CLayoutContentTreeCtrl::ControlOf(QTreeWidgetItem* item) const {
    CAndroidWinLayout* root = model_->GetCurrent();
    // Identities rather than pointers are stored, so an item whose control no longer stands in the
    // current layout maps to null.
    return item && root ? root->FindByIdentity(uint64_t(gGetTreeItemData(item))) : nullptr;
}

QTreeWidgetItem* CLayoutContentTreeCtrl::ItemOf(const CAndroidWinControl* control) const {
    // Linear search over every item; null when the control has no item.
    for (QTreeWidgetItemIterator it(const_cast<CLayoutContentTreeCtrl*>(this)); *it; ++it)
        if (uint64_t(gGetTreeItemData(*it)) == control->identity) return *it;
    return nullptr;
}

void CLayoutContentTreeCtrl::ShowSelection() {
    // filling_ stays set through NotifySelectionIfChanged, so the listener's TakeSelection does
    // not write the tree's state back into the model.
    filling_ = true;
    QTreeWidgetItem* first = nullptr;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        const bool selected = model_->IsSelected(ControlOf(*it));
        (*it)->setSelected(selected);
        if (selected && !first) first = *it;
    }
    // The first selected item is the caret unless the caret is selected
    // already, so that F2 renames it also after the tree was filled again.
    if (first && (!currentItem() || !currentItem()->isSelected())) setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    if (!model_->GetSelection().empty())
        if (QTreeWidgetItem* item = ItemOf(model_->GetSelection()[0])) scrollToItem(item);
    NotifySelectionIfChanged();
    filling_ = false;
}

void CLayoutContentTreeCtrl::TakeSelection() {
    // Ignored while the tree sets item states itself.
    if (filling_) return;
    std::vector<CAndroidWinControl*> controls;
    for (QTreeWidgetItem* item : selectedItems())
        if (CAndroidWinControl* c = ControlOf(item)) controls.push_back(c);
    model_->SetSelection(std::move(controls));
}

bool CLayoutContentTreeCtrl::CanStartDrag(QTreeWidgetItem*) {
    setFocus();
    TakeSelection();
    const auto& s = model_->GetSelection();
    dragged_.clear();
    for (const CAndroidWinControl* c : s) dragged_.push_back(c->identity);
    // A drag starts only if it would move something other than the layout root: two or more
    // controls, or a single control that is not the root.
    return s.size() >= 2 || (s.size() == 1 && s[0] != model_->GetCurrent());
}

bool CLayoutContentTreeCtrl::CanDropOn(QTreeWidgetItem* item, bool copy) {
    CAndroidWinControl* target = ControlOf(item);
    if (!target) return false;
    // A copy may land on any control. A move is refused onto a selected control or anything under
    // one, because it would go into itself; the root is left out of that check.
    if (copy) return true;
    for (const CAndroidWinControl* c = target; c; c = c->parent)
        if (c != model_->GetCurrent() && model_->IsSelected(const_cast<CAndroidWinControl*>(c))) return false;
    return true;
}

void CLayoutContentTreeCtrl::DropOn(QTreeWidgetItem* item, bool copy) {
    CAndroidWinControl* target = ControlOf(item);
    CAndroidWinLayout* root = model_->GetCurrent();
    if (!target || !root) return;
    // What was dragged is selected again (what still stands in the edited
    // variant), and that moves or is copied.
    std::vector<CAndroidWinControl*> controls;
    for (uint64_t identity : dragged_)
        if (CAndroidWinControl* c = root->FindByIdentity(identity)) controls.push_back(c);
    dragged_.clear();
    if (controls.empty()) return;
    model_->SetSelection(std::move(controls));
    int32_t mode = INSERT_BEFORE;
    // Without Ctrl the dragged controls go before the target. With Ctrl they go into a container
    // target, or after a target that is not a container.
    if (DropModifiers() & Qt::ControlModifier) mode = target->IsContainer() ? INSERT_INTO : INSERT_AFTER;
    model_->MoveSelection(target, mode, copy);
}
