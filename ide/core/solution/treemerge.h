// The tree merge after "No" to the question about a solution or project
// file that another program changed: it decides who each entry of the
// three versions (the one last read or written, the disk's, the model's)
// is, so that a document's name and its place, and a filter's name and what
// it holds, are separate fields to merge. It finds each side's renames of
// documents and filters (this IDE's from its records, the other program's
// from the files: the same file under a new name, also where two names
// were swapped, a new document alone of its kind in its folder, a new
// filter beside a gone one holding what it held, or the one new filter
// beside the one gone where that held nothing), takes the other program's
// into the model where this IDE left the
// name as it was, notes an entry both renamed (this IDE's name stays), and
// gives the places of the three versions in the model's names. The merge
// of fields itself is the project's (qproject.cpp) and the solution's
// (solutionmerge.cpp).
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/tablefilerecords.h"

class CQDocFile;

// Where the nodes of a tree lie, for comparing two versions of one stored
// file: each document's path and each project's project file with the names
// of the filters down to it ("a/b"; empty directly in the top), and the
// chain of every plain filter. A project is not entered.
struct TREE_PLACES {
    std::map<std::u16string, std::u16string> docs;
    std::map<std::u16string, std::u16string> projects;
    std::set<std::u16string> filters;
};
void gCollectTreePlaces(const CQFilter& top, TREE_PLACES& places);
// The parts of a merge after "No" that know each entry by who it is, not
// by its name: before the fields are compared, the renames of documents and
// filters that each side made since the version last read or written are
// found (this IDE's from its own record, the other program's from the
// files: a document whose file is gone and a new one that is the same file,
// or alone in its folder; a name that leads to another file now, whose file
// the disk's version lists under another name, as in a swap; a filter gone
// and a new one beside it holding what it held, or, for one that held no
// document and that this IDE still has, the one new filter of its parent
// where it was the one to go and the new one holds nothing that version did
// not list, nothing at all where this IDE renamed it too, and not one whose
// name another filter of that parent has here), the other
// program's are taken into the model where this IDE
// left the name as it was (a document's everywhere in the solution), and
// the places of the three versions are given in the model's names. A
// document's name and place, and a filter's name and content, are then
// separate fields. `top` is the model's tree of the stored file (a project,
// or the solution's root), `base` and `disk` scratch trees of the version
// last read or written and of the disk's; `record` is the file's.
class CTreeMerge {
public:
    CTreeMerge(CQFilter& top, const CQFilter& base, const CQFilter& disk, CTableFileRecords::RECORD& record,
               const std::u16string& file);
    // Finds and takes the renames; where both sides renamed a filter,
    // `both_changed` gets the entry.
    void Prepare(std::vector<std::u16string>& both_changed);
    // The places of the three versions, in the model's names.
    TREE_PLACES base, disk, own;
    // A document of the version last read or written or of the disk's, by
    // its path in the model's names; null when that version has none.
    CQDocFile* BaseDoc(const std::u16string& path) const;
    CQDocFile* DiskDoc(const std::u16string& path) const;
    // The plain filters that stay when empty: the disk's, and those this
    // IDE made.
    std::set<std::u16string> KeptFilters() const;

private:
    void MatchFilters(std::vector<std::u16string>& both_changed);
    void MatchDocs();
    // Whether the project (or solution) file that holds `doc` in the model
    // listed it as last read or written before the save going on now.
    bool ListedSettledWhereHeld(const CQDocFile& doc) const;
    // Whether the file at `path` is one that a version of this file listed
    // under another name, at which nothing stands now, and which the
    // model's tree of this file (`own`) no longer lists.
    bool ListedHereBeforeUnderAnotherName(const std::u16string& path,
                                          const std::map<std::u16string, const CQDocFile*>& own) const;

    CQFilter& top_;
    const CQFilter& base_top_;
    const CQFilter& disk_top_;
    CTableFileRecords::RECORD& record_;
    std::u16string file_;
    // each scratch version's places as found, and its paths that differ in
    // the model's names
    TREE_PLACES base_places_found_, disk_places_found_;
    std::map<std::u16string, std::u16string> base_paths_, disk_paths_;
    std::map<std::u16string, CQDocFile*> base_docs_, disk_docs_;
    // the other program's names for documents this IDE moved to another
    // project: they stay there
    std::set<std::u16string> left_out_;
};
// Renames each document entry to its new path, all at once (a name one
// takes may be one another gives up, as in a swap of two names); an entry
// whose new name another entry of its project (or of the solution's own
// filters) keeps, or that a second entry there takes too, keeps its name.
void gFollowDocRenames(const std::vector<std::pair<CQDocFile*, std::u16string>>& renames);
// Removes the plain filters below `top` whose chain is not among `kept` and
// that hold nothing in their whole subtree (a project counts as something).
void gPruneEmptyFilters(CQFilter& top, const std::set<std::u16string>& kept);

// After "No" to the question about a file changed on disk: the note that
// both this IDE and the other program changed `what` in the file, and that
// this IDE's change was kept.
std::u16string gMergeConflictNote(const std::u16string& path, const std::u16string& what);
