// An Android SDK folder for the tests that run the sample with F5 through
// the real IDE: the built IDE's tools, except adb, which is the scripted
// stand-in (tests/tools/fake_adb.cpp, FAKE_ADB) with canned answers for one
// device on which the sample installs, starts and writes a log line.
#pragma once

#include <filesystem>
#include <string>

#include "sampletest.h"
#include "tests/common/scriptedadb.h"

// Makes the SDK in `sdk` (with its trailing '/') and points `adb` at the
// stand-in's folder.
inline void MakeScriptedSdk(const std::string& sdk, CScriptedAdbFolder& adb) {
    const std::filesystem::path real =
        std::filesystem::path(TESSOR_PROGRAM).parent_path() / "plugins" / "sdk" / "android";
    adb.folder = sdk + "platform-tools/";
    std::filesystem::create_directories(adb.folder);
    for (const auto& entry : std::filesystem::directory_iterator(real))
        if (entry.path().filename() != "platform-tools")
            std::filesystem::create_directory_symlink(entry.path(), sdk + entry.path().filename().string());
    std::filesystem::create_symlink(FAKE_ADB, adb.folder + "adb");
    adb.Answer("devices.out", "List of devices attached\nSER1 device product:p model:m device:d\n");
    adb.Answer("install.out", "Performing Streamed Install\nSuccess\n");
    adb.Answer("am.out", "Starting: Intent { act=android.intent.action.MAIN }\n");
    adb.Answer("ps.out",
               "USER           PID  PPID     VSZ    RSS WCHAN            ADDR S NAME\n"
               "u0_a55        4567   300 1000000  50000 0                   0 S " +
                   U8(kSamplePackage) + "\n");
    adb.Answer("logcat.out", "--------- beginning of main\nD/Tessor  ( 4567): 你好\n");
}
