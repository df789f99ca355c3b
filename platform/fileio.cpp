#include "platform/fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wtext.h"

std::string gNativePath(const char16_t* path) {
    return gUtf16ToUtf8(path ? std::u16string_view(path) : std::u16string_view());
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

// The name of a temporary file: this prefix, the process id, '-' and
// kTempFileRandomLength letters or digits.
constexpr char kTempFilePrefix[] = ".tessor-save-";
constexpr int kTempFileRandomLength = 6;

bool FaultAt(AtomicWriteFault step) { return g_write_fault.load(std::memory_order_relaxed) == step; }

// The series' temporary file has bits that are not known without asking.
constexpr mode_t kUnknownMode = ~mode_t(0);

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

// The permission bits a file made with 0666 gets: the process's umask,
// read without changing it (another thread may be making a file). -1 when
// it cannot be read.
int NewFileMode() {
    static const int mode = [] {
        FILE* status = std::fopen("/proc/self/status", "re");
        if (!status) return -1;
        char line[256];
        int found = -1;
        while (found < 0 && std::fgets(line, sizeof line, status)) {
            unsigned int mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) found = int(0666 & ~mask);
        }
        std::fclose(status);
        return found;
    }();
    return mode;
}

// The folder part of a native path with its trailing '/' ("" for a bare name).
std::string FolderPart(const std::string& native_path) {
    const size_t slash = native_path.rfind('/');
    return slash == std::string::npos ? std::string() : native_path.substr(0, slash + 1);
}

// Makes a temporary file beside `native_path`, exclusively and with the
// permission bits `mode` as a new file gets them (the umask and any default
// ACL of the folder apply); its descriptor, -1 on failure. Its name is short
// and of its own form (kTempFilePrefix, the process id, six characters), so
// that it fits the name limit of the folder whatever the name of the file
// it is made for, and a later run can tell it for what a crash left. The
// process's umask is never changed to learn the mode: another thread may be
// making a file in that instant.
int MakeTempBeside(const std::string& native_path, mode_t mode, std::string& tmp) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    const std::string stem = FolderPart(native_path) + kTempFilePrefix + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t bits = 0;
        if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            bits = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^ (uint64_t(getpid()) << 40);
        }
        bits ^= counter.fetch_add(0x9E3779B97F4A7C15ULL, std::memory_order_relaxed);
        tmp = stem;
        for (int k = 0; k < kTempFileRandomLength; ++k, bits /= 62) tmp += kChars[bits % 62];
        const int fd = open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// The file a save of `native_path` replaces: a symbolic link is followed to
// the file it names (also one that does not exist yet), so that the save
// writes beside that file and the link stays.
std::string SaveTarget(const std::string& native_path) {
    std::string path = native_path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) return path;
        target.resize(size_t(n));
        path = target[0] == '/' ? target : FolderPart(path) + target;
    }
    return path;
}

thread_local int t_last_save_error = 0;

// The mode of the file a save replaces (through a link); false for a new file.
bool ReplacedFileMode(const std::string& native_path, mode_t& mode) {
    struct stat st;
    if (stat(native_path.c_str(), &st) != 0) return false;
    mode = st.st_mode & 07777;
    return true;
}

// The temporary file of a save: one that replaces a file is made private and
// then given that file's mode before any byte is written; one that makes a
// new file is made with the usual mode of a new file.
int MakeSaveTemp(const std::string& native_path, std::string& tmp) {
    mode_t mode = 0;
    const bool replaces = ReplacedFileMode(native_path, mode);
    const int fd = MakeTempBeside(native_path, replaces ? 0600 : 0666, tmp);
    if (fd >= 0 && replaces) fchmod(fd, mode);
    return fd;
}

