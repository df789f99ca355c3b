// The splitter bar between the designer's panes. Dragging it shows a ghost
// bar that follows the mouse along the bar's axis; releasing reports the
// move to the owner, which moves the panes. Escape or the right button
// cancel. A state machine fed by the events it filters while dragging.
#pragma once

#include <QPoint>
#include <QWidget>

#include <cstdint>

class ITrackBarNotify {
public:
    // old and new: the bar's left (vertical bar) or top (horizontal bar) in
    // the parent's coordinates.
    virtual void OnTrackBarMoved(bool vertical, int32_t old_position, int32_t new_position, int32_t bar_id) = 0;

protected:
    ~ITrackBarNotify() = default;
};

class CTrackBar : public QWidget {
public:
    CTrackBar(bool vertical, ITrackBarNotify* notify, int32_t bar_id, QWidget* parent);
    bool IsVertical() const { return vertical_; }
    bool IsTracking() const { return tracking_; }
    // The ghost's position while tracking (parent coordinates).
    int32_t GetGhostPosition() const { return ghost_pos_; }
    // The move steps, also driven by tests: global cursor positions.
    void BeginTrack(const QPoint& global);
    void TrackTo(const QPoint& global, bool release);
    void CancelTrack();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndTrack(bool commit);

    bool vertical_;
    ITrackBarNotify* notify_;
    int32_t id_;
    bool tracking_ = false;
    QPoint start_;
    int32_t start_pos_ = 0;
    int32_t ghost_pos_ = 0;
    QWidget* ghost_ = nullptr;
};
