// The design surface offscreen: screen geometry, layout, hit testing, drop
// targets and the drag state machine.
#include <QApplication>
#include <QMouseEvent>

#include "surfacetesting.h"

namespace {

// Fixture that drives a real CPADesignerWindow through a RecordingSurfaceOwner. Tests read the
// owner's recorded selection, moves, inserts and context-menu count instead of a real document.
class SurfaceTest : public ::testing::Test, public DesignTreeFixture {
protected:
    // owner_ is declared before surface_, so it is built first and the pointer handed to the
    // surface is already valid. Swapping the declarations would give the surface an unconstructed
    // owner.
    SurfaceTest() : owner_(&services_), surface_(&owner_) {
        surface_.resize(420, 600);
        surface_.SetRoot(&root_);
        // The 420-pixel-wide widget leaves room around the 320x480 preview. The layout numbers
        // asserted below are derived from this preview size.
        surface_.SetPreviewSize(320, 480);
        surface_.show();
    }
    // A point of the viewport over the content point.
    QPoint Client(int x, int y) const {
        // Content coordinates become viewport coordinates by subtracting the scroll position,
        // which is counted in kScrollUnit steps. With no scrolling the two coincide.
        return QPoint(x - surface_.GetScrollX() * CPADesignerWindow::kScrollUnit,
                      y - surface_.GetScrollY() * CPADesignerWindow::kScrollUnit);
    }
    QPoint Global(int x, int y) const { return surface_.viewport()->mapToGlobal(Client(x, y)); }
    void SendMouse(QEvent::Type type, Qt::MouseButton button, const QPoint& client) {
        // A release reports no buttons still held, while a press reports the pressed button. This
        // matches what a real mouse produces for a single-button click.
        QMouseEvent e(type, QPointF(client), QPointF(surface_.viewport()->mapToGlobal(client)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(surface_.viewport(), &e);
    }

    RecordingSurfaceOwner owner_;
    CPADesignerWindow surface_;
};

TEST(SurfaceGeometry, TinyPreviewSizesGrowToTheBitmapsAndBars) {
    // A null services pointer is enough here, since only geometry is queried.
    RecordingSurfaceOwner owner(nullptr);
    CPADesignerWindow surface(&owner);
    surface.SetPreviewSize(10, 10);
    // The 10x10 request is raised to a minimum of 120x128, placed at offset 3.
    EXPECT_EQ(surface.GetScreenRect(), (UI_RECT{3, 3, 123, 131}));
    // The content area starts 60 pixels below the screen top (3 + 60 = 63) and ends 36 pixels
    // above its bottom (131 - 36 = 95). The 320x480 case below keeps the same 60 and 36.
    EXPECT_EQ(surface.GetContentArea(), (UI_RECT{3, 63, 123, 95}));
    surface.SetPreviewSize(320, 480);
    EXPECT_EQ(surface.GetScreenRect(), (UI_RECT{3, 3, 323, 483}));
    EXPECT_EQ(surface.GetContentArea(), (UI_RECT{3, 63, 323, 447}));
}

TEST_F(SurfaceTest, LaysTheRootOutInTheContentAreaAndHitsTheTopmostControl) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    CAndroidWinControl* b = Add(&root_, text_, 100, u"B");
    surface_.SetDirty();
    surface_.Relayout();
    // The root sits inside the frame's margins.
    EXPECT_EQ(root_.rect, (UI_RECT{6, 6, 314, 378}));
    const UI_RECT ra = surface_.GetAbsoluteRect(a);
    const UI_RECT rb = surface_.GetAbsoluteRect(b);
    // An absolute rect is the content-area top plus the root's offset plus the child's own offset.
    EXPECT_EQ(ra.top, 63 + root_.rect.top + a->rect.top);
    EXPECT_EQ(ra.bottom - ra.top, 100);
    EXPECT_EQ(surface_.HitTest(Client(ra.left + 5, ra.top + 5)), a);
    // B's last row, bottom - 1, still hits B, so the bottom edge is exclusive.
    EXPECT_EQ(surface_.HitTest(Client(rb.left + 5, rb.bottom - 1)), b);
    // Below both children only the root is hit.
    EXPECT_EQ(surface_.HitTest(Client(100, rb.bottom + 20)), &root_);
    // The status and title bars are no control.
    EXPECT_EQ(surface_.HitTest(Client(100, 20)), nullptr);
}

TEST_F(SurfaceTest, DropBeforeADraggedControlIsRefused) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    CAndroidWinControl* b = Add(&root_, text_, 100, u"B");
    surface_.SetDirty();
    surface_.Relayout();
    // B is selected, so a move drags B, and dropping just in front of B itself is refused.
    owner_.selection = {b};
    const UI_RECT ra = surface_.GetAbsoluteRect(a);
    const UI_RECT rb = surface_.GetAbsoluteRect(b);
    DROP_TARGET t;
    // Into the upper half of B: before B, which is being dragged.
    EXPECT_EQ(surface_.FindDropContainer(Client(50, rb.top + 10), true, t), nullptr);
    // Copying does not exclude: before B is fine.
    ASSERT_EQ(surface_.FindDropContainer(Client(50, rb.top + 10), false, t), &root_);
    // Index 1 means the drop lands between A and B.
    EXPECT_EQ(t.index, 1);
    // Above A: before A.
    ASSERT_EQ(surface_.FindDropContainer(Client(50, ra.top + 10), true, t), &root_);
    EXPECT_EQ(t.index, 0);
    // For index 0 the indicator line sits 3 pixels below the root's absolute top.
    EXPECT_EQ(t.indicator.top, 63 + root_.rect.top + 3);
    // A non-container is no target, nor is anything without a selection.
    owner_.selection.clear();
    // The root is still under the point here, so the null result comes from the empty selection.
    EXPECT_EQ(surface_.FindDropContainer(Client(50, ra.top + 10), true, t), nullptr);
}

TEST_F(SurfaceTest, RightButtonCancelsADragAndItsReleaseOpensNoMenu) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    Add(&root_, text_, 100, u"B");
    surface_.SetDirty();
    surface_.Relayout();
    owner_.selection = {a};
    const UI_RECT ra = surface_.GetAbsoluteRect(a);
    // BeginDrag takes global screen points, while SendMouse takes viewport points.
    ASSERT_TRUE(surface_.BeginDrag(nullptr, Global(20, ra.top + 5)));
    surface_.DragMouse(Global(20, ra.bottom + 150), false, Qt::NoModifier);
    EXPECT_EQ(surface_.GetDropCursor(), CPADesignerWindow::DropCursor::Move);
    EXPECT_FALSE(surface_.GetIndicator().isEmpty());
    // A right press during a drag cancels it and clears the indicator. Its matching release must
    // then be swallowed rather than opening the context menu.
    SendMouse(QEvent::MouseButtonPress, Qt::RightButton, Client(20, ra.bottom + 150));
    EXPECT_FALSE(surface_.IsDragging());
    EXPECT_TRUE(surface_.GetIndicator().isEmpty());
    SendMouse(QEvent::MouseButtonRelease, Qt::RightButton, Client(20, ra.bottom + 150));
    EXPECT_EQ(owner_.context_menus, 0);
    EXPECT_TRUE(owner_.moves.empty());
    // The next right click opens the menu.
    SendMouse(QEvent::MouseButtonPress, Qt::RightButton, Client(20, ra.bottom + 150));
    SendMouse(QEvent::MouseButtonRelease, Qt::RightButton, Client(20, ra.bottom + 150));
    // Only that one release was suppressed; later right clicks behave normally.
    EXPECT_EQ(owner_.context_menus, 1);
}

