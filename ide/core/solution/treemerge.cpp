/*
 * Replays this IDE's changes to a stored tree onto the version another program left on disk, then
 * takes the result back into the model. Collect compares the model with the base tree to list
 * changes (filter renames, placements and removals, and the placing, renaming, removing and
 * setting of documents and projects). It matches each model entry to a base entry by the serial
 * the record noted, and each base entry to a disk entry by file identity or name. Replay sorts
 * those changes and applies them to the disk tree, writing a line for each conflict. TakeResult
 * puts the model's own objects where their disk entries ended up. It relies on the maps Collect
 * filled, so Replay runs first.
 */
#include "ide/core/solution/treemerge.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/solution/treechains.h"
#include "platform/wformat.h"

using namespace treechains;

namespace {
// Fills three maps for one tree. For each document path it records the chain of the filter holding
// it, for each project file the chain of its parent, and it notes every plain filter chain. A
// project is recorded but not entered. For example, a document in filter "a/b" maps to "a/b", and
// a project at the top maps to "".
void CollectPlacesBelow(const CQFilter& filter, const std::u16string& chain, TREE_PLACES& places) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) places.docs[filter.GetDocFile(i)->GetPath()] = chain;
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        const CQFilter* child = filter.GetChild(i);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            places.projects[static_cast<const CQProject*>(child)->GetProjectFile()] = chain;
            continue;
        }
        const std::u16string below = JoinChain(chain, child->GetName());
        places.filters.insert(below);
        CollectPlacesBelow(*child, below, places);
    }
}

// Orders file identities for a map key; the birth time is part of the key, so a new file that
// reuses a removed file's inode is a different key.
std::tuple<uint64_t, uint64_t, uint64_t> Key(const FILE_ID& id) { return {id.device, id.inode, id.birth}; }

// The documents of a tree in order (a project is not entered).
void CollectDocsInOrder(const CQFilter& filter, std::vector<CQDocFile*>& docs) {
    // Depth first: a filter's own documents, then those of each plain child filter in child order.
    // Replay relies on this order when it keeps the first of two entries that share a path.
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) docs.push_back(filter.GetDocFile(i));
    for (int64_t i = 0; i < filter.GetChildCount(); ++i)
        if (filter.GetChild(i)->GetType() == CQFilter::TYPE_FILTER) CollectDocsInOrder(*filter.GetChild(i), docs);
}

// Counts the names in a chain: "" is 0, "a" is 1, "a/b/c" is 1 + 2 slashes = 3.
int64_t Depth(const std::u16string& chain) {
    return chain.empty() ? 0 : 1 + int64_t(std::count(chain.begin(), chain.end(), u'/'));
}

// What `from` holds goes into `to`; a filter whose name `to` has already
// is poured into that one (`poured` gets each filter that went so).
void PourInto(CQFilter& from, CQFilter& to, std::map<CQFilter*, CQFilter*>& poured) {
    // Each pass takes the first document: either `to` adopts it, or it is detached and destroyed,
    // so `from` shrinks either way.
    while (from.GetDocFileCount() > 0) {
        CQDocFile* doc = from.GetDocFile(0);
        if (!to.AdoptDocFile(doc) && from.DetachDocFile(doc)) doc->Destroy();
    }
    while (from.GetChildCount() > 0) {
        CQFilter* child = from.GetChild(0);
        CQFilter* same = nullptr;
        // Only a plain filter is matched by name; a project child leaves `same` null and is
        // adopted as it is. Where `to` has several filters of that name, the last one wins.
        for (int64_t i = 0; child->GetType() == CQFilter::TYPE_FILTER && i < to.GetChildCount(); ++i)
            if (to.GetChild(i)->GetType() == CQFilter::TYPE_FILTER && to.GetChild(i)->GetName() == child->GetName())
                same = to.GetChild(i);
        if (same) {
            PourInto(*child, *same, poured);
            poured[child] = same;
        }
        // A merged child is now empty and is destroyed. An unmerged one that `to` refuses is
        // dropped with whatever it still holds.
        if ((same || !to.AdoptChildFilter(child)) && from.DetachChildFilter(child)) child->Destroy();
    }
}

// The top of a tree has the empty chain, so messages show a label for the top level in its place.
std::u16string ShownChain(const std::u16string& chain) { return chain.empty() ? u"(顶层)" : chain; }

}  // namespace

// Lists the documents of the tree itself; the documents of nested projects are not included.
void gCollectListedPaths(const CQFilter& top, std::set<std::u16string>& paths) {
    std::vector<CQDocFile*> docs;
    CollectDocsInOrder(top, docs);
    for (const CQDocFile* doc : docs) paths.insert(doc->GetPath());
}

