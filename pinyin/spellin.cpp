// The pinyin plug-in module: its one main object and the export that hands
// it to the host.
#include "pinyin/pyplugin.h"

namespace {
CICPYComLibPlugin g_plugin;
}  // namespace

TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
    if (result) *result = 1;
    return &g_plugin;
}
