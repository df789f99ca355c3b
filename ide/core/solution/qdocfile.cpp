/*
 * Implements one document entry of the solution tree: its absolute path, its settings, an optional
 * held open document, and the conversion between absolute paths and the stored "file_name" form.
 * SetFileName is where the path changes. It notes a rename in the solution's file records, then
 * opens the document through the host's open-document table when the project's type accepts the
 * extension. Save and Load write and read rows under a prefix given by the owning filter.
 * MakeStoredPath and PathFromStored encode and decode the stored path; ProjectTableLists uses the
 * decoder to find whether a project file lists a path.
 */
#include "ide/core/solution/qdocfile.h"

#include <atomic>

#include "foundation/textproptable.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"

namespace {
// Shared by all entries in the process. Relaxed order is enough because only uniqueness matters,
// and starting at 1 means no entry gets serial 0.
std::atomic<uint64_t> gNextDocFileSerial{1};
}  // namespace

CQDocFile::CQDocFile(CQFilter* parent)
    : parent_(parent), serial_(gNextDocFileSerial.fetch_add(1, std::memory_order_relaxed)) {}

CQDocFile::~CQDocFile() { ReleaseOpenDocument(); }

void CQDocFile::ReleaseOpenDocument() {
    // Set to null after the release, so a second call does nothing.
    if (open_doc_) open_doc_->Release();
    open_doc_ = nullptr;
}

bool CQDocFile::IsProjectFileType() const {
    CQProject* project = parent_ ? parent_->GetProject() : nullptr;
    const PROJECT_TYPE* type = project ? project->GetProjectType() : nullptr;
    // False when there is no parent, no project or no project type.
    return type && gExtensionPatternAccepts(type->doc_extension, path_);
}

void CQDocFile::SetFileName(const std::u16string& path) {
    // When the path is unchanged, the held document is released only at the end, after the table
    // has been asked again.
    if (path != path_) ReleaseOpenDocument();
    CQSolution* solution = parent_ ? parent_->GetSolution() : nullptr;
    // (the file that lists it knows the file by its new name)
    if (solution && !path_.empty() && path != path_) {
        const CQProject* project = parent_->GetProject();
        solution->GetFileRecords().NoteDocRenamed(project ? project->GetProjectFile() : solution->GetPath(), path);
    }
    path_ = path;
    CQinComDoc* doc = nullptr;
    CQinComDocTable* table = solution && solution->GetHost() ? solution->GetHost()->GetOpenDocTable() : nullptr;
    // For a file the project type does not accept, doc stays null, so the entry ends up holding no
    // document.
    if (table && IsProjectFileType()) {
        CMemBuffer ignored;
        // Open errors are discarded; the entry then simply holds no document.
        doc = table->FindOrOpen(path_.c_str(), ignored);
    }
    ReleaseOpenDocument();
    open_doc_ = doc;
}

// Picks one of three forms. When the path is under the program folder and the project folder is
// not, the form is "*" plus the rest. Otherwise, with a project folder, the path is relative to
// it; with neither, it is the whole path in stored separators. Example: program "/opt/ide/",
// project "/home/u/p/", path "/opt/ide/lib/x.q" gives "*" and the stored form of "lib/x.q".
std::u16string CQDocFile::MakeStoredPath(const std::u16string& path, const std::u16string& project_folder,
                                         const std::u16string& program_folder) {
    bool project_below_program = !project_folder.empty() &&
                                 (project_folder == program_folder || gIsPathBelowFolder(project_folder, program_folder));
    if (gIsPathBelowFolder(path, program_folder) && !project_below_program)
        return u"*" + gToStoredSeparators(path.substr(program_folder.size()));
    if (!project_folder.empty()) return gMakeStoredRelativePath(path, project_folder);
    return gToStoredSeparators(path);
}

std::u16string CQDocFile::PathFromStored(const std::u16string& stored, const std::u16string& project_folder,
                                         const std::u16string& program_folder) {
    if (stored.empty()) return std::u16string();
    if (stored[0] == u'*') {
        std::u16string rest = stored.substr(1);
        while (!rest.empty() && (rest[0] == u'\\' || rest[0] == u'/')) rest.erase(0, 1);
        // Empty here makes Load fail for that entry.
        if (program_folder.empty() || rest.empty()) return std::u16string();
        return gMakeAbsoluteStoredPath(rest.c_str(), program_folder.c_str());
    }
    if (gIsAbsoluteStoredPath(stored.c_str())) return gMakeAbsoluteStoredPath(stored.c_str());
    // A relative path without a project folder cannot be resolved.
    if (project_folder.empty()) return std::u16string();
    return gMakeAbsoluteStoredPath(stored.c_str(), project_folder.c_str());
}

bool CQDocFile::ProjectFileLists(const std::u16string& project_file, const std::u16string& program_folder,
                                 const std::u16string& path) {
    CSortedTextPropertyTable table;
    // A missing or unreadable project file answers false, not an error.
    if (project_file.empty() || !table.LoadFromFile(project_file.c_str())) return false;
    return ProjectTableLists(table, project_file, program_folder, path);
}

bool CQDocFile::ProjectTableLists(const CTextPropertyTable& table, const std::u16string& project_file,
                                  const std::u16string& program_folder, const std::u16string& path) {
    // Matches rows at any depth, such as "child_filter.filter1.files.file2.file_name".
    static constexpr std::u16string_view kField = u".file_name";
    const std::u16string folder = gFolderOfPath(project_file);
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        const char16_t* key_text = table.GetKeyAt(i);
        const char16_t* value = table.GetValueAt(i);
        if (!key_text || !value) continue;
        const std::u16string_view key = key_text;
        if (key.size() < kField.size() || key.substr(key.size() - kField.size()) != kField) continue;
        // The resolved path must equal `path` exactly, with case taken into account.
        if (PathFromStored(value, folder, program_folder) == path) return true;
    }
    return false;
}

bool CQDocFile::Save(const std::u16string& prefix, CTextPropertyTable& table, CMemBuffer& error) const {
    CQProject* project = parent_ ? parent_->GetProject() : nullptr;
    CQSolution* solution = parent_ ? parent_->GetSolution() : nullptr;
    std::u16string project_folder = project ? project->GetProjectFolder() : std::u16string();
    std::u16string program_folder = solution ? solution->GetProgramFolder() : std::u16string();
    table.Add(gJoinKey(prefix, u"file_name").c_str(), MakeStoredPath(path_, project_folder, program_folder).c_str());
    const_cast<CQDocFileSetting&>(settings_).SaveToTable(prefix.c_str(), table, true);
    return true;
}

bool CQDocFile::Load(const std::u16string& prefix, const CTextPropertyTable& table, CMemBuffer& error) {
    std::u16string stored = table.GetText(gJoinKey(prefix, u"file_name").c_str());
    // A missing row fails without a message; LoadFilter then adds its own for the row.
    if (stored.empty()) return false;
    CQSolution* solution = parent_ ? parent_->GetSolution() : nullptr;
    CQProject* project = parent_ ? parent_->GetProject() : nullptr;
    const std::u16string path =
        PathFromStored(stored, project && !project->GetProjectFile().empty() ? project->GetProjectFolder() : u"",
                       solution ? solution->GetProgramFolder() : std::u16string());
    if (path.empty()) return false;
    // Goes through SetFileName so that the open document is attached as for any new path.
    SetFileName(path);
    settings_.LoadFromTable(prefix.c_str(), table);
    return true;
}
