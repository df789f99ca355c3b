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
#include <string>
#include <utility>

class CUnremovableFolder {
public:
    explicit CUnremovableFolder(std::string folder) : folder_(std::move(folder)) { held_ = Set(true); }
    ~CUnremovableFolder() { Release(); }
    CUnremovableFolder(const CUnremovableFolder&) = delete;
    CUnremovableFolder& operator=(const CUnremovableFolder&) = delete;

    // Whether the folder's entries now stay (false: this system cannot
    // make it so, and the test has nothing to show).
    bool Held() const { return held_; }
    // The reason a removal in it fails with.
    static int Reason() { return geteuid() == 0 ? EPERM : EACCES; }
    // The folder was moved (with its flag) to another place.
    void Moved(std::string folder) { folder_ = std::move(folder); }
    void Release() {
        if (held_) Set(false);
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

    std::string folder_;
    bool held_ = false;
};
