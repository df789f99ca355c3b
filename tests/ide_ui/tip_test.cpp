// The tip window: its mark-up, its limits and placement, and the hover tips
// of the main frame under the test clock.
#include <QKeyEvent>
#include <QMouseEvent>

#include "ide/ui/tiphoverevent.h"
#include "ide/ui/tipmarkup.h"
#include "ide/ui/tipwnd.h"
#include "uitest.h"

namespace ui_test {
namespace {

// Every character 10 pixels wide and 14 high; records what is drawn.
class CFakeCanvas : public ITipCanvas {
public:
    struct Text {
        int32_t x, y;
        std::u16string text;
        uint32_t color;
        TIP_FONT_STYLE style;
    };
    void SetFontStyle(const TIP_FONT_STYLE& style) override { style_ = style; }
    int32_t TextWidth(const char16_t*, int64_t length) override { return int32_t(length) * 10; }
    int32_t TextHeight() override { return 14; }
    void DrawText(int32_t x, int32_t y, const char16_t* text, int64_t length, uint32_t color) override {
        drawn.push_back({x, y, std::u16string(text, size_t(length)), color, style_});
    }
    std::vector<Text> drawn;
    TIP_FONT_STYLE style_;
};

const TIP_COLORS kColors = {0xE1FFFF, 0xB4B4B4, 0x123456, 0x008000, 0x606060};

TIP_RENDER_RESULT Render(const std::u16string& text, CFakeCanvas& canvas) {
    return gRenderTipText(text.c_str(), canvas, kColors, 800, 600, 20);
}

TEST(TipMarkup, TagsChangeFontsAndColours) {
    const struct {
        const char16_t* text;
        std::vector<std::u16string> texts;
        std::vector<uint32_t> colors;
        std::vector<bool> bold;
    } cases[] = {
        {u"<@b@>x<@/b@>y", {u"x", u"y"}, {0x123456, 0x123456}, {true, false}},
        {u"<@ C = red @>a", {u"a"}, {0x0000FF}, {false}},
        {u"<@color@>a", {u"a"}, {0}, {false}},
        {u"<@c=blue@>a<@/c@>b", {u"a", u"b"}, {0xFF0000, 0x123456}, {false, false}},
        {u"<@c=HighLight@>a<@c=lowlight@>b<@c=gray@>c", {u"a", u"b", u"c"}, {0x008000, 0x606060, 0x808080},
         {false, false, false}},
        {u"<@c=ff@>a<@c=#ff@>b<@c=12g4@>c<@c=zz@>d", {u"a", u"b", u"c", u"d"}, {0xFF, 0, 0x12, 0},
         {false, false, false, false}},
        {u"a<b", {u"a<b"}, {0x123456}, {false}},
        {u"<@BOLD@>a<@unknown@>b", {u"a", u"b"}, {0x123456, 0x123456}, {true, true}},
        {u"<@b", {}, {}, {}},
        {u"x<@", {u"x"}, {0x123456}, {false}},
    };
    for (const auto& c : cases) {
        CFakeCanvas canvas;
        Render(c.text, canvas);
        std::string name = gUtf16ToUtf8(c.text);
        ASSERT_EQ(canvas.drawn.size(), c.texts.size()) << name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(canvas.drawn[i].text, c.texts[i]) << name;
            EXPECT_EQ(canvas.drawn[i].color, c.colors[i]) << name << " " << i;
            EXPECT_EQ(canvas.drawn[i].style.bold, c.bold[i]) << name << " " << i;
        }
    }
    // An unterminated "<@b" sets bold and draws nothing.
    CFakeCanvas canvas;
    Render(u"<@b", canvas);
    EXPECT_TRUE(canvas.style_.bold);
}

TEST(TipMarkup, BreaksParagraphsAndWindowColours) {
    const struct {
        const char16_t* text;
        int32_t lines;
        int32_t final_y;
    } cases[] = {
        {u"x<@br@>", 0, 5},           // a break at the very end adds no line
        {u"x<@br@>y", 1, 5 + 16},
        {u"<@p@>x", 0, 5},            // an opening p at a line start does nothing
        {u"<@/p@>x", 1, 5 + 24},      // a closing one breaks
        {u"a<@p@>x", 1, 5 + 24},
        {u"a\r\nb\rc\nd", 3, 5 + 48},
        {u"a\n\nb", 2, 5 + 16 + 8},  // an empty line is half a line high
    };
    for (const auto& c : cases) {
        CFakeCanvas canvas;
        TIP_RENDER_RESULT r = Render(c.text, canvas);
        EXPECT_EQ(r.lines, c.lines) << gUtf16ToUtf8(c.text);
        EXPECT_EQ(r.final_y, c.final_y) << gUtf16ToUtf8(c.text);
    }
    CFakeCanvas canvas;
    TIP_RENDER_RESULT r = Render(u"<@backcolor=ff@><@bordercolor@>a", canvas);
    EXPECT_EQ(r.back, 0xFFu);
    EXPECT_EQ(r.border, 0u);
    r = Render(u"<@backcolor=ff@><@/backcolor@>a", canvas);
    EXPECT_EQ(r.back, kColors.back);
    EXPECT_EQ(gTipWidth(r), 5 + 5 + 10);
    EXPECT_EQ(gTipHeight(r), 5 + 16 + 5);
}

TEST(TipMarkup, LineAndCharacterLimits) {
    CFakeCanvas canvas;
    TIP_RENDER_RESULT r = Render(std::u16string(80, u'a'), canvas);
    EXPECT_EQ(r.max_chars, 75);
    EXPECT_EQ(r.max_lines, 15);
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[0].text.size(), 75u);
    EXPECT_EQ(canvas.drawn[1].text.size(), 5u);
    // A run goes on counting the characters earlier runs left on the line.
    canvas.drawn.clear();
    Render(std::u16string(70, u'a') + u"<@b@>" + std::u16string(10, u'b'), canvas);
    ASSERT_EQ(canvas.drawn.size(), 3u);
    EXPECT_EQ(canvas.drawn[1].text, std::u16string(5, u'b'));
    EXPECT_EQ(canvas.drawn[2].y, 5 + 16);
    // A line end right at the limit makes no empty line.
    canvas.drawn.clear();
    r = Render(std::u16string(75, u'a') + u"\nb", canvas);
    EXPECT_EQ(r.lines, 1);
    // 20 lines: 15 show, the 15th as "...".
    canvas.drawn.clear();
    std::u16string many;
    for (int i = 0; i < 20; ++i) many += u"line\n";
    r = Render(many, canvas);
    EXPECT_TRUE(r.limited);
    ASSERT_EQ(canvas.drawn.size(), 15u);
    EXPECT_EQ(canvas.drawn[14].text, u"...");
    EXPECT_EQ(canvas.drawn[14].y, 5 + 14 * 16);
}

