// The solution's part of the merge after "No" to the question about a
// solution file that another program changed, and of the saves around it.
// It decides which project files the other program's changes are taken
// from whole (one this IDE changed nothing of), which names in the disk's
// solution file stand for which project (a project renamed on either side
// is the project it was), where a document that either side renamed or
// moved between projects ends (the other program's rename followed in
// every project that lists the file, also names it swapped in a project
// file that came out as it was; this IDE's move stays where it put it),
// and how the disk's solution file is taken with this IDE's changes
// (projects, filters and documents outside the projects through the tree
// merge, treemerge.h; the name, settings, dependencies and active project
// field by field, this IDE's change kept with a note where both changed
// one; project names compared by the project files they stood for).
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
#include "ide/core/solution/treemerge.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {
// A document of the path in the filters outside the projects.
CQDocFile* FindSolutionLevelDoc(const CQFilter& filter, const std::u16string& path) {
    if (CQDocFile* doc = filter.FindDocFileByPath(path)) return doc;
    for (int64_t i = 0; i < filter.GetChildCount(); ++i)
        if (filter.GetChild(i)->GetType() == CQFilter::TYPE_FILTER)
            if (CQDocFile* doc = FindSolutionLevelDoc(*filter.GetChild(i), path)) return doc;
    return nullptr;
}

// Project names of one version of the solution by project file.
using PROJECT_NAMES = std::multimap<std::u16string, std::u16string>;

// The project file a name stands for in one version: the first of the
// name lists (that version's own first, then those of the other versions,
// for a project renamed since) that has a project of the name; a name that
// names none stands for itself behind a mark no path carries.
using NAME_LISTS = std::vector<const PROJECT_NAMES*>;
std::u16string ProjectFileOfName(const NAME_LISTS& lists, const std::u16string& name) {
    for (const PROJECT_NAMES* names : lists)
        for (const auto& [file, known] : *names)
            if (known == name) return file;
    return u"?" + name;
}

std::set<std::u16string> ProjectFilesOfNames(const NAME_LISTS& lists, const std::vector<std::u16string>& list) {
    std::set<std::u16string> files;
    for (const std::u16string& name : list) files.insert(ProjectFileOfName(lists, name));
    return files;
}

PROJECT_NAMES ProjectNamesOf(const CQFilter& top) {
    PROJECT_NAMES names;
    std::vector<CQProject*> projects;
    top.CollectProjects(projects);
    for (const CQProject* project : projects) names.emplace(project->GetProjectFile(), project->GetName());
    return names;
}
}  // namespace

void CQSolution::TakeUnchangedProjectFiles() {
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    // The projects that the solution file there lists first: where two
    // project files carry one name (the other program gave it to another
    // project and removed the first from its solution), the one it lists
    // takes the name.
    std::stable_partition(projects.begin(), projects.end(), [&](const CQProject* project) {
        return names_of_disk_solution_.count(project->GetProjectFile()) != 0;
    });
    for (CQProject* project : projects) {
        if (project->IsUnavailable()) continue;
        const std::u16string& file = project->GetProjectFile();
        CTableFileRecords::RECORD* record = file_records_.Find(file);
        if (!record || !record->model_known || !record->disk_known) continue;
        std::string model, disk;
        CMemBuffer ignored;
        if (!project->BuildProjectFileBytes(model, ignored) || model != record->model) continue;
        if (!gReadWholeFile(file, disk) || disk == record->disk) continue;
        // What the other program wrote is taken whole (nothing of this IDE
        // differs from the version it knew); a file that cannot be read is
        // left to the next save.
        bool left_out = false;
        if (!project->TakeDiskVersion(ignored, &left_out)) continue;
        // Written only where the model kept something of its own (a name
        // that another project here carries); else the file stays as the
        // other program wrote it, also where the model's form of it differs
        // from the disk's (rows the model does not read, another layout).
        // Where the merge left out of it a document the disk's lists (one
        // this IDE renamed, or moved to another project before the other
        // program renamed it), it is written all the same, also where the
        // merged version is the one this IDE wrote last.
        CTableFileRecords::RECORD* taken = file_records_.Find(file);
        std::string merged, on_disk;
        const bool drops_theirs = left_out && project->BuildProjectFileBytes(merged, ignored) &&
                                  gReadWholeFile(file, on_disk) && merged != on_disk;
        const bool keeps_own = (taken && taken->model_stale) || drops_theirs;
        if (drops_theirs) file_records_.NoteModelStale(file);
        if (!keeps_own) file_records_.recording_model = true;
        project->WriteProjectFile(ignored);
        file_records_.recording_model = false;
        file_records_.NoteTreeReloaded();
    }
}

