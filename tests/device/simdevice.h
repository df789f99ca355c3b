// The fixture of the simulated-device tests: a plug-in whose SDK folder
// holds the stand-in adb (tests/tools/fake_adb.cpp), a host stand-in, a
// recording debug listener and a device chooser that tests answer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "android/device/adbdevices.h"
#include "android/plugin/paplugin.h"
#include "fakeowner.h"
#include "ide/core/hostinterfaces.h"
#include "platform/wtext.h"
#include "tests/common/childprocess.h"
#include "tests/common/scriptedadb.h"

// Collects every debug output with its kind. The lock guards the list against concurrent writers,
// and Entries hands back a copy, so Has can scan it while more output arrives. A null text is
// stored as an empty string.
class RecordingListener : public IDebugListener {
public:
    struct Entry {
        int32_t kind;
        std::u16string text;
    };
    // Only counts these calls, atomically, with no lock.
    void DebugReserved(intptr_t) override { ++reserved; }
    void OnDebugOutput(int32_t kind, const char16_t* text) override {
        std::lock_guard<std::mutex> hold(lock);
        entries.push_back({kind, text ? text : u""});
    }
    std::vector<Entry> Entries() {
        std::lock_guard<std::mutex> hold(lock);
        return entries;
    }
    bool Has(int32_t kind, const std::u16string& text) {
        for (const Entry& e : Entries())
            if (e.kind == kind && e.text == text) return true;
        return false;
    }

    std::mutex lock;
    std::vector<Entry> entries;
    std::atomic<int> reserved{0};
};

// Records each request: it counts the call, copies the offered list and stores the remembered
// serial, with null stored as empty. When a flag pointer is given it writes tick into it, then
// returns answer as the chosen index. The default -1 is what the device tests treat as a cancel.
class AnsweringChooser : public IAndroidDeviceChooser {
public:
    int32_t ChooseAndroidDevice(void*, const ANDROID_DEVICE_LIST& devices, const char16_t* last_serial,
                                bool* auto_choose) override {
        ++calls;
        shown = devices;
        last = last_serial ? last_serial : u"";
        if (auto_choose) *auto_choose = tick;
        return answer;
    }
    int calls = 0;
    int32_t answer = -1;
    bool tick = false;
    ANDROID_DEVICE_LIST shown;
    std::u16string last;
};

// Waits (bounded, 20 s) until the condition holds.
inline bool WaitUntil(const std::function<bool()>& condition) {
    // At most 4000 polls 5 ms apart, which is 20 s, then one last check, so a condition that turns
    // true at the very end is not missed.
    for (int i = 0; i < 4000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The host stand-in, able to hand out a project's instance information.
class DeviceOwner : public CFakeOwner {
public:
    bool CreateProjectInstanceInfo(const char16_t* name, CComObject** info) override {
        *info = instance_info ? instance_info(name) : nullptr;
        return *info != nullptr;
    }
    std::function<CComObject*(const char16_t*)> instance_info;
};

class SimulatedDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp makes a unique folder per test. Under it sdk/platform-tools/adb links to the
        // program named by FAKE_ADB.
        char pattern[] = "/tmp/tessor-simdevice-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        tools_ = root_ + "/sdk/platform-tools/";
        std::filesystem::create_directories(tools_);
        std::filesystem::create_symlink(FAKE_ADB, tools_ + "adb");
        plugin_.Initialize(u"/nowhere/", &owner_);
        // The SDK path must be set before OnAllPluginsLoaded, which is where the plug-in looks for
        // its tools. The ASSERT stops the test at once if adb was not found.
        plugin_.GetGlobalSetting().SetAndroidSdkPath(gUtf8ToUtf16(root_ + "/sdk/").c_str());
        plugin_.OnAllPluginsLoaded();
        ASSERT_NE(plugin_.GetAdbPath()[0], 0);
        gSetAndroidDeviceChooser(&chooser_);
        plugin_.GetDebuger().SetDebugListener(&listener_);
    }
    void TearDown() override {
        // Debugging is stopped and the chooser unregistered before chooser_ and listener_ are
        // destroyed with the fixture. The error_code overload keeps a failed cleanup from
        // throwing.
        plugin_.GetDebuger().StopDebug();
        gSetAndroidDeviceChooser(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // A canned answer of the stand-in: KEY.EXT (".out", ".err", ".code",
    // ".hang"), or KEY.N.EXT for the N-th call.
    void Answer(const std::string& file, const std::string& text) { CScriptedAdbFolder{tools_}.Answer(file, text); }
    // Reads a file that the adb program wrote in the tools folder, such as record.txt or
    // devices.pid.
    std::string ReadTool(const std::string& file) { return CScriptedAdbFolder{tools_}.Read(file); }
    // The argument vectors adb was called with, one per call.
    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        std::istringstream in(ReadTool("record.txt"));
        // Each line of record.txt is the argument text of one call, in call order.
        for (std::string line; std::getline(in, line);) calls.push_back(line);
        return calls;
    }
    std::vector<std::u16string> OwnerTexts(int32_t kind) {
        // Keeps the owner's lines of the given kind in the order they were posted. Kind 3 carries
        // errors and kind 1 progress in these tests.
        std::vector<std::u16string> texts;
        for (const CFakeOwner::Line& l : owner_.lines)
            if (l.kind == kind) texts.push_back(l.text);
        return texts;
    }

    std::string root_, tools_;
    // owner_ is declared before plugin_, so it is destroyed after it and outlives the plug-in that
    // points to it.
    DeviceOwner owner_;
    CPAComLibPlugin plugin_;
    RecordingListener listener_;
    AnsweringChooser chooser_;
};
