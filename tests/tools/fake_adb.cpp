// A stand-in for adb in the simulated-device tests. It lies where the
// plug-in looks for adb (<sdk>/platform-tools/adb) and is controlled by the
// files of its own folder:
//   record.txt      each call appends its arguments, joined by blanks
//   KEY.out/.err    printed to standard output / error
//   KEY.code        the exit code (0 without the file)
//   KEY.N.out ...   the same for the N-th call of KEY (1-based), preferred
//   KEY.hang        after printing: start a grandchild, write both process
//                   ids to KEY.pid and sleep (at most two minutes)
//   KEY.until       "PATH SECONDS": before answering, write KEY.waiting and
//                   wait until PATH exists, at most SECONDS (a slow answer
//                   that the test ends)
//   install.keep    the install copies the file it is given (its last
//                   argument, read in its working directory) to install.apk
// KEY is the command after "-s SERIAL": "devices", "kill-server",
// "start-server", "install", "am" (shell am start), "ps" (shell ps) or
// "logcat". A KEY.cwd file receives the working directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string g_dir;

bool ReadFile(const std::string& name, std::string& text) {
    FILE* f = std::fopen((g_dir + name).c_str(), "rb");
    if (!f) return false;
    text.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return true;
}

void WriteFile(const std::string& name, const std::string& text, const char* mode = "wb") {
    if (FILE* f = std::fopen((g_dir + name).c_str(), mode)) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The call's own file when there is one, else the key's.
bool Answer(const std::string& key, int call, const char* ext, std::string& text) {
    return ReadFile(key + "." + std::to_string(call) + ext, text) || ReadFile(key + ext, text);
}

}  // namespace

int main(int argc, char** argv) {
    std::string self = argv[0];
    size_t slash = self.rfind('/');
    g_dir = slash == std::string::npos ? "./" : self.substr(0, slash + 1);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) line += (i ? " " : "") + args[i];
    WriteFile("record.txt", line + "\n", "ab");

    size_t at = 0;
    if (args.size() >= 2 && args[0] == "-s") at = 2;
    std::string key = at < args.size() ? args[at] : "";
    if (key == "shell") {
        size_t k = at + 1;
        if (k < args.size() && args[k] == "-n") ++k;
        key = k < args.size() ? args[k] : "shell";
    }
    std::string count_text;
    int call = (ReadFile(key + ".count", count_text) ? std::atoi(count_text.c_str()) : 0) + 1;
    WriteFile(key + ".count", std::to_string(call));
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) WriteFile(key + ".cwd", cwd);

    std::string text;
    if (Answer(key, call, ".until", text)) {
        const size_t blank = text.rfind(' ');
        const std::string path = text.substr(0, blank);
        const int tenths = blank == std::string::npos ? 0 : std::atoi(text.c_str() + blank + 1) * 10;
        WriteFile(key + ".waiting", std::to_string(getpid()));
        for (int i = 0; i < tenths && access(path.c_str(), F_OK) != 0; ++i) usleep(100000);
    }
    if (key == "install" && ReadFile("install.keep", text) && !args.empty()) {
        std::string apk;
        if (FILE* f = std::fopen(args.back().c_str(), "rb")) {
            char buf[65536];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) apk.append(buf, n);
            std::fclose(f);
            WriteFile("install.apk", apk);
        }
    }
    if (Answer(key, call, ".out", text)) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    if (Answer(key, call, ".err", text)) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (Answer(key, call, ".hang", text)) {
        pid_t child = fork();
        if (child == 0) {
            for (int i = 0; i < 120; ++i) sleep(1);
            _exit(0);
        }
        WriteFile(key + ".pid", std::to_string(getpid()) + " " + std::to_string(child));
        for (int i = 0; i < 120; ++i) sleep(1);
        return 0;
    }
    return Answer(key, call, ".code", text) ? std::atoi(text.c_str()) : 0;
}
