/*
 * A QListWidget whose items keep a 64-bit value, an image index and a disabled mark in custom data
 * roles. A private delegate draws each item by asking the list back for its image, colours and
 * enabled state. SetImageList cuts one strip into equal images that items refer to by index.
 * Whenever the list has images, any item with an index of 0 or more gets an image column. The
 * viewport repaints on focus changes because selected colours depend on focus, and the last mouse
 * position is kept for IsItemUnderCursorDisabled.
 */
#include "ide/ui/imagelistbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "ide/ui/qtext.h"

namespace {

// These roles sit above Qt::UserRole so they never clash with Qt's own roles; they take
// UserRole+1, +2 and +3 in order.
enum : int { kRoleValue = Qt::UserRole + 1, kRoleImage, kRoleFlags };
// A bit in kRoleFlags. An item is disabled when this bit is set or when Qt's own ItemIsEnabled
// flag is off.
constexpr int kDisabledFlag = 1;

class CImageListDelegate : public QStyledItemDelegate {
public:
    explicit CImageListDelegate(CImageListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int row = index.row();
        bool selected = option.state & QStyle::State_Selected;
        // The focus of the whole list, not of the item, decides whether a selection is drawn in
        // the active colours.
        bool focused = list_->hasFocus();
        QRect r = option.rect;
        painter->save();
        painter->fillRect(r, list_->ItemBackColor(row, selected, focused));
        int left = r.left() + 5;
        if (const QPixmap* image = list_->GetImage(list_->GetItemImage(row))) {
            painter->drawPixmap(left, r.top() + (r.height() - image->height()) / 2, *image);
            left += list_->GetImageSize().width() + 5;
        } else if (list_->GetImageCount() > 0 && list_->GetItemImage(row) >= 0) {
            left += list_->GetImageSize().width() + 5;
        }
        painter->setPen(list_->ItemTextColor(row, selected, focused));
        QRect text_rect(left, r.top(), r.right() - left, r.height());
        QString text = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text_rect.width());
        painter->drawText(text_rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        // A disabled item gets no focus frame, even when it is current.
        if ((option.state & QStyle::State_HasFocus) && list_->IsItemEnabled(row)) {
            QStyleOptionFocusRect focus;
            focus.rect = r;
            focus.state = option.state;
            list_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, list_);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The width is the text alone, without the 5-pixel margins that paint adds. The height is
        // the taller of a text line and an image, plus the extra item height.
        QFontMetrics metrics(list_->font());
        QString text = index.data().toString();
        int height = metrics.height();
        if (list_->GetImageCount() > 0) height = std::max(height, list_->GetImageSize().height());
        return QSize(metrics.horizontalAdvance(text), height + list_->GetExtraItemHeight());
    }

private:
    CImageListBox* list_;
};

}  // namespace

CImageListBox::CImageListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new CImageListDelegate(this));
    setMouseTracking(true);
    text_color_ = palette().color(QPalette::Active, QPalette::WindowText);
    back_color_ = palette().color(QPalette::Active, QPalette::Base);
}

void CImageListBox::SetImageList(const QPixmap& strip, int image_width) {
    images_.clear();
    image_size_ = QSize();
    if (strip.isNull()) return;
    // With a width of 0 the images are square. A strip 16 high and 64 wide gives four 16x16
    // images; at 70 wide the 6-pixel leftover is dropped, still giving four.
    int w = image_width > 0 ? image_width : strip.height();
    image_size_ = QSize(w, strip.height());
    for (int x = 0; x + w <= strip.width(); x += w) images_.push_back(strip.copy(x, 0, w, strip.height()));
    // Item size hints depend on the image size, so the layout is redone.
    doItemsLayout();
}

void CImageListBox::SetItemColors(const QColor& text, const QColor& back) {
    text_color_ = text;
    back_color_ = back;
    viewport()->update();
}

int CImageListBox::AddItem(const std::u16string& text, int image, int64_t value) {
    return InsertItem(count(), text, image, value);
}

int CImageListBox::InsertItem(int index, const std::u16string& text, int image, int64_t value) {
    // Any index out of range appends: -1 and count()+5 both insert at count(), and that index is
    // what the call answers.
    if (index < 0 || index > count()) index = count();
    auto* item = new QListWidgetItem(gToQString(text));
    item->setData(kRoleValue, QVariant::fromValue<qlonglong>(value));
    item->setData(kRoleImage, image);
    item->setData(kRoleFlags, 0);
    insertItem(index, item);
    return index;
}

void CImageListBox::SetItemText(int index, const std::u16string& text) {
    if (QListWidgetItem* it = item(index)) it->setText(gToQString(text));
}

void CImageListBox::SetItemEnabled(int index, bool enabled, bool repaint) {
    QListWidgetItem* it = item(index);
    if (!it) return;
    int flags = it->data(kRoleFlags).toInt();
    // Only the disabled bit changes; any other bits in the flags are kept.
    it->setData(kRoleFlags, enabled ? (flags & ~kDisabledFlag) : (flags | kDisabledFlag));
    if (repaint) viewport()->update();
}

bool CImageListBox::IsItemEnabled(int index) const {
    QListWidgetItem* it = item(index);
    return it && !(it->data(kRoleFlags).toInt() & kDisabledFlag) && (it->flags() & Qt::ItemIsEnabled);
}

int64_t CImageListBox::GetItemValue(int index) const {
    QListWidgetItem* it = item(index);
    // A missing item answers 0, the same as an item whose value is 0.
    return it ? it->data(kRoleValue).toLongLong() : 0;
}

int CImageListBox::GetItemImage(int index) const {
    QListWidgetItem* it = item(index);
    return it ? it->data(kRoleImage).toInt() : -1;
}

const QPixmap* CImageListBox::GetImage(int image) const {
    return image >= 0 && image < int(images_.size()) ? &images_[size_t(image)] : nullptr;
}

bool CImageListBox::IsItemUnderCursorDisabled() const {
    // last_mouse_ changes only on mouse moves, so the answer refers to the last position the mouse
    // moved to, even after the items scroll beneath it.
    QListWidgetItem* it = itemAt(last_mouse_);
    return it && !IsItemEnabled(row(it));
}

int CImageListBox::GetIdealWidth() const {
    QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(item(i)->text()));
    // The 10 covers the 5-pixel gaps the delegate leaves before and after the image.
    if (!images_.empty()) widest += image_size_.width() + 10;
    int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return widest + 2 * edge + scroll + 6;
}

QColor CImageListBox::ItemTextColor(int index, bool selected, bool focused) const {
    if (!IsItemEnabled(index)) return palette().color(QPalette::Disabled, QPalette::Text);
    if (selected && focused) return palette().color(QPalette::Active, QPalette::HighlightedText);
    return text_color_;
}

QColor CImageListBox::ItemBackColor(int index, bool selected, bool focused) const {
    if (selected && focused) return palette().color(QPalette::Active, QPalette::Highlight);
    // Selected without focus: the inactive highlight, lightened to 130 percent.
    if (selected) return palette().color(QPalette::Inactive, QPalette::Highlight).lighter(130);
    return back_color_;
}

void CImageListBox::mouseMoveEvent(QMouseEvent* event) {
    last_mouse_ = event->position().toPoint();
    QListWidget::mouseMoveEvent(event);
}

void CImageListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void CImageListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}
