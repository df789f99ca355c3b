/*
 * Keeps open documents in three lists: order_ in opening order, owned_ holding them, and removed_
 * holding documents taken out until FreeRemovedDocuments frees them. A document can therefore
 * remove itself during its own call without being freed under it. Windows of removed documents are
 * deleted by the event loop and watched through QPointer, so CloseAllDocuments can delete the ones
 * still waiting.
 */
#include "ide/ui/doctemplate.h"

#include <QMdiArea>

#include <algorithm>

#include "ide/core/documentcontract.h"
#include "ide/ui/childframe.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"

CMyMultiDocTemplate::~CMyMultiDocTemplate() = default;

// Closes the newest document first until order_ is empty; each forced Close is to take its
// document out through RemoveDocument.
void CMyMultiDocTemplate::CloseAllDocuments() {
    while (!order_.empty()) order_.back()->Close(true);
    // Windows of documents closed earlier whose deletion still waits for
    // the event loop go now.
    for (QPointer<QWidget>& window : closing_windows_) delete window.data();
    closing_windows_.clear();
    FreeRemovedDocuments();
}

CTessorDoc* CMyMultiDocTemplate::CreateNewDocument() {
    // The document is owned by owned_ and listed by raw pointer in order_.
    owned_.push_back(std::make_unique<CTessorDoc>(frame_));
    order_.push_back(owned_.back().get());
    return order_.back();
}

CChildFrame* CMyMultiDocTemplate::CreateNewFrame(CTessorDoc* doc) {
    if (!doc || !doc->GetDocument()) return nullptr;
    auto* view = new CTessorView(doc, frame_);
    auto* child = new CChildFrame(doc, view, doc->GetDocument()->GetViewerKind() == kViewerKindSplitView);
    doc->SetFrame(child);
    frame_->GetMdiArea()->addSubWindow(child);
    doc->UpdateTitle();
    return child;
}

void CMyMultiDocTemplate::RemoveDocument(CTessorDoc* doc, QWidget* window) {
    if (window) {
        // deleteLater lets the window outlive the current call; it is also kept here in case the
        // frame closes before the event loop runs.
        window->deleteLater();
        closing_windows_.emplace_back(window);
    }
    auto at = std::find(order_.begin(), order_.end(), doc);
    if (at != order_.end()) order_.erase(at);
    for (auto it = owned_.begin(); it != owned_.end(); ++it) {
        if (it->get() == doc) {
            // Moved, not destroyed: the document may be the one calling.
            removed_.push_back(std::move(*it));
            owned_.erase(it);
            break;
        }
    }
}

void CMyMultiDocTemplate::FreeRemovedDocuments() {
    removed_.clear();
    // Forgets windows the event loop has already deleted; QPointer has become null for them.
    std::erase_if(closing_windows_, [](const QPointer<QWidget>& window) { return window.isNull(); });
}
