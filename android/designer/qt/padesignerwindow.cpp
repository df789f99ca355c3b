/*
 * Shows the designed layout on a simulated phone screen inside a scroll area that scrolls in steps
 * of kScrollUnit pixels. Relayout measures and lays out the control tree through the owner's
 * design services, but only when dirty_ is set. It then records the content extent that
 * UpdateScrollRanges turns into scroll ranges. Painting, hit testing and drop-target search all
 * walk the same tree in content coordinates, where each child's rect is offset by its parent's
 * top-left and the root by content_. When the owner asks for clipping, every walk trims each
 * subtree to its parent's area and prunes whatever falls outside.
 */
#include "android/designer/qt/padesignerwindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "android/designer/androidwincontrol.h"
#include "android/designer/layoutdesigner.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/qtdesigncanvas.h"

namespace {

// Converts to the design rectangle's exclusive right and bottom edges, so QRect(10, 20, 30, 40)
// becomes {10, 20, 40, 60}; gToQRect reverses it.
UI_RECT FromQ(const QRect& r) { return UI_RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// 0x00BBGGRR
QColor FromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// These values are in the same 0x00BBGGRR order that FromColorRef unpacks, with red in the lowest
// byte.
const QColor kOutline = FromColorRef(0x606060);
const QColor kSelection = FromColorRef(0x02C28F);
const QColor kDropIndicator = FromColorRef(0xC563BD);
const QColor kBackground = FromColorRef(0x808080);
const QColor kScreen = FromColorRef(0x404040);
const QColor kTitleBar = FromColorRef(0x696969);
const QColor kScreenFrame = FromColorRef(0xC0C0C0);

// The status bar's icons (112 x 24): signal bars, battery and the clock.
QPixmap MakeStatusBitmap() {
    QPixmap pm(112, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bars grow by 4 px and all share a bottom edge at 22: i = 0 gives a 3 x 4 bar at y 18,
    // and i = 3 gives a 3 x 16 bar at y 6.
    for (int i = 0; i < 4; ++i) p.drawRect(4 + i * 5, 18 - i * 4, 3, 4 + i * 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawRect(32, 7, 18, 10);
    p.fillRect(34, 9, 12, 7, Qt::white);
    p.fillRect(51, 10, 2, 4, Qt::white);
    QFont f = QApplication::font();
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRect(58, 0, 54, 24), Qt::AlignCenter, QStringLiteral("12:00"));
    return pm;
}

// The navigation bar's three frames (40 x 24 each): back, home, recent.
QPixmap MakeNavigationBitmap() {
    // Three 40-px frames side by side; SetPreviewSize and DrawScreen take
    // navigation_bitmap_.width() / 3 as the frame width.
    QPixmap pm(120, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2));
    const QPointF back[] = {{26, 5}, {14, 12}, {26, 19}};
    p.drawPolygon(back, 3);
    p.drawEllipse(QPointF(60, 12), 7, 7);
    p.drawRect(QRectF(93, 5, 14, 14));
    return pm;
}

}  // namespace

CPADesignerWindow::CPADesignerWindow(IDesignSurfaceOwner* owner, QWidget* parent)
    : QAbstractScrollArea(parent), owner_(owner) {
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // PaintInto fills every update rectangle with the background first, so Qt need not clear the
    // viewport before painting.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::ArrowCursor);
    status_bitmap_ = MakeStatusBitmap();
    navigation_bitmap_ = MakeNavigationBitmap();
    caption_font_ = QApplication::font();
    caption_font_.setPixelSize(16);
    caption_font_.setBold(true);
    control_font_ = gDesignerControlFont();
}

CPADesignerWindow::~CPADesignerWindow() {
    // The window is an application-wide event filter only while a drag is active, so it is removed
    // here before the object goes away.
    if (drag_.active) qApp->removeEventFilter(this);
}

// Without an owner, no clipping applies.
bool CPADesignerWindow::IsClipping() const { return owner_ && owner_->IsClipChildControl(); }

void CPADesignerWindow::SetRoot(CAndroidWinLayout* root) {
    // Layout is deferred: the next paint, hit test or EnsureVisible runs the pass.
    root_ = root;
    SetDirty();
}

void CPADesignerWindow::SetDirty() {
    dirty_ = true;
    viewport()->update();
}

void CPADesignerWindow::SetPreviewSize(int32_t width, int32_t height) {
    // The preview is never narrower than the status icons or the three navigation frames, nor
    // shorter than 128 px. Width 360 and height 640 give screen {3, 3, 363, 643} and content {3,
    // 63, 363, 607} once the 30 + 30 px top bars and the 36 px bottom bar are removed.
    const int32_t frame = navigation_bitmap_.width() / 3;
    width = std::max({width, 32, int32_t(status_bitmap_.width()), 3 * frame});
    height = std::max(height, 128);
    screen_ = UI_RECT{3, 3, width + 3, height + 3};
    content_ = UI_RECT{screen_.left, screen_.top + kStatusBarHeight + kTitleBarHeight, screen_.right,
                       screen_.bottom - kNavigationBarHeight};
    dirty_ = true;
    // Relayout must run before UpdateScrollRanges, because the ranges are computed from extent_.
    Relayout();
    UpdateScrollRanges();
    viewport()->update();
}

namespace {
void ResetLayoutState(CAndroidWinControl* c) {
    // Every rect starts empty, so a control the pass does not place is treated as empty by the
    // extent, drawing and hit-test checks.
    c->rect = UI_RECT{};
    for (int64_t i = 0; i < c->GetChildCount(); ++i) ResetLayoutState(c->GetChild(i));
}
}  // namespace

void CPADesignerWindow::Relayout() {
    if (!dirty_) return;
    // dirty_ is cleared before the early returns and extent_ falls back to the screen, so a
    // surface with no root or services still scrolls over the bare screen.
    dirty_ = false;
    extent_ = screen_;
    if (!root_ || gIsEmptyRect(screen_) || !owner_) return;
    CLayoutDesignerServices* services = owner_->GetDesignServices();
    if (!services) return;
    ResetLayoutState(root_);
    services->PrepareLayoutPass(root_);

    // A temporary parent filling the content area gives the root a match-parent frame to measure
    // against. Measuring is exact in both directions, so the pass sees the content area's full
    // width and height.
    CAndroidWinControl decor;
    decor.name.SetHashedText(u"Decor");
    decor.class_setting = root_->root_parent_class;
    decor.layout = root_;
    decor.layout_width = LAYOUT_SIZE_MATCH_PARENT;
    decor.layout_height = LAYOUT_SIZE_MATCH_PARENT;
    decor.AddChild(root_);
    const int32_t cw = std::max(0, content_.Width());
    const int32_t ch = std::max(0, content_.Height());
    CQtDesignCanvas dc(control_font_);
    services->MeasureControl(&dc, &decor, MEASURE_LIMIT{MEASURE_EXACTLY, cw}, MEASURE_LIMIT{MEASURE_EXACTLY, ch});
    services->LayoutControl(&dc, &decor, UI_RECT{0, 0, cw, ch});
    // decor lives on this stack frame, so the root is detached from it before the function
    // returns, and root_->layout is set back to root_.
    decor.DetachChild(root_);
    root_->layout = root_;

    ExtendExtent(root_, content_.left, content_.top);
    // Every visible non-empty control is merged into the screen rect, then the result is widened
    // by kExtentMargin on each side to leave room around the outermost controls.
    const QRect extent = gToQRect(extent_).adjusted(-kExtentMargin, -kExtentMargin, kExtentMargin, kExtentMargin);
    extent_ = FromQ(extent);
}

void CPADesignerWindow::ExtendExtent(CAndroidWinControl* control, int32_t x, int32_t y) {
    // A control whose visibility is 2 adds nothing, and neither does its subtree.
    if (owner_->GetDesignServices()->GetVisibility(control) == 2) return;
    const UI_RECT& r = control->rect;
    const UI_RECT abs{r.left + x, r.top + y, r.right + x, r.bottom + y};
    if (!gIsEmptyRect(abs)) extent_ = FromQ(gToQRect(extent_).united(gToQRect(abs)));
    // Children are offset from this control's absolute top-left even when its own rect is empty.
    for (int64_t i = 0; i < control->GetChildCount(); ++i) ExtendExtent(control->GetChild(i), abs.left, abs.top);
}

UI_RECT CPADesignerWindow::GetAbsoluteRect(const CAndroidWinControl* control) const {
    UI_RECT r = control->rect;
    int32_t dx = content_.left, dy = content_.top;
    // Sums each ancestor's top-left, because every rect is relative to its parent; the root's
    // parent chain ends at content_'s origin.
    for (const CAndroidWinControl* p = control->parent; p; p = p->parent) {
        dx += p->rect.left;
        dy += p->rect.top;
    }
    return UI_RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

int32_t CPADesignerWindow::GetScrollX() const { return horizontalScrollBar()->value(); }
int32_t CPADesignerWindow::GetScrollY() const { return verticalScrollBar()->value(); }

void CPADesignerWindow::UpdateScrollRanges() {
    const QSize client = viewport()->size();
    const bool clip = IsClipping();
    const int32_t far_x = clip ? screen_.right : extent_.right;
    const int32_t far_y = clip ? screen_.bottom : extent_.bottom;
    // Scroll values are in units of kScrollUnit pixels. A far edge of 375 in a 300-px viewport
    // gives 75 / 40 + 1 = 2. Any far edge inside the viewport gives 0 or less and is floored at 0.
    const int32_t max_x = std::max(0, (far_x - client.width()) / kScrollUnit + 1);
    const int32_t max_y = std::max(0, (far_y - client.height()) / kScrollUnit + 1);
    if (horizontalScrollBar()->maximum() != max_x) horizontalScrollBar()->setRange(0, max_x);
    if (verticalScrollBar()->maximum() != max_y) verticalScrollBar()->setRange(0, max_y);
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(std::max(1, client.width() / kScrollUnit));
    verticalScrollBar()->setPageStep(std::max(1, client.height() / kScrollUnit));
}

bool CPADesignerWindow::ScrollTo(int32_t horz, int32_t vert) {
    // Out-of-range requests are clamped. The result tells callers whether the view actually moved.
    horz = std::clamp(horz, horizontalScrollBar()->minimum(), horizontalScrollBar()->maximum());
    vert = std::clamp(vert, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    if (horz == GetScrollX() && vert == GetScrollY()) return false;
    horizontalScrollBar()->setValue(horz);
    verticalScrollBar()->setValue(vert);
    return true;
}

// PaintInto recomputes the offset from the scroll values, so the whole viewport is repainted
// instead of shifting pixels.
void CPADesignerWindow::scrollContentsBy(int, int) { viewport()->update(); }

bool CPADesignerWindow::EnsurePointVisible(const QPoint& pt) {
    const QSize client = viewport()->size();
    // Picks a new scroll value for one axis. With point 100 above a view at pos 5 (pixel 200), it
    // gives 100 / 40 - 1 = 1. With point 900 beyond a 300-px view at 0, it gives 600 / 40 + 1 =
    // 16, a view of 640..940. A point already inside keeps pos.
    auto axis = [](int32_t point, int32_t pos, int32_t size) {
        const int32_t view = pos * kScrollUnit;
        if (point < view) return point / kScrollUnit - 1;
        if (point >= view + size) return (point - size) / kScrollUnit + 1;
        return pos;
    };
    return ScrollTo(axis(pt.x(), GetScrollX(), client.width()), axis(pt.y(), GetScrollY(), client.height()));
}

void CPADesignerWindow::EnsureVisible(CAndroidWinControl* control) {
    if (!control) return;
    // Rects may be stale, so a pass runs before the control's centre is taken.
    Relayout();
    const QRect r = gToQRect(GetAbsoluteRect(control));
    EnsurePointVisible(r.center());
}

// ---- painting

void CPADesignerWindow::paintEvent(QPaintEvent* event) {
    Relayout();
    // The layout may have changed the extent, so the ranges are refreshed before any pixel is
    // drawn.
    UpdateScrollRanges();
    QPainter p(viewport());
    PaintInto(p, event->rect());
}

void CPADesignerWindow::PaintInto(QPainter& p, const QRect& update) {
    p.fillRect(update, kBackground);
    const QPoint offset(GetScrollX() * kScrollUnit, GetScrollY() * kScrollUnit);
    // The update rect in content coordinates, used to cull controls that lie outside it.
    const QRect box = update.translated(offset);
    p.save();
    p.translate(-offset);
    DrawScreen(p);
    if (root_ && owner_ && owner_->GetDesignServices()) {
        QList<QPair<QRect, bool>> selected;
        QRegion clip;
        const bool clipping = IsClipping();
        // Inset by 1 px so that controls are not drawn over the edge of the content area.
        if (clipping) clip = QRegion(gToQRect(content_).adjusted(1, 1, -1, -1));
        DrawControl(p, root_, content_.left, content_.top, box, clipping ? &clip : nullptr, selected);
        // Selection outlines are collected during the walk and drawn last, unclipped, so no later
        // sibling or clip region hides them.
        p.setClipping(false);
        for (const auto& [r, invisible] : selected) {
            p.setPen(QPen(kSelection, 1, invisible ? Qt::DotLine : Qt::SolidLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    p.restore();
    // The indicator is kept in viewport coordinates, so it is drawn after restore() removes the
    // scroll translation. The inset keeps its 2-px stroke inside the rectangle.
    if (!drag_.indicator.isEmpty()) {
        p.setClipping(false);
        p.setPen(QPen(kDropIndicator, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(drag_.indicator).adjusted(1, 1, -1, -1));
    }
}

void CPADesignerWindow::DrawScreen(QPainter& p) {
    const QRect s = gToQRect(screen_);
    if (s.isEmpty()) return;
    p.fillRect(s, kScreen);
    const QRect status(s.left(), s.top(), s.width(), kStatusBarHeight);
    p.fillRect(status, Qt::black);
    // The status icons are right-aligned with a 6-px margin and centred vertically: (30 - 24) / 2
    // = 3.
    p.drawPixmap(s.left() + s.width() - 6 - status_bitmap_.width(),
                 status.top() + (kStatusBarHeight - status_bitmap_.height()) / 2, status_bitmap_);
    const QRect title(s.left(), status.bottom() + 1, s.width(), kTitleBarHeight);
    p.fillRect(title, kTitleBar);
    p.setFont(caption_font_);
    p.setPen(Qt::white);
    p.drawText(title.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::fromUtf16(u"青岚程序"));
    const QRect nav(s.left(), s.top() + s.height() - kNavigationBarHeight, s.width(), kNavigationBarHeight);
    p.fillRect(nav, Qt::black);
    const int frame = navigation_bitmap_.width() / 3;
    // Spacing puts two gaps before the first frame, one between frames and two after the last. At
    // width 360, gap = (360 - 120) / 6 = 40, and the frames start 80, 160 and 240 px from the left
    // edge.
    const int gap = (s.width() - 3 * frame) / 6;
    int x = s.left() + 2 * gap;
    const int y = nav.top() + (kNavigationBarHeight - navigation_bitmap_.height()) / 2;
    for (int i = 0; i < 3; ++i, x += gap + frame)
        p.drawPixmap(x, y, navigation_bitmap_, i * frame, 0, frame, navigation_bitmap_.height());
    p.setPen(QPen(kScreenFrame, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(s).adjusted(0, 0, 0, 0));
}

void CPADesignerWindow::DrawControl(QPainter& p, CAndroidWinControl* control, int32_t x, int32_t y,
                                    const QRect& update, const QRegion* clip,
                                    QList<QPair<QRect, bool>>& selected) {
    CLayoutDesignerServices* services = owner_->GetDesignServices();
    const int32_t visibility = services->GetVisibility(control);
    if (visibility == 2) return;
    const QRect abs = gToQRect(control->rect).translated(x, y);
    QRegion child_clip;
    const QRegion* children_clip = clip;
    // Without clipping, children may lie outside their parent, so an unseen control still
    // recurses. With clipping, its whole subtree is pruned.
    if (abs.isEmpty() || !abs.intersects(update)) {
        if (clip) return;
    } else {
        if (clip) p.setClipRegion(*clip);
        else p.setClipping(false);
        // The fill is translucent, so nested controls show progressively darker.
        p.fillRect(abs, QColor(0x40, 0x40, 0x40, 128));
        if (owner_->IsSelected(control)) {
            // Selected controls skip their normal outline and are outlined after the walk. The
            // flag makes that outline dotted when visibility is 1.
            selected.append({abs, visibility == 1});
        } else {
            p.setPen(QPen(kOutline, 1, visibility == 1 ? Qt::DotLine : Qt::SolidLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(abs.adjusted(0, 0, -1, -1));
        }
        UI_RECT padding;
        services->GetPadding(control, padding);
        const QRect content = abs.adjusted(padding.left, padding.top, -padding.right, -padding.bottom);
        if (!content.isEmpty() && content.intersects(update)) {
            if (clip) {
                // With clipping, children are limited to the intersection of this control's padded
                // area and the inherited clip.
                child_clip = QRegion(content) & *clip;
                children_clip = &child_clip;
                p.setClipRegion(child_clip);
            }
            p.setPen(FromColorRef(services->GetTextColor(control)));
            p.setFont(control_font_);
            CQtDesignCanvas dc(control_font_, &p);
            services->DrawControl(&dc, control, FromQ(content));
        } else if (clip) {
            return;
        }
    }
    for (int64_t i = 0; i < control->GetChildCount(); ++i)
        DrawControl(p, control->GetChild(i), abs.left(), abs.top(), update, children_clip, selected);
}

// ---- hit testing

CAndroidWinControl* CPADesignerWindow::HitTest(const QPoint& client) {
    if (!root_ || gIsEmptyRect(screen_) || !owner_) return nullptr;
    Relayout();
    // Client pixels plus the scroll offset give content coordinates. Points outside the extent can
    // hit nothing.
    const QPoint pt = client + QPoint(GetScrollX() * kScrollUnit, GetScrollY() * kScrollUnit);
    if (!gToQRect(extent_).contains(pt)) return nullptr;
    return HitTestIn(root_, content_.left, content_.top, gToQRect(content_), pt);
}

CAndroidWinControl* CPADesignerWindow::HitTestIn(CAndroidWinControl* control, int32_t x, int32_t y,
                                                 const QRect& clip, const QPoint& point) {
    if (owner_->GetDesignServices()->GetVisibility(control) == 2) return nullptr;
    const QRect abs = gToQRect(control->rect).translated(x, y);
    QRect cut = abs;
    if (IsClipping()) {
        if (abs.isEmpty() || !abs.intersects(clip)) return nullptr;
        cut = abs & clip;
    }
    // Later children are painted over earlier ones, so they are tried first and the topmost
    // control wins. The control itself is hit only when no child is.
    for (int64_t i = control->GetChildCount() - 1; i >= 0; --i)
        if (CAndroidWinControl* hit = HitTestIn(control->GetChild(i), abs.left(), abs.top(), cut, point)) return hit;
    return cut.contains(point) ? control : nullptr;
}

CAndroidWinControl* CPADesignerWindow::FindDropContainer(const QPoint& client, bool exclude_dragged,
                                                         DROP_TARGET& target) {
    if (!root_ || gIsEmptyRect(screen_) || !owner_) return nullptr;
    Relayout();
    const QPoint pt = client + QPoint(GetScrollX() * kScrollUnit, GetScrollY() * kScrollUnit);
    if (!gToQRect(extent_).contains(pt)) return nullptr;
    QList<CAndroidWinControl*> dragged;
    if (exclude_dragged) {
        for (int64_t i = 0; i < owner_->GetSelectionCount(); ++i) dragged.append(owner_->GetSelected(i));
        // With exclusion requested, an empty selection means there is nothing being dragged and no
        // target.
        if (dragged.isEmpty()) return nullptr;
    }
    return FindDropIn(root_, content_.left, content_.top, gToQRect(content_), pt, exclude_dragged ? &dragged : nullptr,
                      target);
}

CAndroidWinControl* CPADesignerWindow::FindDropIn(CAndroidWinControl* control, int32_t x, int32_t y,
                                                  const QRect& clip, const QPoint& point,
                                                  const QList<CAndroidWinControl*>* dragged, DROP_TARGET& target) {
    CLayoutDesignerServices* services = owner_->GetDesignServices();
    if (services->GetVisibility(control) == 2) return nullptr;
    // Only containers can receive a drop, and the walk stops at a non-container. Excluding a
    // dragged container also excludes its subtree, so a control cannot be dropped inside itself.
    if (!control->IsContainer() || (dragged && dragged->contains(control))) return nullptr;
    const QRect abs = gToQRect(control->rect).translated(x, y);
    QRect cut = abs;
    if (IsClipping()) {
        if (abs.isEmpty() || !abs.intersects(clip)) return nullptr;
        cut = abs & clip;
    }
    for (int64_t i = control->GetChildCount() - 1; i >= 0; --i)
        if (CAndroidWinControl* found =
                FindDropIn(control->GetChild(i), abs.left(), abs.top(), cut, point, dragged, target))
            return found;
    if (!cut.contains(point)) return nullptr;
    // The target is reset before each query, so values left by a deeper, rejected container do not
    // carry over.
    target.index = -1;
    target.indicator = UI_RECT{};
    target.attrs.RemoveAll();
    if (!services->GetDropTarget(control, point.x() - abs.left(), point.y() - abs.top(), target)) return nullptr;
    // An index may equal the child count, meaning after the last child. Any other out-of-range
    // index, or an empty indicator, rejects the container.
    if (target.index < 0 || target.index > control->GetChildCount() || gIsEmptyRect(target.indicator)) return nullptr;
    // Inserting at the slot a dragged child already occupies is refused.
    if (dragged && target.index < control->GetChildCount() && dragged->contains(control->GetChild(target.index)))
        return nullptr;
    // The services report the indicator relative to the container. It is moved to content
    // coordinates and must overlap the extent to be shown.
    const QRect indicator = gToQRect(target.indicator).translated(abs.topLeft());
    if (indicator.isEmpty() || !indicator.intersects(gToQRect(extent_))) return nullptr;
    target.indicator = FromQ(indicator);
    return control;
}
