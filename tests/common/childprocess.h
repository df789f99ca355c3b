// Whether a process that a test started (directly or through a tool) has
// ended, read from /proc; and the id of a process known to have ended.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

// The process has ended (gone, or a zombie waiting for its parent).
inline bool ProcessGone(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
           stat[close + 2] == 'X';
}

// The id of a process that has ended: a child that exits at once and was
// waited for; -1 when it could not be started or waited for.
inline pid_t EndedProcessId() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    if (child < 0) return -1;
    int status = 0;
    return waitpid(child, &status, 0) == child ? child : -1;
}
