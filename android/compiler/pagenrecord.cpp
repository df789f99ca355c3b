// The generation record's stamps and its file form.
#include "android/compiler/pagenrecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "android/output/paoutputgen.h"
#include "android/precompile/cacheform.h"
#include "foundation/pathutil.h"
#include "platform/cpus.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

constexpr uint32_t kGenRecordMagic = 0x0133C57E;
// Raised whenever the generator reads something more than the record
// stamps, or the record's form changes.
constexpr uint32_t kGenRecordForm = 2;
constexpr uint64_t kGenRecordMaxBytes = uint64_t(256) << 20;
constexpr int kGenTreeMaxDepth = 64;
constexpr uint32_t kApkRecordMagic = 0x0133C5A9;
constexpr uint32_t kApkRecordForm = 1;

enum : uint32_t {
    kGenEntryMissing = 0,
    kGenEntryFile = 1,
    kGenEntryFolder = 2,
    kGenEntryOther = 3,
    kGenEntryLink = 4,
    kGenEntryUnreadable = 5,
};

uint32_t GenEntryKind(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return kGenEntryFile;
    if (S_ISDIR(st.st_mode)) return kGenEntryFolder;
    if (S_ISLNK(st.st_mode)) return kGenEntryLink;
    return kGenEntryOther;
}

// Everything of a file's status that a change of its content moves.
void WriteGenFileStatus(const struct stat& st, CGenRecordBytes& out) {
    out.U32(uint32_t(st.st_mode));
    out.U64(uint64_t(st.st_size));
    out.I64(int64_t(st.st_mtim.tv_sec));
    out.I64(int64_t(st.st_mtim.tv_nsec));
    out.I64(int64_t(st.st_ctim.tv_sec));
    out.I64(int64_t(st.st_ctim.tv_nsec));
    out.U64(uint64_t(st.st_ino));
    out.U64(uint64_t(st.st_dev));
}

using GenFolderEntry = FOLDER_ENTRY;

// A folder below an open one (or at a path, with AT_FDCWD), opened for its
// entries; never through a link.
constexpr int kGenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

void StampGenTreeIn(int folder, const std::string& relative, int depth, CGenRecordBytes& out);

// The entries of a folder opened as `sub` (-1: it could not be opened or
// lies too deep: unreadable), the folder itself already stamped as one.
void StampGenOpenedFolder(int sub, const std::string& relative, int depth, CGenRecordBytes& out) {
    if (sub < 0) {
        out.U32(kGenEntryUnreadable);
        return;
    }
    StampGenTreeIn(sub, relative, depth, out);
    close(sub);
}

void StampGenTreeIn(int folder, const std::string& relative, int depth, CGenRecordBytes& out) {
    std::vector<GenFolderEntry> entries;
    if (depth > kGenTreeMaxDepth || !gReadFolderEntries(folder, entries, false)) {
        out.U32(kGenEntryUnreadable);
        return;
    }
    out.U64(entries.size());
    const bool deep = depth + 1 > kGenTreeMaxDepth;
    for (const GenFolderEntry& entry : entries) {
        const char* name = entry.name.c_str();
        const std::string below = relative + entry.name;
        out.Text(gUtf8ToUtf16(below));
        // A folder as the listing gives it needs no status of its own: it
        // is opened (never through a link), and looked at again only when
        // it is no longer one.
        if (entry.type == DT_DIR) {
            const int sub = deep ? -1 : openat(folder, name, kGenFolderFlags);
            if (deep || sub >= 0 || (errno != ENOENT && errno != ENOTDIR && errno != ELOOP)) {
                out.U32(kGenEntryFolder);
                StampGenOpenedFolder(sub, below + "/", depth + 1, out);
                continue;
            }
        }
        struct stat st;
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            out.U32(kGenEntryMissing);
            continue;
        }
        const uint32_t kind = GenEntryKind(st);
        out.U32(kind);
        if (kind == kGenEntryFolder) {
            StampGenOpenedFolder(deep ? -1 : openat(folder, name, kGenFolderFlags), below + "/", depth + 1, out);
        } else if (kind == kGenEntryLink) {
            char target[4096];
            const ssize_t n = readlinkat(folder, name, target, sizeof target);
            out.I64(int64_t(n));
            if (n > 0) out.Raw(target, size_t(n));
        } else {
            WriteGenFileStatus(st, out);
        }
    }
}

