/*
 * Converts between Qt key codes and one-byte virtual key codes, and packs a key event into a
 * hotkey code. The hotkey's low byte is the key, and bits 0x2000, 0x4000 and 0x8000 carry Control,
 * Alt and Shift. Letters, digits, function keys and the numeric pad are worked out by ranges, and
 * kKeys covers the rest, with several Qt keys sharing one code. gKeyCodeFromKeyEvent goes from an
 * event to a code and gKeySequenceFromHotkey goes back, so both directions must stay in step.
 */
#include "platform/qt/qtkeymap.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// One Qt key and its virtual key; one virtual key may appear in several pairs.
struct KEY_PAIR {
    int qt;
    uint32_t vk;
};

// Keys whose code is not their character. The first entry of a virtual key
// is the one that maps back to Qt.
constexpr KEY_PAIR kKeys[] = {
    {Qt::Key_Cancel, 0x03},     {Qt::Key_Backspace, 0x08},  {Qt::Key_Tab, 0x09},
    {Qt::Key_Backtab, 0x09},    {Qt::Key_Clear, 0x0C},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},      {Qt::Key_Shift, 0x10},      {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},        {Qt::Key_AltGr, 0x12},      {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},     {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},     {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},       {Qt::Key_Left, 0x25},       {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},      {Qt::Key_Down, 0x28},       {Qt::Key_Select, 0x29},
    {Qt::Key_Print, 0x2C},      {Qt::Key_Insert, 0x2D},     {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},       {Qt::Key_Meta, 0x5B},       {Qt::Key_Menu, 0x5D},
    {Qt::Key_NumLock, 0x90},    {Qt::Key_ScrollLock, 0x91},
    // punctuation keys, unshifted and shifted
    {Qt::Key_Semicolon, 0xBA},  {Qt::Key_Colon, 0xBA},      {Qt::Key_Equal, 0xBB},
    {Qt::Key_Plus, 0xBB},       {Qt::Key_Comma, 0xBC},      {Qt::Key_Less, 0xBC},
    {Qt::Key_Minus, 0xBD},      {Qt::Key_Underscore, 0xBD}, {Qt::Key_Period, 0xBE},
    {Qt::Key_Greater, 0xBE},    {Qt::Key_Slash, 0xBF},      {Qt::Key_Question, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_BraceLeft, 0xDB},  {Qt::Key_Backslash, 0xDC},  {Qt::Key_Bar, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_BraceRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_QuoteDbl, 0xDE},
    // shifted digits
    {Qt::Key_ParenRight, '0'},  {Qt::Key_Exclam, '1'},      {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},  {Qt::Key_Dollar, '4'},      {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},   {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
};

// Keys of the numeric pad by the key Qt reports with the keypad modifier.
uint32_t PadKey(int qt_key) {
    // Pad digits are consecutive: Qt::Key_7 gives 0x60 + 7 = 0x67.
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return 0x60 + uint32_t(qt_key - Qt::Key_0);
    switch (qt_key) {
        case Qt::Key_Asterisk: return 0x6A;
        case Qt::Key_Plus: return 0x6B;
        case Qt::Key_Minus: return 0x6D;
        case Qt::Key_Period:
        case Qt::Key_Comma:
        case Qt::Key_Delete: return 0x6E;
        case Qt::Key_Slash: return 0x6F;
        // Clear and Enter get the same codes the table gives them without the keypad modifier.
        case Qt::Key_Clear: return 0x0C;
        case Qt::Key_Enter: return 0x0D;
        // A pad key not listed here falls back to the plain mapping in gVirtualKeyFromQtKey.
        default: return 0;
    }
}

}  // namespace

uint32_t gVirtualKeyFromQtKey(int qt_key, bool keypad) {
    // The pad is tried first, so Key_Period with the keypad modifier gives 0x6E rather than the
    // table's 0xBE.
    if (keypad) {
        if (uint32_t pad = PadKey(qt_key)) return pad;
    }
    // Qt's codes for A to Z and 0 to 9 equal their ASCII characters, which are also the virtual
    // keys.
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
        return uint32_t(qt_key);
    // F1 to F24 are consecutive in both: Key_F5 gives 0x70 + 4 = 0x74.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 0x70 + uint32_t(qt_key - Qt::Key_F1);
    // The first match wins; a key found nowhere answers 0.
    for (const KEY_PAIR& k : kKeys)
        if (k.qt == qt_key) return k.vk;
    return 0;
}

int gQtKeyFromVirtualKey(uint32_t vk) {
    // This is checked before the table, so a shifted-digit entry never comes back: '1' gives
    // Qt::Key_1, not Key_Exclam.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return int(vk);
    // Pad digits come back as plain digit keys; the keypad modifier is not restored.
    if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + int(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + int(vk - 0x70);
    switch (vk) {
        case 0x6A: return Qt::Key_Asterisk;
        case 0x6B: return Qt::Key_Plus;
        case 0x6D: return Qt::Key_Minus;
        case 0x6E: return Qt::Key_Period;
        case 0x6F: return Qt::Key_Slash;
        default: break;
    }
    // The first pair with this code wins: 0x09 gives Key_Tab, not Key_Backtab.
    for (const KEY_PAIR& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

uint32_t gKeyCodeFromKeyEvent(const QKeyEvent* event) {
    Qt::KeyboardModifiers mods = event->modifiers();
    uint32_t vk = gVirtualKeyFromQtKey(event->key(), (mods & Qt::KeypadModifier) != 0);
    // An unmapped key makes no hotkey at all.
    if (vk == 0) return 0;
    uint32_t code = vk;
    // A modifier key pressed alone adds no bit for itself.
    if ((mods & Qt::ControlModifier) && vk != 0x11) code |= 0x2000;
    if ((mods & Qt::AltModifier) && vk != 0x12) code |= 0x4000;
    // Backtab counts as shifted even when Qt reports no Shift modifier. Example: Control+Shift+S
    // gives 0x53 | 0x2000 | 0x8000 = 0xA053.
    if (((mods & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab) && vk != 0x10) code |= 0x8000;
    return code;
}

QKeySequence gKeySequenceFromHotkey(uint32_t code) {
    // Only the low byte names the key; the modifier bits are read below. A key that maps to
    // nothing gives an empty sequence.
    int key = gQtKeyFromVirtualKey(code & 0xFF);
    if (key == 0) return QKeySequence();
    Qt::KeyboardModifiers mods;
    if (code & 0x2000) mods |= Qt::ControlModifier;
    if (code & 0x4000) mods |= Qt::AltModifier;
    if (code & 0x8000) mods |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}