// Writes all n bytes from the start of the file and cuts it there.
bool WriteWholeFromStart(int fd, const void* data, size_t n, int& error) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        error = errno;
        return false;
    }
    if (!WriteWhole(fd, data, n, error)) return false;
    if (ftruncate(fd, off_t(n)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

}  // namespace

namespace {

std::mutex g_link_free_mutex;
// The registered areas: (root, area with its trailing '/').
std::vector<std::pair<std::string, std::string>>& LinkFreeAreas() {
    static std::vector<std::pair<std::string, std::string>> areas;
    return areas;
}

// The path with each run of '/' made one and without a trailing '/'.
std::string WithoutTrailingSlashes(const std::string& text) {
    std::string path;
    for (const char c : text)
        if (c != '/' || path.empty() || path.back() != '/') path += c;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

CLinkFreeWriteArea::CLinkFreeWriteArea(const std::string& root, const std::string& area)
    : root_(WithoutTrailingSlashes(root)), area_(WithoutTrailingSlashes(area) + "/") {
    std::lock_guard<std::mutex> lock(g_link_free_mutex);
    LinkFreeAreas().emplace_back(root_, area_);
}

CLinkFreeWriteArea::~CLinkFreeWriteArea() {
    std::lock_guard<std::mutex> lock(g_link_free_mutex);
    auto& areas = LinkFreeAreas();
    for (auto it = areas.begin(); it != areas.end(); ++it) {
        if (it->first == root_ && it->second == area_) {
            areas.erase(it);
            break;
        }
    }
}

bool gClearLinksBelow(const std::string& root_path, const std::string& native_path, bool folder) {
    const std::string root = WithoutTrailingSlashes(root_path);
    const std::string path = WithoutTrailingSlashes(native_path);
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        (root != "/" && path[root.size()] != '/'))
        return true;
    // the root itself may well be reached through a link of the user's
    int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool ok = true;
    bool replaced = false;  // a folder link was replaced: the folders below it are made as they stood
    int error = 0;
    for (size_t begin = root == "/" ? 1 : root.size() + 1; fd >= 0 && begin <= path.size();) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        const bool last = end == path.size();
        begin = end + 1;
        struct stat st;
        if (part.empty() || part == "." || part == "..") break;  // refused by the writer
        if (fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (!replaced || (last && !folder) || mkdirat(fd, part.c_str(), 0777) != 0 ||
                fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                break;  // missing: made by the writer
        }
        if (last && !folder) {
            // the file itself: a link, or a file another name shares, goes
            if ((S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1)) &&
                unlinkat(fd, part.c_str(), 0) != 0 && errno != ENOENT)
                ok = false, error = errno;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            // a folder belongs here: the link goes, a real folder takes its place
            if ((unlinkat(fd, part.c_str(), 0) != 0 && errno != ENOENT) ||
                (mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST)) {
                ok = false, error = errno;
                break;
            }
            replaced = true;
        }
        const int sub = last ? -1 : openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = sub;
    }
    if (fd >= 0) close(fd);
    errno = error;
    return ok;
}


namespace {

// The registered area's root for a path below it, or "".
std::string LinkFreeRootOf(const std::string& native_path) {
    const std::string path = WithoutTrailingSlashes(native_path) + "/";
    std::lock_guard<std::mutex> lock(g_link_free_mutex);
    for (const auto& [area_root, area] : LinkFreeAreas())
        if (path.compare(0, area.size(), area) == 0) return area_root;
    return "";
}

// A folder opened (O_PATH) from `root` down without following a link below
// it; -1 with errno when a part is missing, a link or no folder.
int OpenFolderBelowRoot(const std::string& root, const std::string& folder) {
    int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (size_t begin = root == "/" ? 1 : root.size() + 1; fd >= 0 && begin < folder.size();) {
        size_t end = folder.find('/', begin);
        if (end == std::string::npos) end = folder.size();
        const std::string part = folder.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty()) continue;
        const bool climbs = part == "." || part == "..";
        const int sub = climbs ? -1 : openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = climbs ? EINVAL : errno;
        close(fd);
        errno = error;
        fd = sub;
    }
    return fd;
}

}  // namespace

bool gMoveIntoPlace(const std::string& from, const std::string& native_path, bool folder) {
    const std::string path = WithoutTrailingSlashes(native_path);
    const size_t slash = path.rfind('/');
    if (from.empty() || slash == std::string::npos || slash + 1 >= path.size()) {
        errno = EINVAL;
        return false;
    }
    if (!gClearLinksOnWritePath(path, folder)) return false;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    const std::string root = LinkFreeRootOf(path);
    const int dirfd = root.empty() ? open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                                   : OpenFolderBelowRoot(root, parent);
    if (dirfd < 0) return false;
    const bool ok = renameat(AT_FDCWD, from.c_str(), dirfd, path.c_str() + slash + 1) == 0;
    const int error = errno;
    close(dirfd);
    errno = ok ? 0 : error;
    return ok;
}

bool gClearLinksOnWritePath(const std::string& native_path, bool folder) {
    const std::string root = LinkFreeRootOf(native_path);
    return root.empty() || gClearLinksBelow(root, WithoutTrailingSlashes(native_path) + "/", folder);
}

void gSetAtomicWriteFault(AtomicWriteFault step) { g_write_fault.store(step, std::memory_order_relaxed); }

