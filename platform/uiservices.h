// User-interface services that the libraries without a user interface call:
// the clipboard, monitors and window placement, message boxes and the beep,
// the key state, off-screen painting buffers and log text controls.
//
// The libraries talk to the one installed IUiServices. The IDE installs the
// Qt implementation (platform/qt); tests install CFakeUiServices
// (platform/fakeuiservices.h), which records message boxes and answers them
// without any window. When nothing is installed, a headless stand-in writes
// message boxes to standard error and answers the choice that changes
// nothing (OK, No or Cancel).
//
// Each module (the IDE and every plug-in) links its own copy of this layer;
// a plug-in passes its calls on to the IDE's services once it has installed
// them (gUseHostUiServices in foundation/hostuiservices.h).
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

// The kind of a message box: its icon, its caption's kind and its beep.
enum class MessageBoxKind : int { Question, Error, Warning, Information };
enum class MessageBoxButtons : int { Ok, YesNo, YesNoCancel };
// Answers, numbered as the desktop's message boxes number them.
enum : int { MESSAGE_BOX_OK = 1, MESSAGE_BOX_CANCEL = 2, MESSAGE_BOX_YES = 6, MESSAGE_BOX_NO = 7 };

struct MESSAGE_BOX_REQUEST {
    void* owner;                 // the owning window (QWidget*), or null for the desktop
    MessageBoxKind kind;         // icon and beep
    MessageBoxButtons buttons;
    int default_answer;          // the default button's answer
    const char16_t* caption;
    const char16_t* text;
};

// Modal message boxes and the beep, a part of the user-interface services
// below. The IDE's message boxes (ide/core/messagebox.h) are shown through
// them unless a service of its own is installed there.
class IMessageBoxService {
public:
    // Shows a modal box and answers the button chosen (MESSAGE_BOX_*).
    virtual int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) = 0;
    // The beep of a kind of message.
    virtual void Beep(MessageBoxKind kind) = 0;

protected:
    ~IMessageBoxService() = default;
};

// The answer of a box that nobody can see: the choice that changes nothing
// (OK, No or Cancel by the buttons).
int gUnattendedMessageBoxAnswer(MessageBoxButtons buttons);
// Writes the box to standard error and answers as above.
int gShowMessageBoxUnattended(const MESSAGE_BOX_REQUEST& request);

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

class IUiServices : public IMessageBoxService {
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
    // (IMessageBoxService: ShowMessageBox and Beep; an owner null stands
    // for the desktop.)
    // Whether a key (a virtual-key code) is held down now.
    virtual bool IsKeyDown(int32_t virtual_key) = 0;
    // A new off-screen buffer, owned by the caller.
    virtual IOffscreenBuffer* CreateOffscreenBuffer() = 0;
    // Replaces the clipboard with bytes under a MIME type name and, when
    // `text` is not empty, plain text beside them; false when the clipboard
    // cannot be opened.
    virtual bool SetClipboardData(const std::string& mime_type, const std::string& bytes,
                                  const std::u16string& text) = 0;
    // The bytes under a MIME type name; false when the clipboard holds none.
    virtual bool GetClipboardData(const std::string& mime_type, std::string& bytes) = 0;
    // A number that changes whenever the clipboard's content may have
    // changed (this program or another one set it), learnt from the
    // window system's notice, without reading the clipboard: what was read
    // from the clipboard holds until it changes. Reading another program's
    // clipboard asks that program for it, so an idle pass never reads.
    virtual uint64_t GetClipboardSerial() = 0;
    // Whether the clipboard offers plain text, and bytes under a MIME type
    // name: learnt from the formats it offers, without reading what it
    // holds (another program's text of many megabytes is asked for only
    // when it is pasted).
    virtual bool HasClipboardText() = 0;
    virtual bool HasClipboardData(const std::string& mime_type) = 0;
};

// An off-screen buffer of 32-bit pixels in memory (the paint device is the
// pixel block), for code that runs without a user interface.
IOffscreenBuffer* gCreateMemoryOffscreenBuffer();

// The installed services, or the headless stand-in; never null.
IUiServices* gGetUiServices();
// Installs services (null goes back to the headless stand-in); answers the
// services installed before.
IUiServices* gSetUiServices(IUiServices* services);