bool gCollectVersionPaths(const std::string& bytes, const CQProject& project, CQSolution* solution,
                          std::set<std::u16string>& paths) {
    // A project with no parent serves only to parse `bytes`. It is loaded as `project`'s file, and
    // a parse failure returns false, leaving `paths` unchanged.
    CQProject version(nullptr, solution);
    if (!version.LoadVersion(project.GetProjectFile(), bytes)) return false;
    gCollectListedPaths(version, paths);
    return true;
}

void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places) { CollectPlacesBelow(top, u"", places); }

std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what) {
    // The note says the change made here was kept where both sides changed `what`. This matches
    // SetFields and Place, which write this IDE's value last.
    return u"文件\"" + path + u"\"中" + what + u"在本处和别处都有修改,保留了本处的修改.";
}

// The references must outlive the merge: the maps below hold raw pointers into all three trees.
CReplayMerge::CReplayMerge(CQFilter& model, const CQFilter& base, CQFilter& disk,
                           const CTableFileRecords::RECORD& record, const std::u16string& file, CQSolution* solution)
    : model_(model), base_(base), disk_(disk), record_(record), file_(file), solution_(solution) {}

CReplayMerge::~CReplayMerge() = default;

std::u16string CReplayMerge::Named(const CQDocFile* doc) const {
    return gFormatWideText(u"文档\"%s\"", doc->GetPath().c_str());
}

std::u16string CReplayMerge::Named(const CQProject* project) const {
    return gFormatWideText(u"项目\"%s\"", project->GetName().c_str());
}

// ---------------------------------------------------------------------------
// This IDE's changes

