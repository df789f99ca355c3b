// An idle IDE in the background: the IDE is started as a process on a copy
// of the bundled sample, and once its window is up another program (the
// empty Qt window) takes the focus; the pointer stays where it is. Then for
// TESSOR_IDLE_SECONDS seconds (30 unless set) nothing happens, and the
// counters say what the IDE did meanwhile, per second:
//   cpu_ms_per_s      its CPU time (all threads, /proc/<pid>/stat);
//   wakeups_per_s     its threads' context switches (/proc/<pid>/task/*/status),
//                     each a wait that ended (a thread that ends meanwhile,
//                     as Qt's pooled threads do 30 s after their last work,
//                     is left out);
//   writes_per_s      its write system calls (/proc/<pid>/io "syscw"), which
//                     include every request it sends the X server;
//   x_requests_per_s  over the same span once more, under strace: the calls
//                     that send the X server requests (writev, sendmsg), -1
//                     when strace is not there.
// Argument 0: the IDE on the sample alone; 1: with the program document
// 主窗口.q open; 2: that document open while the other program owns the
// clipboard (it put a text there), as on a desktop some program nearly
// always does.
// Run it under xvfb-run with QT_QPA_PLATFORM=xcb: on the offscreen platform
// (the default) no program takes the focus from another and the mouse
// stands over the IDE's window, so the IDE counts as active with the mouse
// over it and its hover timer runs (about 6 wakes a second). TESSOR_IDE_EXE names another build of the IDE to measure (one with
// its plug-ins beside it), for a comparison.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ideprocess.h"

namespace {

bool RunShell(const std::string& command) { return std::system(command.c_str()) == 0; }

// CPU time of the whole process in clock ticks (user and system).
long long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // state is field 3; utime and stime are fields 14 and 15
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::atoll(field.c_str());
        if (i == 15) stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// Context switches of each of the process's threads.
std::map<std::string, long long> ContextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::map<std::string, long long> out;
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return out;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/status");
        std::string line;
        long long& count = out[entry->d_name];
        while (std::getline(in, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                count += std::atoll(line.substr(line.find(':') + 1).c_str());
    }
    closedir(dir);
    return out;
}

// The switches between two counts: of the threads there at the end (a
// thread that ended in between is not counted).
long long SwitchesBetween(const std::map<std::string, long long>& before, const std::map<std::string, long long>& after) {
    long long total = 0;
    for (const auto& [task, count] : after) {
        const auto found = before.find(task);
        total += count - (found == before.end() ? 0 : found->second);
    }
    return total;
}

// Write system calls of the process so far.
long long WriteCalls(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("syscw:", 0) == 0) return std::atoll(line.substr(6).c_str());
    return -1;
}

// The calls that send X requests while strace follows the process for
// `seconds`; -1 without strace.
long long XRequestCalls(pid_t pid, int seconds, const std::string& log) {
    if (!RunShell("command -v strace >/dev/null 2>&1")) return -1;
    const std::string command = "timeout -s INT " + std::to_string(seconds) + " strace -f -qq -e trace=writev,sendmsg -p " +
                                std::to_string(pid) + " -o '" + log + "' >/dev/null 2>&1";
    std::system(command.c_str());
    std::ifstream in(log);
    std::string line;
    long long calls = 0;
    while (std::getline(in, line))
        if (line.find("writev(") != std::string::npos || line.find("sendmsg(") != std::string::npos) ++calls;
    return calls;
}

void BM_IdleIdeInTheBackground(benchmark::State& state) {
    const char* seconds_text = std::getenv("TESSOR_IDLE_SECONDS");
    const int seconds = seconds_text && std::atoi(seconds_text) > 0 ? std::atoi(seconds_text) : 30;
    char pattern[] = "/tmp/tessor-bench-idle-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string root = pattern, home = root + "/home", log = root + "/log";
    if (!RunShell("mkdir -p '" + home + "/.run' && chmod 700 '" + home + "/.run' && cp -r '" SAMPLE_FOLDER "' '" + root +
                  "/sample'")) {
        state.SkipWithError("could not copy the sample");
        return;
    }
    double cpu_ms = 0, wakeups = 0, writes = 0, x_requests = 0;
    const double tick_ms = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (auto _ : state) {
        const char* other_ide = std::getenv("TESSOR_IDE_EXE");
        std::vector<std::string> ide_args = {other_ide && *other_ide ? other_ide : IDE_EXE,
                                             root + "/sample/" + SAMPLE_SOLUTION};
        if (state.range(0) >= 1) ide_args.push_back(root + "/sample/你好安卓/主窗口.q");
        pid_t ide = SpawnProgram(ide_args, StartEnvironment(home, root + "/ide"), log);
        pid_t other = -1;
        const bool shown = ide > 0 && WaitForShownStamp(root + "/ide", ide, 60000) >= 0;
        if (shown) {
            std::vector<std::string> other_args = {EMPTY_WINDOW_EXE, "--activate"};
            if (state.range(0) == 2) other_args.push_back("--own-clipboard");
            other = SpawnProgram(other_args, StartEnvironment(root + "/other", root + "/other-shown"), log);
            WaitForShownStamp(root + "/other-shown", other, 60000);
            // What the start left (the window's first pictures, the file
            // types written beside it) settles first.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const long long ticks = CpuTicks(ide), calls = WriteCalls(ide);
            const std::map<std::string, long long> switches = ContextSwitches(ide);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            cpu_ms = double(CpuTicks(ide) - ticks) * tick_ms / seconds;
            wakeups = double(SwitchesBetween(switches, ContextSwitches(ide))) / seconds;
            writes = double(WriteCalls(ide) - calls) / seconds;
            const long long sent = XRequestCalls(ide, seconds, root + "/strace");
            x_requests = sent < 0 ? -1 : double(sent) / seconds;
        }
        for (pid_t pid : {ide, other})
            if (pid > 0) {
                kill(-pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        if (!shown) {
            state.SkipWithError("the IDE did not show its window");
            break;
        }
    }
    state.counters["cpu_ms_per_s"] = cpu_ms;
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["writes_per_s"] = writes;
    state.counters["x_requests_per_s"] = x_requests;
    RunShell("rm -rf '" + root + "'");
}
BENCHMARK(BM_IdleIdeInTheBackground)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
