// The tree of the edited layout variant: one item per control (its name,
// the palette image of its class, its identity as item data), every item
// expanded. Selections are dragged within the tree to move or copy
// controls; collapsing is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ide/ui/advancedtree.h"

class CAndroidWinControl;
class CLayoutEditModel;

class CLayoutContentTreeCtrl : public CMAdvancedTreeCtrl {
public:
    CLayoutContentTreeCtrl(CLayoutEditModel* model, QWidget* parent = nullptr);
    // Fills the tree from the edited variant and selects the selection.
    void Refill();
    void ShowSelection();
    CAndroidWinControl* ControlOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const CAndroidWinControl* control) const;
    // The tree's selected controls become the model's selection.
    void TakeSelection();
    // The image of a control's class (palette image index, or -1).
    void SetImageSource(std::function<QIcon(const CAndroidWinControl*)> source) { images_ = std::move(source); }

protected:
    bool CanStartDrag(QTreeWidgetItem* item) override;
    bool CanDropOn(QTreeWidgetItem* item, bool copy) override;
    void DropOn(QTreeWidgetItem* item, bool copy) override;

private:
    CLayoutEditModel* model_;
    std::function<QIcon(const CAndroidWinControl*)> images_;
    bool filling_ = false;
    // The controls taken when the drag began, by identity: the drop selects
    // the target item first, which the selection listener hands on to the
    // model, so they cannot be read from the selection at the drop.
    std::vector<uint64_t> dragged_;
};
