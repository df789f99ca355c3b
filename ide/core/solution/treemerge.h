// The merge after "No" to the question about a solution or project file
// that another program changed: the result is the disk's version as it
// stands, with this IDE's own changes since it last read or wrote the file
// done again on it. The other program's changes need no guess: they are
// the disk's file. This IDE's are known: its adds, removes, renames, moves
// and field changes from the version last read or written against its
// model, each entry of the model by the entry it was in that version (a
// document moved in from another project is an add, also under a name that
// version listed).
//
// Each own change is done on its entry of the disk's version, found by
// identity: a project by its project file's path; a document by the file
// (device and inode) this IDE recorded for it, where a file the disk's
// version lists is that file, else by the name this IDE knew; a filter by
// the name this IDE knew. Renames come first (filters, then documents),
// then removes, then adds and moves, then fields. Where a change finds no
// entry, one rule each, with a line in the output pane:
//  - an entry the other program took out that this IDE renamed, moved or
//    changed stays listed where this IDE has it;
//  - an entry added or moved into a filter the disk's version no longer has
//    goes into the nearest filter above that it still has;
//  - a filter this IDE removed goes with the entries it knew in it; those
//    the other program put there since go into the nearest filter above;
//  - a rename of a filter the disk's version no longer has is dropped;
//  - a document this IDE moved out of a project into another, which the
//    other program moved out of it into a third, stays listed in both; the
//    line names both (see gFindMovesApart).
// A field (see gTakeOwnField) is this IDE's value where it changed it,
// else the disk's.
//
// The result is built from the disk's version, then the model's own
// entries are put in place of theirs (a document entry, with the open
// document it holds, and a project), so that whoever holds them goes on
// holding the same file. For the windows that show documents: after a
// merge, CQSolution::TakeMergedDocPaths lists each document entry whose
// path the merge changed, with its path before and the path it has now
// (the file it is by identity; in a swap of two names each entry takes the
// other's name); an entry the merge dropped from the file (the other
// program took it out, this IDE did not change it) has an empty path now.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/tablefilerecords.h"

class CQDocFile;
class CQProject;
class CQSolution;

// Where the nodes of a tree lie: each document's path and each project's
// project file with the names of the filters down to it ("a/b"; empty
// directly in the top), and the chain of every plain filter. A project is
// not entered.
struct TREE_PLACES {
    std::map<std::u16string, std::u16string> docs;
    std::map<std::u16string, std::u16string> projects;
    std::set<std::u16string> filters;
};
void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places);

// After "No": the note that both this IDE and the other program changed
// `what` in the file, and that this IDE's change was kept.
std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what);

// The rule of every field (a document's settings, a project's build order,
// each project option, a project's name and dependencies, the active
// project, the solution's name): true where the disk's value is the
// result (this IDE left the field as it was), false where this IDE's stays;
// where both changed it differently, `notes` gets `what`.
template <class VALUE>
bool gTakeDiskField(const VALUE& base, const VALUE& disk, const VALUE& own, const std::u16string& what,
                    std::vector<std::u16string>& notes) {
    if (own == base) return disk != base;
    if (disk != base && disk != own) notes.push_back(what);
    return false;
}

// A document this IDE moved out of a project into another that the other
// program moved out of it into a third: both listings stay (an add and a
// remove each, as made), and a line names both projects. Given each
// project's listings (the paths in the version last read or written, with
// the files it knew them as; in the model; in the disk's version), those
// of `paths` so moved: a document is its path here, where its file is the
// one this IDE knew by it in the project it left (neither side renamed
// it). A save finds them for all its files as it begins, and names them
// once it ends where the model lists both; a project file written at
// once, in its merge.
struct PROJECT_LISTINGS {
    const CQProject* project;
    std::set<std::u16string> base, mine, theirs;
    const std::map<std::u16string, FILE_ID>* files;
};
struct MOVE_APART {
    std::u16string path;
    const CQProject* here;   // the project this IDE moved it into
    const CQProject* there;  // the one the other program did
};
std::vector<MOVE_APART> gFindMovesApart(const std::vector<PROJECT_LISTINGS>& projects,
                                        const std::set<std::u16string>& paths);