void CReplayMerge::Collect(const std::set<std::u16string>& in_use) {
    // Base places give every base filter chain and the chain that held each document and project.
    // The change tests below compare against them.
    gCollectTreePlaces(base_, base_places_);
    std::map<std::u16string, CQFilter*> model_filters, disk_filters;
    CollectFilterChains(model_, u"", model_filters);
    CollectFilterChains(disk_, u"", disk_filters);
    disk_filters_ = disk_filters;
    // The empty chain maps to the disk's top, so a lookup of a top-level place resolves without a
    // special case.
    disk_filters_[u""] = &disk_;
    // Filters: by serial as that version was noted (by chain where nothing
    // was noted), each found on disk by the chain it had then.
    std::set<std::u16string> known_chains;
    for (const auto& [chain, filter] : model_filters) {
        // The record's filter_chains maps a filter's serial to the chain it had in the base
        // version. If the record noted no chains at all, the current chain is used instead. If it
        // noted some but not this serial, the filter counts as new.
        const auto at = record_.filter_chains.find(filter->GetSerial());
        const std::u16string* was = at != record_.filter_chains.end() ? &at->second
                                    : record_.filter_chains.empty()     ? &chain
                                                                        : nullptr;
        // A chain is claimed by only one model filter, and only if the base had it. The loser of a
        // duplicate claim is treated as new and gets a place change.
        if (!was || !base_places_.filters.count(*was) || !known_chains.insert(*was).second) continue;
        known_[filter] = *was;
        const auto on_disk = disk_filters.find(*was);
        // A null entry means the base filter is missing on disk, so the other program removed it.
        // RenameFilter and PlaceFilter check for this.
        placed_[filter] = on_disk == disk_filters.end() ? nullptr : on_disk->second;
    }
    // The model's top always corresponds to the disk's top, so DiskPlace's walk up the parents
    // always ends at a disk filter.
    placed_[&model_] = &disk_;
    known_[&model_] = u"";
    for (const std::u16string& chain : base_places_.filters)
        if (!known_chains.count(chain)) changes_.push_back({kRemoveFilter, nullptr, nullptr, nullptr, chain, -Depth(chain)});
    // A parent with no base chain (a new filter) or a different base chain counts as a move, even
    // if the name now matches.
    auto place_changed = [&](const CQFilter* parent, const std::u16string& was_in) {
        const auto at = known_.find(parent);
        return at == known_.end() || at->second != was_in;
    };
    for (const auto& [chain, filter] : model_filters) {
        const auto at = known_.find(filter);
        if (at != known_.end() && LastName(at->second) != filter->GetName())
            changes_.push_back({kRenameFilter, filter, nullptr, nullptr, at->second});
        // Depth is the current depth, so "a" (1) is placed before "a/b" (2), and DiskPlace then
        // finds the parent already on disk.
        if (at == known_.end() || place_changed(filter->GetParent(), ParentChain(at->second)))
            changes_.push_back({kPlaceFilter, filter, nullptr, nullptr, at == known_.end() ? u"" : at->second, Depth(chain)});
    }
    // Documents: each by the entry it was in that version (one moved here
    // from another project, or made anew, is new to it even under a path it
    // listed; one moved away and back, renamed meanwhile, is itself), by
    // its path where that version's entries were not noted; each found on
    // disk by the file it was, else by the name it had.
    std::map<std::u16string, CQDocFile*> base_docs;
    std::vector<CQDocFile*> model_docs, disk_docs, listed;
    CollectDocsInOrder(base_, listed);
    for (CQDocFile* doc : listed) base_docs.emplace(doc->GetPath(), doc);
    CollectDocsInOrder(model_, model_docs);
    CollectDocsInOrder(disk_, disk_docs);
    std::map<std::u16string, const CQDocFile*> model_of_base;
    for (CQDocFile* doc : model_docs) {
        const auto at = record_.doc_entries.find(doc->GetSerial());
        const std::u16string& was = record_.doc_entries.empty() ? doc->GetPath()
                                    : at != record_.doc_entries.end() ? at->second
                                                                      : std::u16string();
        // As with filters, a missing doc_entries record falls back to the path. A serial that is
        // noted but not found, or a base path taken by an earlier model document, makes the
        // document new.
        if (!was.empty() && base_docs.count(was) && model_of_base.emplace(was, doc).second) doc_base_[doc] = was;
    }
    std::map<std::tuple<uint64_t, uint64_t, uint64_t>, CQDocFile*> disk_by_file;
    std::multimap<std::u16string, CQDocFile*> disk_by_name;
    for (CQDocFile* doc : disk_docs) {
        // A disk document whose file cannot be identified is found only by name. The first entry
        // for a given identity is kept.
        if (FILE_ID id; gFileIdOf(doc->GetPath(), id)) disk_by_file.emplace(Key(id), doc);
        disk_by_name.emplace(doc->GetPath(), doc);
    }
    std::map<std::u16string, CQDocFile*>& disk_of_base = disk_of_base_;
    // (one listed under the same name and the same file first: another entry
    // of that version may know that file by an older name)
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [path, doc] : base_docs)
            if (const auto id = record_.doc_files.find(path); id != record_.doc_files.end() && !disk_of_base.count(path))
                if (const auto at = disk_by_file.find(Key(id->second));
                    at != disk_by_file.end() && (pass == 1 || at->second->GetPath() == path) &&
                    claimed_.insert(at->second).second)
                    disk_of_base[path] = at->second;
    for (const auto& [path, doc] : base_docs) {
        if (disk_of_base.count(path)) continue;
        // The first disk entry under the base path that no base document has claimed yet. A name
        // can be listed more than once, hence the multimap.
        const auto [from, to] = disk_by_name.equal_range(path);
        for (auto at = from; at != to; ++at)
            if (claimed_.insert(at->second).second) {
                disk_of_base[path] = at->second;
                break;
            }
    }
    for (const auto& [path, doc] : base_docs) {
        const auto at = model_of_base.find(path);
        const auto disk_at = disk_of_base.find(path);
        if (at == model_of_base.end()) {
            // Removed here and still on disk, so removed there. A base document missing on both
            // sides needs nothing.
            if (disk_at != disk_of_base.end()) changes_.push_back({kRemove, nullptr, nullptr, nullptr, path});
            continue;
        }
        auto* own = const_cast<CQDocFile*>(at->second);
        if (disk_at != disk_of_base.end()) doc_disk_[own] = disk_at->second;
        const bool renamed = own->GetPath() != path;
        // A document counts as moved when its current parent has no base chain, or when that chain
        // differs from the one that held it in the base.
        const bool moved = place_changed(own->GetParent(), base_places_.docs[path]);
        const bool set = gSettingRows(own->GetSettings()) != gSettingRows(doc->GetSettings());
        if (renamed) changes_.push_back({kRenameDoc, nullptr, own, nullptr, path});
        // With no disk entry (the other program dropped it), a rename or a settings change re-adds
        // it here through Place rather than losing the change.
        if (moved || ((renamed || set) && disk_at == disk_of_base.end()))
            changes_.push_back({kPlace, nullptr, own, nullptr, path});
        if (set) changes_.push_back({kSet, nullptr, own, nullptr, path});
    }
    // Documents with no base entry are new: they are placed, found on disk by FindDiskDocOfAdd,
    // and get their settings.
    for (CQDocFile* doc : model_docs)
        if (!doc_base_.count(doc)) {
            changes_.push_back({kPlace, nullptr, doc, nullptr, u""});
            changes_.push_back({kSet, nullptr, doc, nullptr, u""});
        }
    // Projects (the solution's tree): by project file.
    std::vector<CQProject*> model_projects, base_projects;
    model_.CollectProjects(model_projects);
    base_.CollectProjects(base_projects);
    for (const CQProject* was : base_projects) {
        const std::u16string& file = was->GetProjectFile();
        CQProject* own = model_.FindProjectByFile(file);
        CQProject* on_disk = disk_.FindProjectByFile(file);
        // Claiming the disk project keeps RemoveFilter from counting it as content unknown here.
        if (on_disk) claimed_.insert(on_disk);
        if (!own) {
            if (on_disk) changes_.push_back({kRemove, nullptr, nullptr, nullptr, file});
            continue;
        }
        if (on_disk) project_disk_[own] = on_disk;
        const bool moved = place_changed(own->GetParent(), base_places_.projects[file]);
        const bool set = own->GetBuildOrder() != was->GetBuildOrder();
        // A project still in use is placed again even if it is unchanged here and gone on disk.
        if (moved || (!on_disk && (set || in_use.count(file)))) changes_.push_back({kPlace, nullptr, nullptr, own, file});
        if (set) changes_.push_back({kSet, nullptr, nullptr, own, file});
    }
    // A project is new when the base has no project for its file; the empty key tells Place and
    // SetFields that there is no base value.
    for (CQProject* project : model_projects)
        if (!base_.FindProjectByFile(project->GetProjectFile())) {
            changes_.push_back({kPlace, nullptr, nullptr, project, u""});
            changes_.push_back({kSet, nullptr, nullptr, project, u""});
        }
}

