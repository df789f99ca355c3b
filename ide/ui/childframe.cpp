#include "ide/ui/childframe.h"

#include <QCloseEvent>

#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"

CChildFrame::CChildFrame(CTessorDoc* doc, CTessorView* view) : doc_(doc), view_(view) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWidget(view);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The document decides: it asks about unsaved changes and closes this
    // window itself when it goes.
    event->ignore();
    if (doc_) doc_->CloseWithSavePrompt(false);
}
