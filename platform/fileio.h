// Files on Linux: stored paths may use '\' or '/', paths in memory are native
// ('/' separates; '\' is a character of a name, as Linux has it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/types.h>

// UTF-16 path to a native UTF-8 path, every character kept (a stored
// path's separators are made '/' where it is read).
std::string gNativePath(const char16_t* path);
std::string gNativePath(const std::u16string& path);
// fopen on a UTF-16 path; the descriptor is close-on-exec.
FILE* gOpenFile(const char16_t* path, const char* mode);
// Folders whose files are written without ever following a link: while
// an area is registered, every write that goes through this file (the
// atomic saves in every mode, prepared saves, series, set-aside output,
// temporary files beside a file) and every caller of
// gClearLinksOnWritePath for a path below `area` first walks from `root`
// (the solution's folder, which may itself be reached through a link of
// the user's) down to the file without following any link: a symbolic link
// standing where a folder belongs is removed as a link (what it leads to is
// never touched) and a real folder made in its place (and the folders below
// it on the way to the file, which stood behind the link); a link standing for
// the file itself, or a file that another name links to (hard link), is
// removed, so that a new file is written and the other name keeps its
// bytes. Areas nest and may be registered by several threads; each lives as
// long as its object.
class CLinkFreeWriteArea {
public:
    CLinkFreeWriteArea(const std::string& root, const std::string& area);
    ~CLinkFreeWriteArea();
    CLinkFreeWriteArea(const CLinkFreeWriteArea&) = delete;
    CLinkFreeWriteArea& operator=(const CLinkFreeWriteArea&) = delete;

private:
    std::string root_, area_;
};
// The walk described above for a path below a registered area (nothing
// for any other path); `folder`: the path names a folder (it is made where
// a link stood). False with errno when a link could not be removed or its
// folder not made; a part that is missing stops the walk (made or refused
// by the writer).
bool gClearLinksOnWritePath(const std::string& native_path, bool folder = false);
// The same walk from an explicit root for a path below it, registered or not.
bool gClearLinksBelow(const std::string& root, const std::string& native_path, bool folder);
// Moves a file or folder of this process's own (`from`, which a tool wrote
// in a folder no one else enters) to `native_path` the way the writers
// above write: below a registered area the way down is walked and cleared
// first, and the folder that receives it is then reached from the area's
// root without following any link, so that it lands where the path names.
// A file there is replaced (a link or a second name there is removed
// first, its target keeps its bytes); a folder there must be empty.
// False with errno (EXDEV: the two lie on different file systems).
bool gMoveIntoPlace(const std::string& from, const std::string& native_path, bool folder);

// Writes a file atomically: a temporary file in the same folder is written,
// flushed and synced, then renamed over the target. On failure the old file
// is left whole, the temporary file removed and errno (and gLastSaveError)
// tells why. A symbolic link at the path is followed: the file it names is
// replaced and the link stays (below a CLinkFreeWriteArea the link is
// removed instead and a file written in its place).
// With kWriteNewOnly an existing file is never replaced: the write fails with
// errno EEXIST, also for a file that appeared while the temporary was written.
// kOutputNewOnly is for output that every run makes anew in a folder it
// emptied, which a crash cannot make worse than the next run makes it: the
// new file is made exclusively under its own name (never replacing one),
// written and not synced; a failing step removes it again. Every stored file
// is saved with one of the other two.
enum class AtomicWriteMode { kReplace, kWriteNewOnly, kOutputNewOnly };
bool gWriteFileAtomic(const std::string& native_path, const void* data, size_t n,
                      AtomicWriteMode mode = AtomicWriteMode::kReplace);

// Output as kOutputNewOnly writes it, made from a file the last run left
// and that was set aside since: the file at `relative` ("a/b/name", native)
// below the set-aside folder `set_aside_root` is moved to `native_path`
// (never replacing a file there) and written over, so that no new file has
// to be made. The set-aside tree is walked from the root's folder down
// without following any link (the root itself must be no link either): a
// file reached through a link is never taken. Only a regular file of this
// user with one name and the mode a new file would get is taken; when
// anything fails after the move it is gone from both places and the answer
// is false, with errno EEXIST when a file stood at `native_path` already
// (left as it was).
bool gWriteOutputOverSetAside(const std::string& set_aside_root, const std::string& relative,
                              const std::string& native_path, const void* data, size_t n);

