/*
 * Opens, closes and saves what the IDE shows. Solution and project files go through CQSolution;
 * other files are opened by the plug-in document manager that claims their extension and get a
 * CTessorDoc with a child window, or are handed to the desktop when nothing claims them. Closing a
 * solution is split into asking (AskToSaveBeforeClose, SaveAsAnswered) and acting
 * (CloseSolutionAsAnswered), with the answers carried in CLOSE_ANSWER. Saving writes the open
 * documents' workspace state into the solution and then lets windows follow files a merge moved.
 * Failures leave their reason in errno, where ECANCELED marks the user's cancel.
 */
#include "ide/ui/documentopener.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include <QMdiArea>

#include "foundation/membuffer.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/tessorapp.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/childframe.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/dialogviewerowner.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/pickerservice.h"
#include "ide/ui/propertieswnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

bool HasExtension(const std::u16string& path, const char16_t* ext) {
    // Case is ignored, so "A.QSLN" counts as a solution.
    return gTextICmp(gExtensionOfPath(path).c_str(), ext) == 0;
}

bool IsEndOfDocTypes(const DOC_TYPE& type) {
    // A type list ends at an entry whose four texts are all null or empty.
    auto empty = [](const char16_t* t) { return !t || !*t; };
    return empty(type.id) && empty(type.version) && empty(type.category) && empty(type.extension);
}

// Folder without its trailing '/', as the history keeps folders.
std::u16string FolderOf(const std::u16string& path) {
    std::u16string folder = gFolderOfPath(path);
    // A folder of one character, the root "/", keeps its slash.
    if (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
    return folder;
}

void* SharedSurface(void* frame, int32_t width, int32_t height) {
    // `frame` is the context CDocumentOpener hands to CComDialogViewerOwner together with this
    // function.
    return static_cast<CMainFrame*>(frame)->GetSharedMemoryDC(width, height);
}

}  // namespace

// --- solutions and projects ---

bool CDocumentOpener::OpenDocumentFile(const char16_t* path, bool add_to_recent) {
    std::u16string p = path ? path : u"";
    // Solution and project files never reach a plug-in; anything else opens with a plug-in only,
    // not quietly and without the desktop. add_to_recent is used only for solutions.
    if (HasExtension(p, u"qsln") || HasExtension(p, u"qprj")) return OpenSolutionOrProject(path, add_to_recent);
    return OpenDocumentWithPlugin(nullptr, path, false, nullptr, true, false) != nullptr;
}

bool CDocumentOpener::OpenSolutionOrProject(const char16_t* path, bool add_to_recent) {
    std::u16string p = path ? path : u"";
    if (HasExtension(p, u"qsln")) return OpenSolution(path, add_to_recent);
    if (!HasExtension(p, u"qprj")) {
        gShowErrorMessage(166, p.c_str(), gExtensionOfPath(p).c_str());
        return false;
    }
    // An empty absolute path and a missing file are reported with the same message.
    std::u16string full = gMakeAbsoluteSolutionPath(p.c_str());
    if (full.empty() || !gPathExists(full.c_str())) {
        gShowErrorMessage(168, p.c_str());
        return false;
    }
    return OpenProjectAlone(full, add_to_recent);
}

