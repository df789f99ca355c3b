#pragma once
// Modifier bits of a hot key: virtual key + Ctrl, Alt, Shift.

#include <cstdint>

inline constexpr uint32_t kCtrl = 0x2000, kAlt = 0x4000, kShift = 0x8000;
