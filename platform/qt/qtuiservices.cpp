/*
 * Implements the user-interface services on Qt Widgets and on QGuiApplication's clipboard and
 * screens. The clipboard calls fetch QGuiApplication::clipboard() each time and answer false when
 * there is none. The clipboard serial rises on this object's own writes and, once
 * GetClipboardSerial has first been asked, on every dataChanged signal, through a connection that
 * the destructor cuts. Windows arrive as void* and are cast to QWidget*. Message boxes fall back
 * to the unattended answer on the screenless platforms, and off-screen buffers are QPixmaps that
 * only grow.
 */
#include "platform/qt/qtuiservices.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <vector>

namespace {

QString ToQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
QString ToQString(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

QMessageBox::Icon IconOf(MessageBoxKind kind) {
    switch (kind) {
    case MessageBoxKind::Question: return QMessageBox::Question;
    case MessageBoxKind::Error: return QMessageBox::Critical;
    case MessageBoxKind::Warning: return QMessageBox::Warning;
    case MessageBoxKind::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// QRect::right() is left + width - 1, so the exclusive right and bottom edges of UI_RECT are built
// from the width and height: a screen 1920 wide at x 0 gives left 0 and right 1920.
UI_RECT ToRect(const QRect& r) { return UI_RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class CQtOffscreenBuffer final : public IOffscreenBuffer {
public:
    void* EnsureSize(int32_t cx, int32_t cy) override {
        if (cx < 1 || cy < 1) return nullptr;
        // Each dimension grows to the larger of the old and the asked size: 100×50 then 80×70
        // gives 100×70. A growth replaces the pixmap with a new white one, so what was painted is
        // lost; a size within the current one keeps it. The paint device handed out is this member
        // pixmap.
        if (pixmap_.isNull() || cx > pixmap_.width() || cy > pixmap_.height()) {
            QPixmap grown(std::max(cx, pixmap_.isNull() ? 0 : pixmap_.width()),
                          std::max(cy, pixmap_.isNull() ? 0 : pixmap_.height()));
            if (grown.isNull()) return nullptr;
            grown.fill(Qt::white);
            pixmap_ = grown;
        }
        return &pixmap_;
    }
    void ReleaseBitmap() override { pixmap_ = QPixmap(); }
    int32_t GetWidth() const override { return pixmap_.isNull() ? 0 : pixmap_.width(); }
    int32_t GetHeight() const override { return pixmap_.isNull() ? 0 : pixmap_.height(); }

private:
    QPixmap pixmap_;
};

}  // namespace

// The clipboard lambda captures this, so the connection must be cut before the object goes; a
// connection that was never made just fails to disconnect.
CQtUiServices::~CQtUiServices() { QObject::disconnect(clipboard_changes_); }

uint64_t CQtUiServices::GetClipboardSerial() {
    // The connection is made lazily on the first call; when there is no clipboard yet, nothing is
    // connected and the next call tries again.
    if (!clipboard_changes_) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) return clipboard_serial_;
        // Whatever came before is unknown to the asker: a new serial.
        ++clipboard_serial_;
        clipboard_changes_ =
            QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [this] { ++clipboard_serial_; });
    }
    return clipboard_serial_;
}

bool CQtUiServices::SetClipboardText(const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(ToQString(text));
    // The serial is raised here as well as by the signal, so a caller sees a new serial after its
    // own write even before any connection exists.
    ++clipboard_serial_;
    return true;
}

bool CQtUiServices::GetClipboardText(std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    QString t = clipboard->text();
    // QString already holds UTF-16 units, so they are copied as they are; a clipboard without text
    // gives an empty string and still true.
    text.assign(reinterpret_cast<const char16_t*>(t.utf16()), size_t(t.size()));
    return true;
}

bool CQtUiServices::SetClipboardData(const std::string& mime_type, const std::string& bytes,
                                     const std::u16string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    auto* data = new QMimeData;
    data->setData(QString::fromStdString(mime_type), QByteArray(bytes.data(), qsizetype(bytes.size())));
    // An empty text adds no text format, so HasClipboardText then reports false for this content.
    if (!text.empty()) data->setText(ToQString(text));
    clipboard->setMimeData(data);  // the clipboard owns it
    ++clipboard_serial_;
    return true;
}

bool CQtUiServices::GetClipboardData(const std::string& mime_type, std::string& bytes) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    const QString type = QString::fromStdString(mime_type);
    if (!data || !data->hasFormat(type)) return false;
    const QByteArray held = data->data(type);
    bytes.assign(held.constData(), size_t(held.size()));
    return true;
}

