/*
 * Holds one document's view in an MDI sub-window, either directly or in a vertical splitter of at
 * most two panes. panes_ keeps the views in splitter order, while active_ follows the focus
 * through the application's focusChanged signal, and GetView falls back to the first pane. Split
 * adds a pane with its own viewer and removes the split boxes. ClosePane detaches the pane's
 * viewer, defers its deletion and gives the split box back to the remaining pane. A close event is
 * ignored and handed to the document until AllowClose has been called.
 */
#include "ide/ui/childframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

#include "ide/core/idecommandids.h"
#include "ide/core/messagetable.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/busywait.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"

namespace {

constexpr int kMinPaneSize = 50;
constexpr int kMaxPanes = 2;

}  // namespace

CChildFrame::CChildFrame(CTessorDoc* doc, CTessorView* view, bool splittable) : doc_(doc) {
    // Closing does not delete the frame.
    setAttribute(Qt::WA_DeleteOnClose, false);
    panes_.push_back(view);
    active_ = view;
    // Without a splitter, IsSplittable is false and Split always refuses.
    if (!splittable) {
        setWidget(view);
        return;
    }
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setChildrenCollapsible(true);
    view->setMinimumSize(kMinPaneSize, kMinPaneSize);
    splitter_->addWidget(view);
    setWidget(splitter_);
    view->SetSplitBox([this] { Split(); });
    QObject::connect(splitter_, &QSplitter::splitterMoved, this, [this] { OnSplitterMoved(); });
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

CChildFrame::~CChildFrame() = default;

CTessorView* CChildFrame::GetView() const {
    // active_ can still name a pane that is no longer in panes_, or be null once that pane is
    // deleted, so it is checked against the list.
    if (active_ && std::find(panes_.begin(), panes_.end(), active_.data()) != panes_.end()) return active_.data();
    return panes_.empty() ? nullptr : panes_.front();
}

CTessorView* CChildFrame::GetPane(int index) const {
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)] : nullptr;
}

bool CChildFrame::Split() {
    // Refused when not splittable, when two panes exist already, without a document, or while
    // closing.
    if (!splitter_ || int(panes_.size()) >= kMaxPanes || !doc_ || closing_) return false;
    CTessorView* first = panes_.front();
    auto* view = new CTessorView(doc_, first->GetFrame());
    view->setMinimumSize(kMinPaneSize, kMinPaneSize);
    if (!view->CreateViewer()) {
        delete view;
        return false;
    }
    splitter_->addWidget(view);
    panes_.push_back(view);
    // With the maximum of two panes reached, no pane keeps a split box.
    for (CTessorView* pane : panes_) pane->SetSplitBox(nullptr);
    // Example: a height of 301 gives sizes 150 and 151; a height of 60 is raised to 100, giving 50
    // and 50.
    const int height = std::max(splitter_->height(), 2 * kMinPaneSize);
    splitter_->setSizes({height / 2, height - height / 2});
    view->setFocus(Qt::OtherFocusReason);
    active_ = view;
    return true;
}

bool CChildFrame::ClosePane(CTessorView* view) {
    auto at = std::find(panes_.begin(), panes_.end(), view);
    if (at == panes_.end() || panes_.size() < 2) return false;
    panes_.erase(at);
    // The viewer is detached first; the view is then hidden and unparented, which takes it out of
    // the splitter, and deleted later from the event loop.
    view->DetachViewer();
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
    CTessorView* rest = panes_.front();
    rest->SetSplitBox([this] { Split(); });
    active_ = rest;
    rest->setFocus(Qt::OtherFocusReason);
    return true;
}

void CChildFrame::DetachViewers() {
    for (CTessorView* pane : panes_) pane->DetachViewer();
}

void CChildFrame::OnFocusChanged(QWidget* now) {
    // Focus moving outside every pane leaves active_ unchanged.
    for (CTessorView* pane : panes_)
        if (now && (now == pane || pane->isAncestorOf(now))) active_ = pane;
}

void CChildFrame::OnSplitterMoved() {
    if (panes_.size() < 2) return;
    const QList<int> sizes = splitter_->sizes();
    // Example: sizes 270 and 30 close the second pane; only the first pane below the minimum is
    // handled.
    for (int i = 0; i < int(sizes.size()) && i < int(panes_.size()); ++i) {
        if (sizes[i] < kMinPaneSize) {
            // A pane dragged onto the edge closes once the drag is over.
            QPointer<CTessorView> pane = panes_[size_t(i)];
            // The pane may be gone by the time the timer fires, which the QPointer detects.
            QTimer::singleShot(0, this, [this, pane] {
                if (pane) ClosePane(pane.data());
            });
            return;
        }
    }
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // After AllowClose the base class handles the event and the window closes.
    if (closing_) {
        QMdiSubWindow::closeEvent(event);
        return;
    }
    // The document decides: it asks about unsaved changes and closes this
    // window itself when it goes. Not during a busy wait (the window's own
    // Ctrl+F4 and close button are the close command too).
    event->ignore();
    if (!gIsCommandAllowedNow(ID_FILE_CLOSE)) {
        if (auto* frame = dynamic_cast<CMainFrame*>(window())) frame->Core().SetStatusText(gGetIdeMessage(kMsgRefusedWhileBusy));
        return;
    }
    if (doc_) doc_->CloseWithSavePrompt(false);
}
