/*
 * Runs console commands on a worker thread. CMThread::Start sets the running flag and launches
 * Run. Stop raises the stop flag, wakes WaitForStop, waits until Run has cleared the running flag,
 * and then joins. The executer's Start copies the command, working folder, hooks and time-out into
 * members, resets the shared result under lock_ and starts the thread. Run hands each command to
 * gRunConsoleCommand with ExecuterPoll as its poll, then stores the state, merged output and exit
 * code under lock_ for GetResult. After each command the next-command hook may supply another
 * command, which goes through the same loop with the same environment and time-out.
 */
#include "android/apk/consoleexecuter.h"

#include <chrono>

#include "foundation/consolerunner.h"

// --- CMThread ---

CMThread::~CMThread() { Stop(); }

int CMThread::Start() {
    // A second Start while a thread runs returns 1 and leaves that thread alone.
    if (running_.load()) return 1;
    // A thread that has ended but was never joined must be joined before thread_ is assigned
    // again, because assigning to a joinable std::thread terminates the process.
    if (thread_.joinable()) thread_.join();
    stop_requested_.store(0);
    // per_start_[1] reaches Run as its parameter and is reset to 0 on every start.
    per_start_[0] = per_start_[1] = 0;
    // set before the thread exists, so that a thread that ends at once
    // cannot have its "ended" overwritten
    running_.store(1);
    try {
        thread_ = std::thread([this] {
            Run(per_start_[1]);
            running_.store(0);
        });
    } catch (...) {
        // When no thread can be made, the flag set above is cleared, so IsRunning reports false
        // and Stop does not wait for a thread that never existed.
        running_.store(0);
        return 0;
    }
    return 1;
}

int CMThread::Stop() {
    if (running_.load()) {
        {
            // The flag is set under stop_lock_, so a WaitForStop that has just checked its
            // predicate cannot miss this notification before it sleeps.
            std::lock_guard<std::mutex> hold(stop_lock_);
            stop_requested_.store(1);
        }
        stop_event_.notify_all();
        while (running_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joining is skipped when Stop runs on the worker itself, since a thread cannot join itself.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
    // The flag is cleared only after the thread has ended, which leaves the object ready for the
    // next Start.
    stop_requested_.store(0);
    return 0;
}

bool CMThread::WaitForStop(int32_t ms) {
    std::unique_lock<std::mutex> hold(stop_lock_);
    // The predicate makes the wait ignore spurious wake-ups, and it returns true at once when a
    // stop was asked for before the call.
    return stop_event_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_requested_.load() != 0; });
}

// --- CConsoleAppAsyncExecuter ---

struct CConsoleAppAsyncExecuter::PollContext {
    // This is the thread's own stop flag, so a progress answer of 0 ends the chain exactly as Stop
    // would.
    std::atomic<int64_t>* stop_requested;
    uint32_t time_out_ms;
    const EXECUTER_PROGRESS_HOOK* progress;
    // These are the buffer lengths at the last callback; the hook runs again only when either
    // length differs.
    int64_t out_length;
    int64_t err_length;
};

CConsoleAppAsyncExecuter::CConsoleAppAsyncExecuter() = default;

CConsoleAppAsyncExecuter::~CConsoleAppAsyncExecuter() { Stop(); }

void CConsoleAppAsyncExecuter::SetEnvironment(const std::vector<std::string>& entries) { environment_ = entries; }

int CConsoleAppAsyncExecuter::Start(const char16_t* command_line, const char16_t* working_directory,
                                     bool remove_blank_lines, uint32_t time_out_ms,
                                     const EXECUTER_NEXT_COMMAND_HOOK* next_command,
                                     const EXECUTER_PROGRESS_HOOK* progress) {
    // A running chain is stopped first, so no worker reads the members while they are overwritten.
    Stop();
    command_line_.SetText(command_line ? command_line : u"");
    decode_mode_ = 1;
    capture_out_ = capture_err_ = true;
    remove_blank_lines_ = remove_blank_lines;
    time_out_ms_ = time_out_ms;
    next_command_ = next_command ? *next_command : EXECUTER_NEXT_COMMAND_HOOK{nullptr, 0, 0};
    progress_ = progress ? *progress : EXECUTER_PROGRESS_HOOK{nullptr, 0, 0};
    use_working_directory_ = working_directory != nullptr;
    working_directory_.SetText(working_directory ? working_directory : u"");
    {
        // The result fields are reset under lock_ because GetResult may read them from another
        // thread at the same time.
        std::lock_guard<std::mutex> hold(lock_);
        state_ = EXECUTER_RUNNING;
        output_.Free();
        exit_code_ = -1;
    }
    return CMThread::Start();
}

