#include "ide/core/solution/treemerge.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/textutil.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/solution/treechains.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

using namespace treechains;

namespace {
void CollectPlacesBelow(const CQFilter& filter, const std::u16string& chain, TREE_PLACES& places) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) places.docs[filter.GetDocFile(i)->GetPath()] = chain;
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        const CQFilter* child = filter.GetChild(i);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            places.projects[static_cast<const CQProject*>(child)->GetProjectFile()] = chain;
            continue;
        }
        const std::u16string below = chain.empty() ? child->GetName() : chain + u"/" + child->GetName();
        places.filters.insert(below);
        CollectPlacesBelow(*child, below, places);
    }
}

// Answers whether `filter` holds anything once its empty filters are gone.
bool PruneFiltersBelow(CQFilter& filter, const std::u16string& chain, const std::set<std::u16string>& kept) {
    bool holds = filter.GetDocFileCount() > 0;
    for (int64_t i = filter.GetChildCount() - 1; i >= 0; --i) {
        CQFilter* child = filter.GetChild(i);
        if (child->GetType() != CQFilter::TYPE_FILTER) {
            holds = true;
            continue;
        }
        const std::u16string below = chain.empty() ? child->GetName() : chain + u"/" + child->GetName();
        // (a filter kept keeps the filters around it too)
        const bool child_holds = PruneFiltersBelow(*child, below, kept) || kept.count(below);
        if (!child_holds && filter.DetachChildFilter(child)) child->Destroy();
        holds = holds || child_holds;
    }
    return holds;
}
}  // namespace

void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places) { CollectPlacesBelow(top, u"", places); }

void gPruneEmptyFilters(CQFilter& top, const std::set<std::u16string>& kept) { PruneFiltersBelow(top, u"", kept); }

std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what) {
    return u"文件\"" + path + u"\"中" + what + u"在本处和别处都有修改,保留了本处的修改.";
}

// ---------------------------------------------------------------------------
// Merges by entry

namespace {
// A chain in another version's names: the longest chain of whole names
// that `names` holds at its start is replaced.
std::u16string TranslateChain(const std::map<std::u16string, std::u16string>& names, const std::u16string& chain) {
    for (std::u16string head = chain;; head = ParentChain(head)) {
        if (const auto at = names.find(head); at != names.end()) {
            if (head.size() == chain.size()) return at->second;
            return JoinChain(at->second, chain.substr(head.empty() ? 0 : head.size() + 1));
        }
        if (head.empty()) return chain;
    }
}

// The extension of a path, ASCII letters folded (a rename keeps it).
std::u16string FoldedExtension(const std::u16string& path) {
    const std::u16string name = gFileNameOfPath(path);
    const size_t dot = name.rfind(u'.');
    std::u16string ext = dot == std::u16string::npos ? std::u16string() : name.substr(dot);
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return ext;
}

// The places of a scratch version in the model's names.
void TranslatePlaces(const TREE_PLACES& found, const std::map<std::u16string, std::u16string>& paths,
                     const std::map<std::u16string, std::u16string>& chains, TREE_PLACES& places) {
    for (const auto& [path, chain] : found.docs) {
        const auto renamed = paths.find(path);
        places.docs[renamed == paths.end() ? path : renamed->second] = TranslateChain(chains, chain);
    }
    for (const auto& [file, chain] : found.projects) places.projects[file] = TranslateChain(chains, chain);
    for (const std::u16string& chain : found.filters) places.filters.insert(TranslateChain(chains, chain));
}
}  // namespace

