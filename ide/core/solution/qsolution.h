// The solution: a named tree of filters and projects stored in a solution
// file (".qsln") with one settings group and, when the caller supplies it,
// the workspace state under "history".
//
// Solution file rows: "doc_format_version" (1), "name", the settings group
// under "property" (so the active project is
// "property.settings.active_project_name"), the "history" sub-table and the
// root filter under "root_filter".
#pragma once

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/membuffer.h"
#include "ide/core/plugincontract.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/solutionsettings.h"
#include "ide/core/solution/tablefilerecords.h"

class CQinComDocTable;
class CTextPropertyTable;

// What the solution model needs of the application.
class ISolutionHost {
public:
    // The IDE's program folder with its trailing '/'; stored paths that
    // begin with "*" lie below it.
    virtual std::u16string GetProgramFolder() = 0;
    // The loaded project type whose id satisfies `id`, or null.
    virtual const PROJECT_TYPE* FindProjectType(const char16_t* id) = 0;
    // The table of opened plug-in documents; null: document files hold none.
    virtual CQinComDocTable* GetOpenDocTable() = 0;
    // A note for the output pane about the solution's files (what a merge
    // with another program's version kept); by default none is shown.
    virtual void ReportMergeNote(const char16_t* text) {}

protected:
    ~ISolutionHost() = default;
};

class CQSolution : public CCommonBase {
public:
    static constexpr int32_t kDocFormatVersion = 1;

    explicit CQSolution(ISolutionHost* host = nullptr);
    ~CQSolution();
    CQSolution(const CQSolution&) = delete;
    CQSolution& operator=(const CQSolution&) = delete;

    ISolutionHost* GetHost() const { return host_; }
    std::u16string GetProgramFolder() const;

    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }
    const std::u16string& GetPath() const { return path_; }
    // Made absolute against the current directory.
    void SetPath(const std::u16string& path);
    const std::u16string& GetName() const { return name_; }
    void SetName(const std::u16string& name) { name_ = name; }
    bool IsOpen() const { return !path_.empty() && !name_.empty(); }
    CQSolutionSetting& GetSettings() { return *settings_; }
    CQFilter& GetRoot() { return root_; }
    const CQFilter& GetRoot() const { return root_; }
    // The folder of the solution file with its trailing '/'; empty without a path.
    std::u16string GetFolder() const;
    // The folder + "_int/"; empty while the solution has no path.
    std::u16string GetIntermediateRoot() const;
    // What was last read from or written to the solution's and its
    // projects' files.
    CTableFileRecords& GetFileRecords() { return file_records_; }
    // Whether the last write stopped because the user cancelled it (a file
    // changed on disk); the mark is taken.
    bool TakeWriteCancelled() { return file_records_.TakeCancelled(); }

    // Closed state: no path or name, fresh settings, an empty root.
    void Clear();
    // A new solution written to `path` at once.
    bool CreateNew(const std::u16string& name, const std::u16string& path, CMemBuffer& error);
    // Writes the solution file (and every project file) to a path; a
    // read-only target is refused; the old file stays whole on failure.
    // After "No" to the question about a solution file changed on disk, the
    // disk's file is read again (its entries only, no project file) and
    // this IDE's changes since it last read or wrote the file are applied
    // to it (see TakeDiskVersion), then written without asking again. False,
    // with the reason in `error`, when the disk's file cannot be read: the
    // file stays as it is and the model keeps its changes.
    bool WriteSolutionFile(const std::u16string& path, const CTextPropertyTable* history, CMemBuffer& error);
    // Writes to the solution's own path and clears the modified flag.
    bool Save(const CTextPropertyTable* history, CMemBuffer& error);
    // Reads a solution file. A failed read leaves the open solution as it
    // was. The "history" sub-table goes to the receiver when one is given.
    bool ReadSolutionFile(const std::u16string& path, CTextPropertyTable* history, CMemBuffer& error);
    // The write of closing after the save question: MESSAGE_BOX_NO writes
    // nothing at all; otherwise (Yes, or 0 when nothing was asked) the
    // solution is written with the workspace state unless it was saved
    // already. Answers whether the file is as it should be.
    bool WriteOnClose(int answer, bool already_saved, const CTextPropertyTable* history, CMemBuffer& error);

    // A note for the output pane through the host.
    void ReportMergeNote(const std::u16string& note);
    // Before this IDE writes over a project file or the solution file: when
    // the solution file on disk is not the one last seen, the names the
    // project files carry now are those its writer meant (it wrote its
    // project files before it), kept until the solution file changes again.
    void NoteNamesOfDiskSolution();

    // After a merge of a solution or project file (treemerge.h): each
    // document entry whose path the merge changed, as (path before, path
    // now), the entry being the same file; the path now is empty where the
    // merge dropped the entry. For the windows of open documents to follow
    // their files: taken by the caller, the list empties.
    std::vector<std::pair<std::u16string, std::u16string>> TakeMergedDocPaths() {
        return std::exchange(merged_doc_paths_, {});
    }
    void NoteMergedDocPaths(const std::vector<std::pair<std::u16string, std::u16string>>& paths);
    // Whether a save of the solution is under way (its merges leave the
    // documents both sides moved into different projects to it).
    bool IsSaving() const { return save_.has_value(); }

    // --- projects ---
    void CollectProjects(std::vector<CQProject*>& projects) const { root_.CollectProjects(projects); }
    CQProject* FindProjectByName(const std::u16string& name) const;
    // The project that "active_project_name" names, or null.
    CQProject* GetActiveProject() const;
    // That project, else the first project (depth-first), else null.
    CQProject* GetActiveOrFirstProject() const;
    // False when it was the active one already.
    bool SetActiveProject(CQProject* project);
    // The active project follows a rename; every other project's
    // dependencies follow too. The project then carries the new name.
    void RenameProject(CQProject* project, const std::u16string& new_name);
    // The active project is cleared when it is this one; every other project
    // drops it from its dependencies. The caller takes it out of the tree.
    void RemoveProject(CQProject* project);
    // The document file of a path: the active (or first) project first,
    // then the whole tree.
    CQDocFile* FindDocFile(const std::u16string& path) const;