std::u16string gMoveApartLine(const std::u16string& path, const std::u16string& here, const std::u16string& there) {
    return gFormatWideText(u"文档\"%s\"在本处移到了项目\"%s\",在别处移到了项目\"%s\",两个项目中都保留了它.", path.c_str(),
                           here.c_str(), there.c_str());
}

std::vector<MOVE_APART> gFindMovesApart(const std::vector<PROJECT_LISTINGS>& projects,
                                        const std::set<std::u16string>& paths) {
    std::vector<MOVE_APART> found;
    for (const std::u16string& path : paths) {
        const PROJECT_LISTINGS *from = nullptr, *here = nullptr, *there = nullptr;
        // For each path, one listing from each role: one that listed it in the base but neither
        // side does now, one that only this side added, and one that the other side added. The
        // three must be different projects, since their conditions exclude one another.
        for (const PROJECT_LISTINGS& v : projects) {
            const bool base = v.base.count(path), mine = v.mine.count(path), theirs = v.theirs.count(path);
            if (base && !mine && !theirs && !from) from = &v;
            if (!base && mine && !theirs && !here) here = &v;
            // (this IDE may hold the other program's listing already: a
            // project file it took whole)
            if (!base && theirs && !there) there = &v;
        }
        FILE_ID id;
        // The path must still lead to a file now.
        if (!from || !here || !there || !gFileIdOf(path, id)) continue;
        // That file must be the same one the losing project knew under that path, with the birth
        // time included.
        if (const auto known = from->files->find(path); known == from->files->end() || !(known->second == id)) continue;
        found.push_back({path, here->project, there->project});
    }
    return found;
}

// Outside a save (a project file written at once), the merge of the file
// finds the documents this IDE moved into or out of it; a save finds them
// for all its files (CQSolution).
void CReplayMerge::NoteMovesApart() {
    // Only a project file's merge, outside a save, with a solution available. Other cases are left
    // to the solution's save.
    if (!solution_ || solution_->IsSaving() || model_.GetType() != CQFilter::TYPE_PROJECT) return;
    std::set<std::u16string> base_here, model_here, moved;
    gCollectListedPaths(base_, base_here);
    gCollectListedPaths(model_, model_here);
    // Paths listed in only one of the base and the model: documents moved into or out of this
    // project here.
    std::set_symmetric_difference(base_here.begin(), base_here.end(), model_here.begin(), model_here.end(),
                                  std::inserter(moved, moved.end()));
    if (moved.empty()) return;
    std::vector<PROJECT_LISTINGS> versions;
    std::vector<CQProject*> projects;
    solution_->CollectProjects(projects);
    for (const CQProject* project : projects) {
        if (project->IsUnavailable()) continue;
        PROJECT_LISTINGS& v = versions.emplace_back(PROJECT_LISTINGS{project, {}, {}, {}, &record_.doc_files});
        // This project's three listings come from the merge's own trees, not from a fresh read of
        // the file.
        if (project == &model_) {
            v.base = base_here;
            v.mine = model_here;
            gCollectListedPaths(disk_, v.theirs);
            continue;
        }
        const CTableFileRecords::RECORD* record = solution_->GetFileRecords().Find(project->GetProjectFile());
        std::string disk;
        // Any other project is skipped if its record's model is not known, its file cannot be
        // read, or either version does not parse. pop_back drops the half-built listing.
        if (!record || !record->model_known || !gReadWholeFile(project->GetProjectFile(), disk) ||
            !gCollectVersionPaths(record->model, *project, solution_, v.base) ||
            !gCollectVersionPaths(disk, *project, solution_, v.theirs)) {
            versions.pop_back();
            continue;
        }
        // The record outlives this loop, so gFindMovesApart can check file identities against it.
        v.files = &record->doc_files;
        gCollectListedPaths(*project, v.mine);
    }
    for (const MOVE_APART& apart : gFindMovesApart(versions, moved))
        Line(gMoveApartLine(apart.path, apart.here->GetName(), apart.there->GetName()));
}

