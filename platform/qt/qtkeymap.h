// Qt keys and Windows virtual-key codes.
//
// Hot keys, accelerators and the viewers' key commands are stored as a
// virtual-key code in the low byte plus 0x2000 Ctrl, 0x4000 Alt and 0x8000
// Shift. These functions turn Qt's key events into such codes and back.
#pragma once

#include <cstdint>

#include <Qt>

class QKeyEvent;
class QKeySequence;

// The virtual-key code of a Qt key; `keypad` tells a key of the numeric pad
// (Qt::KeypadModifier). Shifted punctuation and digits map to their key
// ("?" is the "/" key). 0 for a key without a virtual-key code.
uint32_t gVirtualKeyFromQtKey(int qt_key, bool keypad = false);
// The Qt key of a virtual-key code (the main keyboard's key for the pad's
// digits and signs); 0 for none.
int gQtKeyFromVirtualKey(uint32_t virtual_key);
// The virtual key and the hot-key modifier bits of a key event: the key
// code plus 0x2000, 0x4000 and 0x8000 for Ctrl, Alt and Shift held (a
// modifier key alone adds no bit for itself). The pad's keys keep their pad
// codes. 0 when the key has no virtual-key code.
uint32_t gKeyCodeFromKeyEvent(const QKeyEvent* event);
// The key sequence of a hot-key code; empty when the key has no Qt key.
QKeySequence gKeySequenceFromHotkey(uint32_t code);