std::string WithoutTrailingSeparator(const std::u16string& path) {
    std::string native = gNativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    return native;
}

bool ReadGenU64(const std::string& bytes, size_t& at, uint64_t& v) {
    if (bytes.size() - at < sizeof v) return false;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return true;
}

}  // namespace

bool CGenRecordReader::Raw(void* p, size_t n) {
    if (bytes_.size() - at_ < n) return false;
    std::memcpy(p, bytes_.data() + at_, n);
    at_ += n;
    return true;
}

bool CGenRecordReader::Text(std::u16string& t) {
    uint64_t units = 0;
    if (!U64(units) || units > (bytes_.size() - at_) / sizeof(char16_t)) return false;
    t.assign(size_t(units), u'\0');
    return Raw(t.data(), size_t(units) * sizeof(char16_t));
}

void gStampGenFile(const std::u16string& path, CGenRecordBytes& out) {
    struct stat st;
    if (path.empty() || stat(gNativePath(path).c_str(), &st) != 0) {
        out.U32(kGenEntryMissing);
        return;
    }
    const uint32_t kind = GenEntryKind(st);
    out.U32(kind);
    // A folder's own times move with every entry made in it: its identity
    // is what counts.
    if (kind == kGenEntryFolder) {
        out.U64(uint64_t(st.st_ino));
        out.U64(uint64_t(st.st_dev));
    } else {
        WriteGenFileStatus(st, out);
    }
}

void gStampGenTree(const std::u16string& folder, CGenRecordBytes& out) {
    const std::string native = WithoutTrailingSeparator(folder);
    // The folder itself may be reached through a link.
    const int fd = native.empty() ? -1 : open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            out.U32(kGenEntryMissing);
            return;
        }
        out.U32(kGenEntryFolder);
        out.U32(kGenEntryUnreadable);
        return;
    }
    out.U32(kGenEntryFolder);
    StampGenTreeIn(fd, "", 0, out);
    close(fd);
}

void gStampGenNames(const std::u16string& folder, CGenRecordBytes& out) {
    const std::string native = WithoutTrailingSeparator(folder);
    const int fd = native.empty() ? -1 : open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::vector<GenFolderEntry> entries;
    if (fd < 0 || !gReadFolderEntries(fd, entries, false)) {
        if (fd >= 0) close(fd);
        out.U32(kGenEntryMissing);
        return;
    }
    out.U32(kGenEntryFolder);
    out.U64(entries.size());
    for (const GenFolderEntry& entry : entries) {
        out.Text(gUtf8ToUtf16(entry.name));
        struct stat st;
        out.U32(fstatat(fd, entry.name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode) ? 1 : 0);
    }
    close(fd);
}

namespace {

void StampGenRead(int32_t kind, const std::u16string& path, CGenRecordBytes& out) {
    if (kind == PA_READ_TREE) gStampGenTree(path, out);
    else if (kind == PA_READ_NAMES) gStampGenNames(path, out);
    else gStampGenFile(path, out);
}

}  // namespace

void CGenerationReads::Note(void* user, int32_t kind, const std::u16string& path) {
    auto* self = static_cast<CGenerationReads*>(user);
    if (!self) return;
    if (!self->seen_.emplace(kind, path).second) return;
    self->list_.U32(uint32_t(kind));
    self->list_.Text(path);
    StampGenRead(kind, path, self->stamps_);
}

bool CGenerationReads::StampListAgain(const std::string& list, CGenRecordBytes& stamps) {
    CGenRecordReader reader(list);
    while (!reader.AtEnd()) {
        uint32_t kind = 0;
        std::u16string path;
        if (!reader.U32(kind) || !reader.Text(path)) return false;
        if (kind != PA_READ_FILE && kind != PA_READ_TREE && kind != PA_READ_NAMES) return false;
        StampGenRead(int32_t(kind), path, stamps);
    }
    return true;
}

