// The Android debug bridge, called on the host thread: running one adb command with
// a time-out and a progress line, listing the connected devices, and
// choosing the device to run on (remembered, or asked through the device
// chooser that the plug-in module installs).
//
// Texts that come from outside (serials, package and component names) are
// checked before they reach adb: only letters, digits, '_' and '.', and in
// serials '-' and ':', in components '/'. Nothing else is handed to a shell
// on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"

class CPAComLibPlugin;
class IComPluginOwner;

struct ANDROID_DEVICE {
    std::u16string serial;
    std::u16string product;
    std::u16string model;
    std::u16string device_name;
};
using ANDROID_DEVICE_LIST = std::vector<ANDROID_DEVICE>;

// Whether to show the progress line of a running adb command, and where.
struct ADB_PROGRESS {
    int32_t show;
    int32_t pane;
};

inline constexpr uint32_t kAdbTimeOutMs = 8000;
inline constexpr int32_t kAdbProgressIntervalMs = 3000;
// The tool's name in messages.
inline constexpr const char16_t* kAdbToolName = u"adb";

// Asks the user to pick one of several devices (a modal dialog in the
// plug-in module; tests answer it). last_serial is the remembered choice,
// whose row starts selected; *auto_choose holds the check box "choose this
// device from now on" and receives its state after OK. Answers the chosen
// index, or -1 when the user cancelled.
class IAndroidDeviceChooser {
public:
    virtual int32_t ChooseAndroidDevice(void* parent, const ANDROID_DEVICE_LIST& devices,
                                        const char16_t* last_serial, bool* auto_choose) = 0;

protected:
    ~IAndroidDeviceChooser() = default;
};

// The chooser of this module (null: several devices cannot be chosen from).
void gSetAndroidDeviceChooser(IAndroidDeviceChooser* chooser);
IAndroidDeviceChooser* gGetAndroidDeviceChooser();

// Serials: letters, digits, '_', '.', '-', ':'; package names: letters,
// digits, '_', '.'; components: those and '/'. Empty texts fail.
bool gIsSafeAdbSerial(const char16_t* text);
bool gIsSafePackageName(const char16_t* text);
bool gIsSafeComponentName(const char16_t* text);

// Runs adb (the plug-in's adb path) with the argument text, 8 s at most, a
// progress line every 3 s when asked. The caller waits; with the host's busy
// wait (ide/core/busywait.h) the tool is waited for on a thread of its own
// while the windows keep answering, else on this thread. Answers 1 when adb ran
// and exited with 0; else 0 with the reason in *error (when given). Both
// buffers are emptied first.
int RunAdbCommand(CPAComLibPlugin* plugin, const ADB_PROGRESS* progress, const char16_t* arguments,
                  CMemBuffer& out_text, CMemBuffer* error);

// The blank-separated fields of a line of adb's output.
std::vector<std::u16string> gSplitAdbFields(const std::u16string& line);

// One line of "adb devices -l": the serial is the first field, the second
// must be "device", the "key:value" fields product, model and device are
// read by key in any order. False for other lines and unsafe serials.
bool gParseAdbDeviceLine(const std::u16string& line, ANDROID_DEVICE& device);
// The state field of a device line ("device", "offline", ...), "" when none.
std::u16string gAdbDeviceLineState(const std::u16string& line);

// The usable devices; a device reported offline or unauthorized restarts
// adb's server once and lists again. -1 when adb failed (reported).
int64_t ListAdbDevices(CPAComLibPlugin* plugin, ANDROID_DEVICE_LIST& devices);

// The serial of the device to run on into `serial` ("" when none: the reason
// was reported, or the user cancelled). Answers serial's text.
const char16_t* ChooseDevice(CPAComLibPlugin* plugin, CMemBuffer& serial);
