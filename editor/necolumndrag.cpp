// Dragging the width of a definition table's initial-value or
// attribute-value column in a program viewer: a press on the column's
// divider shows a bar that follows the mouse; the release stores the width
// as one undo step (joined with a drag of the same column just before).
// Esc, the right button or a lost mouse grab cancel. The drag runs on the
// window's events (and a 10 ms check of the grab), without a loop of its own.
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "editor/core/necolumnwidth.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

// A press starts a drag only within kDividerReach pixels left or kDividerReachRight pixels right
// of a divider: with a divider at x=200, presses from x=198 to x=204 qualify (checked in
// BeginColumnDrag).
constexpr int32_t kDividerReach = 2;       // pixels left of a divider
constexpr int32_t kDividerReachRight = 4;  // pixels right of it
// When the table's rows in view give a bar shorter than this, BeginColumnDrag returns false and no
// drag begins.
constexpr int32_t kLeastSpan = 20;    // a shorter bar starts nothing
// Finish stores a width only when the bar ends at least this far from the starting divider: a
// release at 203 after a press on a divider at 200 changes nothing.
constexpr int32_t kLeastMove = 4;     // a shorter move changes nothing

// Only these cell kinds have a draggable right edge; BeginColumnDrag skips every other cell of the
// row.
bool IsDraggableColumn(int32_t kind) {
    return kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE || kind == NE_CELL_RETURN_REMARK_LABEL;
}

// One drag session. It is parented to the window, filters the window's events, owns the bar widget
// and polls the mouse grab, and it removes itself with deleteLater once finished.
class CNEColumnDrag : public QObject {
public:
    // left is the column's left edge and divider its right edge, both in window pixels; top and
    // bottom bound the bar. bar_x_ starts at the divider, so an immediate release moves nothing.
    CNEColumnDrag(CComNEDocViewer* viewer, QWidget* window, uint64_t table_id, int32_t cell_kind, int32_t left,
                  int32_t divider, int32_t top, int32_t bottom)
        : QObject(window),
          viewer_(viewer),
          window_(window),
          table_id_(table_id),
          cell_kind_(cell_kind),
          left_(left),
          divider_(divider),
          bar_x_(divider) {
        window->update();
        // The bar is a 3-pixel-wide child centred on the divider (from divider - 1). Because it is
        // transparent to mouse events, the moves keep reaching the window and its filter.
        bar_ = new QWidget(window);
        bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar_->setAutoFillBackground(true);
        QPalette palette = bar_->palette();
        palette.setColor(QPalette::Window, QColor(96, 96, 96));
        bar_->setPalette(palette);
        bar_->setGeometry(divider - 1, top, 3, bottom - top);
        bar_->show();
        bar_->raise();
        // The filter goes in before the grab, so events after the grab already reach eventFilter.
        window->installEventFilter(this);
        window->grabMouse();
        // When the grab did not take, grabbed_ stays false and the timer never cancels; the drag
        // then runs on the window's events alone.
        grabbed_ = QWidget::mouseGrabber() == window;
        timer_.setInterval(10);
        // Every 10 ms, a grab that was held and is now gone cancels the drag.
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (grabbed_ && QWidget::mouseGrabber() != window_) Finish(true);
        });
        timer_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events of other objects, and any event after Finish, pass through untouched.
        if (watched != window_ || finished_) return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const int32_t x = int32_t(static_cast<QMouseEvent*>(event)->position().x());
            // The bar stays between the column's left edge and the window's right edge. The max
            // keeps clamp's upper bound from falling below left_ when the window is narrower than
            // left_.
            bar_x_ = std::clamp(x, left_, std::max(left_, window_->width()));
            bar_->move(bar_x_ - 1, bar_->y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Only a left-button release stores the width; other releases are swallowed.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Finish(false);
            return true;
        // Every press is swallowed while dragging; a right press or right double-click cancels.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) Finish(true);
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) Finish(true);
            return true;
        // Key releases and wheel turns are swallowed so the view does not scroll under the bar.
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            return true;
        // Losing focus or being hidden cancels, yet the event still goes on to the window (false).
        case QEvent::FocusOut:
        case QEvent::Hide:
            Finish(true);
            return false;
        default:
            return false;
        }
    }

private:
    // Runs once, guarded by finished_. It undoes the setup (timer, filter, grab, bar) before
    // ApplyColumnDrag. The width passed is the bar position minus the column's left edge: a bar at
    // 320 with left_ at 200 gives 120 pixels.
    void Finish(bool cancelled) {
        if (finished_) return;
        finished_ = true;
        timer_.stop();
        window_->removeEventFilter(this);
        if (QWidget::mouseGrabber() == window_) window_->releaseMouse();
        delete bar_;
        bar_ = nullptr;
        if (!cancelled && std::abs(bar_x_ - divider_) >= kLeastMove)
            viewer_->ApplyColumnDrag(table_id_, cell_kind_, bar_x_ - left_);
        // deleteLater rather than delete, because Finish is reached from this object's own
        // eventFilter or timer slot.
        deleteLater();
    }

    CComNEDocViewer* viewer_;
    QWidget* window_;
    uint64_t table_id_;
    int32_t cell_kind_;
    int32_t left_;
    int32_t divider_;
    int32_t bar_x_;
    QWidget* bar_ = nullptr;
    QTimer timer_;
    bool grabbed_ = false;
    bool finished_ = false;
};

}  // namespace

