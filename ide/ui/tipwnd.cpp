/*
 * Shows the tip mark-up in a Qt pop-up window. CQtTipCanvas adapts QFontMetrics and QPainter, in
 * the tooltip font, to ITipCanvas. ShowTip measures with a canvas that has no painter, then sizes
 * and places the window, and paintEvent renders the same text again with a painter. The hover
 * timer is started and stopped by UpdateHoverTimer, from the activation and mouse state that
 * FilterInputMessage tracks. Each tick, OnHoverTimer waits for the cursor to rest, sends a
 * CTipHoverEvent to the widget under it, and shows the answer. last_pos_, last_tick_ and
 * input_flag_ are shared between the filter and the timer; ShowTip does nothing before
 * CreateTipWindow.
 */
#include "ide/ui/tipwnd.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "foundation/membuffer.h"
#include "ide/core/idesettings.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tiphoverevent.h"

namespace {

// Measures (and, with a painter, draws) in the tip font.
class CQtTipCanvas : public ITipCanvas {
public:
    explicit CQtTipCanvas(QPainter* painter) : painter_(painter), base_(QToolTip::font()), font_(base_) {
        if (painter_) painter_->setFont(font_);
    }
    void SetFontStyle(const TIP_FONT_STYLE& style) override {
        // Each call starts again from the tooltip font, so turning a style off needs no memory of
        // the previous style; with a painter, the change also applies to drawing.
        font_ = base_;
        if (style.bold) font_.setWeight(QFont::Bold);
        font_.setItalic(style.italic);
        font_.setUnderline(style.underline);
        font_.setStrikeOut(style.strike_out);
        if (painter_) painter_->setFont(font_);
    }
    int32_t TextWidth(const char16_t* text, int64_t length) override {
        return QFontMetrics(font_).horizontalAdvance(QString::fromUtf16(text, qsizetype(length)));
    }
    int32_t TextHeight() override { return QFontMetrics(font_).height(); }
    void DrawText(int32_t x, int32_t y, const char16_t* text, int64_t length, uint32_t color) override {
        if (!painter_) return;
        painter_->setPen(gColorFromRef(color));
        // The renderer's y is the top of a line, so adding the ascent gives the baseline that
        // drawText expects.
        painter_->drawText(x, y + QFontMetrics(font_).ascent(), QString::fromUtf16(text, qsizetype(length)));
    }

private:
    QPainter* painter_;
    QFont base_;
    QFont font_;
};

QScreen* ScreenOf(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    // Uses the primary screen when no screen contains the point.
    return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

int gTipWindowEventType() {
    // The function-local static registers the type on the first call, and every later call returns
    // that same type.
    static const int type = QEvent::registerEventType();
    return type;
}

CTipWnd::CTipWnd(const CQDGlobalSetting* settings) : QWidget(nullptr), settings_(settings) {
    setObjectName(QStringLiteral("ZerinTipWnd"));
    last_pos_ = CursorPos();
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
}

CTipWnd::~CTipWnd() { timer_.stop(); }

bool CTipWnd::CreateTipWindow(bool no_timer, QWidget* parent) {
    if (created_) return true;
    created_ = true;
    // This runs only once, because created_ is set before it.
    setParent(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    hover_ = !no_timer;
    // Activation is read now; the timer still waits for mouse_inside_ or a visible tip.
    active_ = QApplication::activeWindow() != nullptr;
    UpdateHoverTimer();
    return true;
}

void CTipWnd::UpdateHoverTimer() {
    // A visible tip keeps the timer running even when the IDE is inactive or the mouse is gone, so
    // the life limit can still hide it. Windows made with no_timer never start it.
    const bool wanted = hover_ && ((active_ && mouse_inside_) || isVisible());
    if (wanted == timer_.isActive()) return;
    if (!wanted) {
        timer_.stop();
        return;
    }
    // The mouse came (back) over the IDE: its rest counts from now.
    last_tick_ = Now();
    timer_.start(kHoverIntervalMs);
}

TIP_COLORS CTipWnd::GetColors() const {
    if (!settings_) return TIP_COLORS{0xE1FFFF, 0xB4B4B4, 0x000000, 0x008000, 0x606060};
    return TIP_COLORS{settings_->GetTipBackColor(), settings_->GetTipBorderColor(), settings_->GetTipTextColor(),
                      settings_->GetTipHighLightColor(), settings_->GetTipLowLightColor()};
}

QPoint CTipWnd::CursorPos() const { return cursor_ ? cursor_() : QCursor::pos(); }

int64_t CTipWnd::Now() const { return gGetDesktopServices()->GetTickCount(); }

bool CTipWnd::ShowTip(const char16_t* text, const QPoint* point, int32_t offset, bool keep) {
    if (!created_) return false;
    if (!text || !text[0]) {
        HideTip();
        return false;
    }
    // For the same text, nothing is laid out again, and last_tick_ is not reset, so the tip's life
    // is not extended.
    if (isVisible() && text_ == text) return true;
    text_ = text;
    offset_ = offset < 0 ? 0 : offset;

    QPoint anchor;
    // With keep, the anchor is rebuilt from the current top-left by taking back the offset.
    if (isVisible() && keep) anchor = QPoint(x(), y() - offset_);
    else anchor = point ? *point : CursorPos();
    QScreen* screen = ScreenOf(isVisible() ? geometry().center() : anchor);
    // Without a screen, an 800×600 rectangle at the origin is used.
    QRect monitor = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    QRect work = screen ? screen->availableGeometry() : monitor;

    CQtTipCanvas measure(nullptr);
    layout_ = gRenderTipText(text_.c_str(), measure, GetColors(), monitor.width(), monitor.height(), offset_);
    int32_t width = gTipWidth(layout_);
    int32_t height = gTipHeight(layout_);
    int32_t left = anchor.x(), top = anchor.y();
    // QRect's right() and bottom() are inclusive, so +1 gives the edges that gPlaceTip compares
    // against.
    gPlaceTip(left, top, offset_, width, height, work.right() + 1, work.bottom() + 1);
    setGeometry(left, top, width, height);
    if (!isVisible()) {
        show();
        raise();
    }
    update();
    // Starting the count here also starts the tip's life limit.
    last_tick_ = Now();
    UpdateHoverTimer();
    return true;
}

void CTipWnd::HideTip() {
    text_.clear();
    hide();
    UpdateHoverTimer();
}

void CTipWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(gColorFromRef(layout_.border), 1));
    painter.setBrush(gColorFromRef(layout_.back));
    // With a 1-pixel pen, drawRect covers one extra pixel on the right and bottom, hence the
    // inset.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    CQtTipCanvas canvas(&painter);
    QScreen* screen = ScreenOf(geometry().center());
    QRect monitor = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    gRenderTipText(text_.c_str(), canvas, GetColors(), monitor.width(), monitor.height(), offset_);
}

void CTipWnd::OnHoverTimer() {
    QPoint pos = CursorPos();
    int64_t now = Now();
    // Any movement only records the new position and restarts the rest count.
    if (pos != last_pos_) {
        last_pos_ = pos;
        last_tick_ = now;
        return;
    }
    if (isVisible()) {
        // input_flag_ keeps the tip from coming back while the mouse still rests; a move with no
        // button held clears it.
        if (now - last_tick_ > kHoverLifeMs) {
            last_tick_ = now;
            input_flag_ = true;
            HideTip();
        }
        return;
    }
    // Example: counting rest from one tick, 160 ms later returns and 320 ms later asks.
    if (now - last_tick_ <= kHoverRestMs) return;
    // Resetting the count means a request that yields no tip is repeated only after another rest
    // period, not on every tick.
    last_tick_ = now;
    if (input_flag_ || QWidget::mouseGrabber()) return;
    QWidget* target = widget_at_ ? widget_at_(last_pos_) : QApplication::widgetAt(last_pos_);
    // Requests go only to the hover root or its descendants.
    if (!target || !hover_root_ || (target != hover_root_ && !hover_root_->isAncestorOf(target))) return;
    CMemBuffer text(128);
    QPoint local = target->mapFromGlobal(last_pos_);
    // The handler receives the position local to the target and the buffer for its text;
    // request.offset is read back afterwards, so the handler may change it.
    TIP_HOVER_REQUEST request{{local.x(), local.y()}, &text, kHoverOffset};
    CTipHoverEvent event(gTipWindowEventType(), &request);
    QApplication::sendEvent(target, &event);
    // Only an answer of 1 shows the text.
    if (event.GetAnswer() != 1) return;
    QPoint at = last_pos_ + QPoint(kHoverOffset, 0);
    ShowTip(text.GetText(), &at, int32_t(request.offset), false);
}

void CTipWnd::FilterInputMessage(QEvent* event, QObject* watched) {
    switch (event->type()) {
        // Whether the IDE is active: the window system's focus, as the
        // widgets learn it.
        case QEvent::ApplicationActivate:
        case QEvent::ApplicationDeactivate:
        case QEvent::ApplicationStateChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            active_ = QApplication::activeWindow() != nullptr;
            UpdateHoverTimer();
            return;
        // Whether the mouse is over one of the IDE's windows: it enters a
        // widget, or leaves a window (to come into another one, if any).
        case QEvent::Enter:
        case QEvent::Leave: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget == this) return;
            if (event->type() == QEvent::Enter) mouse_inside_ = true;
            else if (widget->isWindow()) mouse_inside_ = false;
            UpdateHoverTimer();
            return;
        }
        case QEvent::MouseMove: {
            if (!mouse_inside_) {
                mouse_inside_ = true;
                UpdateHoverTimer();
            }
            auto* mouse = static_cast<QMouseEvent*>(event);
            QPoint pos = mouse->globalPosition().toPoint();
            // A move to the recorded position does not count as movement.
            if (pos == last_pos_) return;
            // Only a move with no button held allows hover tips again after input, so dragging
            // keeps them away.
            if (mouse->buttons() == Qt::NoButton) input_flag_ = false;
            last_tick_ = Now();
            if (isVisible()) HideTip();
            return;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::NonClientAreaMouseButtonPress:
            // Keys, clicks and the wheel block hover tips until that buttonless move and hide any
            // shown tip.
            input_flag_ = true;
            last_tick_ = Now();
            if (isVisible()) HideTip();
            return;
        default: return;
    }
}
