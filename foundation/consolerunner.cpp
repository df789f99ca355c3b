#include "foundation/consolerunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "platform/fileio.h"

extern char** environ;

namespace {
constexpr int64_t kMaxTextBytes = 65535;
constexpr size_t kChunk = 1020;
constexpr int kReadsPerDrain = 256;
constexpr int kRunnerPollMs = 100;

std::atomic<int64_t> g_runner_timed_out_waits{0};
std::atomic<int64_t> g_runner_tool_ns{0};

int64_t NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<bool> g_keep_tool_spans{false};
std::mutex g_tool_spans_lock;
std::vector<CONSOLE_TOOL_SPAN> g_tool_spans;

// Adds the time from a tool's start to its end being collected (and keeps
// the span when asked).
struct ToolTime {
    explicit ToolTime(const char* program) : program(program) {}
    ~ToolTime() {
        const int64_t ended = NowNs();
        g_runner_tool_ns.fetch_add(ended - started, std::memory_order_relaxed);
        if (!g_keep_tool_spans.load(std::memory_order_relaxed)) return;
        std::lock_guard<std::mutex> hold(g_tool_spans_lock);
        g_tool_spans.push_back(CONSOLE_TOOL_SPAN{started, ended, program});
    }
    const char* program;
    int64_t started = NowNs();
};

// A descriptor that becomes readable when the child ends, so that the
// wait for its exit is an event like the pipes' output; -1 where the
// kernel has none.
int OpenChildExitDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Closes the child's exit descriptor when the run ends.
struct ChildExitDescriptor {
    int fd = -1;
    ~ChildExitDescriptor() {
        if (fd >= 0) close(fd);
    }
};

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Keeps the text from the first line start at which at most 65535 bytes
// remain; a text without such a line start is emptied.
void DropOldestLines(CMemBuffer& text) {
    int64_t n = text.GetTextLength();
    if (n * 2 <= kMaxTextBytes) return;
    const char16_t* t = text.GetText();
    int64_t keep_from = -1;
    for (int64_t i = 0; i < n; ++i) {
        if (t[i] == u'\n' && (n - (i + 1)) * 2 <= kMaxTextBytes) {
            keep_from = i + 1;
            break;
        }
    }
    if (keep_from < 0 || keep_from >= n) {
        text.Free();
        return;
    }
    std::u16string rest(t + keep_from, size_t(n - keep_from));
    text.SetTextN(rest.data(), int64_t(rest.size()));
}

// The argument vector in the native encoding.
struct ArgVector {
    std::vector<std::string> items;
    std::vector<char*> pointers;
    bool Build(const char16_t* command_line) {
        std::vector<std::u16string> argv;
        if (gSplitCommandLine(command_line, argv) == 0 || argv[0].empty()) return false;
        for (const std::u16string& a : argv) items.push_back(gUtf16ToUtf8(a));
        for (std::string& s : items) pointers.push_back(s.data());
        pointers.push_back(nullptr);
        return true;
    }
};

// This process's environment with the caller's entries added; an entry
// replaces a variable of the same name.
class ChildEnvironment {
public:
    explicit ChildEnvironment(const char* const* extra) {
        if (!extra || !extra[0]) return;
        for (const char* const* e = extra; *e; ++e) extra_.push_back(*e);
        for (char** e = environ; e && *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            size_t n = eq ? size_t(eq - *e) + 1 : std::strlen(*e);
            bool replaced = false;
            for (const char* x : extra_) replaced = replaced || std::strncmp(x, *e, n) == 0;
            if (!replaced) pointers_.push_back(*e);
        }
        for (const char* x : extra_) pointers_.push_back(const_cast<char*>(x));
        pointers_.push_back(nullptr);
    }
    char* const* Get() const { return pointers_.empty() ? environ : pointers_.data(); }

private:
    std::vector<const char*> extra_;
    std::vector<char*> pointers_;
};

// A relative program path with a directory part would be looked up from
// the tool's new working directory; it is meant from the caller's.
void MakeProgramAbsolute(std::string& program) {
    if (program.empty() || program[0] == '/' || program.find('/') == std::string::npos) return;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) program = std::string(cwd) + "/" + program;
}

