// The solution's part of the merge after "No" to the question about a
// solution file that another program changed, and of the saves around it:
// which project files the other program's changes are taken from whole
// (one this IDE changed nothing of), which names in a version of the
// solution file stand for which project, and the replay of this IDE's
// changes on the disk's solution file (its projects, filters and documents
// through treemerge.h; the dependencies, the active project and the name
// as fields, names compared by the project files they stand for).
#include "ide/core/solution/qsolution.h"

#include <algorithm>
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

// The entries of a version of the solution file into `top`, reading no
// project file (the projects' records stay as they are).
bool LoadSolutionEntries(CQSolution& solution, const CTextPropertyTable& table, CQFilter& top, CMemBuffer& error) {
    CQProject::CEntriesOnly entries_only;
    top.SetSolution(&solution);
    return top.Load(u"root_filter", table, &solution, solution.GetFolder(), error);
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
        // left to the next save. It is written only where the model kept
        // something of its own (a name that another project here carries),
        // also where the model's bytes are those it last knew; else the file
        // stays as the other program wrote it. The name kept is no change of
        // this IDE's to the project (one the other program took out of its
        // solution is not kept in the merge for it).
        bool kept_own = false;
        if (!project->TakeDiskVersion(ignored, &kept_own)) continue;
        if (kept_own) file_records_.NoteModelStale(file);
        else file_records_.recording_model = true;
        file_records_.writing_taken = true;
        project->WriteProjectFile(ignored);
        file_records_.recording_model = file_records_.writing_taken = false;
        file_records_.NoteTreeReloaded();
    }
}

void CQSolution::NoteStaleProjectNames(const CTextPropertyTable& table, const std::u16string& full) {
    CTableFileRecords::RECORD* record = file_records_.Find(full);
    if (!record || !record->model_known || record->model != gTableRows(table)) return;
    std::string held;
    if (!gReadWholeFile(full, held) || (record->disk_known && held == record->disk)) return;
    CSortedTextPropertyTable disk;
    if (!gReadTableBytes(held, disk)) return;
    std::set<std::u16string> names;
    for (const auto& [file, name] : ProjectNamesOf(root_)) names.insert(name);
    for (int64_t i = 0; i < disk.GetCount(); ++i) {
        const std::u16string_view key = disk.GetKeyAt(i);
        const bool active = key == u"property.settings.active_project_name";
        if (!active && !key.ends_with(u".projects_dependent")) continue;
        std::vector<std::u16string> listed = active ? std::vector<std::u16string>{disk.GetValueAt(i)}
                                                    : CQProject::SplitNameList(disk.GetValueAt(i));
        for (const std::u16string& name : listed)
            if (!name.empty() && !names.count(name)) {
                file_records_.NoteModelStale(full);
                return;
            }
    }
}

void CQSolution::NoteKnownProjectNames() {
    known_names_ = ProjectNamesOf(root_);
    known_carried_names_.clear();
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (const CQProject* project : projects)
        if (project->IsUnavailable())
            known_carried_names_.emplace(project->GetProjectFile(),
                                         CQProject::ReadProjectNameFromFile(project->GetProjectFile()));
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
    CSortedTextPropertyTable table;
    CQFilter listed(nullptr, u"未知");
    CMemBuffer ignored;
    std::vector<CQProject*> projects;
    if (gReadTableBytes(disk_solution_bytes_, table) && LoadSolutionEntries(*this, table, listed, ignored))
        listed.CollectProjects(projects);
    else
        root_.CollectProjects(projects);
    std::set<std::u16string> files;
    for (const CQProject* project : projects) files.insert(project->GetProjectFile());
    // Where several of them carry one name, only those its writer means by
    // it are recorded: of two that each side made under one name, each
    // holds the other's as unavailable, so the writer means the one this
    // IDE holds so (or held so when it last read or wrote its solution
    // file, and has removed since); else those written since this IDE last
    // read or wrote them; else all.
    auto meant = [&](const std::vector<std::u16string>& carriers) {
        std::vector<std::u16string> held_unavailable, written;
        for (const std::u16string& file : carriers) {
            const CQProject* project = root_.FindProjectByFile(file);
            if (project ? project->IsUnavailable() : known_carried_names_.count(file) != 0)
                held_unavailable.push_back(file);
        }
        if (held_unavailable.size() == 1 && carriers.size() == 2) return held_unavailable;
        for (const std::u16string& file : carriers) {
            const CTableFileRecords::RECORD* record = file_records_.Find(file);
            std::string held;
            // (a file this IDE never read was written since, too)
            if (gReadWholeFile(file, held) && (!record || (record->disk_known && held != record->disk)))
                written.push_back(file);
        }
        return written.empty() ? carriers : written;
    };
    std::map<std::u16string, std::vector<std::u16string>> carriers;
    for (const std::u16string& file : files) carriers[CQProject::ReadProjectNameFromFile(file)].push_back(file);
    for (auto& [name, list] : carriers) {
        if (list.size() > 1 && !name.empty()) list = meant(list);
        for (const std::u16string& file : list) names_of_disk_solution_.emplace(file, name);
    }
}

