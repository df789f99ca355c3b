// Starting the IDE (or another program) as a process for the benchmarks
// that time it from outside: its environment with a home of its own, and
// the spawn.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The environment of a started program: ours, with the home and XDG folders
// below `home` and the stamp file.
inline std::vector<std::string> StartEnvironment(const std::string& home, const std::string& stamp) {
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

inline pid_t SpawnProgram(const std::vector<std::string>& argv_text, const std::vector<std::string>& env_text,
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

// The moment (steady clock, nanoseconds) the program wrote to its stamp
// file when its window was first exposed; -1 when it ended first or did
// not write it within `timeout_ms`. `pid` becomes -1 when the program ended.
inline long long WaitForShownStamp(const std::string& stamp, pid_t& pid, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; ++waited) {
        std::ifstream in(stamp);
        std::string line;
        if (std::getline(in, line) && in.good()) return std::atoll(line.c_str());
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

}  // namespace
