// The IDE's busy wait (IComBusyWait): slow work runs on a thread of its own
// while the user-interface thread keeps the windows answering.
#pragma once

#include <cstdint>
#include <functional>

#include "ide/core/busywait.h"

class QObject;

// The IDE's one busy wait.
IComBusyWait* gGetBusyWait();
// Whether a busy wait is under way: the commands that would start another
// build or run, open or close a solution or end the IDE are refused.
bool gIsBusyWaiting();
// Whether a command may run now: always outside a busy wait; during one only
// what shows or hides panes and bars or changes the look, and 退出, whose
// close is held until the wait has ended.
bool gIsCommandAllowedNow(uint32_t command);
// The one guard of every change of a document or of the solution, whatever
// the route (IComBusyWait::MayChangeNow for the plug-ins): true outside a
// busy wait; during one false, and the status bar says why.
bool gMayChangeNow();
// Runs `call` now when no busy wait is under way; otherwise once the wait
// and the command that waited have ended, from the event loop (dropped with
// `context`). What is asked for twice runs twice.
void gCallWhenNotBusy(QObject* context, std::function<void()> call);

// Marks a command running (a key, a menu's command, a plug-in's request for
// a run): calls held for the end of a busy wait run only after it.
class CCommandRunScope {
public:
    CCommandRunScope();
    ~CCommandRunScope();
    CCommandRunScope(const CCommandRunScope&) = delete;
    CCommandRunScope& operator=(const CCommandRunScope&) = delete;
};
