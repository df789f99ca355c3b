// Paths, command lines and directories.
//
// Paths in memory are native ('/'); the functions also accept '\' as a
// separator, because stored forms write it, and write '/' themselves.
// Directory operations never follow a symbolic link: a link is handled as
// the link itself (copied as a link, deleted as a link, never descended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/membuffer.h"

inline bool gIsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }
// A folder path with a separator at its end ("" stays "").
inline std::u16string gWithPathSeparator(const char16_t* dir) {
    std::u16string s = dir ? dir : u"";
    if (!s.empty() && !gIsPathSeparator(s.back())) s += u'/';
    return s;
}

// --- path texts ---
// The directory part with its trailing separator; "" when there is none.
const char16_t* gGetDirectoryPart(const char16_t* path, CMemBuffer& buf);
// The extension ('.' included) of the file-name part; ".9.png" (any case)
// counts as one extension. Null when there is none.
const char16_t* gGetFileExtension(const char16_t* path);
// Joins base and rel with one separator, drops "." segments and folds ".."
// segments. An absolute rel ('/' or '\' first, or a drive letter, ':' and a
// separator) is answered unchanged. A trailing separator is kept. When a
// ".." would climb above the root of the base (or above the start of a
// relative base), the buffer is emptied and null is answered.
const char16_t* gCombinePath(const char16_t* base, const char16_t* rel, CMemBuffer& buf);
// The same for a native base folder, in which '\' is a character of a name
// as Linux has it: only '/' separates. `rel` is native too ('/' first is
// absolute), or, with `stored_rel`, a stored path whose '\' are separators
// ('/' or '\\' first is absolute; a drive path is answered unchanged).
const char16_t* gCombineNativePath(const char16_t* base, const char16_t* rel, bool stored_rel, CMemBuffer& buf);
// The path relative to a base directory ("../" where it leaves the base).
// Without a base, without any separator in the path, or when one is absolute
// and the other not, a copy of the path.
const char16_t* gMakeRelativeFilePath(const char16_t* path, const char16_t* base, CMemBuffer& buf);

// --- command lines ---
// A command line is an argument vector written with the Windows quoting
// rules: arguments are separated by blanks; a quoted part may hold blanks;
// backslashes before a quote are doubled and a quote inside an argument is
// written \". gSplitCommandLine is the exact inverse of this quoting.
//
// Appends one argument, quoted only when it needs to be (blank, quote or
// empty), preceded by a blank when the buffer holds text already.
void gAppendQuotedArgument(CMemBuffer& buf, const char16_t* arg);
// The program path (quoted as above) + ' ' + the argument text (which the
// caller has built with gAppendQuotedArgument or writes by hand).
const char16_t* gBuildCommandLine(const char16_t* program, const char16_t* args, CMemBuffer& buf);
// Splits a command line into its arguments; answers their count.
size_t gSplitCommandLine(const char16_t* cmd, std::vector<std::u16string>& argv);
// The directory part of the first argument of a command line.
const char16_t* gGetCommandLineProgramDir(const char16_t* cmd, CMemBuffer& buf);

// --- files and directories ---
// A file or directory stands at the path (a trailing separator is ignored).
bool gPathExists(const char16_t* path);
// The real path of a file or folder (every link and "." or ".." resolved);
// "" for an empty path or one that does not resolve.
// One entry of a folder listing: its name and the type the listing gives
// (DT_UNKNOWN, 0, where the file system gives none).
struct FOLDER_ENTRY {
    std::string name;
    unsigned char type = 0;
    bool operator<(const FOLDER_ENTRY& other) const { return name < other.name; }
};
// The entries of an open folder, read from its start, "." and ".." left
// out, in byte order of their names; false when it cannot be read. A
// folder just opened and not read yet is at its start already: `rewind`
// false spares the seek.
bool gReadFolderEntries(int dirfd, std::vector<FOLDER_ENTRY>& entries, bool rewind = true);
// The kind of a listed entry of the open folder `dirfd` (DT_DIR, DT_REG,
// ...): the listing's, or where it gives none, the entry's own status,
// never through a link (DT_UNKNOWN for anything but a folder or a plain
// file). False when the status cannot be had.
bool gFolderEntryKind(int dirfd, const FOLDER_ENTRY& entry, unsigned char& kind);