// Signals a tool starts with at their defaults, whatever this process does
// with them.
constexpr int kToolDefaultSignals[] = {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2};

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool ok = true;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    void Check(int r) {
        if (r != 0) ok = false;
    }
    // Signals back to their defaults and none blocked, whatever this process
    // does with them.
    void CleanSignals(short extra_flags) {
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : kToolDefaultSignals) sigaddset(&defaults, s);
        Check(posix_spawnattr_setsigmask(&attr, &none));
        Check(posix_spawnattr_setsigdefault(&attr, &defaults));
        Check(posix_spawnattr_setflags(&attr, short(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags)));
    }
};

// What a tool's process does between vfork and exec: it shares this
// process's memory and runs only async-signal-safe calls. It leads a
// process group of its own and is killed when the thread that started it
// ends, also when this process dies without a chance to stop it (a crash,
// kill -9); the thread waits for the tool, so while the tool runs it lives.
struct ToolLaunch {
    char* const* argv;
    char* const* envp;
    int out_fd;  // -1: /dev/null
    int err_fd;
    const char* directory;  // null: this process's
    pid_t parent;
    volatile int error = 0;  // errno of the step that failed, set by the child
};

[[noreturn]] void RunToolChild(ToolLaunch& launch) {
    auto fail = [&launch]() {
        launch.error = errno ? errno : EINVAL;
        _exit(127);
    };
    if (setpgid(0, 0) != 0 || prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
    // this process may have died before the request took effect
    if (getppid() != launch.parent) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0) fail();
    if (dup2(null_fd, 0) < 0 || dup2(launch.out_fd >= 0 ? launch.out_fd : null_fd, 1) < 0 ||
        dup2(launch.err_fd >= 0 ? launch.err_fd : null_fd, 2) < 0)
        fail();
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0) {
        for (int fd = 3; fd < 65536; ++fd) close(fd);
    }
    if (launch.directory && chdir(launch.directory) != 0) fail();
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) != 0) continue;
        bool to_default = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        for (int s : kToolDefaultSignals) to_default = to_default || s == sig;
        if (!to_default) continue;
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigaction(sig, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvpe(launch.argv[0], launch.argv, launch.envp);
    fail();
    _exit(127);
}

// Starts a tool as above; its process id, or -1 with errno.
pid_t LaunchTool(ToolLaunch& launch) {
    // no handler of this process may run in the child while it shares the memory
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    launch.parent = getpid();
    launch.error = 0;
    const pid_t pid = vfork();
    if (pid == 0) RunToolChild(launch);
    const int vfork_error = errno;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) {
        errno = vfork_error;
        return -1;
    }
    if (launch.error != 0) {
        const int error = launch.error;
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return pid;
}

// Is any process of the group still alive (not yet a zombie)?
bool GroupHasLiveMembers(pid_t pgid) {
    DIR* d = opendir("/proc");
    if (!d) return false;
    bool alive = false;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        char stat[512];
        std::string path = std::string("/proc/") + e->d_name + "/stat";
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ssize_t n = read(fd, stat, sizeof stat - 1);
        close(fd);
        if (n <= 0) continue;
        stat[n] = 0;
        const char* p = strrchr(stat, ')');
        char state = 0;
        int ppid = 0, pgrp = 0;
        if (!p || std::sscanf(p + 1, " %c %d %d", &state, &ppid, &pgrp) != 3) continue;
        if (pgrp == pgid && state != 'Z' && state != 'X') {
            alive = true;
            break;
        }
    }
    closedir(d);
    return alive;
}

