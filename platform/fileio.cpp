#include "platform/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/wtext.h"

std::string gNativePath(const char16_t* path) {
    std::string s = gUtf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string gNativePath(const std::u16string& path) { return gNativePath(path.c_str()); }

FILE* gOpenFile(const char16_t* path, const char* mode) {
    std::string p = gNativePath(path);
    if (p.empty()) return nullptr;
    std::string m(mode);
    m += 'e';  // O_CLOEXEC
    return std::fopen(p.c_str(), m.c_str());
}

namespace {
std::atomic<AtomicWriteFault> g_write_fault{AtomicWriteFault::kNone};

bool FaultAt(AtomicWriteFault step) { return g_write_fault.load(std::memory_order_relaxed) == step; }
}  // namespace

void gSetAtomicWriteFault(AtomicWriteFault step) { g_write_fault.store(step, std::memory_order_relaxed); }

bool gWriteFileAtomic(const std::string& native_path, const void* data, size_t n) {
    if (native_path.empty()) return false;
    if (FaultAt(AtomicWriteFault::kCreateTemp)) return false;
    std::string tmp = native_path + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // keep the mode of an existing file; new files get the usual 0666 & ~umask
    struct stat st;
    if (stat(native_path.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    const char* p = static_cast<const char*>(data);
    // a short write, as on a full disk, sends only half of the data
    bool short_write = FaultAt(AtomicWriteFault::kShortWrite);
    size_t left = short_write ? n / 2 : n;
    bool ok = !short_write;
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += w;
        left -= size_t(w);
    }
    if (ok && (FaultAt(AtomicWriteFault::kSync) || fsync(fd) != 0)) ok = false;
    if (close(fd) != 0 || FaultAt(AtomicWriteFault::kFlush)) ok = false;
    if (ok && (FaultAt(AtomicWriteFault::kRename) || rename(tmp.c_str(), native_path.c_str()) != 0)) ok = false;
    if (!ok) unlink(tmp.c_str());
    return ok;
}
