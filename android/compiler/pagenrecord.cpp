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
#include <cstring>
#include <initializer_list>

#include "android/output/paoutputgen.h"
#include "android/precompile/cacheform.h"
#include "foundation/pathutil.h"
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

// The entry names of a folder in byte order; false when it cannot be read.
bool ListGenFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.emplace_back(entry->d_name);
    }
    const bool ok = errno == 0;
    closedir(dir);
    std::sort(names.begin(), names.end());
    return ok;
}

void StampGenTreeBelow(const std::string& folder, const std::string& relative, int depth, CGenRecordBytes& out) {
    std::vector<std::string> names;
    if (depth > kGenTreeMaxDepth || !ListGenFolder(folder, names)) {
        out.U32(kGenEntryUnreadable);
        return;
    }
    out.U64(names.size());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        out.Text(gUtf8ToUtf16(relative + name));
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            out.U32(kGenEntryMissing);
            continue;
        }
        const uint32_t kind = GenEntryKind(st);
        out.U32(kind);
        if (kind == kGenEntryFolder) {
            StampGenTreeBelow(path, relative + name + "/", depth + 1, out);
        } else if (kind == kGenEntryLink) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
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
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        out.U32(kGenEntryMissing);
        return;
    }
    out.U32(kGenEntryFolder);
    StampGenTreeBelow(native, "", 0, out);
}

void gStampGenNames(const std::u16string& folder, CGenRecordBytes& out) {
    const std::string native = WithoutTrailingSeparator(folder);
    std::vector<std::string> names;
    if (native.empty() || !ListGenFolder(native, names)) {
        out.U32(kGenEntryMissing);
        return;
    }
    out.U32(kGenEntryFolder);
    out.U64(names.size());
    for (const std::string& name : names) {
        out.Text(gUtf8ToUtf16(name));
        struct stat st;
        const std::string path = native + "/" + name;
        out.U32(stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0);
    }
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

// Copies the bytes of one open file into another: a clone first, then
// copy_file_range, then plain reads and writes where neither is offered.
bool CopyGenFileBytes(int from, int to, uint64_t size) {
    if (size == 0) return true;
    if (ioctl(to, FICLONE, from) == 0) return true;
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

// One file copied; the source's and the copy's status as they stand once
// the copy is complete. The source must not change while it is copied.
bool CopyGenFile(const std::string& from, const std::string& to, struct stat& source, struct stat& copy) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return false;
    struct stat& st = source;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return false;
    }
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        close(in);
        return false;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    bool ok = CopyGenFileBytes(in, out, uint64_t(st.st_size)) && fchmod(out, st.st_mode & 07777) == 0 &&
              futimens(out, times) == 0 && fstat(out, &copy) == 0 && copy.st_size == st.st_size;
    struct stat again;
    ok = fstat(in, &again) == 0 && ok && again.st_size == st.st_size && again.st_mtim.tv_sec == st.st_mtim.tv_sec &&
         again.st_mtim.tv_nsec == st.st_mtim.tv_nsec && again.st_ctim.tv_sec == st.st_ctim.tv_sec &&
         again.st_ctim.tv_nsec == st.st_ctim.tv_nsec;
    close(in);
    return close(out) == 0 && ok;
}

// Copies a folder's entries; both stamps as gStampGenTree writes them.
bool CopyGenTreeBelow(const std::string& from, const std::string& to, const std::string& relative, int depth,
                      CGenRecordBytes& from_stamp, CGenRecordBytes& to_stamp) {
    std::vector<std::string> names;
    if (depth > kGenTreeMaxDepth || !ListGenFolder(from, names)) return false;
    from_stamp.U64(names.size());
    to_stamp.U64(names.size());
    for (const std::string& name : names) {
        const std::string source = from + "/" + name, target = to + "/" + name;
        const std::u16string entry = gUtf8ToUtf16(relative + name);
        from_stamp.Text(entry);
        to_stamp.Text(entry);
        struct stat st, copy;
        if (lstat(source.c_str(), &st) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            from_stamp.U32(kGenEntryFolder);
            to_stamp.U32(kGenEntryFolder);
            if (mkdir(target.c_str(), 0700) != 0 ||
                !CopyGenTreeBelow(source, target, relative + name + "/", depth + 1, from_stamp, to_stamp) ||
                chmod(target.c_str(), st.st_mode & 07777) != 0)
                return false;
        } else if (!S_ISREG(st.st_mode) || !CopyGenFile(source, target, st, copy)) {
            return false;
        } else {
            from_stamp.U32(kGenEntryFile);
            WriteGenFileStatus(st, from_stamp);
            to_stamp.U32(kGenEntryFile);
            WriteGenFileStatus(copy, to_stamp);
        }
    }
    return true;
}

}  // namespace

bool gCopyGeneratedTree(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                        CGenRecordBytes& to_stamp) {
    const std::string source = WithoutTrailingSeparator(from), target = WithoutTrailingSeparator(to);
    struct stat st;
    if (source.empty() || target.empty() || lstat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    from_stamp.U32(kGenEntryFolder);
    to_stamp.U32(kGenEntryFolder);
    return CopyGenTreeBelow(source, target, "", 0, from_stamp, to_stamp);
}

bool gCopyKeptFile(const std::u16string& from, const std::u16string& to, CGenRecordBytes& from_stamp,
                   CGenRecordBytes& to_stamp) {
    struct stat st, copy;
    if (!CopyGenFile(gNativePath(from), gNativePath(to), st, copy)) return false;
    from_stamp.U32(kGenEntryFile);
    WriteGenFileStatus(st, from_stamp);
    to_stamp.U32(kGenEntryFile);
    WriteGenFileStatus(copy, to_stamp);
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

void gStampGenDocument(const std::u16string& path, const std::u16string& object_file, CGenRecordBytes& out) {
    out.Text(path);
    out.Text(gRealPath(path.c_str()));
    out.Text(object_file);
    gStampGenFile(object_file, out);
}

bool gStampGenDocumentsAgain(const std::string& part, CGenRecordBytes& out) {
    CGenRecordReader reader(part);
    uint64_t count = 0;
    if (!reader.U64(count)) return false;
    out.U64(count);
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
        gStampGenDocument(path, object_file, out);
    }
    return reader.AtEnd();
}
