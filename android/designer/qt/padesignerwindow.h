// The design surface: a scrollable view that shows the layout being designed
// on a simulated phone screen, lays the control tree out through the
// designer services, draws every control as a tinted box with its outline
// and content, hit-tests clicks and runs the drags that move or copy the
// selected controls or drop a new control taken from the palette.
//
// A drag is a state machine fed by the mouse and key events it grabs and by
// a 10 ms timer that scrolls while the cursor is outside the view; nothing
// waits inside an event loop of its own.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>

#include <cstdint>

#include "android/designer/controlhelper.h"

// A design rectangle as Qt's, and whether it encloses no area.
inline QRect gToQRect(const UI_RECT& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline bool gIsEmptyRect(const UI_RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

class CAndroidWinControl;
class CAndroidWinLayout;
class CWinControlSetting;
class IDesignSurfaceOwner;

class CPADesignerWindow : public QAbstractScrollArea {
public:
    static constexpr int kScrollUnit = 40;
    static constexpr int kStatusBarHeight = 30;
    static constexpr int kTitleBarHeight = 30;
    static constexpr int kNavigationBarHeight = 36;
    static constexpr int kExtentMargin = 12;
    static constexpr int kScrollTimerMs = 10;

    // The drag's cursor states.
    enum class DropCursor { None, Move, Copy, NoDrop };

    CPADesignerWindow(IDesignSurfaceOwner* owner, QWidget* parent = nullptr);
    ~CPADesignerWindow() override;

    void SetRoot(CAndroidWinLayout* root);
    CAndroidWinLayout* GetRoot() const { return root_; }
    void SetPreviewSize(int32_t width, int32_t height);
    // Asks for a new layout pass before the next use.
    void SetDirty();
    void Relayout();

    UI_RECT GetScreenRect() const { return screen_; }
    UI_RECT GetContentArea() const { return content_; }
    UI_RECT GetContentExtent() const { return extent_; }
    // The control's rectangle in content coordinates (after a layout pass).
    UI_RECT GetAbsoluteRect(const CAndroidWinControl* control) const;

    CAndroidWinControl* HitTest(const QPoint& client);
    CAndroidWinControl* FindDropContainer(const QPoint& client, bool exclude_dragged, DROP_TARGET& target);
    void EnsureVisible(CAndroidWinControl* control);
    bool ScrollTo(int32_t horz, int32_t vert);
    int32_t GetScrollX() const;
    int32_t GetScrollY() const;

    // Starts a drag of a new control of the palette class (or, with none,
    // of the selected controls) from the cursor position; false when there
    // is nothing to drag. The drag ends on the button's release, Escape or
    // the right button.
    bool BeginDrag(CWinControlSetting* palette_class, const QPoint& global_start);
    bool IsDragging() const { return drag_.active; }
    // Whether the last drag that ended went past the drag threshold.
    bool LastDragStarted() const { return last_drag_started_; }
    DropCursor GetDropCursor() const { return drag_.cursor; }
    // The drop indicator in viewport coordinates (empty when not shown).
    QRect GetIndicator() const { return drag_.indicator; }

    // The drag's steps, also driven by tests: a mouse move or release at a
    // global position with the keyboard modifiers, a timer tick, and the
    // cancel of Escape or the right button.
    void DragMouse(const QPoint& global, bool released, Qt::KeyboardModifiers modifiers);
    void DragTick();
    void CancelDrag(bool by_right_button);
    // The monitor rectangle the auto-scroll bands are measured against.
    void SetMonitorRect(const QRect& rect) { monitor_override_ = rect; }
    int32_t GetScrollDivisor() const { return drag_.divisor; }

    // The drawing of one frame into a painter, in viewport coordinates.
    void PaintInto(QPainter& painter, const QRect& update);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DragState {
        bool active = false;
        bool started = false;
        bool copy = false;
        bool select_on_click = false;  // a click on a selected control selects only it
        CAndroidWinControl* clicked = nullptr;
        CWinControlSetting* palette_class = nullptr;
        QPoint start;
        QRect palette_zone;
        QRect indicator;
        DropCursor cursor = DropCursor::None;
        int64_t ticks = 0;
        int32_t divisor = 1;
        QPoint last_global;
        Qt::KeyboardModifiers modifiers;
    };

    void UpdateScrollRanges();
    void ExtendExtent(CAndroidWinControl* control, int32_t x, int32_t y);
    void DrawScreen(QPainter& p);
    void DrawControl(QPainter& p, CAndroidWinControl* control, int32_t x, int32_t y, const QRect& update,
                     const QRegion* clip, QList<QPair<QRect, bool>>& selected);
    CAndroidWinControl* HitTestIn(CAndroidWinControl* control, int32_t x, int32_t y, const QRect& clip,
                                  const QPoint& point);
    CAndroidWinControl* FindDropIn(CAndroidWinControl* control, int32_t x, int32_t y, const QRect& clip,
                                   const QPoint& point, const QList<CAndroidWinControl*>* dragged,
                                   DROP_TARGET& target);
    // Scrolls so that the content point becomes visible; whether it scrolled.
    bool EnsurePointVisible(const QPoint& content);
    void SetIndicator(const QRect& indicator);
    void EndDrag(bool dropped_or_cancelled);
    void ApplyCursor();
    QRect MonitorRect() const;
    bool IsClipping() const;

    IDesignSurfaceOwner* owner_;
    CAndroidWinLayout* root_ = nullptr;
    UI_RECT screen_;
    UI_RECT content_;
    UI_RECT extent_;
    bool dirty_ = true;
    bool right_cancel_ = false;
    bool last_drag_started_ = false;
    QPixmap status_bitmap_;
    QPixmap navigation_bitmap_;
    QFont caption_font_;
    QFont control_font_;
    QBasicTimer scroll_timer_;
    QRect monitor_override_;
    DragState drag_;
};
