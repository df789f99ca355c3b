// Test helper for the console runner. Usage: tessor_console_tool MODE [args]
//   exit N          exits with N, writing nothing
//   print OUT ERR   writes OUT to standard output and ERR to standard error
//   args ...        writes each argument as [arg] on a line of its own
//   split           writes 1019 'a' and a 3-byte UTF-8 character in one write,
//                   then a stray byte 0xFF and a 5-byte sequence
//   lines N         writes N lines "line NNNNN"
//   fds             writes the descriptors above 2 that are open, then the
//                   target of descriptor 0 and what reading it gives
//   pwd             writes the working directory
//   hang            starts a grandchild, writes both process ids, then waits
//                   forever (so does the grandchild)
//   kill            ends itself with SIGKILL
//   leave HOW       starts a grandchild that waits forever (its standard
//                   output and error /dev/null), writes its process id, then
//                   ends: HOW is an exit code, or "kill" (SIGKILL)
//   touch FILE      creates FILE
//   wait FILE       writes its process id to FILE, then waits forever
//   env NAME...     writes NAME=value, or NAME unset, for each name
//   ticks N MS      writes "tick I" lines, one every MS milliseconds
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
void WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}
}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
    if (mode == "print" && argc > 3) {
        WriteAll(1, argv[2]);
        WriteAll(2, argv[3]);
        return 0;
    }
    if (mode == "args") {
        std::string out;
        for (int i = 2; i < argc; ++i) out += std::string("[") + argv[i] + "]\n";
        WriteAll(1, out);
        return 0;
    }
    if (mode == "split") {
        std::string out(1019, 'a');
        out += "\xE4\xB8\xAD";              // U+4E2D, split by a 1020-byte read
        out += "|\xFF|\xF8\x88\x80\x80\x80|";  // a stray byte and a 5-byte form
        WriteAll(1, out);
        return 0;
    }
    if (mode == "lines" && argc > 2) {
        int n = std::atoi(argv[2]);
        std::string out;
        char line[32];
        for (int i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "line %05d\n", i);
            out += line;
        }
        WriteAll(1, out);
        return 0;
    }
    if (mode == "fds") {
        std::string out;
        if (DIR* d = opendir("/proc/self/fd")) {
            int own = dirfd(d);
            while (dirent* e = readdir(d)) {
                if (e->d_name[0] == '.') continue;
                int fd = std::atoi(e->d_name);
                if (fd > 2 && fd != own) out += "fd " + std::to_string(fd) + "\n";
            }
            closedir(d);
        }
        char target[256] = {};
        ssize_t n = readlink("/proc/self/fd/0", target, sizeof target - 1);
        if (n > 0) target[n] = 0;
        char c;
        out += std::string("stdin ") + target + " read " + std::to_string(read(0, &c, 1)) + "\n";
        WriteAll(1, out);
        return 0;
    }
    if (mode == "pwd") {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) WriteAll(1, std::string(cwd) + "\n");
        return 0;
    }
    if (mode == "hang") {
        pid_t child = fork();
        if (child == 0) {
            for (;;) pause();
        }
        WriteAll(1, "child " + std::to_string(getpid()) + "\ngrandchild " + std::to_string(child) + "\n");
        for (;;) pause();
    }
    if (mode == "wait" && argc > 2) {
        const std::string temp = std::string(argv[2]) + ".part";
        FILE* f = std::fopen(temp.c_str(), "w");
        if (!f) return 1;
        std::fprintf(f, "%d\n", int(getpid()));
        std::fclose(f);
        if (std::rename(temp.c_str(), argv[2]) != 0) return 1;
        for (;;) pause();
    }
    if (mode == "touch" && argc > 2) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 1;
        std::fclose(f);
        return 0;
    }
    if (mode == "env") {
        std::string out;
        for (int i = 2; i < argc; ++i) {
            const char* v = std::getenv(argv[i]);
            out += v ? std::string(argv[i]) + "=" + v + "\n" : std::string(argv[i]) + " unset\n";
        }
        WriteAll(1, out);
        return 0;
    }
    if (mode == "ticks" && argc > 3) {
        int n = std::atoi(argv[2]);
        int ms = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i) {
            WriteAll(1, "tick " + std::to_string(i) + "\n");
            usleep(useconds_t(ms) * 1000);
        }
        return 0;
    }
    if (mode == "leave" && argc > 2) {
        pid_t child = fork();
        if (child == 0) {
            FILE* null = std::freopen("/dev/null", "w", stdout);
            if (null) dup2(1, 2);
            for (;;) pause();
        }
        WriteAll(1, "grandchild " + std::to_string(child) + "\n");
        if (std::strcmp(argv[2], "kill") == 0) kill(getpid(), SIGKILL);
        return std::atoi(argv[2]);
    }
    if (mode == "kill") {
        kill(getpid(), SIGKILL);
        for (;;) pause();
    }
    WriteAll(2, "unknown mode\n");
    return 100;
}
