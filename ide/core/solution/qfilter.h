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
#include "ide/core/solution/storedkeys.h"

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
// The bytes of a file; false when it cannot be read.
bool gReadWholeFile(const std::u16string& path, std::string& bytes);
// Reads a table file's bytes (FF FE and UTF-16 text) into a table; false
// when they do not read as one.
bool gReadTableBytes(const std::string& bytes, CTextPropertyTable& table);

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
// and checks its "doc_format_version" and that the file's form holds every
// key (storedkeys.h); false with the reason appended to `error`.
bool gLoadVersionedTableFile(const std::u16string& path, int32_t version, CTextPropertyTable& table,
                             CMemBuffer& error, StoredFileForm form);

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
    // The merge's: this filter takes the documents and child filters of
    // `other`, which takes this one's (any two filters).
    void TakeEntriesOf(CQFilter& other);
    // `now` (detached) takes the place of `was`, which is detached.
    bool ReplaceDocFile(CQDocFile* was, CQDocFile* now);
    bool ReplaceChild(CQFilter* was, CQFilter* now);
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


// Prefix, '.', key; no '.' with an empty prefix.
std::u16string gJoinKey(const std::u16string& prefix, const char16_t* key);