namespace {

// The first step of a save: the bytes written into a new temporary file
// beside the target, flushed and synced. False with `error` set and the
// temporary file removed.
bool WriteSyncedTemp(const std::string& native_path, const void* data, size_t n, std::string& tmp, int& error) {
    if (FaultAt(AtomicWriteFault::kCreateTemp)) {
        error = EIO;
        return false;
    }
    const int fd = MakeSaveTemp(native_path, tmp);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = WriteWhole(fd, data, n, error);
    if (ok && FaultAt(AtomicWriteFault::kSync)) ok = false, error = EIO;
    else if (ok && fsync(fd) != 0) ok = false, error = errno;
    if (close(fd) != 0) ok = false, error = error ? error : errno;
    if (FaultAt(AtomicWriteFault::kFlush)) ok = false, error = error ? error : EIO;
    if (!ok) unlink(tmp.c_str());
    return ok;
}

// The second: the temporary file takes the target's name (replacing the
// file, or only where there is none). False with `error` set and the
// temporary file removed.
bool MoveSavedTemp(const std::string& tmp, const std::string& native_path, bool replace, int& error) {
    bool ok = true;
    if (FaultAt(AtomicWriteFault::kRename)) {
        ok = false;
        error = EIO;
    } else if (!(replace ? rename(tmp.c_str(), native_path.c_str()) == 0 : MoveIntoPlaceNoReplace(tmp, native_path))) {
        ok = false;
        error = errno;
    }
    if (!ok) unlink(tmp.c_str());
    return ok;
}

// The file just moved to `native_path` written over, when it may be.
bool WriteOverMovedFile(const std::string& native_path, const void* data, size_t n, int& error) {
    // Opened without following a link and without waiting on a pipe, and
    // emptied only once it is known for a file of its own.
    const int fd = open(native_path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid() &&
              int(st.st_mode & 07777) == NewFileMode();
    error = ok ? 0 : EPERM;
    if (ok && ftruncate(fd, 0) != 0) ok = false, error = errno;
    if (ok) ok = WriteWhole(fd, data, n, error);
    if (close(fd) != 0 && ok) ok = false, error = errno;
    if (ok && FaultAt(AtomicWriteFault::kFlush)) ok = false, error = EIO;
    return ok;
}

bool WriteFileAtomic(const std::string& path, const void* data, size_t n, AtomicWriteMode mode) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!gClearLinksOnWritePath(path)) return false;
    if (mode == AtomicWriteMode::kOutputNewOnly) return WriteNewFileInPlace(path, data, n);
    const bool replace = mode == AtomicWriteMode::kReplace;
    const std::string native_path = replace ? SaveTarget(path) : path;
    std::string tmp;
    int error = 0;
    if (!WriteSyncedTemp(native_path, data, n, tmp, error) || !MoveSavedTemp(tmp, native_path, replace, error)) {
        errno = error;
        return false;
    }
    return true;
}

}  // namespace

int gLastSaveError() { return t_last_save_error; }

void gClearLastSaveError() { t_last_save_error = 0; }

std::u16string gSystemErrorText(int error) {
    // The reasons users meet, in the IDE's language; the rest by number.
    switch (error) {
        case ENOSPC: return u"磁盘空间不足";
        case EDQUOT: return u"超出了磁盘配额";
        case EACCES:
        case EPERM: return u"没有访问权限";
        case ENOENT: return u"文件或目录不存在";
        case EEXIST: return u"文件已经存在";
        case EISDIR: return u"是一个目录";
        case ENOTDIR: return u"路径中有一部分不是目录";
        case ENOTEMPTY: return u"目录不为空";
        case EROFS: return u"文件系统为只读";
        case ENAMETOOLONG: return u"文件名太长";
        case EIO: return u"输入/输出错误";
        case EBUSY:
        case ETXTBSY: return u"文件正被使用";
        case ENOMEM: return u"内存不足";
        default: return u"系统错误(错误号" + gUtf8ToUtf16(std::to_string(error)) + u")";
    }
}

bool gMakeTempFileBeside(const std::string& native_path, std::string& tmp) {
    if (!gClearLinksOnWritePath(native_path)) return false;
    const int fd = MakeTempBeside(native_path, 0666, tmp);
    if (fd < 0) return false;
    close(fd);
    return true;
}

bool gHasRoomBeside(const std::string& native_path, int64_t bytes) {
    if (FaultAt(AtomicWriteFault::kShortWrite)) {
        errno = ENOSPC;
        return false;
    }
    std::string tmp;
    const int fd = MakeTempBeside(native_path, 0600, tmp);
    if (fd < 0) return false;
    const int error = bytes > 0 ? posix_fallocate(fd, 0, off_t(bytes)) : 0;
    close(fd);
    unlink(tmp.c_str());
    errno = error;
    return error == 0;
}

