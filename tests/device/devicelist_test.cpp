// Simulated-device tests of the device list and the device choice.
#include "simdevice.h"

namespace {

// Every canned listing starts with this header line, and the device rows follow it, so the tests
// check how the rows after it are read.
constexpr const char* kHeader = "List of devices attached\n";

using DeviceListTest = SimulatedDeviceTest;

// Passes a scratch buffer for ChooseDevice's second argument, so each test compares only the
// returned serial, where an empty string means no device was taken.
std::u16string Choose(CPAComLibPlugin& plugin) {
    CMemBuffer serial;
    return ChooseDevice(&plugin, serial);
}

// A line is accepted only when its second field is exactly "device". "Device", "offline",
// "unauthorized" and a missing state all fail, and so does a serial holding ';' or "$(". Fields
// after the state are read by their "key:" prefix in any order. Unknown keys such as usb and
// transport_id are ignored, a tab may separate serial and state, and keys that are absent leave
// their fields empty.
TEST(DeviceLineTest, FieldsAreReadByKey) {
    struct Case {
        const char16_t* line;
        bool ok;
        // Fields of a rejected case keep these empty defaults and are never compared.
        const char16_t* serial = u"";
        const char16_t* product = u"";
        const char16_t* model = u"";
        const char16_t* device = u"";
    } cases[] = {
        {u"0123456789ABCDEF device usb:1-1 product:p model:m device:d transport_id:2", true, u"0123456789ABCDEF",
         u"p", u"m", u"d"},
        {u"emulator-5554\tdevice product:sdk_x86 model:Android_SDK device:generic_x86", true, u"emulator-5554",
         u"sdk_x86", u"Android_SDK", u"generic_x86"},
        {u"192.168.1.5:5555 device device:d model:m product:p", true, u"192.168.1.5:5555", u"p", u"m", u"d"},
        {u"SER1 device", true, u"SER1", u"", u"", u""},
        {u"SER1 offline usb:1-1", false},
        {u"SER1 unauthorized usb:1-1", false},
        {u"SER1 no permissions; see [http://developer.android.com/tools/device.html]", false},
        {u"SER1 Device product:p", false},
        {u"bad;serial device product:p", false},
        {u"SER$(x) device", false},
        {u"SER1", false},
    };
    for (const Case& c : cases) {
        // Names the failing input line in the report, because every case runs inside one test.
        SCOPED_TRACE(gUtf16ToUtf8(c.line));
        ANDROID_DEVICE device;
        // An ASSERT here ends the whole test on the first wrong accept or reject, so the field
        // checks never run on a line parsed the wrong way.
        ASSERT_EQ(gParseAdbDeviceLine(c.line, device), c.ok);
        // A rejected line fills nothing worth comparing.
        if (!c.ok) continue;
        EXPECT_EQ(device.serial, c.serial);
        EXPECT_EQ(device.product, c.product);
        EXPECT_EQ(device.model, c.model);
        EXPECT_EQ(device.device_name, c.device);
    }
}

// Serials accept letters, digits, '-' and ':', and are refused when empty or when they hold a
// blank or a slash. Package names take dots, underscores and digits but no ';', '/' or non-ASCII
// letters. Component names allow the slash between package and class but refuse a pipe or a blank.
TEST(DeviceLineTest, SafeTexts) {
    EXPECT_TRUE(gIsSafeAdbSerial(u"emulator-5554"));
    EXPECT_TRUE(gIsSafeAdbSerial(u"host:5555"));
    EXPECT_FALSE(gIsSafeAdbSerial(u""));
    EXPECT_FALSE(gIsSafeAdbSerial(u"a b"));
    EXPECT_FALSE(gIsSafeAdbSerial(u"a/b"));
    EXPECT_TRUE(gIsSafePackageName(u"com.example_1.app"));
    EXPECT_FALSE(gIsSafePackageName(u"com.a;reboot"));
    EXPECT_FALSE(gIsSafePackageName(u"com.a/b"));
    EXPECT_FALSE(gIsSafePackageName(u"com.例子"));
    EXPECT_TRUE(gIsSafeComponentName(u"com.a/com.a.Main"));
    EXPECT_FALSE(gIsSafeComponentName(u"com.a/com.a.Main|ls"));
    EXPECT_FALSE(gIsSafeComponentName(u"com.a/com.a.Main -e x"));
}

// A listing with the header and a blank line yields no device. ChooseDevice then returns an empty
// serial and posts exactly one kind-3 owner message on page 1. It calls adb once, with no server
// restart because no device was offline, and never opens the chooser.
TEST_F(DeviceListTest, NoDeviceReports135) {
    Answer("devices.out", std::string(kHeader) + "\n");
    EXPECT_EQ(Choose(plugin_), u"");
    ASSERT_EQ(OwnerTexts(3).size(), 1u);
    EXPECT_EQ(OwnerTexts(3)[0], u"未找到任何有效安卓设备");
    EXPECT_EQ(owner_.lines.back().page, 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"devices -l"});
    EXPECT_EQ(chooser_.calls, 0);
}

