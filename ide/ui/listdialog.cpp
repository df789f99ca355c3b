/*
 * CTessorTipListWindow copies a viewer's items and holds its sink. It builds a CListDialog on the
 * first ShowList and refills the visible one of the dialog's two CAutoListBox lists on each later
 * call. The list boxes report OK and cancel through callbacks queued on the event loop. The held
 * sink is released when a different sink replaces it, when the list hides, or after a choice has
 * been made. CTessorTipLabelWindow forwards every call to a CTipWnd, which it owns.
 */
#include "ide/ui/listdialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "ide/core/idesettings.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tipwnd.h"
#include "platform/qt/qtkeymap.h"

namespace {

// Modifier bits of a hot-key code sit above its low byte, which holds the key.
constexpr uint32_t kListCtrl = 0x2000, kListAlt = 0x4000, kListShift = 0x8000;

// Keys that leave a list as it is and go on to the viewer.
bool KeepsList(uint32_t code) {
    // Code 0x8041 has key 0x41 and modifiers kListShift, so the list is kept; 0x2041 carries the
    // Ctrl bit, so it is not.
    uint32_t key = code & 0xFF;
    uint32_t modifiers = code & (kListCtrl | kListAlt | kListShift);
    if (key >= 0x41 && key <= 0x5A) return modifiers == 0 || modifiers == kListShift;
    // A modifier is only allowed on keys 16 to 18, and only when no bits other than modifier bits
    // are set in the high byte; any other modified key ends the list.
    if (modifiers != 0 && !(key >= 16 && key <= 18 && (code & 0xFF00) == modifiers)) return false;
    if (key >= 0x30 && key <= 0x39) return true;
    switch (key) {
        case 8: case 16: case 17: case 18: case 20: case 144: case 145: case 189: case 190: case 229: return true;
        default: return false;
    }
}

}  // namespace

// --- list boxes ---

CAutoListBox::CAutoListBox(QWidget* parent) : CImageListBox(parent) {
    setMouseTracking(true);
    setFrameShape(QFrame::Box);
}

void CAutoListBox::mouseMoveEvent(QMouseEvent* event) {
    QListWidgetItem* item = itemAt(event->position().toPoint());
    // Selection follows the mouse, so a release chooses whatever item is under it.
    if (item && currentItem() != item) setCurrentItem(item);
    CImageListBox::mouseMoveEvent(event);
}

void CAutoListBox::mouseReleaseEvent(QMouseEvent* event) {
    CImageListBox::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    bool inside = viewport()->rect().contains(event->position().toPoint());
    // The callback is copied before it is queued, because it runs after this event returns. The
    // timer is tied to this box, so the call is dropped if the box is deleted first.
    std::function<void()> answer = inside ? on_ok : on_cancel;
    if (answer) QTimer::singleShot(0, this, answer);
}

void CAutoListBox::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (on_ok) QTimer::singleShot(0, this, on_ok);
        return;
    }
    CImageListBox::keyPressEvent(event);
}

CListDialog::CListDialog(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("listDialog"));
    // Showing the pop-up leaves activation with the owner window, which keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    for (int i = 0; i < 2; ++i) {
        lists_[i] = new CAutoListBox(this);
        lists_[i]->setObjectName(QStringLiteral("list%1").arg(i == 0 ? kListId0 : kListId1));
    }
    // Only the second list looks different: its rows are 4 pixels taller and use alternating
    // colours.
    lists_[1]->SetExtraItemHeight(4);
    lists_[1]->setAlternatingRowColors(true);
    SetChoice(0);
}

void CListDialog::SetChoice(int choice) {
    // Any non-zero choice selects the second list.
    choice_ = choice ? 1 : 0;
    lists_[choice_]->show();
    lists_[1 - choice_]->hide();
}

void CListDialog::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    lists_[choice_]->setFocus(event->reason());
}

QRect gPlaceListWindow(const QRect& anchor, int width, int height, const QRect& monitor) {
    int right = monitor.x() + monitor.width();
    int bottom = monitor.y() + monitor.height();
    // For an anchor spanning rows 600 to 619, a height of 200 and a monitor bottom of 768: y
    // starts at 618, but 818 passes the bottom, so y becomes 600 - 200 + 1 = 401. The list then
    // ends on the anchor's top row.
    int y = anchor.bottom() - 1;
    if (y + height > bottom) y = anchor.top() - height + 1;
    // For an anchor whose left edge is 1000, a width of 300 and a right edge of 1280: x starts at
    // 998, and since 1298 passes the edge, x becomes 980.
    int x = anchor.left() - 2;
    if (x + width > right) x = right - width;
    return QRect(x, y, width, height);
}

// --- the completion list object ---

