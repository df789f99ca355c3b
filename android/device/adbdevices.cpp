/*
 * Runs the adb tool for the plug-in and turns its answers into a device choice. RunAdbCommand
 * builds the command line, and RunAdb hands an ADB_RUN record to the console runner, on a
 * busy-wait thread when the host offers one; AdbProgressCallback polls that record for the
 * time-out and the progress line. ListAdbDevices reads "devices -l" through ListOnce and
 * gParseAdbDeviceLine, restarting the server once when a device is offline or unauthorized.
 * ChooseDevice picks one serial from that list, from the remembered choice or through the chooser
 * stored by gSetAndroidDeviceChooser, the only module-wide state here.
 */
#include "android/device/adbdevices.h"

#include "android/messages/pamessages.h"
#include "android/messages/paoutput.h"
#include "android/plugin/paplugin.h"
#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "ide/core/busywait.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

// Set by the module through gSetAndroidDeviceChooser; while null, ChooseDevice cannot ask the user
// when several devices are listed.
IAndroidDeviceChooser* g_chooser = nullptr;

bool IsAsciiAlnum(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Null and empty texts fail; each unit must be an ASCII letter or digit, '_', '.', or one of the
// units of `extra`. With extra "-:", "emulator-5554" passes and "a b" fails at the blank.
bool AllOf(const char16_t* text, const char16_t* extra) {
    if (!text || !*text) return false;
    for (const char16_t* p = text; *p; ++p) {
        if (IsAsciiAlnum(*p) || *p == u'_' || *p == u'.') continue;
        bool allowed = false;
        for (const char16_t* e = extra; *e && !allowed; ++e) allowed = *p == *e;
        if (!allowed) return false;
    }
    return true;
}

// Lengths are compared first so gTextNICmp covers exactly the n units of b and a mere prefix never
// matches.
bool EqualsNoCase(const std::u16string& a, const char16_t* b) {
    size_t n = gTextLen(b);
    return a.size() == n && gTextNICmp(a.c_str(), b, n) == 0;
}

// The runner's record of one adb run. With the host's busy wait the run
// takes a thread of its own and the windows keep answering; the progress
// line is then written on the user-interface thread.
struct ADB_RUN {
    IComPluginOwner* owner;
    const ADB_PROGRESS* progress;
    uint32_t time_out_ms;
    IComBusyWait* wait;
    const char16_t* command_line;
    CMemBuffer* out;
    CMemBuffer* err;
    int32_t* exit_code;
    int result;
    int32_t seconds;  // of the progress line being written
};

// Message 8 gets the command line, the elapsed seconds and the time-out in whole seconds (8 for
// the 8000 ms limit), then the pane is redrawn.
void WriteAdbProgress(void* data) {
    const auto* run = static_cast<const ADB_RUN*>(data);
    gOutputMessageFormat(run->owner, run->progress->pane, 1, gGetBuildMessageText(8), run->command_line,
                         run->seconds, int32_t(run->time_out_ms / 1000));
    run->owner->UpdateOutputWindow(run->progress->pane);
}

// A finished run stops the polling; reaching time_out_ms answers kConsoleAbandon before any
// progress is written. Seconds are floored at 1, so a first poll at 3000 ms shows 3 and an earlier
// one never shows 0.
int AdbProgressCallback(const CONSOLE_PROGRESS_INFO& info) {
    auto* run = reinterpret_cast<ADB_RUN*>(info.user1);
    if (info.finished) return kConsoleStop;
    if (uint32_t(info.elapsed_ms) >= run->time_out_ms) return kConsoleAbandon;
    if (run->progress && run->progress->show && run->owner) {
        run->seconds = info.elapsed_ms / 1000;
        if (run->seconds < 1) run->seconds = 1;
        if (run->wait) run->wait->CallOnUiThread(&WriteAdbProgress, run);
        else WriteAdbProgress(run);
    }
    return kConsoleGoOn;
}

void RunAdbTool(void* data) {
    auto* run = static_cast<ADB_RUN*>(data);
    // The record's address travels as user1 so AdbProgressCallback can find the time-out, progress
    // and busy wait again; it is polled every kAdbProgressIntervalMs (3000 ms).
    CONSOLE_PROGRESS poll{AdbProgressCallback, kAdbProgressIntervalMs, reinterpret_cast<intptr_t>(run), 0};
    run->result =
        gRunConsoleCommand(run->command_line, nullptr, kConsoleUtf8, run->out, run->err, true, run->exit_code, &poll);
}

int RunAdb(CPAComLibPlugin* plugin, const ADB_PROGRESS* progress, const char16_t* arguments, CMemBuffer* out,
           CMemBuffer* err, int32_t* exit_code) {
    CMemBuffer command;
    gBuildCommandLine(plugin->GetAdbPath(), arguments, command);
    IComBusyWait* wait = gQueryInterface<IComBusyWait>(plugin->GetHost());
    // result starts at -1, so a record the tool never ran through reads as a failure.
    ADB_RUN run{plugin->GetOwner(), progress, kAdbTimeOutMs, wait, command.GetText(), out, err, exit_code, -1, 0};
    // When RunBusy succeeds the worker thread has filled run.result; otherwise the same record
    // runs here with wait cleared, so progress is written directly instead of being queued to the
    // user-interface thread.
    if (wait && wait->RunBusy(&RunAdbTool, &run)) return run.result;
    run.wait = nullptr;  // no thread to be had: on this one
    RunAdbTool(&run);
    return run.result;
}

// A null error drops the text, so callers may ask for no reason.
void SetError(CMemBuffer* error, const std::u16string& text) {
    if (error) error->SetTextN(text.data(), int64_t(text.size()));
}

// Lists once; *restart is set when a device waits for the server's restart.
int64_t ListOnce(CPAComLibPlugin* plugin, ANDROID_DEVICE_LIST& devices, bool may_restart, bool* restart) {
    devices.clear();
    CMemBuffer out, error;
    const ADB_PROGRESS progress{1, 1};
    // Progress {1, 1} shows the progress line in pane 1; a failed run is also output to the owner,
    // and -1 tells callers adb itself failed.
    if (!RunAdbCommand(plugin, &progress, u"devices -l", out, &error)) {
        if (plugin->GetOwner()) plugin->GetOwner()->OutputMessage(nullptr, u"", 1, 3, error.GetText(), -1, 0);
        devices.clear();
        return -1;
    }
    const std::u16string text = out.GetText();
    size_t from = 0;
    bool first = true;
    // The test is `<=` so the text after the last line break is read too: "a\nb" yields "a" then
    // "b"; "a\n" yields "a" then an empty line that is skipped.
    while (from <= text.size()) {
        size_t lf = text.find(u'\n', from);
        if (lf == std::u16string::npos) lf = text.size();
        std::u16string line = text.substr(from, lf - from);
        from = lf + 1;
        // Trimming every unit up to 32 also removes the '\r' of CRLF output.
        size_t a = 0, b = line.size();
        while (a < b && line[a] <= 32) ++a;
        while (b > a && line[b - 1] <= 32) --b;
        line = line.substr(a, b - a);
        if (line.empty()) continue;
        // Only the first non-empty line is compared with the header; a later line of that text
        // goes on to parsing.
        const bool was_first = first;
        first = false;
        if (was_first && EqualsNoCase(line, u"List of devices attached")) continue;
        if (line[0] == u'*') continue;
        const std::u16string state = gAdbDeviceLineState(line);
        // With may_restart the scan stops at the first such device and answers 0, leaving the
        // restart to the caller; on the second pass these devices are simply left out.
        if (EqualsNoCase(state, u"offline") || EqualsNoCase(state, u"unauthorized")) {
            if (may_restart) {
                *restart = true;
                return 0;
            }
            continue;
        }
        ANDROID_DEVICE device;
        // Lines whose state is not "device" or whose serial gIsSafeAdbSerial refuses are dropped
        // here.
        if (gParseAdbDeviceLine(line, device)) devices.push_back(std::move(device));
    }
    return int64_t(devices.size());
}

}  // namespace

