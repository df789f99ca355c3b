// A filter: a folder-like node of the solution tree that holds document
// files and child filters. A project (qproject.h) is a filter of type 1.
//
// Filters are stored as rows of a text property table under a key prefix
// (prefix, '.', key): "collapsed", "type", "files.num_files",
// "files.file<i>.*", "child_filter.num_child_filters",
// "child_filter.filter<j>.*" and "name".
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"

class CQDocFile;
class CQFilter;
class CQProject;
class CQSolution;
class CTextPropertyTable;
class CUniqueStringArray;
class CEditingPropTable;

// The message of a name that breaks the name rule.
std::u16string gInvalidNameMessage(const std::u16string& name);
// Appends a message to an error text, on a line of its own.
void gAppendErrorLine(CMemBuffer& error, const std::u16string& message);
// After a failed save of `path`: a line with the path and the system's
// reason (gLastSaveError), when one is known.
void gAppendSaveErrorReason(CMemBuffer& error, const std::u16string& path);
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
// The bytes of a file; false when it cannot be read.
bool gReadWholeFile(const std::u16string& path, std::string& bytes);
// Reads a table file's bytes (FF FE and UTF-16 text) into a table; false
// when they do not read as one.
bool gReadTableBytes(const std::string& bytes, CTextPropertyTable& table);

// Writes a table file unless it already holds the table; false, with the
// reason appended to `error`, when the file is read-only or its save fails.
// With the records of the solution: a file whose table equals what was
// last read or written is left alone (the file keeps what another program
// wrote there since); a changed table over a file that changed on disk
// since asks first (Yes writes, No keeps the disk's file, Cancel writes
// nothing and answers false with the records marked cancelled).
bool gWriteTableFileIfChanged(const CTextPropertyTable& table, const std::u16string& path, CMemBuffer& error,
                              CTableFileRecords* records = nullptr);
// Why a solution, project or group file could not be read into the table
// (unreadable, a syntax error or an over-long value, with its line).
std::u16string gTableFileErrorMessage(const CTextPropertyTable& table, const std::u16string& path);
// A file whose format version this system does not read.
std::u16string gFormatVersionMessage(const std::u16string& path, int64_t version, int64_t supported);
// A value of a solution or project file that reads but breaks a rule: the
// file and the line of the key's row (or, for a row that is missing, the
// line where the file ends), then the message. The message alone when the
// table was not read with its rows' lines.
std::u16string gStoredRowMessage(const CTextPropertyTable& table, const std::u16string& key,
                                 const std::u16string& message);
// Reads a solution or project file into the table (with its rows' lines)
// and checks its "doc_format_version"; false with the reason appended to
// `error`.
bool gLoadVersionedTableFile(const std::u16string& path, int32_t version, CTextPropertyTable& table,
                             CMemBuffer& error);

// The documents of one project by path and by file name, and each filter's
// documents by path, for adding many documents at once (a document group):
// each check is then a look-up in place of a walk over every document.
// Built on first use; AddDocFileByName keeps it up to date. Valid while no
// document is added or removed other than through it.
struct DOC_NAME_INDEX {
    const CQProject* project = nullptr;
    std::unordered_map<std::u16string, int64_t> paths;
    std::unordered_map<std::u16string, int64_t> file_names;
    std::unordered_map<const CQFilter*, std::unordered_map<std::u16string, CQDocFile*>> filter_docs;
};

class CQFilter : public CCommonBaseWithDestroyer {
public:
    static constexpr int64_t kMaxDocFiles = 65535;
    static constexpr int64_t kMaxChildFilters = 255;
    enum : int { TYPE_FILTER = 0, TYPE_PROJECT = 1 };

    explicit CQFilter(CQFilter* parent = nullptr, const std::u16string& name = u"");
    ~CQFilter() override;
    CQFilter(const CQFilter&) = delete;
    CQFilter& operator=(const CQFilter&) = delete;

