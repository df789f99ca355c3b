/*
 * A single-column QTreeWidget that handles selection, clicking and in-tree drag and drop itself,
 * plus helpers for item data, visible rows and a path tree. Left presses move a state machine
 * through Pressed, which ends in a click on release or a drag once the pointer moves far enough,
 * and Dragging, which ends in a drop or a cancel. A drag scrolls near the viewport's edges through
 * a timer and paints the accepted target as a highlighted row. Every change to the selection is
 * reported once to the listener, through a depth counter that CBatch raises while several items
 * change. Raw item pointers (anchor, pressed, dragged, highlight) are cleared whenever rows are
 * removed or the model resets. CPathTree builds a folder hierarchy from '/'-separated paths and
 * chains the records added for each item through their next indices.
 */
#include "ide/ui/advancedtree.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

#include "platform/wtext.h"

int64_t gGetTreeItemData(const QTreeWidgetItem* item) {
    // The value sits in column 0 under kTreeItemDataRole; a null item or an item without a value
    // reads 0.
    return item ? item->data(0, kTreeItemDataRole).toLongLong() : 0;
}

void gSetTreeItemData(QTreeWidgetItem* item, int64_t value) {
    if (item) item->setData(0, kTreeItemDataRole, QVariant(qlonglong(value)));
}

namespace {

// The selected states change several times in one operation; the listener
// hears of the result once.
class CBatch {
public:
    // While a CBatch lives, batch_ is above zero and the selectionChanged handler sends no
    // notification; End lowers the depth once, so calling End early and then destroying the object
    // lowers it only once.
    explicit CBatch(int& depth) : depth_(depth) { ++depth_; }
    ~CBatch() { End(); }
    void End() {
        if (active_) --depth_;
        active_ = false;
    }

private:
    int& depth_;
    bool active_ = true;
};

// Every item of the tree in tree order, or below one item.
void CollectSubtree(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& list) {
    // Pre-order: each item comes before its children.
    list.push_back(item);
    for (int i = 0; i < item->childCount(); ++i) CollectSubtree(item->child(i), list);
}

void CollectSelected(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& list, bool skip_children) {
    if (item->isSelected()) {
        list.push_back(item);
        // With skip_children, the descendants of a selected item are not listed even if they are
        // selected themselves.
        if (skip_children) return;
    }
    for (int i = 0; i < item->childCount(); ++i) CollectSelected(item->child(i), list, skip_children);
}

}  // namespace

CMAdvancedTreeCtrl::CMAdvancedTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    // Selection is made by this class alone; the view's own rules stay out.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setMouseTracking(false);
    // Items that go take every pointer to them along.
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ForgetItems(); });
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { ForgetItems(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!batch_) NotifySelectionIfChanged();
    });
}

CMAdvancedTreeCtrl::~CMAdvancedTreeCtrl() {
    // The items go with the base classes; nothing of this class hears of it.
    model()->disconnect(this);
    selectionModel()->disconnect(this);
    scroll_timer_.stop();
    // The tree owns its listener: it is destroyed when replaced and when the tree goes.
    if (listener_) listener_->Destroy();
    listener_ = nullptr;
}

void CMAdvancedTreeCtrl::SetSelectionListener(ITreeSelectionListener* listener) {
    // Setting the same listener again must not destroy it.
    if (listener_ == listener) return;
    if (listener_) listener_->Destroy();
    listener_ = listener;
}

void CMAdvancedTreeCtrl::ForgetItems() {
    anchor_ = nullptr;
    if (state_ == State::Dragging) {
        scroll_timer_.stop();
        viewport()->unsetCursor();
    }
    // A press forwarded to the base keeps that state so the base also receives its move and
    // release.
    if (state_ != State::ForwardedToBase) state_ = State::Idle;
    press_item_ = nullptr;
    dragged_.clear();
    drop_highlight_ = nullptr;
    last_notified_.clear();
}

void CMAdvancedTreeCtrl::NotifySelectionIfChanged() {
    std::vector<QTreeWidgetItem*> now;
    GetSelectedItems(now, false);
    // Reports only when the selected items differ from the last report in content or order.
    if (now == last_notified_) return;
    last_notified_ = now;
    if (listener_) listener_->OnSelectionChanged(now.data(), int64_t(now.size()));
}

