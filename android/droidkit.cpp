// The Android plug-in module: its one main object and the export that hands
// it to the host.
#include "android/plugin/paplugin.h"
#ifdef DROIDKIT_DEVICE_CHOOSER
#include "android/device/qt/devicechooserdialog.h"
#endif
#ifdef DROIDKIT_LAYOUT_DESIGNER
#include "android/designer/qt/designerrun.h"
#endif

namespace {
CPAComLibPlugin g_plugin;
#ifdef DROIDKIT_DEVICE_CHOOSER
CQtAndroidDeviceChooser g_device_chooser;
#endif
}  // namespace

TESSOR_PLUGIN_EXPORT CComObject* GetComObject(int32_t* result) {
#ifdef DROIDKIT_DEVICE_CHOOSER
    gSetAndroidDeviceChooser(&g_device_chooser);
#endif
#ifdef DROIDKIT_LAYOUT_DESIGNER
    gSetLayoutDesignerRunners(&gRunLayoutDesigner, &gRunQualifierBuilder);
    gSetPreviewLayoutChooser(&gRunPreviewLayoutChooser);
#endif
    if (result) *result = 1;
    return &g_plugin;
}