    // --- virtual operations ---
    virtual int GetType() const { return TYPE_FILTER; }
    // Reads the filter from the rows under `prefix`. A failed load leaves
    // the partly built filter to the caller to discard.
    virtual bool Load(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
                      const std::u16string& base_folder, CMemBuffer& error);
    // Adds the filter's rows under `prefix`: documents in path order, child
    // filters in name order, whatever the order in memory.
    virtual bool Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                      CMemBuffer& error) const;
    // A project was renamed (its old name is still its name) or removed;
    // a plain filter passes the notice on to its child filters.
    virtual void OnProjectNameChanged(CQProject* project, const std::u16string& new_name);
    virtual void OnProjectRemoved(CQProject* project);

    // --- fields ---
    CQFilter* GetParent() const { return parent_; }
    void SetParent(CQFilter* parent) { parent_ = parent; }
    bool IsCollapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed) { collapsed_ = collapsed; }
    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    // A number no other filter of this process carries: a filter renamed or
    // moved is still the filter it was.
    uint64_t GetSerial() const { return serial_; }
    int64_t GetDocFileCount() const { return int64_t(docs_.size()); }
    CQDocFile* GetDocFile(int64_t i) const { return docs_[size_t(i)]; }
    int64_t GetChildCount() const { return int64_t(children_.size()); }
    CQFilter* GetChild(int64_t i) const { return children_[size_t(i)]; }
    // The solution of the tree (the nearest node that knows it).
    CQSolution* GetSolution() const;
    void SetSolution(CQSolution* solution) { solution_ = solution; }
    // The first ancestor-or-self of type project, or null.
    CQProject* GetProject() const;

    // --- building the tree ---
    // Walks a '/'-separated path of filter names (a leading '/' skipped)
    // below this filter, creating the missing ones (collapsed when asked).
    // `all_existed` tells whether nothing was created. Null on a bad name or
    // a full filter.
    CQFilter* FindOrAddFilterPath(const std::u16string& path, bool* all_existed = nullptr,
                                  bool create_collapsed = false);
    // Appends a new document file for the path (made absolute); null when
    // the filter holds kMaxDocFiles already.
    CQDocFile* AddDocFile(const std::u16string& path);
    // The base name must follow the name rule, then CheckDocFileName.
    bool ValidateDocFileName(const std::u16string& path, CMemBuffer& error) const;
    // The file must go into a project, its file name must be new in that
    // project and no child filter may carry its base name.
    bool CheckDocFileName(const std::u16string& path, CMemBuffer& error) const;
    bool CheckDocFileName(const std::u16string& path, CMemBuffer& error, DOC_NAME_INDEX& index) const;
    // A ".qgrp" path adds a document group, any other path a document file.
    bool AddExistingFile(const std::u16string& path, CMemBuffer& error);
    // The entry of the path when this filter lists it already; else the
    // validated new entry; null on failure.
    CQDocFile* AddDocFileByName(const std::u16string& path, CMemBuffer& error);
    // The same, answered from an index of the project's documents.
    CQDocFile* AddDocFileByName(const std::u16string& path, CMemBuffer& error, DOC_NAME_INDEX& index);
    // A new plain child filter; null for a bad name or a full filter.
    CQFilter* AddChildFilter(const std::u16string& name, CMemBuffer* error = nullptr);
    // A new project below this filter; its project file is written first
    // and the project is added only when that succeeds.
    CQProject* CreateProject(CQSolution* solution, const PROJECT_TYPE* type, const std::u16string& name,
                             const std::u16string& project_file, CMemBuffer& error);
    // Inside a project whose project file was missing (it takes nothing).
    bool IsInUnavailableProject() const;
    // Moves a node from its parent's list to the end of this filter's list.
    bool AdoptChildFilter(CQFilter* child);
    bool AdoptDocFile(CQDocFile* doc);
    // Takes a child out of the list without destroying it (the caller owns
    // it then); false when it is not a child of this filter.
    bool DetachChildFilter(CQFilter* child);
    bool DetachDocFile(CQDocFile* doc);

    // --- lookups ---
    // Index of a child filter or document in its list, -1 when absent.
    int64_t FindItemIndex(const CQFilter* child) const;
    int64_t FindItemIndex(const CQDocFile* doc) const;
    // A child filter of that name or a document of that path.
    bool IsNameTaken(const std::u16string& name) const;
    // prefix + (1 + the highest number that a child name or a document's
    // base name carries right after the prefix).
    std::u16string MakeUniqueChildName(const std::u16string& prefix) const;
    // Depth-first, exact name; type -1 any; `skip` is passed over.
    CQFilter* FindFilterByName(const std::u16string& name, int type = -1, const CQFilter* skip = nullptr) const;
    CQProject* FindProjectByFile(const std::u16string& path) const;
    CQProject* FindFirstProject() const;
    CQDocFile* FindDocFileByPath(const std::u16string& path) const;  // this filter only
    CQDocFile* FindDocFileInTree(const std::u16string& path) const;  // the whole subtree
    void CollectDocFileNames(CUniqueStringArray& names) const;
    void CollectFilters(std::vector<CQFilter*>& filters) const;
    int64_t CountFilters() const;
    void CollectProjects(std::vector<CQProject*>& projects) const;
    void CollectDocFiles(std::vector<CQDocFile*>& docs) const;  // the whole subtree, depth-first

    // --- copies ---
    // A deep copy of a plain filter (null for a project or a tree holding a
    // failed child); the copy belongs to `new_parent` but is not listed there.
    CQFilter* Clone(CQFilter* new_parent) const;
    // Between two plain filters of one parent: swaps the collapsed flag, the
    // name and both lists.
    bool SwapContents(CQFilter& other);
    // Releases every document and child filter.
    void RemoveAll();

