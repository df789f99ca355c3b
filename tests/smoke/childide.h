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
#include <vector>

#include "bench/ideprocess.h"

// Whether a path names anything (a link too).
inline bool ChildFileExists(const std::string& path) {
    return std::filesystem::exists(std::filesystem::symlink_status(path));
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

// Ends a child that still runs when the test ends.
struct CChildReaper {
    pid_t pid;
    ~CChildReaper() {
        if (waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Two children of one test: both started (false when either was not),
// both ended with the test, and what they wrote to their logs.
struct CChildPair {
    CChildReaper first, second;
    std::string first_log, second_log;
    bool Started() const { return first.pid > 0 && second.pid > 0; }
    std::string Logs() const {
        auto bytes = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        return "first:\n" + bytes(first_log) + "\nsecond:\n" + bytes(second_log);
    }
    // Waits until each has written its file (`first_file`, `second_file`).
    bool WaitForBoth(const std::string& first_file, const std::string& second_file, int seconds) const {
        return WaitForChildFile(first_file, first.pid, seconds) && WaitForChildFile(second_file, second.pid, seconds);
    }
};
