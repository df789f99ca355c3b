/*
 * Saves and loads a project. That covers its own project file (the type id, its settings and the
 * root filter's tree) and its entry in the solution file. It also handles three other jobs:
 * merging a project file that another program changed, marking a project unavailable when its file
 * is missing, and ordering projects for a build. Save writes the entry and then the file through
 * WriteProjectFile. When the file records say the disk's version was kept, WriteProjectFile runs
 * TakeDiskVersion's three-way merge and writes again. Load reads the entry and then the file. Two
 * thread-local flags shape how it reads: a stack of files being read stops endless nesting, and
 * CEntriesOnly makes Load read entries without opening project files.
 */
#include "ide/core/solution/qproject.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "ide/core/messagetable.h"
#include "ide/core/projectinstanceinfo.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/solution/treemerge.h"
#include "platform/fileio.h"
#include "platform/wformat.h"

namespace {

// Joins the names with bare commas, so an empty list gives an empty string. SplitNameList reads
// this back, except for names that hold a comma or start or end with a unit at or below space.
std::u16string JoinNames(const std::vector<std::u16string>& names) {
    std::u16string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) joined += u',';
        joined += names[i];
    }
    return joined;
}

}  // namespace

// Splits on commas, trims units at or below space from each piece and drops empty pieces. The loop
// runs while begin <= size so that the piece after the last comma is taken. Example " a, ,b,": the
// pieces are " a", " ", "b" and "", which give {"a","b"}. Then begin reaches 8, past the size of
// 7, and the loop ends. An empty text gives an empty list.
std::vector<std::u16string> CQProject::SplitNameList(const std::u16string& text) {
    std::vector<std::u16string> names;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(u',', begin);
        if (end == std::u16string::npos) end = text.size();
        std::u16string name = text.substr(begin, end - begin);
        while (!name.empty() && name.front() <= u' ') name.erase(0, 1);
        while (!name.empty() && name.back() <= u' ') name.pop_back();
        if (!name.empty()) names.push_back(name);
        begin = end + 1;
    }
    return names;
}

