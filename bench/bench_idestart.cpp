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

extern char** environ;

namespace {

long long SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool RunShellQuietly(const std::string& command) { return std::system(command.c_str()) == 0; }

// The environment of a started program: ours, with the home and XDG folders
// below `home` and the stamp file.
std::vector<std::string> StartEnvironment(const std::string& home, const std::string& stamp) {
    static const char* const kReplaced[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=",
                                            "XDG_STATE_HOME=", "XDG_RUNTIME_DIR=", "TESSOR_SHOWN_STAMP=",
                                            "QT_QPA_PLATFORM="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const char* name : kReplaced) replaced = replaced || std::strncmp(*e, name, std::strlen(name)) == 0;
        if (!replaced) env.emplace_back(*e);
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
    env.push_back("XDG_STATE_HOME=" + home + "/.local/state");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/.run");
    if (!stamp.empty()) env.push_back("TESSOR_SHOWN_STAMP=" + stamp);
    return env;
}

pid_t SpawnProgram(const std::vector<std::string>& argv_text, const std::vector<std::string>& env_text,
                   const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : argv_text) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so that the program and what it started end together.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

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
        long long shown = -1;
        for (int waited = 0; waited < 60000 && shown < 0; ++waited) {
            std::ifstream in(stamp);
            std::string line;
            if (std::getline(in, line) && in.good()) {
                shown = std::atoll(line.c_str());
                break;
            }
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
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
