// Files on Linux: stored paths may use '\' or '/', paths in memory are native.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// UTF-16 path to a native UTF-8 path; every '\' becomes '/'.
std::string gNativePath(const char16_t* path);
std::string gNativePath(const std::u16string& path);
// fopen on a UTF-16 path; the descriptor is close-on-exec.
FILE* gOpenFile(const char16_t* path, const char* mode);
// Writes a file atomically: a temporary file in the same folder is written,
// flushed and synced, then renamed over the target. On failure the old file
// is left whole, the temporary file removed and errno tells why.
// With kWriteNewOnly an existing file is never replaced: the write fails with
// errno EEXIST, also for a file that appeared while the temporary was written.
enum class AtomicWriteMode { kReplace, kWriteNewOnly };
// kSynced waits for the bytes to reach the disk before the rename, so that a
// crash leaves the old file or the new one whole: every stored file is saved
// so. kUnsynced is for output that every run makes anew in a folder it
// emptied, which a crash cannot make worse than the next run makes it. A
// failing step still leaves the old file whole (or no file). A new file that
// is not synced is written under its own name, with no temporary file to
// rename.
enum class AtomicWriteSync { kSynced, kUnsynced };
bool gWriteFileAtomic(const std::string& native_path, const void* data, size_t n,
                      AtomicWriteMode mode = AtomicWriteMode::kReplace,
                      AtomicWriteSync sync = AtomicWriteSync::kSynced);

// Test hook: the step at which gWriteFileAtomic fails on purpose, so tests
// can check that every caller keeps the old file and reports the failure.
// kShortWrite writes part of the data before failing; kFlush fails closing
// the temporary file.
enum class AtomicWriteFault { kNone, kCreateTemp, kShortWrite, kFlush, kSync, kRename };
void gSetAtomicWriteFault(AtomicWriteFault step);
