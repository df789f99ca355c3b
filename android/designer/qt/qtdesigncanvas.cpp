/*
 * Implements the designer canvas text operations over Qt, with measurement from the constructor
 * font's metrics. Drawing happens only when a painter was supplied.
 */
#include "android/designer/qt/qtdesigncanvas.h"

#include <QApplication>
#include <QPainter>
#include <QString>

#include "platform/wtext.h"

namespace {
// A null text gives an empty string. A negative length means the text runs to its terminator,
// measured with gTextLen.
QString ToQ(const char16_t* text, int64_t length) {
    if (!text) return {};
    if (length < 0) length = int64_t(gTextLen(text));
    return QString::fromUtf16(text, qsizetype(length));
}
}  // namespace

QFont gDesignerControlFont() {
    QFont f = QApplication::font();
    // Controls use the application font fixed at 12 pixels, whatever the screen density.
    f.setPixelSize(12);
    return f;
}

void CQtDesignCanvas::GetTextExtent(const char16_t* text, int64_t length, int32_t& cx, int32_t& cy) {
    const QString s = ToQ(text, length);
    cx = metrics_.horizontalAdvance(s);
    // The height is one line of the font, even for text that would wrap.
    cy = metrics_.height();
}

void CQtDesignCanvas::DrawText(const char16_t* text, const UI_RECT& rect, uint32_t format) {
    if (!painter_) return;
    int flags = 0;
    // Centre wins over right, and vertical centre wins over bottom. Without either flag the text
    // aligns left and top.
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_VCENTER) flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM) flags |= Qt::AlignBottom;
    else flags |= Qt::AlignTop;
    if (!(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    QString s = ToQ(text, -1);
    // The text is elided to the rectangle's width before drawing.
    if (format & DT_END_ELLIPSIS) s = metrics_.elidedText(s, Qt::ElideRight, r.width());
    // Save and restore keep this call's font and clip from leaking into the painter the caller
    // keeps using.
    painter_->save();
    painter_->setFont(font_);
    painter_->setClipRect(r, Qt::IntersectClip);
    painter_->drawText(r, flags, s);
    painter_->restore();
}
