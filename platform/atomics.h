// Locked increment and decrement of 64-bit counts shared between threads.
#pragma once

#include <cstdint>

inline int64_t gLockedIncrement(int64_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_ACQ_REL); }
inline int64_t gLockedDecrement(int64_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_ACQ_REL); }
inline int64_t gLockedRead(const int64_t* value) { return __atomic_load_n(value, __ATOMIC_ACQUIRE); }
