// Every way of opening a file ends here: the open-file and open-solution
// commands, the command line, dropped files, output-line jumps and the
// workspace restore. Solutions and projects open as the solution; any other
// file goes to the document plug-in whose document type claims its
// extension and is shown in a document window, or, for viewers of the
// dialog kind, as a dialog.
//
// A file that no plug-in claims is handed to the desktop's default program
// only when the user picked it in the open-file dialog; files named on the
// command line, dropped, read from a solution or clicked in the output pane
// never are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ide/core/workspacestate.h"

class CComObject;
class CMainFrame;
class CQProject;
class CTessorDoc;
class CUniqueTextPropertyTable;

class CDocumentOpener : public IWorkspaceOpener {
public:
    explicit CDocumentOpener(CMainFrame* frame) : frame_(frame) {}

    // Hooks of other parts of the IDE (each may stay empty).
    // A solution path to remember in the recent list.
    std::function<void(const std::u16string& path)> add_recent;
    // Another IDE process has the solution open: true when that was dealt
    // with (switched there, or the user cancelled), so nothing opens here.
    std::function<bool(const std::u16string& path)> open_elsewhere;
    // Stops debugging the solution's project.
    std::function<void()> stop_debugging;

    // A solution, project or document file.
    bool OpenDocumentFile(const char16_t* path, bool add_to_recent = true);
    // A ".qsln" or ".qprj" file.
    bool OpenSolutionOrProject(const char16_t* path, bool add_to_recent);
    bool OpenSolution(const char16_t* path, bool add_to_recent);
    // Opens (or finds) a document file in a project (null: none). Quiet
    // callers get no message boxes. `already_open` (may be null) tells
    // whether it was open. `allow_desktop`: a file no plug-in claims goes to
    // the desktop's program. Null when it did not open in a window (also
    // for a dialog-kind viewer).
    CTessorDoc* OpenDocumentWithPlugin(CQProject* project, const char16_t* path, bool quiet, bool* already_open,
                                       bool relayout, bool allow_desktop);
    CTessorDoc* FindOpenDocument(const std::u16string& path) const;
    // IComDocumentNavigator (hostinterfaces.h) for plug-ins: a document
    // that a window shows, or a document file of a project of the open
    // solution, opened quietly and shown at a viewer position.
    bool ShowDocumentPosition(const char16_t* path, int64_t position);
    // The document window whose plug-in document (or opened document) is
    // `object`.
    CTessorDoc* FindDocumentByComDoc(const void* object) const;

    // Asks about unsaved changes, saves as answered and closes the solution
    // and every document. False when the user cancelled.
    bool CloseSolution();
    // The two halves of closing, for a close that is asked about first and
    // carried out later (the end of the desktop session). The answer to the
    // save question: 0 when nothing was asked, MESSAGE_BOX_YES (everything
    // saved; `solution_saved` when the solution was written) or
    // MESSAGE_BOX_NO (the changes are given up when the solution closes).
    struct CLOSE_ANSWER {
        int answer = 0;
        bool solution_saved = false;
        // The solution's save failed and the user gave its change up: its
        // file is not tried again on closing.
        bool given_up = false;
    };
    // Asks and saves as answered; nothing closes. False when the user
    // cancelled or a failed save made the user stop.
    bool AskToSaveBeforeClose(CLOSE_ANSWER& answered);
    // Saves what is changed now as the answer "yes" does (the changed
    // solution, then every modified document), without the question.
    // False when the user cancelled or a failed save made the user stop.
    bool SaveAsAnswered(CLOSE_ANSWER& answered);
    // Closes the solution and every document without asking; unsaved
    // changes answered "no" are given up. False when the user cancelled
    // the question about a file changed on disk: nothing closed.
    bool CloseSolutionAsAnswered(const CLOSE_ANSWER& answered);
    // Closes every document but `kept`; unless forced, a modified one asks
    // (Cancel keeps it open and goes on with the next).
    void CloseDocumentsExcept(CTessorDoc* kept, bool forced);
    // The project of the active document, else the solution's active
    // project, else its first; null while no solution is open.
    CQProject* GetActiveProject() const;
    bool IsAnyDocumentModified() const;
    // The workspace state of the open documents.
    void BuildWorkspaceState(CUniqueTextPropertyTable& table) const;
    // Saves the solution with its workspace state.
    bool SaveWorkspaceState(bool add_to_recent);
    // After the solution's files were read or merged: every open window
    // whose file (the one it read or wrote, by device and inode) the
    // solution now lists under another name takes that name (its path,
    // its title, the file it saves to, with the stamp it was read with); a
    // window whose file is gone keeps its text and its path. Each window
    // holds the project that lists its file.
    void FollowRenamedFiles();
    // Before a build of `project` reads its documents from their files: a
    // window with no changes here whose file another program changed
    // since it was read reads it again, and the output says so.
    void ReadAgainWhatABuildReads(CQProject* project);
    // The save-all command: the solution, then every modified document.
    // `changed_only` (a build's save) leaves an unchanged solution's file
    // alone, though the open windows it also records may differ. The first
    // failure leaves its reason in `why`, as that save's message gave it
    // (empty when it had none), and in errno where the system gave one
    // (ECANCELED: the user cancelled a question, with `why` empty).
    bool SaveAll(bool changed_only = false, std::u16string* why = nullptr);

    // The commands of the file dialogs.
    void OnFileOpen();
    void OnOpenSolution();
    // Files dropped on the main window.
    void OpenDroppedFiles(const std::vector<std::u16string>& paths);
    // The open-file filter over every document type.
    std::u16string BuildDocumentFilter() const;
    // The Save As filter of a document file: only the document types that
    // hold the document that the file's type claims (its plug-in's types of
    // the same document id); no group files.
    std::u16string BuildSaveAsFilter(const std::u16string& path) const;

    // IWorkspaceOpener
    void* OpenWorkspaceDocument(const char16_t* path, const char16_t* project_name) override;
    void MoveWorkspaceDocument(void* document, int64_t position) override;
    void ActivateWorkspaceDocument(void* document) override;
    bool GetProjectDocumentPaths(const char16_t* project_name, std::vector<std::u16string>& paths) override;
    void ReportWorkspaceDocumentLeftOut(const char16_t* path, const char16_t* project_name) override;

private:
    bool OpenProjectAlone(const std::u16string& path, bool add_to_recent);
    CComObject* FindClaimingPlugin(const std::u16string& path) const;
    void ShowInStatusBar(const std::u16string& text);

    CMainFrame* frame_;
};