void CMAdvancedTreeCtrl::SelectOnlyItem(QTreeWidgetItem* item) {
    CBatch batch(batch_);
    selectionModel()->clearSelection();
    if (item) {
        // NoUpdate moves the caret without letting the selection model change the selection.
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        item->setSelected(true);
    }
    // The depth is lowered before the one explicit notification; signals raised inside the batch
    // were ignored.
    batch.End();
    viewport()->update();
    NotifySelectionIfChanged();
}

void CMAdvancedTreeCtrl::SetSubtreeSelection(QTreeWidgetItem* item, bool selected, QTreeWidgetItem* skip) {
    if (!item) return;
    std::vector<QTreeWidgetItem*> items;
    CollectSubtree(item, items);
    CBatch batch(batch_);
    for (QTreeWidgetItem* i : items)
        if (i != skip) i->setSelected(selected);
    batch.End();
    viewport()->update();
    NotifySelectionIfChanged();
}

void CMAdvancedTreeCtrl::SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to) {
    CBatch batch(batch_);
    selectionModel()->clearSelection();
    if (from && to) {
        bool inside = false;
        // Walks visible rows from the top, so from and to can come in either order and both ends
        // are included; rows A, B, C, D with from = D and to = B select B, C and D. Rows inside
        // collapsed parents are not visited.
        for (QTreeWidgetItem* i = topLevelItemCount() ? topLevelItem(0) : nullptr; i; i = itemBelow(i)) {
            bool edge = i == from || i == to;
            if (edge && !inside) {
                inside = true;
                i->setSelected(true);
                // When from and to are the same, only that row is selected.
                if (from == to) break;
                continue;
            }
            if (inside) i->setSelected(true);
            if (edge) break;
        }
    }
    batch.End();
    viewport()->update();
    NotifySelectionIfChanged();
}

int64_t CMAdvancedTreeCtrl::GetSelectedItems(std::vector<QTreeWidgetItem*>& list, bool skip_children) const {
    list.clear();
    // Tree order over all items, whether visible or not.
    for (int i = 0; i < topLevelItemCount(); ++i) CollectSelected(topLevelItem(i), list, skip_children);
    return int64_t(list.size());
}

void CMAdvancedTreeCtrl::InvalidateSelectedItems() { viewport()->update(); }

bool CMAdvancedTreeCtrl::IsOnExpandButton(QTreeWidgetItem* item, const QPoint& pos) const {
    if (!item) return false;
    // The button zone is the indentation-wide strip just left of the item's rectangle; top-level
    // items have none when the root is not decorated.
    bool has_button = item->childCount() > 0 || item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
    if (!has_button || (!rootIsDecorated() && !item->parent())) return false;
    QRect rect = visualItemRect(item);
    return pos.x() < rect.left() && pos.x() >= rect.left() - indentation();
}

// ---------------------------------------------------------------------------
// Mouse: press, then a click or a drag

void CMAdvancedTreeCtrl::OnLButtonDownCore(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* item = itemAt(pos);
    if (!item) {
        // A press on empty space clears the selection.
        SelectOnlyItem(nullptr);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        // The anchor falls back to the caret; with neither, the range is just the pressed item.
        if (!anchor_) anchor_ = currentItem();
        SelectRange(anchor_ ? anchor_ : item, item);
    } else if (!(modifiers & Qt::ControlModifier) && !item->isSelected()) {
        SelectOnlyItem(item);
        anchor_ = nullptr;
    }
    state_ = State::Pressed;
    press_item_ = item;
    press_pos_ = pos;
    press_modifiers_ = modifiers;
}

void CMAdvancedTreeCtrl::OnRButtonDownCore(const QPoint& pos) {
    setFocus(Qt::MouseFocusReason);
    QTreeWidgetItem* item = itemAt(pos);
    // A right press on a selected item keeps a multiple selection; anywhere else it selects only
    // the item under the pointer, or nothing.
    if (!item || !item->isSelected()) SelectOnlyItem(item);
    anchor_ = nullptr;
}

void CMAdvancedTreeCtrl::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    // Further presses during a drag are swallowed.
    if (state_ == State::Dragging) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = itemAt(pos);
        if (IsOnExpandButton(item, pos)) {
            // The base handles the expand toggle, and this state routes the following move and
            // release to it as well.
            state_ = State::ForwardedToBase;
            QTreeWidget::mousePressEvent(event);
            return;
        }
        OnLButtonDownCore(pos, event->modifiers());
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        // A right press cancels any pending left press.
        ResetPress();
        OnRButtonDownCore(pos);
        event->accept();
    } else {
        QTreeWidget::mousePressEvent(event);
    }
}

void CMAdvancedTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    switch (state_) {
        case State::ForwardedToBase:
            QTreeWidget::mouseMoveEvent(event);
            return;
        case State::Pressed: {
            int limit = QApplication::startDragDistance();
            // The drag starts once the pointer moves farther than startDragDistance on either
            // axis.
            if (std::abs(pos.x() - press_pos_.x()) > limit || std::abs(pos.y() - press_pos_.y()) > limit) {
                QTreeWidgetItem* item = press_item_;
                state_ = State::Idle;
                press_item_ = nullptr;
                if (item) {
                    CBatch batch(batch_);
                    // The pressed item is selected first, for example after a Ctrl press on an
                    // unselected item, so that the drag includes it.
                    item->setSelected(true);
                }
                viewport()->update();
                NotifySelectionIfChanged();
                if (item && !drag_drop_disabled_) {
                    // in_notification_ is raised around each call into an overridable hook.
                    ++in_notification_;
                    bool allowed = CanStartDrag(item);
                    --in_notification_;
                    if (allowed) BeginDrag();
                }
                // BeginDrag leaves the state alone when nothing is selected; otherwise the first
                // DragOver sets the highlight and cursor for the current position, with Shift
                // meaning a copy.
                if (state_ == State::Dragging) DragOver(pos, event->modifiers() & Qt::ShiftModifier);
            }
            event->accept();
            return;
        }
        case State::Dragging:
            DragOver(pos, event->modifiers() & Qt::ShiftModifier);
            event->accept();
            return;
        case State::Idle:
            event->accept();
            return;
    }
}

void CMAdvancedTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    switch (state_) {
        case State::ForwardedToBase:
            state_ = State::Idle;
            QTreeWidget::mouseReleaseEvent(event);
            return;
        case State::Pressed: {
            QTreeWidgetItem* item = press_item_;
            // The pressed item and modifiers are copied before ResetPress clears them.
            Qt::KeyboardModifiers modifiers = press_modifiers_;
            ResetPress();
            // A Shift press already selected its range; Ctrl toggles the item, and a plain click
            // narrows any selection down to the item.
            if (item && !(modifiers & Qt::ShiftModifier)) {
                if (modifiers & Qt::ControlModifier) {
                    item->setSelected(!item->isSelected());
                    viewport()->update();
                    NotifySelectionIfChanged();
                } else {
                    SelectOnlyItem(item);
                }
            }
            if (!hasFocus()) setFocus(Qt::MouseFocusReason);
            if (item) {
                ++in_notification_;
                // The click hook runs after the selection is settled.
                OnItemClick(item);
                --in_notification_;
            }
            event->accept();
            return;
        }
        case State::Dragging:
            // Only a left release drops; other buttons' releases leave the drag going.
            if (event->button() == Qt::LeftButton)
                Drop(event->position().toPoint(), event->modifiers());
            event->accept();
            return;
        case State::Idle:
            event->accept();
            return;
    }
}

void CMAdvancedTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press like any other; the
    // owner sees the double click through itemDoubleClicked.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A left double click outside the expand button goes to the signal alone, bypassing the base's
    // handling.
    if (event->button() == Qt::LeftButton && !IsOnExpandButton(item, event->position().toPoint())) {
        if (item) emit itemDoubleClicked(item, 0);
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CMAdvancedTreeCtrl::ResetPress() {
    // A drag is left alone here; only EndDrag ends it.
    if (state_ == State::Pressed || state_ == State::ForwardedToBase) state_ = State::Idle;
    press_item_ = nullptr;
}

// ---------------------------------------------------------------------------
// Dragging within the tree

void CMAdvancedTreeCtrl::BeginDrag() {
    // Every selected item is dragged, including children of selected items.
    GetSelectedItems(dragged_, false);
    if (dragged_.empty()) return;
    state_ = State::Dragging;
    drop_highlight_ = nullptr;
}

void CMAdvancedTreeCtrl::DragOver(const QPoint& pos, bool copy) {
    last_drag_pos_ = pos;
    last_drag_copy_ = copy;
    int h = viewport()->height();
    // The scroll band is kDragScrollBand pixels deep at the top and the bottom of the viewport; a
    // pointer outside the viewport stops the timer.
    bool near_edge = viewport()->rect().contains(pos) && (pos.y() >= h - kDragScrollBand || pos.y() < kDragScrollBand);
    if (near_edge && !scroll_timer_.isActive())
        scroll_timer_.start(kDragScrollIntervalMs, this);
    else if (!near_edge)
        scroll_timer_.stop();
    if (!viewport()->rect().contains(pos)) {
        // The pointer left the tree: no target.
        ClearDropHighlight();
        viewport()->setCursor(Qt::ForbiddenCursor);
        return;
    }
    UpdateDropHighlight(pos, copy);
}

void CMAdvancedTreeCtrl::timerEvent(QTimerEvent* event) {
    // Timers other than the scroll timer belong to the base.
    if (event->timerId() != scroll_timer_.timerId()) {
        QTreeWidget::timerEvent(event);
        return;
    }
    // A tick that arrives after the drag ended just stops the timer.
    if (state_ != State::Dragging) {
        scroll_timer_.stop();
        return;
    }
    int h = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    if (last_drag_pos_.y() >= h - kDragScrollBand)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (last_drag_pos_.y() < kDragScrollBand)
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else
        scroll_timer_.stop();
    // Scrolling moves a different row under the same pointer position, so the target is worked out
    // again.
    UpdateDropHighlight(last_drag_pos_, last_drag_copy_);
}

void CMAdvancedTreeCtrl::UpdateDropHighlight(const QPoint& pos, bool copy) {
    QTreeWidgetItem* item = itemAt(pos);
    // The old highlight goes as soon as the pointer is over a different row.
    if (item != drop_highlight_) ClearDropHighlight();
    bool accepted = false;
    // A dragged item is never offered as a target.
    if (item && std::find(dragged_.begin(), dragged_.end(), item) == dragged_.end()) {
        ++in_notification_;
        accepted = CanDropOn(item, copy);
        --in_notification_;
    }
    // The state is checked again after the hook, and a highlight is kept only while the drag is
    // still on.
    if (accepted && state_ == State::Dragging) {
        drop_highlight_ = item;
        viewport()->update();
    } else {
        ClearDropHighlight();
    }
    if (state_ == State::Dragging)
        viewport()->setCursor(drop_highlight_ ? (copy ? Qt::DragCopyCursor : Qt::DragMoveCursor) : Qt::ForbiddenCursor);
}

void CMAdvancedTreeCtrl::ClearDropHighlight() {
    if (!drop_highlight_) return;
    drop_highlight_ = nullptr;
    viewport()->update();
}

void CMAdvancedTreeCtrl::EndDrag() {
    scroll_timer_.stop();
    ClearDropHighlight();
    dragged_.clear();
    state_ = State::Idle;
    viewport()->unsetCursor();
}

void CMAdvancedTreeCtrl::Drop(const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    const bool copy = modifiers & Qt::ShiftModifier;
    QTreeWidgetItem* target = nullptr;
    // A release outside the viewport has no target; inside it, the target is worked out anew with
    // the release's modifiers.
    if (viewport()->rect().contains(pos)) {
        UpdateDropHighlight(pos, copy);
        target = drop_highlight_;
    }
    // The target is saved before EndDrag clears the highlight, and the tree is idle again before
    // DropOn runs.
    EndDrag();
    if (!target) return;
    SelectOnlyItem(target);
    ++in_notification_;
    // drop_modifiers_ holds the release modifiers only while DropOn runs.
    drop_modifiers_ = modifiers;
    DropOn(target, copy);
    drop_modifiers_ = Qt::NoModifier;
    --in_notification_;
}

void CMAdvancedTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    if (drop_highlight_ && index == indexFromItem(drop_highlight_)) {
        QStyleOptionViewItem highlighted = option;
        // The target row is drawn as selected, with a dashed rectangle in the highlight colour
        // around it.
        highlighted.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, highlighted, index);
        painter->save();
        painter->setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

// ---------------------------------------------------------------------------
// Keys and focus

void CMAdvancedTreeCtrl::keyPressEvent(QKeyEvent* event) {
    if (state_ == State::Dragging) {
        // During a drag every key is swallowed; Escape ends the drag without calling DropOn.
        if (event->key() == Qt::Key_Escape) EndDrag();
        event->accept();
        return;
    }
    // Only Up and Down get their own selection handling; other keys go to the base.
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    QTreeWidgetItem* old_caret = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* new_caret = currentItem();
    // Shift with a caret that moved extends from the anchor, which starts at the old caret;
    // otherwise, including a Shift press that could not move, only the caret's item stays
    // selected.
    if ((event->modifiers() & Qt::ShiftModifier) && old_caret && new_caret && old_caret != new_caret) {
        if (!anchor_) anchor_ = old_caret;
        SelectRange(anchor_, new_caret);
    } else {
        SelectOnlyItem(new_caret);
        anchor_ = nullptr;
    }
}

void CMAdvancedTreeCtrl::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    // Selected rows are repainted because focus changes their look.
    InvalidateSelectedItems();
}