// A project cannot be opened alone: offer a solution of the same name
// beside it that holds it.
bool CDocumentOpener::OpenProjectAlone(const std::u16string& path, bool add_to_recent) {
    std::u16string name = gBaseNameOfPath(path);
    // A base name gIsValidName rejects gives the new solution the name "package".
    if (!gIsValidName(name.c_str())) name = u"package";
    // The solution lies beside the project, e.g. "/w/app.qprj" gives "/w/app.qsln".
    std::u16string solution_path = gFolderOfPath(path) + name + u".qsln";
    if (!gAskYesNoDefaultNo(58, path.c_str(), solution_path.c_str())) return false;
    if (!gConfirmOverwrite(solution_path.c_str())) return false;
    // Asking comes first, then overwriting, then closing; a no at any step leaves the open
    // solution and the disk as they were.
    if (!CloseSolution()) return false;

    CQSolution& solution = frame_->Solution();
    CMemBuffer error;
    bool made = solution.CreateNew(name, solution_path, error);
    if (made) {
        // Only the solution entry is written: the project file stays as it
        // is (also a read-only one) and is read when the solution opens.
        auto* project = new CQDummyProject(nullptr, &solution);
        project->SetProjectFile(path);
        std::u16string project_name = CQProject::ReadProjectNameFromFile(path);
        if (!project_name.empty()) project->SetName(project_name);
        // A project the root does not adopt is deleted here, and the solution counts as not made.
        if (solution.GetRoot().AdoptChildFilter(project)) {
            made = solution.Save(nullptr, error);
        } else {
            delete project;
            made = false;
        }
    }
    if (!made) {
        // The half-made solution is cleared and the frame told, so nothing of it stays shown.
        solution.Clear();
        if (error.IsTextEmpty()) gShowErrorMessage(142, name.c_str(), solution_path.c_str());
        else gShowErrorMessage(143, name.c_str(), solution_path.c_str(), error.GetText());
        frame_->MarkSolutionChanged();
        return false;
    }
    // The new solution is cleared and read again from its file, so it opens like any other
    // solution, workspace and all.
    solution.Clear();
    return OpenSolution(solution_path.c_str(), add_to_recent);
}

bool CDocumentOpener::OpenSolution(const char16_t* path, bool add_to_recent) {
    if (!path || !*path) return false;
    std::u16string full = gMakeAbsoluteSolutionPath(path);
    if (full.empty()) return false;
    CQSolution& solution = frame_->Solution();
    // Asking for the solution already open succeeds without closing anything.
    if (solution.IsOpen() && solution.GetPath() == full) return true;
    if (!gPathExists(full.c_str())) {
        gShowErrorMessage(168, full.c_str());
        return false;
    }
    // When the open_elsewhere handler is set and takes the path, this window opens nothing and the
    // current solution stays.
    if (open_elsewhere && open_elsewhere(full)) return true;
    // The user kept the open solution: nothing was opened.
    if (!CloseSolution()) return false;

    CUniqueTextPropertyTable history;
    CMemBuffer error;
    // A read that fails after the old solution closed leaves no solution open; the frame is still
    // told of the change.
    if (!solution.ReadSolutionFile(full, &history, error)) {
        if (error.IsTextEmpty()) gShowErrorMessage(148, full.c_str());
        else gShowErrorMessage(149, full.c_str(), error.GetText());
        frame_->MarkSolutionChanged();
        return false;
    }
    frame_->MarkSolutionChanged();
    // Opened with projects whose files are missing: say which, after the tree shows them.
    if (!error.IsTextEmpty()) gShowWarningText(error.GetText());
    // Reopens the documents recorded in the workspace; the layout is recalculated only if at least
    // one opened.
    int64_t opened = gRestoreWorkspaceState(history, full, *this);
    if (add_to_recent && add_recent) add_recent(full);
    if (opened > 0) frame_->PostRecalcLayout();
    return true;
}

// --- documents ---

CComObject* CDocumentOpener::FindClaimingPlugin(const std::u16string& path) const {
    std::u16string ext = gExtensionOfPath(path);
    // A file without an extension is claimed by no plug-in.
    if (ext.empty()) return nullptr;
    for (IComQDocManager* manager : frame_->Core().GetPluginHost().GetDocManagers()) {
        const DOC_TYPE* types = manager->GetDocumentTypes();
        for (const DOC_TYPE* t = types; t && !IsEndOfDocTypes(*t); ++t) {
            if (t->extension && gTextICmp(t->extension, ext.c_str()) == 0) {
                CComObject* plugin = manager->GetPluginObject();
                // The first manager whose types list the extension wins; the manager itself is
                // answered when it gives no plug-in object.
                return plugin ? plugin : reinterpret_cast<CComObject*>(manager);
            }
        }
    }
    return nullptr;
}

void CDocumentOpener::ShowInStatusBar(const std::u16string& text) { frame_->Core().SetStatusText(text.c_str()); }