void gFollowDocRenames(const std::vector<std::pair<CQDocFile*, std::u16string>>& renames) {
    // (the tree a document's name must be new in: its project's, or the
    // filters of the solution outside the projects)
    auto owner_of = [](const CQDocFile* doc) -> const CQFilter* {
        const CQFilter* top = doc->GetParent();
        if (const CQProject* project = top ? top->GetProject() : nullptr) return project;
        while (top && top->GetParent()) top = top->GetParent();
        return top;
    };
    std::map<const CQFilter*, std::vector<CQDocFile*>> listed;
    std::vector<std::pair<CQDocFile*, std::u16string>> taken;
    for (const auto& [doc, to] : renames) {
        const CQFilter* owner = doc->GetParent() ? owner_of(doc) : nullptr;
        if (!owner) continue;
        if (!listed.count(owner)) owner->CollectDocFiles(listed[owner]);
        taken.emplace_back(doc, to);
    }
    // An entry keeps its name where another entry of its tree that keeps
    // its own has the new name, or a second entry takes that name too; as
    // one kept name may stop another rename, until none does.
    for (bool dropped = true; dropped;) {
        dropped = false;
        std::set<const CQDocFile*> moving;
        for (const auto& [doc, to] : taken) moving.insert(doc);
        std::set<std::pair<const CQFilter*, std::u16string>> targets;
        std::erase_if(taken, [&](const auto& rename) {
            const CQFilter* owner = owner_of(rename.first);
            bool blocked = !targets.emplace(owner, rename.second).second;
            for (const CQDocFile* other : listed[owner])
                blocked = blocked || (other != rename.first && other->GetPath() == rename.second && !moving.count(other));
            dropped = dropped || blocked;
            return blocked;
        });
    }
    for (const auto& [doc, to] : taken) {
        const std::u16string from = doc->GetPath();
        CQSolution* solution = doc->GetParent() ? doc->GetParent()->GetSolution() : nullptr;
        doc->SetFileName(to);
        if (solution) solution->NoteRenameFollowed(from, to);
    }
}

CTreeMerge::CTreeMerge(CQFilter& top, const CQFilter& base, const CQFilter& disk, CTableFileRecords::RECORD& record,
                       const std::u16string& file)
    : top_(top), base_top_(base), disk_top_(disk), record_(record), file_(file) {}

CQDocFile* CTreeMerge::BaseDoc(const std::u16string& path) const {
    const auto at = base_docs_.find(path);
    return at == base_docs_.end() ? nullptr : at->second;
}

CQDocFile* CTreeMerge::DiskDoc(const std::u16string& path) const {
    const auto at = disk_docs_.find(path);
    return at == disk_docs_.end() ? nullptr : at->second;
}

std::set<std::u16string> CTreeMerge::KeptFilters() const {
    std::set<std::u16string> kept = disk.filters;
    for (const std::u16string& chain : own.filters)
        if (!base.filters.count(chain)) kept.insert(chain);
    return kept;
}

void CTreeMerge::Prepare(std::vector<std::u16string>& both_changed) {
    gCollectTreePlaces(base_top_, base_places_found_);
    gCollectTreePlaces(disk_top_, disk_places_found_);
    MatchDocs();
    MatchFilters(both_changed);
}

bool CTreeMerge::ListedSettledWhereHeld(const CQDocFile& doc) const {
    CQSolution* solution = top_.GetSolution();
    if (!solution) return false;
    const CQProject* holder = doc.GetParent() ? doc.GetParent()->GetProject() : nullptr;
    const std::u16string holder_file = holder ? holder->GetProjectFile() : solution->GetPath();
    return solution->GetFileRecords().ListsSettled(holder_file, doc.GetPath());
}

bool CTreeMerge::ListedHereBeforeUnderAnotherName(const std::u16string& path,
                                                  const std::map<std::u16string, const CQDocFile*>& own) const {
    FILE_ID id;
    if (!gFileIdOf(path, id)) return false;
    bool before = false;
    for (const auto& [known, known_id] : record_.doc_files) {
        if (known == path || known_id != id || !PathIsGone(known)) continue;
        if (own.count(known)) return false;  // (still listed here under that name)
        before = true;
    }
    return before;
}

