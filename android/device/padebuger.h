// The Android plug-in's project debugger: installs the built APK on a
// device, starts its launcher activity, finds the started app's process and
// then watches the device log for that process. Debug lines of the log tag
// "Tessor" are shown as information; error lines are shown as errors, and
// Java stack frames among them are mapped back to the program elements that
// produced the Java lines. There are no breakpoints or stepping.
//
// Threads: StartDebug, StopDebug, GetDebugState and MapExceptionPosition run
// on the host's thread. The install chain (install, launch, process lookup)
// runs on one executer thread, the log reader on another; they only queue
// texts to the listener and keep error lines under the lock. Element lookups
// (which read the program documents) happen only on the host's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "android/apk/consoleexecuter.h"
#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"

class CPAComLibPlugin;
class CPrgGroupDebugInfoObject;

// Debug states.
enum : int32_t {
    PA_DEBUG_IDLE = 0,
    PA_DEBUG_STARTING = 1,   // installing and launching
    PA_DEBUG_FAILED = 2,     // a step failed; the next idle pass resets
    PA_DEBUG_WATCHING = 3,   // the app's process is known and its log is read
};

inline constexpr const char16_t* kDeviceLogTag = u"Tessor";
inline constexpr size_t kMaxKeptLogLines = 100;
inline constexpr uint32_t kLogFlushIntervalMs = 500;

class CPADebuger : public IComProjectDebuger {
public:
    explicit CPADebuger(CPAComLibPlugin* plugin);
    ~CPADebuger();
    CPADebuger(const CPADebuger&) = delete;
    CPADebuger& operator=(const CPADebuger&) = delete;

    // Ends the previous run, checks the built APK, chooses a device and
    // starts the install chain; false when refused (reported).
    bool StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) override;
    int32_t GetDebugState() override;
    // Ends both executers (their tools with their process groups), releases
    // the debug information and returns to idle. Host thread only.
    void StopDebug() override;
    void SetDebugListener(IDebugListener* listener) override { listener_.store(listener); }
    IDebugListener* GetDebugListener() override { return listener_.load(); }

    // The idle step while watching: at most every 500 ms, shows the kept
    // error lines, stack frames at the elements they came from.
    void MapExceptionPosition();

    // The install time-out of a "install_apk_wait_seconds" value: 12 s for 0
    // and below, at most 180 s.
    static uint32_t InstallTimeOutMs(int32_t seconds);
    // The process of `package` in a "ps -A" listing: the line whose last
    // field is the package name exactly, its second field a non-zero
    // number; 0 when there is none.
    static int64_t FindProcessId(const char16_t* listing, const char16_t* package);
    // Whether a tool's answer reports a failure although its exit code says
    // success, as older adb, pm and am do: the install's "Failure [...]"
    // (or an "Error..." or "adb: failed..." line), the launch's "Error type
    // 3", "Error: ..." or an exception line.
    static bool InstallOutputFails(const char16_t* output);
    static bool LaunchOutputFails(const char16_t* output);

    // The log reader's steps (public for tests): cut whole lines off the
    // front of `buffer`, and show or keep one line of the brief log format.
    void ConsumeLogLines(CMemBuffer& buffer, int64_t process_id);
    void ParseLogcatLine(const std::u16string& line, int64_t process_id);

    // What the flush maps stack frames with, as StartDebug keeps them: the
    // project's name and the build's debug information (a reference is
    // taken; StopDebug lets both go). For tests, which watch no device.
    void SetMappingSource(const char16_t* project_name, CPrgGroupDebugInfoObject* debug_info);

    int64_t GetProcessId();
    // The log reader's command line of the run ("" when no log is read).
    // Set by StartDebug on the host thread.
    const char16_t* GetLogCommand() const { return log_command_.GetText() ? log_command_.GetText() : u""; }
    size_t GetKeptLineCount();
    // 0 stops the flushes (tests flush at once with a zero interval and a
    // forced flush).
    void SetFlushInterval(uint32_t ms) { flush_interval_ = ms; }
    void ForceNextFlush() { next_flush_ms_ = 0; }

private:
    static int NextCommandHook(CMemBuffer& command_line, intptr_t user, intptr_t extra);
    static int LogcatProgress(CMemBuffer& out_text, CMemBuffer& err_text, intptr_t user, intptr_t extra);
    int NextCommand(CMemBuffer& command_line);
    void Fail(int32_t plain_message, int32_t detail_message, const CMemBuffer& output);
    void SetState(int32_t state);
    // Shows the kept lines without positions.
    void OutputUnmapped(std::deque<std::u16string>& lines);

    CPAComLibPlugin* plugin_;
    std::atomic<IDebugListener*> listener_{nullptr};
    uint32_t flush_interval_ = kLogFlushIntervalMs;
    int64_t next_flush_ms_ = 0;
    std::mutex lock_;  // state, process id, kept lines
    CMemBuffer launch_command_;
    CMemBuffer lookup_command_;
    CMemBuffer log_command_;
    std::u16string package_;
    CMemBuffer project_name_;
    CPrgGroupDebugInfoObject* debug_info_ = nullptr;
    bool translate_java_error_ = true;
    int64_t process_id_ = 0;
    int32_t state_ = PA_DEBUG_IDLE;
    std::deque<std::u16string> kept_lines_;
    // Last: they stop first, before the texts their threads read.
    CConsoleAppAsyncExecuter install_;
    CConsoleAppAsyncExecuter log_;
};
