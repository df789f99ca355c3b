// Hot keys of the IDE: their text in menus, the IDE's own hot keys and the
// accelerator list of the main window.
//
// A hot-key code is a virtual-key code in the low byte plus kHotKeyCtrl,
// kHotKeyAlt and kHotKeyShift for the modifiers held (foundation/uiutil.h,
// which also names the keys and turns key presses into codes). The same
// codes are stored in plug-in function tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kHotKeyKeyMask = 0xFF;

// Virtual-key codes the IDE itself names.
inline constexpr uint32_t VKEY_TAB = 0x09;
inline constexpr uint32_t VKEY_CONTROL = 0x11;
inline constexpr uint32_t VKEY_ESCAPE = 0x1B;
inline constexpr uint32_t VKEY_DELETE = 0x2E;
inline constexpr uint32_t VKEY_F1 = 0x70;
// Ctrl+Tab, which switches between document windows.
inline constexpr uint32_t kHotkeyCtrlTab = 0x2000 | VKEY_TAB;

// Whether the key of a code has a name (only named keys can be hot keys).
bool gIsNamedHotkey(uint32_t code);
// "Ctrl+Shift+Alt+Key" (the modifiers held, in that order) or the key name
// alone; empty when the key has no name.
std::u16string gHotkeyText(uint32_t code);

struct IDE_HOTKEY {
    uint32_t code;
    uint32_t command;
};

// The IDE's 24 hot keys, which also fill the accelerator table.
const IDE_HOTKEY* gIdeHotkeys(int* count);
// The IDE's command for a hot key, 0 for none.
uint32_t gFindIdeHotkeyCommand(uint32_t code);
bool gIsIdeHotkey(uint32_t code);

// Accelerator entries as the main window's table takes them: the key with
// its modifiers and the command id. An entry is added only when neither its
// command nor its key with modifiers is present yet.
struct ACCELERATOR_ENTRY {
    uint32_t code;
    uint32_t command;
};

class CAcceleratorList {
public:
    bool Add(uint32_t code, uint32_t command);
    bool HasCommand(uint32_t command) const;
    bool HasCode(uint32_t code) const;
    // The command of a key with its modifiers; 0 for none.
    uint32_t FindCommand(uint32_t code) const;
    // Adds the IDE's 24 hot keys (after the plug-ins' keys).
    void AddIdeHotkeys();
    const std::vector<ACCELERATOR_ENTRY>& GetEntries() const { return entries_; }

private:
    std::vector<ACCELERATOR_ENTRY> entries_;
};
