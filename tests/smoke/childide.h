// Tests that run this test program again as a child process, each an IDE
// of its own (a DISABLED_ test that the parent names): the child started
// with more environment, a file it writes waited for, and the child ended
// with the test.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bench/ideprocess.h"

// Whether a path names anything (a link too).
inline bool ChildFileExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
}

// Writes a file that another process waits for: it appears whole.
inline void WriteChildFileWhole(const std::string& path, const std::string& text) {
    {
        std::ofstream(path + ".part") << text;
    }
    std::filesystem::rename(path + ".part", path);
}

// Starts this test program with only the test `test` (a disabled one) and
// the extra environment; its output goes to `log`.
inline pid_t StartChildTest(const std::string& test, const std::vector<std::string>& extra, const std::string& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    return SpawnProgram({self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, env, log);
}

// Waits for a file while the child runs; false when it ended first or the
// time ran out.
inline bool WaitForChildFile(const std::string& path, pid_t child, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (ChildFileExists(path)) return true;
        if (waitpid(child, nullptr, WNOHANG) == child) return ChildFileExists(path);
        usleep(20000);
    }
    return false;
}

// Two IDE processes, each a child of this test program run as one of its
// disabled tests with the environment given, its output in
// "<root>/<name>.log"; each is killed at the end when it still runs.
class CTwoIdes {
public:
    struct Side {
        std::string name, test;
        std::vector<std::string> env;
    };
    CTwoIdes(const std::string& root, const Side& first, const Side& second) {
        for (const Side* side : {&first, &second}) {
            logs_.push_back({side->name, root + "/" + side->name + ".log"});
            pids_.push_back(StartChildTest(side->test, side->env, logs_.back().second));
        }
    }
    ~CTwoIdes() {
        for (pid_t pid : pids_) {
            if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    CTwoIdes(const CTwoIdes&) = delete;
    CTwoIdes& operator=(const CTwoIdes&) = delete;
    pid_t First() const { return pids_[0]; }
    pid_t Second() const { return pids_[1]; }
    // Both started, and up: each wrote "<its out>.ready".
    bool Up(const std::string& first_out, const std::string& second_out) const {
        return pids_[0] > 0 && pids_[1] > 0 && WaitForChildFile(first_out + ".ready", pids_[0], 180) &&
               WaitForChildFile(second_out + ".ready", pids_[1], 180);
    }
    // What both wrote to their logs so far.
    std::string Logs() const {
        std::string text;
        for (const auto& [name, log] : logs_) {
            std::ifstream in(log, std::ios::binary);
            text += name + ":\n" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) +
                    "\n";
        }
        return text;
    }

private:
    std::vector<pid_t> pids_;
    std::vector<std::pair<std::string, std::string>> logs_;
};