CTessorDoc* CDocumentOpener::OpenDocumentWithPlugin(CQProject* project, const char16_t* path_text, bool quiet,
                                                    bool* already_open, bool relayout, bool allow_desktop) {
    if (already_open) *already_open = false;
    if (!path_text || !*path_text) {
        if (!quiet) gShowErrorMessage(151);
        return nullptr;
    }
    std::u16string path = gMakeAbsoluteSolutionPath(path_text);
    // A path that cannot be made absolute is used as given.
    if (path.empty()) path = path_text;
    // A project that does not list the file is dropped, so the document is not tied to a project
    // that lacks it.
    if (project && !project->FindDocFileInTree(path)) project = nullptr;

    // When the document is already open under another project or none, the status bar says so; the
    // open window is used anyway.
    auto report_other_project = [&](CTessorDoc* doc) {
        if (!project || doc->GetProject() == project) return;
        if (doc->GetProject())
            ShowInStatusBar(gFormatIdeMessage(113, project->GetName().c_str(), path.c_str(),
                                              doc->GetProject()->GetName().c_str()));
        else
            ShowInStatusBar(gFormatIdeMessage(114, project->GetName().c_str(), path.c_str()));
    };

    // First lookup by path; the one after opening, by document object, catches the same file
    // reached under another path.
    if (CTessorDoc* open = FindOpenDocument(path)) {
        if (already_open) *already_open = true;
        report_other_project(open);
        open->Activate();
        return open;
    }

    CComObject* plugin = FindClaimingPlugin(path);
    if (!plugin) {
        if (allow_desktop) {
            // With allow_desktop an unclaimed file goes to the desktop's program as a file URL;
            // only a failure to hand it over is reported.
            if (!gGetDesktopServices()->OpenUrl(gFileUrl(path)) && !quiet) gShowErrorMessage(190, path.c_str());
        } else if (!quiet) {
            gShowErrorMessage(115, gExtensionOfPath(path).c_str());
        }
        return nullptr;
    }

    CMemBuffer error;
    CQinComDoc* comdoc = frame_->OpenDocs().FindOrOpen(path.c_str(), error);
    if (!comdoc) {
        if (!quiet) {
            if (error.IsTextEmpty()) gShowErrorMessage(156, path.c_str());
            else gShowErrorText(error.GetText());
        }
        return nullptr;
    }
    // Release is called on comdoc on every way out of the function from here on, early returns
    // included.
    struct LocalRef {
        CQinComDoc* doc;
        ~LocalRef() { doc->Release(); }
    } local{comdoc};

    if (CTessorDoc* open = FindDocumentByComDoc(comdoc)) {
        if (already_open) *already_open = true;
        report_other_project(open);
        open->Activate();
        return open;
    }
    CQSolution& solution = frame_->Solution();
    // With no project given, the open solution's tree decides which project holds the file.
    if (!project && solution.IsOpen()) {
        if (CQDocFile* file = solution.FindDocFile(path)) project = file->GetParent() ? file->GetParent()->GetProject() : nullptr;
    }

    CComQDocument* document = comdoc->GetDocument();
    // A dialog viewer runs here with an owner that lives on the stack and gets no window; null is
    // answered even when it ran.
    if (document && document->GetViewerKind() == kViewerKindDialog) {
        CComDialogViewerOwner owner(project, comdoc, &SharedSurface, frame_);
        document->RunViewerDialog(frame_, &owner);
        return nullptr;
    }

    CMyMultiDocTemplate& documents = frame_->Documents();
    // The document exists before its window; if the window or the viewer cannot be made, Close
    // undoes the document.
    CTessorDoc* doc = documents.CreateNewDocument();
    doc->Attach(comdoc, project, plugin);
    CChildFrame* child = documents.CreateNewFrame(doc);
    if (!child) {
        if (!quiet) gShowErrorMessage(155);
        doc->Close();
        return nullptr;
    }
    if (!child->GetView()->CreateViewer()) {
        if (!quiet) gShowErrorMessage(156, path.c_str());
        doc->Close();
        return nullptr;
    }
    child->showMaximized();
    // The new window is shown maximized and made active before its title is set again.
    frame_->GetMdiArea()->setActiveSubWindow(child);
    doc->UpdateTitle();
    if (relayout) frame_->PostRecalcLayout();
    return doc;
}

