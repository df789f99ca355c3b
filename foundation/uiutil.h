// Clipboard, window placement, message boxes, hot-key codes, the language
// table and off-screen buffers, over the installed user-interface services
// (platform/uiservices.h), so that this library needs no user interface.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "platform/uiservices.h"

// Puts a text on the clipboard; false when the clipboard cannot be opened.
bool gCopyTextToClipboard(const char16_t* t);
// The clipboard's text into buf ("" when there is none or it cannot be read).
const char16_t* gGetClipboardText(CMemBuffer& buf);

// The rectangle of the monitor that holds the window, else (0, 0, screen
// width, screen height).
UI_RECT gGetWindowMonitorRect(void* window);
// Gives the window the size cx by cy, centred on the monitor of its parent
// (or of itself), else on the primary screen.
void gCentreWindowOnMonitor(void* window, int32_t cx, int32_t cy);

// printf-style message boxes: "错误" with the error icon, "信息" with the
// information icon, and the question "询问: " with Yes and No (No is the
// default); gAskYesNo answers true for Yes. A null owner is the desktop.
void gErrorBox(void* owner, const char16_t* fmt, ...);
void gInfoBox(void* owner, const char16_t* fmt, ...);
bool gAskYesNo(void* owner, const char16_t* fmt, ...);

// Hot-key codes: the virtual-key code plus these for the modifiers held.
constexpr int32_t kHotKeyCtrl = 0x2000;
constexpr int32_t kHotKeyAlt = 0x4000;
constexpr int32_t kHotKeyShift = 0x8000;
// The name of a virtual key ("" for a key without one, and outside 0..255).
const char16_t* gGetKeyName(int32_t virtual_key);
// The hot-key code of a pressed key: numeric-pad digits count as the digits,
// the pad's '-', '.' and '/' as the main keys; 0 for a key without a name;
// then Ctrl, Shift and Alt add their flags while held (a modifier key adds
// no flag for itself).
int32_t gGetKeyCodeWithModifiers(int32_t virtual_key);

struct LANGUAGE_ENTRY {
    const char16_t* code;  // ISO 639-1, lower case
    const char16_t* name;
};
// The table row of a two-letter code (ASCII letters, case ignored), or null.
const LANGUAGE_ENTRY* gFindLanguageByCode(const char16_t* code);
// The whole table, in code order.
const LANGUAGE_ENTRY* gGetLanguageTable(int64_t* count);

// An off-screen painting surface made by the installed services.
class COffscreenBuffer : public CCommonBase {
public:
    COffscreenBuffer() = default;
    ~COffscreenBuffer();
    COffscreenBuffer(const COffscreenBuffer&) = delete;
    COffscreenBuffer& operator=(const COffscreenBuffer&) = delete;
    // Grows the surface to at least cx by cy (making it on first use) and
    // answers its paint device; null for a size below 1.
    void* EnsureSize(int32_t cx, int32_t cy);
    void ReleaseBitmap();
    int32_t GetWidth() const { return buffer_ ? buffer_->GetWidth() : 0; }
    int32_t GetHeight() const { return buffer_ ? buffer_->GetHeight() : 0; }

private:
    IOffscreenBuffer* buffer_ = nullptr;
};
