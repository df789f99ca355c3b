/*
 * The main window's status bar: a stretching text pane, line, column and input-method panes, and a
 * progress bar laid over the text pane just after its text. A progress moves from idle to showing
 * at once, or to pending until a position arrives after its delay. Showing saves the status text,
 * which EndProgress restores along with the wait cursor. While a progress shows, prompt texts and
 * the status text's reshowing are ignored. PlaceProgress runs again on every text change and
 * resize, because the bar's place depends on the text's width.
 */
#include "ide/ui/statebar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/ui/desktopservices.h"
#include "ide/ui/qtext.h"
#include "platform/wformat.h"

namespace {

QLabel* MakePane(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text, so a file name holding markup shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// Takes a leading beep mark off and beeps for it.
std::u16string TakeBeep(const char16_t* text) {
    std::u16string t = text ? text : u"";
    if (gTakeBeepMark(t)) gMessageBeep(MessageBoxKind::Information);
    return t;
}

}  // namespace

CMStateBar::CMStateBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    text_ = MakePane(this);
    line_ = MakePane(this);
    column_ = MakePane(this);
    input_method_ = MakePane(this);
    // A minimum width of 1 lets the stretching text pane shrink below a long text's width instead
    // of crowding the permanent panes.
    text_->setMinimumWidth(1);
    addWidget(text_, 1);
    addPermanentWidget(line_);
    addPermanentWidget(column_);
    addPermanentWidget(input_method_);
    line_->setText(gToQString(gGetIdeMessage(16)));
    column_->setText(gToQString(gGetIdeMessage(17)));
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->hide();
    // Sizes the input-method pane for the default name alone until the plug-ins' names are passed
    // in.
    MeasurePanes({});
}

CMStateBar::~CMStateBar() {
    // A progress still showing with a wait cursor would otherwise leave the override cursor set on
    // the application.
    if (cursor_begun_) QApplication::restoreOverrideCursor();
}

void CMStateBar::MeasurePanes(const std::vector<std::u16string>& input_method_names) {
    QFontMetrics metrics(font());
    std::u16string line, column;
    // Sample values, a seven-digit line and a four-digit column, give the widths the number panes
    // keep; 8 pixels are added as margin.
    gFormatWide(line, gGetIdeMessage(14), 1234567);
    gFormatWide(column, gGetIdeMessage(15), 1234);
    line_width_ = metrics.horizontalAdvance(gToQString(line)) + 8;
    column_width_ = metrics.horizontalAdvance(gToQString(column)) + 8;
    FitNumberPane(line_, line_width_);
    FitNumberPane(column_, column_width_);
    int widest = metrics.horizontalAdvance(gToQString(gGetIdeMessage(80)));
    for (const std::u16string& name : input_method_names)
        widest = std::max(widest, metrics.horizontalAdvance(gToQString(name)));
    input_method_->setFixedWidth(widest + 3 + 8);
}

QLabel* CMStateBar::PaneLabel(uint32_t pane) const {
    switch (pane) {
        case kPaneText: return text_;
        case kPaneLine: return line_;
        case kPaneColumn: return column_;
        case kPaneInputMethod: return input_method_;
        default: return nullptr;
    }
}

void CMStateBar::SetPaneText(uint32_t pane, const std::u16string& text) {
    QLabel* label = PaneLabel(pane);
    // Pane 0 is refused here, as are unknown ids; its text goes through SetText so the progress
    // bar is placed again.
    if (!label || pane == kPaneText) return;
    QString t = gToQString(text);
    // An unchanged text skips both the relayout and the width check.
    if (label->text() == t) return;
    label->setText(t);
    if (pane == kPaneLine) FitNumberPane(line_, line_width_);
    else if (pane == kPaneColumn) FitNumberPane(column_, column_width_);
}

// The line and column panes keep the width measured for large values, and
// grow for a number wider still (a column of a long line), so that no digit
// is cut off.
void CMStateBar::FitNumberPane(QLabel* label, int base_width) {
    // For example, a base width of 60 and a text measuring 70 give a fixed width of 78.
    const int width = std::max(base_width, QFontMetrics(font()).horizontalAdvance(label->text()) + 8);
    if (label->minimumWidth() != width || label->maximumWidth() != width)
        label->setFixedWidth(width);
}

std::u16string CMStateBar::GetPaneText(uint32_t pane) const {
    QLabel* label = PaneLabel(pane);
    return label ? gFromQString(label->text()) : std::u16string();
}

