// The palette's group buttons and list, and the splitter bar's moves.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "android/designer/qt/drawerwindow.h"
#include "android/designer/qt/layoutattrvalue.h"
#include "android/designer/qt/trackbar.h"
#include "android/designer/wincontrolsetting.h"

namespace {

// Keeps every notification in arrival order so the tests can check what was sent and how often.
class RecordingDrawerNotify : public IDrawerNotify {
public:
    void OnDrawerGroupOpened(int64_t index, const std::u16string& name) override { opened.push_back({index, name}); }
    void OnDrawerItemDrag(CWinControlSetting* setting) override { dragged.push_back(setting); }
    std::vector<std::pair<int64_t, std::u16string>> opened;
    std::vector<CWinControlSetting*> dragged;
};

TEST(DrawerWindow, GroupsStackAroundTheListOfTheOpenGroup) {
    RecordingDrawerNotify notify;
    CDrawerWindow drawer(&notify);
    drawer.resize(150, 400);
    drawer.show();
    // With no groups, nothing is opened and the list fills the whole drawer.
    drawer.SetGroups({});
    EXPECT_TRUE(notify.opened.empty());
    EXPECT_EQ(drawer.GetList()->geometry(), drawer.rect());

    drawer.SetGroups({u"甲", u"乙", u"丙", u"丁"});
    // Setting groups opens the first one at once and reports index 0 with its name.
    ASSERT_EQ(notify.opened.size(), 1u);
    EXPECT_EQ(notify.opened[0], (std::pair<int64_t, std::u16string>{0, u"甲"}));
    drawer.OnButtonClicked(2);
    EXPECT_EQ(notify.opened.back(), (std::pair<int64_t, std::u16string>{2, u"丙"}));
    // Buttons 0 to 2 sit above the open list at multiples of the button height, and button 3 sits
    // at the bottom: its bottom edge is 400, the drawer's height.
    const int h = drawer.GetButton(0)->height();
    EXPECT_EQ(drawer.GetButton(0)->y(), 0);
    EXPECT_EQ(drawer.GetButton(1)->y(), h);
    EXPECT_EQ(drawer.GetButton(2)->y(), 2 * h);
    EXPECT_EQ(drawer.GetList()->y(), 3 * h);
    EXPECT_EQ(drawer.GetButton(3)->y() + h, 400);
    // The open group's header sends nothing.
    drawer.OnButtonClicked(2);
    EXPECT_EQ(notify.opened.size(), 2u);
}

TEST(DrawerWindow, APressOnAnItemStartsADragAndTheEmptyAreaDoesNot) {
    RecordingDrawerNotify notify;
    CDrawerWindow drawer(&notify);
    drawer.resize(150, 400);
    drawer.show();
    drawer.SetGroups({u"甲"});
    // The recording notify only stores this pointer and compares it.
    auto* fake = reinterpret_cast<CWinControlSetting*>(intptr_t(0x1000));
    // The item's value carries the setting pointer as an integer, and a press on the item hands it
    // back through OnDrawerItemDrag.
    drawer.GetList()->AddItem(u"Button", -1, int64_t(reinterpret_cast<intptr_t>(fake)));
    QWidget* viewport = drawer.GetList()->viewport();
    // Sends a left press and release at a viewport point.
    auto press = [&](QPoint at) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &r);
    };
    press(drawer.GetList()->visualItemRect(drawer.GetList()->item(0)).center());
    ASSERT_EQ(notify.dragged.size(), 1u);
    EXPECT_EQ(notify.dragged[0], fake);
    // A point 5 pixels above the viewport's bottom lies below the only item, so no drag is
    // reported.
    press(QPoint(10, viewport->height() - 5));
    EXPECT_EQ(notify.dragged.size(), 1u);
}

class RecordingTrackNotify : public ITrackBarNotify {
public:
    void OnTrackBarMoved(bool vertical, int32_t old_position, int32_t new_position, int32_t id) override {
        moves.push_back({old_position, new_position, id});
        last_vertical = vertical;
    }
    struct Move {
        int32_t from, to, id;
    };
    std::vector<Move> moves;
    bool last_vertical = false;
};

TEST(TrackBar, ReportsOnlyACommittedMoveClampedToTheParent) {
    QWidget parent;
    parent.resize(500, 300);
    RecordingTrackNotify notify;
    // The bar is vertical, and 2056 is the id passed back with each move.
    CTrackBar bar(true, &notify, 2056, &parent);
    bar.setGeometry(100, 0, 7, 300);
    parent.show();
    const QPoint start = bar.mapToGlobal(QPoint(3, 50));

    // Released where it started: nothing.
    bar.BeginTrack(start);
    // The second argument true commits the move, and a release at the start point reports nothing.
    bar.TrackTo(start, true);
    EXPECT_TRUE(notify.moves.empty());
    // Escape cancels.
    bar.BeginTrack(start);
    bar.TrackTo(start + QPoint(40, 9), false);
    // The ghost follows the mouse: 100 + 40 = 140, and the vertical 9 is ignored for a vertical
    // bar.
    EXPECT_EQ(bar.GetGhostPosition(), 140);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&bar, &esc);
    EXPECT_FALSE(bar.IsTracking());
    EXPECT_TRUE(notify.moves.empty());
    // A move past the right edge stops at the parent's width less the bar's.
    bar.BeginTrack(start);
    bar.TrackTo(start + QPoint(1000, 0), true);
    ASSERT_EQ(notify.moves.size(), 1u);
    EXPECT_EQ(notify.moves[0].from, 100);
    // The parent is 500 wide and the bar 7, so the move stops at 493.
    EXPECT_EQ(notify.moves[0].to, 493);
    EXPECT_EQ(notify.moves[0].id, 2056);
    EXPECT_TRUE(notify.last_vertical);
    EXPECT_EQ(bar.x(), 100);  // the owner moves the panes
}

TEST(LayoutRowValue, DoublesAndEnumsTurnIntoAttributeTexts) {
    CWinControlDesignAttr frac;
    frac.data_type = DESIGN_DATA_DOUBLE;
    frac.min_value = 0;
    frac.max_value = 1;
    // A double past the attribute's range is clamped: 1.5 becomes "1" for the range 0 to 1.
    EXPECT_EQ(gLayoutRowValue(LayoutRowKind::Double, &frac, -1, u"1.5"), u"1");
    EXPECT_EQ(gLayoutRowValue(LayoutRowKind::Double, &frac, -1, u"0.25"), u"0.25");
    // A text that is not a number gives an empty value.
    EXPECT_EQ(gLayoutRowValue(LayoutRowKind::Double, &frac, -1, u"x"), u"");
    EXPECT_EQ(gLayoutRowShown(LayoutRowKind::Bool, nullptr, -1, u"true"), u"真");
    // The "[无]" entry gives an empty value, and "12abc" is not an int, so nothing is shown for it.
    EXPECT_EQ(gLayoutRowValue(LayoutRowKind::Bool, nullptr, -1, u"[无]"), u"");
    EXPECT_EQ(gLayoutRowShown(LayoutRowKind::Int, nullptr, -1, u"12abc"), u"");
    // A short lower-case colour is shown in its six-digit upper-case form.
    EXPECT_EQ(gLayoutRowShown(LayoutRowKind::Color, nullptr, -1, u"#f00"), u"#FF0000");
}

}  // namespace