bool CQtUiServices::HasClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasText();
}

bool CQtUiServices::HasClipboardData(const std::string& mime_type) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromStdString(mime_type));
}

bool CQtUiServices::GetMonitorRect(void* window, UI_RECT& rect) {
    auto* w = static_cast<QWidget*>(window);
    if (!w) return false;
    // The screen under the frame's centre is used; when that centre lies off every screen, the
    // widget's own screen answers.
    QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
    if (!screen) screen = w->screen();
    if (!screen) return false;
    rect = ToRect(screen->geometry());
    return true;
}

UI_RECT CQtUiServices::GetPrimaryScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? ToRect(screen->geometry()) : UI_RECT{};
}

void* CQtUiServices::GetParentWindow(void* window) {
    auto* w = static_cast<QWidget*>(window);
    return w ? w->parentWidget() : nullptr;
}

void CQtUiServices::MoveWindow(void* window, const UI_RECT& rect) {
    auto* w = static_cast<QWidget*>(window);
    if (!w) return;
    w->resize(rect.Width(), rect.Height());
    w->move(rect.left, rect.top);
}

int CQtUiServices::ShowMessageBox(const MESSAGE_BOX_REQUEST& request) {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return gShowMessageBoxUnattended(request);
    QMessageBox box(IconOf(request.kind), ToQString(request.caption), ToQString(request.text), QMessageBox::NoButton,
                    static_cast<QWidget*>(request.owner));
    // Pairs each Qt standard button with its MESSAGE_BOX_* answer; exec returns the StandardButton
    // value of the clicked button, which is matched back through this list.
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (request.buttons) {
    case MessageBoxButtons::YesNo: buttons = {{QMessageBox::Yes, MESSAGE_BOX_YES}, {QMessageBox::No, MESSAGE_BOX_NO}}; break;
    case MessageBoxButtons::YesNoCancel:
        buttons = {{QMessageBox::Yes, MESSAGE_BOX_YES},
                   {QMessageBox::No, MESSAGE_BOX_NO},
                   {QMessageBox::Cancel, MESSAGE_BOX_CANCEL}};
        break;
    default: buttons = {{QMessageBox::Ok, MESSAGE_BOX_OK}}; break;
    }
    for (const Button& b : buttons) {
        box.addButton(b.button);
        // A default_answer that matches none of the buttons leaves Qt's own choice of default.
        if (b.answer == request.default_answer) box.setDefaultButton(b.button);
    }
    int chosen = box.exec();
    for (const Button& b : buttons)
        if (chosen == b.button) return b.answer;
    // Closed without a button: the last one (Cancel, No or OK) answers.
    return buttons.back().answer;
}

void CQtUiServices::Beep(MessageBoxKind) { QApplication::beep(); }

bool CQtUiServices::IsKeyDown(int32_t virtual_key) {
    // The modifiers are read from the window system now, not from the last event; kVkMenu stands
    // for Alt.
    Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (virtual_key) {
    case kVkShift: return held.testFlag(Qt::ShiftModifier);
    case kVkControl: return held.testFlag(Qt::ControlModifier);
    case kVkMenu: return held.testFlag(Qt::AltModifier);
    }
    return false;  // Qt tells the state of the modifiers only
}

IOffscreenBuffer* CQtUiServices::CreateOffscreenBuffer() { return new CQtOffscreenBuffer; }
