/*
 * Provides path arithmetic on UTF-16 texts, command-line quoting and splitting, and POSIX
 * file-system operations that take UTF-16 paths and work on their native forms. Path texts are
 * split into a root and segments, then '.' and '..' are folded and the segments rejoined; results
 * are placed in the caller's CMemBuffer and read from there. Deletion, copying and listing walk
 * directories through descriptors: openat with O_NOFOLLOW, plus fstatat without following links,
 * so a symbolic link is handled as a link and never entered. Deletion and moving refuse "/", the
 * home folder and any folder that contains it.
 */
#include "foundation/pathutil.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/textutil.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {
using std::u16string;

// A null text is read as empty everywhere in this file.
u16string Text(const char16_t* t) { return t ? u16string(t) : u16string(); }

// The answer points into buf, so it stays valid only until buf next changes.
const char16_t* Put(CMemBuffer& buf, const u16string& s) {
    buf.SetTextN(s.data(), int64_t(s.size()));
    return buf.GetText();
}

bool IsDriveRoot(const u16string& s) {
    // Three units are needed: "C:" alone is not a drive root, but "C:/" and "C:\" are.
    return s.size() >= 3 && gIsAsciiLetter(s[0]) && s[1] == u':' && gIsPathSeparator(s[2]);
}

bool IsAbsolute(const u16string& s) { return (!s.empty() && gIsPathSeparator(s[0])) || IsDriveRoot(s); }

