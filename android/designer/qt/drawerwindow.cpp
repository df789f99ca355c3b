/*
 * Implements the palette's header buttons and list. SetGroups rebuilds the buttons and opens the
 * first group, and a header click opens its group through the notify interface. Arrange stacks the
 * open group's button and those above it at the top, the list below them, and the remaining
 * buttons at the bottom. A left press on a list item reports the item's widget class setting to
 * the notify interface.
 */
#include "android/designer/qt/drawerwindow.h"

#include <QMouseEvent>
#include <QStyle>

CDragableImageListBox::CDragableImageListBox(CDrawerWindow* drawer) : CImageListBox(drawer), drawer_(drawer) {}

void CDragableImageListBox::mousePressEvent(QMouseEvent* event) {
    // The base press handling runs first; the drag is reported afterwards.
    CImageListBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !drawer_->GetNotify()) return;
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (!item) return;
    const int64_t value = GetItemValue(row(item));
    // Item values 0 and -1 are reported as null; any other value is taken as a pointer to a widget
    // class setting.
    drawer_->GetNotify()->OnDrawerItemDrag(value == 0 || value == -1 ? nullptr
                                                                   : reinterpret_cast<CWinControlSetting*>(value));
}

CDrawerWindow::CDrawerWindow(IDrawerNotify* notify, QWidget* parent) : QWidget(parent), notify_(notify) {
    setAttribute(Qt::WA_StyledBackground);
    list_ = new CDragableImageListBox(this);
    list_->setSortingEnabled(false);
}

void CDrawerWindow::SetGroups(const std::vector<std::u16string>& names) {
    for (QPushButton* b : buttons_) delete b;
    buttons_.clear();
    // The reset to group 0 matches the notification at the end, which reports group 0 as opened.
    open_ = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        auto* b = new QPushButton(QString::fromStdU16String(names[i]), this);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { OnButtonClicked(int64_t(i)); });
        b->show();
        buttons_.push_back(b);
    }
    Arrange();
    // An empty list of names opens no group.
    if (notify_ && !names.empty()) notify_->OnDrawerGroupOpened(0, names[0]);
}

void CDrawerWindow::OnButtonClicked(int64_t index) {
    if (!notify_ || index < 0 || index >= GetGroupCount()) return;
    // A click on the group already open only moves the focus to the list.
    if (index != open_) {
        open_ = index;
        notify_->OnDrawerGroupOpened(index, buttons_[size_t(index)]->text().toStdU16String());
        Arrange();
    }
    list_->setFocus();
}

void CDrawerWindow::Arrange() {
    const QRect client = rect();
    if (client.isEmpty()) return;
    if (buttons_.empty()) {
        list_->setGeometry(client);
        return;
    }
    // Every button gets the same height: one text line, plus twice the frame width, plus 6 pixels.
    const int h = buttons_[0]->fontMetrics().height() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 6;
    int y = 0;
    const int64_t count = GetGroupCount();
    for (int64_t i = 0; i <= open_; ++i, y += h) buttons_[size_t(i)]->setGeometry(0, y, client.width(), h);
    const int list_top = y;
    // The buttons after the open one are pinned to the bottom; when they don't fit, the list gets
    // zero height. Example: 4 groups, group 1 open, h 20, height 200 puts buttons 0 and 1 at 0 and
    // 20, the list from 40 to 160, and buttons 2 and 3 at 160 and 180.
    const int list_bottom = std::max(list_top, client.height() - h * int(count - open_ - 1));
    list_->setGeometry(0, list_top, client.width(), list_bottom - list_top);
    y = list_bottom;
    for (int64_t i = open_ + 1; i < count; ++i, y += h) buttons_[size_t(i)]->setGeometry(0, y, client.width(), h);
    update();
}

void CDrawerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Arranging is skipped while the widget has no area.
    if (width() > 0 && height() > 0) Arrange();
}
