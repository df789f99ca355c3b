// User-interface services that the libraries without a user interface call:
// the clipboard, monitors and window placement, message boxes, the key
// state, off-screen painting buffers and log text controls.
//
// The libraries talk to the one installed IUiServices. The IDE installs the
// Qt implementation (platform/qt); tests install CFakeUiServices
// (platform/fakeuiservices.h), which records message boxes and answers them
// without any window. When nothing is installed, a headless stand-in writes
// message boxes to standard error and answers "No".
//
// Windows are opaque pointers here (a QWidget* in the Qt implementation).
#pragma once

#include <cstdint>
#include <string>

struct UI_RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const UI_RECT&) const = default;
};

enum class MessageBoxKind { kError, kInformation, kQuestion };
enum class MessageBoxAnswer { kOk, kYes, kNo };

// Virtual-key codes of the modifier keys, as the key state is asked for them.
constexpr int32_t kVkShift = 0x10;
constexpr int32_t kVkControl = 0x11;
constexpr int32_t kVkMenu = 0x12;  // Alt

// An off-screen painting surface that grows but never shrinks.
class IOffscreenBuffer {
public:
    virtual ~IOffscreenBuffer() = default;
    // Grows the surface to at least cx by cy (making it on first use) and
    // answers its paint device (a QPaintDevice* in the Qt implementation);
    // null for a size below 1 or when it cannot be made.
    virtual void* EnsureSize(int32_t cx, int32_t cy) = 0;
    // Frees the surface; the next EnsureSize makes a new one.
    virtual void ReleaseBitmap() = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
};

// A multi-line text control that a log is written into, line by line.
class ILogEditControl {
public:
    virtual ~ILogEditControl() = default;
    // Appends text (lines ended by "\r\n") at the end of the control.
    virtual void AppendAtEnd(const std::u16string& text) = 0;
    // Removes the first n lines.
    virtual void RemoveLeadingLines(int64_t n) = 0;
};

class IUiServices {
public:
    virtual ~IUiServices() = default;
    // false when the clipboard cannot be opened
    virtual bool SetClipboardText(const std::u16string& text) = 0;
    virtual bool GetClipboardText(std::u16string& text) = 0;
    // The rectangle of the monitor nearest to the window; false when there is none.
    virtual bool GetMonitorRect(void* window, UI_RECT& rect) = 0;
    virtual UI_RECT GetPrimaryScreenRect() = 0;
    virtual void* GetParentWindow(void* window) = 0;
    virtual void MoveWindow(void* window, const UI_RECT& rect) = 0;
    // A modal message box; owner null stands for the desktop.
    virtual MessageBoxAnswer ShowMessageBox(void* owner, const std::u16string& text, const std::u16string& caption,
                                            MessageBoxKind kind) = 0;
    // Whether a key (a virtual-key code) is held down now.
    virtual bool IsKeyDown(int32_t virtual_key) = 0;
    // A new off-screen buffer, owned by the caller.
    virtual IOffscreenBuffer* CreateOffscreenBuffer() = 0;
};

// An off-screen buffer of 32-bit pixels in memory (the paint device is the
// pixel block), for code that runs without a user interface.
IOffscreenBuffer* gCreateMemoryOffscreenBuffer();

// The installed services, or the headless stand-in; never null.
IUiServices* gGetUiServices();
// Installs services (null goes back to the headless stand-in); answers the
// services installed before.
IUiServices* gSetUiServices(IUiServices* services);