namespace {
// The one entry of `folder` that is the file `id`, or empty.
std::u16string FileOfIdInFolder(const std::u16string& folder, const FILE_ID& id) {
    std::error_code failed;
    std::u16string found;
    for (std::filesystem::directory_iterator it(gNativePath(folder), failed), end; !failed && it != end;
         it.increment(failed)) {
        const std::u16string path = folder + gUtf8ToUtf16(it->path().filename().string());
        if (FILE_ID other; gFileIdOf(path, other) && other == id) {
            if (!found.empty()) return u"";
            found = path;
        }
    }
    return found;
}
}  // namespace

bool CQSolution::KnewFileElsewhereUnderAnotherName(const std::u16string& now, const FILE_ID& id,
                                                   const CQProject& here) {
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects) {
        if (project == &here || !project->FindDocFileInTree(now)) continue;
        const CTableFileRecords::RECORD* record = file_records_.Find(project->GetProjectFile());
        if (!record) continue;
        for (const auto& [path, known] : record->doc_files)
            if (known == id && path != now) return true;
    }
    return false;
}

void CQSolution::FollowDocsRenamedElsewhere() {
    std::vector<CQDocFile*> all;
    root_.CollectDocFiles(all);
    std::map<std::u16string, int64_t> listed;
    for (const CQDocFile* doc : all) ++listed[doc->GetPath()];
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (CQProject* project : projects) {
        if (project->IsUnavailable()) continue;
        std::vector<CQDocFile*> docs;
        project->CollectDocFiles(docs);
        for (CQDocFile* doc : docs) {
            const std::u16string path = doc->GetPath();
            FILE_ID ignored;
            const FILE_ID* known = file_records_.FindDocFile(path);
            if (!known || gFileIdOf(path, ignored)) continue;
            const std::u16string now = FileOfIdInFolder(gFolderOfPath(path), *known);
            if (now.empty() || now == path) continue;
            const std::u16string& file = project->GetProjectFile();
            const std::u16string& program = GetProgramFolder();
            // (an entry of the version this IDE last knew that the project
            // file there no longer lists goes by the merge of that file)
            const CTableFileRecords::RECORD* record = file_records_.Find(file);
            CSortedTextPropertyTable known_rows;
            const bool listed_there = CQDocFile::ProjectFileLists(file, program, path);
            if (!record || !record->model_known || !gReadTableBytes(record->model, known_rows) ||
                (CQDocFile::ProjectTableLists(known_rows, file, program, path) && !listed_there))
                continue;
            // (a project that lists the file under its new name already,
            // in any of its filters, is left to the merge of its file: the
            // two entries become one there, in the place this IDE gave the
            // one it moved in; renamed here, the project would list the file
            // twice)
            if (project->FindDocFileInTree(now)) continue;
            if (const auto at = listed.find(now); at == listed.end() || at->second == 0) {
                // (a project file there that lists the new name is merged
                // when it is written, and the model follows the rename; a
                // merge of another project's file follows it only where that
                // file listed the old name before)
                if (CQDocFile::ProjectFileLists(file, program, now) || ListedInAnotherProjectFile(now, file, &path))
                    continue;
            } else if (listed_there &&
                       (!names_of_disk_solution_.count(file) ||
                        (CQDocFile::ProjectTableLists(known_rows, file, program, path) &&
                         file_records_.ListsSettled(file, path) && !record->written_without_file.count(path) &&
                         !KnewFileElsewhereUnderAnotherName(now, *known, *project))) &&
                       doc->GetParent()->DetachDocFile(doc)) {
                // (the other program moved it out of a project it then
                // removed from its solution; or out of one whose file both
                // it and this IDE left listing the old name, into another
                // project whose file, written by the rename, lists the new
                // name and which the model took; but not where this IDE
                // wrote that listing over the other program's version after
                // the rename, nor where the version taken from the other
                // program lists it anew: the place there is one side's; nor
                // where the project that lists the new name listed that
                // file before under another name: this IDE moved it out of
                // there, and the other program's listing is its rename of
                // it, not a move)
                --listed[path];
                doc->Destroy();
                continue;
            }
            doc->SetFileName(now);
            NoteRenameFollowed(path, now);
            --listed[path];
            ++listed[now];
        }
    }
    FollowNamesSwappedElsewhere();
}