// Goes by the mode bits only: the file counts as read-only when no write bit is set for user,
// group or others. A path that stat cannot read counts as not read-only.
bool gIsReadOnlyFile(const std::u16string& path) {
    struct stat st;
    if (stat(gNativePath(path).c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

CQProject::CQProject(CQFilter* parent, CQSolution* solution) : CQFilter(parent) { solution_ = solution; }

// The project holds one reference to its instance info, and gives it up here.
CQProject::~CQProject() {
    if (instance_info_) instance_info_->Release();
}

// The instance info is made on the first call and filled again on every call, so what it holds
// matches the project at the time of the call. The project keeps ownership of it.
CProjectInstanceInfo* CQProject::GetInstanceInfo() {
    if (!instance_info_) instance_info_ = new CProjectInstanceInfo;
    instance_info_->Fill(this, nullptr, nullptr);
    return instance_info_;
}

// The path is stored in absolute form, so later comparisons with file records and folder lookups
// work on one form.
void CQProject::SetProjectFile(const std::u16string& path) { project_file_ = gMakeAbsoluteSolutionPath(path.c_str()); }

std::u16string CQProject::GetProjectFolder() const { return gFolderOfPath(project_file_); }

// ---------------------------------------------------------------------------
// Project file

bool CQProject::BuildProjectTable(CTextPropertyTable& table, CMemBuffer& error) const {
    // Row order: the format version, the type id (empty when there is no type or id), the settings
    // under "settings", then the root filter. The filter's paths are saved relative to the
    // project's own folder.
    table.SetInt64(u"doc_format_version", kDocFormatVersion);
    table.Add(u"project_identifier", type_ && type_->id ? type_->id : u"");
    table.GetStore()->AddAllWithPrefix(u"settings", *settings_.GetStore());
    return SaveFilter(u"root_filter", table, GetProjectFolder(), error);
}

// Produces the bytes a write would produce without touching the disk. These are compared with the
// record's model to tell whether the IDE changed anything.
bool CQProject::BuildProjectFileBytes(std::string& bytes, CMemBuffer& error) const {
    CUniqueTextPropertyTable table;
    if (!BuildProjectTable(table, error)) return false;
    bytes = gTableRows(table);
    return true;
}

bool CQProject::WriteProjectFile(CMemBuffer& error) const {
    // No project file: the call fails and adds no message.
    if (project_file_.empty()) return false;
    CUniqueTextPropertyTable table;
    if (!BuildProjectTable(table, error)) return false;
    CQSolution* solution = GetSolution();
    CTableFileRecords* records = solution ? &solution->GetFileRecords() : nullptr;
    if (solution) solution->NoteNamesOfDiskSolution();
    // The file is written only when its bytes differ from the disk's. Either way the records are
    // told of the write.
    if (!gWriteTableFileIfChanged(table, project_file_, error, records)) return false;
    // (who its entries are, for telling renames in a later merge; after
    // "No", those of the version the merge replays from)
    const bool kept = records && records->TakeDiskKept(project_file_);
    // Only a write that was not answered by keeping the disk's version notes its rows as the known
    // entries.
    if (records && !kept) records->NoteEntries(project_file_, gTableRows(table), *this);
    if (!kept) return true;
    // "No": the disk's file is what the project goes on from, with this
    // IDE's changes (the tree is the model's to change).
    // (the version written holds them also where it comes out as the one
    // last known, byte for byte: the project is one this IDE changed)
    const CTableFileRecords::RECORD* known = records->Find(project_file_);
    // Measured before the merge replaces the tree. It is true when nothing is known of the file,
    // or when the table just built differs from the version last known.
    const bool changed = !known || !known->model_known || known->model != gTableRows(table);
    // WriteProjectFile is const, but taking the disk's version changes this project.
    auto* self = const_cast<CQProject*>(this);
    if (!self->TakeDiskVersion(error)) return false;
    // (the merged version is written, unless the file holds it already)
    records->NoteModelStale(project_file_);
    records->NoteTreeReloaded();
    if (!WriteProjectFile(error)) return false;
    if (changed) records->NoteChanged(project_file_);
    return true;
}

// A three-way merge. Base is the model the records hold (what this IDE last read or wrote), disk
// is the file now, and mine is this project. Without a record or a known model it returns false
// and merges nothing.
bool CQProject::TakeDiskVersion(CMemBuffer& error, bool* kept_own) {
    CQSolution* solution = GetSolution();
    CTableFileRecords::RECORD* record = solution ? solution->GetFileRecords().Find(project_file_) : nullptr;
    // The disk's version and the one this IDE last read or wrote, each in a
    // project of its own outside the solution's tree.
    CSortedTextPropertyTable disk_table, base_table;
    if (!record || !record->model_known || !gReadTableBytes(record->model, base_table)) return false;
    if (!gLoadVersionedTableFile(project_file_, kDocFormatVersion, disk_table, error, StoredFileForm::kProject))
        return false;
    // Scratch projects have no parent, so they do not take part in the solution's name lookups.
    CQProject disk(nullptr, solution), base(nullptr, solution);
    for (CQProject* scratch : {&disk, &base}) scratch->SetProjectFile(project_file_);
    CMemBuffer ignored;
    if (!disk.LoadFilter(u"root_filter", disk_table, solution, GetProjectFolder(), error) ||
        !base.LoadFilter(u"root_filter", base_table, solution, GetProjectFolder(), ignored))
        return false;
    // (what this IDE knew of that version; the read cuts its records)
    const CTableFileRecords::RECORD known = *record;
    solution->GetFileRecords().NoteRead(project_file_);

    std::vector<std::u16string> both_changed;
    // TakeDiskName returns false when the name stayed this IDE's or both sides changed it.
    const bool name_kept = !TakeDiskName(base.GetName(), disk.GetName(), both_changed);
    CReplayMerge merge(*this, base, disk, known, project_file_, solution);
    merge.Replay();
    merge.TakeResult();
    solution->NoteMergedDocPaths(merge.moved_paths);
    // The project type's options, option by option.
    // (a group's own row, empty, is no option)
    auto rows_of = [](const CTextPropertyTable& table) {
        std::map<std::u16string, std::optional<std::u16string>> rows;
        for (int64_t i = 0; i < table.GetCount(); ++i) rows[table.GetKeyAt(i)] = std::u16string(table.GetValueAt(i));
        for (auto at = rows.begin(); at != rows.end();) {
            const auto next = std::next(at);
            const bool group = at->second->empty() && next != rows.end() && next->first.starts_with(at->first + u".");
            at = group ? rows.erase(at) : next;
        }
        return rows;
    };
    CUniqueTextPropertyTable disk_settings, base_settings;
    disk_settings.GetStore()->AddGroup(u"settings", *disk_table.GetStore());
    base_settings.GetStore()->AddGroup(u"settings", *base_table.GetStore());
    auto theirs = rows_of(disk_settings), before = rows_of(base_settings), mine = rows_of(settings_);
    std::set<std::u16string> keys;
    for (const auto* rows : {&theirs, &before, &mine})
        for (const auto& [key, value] : *rows) keys.insert(key);
    for (const std::u16string& key : keys) {
        // operator[] leaves an empty optional for a key that a version lacks, so a removal on one
        // side shows as a missing value.
        const auto& their_value = theirs[key];
        if (!gTakeDiskField(before[key], their_value, mine[key],
                            gFormatWideText(u"项目\"%s\"的设置\"%s\"", GetName().c_str(), key.c_str()), both_changed))
            continue;
        // When the disk's side wins, its value is copied, or the key is removed when the disk no
        // longer has it.
        if (their_value) settings_.SetValue(key.c_str(), their_value->c_str());
        else settings_.RemoveKey(key.c_str());
    }
    for (const std::u16string& line : merge.lines) solution->ReportMergeNote(line);
    for (const std::u16string& what : both_changed) solution->ReportMergeNote(gMergeConflictNote(project_file_, what));
    // True when anything of this IDE's survived or needs a note: the kept name, a conflict, or a
    // note from the replay.
    if (kept_own) *kept_own = name_kept || !both_changed.empty() || !merge.lines.empty();
    return true;
}

// Loads this object from the bytes of one version. Any error text is dropped, and only the result
// tells failure.
bool CQProject::LoadVersion(const std::u16string& file, const std::string& bytes) {
    SetProjectFile(file);
    CSortedTextPropertyTable table;
    CMemBuffer ignored;
    return gReadTableBytes(bytes, table) &&
           LoadFilter(u"root_filter", table, GetSolution(), GetProjectFolder(), ignored);
}

// Takes the name from the project's own file ahead of that file's merge. It does so only when this
// IDE did not rename the project (the known version's name is still the current one) and the
// disk's name is valid, new and not used by another project.
bool CQProject::TakeDiskNameAhead() {
    CQSolution* solution = GetSolution();
    if (!solution || unavailable_) return false;
    const CTableFileRecords::RECORD* record = solution->GetFileRecords().Find(project_file_);
    CSortedTextPropertyTable known;
    if (!record || !record->model_known || !gReadTableBytes(record->model, known) ||
        known.GetText(u"root_filter.name") != GetName())
        return false;
    const std::u16string theirs = ReadProjectNameFromFile(project_file_);
    if (theirs.empty() || theirs == GetName() || !gIsValidName(theirs.c_str()) ||
        solution->GetRoot().FindFilterByName(theirs, CQFilter::TYPE_PROJECT, this))
        return false;
    // (where this IDE changed nothing of the project since, the other
    // program's rename taken is no change of this IDE's: the version it
    // knows carries the name too)
    std::string before, after;
    CMemBuffer ignored;
    // When the project matched the known version before the rename, the known model is updated to
    // match after it. This way the rename taken does not count as a change of this IDE's.
    const bool unchanged = BuildProjectFileBytes(before, ignored) && before == record->model;
    solution->RenameProject(this, theirs);
    if (unchanged && BuildProjectFileBytes(after, ignored))
        if (CTableFileRecords::RECORD* known_now = solution->GetFileRecords().Find(project_file_)) known_now->model = after;
    return true;
}

bool CQProject::TakeDiskName(const std::u16string& base_name, const std::u16string& disk_name,
                             std::vector<std::u16string>& both_changed) {
    // True also when the disk's name equals the name the project has now: nothing to take and
    // nothing to note.
    if (disk_name == base_name || disk_name == GetName()) return true;
    CQSolution* solution = GetSolution();
    // Both sides renamed the project, so this IDE's name stays and the conflict is noted.
    if (GetName() != base_name) {
        both_changed.push_back(gFormatWideText(u"项目\"%s\"的名称", GetName().c_str()));
        return false;
    }
    // A name that another project of this solution carries now stays this
    // IDE's, with a note; unless that project takes another name from its
    // own file in this save (the other program renamed both).
    CQFilter* carrier = solution->GetRoot().FindFilterByName(disk_name, CQFilter::TYPE_PROJECT, this);
    // Example: another program renamed A to B and B to C. While A is merged, B takes C ahead,
    // frees the name B, and A then takes it.
    if (carrier && static_cast<CQProject*>(carrier)->TakeDiskNameAhead()) carrier = nullptr;
    if (!gIsValidName(disk_name.c_str()) || carrier) {
        solution->ReportMergeNote(gFormatWideText(u"项目文件\"%s\"中的项目名称\"%s\"无效或者已被另一个项目使用,项目保留名称\"%s\".",
                                                  project_file_.c_str(), disk_name.c_str(), GetName().c_str()));
        return false;
    }
    // The active project and the other projects' dependencies follow.
    solution->RenameProject(this, disk_name);
    return true;
}

namespace {
// Project files being read on this thread, outermost first. A project entry
// may name any file, also one being read (itself, or two files naming each
// other), which would recurse without end.
thread_local std::vector<std::u16string> tReadingProjectFiles;
// The deepest chain of project files read inside one another. A deeper read is refused.
constexpr size_t kMaxProjectFileNesting = 16;

// A guard for one read. It is refused when the path is already being read or the chain is at its
// limit. Only a guard that pushed pops, and guards are stack objects, so pops come in reverse
// order.
class CReadingProjectFile {
public:
    explicit CReadingProjectFile(const std::u16string& path) {
        for (const std::u16string& open : tReadingProjectFiles)
            if (open == path) return;
        if (tReadingProjectFiles.size() >= kMaxProjectFileNesting) return;
        tReadingProjectFiles.push_back(path);
        pushed_ = true;
    }
    ~CReadingProjectFile() {
        if (pushed_) tReadingProjectFiles.pop_back();
    }
    CReadingProjectFile(const CReadingProjectFile&) = delete;
    CReadingProjectFile& operator=(const CReadingProjectFile&) = delete;
    bool IsRefused() const { return !pushed_; }

private:
    bool pushed_ = false;
};
}  // namespace

bool CQProject::ReadProjectFile(const std::u16string& path, const std::u16string& base_folder, CMemBuffer& error) {
    std::u16string full = gMakeAbsoluteSolutionPath(path.c_str());
    if (full.empty()) return false;
    CReadingProjectFile reading(full);
    // A refused read fails without a message of its own; the caller adds the one for the path.
    if (reading.IsRefused()) return false;
    CSortedTextPropertyTable table;
    if (!gLoadVersionedTableFile(full, kDocFormatVersion, table, error, StoredFileForm::kProject)) return false;
    std::u16string id = table.GetText(u"project_identifier");
    CQSolution* solution = GetSolution();
    const PROJECT_TYPE* type =
        solution && solution->GetHost() && !id.empty() ? solution->GetHost()->FindProjectType(id.c_str()) : nullptr;
    // An unknown or empty type id fails before anything of the project is changed.
    if (!type) {
        gAppendErrorLine(error, gFormatIdeMessage(134, full.c_str(), id.c_str()));
        return false;
    }
    // From here the file, type and settings are replaced. They stay replaced even when the filter
    // load below fails.
    project_file_ = full;
    type_ = type;
    settings_.RemoveAll();
    settings_.GetStore()->AddGroup(u"settings", *table.GetStore());
    // An empty base folder means the solution's folder, when there is a solution.
    std::u16string base = base_folder.empty() && solution ? solution->GetFolder() : base_folder;
    if (!LoadFilter(u"root_filter", table, solution, base, error)) return false;
    // Noted as read only when the whole load succeeded.
    if (solution) solution->GetFileRecords().NoteRead(full);
    return true;
}

std::u16string CQProject::ReadProjectNameFromFile(const std::u16string& path) {
    CSortedTextPropertyTable table;
    // Reads the table without checking the format version. It returns empty for an empty path, an
    // unreadable file or a name that breaks the name rule.
    if (path.empty() || !table.LoadFromFile(gMakeAbsoluteSolutionPath(path.c_str()).c_str())) return u"";
    std::u16string name = table.GetText(u"root_filter.name");
    return gIsValidName(name.c_str()) ? name : std::u16string();
}

// ---------------------------------------------------------------------------
// Solution entry

namespace {
// Set while versions of a solution file are compared (CEntriesOnly).
thread_local bool tEntriesOnly = false;
}  // namespace

// The file path is stored relative to the solution's folder. The dependencies are written as one
// comma-joined row.
void CQProject::SaveEntry(const std::u16string& prefix, CTextPropertyTable& table) const {
    CQSolution* solution = GetSolution();
    std::u16string folder = solution ? solution->GetFolder() : std::u16string();
    table.Add(gJoinKey(prefix, u"project_file_name").c_str(), gMakeStoredRelativePath(project_file_, folder).c_str());
    table.SetInt64(gJoinKey(prefix, u"build_order").c_str(), build_order_);
    table.Add(gJoinKey(prefix, u"projects_dependent").c_str(), JoinNames(dependencies_).c_str());
    table.Add(gJoinKey(prefix, u"type").c_str(), u"project");
}

bool CQProject::Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                     CMemBuffer& error) const {
    SaveEntry(prefix, table);
    // An unavailable project keeps its entry in the solution, so the user can still see and remove
    // it.
    if (unavailable_) return true;  // its entry only: there is no project file to write
    if (!WriteProjectFile(error)) {
        gAppendErrorLine(error, gFormatIdeMessage(133, project_file_.c_str()));
        return false;
    }
    return true;
}

bool CQProject::Load(const std::u16string& prefix, const CTextPropertyTable& table, CQSolution* solution,
                     const std::u16string& base_folder, CMemBuffer& error) {
    // A null solution keeps the one the project already has.
    if (solution) solution_ = solution;
    std::u16string stored = table.GetText(gJoinKey(prefix, u"project_file_name").c_str());
    std::u16string folder = !base_folder.empty() ? base_folder : solution ? solution->GetFolder() : std::u16string();
    std::u16string path = stored.empty() ? std::u16string() : gMakeAbsoluteStoredPath(stored.c_str(), folder.c_str());
    build_order_ = table.GetInt(gJoinKey(prefix, u"build_order").c_str(), 0);
    dependencies_ = SplitNameList(table.GetText(gJoinKey(prefix, u"projects_dependent").c_str()));
    // In entries-only mode no project file is opened and no message is added. Success only needs a
    // stored path.
    if (tEntriesOnly) {
        SetProjectFile(path);
        return !path.empty();
    }
    if (path.empty()) {
        // The message points at the row in the table that held the empty or unusable path.
        gAppendErrorLine(error, gStoredRowMessage(table, gJoinKey(prefix, u"project_file_name"),
                                                  gFormatIdeMessage(132, stored.c_str())));
        return false;
    }
    return ReadEntryProjectFile(path, base_folder, error);
}

// The previous flag is kept and restored, so nested guards leave the flag as they found it.
CQProject::CEntriesOnly::CEntriesOnly() : was_(std::exchange(tEntriesOnly, true)) {}

CQProject::CEntriesOnly::~CEntriesOnly() { tEntriesOnly = was_; }

bool CQProject::ReadEntryProjectFile(const std::u16string& path, const std::u16string& base_folder,
                                     CMemBuffer& error) {
    // Returning true lets the rest of the solution open. The two messages still tell the user
    // about this entry.
    if (!gPathExists(path.c_str())) {
        // The project file is gone: the rest of the solution opens, and this
        // entry stays as an unavailable project that the user can remove.
        MarkUnavailable(path);
        gAppendErrorLine(error, gFormatIdeMessage(132, path.c_str()));
        gAppendErrorLine(error, UnavailableMessage());
        return true;
    }
    // Failure adds the path's message after any message ReadProjectFile gave.
    if (!ReadProjectFile(path, base_folder, error)) {
        gAppendErrorLine(error, gFormatIdeMessage(132, path.c_str()));
        return false;
    }
    return true;
}

void CQProject::MarkUnavailable(const std::u16string& project_file) {
    unavailable_ = true;
    project_file_ = project_file;
    type_ = nullptr;
    // Named after its file, as far as the name rule and its siblings allow.
    std::u16string name = gBaseNameOfPath(project_file);
    CQFilter* parent = GetParent();
    const CQFilter* top = this;
    while (top->GetParent()) top = top->GetParent();
    if (!gIsValidName(name.c_str()) || (parent && parent->IsNameTaken(name)) ||
        top->FindFilterByName(name, TYPE_PROJECT, this)) {
        name = parent ? parent->MakeUniqueChildName(u"不可用项目") : std::u16string(u"不可用项目1");
        // (a project's name is unique in the whole solution, not only
        // among its siblings)
        for (int64_t n = 1; top->FindFilterByName(name, TYPE_PROJECT, this) || (parent && parent->IsNameTaken(name)); ++n)
            name = u"不可用项目" + gFormatWideText(u"%lld", static_cast<long long>(n));
    }
    SetName(name);
}

std::u16string CQProject::UnavailableMessage() const {
    return gFormatWideText(u"项目文件\"%s\"不存在,项目\"%s\"已标记为不可用,可将其从解决方案中移除.",
                           project_file_.c_str(), GetName().c_str());
}

bool CQDummyProject::Save(const std::u16string& prefix, CTextPropertyTable& table, const std::u16string& base_folder,
                          CMemBuffer& error) const {
    // A dummy project writes only its entry and never a project file.
    SaveEntry(prefix, table);
    return true;
}

// ---------------------------------------------------------------------------
// Notices

void CQProject::OnProjectNameChanged(CQProject* project, const std::u16string& new_name) {
    // Dependencies match project->GetName(), so this must run while it still gives the old name;
    // otherwise no dependency is renamed.
    if (project != this)
        for (std::u16string& name : dependencies_)
            if (name == project->GetName()) name = new_name;
    CQFilter::OnProjectNameChanged(project, new_name);
}

void CQProject::OnProjectRemoved(CQProject* project) {
    // Removes every dependency that names the removed project.
    if (project != this) std::erase(dependencies_, project->GetName());
    CQFilter::OnProjectRemoved(project);
}

// ---------------------------------------------------------------------------
// Building

std::u16string CQProject::GetIntermediateFolder() const {
    CQSolution* solution = GetSolution();
    std::u16string root = solution ? solution->GetIntermediateRoot() : std::u16string();
    std::u16string base = gBaseNameOfPath(project_file_);
    // Empty when there is no solution or root, or when the project has no file or base name.
    if (root.empty() || project_file_.empty() || base.empty()) return u"";
    return root + base + u"/";
}

// Takes the documents of the whole tree that are marked for compiling and whose path the type's
// extension pattern accepts. A null type adds none.
void CQProject::CollectCompileFiles(const PROJECT_TYPE* type, std::vector<CQDocFile*>& files) const {
    std::vector<CQDocFile*> docs;
    CollectDocFiles(docs);
    for (CQDocFile* doc : docs)
        if (doc->GetSettings().GetNeedCompile() && type && gExtensionPatternAccepts(type->doc_extension, doc->GetPath()))
            files.push_back(doc);
}

// The mirror of CollectCompileFiles: accepted documents not marked for compiling. For one type,
// the two lists never share a document.
void CQProject::CollectLeftOutFiles(const PROJECT_TYPE* type, std::vector<CQDocFile*>& files) const {
    std::vector<CQDocFile*> docs;
    CollectDocFiles(docs);
    for (CQDocFile* doc : docs)
        if (!doc->GetSettings().GetNeedCompile() && type && gExtensionPatternAccepts(type->doc_extension, doc->GetPath()))
            files.push_back(doc);
}

// Orders projects by build order, lowest first; equal orders compare equal.
int CProjectBuildOrderArray::Compare(CQProject* const* a, CQProject* const* b) const {
    int32_t x = (*a)->GetBuildOrder(), y = (*b)->GetBuildOrder();
    return x < y ? -1 : x > y ? 1 : 0;
}

namespace {

// A depth-first walk that outputs each project after its dependencies. Dependencies are visited in
// build order, and names that match no project are skipped. in_progress holds the projects on the
// current path. Example with A and B depending on each other: A visits B, B skips A, and the
// output is B then A.
struct BuildOrderWalk {
    const CQSolution& solution;
    std::set<CQProject*> in_progress;
    std::set<CQProject*> done;
    std::vector<CQProject*>& output;

    void Visit(CQProject* project) {
        if (done.count(project)) return;
        CProjectBuildOrderArray dependencies;
        for (const std::u16string& name : project->GetDependencies()) {
            CQFilter* found = solution.GetRoot().FindFilterByName(name, CQFilter::TYPE_PROJECT, project);
            if (found) dependencies.Insert(static_cast<CQProject*>(found), true);
        }
        for (int64_t i = 0; i < dependencies.GetCount(); ++i) {
            CQProject* dependency = dependencies[i];
            if (in_progress.count(dependency)) continue;  // a cycle is cut here
            in_progress.insert(dependency);
            Visit(dependency);
        }
        // The project leaves the path once its dependencies are done, and it is output at most
        // once.
        in_progress.erase(project);
        if (!done.count(project)) {
            done.insert(project);
            output.push_back(project);
        }
    }
};

}  // namespace

// Starting points are taken in build order, so projects without dependencies between them are
// output by their build order.
void gGetSolutionBuildOrder(const CQSolution& solution, std::vector<CQProject*>& order) {
    order.clear();
    std::vector<CQProject*> projects;
    solution.CollectProjects(projects);
    CProjectBuildOrderArray sorted;
    for (CQProject* project : projects) sorted.Insert(project, true);
    BuildOrderWalk walk{solution, {}, {}, order};
    for (int64_t i = 0; i < sorted.GetCount(); ++i) {
        CQProject* project = sorted[i];
        if (walk.in_progress.count(project)) continue;
        walk.in_progress.insert(project);
        walk.Visit(project);
    }
}
