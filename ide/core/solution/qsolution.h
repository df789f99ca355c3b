// The solution: a named tree of filters and projects stored in a solution
// file (".qsln") with one settings group and, when the caller supplies it,
// the workspace state under "history".
//
// Solution file rows: "doc_format_version" (1), "name", the settings group
// under "property" (so the active project is
// "property.settings.active_project_name"), the "history" sub-table and the
// root filter under "root_filter".
#pragma once

#include <map>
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
    // A name a project file had on disk (read, written by another program
    // or by this IDE): a name another program's version of the solution
    // file may mean it by.
    void NoteDiskProjectName(const std::u16string& project_file, const std::u16string& name);
    // Before this IDE writes over a project file or the solution file: when
    // the solution file on disk is not the one last seen, the names the
    // project files carry now are those its writer meant (it wrote its
    // project files before it), kept until the solution file changes again.
    void NoteNamesOfDiskSolution();
    // Of the project files that solution file lists and that all carry one
    // name, those its writer means by the name: the one it wrote since this
    // IDE last read or wrote it, else the one this IDE saw take the name
    // last (the writer holds the other as unavailable).
    std::vector<std::u16string> MeantCarriers(const std::u16string& name, const std::vector<std::u16string>& carriers);

    // A document of the model renamed (its file renamed with it).
    void NoteDocRenamed(const std::u16string& old_path, const std::u16string& new_path);
    // The path that this IDE's renames gave the document of `path`, where
    // its file went with it (nothing stands at `path`, the file stands at
    // the new path); else `path`.
    std::u16string RenamedPathOf(const std::u16string& path) const;
    // A merge gave a document the name the other program's rename gave its
    // file: a rename this IDE followed, not one it made (an entry the other
    // program took out under the old name goes as any other).
    void NoteRenameFollowed(const std::u16string& old_path, const std::u16string& new_path) {
        followed_renames_.emplace(old_path, new_path);
    }
    bool IsRenameFollowed(const std::u16string& old_path, const std::u16string& new_path) const {
        return followed_renames_.count({old_path, new_path}) != 0;
    }
    // Whether the file on disk of a project here other than that of
    // `project_file` lists the document `path` (with `known_as`, only one
    // whose version this IDE last knew listed that path).
    bool ListedInAnotherProjectFile(const std::u16string& path, const std::u16string& project_file,
                                    const std::u16string* known_as = nullptr) const;
    // The merge of `project_file` kept a document this IDE renamed to
    // `path` that the other program's version no longer listed (taken out,
    // or moved to a project this IDE did not hold then). Where a merge
    // before the end of the next whole save finds the other program listing
    // it in another project, it was a move: the entry here goes.
    void NoteRenameKeptOverRemoval(const std::u16string& path, const std::u16string& project_file) {
        renamed_over_removal_[path] = project_file;
    }
    // The other program's version of `project_file` lists `path`: where a
    // merge kept this IDE's rename of it there over the other program's
    // removal, the other program has taken that listing since, and a move
    // found later no longer takes the entry away.
    void NoteOtherProgramListsDoc(const std::u16string& path, const std::u16string& project_file) {
        if (const auto at = renamed_over_removal_.find(path); at != renamed_over_removal_.end() && at->second == project_file)
            renamed_over_removal_.erase(at);
    }
    // Whether the solution file on disk, as this IDE first found that
    // version of it, leaves out the project of `project_file` (another
    // program's version that took it out of the solution, or one this IDE
    // wrote before it held the project).
    bool LeftOutOfDiskSolution(const std::u16string& project_file) const {
        return disk_solution_seen_ && !names_of_disk_solution_.count(project_file);
    }
    // The other program lists `path` in `project`, which took it: the entry
    // that a merge of another project kept over its removal there goes.
    void TakeMoveOfRenamedDoc(const std::u16string& path, const CQProject& project);
    // Whether a project other than `here` that lists `now` listed the file
    // `id` under another path in a version of its file this IDE knew.
    bool KnewFileElsewhereUnderAnotherName(const std::u16string& now, const FILE_ID& id, const CQProject& here);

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
    // Before a write of the solution file: a document listed in a project
    // whose file is gone, while a file of its folder is that file (known
    // from a project file read or written before), was renamed by another
    // program in a project file that no merge here takes (a project this
    // IDE removed, or moved the document out of): the entry takes the new
    // name. Where the project is one the other program removed from its
    // solution after it moved the document to a project listed here, the
    // entry goes.
    void FollowDocsRenamedElsewhere();
    // Before a write of the solution file: in a project file that no other
    // program changed since it was last read or written, a listed name
    // that leads to another file now, while the file it led to is in its
    // folder under another name the project lists (the other program
    // swapped the two names, and its project file came out as it was):
    // the entries follow their files.
    void FollowNamesSwappedElsewhere();
    // The projects' names as the solution file was last read or written.
    void NoteKnownProjectNames();
    // Marks the solution file's record stale when the model did not change
    // it but the disk's version names a project that the model does not
    // have by that name.
    void NoteStaleProjectNames(const CTextPropertyTable& table, const std::u16string& full);

    // The disk's version of the solution file taken into the model with this
    // IDE's changes kept: what the other program added (projects, loaded as
    // opening the solution does; solution-level filters and documents)
    // comes, the solution-level documents and empty filters it removed go,
    // and its changes of each entry's fields (a document's place and
    // settings, a project's place, build order and dependencies, the active
    // project, the name) are taken where this IDE left them as it last read
    // or wrote them; where both changed a field, this IDE's change stays and
    // the output pane names the entry. Names are compared by the project
    // each stands for. A project it removed stays (its windows may be open
    // here) and is written back. False when the disk's file cannot be read.
    bool TakeDiskVersion(CMemBuffer& error);
    // Loads a project that another program added to the solution file, as
    // opening the solution does; one that cannot be read or whose name is
    // taken keeps its entry as an unavailable project, with the reason in
    // `notes`.
    void AddProjectOfDisk(const CQProject& entry, const std::u16string& chain, CMemBuffer& notes);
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
    // The project files held as unavailable then.
    std::set<std::u16string> known_unavailable_;
    // (project file, name) for every name a project file carried on disk
    // (as read, as found before this IDE wrote over it, as written), the
    // latest last.
    std::vector<std::pair<std::u16string, std::u16string>> disk_names_;
    // The solution file's bytes on disk as last seen, and project file ->
    // the name it carried on disk when those bytes were first seen (the
    // names that version of the solution file means).
    bool disk_solution_seen_ = false;
    std::string disk_solution_bytes_;
    std::multimap<std::u16string, std::u16string> names_of_disk_solution_;
    // The project file and the name that a merge took the active project
    // from where the project is unavailable here (see FindActiveUnavailable).
    std::u16string active_unavailable_file_, active_unavailable_name_;
    // Old path -> new path of every document this model renamed.
    std::map<std::u16string, std::u16string> renamed_docs_;
    // (see NoteRenameFollowed)
    std::set<std::pair<std::u16string, std::u16string>> followed_renames_;
    // (see NoteRenameKeptOverRemoval)
    std::map<std::u16string, std::u16string> renamed_over_removal_;
};