namespace {

// A record file: u32 magic, u32 form, each part (u64 byte count and the
// bytes), u64 check word over every byte before it.
std::string FormatRecordParts(uint32_t magic, uint32_t form, std::initializer_list<const std::string*> parts) {
    CGenRecordBytes out;
    out.U32(magic);
    out.U32(form);
    for (const std::string* part : parts) out.Bytes(*part);
    out.U64(gCacheCheckWord(out.bytes.data(), int64_t(out.bytes.size())));
    return std::move(out.bytes);
}

bool ParseRecordParts(const std::string& bytes, uint32_t magic, uint32_t form,
                      std::initializer_list<std::string*> parts) {
    constexpr size_t kHead = 2 * sizeof(uint32_t);
    if (bytes.size() < kHead + sizeof(uint64_t)) return false;
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t check = 0;
    std::memcpy(&check, bytes.data() + body, sizeof check);
    if (check != gCacheCheckWord(bytes.data(), int64_t(body))) return false;
    uint32_t head[2] = {0, 0};
    std::memcpy(head, bytes.data(), sizeof head);
    if (head[0] != magic || head[1] != form) return false;
    const std::string content = bytes.substr(0, body);
    size_t at = kHead;
    for (std::string* part : parts) {
        uint64_t n = 0;
        if (!ReadGenU64(content, at, n) || n > content.size() - at) return false;
        part->assign(content, at, size_t(n));
        at += size_t(n);
    }
    return at == content.size();
}

// A file of the object folder; false without an object folder.
bool ObjectFolderFilePath(const char16_t* object_folder, const char16_t* name, std::u16string& out) {
    out.clear();
    if (!object_folder || !object_folder[0]) return false;
    out = gWithPathSeparator(object_folder) + name;
    return true;
}

}  // namespace

std::string gFormatGenerationRecord(const GEN_RECORD_PARTS& parts) {
    return FormatRecordParts(kGenRecordMagic, kGenRecordForm,
                             {&parts.inputs, &parts.documents, &parts.sources, &parts.read_list, &parts.read_stamps,
                              &parts.results, &parts.tree, &parts.kept, &parts.debug_info});
}

bool gParseGenerationRecord(const std::string& bytes, GEN_RECORD_PARTS& parts) {
    return ParseRecordParts(bytes, kGenRecordMagic, kGenRecordForm,
                            {&parts.inputs, &parts.documents, &parts.sources, &parts.read_list, &parts.read_stamps,
                             &parts.results, &parts.tree, &parts.kept, &parts.debug_info});
}

std::string gFormatApkRecord(const APK_RECORD_PARTS& parts) {
    return FormatRecordParts(kApkRecordMagic, kApkRecordForm, {&parts.generation, &parts.inputs, &parts.kept});
}

bool gParseApkRecord(const std::string& bytes, APK_RECORD_PARTS& parts) {
    return ParseRecordParts(bytes, kApkRecordMagic, kApkRecordForm, {&parts.generation, &parts.inputs, &parts.kept});
}

bool gGenerationRecordPath(const char16_t* object_folder, std::u16string& out) {
    return ObjectFolderFilePath(object_folder, kGenerationRecordFileName, out);
}

bool gApkRecordPath(const char16_t* object_folder, std::u16string& out) {
    return ObjectFolderFilePath(object_folder, kApkRecordFileName, out);
}

bool gKeptApkPath(const char16_t* object_folder, std::u16string& out) {
    return ObjectFolderFilePath(object_folder, kKeptApkFileName, out);
}

bool gLoadGenerationRecord(const std::u16string& path, std::string& bytes) {
    bytes.clear();
    const std::string native = gNativePath(path);
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kGenRecordMaxBytes)
        return false;
    FILE* file = fopen(native.c_str(), "rb");
    if (!file) return false;
    bytes.resize(size_t(st.st_size));
    const size_t n = bytes.empty() ? 0 : fread(bytes.data(), 1, bytes.size(), file);
    const bool at_end = fgetc(file) == EOF;
    fclose(file);
    return n == bytes.size() && at_end;
}

bool gStoreGenerationRecord(const std::u16string& path, const std::string& bytes) {
    return gWriteFileAtomic(gNativePath(path), bytes.data(), bytes.size());
}

bool gRemoveGenerationRecord(const std::u16string& path) {
    return unlink(gNativePath(path).c_str()) == 0 || errno == ENOENT;
}

bool gGeneratedCopyPath(const char16_t* object_folder, std::u16string& out) {
    return ObjectFolderFilePath(object_folder, kGeneratedCopyFolderName, out);
}

