// What the application tests ask of their test plug-ins.
#pragma once

#include <cstdint>

#include "foundation/object.h"

class IComPluginOwner;

class ITestAppProbe {
public:
    DECLARE_INTERFACE_ID("ITestAppProbe.1")
    virtual int64_t GetIdleCount() = 0;
    virtual IComPluginOwner* GetOwner() = 0;
    // The id of the last function run (0 for none).
    virtual int64_t GetLastFunction() = 0;
    // The plug-in's settings value (default 7).
    virtual int32_t GetSettingValue() = 0;
    virtual void SetSettingValue(int32_t value) = 0;
    // A question box and the clipboard, used inside the plug-in's module.
    virtual bool AskYesNo(const char16_t* text) = 0;
    virtual bool CopyText(const char16_t* text) = 0;

protected:
    ~ITestAppProbe() = default;
};