void CQSolution::FollowNamesSwappedElsewhere() {
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (CQProject* project : projects) {
        if (project->IsUnavailable()) continue;
        // (a project file another program changed since is merged when it
        // is written, which follows the files there)
        const std::u16string& file = project->GetProjectFile();
        const CTableFileRecords::RECORD* record = file_records_.Find(file);
        std::string disk;
        if (!record || !record->disk_known || !gReadWholeFile(file, disk) || disk != record->disk) continue;
        std::vector<CQDocFile*> docs;
        project->CollectDocFiles(docs);
        std::set<std::u16string> listed;
        for (const CQDocFile* doc : docs) listed.insert(doc->GetPath());
        std::vector<std::pair<CQDocFile*, std::u16string>> follow;
        for (CQDocFile* doc : docs) {
            const std::u16string& path = doc->GetPath();
            const auto known = record->doc_files.find(path);
            if (known == record->doc_files.end()) continue;
            if (FILE_ID id; !gFileIdOf(path, id) || id == known->second) continue;
            const std::u16string now = FileOfIdInFolder(gFolderOfPath(path), known->second);
            if (!now.empty() && now != path && listed.count(now)) follow.emplace_back(doc, now);
        }
        if (follow.empty()) continue;
        // (the file came out as it was, so its places are the other
        // program's too: an entry this IDE did not move since goes where
        // that version lists the name its file has now, as where the other
        // program moved the two files between filters and swapped their
        // names, so that the bytes came back to those this IDE knew)
        TREE_PLACES known_places, own_places;
        const bool places_known = project->CollectKnownPlaces(known_places);
        gCollectTreePlaces(*project, own_places);
        std::vector<std::pair<CQDocFile*, std::u16string>> was;
        for (const auto& [doc, now] : follow) was.emplace_back(doc, doc->GetPath());
        gFollowDocRenames(follow);
        for (const auto& [doc, path] : was) {
            const std::u16string& now = doc->GetPath();
            const auto known_at = known_places.docs.find(path), own_at = own_places.docs.find(path),
                       there = known_places.docs.find(now);
            if (!places_known || now == path || known_at == known_places.docs.end() ||
                own_at == own_places.docs.end() || there == known_places.docs.end() ||
                own_at->second != known_at->second || there->second == own_at->second)
                continue;
            CQFilter* place = project->FindOrAddFilterPath(there->second);
            if (place && place != doc->GetParent() && place->AdoptDocFile(doc)) SetModified(true);
        }
    }
}

void CQSolution::NoteStaleProjectNames(const CTextPropertyTable& table, const std::u16string& full) {
    CTableFileRecords::RECORD* record = file_records_.Find(full);
    if (!record || !record->model_known || record->model != gTableRows(table)) return;
    std::string held;
    if (!gReadWholeFile(full, held) || (record->disk_known && held == record->disk)) return;
    CSortedTextPropertyTable disk;
    if (!gReadTableBytes(held, disk)) return;
    const PROJECT_NAMES names = ProjectNamesOf(root_);
    auto names_a_project = [&](const std::u16string& name) {
        for (const auto& [file, known] : names)
            if (known == name) return true;
        return false;
    };
    for (int64_t i = 0; i < disk.GetCount(); ++i) {
        const std::u16string_view key = disk.GetKeyAt(i);
        const bool active = key == u"property.settings.active_project_name";
        if (!active && !key.ends_with(u".projects_dependent")) continue;
        std::vector<std::u16string> listed = active ? std::vector<std::u16string>{disk.GetValueAt(i)}
                                                    : CQProject::SplitNameList(disk.GetValueAt(i));
        // (or names another project here than the one its writer meant)
        for (const std::u16string& name : listed)
            if (!name.empty() && (!names_a_project(name) || ProjectFileOfName({&names}, name) !=
                                                                ProjectFileOfName({&names_of_disk_solution_, &names}, name))) {
                file_records_.NoteModelStale(full);
                return;
            }
    }
}

