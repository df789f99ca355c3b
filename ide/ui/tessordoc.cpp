#include "ide/ui/tessordoc.h"

#include <unistd.h>

#include <cerrno>

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>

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
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessorview.h"
#include "platform/fileio.h"

CTessorDoc::CTessorDoc(CMainFrame* frame) : frame_(frame) {}

CTessorDoc::~CTessorDoc() { Detach(); }

void CTessorDoc::Attach(CQinComDoc* doc, CQProject* project, CComObject* plugin) {
    Detach();
    doc_ = doc;
    if (doc_) {
        doc_->AddRef();
        doc_->AddView();
    }
    project_ = project;
    plugin_ = plugin;
}

void CTessorDoc::Detach() {
    if (doc_) {
        doc_->RemoveView();
        doc_->Release();
        doc_ = nullptr;
    }
    project_ = nullptr;
}

CComQDocument* CTessorDoc::GetDocument() const { return doc_ ? doc_->GetDocument() : nullptr; }

const std::u16string& CTessorDoc::GetPath() const {
    static const std::u16string kNone;
    return doc_ ? doc_->GetPath() : kNone;
}

CTessorView* CTessorDoc::GetView() const { return child_ ? child_->GetView() : nullptr; }

CComQDocViewer* CTessorDoc::GetViewer() const {
    CTessorView* view = GetView();
    return view ? view->GetViewer() : nullptr;
}

bool CTessorDoc::IsModified() const {
    CComQDocument* document = GetDocument();
    return document && document->IsModified();
}

bool CTessorDoc::IsReadOnly() const {
    CComQDocument* document = GetDocument();
    return document && document->IsReadOnly();
}

std::u16string CTessorDoc::BuildTitle() const {
    std::u16string title = gFileNameOfPath(GetPath());
    if (IsModified()) title += u"*";
    if (IsReadOnly()) title += gGetIdeMessage(79);
    return title;
}

void CTessorDoc::UpdateTitle() {
    if (!child_) return;
    QString title = gToQString(BuildTitle());
    if (child_->windowTitle() != title) child_->setWindowTitle(title);
}

bool CTessorDoc::SaveToFile(const std::u16string& path, bool quiet) {
    // a failure leaves the system's reason in errno, 0 when it has none
    save_failure_.clear();
    if (path.empty()) {
        if (!quiet) gShowErrorMessage(151);
        save_failure_ = gGetIdeMessage(151);
        errno = 0;
        return false;
    }
    if (gIsReadOnlyFile(path)) {
        if (!quiet) gShowErrorMessage(167, path.c_str());
        save_failure_ = gFormatIdeMessage(167, path.c_str());
        errno = 0;
        return false;
    }
    CComQDocument* document = GetDocument();
    errno = 0;
    if (!document || !document->SaveDocument(path.c_str())) {
        // the plug-in's save leaves the system's reason in errno
        const int reason = document ? errno : 0;
        ReportSaveFailure(path, reason ? gSystemErrorText(reason) : std::u16string(), quiet);
        errno = reason;
        return false;
    }
    if (doc_ && path == GetPath()) doc_->NoteSaved();
    // the save replaced the file (a new inode): the solution's merge keeps
    // knowing the document by the file it is now
    if (frame_ && frame_->Solution().IsOpen()) frame_->Solution().GetFileRecords().NoteDocFileReplaced(path);
    UpdateTitle();
    return true;
}

void CTessorDoc::ReportSaveFailure(const std::u16string& path, const std::u16string& reason, bool quiet) {
    const int kept = errno;
    save_failure_ = reason;
    if (!quiet) {
        std::u16string text = gFormatIdeMessage(152, path.c_str());
        if (!reason.empty()) text += u": " + reason;
        gShowErrorText(text.c_str());
    }
    errno = kept;
}

DocSaveResult CTessorDoc::SaveOwnFile(bool show_kept) {
    const std::u16string path = GetPath();
    save_failure_.clear();
    if (doc_ && !path.empty() && doc_->FileGoneSinceRead()) return SaveWhereTheFileWasGone();
    if (doc_ && !path.empty() && doc_->FileChangedSinceRead()) {
        const int answer = gAskYesNoCancelDefaultCancel(kMsgFileChangedOnDisk, path.c_str());
        if (answer == MESSAGE_BOX_CANCEL) return DocSaveResult::kCancelled;
        if (answer == MESSAGE_BOX_NO) {
            // The disk's version that cannot be read leaves both as they are.
            if (show_kept && !ShowFileContent()) return DocSaveResult::kCancelled;
            return DocSaveResult::kDiskKept;
        }
    }
    return SaveToFile(path, false) ? DocSaveResult::kSaved : DocSaveResult::kFailed;
}