void CQSolution::BeginSave() {
    auto& apart = save_.emplace().apart;
    // This IDE's moves of documents between projects first: only where it
    // made one are the disk's files read.
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    std::vector<PROJECT_LISTINGS> versions;
    std::set<std::u16string> moved;
    for (const CQProject* project : projects) {
        const CTableFileRecords::RECORD* record = file_records_.Find(project->GetProjectFile());
        if (project->IsUnavailable() || !record || !record->model_known) continue;
        PROJECT_LISTINGS& v = versions.emplace_back(PROJECT_LISTINGS{project, {}, {}, {}, &record->doc_files});
        if (!gCollectVersionPaths(record->model, *project, this, v.base)) {
            versions.pop_back();
            continue;
        }
        gCollectListedPaths(*project, v.mine);
        std::set_symmetric_difference(v.base.begin(), v.base.end(), v.mine.begin(), v.mine.end(),
                                      std::inserter(moved, moved.end()));
    }
    if (moved.empty()) return;
    std::erase_if(versions, [&](PROJECT_LISTINGS& v) {
        std::string disk;
        return !gReadWholeFile(v.project->GetProjectFile(), disk) || !gCollectVersionPaths(disk, *v.project, this, v.theirs);
    });
    for (const MOVE_APART& found : gFindMovesApart(versions, moved))
        apart.push_back({found.path, found.here->GetProjectFile(), found.there->GetProjectFile()});
}

void CQSolution::EndSave() {
    // (where the model lists it in both after the save: a 是 over the other
    // program's listing, or a project gone, leaves one)
    for (const auto& [path, here, there] : save_->apart) {
        const CQProject* into = root_.FindProjectByFile(here);
        const CQProject* other = root_.FindProjectByFile(there);
        if (into && other && into->FindDocFileInTree(path) && other->FindDocFileInTree(path))
            ReportMergeNote(gMoveApartLine(path, into->GetName(), other->GetName()));
    }
    save_.reset();
}

void CQSolution::ReportMergeNote(const std::u16string& note) {
    if (host_ && !note.empty()) host_->ReportMergeNote(note.c_str());
}