void CQSolution::NoteKnownProjectNames() {
    known_names_ = ProjectNamesOf(root_);
    known_unavailable_.clear();
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects)
        if (project->IsUnavailable()) known_unavailable_.insert(project->GetProjectFile());
    // The file there now is this IDE's: it means this IDE's names.
    disk_solution_seen_ = !path_.empty() && gReadWholeFile(path_, disk_solution_bytes_);
    if (disk_solution_seen_) names_of_disk_solution_ = known_names_;
}

void CQSolution::NoteNamesOfDiskSolution() {
    if (path_.empty() || file_records_.recording_model) return;
    std::string held;
    if (!gReadWholeFile(path_, held)) return;
    // A solution file seen before keeps the names of the time it was first
    // seen, also where this IDE wrote project files since (a save cut
    // short, a project file written at once).
    if (disk_solution_seen_ && held == disk_solution_bytes_) return;
    disk_solution_seen_ = true;
    disk_solution_bytes_ = std::move(held);
    names_of_disk_solution_.clear();
    // The projects that file lists (a project file it no longer lists may
    // carry a name that one it lists carries too), else those here.
    std::set<std::u16string> files;
    {
        CSortedTextPropertyTable table;
        CQFilter listed(nullptr, u"未知");
        CQProject::CEntriesOnly entries_only;
        CMemBuffer ignored;
        listed.SetSolution(this);
        std::vector<CQProject*> projects;
        if (gReadTableBytes(disk_solution_bytes_, table) &&
            listed.Load(u"root_filter", table, this, GetFolder(), ignored))
            listed.CollectProjects(projects);
        else
            root_.CollectProjects(projects);
        for (const CQProject* project : projects) files.insert(project->GetProjectFile());
    }
    // Where two of them carry one name, the writer holds one as unavailable
    // (a project of this IDE that came to it after it gave that name to its
    // own): only the one it means is recorded.
    std::map<std::u16string, std::vector<std::u16string>> carriers;
    for (const std::u16string& file : files) carriers[CQProject::ReadProjectNameFromFile(file)].push_back(file);
    for (auto& [name, list] : carriers) {
        if (list.size() > 1 && !name.empty()) list = MeantCarriers(name, list);
        for (const std::u16string& file : list) names_of_disk_solution_.emplace(file, name);
    }
}

std::vector<std::u16string> CQSolution::MeantCarriers(const std::u16string& name,
                                                      const std::vector<std::u16string>& carriers) {
    // Of two projects that each side made under one name, each holds the
    // other's as unavailable: the writer's name means the one this IDE
    // holds so (or held so when it last read or wrote its solution file,
    // and has removed since).
    std::vector<std::u16string> held_unavailable;
    for (const std::u16string& file : carriers) {
        const CQProject* project = root_.FindProjectByFile(file);
        if (project ? project->IsUnavailable() : known_unavailable_.count(file) != 0) held_unavailable.push_back(file);
    }
    if (held_unavailable.size() == 1 && carriers.size() == 2) return held_unavailable;
    std::vector<std::u16string> written;
    for (const std::u16string& file : carriers) {
        const CTableFileRecords::RECORD* record = file_records_.Find(file);
        std::string held;
        // (a file this IDE never read was written since, too)
        if (gReadWholeFile(file, held) && (!record || (record->disk_known && held != record->disk))) written.push_back(file);
    }
    const std::vector<std::u16string>& candidates = written.empty() ? carriers : written;
    if (candidates.size() > 1)
        for (auto seen = disk_names_.rbegin(); seen != disk_names_.rend(); ++seen)
            if (seen->second == name && std::find(candidates.begin(), candidates.end(), seen->first) != candidates.end())
                return {seen->first};
    return candidates;
}

