// Sideways scrolling of the program viewer: tables wider than the window
// (statement and comment lines wrap instead). The owner's horizontal bar gets the range the widest
// row needs; moving the caret past the window's right scrolls so that it
// shows and Home scrolls back; a scroll request from the bar shifts the text
// area (the margin stays), and clicks, the caret pixel and the column
// dividers follow the shifted text.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "codepadfixture.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nerowpainter.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 420;
constexpr int32_t kUnit = 24;  // pixels of one sideways scroll unit

std::u16string LongLine() {
    std::u16string text = u"调试输出(";
    for (int i = 0; i < 12; ++i) text += u"abcdefghijklmnop";
    return text + u")";
}

// Class 甲 with a member variable 名称 and a method 计算 whose one parameter
// has a name far wider than the window.
class CodepadHScrollTest : public CCodepadDocTest<> {
protected:
    CodepadHScrollTest() : CCodepadDocTest(kWidth, kHeight) {
        member_ = gAddTestMember(Data(), u"名称", u"文本型");
        CPrgElement* method = gAddTestMethod(Data(), {u"返回"});
        wide_ = method->GetOrCreateChildGroup(0)->InsertNewElement(PRG_VARIABLE, -1);
        wide_->SetText(LongLine().c_str());
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->resize(kWidth, kHeight);
        measurer_ = new CNEQtMeasurer(gMakeNEFont(Settings().GetFont()));
    }
    ~CodepadHScrollTest() override { delete measurer_; }

    CNEDocSetting& Settings() { return *const_cast<CNEDocSetting*>(Data().GetSettings()); }
    int32_t TextAreaLeft() { return gGetTextAreaLeft(Settings(), &Data()); }
    int64_t Row() { return gGetFirstEntryRow(wide_); }
    std::u16string Text() { return std::u16string(wide_->GetText()); }
    // Where the wide name's text begins with the view unscrolled.
    int32_t TextLeft() {
        RowInfo info;
        EXPECT_TRUE(Data().GetRowInfo(Row(), info));
        return gGetCellTextLeft(Settings(), info, gGetElementIndent(Settings(), wide_), 0);
    }
    // Where a character of the wide name stands with the view unscrolled.
    int32_t ContentX(int64_t character) {
        const std::u16string text = Text();
        return TextLeft() + measurer_->MeasureText(text.c_str(), character);
    }
    // The right edge of the widest row, unscrolled.
    int32_t WidestRight() {
        int32_t right = 0;
        RowInfo info;
        for (bool ok = Data().GetRowInfo(0, info); ok; ok = Data().NextRow(info)) {
            NE_COLUMN_WIDTHS widths;
            int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
            const int32_t x = gGetElementIndent(Settings(), info.element);
            const int n = gGetCellEdges(*measurer_, Settings(), info, x, x, widths, lefts, rights);
            for (int i = 0; i < n; ++i) right = std::max(right, rights[i]);
        }
        return right;
    }
    int32_t CaretX() { return gCaretX(viewer_); }
    int32_t CaretMidY() { return gCaretMidY(viewer_); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        gSendKey(window_, key, mods, text);
    }
    QImage Grab() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The caret shows: inside the text area, its bar within the window.
    void ExpectCaretShows() {
        const int32_t x = CaretX();
        EXPECT_GE(x, TextAreaLeft());
        EXPECT_LE(x + 2, window_->width());
    }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CNEQtMeasurer* measurer_ = nullptr;
    CPrgElement* member_ = nullptr;
    CPrgElement* wide_ = nullptr;
};

TEST_F(CodepadHScrollTest, TheBarsRangeComesFromTheWidestRow) {
    ASSERT_GT(ContentX(int64_t(Text().size())), kWidth * 2);
    const int32_t last = viewer_->GetHScrollMax();
    EXPECT_EQ(owner_.range_min[0], 0);
    EXPECT_EQ(owner_.range_max[0], last);
    // The last position shows the widest row's end with room for the caret.
    const int32_t end = WidestRight();
    ASSERT_GE(end, ContentX(int64_t(Text().size())));
    EXPECT_GE(last * kUnit, end + 2 - window_->width());
    EXPECT_LE(last * kUnit, end + 2 - window_->width() + 3 * kUnit);

    // A wider window needs less; one wider than every row none.
    window_->resize(kWidth + 5 * kUnit, kHeight);
    EXPECT_EQ(owner_.range_max[0], viewer_->GetHScrollMax());
    EXPECT_LT(viewer_->GetHScrollMax(), last);
    window_->resize(end + 100, kHeight);
    EXPECT_EQ(viewer_->GetHScrollMax(), 0);
    EXPECT_EQ(owner_.range_max[0], 0);

    // A narrower window after scrolling to the end keeps the position
    // inside the new range.
    window_->resize(kWidth, kHeight);
    viewer_->OnOwnerScroll(SCROLL_BAR_HORZ, SCROLL_BOTTOM, 0);
    EXPECT_EQ(viewer_->GetHScrollPos(), last);
    window_->resize(kWidth + 5 * kUnit, kHeight);
    EXPECT_EQ(viewer_->GetHScrollPos(), viewer_->GetHScrollMax());
    EXPECT_EQ(owner_.position[0], viewer_->GetHScrollPos());
}