namespace {

// Copies the bytes of one open file into another: a clone first while
// `clone` holds (a clone refused clears it: the files of one copy lie on the
// same file systems), then copy_file_range, then plain reads and writes
// where neither is offered.
bool CopyGenFileBytes(int from, int to, uint64_t size, bool& clone) {
    if (size == 0) return true;
    if (clone) {
        if (ioctl(to, FICLONE, from) == 0) return true;
        clone = false;
    }
    uint64_t done = 0;
    bool ranges = true;
    while (done < size) {
        if (ranges) {
            const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(size - done), 0);
            if (n > 0) {
                done += uint64_t(n);
                continue;
            }
            if (n == 0) return false;  // the file is shorter than it was
            if (errno == EINTR) continue;
            if (done != 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL))
                return false;
            ranges = false;
        }
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = write(to, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            written += w;
        }
        done += uint64_t(n);
    }
    return true;
}

// Opens the entry `name` of the open folder `at` (or the path `name`, with
// AT_FDCWD) as a regular file to be copied, never through a link; its
// status in `st`. -1 for anything else. The caller knows it for a regular
// file already, or the open of anything else neither blocks nor waits.
int OpenGenSourceFile(int at, const char* name, struct stat& st) {
    const int in = openat(at, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) return -1;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return -1;
    }
    return in;
}

// Whether an open file still has the status it had when it was opened: a
// file that changed while it was copied leaves no sound copy.
bool GenFileHeldStill(int fd, const struct stat& st) {
    struct stat again;
    return fstat(fd, &again) == 0 && again.st_size == st.st_size && again.st_mtim.tv_sec == st.st_mtim.tv_sec &&
           again.st_mtim.tv_nsec == st.st_mtim.tv_nsec && again.st_ctim.tv_sec == st.st_ctim.tv_sec &&
           again.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
}

// Gives the copy open as `out` (its status in `copy`) the source's mode and
// times, each only where it differs, and checks its size; the copy's status
// after.
bool SetGenCopyStatus(int out, const struct stat& source, struct stat& copy) {
    const bool mode = (copy.st_mode & 07777) != (source.st_mode & 07777);
    const bool time =
        copy.st_mtim.tv_sec != source.st_mtim.tv_sec || copy.st_mtim.tv_nsec != source.st_mtim.tv_nsec;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if ((mode && fchmod(out, source.st_mode & 07777) != 0) || (time && futimens(out, times) != 0) ||
        ((mode || time) && fstat(out, &copy) != 0))
        return false;
    return copy.st_size == source.st_size;
}