void CQSolution::NoteDiskProjectName(const std::u16string& project_file, const std::u16string& name) {
    if (name.empty()) return;
    // The latest file to carry a name last.
    std::erase(disk_names_, std::make_pair(project_file, name));
    disk_names_.emplace_back(project_file, name);
}

void CQSolution::NoteDocRenamed(const std::u16string& old_path, const std::u16string& new_path) {
    if (old_path.empty() || new_path.empty() || old_path == new_path) return;
    for (auto& [from, to] : renamed_docs_)
        if (to == old_path) to = new_path;
    renamed_docs_[old_path] = new_path;
    std::erase_if(renamed_docs_, [](const auto& entry) { return entry.first == entry.second; });
}

std::u16string CQSolution::RenamedPathOf(const std::u16string& path) const {
    const auto at = renamed_docs_.find(path);
    FILE_ID ignored;
    if (at == renamed_docs_.end() || gFileIdOf(path, ignored) || !gFileIdOf(at->second, ignored)) return path;
    return at->second;
}

bool CQSolution::ListedInAnotherProjectFile(const std::u16string& path, const std::u16string& project_file,
                                            const std::u16string* known_as) const {
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects) {
        const std::u16string& file = project->GetProjectFile();
        if (file == project_file || project->IsUnavailable()) continue;
        if (known_as) {
            const CTableFileRecords::RECORD* record = file_records_.Find(file);
            if (!record || !record->doc_files.count(*known_as)) continue;
        }
        if (CQDocFile::ProjectFileLists(file, GetProgramFolder(), path)) return true;
    }
    return false;
}

void CQSolution::TakeMoveOfRenamedDoc(const std::u16string& path, const CQProject& project) {
    const auto at = renamed_over_removal_.find(path);
    if (at == renamed_over_removal_.end() || at->second == project.GetProjectFile()) return;
    const std::u16string kept_in = at->second;
    renamed_over_removal_.erase(at);
    // (not where the other program wrote the file that kept it since, not
    // yet read in this save, and lists it there: it took this IDE's listing
    // and lists it in both; see NoteOtherProgramListsDoc for one read)
    if (const CTableFileRecords::RECORD* record = file_records_.Find(kept_in); record && record->disk_known) {
        std::string disk;
        if (gReadWholeFile(kept_in, disk) && disk != record->disk &&
            CQDocFile::ProjectFileLists(kept_in, GetProgramFolder(), path))
            return;
    }
    CQProject* holder = root_.FindProjectByFile(kept_in);
    CQDocFile* doc = holder ? holder->FindDocFileInTree(path) : nullptr;
    if (!doc || !doc->GetParent() || !doc->GetParent()->DetachDocFile(doc)) return;
    doc->Destroy();
    SetModified(true);
}

void CQSolution::ReportMergeNote(const std::u16string& note) {
    if (host_ && !note.empty()) host_->ReportMergeNote(note.c_str());
}