TEST_F(CodepadHScrollTest, EndAndTypingScrollToTheCaretAndHomeScrollsBack) {
    viewer_->SetCaret(NE_CARET{Row(), 0, 0}, false);
    EXPECT_EQ(viewer_->GetHScrollPos(), 0);
    EXPECT_EQ(CaretX(), ContentX(0));

    Key(Qt::Key_End);
    const int64_t end = int64_t(Text().size());
    ASSERT_EQ(viewer_->GetCaret().character, end);
    const int32_t position = viewer_->GetHScrollPos();
    EXPECT_GT(position, 0);
    EXPECT_EQ(owner_.position[0], position);
    EXPECT_EQ(CaretX(), ContentX(end) - position * kUnit);
    ExpectCaretShows();

    // Typing at the end: the row grows, the range with it, and the caret
    // stays in view.
    const int32_t range = owner_.range_max[0];
    for (int i = 0; i < 12; ++i) Key(Qt::Key_W, Qt::NoModifier, QStringLiteral("w"));
    ASSERT_EQ(Text().size(), size_t(end + 12));
    EXPECT_GT(owner_.range_max[0], range);
    EXPECT_GT(viewer_->GetHScrollPos(), position);
    EXPECT_EQ(owner_.position[0], viewer_->GetHScrollPos());
    EXPECT_EQ(CaretX(), ContentX(end + 12) - viewer_->GetHScrollPos() * kUnit);
    ExpectCaretShows();

    // Left inside the shown part does not scroll.
    const int32_t now = viewer_->GetHScrollPos();
    Key(Qt::Key_Left);
    EXPECT_EQ(viewer_->GetHScrollPos(), now);

    Key(Qt::Key_Home);
    EXPECT_EQ(viewer_->GetCaret().character, 0);
    EXPECT_EQ(viewer_->GetHScrollPos(), 0);
    EXPECT_EQ(owner_.position[0], 0);
    EXPECT_EQ(CaretX(), ContentX(0));
}

TEST_F(CodepadHScrollTest, ScrollRequestsShiftTheTextAreaAndClicksFollow) {
    // The caret on another row, so the wide row is painted alike both times.
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(member_), 0, 0}, false);
    const int32_t row_y = [&] {
        int32_t top = 0;
        EXPECT_TRUE(viewer_->GetRowTop(Row(), &top));
        return top + Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    }();
    const int32_t line = Settings().GetFontHeight();
    const QImage before = Grab();

    const struct {
        int32_t code, position, expected;
    } steps[] = {
        {SCROLL_LINE_DOWN, 0, 1},      {SCROLL_LINE_DOWN, 0, 2},         {SCROLL_LINE_UP, 0, 1},
        {SCROLL_THUMB_POSITION, 5, 5}, {SCROLL_LINE_UP, 0, 4},           {SCROLL_TOP, 0, 0},
        {SCROLL_LINE_UP, 0, 0},        {SCROLL_THUMB_TRACK, 100000, -1},  // clamped to the last
        {SCROLL_LINE_DOWN, 0, -1},     {SCROLL_THUMB_POSITION, 4, 4},
    };
    for (const auto& step : steps) {
        viewer_->OnOwnerScroll(SCROLL_BAR_HORZ, step.code, step.position);
        const int32_t expected = step.expected < 0 ? viewer_->GetHScrollMax() : step.expected;
        EXPECT_EQ(viewer_->GetHScrollPos(), expected) << step.code << " " << step.position;
        EXPECT_EQ(owner_.position[0], expected);
    }
    // A page is half the text area.
    viewer_->OnOwnerScroll(SCROLL_BAR_HORZ, SCROLL_PAGE_DOWN, 0);
    const int32_t page = (kWidth - TextAreaLeft()) / (2 * kUnit);
    EXPECT_EQ(viewer_->GetHScrollPos(), 4 + page);
    viewer_->OnOwnerScroll(SCROLL_BAR_HORZ, SCROLL_PAGE_UP, 0);
    ASSERT_EQ(viewer_->GetHScrollPos(), 4);
    // The vertical bar is untouched.
    EXPECT_EQ(viewer_->GetTopRow(), 0);

    // The text area shows what stood 4 units further right; the margin stays.
    const int32_t shift = 4 * kUnit;
    const QImage after = Grab();
    int same = 0, compared = 0, margin_differs = 0;
    for (int y = row_y; y < row_y + line; ++y) {
        for (int x = TextAreaLeft(); x + shift < kWidth; ++x) {
            ++compared;
            same += after.pixel(x, y) == before.pixel(x + shift, y);
        }
        for (int x = 0; x < TextAreaLeft(); ++x) margin_differs += after.pixel(x, y) != before.pixel(x, y);
    }
    EXPECT_EQ(same, compared);
    EXPECT_EQ(margin_differs, 0);
    // And it did move: the unshifted picture differs.
    int unshifted_differs = 0;
    for (int y = row_y; y < row_y + line; ++y)
        for (int x = TextAreaLeft(); x < kWidth; ++x) unshifted_differs += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_GT(unshifted_differs, 0);

    // A click lands on the character under the mouse in the shifted text,
    // and does not scroll, the caret being in view.
    const int32_t click_x = TextAreaLeft() + 60;
    const std::u16string text = Text();
    const int64_t expected = gGetCharacterAt(*measurer_, text.c_str(), int64_t(text.size()),
                                             click_x + shift - TextLeft());
    ASSERT_GT(expected, 0);
    gClickWindow(window_, click_x, row_y + line / 2);
    EXPECT_EQ(viewer_->GetCaret().row, Row());
    EXPECT_EQ(viewer_->GetCaret().character, expected);
    EXPECT_EQ(viewer_->GetHScrollPos(), 4);
    EXPECT_EQ(CaretX(), ContentX(expected) - shift);
    EXPECT_EQ(CaretMidY(), row_y + line / 2);
}