bool CDocumentOpener::ShowDocumentPosition(const char16_t* path_text, int64_t position) {
    // Only positive positions are shown; 0 and negative ones are refused.
    if (!path_text || !*path_text || position <= 0) return false;
    std::u16string path = gMakeAbsoluteSolutionPath(path_text);
    if (path.empty()) path = path_text;
    CTessorDoc* doc = FindOpenDocument(path);
    if (!doc) {
        // Nothing outside the open solution's documents is opened this way.
        CQSolution& solution = frame_->Solution();
        CQDocFile* file = solution.IsOpen() ? solution.FindDocFile(path) : nullptr;
        if (!file) return false;
        CQProject* project = file->GetParent() ? file->GetParent()->GetProject() : nullptr;
        // Opened quietly and never through the desktop; a failure shows only in the status bar.
        doc = OpenDocumentWithPlugin(project, path.c_str(), true, nullptr, true, false);
        if (!doc) {
            ShowInStatusBar(gFormatIdeMessage(189, path.c_str()));
            return false;
        }
    }
    doc->Activate();
    if (!doc->GoToPosition(position)) {
        ShowInStatusBar(gFormatIdeMessage(188, doc->GetPath().c_str()));
        return false;
    }
    return true;
}

CTessorDoc* CDocumentOpener::FindOpenDocument(const std::u16string& path) const {
    // Documents without a plug-in document never match by path.
    for (CTessorDoc* doc : frame_->Documents().GetDocuments())
        if (doc->GetComDoc() && doc->GetPath() == path) return doc;
    return nullptr;
}

CTessorDoc* CDocumentOpener::FindDocumentByComDoc(const void* object) const {
    if (!object) return nullptr;
    // Either the held plug-in document or the document it gives counts as a match.
    for (CTessorDoc* doc : frame_->Documents().GetDocuments())
        if (doc->GetComDoc() == object || (doc->GetDocument() && doc->GetDocument() == object)) return doc;
    return nullptr;
}

bool CDocumentOpener::IsAnyDocumentModified() const {
    for (CTessorDoc* doc : frame_->Documents().GetDocuments())
        if (doc->IsModified()) return true;
    return false;
}

CQProject* CDocumentOpener::GetActiveProject() const {
    CQSolution& solution = frame_->Solution();
    if (!solution.IsOpen()) return nullptr;
    // The active document's project comes first; otherwise the solution's active or first project.
    if (CTessorDoc* doc = frame_->GetActiveDocument())
        if (doc->GetProject()) return doc->GetProject();
    return solution.GetActiveOrFirstProject();
}

// --- closing ---

bool CDocumentOpener::CloseSolution() {
    CLOSE_ANSWER answered;
    // The close goes ahead only with the answers given while asking.
    if (!AskToSaveBeforeClose(answered)) return false;
    return CloseSolutionAsAnswered(answered);
}

bool CDocumentOpener::AskToSaveBeforeClose(CLOSE_ANSWER& answered) {
    CQSolution& solution = frame_->Solution();
    // With nothing modified no question is asked and the answer keeps its default value.
    answered = CLOSE_ANSWER{};
    int& answer = answered.answer;
    if (solution.IsModified() || IsAnyDocumentModified()) {
        answer = gAskYesNoCancel(36);
        if (answer == MESSAGE_BOX_CANCEL) return false;
    }
    // Only a yes saves; a no goes straight on to closing without saving.
    return answer != MESSAGE_BOX_YES || SaveAsAnswered(answered);
}

bool CDocumentOpener::SaveAsAnswered(CLOSE_ANSWER& answered) {
    CQSolution& solution = frame_->Solution();
    // Set to yes so a caller that calls this directly carries the same answer into
    // CloseSolutionAsAnswered.
    answered.answer = MESSAGE_BOX_YES;
    if (solution.IsModified() && solution.IsOpen()) {
        answered.solution_saved = SaveWorkspaceState(false);
        // Cancelled at the question about a file changed on disk: as for a
        // document, nothing closes.
        if (!answered.solution_saved && errno == ECANCELED) return false;
        // Yes keeps the work: the solution stays open. No gives the change
        // up: the file is not tried again.
        if (!answered.solution_saved) {
            if (gAskYesNo(37, solution.GetName().c_str())) return false;
            // Giving up keeps CloseSolutionAsAnswered from writing the solution file.
            answered.given_up = true;
        }
    }
    // A document save that fails or is cancelled stops the close with false; documents saved
    // before it stay saved.
    for (CTessorDoc* doc : frame_->Documents().GetDocuments()) {
        if (!doc->IsModified()) continue;
        if (!doc->SaveForClose()) return false;
    }
    return true;
}

