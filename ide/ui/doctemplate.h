// The document template: makes the document, view and window of each opened
// document file and keeps the open documents in opening order.
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

class CChildFrame;
class QWidget;
class CMainFrame;
class CTessorDoc;

class CMyMultiDocTemplate {
public:
    explicit CMyMultiDocTemplate(CMainFrame* frame) : frame_(frame) {}
    ~CMyMultiDocTemplate();
    CMyMultiDocTemplate(const CMyMultiDocTemplate&) = delete;
    CMyMultiDocTemplate& operator=(const CMyMultiDocTemplate&) = delete;

    // A new empty document, appended to the list.
    CTessorDoc* CreateNewDocument();
    // The window of a document: a view inside a tabbed child window of the
    // frame's MDI area, not shown yet. Null when the document has no plug-in
    // document.
    CChildFrame* CreateNewFrame(CTessorDoc* doc);
    // Takes a closed document out of the list; it is freed later (it may be
    // the caller), and so is its window when given.
    void RemoveDocument(CTessorDoc* doc, QWidget* window = nullptr);
    // Closes every document without questions (the frame is going).
    void CloseAllDocuments();
    // Frees the documents that were taken out.
    void FreeRemovedDocuments();

    const std::vector<CTessorDoc*>& GetDocuments() const { return order_; }
    int64_t GetDocumentCount() const { return int64_t(order_.size()); }

private:
    CMainFrame* frame_;
    std::vector<CTessorDoc*> order_;
    std::vector<std::unique_ptr<CTessorDoc>> owned_;
    std::vector<std::unique_ptr<CTessorDoc>> removed_;
    std::vector<QPointer<QWidget>> closing_windows_;
};