// ---------------------------------------------------------------------------
// Each change done again on the disk's version

CQFilter* CReplayMerge::DiskPlace(const CQFilter* filter, const CQFilter** gone) {
    // `gone` receives the nearest filter, starting at `filter` itself, that has no disk
    // counterpart, or null if none is missing.
    if (gone) *gone = nullptr;
    for (; filter; filter = filter->GetParent()) {
        if (const auto at = placed_.find(filter); at != placed_.end() && at->second) return at->second;
        if (gone && !*gone) *gone = filter;
    }
    // Reached only when `filter` is null; a non-null chain stops at the model's top, which maps to
    // `disk_`.
    return &disk_;
}

void CReplayMerge::NoteFellUp(const CQFilter* gone, const CQFilter* place, const std::u16string& what) {
    // Writes nothing when the place was found without falling past a removed filter.
    if (gone)
        Line(gFormatWideText(u"文件\"%s\"中的筛选器\"%s\"已在别处移除,本处放入其中的%s放入了\"%s\".", file_.c_str(),
                             gone->GetName().c_str(), what.c_str(), place == &disk_ ? u"(顶层)" : place->GetName().c_str()));
}

bool CReplayMerge::RenameFilter(const CHANGE& change) {
    // Only filters known from the base get a rename, so the entry exists; it is null when the
    // other program removed the filter.
    CQFilter* on_disk = placed_[change.filter];
    const std::u16string& name = change.filter->GetName();
    if (!on_disk) {
        Line(gFormatWideText(u"文件\"%s\"中的筛选器\"%s\"已在别处移除,本处将其重命名为\"%s\"未能进行.", file_.c_str(),
                             change.key.c_str(), name.c_str()));
        return false;
    }
    // A sibling of the new name already on disk blocks the rename. The filter keeps its disk name
    // and a line says so.
    if (on_disk->GetParent() && on_disk->GetParent()->IsNameTaken(name)) {
        Line(gFormatWideText(u"文件\"%s\"中的筛选器\"%s\"未能重命名为\"%s\":别处已有同名的筛选器.", file_.c_str(),
                             change.key.c_str(), name.c_str()));
        return false;
    }
    on_disk->SetName(name);
    return true;
}

bool CReplayMerge::RenameDoc(const CHANGE& change) {
    const auto at = doc_disk_.find(change.doc);
    // A document with no disk entry is re-added under its new path by the kPlace change Collect
    // paired with the rename.
    if (at == doc_disk_.end()) return false;  // (stays listed: see Place)
    at->second->RebindPath(change.doc->GetPath());
    return true;
}

bool CReplayMerge::Remove(const CHANGE& change) {
    // Projects are tried first, since a document kRemove and a project kRemove share the kind and
    // both are keyed by path.
    if (CQProject* project = disk_.FindProjectByFile(change.key)) {
        if (project->GetParent() && project->GetParent()->DetachChildFilter(project)) project->Destroy();
        return true;
    }
    // The entry may be null if it was dropped as a duplicate; erasing it keeps the key from being
    // looked up again.
    CQDocFile* doc = disk_of_base_[change.key];
    if (doc && doc->GetParent() && doc->GetParent()->DetachDocFile(doc)) doc->Destroy();
    disk_of_base_.erase(change.key);
    return true;
}