bool CDocumentOpener::CloseSolutionAsAnswered(const CLOSE_ANSWER& answered) {
    CQSolution& solution = frame_->Solution();
    const int answer = answered.answer;
    const bool solution_saved = answered.solution_saved;
    if (solution.IsOpen() && !answered.given_up) {
        CUniqueTextPropertyTable workspace;
        BuildWorkspaceState(workspace);
        CMemBuffer error;
        // WriteOnClose is given both the answer and whether the solution was already saved, so it
        // does not write twice.
        if (!solution.WriteOnClose(answer, solution_saved, &workspace, error)) {
            // Cancelled at the question about a file changed on disk: the
            // solution stays open, whether or not the save question was asked.
            if (solution.TakeWriteCancelled()) return false;
            // The solution still closes; the user learns that its file was not written.
            if (error.IsTextEmpty()) gShowErrorMessage(146, solution.GetName().c_str(), solution.GetPath().c_str());
            else gShowErrorMessage(147, solution.GetName().c_str(), solution.GetPath().c_str(), error.GetText());
        }
    }
    // A copy, since each Close takes its document out of the list being walked.
    std::vector<CTessorDoc*> docs = frame_->Documents().GetDocuments();
    for (CTessorDoc* doc : docs) doc->Close();
    // Debugging stops after the documents are closed and before the solution is cleared.
    if (stop_debugging) stop_debugging();
    solution.Clear();
    if (CPropertiesWnd* properties = frame_->GetPropertiesPane()) properties->Clear();
    frame_->MarkSolutionChanged();
    return true;
}

void CDocumentOpener::CloseDocumentsExcept(CTessorDoc* kept, bool forced) {
    // A copy, since each Close takes its document out of the list.
    std::vector<CTessorDoc*> docs = frame_->Documents().GetDocuments();
    for (CTessorDoc* doc : docs) {
        if (doc == kept) continue;
        if (!forced && doc->IsModified()) {
            int answer = gAskYesNoCancel(50, doc->GetPath().c_str());
            // A cancel skips only this document: the others are still asked and closed. A save
            // that fails also keeps its document open.
            if (answer == MESSAGE_BOX_CANCEL) continue;
            if (answer == MESSAGE_BOX_YES && !doc->SaveForClose()) continue;
        }
        doc->Close();
    }
}

// --- saving ---

void CDocumentOpener::BuildWorkspaceState(CUniqueTextPropertyTable& table) const {
    std::vector<WORKSPACE_DOCUMENT> list;
    CTessorDoc* active = frame_->GetActiveDocument();
    for (CTessorDoc* doc : frame_->Documents().GetDocuments()) {
        WORKSPACE_DOCUMENT entry;
        entry.path = doc->GetPath();
        entry.position = doc->GetPosition();
        // At most one entry is marked active; with no active document none is.
        entry.active = doc == active;
        if (doc->GetProject()) entry.project = doc->GetProject()->GetName();
        list.push_back(std::move(entry));
    }
    gWriteWorkspaceState(table, list, frame_->Solution().GetPath());
}

bool CDocumentOpener::SaveWorkspaceState(bool add_to_recent) {
    CQSolution& solution = frame_->Solution();
    if (!solution.IsOpen()) return false;
    CUniqueTextPropertyTable workspace;
    BuildWorkspaceState(workspace);
    CMemBuffer error;
    // Cleared first, so gLastSaveError below reports only this save.
    gClearLastSaveError();
    const bool saved = solution.Save(&workspace, error);
    // (a merge may have listed files of open windows under other names)
    FollowRenamedFiles();
    if (!saved) {
        // Cancelled at the question about a file changed on disk: nothing
        // failed, nothing was written.
        if (solution.TakeWriteCancelled()) {
            // ECANCELED lets SaveAsAnswered and SaveAll tell the user's cancel from a failure.
            errno = ECANCELED;
            return false;
        }
        // The reason is read before the message box and put in errno after it, so what the message
        // shows cannot change what callers read.
        const int reason = gLastSaveError();
        if (error.IsTextEmpty()) gShowErrorMessage(146, solution.GetName().c_str(), solution.GetPath().c_str());
        else gShowErrorMessage(147, solution.GetName().c_str(), solution.GetPath().c_str(), error.GetText());
        errno = reason;
        return false;
    }
    if (add_to_recent && add_recent) add_recent(solution.GetPath());
    return true;
}