bool CQSolution::TakeDiskVersion(CMemBuffer& error) {
    CTableFileRecords::RECORD* record = file_records_.Find(path_);
    // The disk's version and the one this IDE last read or wrote, each as a
    // tree of entries outside the model.
    CSortedTextPropertyTable disk_table, base_table;
    if (!gLoadVersionedTableFile(path_, kDocFormatVersion, disk_table, error, StoredFileForm::kSolution)) return false;
    const std::u16string unreadable = gFormatWideText(u"文件\"%s\"的内容无法读入,文件可能已损坏.", path_.c_str());
    if (!record || !record->model_known || !gReadTableBytes(record->model, base_table)) {
        gAppendErrorLine(error, unreadable);
        return false;
    }
    const std::u16string folder = GetFolder();
    CQFilter disk(nullptr, u"未知"), base(nullptr, u"未知");
    {
        CQProject::CEntriesOnly entries_only;
        CMemBuffer ignored;
        disk.SetSolution(this);
        base.SetSolution(this);
        if (!disk.Load(u"root_filter", disk_table, this, folder, error) ||
            !base.Load(u"root_filter", base_table, this, folder, ignored)) {
            gAppendErrorLine(error, unreadable);
            return false;
        }
    }
    file_records_.NoteRead(path_);
    file_records_.NoteModelStale(path_);

    // Each entry and each of its fields against the version last read or
    // written: what only the other program changed is taken, what only this
    // IDE changed stays, and where both changed it this IDE's change stays
    // with a note that names the entry.
    std::vector<std::u16string> both_changed;
    auto three_way = [&](bool theirs_changed, bool mine_changed, bool same_change, const std::u16string& what) {
        if (!theirs_changed) return false;
        if (!mine_changed) return true;
        if (!same_change) both_changed.push_back(what);
        return false;
    };
    // Renames are found first, so that each entry's fields are compared by
    // the entry whatever name each side gave it.
    CTreeMerge merge(root_, base, disk, *record, path_);
    merge.Prepare(both_changed);
    TREE_PLACES on_disk = merge.disk, known = merge.base, own = merge.own;
    // Solution-level documents: those the other program removed go, those
    // it added come with their settings, and those both know take the other
    // program's place and settings where this IDE left them as they were.
    for (const auto& [path, chain] : own.docs)
        if (known.docs.count(path) && !on_disk.docs.count(path))
            if (CQDocFile* doc = FindSolutionLevelDoc(root_, path); doc && doc->GetParent() && doc->GetParent()->DetachDocFile(doc))
                doc->Destroy();
    for (const std::u16string& chain : on_disk.filters)
        if (!known.filters.count(chain)) root_.FindOrAddFilterPath(chain);
    for (const auto& [path, chain] : on_disk.docs) {
        CQDocFile* from = merge.DiskDoc(path);
        if (!known.docs.count(path)) {
            if (own.docs.count(path)) continue;
            CQFilter* place = root_.FindOrAddFilterPath(chain);
            CQDocFile* added = place ? place->AddDocFile(path) : nullptr;
            if (added && from) added->GetSettings().CopyFrom(from->GetSettings());
            continue;
        }
        CQDocFile* doc = FindSolutionLevelDoc(root_, path);
        const auto at = own.docs.find(path);
        if (!doc || at == own.docs.end()) continue;  // removed here
        const std::u16string& was = known.docs[path];
        if (three_way(chain != was, at->second != was, at->second == chain,
                      gFormatWideText(u"文档\"%s\"所在的筛选器", path.c_str())))
            if (CQFilter* place = root_.FindOrAddFilterPath(chain); place && place != doc->GetParent())
                place->AdoptDocFile(doc);
        CQDocFile* before = merge.BaseDoc(path);
        if (!from || !before) continue;
        const std::string theirs = gSettingRows(from->GetSettings()), then = gSettingRows(before->GetSettings());
        const std::string mine = gSettingRows(doc->GetSettings());
        if (three_way(theirs != then, mine != then, mine == theirs, gFormatWideText(u"文档\"%s\"的设置", path.c_str())))
            doc->GetSettings().CopyFrom(from->GetSettings());
    }
    // Projects: those the other program added are loaded; of those both
    // know, the entry's build order and place are taken as above.
    CMemBuffer notes;
    for (const auto& [path, chain] : on_disk.projects) {
        const CQProject* from = disk.FindProjectByFile(path);
        if (!from) continue;
        if (!known.projects.count(path)) {
            if (!own.projects.count(path)) AddProjectOfDisk(*from, chain, notes);
            continue;
        }
        CQProject* project = root_.FindProjectByFile(path);
        const CQProject* was = base.FindProjectByFile(path);
        if (!project || !was) continue;
        const std::u16string& name = project->GetName();
        if (three_way(from->GetBuildOrder() != was->GetBuildOrder(), project->GetBuildOrder() != was->GetBuildOrder(),
                      project->GetBuildOrder() == from->GetBuildOrder(),
                      gFormatWideText(u"项目\"%s\"的生成顺序", name.c_str())))
            project->SetBuildOrder(from->GetBuildOrder());
        const auto at = own.projects.find(path);
        const std::u16string& place_was = known.projects[path];
        if (at != own.projects.end() &&
            three_way(chain != place_was, at->second != place_was, at->second == chain,
                      gFormatWideText(u"项目\"%s\"所在的筛选器", name.c_str())))
            if (CQFilter* place = root_.FindOrAddFilterPath(chain)) place->AdoptChildFilter(project);
    }
    // Names stand for projects: the dependencies and the active project are
    // compared by the project files the names stood for in each version
    // (the names of the version last known, those the project files had
    // when they were last read from disk, this IDE's), and written with this
    // IDE's names.
    PROJECT_NAMES read_names;  // (for projects whose names no other program's version showed yet)
    for (const auto& [path, chain] : on_disk.projects)
        read_names.emplace(path, CQProject::ReadProjectNameFromFile(path));
    // Each name that a project file carried on disk, for the file that
    // carried it last.
    std::map<std::u16string, std::u16string> latest;
    for (const auto& [file, name] : disk_names_) latest[name] = file;
    PROJECT_NAMES seen_names;
    for (const auto& [name, file] : latest) seen_names.emplace(file, name);
    const PROJECT_NAMES own_names = ProjectNamesOf(root_);
    const NAME_LISTS disk_lists{&names_of_disk_solution_, &read_names, &seen_names, &own_names, &known_names_};
    const NAME_LISTS known_lists{&known_names_, &own_names, &seen_names, &read_names};
    auto own_names_of = [&](const std::set<std::u16string>& files, bool dependencies) {
        std::vector<std::u16string> names;
        for (const std::u16string& file : files) {
            const CQProject* project = root_.FindProjectByFile(file);
            if (!project) continue;
            // An unavailable project's name here is of this IDE's making:
            // the dependency keeps the name its file gives it, unless a
            // project here carries that name (it would mean that one, or
            // the project itself).
            const std::u16string name =
                project->IsUnavailable() ? CQProject::ReadProjectNameFromFile(file) : project->GetName();
            if (dependencies && project->IsUnavailable())
                if (const CQFilter* named = root_.FindFilterByName(name, CQFilter::TYPE_PROJECT, project);
                    named && !static_cast<const CQProject*>(named)->IsUnavailable())
                    continue;
            if (!name.empty()) names.push_back(name);
        }
        return names;
    };
    for (const auto& [path, chain] : on_disk.projects) {
        const CQProject* from = disk.FindProjectByFile(path);
        CQProject* project = root_.FindProjectByFile(path);
        if (!from || !project) continue;
        // (a project never depends on itself: a name read so has passed to
        // it since)
        const std::u16string& own_file = path;
        auto files_of = [&own_file](const NAME_LISTS& lists, const std::vector<std::u16string>& names) {
            std::set<std::u16string> files = ProjectFilesOfNames(lists, names);
            files.erase(own_file);
            return files;
        };
        const std::set<std::u16string> theirs = files_of(disk_lists, from->GetDependencies());
        if (!known.projects.count(path)) {
            // (added by the other program)
            if (!own.projects.count(path)) project->SetDependencies(own_names_of(theirs, true));
            continue;
        }
        const CQProject* was = base.FindProjectByFile(path);
        if (!was) continue;
        const std::set<std::u16string> then = files_of(known_lists, was->GetDependencies());
        const std::set<std::u16string> mine = files_of({&own_names}, project->GetDependencies());
        if (three_way(theirs != then, mine != then, mine == theirs,
                      gFormatWideText(u"项目\"%s\"的依赖项", project->GetName().c_str())))
            project->SetDependencies(own_names_of(theirs, true));
    }
    {
        CQSolutionSetting known_settings(this), disk_settings(this);
        known_settings.LoadFromTable(u"property", base_table);
        disk_settings.LoadFromTable(u"property", disk_table);
        const std::u16string theirs = ProjectFileOfName(disk_lists, disk_settings.GetActiveProjectName());
        const std::u16string then = ProjectFileOfName(known_lists, known_settings.GetActiveProjectName());
        const std::u16string mine = ProjectFileOfName({&own_names}, settings_->GetActiveProjectName());
        if (three_way(theirs != then, mine != then, mine == theirs, u"活动项目"))
            if (const auto names = own_names_of({theirs}, false); !names.empty()) {
                settings_->SetActiveProjectName(names.front());
                // (an unavailable one by the name its file carries now,
                // which the other program may change: the file is kept)
                const CQProject* taken = root_.FindProjectByFile(theirs);
                active_unavailable_file_ = taken && taken->IsUnavailable() ? theirs : std::u16string();
                active_unavailable_name_ = taken && taken->IsUnavailable() ? names.front() : std::u16string();
            }
    }
    // Filters the other program removed go when nothing is left in them;
    // those this IDE made stay.
    gPruneEmptyFilters(root_, merge.KeptFilters());
    // The name: the other program's unless this IDE changed it.
    const std::u16string known_name = base_table.GetText(u"name");
    const std::u16string disk_name = disk_table.GetText(u"name");
    if (three_way(disk_name != known_name, name_ != known_name, name_ == disk_name, u"解决方案的名称") &&
        gIsValidName(disk_name.c_str()))
        name_ = disk_name;
    ResolveActiveProject();
    for (const std::u16string& what : both_changed) ReportMergeNote(gMergeConflictNote(path_, what));
    if (!notes.IsTextEmpty()) gShowWarningText(notes.GetText());
    return true;
}