// Whether a file of `bytes` could be written in the folder of a native
// path now: a temporary file beside it is given that much room and removed
// again. False with errno telling why not (ENOSPC on a full disk, EDQUOT
// past a quota, or why no file can be made there). The kShortWrite test
// fault answers ENOSPC, as a full disk does.
bool gHasRoomBeside(const std::string& native_path, int64_t bytes);

// A save as gWriteFileAtomic(kReplace) makes it, in two steps that may run
// on two threads one after the other: Prepare writes and syncs the new
// bytes into a temporary file beside the file, Commit gives that file the
// name. A save not committed (Drop, or its end) removes its temporary file
// and leaves the old file as it was. Each answers false with errno (and
// Commit gLastSaveError) telling why; a failed Prepare makes Commit fail
// with its reason.
class CPreparedSave {
public:
    CPreparedSave() = default;
    ~CPreparedSave() { Drop(); }
    CPreparedSave(const CPreparedSave&) = delete;
    CPreparedSave& operator=(const CPreparedSave&) = delete;

    bool Prepare(const std::string& native_path, const void* data, size_t n);
    bool Commit();
    void Drop();

private:
    std::string target_, tmp_;
    int error_ = 0;
};

// Saves a series of stored files as gWriteFileAtomic(kReplace) saves each:
// the new bytes go to a temporary file in the same file system, which is
// flushed and synced and then takes the file's name in one step. Files
// that carry a check of their own, which their reader tests before it
// trusts a byte (compile caches), may skip the sync: a crash can then
// leave such a file torn, and its reader rejects it and builds it again.
// A failed save still leaves the old file whole either way. The
// series keeps one temporary file for all its saves: it trades names with
// the file it replaces, so that it then holds the replaced bytes, and the
// next save writes over those. Replacing files thus makes and frees no
// inode, and mostly writes over blocks already allocated. A file that
// another name links to, or a link, is never written through: the
// temporary file is made anew instead. Ending the series removes it.
class CAtomicFileSeries {
public:
    enum class Sync { kEachFile, kNone };
    explicit CAtomicFileSeries(Sync sync = Sync::kEachFile) : sync_(sync) {}
    ~CAtomicFileSeries();
    CAtomicFileSeries(const CAtomicFileSeries&) = delete;
    CAtomicFileSeries& operator=(const CAtomicFileSeries&) = delete;

    // As gWriteFileAtomic(native_path, data, n): on failure the old file is
    // left whole and errno tells why.
    bool Write(const std::string& native_path, const void* data, size_t n);

private:
    bool WriteUnrecorded(const std::string& native_path, const void* data, size_t n);
    void DropSpare();

    Sync sync_;
    int spare_fd_ = -1;
    mode_t spare_mode_ = 0;  // the temporary file's permission bits
    std::string spare_path_;
};

// The reason (an errno value) of the last save on this thread that
// failed, by gWriteFileAtomic or a series; 0 after gClearLastSaveError.
int gLastSaveError();
void gClearLastSaveError();
// The reason an errno value gives, in the IDE's language: a text of its own
// for the reasons users meet (no space, no permission, not found, exists,
// a folder, read-only file system, too long a name, I/O error...), the
// number for the rest.
std::u16string gSystemErrorText(int error);

// Temporary files of saves are named ".tessor-save-<process id>-XXXXXX" in
// the folder of the file they are for: short, so that a file whose name is
// as long as a name may be gets one too, and marked with the process that
// writes them, so that what a crash left can be told apart.
// Makes such a file (empty) beside `native_path`, for output that a tool
// writes and that is moved into place when whole; false with errno.
bool gMakeTempFileBeside(const std::string& native_path, std::string& tmp);
// Whether a file name has that form; `pid` receives its process id.
bool gIsTempFileName(const char* name, pid_t* pid = nullptr);
// Removes the plain files of that form in a folder whose process has
// ended, and in its subfolders `depth` levels down (never through a link);
// answers how many. Files of a process that still runs stay.
int gRemoveStaleTempFiles(const std::string& native_folder, int depth = 0);

// Test hook: the step at which gWriteFileAtomic fails on purpose, so tests
// can check that every caller keeps the old file and reports the failure.
// kShortWrite writes part of the data before failing; kFlush fails closing
// the temporary file.
enum class AtomicWriteFault { kNone, kCreateTemp, kShortWrite, kFlush, kSync, kRename };
void gSetAtomicWriteFault(AtomicWriteFault step);
