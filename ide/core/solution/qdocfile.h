// One document file of the solution tree: its absolute path, its settings
// group, and the opened plug-in document while the project's type works
// with the file.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/membuffer.h"
#include "ide/core/solution/solutionsettings.h"

class CQFilter;
class CQinComDoc;
class CQSolution;
class CTextPropertyTable;

class CQDocFile : public CCommonBaseWithDestroyer {
public:
    explicit CQDocFile(CQFilter* parent);
    ~CQDocFile() override;
    CQDocFile(const CQDocFile&) = delete;
    CQDocFile& operator=(const CQDocFile&) = delete;

    CQFilter* GetParent() const { return parent_; }
    void SetParent(CQFilter* parent) { parent_ = parent; }
    // Which entry this is, for the lifetime of the process (an entry moved
    // or renamed stays itself; one made anew is another).
    uint64_t GetSerial() const { return serial_; }
    const std::u16string& GetPath() const { return path_; }
    CQDocFileSetting& GetSettings() { return settings_; }
    const CQDocFileSetting& GetSettings() const { return settings_; }
    CQinComDoc* GetOpenDocument() const { return open_doc_; }

    // Stores the path (absolute, native). When the owning project's type
    // accepts the file's extension, the document is opened through the
    // solution's open-document table and held; otherwise none is held.
    void SetFileName(const std::u16string& path);
    // The merge's: the entry is listed under the path the disk's version
    // gives its file; the open document it holds stays (no rename of its
    // own; see CQSolution::TakeMergedDocPaths).
    void RebindPath(const std::u16string& path) { path_ = path; }
    // Whether the owning project's type accepts the file's extension.
    bool IsProjectFileType() const;

    // Rows under the prefix: "file_name" (stored form of the path) and the
    // settings group's changed items.
    bool Save(const std::u16string& prefix, CTextPropertyTable& table, CMemBuffer& error) const;
    bool Load(const std::u16string& prefix, const CTextPropertyTable& table, CMemBuffer& error);

    // A file that the IDE only reads: a document-group item that lies
    // outside the solution's folder. The IDE never writes, renames or
    // deletes such a file.
    bool IsReadOnlyLink() const { return read_only_link_; }
    void SetReadOnlyLink(bool on) { read_only_link_ = on; }

    // The stored "file_name" of a path for a project folder (with its
    // trailing '/', or empty) and the IDE's program folder (the same).
    static std::u16string MakeStoredPath(const std::u16string& path, const std::u16string& project_folder,
                                         const std::u16string& program_folder);
    // The absolute path of a stored "file_name" (the reverse of
    // MakeStoredPath); empty when it cannot be made.
    static std::u16string PathFromStored(const std::u16string& stored, const std::u16string& project_folder,
                                         const std::u16string& program_folder);
    // Whether the project file on disk lists the document file `path`
    // (any "file_name" row of its filters); false when it cannot be read.
    static bool ProjectFileLists(const std::u16string& project_file, const std::u16string& program_folder,
                                 const std::u16string& path);
    // The same of a project file's rows (`project_file` names the folder
    // its relative paths start from).
    static bool ProjectTableLists(const CTextPropertyTable& table, const std::u16string& project_file,
                                  const std::u16string& program_folder, const std::u16string& path);

private:
    void ReleaseOpenDocument();

    CQFilter* parent_;
    uint64_t serial_;
    std::u16string path_;
    CQDocFileSetting settings_;
    CQinComDoc* open_doc_ = nullptr;
    bool read_only_link_ = false;
};