std::u16string gMoveApartLine(const std::u16string& path, const std::u16string& here, const std::u16string& there);
// The paths of the documents of a tree, and of a version of a project file
// (false where the bytes are no project file).
void gCollectListedPaths(const CQFilter& top, std::set<std::u16string>& paths);
bool gCollectVersionPaths(const std::string& bytes, const CQProject& project, CQSolution* solution,
                          std::set<std::u16string>& paths);

// The replay of one stored tree: `model` is the model's tree of the file
// (a project, or the solution's root), `base` and `disk` scratch trees of
// the version last read or written and of the disk's. Projects (in the
// solution's tree) are entries only: their fields beside the place and the
// build order are the solution's to merge.
class CReplayMerge {
public:
    CReplayMerge(CQFilter& model, const CQFilter& base, CQFilter& disk, const CTableFileRecords::RECORD& record,
                 const std::u16string& file, CQSolution* solution);
    ~CReplayMerge();
    // Does this IDE's changes again on `disk`; `in_use` names the project
    // files this IDE changed (kept where the other program took them out).
    void Replay(const std::set<std::u16string>& in_use = {});
    // Puts the result into the model (see above); the projects of the
    // result that the model did not hold stay entries only, in `came`.
    void TakeResult();
    std::vector<CQProject*> came;
    std::vector<std::u16string> lines;  // for the output pane
    std::vector<std::pair<std::u16string, std::u16string>> moved_paths;

private:
    enum KIND { kRenameFilter, kRenameDoc, kRemove, kRemoveFilter, kPlaceFilter, kPlace, kSet };
    struct CHANGE {
        KIND kind;
        const CQFilter* filter = nullptr;  // the model's (kRenameFilter, kPlaceFilter)
        CQDocFile* doc = nullptr;          // the model's (kRenameDoc, kPlace, kSet)
        CQProject* project = nullptr;      // the model's (kPlace, kSet)
        std::u16string key;                // the name in the version last read or written
        int64_t depth = 0;
    };
    void Collect(const std::set<std::u16string>& in_use);
    void NoteMovesApart();
    bool Apply(const CHANGE& change);
    bool RenameFilter(const CHANGE& change);
    bool RenameDoc(const CHANGE& change);
    bool Remove(const CHANGE& change);
    bool RemoveFilter(const CHANGE& change);
    bool PlaceFilter(const CHANGE& change);
    bool Place(const CHANGE& change);
    bool SetFields(const CHANGE& change);
    // The disk's filter an entry of the model's `filter` goes into: the
    // nearest it still has; `gone` gets the model's filter it lacks.
    CQFilter* DiskPlace(const CQFilter* filter, const CQFilter** gone);
    void NoteFellUp(const CQFilter* gone, const CQFilter* place, const std::u16string& what);
    CQDocFile* FindDiskDocOfAdd(const std::u16string& path, std::u16string& listed_as);
    std::u16string Named(const CQDocFile* doc) const;
    std::u16string Named(const CQProject* project) const;
    void Line(const std::u16string& text) { lines.push_back(text); }

    CQFilter& model_;
    const CQFilter& base_;
    CQFilter& disk_;
    const CTableFileRecords::RECORD& record_;
    std::u16string file_;
    CQSolution* solution_;
    std::vector<CHANGE> changes_;
    TREE_PLACES base_places_;
    // model filter -> its chain in the version last read or written
    std::map<const CQFilter*, std::u16string> known_;
    // model filter -> the disk's filter it is (null: the disk's has none)
    std::map<const CQFilter*, CQFilter*> placed_;
    // the disk's filters by chain as read
    std::map<std::u16string, CQFilter*> disk_filters_;
    // model document / project -> its base name, and -> the disk's entry
    std::map<const CQDocFile*, std::u16string> doc_base_;
    std::map<const CQDocFile*, CQDocFile*> doc_disk_;
    std::map<std::u16string, CQDocFile*> disk_of_base_;
    std::map<const CQProject*, CQProject*> project_disk_;
    std::set<const void*> claimed_;  // the disk's entries found
};