void CDocumentOpener::FollowRenamedFiles() {
    CQSolution& solution = frame_->Solution();
    // (the windows follow their files by who the files are, which also
    // covers every entry a merge gave another path: its own list goes)
    solution.TakeMergedDocPaths();
    if (!solution.IsOpen()) return;
    std::vector<CQProject*> projects;
    solution.CollectProjects(projects);
    std::vector<CQDocFile*> files;
    solution.GetRoot().CollectDocFiles(files);
    // The listed files by who they are (looked at once, when needed).
    std::map<std::pair<uint64_t, uint64_t>, std::u16string> listed;
    bool looked = false;
    // Every listed file is looked up only once, the first time a moved document needs it; missing
    // and non-regular files are left out.
    const auto listed_as = [&](uint64_t device, uint64_t inode) -> std::u16string {
        if (!looked) {
            looked = true;
            for (const CQDocFile* file : files) {
                struct stat st;
                if (stat(gNativePath(file->GetPath()).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    listed.emplace(std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino)), file->GetPath());
            }
        }
        const auto at = listed.find({device, inode});
        return at == listed.end() ? std::u16string() : at->second;
    };
    const std::vector<CTessorDoc*> docs = frame_->Documents().GetDocuments();
    std::vector<std::pair<CQinComDoc*, std::u16string>> moves;
    std::vector<CTessorDoc*> shown_again;
    for (CTessorDoc* doc : docs) {
        // (a merge that built the tree anew may have replaced the project)
        if (doc->GetProject() &&
            std::find(projects.begin(), projects.end(), doc->GetProject()) == projects.end()) {
            doc->SetProject(nullptr);
            // Recorded so the document is shown again under its path even if its file did not
            // move.
            shown_again.push_back(doc);
        }
        CQinComDoc* held = doc->GetComDoc();
        uint64_t device = 0, inode = 0;
        // A document without a recorded device and inode cannot be followed and is skipped.
        if (!held || !held->GetFileRead(device, inode)) continue;
        struct stat st;
        if (stat(gNativePath(held->GetPath()).c_str(), &st) == 0 && uint64_t(st.st_dev) == device &&
            uint64_t(st.st_ino) == inode)
            continue;  // the file is where it was
        const std::u16string now = listed_as(device, inode);
        // Skipped when no listed file has that identity, when the listed path is already the
        // document's, or when FileReadIsAt denies the file there is the one read.
        if (now.empty() || now == held->GetPath() || !held->FileReadIsAt(now)) continue;
        moves.emplace_back(held, now);
        // A document already recorded for a lost project is not listed twice.
        if (shown_again.empty() || shown_again.back() != doc) shown_again.push_back(doc);
    }
    if (!moves.empty()) {
        // The listing's entries of the paths involved hold those paths'
        // documents again.
        std::set<std::u16string> involved;
        for (const auto& [held, path] : moves) {
            involved.insert(held->GetPath());
            involved.insert(path);
        }
        frame_->OpenDocs().FollowRenamedFiles(moves);
        // The listing entries of both the old and the new paths are renamed to their own paths
        // again.
        for (CQDocFile* file : files)
            if (involved.count(file->GetPath())) file->SetFileName(file->GetPath());
    }
    // Each affected document is shown again once, after every move is done.
    for (CTessorDoc* doc : shown_again) doc->ShowUnderItsPath();
}

void CDocumentOpener::ReadAgainWhatABuildReads(CQProject* project) {
    if (!project) return;
    std::vector<CQDocFile*> files;
    // The files the build compiles for the project's type; only open documents among them are
    // looked at.
    project->CollectCompileFiles(project->GetProjectType(), files);
    std::set<std::u16string> read;
    for (const CQDocFile* file : files) read.insert(file->GetPath());
    for (CTessorDoc* doc : frame_->Documents().GetDocuments()) {
        if (!read.count(doc->GetPath())) continue;
        // Only documents actually read again get a line in the output.
        if (!doc->ReadAgainIfChangedElsewhere()) continue;
        const std::u16string text = gFormatIdeMessage(kMsgDocumentReadAgainForBuild, doc->GetPath().c_str());
        frame_->Core().OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, text.c_str(), -1, 0);
    }
}

