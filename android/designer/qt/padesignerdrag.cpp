// The design surface's mouse handling and its drag state machine.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "android/designer/androidwincontrol.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/padesignerwindow.h"

namespace {
}  // namespace

// Recomputes the scroll ranges only while the viewport has a width and height of at least one
// pixel; a collapsed viewport leaves the previous ranges as they were.
void CPADesignerWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() >= 1 && viewport()->height() >= 1) UpdateScrollRanges();
}

// With the left button, an empty spot clears the selection, Ctrl toggles the hit control, Shift
// adds it, and a plain click on an unselected control selects only it; in the Shift and plain
// cases a selection drag is then armed. The drag only starts once the pointer moves past the
// threshold in DragMouse.
void CPADesignerWindow::mousePressEvent(QMouseEvent* event) {
    if (drag_.active) return;  // the drag's own filter sees its events
    setFocus(Qt::MouseFocusReason);
    const QPoint client = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    CAndroidWinControl* hit = HitTest(client);
    if (event->button() == Qt::LeftButton) {
        if (!hit) {
            owner_->SelectOnly(nullptr);
        } else if (event->modifiers() & Qt::ControlModifier) {
            if (owner_->IsSelected(hit)) owner_->RemoveFromSelection(hit);
            else owner_->AddToSelection(hit);
        } else if (event->modifiers() & Qt::ShiftModifier) {
            owner_->AddToSelection(hit);
            BeginDrag(nullptr, global);
        } else if (!owner_->IsSelected(hit)) {
            owner_->SelectOnly(hit);
            BeginDrag(nullptr, global);
        } else if (BeginDrag(nullptr, global)) {
            drag_.select_on_click = true;
            drag_.clicked = hit;
        } else {
            owner_->SelectOnly(hit);
        }
    } else if (event->button() == Qt::RightButton) {
        // A right click on a selected control keeps the selection, so the context menu acts on all
        // selected controls.
        if (!hit || !owner_->IsSelected(hit)) owner_->SelectOnly(hit);
        // mouseReleaseEvent reads this flag; CancelDrag sets it when a right press aborted a drag.
        right_cancel_ = false;
    }
}

void CPADesignerWindow::mouseMoveEvent(QMouseEvent* event) {
    if (drag_.active) DragMouse(event->globalPosition().toPoint(), false, event->modifiers());
}

void CPADesignerWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_.active) {
        if (event->button() == Qt::LeftButton) DragMouse(event->globalPosition().toPoint(), true, event->modifiers());
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The release that follows a right-button cancel only clears the flag, so no context menu
        // opens after a cancelled drag.
        if (right_cancel_) right_cancel_ = false;
        else owner_->ShowContextMenu(event->position().toPoint());
    }
}

void CPADesignerWindow::keyPressEvent(QKeyEvent* event) {
    if (drag_.active && event->key() == Qt::Key_Escape) {
        CancelDrag(false);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CPADesignerWindow::wheelEvent(QWheelEvent* event) {
    // Returns wheel events the surface does not handle (any during a drag, Shift or Ctrl wheels)
    // as ignored, so they go on to the parent. Otherwise each event scrolls exactly one unit up or
    // down, whatever the size of the delta.
    if (drag_.active || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    ScrollTo(GetScrollX(), GetScrollY() + (delta > 0 ? -1 : 1));
    event->accept();
}

// While a drag is active this filter is installed on the whole application, so it receives the
// pointer's events even over other widgets such as the palette. Moves and left releases drive
// DragMouse, a right press cancels, Escape cancels, and all other button and key events are
// swallowed.
bool CPADesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!drag_.active) return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        DragMouse(m->globalPosition().toPoint(), false, m->modifiers());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) DragMouse(m->globalPosition().toPoint(), true, m->modifiers());
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) CancelDrag(true);
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) CancelDrag(false);
        return true;
    case QEvent::Wheel:
        // Wheel events are swallowed only when aimed at the surface or its viewport; other widgets
        // still scroll during a drag.
        return watched == viewport() || watched == this;
    default:
        return QAbstractScrollArea::eventFilter(watched, event);
    }
}

