// The merge's records: what this IDE last read from or wrote to each
// solution and project file, and who the entries of that version were
// (each plain filter by its serial, each document by the file its path led
// to). They decide whether a save writes a file at all (not when the model
// is what was last written, so that another program's later change stays),
// when it asks before writing over a file another program changed, how old
// a file's listing of a document is (a move saved whole before is not one
// this save writes), and they give the tree merge (treemerge.h) this IDE's
// own renames to tell from the other program's.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/membuffer.h"

class CQFilter;
class CTextPropertyTable;
class CEditingPropTable;

// Which file a path leads to (its device and inode): a file renamed keeps it.
struct FILE_ID {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FILE_ID&) const = default;
};
// False when nothing can be found at the path.
bool gFileIdOf(const std::u16string& path, FILE_ID& id);
// What the IDE last read from or wrote to each solution and project file:
// the file's bytes then, and the bytes the model writes for what it held
// then. A save writes a file only when the model changed since, and asks
// before it writes over a file that another program changed since.
class CTableFileRecords {
public:
    struct RECORD {
        bool disk_known = false;
        std::string disk;  // the file's bytes when it was last read or written
        bool model_known = false;
        std::string model;  // the model's bytes for the file at that time
        // The disk's version no longer fits the model although the model's
        // bytes did not change (it names projects by names they no longer
        // carry): the next save writes it.
        bool model_stale = false;
        // Who the entries of the model's version were, for telling a rename
        // from a removal and an addition in a merge: each plain filter's
        // chain by the filter's serial, and each document's file by its path
        // (a path whose file could not be found keeps what it had).
        std::map<uint64_t, std::u16string> filter_chains;
        std::map<std::u16string, FILE_ID> doc_files;
        // The documents of that version, each with the count of whole saves
        // (and reads) of the solution before the one in which the file
        // began to list it, under this name or one its file had before
        // (see NoteSolutionSettled).
        std::map<std::u16string, int64_t> listed_since;
        // The documents that version listed while nothing stood at their
        // path, where this IDE wrote it over another version (by "Yes",
        // after the other program had renamed them) and the file still
        // holds that write: this IDE's listing, not one the other program
        // left behind.
        std::set<std::u16string> written_without_file;
        bool just_written = false;  // (until NoteEntries)
    };
    // The file was just read: its bytes are taken (a missing file: none).
    void NoteRead(const std::u16string& path);
    // The file holds these bytes, which are also the model's.
    void NoteWritten(const std::u16string& path, const std::string& bytes, bool wrote = false);
    void NoteModel(const std::u16string& path, const std::string& bytes);
    RECORD* Find(const std::u16string& path);
    const RECORD* Find(const std::u16string& path) const {
        return const_cast<CTableFileRecords*>(this)->Find(path);
    }
    // The file a document of `path` was when a version of any file that
    // listed it was last read or written; null when none knew it.
    const FILE_ID* FindDocFile(const std::u16string& path) const;
    // After a read or write of the file whose model's bytes are `bytes`:
    // the entries of the tree below `top` are who that version's were.
    void NoteEntries(const std::u16string& path, const std::string& bytes, const CQFilter& top);
    // The next write of the file writes the model even where its bytes are
    // those last known (see RECORD::model_stale).
    void NoteModelStale(const std::u16string& path) { records_[path].model_stale = true; }
    // A save of the whole solution ended with every file written, or the
    // solution was read: what the files list now was there for any other
    // program to read.
    void NoteSolutionSettled() { ++settled_; }
    // Whether the version of `file` last read or written lists the
    // document, and did so before the save going on now (a document moved
    // there by a change this IDE has not yet saved whole does not count),
    // under this name or one its file had there before.
    bool ListsSettled(const std::u16string& file, const std::u16string& doc) const;
    void Clear() {
        records_.clear();
        kept_.clear();
    }

    // While set, a write only takes the model's bytes (the baseline after a
    // read) and writes nothing.
    bool recording_model = false;
    // The user cancelled a write over a file changed on disk; taken by the
    // caller, which then shows no failure.
    bool TakeCancelled() {
        const bool was = cancelled_;
        cancelled_ = false;
        return was;
    }
    void SetCancelled() { cancelled_ = true; }
    // The user answered "No" for this file: its disk's version was kept;
    // taken by the writer, which reads it again.
    void NoteDiskKept(const std::u16string& path) { kept_.push_back(path); }
    bool TakeDiskKept(const std::u16string& path) { return std::erase(kept_, path) > 0; }
    // The tree of a project changed under the solution's views (a disk's
    // version read again); taken by the view that shows the tree.
    void NoteTreeReloaded();
    bool TakeTreeReloaded() { return std::exchange(tree_reloaded_, false); }
    // How many times a disk's version was read again, for writers that
    // build a file from names a reload may change.
    int64_t GetReloadCount() const { return reloads_; }

private:
    // The file a document of `path` was, as `record`'s version knew it,
    // else as any version that listed it knew it; null when none did.
    const FILE_ID* KnownFileOf(const RECORD& record, const std::u16string& path) const;

    std::unordered_map<std::u16string, RECORD> records_;
    bool cancelled_ = false;
    std::vector<std::u16string> kept_;
    bool tree_reloaded_ = false;
    int64_t reloads_ = 0;
    int64_t settled_ = 0;
};

// Writes a table file unless it already holds the table; false, with the
// reason appended to `error`, when the file is read-only or its save fails.
// With the records of the solution: a file whose table equals what was
// last read or written is left alone (the file keeps what another program
// wrote there since); a changed table over a file that changed on disk
// since asks first (Yes writes, No keeps the disk's file, Cancel writes
// nothing and answers false with the records marked cancelled).
bool gWriteTableFileIfChanged(const CTextPropertyTable& table, const std::u16string& path, CMemBuffer& error,
                              CTableFileRecords* records = nullptr);

// The bytes of a table's file form, and of a settings group's rows, for
// comparing versions of one entry.
std::string gTableRows(const CTextPropertyTable& table);
std::string gSettingRows(CEditingPropTable& settings);
