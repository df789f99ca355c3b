// Whether a process that a test started (directly or through a tool) has
// ended, read from /proc.
#pragma once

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
