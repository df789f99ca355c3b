// Saves that fail on purpose: while a CWriteFaultGuard lives, every save
// through gWriteFileAtomic fails at the step it names (a full disk is
// kShortWrite).
#pragma once

#include "platform/fileio.h"

class CWriteFaultGuard {
public:
    explicit CWriteFaultGuard(AtomicWriteFault step) { gSetAtomicWriteFault(step); }
    ~CWriteFaultGuard() { gSetAtomicWriteFault(AtomicWriteFault::kNone); }
    CWriteFaultGuard(const CWriteFaultGuard&) = delete;
    CWriteFaultGuard& operator=(const CWriteFaultGuard&) = delete;
};