int32_t CConsoleAppAsyncExecuter::GetResult(CMemBuffer* output, int32_t* exit_code) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (output) output->SetText(output_.GetText());
    if (exit_code) *exit_code = exit_code_;
    return state_;
}

int CConsoleAppAsyncExecuter::ExecuterPoll(const CONSOLE_PROGRESS_INFO& info) {
    auto* context = reinterpret_cast<PollContext*>(info.user1);
    // The stop flag is checked before progress and time-out, so a requested stop always wins.
    if (context->stop_requested->load()) return kConsoleStop;
    if (context->progress && context->progress->callback && info.out_text && info.err_text) {
        int64_t out_n = info.out_text->GetTextLength(), err_n = info.err_text->GetTextLength();
        if (out_n != context->out_length || err_n != context->err_length) {
            int answer = context->progress->callback(*info.out_text, *info.err_text, context->progress->user,
                                                     context->progress->extra);
            // The lengths are read again after the callback, because the hook may have taken text
            // off the front of either buffer.
            context->out_length = info.out_text->GetTextLength();
            context->err_length = info.err_text->GetTextLength();
            if (answer == 0) {
                context->stop_requested->store(1);
                return kConsoleStop;
            }
        }
    }
    if (info.finished) return kConsoleStop;
    // A time-out of 0 never expires here.
    if (context->time_out_ms && uint32_t(info.elapsed_ms) >= context->time_out_ms) return kConsoleAbandon;
    return kConsoleGoOn;
}

void CConsoleAppAsyncExecuter::Run(intptr_t) {
    // The progress pointer is null when no callback is set, so ExecuterPoll skips the hook
    // entirely.
    PollContext context{StopRequestedFlag(), time_out_ms_, progress_.callback ? &progress_ : nullptr, 0, 0};
    // without a time-out of its own the command runs until it is stopped
    CONSOLE_PROGRESS poll{ExecuterPoll, 0, reinterpret_cast<intptr_t>(&context), 0, time_out_ms_ ? 0 : -1};
    // These pointers point into environment_'s strings and end with a null entry; they stay valid
    // only while environment_ is left unchanged during the chain.
    std::vector<const char*> env;
    for (const std::string& e : environment_) env.push_back(e.c_str());
    env.push_back(nullptr);
    for (;;) {
        context.out_length = context.err_length = 0;
        CMemBuffer local(128);
        int32_t code = -1;
        // Both streams write into the same buffer, so output_ holds them interleaved. The
        // environment is passed only when it has at least one entry besides the terminating null.
        int result = gRunConsoleCommand(command_line_.GetText(),
                                        use_working_directory_ ? working_directory_.GetText() : nullptr,
                                        decode_mode_, capture_out_ ? &local : nullptr,
                                        capture_err_ ? &local : nullptr, remove_blank_lines_, &code, &poll,
                                        env.size() > 1 ? env.data() : nullptr);
        // A stop during the command discards its output and leaves the state idle, even when the
        // tool itself had finished.
        if (IsStopRequested()) {
            std::lock_guard<std::mutex> hold(lock_);
            state_ = EXECUTER_IDLE;
            output_.Free();
            exit_code_ = -1;
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            output_.Swap(local);
            if (result != 0) {
                // A result of -2 or kConsoleTimedOut counts as a time-out, and any other non-zero
                // result as a failure to run. In both cases exit_code_ stays -1.
                const bool timed_out = result == -2 || result == kConsoleTimedOut;
                state_ = timed_out ? EXECUTER_TIMED_OUT : EXECUTER_FAILED_TO_RUN;
                // The message starts on a new line only when output precedes it.
                if (output_.GetTextLength() > 1) output_.AppendNewLine();
                output_.AppendFormat(timed_out ? u"命令行\"%s\"执行超时" : u"命令行\"%s\"执行失败",
                                     command_line_.GetText());
            } else {
                state_ = EXECUTER_FINISHED;
                exit_code_ = code;
            }
        }
        if (!next_command_.callback) return;
        // The buffer is emptied so the hook fills it afresh; an empty command line ends the chain,
        // as an answer of 0 does.
        command_line_.Free();
        int more = next_command_.callback(command_line_, next_command_.user, next_command_.extra);
        if (!more || command_line_.GetTextLength() < 1) return;
        // The previous command's output is dropped here, so GetResult only ever shows the last
        // command of a chain.
        std::lock_guard<std::mutex> hold(lock_);
        state_ = EXECUTER_RUNNING;
        output_.Free();
        exit_code_ = -1;
    }
}
