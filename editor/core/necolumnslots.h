// The two column-width slots of an element: the first two 32-bit words of
// its 16 view bytes (slot 0 the attribute-value column, slot 1 the
// initial-value column; 0 = none).
#pragma once

#include <cstdint>
#include <cstring>

#include "progdoc/prgelement.h"

inline constexpr int32_t kNEColumnSelectorSecond = 2;

// Which slot a column selector (or cell kind) names: 2 the second, else the first.
inline int gNEColumnSlot(int32_t selector) { return selector == kNEColumnSelectorSecond ? 1 : 0; }

inline uint32_t gGetNEColumnSlot(const CPrgElement* element, int slot) {
    uint32_t value;
    std::memcpy(&value, element->GetViewBytes() + 4 * slot, 4);
    return value;
}
inline void gSetNEColumnSlot(CPrgElement* element, int slot, uint32_t value) {
    std::memcpy(element->GetViewBytes() + 4 * slot, &value, 4);
}
// Elements of types 2..6 carry column widths.
inline bool gHasNEColumnSlots(const CPrgElement* element) {
    return element->GetType() >= PRG_PACKAGE && element->GetType() <= PRG_METHOD;
}
