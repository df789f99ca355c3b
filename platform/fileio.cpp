#include "platform/fileio.h"

#include <fcntl.h>
#include <stdio.h>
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

// Moves the written temporary file to its name without replacing a file
// there; where the file system cannot rename so, a hard link does it.
bool MoveIntoPlaceNoReplace(const std::string& tmp, const std::string& target) {
    if (renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (link(tmp.c_str(), target.c_str()) != 0) return false;
    unlink(tmp.c_str());
    return true;
}

// Writes all n bytes; false with the reason in `error`.
bool WriteWhole(int fd, const void* data, size_t n, int& error) {
    const char* p = static_cast<const char*>(data);
    // a short write, as on a full disk, sends only half of the data
    const bool short_write = FaultAt(AtomicWriteFault::kShortWrite);
    size_t left = short_write ? n / 2 : n;
    bool ok = !short_write;
    error = short_write ? ENOSPC : 0;
    while (left > 0) {
        ssize_t w = write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ok = false;
            break;
        }
        p += w;
        left -= size_t(w);
    }
    return ok;
}

// Output written under its own name: made exclusively, it is this write's
// to remove when a step fails, and nothing is renamed or synced.
bool WriteNewFileInPlace(const std::string& native_path, const void* data, size_t n) {
    if (FaultAt(AtomicWriteFault::kCreateTemp)) {
        errno = EIO;
        return false;
    }
    const int fd = open(native_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    int error = 0;
    bool ok = WriteWhole(fd, data, n, error);
    if (close(fd) != 0 && ok) ok = false, error = errno;
    if (FaultAt(AtomicWriteFault::kFlush)) ok = false, error = error ? error : EIO;
    if (!ok) {
        unlink(native_path.c_str());
        errno = error;
    }
    return ok;
}

}  // namespace

void gSetAtomicWriteFault(AtomicWriteFault step) { g_write_fault.store(step, std::memory_order_relaxed); }

bool gWriteFileAtomic(const std::string& native_path, const void* data, size_t n, AtomicWriteMode mode) {
    if (native_path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (mode == AtomicWriteMode::kOutputNewOnly) return WriteNewFileInPlace(native_path, data, n);
    if (FaultAt(AtomicWriteFault::kCreateTemp)) {
        errno = EIO;
        return false;
    }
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
    int error = 0;
    bool ok = WriteWhole(fd, data, n, error);
    if (ok && FaultAt(AtomicWriteFault::kSync)) ok = false, error = EIO;
    else if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0) ok = false, error = error ? error : errno;
    if (FaultAt(AtomicWriteFault::kFlush)) ok = false, error = error ? error : EIO;
    if (ok && FaultAt(AtomicWriteFault::kRename)) {
        ok = false;
        error = EIO;
    } else if (ok) {
        const bool moved = mode == AtomicWriteMode::kReplace ? rename(tmp.c_str(), native_path.c_str()) == 0
                                                              : MoveIntoPlaceNoReplace(tmp, native_path);
        if (!moved) ok = false, error = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = error;
    }
    return ok;
}