// DragTick uses this rectangle to measure how far the pointer is from the monitor edge. The order
// is an explicit override, then the widget's screen, then a fixed 1920x1080 rectangle when no
// screen is known.
QRect CPADesignerWindow::MonitorRect() const {
    if (!monitor_override_.isEmpty()) return monitor_override_;
    if (const QScreen* s = screen()) return s->geometry();
    return QRect(0, 0, 1920, 1080);
}

// A null palette_class drags the current selection; a non-null one drags a new control from the
// palette. The function returns false when a drag is running, when the surface has no root,
// screen, owner or visible viewport, or when a selection drag has nothing selected.
// mousePressEvent uses that result to decide whether to arm a click-to-select.
bool CPADesignerWindow::BeginDrag(CWinControlSetting* palette_class, const QPoint& global_start) {
    if (drag_.active || !root_ || gIsEmptyRect(screen_) || !owner_) return false;
    if (!palette_class && owner_->GetSelectionCount() == 0) return false;
    if (viewport()->rect().isEmpty()) return false;
    // Clears everything left over from the previous drag: started, copy, the click fields, the
    // indicator, the tick counters and the palette zone.
    drag_ = DragState{};
    drag_.active = true;
    drag_.palette_class = palette_class;
    if (palette_class) {
        QWidget* palette = owner_->GetPaletteWindow();
        // The palette's rectangle is stored in global coordinates, because DragMouse tests it
        // against global pointer positions.
        if (palette && palette->isVisible()) drag_.palette_zone = QRect(palette->mapToGlobal(QPoint(0, 0)), palette->size());
    }
    Relayout();
    viewport()->update();
    // Only selection drags auto-scroll; palette drags run without the timer.
    if (!palette_class) scroll_timer_.start(kScrollTimerMs, this);
    drag_.start = global_start;
    drag_.last_global = global_start;
    qApp->installEventFilter(this);
    return true;
}