TEST(TipMarkup, Placement) {
    const struct {
        int32_t x, y, width, height;
        int32_t want_x, want_y;
    } cases[] = {
        {100, 100, 50, 30, 100, 120},     // below the point
        {780, 100, 50, 30, 725, 120},     // right edge: 25 pixels inside
        {100, 580, 50, 30, 100, 530},     // bottom: above the point
        {10, 10, 900, 700, 0, 0},         // never below 0
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        gPlaceTip(x, y, 20, c.width, c.height, 800, 600);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
    }
}

// A window of the main frame that answers hover requests.
class CHoverTarget : public QWidget {
public:
    using QWidget::QWidget;
    bool event(QEvent* event) override {
        if (event->type() == gTipWindowEventType()) {
            auto* hover = static_cast<CTipHoverEvent*>(event);
            ++requests;
            last_point = hover->GetRequest()->point;
            hover->GetRequest()->text->SetText(u"<@b@>提示<@/b@>");
            hover->SetAnswer(1);
            return true;
        }
        return QWidget::event(event);
    }
    int requests = 0;
    TIP_POINT last_point{};
};

class HoverTest : public CUiIdeTest {
protected:
    void SetUp() override {
        CUiIdeTest::SetUp();
        Start(false);
        tip_ = frame_->GetTipWindow();
        ASSERT_NE(tip_, nullptr);
        target_ = new CHoverTarget(frame_);
        target_->setGeometry(10, 10, 100, 100);
        tip_->SetCursorSource([this] { return cursor_; });
        tip_->SetWidgetFinder([this](const QPoint&) { return static_cast<QWidget*>(target_); });
    }
    // Timer passes every 160 ms until `until`.
    void RunUntil(int64_t until) {
        while (desktop_.tick + 160 <= until) {
            desktop_.tick += 160;
            tip_->OnHoverTimer();
        }
    }
    void Move(const QPoint& to, Qt::MouseButtons buttons = Qt::NoButton) {
        cursor_ = to;
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::NoButton, buttons, Qt::NoModifier);
        tip_->FilterInputMessage(&move);
    }
    CTipWnd* tip_ = nullptr;
    CHoverTarget* target_ = nullptr;
    QPoint cursor_{50, 60};
};