protected:
    void MarkModified() const;
    // The filter part of Load and Save (prefix rows, documents, children).
    bool LoadFilter(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
                    const std::u16string& base_folder, CMemBuffer& error);
    bool SaveFilter(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                    CMemBuffer& error) const;

    CQFilter* parent_;
    CQSolution* solution_ = nullptr;
    uint64_t serial_;
    bool collapsed_ = false;
    std::u16string name_;
    std::vector<CQDocFile*> docs_;
    std::vector<CQFilter*> children_;
};

// Where the nodes of a tree lie, for comparing two versions of one stored
// file: each document's path and each project's project file with the names
// of the filters down to it ("a/b"; empty directly in the top), and the
// chain of every plain filter. A project is not entered.
struct TREE_PLACES {
    std::map<std::u16string, std::u16string> docs;
    std::map<std::u16string, std::u16string> projects;
    std::set<std::u16string> filters;
};
void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places);
// The parts of a merge after "No" that know each entry by who it is, not
// by its name: before the fields are compared, the renames of documents and
// filters that each side made since the version last read or written are
// found (this IDE's from its own record, the other program's from the
// files: a document whose file is gone and a new one that is the same file,
// or alone in its folder; a filter gone and a new one beside it holding what
// it held), the other program's are taken into the model where this IDE
// left the name as it was (a document's everywhere in the solution), and
// the places of the three versions are given in the model's names. A
// document's name and place, and a filter's name and content, are then
// separate fields. `top` is the model's tree of the stored file (a project,
// or the solution's root), `base` and `disk` scratch trees of the version
// last read or written and of the disk's; `record` is the file's.
class CTreeMerge {
public:
    CTreeMerge(CQFilter& top, const CQFilter& base, const CQFilter& disk, CTableFileRecords::RECORD& record,
               const std::u16string& file);
    // Finds and takes the renames; where both sides renamed a filter,
    // `both_changed` gets the entry.
    void Prepare(std::vector<std::u16string>& both_changed);
    // The places of the three versions, in the model's names.
    TREE_PLACES base, disk, own;
    // A document of the version last read or written or of the disk's, by
    // its path in the model's names; null when that version has none.
    CQDocFile* BaseDoc(const std::u16string& path) const;
    CQDocFile* DiskDoc(const std::u16string& path) const;
    // The plain filters that stay when empty: the disk's, and those this
    // IDE made.
    std::set<std::u16string> KeptFilters() const;

private:
    void MatchFilters(std::vector<std::u16string>& both_changed);
    void MatchDocs();
    // Whether the project (or solution) file that holds `doc` in the model
    // listed it as last read or written before the save going on now.
    bool ListedSettledWhereHeld(const CQDocFile& doc) const;
    // Whether the file at `path` is one that a version of this file listed
    // under another name, at which nothing stands now, and which the
    // model's tree of this file (`own`) no longer lists.
    bool ListedHereBeforeUnderAnotherName(const std::u16string& path,
                                          const std::map<std::u16string, const CQDocFile*>& own) const;

    CQFilter& top_;
    const CQFilter& base_top_;
    const CQFilter& disk_top_;
    CTableFileRecords::RECORD& record_;
    std::u16string file_;
    // each scratch version's places as found, and its paths that differ in
    // the model's names
    TREE_PLACES base_places_found_, disk_places_found_;
    std::map<std::u16string, std::u16string> base_paths_, disk_paths_;
    std::map<std::u16string, CQDocFile*> base_docs_, disk_docs_;
    // the other program's names for documents this IDE moved to another
    // project: they stay there
    std::set<std::u16string> left_out_;
};
// Removes the plain filters below `top` whose chain is not among `kept` and
// that hold nothing in their whole subtree (a project counts as something).
void gPruneEmptyFilters(CQFilter& top, const std::set<std::u16string>& kept);

// The bytes of a table's file form, and of a settings group's rows, for
// comparing versions of one entry.
std::string gTableRows(const CTextPropertyTable& table);
std::string gSettingRows(CEditingPropTable& settings);
// After "No" to the question about a file changed on disk: the note that
// both this IDE and the other program changed `what` in the file, and that
// this IDE's change was kept.
std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what);

// Prefix, '.', key; no '.' with an empty prefix.
std::u16string gJoinKey(const std::u16string& prefix, const char16_t* key);