// Copies the open source (status `st`) into the entry `name` of the open
// folder `at` (or the path, with AT_FDCWD), which must not exist; the copy's
// status once complete. A file just made gets the source's mode and times
// whatever it has.
bool CopyGenFileFrom(int in, const struct stat& st, int at, const char* name, bool& clone, struct stat& copy) {
    // Made with the source's mode; only where the umask took bits away is
    // it set again.
    const mode_t mode = st.st_mode & 07777;
    const int out = openat(at, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 0777);
    if (out < 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    const bool ok = CopyGenFileBytes(in, out, uint64_t(st.st_size), clone) && futimens(out, times) == 0 &&
                    fstat(out, &copy) == 0 &&
                    ((copy.st_mode & 07777) == mode || (fchmod(out, mode) == 0 && fstat(out, &copy) == 0)) &&
                    copy.st_size == st.st_size;
    return close(out) == 0 && ok;
}

// One file copied (each named as for OpenGenSourceFile); the source's and
// the copy's status as they stand once the copy is complete. The source
// must not change while it is copied.
bool CopyGenFile(int from, const char* from_name, int to, const char* to_name, bool& clone, struct stat& source,
                 struct stat& copy) {
    const int in = OpenGenSourceFile(from, from_name, source);
    if (in < 0) return false;
    const bool ok = CopyGenFileFrom(in, source, to, to_name, clone, copy) && GenFileHeldStill(in, source);
    close(in);
    return ok;
}

// Reads exactly n bytes at the offset; false at the end or on an error.
bool ReadGenFileAt(int fd, char* buffer, size_t n, uint64_t at) {
    while (n > 0) {
        const ssize_t got = pread(fd, buffer, n, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        buffer += got;
        n -= size_t(got);
        at += uint64_t(got);
    }
    return true;
}

// Whether two open files begin with the same `size` bytes.
bool SameGenFileBytes(int a, int b, uint64_t size) {
    const size_t chunk = size_t(std::min<uint64_t>(65536, size));
    const std::unique_ptr<char[]> buffer(new char[2 * chunk]);
    char *one = buffer.get(), *two = buffer.get() + chunk;
    for (uint64_t at = 0; at < size;) {
        const size_t n = size_t(std::min<uint64_t>(chunk, size - at));
        if (!ReadGenFileAt(a, one, n, at) || !ReadGenFileAt(b, two, n, at) || std::memcmp(one, two, n) != 0)
            return false;
        at += n;
    }
    return true;
}

// Keeps the copy's entry `name` of the open folder `at` (of the listed
// `type`) as the copy of the open source (status `st`) when it is a regular
// file of its own (not a link, one name) with the source's bytes: its mode
// and times become the source's. False when it is anything else or a call
// fails; nothing but its mode and times is touched.
bool KeepGenCopiedFile(int in, const struct stat& st, int at, const char* name, unsigned char type,
                       struct stat& copy) {
    // Nothing but a regular file is opened: the listing says so, or its
    // status where the listing gives no type.
    if (type == DT_UNKNOWN) {
        struct stat now;
        if (fstatat(at, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) || now.st_nlink != 1 ||
            now.st_size != st.st_size)
            return false;
    } else if (type != DT_REG) {
        return false;
    }
    // No link is followed, and the status of what was opened decides; the
    // read leaves the access time (else every build would write the inode
    // of every kept file again), where the file is the caller's own.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int out = openat(at, name, kFlags | O_NOATIME);
    if (out < 0 && errno == EPERM) out = openat(at, name, kFlags);
    if (out < 0) return false;
    const bool ok = fstat(out, &copy) == 0 && S_ISREG(copy.st_mode) && copy.st_nlink == 1 &&
                    copy.st_size == st.st_size && SameGenFileBytes(in, out, uint64_t(st.st_size)) &&
                    SetGenCopyStatus(out, st, copy);
    close(out);
    return ok;
}

// No mode: a folder just made gets its mode set whatever it is.
constexpr mode_t kGenNoMode = ~mode_t(0);

// Removes whatever stands as the entry `name` of the open folder `at` (or
// at the path, with AT_FDCWD), whose path is `path` (a folder with all it
// holds, never following a link); true when nothing stands there any more.
bool RemoveGenCopyEntry(int at, const char* name, const std::string& path) {
    struct stat st;
    if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return gDeleteDirectoryTree(gUtf8ToUtf16(path).c_str(), 0) == 1;
    return unlinkat(at, name, 0) == 0;
}

// Makes the folder `name` in the open folder `at` and opens it; -1 when
// either fails.
int MakeGenCopyFolder(int at, const char* name) {
    return mkdirat(at, name, 0700) == 0 ? openat(at, name, kGenFolderFlags) : -1;
}

// A folder of the refreshed copy (named as for RemoveGenCopyEntry), opened:
// one that stands there is kept (opened up for its entries to change);
// anything else is removed and the folder made. The mode of a folder kept,
// as it then stands (none for one made).
int OpenGenCopyFolder(int at, const char* name, const std::string& path, mode_t& mode) {
    mode = kGenNoMode;
    struct stat st;
    const int fd = openat(at, name, kGenFolderFlags);
    if (fd >= 0) {
        if (fstat(fd, &st) == 0) {
            mode = (st.st_mode | 0700) & 07777;
            if ((st.st_mode & 0700) == 0700 || fchmod(fd, mode) == 0) return fd;
        }
        close(fd);
        return -1;
    }
    // A folder that cannot be opened as it is, or something else.
    const bool none = fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0;
    if (none && errno != ENOENT) return -1;
    if (none || !S_ISDIR(st.st_mode))
        return (none || RemoveGenCopyEntry(at, name, path)) ? MakeGenCopyFolder(at, name) : -1;
    mode = (st.st_mode | 0700) & 07777;
    return fchmodat(at, name, mode, 0) == 0 ? openat(at, name, kGenFolderFlags) : -1;
}

// One file of the refreshed copy: kept when it holds the source's bytes,
// else whatever stands there removed and the file copied anew. `there`: the
// copy folder's listed entry of that name (none when it had none).
bool RefreshGenFile(int from, int to, const char* name, const GenFolderEntry* there, const std::string& to_path,
                    bool& clone, struct stat& source, struct stat& copy) {
    const int in = OpenGenSourceFile(from, name, source);
    if (in < 0) return false;
    const bool ok = ((there && KeepGenCopiedFile(in, source, to, name, there->type, copy)) ||
                     ((!there || RemoveGenCopyEntry(to, name, to_path + "/" + name)) &&
                      CopyGenFileFrom(in, source, to, name, clone, copy))) &&
                    GenFileHeldStill(in, source);
    close(in);
    return ok;
}

// A file's entry in both stamps, as copied.
void WriteGenCopiedFile(const struct stat& source, const struct stat& copy, CGenRecordBytes& from_stamp,
                        CGenRecordBytes& to_stamp) {
    from_stamp.U32(kGenEntryFile);
    WriteGenFileStatus(source, from_stamp);
    to_stamp.U32(kGenEntryFile);
    WriteGenFileStatus(copy, to_stamp);
}

// One copy of a tree: whether it refreshes a copy there, whether files are
// still cloned, and both stamps.
struct GenCopyWalk {
    bool refresh = false;
    bool clone = true;
    CGenRecordBytes& from_stamp;
    CGenRecordBytes& to_stamp;
    // whether the folders of one folder may be copied side by side
    bool side_by_side = true;
};

bool CopyGenTreeIn(int from, int to, const std::string& to_path, const std::string& relative, int depth,
                   GenCopyWalk& walk);
bool CopyGenFolder(int from, int to, const char* name, const std::string& to_path, const std::string& relative,
                   int depth, bool there, GenCopyWalk& walk);

// A copy spends most of its time making or comparing files, one system
// call after another. Where a folder holds many folders (a package each),
// they are copied side by side by a few workers, each into stamps of its
// own that then go in place in the listing's order: the files and both
// stamps are exactly those of a copy one by one. A refresh removes what the
// copy holds and the source does not before the folders are taken.
constexpr size_t kGenSideBySideFolders = 8;

struct GenFolderPiece {
    CGenRecordBytes from_stamp, to_stamp;
    bool ok = false;
    bool clone = true;
};

// The folders among `names` (by the listing's kind) copied side by side;
// pieces[k] for folders[k]. None when it is not worth it. A refresh finds in
// `present` (the copy folder's listing) which of them the copy has.
void CopyGenFoldersSideBySide(int from, int to, const std::string& to_path, const std::string& relative, int depth,
                              const std::vector<GenFolderEntry>& names, const std::vector<GenFolderEntry>& present,
                              bool refresh, bool clone, std::vector<size_t>& folders,
                              std::vector<GenFolderPiece>& pieces) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].type == DT_DIR) folders.push_back(i);
    if (folders.size() < kGenSideBySideFolders || gUsableCpuCount() < 2) {
        folders.clear();
        return;
    }
    pieces.resize(folders.size());
    gForEachSideBySide(folders.size(), kBuildStepWorkers, [&](size_t k, size_t) {
        const GenFolderEntry& entry = names[folders[k]];
        GenFolderPiece& piece = pieces[k];
        GenCopyWalk walk{refresh, clone, piece.from_stamp, piece.to_stamp, false};
        const bool there = refresh && std::binary_search(present.begin(), present.end(), entry);
        piece.ok = CopyGenFolder(from, to, entry.name.c_str(), to_path, relative + entry.name + "/", depth + 1,
                                 there, walk);
        piece.clone = walk.clone;
    });
}