void gSetAndroidDeviceChooser(IAndroidDeviceChooser* chooser) { g_chooser = chooser; }
IAndroidDeviceChooser* gGetAndroidDeviceChooser() { return g_chooser; }

// Extra units per kind: serials '-' and ':', component names '/', package names none.
bool gIsSafeAdbSerial(const char16_t* text) { return AllOf(text, u"-:"); }
bool gIsSafePackageName(const char16_t* text) { return AllOf(text, u""); }
bool gIsSafeComponentName(const char16_t* text) { return AllOf(text, u"/"); }

int RunAdbCommand(CPAComLibPlugin* plugin, const ADB_PROGRESS* progress, const char16_t* arguments,
                  CMemBuffer& out_text, CMemBuffer* error) {
    out_text.Free();
    if (error) error->Free();
    if (!plugin || !plugin->GetAdbPath()[0]) {
        SetError(error, gGetBuildMessageText(132));
        return 0;
    }
    CMemBuffer err;
    int32_t code = -1;
    const int result = RunAdb(plugin, progress, arguments, &out_text, &err, &code);
    // The console runner's -2 is reported as the time-out, naming the 8-second limit.
    if (result == -2) {
        SetError(error, gFormatWideText(u"执行工具软件\"%s\"时超出了所指定的等待时间: %d秒", kAdbToolName,
                                        int32_t(kAdbTimeOutMs / 1000)));
        return 0;
    }
    if (result != 0) {
        SetError(error, gFormatWideText(u"执行工具软件\"%s\"失败", kAdbToolName));
        return 0;
    }
    if (code != 0) {
        // the tool's last line break stays out of the quotes
        std::u16string detail(err.GetText(), size_t(err.GetTextLength()));
        while (!detail.empty() && detail.back() <= 32) detail.pop_back();
        // The test is on the raw error length while the trimmed text is quoted; a length of 1 or
        // less gives the message without detail.
        if (err.GetTextLength() > 1)
            SetError(error, gFormatWideText(u"被执行工具软件\"%s\"返回错误码%d,具体信息为: \"%s\"", kAdbToolName,
                                            code, detail.c_str()));
        else
            SetError(error, gFormatWideText(u"被执行工具软件\"%s\"返回错误码%d", kAdbToolName, code));
        return 0;
    }
    return 1;
}

