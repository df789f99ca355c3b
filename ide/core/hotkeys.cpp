/*
 * Holds the IDE's fixed table of hot keys and the main window's accelerator list. Codes are built
 * by OR-ing modifier bits onto a key code, and the key name is looked up from the low byte alone.
 * CAcceleratorList::Add refuses an entry whose command or code is already present. Keys added
 * before AddIdeHotkeys therefore keep their place, and a clashing IDE entry is dropped.
 */
#include "ide/core/hotkeys.h"

#include "foundation/uiutil.h"
#include "ide/core/idecommandids.h"

namespace {

constexpr uint32_t Ctrl(uint32_t key) { return key | uint32_t(kHotKeyCtrl); }
constexpr uint32_t Shift(uint32_t key) { return key | uint32_t(kHotKeyShift); }
constexpr uint32_t Alt(uint32_t key) { return key | uint32_t(kHotKeyAlt); }

// Letter keys are given as their uppercase characters. Lookups scan in this order and stop at the
// first match.
const IDE_HOTKEY kIdeHotkeys[] = {
    {Ctrl(Shift('N')), ID_NEW_PROJECT},
    {Ctrl('N'), ID_FILE_NEW},
    {Ctrl(Shift('O')), ID_OPEN_PROJECT_OR_SOLUTION},
    {Ctrl('O'), ID_FILE_OPEN},
    {Ctrl('S'), ID_FILE_SAVE},
    {Ctrl(VKEY_F1 + 3), ID_FILE_CLOSE},
    {Ctrl(Shift('S')), ID_SAVE_ALL},
    {Ctrl('P'), ID_FILE_PRINT},
    {VKEY_F1, ID_HELP},
    {Ctrl('Z'), ID_EDIT_UNDO},
    {Ctrl('Y'), ID_EDIT_REDO},
    {Ctrl('X'), ID_EDIT_CUT},
    {Ctrl('C'), ID_EDIT_COPY},
    {Ctrl('V'), ID_EDIT_PASTE},
    {VKEY_DELETE, ID_EDIT_DELETE},
    {Ctrl('A'), ID_EDIT_SELECT_ALL},
    {Ctrl('F'), ID_EDIT_FIND},
    {Shift(VKEY_F1 + 2), ID_FIND_PREVIOUS},
    {VKEY_F1 + 2, ID_FIND_NEXT},
    {Ctrl('H'), ID_EDIT_REPLACE},
    {Alt('1'), ID_VIEW_OUTPUT},
    {Alt(VKEY_F1 + 6), ID_PROJECT_PROPERTIES},
    {VKEY_F1 + 6, ID_BUILD_PROJECT},
    {VKEY_F1 + 4, ID_BUILD_AND_DEBUG},
};

}  // namespace

// A key counts as named when gGetKeyName gives a non-empty text for its low byte.
bool gIsNamedHotkey(uint32_t code) { return *gGetKeyName(int32_t(code & kHotKeyKeyMask)) != 0; }

std::u16string gHotkeyText(uint32_t code) {
    const char16_t* name = gGetKeyName(int32_t(code & kHotKeyKeyMask));
    if (!*name) return std::u16string();
    std::u16string text;
    // Modifiers are written in the order Ctrl, Shift, Alt. For example, Ctrl(Shift('S')) gives
    // "Ctrl+Shift+" followed by the key's name.
    if (code & kHotKeyCtrl) text += u"Ctrl+";
    if (code & kHotKeyShift) text += u"Shift+";
    if (code & kHotKeyAlt) text += u"Alt+";
    text += name;
    return text;
}

const IDE_HOTKEY* gIdeHotkeys(int* count) {
    if (count) *count = int(sizeof kIdeHotkeys / sizeof kIdeHotkeys[0]);
    return kIdeHotkeys;
}

uint32_t gFindIdeHotkeyCommand(uint32_t code) {
    for (const IDE_HOTKEY& h : kIdeHotkeys)
        if (h.code == code) return h.command;
    // 0 stands for no command, and gIsIdeHotkey relies on that.
    return 0;
}

bool gIsIdeHotkey(uint32_t code) { return gFindIdeHotkeyCommand(code) != 0; }

bool CAcceleratorList::HasCommand(uint32_t command) const {
    for (const ACCELERATOR_ENTRY& e : entries_)
        if (e.command == command) return true;
    return false;
}

bool CAcceleratorList::HasCode(uint32_t code) const {
    for (const ACCELERATOR_ENTRY& e : entries_)
        if (e.code == code) return true;
    return false;
}

uint32_t CAcceleratorList::FindCommand(uint32_t code) const {
    for (const ACCELERATOR_ENTRY& e : entries_)
        if (e.code == code) return e.command;
    return 0;
}

bool CAcceleratorList::Add(uint32_t code, uint32_t command) {
    // Both checks are linear scans. A second binding for the same code or the same command is
    // refused, and the first one stays.
    if (HasCommand(command) || HasCode(code)) return false;
    entries_.push_back({code, command});
    return true;
}

void CAcceleratorList::AddIdeHotkeys() {
    for (const IDE_HOTKEY& h : kIdeHotkeys) Add(h.code, h.command);
}
