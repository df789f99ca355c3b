// The multi-select tree: click, Ctrl+click, Shift+click and Shift+arrow
// selection, the press that becomes a click or a drag, dropping with the
// copy flag, edge scrolling during a drag, and the helpers for dialogs.
#include "ide/ui/advancedtree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <vector>

#include "panetest.h"

namespace {

using pane_test::EnsureApp;

// Records the hooks instead of acting on them: allow_drag answers CanStartDrag, refused_targets
// makes CanDropOn false for the listed items, each DropOn is appended to drops with its copy flag,
// and clicks counts OnItemClick calls.
class CTestTree : public CMAdvancedTreeCtrl {
public:
    bool allow_drag = true;
    std::vector<QTreeWidgetItem*> refused_targets;
    struct Drop {
        QTreeWidgetItem* item;
        bool copy;
    };
    std::vector<Drop> drops;
    int clicks = 0;

protected:
    bool CanStartDrag(QTreeWidgetItem*) override { return allow_drag; }
    // The bool argument is ignored, so a refusal depends only on the item.
    bool CanDropOn(QTreeWidgetItem* item, bool) override {
        return std::find(refused_targets.begin(), refused_targets.end(), item) == refused_targets.end();
    }
    void DropOn(QTreeWidgetItem* item, bool copy) override { drops.push_back({item, copy}); }
    void OnItemClick(QTreeWidgetItem*) override { ++clicks; }
};

// Copies each reported selection into a log owned by the fixture; Destroy deletes the listener
// itself, and the fixture keeps no pointer to it after SetSelectionListener.
class CCountingListener final : public ITreeSelectionListener {
public:
    explicit CCountingListener(std::vector<std::vector<QTreeWidgetItem*>>* log) : log_(log) {}
    void Destroy() override { delete this; }
    void OnSelectionChanged(QTreeWidgetItem* const* items, int64_t count) override {
        // Builds a vector from the pointer range, so a count of zero logs an empty selection.
        log_->push_back(std::vector<QTreeWidgetItem*>(items, items + count));
    }

private:
    std::vector<std::vector<QTreeWidgetItem*>>* log_;
};

class AdvancedTreeTest : public ::testing::Test {
protected:
    // Runs before any fixture is built, so a QApplication exists before the CTestTree member is
    // constructed.
    static void SetUpTestSuite() { EnsureApp(); }

    void SetUp() override {
        // A (A1, A2), B, C, D
        a = new QTreeWidgetItem(&tree, QStringList("A"));
        a1 = new QTreeWidgetItem(a, QStringList("A1"));
        a2 = new QTreeWidgetItem(a, QStringList("A2"));
        b = new QTreeWidgetItem(&tree, QStringList("B"));
        c = new QTreeWidgetItem(&tree, QStringList("C"));
        d = new QTreeWidgetItem(&tree, QStringList("D"));
        // Expanding, showing and processing events gives every item real geometry, so At gets
        // usable centers from visualItemRect.
        tree.expandAll();
        tree.resize(240, 320);
        tree.show();
        QApplication::processEvents();
        // The listener is attached only after the items exist, so the log holds only changes that
        // the tests make.
        tree.SetSelectionListener(new CCountingListener(&log));
    }

    // visualItemRect is in viewport coordinates, the same frame in which Mouse sends its events.
    QPoint At(QTreeWidgetItem* item) const { return tree.visualItemRect(item).center(); }

    // Keeps the held-button state across calls: a press stores its button and a release clears it.
    // A move reports NoButton as its own button and the stored buttons as held, so a move during a
    // drag carries the left button.
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        if (type == QEvent::MouseMove) held = pressed_;
        if (type == QEvent::MouseButtonPress) pressed_ = button;
        if (type == QEvent::MouseButtonRelease) pressed_ = Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), tree.viewport()->mapToGlobal(QPointF(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        // Mouse events go to the viewport, where item views receive them; Key sends key events to
        // the tree itself.
        QApplication::sendEvent(tree.viewport(), &event);
    }
    void Click(QTreeWidgetItem* item, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, At(item), Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, At(item), Qt::LeftButton, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&tree, &event);
    }
    std::vector<QTreeWidgetItem*> Selected() {
        std::vector<QTreeWidgetItem*> list;
        // With false, children of selected items are listed too; ListenerHearsOnlyChangesOfTheSet
        // shows that true skips them.
        tree.GetSelectedItems(list, false);
        return list;
    }
    using Items = std::vector<QTreeWidgetItem*>;