bool CReplayMerge::RemoveFilter(const CHANGE& change) {
    CQFilter* on_disk = disk_filters_[change.key];
    // operator[] leaves a null entry for a chain the disk lacks, and such a chain is treated as
    // already removed.
    if (!on_disk) return true;  // (gone there too)
    // What it holds that this IDE did not know there goes a level up.
    std::vector<CQDocFile*> docs;
    std::vector<CQProject*> projects;
    std::vector<CQFilter*> filters;
    on_disk->CollectDocFiles(docs);
    on_disk->CollectProjects(projects);
    on_disk->CollectFilters(filters);
    std::set<const CQFilter*> known;
    // A base chain the disk lacks adds null to `known`, which matches no real filter.
    for (const std::u16string& chain : base_places_.filters) known.insert(disk_filters_[chain]);
    bool unknown = false;
    // A disk document no base entry claimed was added by the other program, so its removal here
    // would lose it. Such content is poured upward and reported.
    for (const CQDocFile* doc : docs) unknown = unknown || !claimed_.count(doc);
    for (const CQProject* project : projects) unknown = unknown || !base_.FindProjectByFile(project->GetProjectFile());
    for (const CQFilter* filter : filters)
        unknown = unknown || (filter->GetType() == CQFilter::TYPE_FILTER && !known.count(filter));
    CQFilter* parent = on_disk->GetParent();
    if (!parent || !parent->DetachChildFilter(on_disk)) return false;
    if (unknown)
        Line(gFormatWideText(u"文件\"%s\"中本处移除的筛选器\"%s\"在别处加入了内容,这些内容已移到上一层\"%s\".",
                             file_.c_str(), change.key.c_str(), ShownChain(ParentChain(change.key)).c_str()));
    // Mapping the removed filter to null makes placed_ and disk_filters_ entries that pointed at
    // it null afterwards. Merged children map to the filter that took their contents.
    std::map<CQFilter*, CQFilter*> poured{{on_disk, nullptr}};
    PourInto(*on_disk, *parent, poured);
    on_disk->Destroy();
    auto follow = [&](CQFilter*& filter) {
        if (const auto at = poured.find(filter); at != poured.end()) filter = at->second;
    };
    // Redirects stale pointers so later changes and lookups never reach a destroyed filter.
    for (auto& [model, filter] : placed_) follow(filter);
    for (auto& [chain, filter] : disk_filters_) follow(filter);
    return true;
}

bool CReplayMerge::PlaceFilter(const CHANGE& change) {
    const CQFilter* gone = nullptr;
    // The disk counterpart of the model parent, or the nearest one above it if the other program
    // removed the parent.
    CQFilter* place = DiskPlace(change.filter->GetParent(), &gone);
    CQFilter*& on_disk = placed_[change.filter];
    const std::u16string& name = change.filter->GetName();
    // A new filter, or one whose disk counterpart is gone, reuses a same-named plain filter at the
    // place so that no twin is made.
    if (change.key.empty() || !on_disk) {
        // (made here, or moved from a filter the other program took out: one
        // of that name there is the one)
        CQFilter* same = nullptr;
        for (int64_t i = 0; i < place->GetChildCount() && !same; ++i)
            if (place->GetChild(i)->GetType() == CQFilter::TYPE_FILTER && place->GetChild(i)->GetName() == name)
                same = place->GetChild(i);
        on_disk = same ? same : place->AddChildFilter(name);
    } else if (on_disk->GetParent() != place && !place->IsNameTaken(name)) {
        place->AdoptChildFilter(on_disk);
    }
    // Writes nothing if no filter could be found or made.
    if (on_disk) NoteFellUp(gone, place, gFormatWideText(u"筛选器\"%s\"", name.c_str()));
    return on_disk != nullptr;
}

CQDocFile* CReplayMerge::FindDiskDocOfAdd(const std::u16string& path, std::u16string& listed_as) {
    // The file the path leads to now, else the one a version of a file
    // here knew by it: the disk's entry that is that file, else one of that
    // name; else the name that file has now in its folder.
    listed_as = path;
    // The path's current file; if nothing is there now, the file the solution's records knew under
    // that path.
    FILE_ID id;
    const bool there = gFileIdOf(path, id);
    const FILE_ID* recorded = solution_ ? solution_->GetFileRecords().FindDocFile(path) : nullptr;
    if (!there && recorded) id = *recorded;
    const bool known = there || recorded;
    std::vector<CQDocFile*> docs;
    CollectDocsInOrder(disk_, docs);
    CQDocFile* by_name = nullptr;
    for (CQDocFile* doc : docs) {
        // An entry that is this very file wins even if it was claimed. The other model document
        // paired with it loses its entry and falls to TakeResult's empty case.
        if (FILE_ID other; known && gFileIdOf(doc->GetPath(), other) && other == id) {
            // (one the model holds under another entry too, which came from
            // that version: the two are one, where this IDE put it)
            for (auto& [own, entry] : doc_disk_)
                if (entry == doc) entry = nullptr;
            return doc;
        }
        // A name match is used only when no entry has the file, and only an unclaimed one.
        if (!by_name && !claimed_.count(doc) && doc->GetPath() == path) by_name = doc;
    }
    if (by_name) return by_name;
    // If the file is gone from its path but is known by identity, the name it now has in the same
    // folder is the one to list.
    if (known && !there)
        if (std::u16string now = FindFileInFolder(gFolderOfPath(path), id); !now.empty()) listed_as = now;
    return nullptr;
}

