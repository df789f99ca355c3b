// The tabbed window of one document: holds its view and closes through the
// document, so a close asks about unsaved changes first.
//
// A document whose viewer kind is the split view gets a splitter of at most
// two rows: each pane is a view with its own viewer of the one document. The
// split box above a pane's vertical scroll bar splits the window; dragging
// the divider onto an edge (or ClosePane) closes a pane.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

#include <vector>

class CTessorDoc;
class CTessorView;
class QSplitter;

class CChildFrame : public QMdiSubWindow {
public:
    // splittable: the view may be split into two panes.
    CChildFrame(CTessorDoc* doc, CTessorView* view, bool splittable = false);
    ~CChildFrame() override;
    CTessorDoc* GetDoc() const { return doc_; }
    // The pane that last had the focus (the first pane at the start).
    CTessorView* GetView() const;
    int GetPaneCount() const { return int(panes_.size()); }
    CTessorView* GetPane(int index) const;
    bool IsSplittable() const { return splitter_ != nullptr; }
    // Adds the second pane, with its own viewer; false when the window
    // cannot be split or is split already, or no viewer was made.
    bool Split();
    // Closes one pane of a split window (its viewer first); false for the
    // last pane.
    bool ClosePane(CTessorView* view);
    // Closes every pane's viewer (the document is closing).
    void DetachViewers();
    // The document is closing: the next close event goes through.
    void AllowClose() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnFocusChanged(QWidget* now);
    void OnSplitterMoved();

    CTessorDoc* doc_;
    std::vector<CTessorView*> panes_;
    QPointer<CTessorView> active_;
    QSplitter* splitter_ = nullptr;
    bool closing_ = false;
};