    CTestTree tree;
    QTreeWidgetItem *a, *a1, *a2, *b, *c, *d;
    std::vector<std::vector<QTreeWidgetItem*>> log;
    Qt::MouseButtons pressed_ = Qt::NoButton;
};

TEST_F(AdvancedTreeTest, ClickCtrlClickAndShiftClickWithAnchor) {
    Click(b);
    EXPECT_EQ(Selected(), (Items{b}));
    EXPECT_EQ(tree.currentItem(), b);
    EXPECT_EQ(tree.clicks, 1);

    Click(d, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (Items{b, d}));
    // Ctrl+click on a selected item deselects only that item.
    Click(b, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (Items{d}));
    // Puts b back, so the selection is b and d before the plain click on c.
    Click(b, Qt::ControlModifier);

    // Shift+click without an anchor starts at the caret, which stays the anchor.
    Click(c);
    // c was outside the selection {b, d}, so the plain click left no anchor.
    ASSERT_EQ(tree.GetAnchorItem(), nullptr);
    Click(d, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Items{c, d}));
    EXPECT_EQ(tree.GetAnchorItem(), c);
    // The range runs from the anchor c up to a2 and gives a2, b, c in visible order; d drops out
    // because the range replaces the old selection.
    Click(a2, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Items{a2, b, c}));
    EXPECT_EQ(tree.GetAnchorItem(), c);

    // A plain click on an item of the selection selects it alone; the
    // anchor stays for the next Shift+click.
    Click(b);
    EXPECT_EQ(Selected(), (Items{b}));
    EXPECT_EQ(tree.GetAnchorItem(), c);
    // A plain click on an item outside the selection clears the anchor.
    Click(a);
    EXPECT_EQ(tree.GetAnchorItem(), nullptr);

    // A press on no item clears the whole selection.
    Mouse(QEvent::MouseButtonPress, QPoint(100, tree.viewport()->height() - 5), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(100, tree.viewport()->height() - 5), Qt::LeftButton);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(AdvancedTreeTest, ListenerHearsOnlyChangesOfTheSet) {
    Click(b);
    size_t after_first = log.size();
    // Only a lower bound is checked for the first click; the later checks compare against whatever
    // count it left.
    ASSERT_GE(after_first, 1u);
    EXPECT_EQ(log.back(), (Items{b}));
    // The set stays {b}, so the listener gets no call.
    Click(b);
    EXPECT_EQ(log.size(), after_first) << "same set, no call";
    Click(c, Qt::ControlModifier);
    EXPECT_EQ(log.back(), (Items{b, c}));
    // The result shows a and a1 added while a2, the third argument, is left out.
    tree.SetSubtreeSelection(a, true, a2);
    EXPECT_EQ(log.back(), (Items{a, a1, b, c}));
    std::vector<QTreeWidgetItem*> top;
    tree.GetSelectedItems(top, true);
    EXPECT_EQ(top, (Items{a, b, c})) << "children of a selected item are skipped";
}

TEST_F(AdvancedTreeTest, PressThatMovesTheDragDistanceIsStillAClick) {
    // Qt's startDragDistance threshold: a move of exactly this many pixels must still count as a
    // click.
    int limit = QApplication::startDragDistance();
    Click(c);
    Click(d, Qt::ControlModifier);
    // Moving exactly the limit: a click, which selects the item alone.
    Mouse(QEvent::MouseButtonPress, At(c), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(c) + QPoint(limit, 0), Qt::LeftButton);
    EXPECT_FALSE(tree.IsDragging());
    Mouse(QEvent::MouseButtonRelease, At(c) + QPoint(limit, 0), Qt::LeftButton);
    // The release turns the press into a click, so c alone replaces c and d.
    EXPECT_EQ(Selected(), (Items{c}));
    EXPECT_TRUE(tree.drops.empty());

    // One more pixel starts a drag of the pressed item added to the selection.
    Click(d);
    // A Ctrl+press on b, which is not selected while d is, followed by limit + 1 pixels of
    // vertical movement, adds b and drags both items.
    Mouse(QEvent::MouseButtonPress, At(b), Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, At(b) + QPoint(0, limit + 1), Qt::LeftButton);
    EXPECT_TRUE(tree.IsDragging());
    EXPECT_EQ(Selected(), (Items{b, d}));
    EXPECT_EQ(tree.GetDraggedItems(), (Items{b, d}));
    // Escape cancels the drag, so the later release drops nothing.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(tree.IsDragging());
    Mouse(QEvent::MouseButtonRelease, At(b), Qt::LeftButton);
    EXPECT_TRUE(tree.drops.empty());

    // A tree that refuses the drag only extends the selection.
    tree.allow_drag = false;
    Click(d);
    Mouse(QEvent::MouseButtonPress, At(a1), Qt::LeftButton, Qt::ControlModifier);
    // With allow_drag false, this move starts no drag, but the Ctrl+press still adds a1 to d.
    Mouse(QEvent::MouseMove, At(a1) + QPoint(0, 20), Qt::LeftButton);
    EXPECT_FALSE(tree.IsDragging());
    EXPECT_EQ(Selected(), (Items{a1, d}));
    Mouse(QEvent::MouseButtonRelease, At(a1) + QPoint(0, 20), Qt::LeftButton);
}

