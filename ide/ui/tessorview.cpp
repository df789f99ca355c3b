/*
 * Hosts a plug-in viewer's window beside two scroll bars and an optional split box, and offers
 * that viewer the owner calls it makes back into the host. Scrolling runs in a loop: a user action
 * on a bar goes to OnBarAction, which turns it into a SCROLL_ code and passes it through OnScroll
 * to the viewer's OnOwnerScroll. The viewer then sets the bars through SetScrollPos and
 * SetScrollRange. LayoutViewer places the pieces again whenever the size, a bar's visibility, the
 * split box or the viewer changes. RouteCommand sends find commands, standard edit commands and
 * the document plug-in's own functions to the viewer.
 */
#include "ide/ui/tessorview.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/projectinstanceinfo.h"
#include "ide/core/plugincommands.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/tessorapp.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/listdialog.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"

namespace {

// The small box above the vertical scroll bar that splits the window.
class CSplitBox : public QWidget {
public:
    CSplitBox(QWidget* parent, std::function<void()> on_split) : QWidget(parent), on_split_(std::move(on_split)) {
        setCursor(Qt::SplitVCursor);
        setToolTip(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        painter.setPen(palette().mid().color());
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The lambda captures a copy of the callback, not this, so it still runs after the split has
    // deleted this box. Its context is the parent widget, so the call is dropped if the parent
    // goes first.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        // The split changes this box's window: run it after the event.
        std::function<void()> split = on_split_;
        QTimer::singleShot(0, parentWidget(), [split] {
            if (split) split();
        });
    }

private:
    std::function<void()> on_split_;
};

constexpr int kSplitBoxHeight = 7;

// Every value other than SCROLL_BAR_HORZ, SCROLL_BAR_BOTH included, picks the vertical bar at
// index 1.
int BarIndex(int32_t bar) { return bar == SCROLL_BAR_HORZ ? 0 : 1; }

// The standard edit commands and their numbers for viewers.
int64_t StandardEditNumber(uint32_t command) {
    // The entry at index i becomes -1 - i, so the first standard command is -1 and the third is
    // -3. A command not in the table answers 0, which RouteCommand treats as not handled.
    for (int i = 0; i < kStandardEditCommandCount; ++i)
        if (uint32_t(kStandardEditCommands[i].command_id) == command) return -1 - i;
    return 0;
}

}  // namespace

CTessorView::CTessorView(CTessorDoc* doc, CMainFrame* frame, QWidget* parent)
    : QWidget(parent), doc_(doc), frame_(frame) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // Both bars start hidden with an empty range; SetScrollRange shows a bar once its maximum
    // exceeds its minimum.
    bars_[0] = new QScrollBar(Qt::Horizontal, this);
    bars_[1] = new QScrollBar(Qt::Vertical, this);
    for (int i = 0; i < 2; ++i) {
        QScrollBar* bar = bars_[i];
        bar->setRange(0, 0);
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        int32_t which = i == 0 ? SCROLL_BAR_HORZ : SCROLL_BAR_VERT;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
                         [this, which](int action) { OnBarAction(which, action); });
        // Releasing the thumb reports where it was dropped, then SCROLL_END, after the
        // SCROLL_THUMB_TRACK steps that OnBarAction sent while it was dragged.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, this, [this, which, bar] {
            OnScroll(which, SCROLL_THUMB_POSITION, bar->value());
            OnScroll(which, SCROLL_END, 0);
        });
    }
}

CTessorView::~CTessorView() { DetachViewer(); }

QWidget* CTessorView::GetViewerWindow() const {
    return viewer_ ? static_cast<QWidget*>(viewer_->GetWindowHandle()) : nullptr;
}

QScrollBar* CTessorView::GetScrollBarControl(int32_t bar) const { return bars_[BarIndex(bar)]; }

// Calling this again while a viewer exists does nothing and answers true.
bool CTessorView::CreateViewer() {
    if (viewer_) return true;
    CComQDocument* document = doc_ ? doc_->GetDocument() : nullptr;
    if (!document) return false;
    viewer_ = document->CreateViewer(this, static_cast<IComViewerOwner*>(this));
    if (!viewer_) return false;
    // The viewer window is moved under this widget so that the geometry LayoutViewer gives it is
    // relative to the view.
    if (QWidget* window = GetViewerWindow()) {
        if (window->parentWidget() != this) window->setParent(this);
        window->show();
    }
    LayoutViewer();
    return true;
}

void CTessorView::DetachViewer() {
    if (!viewer_) return;
    // viewer_ is cleared before Close, so any call that reaches this view during the close finds
    // no viewer and stops.
    CComQDocViewer* viewer = viewer_;
    viewer_ = nullptr;
    viewer->Close(0);
}