bool gIsTempFileName(const char* name, pid_t* pid) {
    const size_t prefix = sizeof kTempFilePrefix - 1;
    if (!name || std::strncmp(name, kTempFilePrefix, prefix) != 0) return false;
    const char* p = name + prefix;
    uint64_t id = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) id = id * 10 + uint64_t(*p - '0');
    if (digits == 0 || digits > 9 || *p++ != '-') return false;
    for (int k = 0; k < kTempFileRandomLength; ++k, ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
    if (*p) return false;
    if (pid) *pid = pid_t(id);
    return true;
}

namespace {

// gRemoveStaleTempFiles on an open folder (which it closes); `depth` more
// levels of subfolders too, never through a link.
int RemoveStaleTempFilesAt(int dirfd, int depth) {
    DIR* dir = fdopendir(dirfd);
    if (!dir) {
        close(dirfd);
        return 0;
    }
    std::vector<std::string> stale, folders;
    while (const dirent* entry = readdir(dir)) {
        pid_t pid = 0;
        if (!gIsTempFileName(entry->d_name, &pid)) {
            const bool maybe_folder = entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN;
            if (depth > 0 && maybe_folder && std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                folders.emplace_back(entry->d_name);
            continue;
        }
        // a process that still runs may be writing it
        if (pid == getpid() || (pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH))) continue;
        stale.emplace_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string& name : stale) {
        struct stat st;
        if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlinkat(dirfd, name.c_str(), 0) == 0) ++removed;
    }
    for (const std::string& name : folders) {
        const int sub = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) removed += RemoveStaleTempFilesAt(sub, depth - 1);
    }
    closedir(dir);
    return removed;
}

}  // namespace