// The daemon's start notice before the header and the trailing blank line are both skipped. The
// single ready device is returned directly, with no chooser call and no kind-3 message.
TEST_F(DeviceListTest, OneDeviceIsTakenWithoutTheChooser) {
    Answer("devices.out", std::string("* daemon started successfully\n") + kHeader +
                              "0123456789ABCDEF device usb:1-1 product:p model:m device:d transport_id:2\n\n");
    EXPECT_EQ(Choose(plugin_), u"0123456789ABCDEF");
    EXPECT_EQ(chooser_.calls, 0);
    EXPECT_TRUE(OwnerTexts(3).empty());
}

TEST_F(DeviceListTest, AnOfflineDeviceRestartsTheServerOnce) {
    // ".1." and ".2." answer the first and second devices call. This offline first listing is what
    // triggers the restart, and the second listing then shows the device ready.
    Answer("devices.1.out", std::string(kHeader) + "SER1 offline usb:1-1\n");
    Answer("devices.2.out", std::string(kHeader) + "SER1 device product:p model:m device:d\n");
    EXPECT_EQ(Choose(plugin_), u"SER1");
    // The whole call list is compared, so it proves that the restart happens between the two
    // listings and that there is exactly one restart.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"devices -l", "kill-server", "start-server", "devices -l"}));
}

TEST_F(DeviceListTest, AStillOfflineDeviceIsLeftOutAfterOneRestart) {
    // Only the plain devices.out exists, so both listings report the device unauthorized. After
    // the single restart the device is dropped, and the count is 0 rather than -1 because adb
    // itself succeeded.
    Answer("devices.out", std::string(kHeader) + "SER1 unauthorized usb:1-1\n");
    ANDROID_DEVICE_LIST devices;
    EXPECT_EQ(ListAdbDevices(&plugin_, devices), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"devices -l", "kill-server", "start-server", "devices -l"}));
}

// With automatic choice on, the remembered serial wins only on an exact match, so "ser2" is taken
// silently. "SER2" matches neither "SER1" nor "ser2" by case, so the chooser is shown.
TEST_F(DeviceListTest, RememberedDeviceIsTakenOnlyWhenItsSerialMatchesExactly) {
    Answer("devices.out", std::string(kHeader) + "SER1 device product:p model:m device:d\n" +
                              "ser2 device product:q model:n device:e\n");
    plugin_.GetGlobalSetting().auto_choose_last_device = true;
    plugin_.GetHistorySetting().last_choose_device.SetText(u"ser2");
    EXPECT_EQ(Choose(plugin_), u"ser2");
    EXPECT_EQ(chooser_.calls, 0);

    // the serial in other letter case: the chooser is asked, with the
    // remembered serial to select
    plugin_.GetHistorySetting().last_choose_device.SetText(u"SER2");
    // The answer is an index into the shown list, so 0 picks SER1. A false tick is written back
    // into the automatic-choice setting.
    chooser_.answer = 0;
    chooser_.tick = false;
    EXPECT_EQ(Choose(plugin_), u"SER1");
    EXPECT_EQ(chooser_.calls, 1);
    EXPECT_EQ(chooser_.last, u"SER2");
    // The chooser gets the full list in listing order, so row 1 is the "ser2" device with model
    // "n".
    ASSERT_EQ(chooser_.shown.size(), 2u);
    EXPECT_EQ(chooser_.shown[1].model, u"n");
    // the choice is remembered with the check box's state
    EXPECT_EQ(std::u16string(plugin_.GetHistorySetting().last_choose_device.GetText()), u"SER1");
    EXPECT_FALSE(plugin_.GetGlobalSetting().auto_choose_last_device);
}