void CPADesignerWindow::DragMouse(const QPoint& global, bool released, Qt::KeyboardModifiers modifiers) {
    if (!drag_.active) return;
    drag_.last_global = global;
    drag_.modifiers = modifiers;
    // The drag counts as started only once the pointer leaves the start point by more than
    // startDragDistance on either axis. For example, with a threshold of 10 and a start at
    // (100,100), (108,95) is still a click and (111,100) starts the drag. A release inside the
    // threshold ends the drag as a plain click.
    if (!drag_.started) {
        const int threshold = QApplication::startDragDistance();
        if (std::abs(global.x() - drag_.start.x()) <= threshold && std::abs(global.y() - drag_.start.y()) <= threshold) {
            if (released) EndDrag(false);
            return;
        }
        drag_.started = true;
    }
    // The copy mode is recomputed on every move, so pressing or releasing Shift during a selection
    // drag switches between move and copy.
    drag_.copy = !drag_.palette_class && (modifiers & Qt::ShiftModifier);
    bool allowed = false;
    // There are three drop zones: back over the palette, an item of the content tree (palette
    // drags only, and only outside the viewport), and the surface itself.
    if (drag_.palette_class && drag_.palette_zone.contains(global)) {
        SetIndicator(QRect());
        QWidget* palette = owner_->GetPaletteWindow();
        allowed = owner_->OnPaletteDragOver(palette ? palette->mapFromGlobal(global) : QPoint(), released);
    } else if (CAndroidWinControl* item = drag_.palette_class && !viewport()->rect().contains(viewport()->mapFromGlobal(global))
                                              ? owner_->GetTreeDropTarget(global)
                                              : nullptr) {
        // over an item of the content tree: in front of it, or with Ctrl
        // into a container or behind another control
        SetIndicator(QRect());
        allowed = true;
        if (released) {
            const int32_t mode = !(modifiers & Qt::ControlModifier) ? INSERT_BEFORE
                                 : item->IsContainer()             ? INSERT_INTO
                                                                   : INSERT_AFTER;
            // The class is saved and the drag is ended before the insert, so the edit and its
            // refresh run with no drag in progress.
            CWinControlSetting* palette_class = drag_.palette_class;
            EndDrag(false);
            owner_->SelectOnly(item);
            owner_->InsertNewControl(palette_class, item, mode);
            return;
        }
    } else {
        const QPoint client = viewport()->mapFromGlobal(global);
        if (viewport()->rect().contains(client) && root_ && !gIsEmptyRect(screen_)) {
            DROP_TARGET target;
            CAndroidWinControl* container = FindDropContainer(client, !drag_.palette_class && !drag_.copy, target);
            if (container) {
                if (released) {
                    CAndroidWinControl* anchor = container;
                    int32_t mode = INSERT_INTO;
                    // Maps the drop index to an anchor. Take a container with 3 children: index 0
                    // inserts into it as the first child, index 2 inserts before child 2, and
                    // index 3 inserts after child 2, the last one. An empty container, or an index
                    // of zero or less, always gives INSERT_INTO.
                    if (target.index > 0 && target.index < container->GetChildCount()) {
                        anchor = container->GetChild(target.index);
                        mode = INSERT_BEFORE;
                    } else if (target.index > 0) {
                        anchor = container->GetChild(container->GetChildCount() - 1);
                        mode = INSERT_AFTER;
                    }
                    SetIndicator(QRect());
                    CWinControlSetting* palette_class = drag_.palette_class;
                    const bool copy = drag_.copy;
                    EndDrag(false);
                    if (palette_class) owner_->InsertNewControl(palette_class, anchor, mode);
                    else owner_->MoveSelection(anchor, mode, copy);
                    setFocus(Qt::OtherFocusReason);
                    return;
                }
                const QRect indicator = gToQRect(target.indicator);
                // When EnsurePointVisible returns true, the indicator is cleared and this move
                // ends with the cursor unchanged; the next move computes the indicator again.
                if (EnsurePointVisible(indicator.center())) {
                    SetIndicator(QRect());
                    return;
                }
                // The indicator comes in content coordinates, and scroll positions count in units
                // of kScrollUnit. A scroll of (2,5) therefore shifts it left by 2*kScrollUnit and
                // up by 5*kScrollUnit. It is then widened to at least 4x4 pixels, so that a
                // zero-width insertion line stays visible.
                QRect client_indicator =
                    indicator.translated(-GetScrollX() * kScrollUnit, -GetScrollY() * kScrollUnit);
                if (client_indicator.width() < 4) client_indicator.setWidth(4);
                if (client_indicator.height() < 4) client_indicator.setHeight(4);
                SetIndicator(client_indicator);
                allowed = true;
            }
        }
        if (!allowed) SetIndicator(QRect());
    }
    drag_.cursor = allowed ? (drag_.copy ? DropCursor::Copy : DropCursor::Move) : DropCursor::NoDrop;
    ApplyCursor();
    // A release that reached no drop above ends the drag without an edit.
    if (released) EndDrag(false);
}

// Repaints the old and the new rectangles, each grown by 4 pixels on every side.
void CPADesignerWindow::SetIndicator(const QRect& indicator) {
    if (indicator == drag_.indicator) return;
    const QRect old = drag_.indicator;
    drag_.indicator = indicator;
    if (!old.isEmpty()) viewport()->update(old.adjusted(-4, -4, 4, 4));
    if (!indicator.isEmpty()) viewport()->update(indicator.adjusted(-4, -4, 4, 4));
}

