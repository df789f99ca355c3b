// A folder whose entries cannot be removed, as a user makes one read-only:
// the folder loses its write bits, and where the process may ignore them
// (root) it is made immutable as well. Undone at the end.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

class CUnremovableFolder {
public:
    // `root` (when given) holds the folder wherever it may be moved: it is
    // found there again by its inode to be released.
    explicit CUnremovableFolder(std::string folder, std::string root = "")
        : folder_(std::move(folder)), root_(std::move(root)) {
        struct stat st {};
        if (stat(folder_.c_str(), &st) == 0) inode_ = st.st_ino;
        held_ = Set(true);
    }
    ~CUnremovableFolder() { Release(); }
    CUnremovableFolder(const CUnremovableFolder&) = delete;
    CUnremovableFolder& operator=(const CUnremovableFolder&) = delete;

    // Whether the folder's entries now stay (false: this system cannot
    // make it so, and the test has nothing to show).
    bool Held() const { return held_; }
    // The reason a removal in it fails with.
    static int Reason() { return geteuid() == 0 ? EPERM : EACCES; }
    void Release() {
        if (held_) {
            Find();
            Set(false);
        }
        held_ = false;
    }

private:
    // The mode goes first when holding, last when releasing: an immutable
    // folder's mode cannot change.
    bool Set(bool on) {
        if (on && chmod(folder_.c_str(), 0555) != 0) return false;
        bool ok = true;
        if (geteuid() == 0) {
            const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            int flags = 0;  // the call takes an int, whatever its name says
            ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~int(FS_IMMUTABLE_FL));
            ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            if (fd >= 0) close(fd);
        }
        if (!on) chmod(folder_.c_str(), 0755);
        return ok;
    }

    // Where the folder is now, when it was moved below the root.
    void Find() {
        struct stat st {};
        if (root_.empty() || (stat(folder_.c_str(), &st) == 0 && st.st_ino == inode_)) return;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root_, error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error) && stat(it->path().c_str(), &st) == 0 &&
                st.st_ino == inode_) {
                folder_ = it->path().string();
                return;
            }
        }
    }

    std::string folder_, root_;
    ino_t inode_ = 0;
    bool held_ = false;
};
