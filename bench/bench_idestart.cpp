// The IDE's start beside an empty Qt window: each program is started as a
// process and timed from just before it is spawned until its top-level
// window is first exposed (the program writes that moment to the file named
// by TESSOR_SHOWN_STAMP). The IDE runs with its plug-ins on a fresh home
// folder (first start) and on a copy of a used one (warm start); the empty
// window on the same kinds of home. The four starts are interleaved in every
// round, so a change of the machine's load touches all of them alike; the
// counters give each start's minimum and median over the rounds in
// milliseconds, and the IDE's against the empty window's (ratio of minima
// and of medians). The platform is QT_QPA_PLATFORM (offscreen unless set;
// under xvfb-run set it to xcb).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ideprocess.h"

namespace {

long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RunShellQuietly(const std::string& command) { return std::system(command.c_str()) == 0; }

enum class StartKind { kEmptyFresh, kIdeFresh, kEmptyUsed, kIdeUsed };

struct StartBench {
    std::string root;
    std::string used_ide_home;
    std::string used_empty_home;
    int counter = 0;

    bool Prepare() {
        char tmpl[] = "/tmp/tessor-bench-start-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        root = tmpl;
        used_ide_home = root + "/used-ide";
        used_empty_home = root + "/used-empty";
        // A used home: one start of the IDE that ended normally (its settings,
        // window place and desktop file types stay behind).
        for (const std::string& home : {used_ide_home, used_empty_home})
            if (!RunShellQuietly("mkdir -p '" + home + "/.run' && chmod 700 '" + home + "/.run'")) return false;
        pid_t pid = SpawnProgram({IDE_EXE, "--exit-after-start"}, StartEnvironment(used_ide_home, ""), root + "/log");
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        // The empty window's used home: one start too.
        return Start(StartKind::kEmptyUsed) > 0 && Start(StartKind::kEmptyFresh) > 0;
    }

    ~StartBench() {
        if (!root.empty()) RunShellQuietly("rm -rf '" + root + "'");
    }

    // Milliseconds from spawn to the first exposed window; negative on failure.
    double Start(StartKind kind) {
        bool ide = kind == StartKind::kIdeFresh || kind == StartKind::kIdeUsed;
        bool used = kind == StartKind::kIdeUsed || kind == StartKind::kEmptyUsed;
        std::string home = root + "/run" + std::to_string(++counter);
        std::string stamp = root + "/stamp" + std::to_string(counter);
        std::string prepare = used ? "cp -a '" + (ide ? used_ide_home : used_empty_home) + "' '" + home + "'"
                                   : "mkdir -p '" + home + "/.run' && chmod 700 '" + home + "/.run'";
        if (!RunShellQuietly(prepare)) return -1;
        std::vector<std::string> env = StartEnvironment(home, stamp);
        long long begin = SteadyNowNs();
        pid_t pid = SpawnProgram({ide ? IDE_EXE : EMPTY_WINDOW_EXE}, env, root + "/log");
        if (pid <= 0) return -1;
        const long long shown = WaitForShownStamp(stamp, pid, 60000);
        if (pid > 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        RunShellQuietly("rm -rf '" + home + "' '" + stamp + "'");
        return shown < 0 ? -1 : double(shown - begin) / 1e6;
    }
};

double MinOf(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_IdeStartBesideEmptyWindow(benchmark::State& state) {
    StartBench bench;
    if (!bench.Prepare()) {
        state.SkipWithError("could not prepare the used home (see the log in /tmp/tessor-bench-start-*)");
        return;
    }
    const StartKind kinds[] = {StartKind::kEmptyFresh, StartKind::kIdeFresh, StartKind::kEmptyUsed,
                               StartKind::kIdeUsed};
    std::vector<double> times[4];
    // One round unmeasured: the programs' files come into the page cache.
    for (StartKind kind : kinds) bench.Start(kind);
    int round = 0;
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 4; ++i) {
            // Each round in another order, so that none always follows another.
            int k = (i + round) % 4;
            double ms = bench.Start(kinds[k]);
            if (ms < 0) {
                state.SkipWithError("a program did not show its window");
                return;
            }
            times[k].push_back(ms);
            total += ms;
        }
        ++round;
        state.SetIterationTime(total / 1e3);
    }
    const char* names[] = {"empty_first", "ide_first", "empty_warm", "ide_warm"};
    for (int k = 0; k < 4; ++k) {
        state.counters[std::string(names[k]) + "_min_ms"] = MinOf(times[k]);
        state.counters[std::string(names[k]) + "_med_ms"] = MedianOf(times[k]);
    }
    state.counters["first_ratio_min"] = MinOf(times[1]) / MinOf(times[0]);
    state.counters["first_ratio_med"] = MedianOf(times[1]) / MedianOf(times[0]);
    state.counters["warm_ratio_min"] = MinOf(times[3]) / MinOf(times[2]);
    state.counters["warm_ratio_med"] = MedianOf(times[3]) / MedianOf(times[2]);
}
BENCHMARK(BM_IdeStartBesideEmptyWindow)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
