// The tabbed window of one document: holds its view and closes through the
// document, so a close asks about unsaved changes first.
#pragma once

#include <QMdiSubWindow>

class CTessorDoc;
class CTessorView;

class CChildFrame : public QMdiSubWindow {
public:
    CChildFrame(CTessorDoc* doc, CTessorView* view);
    CTessorDoc* GetDoc() const { return doc_; }
    CTessorView* GetView() const { return view_; }
    // The document is closing: the next close event goes through.
    void AllowClose() { closing_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTessorDoc* doc_;
    CTessorView* view_;
    bool closing_ = false;
};