// The folder `name` of the open folder `from` copied into the open folder
// `to` (whose path is `to_path`), with its entries; both stamps. The copy
// folder gets the source's mode once its entries are in place. `there`:
// whether the copy folder's listing had an entry of that name.
bool CopyGenFolder(int from, int to, const char* name, const std::string& to_path, const std::string& relative,
                   int depth, bool there, GenCopyWalk& walk) {
    walk.from_stamp.U32(kGenEntryFolder);
    walk.to_stamp.U32(kGenEntryFolder);
    struct stat st;
    const int source = openat(from, name, kGenFolderFlags);
    if (source < 0 || fstat(source, &st) != 0) {
        if (source >= 0) close(source);
        return false;
    }
    const std::string target_path = to_path + "/" + name;
    mode_t mode = kGenNoMode;
    const int target = there ? OpenGenCopyFolder(to, name, target_path, mode) : MakeGenCopyFolder(to, name);
    const bool ok = target >= 0 &&
                    CopyGenTreeIn(source, target, target_path, relative, depth, walk) &&
                    (mode == (st.st_mode & 07777) || fchmod(target, st.st_mode & 07777) == 0);
    close(source);
    if (target >= 0) close(target);
    return ok;
}

// Copies the entries of the open folder `from` into the open folder `to`
// (whose path is `to_path`); both stamps as gStampGenTree writes them.
// refresh: `to` may hold entries already; what matches is kept, everything
// else removed or replaced (else `to` is new and empty). Only folders and
// regular files are copied, never through a link.
bool CopyGenTreeIn(int from, int to, const std::string& to_path, const std::string& relative, int depth,
                   GenCopyWalk& walk) {
    std::vector<GenFolderEntry> names, present;
    if (depth > kGenTreeMaxDepth || !gReadFolderEntries(from, names, false) ||
        (walk.refresh && !gReadFolderEntries(to, present, false)))
        return false;
    // What the copy holds and the source does not goes first.
    for (const GenFolderEntry& entry : present)
        if (!std::binary_search(names.begin(), names.end(), entry) &&
            !RemoveGenCopyEntry(to, entry.name.c_str(), to_path + "/" + entry.name))
            return false;
    // Many folders are copied side by side first.
    std::vector<size_t> folders;
    std::vector<GenFolderPiece> pieces;
    if (walk.side_by_side)
        CopyGenFoldersSideBySide(from, to, to_path, relative, depth, names, present, walk.refresh, walk.clone, folders,
                                 pieces);
    size_t next_piece = 0;
    walk.from_stamp.U64(names.size());
    walk.to_stamp.U64(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const GenFolderEntry& entry = names[i];
        const char* name = entry.name.c_str();
        const std::string below = relative + entry.name;
        const std::u16string text = gUtf8ToUtf16(below);
        walk.from_stamp.Text(text);
        walk.to_stamp.Text(text);
        if (next_piece < folders.size() && folders[next_piece] == i) {
            const GenFolderPiece& piece = pieces[next_piece++];
            if (!piece.ok) return false;
            walk.from_stamp.Raw(piece.from_stamp.bytes.data(), piece.from_stamp.bytes.size());
            walk.to_stamp.Raw(piece.to_stamp.bytes.data(), piece.to_stamp.bytes.size());
            walk.clone = walk.clone && piece.clone;
            continue;
        }
        unsigned char type = DT_UNKNOWN;
        if (!gFolderEntryKind(from, entry, type)) return false;
        const auto found = std::lower_bound(present.begin(), present.end(), entry);
        const GenFolderEntry* there = found != present.end() && found->name == entry.name ? &*found : nullptr;
        if (type == DT_DIR) {
            if (!CopyGenFolder(from, to, name, to_path, below + "/", depth + 1, there != nullptr, walk)) return false;
            continue;
        }
        struct stat st, copy;
        if (type != DT_REG || !(walk.refresh ? RefreshGenFile(from, to, name, there, to_path, walk.clone, st, copy)
                                             : CopyGenFile(from, name, to, name, walk.clone, st, copy)))
            return false;
        WriteGenCopiedFile(st, copy, walk.from_stamp, walk.to_stamp);
    }
    return true;
}

}  // namespace