void CQSolution::MarkProjectsOfTakenNames(CQFilter& top, CMemBuffer& notes) {
    std::vector<CQProject*> projects;
    top.CollectProjects(projects);
    std::set<std::u16string> names;
    for (CQProject* project : projects) {
        if (project->IsUnavailable() || names.insert(project->GetName()).second) continue;
        // Two projects of one name (each written by another program): the
        // second cannot be told from the first by its name, so it stays an
        // entry the user can remove; its file is left as it is.
        const std::u16string name = project->GetName();
        project->RemoveAll();
        project->MarkUnavailable(project->GetProjectFile());
        gAppendErrorLine(notes, gFormatIdeMessage(171, name.c_str()));
        gAppendErrorLine(notes, gFormatWideText(u"项目文件\"%s\"中的项目与另一个项目同名,已标记为不可用项目\"%s\",可将其从解决方案中移除.",
                                                project->GetProjectFile().c_str(), project->GetName().c_str()));
    }
}

void CQSolution::AddProjectOfDisk(const CQProject& entry, const std::u16string& chain, CMemBuffer& notes) {
    const std::u16string& path = entry.GetProjectFile();
    CQFilter* place = root_.FindOrAddFilterPath(chain);
    auto* project = new CQProject(nullptr, this);
    if (!place || !place->AdoptChildFilter(project)) {
        project->Destroy();
        gAppendErrorLine(notes, gFormatIdeMessage(132, path.c_str()));
        return;
    }
    project->SetBuildOrder(entry.GetBuildOrder());
    project->SetDependencies(entry.GetDependencies());
    CMemBuffer why;
    bool read = project->ReadEntryProjectFile(path, GetFolder(), why);
    if (read && !project->IsUnavailable() &&
        root_.FindFilterByName(project->GetName(), CQFilter::TYPE_PROJECT, project)) {
        gAppendErrorLine(why, gFormatIdeMessage(171, project->GetName().c_str()));
        read = false;
    }
    if (!read) {
        project->RemoveAll();
        project->MarkUnavailable(path);
        gAppendErrorLine(why, project->UnavailableMessage());
    } else if (!project->IsUnavailable()) {
        // What the model writes for the file as it was read: the save that
        // follows leaves it alone.
        CMemBuffer ignored;
        file_records_.recording_model = true;
        project->WriteProjectFile(ignored);
        file_records_.recording_model = false;
        // A document this IDE renamed (its file went with the new name) is
        // listed by that name, which the save writes.
        std::vector<CQDocFile*> docs;
        project->CollectDocFiles(docs);
        for (CQDocFile* doc : docs)
            if (const std::u16string now = RenamedPathOf(doc->GetPath());
                now != doc->GetPath() && !doc->GetParent()->FindDocFileByPath(now))
                doc->SetFileName(now);
    }
    gAppendErrorLine(notes, why.GetText());
}