DocSaveResult CTessorDoc::SaveWhereTheFileWasGone() {
    const std::u16string path = GetPath();
    CQProject* project = project_;
    const int answer = gAskYesNoCancelDefaultCancel(kMsgFileGoneSinceRead, path.c_str());
    if (answer == MESSAGE_BOX_CANCEL) return DocSaveResult::kCancelled;
    if (answer == MESSAGE_BOX_YES) {
        // A path that now leads through another folder (one on the way
        // replaced by a link, or by another folder) reaches a place this
        // IDE never read from: nothing is written there, whether or not
        // something stands at the name.
        if (doc_ && doc_->LeadsThroughAnotherFolder()) {
            ReportSaveFailure(path, kFolderNotAsReadReason, false);
            errno = 0;
            return DocSaveResult::kFailed;
        }
        // A link that now stands where the file was is replaced, never
        // written through: the file lands at the path itself.
        if (doc_ && doc_->HoldsLinkNotRead() && unlink(gNativePath(path).c_str()) != 0 && errno != ENOENT) {
            const int reason = errno;
            ReportSaveFailure(path, gSystemErrorText(reason), false);
            errno = reason;
            return DocSaveResult::kFailed;
        }
        if (!SaveToFile(path, false)) return DocSaveResult::kFailed;
    } else if (!SaveAs()) {
        return DocSaveResult::kCancelled;  // no file picked, or the write failed (reported)
    }
    // The file the edit went into may be one that the project no longer
    // lists (the other program renamed or moved it out): a build would
    // leave the edit out, so the user is told.
    if (project && !CQDocFile::ProjectFileLists(project->GetProjectFile(), frame_->Solution().GetProgramFolder(),
                                                GetPath()))
        gShowWarningMessage(kMsgSavedOutsideItsProject, GetPath().c_str(), project->GetName().c_str());
    return DocSaveResult::kSaved;
}

bool CTessorDoc::ShowFileContent() {
    const std::u16string path = GetPath();
    // Read again into the document the window shows: the window keeps its
    // tab, its place among the windows, its caret and its scroll position.
    if (ReadItsFile()) return true;
    // A failed read leaves the document as it was: it keeps its edits.
    gShowErrorMessage(kMsgDiskVersionUnreadable, path.c_str());
    return false;
}

bool CTessorDoc::SaveForClose() {
    switch (SaveOwnFile(false)) {
        case DocSaveResult::kSaved:
        case DocSaveResult::kDiskKept: return true;
        case DocSaveResult::kCancelled: return false;
        case DocSaveResult::kFailed: break;
    }
    // Yes keeps the work: the document stays open and modified.
    return !gAskYesNo(51, GetPath().c_str());
}

bool CTessorDoc::CloseWithSavePrompt(bool force) {
    if (closing_) return true;
    if (!force && IsModified()) {
        int answer = gAskYesNoCancel(50, GetPath().c_str());
        if (answer == MESSAGE_BOX_CANCEL) return false;
        if (answer == MESSAGE_BOX_YES && !SaveForClose()) return false;
    }
    Close();
    return true;
}

void CTessorDoc::Close(bool destroy_window_now) {
    if (closing_) return;
    closing_ = true;
    // Closed with unsaved changes: they are given up, also in the document
    // that the solution and the table still hold.
    CQinComDoc* held = doc_;
    const bool discard = held && IsModified();
    if (held) held->AddRef();
    if (child_) child_->DetachViewers();
    Detach();
    if (held) {
        if (discard && held->GetViewCount() == 0) frame_->OpenDocs().DiscardChanges(held);
        held->Release();
    }
    QWidget* window = child_;
    if (child_) {
        child_->AllowClose();
        if (QMdiArea* area = child_->mdiArea()) area->removeSubWindow(child_);
        child_ = nullptr;
        if (destroy_window_now) {
            delete window;
            window = nullptr;
        }
    }
    frame_->Documents().RemoveDocument(this, window);
}

void CTessorDoc::Activate() {
    if (child_ && child_->mdiArea()) child_->mdiArea()->setActiveSubWindow(child_);
}