std::u16string CMStateBar::GetText() const { return gFromQString(text_->text()); }

void CMStateBar::SetText(const std::u16string& text) {
    text_->setText(gToQString(text));
    PlaceProgress();
}

void CMStateBar::SetPromptText(const std::u16string& text) {
    if (state_ == PROGRESS_SHOWING) return;
    SetText(text);
}

bool CMStateBar::ForgetSavedText() {
    if (state_ != PROGRESS_SHOWING) return false;
    // Emptied, so EndProgress puts back an empty status text.
    saved_text_.clear();
    return true;
}

void CMStateBar::ShowStatusTextAgain() {
    if (state_ == PROGRESS_SHOWING) return;
    SetText(status_text_);
}

void CMStateBar::SetStatusText(const char16_t* text) {
    status_text_ = TakeBeep(text);
    SetText(status_text_);
}

const char16_t* CMStateBar::GetStatusText(CMemBuffer* out) {
    if (!out) return nullptr;
    std::u16string t = GetText();
    out->SetTextN(t.data(), int64_t(t.size()));
    return out->GetText();
}

bool CMStateBar::BeginProgress(const char16_t* text, int32_t delay_ms, bool wait_cursor) {
    // Only one progress at a time: a begin while one is pending or showing fails.
    if (state_ != PROGRESS_IDLE) return false;
    wait_cursor_ = wait_cursor;
    // A delay of 100 ms shows the bar at once; 101 ms leaves it pending.
    if (delay_ms <= kImmediateDelayMs) {
        ShowProgress(text ? text : u"");
        progress_->setValue(0);
    } else {
        state_ = PROGRESS_PENDING;
        start_tick_ = gGetDesktopServices()->GetTickCount();
        delay_ms_ = delay_ms;
        pending_text_ = text ? text : u"";
    }
    return true;
}

void CMStateBar::ShowProgress(const std::u16string& text) {
    state_ = PROGRESS_SHOWING;
    // EndProgress restores this text.
    saved_text_ = GetText();
    std::u16string shown = TakeBeep(text.c_str());
    text_->setText(gToQString(shown));
    PlaceProgress();
    progress_->setValue(0);
    progress_->show();
    // Paints at once rather than when the event loop next runs.
    repaint();
    if (wait_cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_begun_ = true;
    }
}

void CMStateBar::StepProgress(int32_t position) {
    // For example, 150 becomes 100 and -5 becomes 0.
    int clamped = std::clamp(position, 0, 100);
    if (state_ == PROGRESS_PENDING) {
        // Positions before the delay has run out are dropped: with a start tick of 1000 and a
        // delay of 500, a step at 1400 does nothing and a step at 1500 shows the bar at its
        // position.
        if (gGetDesktopServices()->GetTickCount() < start_tick_ + delay_ms_) return;
        std::u16string text;
        text.swap(pending_text_);
        ShowProgress(text);
        progress_->setValue(clamped);
    } else if (state_ == PROGRESS_SHOWING) {
        progress_->setValue(clamped);
    }
}

void CMStateBar::EndProgress() {
    if (state_ == PROGRESS_SHOWING) {
        progress_->hide();
        text_->setText(gToQString(saved_text_));
        if (cursor_begun_) {
            QApplication::restoreOverrideCursor();
            cursor_begun_ = false;
        }
    }
    // Ending a pending progress leaves the status text untouched, since nothing was shown or
    // saved.
    state_ = PROGRESS_IDLE;
    pending_text_.clear();
    saved_text_.clear();
}

int CMStateBar::GetProgressPos() const { return progress_->value(); }

bool CMStateBar::IsProgressVisible() const { return !progress_->isHidden(); }

void CMStateBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    PlaceProgress();
}

// The bar stands right of the status text: 5 pixels after it, up to 200
// pixels wide, or what is left of the pane less 5 pixels when that is less.
void CMStateBar::PlaceProgress() {
    if (state_ != PROGRESS_SHOWING) return;
    QRect r = text_->geometry();
    int w = QFontMetrics(font()).horizontalAdvance(text_->text());
    // For example, a 300-pixel pane with a 150-pixel text leaves a room of 145, giving a bar 140
    // wide; a 500-pixel pane with a 100-pixel text gets the full 200.
    int room = r.width() - (w + 5);
    int width = room < 205 ? room - 5 : 200;
    if (width < 0) width = 0;
    progress_->setGeometry(r.left() + w + 5, r.top() + 1, width, std::max(0, r.height() - 2));
}
