/*
 * Saves a solution's open documents as numbered rows of a text property table and opens them
 * again, plus the list of recently opened solutions. Writing stores each path relative to the
 * solution's folder when it lies below it. Restoring reads the row count, turns each row's name
 * into a path through ResolveWorkspaceEntry, and calls the IWorkspaceOpener to open, position and
 * finally activate the documents. CRecentSolutionList keeps the recent paths most recent first and
 * moves them to and from rows numbered from 1.
 */
#include "ide/core/workspacestate.h"

#include <algorithm>

#include "foundation/numutil.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/wformat.h"

namespace {

// Row key for entry n, which counts from 1; for example Key(3, u"pos") gives
// "opened_files.file3.pos".
std::u16string Key(int64_t n, const char16_t* field) {
    return gFormatWideText(u"opened_files.file%I64d.%s", n, field);
}

}  // namespace

void gWriteWorkspaceState(CTextPropertyTable& table, const std::vector<WORKSPACE_DOCUMENT>& documents,
                          const std::u16string& solution_path) {
    // With no folder, no name is made relative and every path is written as given.
    const std::u16string folder = gFolderOfPath(solution_path);
    int64_t n = 0;
    for (const WORKSPACE_DOCUMENT& d : documents) {
        // Numbering starts at 1, matching the restore loop; after the loop n equals the number of
        // documents.
        ++n;
        const bool below = !folder.empty() && gIsPathBelowFolder(d.path, folder);
        const std::u16string name = below ? gMakeStoredRelativePath(d.path, folder) : d.path;
        table.Add(Key(n, u"name").c_str(), name.c_str());
        table.SetInt64(Key(n, u"pos").c_str(), d.position);
        if (d.active) table.Add(Key(n, u"active").c_str(), u"true");
        if (!d.project.empty()) table.Add(Key(n, u"inside_project").c_str(), d.project.c_str());
    }
    // An empty list writes no count, and restoring then reads the default 0 and opens nothing.
    if (n >= 1) table.SetInt64(u"opened_files.num_files", n);
}

namespace {

// The project's document that lies where `path` lies relative to the folder
// of the solution it came from: the longest path of this solution's folder
// that `path` ends with. Empty when none does.
std::u16string SameFileInThisCopy(const std::u16string& path, const std::vector<std::u16string>& documents,
                                  const std::u16string& folder) {
    std::u16string best;
    size_t best_length = 0;
    for (const std::u16string& document : documents) {
        if (!gIsPathBelowFolder(document, folder)) continue;
        const size_t length = document.size() - folder.size();
        // length is the part of the document below the folder; the path must be longer and have a
        // '/' just before its matching tail, so the match starts at a component boundary. With
        // folder "/b/", document "/b/src/a.c" (length 7) matches "/a/src/a.c" but not
        // "/a/xsrc/a.c"; equal lengths keep the earlier match.
        if (length <= best_length || path.size() <= length || path[path.size() - length - 1] != u'/') continue;
        if (path.compare(path.size() - length, length, document, folder.size(), length) != 0) continue;
        best = document;
        best_length = length;
    }
    return best;
}

// The same place below `folder` of a file that lies below another folder
// holding a solution file of the name `solution_file` (another copy of the
// solution); empty when the file lies below no such folder.
std::u16string SamePlaceBelowFolder(const std::u16string& path, const std::u16string& folder,
                                    const std::u16string& solution_file) {
    // Tries each prefix ending in '/', deepest first; slash > 0 means the prefix "/" alone is
    // never tried.
    for (size_t slash = path.rfind(u'/'); slash != std::u16string::npos && slash > 0;
         slash = path.rfind(u'/', slash - 1)) {
        const std::u16string other = path.substr(0, slash + 1);
        if (other == folder) return std::u16string();
        // With folder "/new/", path "/old/src/a.c" and "/old/s.sln" present, this gives
        // "/new/src/a.c".
        if (gPathExists((other + solution_file).c_str())) return folder + path.substr(other.size());
    }
    return std::u16string();
}

// The path an entry opens, or empty; `left_out` when the entry is left out
// because it names another solution's file.
std::u16string ResolveWorkspaceEntry(const char16_t* name, const char16_t* project, const std::u16string& solution_path,
                                     IWorkspaceOpener& opener, bool& left_out) {
    left_out = false;
    const std::u16string folder = gFolderOfPath(solution_path);
    // Without a folder there is no copy to check, so the name only becomes absolute.
    if (folder.empty()) return gMakeAbsoluteSolutionPath(name);
    if (!gIsAbsoluteStoredPath(name)) {
        std::u16string full = gMakeAbsoluteStoredPath(name, folder.c_str());
        // A relative name that cannot be resolved, or that leads out of the folder, is left out
        // and reported.
        left_out = full.empty() || !gIsPathBelowFolder(full, folder);
        return left_out ? std::u16string() : full;
    }
    std::u16string full = gMakeAbsoluteSolutionPath(name);
    if (full.empty() || gIsPathBelowFolder(full, folder)) return full;
    std::vector<std::u16string> documents;
    // Only a project this solution has takes this branch; an unknown project falls through to the
    // folder check below.
    if (project && opener.GetProjectDocumentPaths(project, documents)) {
        if (std::find(documents.begin(), documents.end(), full) != documents.end()) return full;
        std::u16string same = SameFileInThisCopy(full, documents, folder);
        left_out = same.empty();
        return same;
    }
    std::u16string same = SamePlaceBelowFolder(full, folder, gFileNameOfPath(solution_path));
    if (same.empty()) return full;
    // The mapped path is used only if that file exists in this copy.
    left_out = !gPathExists(same.c_str());
    return left_out ? std::u16string() : same;
}

}  // namespace