bool CDocumentOpener::SaveAll(bool changed_only, std::u16string* why) {
    // errno tells the reason of the first save that failed
    bool all = true;
    int reason = 0;
    // `said`: the failed save's own reason, as its message gave it
    auto failed = [&](const std::u16string& said) {
        // Only the first failure's reason and text are kept; later failures only make the answer
        // false.
        if (all) {
            reason = errno;
            if (why) *why = said;
        }
        all = false;
    };
    errno = 0;
    CQSolution& solution = frame_->Solution();
    // The solution is saved when open and, with changed_only, only if it is modified.
    if (solution.IsOpen() && (!changed_only || solution.IsModified()) && !SaveWorkspaceState(false)) {
        const int saved_reason = errno;
        std::u16string said;
        // The text of a system error when errno holds one; with no errno, a read-only solution
        // file gets its own message; a cancel leaves the text empty.
        if (saved_reason && saved_reason != ECANCELED) said = gSystemErrorText(saved_reason);
        else if (!saved_reason && gIsReadOnlyFile(solution.GetPath()))
            said = gFormatIdeMessage(167, solution.GetPath().c_str());
        // Restored because building the text may change errno, which failed reads.
        errno = saved_reason;
        failed(said);
    }
    // A document whose file was kept as another program wrote it opens
    // again in a new window: the list is copied first.
    const std::vector<CTessorDoc*> docs = frame_->Documents().GetDocuments();
    for (CTessorDoc* doc : docs) {
        if (!doc->IsModified()) continue;
        errno = 0;
        const DocSaveResult saved = doc->SaveOwnFile(true);
        if (saved == DocSaveResult::kCancelled) {
            // The user's cancel counts as a failure, with ECANCELED as its reason and no text.
            errno = ECANCELED;  // the user's answer
            failed(std::u16string());
        } else if (saved == DocSaveResult::kFailed) {
            failed(doc->GetSaveFailure());
        }
    }
    // The first failure's reason, or 0 when everything was saved.
    errno = reason;
    return all;
}

// --- file dialogs and drops ---

std::u16string CDocumentOpener::BuildDocumentFilter() const {
    std::u16string entries;
    std::u16string all;
    for (IComQDocManager* manager : frame_->Core().GetPluginHost().GetDocManagers()) {
        for (const DOC_TYPE* t = manager->GetDocumentTypes(); t && !IsEndOfDocTypes(*t); ++t) {
            if (!t->extension || !*t->extension) continue;
            std::u16string ext = t->extension;
            // Each type gives "Name (*.ext)|*.ext|"; types without an extension are left out.
            entries += std::u16string(t->display_name ? t->display_name : u"") + u" (*." + ext + u")|*." + ext + u"|";
            if (!all.empty()) all += u";";
            all += u"*." + ext;
        }
    }
    std::u16string filter;
    // When any type has an extension, an entry joining them all leads, e.g. types c and h give
    // "...|*.c;*.h|" before "C (*.c)|*.c|H (*.h)|*.h|".
    if (!all.empty()) filter += std::u16string(gGetIdeMessage(94)) + u"|" + all + u"|";
    filter += entries;
    filter += gGetIdeMessage(55);
    // The closing '|' ends the list.
    filter += u"|";
    return filter;
}

std::u16string CDocumentOpener::BuildSaveAsFilter(const std::u16string& path) const {
    const std::u16string ext = gExtensionOfPath(path);
    std::u16string filter;
    for (IComQDocManager* manager : frame_->Core().GetPluginHost().GetDocManagers()) {
        const DOC_TYPE* own = nullptr;
        // The first type of this manager that has the file's extension; its id decides which other
        // types are offered.
        for (const DOC_TYPE* t = manager->GetDocumentTypes(); t && !IsEndOfDocTypes(*t) && !own; ++t)
            if (t->extension && !ext.empty() && gTextICmp(t->extension, ext.c_str()) == 0) own = t;
        if (!own) continue;
        const std::u16string id = own->id ? own->id : u"";
        for (const DOC_TYPE* t = manager->GetDocumentTypes(); t && !IsEndOfDocTypes(*t); ++t) {
            // Only types with the same id as the file's own, each as its own entry.
            if (!t->extension || !*t->extension || id != (t->id ? t->id : u"")) continue;
            const std::u16string type_ext = t->extension;
            filter += std::u16string(t->display_name ? t->display_name : u"") + u" (*." + type_ext + u")|*." +
                      type_ext + u"|";
        }
        // Only the first manager that claims the extension contributes.
        break;
    }
    // A file of no plug-in's type keeps its own extension.
    if (filter.empty() && !ext.empty()) filter = u"(*." + ext + u")|*." + ext + u"|";
    // The extra '|' gives the "||" end FilterPatterns and gQtFileFilter stop at, e.g. "A
    // (*.a)|*.a||".
    filter += u"|";
    return filter;
}

