/*
 * Implements dragging of a splitter bar. A left press starts tracking, and a translucent ghost
 * widget on the parent follows the cursor along a single axis. Releasing the left button reports
 * the old and new positions to the notify interface. While tracking, an application-wide event
 * filter takes the mouse and key events, so moves and the release are seen even outside the bar.
 * Escape or a right press ends tracking without a report.
 */
#include "android/designer/qt/trackbar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CTrackBar::CTrackBar(bool vertical, ITrackBarNotify* notify, int32_t bar_id, QWidget* parent)
    : QWidget(parent), vertical_(vertical), notify_(notify), id_(bar_id) {
    // Without a notify target the bar cannot be dragged, so it keeps the default cursor. A
    // vertical bar moves left and right, hence the horizontal resize cursor.
    if (notify_) setCursor(vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void CTrackBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    // The bar is filled with the palette's button colour darkened to 70%.
    p.fillRect(event->rect(), QColor(int(face.red() * 0.7), int(face.green() * 0.7), int(face.blue() * 0.7)));
}

void CTrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) BeginTrack(event->globalPosition().toPoint());
}

void CTrackBar::BeginTrack(const QPoint& global) {
    // No drag starts if one is already running, if there is no owner or parent, or while another
    // widget grabs the mouse.
    if (tracking_ || !notify_ || !parentWidget() || QWidget::mouseGrabber()) return;
    tracking_ = true;
    start_ = global;
    start_pos_ = vertical_ ? x() : y();
    ghost_pos_ = start_pos_;
    ghost_ = new QWidget(parentWidget());
    ghost_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost_->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 110);"));
    ghost_->setGeometry(geometry());
    ghost_->show();
    ghost_->raise();
    qApp->installEventFilter(this);
}

void CTrackBar::TrackTo(const QPoint& global, bool release) {
    if (!tracking_) return;
    const QSize area = parentWidget()->size();
    const int travel = vertical_ ? global.x() - start_.x() : global.y() - start_.y();
    const int limit = vertical_ ? area.width() - width() : area.height() - height();
    // The position is clamped so the ghost stays inside the parent. For a parent 500 wide, a bar 4
    // wide and a start of 100, moving +450 gives 550, clamped to 496. A parent smaller than the
    // bar gives a limit of 0.
    const int pos = std::clamp(start_pos_ + travel, 0, std::max(0, limit));
    if (pos != ghost_pos_) {
        ghost_pos_ = pos;
        ghost_->move(vertical_ ? pos : x(), vertical_ ? y() : pos);
    }
    if (release) EndTrack(true);
}

void CTrackBar::CancelTrack() { EndTrack(false); }

void CTrackBar::EndTrack(bool commit) {
    if (!tracking_) return;
    tracking_ = false;
    qApp->removeEventFilter(this);
    delete ghost_;
    ghost_ = nullptr;
    // A report is made only on commit and only when the position changed, so a click without
    // movement reports nothing.
    if (commit && ghost_pos_ != start_pos_ && notify_) notify_->OnTrackBarMoved(vertical_, start_pos_, ghost_pos_, id_);
}

bool CTrackBar::eventFilter(QObject* watched, QEvent* event) {
    // Each handled event returns true, so other widgets see no mouse press, move, release or key
    // press during the drag.
    if (!tracking_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        TrackTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint(), false);
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            TrackTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint(), true);
        return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) EndTrack(false);
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) EndTrack(false);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