void CMAdvancedTreeCtrl::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    // A press that loses the mouse to another window ends without a click
    // or a drop.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        if (state_ == State::Dragging) EndDrag();
        ResetPress();
    }
    InvalidateSelectedItems();
}

// ---------------------------------------------------------------------------
// Helpers for dialogs

void gExpandTreeItemAll(QTreeWidgetItem* item) {
    if (!item) return;
    // Expands the item and, recursively, every item below it.
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i) gExpandTreeItemAll(item->child(i));
}

QTreeWidgetItem* gFindTreeItemByData(QTreeWidgetItem* start, int64_t value) {
    if (!start) return nullptr;
    // Pre-order search: the first match found, with a parent checked before its children.
    if (gGetTreeItemData(start) == value) return start;
    for (int i = 0; i < start->childCount(); ++i)
        if (QTreeWidgetItem* found = gFindTreeItemByData(start->child(i), value)) return found;
    return nullptr;
}

int64_t gGetVisibleItemIndex(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!tree || !item || !tree->topLevelItemCount()) return 0;
    int64_t index = 0;
    // Counts visible rows from the top; an item that is not visible gives 0, the same as the first
    // row.
    for (QTreeWidgetItem* i = tree->topLevelItem(0); i; i = tree->itemBelow(i), ++index)
        if (i == item) return index;
    return 0;
}

QTreeWidgetItem* gGetVisibleItemAt(QTreeWidget* tree, int64_t index) {
    if (!tree || !tree->topLevelItemCount()) return nullptr;
    QTreeWidgetItem* i = tree->topLevelItem(0);
    // An index past the last visible row gives the last row; 0 or less gives the first.
    for (int64_t n = 0; n < index; ++n) {
        QTreeWidgetItem* next = tree->itemBelow(i);
        if (!next) break;
        i = next;
    }
    return i;
}

QTreeWidgetItem* CPathTree::Reset(const std::u16string& root_caption) {
    tree_->clear();
    records_->clear();
    root_ = new QTreeWidgetItem(tree_, QStringList(QString::fromStdU16String(root_caption)));
    // Data -1 marks an item with no record.
    gSetTreeItemData(root_, -1);
    return root_;
}

QTreeWidgetItem* CPathTree::AddPath(const std::u16string& path, int64_t value1, int64_t value2) {
    if (!root_) return nullptr;
    QTreeWidgetItem* folder = root_;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Splits at '/' and runs once more at the end for the last part; empty parts from leading,
        // doubled or trailing slashes are skipped.
        if (i < path.size() && path[i] != u'/') continue;
        QString part = QString::fromStdU16String(path.substr(start, i - start));
        start = i + 1;
        if (part.isEmpty()) continue;
        QTreeWidgetItem* child = nullptr;
        int insert_at = folder->childCount();
        for (int c = 0; c < folder->childCount(); ++c) {
            QString text = folder->child(c)->text(0);
            if (text == part) {
                child = folder->child(c);
                break;
            }
            // A new child goes before the first existing child that sorts after it by
            // localeAwareCompare, so children added here stay in that order.
            if (insert_at == folder->childCount() && QString::localeAwareCompare(part, text) < 0) insert_at = c;
        }
        if (!child) {
            child = new QTreeWidgetItem(QStringList(part));
            gSetTreeItemData(child, -1);
            folder->insertChild(insert_at, child);
        }
        folder = child;
    }
    // Each record's next gives the index of the following record for the same item, and -1 ends
    // the chain; an empty path puts the record on the root.
    int64_t index = int64_t(records_->size());
    records_->push_back({-1, value1, value2});
    int64_t head = gGetTreeItemData(folder);
    // The first record's index goes into the item's data; later records for the same path are
    // chained at the end, so adding "a/b" twice gives record 0 with next 1.
    if (head < 0) {
        gSetTreeItemData(folder, index);
    } else {
        while ((*records_)[size_t(head)].next >= 0) head = (*records_)[size_t(head)].next;
        (*records_)[size_t(head)].next = index;
    }
    return folder;
}