CTessorTipListWindow::CTessorTipListWindow(QWidget* owner, const CQDGlobalSetting* settings)
    : owner_(owner), settings_(settings) {}

CTessorTipListWindow::~CTessorTipListWindow() { HideList(); }

bool CTessorTipListWindow::ShowList(const TIP_RECT& anchor, void* image_list, const TIP_LIST_ITEM* items,
                                    int64_t count, int32_t list_choice, bool require_items, ITipListSink* sink,
                                    void* sink_data) {
    // The sink passed in is released at once because it will never be held; any list already shown
    // is hidden and its own sink released.
    if (require_items && (count <= 0 || !items)) {
        HideList();
        if (sink) sink->Release(1);
        return false;
    }
    std::vector<ITEM> kept;
    bool more = count > kMaxItems;
    // At most 127 entries are read, and empty texts are dropped after that cut. For 130 entries
    // with 3 empty among the first 127, 124 rows are shown plus a "..." row.
    int64_t n = std::min<int64_t>(items ? count : 0, kMaxItems);
    for (int64_t i = 0; i < n; ++i)
        if (items[i].text && items[i].text[0]) kept.push_back({items[i].text, items[i].image, items[i].value});
    if (require_items && kept.empty()) {
        HideList();
        if (sink) sink->Release(1);
        return false;
    }
    items_.swap(kept);
    more_ = more;
    // QRect corners are inclusive, so a TIP_RECT from (10,20) to (50,40) becomes a QRect 40 wide
    // and 20 high.
    anchor_ = QRect(QPoint(anchor.left, anchor.top), QPoint(anchor.right - 1, anchor.bottom - 1));
    // image_list must point at a QPixmap strip, which is copied into images_.
    images_ = image_list ? *static_cast<const QPixmap*>(image_list) : QPixmap();
    choice_ = list_choice ? 1 : 0;
    sink_data_ = sink_data;
    ITipListSink* previous = sink_;
    sink_ = sink;
    // shows_ lets ChooseSelected tell whether OnChoose showed a new list.
    ++shows_;
    // The old sink is released only when a different one replaces it; the same sink passed again
    // is kept without a release.
    if (previous && previous != sink) previous->Release(1);

    if (!dialog_) {
        QWidget* parent = owner_ ? owner_->window() : nullptr;
        dialog_ = new CListDialog(parent);
        for (int i = 0; i < 2; ++i) {
            // Both lists share the callbacks, so whichever look is chosen later behaves the same.
            dialog_->GetList(i)->on_ok = [this] { ChooseSelected(); };
            dialog_->GetList(i)->on_cancel = [this] { HideList(); };
        }
        dialog_->setFont(QApplication::font());
    }
    Fill();
    dialog_->show();
    // Focus goes back to the owner so the viewer keeps the keyboard while the pop-up is open.
    if (owner_) owner_->setFocus(Qt::OtherFocusReason);
    return true;
}

