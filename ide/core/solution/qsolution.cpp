#include "ide/core/solution/qsolution.h"

#include <set>
#include <vector>

#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"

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
    CUniqueTextPropertyTable table;
    table.SetInt64(u"doc_format_version", kDocFormatVersion);
    table.Add(u"name", name_.c_str());
    settings_->SaveToTable(u"property", table, true);
    if (history) table.GetStore()->AddAllWithPrefix(u"history", *history->GetStore());
    if (!root_.Save(u"root_filter", table, gFolderOfPath(full), error)) return false;
    // An unchanged solution file is left alone, so that a build's save of an
    // unchanged solution writes nothing. After "No" the disk's file stays.
    const bool written = gWriteTableFileIfChanged(table, full, error, &file_records_);
    file_records_.TakeDiskKept(full);
    return written;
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
    if (!gLoadVersionedTableFile(full, kDocFormatVersion, table, error)) return false;
    std::u16string name = table.GetText(u"name");
    if (!gIsValidName(name.c_str())) {
        gAppendErrorLine(error, gInvalidNameMessage(name));
        return false;
    }

    CQFilter loaded(nullptr, u"未知");
    loaded.SetSolution(this);
    if (!loaded.Load(u"root_filter", table, this, gFolderOfPath(full), error)) return false;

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
    modified_ = false;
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
    CQProject* first = root_.FindFirstProject();
    settings_->SetActiveProjectName(first ? first->GetName() : std::u16string());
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
