// The IDE's busy wait (IComBusyWait): slow work runs on a thread of its own
// while the user-interface thread keeps the windows answering.
#pragma once

#include "ide/core/busywait.h"

// The IDE's one busy wait.
IComBusyWait* gGetBusyWait();
// Whether a busy wait is under way: the commands that would start another
// build or run, open or close a solution or end the IDE are refused.
bool gIsBusyWaiting();
