/*
 * StartDebug only reports through the plug-in that debugging is unavailable, and fails.
 */
#include "android/build/padebuger.h"

#include "android/build/paplugin.h"

bool CPADebuger::StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) {
    plugin_->ReportError(u"安卓项目的调试功能尚未提供,无法在设备上运行项目.");
    return false;
}