TEST_F(AdvancedTreeTest, DropTargetsAndTheCopyFlag) {
    tree.refused_targets = {d};
    Click(a1);
    Mouse(QEvent::MouseButtonPress, At(a1), Qt::LeftButton);
    // Moving from a1's center to a2's center, one row down, starts the drag.
    Mouse(QEvent::MouseMove, At(a2), Qt::LeftButton);
    ASSERT_TRUE(tree.IsDragging());
    // The dragged item itself and a target the tree refuses are not highlighted.
    Mouse(QEvent::MouseMove, At(a1) + QPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(tree.GetDropHighlightItem(), nullptr);
    Mouse(QEvent::MouseMove, At(d), Qt::LeftButton);
    EXPECT_EQ(tree.GetDropHighlightItem(), nullptr);
    Mouse(QEvent::MouseMove, At(c), Qt::LeftButton);
    EXPECT_EQ(tree.GetDropHighlightItem(), c);
    // No Shift is held at the release, so the drop is a move and its copy flag is false.
    Mouse(QEvent::MouseButtonRelease, At(c), Qt::LeftButton);
    ASSERT_EQ(tree.drops.size(), 1u);
    EXPECT_EQ(tree.drops[0].item, c);
    EXPECT_FALSE(tree.drops[0].copy);
    EXPECT_EQ(Selected(), (Items{c})) << "the target alone is selected";
    EXPECT_EQ(tree.GetDropHighlightItem(), nullptr);

    // Shift held at the drop: a copy. A drop on a dragged item does nothing.
    Mouse(QEvent::MouseButtonPress, At(b), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(a), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, At(a), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(tree.drops.size(), 2u);
    EXPECT_EQ(tree.drops[1].item, a);
    EXPECT_TRUE(tree.drops[1].copy);
    // The drag of a passes over b and ends back on a; a drop on a dragged item leaves drops at two
    // entries.
    Mouse(QEvent::MouseButtonPress, At(a), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(b), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(a), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(a), Qt::LeftButton);
    EXPECT_EQ(tree.drops.size(), 2u);
}

TEST_F(AdvancedTreeTest, DragNearTheBottomEdgeScrolls) {
    // Two hundred extra rows make the content taller than the viewport, so the scroll bar gets a
    // range.
    for (int i = 0; i < 200; ++i) new QTreeWidgetItem(&tree, QStringList(QString("item %1").arg(i)));
    QApplication::processEvents();
    QScrollBar* bar = tree.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);
    Mouse(QEvent::MouseButtonPress, At(b), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(c), Qt::LeftButton);
    ASSERT_TRUE(tree.IsDragging());
    // Three pixels above the bottom edge lies inside the scrolling band.
    QPoint near_bottom(50, tree.viewport()->height() - 3);
    Mouse(QEvent::MouseMove, near_bottom, Qt::LeftButton);
    // The timer scrolls line by line while the pointer rests in the band.
    for (int i = 0; i < 500 && bar->value() < 3; ++i) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_GE(bar->value(), 3);
    // Out of the band the scrolling stops.
    Mouse(QEvent::MouseMove, QPoint(50, tree.viewport()->height() / 2), Qt::LeftButton);
    // The value is taken after leaving the band; ten more rounds of events must not change it.
    int stopped_at = bar->value();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(2);
    }
    EXPECT_EQ(bar->value(), stopped_at);
    Mouse(QEvent::MouseButtonRelease, QPoint(50, tree.viewport()->height() / 2), Qt::LeftButton);
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(AdvancedTreeTest, ArrowKeysWithShiftExtendFromTheAnchor) {
    Click(b);
    // A plain Down moves from b to c and selects c alone.
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(), (Items{c}));
    // Shift+Down makes the current item c the anchor and extends the selection to d.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Items{c, d}));
    EXPECT_EQ(tree.GetAnchorItem(), c);
    // Two Shift+Up presses move from d to b, so the range from c gives b and c.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (Items{b, c}));
    // A plain Up from b reaches a2, the last visible child of the expanded a, and clears the
    // anchor.
    Key(Qt::Key_Up);
    EXPECT_EQ(Selected(), (Items{a2}));
    EXPECT_EQ(tree.GetAnchorItem(), nullptr);
}

