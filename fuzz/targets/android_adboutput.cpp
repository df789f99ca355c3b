// The readers of adb output: the field splitter, device-list lines, their
// state, the process listing (ps), the install's and the launch's answers
// and the checks of what the device names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../fuzzinput.h"
#include "android/device/adbdevices.h"
#include "android/device/padebuger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32768) return 0;
    const std::u16string text = fuzz::UpToZero(fuzz::Text(data, size));
    size_t from = 0;
    while (from <= text.size()) {
        size_t lf = text.find(u'\n', from);
        if (lf == std::u16string::npos) lf = text.size();
        const std::u16string line = text.substr(from, lf - from);
        gSplitAdbFields(line);
        ANDROID_DEVICE device;
        if (gParseAdbDeviceLine(line, device)) gIsSafeAdbSerial(line.c_str());
        gAdbDeviceLineState(line);
        gIsSafePackageName(line.c_str());
        gIsSafeComponentName(line.c_str());
        from = lf + 1;
    }
    CPADebuger::FindProcessId(text.c_str(), u"com.example.app");
    CPADebuger::InstallOutputFails(text.c_str());
    CPADebuger::LaunchOutputFails(text.c_str());
    return 0;
}
