// A viewer of a program document: the object the host holds for one window
// in which the document is shown, and that window.
#pragma once

#include <cstdint>

#include <QPointer>
#include <QWidget>

#include "editor/core/nedocdata.h"
#include "ide/core/viewercontract.h"

class CComNEDocument;
class CComNEDocViewer;

// The program viewer's window. The viewer owns it: the host's view may
// re-parent it but never deletes it.
class CNEPrgViewerWnd : public QWidget {
public:
    explicit CNEPrgViewerWnd(CComNEDocViewer* viewer, QWidget* parent);
    CComNEDocViewer* GetViewer() const { return viewer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab moves the caret between cells instead of the focus.
    bool focusNextPrevChild(bool next) override { return false; }

private:
    CComNEDocViewer* viewer_;
};

// Where the caret stands: row, cell and character.
struct NE_CARET {
    int64_t row = 0;
    int32_t cell = 0;
    int64_t character = 0;
    bool operator==(const NE_CARET&) const = default;
};

class CComNEDocViewer : public CNEDocViewerBase {
public:
    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CComNEDocViewer");
        return record;
    }
    const HASHED_NAME& GetClassInfo() const override { return ClassName(); }
    bool IsKindOf(const HASHED_NAME& name) const override {
        return gIsSameName(name, ClassName()) || CNEDocViewerBase::IsKindOf(name);
    }

    CComNEDocViewer(CNEPrgDocData* data, CComNEDocument* document, IComViewerOwner* owner);
    ~CComNEDocViewer() override;

    // No interface of its own.
    void* QueryInterface(const HASHED_NAME& name) override { return nullptr; }

    // Makes the window as a child of `parent`; false when it cannot.
    bool CreateWindow(QWidget* parent);

    // CComQDocViewer
    void Close(intptr_t flag) override;
    void* GetWindowHandle() override { return window_.data(); }
    CComQDocument* GetDocument() override;
    bool HasSelection() override { return !(caret_ == anchor_) || selection_marked_; }
    IComViewerOwner* GetViewerOwner() override { return owner_; }
    int64_t GetCurrentLine() override { return caret_.row + 1; }
    // The position is an element's serial number, as the output pane's
    // lines carry it.
    bool GoToPosition(int64_t position) override;
    // The serial number of the caret row's element; 0 for none.
    int64_t GetCurrentPosition() override;
    bool GetTextAtCaret(CMemBuffer& text) override;
    bool RunCommand(int64_t id, FUNCTION_STATE* state) override;
    int64_t GetCurrentColumn() override { return caret_.character + 1; }
    void OnOwnerScroll(int32_t bar, int32_t code, int32_t position) override;

    // CNEDocViewerBase
    void OnDocumentUpdated(bool changed_here, bool drop_selection) override;

    // Shows an element (by id) with the caret on it; false for id 0 or an
    // unknown id.
    bool GoToElement(uint64_t id);
    CNEPrgDocData* GetData() const { return data_; }
    const NE_CARET& GetCaret() const { return caret_; }
    const NE_CARET& GetAnchor() const { return anchor_; }
    int64_t GetTopRow() const { return top_row_; }
    void SetCaret(const NE_CARET& caret, bool keep_anchor);

    // --- pixels (window coordinates) ---
    // The caret place under a point; false below the last row.
    bool HitTest(int32_t x, int32_t y, NE_CARET& out);
    // The caret's x and the top and height of its text line; false when its
    // row is not shown.
    bool GetCaretPixel(int32_t* x, int32_t* top, int32_t* height);
    // Top of a shown row (false when it lies above the view or below it).
    bool GetRowTop(int64_t row, int32_t* top);

    // Runs a navigation key command (virtual key + 0x2000 Ctrl, 0x8000
    // Shift); false for a code it does not take.
    bool ExecuteKeyCommand(uint32_t code);
    // The clock for repeated keys, in milliseconds.
    using Clock = int64_t (*)();
    void SetClock(Clock clock) { clock_ = clock; }

private:
    void ClampCaret(NE_CARET& caret) const;
    void ScrollToCaret();
    int32_t VisibleRows() const;

    CNEPrgDocData* data_;  // not a reference: the data holds the viewer
    CComNEDocument* document_;
    IComViewerOwner* owner_;
    QPointer<CNEPrgViewerWnd> window_;
    NE_CARET caret_;
    NE_CARET anchor_;
    bool selection_marked_ = false;
    int64_t top_row_ = 0;
    uint32_t last_key_ = 0;
    int64_t last_key_time_ = 0;
    Clock clock_ = nullptr;
};
