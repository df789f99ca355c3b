/*
 * Tests the IDE's status bar the way plug-ins use it: calls go through the core's IStateBar, and
 * the results are read back from the frame's CMStateBar widget. SetUp starts the IDE with
 * Start(false) and sets a known status text. The progress tests call begin, step and end while the
 * fixture's desktop_.tick sets the clock that decides when a delayed progress appears. Other tests
 * check the beep mark, where the progress bar sits and how wide the number panes are. The layout
 * tests resize and show the frame and call Settle before they measure anything.
 */
#include <QLabel>
#include <QProgressBar>

#include "ide/ui/statebar.h"
#include "uitest.h"

namespace ui_test {
namespace {

// The status bar as plug-ins reach it: through the application's IStateBar.
class StateBarTest : public CUiIdeTest {
protected:
    void SetUp() override {
        CUiIdeTest::SetUp();
        Start(false);
        bar_ = frame_->GetStatusBar();
        core_ = &app_->Core();
        // This text is what EndProgress must bring back after a shown progress.
        core_->SetStatusText(u"就绪");
    }
    CMStateBar* bar_ = nullptr;
    IStateBar* core_ = nullptr;
};

TEST_F(StateBarTest, ProgressBeginsOnceClampsAndRestoresTheText) {
    ASSERT_TRUE(core_->BeginProgress(u"正在编译", 0, false));
    EXPECT_EQ(bar_->GetProgressState(), CMStateBar::PROGRESS_SHOWING);
    EXPECT_TRUE(bar_->IsProgressVisible());
    EXPECT_EQ(bar_->GetText(), u"正在编译");
    // A second begin is refused and changes nothing.
    EXPECT_FALSE(core_->BeginProgress(u"另一个", 0, false));
    EXPECT_EQ(bar_->GetText(), u"正在编译");
    const struct {
        int32_t in;
        int shown;
    } positions[] = {{40, 40}, {150, 100}, {-5, 0}, {100, 100}, {0, 0}};
    for (const auto& p : positions) {
        core_->StepProgress(p.in);
        EXPECT_EQ(bar_->GetProgressPos(), p.shown) << p.in;
    }
    // Prompts leave the progress text alone.
    bar_->SetPromptText(u"提示");
    EXPECT_EQ(bar_->GetText(), u"正在编译");
    core_->EndProgress();
    EXPECT_EQ(bar_->GetProgressState(), CMStateBar::PROGRESS_IDLE);
    EXPECT_FALSE(bar_->IsProgressVisible());
    EXPECT_EQ(bar_->GetText(), u"就绪");
    EXPECT_TRUE(core_->BeginProgress(u"再来", 100, false));  // 100 ms still shows at once
    EXPECT_TRUE(bar_->IsProgressVisible());
    core_->EndProgress();
}

TEST_F(StateBarTest, DelayedProgressShowsOnlyAfterItsDelay) {
    // With the clock at 5000 and a delay of 101, the bar may show from tick 5101 on.
    desktop_.tick = 5000;
    ASSERT_TRUE(core_->BeginProgress(u"正在载入", 101, false));
    EXPECT_EQ(bar_->GetProgressState(), CMStateBar::PROGRESS_PENDING);
    EXPECT_FALSE(bar_->IsProgressVisible());
    EXPECT_FALSE(core_->BeginProgress(u"另一个", 0, false));
    // Only 100 ticks have passed here, so the bar stays hidden and the earlier text is still
    // shown.
    desktop_.tick = 5100;
    core_->StepProgress(30);
    EXPECT_FALSE(bar_->IsProgressVisible());
    EXPECT_EQ(bar_->GetText(), u"就绪");
    // Now 101 ticks have passed, so the next step shows the bar, and its 130 is clamped to 100.
    desktop_.tick = 5101;
    core_->StepProgress(130);
    EXPECT_TRUE(bar_->IsProgressVisible());
    EXPECT_EQ(bar_->GetText(), u"正在载入");
    EXPECT_EQ(bar_->GetProgressPos(), 100);
    core_->EndProgress();
    EXPECT_EQ(bar_->GetText(), u"就绪");

    // Ended while pending: nothing shows, the text is untouched.
    ASSERT_TRUE(core_->BeginProgress(u"正在载入", 500, false));
    // While the progress is pending, a new status text takes effect, and ending the progress keeps
    // it.
    core_->SetStatusText(u"别的");
    core_->EndProgress();
    EXPECT_EQ(bar_->GetText(), u"别的");
    EXPECT_FALSE(bar_->IsProgressVisible());
    // Ticks far past the delay do not bring back a progress that has already ended.
    desktop_.tick = 9000;
    core_->StepProgress(10);
    EXPECT_FALSE(bar_->IsProgressVisible());
}

TEST_F(StateBarTest, BeepMarkBeepsAndIsNotShown) {
    boxes_.beeps.clear();
    // The leading "\a" is dropped from the shown text and adds one entry to the fixture's beep
    // record.
    core_->SetStatusText(u"\a找到了");
    EXPECT_EQ(bar_->GetText(), u"找到了");
    EXPECT_EQ(boxes_.beeps.size(), 1u);
    ASSERT_TRUE(core_->BeginProgress(u"\a正在查找", 0, false));
    EXPECT_EQ(bar_->GetText(), u"正在查找");
    EXPECT_EQ(boxes_.beeps.size(), 2u);
    // ESC while the bar shows: the end restores an empty text.
    app_->Core().OnHotkey(0x1B);
    core_->EndProgress();
    EXPECT_EQ(bar_->GetText(), u"");
    CMemBuffer text;
    core_->SetStatusText(u"完成");
    EXPECT_EQ(std::u16string(core_->GetStatusText(&text)), u"完成");
}

TEST_F(StateBarTest, ProgressStandsRightOfTheText) {
    frame_->resize(1000, 600);
    frame_->show();
    Settle();
    ASSERT_TRUE(core_->BeginProgress(u"正在编译", 0, false));
    QRect progress = bar_->GetProgressBar()->geometry();
    // The bar is 200 wide and starts right of x 5, so the status text keeps the space to its left.
    EXPECT_EQ(progress.width(), 200);
    EXPECT_GT(progress.left(), 5);
    core_->EndProgress();
}

// The line and column panes show every digit of the number they hold (a
// column of a line of a million characters too), and narrow again for a
// short number.
TEST_F(StateBarTest, NumberPanesShowTheWholeNumber) {
    frame_->resize(1000, 600);
    frame_->show();
    Settle();
    // Finds a label by its exact text, so each check looks the pane up again after SetPaneText; it
    // returns null if no label matches.
    auto pane = [&](const std::u16string& text) -> QLabel* {
        for (QLabel* label : bar_->findChildren<QLabel*>())
            if (label->text() == QString::fromStdU16String(text)) return label;
        return nullptr;
    };
    const struct {
        uint32_t pane;
        std::u16string text;
    } cases[] = {{CMStateBar::kPaneColumn, u"列: 1000000"}, {CMStateBar::kPaneColumn, u"列: 2147483647"},
                 {CMStateBar::kPaneLine, u"行: 1234567890"}, {CMStateBar::kPaneColumn, u"列: 1"}};
    int short_width = 0;
    for (const auto& c : cases) {
        bar_->SetPaneText(c.pane, c.text);
        Settle();
        QLabel* label = pane(c.text);
        ASSERT_NE(label, nullptr) << QString::fromStdU16String(c.text).toStdString();
        // The inner width must be at least the text's advance, so no digit is cut off.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << QString::fromStdU16String(c.text).toStdString();
        // "列: 1" comes after the ten-digit cases, so its width shows whether the pane narrowed
        // again.
        if (c.text == u"列: 1") short_width = label->width();
    }
    // Four digits must fit the short width, with no growth from the earlier long numbers.
    bar_->SetPaneText(CMStateBar::kPaneColumn, u"列: 1234");
    Settle();
    EXPECT_EQ(pane(u"列: 1234")->width(), short_width);
}

}  // namespace
}  // namespace ui_test
