// Waiting for slow work without freezing the IDE's windows. The IDE's
// querier answers it for plug-ins (the IDE's Qt shell implements it; a host
// without windows answers null, and the caller then runs its work itself).
#pragma once

#include "foundation/object.h"

class IComBusyWait {
public:
    DECLARE_INTERFACE_ID("IComBusyWait.1")
    // Runs work(data) on a thread of its own and returns once it has ended.
    // Meanwhile the calling (user-interface) thread keeps the windows
    // answering: they repaint and their menus open, under a busy cursor,
    // while the commands that would start another build or run, open or
    // close a solution or end the IDE are refused. False when no thread
    // could be had: then nothing ran.
    virtual bool RunBusy(void (*work)(void* data), void* data) = 0;
    // From the work's thread: runs call(data) on the user-interface thread
    // and returns once it has run (at once when called on that thread).
    virtual void CallOnUiThread(void (*call)(void* data), void* data) = 0;
    // The one guard of every change of a document or of the solution (an
    // edit of a program by key, click, drag or picker, a property, the
    // layout designer's entry): true when it may be made now; during a busy
    // wait false, and the status bar says why.
    virtual bool MayChangeNow() = 0;

protected:
    ~IComBusyWait() = default;
};
