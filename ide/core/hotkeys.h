// Hot-key codes, their names and the IDE's own hot keys.
//
// A hot-key code is a virtual-key code in the low byte plus HOTKEY_CTRL,
// HOTKEY_ALT and HOTKEY_SHIFT for the modifiers held. Only keys that have a
// name can be hot keys. The same codes are stored in plug-in function tables,
// so the virtual-key numbers are the Windows ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t HOTKEY_CTRL = 0x2000;
inline constexpr uint32_t HOTKEY_ALT = 0x4000;
inline constexpr uint32_t HOTKEY_SHIFT = 0x8000;
inline constexpr uint32_t HOTKEY_KEY_MASK = 0xFF;

// Virtual-key codes the IDE itself names.
inline constexpr uint32_t VKEY_TAB = 0x09;
inline constexpr uint32_t VKEY_SHIFT = 0x10;
inline constexpr uint32_t VKEY_CONTROL = 0x11;
inline constexpr uint32_t VKEY_MENU = 0x12;
inline constexpr uint32_t VKEY_ESCAPE = 0x1B;
inline constexpr uint32_t VKEY_DELETE = 0x2E;
inline constexpr uint32_t VKEY_NUMPAD0 = 0x60;
inline constexpr uint32_t VKEY_NUMPAD9 = 0x69;
inline constexpr uint32_t VKEY_SUBTRACT = 0x6D;
inline constexpr uint32_t VKEY_DECIMAL = 0x6E;
inline constexpr uint32_t VKEY_DIVIDE = 0x6F;
inline constexpr uint32_t VKEY_F1 = 0x70;
inline constexpr uint32_t VKEY_OEM_MINUS = 0xBD;
inline constexpr uint32_t VKEY_OEM_PERIOD = 0xBE;
inline constexpr uint32_t VKEY_OEM_2 = 0xBF;


// Name of a virtual key ("F5", "PageUp", ";"), or null when the key has none.
const char16_t* gHotkeyKeyName(uint32_t virtual_key);

// The hot-key code of a key press: numeric-pad keys count as their main-
// keyboard keys; a modifier key pressed alone does not add its own bit.
// 0 when the key has no name.
uint32_t gHotkeyFromKeyPress(uint32_t virtual_key, bool ctrl, bool alt, bool shift);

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

// Accelerator entries as the main window's table takes them: the virtual
// key, its modifiers and the command id. An entry is added only when neither
// its command nor its key with modifiers is present yet.
struct ACCELERATOR_ENTRY {
    uint32_t code;  // hot-key code: key plus modifier bits
    uint32_t command;
};

class CAcceleratorList {
public:
    bool Add(uint32_t code, uint32_t command);
    bool HasCommand(uint32_t command) const;
    bool HasCode(uint32_t code) const;
    // Adds the IDE's 24 hot keys (after the plug-ins' keys).
    void AddIdeHotkeys();
    const std::vector<ACCELERATOR_ENTRY>& GetEntries() const { return entries_; }

private:
    std::vector<ACCELERATOR_ENTRY> entries_;
};
