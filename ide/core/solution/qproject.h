// Projects: filters of type project that own a project file (".qprj"),
// belong to a project type of a project plug-in and carry a build order and
// the names of the projects they depend on.
//
// In the solution file a project is an entry of four rows under its prefix
// ("project_file_name" relative to the solution's folder, "build_order",
// "projects_dependent", "type"); its own tree and settings live in its
// project file ("doc_format_version", "project_identifier", the "settings"
// sub-table and "root_filter").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/sortarray.h"
#include "foundation/textproptable.h"
#include "ide/core/solution/qfilter.h"


class CProjectInstanceInfo;

class CQProject : public CQFilter {
public:
    static constexpr int32_t kDocFormatVersion = 1;

    CQProject(CQFilter* parent, CQSolution* solution);
    ~CQProject() override;

    int GetType() const override { return TYPE_PROJECT; }
    // The solution entry: reads the four rows, then the project file.
    bool Load(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
              const std::u16string& base_folder, CMemBuffer& error) override;
    // Writes the solution entry, then the project file.
    bool Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
              CMemBuffer& error) const override;
    void OnProjectNameChanged(CQProject* project, const std::u16string& new_name) override;
    void OnProjectRemoved(CQProject* project) override;

    // The absolute project file path; a relative one is made absolute
    // against the current directory.
    const std::u16string& GetProjectFile() const { return project_file_; }
    void SetProjectFile(const std::u16string& path);
    // The folder of the project file with its trailing '/'.
    std::u16string GetProjectFolder() const;
    const PROJECT_TYPE* GetProjectType() const { return type_; }
    void SetProjectType(const PROJECT_TYPE* type) { type_ = type; }
    // The project type's options (unique keys).
    CUniqueTextPropertyTable& GetSettings() { return settings_; }
    const CUniqueTextPropertyTable& GetSettings() const { return settings_; }
    int32_t GetBuildOrder() const { return build_order_; }
    void SetBuildOrder(int32_t order) { build_order_ = order; }
    const std::vector<std::u16string>& GetDependencies() const { return dependencies_; }
    void SetDependencies(std::vector<std::u16string> names) { dependencies_ = std::move(names); }
    // The names of a "projects_dependent" row (comma-separated, blanks
    // around each name dropped).
    static std::vector<std::u16string> SplitNameList(const std::u16string& text);

    // The project file: a read-only target is refused; the save is atomic.
    // After "No" to the question about a project file changed on disk, the
    // disk's file is read again and this IDE's changes to the project's
    // documents (added, removed, renamed) are applied to it and written, so
    // that the file never names a file the IDE renamed or misses one it
    // made, and the other program's changes stay (see TakeDiskVersion). False, with
    // the reason in `error`, when the disk's file cannot be read: the
    // caller then undoes its change.
    bool WriteProjectFile(CMemBuffer& error) const;
    // The bytes WriteProjectFile would write for the project as it is.
    bool BuildProjectFileBytes(std::string& bytes, CMemBuffer& error) const;
    // The disk's version of the project file with this IDE's changes since
    // the version last read or written done again on it (treemerge.h): its
    // documents and filters, its name and each option. False when the
    // disk's file cannot be read. `kept_own`, where given, tells whether
    // the result kept anything of this IDE's over the disk's.
    bool TakeDiskVersion(CMemBuffer& error, bool* kept_own = nullptr);
    // A version of the project file `file` (its bytes) read into this
    // project, a scratch one outside the solution's tree: its documents
    // and filters. False where the bytes are no project file.
    bool LoadVersion(const std::u16string& file, const std::string& bytes);
    // Reads a project file into this project; `base_folder` empty means the
    // solution's folder. Nothing of the project changes when it fails.
    bool ReadProjectFile(const std::u16string& path, const std::u16string& base_folder, CMemBuffer& error);
    // "root_filter.name" of a project file when it follows the name rule,
    // else "".
    static std::u16string ReadProjectNameFromFile(const std::u16string& path);

    // The project file of a solution entry (read into build order and
    // dependencies already): a missing file marks the project unavailable
    // (true, with the reason in `error`); false when it cannot be read.
    bool ReadEntryProjectFile(const std::u16string& path, const std::u16string& base_folder, CMemBuffer& error);

    // While one lives on this thread, a project entry that is loaded takes
    // only its solution entry and reads no project file: for comparing
    // versions of a solution file without touching its projects' records.
    class CEntriesOnly {
    public:
        CEntriesOnly();
        ~CEntriesOnly();
        CEntriesOnly(const CEntriesOnly&) = delete;
        CEntriesOnly& operator=(const CEntriesOnly&) = delete;

    private:
        bool was_;
    };

    // A project whose project file was missing when the solution was read:
    // it keeps its solution entry (saved as it was) and takes no documents
    // or filters, so that the user can remove it.
    bool IsUnavailable() const { return unavailable_; }
    void MarkUnavailable(const std::u16string& project_file);
    // Says that the project file is missing and the project unavailable.
    std::u16string UnavailableMessage() const;

    // The project's folder below the solution's intermediate root:
    // <solution folder>/_int/<project file's base name>/; empty while the
    // project or the solution has no path.
    std::u16string GetIntermediateFolder() const;
    // The document files whose "need_compile" is set and whose extension the
    // project type accepts, depth-first.
    void CollectCompileFiles(const PROJECT_TYPE* type, std::vector<CQDocFile*>& files) const;
    // The program documents of the type that are set not to be compiled.
    void CollectLeftOutFiles(const PROJECT_TYPE* type, std::vector<CQDocFile*>& files) const;

    // The project's own instance information object (what plug-ins get for
    // the project by name), listing the project as it is now. It lives as
    // long as the project; no reference is added.
    CProjectInstanceInfo* GetInstanceInfo();

