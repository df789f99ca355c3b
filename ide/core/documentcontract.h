// What the host asks of a plug-in document: the object that a document
// manager's IComQDocManager::CreateDocument answers.
//
// The host keeps the document in a CQinComDoc while anything works with the
// file, loads it from the file, and releases its reference when nobody holds
// the file any more. Like the plug-in contract, this header is included by
// the plug-ins and depends on foundation/ only.
#pragma once

#include "foundation/object.h"

class CComQDocViewer;   // ide/core/viewercontract.h
class IComViewerOwner;  // ide/core/viewercontract.h

// How a document's viewer is shown (CComQDocument::GetViewerKind).
enum : int64_t { kViewerKindView = 0, kViewerKindDialog = 1, kViewerKindSplitView = 2 };

class CComQDocument : public CComObject {
    DECLARE_CLASS_INFO(CComQDocument, CComObject)

public:
    // The document's data object: with an id, the data whose data id equals
    // it exactly; with null, the document's own data whatever its id. Null
    // when there is none. No reference is added.
    virtual CComObject* GetDocData(const char16_t* data_id) = 0;
    // Whether the document's data can be shown in a viewer.
    virtual bool HasViewer() = 0;
    // Reads the data from a file (native or stored separators); false leaves
    // the data as it was.
    virtual bool LoadDocument(const char16_t* path) = 0;
    // Writes the data to a file; a failed write leaves the old file whole.
    virtual bool SaveDocument(const char16_t* path) = 0;
    virtual bool IsModified() = 0;

    // --- viewers (ide/core/viewercontract.h) ---
    // kViewerKindView: a window inside an MDI view; kViewerKindSplitView: the
    // same, in a view that can be split; kViewerKindDialog: a modal dialog.
    virtual int64_t GetViewerKind() { return kViewerKindView; }
    // A new viewer window as a child of `parent` (a QWidget*) with one
    // reference for the host; null when it cannot be made.
    virtual CComQDocViewer* CreateViewer(void* parent, IComViewerOwner* owner) { return nullptr; }
    // Runs the document's dialog-kind viewer over `parent`; false when it
    // could not be shown.
    virtual bool RunViewerDialog(void* parent, IComViewerOwner* owner) { return false; }
    virtual bool IsReadOnly() { return false; }
    virtual void SetReadOnly(bool read_only) {}
};

// Modes of IComDocFindReplace::FindNext.
enum : int32_t {
    kFindModePrevious = 0,
    kFindModeNext = 1,
    kFindModeAll = 2,
    kFindModeUpdate = 3,  // takes over the find settings, searches nothing
};
// Option bits of IComDocFindReplace.
enum : int32_t { kFindMatchCase = 1, kFindWholeWord = 2 };

// The text search of a document, asked for on the document object
// (CComQDocument) by the host's find bar and find commands.
class IComDocFindReplace {
public:
    DECLARE_INTERFACE_ID("IComDocFindReplace.1")
    // The last find text ("" for none), options and content type.
    virtual const char16_t* GetFindText() = 0;
    virtual int32_t GetFindOptions() = 0;
    virtual int32_t GetFindScope() = 0;
    // The content types the document offers, joined by '|'.
    virtual const char16_t* GetScopeNames() = 0;
    // Finds (and with a replacement, replaces) in `viewer` (previous, next)
    // or in the whole document (all; without a viewer the matches are
    // listed in the find results). `scope` is a content type, -1 for all.
    // `edge_reached` (may be null) is set when the search passed the
    // document's start or end. Answers the number of matches handled.
    virtual int64_t FindNext(const char16_t* text, const char16_t* replacement, int32_t mode, int32_t options,
                             int32_t scope, CComQDocViewer* viewer, int32_t* edge_reached) = 0;
    // Whether the text occurs at least once; an empty text never does.
    virtual bool FindAll(const char16_t* text, int32_t options, int32_t scope) = 0;
    // Ends the find session (highlighting goes).
    virtual void EndFind() = 0;

protected:
    ~IComDocFindReplace() = default;
};
