/*
 * A label that shows a link and tracks hover, focus and visited state, recolouring its text
 * through UpdateColor whenever any of them changes. Clicks and Space call Open, which hands the
 * URL to the desktop service.
 */
#include "ide/ui/hyperlinker.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "ide/core/messagebox.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/qtext.h"

bool gOpenUrlInBrowser(const std::u16string& url) { return gGetDesktopServices()->OpenUrl(url); }

// Plain text format shows a URL exactly as written, never interpreted as markup. The closing
// UpdateColor sets the link colour before the label is first shown.
CHyperLinker::CHyperLinker(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    UpdateColor();
}

void CHyperLinker::SetUrl(const std::u16string& url) {
    // A one-character URL never becomes the text, but the else branch still stores it when the
    // text is empty. With a text already set, such as "Home", the text wins and url_ becomes
    // "Home".
    if (url.size() > 1 && text().isEmpty()) {
        url_ = url;
        setText(gToQString(url));
    } else {
        url_ = text().isEmpty() ? url : gFromQString(text());
    }
}

uint32_t CHyperLinker::GetLinkColor() const {
    if (hovering_) return 0x0000FF;   // red
    if (focused_) return 0x808000;    // teal
    if (visited_) return 0x800080;    // purple
    return 0xFF0000;                  // blue
}

void CHyperLinker::UpdateColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, gColorFromRef(GetLinkColor()));
    setPalette(p);
    update();
}

bool CHyperLinker::Open() {
    if (gOpenUrlInBrowser(url_)) {
        visited_ = true;
        UpdateColor();
        return true;
    }
    gMessageBeep(MessageBoxKind::Warning);
    return false;
}

void CHyperLinker::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    hovering_ = true;
    UpdateColor();
}

void CHyperLinker::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    hovering_ = false;
    UpdateColor();
}

void CHyperLinker::mousePressEvent(QMouseEvent* event) {
    // Only the left button opens. Focus is taken first so the link counts as focused, though the
    // hover colour wins while the mouse is over it.
    if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    focused_ = true;
    Open();
}

void CHyperLinker::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) Open();
    else QLabel::keyPressEvent(event);
}

void CHyperLinker::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    focused_ = true;
    UpdateColor();
}

void CHyperLinker::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    // Hover is cleared along with focus, so losing focus drops the colour back to purple or blue
    // even while the mouse is still over the label.
    hovering_ = false;
    focused_ = false;
    UpdateColor();
}