bool CReplayMerge::Place(const CHANGE& change) {
    const CQFilter* gone = nullptr;
    CQFilter* place = DiskPlace(change.doc ? change.doc->GetParent() : change.project->GetParent(), &gone);
    const std::u16string what = change.doc ? Named(change.doc) : Named(change.project);
    const auto kept = [&] {
        Line(gFormatWideText(u"文件\"%s\"中的%s已在别处移除,本处有修改,保留在本处.", file_.c_str(), what.c_str()));
    };
    if (change.project) {
        CQProject*& entry = project_disk_[change.project];
        // A new project reuses the disk's project of the same file; a known one with no disk entry
        // is re-made instead.
        if (!entry && change.key.empty())
            if ((entry = disk_.FindProjectByFile(change.project->GetProjectFile()))) claimed_.insert(entry);
        if (!entry) {
            if (!change.key.empty()) kept();
            entry = new CQProject(nullptr, solution_);
            entry->SetProjectFile(change.project->GetProjectFile());
            entry->SetBuildOrder(change.project->GetBuildOrder());
            claimed_.insert(entry);
        } else if (entry->GetParent() != place && !change.key.empty() &&
                   entry->GetParent() != disk_filters_[base_places_.projects[change.key]]) {
            Line(gMergeConflictNote(file_, gFormatWideText(u"项目\"%s\"所在的筛选器", change.project->GetName().c_str())));
        }
        // A project that was just made has no parent, so it is always adopted. A false return
        // means the place refused it.
        if (entry->GetParent() != place && !place->AdoptChildFilter(entry)) return false;
    } else {
        CQDocFile*& entry = doc_disk_[change.doc];
        std::u16string listed_as = change.doc->GetPath();
        if (!entry && change.key.empty())
            if ((entry = FindDiskDocOfAdd(change.doc->GetPath(), listed_as))) claimed_.insert(entry);
        if (!entry) {
            if (!change.key.empty()) {
                kept();
                // (under the name its file has now, where another file took
                // the name it had)
                FILE_ID now;
                // For a kept document whose recorded file now sits under another name, and whose
                // old name leads to a different file, the document is listed under the file's new
                // name.
                if (const auto known = record_.doc_files.find(change.key);
                    known != record_.doc_files.end() && gFileIdOf(listed_as, now) && !(now == known->second))
                    if (std::u16string moved = FindFileInFolder(gFolderOfPath(listed_as), known->second); !moved.empty())
                        listed_as = moved;
            }
            // A new entry takes this IDE's settings at once, so SetFields sees disk and own rows
            // equal.
            if (!(entry = place->AddDocFile(listed_as))) return false;
            entry->GetSettings().CopyFrom(change.doc->GetSettings());
            claimed_.insert(entry);
        } else if (entry->GetParent() != place) {
            // (where the other program moved it too, elsewhere: this IDE's
            // place stays, with a line)
            if (!change.key.empty() && entry->GetParent() != disk_filters_[base_places_.docs[change.key]])
                Line(gMergeConflictNote(file_, gFormatWideText(u"文档\"%s\"所在的筛选器", entry->GetPath().c_str())));
            if (!place->AdoptDocFile(entry)) return false;
        }
    }
    NoteFellUp(gone, place, what);
    return true;
}

bool CReplayMerge::SetFields(const CHANGE& change) {
    std::vector<std::u16string> both;
    if (change.doc) {
        CQDocFile* entry = doc_disk_[change.doc];
        // A null base tells SetFields to pass the disk's value as the base, so a new entry never
        // reports a conflict.
        const CQDocFile* was = change.key.empty() ? nullptr : base_.FindDocFileInTree(change.key);
        if (!entry) return false;
        const std::string own = gSettingRows(change.doc->GetSettings()), disk = gSettingRows(entry->GetSettings());
        // Any label gTakeDiskField puts in `both` becomes a conflict line below. This IDE's value
        // is then written regardless.
        gTakeDiskField(was ? gSettingRows(const_cast<CQDocFile*>(was)->GetSettings()) : disk, disk, own,
                       gFormatWideText(u"文档\"%s\"的设置", entry->GetPath().c_str()), both);
        // This IDE's value wins: the disk entry takes the model's settings whatever gTakeDiskField
        // found.
        entry->GetSettings().CopyFrom(change.doc->GetSettings());
    } else {
        CQProject* entry = project_disk_[change.project];
        const CQProject* was = change.key.empty() ? nullptr : base_.FindProjectByFile(change.key);
        if (!entry) return false;
        gTakeDiskField(was ? was->GetBuildOrder() : entry->GetBuildOrder(), entry->GetBuildOrder(),
                       change.project->GetBuildOrder(),
                       gFormatWideText(u"项目\"%s\"的生成顺序", change.project->GetName().c_str()), both);
        // The build order from this IDE replaces the disk's value, as with document settings.
        entry->SetBuildOrder(change.project->GetBuildOrder());
    }
    for (const std::u16string& what : both) Line(gMergeConflictNote(file_, what));
    return true;
}

