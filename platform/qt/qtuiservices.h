// The user-interface services on Qt 6 Widgets. Windows are QWidget*; an
// off-screen buffer's paint device is a QPixmap*.
#pragma once

#include <QMetaObject>

#include "platform/uiservices.h"

class CQtUiServices : public IUiServices {
public:
    CQtUiServices() = default;
    ~CQtUiServices() override;
    CQtUiServices(const CQtUiServices&) = delete;
    CQtUiServices& operator=(const CQtUiServices&) = delete;
    bool SetClipboardText(const std::u16string& text) override;
    bool GetClipboardText(std::u16string& text) override;
    bool GetMonitorRect(void* window, UI_RECT& rect) override;
    UI_RECT GetPrimaryScreenRect() override;
    void* GetParentWindow(void* window) override;
    void MoveWindow(void* window, const UI_RECT& rect) override;
    // Without a screen (the offscreen and minimal platforms) nobody can
    // answer: the box is written to standard error and answered at once.
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override;
    void Beep(MessageBoxKind kind) override;
    bool IsKeyDown(int32_t virtual_key) override;
    IOffscreenBuffer* CreateOffscreenBuffer() override;
    bool SetClipboardData(const std::string& mime_type, const std::string& bytes,
                          const std::u16string& text) override;
    bool GetClipboardData(const std::string& mime_type, std::string& bytes) override;
    // Counts the clipboard's change signals (QClipboard::dataChanged, sent
    // when this program or another takes the clipboard), from the first ask.
    uint64_t GetClipboardSerial() override;
    // From the formats the clipboard's owner offers (on X11 its list of
    // targets), without asking for the data.
    bool HasClipboardText() override;
    bool HasClipboardData(const std::string& mime_type) override;

private:
    uint64_t clipboard_serial_ = 1;
    QMetaObject::Connection clipboard_changes_;
};