void CTessorView::SetSplitBox(std::function<void()> on_split) {
    delete split_box_;
    split_box_ = nullptr;
    if (on_split) {
        split_box_ = new CSplitBox(this, std::move(on_split));
        split_box_->show();
    }
    LayoutViewer();
}

// Example: a 400x300 view with both bars and the split box, where each bar's hint is 16, gives
// w=384 and h=284. The box goes at (384,0,16,7), the vertical bar at (384,7,16,277), the
// horizontal bar at (0,284,384,16) and the viewer at (0,0,384,284).
void CTessorView::LayoutViewer() {
    QRect r = rect();
    int vbar = bars_[1]->isHidden() ? 0 : bars_[1]->sizeHint().width();
    int hbar = bars_[0]->isHidden() ? 0 : bars_[0]->sizeHint().height();
    // The split box needs the bar's column even while the bar is hidden.
    if (split_box_ && !vbar) vbar = bars_[1]->sizeHint().width();
    int w = std::max(0, r.width() - vbar);
    int h = std::max(0, r.height() - hbar);
    const int box = split_box_ ? kSplitBoxHeight : 0;
    if (split_box_) split_box_->setGeometry(w, 0, vbar, box);
    if (!bars_[1]->isHidden()) bars_[1]->setGeometry(w, box, vbar, std::max(0, h - box));
    if (hbar) bars_[0]->setGeometry(0, h, w, hbar);
    QWidget* window = GetViewerWindow();
    // When no area is left, the viewer window keeps its previous geometry.
    if (window && w > 0 && h > 0) window->setGeometry(0, 0, w, h);
}

void CTessorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutViewer();
}

void CTessorView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (QWidget* window = GetViewerWindow()) window->setFocus(event->reason());
}

// --- scrolling ---

void CTessorView::OnScroll(int32_t bar, int32_t code, int32_t position) {
    // Any bar value other than SCROLL_BAR_HORZ reaches the viewer as SCROLL_BAR_VERT.
    if (viewer_) viewer_->OnOwnerScroll(bar == SCROLL_BAR_HORZ ? SCROLL_BAR_HORZ : SCROLL_BAR_VERT, code, position);
}

void CTessorView::OnBarAction(int32_t bar, int action) {
    QScrollBar* control = bars_[BarIndex(bar)];
    int32_t code;
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SCROLL_LINE_DOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SCROLL_LINE_UP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SCROLL_PAGE_DOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SCROLL_PAGE_UP; break;
        case QAbstractSlider::SliderToMinimum: code = SCROLL_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SCROLL_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SCROLL_THUMB_TRACK; break;
        // Other actions, such as SliderNoAction, send nothing to the viewer.
        default: return;
    }
    // The position the user moved to is taken first. The slider is then put back to its value so
    // the action does not move it, and it is set again after the viewer has answered, so it shows
    // the value the viewer set through SetScrollPos.
    int32_t position = control->sliderPosition();
    // The bar does not move by itself: it stands where the viewer puts it.
    control->setSliderPosition(control->value());
    OnScroll(bar, code, position);
    control->setSliderPosition(control->value());
}

int32_t CTessorView::GetScrollPos(int32_t bar) { return bars_[BarIndex(bar)]->value(); }

// Only the value changes; setValue raises no actionTriggered or sliderReleased, so nothing is sent
// back to the viewer.
void CTessorView::SetScrollPos(int32_t bar, int32_t position, bool redraw) {
    QScrollBar* control = bars_[BarIndex(bar)];
    if (control->value() != position) control->setValue(position);
}

void CTessorView::GetScrollRange(int32_t bar, int32_t* minimum, int32_t* maximum) {
    QScrollBar* control = bars_[BarIndex(bar)];
    if (minimum) *minimum = control->minimum();
    if (maximum) *maximum = control->maximum();
}

void CTessorView::SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, bool redraw) {
    int index = BarIndex(bar);
    QScrollBar* control = bars_[index];
    if (control->minimum() != minimum || control->maximum() != maximum) control->setRange(minimum, maximum);
    // Visibility follows the range: 0..0 hides the bar and 0..10 shows it. Layout runs again only
    // when visibility flips.
    bool show = control->maximum() > control->minimum();
    if (show == control->isHidden()) {
        control->setVisible(show);
        LayoutViewer();
    }
}

void CTessorView::EnableScrollBar(int32_t bars, int32_t arrows) {
    // Every arrows value except SCROLL_DISABLE_BOTH enables the whole bar. The vertical bar is
    // affected by every bars value except SCROLL_BAR_HORZ.
    bool enable = arrows != SCROLL_DISABLE_BOTH;
    if (bars == SCROLL_BAR_HORZ || bars == SCROLL_BAR_BOTH) bars_[0]->setEnabled(enable);
    if (bars != SCROLL_BAR_HORZ) bars_[1]->setEnabled(enable);
}