void CQSolution::NoteMergedDocPaths(const std::vector<std::pair<std::u16string, std::u16string>>& paths) {
    merged_doc_paths_.insert(merged_doc_paths_.end(), paths.begin(), paths.end());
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
    CQFilter disk(nullptr, u"未知"), base(nullptr, u"未知");
    CMemBuffer ignored;
    if (!LoadSolutionEntries(*this, disk_table, disk, error) || !LoadSolutionEntries(*this, base_table, base, ignored)) {
        gAppendErrorLine(error, unreadable);
        return false;
    }
    const CTableFileRecords::RECORD known = *record;
    file_records_.NoteRead(path_);
    file_records_.NoteModelStale(path_);

    // Names stand for projects: the dependencies and the active project are
    // compared as project files, each name resolved with the names the
    // project files carried in that version (the disk's: as its writer
    // wrote them, else as this IDE names them now or did then), and written
    // with the names they carry after the merge.
    const PROJECT_NAMES own_names = ProjectNamesOf(root_);
    const NAME_LISTS disk_lists{&names_of_disk_solution_, &own_names, &known_names_};
    const NAME_LISTS known_lists{&known_names_, &own_names};
    // (an active project held as unavailable is named in the version last
    // read or written by the name its file carried then, not the one given
    // here)
    const NAME_LISTS known_active_lists{&known_names_, &known_carried_names_, &own_names};
    using FILES = std::set<std::u16string>;
    std::map<std::u16string, FILES> theirs, then, mine;
    auto deps_of = [](const CQFilter& top, const NAME_LISTS& lists, std::map<std::u16string, FILES>& deps) {
        std::vector<CQProject*> projects;
        top.CollectProjects(projects);
        for (const CQProject* project : projects) {
            FILES files;
            for (const std::u16string& name : project->GetDependencies()) files.insert(ProjectFileOfName(lists, name));
            files.erase(project->GetProjectFile());  // (a name that passed to it since)
            deps[project->GetProjectFile()] = files;
        }
    };
    deps_of(disk, disk_lists, theirs);
    deps_of(base, known_lists, then);
    deps_of(root_, {&own_names}, mine);
    CQSolutionSetting known_settings(this), disk_settings(this);
    known_settings.LoadFromTable(u"property", base_table);
    disk_settings.LoadFromTable(u"property", disk_table);
    const std::u16string active_theirs = ProjectFileOfName(disk_lists, disk_settings.GetActiveProjectName());
    const std::u16string active_then = ProjectFileOfName(known_active_lists, known_settings.GetActiveProjectName());
    // (this IDE's own is the project it holds active, an unavailable one
    // among them, whose name is the one its file carries)
    const CQProject* active_here = GetActiveProject();
    if (!active_here) active_here = FindActiveUnavailable();
    const std::u16string active_mine = active_here ? active_here->GetProjectFile()
                                                   : ProjectFileOfName({&own_names}, settings_->GetActiveProjectName());
    // (a project whose file this IDE wrote, or whose dependencies it
    // changed, since: one this IDE uses)
    std::set<std::u16string> in_use = file_records_.TakeChangedFiles();
    for (const auto& [file, files] : mine)
        if (const auto at = then.find(file); at != then.end() && at->second != files) in_use.insert(file);

    CReplayMerge merge(root_, base, disk, known, path_, this);
    merge.Replay(in_use);
    merge.TakeResult();
    NoteMergedDocPaths(merge.moved_paths);
    CMemBuffer notes;
    for (CQProject* entry : merge.came) LoadProjectOfDisk(*entry, notes);

    std::vector<std::u16string> both_changed;
    auto names_of = [&](const FILES& files, bool dependencies) {
        std::vector<std::u16string> names;
        for (const std::u16string& file : files) {
            const CQProject* project = root_.FindProjectByFile(file);
            if (!project) continue;
            // An unavailable project's name here is of this IDE's making:
            // it goes by the name its file gives it, unless a project here
            // carries that name.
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
    std::vector<CQProject*> projects;
    root_.CollectProjects(projects);
    for (CQProject* project : projects) {
        const std::u16string& file = project->GetProjectFile();
        const bool known_here = mine.count(file) != 0, known_there = theirs.count(file) != 0;
        const FILES& result =
            !known_here ? theirs[file]
            : known_there && then.count(file) &&
                    gTakeDiskField(then[file], theirs[file], mine[file],
                                   gFormatWideText(u"项目\"%s\"的依赖项", project->GetName().c_str()), both_changed)
                ? theirs[file]
                : mine[file];
        project->SetDependencies(names_of(result, true));
    }
    const bool active_taken = gTakeDiskField(active_then, active_theirs, active_mine, u"活动项目", both_changed);
    if (const auto names = names_of({active_taken ? active_theirs : active_mine}, false); !names.empty()) {
        settings_->SetActiveProjectName(names.front());
        // (an unavailable one by the name its file carries now, which the
        // other program may change: the file is kept)
        const CQProject* taken = root_.FindProjectByFile(active_taken ? active_theirs : active_mine);
        active_unavailable_file_ = taken && taken->IsUnavailable() ? taken->GetProjectFile() : std::u16string();
        active_unavailable_name_ = taken && taken->IsUnavailable() ? names.front() : std::u16string();
    }
    const std::u16string disk_name = disk_table.GetText(u"name");
    if (gTakeDiskField(std::u16string(base_table.GetText(u"name")), disk_name, name_, u"解决方案的名称", both_changed) &&
        gIsValidName(disk_name.c_str()))
        name_ = disk_name;
    ResolveActiveProject();
    for (const std::u16string& line : merge.lines) ReportMergeNote(line);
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

void CQSolution::LoadProjectOfDisk(CQProject& project, CMemBuffer& notes) {
    const std::u16string path = project.GetProjectFile();
    CMemBuffer why;
    bool read = project.ReadEntryProjectFile(path, GetFolder(), why);
    if (read && !project.IsUnavailable() &&
        root_.FindFilterByName(project.GetName(), CQFilter::TYPE_PROJECT, &project)) {
        gAppendErrorLine(why, gFormatIdeMessage(171, project.GetName().c_str()));
        read = false;
    }
    if (!read) {
        project.RemoveAll();
        project.MarkUnavailable(path);
        gAppendErrorLine(why, project.UnavailableMessage());
    } else if (!project.IsUnavailable()) {
        // What the model writes for the file as it was read: the save that
        // follows leaves it alone.
        CMemBuffer ignored;
        file_records_.recording_model = true;
        project.WriteProjectFile(ignored);
        file_records_.recording_model = false;
    }
    gAppendErrorLine(notes, why.GetText());
}