protected:
    // Where the other program renamed this project in its file and this IDE
    // did not since the version it last knew, the project takes that name
    // now, ahead of its own merge (so that the name it gives up is free for
    // another project's merge); false where it keeps its name.
    bool TakeDiskNameAhead();
    // The project's name after "No": the disk's when only the other program
    // changed it (the active project and the dependencies follow), this
    // IDE's otherwise; `both_changed` gets the entry when both changed it.
    // False when the disk's name differs and this IDE's stays. Only for a
    // project of a solution (the merge's).
    bool TakeDiskName(const std::u16string& base_name, const std::u16string& disk_name,
                      std::vector<std::u16string>& both_changed);
    bool BuildProjectTable(CTextPropertyTable& table, CMemBuffer& error) const;
    // The four rows of the solution entry.
    void SaveEntry(const std::u16string& prefix, CTextPropertyTable& table) const;

    std::u16string project_file_;
    const PROJECT_TYPE* type_ = nullptr;
    CUniqueTextPropertyTable settings_;
    int32_t build_order_ = 0;
    std::vector<std::u16string> dependencies_;
    CProjectInstanceInfo* instance_info_ = nullptr;
    bool unavailable_ = false;
};

// A project entry whose project file is not loaded: its save writes only the
// solution entry.
class CQDummyProject : public CQProject {
public:
    using CQProject::CQProject;
    bool Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
              CMemBuffer& error) const override;
};

// Projects sorted by build order, ascending.
class CProjectBuildOrderArray : public CSortArray<CQProject*> {
public:
    int Compare(CQProject* const* a, CQProject* const* b) const override;
};

// The projects of a solution in build order: every project after the
// projects it depends on; a dependency cycle is cut where the walk meets a
// project in progress, so each project comes exactly once.
void gGetSolutionBuildOrder(const CQSolution& solution, std::vector<CQProject*>& order);

// The two stored file forms that are refused: a target that exists and
// carries no write permission at all is read-only.
bool gIsReadOnlyFile(const std::u16string& path);