int gRemoveStaleTempFiles(const std::string& native_folder, int depth) {
    const int dirfd = open(native_folder.empty() ? "." : native_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dirfd < 0 ? 0 : RemoveStaleTempFilesAt(dirfd, depth);
}

namespace {

// The folder that holds `relative` below `root`, opened without following a
// link at any step (the root itself included), and the last part of
// `relative`; -1 with errno when a part is missing, is a link or no folder,
// or is empty, "." or "..".
int OpenSetAsideParent(const std::string& root, const std::string& relative, std::string& name) {
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    int fd = open(top.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    size_t begin = 0;
    while (fd >= 0) {
        const size_t end = relative.find('/', begin);
        const std::string part = relative.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (part.empty() || part == "." || part == "..") {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (end == std::string::npos) {
            name = part;
            return fd;
        }
        const int sub = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        close(fd);
        errno = error;
        fd = sub;
        begin = end + 1;
    }
    return -1;
}

}  // namespace

bool gWriteOutputOverSetAside(const std::string& set_aside_root, const std::string& relative,
                              const std::string& native_path, const void* data, size_t n) {
    if (set_aside_root.empty() || relative.empty() || native_path.empty() || NewFileMode() < 0) {
        errno = ENOENT;
        return false;
    }
    if (FaultAt(AtomicWriteFault::kCreateTemp)) {
        errno = EIO;
        return false;
    }
    if (!gClearLinksOnWritePath(native_path)) return false;
    // only a file of the set-aside tree is moved: anything else, and
    // anything reached through a link, stays where it was
    std::string name;
    const int parent = OpenSetAsideParent(set_aside_root, relative, name);
    if (parent < 0) return false;
    struct stat st;
    bool moved = fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (moved && !S_ISREG(st.st_mode)) {
        moved = false;
        errno = EPERM;
    }
    if (moved) moved = renameat2(parent, name.c_str(), AT_FDCWD, native_path.c_str(), RENAME_NOREPLACE) == 0;
    const int error = errno;
    close(parent);
    if (!moved) {
        errno = error;
        return false;
    }
    int write_error = 0;
    if (WriteOverMovedFile(native_path, data, n, write_error)) return true;
    unlink(native_path.c_str());
    errno = write_error;
    return false;
}

bool gWriteFileAtomic(const std::string& native_path, const void* data, size_t n, AtomicWriteMode mode) {
    const bool ok = WriteFileAtomic(native_path, data, n, mode);
    if (!ok) t_last_save_error = errno;
    return ok;
}

bool CPreparedSave::Prepare(const std::string& native_path, const void* data, size_t n) {
    Drop();
    int error = ENOENT;
    if (!native_path.empty() && !gClearLinksOnWritePath(native_path)) {
        error = errno;
    } else if (!native_path.empty()) {
        target_ = SaveTarget(native_path);
        if (WriteSyncedTemp(target_, data, n, tmp_, error)) return true;
    }
    tmp_.clear();
    error_ = error;
    errno = error;
    return false;
}

bool CPreparedSave::Commit() {
    int error = error_ ? error_ : ENOENT;
    const bool ok = !tmp_.empty() && MoveSavedTemp(tmp_, target_, true, error);
    tmp_.clear();
    if (!ok) {
        error_ = error;
        t_last_save_error = error;
        errno = error;
    }
    return ok;
}

void CPreparedSave::Drop() {
    if (!tmp_.empty()) unlink(tmp_.c_str());
    tmp_.clear();
    error_ = 0;
}

CAtomicFileSeries::~CAtomicFileSeries() { DropSpare(); }

void CAtomicFileSeries::DropSpare() {
    if (spare_fd_ >= 0) close(spare_fd_);
    if (!spare_path_.empty()) unlink(spare_path_.c_str());
    spare_fd_ = -1;
    spare_path_.clear();
}

bool CAtomicFileSeries::Write(const std::string& native_path, const void* data, size_t n) {
    const bool ok = WriteUnrecorded(native_path, data, n);
    if (!ok) t_last_save_error = errno;
    return ok;
}

bool CAtomicFileSeries::WriteUnrecorded(const std::string& native_path, const void* data, size_t n) {
    if (native_path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (FaultAt(AtomicWriteFault::kCreateTemp)) {
        errno = EIO;
        return false;
    }
    if (!gClearLinksOnWritePath(native_path)) return false;
    // Trading names with a folder would move the folder aside, where a
    // rename refuses: refuse as well.
    struct stat target {};
    const bool exists = lstat(native_path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // The replaced file's mode: a plain file's is known already, and the
    // temporary file mostly has it from the file it last traded names with.
    mode_t mode = target.st_mode & 07777;
    const bool replaces = exists && (S_ISREG(target.st_mode) || ReplacedFileMode(native_path, mode));
    // A new file gets the usual mode of a new file, which only a file made
    // for it has.
    if (!replaces) DropSpare();
    if (spare_fd_ < 0) {
        std::string tmp;
        const int fd = MakeTempBeside(native_path, replaces ? 0600 : 0666, tmp);
        if (fd < 0) return false;
        spare_fd_ = fd;
        spare_mode_ = replaces ? 0600 : kUnknownMode;
        spare_path_ = std::move(tmp);
    }
    if (replaces && mode != spare_mode_ && fchmod(spare_fd_, mode) == 0) spare_mode_ = mode;
    int error = 0;
    bool ok = WriteWholeFromStart(spare_fd_, data, n, error);
    if (ok && sync_ == Sync::kEachFile) {
        if (FaultAt(AtomicWriteFault::kSync)) ok = false, error = EIO;
        else if (fsync(spare_fd_) != 0) ok = false, error = errno;
    }
    if (ok && FaultAt(AtomicWriteFault::kFlush)) ok = false, error = EIO;
    if (ok && FaultAt(AtomicWriteFault::kRename)) ok = false, error = EIO;
    if (!ok) {
        // whatever the temporary file holds now, the next save writes over it
        errno = error;
        return false;
    }
    if (renameat2(AT_FDCWD, spare_path_.c_str(), AT_FDCWD, native_path.c_str(), RENAME_EXCHANGE) == 0) {
        // The temporary file's name now stands for the replaced file. It is
        // written over next time only when it is a plain file of that one
        // name; else the name goes and the next save makes a new file.
        close(spare_fd_);
        spare_fd_ = open(spare_path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat st;
        if (spare_fd_ < 0 || fstat(spare_fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) DropSpare();
        else spare_mode_ = st.st_mode & 07777;
        return true;
    }
    // No file to trade names with, or a file system that cannot: the
    // temporary file takes the name as gWriteFileAtomic's does. A rename
    // that fails for any other reason than another file system leaves the
    // temporary file in doubt (it may be gone): the next save makes another.
    const int exchange_error = errno;
    if (exchange_error == ENOENT || exchange_error == EINVAL || exchange_error == ENOSYS) {
        if (rename(spare_path_.c_str(), native_path.c_str()) == 0) {
            close(spare_fd_);
            spare_fd_ = -1;
            spare_path_.clear();
            return true;
        }
        if (errno != EXDEV) {
            const int rename_error = errno;
            DropSpare();
            errno = rename_error;
            return false;
        }
    } else if (exchange_error != EXDEV) {
        return false;
    }
    // another file system than the temporary file's
    return gWriteFileAtomic(native_path, data, n);
}