TEST_F(CodepadHScrollTest, ColumnDividersAndTheirHitsFollowTheScroll) {
    const int64_t row = gGetFirstEntryRow(member_);
    const int cell = gRowCellOfKind(Data(), row, NE_CELL_INITIAL_VALUE);
    ASSERT_GE(cell, 0);
    int32_t divider = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(row, cell, &divider, &left));
    viewer_->OnOwnerScroll(SCROLL_BAR_HORZ, SCROLL_THUMB_POSITION, 2);
    ASSERT_EQ(viewer_->GetHScrollPos(), 2);
    int32_t moved = 0, moved_left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(row, cell, &moved, &moved_left));
    EXPECT_EQ(moved, divider - 2 * kUnit);
    EXPECT_EQ(moved_left, left - 2 * kUnit);
    ASSERT_GT(moved, TextAreaLeft());
    ASSERT_LT(moved, kWidth);

    int32_t top = 0;
    ASSERT_TRUE(viewer_->GetRowTop(row, &top));
    const int32_t y = top + Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y) + Settings().GetFontHeight() / 2;
    NE_HIT hit;
    EXPECT_EQ(viewer_->HitTestKind(moved, y, &hit), NE_HIT_COLUMN_BORDER);
    EXPECT_EQ(hit.column_right, moved);
    if (divider - moved > 8) {
        EXPECT_NE(viewer_->HitTestKind(divider, y, nullptr), NE_HIT_COLUMN_BORDER);
    }

    // The caret placed into the cell by a click stands at the shifted text.
    viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
    EXPECT_EQ(viewer_->GetHScrollPos(), 2);
    EXPECT_EQ(CaretX(), moved_left + Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X));
}

}  // namespace

namespace {

void SendMouse(QWidget* window, QEvent::Type type, int32_t x, int32_t y, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    const QPointF at(x, y);
    QMouseEvent event(type, at, window->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// A selection dragged past the window's right edge follows the pointer
// sideways, a little further on every tick; back into the margin it goes left.
TEST_F(CodepadHScrollTest, ADragPastTheRightEdgeScrollsSideways) {
    viewer_->SetCaret(NE_CARET{Row(), 0, 0}, false);
    const int32_t y = CaretMidY();
    auto* window = static_cast<CNEPrgViewerWnd*>(window_);
    SendMouse(window_, QEvent::MouseButtonPress, TextAreaLeft() + 150, y, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(window->IsTrackingMouse());
    const int64_t start = viewer_->GetCaret().character;
    SendMouse(window_, QEvent::MouseMove, kWidth + 30, y, Qt::NoButton, Qt::LeftButton);
    int32_t position = viewer_->GetHScrollPos();
    EXPECT_GT(position, 0);
    for (int tick = 0; tick < 3; ++tick) {
        window->OnTrackTimer();
        EXPECT_GT(viewer_->GetHScrollPos(), position);
        position = viewer_->GetHScrollPos();
        EXPECT_EQ(owner_.position[0], position);
        ExpectCaretShows();
    }
    EXPECT_EQ(viewer_->GetAnchor().character, start);
    EXPECT_GT(viewer_->GetCaret().character, start);
    // Into the margin: back to the left, a unit a tick through the owner.
    owner_.forward_to = viewer_;
    SendMouse(window_, QEvent::MouseMove, TextAreaLeft() - 10, y, Qt::NoButton, Qt::LeftButton);
    position = viewer_->GetHScrollPos();
    for (int tick = 0; tick < 3; ++tick) {
        window->OnTrackTimer();
        EXPECT_EQ(viewer_->GetHScrollPos(), position - 1);
        position = viewer_->GetHScrollPos();
    }
    EXPECT_EQ(owner_.scrolls.back(), (std::pair<int32_t, int32_t>{SCROLL_BAR_HORZ, SCROLL_LINE_UP}));
    EXPECT_LT(viewer_->GetCaret().character, viewer_->GetAnchor().character + 40);
    SendMouse(window_, QEvent::MouseButtonRelease, TextAreaLeft() - 10, y, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(window->IsTrackingMouse());
    ExpectCaretShows();
}

}  // namespace