bool gCopyGeneratedTree(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                        CGenRecordBytes& to_stamp) {
    const std::string source = WithoutTrailingSeparator(from), target = WithoutTrailingSeparator(to);
    if (source.empty() || target.empty()) return false;
    // Both folders as they are, never through a link.
    const int in = open(source.c_str(), kGenFolderFlags);
    const int out = in < 0 || !gClearLinksOnWritePath(target, true) ? -1 : open(target.c_str(), kGenFolderFlags);
    from_stamp.U32(kGenEntryFolder);
    to_stamp.U32(kGenEntryFolder);
    GenCopyWalk walk{false, true, from_stamp, to_stamp};
    const bool ok = out >= 0 && CopyGenTreeIn(in, out, target, "", 0, walk);
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return ok;
}

bool gRefreshGeneratedCopy(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                           CGenRecordBytes& to_stamp) {
    const std::string source = WithoutTrailingSeparator(from), target = WithoutTrailingSeparator(to);
    if (source.empty() || target.empty()) return false;
    mode_t mode = 0;
    const int in = open(source.c_str(), kGenFolderFlags);
    const int out =
        in < 0 || !gClearLinksOnWritePath(target, true) ? -1 : OpenGenCopyFolder(AT_FDCWD, target.c_str(), target, mode);
    from_stamp.U32(kGenEntryFolder);
    to_stamp.U32(kGenEntryFolder);
    GenCopyWalk walk{true, true, from_stamp, to_stamp};
    const bool ok = out >= 0 && CopyGenTreeIn(in, out, target, "", 0, walk);
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    return ok;
}

