#include "ide/core/solution/qsolution.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

CQSolution::CQSolution(ISolutionHost* host)
    : host_(host), settings_(new CQSolutionSetting(this)), root_(nullptr, u"root") {
    root_.SetSolution(this);
}

CQSolution::~CQSolution() {
    root_.RemoveAll();
    settings_->Destroy();
}

std::u16string CQSolution::GetProgramFolder() const { return host_ ? host_->GetProgramFolder() : std::u16string(); }

void CQSolution::SetPath(const std::u16string& path) { path_ = gMakeAbsoluteSolutionPath(path.c_str()); }

std::u16string CQSolution::GetFolder() const { return gFolderOfPath(path_); }

std::u16string CQSolution::GetIntermediateRoot() const {
    std::u16string folder = GetFolder();
    return folder.empty() ? folder : folder + u"_int/";
}

void CQSolution::Clear() {
    modified_ = false;
    file_records_.Clear();
    known_names_.clear();
    known_carried_names_.clear();
    disk_solution_seen_ = false;
    disk_solution_bytes_.clear();
    names_of_disk_solution_.clear();
    active_unavailable_file_.clear();
    active_unavailable_name_.clear();
    merged_doc_paths_.clear();
    path_.clear();
    name_.clear();
    settings_->Destroy();
    settings_ = new CQSolutionSetting(this);
    root_.SetCollapsed(false);
    root_.RemoveAll();
}

bool CQSolution::CreateNew(const std::u16string& name, const std::u16string& path, CMemBuffer& error) {
    if (!gIsValidName(name.c_str())) {
        gAppendErrorLine(error, gInvalidNameMessage(name));
        return false;
    }
    if (path.empty()) return false;
    Clear();
    name_ = name;
    SetPath(path);
    modified_ = true;
    return WriteSolutionFile(path_, nullptr, error);
}

bool CQSolution::WriteSolutionFile(const std::u16string& path, const CTextPropertyTable* history, CMemBuffer& error) {
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) return false;
    if (full != path_ || file_records_.recording_model || save_) return WriteSolutionFileNow(full, history, error);
    BeginSave();
    const bool written = WriteSolutionFileNow(full, history, error);
    EndSave();
    return written;
}

bool CQSolution::WriteSolutionFileNow(const std::u16string& full, const CTextPropertyTable* history,
                                      CMemBuffer& error) {
    const bool own_file = full == path_ && !file_records_.recording_model;
    // Project files that another program changed while this IDE changed
    // nothing of them are taken as they are first, so that the names this
    // file writes (the active project, the dependencies) are those the
    // project files carry.
    if (own_file) {
        // The names the project files carry before this save writes any of
        // them: those another program's solution file there means.
        NoteNamesOfDiskSolution();
        TakeUnchangedProjectFiles();
    }
    const int64_t reloads = file_records_.GetReloadCount();
    CUniqueTextPropertyTable table;
    if (!BuildSolutionTable(table, full, history, error)) return false;
    // A project file read again after "No" may have renamed its project:
    // the rows are built again with the names as they are now.
    if (file_records_.GetReloadCount() != reloads) {
        table.RemoveAll();
        if (!BuildSolutionTable(table, full, history, error)) return false;
    }
    // An unchanged solution file is left alone, so that a build's save of an
    // unchanged solution writes nothing; unless another program's version
    // there names projects by names that they no longer carry (this IDE
    // wrote a project file with its own name over the other's).
    if (own_file) NoteStaleProjectNames(table, full);
    const bool written = gWriteTableFileIfChanged(table, full, error, &file_records_);
    // (after "No" the entries stay those of the version last read or
    // written, which the merge replays this IDE's changes from, also where
    // the model's bytes are that version's)
    const bool kept = file_records_.TakeDiskKept(full);
    if (written && !kept) file_records_.NoteEntries(full, gTableRows(table), root_);
    if (!kept || full != path_) {
        if (written && own_file) {
            NoteKnownProjectNames();
            file_records_.TakeChangedFiles();
        }
        return written;
    }
    // "No": the disk's file is what the solution goes on from, with this
    // IDE's changes (a project it made or removed is made or removed on
    // disk already).
    if (!TakeDiskVersion(error)) return false;
    file_records_.NoteTreeReloaded();
    return WriteSolutionFileNow(full, history, error);
}

bool CQSolution::BuildSolutionTable(CTextPropertyTable& table, const std::u16string& full,
                                    const CTextPropertyTable* history, CMemBuffer& error) {
    table.SetInt64(u"doc_format_version", kDocFormatVersion);
    table.Add(u"name", name_.c_str());
    settings_->SaveToTable(u"property", table, true);
    // An active project that is unavailable here carries a name given here
    // after its file (another project here had the name its file carries),
    // which means nothing to another program: once no project here carries
    // the name its file gives it, the file names it so.
    // (also one that the name set here stood for, whose file another
    // program renamed since)
    const CQProject* active = GetActiveProject();
    if (!active) active = FindActiveUnavailable();
    if (active && active->IsUnavailable())
        if (const std::u16string carried = CQProject::ReadProjectNameFromFile(active->GetProjectFile());
            !carried.empty() && carried != settings_->GetActiveProjectName() && gIsValidName(carried.c_str()) &&
            !root_.FindFilterByName(carried, CQFilter::TYPE_PROJECT))
            table.SetValue(u"property.settings.active_project_name", carried.c_str());
    if (history) table.GetStore()->AddAllWithPrefix(u"history", *history->GetStore());
    return root_.Save(u"root_filter", table, gFolderOfPath(full), error);
}


bool CQSolution::Save(const CTextPropertyTable* history, CMemBuffer& error) {
    if (path_.empty()) return false;
    if (!WriteSolutionFile(path_, history, error)) return false;
    modified_ = false;
    return true;
}