// Lays out the row's cells with the editor font at the current horizontal scroll and returns the
// cell's left and right edges. It fails when there are no settings, no window, no row or element,
// or the cell index is out of range.
bool CComNEDocViewer::GetColumnDivider(int64_t row, int cell, int32_t* divider, int32_t* left) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    RowInfo info;
    if (!settings || !window_ || !data_->GetRowInfo(row, info) || !info.element) return false;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    if (cell < 0 || cell >= n) return false;
    CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    // The indent is shifted by the horizontal offset so the edges are window coordinates, like the
    // mouse x in BeginColumnDrag.
    gGetCellEdges(measurer, *settings, info, gGetElementIndent(*settings, info.element) - GetHOffset(), window_->width(),
                  widths, lefts, rights);
    *divider = rights[cell];
    *left = lefts[cell];
    return true;
}

// x and y are window pixels of a press; true means a drag session now owns the mouse. Comment and
// statement rows have no draggable columns.
bool CComNEDocViewer::BeginColumnDrag(int32_t x, int32_t y) {
    auto* settings = const_cast<CNEDocSetting*>(data_->GetSettings());
    if (!settings || !window_ || data_->GetRowCount() <= 0) return false;
    RowInfo info;
    if (!FindRowAtY(y, info) || !info.element || info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) return false;
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(info.row_kind, &kinds);
    // The first draggable cell whose divider is within reach of x decides the outcome; later cells
    // are not tried once a run lookup fails or a drag starts.
    for (int cell = 0; cell < n; ++cell) {
        if (!IsDraggableColumn(kinds[cell])) continue;
        int32_t divider = 0, left = 0;
        // Cells of zero or negative width (divider <= left) are skipped.
        if (!GetColumnDivider(info.row, cell, &divider, &left) || divider <= left) continue;
        if (x < divider - kDividerReach || x > divider + kDividerReachRight) continue;
        std::vector<CPrgElement*> run;
        if (!gGetNEColumnRun(info.element, kinds[cell], run) || run.front()->GetFirstRow() < 0) return false;
        // The bar spans the table's rows that are in view.
        int32_t span_top = -1, span_bottom = -1, row_top = 0;
        RowInfo r;
        CNEQtMeasurer measurer(gMakeNEFont(settings->GetFont()));
        const NE_TEXT_WRAP wrap = TextWrap(measurer);
        // Walks rows from top_row_ down, summing heights, until the window's height is reached.
        // The span runs from the first run row's top (below its space above) to the last run row's
        // bottom, cut at the window's height.
        for (bool ok = data_->GetRowInfo(top_row_, r); ok && row_top < window_->height(); ok = data_->NextRow(r)) {
            const int32_t height = gGetRowHeight(*settings, r, &wrap);
            if (r.row_kind != NE_ROW_COMMENT && r.row_kind != NE_ROW_STATEMENT &&
                std::find(run.begin(), run.end(), r.element) != run.end()) {
                if (span_top < 0) span_top = row_top + gGetRowSpaceAbove(*settings, r);
                span_bottom = std::min(row_top + height, window_->height());
            }
            row_top += height;
        }
        // No run row in view, or a span under kLeastSpan: nothing starts.
        if (span_top < 0 || span_bottom - span_top < kLeastSpan) return false;
        // The session is not stored here; it lives as a child of window_ until Finish. The run's
        // first element id names the table, so ApplyColumnDrag can find it again.
        new CNEColumnDrag(this, window_, run.front()->GetId(), kinds[cell], left, divider, span_top, span_bottom);
        return true;
    }
    return false;
}

// The table is looked up again by id, and its run is rebuilt at release time. The width is stored
// inside one edit group, which is joined to the previous step when gNEColumnDragJoinsLastStep says
// so.
void CComNEDocViewer::ApplyColumnDrag(uint64_t table_id, int32_t cell_kind, int32_t pixels) {
    const CNEDocSetting* settings = data_->GetSettings();
    CPrgElement* table = data_->FindElementById(table_id);
    std::vector<CPrgElement*> run;
    if (!settings || !table || !gGetNEColumnRun(table, cell_kind, run)) return;
    // join is decided before BeginEditGroup opens the new group.
    const bool join = gNEColumnDragJoinsLastStep(*data_, run, gGetNEColumnSelector(cell_kind));
    if (!BeginEditGroup(table_id)) return;
    gStoreNEColumnWidth(*data_, *settings, run, cell_kind, gGetNEDraggedWidth(*settings, pixels));
    EndEditGroup(join, table_id, false);
    merge_position_ = -1;
}