int64_t gRestoreWorkspaceState(const CTextPropertyTable& table, const std::u16string& solution_path,
                               IWorkspaceOpener& opener) {
    int64_t count = table.GetInt(u"opened_files.num_files", 0);
    // Every entry needs a row of its own, so a damaged count cannot run past the table.
    if (count > table.GetCount()) count = table.GetCount();
    int64_t opened = 0;
    void* to_activate = nullptr;
    for (int64_t n = 1; n <= count; ++n) {
        const char16_t* name = table.GetText(Key(n, u"name").c_str(), u"");
        // Rows with no name are skipped without a report.
        if (!name[0]) continue;
        const char16_t* project = table.GetText(Key(n, u"inside_project").c_str(), nullptr);
        // An empty project name counts as none, both for resolving and for opening.
        if (project && !project[0]) project = nullptr;
        bool left_out = false;
        const std::u16string path = ResolveWorkspaceEntry(name, project, solution_path, opener, left_out);
        // A left-out entry is reported before it is skipped.
        if (left_out) opener.ReportWorkspaceDocumentLeftOut(name, project);
        if (path.empty()) continue;
        void* document = opener.OpenWorkspaceDocument(path.c_str(), project);
        if (!document) continue;
        ++opened;
        // A later active row overrides an earlier one, and activation waits until every entry has
        // been opened.
        if (table.GetBool(Key(n, u"active").c_str())) to_activate = document;
        // A missing "pos" row leaves the document where the opener placed it.
        if (const char16_t* pos = table.GetText(Key(n, u"pos").c_str(), nullptr))
            opener.MoveWorkspaceDocument(document, gTextToInt64(pos));
    }
    if (to_activate) opener.ActivateWorkspaceDocument(to_activate);
    return opened;
}

// ---------------------------------------------------------------------------
// Recent solutions

namespace {
std::u16string RecentSolutionKey(size_t n) { return gFormatWideText(u"recent.file%I64d", int64_t(n)); }
}  // namespace

void CRecentSolutionList::Add(const std::u16string& path) {
    if (path.empty()) return;
    // Removing first means an equal path moves to the front instead of appearing twice.
    Remove(path);
    entries_.insert(entries_.begin(), path);
    // A full list of 6 that gets a new path drops its oldest, last entry.
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void CRecentSolutionList::Remove(const std::u16string& path) { std::erase(entries_, path); }

void CRecentSolutionList::Load(const CTextPropertyTable& table) {
    entries_.clear();
    // Only rows 1 to kMaxEntries are read; gaps and duplicates are dropped and the rest close up
    // in order.
    for (size_t n = 1; n <= kMaxEntries; ++n) {
        std::u16string path = table.GetText(RecentSolutionKey(n).c_str(), u"");
        if (path.empty() || std::find(entries_.begin(), entries_.end(), path) != entries_.end()) continue;
        entries_.push_back(path);
    }
}

void CRecentSolutionList::Save(CTextPropertyTable& table) const {
    // Rows are numbered from 1 in list order, so "recent.file1" holds the most recent path.
    for (size_t i = 0; i < entries_.size(); ++i) table.Add(RecentSolutionKey(i + 1).c_str(), entries_[i].c_str());
}
