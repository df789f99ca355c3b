/*
 * Keeps one control helper per base name in a pointer buffer. When a higher version of a
 * registered name arrives, it replaces the older helper in its slot. Each slot's helper is given
 * the id (index + 1) << 16.
 */
#include "android/designer/helperregistry.h"

#include "foundation/textutil.h"
#include "platform/wtext.h"

namespace {

// Splits a versioned name at its last '.'; answers the base length and the
// version (saturating).
int64_t SplitVersion(const char16_t* name, uint64_t& version) {
    // For "Button.12", dot ends at 6, the version reads as 12, and 6 is answered as the base
    // length. With no '.', dot is -1 and the whole name is read as the version.
    const int64_t n = int64_t(gTextLen(name));
    int64_t dot = n - 1;
    while (dot >= 0 && name[dot] != u'.') --dot;
    version = 0;
    for (int64_t i = dot + 1; i < n; ++i) {
        const uint64_t digit = uint64_t(name[i] - u'0');
        // Saturates at UINT64_MAX instead of wrapping, because it tests for overflow before
        // multiplying by 10.
        version = version > (UINT64_MAX - digit) / 10 ? UINT64_MAX : version * 10 + digit;
    }
    return dot;
}

const char16_t* NameOf(IComWinControlHelper* helper) {
    const HELPER_INFO* info = helper ? helper->GetHelperInfo() : nullptr;
    return info && info->name ? info->name : u"";
}

}  // namespace

void CControlHelperRegistry::RegisterControlHelper(IComWinControlHelper* helper) {
    const char16_t* name = NameOf(helper);
    if (!helper || !gIsVersionedName(name)) return;
    uint64_t version = 0;
    const int64_t base_length = SplitVersion(name, version);
    for (int64_t i = 0; i < GetCount(); ++i) {
        const char16_t* other = NameOf(GetAt(i));
        uint64_t other_version = 0;
        // Equal base lengths are required first, so gTextNCmp compares whole base names rather
        // than a prefix of a longer one.
        if (SplitVersion(other, other_version) != base_length) continue;
        if (gTextNCmp(other, name, size_t(base_length)) != 0) continue;
        if (other_version < version) {
            // The newer helper takes over slot i and that slot's handle, (i + 1) << 16.
            helpers_.SetPointerAt(i, helper);
            helper->SetHelperId(uint32_t(i + 1) << 16);
        }
        // A matching base name ends the search whether or not it was replaced, so an older or
        // equal version is dropped here.
        return;
    }
    if (GetCount() >= kMaxHelpers) return;
    helper->SetHelperId(uint32_t(GetCount() + 1) << 16);
    helpers_.AppendPointer(helper);
}

void CControlHelperRegistry::RegisterControlHelperGroup(IComWinControlHelperGroup* group) {
    if (!group) return;
    const int64_t count = group->GetHelperCount();
    for (int64_t i = 0; i < count; ++i)
        if (IComWinControlHelper* h = group->GetHelper(i)) RegisterControlHelper(h);
}