void CTessorTipListWindow::Fill() {
    CListDialog* dialog = dialog_.data();
    dialog->SetChoice(choice_);
    CAutoListBox* list = dialog->GetVisibleList();
    // Both lists are cleared so that switching looks never shows the other list's old items.
    for (int i = 0; i < 2; ++i) {
        dialog->GetList(i)->clear();
        dialog->GetList(i)->SetImageList(images_);
    }
    if (settings_)
        list->SetItemColors(gColorFromRef(settings_->GetTextColor()), gColorFromRef(settings_->GetBackColor()));
    for (size_t i = 0; i < items_.size(); ++i)
        list->AddItem(items_[i].name, int(items_[i].image), int64_t(i));
    // The "..." row carries -1, which ChooseSelected treats as no choice and hides the list.
    if (more_) list->AddItem(u"...", -1, -1);

    // The list is never narrower than the anchor plus 4 pixels.
    int width = std::max(list->GetIdealWidth(), anchor_.width() + 4);
    // The bottom of the last item, and 3 pixels.
    int height = list->height();
    if (list->count() > 0) {
        int rows = 0;
        for (int i = 0; i < list->count(); ++i) rows += list->sizeHintForRow(i);
        // Three rows with a height hint of 18 and a frame width of 1 give 1 + 54 + 3 = 58. Twenty
        // such rows would give 364, which is cut to kMaxHeight, 200.
        height = list->frameWidth() + rows + 3;
    }
    height = std::min(height, int(CListDialog::kMaxHeight));
    QScreen* screen = QGuiApplication::screenAt(anchor_.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect monitor = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    dialog->setGeometry(gPlaceListWindow(anchor_, width, height, monitor));
    list->setGeometry(0, 0, width, height);
    if (list->count() > 0) list->setCurrentRow(0);
}

void CTessorTipListWindow::HideList() {
    ITipListSink* sink = sink_;
    sink_ = nullptr;
    sink_data_ = nullptr;
    items_.clear();
    more_ = false;
    if (CListDialog* dialog = dialog_.data()) {
        // dialog_ is cleared before hiding so that nothing reached during hide finds the dialog
        // still set. deleteLater lets any event being handled, such as the click that cancelled,
        // finish first.
        dialog_ = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
    // The sink is released last, after all state is reset, so a call back into this object from
    // the release sees a hidden list.
    if (sink) sink->Release(1);
}

void CTessorTipListWindow::ChooseSelected() {
    CListDialog* dialog = dialog_.data();
    CAutoListBox* list = dialog ? dialog->GetVisibleList() : nullptr;
    int row = list ? list->currentRow() : -1;
    int64_t position = row >= 0 ? list->GetItemValue(row) : -1;
    // This covers a missing dialog, no current row and the "..." row.
    if (position < 0 || position >= int64_t(items_.size())) {
        HideList();
        return;
    }
    // The sink stays ours across its call: whatever it does to this list
    // (hide it, show another, drop the last reference to this object), it
    // is released exactly once, afterwards.
    AddRef();
    // The sink is detached before OnChoose, so a HideList run from inside the callback does not
    // release it a second time.
    ITipListSink* sink = sink_;
    void* data = sink_data_;
    sink_ = nullptr;
    std::u16string name = items_[size_t(position)].name;
    int64_t value = items_[size_t(position)].value;
    uint64_t shows = shows_;
    if (sink) sink->OnChoose(name.c_str(), value, data);
    // If OnChoose showed another list, shows_ has changed and that new list stays; otherwise the
    // list is hidden here.
    if (shows_ == shows) HideList();
    if (sink) sink->Release(1);
    Release();
}

void CTessorTipListWindow::MoveSelection(int step) {
    CAutoListBox* list = dialog_ ? dialog_->GetVisibleList() : nullptr;
    if (!list || list->count() == 0) return;
    int row = list->currentRow();
    if (row < 0) row = 0;
    else row = (row + step + list->count()) % list->count();
    list->setCurrentRow(row);
    list->setFocus(Qt::OtherFocusReason);
}

bool CTessorTipListWindow::FilterMessage(void* event) {
    auto* e = static_cast<QEvent*>(event);
    if (!e || e->type() != QEvent::KeyPress) return false;
    // Only key presses that map to a non-zero hot-key code are looked at.
    uint32_t code = gKeyCodeFromKeyEvent(static_cast<QKeyEvent*>(e));
    return code != 0 && FilterKey(code);
}

bool CTessorTipListWindow::FilterKey(uint32_t code) {
    if (!dialog_) return false;
    switch (code) {
        // Codes 9, 27, 32, 38 and 40 are used up here: they move focus into the list, hide it,
        // choose, and move the selection up or down by one.
        case 9:
            dialog_->GetVisibleList()->setFocus(Qt::TabFocusReason);
            return true;
        case 27: HideList(); return true;
        case 32: ChooseSelected(); return true;
        case 38: MoveSelection(-1); return true;
        case 40: MoveSelection(1); return true;
        default: break;
    }
    // Any other key hides the list, but false is answered either way, so the key still reaches the
    // viewer.
    if (KeepsList(code)) return false;
    HideList();
    return false;
}

// --- the tip label object ---

CTessorTipLabelWindow::CTessorTipLabelWindow(QWidget* owner, const CQDGlobalSetting* settings) {
    // The tip window gets no Qt parent here and is deleted in the destructor. Through the
    // QPointer, that delete does nothing if the window was already destroyed.
    tip_ = new CTipWnd(settings);
    tip_->CreateTipWindow(true, owner ? owner->window() : nullptr);
}

CTessorTipLabelWindow::~CTessorTipLabelWindow() { delete tip_.data(); }

bool CTessorTipLabelWindow::IsCreated() const { return tip_ && tip_->IsCreated(); }

CTipWnd* CTessorTipLabelWindow::GetTipWnd() const { return tip_.data(); }

bool CTessorTipLabelWindow::ShowTip(const char16_t* text, const TIP_POINT* point, int32_t offset,
                                    bool keep_position) {
    if (!tip_) return false;
    QPoint at = point ? QPoint(point->x, point->y) : QPoint();
    // A null point is passed on as null, not as (0,0).
    return tip_->ShowTip(text, point ? &at : nullptr, offset, keep_position);
}

void CTessorTipLabelWindow::HideTip() {
    if (tip_) tip_->HideTip();
}

bool CTessorTipLabelWindow::IsTipVisible() { return tip_ && tip_->isVisible(); }