void CDocumentOpener::OnFileOpen() {
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    std::vector<std::u16string> files;
    if (!gGetPickerService()->PickOpenFiles(frame_, u"", BuildDocumentFilter(),
                                            history.last_doc_file_open_dir.GetText(), true, files))
        return;
    if (files.empty()) return;
    // The folder of the first chosen file is remembered for the next time.
    history.last_doc_file_open_dir.SetText(FolderOf(files.front()).c_str());
    for (const std::u16string& file : files) {
        // Each file is routed on its own; a document no plug-in claims goes to the desktop.
        if (HasExtension(file, u"qsln") || HasExtension(file, u"qprj")) OpenSolutionOrProject(file.c_str(), true);
        else OpenDocumentWithPlugin(nullptr, file.c_str(), false, nullptr, true, true);
    }
}

void CDocumentOpener::OnOpenSolution() {
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    std::vector<std::u16string> files;
    if (!gGetPickerService()->PickOpenFiles(frame_, u"", gGetIdeMessage(56),
                                            history.last_sln_prj_file_open_dir.GetText(), false, files) ||
        files.empty())
        return;
    history.last_sln_prj_file_open_dir.SetText(FolderOf(files.front()).c_str());
    // Only the first chosen file is opened.
    OpenSolutionOrProject(files.front().c_str(), true);
}

void CDocumentOpener::OpenDroppedFiles(const std::vector<std::u16string>& paths) {
    for (const std::u16string& path : paths) OpenDocumentFile(path.c_str(), true);
}

// --- workspace restore ---

void* CDocumentOpener::OpenWorkspaceDocument(const char16_t* path, const char16_t* project_name) {
    CQProject* project = nullptr;
    // An unknown project name leaves the document without a project.
    if (project_name && *project_name) project = frame_->Solution().FindProjectByName(project_name);
    // Quiet, without a layout pass and never through the desktop.
    CTessorDoc* doc = OpenDocumentWithPlugin(project, path, true, nullptr, false, false);
    // A document of the session that is no longer a regular file is named
    // (one that is gone is skipped without a word).
    if (!doc && path) {
        std::u16string full = gMakeAbsoluteSolutionPath(path);
        const std::u16string message = gNotRegularFileMessage(full.empty() ? std::u16string(path) : full);
        if (!message.empty())
            frame_->Core().OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_ERROR, message.c_str(), -1, 0);
    }
    return doc;
}

bool CDocumentOpener::GetProjectDocumentPaths(const char16_t* project_name, std::vector<std::u16string>& paths) {
    CQProject* project = project_name ? frame_->Solution().FindProjectByName(project_name) : nullptr;
    if (!project) return false;
    std::vector<CQDocFile*> docs;
    project->CollectDocFiles(docs);
    for (const CQDocFile* doc : docs) paths.push_back(doc->GetPath());
    return true;
}

void CDocumentOpener::ReportWorkspaceDocumentLeftOut(const char16_t* path, const char16_t* project_name) {
    (void)project_name;
    // The project name plays no part in the message.
    const std::u16string message = gFormatIdeMessage(kMsgSessionDocumentLeftOut, path);
    frame_->Core().OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_ERROR, message.c_str(), -1, 0);
}

void CDocumentOpener::MoveWorkspaceDocument(void* document, int64_t position) {
    // `document` is taken to be a CTessorDoc, as OpenWorkspaceDocument answers.
    static_cast<CTessorDoc*>(document)->GoToPosition(position);
}

// As in MoveWorkspaceDocument, the pointer is taken to be a CTessorDoc.
void CDocumentOpener::ActivateWorkspaceDocument(void* document) { static_cast<CTessorDoc*>(document)->Activate(); }
