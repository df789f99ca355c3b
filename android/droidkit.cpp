// The Android plug-in module: its one main object and the export that hands
// it to the host.
#include "android/build/paplugin.h"

namespace {
CPAComLibPlugin g_plugin;
}  // namespace

TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
    if (result) *result = 1;
    return &g_plugin;
}
