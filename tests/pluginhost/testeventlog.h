// The event log that test plug-ins write their calls into. The test host
// offers it through the querier it hands to LoadLib.
#pragma once

#include "foundation/object.h"

class ITestEventLog {
public:
    DECLARE_INTERFACE_ID("ITestEventLog.1")
    // module: the plug-in's file name; event: the call, e.g. "UnloadLib".
    virtual void Record(const char* module, const char* event) = 0;

protected:
    ~ITestEventLog() = default;
};
