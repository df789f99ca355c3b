#include "ide/core/hotkeys.h"

#include "ide/core/idecommandids.h"

namespace {

struct KEY_NAME {
    uint32_t key;
    const char16_t* name;
};

// Every key that can be a hot key. Letters and digits are generated below.
const KEY_NAME kNamedKeys[] = {
    {0x03, u"Break"},      {0x08, u"BackSpace"}, {0x09, u"Tab"},      {0x0C, u"PadCenter"},
    {0x0D, u"Enter"},      {0x10, u"Shift"},     {0x11, u"Ctrl"},     {0x12, u"Alt"},
    {0x13, u"Pause"},      {0x14, u"CapsLock"},  {0x1B, u"ESC"},      {0x20, u"Space"},
    {0x21, u"PageUp"},     {0x22, u"PageDown"},  {0x23, u"End"},      {0x24, u"Home"},
    {0x25, u"Left"},       {0x26, u"Up"},        {0x27, u"Right"},    {0x28, u"Down"},
    {0x2D, u"Ins"},        {0x2E, u"Del"},       {0x6A, u"PadMul"},   {0x6B, u"PadPlus"},
    {0x70, u"F1"},         {0x71, u"F2"},        {0x72, u"F3"},       {0x73, u"F4"},
    {0x74, u"F5"},         {0x75, u"F6"},        {0x76, u"F7"},       {0x77, u"F8"},
    {0x78, u"F9"},         {0x79, u"F10"},       {0x7A, u"F11"},      {0x7B, u"F12"},
    {0x7C, u"F13"},        {0x7D, u"F14"},       {0x7E, u"F15"},      {0x7F, u"F16"},
    {0x90, u"NumLock"},    {0x91, u"ScrollLock"}, {0xBA, u";"},       {0xBB, u"="},
    {0xBC, u","},          {0xBD, u"-"},         {0xBE, u"."},        {0xBF, u"/"},
    {0xC0, u"`"},          {0xDB, u"["},         {0xDC, u"\\"},       {0xDD, u"]"},
    {0xDE, u"'"},
};

// Names indexed by virtual key, built once.
struct KeyNameTable {
    const char16_t* names[256] = {};
    char16_t single[256][2] = {};
    KeyNameTable() {
        for (const KEY_NAME& k : kNamedKeys) names[k.key] = k.name;
        for (uint32_t k = '0'; k <= '9'; ++k) SetSingle(k);
        for (uint32_t k = 'A'; k <= 'Z'; ++k) SetSingle(k);
    }
    void SetSingle(uint32_t k) {
        single[k][0] = char16_t(k);
        single[k][1] = 0;
        names[k] = single[k];
    }
};

const KeyNameTable& Names() {
    static const KeyNameTable table;
    return table;
}

uint32_t Ctrl(uint32_t key) { return key | HOTKEY_CTRL; }
uint32_t Shift(uint32_t key) { return key | HOTKEY_SHIFT; }
uint32_t Alt(uint32_t key) { return key | HOTKEY_ALT; }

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

const char16_t* gHotkeyKeyName(uint32_t virtual_key) {
    return virtual_key < 256 ? Names().names[virtual_key] : nullptr;
}

uint32_t gHotkeyFromKeyPress(uint32_t key, bool ctrl, bool alt, bool shift) {
    if (key >= VKEY_NUMPAD0 && key <= VKEY_NUMPAD9) key = '0' + (key - VKEY_NUMPAD0);
    else if (key == VKEY_SUBTRACT) key = VKEY_OEM_MINUS;
    else if (key == VKEY_DECIMAL) key = VKEY_OEM_PERIOD;
    else if (key == VKEY_DIVIDE) key = VKEY_OEM_2;
    if (!gHotkeyKeyName(key)) return 0;
    uint32_t code = key;
    if (ctrl && key != VKEY_CONTROL) code |= HOTKEY_CTRL;
    if (alt && key != VKEY_MENU) code |= HOTKEY_ALT;
    if (shift && key != VKEY_SHIFT) code |= HOTKEY_SHIFT;
    return code;
}

std::u16string gHotkeyText(uint32_t code) {
    const char16_t* name = gHotkeyKeyName(code & HOTKEY_KEY_MASK);
    if (!name) return std::u16string();
    std::u16string text;
    if (code & HOTKEY_CTRL) text += u"Ctrl+";
    if (code & HOTKEY_SHIFT) text += u"Shift+";
    if (code & HOTKEY_ALT) text += u"Alt+";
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

bool CAcceleratorList::Add(uint32_t code, uint32_t command) {
    if (HasCommand(command) || HasCode(code)) return false;
    entries_.push_back({code, command});
    return true;
}

void CAcceleratorList::AddIdeHotkeys() {
    for (const IDE_HOTKEY& h : kIdeHotkeys) Add(h.code, h.command);
}