private:
    void ResolveActiveProject();
    // The unavailable project that "active_project_name" stands for where
    // it names no project here: the one whose file carries that name, or
    // the one the merge took it for, whose file may carry another name
    // since (the other program renamed it); else null.
    const CQProject* FindActiveUnavailable() const;
    // The rows of the solution file (the project files are written on the way).
    bool BuildSolutionTable(CTextPropertyTable& table, const std::u16string& full, const CTextPropertyTable* history,
                            CMemBuffer& error);
    // Before a write of the solution file: the project files that another
    // program changed and this IDE did not are taken as they are now.
    void TakeUnchangedProjectFiles();
    // The projects' names as the solution file was last read or written.
    void NoteKnownProjectNames();
    // Marks the solution file's record stale when the model did not change
    // it but the disk's version names a project that the model does not
    // have by that name.
    void NoteStaleProjectNames(const CTextPropertyTable& table, const std::u16string& full);

    // The disk's version of the solution file with this IDE's changes since
    // it last read or wrote it done again on it (treemerge.h): projects,
    // filters and documents outside the projects by entry; the build
    // orders, dependencies, active project and name as fields. A project
    // the other program added is loaded as opening the solution does. False
    // when the disk's file cannot be read.
    bool TakeDiskVersion(CMemBuffer& error);
    // Reads the project file of a project entry that a merge took from the
    // disk's solution file; one that cannot be read or whose name is taken
    // stays an unavailable project, with the reason in `notes`.
    void LoadProjectOfDisk(CQProject& project, CMemBuffer& notes);
    // Of projects read with one name, those after the first are kept as
    // unavailable projects, with the reason in `notes`.
    void MarkProjectsOfTakenNames(CQFilter& top, CMemBuffer& notes);
    // Removes what saves that a crash or kill cut short left beside the
    // solution's, its projects' and its documents' files and in the build's
    // working folders (their process has ended).
    void RemoveStaleTempFiles() const;

    ISolutionHost* host_;
    bool modified_ = false;
    std::u16string path_;
    std::u16string name_;
    CQSolutionSetting* settings_;
    CQFilter root_;
    CTableFileRecords file_records_;
    // Project file -> name, as the solution file was last read or written.
    std::multimap<std::u16string, std::u16string> known_names_;
    // The project files held as unavailable then, and the names their
    // files carried then (which that file wrote for them).
    std::multimap<std::u16string, std::u16string> known_carried_names_;
    // The solution file's bytes on disk as last seen, and project file ->
    // the name it carried on disk when those bytes were first seen (the
    // names that version of the solution file means).
    bool disk_solution_seen_ = false;
    std::string disk_solution_bytes_;
    std::multimap<std::u16string, std::u16string> names_of_disk_solution_;
    // The project file and the name that a merge took the active project
    // from where the project is unavailable here (see FindActiveUnavailable).
    std::u16string active_unavailable_file_, active_unavailable_name_;
    // (see TakeMergedDocPaths)
    std::vector<std::pair<std::u16string, std::u16string>> merged_doc_paths_;
    // While a save lasts: the documents both sides moved into different
    // projects as it found them (the path, the project file this IDE moved
    // it into, the one the other program did), named once it ends.
    struct SAVE {
        std::vector<std::array<std::u16string, 3>> apart;
    };
    std::optional<SAVE> save_;
    bool WriteSolutionFileNow(const std::u16string& full, const CTextPropertyTable* history, CMemBuffer& error);
    void BeginSave();
    void EndSave();
};