int64_t CTessorDoc::GetPosition() const {
    CComQDocViewer* viewer = GetViewer();
    return viewer ? viewer->GetCurrentPosition() : 0;
}

bool CTessorDoc::GoToPosition(int64_t position) {
    CComQDocViewer* viewer = GetViewer();
    if (!viewer || !viewer->GoToPosition(position)) return false;
    Activate();
    if (CTessorView* view = GetView()) view->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CTessorDoc::SaveAs() {
    std::u16string path = GetPath();
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    if (!history.last_doc_file_save_as_dir.IsTextEmpty())
        path = std::u16string(history.last_doc_file_save_as_dir.GetText()) + u"/" + gFileNameOfPath(GetPath());
    // The picker starts on the document's own type; a name typed without
    // an extension gets the chosen type's.
    const std::u16string filter = frame_->Opener().BuildSaveAsFilter(GetPath());
    const std::u16string extension = gExtensionOfPath(GetPath());
    int filter_index = gFilterEntryOfExtension(filter, extension);
    if (!gGetDesktopServices()->PickSaveFile(frame_, filter, path, filter_index)) return false;
    const std::u16string picked = path;
    path = gAddFilterExtension(path, filter, filter_index, extension);
    if (path != picked && !gConfirmOverwrite(path.c_str())) return false;
    std::u16string folder = gFolderOfPath(path);
    if (folder.size() > 1) folder.pop_back();
    history.last_doc_file_save_as_dir.SetText(folder.c_str());
    if (path == GetPath()) return SaveOwnFile(true) != DocSaveResult::kFailed;
    if (CTessorDoc* other = frame_->Opener().FindOpenDocument(path)) {
        if (!other->CloseWithSavePrompt(false)) return false;
    }
    if (!SaveToFile(path, false)) return false;
    // The window now shows the saved file; the old file keeps its content
    // and its held document is loaded from it again.
    MoveToPath(path);
    return true;
}

void CTessorDoc::MoveToPath(const std::u16string& path, bool renamed) {
    CQinComDoc* moved = frame_->OpenDocs().MoveDocument(doc_, path, renamed);
    if (!moved) return;
    CQinComDoc* old = doc_;
    doc_ = moved;
    doc_->AddView();
    old->RemoveView();
    old->Release();
    ShowUnderItsPath();
}

void CTessorDoc::ShowUnderItsPath() {
    const std::u16string& path = GetPath();
    if (project_ && !project_->FindDocFileInTree(path)) project_ = nullptr;
    CQSolution& solution = frame_->Solution();
    if (!project_ && solution.IsOpen())
        if (CQDocFile* file = solution.FindDocFile(path))
            project_ = file->GetParent() ? file->GetParent()->GetProject() : nullptr;
    UpdateTitle();
    frame_->UpdateFrameTitle(false);
}

bool CTessorDoc::ReadItsFile() {
    CComQDocument* document = GetDocument();
    if (!doc_ || !document || !document->LoadDocument(GetPath().c_str())) return false;
    doc_->NoteSaved();  // as read now
    UpdateTitle();
    return true;
}

bool CTessorDoc::ReadAgainIfChangedElsewhere() {
    return doc_ && GetDocument() && !IsModified() && doc_->FileChangedSinceRead() && ReadItsFile();
}

bool CTessorDoc::RouteCommand(uint32_t command, FUNCTION_STATE* state) {
    switch (command) {
        case 57603:  // save
            if (!state) SaveOwnFile(true);
            return true;
        case ID_FILE_SAVE_AS:
            if (!state) SaveAs();
            return true;
        case 57602:  // close
            if (!state) CloseWithSavePrompt(false);
            return true;
        case ID_DOC_COPY_FULL_PATH:
            if (!state) QGuiApplication::clipboard()->setText(gToQString(GetPath()));
            return true;
        case ID_DOC_OPEN_CONTAINING_FOLDER:
            if (!state) {
                std::u16string folder = gFolderOfPath(GetPath());
                if (!folder.empty()) gGetDesktopServices()->OpenUrl(gFileUrl(folder));
            }
            return true;
        case ID_DOC_READ_ONLY:
            if (state) {
                state->flags |= IsReadOnly() ? kFunctionStateChecked : kFunctionStateUnchecked;
            } else if (CComQDocument* document = GetDocument()) {
                document->SetReadOnly(!document->IsReadOnly());
                UpdateTitle();
            }
            return true;
        default:
            return false;
    }
}