void CPADesignerWindow::ApplyCursor() {
    switch (drag_.cursor) {
    case DropCursor::Move: viewport()->setCursor(Qt::DragMoveCursor); break;
    case DropCursor::Copy: viewport()->setCursor(Qt::DragCopyCursor); break;
    case DropCursor::NoDrop: viewport()->setCursor(Qt::ForbiddenCursor); break;
    case DropCursor::None: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

// Acts on every divisor-th timer tick. When the last pointer position lies past one viewport edge,
// it scrolls one unit toward it, checking top, bottom, left and right in that order, so at most
// one axis moves per tick. Distances are capped at 80 pixels. For example, with the window top at
// y 300, the monitor top at 0 and the pointer at y 40, the ratio is 40/80 = 0.5 and the divisor is
// 11.
void CPADesignerWindow::DragTick() {
    if (!drag_.active) return;
    ++drag_.ticks;
    if (drag_.ticks % drag_.divisor != 0) return;
    const QPoint g = drag_.last_global;
    const QRect win(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    const int32_t win_right = win.left() + win.width();
    const int32_t win_bottom = win.top() + win.height();
    const QRect mon = MonitorRect();
    int32_t band = 0;
    double ratio = 0;
    bool outside = true;
    // Steps past the scroll range are skipped, so the indicator is kept. An actual scroll clears
    // the indicator, because its position is stale after the scroll.
    auto scroll = [&](int dx, int dy) {
        const int nx = GetScrollX() + dx, ny = GetScrollY() + dy;
        if (nx < horizontalScrollBar()->minimum() || nx > horizontalScrollBar()->maximum() ||
            ny < verticalScrollBar()->minimum() || ny > verticalScrollBar()->maximum())
            return;
        SetIndicator(QRect());
        ScrollTo(nx, ny);
    };
    if (g.y() <= win.top()) {
        scroll(0, -1);
        band = win.top() - mon.top();
        ratio = double(g.y() - mon.top()) / std::min(band, 80);
    } else if (g.y() >= win_bottom) {
        scroll(0, 1);
        band = mon.top() + mon.height() - win_bottom;
        // Below or right of the window the ratio counts from the window edge. A pointer just past
        // the edge scrolls slowly (divisor near 21), and one 80 or more pixels past it gets
        // divisor 1.
        ratio = 1.0 - double(g.y() - win_bottom) / std::min(band, 80);
    } else if (g.x() <= win.left()) {
        scroll(-1, 0);
        band = win.left() - mon.left();
        ratio = double(g.x() - mon.left()) / std::min(band, 80);
    } else if (g.x() >= win_right) {
        scroll(1, 0);
        band = mon.left() + mon.width() - win_right;
        ratio = 1.0 - double(g.x() - win_right) / std::min(band, 80);
    } else {
        outside = false;
    }
    if (!outside) return;
    // A window that reaches the monitor edge leaves no band, so scrolling runs at the fastest rate
    // of one step per tick. When the pointer returns inside, the divisor keeps its last value.
    if (band < 1) {
        drag_.divisor = 1;
        return;
    }
    if (ratio < 0) drag_.divisor = 1;
    else if (ratio > 1) drag_.divisor = 21;
    else drag_.divisor = int32_t(std::lround(ratio * 20)) + 1;
}

void CPADesignerWindow::timerEvent(QTimerEvent* event) {
    // Only the drag's scroll timer is handled here; every other timer goes to the base class.
    if (event->timerId() == scroll_timer_.timerId()) DragTick();
    else QAbstractScrollArea::timerEvent(event);
}

void CPADesignerWindow::CancelDrag(bool by_right_button) {
    if (!drag_.active) return;
    // The flag stops the right button's later release from opening the context menu.
    if (by_right_button) right_cancel_ = true;
    EndDrag(false);
}

void CPADesignerWindow::EndDrag(bool) {
    if (!drag_.active) return;
    SetIndicator(QRect());
    viewport()->setCursor(Qt::ArrowCursor);
    scroll_timer_.stop();
    qApp->removeEventFilter(this);
    // Keeps whether the pointer ever passed the threshold, for use after the drag state is reset.
    last_drag_started_ = drag_.started;
    const bool select_clicked = !drag_.started && drag_.select_on_click && drag_.clicked;
    CAndroidWinControl* clicked = drag_.clicked;
    drag_.active = false;
    drag_.cursor = DropCursor::None;
    // The narrowing click-select runs after the drag is marked inactive, so selection updates see
    // no drag in progress.
    if (select_clicked) owner_->SelectOnly(clicked);
}