// Ends the tool (running or ended and not yet collected) and everything
// in its process group, collects the tool's exit status, and waits
// (bounded) until the rest of the group is gone. While the tool's status
// is not collected its process id names the group and no other; so the
// group is signalled first.
bool EndProcessGroup(pid_t pid, int& status) {
    kill(-pid, SIGKILL);
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    for (int i = 0; i < 400 && kill(-pid, 0) == 0 && GroupHasLiveMembers(pid); ++i) {
        kill(-pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return r == pid;
}

// Whether the tool has ended, its status left to be collected; false also
// when it cannot be told (*lost: it was collected elsewhere).
bool ToolHasEnded(pid_t pid, bool* lost) {
    siginfo_t info{};
    int r;
    while ((r = waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 && errno == EINTR) {
    }
    *lost = r < 0;
    return r == 0 && info.si_pid == pid;
}

struct Capture {
    int fd = -1;       // read end, -1 when closed or not captured
    int write_fd = -1;  // the child's end until it has been handed over
    CUtf8StreamDecoder decoder;
    CMemBuffer text;
    bool captured = false;

    ~Capture() {
        if (fd >= 0) close(fd);
        if (write_fd >= 0) close(write_fd);
    }
    bool Open() {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) return false;
        fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
        fd = p[0];
        write_fd = p[1];
        captured = true;
        return true;
    }
    void Drain() {
        if (fd < 0) return;
        bool at_end = false;
        if (!gDrainPipe(fd, decoder, text, nullptr, &at_end) || at_end) {
            close(fd);
            fd = -1;
        }
    }
    void Finish() {
        std::u16string rest;
        decoder.Finish(rest);
        if (!rest.empty()) text.AppendTextN(rest.data(), int64_t(rest.size()));
    }
};
}  // namespace

int64_t gConsoleRunnerTimedOutWaits() { return g_runner_timed_out_waits.load(std::memory_order_relaxed); }

int64_t gConsoleRunnerToolNanoseconds() { return g_runner_tool_ns.load(std::memory_order_relaxed); }

void gConsoleRunnerKeepToolSpans(bool on) { g_keep_tool_spans.store(on, std::memory_order_relaxed); }

std::vector<CONSOLE_TOOL_SPAN> gConsoleRunnerTakeToolSpans() {
    std::lock_guard<std::mutex> hold(g_tool_spans_lock);
    return std::move(g_tool_spans);
}

bool gDrainPipe(int fd, CUtf8StreamDecoder& decoder, CMemBuffer& text, int64_t* out_added, bool* at_end) {
    DropOldestLines(text);
    if (at_end) *at_end = false;
    int64_t added = 0;
    bool ok = true;
    char chunk[kChunk];
    std::u16string decoded;
    for (int reads = 0; reads < kReadsPerDrain; ++reads) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n > 0) {
            decoded.clear();
            decoder.Feed(chunk, size_t(n), decoded);
            text.AppendTextN(decoded.data(), int64_t(decoded.size()));
            added += n;
            continue;
        }
        if (n == 0) {
            if (at_end) *at_end = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            ok = false;
        }
        break;
    }
    // also after the read, so that a fast writer cannot grow the text past the limit
    DropOldestLines(text);
    if (out_added) *out_added = added;
    return ok;
}

int32_t gConsoleToolTimeLimitMs() {
    constexpr int32_t kDefaultToolTimeLimitMs = 10 * 60 * 1000;
    const char* text = std::getenv("TESSOR_TOOL_TIME_LIMIT");
    if (!text || !*text) return kDefaultToolTimeLimitMs;
    char* end = nullptr;
    const long seconds = std::strtol(text, &end, 10);
    if (*end || seconds < 1 || seconds > 24L * 60 * 60) return kDefaultToolTimeLimitMs;
    return int32_t(seconds * 1000);
}