// Any unit up to 32 separates fields and runs of them give no empty fields: "  a\t b " gives "a"
// and "b".
std::vector<std::u16string> gSplitAdbFields(const std::u16string& line) {
    std::vector<std::u16string> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] <= 32) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] > 32) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

std::u16string gAdbDeviceLineState(const std::u16string& line) {
    std::vector<std::u16string> fields = gSplitAdbFields(line);
    return fields.size() >= 2 ? fields[1] : std::u16string();
}

bool gParseAdbDeviceLine(const std::u16string& line, ANDROID_DEVICE& device) {
    std::vector<std::u16string> fields = gSplitAdbFields(line);
    // The state must be exactly "device" in lower case, unlike the case-insensitive state checks
    // in ListOnce.
    if (fields.size() < 2 || fields[1] != u"device" || !gIsSafeAdbSerial(fields[0].c_str())) return false;
    device = ANDROID_DEVICE{fields[0], u"", u"", u""};
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::u16string& f = fields[i];
        // Fields without a colon are ignored; the key ends at the first colon, so "model:a:b"
        // gives model "a:b"; unknown keys are ignored and a repeated key keeps its last value.
        size_t colon = f.find(u':');
        if (colon == std::u16string::npos) continue;
        const std::u16string key = f.substr(0, colon), value = f.substr(colon + 1);
        if (key == u"product") device.product = value;
        else if (key == u"model") device.model = value;
        else if (key == u"device") device.device_name = value;
    }
    return true;
}

int64_t ListAdbDevices(CPAComLibPlugin* plugin, ANDROID_DEVICE_LIST& devices) {
    bool restart = false;
    // The restart commands' results are ignored; the second listing passes may_restart false, so
    // at most one restart happens.
    int64_t count = ListOnce(plugin, devices, true, &restart);
    if (!restart) return count;
    // a device is offline or unauthorized: restart the server once
    const ADB_PROGRESS progress{1, 1};
    for (const char16_t* command : {u"kill-server", u"start-server"}) {
        if (!plugin->GetAdbPath()[0]) break;
        CMemBuffer out, err;
        int32_t code = -1;
        RunAdb(plugin, &progress, command, &out, &err, &code);
    }
    return ListOnce(plugin, devices, false, &restart);
}

const char16_t* ChooseDevice(CPAComLibPlugin* plugin, CMemBuffer& serial) {
    serial.Free();
    ANDROID_DEVICE_LIST devices;
    const int64_t count = ListAdbDevices(plugin, devices);
    if (count < 0) return serial.GetText();
    IComPluginOwner* owner = plugin->GetOwner();
    if (count == 0) {
        if (owner) owner->OutputMessage(nullptr, u"", 1, 3, gGetBuildMessageText(135), -1, 0);
        return serial.GetText();
    }
    int64_t chosen = -1;
    // A single device is taken without asking and without touching the remembered serial or the
    // auto-choose flag.
    if (count == 1) chosen = 0;
    CPAGlobalSetting& global = plugin->GetGlobalSetting();
    CPAHistorySetting& history = plugin->GetHistorySetting();
    const std::u16string last = history.last_choose_device.GetText();
    // With several devices, auto-choose on and a remembered serial, that serial is looked up:
    // devices A and B with last B gives B and no dialog; if it is not listed, the chooser is
    // asked.
    if (chosen < 0 && global.auto_choose_last_device && !last.empty()) {
        for (int64_t i = 0; i < count && chosen < 0; ++i)
            if (devices[size_t(i)].serial == last) chosen = i;
    }
    if (chosen < 0) {
        IAndroidDeviceChooser* chooser = gGetAndroidDeviceChooser();
        bool auto_choose = global.auto_choose_last_device;
        const int32_t index =
            chooser ? chooser->ChooseAndroidDevice(owner ? owner->GetMainWindow() : nullptr, devices, last.c_str(),
                                                   &auto_choose)
                    : -1;
        // An index outside the list counts as a cancel and leaves serial empty.
        if (index < 0 || index >= count) return serial.GetText();
        chosen = index;
        // Only a choice made in the dialog stores the check box's state and the remembered serial.
        global.auto_choose_last_device = auto_choose;
        history.last_choose_device.SetText(devices[size_t(chosen)].serial.c_str());
    }
    serial.SetText(devices[size_t(chosen)].serial.c_str());
    return serial.GetText();
}
