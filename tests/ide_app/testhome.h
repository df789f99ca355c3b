// A temporary HOME with a program folder whose plug-ins folder holds copies
// of the application's test plug-ins. Everything is removed at the end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/wtext.h"

class CTestHome {
public:
    // mkdtemp replaces the X's in the pattern with a unique suffix and creates that folder. The
    // constructor then builds home and program/plugins under it and points HOME at the new home,
    // keeping the old value for the destructor.
    CTestHome() {
        char pattern[] = "/tmp/tessor-app-XXXXXX";
        root_ = mkdtemp(pattern);
        // mkdtemp creates the folder with mode 0700, so it is widened to 0755 here.
        chmod(root_.c_str(), 0755);
        home_ = root_ + "/home";
        // program_ keeps its trailing slash so that AddPlugin and the callers of Program can
        // append names directly.
        program_ = root_ + "/program/";
        std::filesystem::create_directories(home_);
        std::filesystem::create_directories(program_ + "plugins");
        const char* old = std::getenv("HOME");
        old_home_ = old ? old : "";
        // An unset HOME is kept apart from an empty one, so the destructor can unset HOME instead
        // of setting it to an empty string.
        had_home_ = old != nullptr;
        setenv("HOME", home_.c_str(), 1);
    }
    ~CTestHome() {
        if (had_home_) setenv("HOME", old_home_.c_str(), 1);
        else unsetenv("HOME");
        // The error_code overload of remove_all reports failure without throwing, which keeps the
        // destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Copies a built test plug-in into the plug-ins folder.
    void AddPlugin(const std::string& name) {
        std::string target = program_ + "plugins/" + name;
        // The name is appended straight to APP_PLUGIN_DIR, so that directory must end in a
        // separator; overwrite_existing lets a test add the same plug-in twice.
        std::filesystem::copy_file(std::string(APP_PLUGIN_DIR) + name, target,
                                   std::filesystem::copy_options::overwrite_existing);
        chmod(target.c_str(), 0755);
    }
    const std::string& Home() const { return home_; }
    std::string Documents() const { return home_ + "/Documents"; }
    // UserData ends in a slash so that ConfigPath can append the file name.
    std::string UserData() const { return Documents() + "/Tessor/2/简体中文/测试版/"; }
    std::string ConfigPath() const { return UserData() + "tessor.cfg_w"; }
    const std::string& Program() const { return program_; }

private:
    std::string root_;
    std::string home_;
    std::string program_;
    std::string old_home_;
    bool had_home_ = false;
};
