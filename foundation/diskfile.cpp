#include "foundation/diskfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fileio.h"

CDiskFile::~CDiskFile() { Close(); }

int64_t CDiskFile::Read(void* buf, int64_t n) {
    if (!file_ || n <= 0) return 0;
    return int64_t(std::fread(buf, 1, size_t(n), file_));
}

bool CDiskFile::Write(const void* data, int64_t n) {
    if (!file_) return false;
    if (n <= 0) return n == 0;
    return std::fwrite(data, 1, size_t(n), file_) == size_t(n);
}

bool CDiskFile::Close() {
    if (!file_) return true;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

bool CDiskFile::Seek(int64_t offset, int origin) {
    if (!file_) return false;
    int whence = origin == FILE_SEEK_SET ? SEEK_SET : origin == FILE_SEEK_CUR ? SEEK_CUR : origin == FILE_SEEK_END ? SEEK_END : -1;
    if (whence < 0) return false;
    return fseeko(file_, off_t(offset), whence) == 0;
}

int64_t CDiskFile::Tell() {
    if (!file_) return 0;
    off_t pos = ftello(file_);
    return pos < 0 ? 0 : int64_t(pos);
}

bool CDiskFile::IsEof() { return !file_ || std::feof(file_) != 0; }

int64_t CDiskFile::GetSize() {
    if (!file_) return 0;
    // A file opened for reading has nothing of its own buffered: its size
    // is the file system's (seeking about would read a block again).
    struct stat st;
    if (reading_ && fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode)) return int64_t(st.st_size);
    off_t here = ftello(file_);
    if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) return 0;
    off_t end = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return end < 0 ? 0 : int64_t(end);
}

bool CDiskFile::Open(const char16_t* path, int mode) {
    Close();
    const char* m = mode == FILE_OPEN_READ ? "rb" : mode == FILE_OPEN_WRITE ? "wb" : nullptr;
    if (!m || !path) return false;
    reading_ = mode == FILE_OPEN_READ;
    if (reading_) {
        // Only a regular file is read, and opening never waits: a FIFO
        // would wait for a writer, a device for whatever it waits for.
        // What is no regular file is refused before it is opened, so that
        // a writer waiting on a FIFO is never let go by this reader; the
        // open itself does not wait either, for a file replaced meanwhile.
        const std::string native = gNativePath(path);
        struct stat st {};
        if (native.empty() || stat(native.c_str(), &st) != 0) return false;
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const int flags = regular ? fcntl(fd, F_GETFL) : -1;
        if (!regular || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !(file_ = fdopen(fd, "rb"))) {
            // a folder says so; anything else that is no regular file is no valid argument
            const int reason = regular ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            close(fd);
            errno = reason;
            return false;
        }
        return true;
    }
    file_ = gOpenFile(path, m);
    return file_ != nullptr;
}
