// The program editor module: its one main object and the export that hands
// it to the host.
#include "editor/neplugin.h"

namespace {
CNEComLibPlugin g_plugin;
}  // namespace

TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
    if (result) *result = 1;
    return &g_plugin;
}