TEST_F(AdvancedTreeTest, RightPressKeepsASelectedItemsSelection) {
    Click(b);
    Click(c, Qt::ControlModifier);
    // A right press on a selected item keeps both selected; on the unselected d it selects d
    // alone; on empty space it clears the selection.
    tree.OnRButtonDownCore(At(c));
    EXPECT_EQ(Selected(), (Items{b, c}));
    tree.OnRButtonDownCore(At(d));
    EXPECT_EQ(Selected(), (Items{d}));
    tree.OnRButtonDownCore(QPoint(100, tree.viewport()->height() - 5));
    EXPECT_TRUE(Selected().empty());
}

TEST(TreeHelpersTest, VisibleItemsDataSearchAndPathTrees) {
    // This test has no fixture, so it must create the QApplication itself before building the
    // widget.
    EnsureApp();
    QTreeWidget tree;
    auto* r = new QTreeWidgetItem(&tree, QStringList("r"));
    auto* x = new QTreeWidgetItem(r, QStringList("x"));
    auto* y = new QTreeWidgetItem(x, QStringList("y"));
    auto* z = new QTreeWidgetItem(&tree, QStringList("z"));
    gSetTreeItemData(y, 42);
    EXPECT_EQ(gFindTreeItemByData(r, 42), y);
    EXPECT_EQ(gFindTreeItemByData(z, 42), nullptr);
    // r is still collapsed, so only r and z are visible and z is at index 1; after
    // gExpandTreeItemAll the rows are r, x, y, z and z is at index 3.
    EXPECT_EQ(gGetVisibleItemIndex(&tree, z), 1);
    gExpandTreeItemAll(r);
    EXPECT_TRUE(x->isExpanded());
    EXPECT_EQ(gGetVisibleItemIndex(&tree, z), 3);
    EXPECT_EQ(gGetVisibleItemIndex(&tree, nullptr), 0);
    EXPECT_EQ(gGetVisibleItemAt(&tree, 2), y);
    EXPECT_EQ(gGetVisibleItemAt(&tree, 99), z) << "past the end: the last visible item";

    std::vector<PATH_TREE_RECORD> records;
    CPathTree paths(&tree, &records);
    // The root and every folder carry -1 as data; only leaves carry record indices.
    QTreeWidgetItem* root = paths.Reset(u"全部");
    EXPECT_EQ(gGetTreeItemData(root), -1);
    // Each path adds one item per segment under the root; repeating a path reuses its leaf, so
    // three records land on prog.
    QTreeWidgetItem* prog = paths.AddPath(u"程序/青岚程序", 1, 10);
    paths.AddPath(u"程序/青岚程序", 2, 20);
    paths.AddPath(u"程序/B", 3, 30);
    paths.AddPath(u"程序/A", 4, 40);
    paths.AddPath(u"程序/青岚程序", 5, 50);
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* folder = root->child(0);
    ASSERT_EQ(folder->childCount(), 3);
    EXPECT_EQ(folder->child(0)->text(0), "A") << "folders are inserted sorted";
    EXPECT_EQ(folder->child(1)->text(0), "B");
    EXPECT_EQ(folder->child(2), prog);
    EXPECT_EQ(gGetTreeItemData(folder), -1);
    // Three records hang on one folder, chained in the order they came.
    int64_t i = gGetTreeItemData(prog);
    std::vector<int64_t> chain;
    for (; i >= 0; i = records[size_t(i)].next) chain.push_back(records[size_t(i)].value1);
    EXPECT_EQ(chain, (std::vector<int64_t>{1, 2, 5}));
}

}  // namespace