TEST_F(HoverTest, TipAfterRestGoneAfterThirtySecondsAndNoneAfterTyping) {
    EXPECT_EQ(uint32_t(gTipWindowEventType()), app_->Core().GetTipWindowMessage());
    int64_t start = desktop_.tick;
    tip_->OnHoverTimer();  // the cursor is new: remembered
    RunUntil(start + 160);
    EXPECT_FALSE(tip_->isVisible());
    RunUntil(start + 320);  // more than 299 ms of rest
    EXPECT_EQ(target_->requests, 1);
    EXPECT_TRUE(tip_->isVisible());
    EXPECT_EQ(tip_->GetText(), u"<@b@>提示<@/b@>");
    QPoint local = target_->mapFromGlobal(cursor_);
    EXPECT_EQ(target_->last_point.x, local.x());
    // At most 30 s while the mouse rests, then none until it moves.
    RunUntil(start + 320 + 29920);
    EXPECT_TRUE(tip_->isVisible());
    RunUntil(start + 320 + 30080);
    EXPECT_FALSE(tip_->isVisible());
    RunUntil(start + 40000);
    EXPECT_EQ(target_->requests, 1);
    // A move with a button held does not lift the ban; one without does.
    Move(QPoint(55, 60), Qt::LeftButton);
    RunUntil(start + 41000);
    EXPECT_EQ(target_->requests, 1);
    Move(QPoint(60, 60));
    RunUntil(start + 42000);
    EXPECT_EQ(target_->requests, 2);
    EXPECT_TRUE(tip_->isVisible());

    // A key press hides the tip; no tip comes back until the mouse moves.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    tip_->FilterInputMessage(&key);
    EXPECT_FALSE(tip_->isVisible());
    EXPECT_TRUE(tip_->IsInputFlagSet());
    RunUntil(start + 45000);
    EXPECT_EQ(target_->requests, 2);
    Move(QPoint(70, 70));
    RunUntil(start + 46000);
    EXPECT_EQ(target_->requests, 3);
}

// The hover timer runs only while the IDE is active and the mouse is over
// one of its windows, or while a hover tip shows: the events go through the
// application as Qt delivers them (activation as the window system's focus
// sets it), and the frame's filter sees them.
TEST_F(HoverTest, TimerRunsOnlyWhileTheIdeIsActiveAndTheMouseOverIt) {
    frame_->show();
    QApplication::setActiveWindow(frame_);
    QApplication::processEvents();
    ASSERT_NE(QApplication::activeWindow(), nullptr);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(frame_, &leave);
    EXPECT_FALSE(tip_->IsHoverTimerActive()) << "active, the mouse elsewhere";

    const QPoint local(40, 50);
    const QPointF at(local);
    QEnterEvent enter(at, at, QPointF(target_->mapToGlobal(local)));
    QApplication::sendEvent(target_, &enter);
    EXPECT_TRUE(tip_->IsHoverTimerActive()) << "active, the mouse over the frame";

    // Another program takes the focus; the mouse stays where it was.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(tip_->IsHoverTimerActive()) << "inactive, the mouse over the frame";
    QMouseEvent still(QEvent::MouseMove, at, target_->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target_, &still);
    EXPECT_FALSE(tip_->IsHoverTimerActive()) << "inactive, the mouse moving over the frame";
    QApplication::setActiveWindow(frame_);
    EXPECT_TRUE(tip_->IsHoverTimerActive()) << "active again";

    // The mouse leaves the frame, and comes back with a move.
    QApplication::sendEvent(frame_, &leave);
    EXPECT_FALSE(tip_->IsHoverTimerActive()) << "the mouse left";
    QApplication::sendEvent(target_, &still);
    EXPECT_TRUE(tip_->IsHoverTimerActive()) << "the mouse moved over the frame";

    // A hover tip that shows keeps the timer until its 30 s have run out,
    // also when the IDE goes to the background meanwhile.
    const int64_t start = desktop_.tick;
    tip_->OnHoverTimer();
    RunUntil(start + 320);
    ASSERT_TRUE(tip_->isVisible());
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(tip_->IsHoverTimerActive()) << "a tip shows";
    RunUntil(start + 320 + 30080);
    EXPECT_FALSE(tip_->isVisible());
    EXPECT_FALSE(tip_->IsHoverTimerActive()) << "the tip went, the IDE inactive";
}

TEST_F(HoverTest, ShowTipKeepsItsPlaceAndHidesOnEmptyText) {
    QPoint at(100, 100);
    EXPECT_TRUE(tip_->ShowTip(u"a", &at, 20, false));
    QPoint first = tip_->pos();
    EXPECT_EQ(first, QPoint(100, 120));
    QPoint elsewhere(300, 300);
    EXPECT_TRUE(tip_->ShowTip(u"bb", &elsewhere, 20, true));
    EXPECT_EQ(tip_->pos(), first);
    EXPECT_TRUE(tip_->ShowTip(u"bb", &at, -5, false));  // the same text: no change
    EXPECT_FALSE(tip_->ShowTip(u"", &at, 20, false));
    EXPECT_FALSE(tip_->isVisible());
    EXPECT_TRUE(tip_->GetText().empty());
}

}  // namespace
}  // namespace ui_test
