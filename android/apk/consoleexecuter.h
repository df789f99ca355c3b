// Running console tools on a worker thread: a thread base with a cooperative
// stop, and an executer that runs one command line, then optionally further
// command lines its owner hands it one at a time, and keeps the last
// command's state, merged output and exit code for the owner.
//
// The processes themselves are started, watched and killed by the console
// runner (gRunConsoleCommand): argument vectors, never a shell; a stopped or
// timed-out tool is killed with its whole process group.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/object.h"

class CMThread : public CCommonBase {
public:
    CMThread() = default;
    CMThread(const CMThread&) = delete;
    CMThread& operator=(const CMThread&) = delete;
    // A derived class stops the thread in its own destructor, before its
    // members go; this one only makes sure no thread is left.
    virtual ~CMThread();

    // Starts Run on a new thread; 1 at once when a thread runs already, 0
    // when no thread could be made.
    int Start();
    // Asks Run to end and waits (without limit) until it has; returns 0.
    // Never call it from the worker thread itself.
    int Stop();

    bool IsRunning() const { return running_.load() != 0; }
    bool IsStopRequested() const { return stop_requested_.load() != 0; }
    // Waits until a stop is asked for or the time has passed; true on a stop.
    bool WaitForStop(int32_t ms);

protected:
    virtual void Run(intptr_t parameter) {}
    std::atomic<int64_t>* StopRequestedFlag() { return &stop_requested_; }

private:
    std::thread thread_;
    std::mutex stop_lock_;
    std::condition_variable stop_event_;
    std::atomic<int64_t> stop_requested_{0};
    std::atomic<int64_t> running_{0};
    int64_t per_start_[2] = {0, 0};
};

// Executer states.
enum : int32_t {
    EXECUTER_TIMED_OUT = -2,
    EXECUTER_FAILED_TO_RUN = -1,
    EXECUTER_FINISHED = 0,
    EXECUTER_RUNNING = 1,
    EXECUTER_IDLE = 2,
};

// Asked for the next command line after each command: a non-zero answer with
// a command of at least one character runs that command next.
using ExecuterNextCommandProc = int (*)(CMemBuffer& command_line, intptr_t user, intptr_t extra);
struct EXECUTER_NEXT_COMMAND_HOOK {
    ExecuterNextCommandProc callback;
    intptr_t user;
    intptr_t extra;
};

// Shown the live output while a command runs (only when it grew or shrank);
// it may take text off the front of either buffer. 0 stops the whole chain.
using ExecuterProgressProc = int (*)(CMemBuffer& out_text, CMemBuffer& err_text, intptr_t user, intptr_t extra);
struct EXECUTER_PROGRESS_HOOK {
    ExecuterProgressProc callback;
    intptr_t user;
    intptr_t extra;
};

class CConsoleAppAsyncExecuter : public CMThread {
public:
    CConsoleAppAsyncExecuter();
    ~CConsoleAppAsyncExecuter() override;

    // Ends a running chain first, then starts `command_line` on the worker.
    // working_directory: null keeps this process's, "" takes the program's
    // folder. time_out_ms 0 = none (each command of a chain separately).
    int Start(const char16_t* command_line, const char16_t* working_directory, bool remove_blank_lines,
              uint32_t time_out_ms, const EXECUTER_NEXT_COMMAND_HOOK* next_command,
              const EXECUTER_PROGRESS_HOOK* progress);

    // "NAME=value" entries the commands get in addition to this process's
    // environment; set while no chain runs.
    void SetEnvironment(const std::vector<std::string>& entries);

    // The state, and when asked the output and exit code of the last command,
    // read under the lock.
    int32_t GetResult(CMemBuffer* output, int32_t* exit_code) const;
    int32_t GetState() const { return GetResult(nullptr, nullptr); }

protected:
    void Run(intptr_t parameter) override;

private:
    struct PollContext;
    static int ExecuterPoll(const struct CONSOLE_PROGRESS_INFO& info);

    mutable std::mutex lock_;
    CMemBuffer command_line_{128};
    CMemBuffer working_directory_{128};
    bool use_working_directory_ = false;
    int decode_mode_ = 1;
    bool capture_out_ = true;
    bool capture_err_ = true;
    bool remove_blank_lines_ = false;
    uint32_t time_out_ms_ = 0;
    EXECUTER_NEXT_COMMAND_HOOK next_command_{nullptr, 0, 0};
    EXECUTER_PROGRESS_HOOK progress_{nullptr, 0, 0};
    std::vector<std::string> environment_;
    int32_t state_ = EXECUTER_IDLE;
    CMemBuffer output_{128};
    int32_t exit_code_ = -1;
};