TEST_F(SurfaceTest, DropsMoveCopyOrInsertRelativeToTheTarget) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    CAndroidWinControl* b = Add(&root_, text_, 100, u"B");
    surface_.SetDirty();
    surface_.Relayout();
    const UI_RECT ra = surface_.GetAbsoluteRect(a);
    const UI_RECT rb = surface_.GetAbsoluteRect(b);
    struct Case {
        CWinControlSetting* palette;
        Qt::KeyboardModifiers modifiers;
        int drop_y;
        CAndroidWinControl* anchor;
        int32_t mode;
        bool copy;
    };
    // Shift turns a move into a copy. A non-null palette setting makes the drop an insert of a new
    // control instead of a move of the selection.
    const Case cases[] = {
        {nullptr, Qt::NoModifier, rb.bottom + 50, b, INSERT_AFTER, false},   // A after B
        {nullptr, Qt::ShiftModifier, ra.top + 5, &root_, INSERT_INTO, true},  // a copy first
        {text_, Qt::NoModifier, rb.top + 5, b, INSERT_BEFORE, false},        // a new control before B
    };
    for (const Case& c : cases) {
        owner_.selection = {a};
        owner_.moves.clear();
        owner_.inserts.clear();
        // The selection and the recorded drops are reset on each pass, so the single expected drop
        // belongs to this case alone.
        ASSERT_TRUE(surface_.BeginDrag(c.palette, Global(20, ra.top + 50)));
        surface_.DragMouse(Global(20, c.drop_y), false, c.modifiers);
        // The second call, with its flag set, performs the drop and ends the drag.
        surface_.DragMouse(Global(20, c.drop_y), true, c.modifiers);
        EXPECT_FALSE(surface_.IsDragging());
        EXPECT_TRUE(surface_.LastDragStarted());
        // Palette drags are recorded as inserts, selection drags as moves.
        const auto& drops = c.palette ? owner_.inserts : owner_.moves;
        ASSERT_EQ(drops.size(), 1u) << c.drop_y;
        EXPECT_EQ(drops[0].anchor, c.anchor);
        EXPECT_EQ(drops[0].mode, c.mode);
        EXPECT_EQ(drops[0].copy, c.copy);
        if (c.palette) {
            EXPECT_EQ(drops[0].setting, c.palette);
        }
    }
}