bool CQSolution::WriteOnClose(int answer, bool already_saved, const CTextPropertyTable* history, CMemBuffer& error) {
    if (answer == MESSAGE_BOX_NO || answer == MESSAGE_BOX_CANCEL) return true;  // the user said: do not save
    if (already_saved || !IsOpen()) return true;
    return Save(history, error);
}

bool CQSolution::ReadSolutionFile(const std::u16string& path, CTextPropertyTable* history, CMemBuffer& error) {
    if (path.empty()) return false;
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) return false;
    CSortedTextPropertyTable table;
    if (!gLoadVersionedTableFile(full, kDocFormatVersion, table, error, StoredFileForm::kSolution)) return false;
    std::u16string name = table.GetText(u"name");
    if (!gIsValidName(name.c_str())) {
        gAppendErrorLine(error, gStoredRowMessage(table, u"name", gInvalidNameMessage(name)));
        return false;
    }

    CQFilter loaded(nullptr, u"未知");
    loaded.SetSolution(this);
    if (!loaded.Load(u"root_filter", table, this, gFolderOfPath(full), error)) return false;
    MarkProjectsOfTakenNames(loaded, error);

    CTableFileRecords records;
    std::swap(records, file_records_);  // the project files just read
    Clear();
    std::swap(records, file_records_);
    path_ = full;
    root_.SwapContents(loaded);
    name_ = name;
    settings_->LoadFromTable(u"property", table);
    ResolveActiveProject();
    CUniqueTextPropertyTable read_history;
    read_history.GetStore()->AddGroup(u"history", *table.GetStore());
    if (history) {
        history->RemoveAll();
        history->GetStore()->AddGroup(u"history", *table.GetStore());
    }
    // What the model writes for the files as they were read: a later save
    // writes a file only when that changed.
    file_records_.NoteRead(full);
    file_records_.recording_model = true;
    CMemBuffer ignored;
    WriteSolutionFile(full, &read_history, ignored);
    file_records_.recording_model = false;
    file_records_.TakeChangedFiles();
    modified_ = false;
    NoteKnownProjectNames();
    RemoveStaleTempFiles();
    return true;
}

namespace {
// How deep below the working folders' root stale temporary files are looked for.
constexpr int kWorkFolderDepth = 32;
}  // namespace

void CQSolution::RemoveStaleTempFiles() const {
    std::set<std::u16string> folders{gFolderOfPath(path_)};
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects) folders.insert(gFolderOfPath(project->GetProjectFile()));
    std::vector<CQDocFile*> docs;
    root_.CollectDocFiles(docs);
    for (const CQDocFile* doc : docs) folders.insert(gFolderOfPath(doc->GetPath()));
    for (const std::u16string& folder : folders)
        if (!folder.empty()) gRemoveStaleTempFiles(gNativePath(folder));
    // the build's working folders: compile caches, records, the APK
    const std::u16string work = GetIntermediateRoot();
    if (!work.empty()) gRemoveStaleTempFiles(gNativePath(work), kWorkFolderDepth);
}

// ---------------------------------------------------------------------------
// Projects

CQProject* CQSolution::FindProjectByName(const std::u16string& name) const {
    if (name.empty()) return nullptr;
    return static_cast<CQProject*>(root_.FindFilterByName(name, CQFilter::TYPE_PROJECT));
}

CQProject* CQSolution::GetActiveProject() const { return FindProjectByName(settings_->GetActiveProjectName()); }

CQProject* CQSolution::GetActiveOrFirstProject() const {
    CQProject* project = GetActiveProject();
    return project ? project : root_.FindFirstProject();
}

void CQSolution::ResolveActiveProject() {
    if (GetActiveProject()) return;
    // An active project that is unavailable here (named here after its
    // file, another project here having its name) keeps the name its file
    // gives it, as the merge took it from the other program.
    if (FindActiveUnavailable()) return;
    CQProject* first = root_.FindFirstProject();
    settings_->SetActiveProjectName(first ? first->GetName() : std::u16string());
}

const CQProject* CQSolution::FindActiveUnavailable() const {
    const std::u16string& active = settings_->GetActiveProjectName();
    if (active.empty() || GetActiveProject()) return nullptr;
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects)
        if (project->IsUnavailable() && CQProject::ReadProjectNameFromFile(project->GetProjectFile()) == active)
            return project;
    if (active != active_unavailable_name_) return nullptr;
    const CQProject* meant = root_.FindProjectByFile(active_unavailable_file_);
    return meant && meant->IsUnavailable() ? meant : nullptr;
}

bool CQSolution::SetActiveProject(CQProject* project) {
    std::u16string name = project ? project->GetName() : std::u16string();
    if (settings_->GetActiveProjectName() == name) return false;
    settings_->SetActiveProjectName(name);
    modified_ = true;
    return true;
}

void CQSolution::RenameProject(CQProject* project, const std::u16string& new_name) {
    if (!project) return;
    if (settings_->GetActiveProjectName() == project->GetName()) settings_->SetActiveProjectName(new_name);
    root_.OnProjectNameChanged(project, new_name);
    project->SetName(new_name);
    modified_ = true;
}

void CQSolution::RemoveProject(CQProject* project) {
    if (!project) return;
    if (settings_->GetActiveProjectName() == project->GetName()) settings_->SetActiveProjectName(u"");
    root_.OnProjectRemoved(project);
    modified_ = true;
}

CQDocFile* CQSolution::FindDocFile(const std::u16string& path) const {
    CQProject* first = GetActiveOrFirstProject();
    if (first)
        if (CQDocFile* doc = first->FindDocFileInTree(path)) return doc;
    return root_.FindDocFileInTree(path);
}
