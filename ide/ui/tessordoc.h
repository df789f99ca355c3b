// An open document file in a tabbed document window: the MDI document
// (CTessorDoc), which holds the opened plug-in document and the project it
// was opened in, and its one view (CTessorView, tessorview.h) inside a child
// frame (CChildFrame, childframe.h).
#pragma once

#include <cstdint>
#include <string>

#include "ide/core/plugincontract.h"

class CComQDocument;
class CComQDocViewer;
class CChildFrame;
class CMainFrame;
class CQinComDoc;
class CQProject;
class CTessorView;

// Commands of the document window.
enum : uint32_t {
    ID_FILE_SAVE_AS = 57604,
    ID_DOC_COPY_FULL_PATH = 32821,
    ID_DOC_OPEN_CONTAINING_FOLDER = 32822,
    ID_DOC_READ_ONLY = 32823,
};

// What a save of a document to its own file came to.
enum class DocSaveResult {
    kSaved,      // the file holds the document
    kDiskKept,   // the file changed on disk and was kept; the edits are given up
    kCancelled,  // the user kept both (or the disk's could not be read): nothing was written
    kFailed,     // the write failed (reported)
};

class CTessorDoc {
public:
    explicit CTessorDoc(CMainFrame* frame);
    ~CTessorDoc();
    CTessorDoc(const CTessorDoc&) = delete;
    CTessorDoc& operator=(const CTessorDoc&) = delete;

    // Takes the opened document (its view count and a reference) and the
    // project (null for none) and the plug-in object that owns its type.
    void Attach(CQinComDoc* doc, CQProject* project, CComObject* plugin);
    CQinComDoc* GetComDoc() const { return doc_; }
    CComQDocument* GetDocument() const;
    CQProject* GetProject() const { return project_; }
    void SetProject(CQProject* project) { project_ = project; }
    CComObject* GetPlugin() const { return plugin_; }
    const std::u16string& GetPath() const;
    void SetFrame(CChildFrame* frame) { child_ = frame; }
    CChildFrame* GetFrame() const { return child_; }
    CTessorView* GetView() const;
    CComQDocViewer* GetViewer() const;

    // The file name, "*" when the data reports a change, "(只读)" when it
    // is read-only.
    std::u16string BuildTitle() const;
    // Sets the window's title when it differs.
    void UpdateTitle();
    bool IsModified() const;
    bool IsReadOnly() const;

    // Writes the document data to a file; reports failures unless quiet.
    bool SaveToFile(const std::u16string& path, bool quiet);
    // The reason the last save that failed gave for it (what its message
    // follows the path with, or the whole message where it names no path);
    // empty after a save that worked or was cancelled, and where the failure
    // had no reason to tell.
    const std::u16string& GetSaveFailure() const { return save_failure_; }
    // Saves the document to its own file. When the file changed since it
    // was read or saved here (another program or another IDE wrote it),
    // asks first: overwrite it, keep the disk's version (the edits are
    // given up; with `show_kept` the window shows the file's content again,
    // in a new window at the same place, else the caller closes the
    // document), or cancel.
    // A file that another program removed or renamed since it was read
    // asks too: save it there again, save it elsewhere (Save As), or
    // cancel; when the project the document was opened in does not list
    // the file the edit went to, the user is told.
    DocSaveResult SaveOwnFile(bool show_kept);
    // Asks about unsaved changes (unless forced), then closes the document
    // and its window. False when the user cancelled.
    bool CloseWithSavePrompt(bool force);
    // Saves a modified document for a close of several windows: a
    // read-only target or a failed write asks whether to go on without
    // saving. False: keep the document open.
    bool SaveForClose();
    // The document now belongs to another path (saved there, or its file
    // renamed): the window shows it under that path, with the project that
    // holds that file; the held document of the old path reads its own
    // file again (or is dropped when that is gone). `renamed`: the file was
    // renamed, so a change another program made to it before still asks
    // at the next save.
    void MoveToPath(const std::u16string& path, bool renamed = false);
    // The held document's path changed (its entry followed its file, which
    // another program renamed): the window shows it under that path, with
    // the project that lists it.
    void ShowUnderItsPath();
    // A window with no changes here whose file another program changed
    // since it was read reads the file again (a build reads the file); true
    // when it did (one whose file cannot be read stays as it is).
    bool ReadAgainIfChangedElsewhere();
    // Closes without asking: the plug-in document and the project are
    // dropped, the viewer is closed and the window goes (at once, or when
    // the event loop next runs, since the close may come from the window's
    // own event).
    void Close(bool destroy_window_now = false);

    void Activate();
    int64_t GetPosition() const;
    bool GoToPosition(int64_t position);

    // The document's commands (save, save as, close, copy the path, open
    // the folder, read-only). With a state record only the state is given.
    // True when the command is the document's.
    bool RouteCommand(uint32_t command, FUNCTION_STATE* state);

private:
    bool SaveAs();
    // SaveOwnFile for a file that is gone since it was read.
    DocSaveResult SaveWhereTheFileWasGone();
    // Reports a failed save of `path` (message 152 and the reason) and
    // keeps the reason for GetSaveFailure.
    void ReportSaveFailure(const std::u16string& path, const std::u16string& reason, bool quiet);
    void Detach();
    // Gives the edits up and shows the file's content, read again into this
    // document in its window. When the file cannot be read, says so and
    // answers false: the document keeps its edits.
    bool ShowFileContent();
    // Reads the document's file again into it, as read now; false (the
    // document as it was) when the file cannot be read.
    bool ReadItsFile();

    CMainFrame* frame_;
    CChildFrame* child_ = nullptr;
    CQinComDoc* doc_ = nullptr;
    CQProject* project_ = nullptr;
    CComObject* plugin_ = nullptr;
    bool closing_ = false;
    std::u16string save_failure_;
};