namespace {

void (*g_kept_file_copy_hook)(const std::u16string& to) = nullptr;

}  // namespace

void gSetKeptFileCopyHook(void (*hook)(const std::u16string& to)) { g_kept_file_copy_hook = hook; }

bool gCopyKeptFile(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                   CGenRecordBytes& to_stamp) {
    struct stat st, copy;
    const std::string source = gNativePath(from), target = gNativePath(to);
    bool clone = true;
    if (!gClearLinksOnWritePath(target) || !CopyGenFile(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), clone, st, copy))
        return false;
    if (g_kept_file_copy_hook) g_kept_file_copy_hook(to);
    WriteGenCopiedFile(st, copy, from_stamp, to_stamp);
    return true;
}


namespace {

int64_t GenNanoseconds(const struct timespec& t) { return int64_t(t.tv_sec) * 1000000000 + int64_t(t.tv_nsec); }

}  // namespace

bool gStampGenSources(const char16_t* const* paths, int64_t count, int64_t settled_before, CGenRecordBytes& out) {
    bool settled = true;
    out.I64(count);
    for (int64_t i = 0; i < count; ++i) {
        const std::u16string path = paths && paths[i] ? paths[i] : u"";
        out.Text(path);
        struct stat st;
        if (path.empty() || stat(gNativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            out.U32(kGenEntryMissing);
            settled = false;
            continue;
        }
        out.U32(kGenEntryFile);
        WriteGenFileStatus(st, out);
        if (settled_before != 0 &&
            (GenNanoseconds(st.st_mtim) >= settled_before || GenNanoseconds(st.st_ctim) >= settled_before))
            settled = false;
    }
    return settled;
}

void gStampGenDocument(const std::u16string& path, const std::u16string& object_file, CGenRecordBytes& out,
                       CRealPathCache* real_paths) {
    out.Text(path);
    out.Text(real_paths ? real_paths->Get(path) : gRealPath(path.c_str()));
    out.Text(object_file);
    gStampGenFile(object_file, out);
}

bool gStampGenDocumentsAgain(const std::string& part, CGenRecordBytes& out) {
    CGenRecordReader reader(part);
    uint64_t count = 0;
    if (!reader.U64(count)) return false;
    out.U64(count);
    CRealPathCache real_paths;
    for (uint64_t d = 0; d < count; ++d) {
        std::u16string path, real, object_file;
        if (!reader.Text(path) || !reader.Text(real) || !reader.Text(object_file)) return false;
        // skip the stored stamp: a kind, then for a file its status, for a
        // folder its identity
        uint32_t kind = 0;
        if (!reader.U32(kind)) return false;
        uint64_t skip = 0;
        if (kind == kGenEntryFile || kind == kGenEntryOther || kind == kGenEntryLink) {
            uint32_t mode = 0;
            if (!reader.U32(mode)) return false;
            for (int i = 0; i < 7; ++i)
                if (!reader.U64(skip)) return false;
        } else if (kind == kGenEntryFolder) {
            if (!reader.U64(skip) || !reader.U64(skip)) return false;
        } else if (kind != kGenEntryMissing) {
            return false;
        }
        gStampGenDocument(path, object_file, out, &real_paths);
    }
    return reader.AtEnd();
}