void CTreeMerge::MatchDocs() {
    CQSolution* solution = top_.GetSolution();
    std::map<std::u16string, const CQDocFile*> base_found, disk_found, own_found;
    CollectDocsBelow(base_top_, base_found);
    CollectDocsBelow(disk_top_, disk_found);
    CollectDocsBelow(top_, own_found);
    std::vector<CQDocFile*> everywhere;
    if (solution) solution->GetRoot().CollectDocFiles(everywhere);
    else top_.CollectDocFiles(everywhere);
    // The path each version's document has in the model's names.
    std::map<std::u16string, std::u16string> base_paths, disk_paths;

    // (the names this IDE gave the documents the other program lists under
    // a name they had before: one of them is still there for it)
    std::set<std::u16string> disk_renamed_to;
    for (const auto& [path, doc] : disk_found)
        if (const std::u16string now = solution ? solution->RenamedPathOf(path) : path; now != path)
            disk_renamed_to.insert(now);
    // This IDE's renames, as it made them (the file went with the name).
    for (const auto& [path, doc] : base_found) {
        const std::u16string now = solution ? solution->RenamedPathOf(path) : path;
        if (now == path || base_found.count(now)) continue;
        // (not where this file's entry still carries the name: the rename
        // was of another project's entry, and this one is the entry it was)
        if (own_found.count(path) && !own_found.count(now)) continue;
        if (disk_found.count(path)) {
            disk_paths[path] = now;
        } else if (own_found.count(now) && !disk_renamed_to.count(now) &&
                   !(solution && solution->ListedInAnotherProjectFile(path, file_)) &&
                   !(solution && solution->IsRenameFollowed(path, now))) {
            // the other program took it out: the renamed document stays
            if (solution) solution->NoteRenameKeptOverRemoval(now, file_);
            continue;
        }
        base_paths[path] = now;
    }
    // (a document the other program put here, which this IDE renamed where
    // it held it)
    for (const auto& [path, doc] : disk_found)
        if (!base_found.count(path) && !disk_paths.count(path))
            if (const std::u16string now = solution ? solution->RenamedPathOf(path) : path;
                now != path && !disk_found.count(now))
                disk_paths[path] = now;
    // The other program's: a document whose file is gone, and a new one that
    // is the same file (else the one new document of the same kind in its
    // folder).
    std::vector<std::u16string> gone, came;
    for (const auto& [path, doc] : base_found)
        if (!disk_found.count(path) && !base_paths.count(path) && PathIsGone(path)) gone.push_back(path);
    // (also a document this IDE put here or moved from here to another
    // project since the version it last knew, whose file is gone: where the
    // other program renamed it, the new name follows it, and one moved away
    // does not come here; unless the file it went to listed it before this
    // save began: the move was on disk for the other program to see, and a
    // version of this file that lists it again is the other program's
    // change, taken as any other)
    std::set<std::u16string> moved_away;
    std::map<std::u16string, FILE_ID> known_files;
    CTableFileRecords* records = solution ? &solution->GetFileRecords() : nullptr;
    for (const CQDocFile* doc : everywhere) {
        const std::u16string& path = doc->GetPath();
        if (disk_found.count(path) && !base_found.count(path) && !own_found.count(path) &&
            ListedHereBeforeUnderAnotherName(path, own_found) && !ListedSettledWhereHeld(*doc)) {
            // (one this IDE moved from here to another project in the change
            // this save writes, which the other program, that could not see
            // the move, renamed and so listed here anew under its new name:
            // the model's entry followed the file there already, and the
            // place is this IDE's)
            left_out_.insert(path);
            continue;
        }
        if (base_found.count(path) || disk_found.count(path) || known_files.count(path) || !PathIsGone(path)) continue;
        // (one held elsewhere counts only where this file listed it before:
        // a document the other program moved here after it renamed it is
        // taken here)
        const auto own_known = record_.doc_files.find(path);
        const bool here = own_found.count(path) != 0;
        const FILE_ID* known = own_known != record_.doc_files.end() ? &own_known->second
                               : records && here                    ? records->FindDocFile(path)
                                                                    : nullptr;
        if (!known) continue;
        known_files[path] = *known;
        if (!here && !ListedSettledWhereHeld(*doc)) moved_away.insert(path);
        gone.push_back(path);
    }
    for (const auto& [path, doc] : disk_found)
        if (!base_found.count(path) && !disk_paths.count(path) && !own_found.count(path) && !left_out_.count(path) &&
            !PathIsGone(path))
            came.push_back(path);
    std::map<std::u16string, std::u16string> theirs;
    std::set<std::u16string> taken;
    auto known_file_of = [&](const std::u16string& path) -> const FILE_ID* {
        if (const auto at = record_.doc_files.find(path); at != record_.doc_files.end()) return &at->second;
        if (const auto found = known_files.find(path); found != known_files.end()) return &found->second;
        return nullptr;
    };
    for (const std::u16string& path : gone) {
        const FILE_ID* known = known_file_of(path);
        if (!known) continue;
        for (const std::u16string& to : came)
            if (FILE_ID id; !taken.count(to) && gFileIdOf(to, id) && id == *known) {
                theirs[path] = to;
                taken.insert(to);
                break;
            }
    }
    std::set<std::u16string> renamed_away;
    // (a name that leads to another file now, where the file this version
    // knew by it is in its folder under a name the disk's version lists: the
    // other program renamed it, also where it swapped two names, so that
    // both names are still there)
    for (const auto& [path, doc] : base_found) {
        const auto known = record_.doc_files.find(path);
        if (known == record_.doc_files.end() || theirs.count(path) || base_paths.count(path)) continue;
        if (FILE_ID id; !gFileIdOf(path, id) || id == known->second) continue;
        const std::u16string now = FindFileInFolder(gFolderOfPath(path), known->second);
        if (!now.empty() && now != path && disk_found.count(now)) {
            theirs[path] = now;
            renamed_away.insert(path);
        }
    }
    // (not onto a name of that version whose own file did not go on under
    // another: two of its documents would be one)
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto at = renamed_away.begin(); at != renamed_away.end();) {
            const std::u16string& to = theirs.at(*at);
            if (base_found.count(to) && !renamed_away.count(to)) {
                theirs.erase(*at);
                at = renamed_away.erase(at);
                dropped = true;
            } else {
                ++at;
            }
        }
    }
    // Else the one new document of the same kind in its folder; but not
    // where the folder holds its file under another name (it went there:
    // one this IDE put here follows it, and where this file lists it under
    // that name already, the two are one entry, in the place this IDE gave
    // the one it put here), nor one whose file a version of some file
    // listed under that very path (a document moved here, not a file
    // renamed).
    std::set<std::u16string> found_elsewhere;
    for (const std::u16string& path : gone) {
        const FILE_ID* known = theirs.count(path) ? nullptr : known_file_of(path);
        const std::u16string now = known ? FindFileInFolder(gFolderOfPath(path), *known) : std::u16string();
        if (now.empty() || now == path) continue;
        found_elsewhere.insert(path);
        // (a name whose file went on under another name: it is free)
        if (renamed_away.count(now)) {
            theirs[path] = now;
            continue;
        }
        const bool put_here = own_found.count(path) && !base_found.count(path);
        if (!put_here) {
            // (one the other program took out of this file: where this IDE
            // lists it, it follows its file)
            if (!own_found.count(now) && !base_found.count(now) && !disk_found.count(now)) theirs[path] = now;
            // (one the model lists under its new name already, which the
            // merge of another file that listed it gave it, where the other
            // program lists it so too: the same document, whose changes
            // there, its place among the filters, are the other program's)
            else if (own_found.count(now) && !base_found.count(now) && disk_found.count(now))
                base_paths[path] = now;
            continue;
        }
        if (const auto listed_at = own_found.find(now); listed_at != own_found.end()) {
            auto* put = const_cast<CQDocFile*>(own_found.at(path));
            auto* listed = const_cast<CQDocFile*>(listed_at->second);
            CQFilter* place = put->GetParent();
            if (!place || !place->DetachDocFile(put)) continue;
            std::erase(everywhere, put);
            put->Destroy();
            if (place != listed->GetParent()) place->AdoptDocFile(listed);
            own_found.erase(path);
            continue;
        }
        theirs[path] = now;
    }
    auto known_as_is = [&](const std::u16string& path) {
        const FILE_ID* known = records ? records->FindDocFile(path) : nullptr;
        FILE_ID id;
        return known && gFileIdOf(path, id) && id == *known;
    };
    std::map<std::u16string, std::pair<std::vector<std::u16string>, std::vector<std::u16string>>> by_folder;
    for (const std::u16string& path : gone)
        if (!theirs.count(path) && !found_elsewhere.count(path))
            by_folder[gFolderOfPath(path) + u"|" + FoldedExtension(path)].first.push_back(path);
    for (const std::u16string& path : came)
        if (!taken.count(path) && !known_as_is(path))
            by_folder[gFolderOfPath(path) + u"|" + FoldedExtension(path)].second.push_back(path);
    for (const auto& [folder, pair] : by_folder)
        if (pair.first.size() == 1 && pair.second.size() == 1 && !moved_away.count(pair.first.front()))
            theirs[pair.first.front()] = pair.second.front();
    // The model follows the renames wherever it lists the files (all at
    // once: a name one takes may be one another gives up).
    std::vector<std::pair<CQDocFile*, std::u16string>> follow;
    std::set<std::u16string> held_before;
    // (also an entry that carries a name this IDE followed from that name
    // before, whose file went on under another: the other program renamed
    // it twice, and this IDE had taken only the first)
    std::set<std::u16string> held_here_followed;
    for (const auto& [path, to] : theirs)
        for (CQDocFile* doc : everywhere) {
            const std::u16string& held_as = doc->GetPath();
            const bool followed = held_as != path && held_as != to && solution &&
                                  solution->IsRenameFollowed(path, held_as) && PathIsGone(held_as) &&
                                  !base_found.count(held_as) && !disk_found.count(held_as);
            if (held_as != path && !followed) continue;
            follow.emplace_back(doc, to);
            held_before.insert(path);
            if (followed && own_found.count(held_as)) held_here_followed.insert(path);
        }
    gFollowDocRenames(follow);
    for (const auto& [path, to] : theirs) {
        const bool held_here = own_found.count(path) != 0 || held_here_followed.count(path) != 0,
                   held = held_before.count(path) != 0;
        // (a document removed here entirely comes back under its new name,
        // as the file changed with it; one moved to another project here
        // stays there)
        if (held_here || held) base_paths[path] = to;
        if (moved_away.count(path)) left_out_.insert(to);
        // (one held in another project here is known by its new name too:
        // the other program may rename it again in this file)
        if (held && !held_here)
            if (FILE_ID id; gFileIdOf(to, id)) record_.doc_files[to] = id;
    }

    for (const auto& [path, doc] : base_found) {
        const auto renamed = base_paths.find(path);
        base_docs_[renamed == base_paths.end() ? path : renamed->second] = const_cast<CQDocFile*>(doc);
    }
    for (const auto& [path, doc] : disk_found) {
        if (left_out_.count(path)) continue;
        const auto renamed = disk_paths.find(path);
        disk_docs_[renamed == disk_paths.end() ? path : renamed->second] = const_cast<CQDocFile*>(doc);
    }
    base_paths_ = std::move(base_paths);
    disk_paths_ = std::move(disk_paths);
}