bool CReplayMerge::Apply(const CHANGE& change) {
    switch (change.kind) {
    case kRenameFilter: return RenameFilter(change);
    case kRenameDoc: return RenameDoc(change);
    case kRemove: return Remove(change);
    case kRemoveFilter: return RemoveFilter(change);
    case kPlaceFilter: return PlaceFilter(change);
    case kPlace: return Place(change);
    case kSet: return SetFields(change);
    }
    // Reached only for a kind outside the switch.
    return false;
}

void CReplayMerge::Replay(const std::set<std::u16string>& in_use) {
    // Runs first; it reads only the three trees, before any change alters the disk tree.
    NoteMovesApart();
    Collect(in_use);
    // Groups by kind and, within a kind, by depth; stable_sort keeps Collect's order among equals.
    std::stable_sort(changes_.begin(), changes_.end(), [](const CHANGE& a, const CHANGE& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.depth < b.depth;
    });
    // Failures are not collected; each one that matters has already written its own line.
    for (const CHANGE& change : changes_) Apply(change);
    // A file listed twice (an own change that found its entry by the file,
    // another by the name) is listed once, where it is listed first.
    std::vector<CQDocFile*> docs;
    CollectDocsInOrder(disk_, docs);
    std::set<std::u16string> listed;
    // The first listing of a path in CollectDocsInOrder's order is kept. Later ones lose any model
    // pairing and are destroyed.
    for (CQDocFile* doc : docs) {
        if (listed.insert(doc->GetPath()).second) continue;
        for (auto& [own, entry] : doc_disk_)
            if (entry == doc) entry = nullptr;
        if (doc->GetParent()->DetachDocFile(doc)) doc->Destroy();
    }
}

// ---------------------------------------------------------------------------
// The result into the model

void CReplayMerge::TakeResult() {
    std::vector<CQDocFile*> model_docs;
    CollectDocsInOrder(model_, model_docs);
    // A document whose disk entry was dropped is reported with an empty second path, and it is not
    // moved.
    for (CQDocFile* own : model_docs) {
        const auto at = doc_disk_.find(own);
        CQDocFile* entry = at == doc_disk_.end() ? nullptr : at->second;
        CQFilter* place = entry ? entry->GetParent() : nullptr;
        if (!place) {
            moved_paths.emplace_back(own->GetPath(), u"");
            continue;
        }
        if (own->GetPath() != entry->GetPath()) moved_paths.emplace_back(own->GetPath(), entry->GetPath());
        // The model's own object replaces the disk entry in place, so pointers held elsewhere to
        // model documents stay valid. The entry is then destroyed.
        own->GetParent()->DetachDocFile(own);
        place->ReplaceDocFile(entry, own);
        own->RebindPath(entry->GetPath());
        own->GetSettings().CopyFrom(entry->GetSettings());
        entry->Destroy();
    }
    std::vector<CQProject*> held;
    model_.CollectProjects(held);
    for (CQProject* own : held) {
        const auto at = project_disk_.find(own);
        CQProject* entry = at == project_disk_.end() ? nullptr : at->second;
        CQFilter* place = entry ? entry->GetParent() : nullptr;
        if (!place) continue;
        own->GetParent()->DetachChildFilter(own);
        place->ReplaceChild(entry, own);
        own->SetBuildOrder(entry->GetBuildOrder());
        entry->Destroy();
    }
    // Runs after the replacements, so the disk tree already holds the model's own objects where
    // they belong.
    model_.TakeEntriesOf(disk_);
    // (the projects of the other program's that the model did not hold:
    // entries only as yet)
    std::vector<CQProject*> now;
    model_.CollectProjects(now);
    // Anything in the model now that was not held before came from the other program's tree.
    for (CQProject* project : now)
        if (std::find(held.begin(), held.end(), project) == held.end()) came.push_back(project);
}
