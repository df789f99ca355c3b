// The merge's records: what this IDE last read from or wrote to each
// solution and project file, who the entries of that version were (each
// plain filter by its serial, each document entry by its serial and by the
// file its path led to). They decide whether a save
// writes a file at all (not when the model is what was last written, so
// that another program's later change stays), when it asks before writing
// over a file another program changed, and they give the merge after "No"
// (treemerge.h) this IDE's own changes to replay.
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

// Which file a path leads to (a file renamed keeps it): its device and
// inode, and when it was made (in nanoseconds; 0 where the file system does
// not keep it), so that a new file that was given the inode of one that
// went (a document saved by another program replaces its file) is another
// file.
struct FILE_ID {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t birth = 0;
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
        // Who the entries of the model's version were, for replaying this
        // IDE's changes on another version: each plain filter's chain by the
        // filter's serial, and each document's file by its path (a path
        // whose file could not be found keeps what it had; a save of the
        // document here, which gives it a new file, refreshes it).
        std::map<uint64_t, std::u16string> filter_chains;
        std::map<std::u16string, FILE_ID> doc_files;
        // And each document entry's path by the entry's serial: a document
        // moved here from another project, or made anew, is new to that
        // version even under a path it listed.
        std::map<uint64_t, std::u16string> doc_entries;
        // The file was read (or taken from disk) since: its entries are the
        // files their paths lead to now. Otherwise a path known already
        // keeps the file it was known as (another program may have given
        // the name to another file since).
        bool files_read = false;
    };
    // The file was just read: its bytes are taken (a missing file: none).
    void NoteRead(const std::u16string& path);
    // The file holds these bytes, which are also the model's.
    void NoteWritten(const std::u16string& path, const std::string& bytes);
    void NoteModel(const std::u16string& path, const std::string& bytes);
    RECORD* Find(const std::u16string& path);
    // The file a document of `path` was when a version of a file that
    // listed it was last read or written (the latest); null when none knew
    // it.
    const FILE_ID* FindDocFile(const std::u16string& path) const;
    // This IDE renamed a document that `file` lists (its file went with it).
    void NoteDocRenamed(const std::u16string& file, const std::u16string& new_path);
    // This IDE saved a document (its file replaced, a new inode): the
    // records know the new file by its path.
    void NoteDocFileReplaced(const std::u16string& path);
    // After a read or write of the file whose model's bytes are `bytes`:
    // the entries of the tree below `top` are who that version's were.
    void NoteEntries(const std::u16string& path, const std::string& bytes, const CQFilter& top);
    // The next write of the file writes the model even where its bytes are
    // those last known (see RECORD::model_stale).
    void NoteModelStale(const std::u16string& path) { records_[path].model_stale = true; }
    void Clear() {
        records_.clear();
        latest_ids_.clear();
        kept_.clear();
        changed_.clear();
    }
    // The files whose model this IDE changed and wrote since the last take
    // (the solution's merge keeps a project it uses); the list empties.
    std::set<std::u16string> TakeChangedFiles() { return std::exchange(changed_, {}); }
    // This IDE's changes to the file were written, also where the bytes are
    // those last known (a merge after "No" can come out so).
    void NoteChanged(const std::u16string& path) { changed_.insert(path); }

    // While set, a write only takes the model's bytes (the baseline after a
    // read) and writes nothing.
    bool recording_model = false;
    // While set, a write is of a version taken from disk (with a name kept
    // here): no change of this IDE's.
    bool writing_taken = false;
    // The user cancelled a write over a file changed on disk; taken by the
    // caller, which then shows no failure.
    bool TakeCancelled() { return std::exchange(cancelled_, false); }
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
    std::unordered_map<std::u16string, RECORD> records_;
    bool cancelled_ = false;
    std::vector<std::u16string> kept_;
    bool tree_reloaded_ = false;
    int64_t reloads_ = 0;
    std::set<std::u16string> changed_;
    std::map<std::u16string, FILE_ID> latest_ids_;  // each path's file as last noted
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
