// What the smoke tests share: a temporary folder with a HOME inside, and
// the Qt application with its program folder where tessor and its plug-ins
// were built.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ide/ui/tessorqtapp.h"
#include "platform/wtext.h"
#include "samplewriter.h"

inline std::u16string U16(const std::string& s) { return gUtf8ToUtf16(s); }
inline std::string U8(const std::u16string& s) { return gUtf16ToUtf8(s); }

// A file's bytes ("" when it cannot be read).
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A temporary folder with a HOME inside and a copy of the sample.
class SampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessor-sample-XXXXXX";
        root_ = mkdtemp(pattern);
        chmod(root_.c_str(), 0755);
        home_ = root_ + "/home";
        std::filesystem::create_directories(home_);
        chmod(home_.c_str(), 0700);
        Keep("HOME", home_);
        Keep("XDG_RUNTIME_DIR", home_);
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : kept_) {
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // A copy of the bundled sample; answers its solution file.
    std::string CopySample() {
        std::string copy = root_ + "/示例/";
        std::filesystem::copy(SAMPLE_FOLDER, copy, std::filesystem::copy_options::recursive);
        return copy + U8(kSampleSolutionFile);
    }

    // Sets an environment variable for the test (and the children it
    // starts) and keeps its old value, set again at the end.
    void Keep(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        kept_.push_back({name, {old != nullptr, old ? old : ""}});
        setenv(name.c_str(), value.c_str(), 1);
    }

    std::string root_, home_;

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> kept_;
};

// A command line "tessor <arguments>" in the form the Qt application takes,
// kept as long as the application that was given it.
struct CSampleCommandLine {
    explicit CSampleCommandLine(std::vector<std::string> arguments) : args(std::move(arguments)) {
        args.insert(args.begin(), "tessor");
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        argc = int(args.size());
    }
    CSampleCommandLine(const CSampleCommandLine&) = delete;
    CSampleCommandLine& operator=(const CSampleCommandLine&) = delete;
    std::vector<std::string> args;
    std::vector<char*> argv;
    int argc = 0;
};

// The Qt application with its program folder where tessor and its plug-ins
// were built.
class CSampleApp : public CTessorQtApp {
public:
    using CTessorQtApp::CTessorQtApp;
    std::u16string GetProgramFolder() override {
        return U16(std::filesystem::path(TESSOR_PROGRAM).parent_path().string() + "/");
    }
};

