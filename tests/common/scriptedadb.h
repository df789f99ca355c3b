// The scripted stand-in for adb (tests/tools/fake_adb.cpp) seen from a
// test: the canned answers written into its folder and the files it writes
// there (record.txt, KEY.count, KEY.cwd, KEY.pid).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

struct CScriptedAdbFolder {
    std::string folder;  // the stand-in's folder, with its trailing '/'

    // A canned answer: KEY.EXT (".out", ".err", ".code", ".hang"), or
    // KEY.N.EXT for the N-th call.
    void Answer(const std::string& file, const std::string& text) const {
        std::ofstream(folder + file, std::ios::binary) << text;
    }
    std::string Read(const std::string& file) const {
        std::ifstream in(folder + file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The process ids that a hanging call of KEY wrote (the stand-in's and
    // its child's); false until both are there.
    bool HangingProcesses(const std::string& key, long& pid, long& child) const {
        pid = child = 0;
        std::istringstream(Read(key + ".pid")) >> pid >> child;
        return pid > 0 && child > 0;
    }
};