// Root prefix ("/", "C:/" or "") and the segments after it. A native path
// (`native`) has only '/' for a separator: '\' is a character of a name.
u16string SplitSegments(const u16string& s, std::vector<u16string>& segs, bool native = false) {
    auto separator = [native](char16_t c) { return native ? c == u'/' : gIsPathSeparator(c); };
    u16string root;
    size_t i = 0;
    if (!native && IsDriveRoot(s)) {
        root = s.substr(0, 2) + u"/";
        i = 3;
    } else if (!s.empty() && separator(s[0])) {
        root.push_back(u'/');
        i = 1;
    }
    while (i < s.size()) {
        size_t j = i;
        while (j < s.size() && !separator(s[j])) ++j;
        // Empty segments are dropped, so "a//b" gives [a, b]; "/a/./b/" gives root "/" with [a, .,
        // b].
        if (j > i) segs.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return root;
}

// Folds "." and ".." of the segments into `out`; false when a ".." climbs
// above the first.
bool FoldSegments(const std::vector<u16string>& segs, std::vector<u16string>& out) {
    for (const u16string& s : segs) {
        if (s == u".") continue;
        if (s == u"..") {
            // Even an absolute path fails here: "/.." has no segment to remove. [a, .., .., b]
            // fails on the second "..".
            if (out.empty()) return false;
            out.pop_back();
            continue;
        }
        out.push_back(s);
    }
    return true;
}

u16string JoinSegments(const u16string& root, const std::vector<u16string>& segs) {
    u16string result = root;
    for (size_t i = 0; i < segs.size(); ++i) {
        if (i) result += u'/';
        result += segs[i];
    }
    return result;
}

std::string Native(const char16_t* path) { return gNativePath(path); }

std::string StripTrailingSeparators(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

u16string FromNative(const char* s) { return gUtf8ToUtf16(s); }

// --- safe deletion --------------------------------------------------------

std::string RealPath(const std::string& p) {
    char* r = realpath(p.c_str(), nullptr);
    // realpath allocates the result with malloc, hence the free below; an empty string is the
    // answer for a path that does not resolve.
    if (!r) return std::string();
    std::string s(r);
    free(r);
    return s;
}

bool HoldsOrIs(const std::string& dir, const std::string& home) {
    if (home.empty()) return false;
    if (dir == "/" || dir == home) return true;
    // The prefix must end at a '/' boundary, so "/home" holds "/home/u" but "/ho" does not. An
    // unresolved home (empty) protects nothing.
    return home.size() > dir.size() && home.compare(0, dir.size(), dir) == 0 && home[dir.size()] == '/';
}

bool IsProtectedNative(const std::string& path) {
    // empty, or a text of separators only, which a stored form reads as "/"
    if (path.find_first_not_of("/\\") == std::string::npos) return true;
    std::string real = RealPath(path);
    if (real.empty()) {
        // a path that does not resolve cannot be the home folder, but its text can still name "/"
        return StripTrailingSeparators(path) == "/";
    }
    if (real == "/") return true;
    const char* env_home = getenv("HOME");
    // Both $HOME and the password entry of the user are checked, so either home and all of its
    // ancestors are protected.
    if (env_home && *env_home && HoldsOrIs(real, RealPath(env_home))) return true;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && HoldsOrIs(real, RealPath(pw->pw_dir))) return true;
    return false;
}

// Sorted names of a directory stream (without "." and "..").
bool ReadNames(int dirfd, std::vector<std::string>& names) {
    std::vector<FOLDER_ENTRY> entries;
    // Names are moved over even when reading failed, so a caller gets whatever was read.
    const bool ok = gReadFolderEntries(dirfd, entries);
    for (FOLDER_ENTRY& entry : entries) names.push_back(std::move(entry.name));
    return ok;
}

int OpenDirNoFollow(int at, const char* name) {
    // O_NOFOLLOW makes a symbolic link at the final name fail, and O_DIRECTORY makes anything but
    // a directory fail.
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Notes the first failure of a deletion in `folder` (errno is its reason).
void NoteDeleteFailure(DELETE_FAILURE& failure, const std::string& folder) {
    // Only the first failure is kept; a non-zero error is the mark that one was noted.
    if (failure.error != 0) return;
    // Falls back to EIO when errno is 0, so the mark is still set.
    failure.error = errno ? errno : EIO;
    failure.folder = FromNative(folder.c_str());
}

// Deletes what the folder open as `dirfd` (at `path`) holds; an entry that
// cannot go stays and the others still go. False when anything stayed.
bool DeleteContents(int dirfd, int mode, const std::string& path, DELETE_FAILURE& failure) {
    std::vector<std::string> names;
    if (!ReadNames(dirfd, names)) {
        NoteDeleteFailure(failure, path);
        return false;
    }
    bool ok = true;
    for (const std::string& n : names) {
        struct stat st;
        if (fstatat(dirfd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone meanwhile
            NoteDeleteFailure(failure, path);
            ok = false;
            continue;
        }
        // A link to a directory is not S_ISDIR under AT_SYMLINK_NOFOLLOW, so the link is removed
        // and its target is left alone.
        if (S_ISDIR(st.st_mode)) {
            const std::string sub_path = path + "/" + n;
            const int sub = OpenDirNoFollow(dirfd, n.c_str());
            if (sub < 0) {
                NoteDeleteFailure(failure, sub_path);
                ok = false;
                continue;
            }
            const bool emptied = DeleteContents(sub, mode, sub_path, failure);
            close(sub);
            if (!emptied) {
                ok = false;
                continue;
            }
            // Mode 1 empties subfolders but keeps them, so the folder structure remains; other
            // modes remove each emptied subfolder.
            if (mode != 1 && unlinkat(dirfd, n.c_str(), AT_REMOVEDIR) != 0) {
                // A failing removal is recorded against the containing folder, not the entry.
                NoteDeleteFailure(failure, path);
                ok = false;
            }
        } else if (unlinkat(dirfd, n.c_str(), 0) != 0 && errno != ENOENT) {
            NoteDeleteFailure(failure, path);
            ok = false;
        }
    }
    return ok;
}

// --- copying --------------------------------------------------------------

bool CopyFileAt(int sfd_dir, int dfd_dir, const char* name, mode_t mode) {
    // The source is opened without following a link; CopyTree sends links to CopyLinkAt instead.
    int in = openat(sfd_dir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    // a new file each time: one that another name shares keeps its bytes
    if (unlinkat(dfd_dir, name, 0) != 0 && errno != ENOENT) {
        close(in);
        return false;
    }
    // O_EXCL after the unlink guarantees a freshly made file; mode & 0777 drops setuid, setgid and
    // sticky bits.
    int out = openat(dfd_dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char chunk[65536];
    for (;;) {
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read of 0 is the end of the file; a negative read fails the copy.
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, chunk + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    close(in);
    // A failing close of the written file also fails the copy, because buffered data may have been
    // lost.
    if (close(out) != 0) ok = false;
    return ok;
}

bool CopyLinkAt(int sfd_dir, int dfd_dir, const char* name) {
    char target[PATH_MAX + 1];
    // At most PATH_MAX bytes are read, so the terminating 0 always fits in target.
    ssize_t n = readlinkat(sfd_dir, name, target, PATH_MAX);
    if (n < 0) return false;
    target[n] = 0;
    // Its result is ignored; if the old entry stays, symlinkat fails and so does the copy.
    unlinkat(dfd_dir, name, 0);  // a previous copy of the link
    return symlinkat(target, dfd_dir, name) == 0;
}

bool CopyTree(int sdir, int ddir, const char16_t* pattern, bool recursive) {
    std::vector<std::string> names;
    if (!ReadNames(sdir, names)) return false;
    for (const std::string& n : names) {
        struct stat st;
        // Unlike deletion, the first problem ends the whole copy, and everything copied so far
        // stays in place.
        if (fstatat(sdir, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (S_ISDIR(st.st_mode)) {
            // Folders are copied without regard to the pattern; only files and links are matched
            // against it.
            if (!recursive) continue;
            // An existing destination folder is reused; an existing link or file with that name
            // makes OpenDirNoFollow below fail.
            if (mkdirat(ddir, n.c_str(), 0777) != 0 && errno != EEXIST) return false;
            int s = OpenDirNoFollow(sdir, n.c_str());
            int d = OpenDirNoFollow(ddir, n.c_str());
            bool ok = s >= 0 && d >= 0 && CopyTree(s, d, pattern, recursive);
            if (s >= 0) close(s);
            if (d >= 0) close(d);
            if (!ok) return false;
            continue;
        }
        if (!gMatchWildcard(pattern, FromNative(n.c_str()).c_str())) continue;
        bool ok = S_ISLNK(st.st_mode) ? CopyLinkAt(sdir, ddir, n.c_str()) : CopyFileAt(sdir, ddir, n.c_str(), st.st_mode);
        if (!ok) return false;
    }
    return true;
}

// --- collecting -----------------------------------------------------------

int64_t Collect(const std::string& native_dir, const u16string& dir, bool recursive, FileFilterProc filter, void* user,
                size_t cut, CMemBuffer& arr) {
    int fd = open(native_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::vector<FOLDER_ENTRY> entries;
    // The descriptor was just opened, so no rewind is needed.
    gReadFolderEntries(fd, entries, false);
    int64_t added = 0;
    for (const FOLDER_ENTRY& entry : entries) {
        const std::string& n = entry.name;
        unsigned char kind = DT_UNKNOWN;
        if (!gFolderEntryKind(fd, entry, kind)) continue;
        u16string name = FromNative(n.c_str());
        u16string full = dir + name;
        // A link to a directory has kind DT_LNK, so it is offered to the filter as a file and
        // never descended into.
        if (kind == DT_DIR) {
            if (recursive) added += Collect(native_dir + "/" + n, full + u"/", recursive, filter, user, cut, arr);
            continue;
        }
        if (filter && !filter(full.c_str(), name.c_str(), user)) continue;
        // cut drops leading units of the full path; from "/a/b/x.txt" with cut 5 the stored text
        // is "x.txt".
        arr.AppendTextCopy(full.c_str() + std::min(cut, full.size()));
        ++added;
    }
    close(fd);
    return added;
}

bool EndsWithNoCase(const char16_t* name, const u16string& tail) {
    size_t n = gTextLen(name);
    return n >= tail.size() && gTextICmp(name + n - tail.size(), tail.c_str()) == 0;
}

bool ExtensionFilter(const char16_t*, const char16_t* name, void* user) {
    // user points to a u16string that starts with '.', and the comparison ignores ASCII case.
    return EndsWithNoCase(name, *static_cast<const u16string*>(user));
}

bool NameFilter(const char16_t*, const char16_t* name, void* user) {
    return gTextICmp(name, static_cast<const u16string*>(user)->c_str()) == 0;
}

bool MatchFrom(const char16_t* p, const char16_t* n) {
    for (; *p; ++p, ++n) {
        // A run of '*' counts as one; a trailing '*' matches the rest at once, otherwise each
        // later start in n is tried. '?' takes exactly one unit.
        if (*p == u'*') {
            while (*p == u'*') ++p;
            if (!*p) return true;
            for (; *n; ++n)
                if (MatchFrom(p, n)) return true;
            return false;
        }
        if (!*n) return false;
        // Case is folded for ASCII only, so "*.txt" matches "a.TXT".
        if (*p != u'?' && gAsciiLower(*p) != gAsciiLower(*n)) return false;
    }
    return !*n;
}
}  // namespace

// ---------------------------------------------------------------------------
// Path texts

const char16_t* gGetDirectoryPart(const char16_t* path, CMemBuffer& buf) {
    u16string s = Text(path);
    size_t k = s.size();
    while (k > 0 && !gIsPathSeparator(s[k - 1])) --k;
    return Put(buf, s.substr(0, k));
}

const char16_t* gGetFileExtension(const char16_t* path) {
    if (!path) return nullptr;
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p)
        if (gIsPathSeparator(*p)) name = p + 1;
    size_t n = gTextLen(name);
    // ".9.png" is taken as one extension, so "img/x.9.png" answers ".9.png" rather than ".png".
    if (n >= 6 && gTextICmp(name + n - 6, u".9.png") == 0) return name + n - 6;
    const char16_t* dot = nullptr;
    // Only the name after the last separator is searched, so "a.b/c" has no extension. The answer
    // points into path and includes the dot.
    for (const char16_t* p = name; *p; ++p)
        if (*p == u'.') dot = p;
    return dot;
}

const char16_t* gCombinePath(const char16_t* base, const char16_t* rel, CMemBuffer& buf) {
    u16string r = Text(rel);
    if (IsAbsolute(r)) return Put(buf, r);
    u16string b = Text(base);
    std::vector<u16string> segs, out;
    // An empty side is not joined with '/'. For base "a/b" and rel "../c/", the segments [a, b,
    // .., c] fold to [a, c].
    u16string root = SplitSegments(b.empty() || r.empty() ? b + r : b + u"/" + r, segs);
    if (!FoldSegments(segs, out)) {
        buf.Free();
        return nullptr;
    }
    u16string result = JoinSegments(root, out);
    const u16string& last = r.empty() ? b : r;
    // A separator ending the last given part is kept, so that example ends as "a/c/".
    if (!out.empty() && !last.empty() && gIsPathSeparator(last.back())) result += u'/';
    return Put(buf, result);
}

const char16_t* gCombineNativePath(const char16_t* base, const char16_t* rel, bool stored_rel, CMemBuffer& buf) {
    u16string r = Text(rel);
    if (stored_rel) {
        // A drive root is returned as written. With stored_rel, '\' is read as a separator and
        // turned into '/' here.
        if (IsDriveRoot(r)) return Put(buf, r);  // names nothing here; kept as written
        for (char16_t& c : r)
            if (c == u'\\') c = u'/';
    }
    if (!r.empty() && r[0] == u'/') {
        r.erase(0, 1);
        // A rel starting with '/' replaces base with the root.
        base = u"/";
    }
    std::vector<u16string> base_segs, rel_segs, out;
    const u16string b = Text(base);
    // The native split treats only '/' as a separator, so a '\' in base stays part of a name.
    const u16string root = SplitSegments(b, base_segs, true);
    SplitSegments(r, rel_segs, true);
    base_segs.insert(base_segs.end(), rel_segs.begin(), rel_segs.end());
    if (!FoldSegments(base_segs, out)) {
        buf.Free();
        return nullptr;
    }
    u16string result = JoinSegments(root, out);
    const u16string& last = r.empty() ? b : r;
    if (!out.empty() && !last.empty() && last.back() == u'/') result += u'/';
    return Put(buf, result);
}

const char16_t* gMakeRelativeFilePath(const char16_t* path, const char16_t* base, CMemBuffer& buf) {
    u16string p = Text(path), b = Text(base);
    bool has_sep = std::any_of(p.begin(), p.end(), gIsPathSeparator);
    // The path is returned unchanged when the base is empty, the path has no separator, or only
    // one of them is absolute.
    if (b.empty() || !has_sep || IsAbsolute(p) != IsAbsolute(b)) return Put(buf, p);
    std::vector<u16string> ps, bs;
    // Only "." is removed; ".." segments are compared as plain names.
    auto clean = [](std::vector<u16string>& v) { std::erase(v, u16string(u".")); };
    u16string proot = SplitSegments(p, ps), broot = SplitSegments(b, bs);
    if (proot != broot) return Put(buf, p);
    clean(ps);
    clean(bs);
    size_t common = 0;
    while (common < ps.size() && common < bs.size() && ps[common] == bs[common]) ++common;
    // A path equal to the base, or to one of its ancestors, also comes back unchanged.
    if (common == ps.size()) return Put(buf, p);  // the path is the base itself or above it
    u16string result;
    // base is taken as a folder: path "a/b/c.txt" with base "a/d" shares one segment, giving
    // "../b/c.txt".
    for (size_t i = common; i < bs.size(); ++i) result += u"../";
    for (size_t i = common; i < ps.size(); ++i) {
        if (i > common) result += u'/';
        result += ps[i];
    }
    if (gIsPathSeparator(p.back())) result += u'/';
    return Put(buf, result);
}

// ---------------------------------------------------------------------------
// Command lines

void gAppendQuotedArgument(CMemBuffer& buf, const char16_t* arg) {
    u16string a = Text(arg);
    u16string out;
    // Arguments are separated by one space, except before the first.
    if (!buf.IsTextEmpty()) out += u' ';
    // An empty argument is not plain, so it is written as "".
    bool plain = !a.empty() && a.find_first_of(u" \t\n\v\r\"") == u16string::npos;
    if (plain) {
        out += a;
    } else {
        out += u'"';
        size_t slashes = 0;
        for (char16_t c : a) {
            if (c == u'\\') {
                ++slashes;
                continue;
            }
            // backslashes before a quote are doubled, and the quote escaped
            out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
            slashes = 0;
            out += c;
        }
        out.append(slashes * 2, u'\\');  // before the closing quote
        out += u'"';
    }
    buf.AppendTextN(out.data(), int64_t(out.size()));
}

const char16_t* gBuildCommandLine(const char16_t* program, const char16_t* args, CMemBuffer& buf) {
    buf.Free();
    gAppendQuotedArgument(buf, program);
    // Only the program is quoted; args is appended as given.
    if (!gIsEmptyText(args)) {
        buf.AppendChar(u' ');
        buf.AppendText(args);
    }
    return buf.GetText();
}

size_t gSplitCommandLine(const char16_t* cmd, std::vector<std::u16string>& argv) {
    argv.clear();
    const char16_t* p = cmd ? cmd : u"";
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v'; };
    for (;;) {
        while (blank(*p)) ++p;
        if (!*p) break;
        u16string arg;
        bool quoted = false;
        for (; *p && (quoted || !blank(*p)); ++p) {
            if (*p == u'\\') {
                size_t slashes = 0;
                while (*p == u'\\') ++slashes, ++p;
                // 2n backslashes before a quote give n backslashes, and the quote still opens or
                // closes quoting; 2n+1 give n backslashes and a literal quote.
                if (*p == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        continue;
                    }
                    // The for loop's ++p brings p back to the quote; in the odd case above the
                    // loop instead steps past it.
                    --p;  // the quote is handled below as a quote
                } else {
                    arg.append(slashes, u'\\');
                    // The step back lets the loop's ++p land on the unit after the backslashes, so
                    // it is not skipped.
                    --p;
                }
                continue;
            }
            if (*p == u'"') {
                if (quoted && p[1] == u'"') {
                    arg += u'"';  // "" inside quotes is one quote
                    ++p;
                } else {
                    quoted = !quoted;
                }
                continue;
            }
            arg += *p;
        }
        // A quoted empty argument ("") still counts as one argument.
        argv.push_back(std::move(arg));
    }
    return argv.size();
}

const char16_t* gGetCommandLineProgramDir(const char16_t* cmd, CMemBuffer& buf) {
    std::vector<u16string> argv;
    if (gSplitCommandLine(cmd, argv) == 0) {
        buf.Free();
        // With no program to take a folder from, the buffer holds "".
        return buf.GetText();
    }
    return gGetDirectoryPart(argv[0].c_str(), buf);
}

// ---------------------------------------------------------------------------
// Files and directories

bool gPathExists(const char16_t* path) {
    std::string p = StripTrailingSeparators(Native(path));
    struct stat st;
    // stat follows links, so a dangling link does not count as existing; trailing separators are
    // stripped first, though "/" itself is kept.
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

bool gReadFolderEntries(int dirfd, std::vector<FOLDER_ENTRY>& entries, bool rewind) {
    entries.clear();
    // Rewinding lets a descriptor that has already been read list its entries again.
    if (rewind && lseek(dirfd, 0, SEEK_SET) != 0) return false;
    constexpr size_t kBufferBytes = 32768;
    const std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
    for (;;) {
        const ssize_t n = getdents64(dirfd, buffer.get(), kBufferBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        for (ssize_t at = 0; at < n;) {
            dirent64 entry;
            // Only the fixed header is copied into a local dirent64; the name, whose length
            // varies, is read in place.
            std::memcpy(&entry, buffer.get() + at, offsetof(dirent64, d_name));
            const char* name = buffer.get() + at + offsetof(dirent64, d_name);
            at += entry.d_reclen;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            entries.push_back(FOLDER_ENTRY{name, entry.d_type});
        }
    }
    // Sorting makes listing, copying and deletion visit entries in the same order on every file
    // system.
    std::sort(entries.begin(), entries.end());
    return true;
}

bool gFolderEntryKind(int dirfd, const FOLDER_ENTRY& entry, unsigned char& kind) {
    kind = entry.type;
    // Some file systems report DT_UNKNOWN, and only then is the entry examined directly.
    if (kind != DT_UNKNOWN) return true;
    struct stat st;
    if (fstatat(dirfd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Kinds other than directory and regular file, links included, come out as DT_UNKNOWN.
    kind = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    return true;
}

std::u16string gRealPath(const char16_t* path) {
    if (!path || !path[0]) return u"";
    const std::string real = RealPath(Native(path));
    return real.empty() ? u"" : FromNative(real.c_str());
}

std::u16string CRealPathCache::Get(const char16_t* path) {
    if (!path || !path[0]) return u"";
    const std::string native = Native(path);
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) return gRealPath(path);
    const std::string name = native.substr(slash + 1);
    struct stat st;
    // The cache holds folders only: a last name that is a dot name, a link, or missing must be
    // resolved itself.
    if (name.empty() || name == "." || name == ".." || lstat(native.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return gRealPath(path);
    const std::string folder = slash == 0 ? std::string("/") : native.substr(0, slash);
    auto found = folders_.find(folder);
    // A folder that does not resolve is cached as "", and each later call for it falls back to
    // gRealPath.
    if (found == folders_.end()) found = folders_.emplace(folder, RealPath(folder)).first;
    if (found->second.empty()) return gRealPath(path);
    std::string real = found->second;
    if (real.back() != '/') real += '/';
    // For "/x/y/f.txt", "/x/y" is resolved once and "f.txt" is appended to its resolved form.
    real += name;
    return FromNative(real.c_str());
}

bool gCreateDirectoryPath(const char16_t* path) {
    std::string p = StripTrailingSeparators(Native(path));
    if (p.empty()) return false;
    // The call to gClearLinksOnWritePath comes before the directory is examined or made, and its
    // failure ends the attempt.
    if (!gClearLinksOnWritePath(p, true)) return false;
    struct stat st;
    // An existing path answers true only if it is a directory.
    if (stat(p.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (mkdir(p.c_str(), 0777) == 0) return true;
    if (errno == ENOENT) {
        size_t slash = p.find_last_of('/');
        // With ENOENT but no parent to create (a single name, or "/x" under the root), the path
        // cannot be made.
        if (slash == std::string::npos || slash == 0) return false;
        std::u16string parent = gUtf8ToUtf16(p.substr(0, slash));
        if (!gCreateDirectoryPath(parent.c_str())) return false;
        if (mkdir(p.c_str(), 0777) == 0) return true;
    }
    // another process may have made it meanwhile
    return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool gIsProtectedDirectory(const char16_t* dir) { return IsProtectedNative(Native(dir)); }

int gDeleteDirectoryTree(const char16_t* dir, int mode, DELETE_FAILURE* failure) {
    DELETE_FAILURE own;
    DELETE_FAILURE& first = failure ? *failure : own;
    first = DELETE_FAILURE{};
    std::string p = StripTrailingSeparators(Native(dir));
    // Mode 0 removes the folder too; mode 1 empties it but keeps its subfolders; mode 2 empties it
    // completely. Other modes, and protected folders, fail with EPERM.
    if (mode < 0 || mode > 2 || IsProtectedNative(p)) {
        errno = EPERM;
        NoteDeleteFailure(first, p);
        return 0;
    }
    // The top folder is opened without following links, so a link to a directory fails instead of
    // being entered.
    int fd = OpenDirNoFollow(AT_FDCWD, p.c_str());
    if (fd < 0) {
        NoteDeleteFailure(first, p);
        return 0;
    }
    bool ok = DeleteContents(fd, mode, p, first);
    close(fd);
    if (ok && mode == 0 && rmdir(p.c_str()) != 0) {
        const size_t slash = p.find_last_of('/');
        const std::string parent =
            slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
        // A failing rmdir is reported against the parent folder, because the removal changes that
        // folder.
        NoteDeleteFailure(first, parent);
        ok = false;
    }
    // On failure, errno holds the first error noted, not the last one.
    if (!ok) errno = first.error;
    return ok ? 1 : 0;
}

int gEmptyDirectory(const char16_t* dir) {
    std::string p = Native(dir);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    if (IsProtectedNative(p) || !gClearLinksOnWritePath(p, true)) return 0;
    struct stat st;
    // A folder that is already gone counts as emptied.
    if (lstat(p.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
    return gDeleteDirectoryTree(gUtf8ToUtf16(p).c_str(), 2);
}

bool gMoveFolderAside(const char16_t* folder, const char16_t* aside, std::u16string* moved_to) {
    if (moved_to) moved_to->clear();
    const std::string from = StripTrailingSeparators(Native(folder));
    const std::string into = StripTrailingSeparators(Native(aside));
    if (from.empty() || into.empty() || IsProtectedNative(from)) return false;
    struct stat st;
    // A missing folder counts as moved, with moved_to left empty; a link or file is not moved.
    if (lstat(from.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode) || !gCreateDirectoryPath(gUtf8ToUtf16(into).c_str())) return false;
    std::string place = into + "/XXXXXX";
    // mkdtemp gives each move its own new folder under aside, so earlier moves are never
    // overwritten.
    if (!mkdtemp(place.data())) return false;
    // rename does not cross file systems; on failure the empty temporary folder is removed again.
    if (rename(from.c_str(), (place + "/folder").c_str()) == 0) {
        if (moved_to) *moved_to = gUtf8ToUtf16(place + "/folder");
        return true;
    }
    rmdir(place.c_str());
    return false;
}

bool gIsDirectoryEmpty(const char16_t* dir) {
    std::string p = Native(dir);
    if (p.empty()) return false;
    DIR* d = opendir(p.c_str());
    // A folder that does not exist counts as empty; any other open failure does not.
    if (!d) return errno == ENOENT;
    bool empty = true;
    // errno is cleared so that an error from readdir can be told apart from the end of the
    // listing.
    errno = 0;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) {
            empty = false;
            break;
        }
    }
    if (errno != 0) empty = false;
    closedir(d);
    return empty;
}

bool gMatchWildcard(const char16_t* pattern, const char16_t* name) {
    if (!pattern || !name) return false;
    if (MatchFrom(pattern, name)) return true;
    // "x.*" also matches "x" (the Windows reading of a missing extension)
    size_t n = gTextLen(pattern);
    // "readme.*" matches "readme", and "*.*" matches every name, with or without a dot.
    if (n >= 2 && pattern[n - 2] == u'.' && pattern[n - 1] == u'*') {
        u16string shorter(pattern, n - 2);
        return MatchFrom(shorter.c_str(), name);
    }
    return false;
}

namespace {

// Whether the directory open as `inner` is the one open as `outer` or lies
// below it: walks up from inner by ".." to the root, comparing devices and
// inodes (links on the way to either make no difference).
bool IsSameOrBelow(int inner, int outer) {
    struct stat top, at;
    // Any doubt answers true, which makes the copy refuse.
    if (fstat(outer, &top) != 0 || fstat(inner, &at) != 0) return true;  // unknown: assume the worst
    int cur = dup(inner);
    bool found = false;
    // The depth cap of 4096 ends the walk even on a file system whose ".." never reaches a fixed
    // point.
    for (int depth = 0; cur >= 0 && depth < 4096; ++depth) {
        if (at.st_dev == top.st_dev && at.st_ino == top.st_ino) {
            found = true;
            break;
        }
        int up = openat(cur, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat parent;
        if (up < 0 || fstat(up, &parent) != 0) {
            if (up >= 0) close(up);
            found = true;  // cannot tell
            break;
        }
        close(cur);
        cur = up;
        // The root is its own parent; reaching it without a match means inner is not below outer.
        if (parent.st_dev == at.st_dev && parent.st_ino == at.st_ino) break;  // the root
        at = parent;
    }
    if (cur >= 0) close(cur);
    return found;
}

}  // namespace

int gCopyDirectory(const char16_t* src, const char16_t* dst, const char16_t* pattern, bool recursive) {
    int s = OpenDirNoFollow(AT_FDCWD, StripTrailingSeparators(Native(src)).c_str());
    if (s < 0) return 0;
    const std::string target = StripTrailingSeparators(Native(dst));
    int d = gClearLinksOnWritePath(target, true) ? OpenDirNoFollow(AT_FDCWD, target.c_str()) : -1;
    // Copying a folder onto itself would empty its files, and a whole tree
    // into a folder below it would copy its own copies without end.
    if (d >= 0 && IsSameOrBelow(d, s)) {
        struct stat a, b;
        const bool same = fstat(d, &a) == 0 && fstat(s, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        // A non-recursive copy into a subfolder of the source is allowed, because it never
        // descends into the destination.
        if (same || recursive) {
            close(s);
            close(d);
            return 0;
        }
    }
    bool ok = d >= 0 && CopyTree(s, d, pattern ? pattern : u"*", recursive);
    close(s);
    if (d >= 0) close(d);
    return ok ? 1 : 0;
}

// Through the "x.*" rule, "*.*" also copies names without a dot, so every file is copied.
int gCopyDirectoryContents(const char16_t* src, const char16_t* dst) { return gCopyDirectory(src, dst, u"*.*", true); }

int64_t gListDirectoryEntries(const char16_t* dir, const char16_t* pattern, bool dirs, CMemBuffer& arr) {
    // The array is emptied first, so an unreadable folder leaves it with no items.
    arr.FreeTextArray();
    std::string p = StripTrailingSeparators(Native(dir));
    int fd = p.empty() ? -1 : open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::vector<std::string> names;
    ReadNames(fd, names);
    for (const std::string& n : names) {
        struct stat st;
        if (fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // dirs chooses folders or everything else; links, even to folders, are listed among the
        // non-folders.
        if (S_ISDIR(st.st_mode) != dirs) continue;
        u16string name = FromNative(n.c_str());
        if (gMatchWildcard(pattern ? pattern : u"*", name.c_str())) arr.AppendTextCopy(name.c_str());
    }
    close(fd);
    return arr.GetItemCount();
}

int64_t gCollectFiles(const char16_t* dir, bool recursive, FileFilterProc filter, void* user, int64_t cut,
                      CMemBuffer& arr) {
    u16string d = Text(dir);
    if (d.empty()) return 0;
    while (d.size() > 1 && gIsPathSeparator(d.back())) d.pop_back();
    // The folder text ends in exactly one '/': "/a/b//" becomes "/a/b/", and "/" stays "/".
    if (d != u"/") d += u'/';
    // cut is clamped to 0 through the folder's length, so -1 keeps full paths and a large cut
    // leaves paths relative to dir.
    size_t k = std::min(size_t(cut < 0 ? 0 : cut), d.size());
    return Collect(Native(d.c_str()), d, recursive, filter, user, k, arr);
}

int64_t gCollectFilesByExtension(const char16_t* dir, const char16_t* ext, bool recursive, int64_t cut,
                                 CMemBuffer& arr) {
    u16string e = Text(ext);
    // "txt" becomes ".txt"; an empty extension becomes ".", which matches names that end in a dot.
    if (e.empty() || e[0] != u'.') e.insert(e.begin(), u'.');
    return gCollectFiles(dir, recursive, ExtensionFilter, &e, cut, arr);
}

int64_t gCollectFilesByName(const char16_t* dir, const char16_t* name, bool recursive, int64_t cut, CMemBuffer& arr) {
    u16string n = Text(name);
    // The whole name must match, ignoring ASCII case, at any depth when recursive.
    return gCollectFiles(dir, recursive, NameFilter, &n, cut, arr);
}