std::u16string gRealPath(const char16_t* path);
// gRealPath for the many paths of one build, most of them in a few folders:
// each folder is resolved once, and a file that is no link itself is its
// folder's real path and its name. Holds for as long as no folder of the
// paths given is moved or replaced.
class CRealPathCache {
public:
    std::u16string Get(const char16_t* path);
    std::u16string Get(const std::u16string& path) { return Get(path.c_str()); }

private:
    std::unordered_map<std::string, std::string> folders_;
};
// Creates a directory and its missing parents. An existing directory counts
// as success; a file (or anything else) standing at the path is a failure.
bool gCreateDirectoryPath(const char16_t* path);
// Directories that deletion refuses: an empty path, "/", the home folder and
// every folder that holds the home folder.
bool gIsProtectedDirectory(const char16_t* dir);
// What a deletion could not delete: the folder in which the first entry
// stayed (or that could not be read), and the system's reason.
struct DELETE_FAILURE {
    std::u16string folder;
    int error = 0;
};
// Mode 0 deletes everything and the directory itself; 1 deletes only files
// (every directory stays); 2 deletes files and subdirectories but keeps the
// top directory. An entry that cannot be deleted stays, and so do the
// folders that hold it; every other entry is still deleted. Answers 1 on
// success, else 0 with errno (and `failure`, when given) telling the first
// failure. Links inside are deleted as links, never followed. Refuses
// protected directories and a top path that is a symbolic link.
int gDeleteDirectoryTree(const char16_t* dir, int mode, DELETE_FAILURE* failure = nullptr);
// Mode 2 of the above after one trailing separator is removed; a missing
// directory counts as success.
int gEmptyDirectory(const char16_t* dir);
// Empties the place of a folder at once, for work that makes it anew: the
// folder (a real folder, not a link), when there is one, takes a new name in
// a folder of its own made below `aside` (made too when missing), to be
// removed later with all that `aside` holds. Removing a tree right before
// files are made costs the making: ext4 without a journal passes over every
// inode freed in the last seconds (up to about 40) each time it makes a
// file. Both must be on one file system. False, with nothing moved, when
// the folder cannot be moved; true when there is none. `moved_to` (when
// given) gets the folder's new path, "" when there was none.
bool gMoveFolderAside(const char16_t* folder, const char16_t* aside, std::u16string* moved_to = nullptr);
// The directory holds nothing but "." and "..". A missing directory is
// empty; an empty path or a directory that cannot be read is not.
bool gIsDirectoryEmpty(const char16_t* dir);
// Wildcard match of a name ('*' any run, '?' one unit, ASCII letters ignore
// case; a pattern ending in ".*" also matches names without that dot, so
// "*.*" matches every name).
bool gMatchWildcard(const char16_t* pattern, const char16_t* name);
// Copies the files matching `pattern` (and, when recursive, every
// subdirectory with its matching files) from src into the existing
// directory dst. Symbolic links are copied as links. 1 on success, 0 at the
// first failure; 0 with nothing copied when dst is src, or (recursive) lies
// below it.
int gCopyDirectory(const char16_t* src, const char16_t* dst, const char16_t* pattern, bool recursive);
int gCopyDirectoryContents(const char16_t* src, const char16_t* dst);
// Names in a directory matching a wildcard, either files (dirs false; every
// entry that is not a directory) or subdirectories, in code-unit order, into
// a text array (freed first). Answers the count.
int64_t gListDirectoryEntries(const char16_t* dir, const char16_t* pattern, bool dirs, CMemBuffer& arr);
// Appends to arr the full paths of the files under dir (recursively when
// asked) that pass the filter (full path, name, user data); each stored path
// loses its first min(cut, length of dir with its separator) units. Entries
// come in code-unit order. Answers the number added.
using FileFilterProc = bool (*)(const char16_t* full_path, const char16_t* name, void* user);
int64_t gCollectFiles(const char16_t* dir, bool recursive, FileFilterProc filter, void* user, int64_t cut,
                      CMemBuffer& arr);
// The same with the filter "the name ends with the extension" (ASCII case
// ignored; '.' put in front when missing).
int64_t gCollectFilesByExtension(const char16_t* dir, const char16_t* ext, bool recursive, int64_t cut,
                                 CMemBuffer& arr);
// The same with the filter "the name equals name" (ASCII case ignored).
int64_t gCollectFilesByName(const char16_t* dir, const char16_t* name, bool recursive, int64_t cut, CMemBuffer& arr);
