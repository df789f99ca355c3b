// The Android plug-in's project debugger: installs, starts and watches an
// app on a device. Until the device side is written it reports that it
// cannot debug yet and keeps the debug listener the host gives it.
#pragma once

#include <cstdint>

#include "ide/core/plugincontract.h"

class CPAComLibPlugin;

// Debug states.
enum : int32_t {
    PA_DEBUG_IDLE = 0,
    PA_DEBUG_RUNNING = 1,
    PA_DEBUG_ENDED = 2,        // the clean-up at the end of debugging is due
    PA_DEBUG_EXCEPTION = 3,    // an exception position waits to be shown
};

class CPADebuger : public IComProjectDebuger {
public:
    explicit CPADebuger(CPAComLibPlugin* plugin) : plugin_(plugin) {}
    CPADebuger(const CPADebuger&) = delete;
    CPADebuger& operator=(const CPADebuger&) = delete;

    bool StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) override;
    int32_t GetDebugState() override { return state_; }
    void StopDebug() override { EndDebugging(); }
    void SetDebugListener(IDebugListener* listener) override { listener_ = listener; }
    IDebugListener* GetDebugListener() override { return listener_; }

    // The idle steps of the plug-in: show a pending exception position, and
    // clean up after the debugged app ended.
    void ShowExceptionPosition() {}
    void EndDebugging() { state_ = PA_DEBUG_IDLE; }

private:
    CPAComLibPlugin* plugin_;
    IDebugListener* listener_ = nullptr;
    int32_t state_ = PA_DEBUG_IDLE;
};