// A scroll the viewer asks for takes the same path as a user's, so the viewer gets it back as
// OnOwnerScroll.
void CTessorView::SendScroll(int32_t bar, int32_t code, int32_t position) { OnScroll(bar, code, position); }

void* CTessorView::GetSharedMemoryDC(int32_t width, int32_t height) {
    return frame_->GetSharedMemoryDC(width, height);
}

void CTessorView::PopupPluginFunctionMenu(int32_t x, int32_t y, const PLUGIN_POPUP_ITEM* items, CComObject* plugin) {
    if (!items) return;
    // The calling plug-in's own function processor is passed with the items for building the menu.
    IComFunctionProcessor* own = gQueryInterface<IComFunctionProcessor>(plugin);
    std::vector<MENU_NODE> menu = frame_->Core().GetPluginCommands().BuildPluginPopupMenu(items, own);
    frame_->ShowPopupMenu(menu, QPoint(x, y));
}

bool CTessorView::CreateTipListWindow(void*, CComTipListWindow** window) {
    if (!window) return false;
    *window = new CTessorTipListWindow(this, &frame_->Core().GetGlobalSetting());
    return true;
}

// *window is set even when the label failed to create; the answer reports that failure.
bool CTessorView::CreateTipLabelWindow(void*, CComTipLabelWindow** window) {
    if (!window) return false;
    auto* label = new CTessorTipLabelWindow(this, &frame_->Core().GetGlobalSetting());
    *window = label;
    return label->IsCreated();
}

bool CTessorView::CreateProjectInstanceInfo(CComObject** info) {
    if (!info) return false;
    *info = CProjectInstanceInfo::Create(doc_ ? doc_->GetProject() : nullptr, &frame_->OpenDocs(),
                                         doc_ ? doc_->GetComDoc() : nullptr);
    return true;
}

const PROJECT_TYPE* CTessorView::GetProject() {
    CQProject* project = doc_ ? doc_->GetProject() : nullptr;
    return project ? project->GetProjectType() : nullptr;
}

// --- commands ---

bool CTessorView::RouteCommand(uint32_t command, FUNCTION_STATE* state) {
    // Find commands come before the viewer check, so a state query without a viewer still answers,
    // reporting them disabled.
    if (command == ID_FIND_NEXT || command == ID_FIND_PREVIOUS) return RunFindCommand(command == ID_FIND_NEXT, state);
    if (!viewer_) return false;
    // Outside the plug-in command range, only the standard edit commands reach the viewer, as
    // their negative numbers.
    if (!gIsPluginCommandRange(command)) {
        int64_t number = StandardEditNumber(command);
        return number != 0 && viewer_->RunCommand(number, state);
    }
    IComFunctionProcessor* processor = nullptr;
    const FUNCTION_ENTRY* entry = frame_->Core().GetPluginCommands().FindEntry(command, &processor);
    // A plug-in command reaches this viewer only when its processor belongs to the plug-in of this
    // view's document.
    if (!entry || !processor || !doc_ || processor->GetPluginObject() != doc_->GetPlugin()) return false;
    if (viewer_->RunCommand(entry->id, state)) return true;
    // A document function the viewer did not run still counts as handled, so it does not fall
    // through elsewhere. A state query shows it disabled.
    if (entry->flags & kFunctionDocument) {
        if (state) state->flags = kFunctionStateDisabled;
        return true;
    }
    return false;
}

// Find next and previous repeat the document's last search in this view,
// with the document's own options.
bool CTessorView::RunFindCommand(bool forward, FUNCTION_STATE* state) {
    // With a state, the command is only queried: it is disabled without a viewer or with an empty
    // or missing find text, and nothing is searched.
    IComDocFindReplace* find = gQueryInterface<IComDocFindReplace>(doc_ ? doc_->GetDocument() : nullptr);
    const char16_t* text = find ? find->GetFindText() : nullptr;
    bool enabled = viewer_ && text && text[0];
    if (state) {
        state->flags = enabled ? uint64_t(0) : uint64_t(kFunctionStateDisabled);
        return true;
    }
    if (!enabled) return true;
    // The text is copied first; the copy goes both to FindNext and to the report afterwards.
    std::u16string what = text;
    int32_t mode = forward ? kFindModeNext : kFindModePrevious;
    int32_t edge = 0;
    int64_t found = find->FindNext(what.c_str(), nullptr, mode, find->GetFindOptions(), find->GetFindScope(), viewer_,
                                   &edge);
    gReportFindResult(frame_->Core(), mode, what, found, edge != 0);
    return true;
}

bool CTessorView::TranslateKey(uint32_t code) {
    // A hot key with no command answers 0. A command runs through the view first, then through the
    // core.
    uint32_t command = frame_->Core().FindCommandIdByHotkey(code);
    if (command == 0) return false;
    return RouteCommand(command, nullptr) || frame_->Core().RunCommand(command);
}
