// The control-helper registry: every widget helper the plug-ins offer, one
// per helper base name (the newest version wins), each given the handle
// (index + 1) << 16.
#pragma once

#include <cstdint>

#include "android/designer/controlhelper.h"
#include "foundation/membuffer.h"

class CControlHelperRegistry {
public:
    static constexpr int64_t kMaxHelpers = 8191;

    CControlHelperRegistry() = default;
    CControlHelperRegistry(const CControlHelperRegistry&) = delete;
    CControlHelperRegistry& operator=(const CControlHelperRegistry&) = delete;

    // Ignores a null helper, one without a versioned name, an older or equal
    // version of a registered base name, and any new name once full.
    void RegisterControlHelper(IComWinControlHelper* helper);
    // Registers the group's non-null helpers in order.
    void RegisterControlHelperGroup(IComWinControlHelperGroup* group);

    int64_t GetCount() const { return helpers_.GetItemCount(); }
    IComWinControlHelper* GetAt(int64_t i) const { return static_cast<IComWinControlHelper*>(helpers_.GetPointerAt(i)); }
    IComWinControlHelper* const* GetHelpers() const {
        return reinterpret_cast<IComWinControlHelper* const*>(helpers_.GetData());
    }
    void Clear() { helpers_.Free(); }

private:
    CMemBuffer helpers_;  // not counted
};
