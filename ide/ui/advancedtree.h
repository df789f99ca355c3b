// The tree control of the IDE's panes: several selected items (click,
// Ctrl+click, Shift+click, Shift+Up/Down), a listener told whenever the set
// of selected items changes, a press that turns into either a click or a
// drag, and dragging the selected items onto another item of the same tree
// with a highlighted target and scrolling near the edges.
//
// The selection is the items' own selected state; the current item is the
// caret. Mouse handling is a small state machine driven by the press, move
// and release events, with a 10 ms timer that scrolls while the pointer
// rests near the top or bottom edge during a drag; it never runs an event
// loop of its own. Derived trees decide what may be dragged and dropped.
//
// Item data (column 0, kTreeItemDataRole) is a 64-bit value of the tree's
// owner: the solution pane keeps node pointers there.
#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kTreeItemDataRole = Qt::UserRole;

// The value of an item's data (0 without an item).
int64_t gGetTreeItemData(const QTreeWidgetItem* item);
void gSetTreeItemData(QTreeWidgetItem* item, int64_t value);

class ITreeSelectionListener {
public:
    // The tree owns its listener and calls this when it goes.
    virtual void Destroy() = 0;
    virtual void OnSelectionChanged(QTreeWidgetItem* const* items, int64_t count) = 0;

protected:
    ~ITreeSelectionListener() = default;
};

class CMAdvancedTreeCtrl : public QTreeWidget {
public:
    // Scroll band at the top and bottom edge while dragging, in pixels.
    static constexpr int kDragScrollBand = 10;
    static constexpr int kDragScrollIntervalMs = 10;

    explicit CMAdvancedTreeCtrl(QWidget* parent = nullptr);
    ~CMAdvancedTreeCtrl() override;

    // Installs a listener (owned; the one before is destroyed).
    void SetSelectionListener(ITreeSelectionListener* listener);
    // With drag and drop disabled a press that moves only adds the item to
    // the selection.
    void SetDragDropDisabled(bool disabled) { drag_drop_disabled_ = disabled; }

    // Clears every item's selection; with an item, makes it the caret and
    // selects it.
    void SelectOnlyItem(QTreeWidgetItem* item);
    // Selects or clears an item and all its descendants except `skip`.
    void SetSubtreeSelection(QTreeWidgetItem* item, bool selected, QTreeWidgetItem* skip);
    // Clears the selection, then selects every visible item from the first
    // of the two met to the other.
    void SelectRange(QTreeWidgetItem* from, QTreeWidgetItem* to);
    // Empties the list and appends the selected items in tree order; with
    // skip_children the descendants of a selected item are not visited.
    int64_t GetSelectedItems(std::vector<QTreeWidgetItem*>& list, bool skip_children) const;
    void InvalidateSelectedItems();

    // Whether an item's label is being edited.
    bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }
    QTreeWidgetItem* GetAnchorItem() const { return anchor_; }
    void SetAnchorItem(QTreeWidgetItem* item) { anchor_ = item; }
    bool IsDragging() const { return state_ == State::Dragging; }
    // The items being dragged (children included).
    const std::vector<QTreeWidgetItem*>& GetDraggedItems() const { return dragged_; }
    // The drop target under the pointer during a drag, or null.
    QTreeWidgetItem* GetDropHighlightItem() const { return drop_highlight_; }
    // Whether the tree is telling its owner about a click or a drag.
    bool IsInNotification() const { return in_notification_ > 0; }

    // Calls the listener when the set of selected items changed since the
    // last call.
    void NotifySelectionIfChanged();

    // The press handlers (also reached from the events).
    void OnLButtonDownCore(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    void OnRButtonDownCore(const QPoint& pos);

protected:
    // A click on an item ended (the selection is done already).
    virtual void OnItemClick(QTreeWidgetItem* item) {}
    // Whether the selection may be dragged now (item: the pressed item).
    virtual bool CanStartDrag(QTreeWidgetItem* item) { return false; }
    virtual bool CanDropOn(QTreeWidgetItem* item, bool copy) { return false; }
    // The drop: the tree first selects only the target item (the listener
    // is told, so the selection no longer holds what was dragged), then
    // calls DropOn. A tree that drops its selection takes it in
    // CanStartDrag.
    virtual void DropOn(QTreeWidgetItem* item, bool copy) {}
    // The keys held at the drop, during DropOn.
    Qt::KeyboardModifiers DropModifiers() const { return drop_modifiers_; }

    // Forgets every item pointer the tree keeps (before the items go).
    void ForgetItems();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    enum class State { Idle, Pressed, Dragging, ForwardedToBase };

    bool IsOnExpandButton(QTreeWidgetItem* item, const QPoint& pos) const;
    void BeginDrag();
    void DragOver(const QPoint& pos, bool copy);
    void UpdateDropHighlight(const QPoint& pos, bool copy);
    void ClearDropHighlight();
    void EndDrag();
    void Drop(const QPoint& pos, Qt::KeyboardModifiers modifiers);
    void ResetPress();

    ITreeSelectionListener* listener_ = nullptr;
    std::vector<QTreeWidgetItem*> last_notified_;
    QTreeWidgetItem* anchor_ = nullptr;
    int in_notification_ = 0;
    int batch_ = 0;
    bool drag_drop_disabled_ = false;

    State state_ = State::Idle;
    QTreeWidgetItem* press_item_ = nullptr;
    QPoint press_pos_;
    Qt::KeyboardModifiers press_modifiers_;
    std::vector<QTreeWidgetItem*> dragged_;
    QTreeWidgetItem* drop_highlight_ = nullptr;
    QPoint last_drag_pos_;
    bool last_drag_copy_ = false;
    Qt::KeyboardModifiers drop_modifiers_;
    QBasicTimer scroll_timer_;
};

// Expands an item and all its descendants.
void gExpandTreeItemAll(QTreeWidgetItem* item);
// Depth-first search of the item's subtree for the item whose data equals
// the value; null when none.
QTreeWidgetItem* gFindTreeItemByData(QTreeWidgetItem* start, int64_t value);
// Position of an item among the visible items (0 when absent), and the
// visible item at a position (the last one past the end).
int64_t gGetVisibleItemIndex(QTreeWidget* tree, QTreeWidgetItem* item);
QTreeWidgetItem* gGetVisibleItemAt(QTreeWidget* tree, int64_t index);

// One value pair hung on a folder item of a CPathTree; records of one
// folder are chained by their next index (-1 ends the chain).
struct PATH_TREE_RECORD {
    int64_t next;
    int64_t value1;
    int64_t value2;
};

// A category tree built from "/"-separated paths: folder items are sorted by
// text and carry -1, or the index of the first record that hangs there.
class CPathTree {
public:
    CPathTree(QTreeWidget* tree, std::vector<PATH_TREE_RECORD>* records) : tree_(tree), records_(records) {}
    // Deletes every item, empties the records and inserts the root item.
    QTreeWidgetItem* Reset(const std::u16string& root_caption);
    // Walks or makes the folders of the path below the root and hangs a new
    // record {-1, value1, value2} on the last one. Answers that folder.
    QTreeWidgetItem* AddPath(const std::u16string& path, int64_t value1, int64_t value2);
    QTreeWidgetItem* GetRoot() const { return root_; }

private:
    QTreeWidget* tree_;
    std::vector<PATH_TREE_RECORD>* records_;
    QTreeWidgetItem* root_ = nullptr;
};
