// A list box whose items carry an image, a 64-bit value and a disabled mark.
// Disabled items are drawn grey, also when selected; selected items are
// drawn in the highlight colours with the focus and in the inactive ones
// without it.
#pragma once

#include <QListWidget>
#include <QPixmap>

#include <cstdint>
#include <string>
#include <vector>

class CImageListBox : public QListWidget {
public:
    explicit CImageListBox(QWidget* parent = nullptr);

    // The images: a strip cut into squares of the strip's height (or the
    // given width); an empty strip removes them.
    void SetImageList(const QPixmap& strip, int image_width = 0);
    int GetImageCount() const { return int(images_.size()); }
    QSize GetImageSize() const { return image_size_; }
    void SetExtraItemHeight(int extra) { extra_height_ = extra; }
    int GetExtraItemHeight() const { return extra_height_; }
    void SetItemColors(const QColor& text, const QColor& back);

    // Answers the new item's index. An image below 0 means none.
    int AddItem(const std::u16string& text, int image, int64_t value);
    int InsertItem(int index, const std::u16string& text, int image, int64_t value);
    // Replaces an item's text, keeping its image, value and mark.
    void SetItemText(int index, const std::u16string& text);
    void SetItemEnabled(int index, bool enabled, bool repaint);
    bool IsItemEnabled(int index) const;
    int64_t GetItemValue(int index) const;
    int GetItemImage(int index) const;
    // Whether the item under the last mouse position is disabled.
    bool IsItemUnderCursorDisabled() const;
    // The widest item text, plus the image and its margins, plus the frame
    // and a vertical scroll bar.
    int GetIdealWidth() const;

    // Drawing details (also for tests): the colours an item is drawn in.
    QColor ItemTextColor(int index, bool selected, bool focused) const;
    QColor ItemBackColor(int index, bool selected, bool focused) const;
    const QPixmap* GetImage(int image) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<QPixmap> images_;
    QSize image_size_;
    int extra_height_ = 0;
    QColor text_color_;
    QColor back_color_;
    QPoint last_mouse_;
};
