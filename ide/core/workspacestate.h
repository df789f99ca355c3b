// The workspace state of a solution: which documents were open, where each
// viewer stood, which one was active and in which project each was opened.
// It is kept in the solution file's history table under "opened_files.".
//
// A document below the solution's folder is written relative to that
// folder (stored form, '\' separators), so that a copied or moved solution
// restores its own files; one outside keeps its full path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTextPropertyTable;

struct WORKSPACE_DOCUMENT {
    std::u16string path;
    int64_t position = 0;      // the viewer's position value (opaque to the IDE)
    bool active = false;       // the document of the active view
    std::u16string project;    // the project it was opened in; empty for none
};

// Adds the rows of the open documents, in window order, to a table:
// "opened_files.file<n>.name", ".pos", ".active" (active document only),
// ".inside_project" (only with a project), and "opened_files.num_files"
// when at least one document is open. `solution_path`: the solution file's
// native path (its folder decides which names are written relative).
void gWriteWorkspaceState(CTextPropertyTable& table, const std::vector<WORKSPACE_DOCUMENT>& documents,
                          const std::u16string& solution_path);

// What restoring needs of the IDE.
class IWorkspaceOpener {
public:
    // Opens a document quietly, in the named project (null: none, or the
    // project no longer exists); answers a handle, or null when it did not open.
    virtual void* OpenWorkspaceDocument(const char16_t* path, const char16_t* project_name) = 0;
    virtual void MoveWorkspaceDocument(void* document, int64_t position) = 0;
    virtual void ActivateWorkspaceDocument(void* document) = 0;
    // The paths of the documents of a project of the solution; false when
    // the solution has no project of that name.
    virtual bool GetProjectDocumentPaths(const char16_t* project_name, std::vector<std::u16string>& paths) = 0;
    // An entry left out because it names a file of another solution's
    // folder (a copy or the original of this one) that this solution does
    // not have; `project_name` may be null.
    virtual void ReportWorkspaceDocumentLeftOut(const char16_t* path, const char16_t* project_name) = 0;

protected:
    ~IWorkspaceOpener() = default;
};

// Opens the documents the table lists, in order; entries with an empty name
// or a document that does not open are skipped. The last opened entry marked
// active is activated. Answers the number of documents opened.
//
// A relative name is taken below the solution's folder (one that climbs out
// of it is left out). A full name below the folder is opened as it is. A
// full name outside the folder (rows written before names were relative
// hold full names, and a copied solution carries the original's) never
// opens another solution's document in this one:
// - with a project of this solution: the project's document of that path,
//   else the project's document that lies where the row's file lies
//   relative to its solution's folder (the same file in this copy); left
//   out (reported) when the project has neither;
// - without one: a file below a folder that holds a solution file of this
//   solution's name (another copy of it) is taken at the same place below
//   this folder, and left out (reported) when this copy has no such file;
//   any other file (one opened from elsewhere) is opened as it is.
int64_t gRestoreWorkspaceState(const CTextPropertyTable& table, const std::u16string& solution_path,
                               IWorkspaceOpener& opener);

// The recent-solution list of the File menu: at most kMaxEntries solution
// paths, the most recent first, each at most once. It is read at start-up
// (not when Shift is held), kept as solutions open and written at exit, in
// rows "recent.file<n>" (n from 1) of the IDE's window-state table.
class CRecentSolutionList {
public:
    static constexpr size_t kMaxEntries = 6;

    // Puts the path first (an equal entry moves); empty paths are ignored.
    void Add(const std::u16string& path);
    void Remove(const std::u16string& path);
    const std::vector<std::u16string>& GetEntries() const { return entries_; }
    // Reads the rows; missing or empty rows are skipped, and no more than
    // kMaxEntries are kept.
    void Load(const CTextPropertyTable& table);
    void Save(CTextPropertyTable& table) const;

private:
    std::vector<std::u16string> entries_;
};