int gRunConsoleCommand(const char16_t* command_line, const char16_t* current_directory, int encoding,
                       CMemBuffer* out_text, CMemBuffer* err_text, bool remove_blank_lines, int32_t* exit_code,
                       const CONSOLE_PROGRESS* progress, const char* const* environment) {
    (void)encoding;  // both encodings are UTF-8 here
    if (exit_code) *exit_code = -1;
    if (out_text) out_text->Free();
    if (err_text) err_text->Free();
    ArgVector args;
    if (gIsEmptyText(command_line) || !args.Build(command_line)) return -1;
    MakeProgramAbsolute(args.items[0]);
    args.pointers[0] = args.items[0].data();

    std::string directory;
    if (current_directory) {
        CMemBuffer dir;
        if (*current_directory) dir.SetText(current_directory);
        else gGetCommandLineProgramDir(command_line, dir);
        directory = gNativePath(dir.GetText());
    }

    Capture out, err;
    if ((out_text && !out.Open()) || (err_text && !err.Open())) return -1;

    ChildEnvironment child_env(environment);
    ToolLaunch launch{args.pointers.data(), child_env.Get(), out.write_fd, err.write_fd,
                      directory.empty() ? nullptr : directory.c_str(), 0};
    ToolTime tool_time(args.pointers[0]);
    const pid_t pid = LaunchTool(launch);
    if (pid < 0) return -1;
    for (Capture* c : {&out, &err}) {
        if (c->write_fd >= 0) close(c->write_fd);
        c->write_fd = -1;
    }

    const bool has_callback = progress && progress->callback;
    CONSOLE_PROGRESS_INFO info{};
    info.command_line = command_line;
    info.out_text = out.captured ? &out.text : nullptr;
    info.err_text = err.captured ? &err.text : nullptr;
    if (has_callback) {
        info.user1 = progress->user1;
        info.user2 = progress->user2;
    }
    const int64_t start = NowMs();
    const int32_t asked_limit = progress ? progress->time_limit_ms : 0;
    const int64_t limit = asked_limit == 0 ? gConsoleToolTimeLimitMs() : asked_limit;
    bool timed_out = false;
    int64_t last_call = start;
    bool running = true;
    int status = 0;
    bool status_read = false;
    int answer = kConsoleGoOn;

    ChildExitDescriptor exit_fd;
    exit_fd.fd = OpenChildExitDescriptor(pid);

    for (;;) {
        // Wait for output or the child's end. The period is kept for the
        // progress callback (and where the kernel gives no exit descriptor);
        // without either the wait ends only by an event, so that a quick
        // tool is collected the moment it ends.
        pollfd fds[3];
        nfds_t nfds = 0;
        for (Capture* c : {&out, &err})
            if (c->fd >= 0) fds[nfds++] = pollfd{c->fd, POLLIN, 0};
        int timeout = kRunnerPollMs;
        if (exit_fd.fd >= 0) {
            fds[nfds++] = pollfd{exit_fd.fd, POLLIN, 0};
            if (!has_callback) timeout = -1;
        }
        if (limit > 0) {
            // woken at the limit at the latest
            const int64_t left = std::max<int64_t>(0, start + limit - NowMs());
            if (timeout < 0 || left < timeout) timeout = int(std::min<int64_t>(left, 1 << 30));
        }
        int ready;
        while ((ready = poll(fds, nfds, timeout)) < 0 && errno == EINTR) {
        }
        if (ready == 0) g_runner_timed_out_waits.fetch_add(1, std::memory_order_relaxed);
        out.Drain();
        err.Drain();
        if (running) {
            bool lost = false;
            if (ToolHasEnded(pid, &lost)) {
                // what the tool started and left behind ends with it, however it ended
                running = false;
                status_read = EndProcessGroup(pid, status);
            } else if (lost) {
                running = false;  // reaped elsewhere: the status is lost
            }
        }
        if (!running) {
            // what the tool wrote before it ended is in the pipes now
            out.Drain();
            err.Drain();
            break;
        }
        int64_t now = NowMs();
        if (limit > 0 && now - start >= limit) {
            timed_out = true;
            break;
        }
        if (has_callback && now - last_call >= progress->interval_ms) {
            info.elapsed_ms = int32_t(now - start);
            answer = progress->callback(info);
            last_call = NowMs();
            if (answer == kConsoleStop || answer == kConsoleAbandon) break;
        }
    }

    if (running) {
        EndProcessGroup(pid, status);
        status_read = false;  // a stopped tool reports failure
    }
    out.Finish();
    err.Finish();
    if (has_callback && answer == kConsoleGoOn) {
        info.elapsed_ms = int32_t(NowMs() - start);
        info.finished = 1;
        progress->callback(info);
    }

    if (out_text && out_text == err_text) {
        out_text->SetText(out.text.GetText());
        if (!err.text.IsTextEmpty()) {
            if (!out_text->IsTextEmpty()) out_text->AppendNewLine();
            out_text->AppendText(err.text.GetText());
        }
    } else {
        if (out_text) out_text->Swap(out.text);
        if (err_text) err_text->Swap(err.text);
    }
    if (remove_blank_lines) {
        if (out_text) out_text->RemoveBlankLines();
        if (err_text && err_text != out_text) err_text->RemoveBlankLines();
    }
    if (exit_code && status_read && WIFEXITED(status)) *exit_code = WEXITSTATUS(status);
    if (timed_out) return kConsoleTimedOut;
    return answer == kConsoleAbandon ? -2 : 0;
}

int gStartProgram(const char16_t* command_line) {
    ArgVector args;
    if (gIsEmptyText(command_line) || !args.Build(command_line)) return 0;
    SpawnSetup setup;
    setup.Check(posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0));
    setup.Check(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3));
    setup.CleanSignals(POSIX_SPAWN_SETSID);
    if (!setup.ok) return 0;
    pid_t pid;
    if (posix_spawnp(&pid, args.pointers[0], &setup.actions, &setup.attr, args.pointers.data(), environ) != 0)
        return 0;
    // nobody waits for the program; this thread reaps it when it ends
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return 1;
}