void CTreeMerge::MatchFilters(std::vector<std::u16string>& both_changed) {
    std::map<std::u16string, const CQFilter*> base_found, disk_found;
    std::map<std::u16string, CQFilter*> own_found;
    CollectFilterChains(base_top_, u"", base_found);
    CollectFilterChains(disk_top_, u"", disk_found);
    CollectFilterChains(top_, u"", own_found);

    // This IDE's: the filter that carried each chain of the version last
    // read or written, found by its serial (by its chain where the record
    // knows none).
    std::map<uint64_t, CQFilter*> own_by_serial;
    for (const auto& [chain, filter] : own_found) own_by_serial[filter->GetSerial()] = filter;
    std::map<std::u16string, CQFilter*> mine;
    std::set<std::u16string> known_chains;
    for (const auto& [serial, chain] : record_.filter_chains) {
        if (!base_found.count(chain)) continue;
        known_chains.insert(chain);
        if (const auto at = own_by_serial.find(serial); at != own_by_serial.end()) mine[chain] = at->second;
    }
    std::set<const CQFilter*> claimed;
    for (const auto& [chain, filter] : mine) claimed.insert(filter);
    for (const auto& [chain, filter] : base_found)
        if (!known_chains.count(chain))
            if (const auto at = own_found.find(chain); at != own_found.end() && !claimed.count(at->second)) {
                mine[chain] = at->second;
                claimed.insert(at->second);
            }

    // The other program's: each chain of the version last read or written
    // by the same name below the same filter, else a filter new there
    // beside it that holds most of what it held (parents first).
    std::map<std::u16string, std::u16string> theirs;
    std::set<std::u16string> disk_claimed;
    auto moved_into = [&](const std::u16string& from, const std::u16string& to) {
        int64_t count = 0;
        for (const auto& [path, chain] : base_places_found_.docs) {
            if (chain != from && !chain.starts_with(from + u"/")) continue;
            const auto renamed = base_paths_.find(path);
            const std::u16string& now = renamed == base_paths_.end() ? path : renamed->second;
            for (const auto& [disk_path, disk_chain] : disk_places_found_.docs) {
                const auto disk_renamed = disk_paths_.find(disk_path);
                if ((disk_renamed == disk_paths_.end() ? disk_path : disk_renamed->second) == now &&
                    disk_chain == to + chain.substr(from.size()))
                    ++count;
            }
        }
        return count;
    };
    // (a chain's parent in the disk's names; false where the parent is gone
    // there)
    auto disk_parent_of = [&](const std::u16string& chain, std::u16string& disk_parent) {
        const std::u16string parent = ParentChain(chain);
        disk_parent.clear();
        if (parent.empty()) return true;
        const auto at = theirs.find(parent);
        if (at == theirs.end()) return false;  // gone there with its parent
        disk_parent = at->second;
        return true;
    };
    auto match_by_name_or_content = [&] {
        for (const auto& [chain, filter] : base_found) {
            if (theirs.count(chain)) continue;
            const std::u16string parent = ParentChain(chain);
            std::u16string disk_parent;
            if (!disk_parent_of(chain, disk_parent)) continue;
            const std::u16string same = JoinChain(disk_parent, LastName(chain));
            if (disk_found.count(same) && !disk_claimed.count(same)) {
                theirs[chain] = same;
                disk_claimed.insert(same);
                continue;
            }
            std::u16string best;
            int64_t best_count = 0;
            bool tie = false;
            for (const auto& [disk_chain, disk_filter] : disk_found) {
                if (disk_claimed.count(disk_chain) || ParentChain(disk_chain) != disk_parent) continue;
                if (base_found.count(JoinChain(parent, LastName(disk_chain)))) continue;  // a filter both knew
                const int64_t count = moved_into(chain, disk_chain);
                if (count > best_count) {
                    best = disk_chain;
                    best_count = count;
                    tie = false;
                } else if (count == best_count && count > 0) {
                    tie = true;
                }
            }
            if (best_count > 0 && !tie) {
                theirs[chain] = best;
                disk_claimed.insert(best);
            }
        }
    };
    match_by_name_or_content();
    // A filter that held no document has nothing to be found by: where it
    // is the one filter of its parent that went there and one new filter
    // came beside it, holding only documents that version knew, that one is
    // it (then the filters below it are looked for again).
    // (the new filter holds nothing that the version last read or written
    // did not list: one that holds documents or projects new to it may be
    // another filter, as the other program's 是 wrote it or made it)
    std::set<std::u16string> base_known;
    for (const auto& [path, chain] : base_places_found_.docs) {
        const auto renamed = base_paths_.find(path);
        base_known.insert(renamed == base_paths_.end() ? path : renamed->second);
    }
    auto holds_unknown = [&](const std::u16string& disk_chain) {
        auto inside = [&](const std::u16string& chain) {
            return chain == disk_chain || chain.starts_with(disk_chain + u"/");
        };
        for (const auto& [path, chain] : disk_places_found_.docs) {
            if (!inside(chain)) continue;
            const auto renamed = disk_paths_.find(path);
            if (!base_known.count(renamed == disk_paths_.end() ? path : renamed->second)) return true;
        }
        // (a project of the solution's too)
        for (const auto& [file, chain] : disk_places_found_.projects)
            if (inside(chain) && !base_places_found_.projects.count(file)) return true;
        return false;
    };
    // (and, where this IDE renamed the gone filter too, nothing at all: a
    // filter the other program made and filled beside an empty one it took
    // out is not this IDE's renamed filter)
    auto holds_anything = [&](const std::u16string& disk_chain) {
        for (const auto* places : {&disk_places_found_.docs, &disk_places_found_.projects})
            for (const auto& [path, chain] : *places)
                if (chain == disk_chain || chain.starts_with(disk_chain + u"/")) return true;
        for (const std::u16string& chain : disk_places_found_.filters)
            if (chain.starts_with(disk_chain + u"/")) return true;
        return false;
    };
    for (bool found = true; found;) {
        found = false;
        std::map<std::u16string, std::vector<std::u16string>> went;
        for (const auto& [chain, filter] : base_found)
            if (std::u16string disk_parent; !theirs.count(chain) && disk_parent_of(chain, disk_parent))
                went[ParentChain(chain)].push_back(chain);
        for (const auto& [parent, chains] : went) {
            if (chains.size() != 1) continue;
            const std::u16string& chain = chains.front();
            bool held = false;
            for (const auto& [path, doc_chain] : base_places_found_.docs)
                held = held || doc_chain == chain || doc_chain.starts_with(chain + u"/");
            // (and which this IDE still has: where it removed the filter,
            // the new one is left to be the other program's own)
            std::u16string disk_parent;
            if (held || !mine.count(chain) || !disk_parent_of(chain, disk_parent)) continue;
            // (nor one whose name another filter of that parent has here:
            // this IDE made a filter of that name there too, and the two
            // are one)
            const CQFilter* own = mine.at(chain);
            auto named_here = [&](const std::u16string& name) {
                const CQFilter* own_parent = own->GetParent();
                for (int64_t i = 0; own_parent && i < own_parent->GetChildCount(); ++i)
                    if (own_parent->GetChild(i) != own && own_parent->GetChild(i)->GetName() == name) return true;
                return false;
            };
            std::vector<std::u16string> came;
            for (const auto& [disk_chain, disk_filter] : disk_found)
                if (!disk_claimed.count(disk_chain) && ParentChain(disk_chain) == disk_parent &&
                    !base_found.count(JoinChain(parent, LastName(disk_chain))) && !named_here(LastName(disk_chain)))
                    came.push_back(disk_chain);
            if (came.size() != 1 || holds_unknown(came.front()) ||
                (own->GetName() != LastName(chain) && holds_anything(came.front())))
                continue;
            theirs[chain] = came.front();
            disk_claimed.insert(came.front());
            found = true;
        }
        if (found) match_by_name_or_content();
    }

    // A filter the other program renamed takes its name here where this IDE
    // left the name as it was.
    CQSolution* solution = top_.GetSolution();
    for (const auto& [chain, filter] : mine) {
        const auto at = theirs.find(chain);
        if (at == theirs.end()) continue;
        const std::u16string was = LastName(chain), their_name = LastName(at->second);
        if (their_name == was || filter->GetName() == their_name) continue;
        if (filter->GetName() != was) {
            both_changed.push_back(gFormatWideText(u"筛选器\"%s\"的名称", chain.c_str()));
            continue;
        }
        CQFilter* parent = filter->GetParent();
        if (parent && parent->IsNameTaken(their_name)) continue;
        filter->SetName(their_name);
        if (solution) solution->SetModified(true);
    }

    // The chains of the three versions in the model's names.
    std::map<std::u16string, std::u16string> base_chains, disk_chains;
    auto chain_of = [&](const CQFilter* filter) {
        std::u16string chain;
        for (const CQFilter* f = filter; f && f != &top_; f = f->GetParent())
            chain = chain.empty() ? f->GetName() : f->GetName() + u"/" + chain;
        return chain;
    };
    for (const auto& [chain, filter] : mine) {
        const std::u16string now = chain_of(filter);
        base_chains[chain] = now;
        if (const auto at = theirs.find(chain); at != theirs.end()) disk_chains[at->second] = now;
    }
    gCollectTreePlaces(top_, own);
    TranslatePlaces(base_places_found_, base_paths_, base_chains, base);
    TranslatePlaces(disk_places_found_, disk_paths_, disk_chains, disk);
    for (const std::u16string& path : left_out_) disk.docs.erase(path);
}
