// The tip window: a borderless top-most pop-up, shown without taking the
// focus, that draws a text in the tip mark-up (tipmarkup.h) in the tip
// colours of the IDE settings.
//
// The main frame owns one instance with the hover timer: every 160 ms it
// looks whether the mouse rests; after 300 ms of rest it asks the window
// under the mouse for a tip with a CTipHoverEvent (the event type the host
// hands plug-ins as GetTipWindowMessage) and shows the answer; a tip stays
// at most 30 s. Typing and clicking hide the tip and keep hover tips away
// until the mouse moves with no button held (FilterInputMessage sees every
// input event first). The timer runs only while the IDE is active and the
// mouse is over one of its windows, or a hover tip shows (its 30 s run
// out): an idle IDE in the background is not woken and does not ask the
// window system where the mouse is. The tip label windows of plug-in
// viewers own further instances without the timer.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "ide/ui/tipmarkup.h"

class CQDGlobalSetting;

class CTipWnd : public QWidget {
public:
    static constexpr int kHoverIntervalMs = 160;
    static constexpr int64_t kHoverRestMs = 299;
    static constexpr int64_t kHoverLifeMs = 29999;
    static constexpr int32_t kHoverOffset = 20;

    // `settings` gives the tip colours (null: the defaults).
    explicit CTipWnd(const CQDGlobalSetting* settings);
    ~CTipWnd() override;

    // Makes the window a pop-up over `parent`; unless `no_timer`, starts the
    // hover timer. True (also when it was made before).
    bool CreateTipWindow(bool no_timer, QWidget* parent);
    bool IsCreated() const { return created_; }

    // Shows a text (null point: at the cursor) `offset` pixels below the
    // point; with `keep` a shown tip stays where it is. An empty text hides
    // the tip and answers false.
    bool ShowTip(const char16_t* text, const QPoint* point, int32_t offset, bool keep);
    void HideTip();
    const std::u16string& GetText() const { return text_; }
    const TIP_RENDER_RESULT& GetLayout() const { return layout_; }

    // Every input event, before it is delivered to `watched`; also the
    // activation and the mouse's entering and leaving, which start and stop
    // the hover timer.
    void FilterInputMessage(QEvent* event, QObject* watched = nullptr);
    // One pass of the hover timer.
    void OnHoverTimer();
    // Whether the hover timer runs now.
    bool IsHoverTimerActive() const { return timer_.isActive(); }
    // The window that hover requests may go to (its descendants too).
    void SetHoverRoot(QWidget* root) { hover_root_ = root; }
    // Replaceable for tests: the cursor position and the window at a point.
    void SetCursorSource(std::function<QPoint()> source) { cursor_ = std::move(source); }
    void SetWidgetFinder(std::function<QWidget*(const QPoint&)> finder) { widget_at_ = std::move(finder); }
    bool IsInputFlagSet() const { return input_flag_; }

    TIP_COLORS GetColors() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint CursorPos() const;
    // Starts or stops the hover timer as the IDE's state asks.
    void UpdateHoverTimer();
    int64_t Now() const;

    const CQDGlobalSetting* settings_;
    bool created_ = false;
    std::u16string text_;
    int32_t offset_ = 0;
    TIP_RENDER_RESULT layout_;
    QTimer timer_;
    bool hover_ = false;          // created with the hover timer
    bool active_ = false;         // the IDE has the active window
    bool mouse_inside_ = false;   // the mouse is over one of its windows
    QPoint last_pos_;
    int64_t last_tick_ = 0;
    bool input_flag_ = false;
    QWidget* hover_root_ = nullptr;
    std::function<QPoint()> cursor_;
    std::function<QWidget*(const QPoint&)> widget_at_;
};

// The event type of hover requests, registered once by the IDE.
int gTipWindowEventType();