TEST_F(SurfaceTest, ClickOnASelectedControlSelectsOnlyItAndCtrlClickRemovesIt) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    CAndroidWinControl* b = Add(&root_, text_, 100, u"B");
    surface_.SetDirty();
    surface_.Relayout();
    owner_.selection = {a, b};
    const UI_RECT ra = surface_.GetAbsoluteRect(a);
    // A left press on a control enters the drag state at once, before any movement.
    SendMouse(QEvent::MouseButtonPress, Qt::LeftButton, Client(20, ra.top + 5));
    EXPECT_TRUE(surface_.IsDragging());
    // Releasing after a 1-pixel move never starts a real drag. The press then counts as a click,
    // which narrows the selection to the clicked control.
    SendMouse(QEvent::MouseButtonRelease, Qt::LeftButton, Client(21, ra.top + 6));
    EXPECT_FALSE(surface_.IsDragging());
    EXPECT_FALSE(surface_.LastDragStarted());
    EXPECT_EQ(owner_.selection, (std::vector<CAndroidWinControl*>{a}));

    // Ctrl-click toggles A out of the selection and does not enter the drag state.
    QMouseEvent ctrl(QEvent::MouseButtonPress, QPointF(Client(20, ra.top + 5)),
                     QPointF(Global(20, ra.top + 5)), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(surface_.viewport(), &ctrl);
    EXPECT_TRUE(owner_.selection.empty());
    EXPECT_FALSE(surface_.IsDragging());
}

TEST_F(SurfaceTest, EscapeEndsADragWithoutChanges) {
    CAndroidWinControl* a = Add(&root_, text_, 100, u"A");
    Add(&root_, text_, 100, u"B");
    owner_.selection = {a};
    // No Relayout happens in this test; only cancellation is checked, not drop geometry.
    ASSERT_TRUE(surface_.BeginDrag(nullptr, Global(20, 100)));
    surface_.DragMouse(Global(20, 400), false, Qt::NoModifier);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key is sent to the surface widget itself, not to its viewport.
    QApplication::sendEvent(&surface_, &esc);
    EXPECT_FALSE(surface_.IsDragging());
    EXPECT_TRUE(owner_.moves.empty());
}

TEST_F(SurfaceTest, AutoScrollSpeedFollowsTheDistanceFromTheMonitorEdge) {
    // A tall layout, so that the view can scroll down.
    Add(&root_, text_, 100, u"A");
    surface_.resize(420, 200);
    // A 900-high preview in a 200-high widget gives the view room to scroll down.
    surface_.SetPreviewSize(320, 900);
    owner_.selection = {root_.GetChild(0)};
    const QRect win(surface_.viewport()->mapToGlobal(QPoint(0, 0)), surface_.viewport()->size());
    // The monitor extends 200 pixels above and below the view, so the distance to the monitor edge
    // can be set apart from the distance to the view.
    surface_.SetMonitorRect(QRect(win.left() - 500, win.top() - 200, 2000, win.height() + 400));
    ASSERT_TRUE(surface_.BeginDrag(nullptr, win.center()));
    // 10 pixels below the view, 190 from the monitor's edge: slow.
    surface_.DragMouse(QPoint(win.center().x(), win.top() + win.height() + 10), false, Qt::NoModifier);
    const int before = surface_.GetScrollY();
    surface_.DragTick();
    EXPECT_EQ(surface_.GetScrollY(), before + 1);
    // 10 / 80 = 0.125, and (1 - 0.125) * 20 = 17.5, which lround rounds to 18, so the divisor is 1
    // + 18 = 19.
    EXPECT_EQ(surface_.GetScrollDivisor(), 1 + int(std::lround((1.0 - 10.0 / 80) * 20)));
    // Above the view at the monitor's top edge: every tick.
    surface_.DragMouse(QPoint(win.center().x(), win.top() - 200), false, Qt::NoModifier);
    // The 21 ticks give the speed time to settle before the divisor is read.
    for (int i = 0; i < 21; ++i) surface_.DragTick();
    EXPECT_EQ(surface_.GetScrollDivisor(), 1);
    // 80 or more pixels away from it: every 21st tick.
    surface_.DragMouse(QPoint(win.center().x(), win.top() - 100), false, Qt::NoModifier);
    for (int i = 0; i < 2; ++i) surface_.DragTick();
    // 21 is the slowest divisor, the 1 + 20 end of the same scale.
    EXPECT_EQ(surface_.GetScrollDivisor(), 21);
    // The drag is cancelled explicitly, since the test ends with it still active.
    surface_.CancelDrag(false);
}

}  // namespace