TEST_F(DeviceListTest, CancelInTheChooserGivesNoSerialAndNoMessage) {
    // Automatic choice is off here, so the chooser is asked even though SER2 matches the
    // remembered serial exactly. Its -1 answer gives an empty serial, posts no owner line at all,
    // and keeps the remembered serial.
    Answer("devices.out", std::string(kHeader) + "SER1 device\nSER2 device\n");
    plugin_.GetHistorySetting().last_choose_device.SetText(u"SER2");
    chooser_.answer = -1;
    EXPECT_EQ(Choose(plugin_), u"");
    EXPECT_EQ(chooser_.calls, 1);  // automatic choice is off
    EXPECT_TRUE(owner_.lines.empty());
    EXPECT_EQ(std::u16string(plugin_.GetHistorySetting().last_choose_device.GetText()), u"SER2");
}

TEST_F(DeviceListTest, AdbErrorsAreReported) {
    // The ".err" text becomes adb's standard error and ".code" its exit status. ListAdbDevices
    // then returns -1 and posts one kind-3 message that carries both the code and the error text.
    Answer("devices.err", "error: protocol fault\n");
    Answer("devices.code", "1");
    ANDROID_DEVICE_LIST devices;
    EXPECT_EQ(ListAdbDevices(&plugin_, devices), -1);
    ASSERT_EQ(OwnerTexts(3).size(), 1u);
    EXPECT_EQ(OwnerTexts(3)[0], u"被执行工具软件\"adb\"返回错误码1,具体信息为: \"error: protocol fault\"");

    CMemBuffer out, error;
    // With no error text left, the exit code 1 remains. RunAdbCommand returns 0 here, and its
    // error buffer holds the message with the code alone.
    std::filesystem::remove(tools_ + "devices.err");
    EXPECT_EQ(RunAdbCommand(&plugin_, nullptr, u"devices -l", out, &error), 0);
    EXPECT_EQ(std::u16string(error.GetText()), u"被执行工具软件\"adb\"返回错误码1");
}

// A device that never answers: the listing gives up after 8 s (with a
// progress line every 3 s) and ends adb with its process group.
TEST_F(DeviceListTest, AHangingAdbIsAbandoned) {
    // The ".hang" answer keeps adb running, and ListAdbDevices returns -1 after the timeout
    // message.
    Answer("devices.hang", "");
    ANDROID_DEVICE_LIST devices;
    EXPECT_EQ(ListAdbDevices(&plugin_, devices), -1);
    std::vector<std::u16string> errors = OwnerTexts(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], u"执行工具软件\"adb\"时超出了所指定的等待时间: 8秒");
    std::vector<std::u16string> progress = OwnerTexts(1);
    ASSERT_FALSE(progress.empty());
    // The progress message shows the full command line, which is the tools folder, "adb" and the
    // arguments.
    const std::u16string command = gUtf8ToUtf16(tools_) + u"adb devices -l";
    EXPECT_EQ(progress[0], u"命令行\"" + command + u"\"正在运行中,已运行3秒(最多允许等待8秒),请稍候...");
    EXPECT_GE(owner_.updates, 1);
    long pid = 0, child = 0;
    // The pid file holds two numbers, adb's own process and a child it started. Both must
    // disappear, which shows the whole group was ended and not just adb.
    std::istringstream(ReadTool("devices.pid")) >> pid >> child;
    ASSERT_GT(child, 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid) && ProcessGone(child); }));
}

TEST_F(DeviceListTest, WithoutAdbNothingRuns) {
    // Removing adb and searching the tool paths again leaves no adb path. RunAdbCommand then
    // reports the missing tool in the error buffer, Choose returns nothing, and record.txt stays
    // empty because no process was started.
    std::filesystem::remove(tools_ + "adb");
    plugin_.FindToolPaths();
    CMemBuffer out, error;
    EXPECT_EQ(RunAdbCommand(&plugin_, nullptr, u"devices -l", out, &error), 0);
    EXPECT_EQ(std::u16string(error.GetText()), u"未找到安卓ADB工具软件或者寻找安卓SDK失败");
    EXPECT_EQ(Choose(plugin_), u"");
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
