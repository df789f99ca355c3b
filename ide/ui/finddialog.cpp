/*
 * Builds the find-and-replace pane and ties its controls to Search. The pane's choices (case,
 * whole word, result window, histories) live in the frame core's history setting and are read back
 * from there. CMDialogBar, a dock widget, creates the dialog lazily the first time it is shown,
 * then gives it the font and colours and a first update pass. Edits and focus changes request
 * MODE_UPDATE passes, either at once or through PostUpdatePass, which merges requests into a
 * single zero-delay timer. Colours come from the global setting and are reapplied on every palette
 * change, with a guard against the change that the dialog itself causes.
 */
#include "ide/ui/finddialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ide/core/documentcontract.h"
#include "ide/core/findsupport.h"
#include "ide/core/messagetable.h"
#include "ide/core/tessorapp.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/basedialog.h"
#include "ide/ui/latepane.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/qt/qtkeymap.h"

namespace {

// Each array holds three captions in button order (previous, next, all), the same index used for
// buttons_ and Search's first argument.
const char16_t* const kFindCaptions[3] = {u"查找上一个(&P)", u"查找下一个(&N)", u"查找全部(&A)"};
const char16_t* const kReplaceCaptions[3] = {u"替换上一个(&P)", u"替换下一个(&R)", u"替换全部(&A)"};

// NoInsert stops Qt from adding typed text to the list, so entries come only from FillHistories; a
// minimum of 8 characters keeps a long entry from widening the pane.
QComboBox* MakeCombo(QWidget* parent, const char* name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

}  // namespace

// SetReplaceMode(false) must come after BuildControls: the action buttons are created without text
// and only get their captions from Relabel.
CMFindDialog::CMFindDialog(CMainFrame* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
    BuildControls();
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    match_case_->setChecked(history.find_case_match);
    whole_word_->setChecked(history.find_word_match);
    (history.find_output_result_wnd2 ? result2_ : result1_)->setChecked(true);
    FillContentTypes();
    FillHistories();
    SetReplaceMode(false);
    ApplyColors();
}

// Uses a three-column grid. Most rows span all three columns, while the scope combo takes two and
// leaves the third for the browse button.
void CMFindDialog::BuildControls() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    int row = 0;
    auto* find_label = new QLabel(gToQString(u"待查找文本(&T):"), this);
    grid->addWidget(find_label, row++, 0, 1, 3);
    find_ = MakeCombo(this, "findText", true);
    find_label->setBuddy(find_);
    grid->addWidget(find_, row++, 0, 1, 3);
    replace_mode_ = new QCheckBox(gToQString(u"替换为(&H):"), this);
    replace_mode_->setObjectName(QStringLiteral("replaceMode"));
    grid->addWidget(replace_mode_, row++, 0, 1, 3);
    replace_ = MakeCombo(this, "replaceText", true);
    grid->addWidget(replace_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(gToQString(u"查找范围:"), this), row++, 0, 1, 3);
    scope_ = MakeCombo(this, "scope", true);
    grid->addWidget(scope_, row, 0, 1, 2);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setFixedWidth(28);
    grid->addWidget(browse_, row++, 2);
    auto* type_label = new QLabel(gToQString(u"查找内容类型(&Y):"), this);
    grid->addWidget(type_label, row++, 0, 1, 3);
    content_type_ = MakeCombo(this, "contentType", false);
    type_label->setBuddy(content_type_);
    grid->addWidget(content_type_, row++, 0, 1, 3);
    match_case_ = new QCheckBox(gToQString(u"大小写匹配(&C)"), this);
    match_case_->setObjectName(QStringLiteral("matchCase"));
    grid->addWidget(match_case_, row++, 0, 1, 3);
    whole_word_ = new QCheckBox(gToQString(u"全字匹配(&W)"), this);
    whole_word_->setObjectName(QStringLiteral("wholeWord"));
    grid->addWidget(whole_word_, row++, 0, 1, 3);
    result1_ = new QRadioButton(gToQString(u"查找结果1 窗口(&1)"), this);
    result1_->setObjectName(QStringLiteral("result1"));
    grid->addWidget(result1_, row++, 0, 1, 3);
    result2_ = new QRadioButton(gToQString(u"查找结果2 窗口(&2)"), this);
    result2_->setObjectName(QStringLiteral("result2"));
    grid->addWidget(result2_, row++, 0, 1, 3);
    clear_texts_ = new QPushButton(gToQString(u"清除内容(&S)"), this);
    clear_texts_->setObjectName(QStringLiteral("clearTexts"));
    clear_history_ = new QPushButton(gToQString(u"清除历史(&Y)"), this);
    clear_history_->setObjectName(QStringLiteral("clearHistory"));
    grid->addWidget(clear_texts_, row, 0);
    grid->addWidget(clear_history_, row++, 1, 1, 2);
    static const char* const kNames[3] = {"previous", "next", "all"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setObjectName(QLatin1String(kNames[i]));
        grid->addWidget(buttons_[i], row + i, 0, 1, 3);
        // Button i calls Search(i, false), so previous, next and all pass 0, 1 and 2.
        QObject::connect(buttons_[i], &QPushButton::clicked, this, [this, i] { Search(i, false); });
    }
    // row + 3 is the first row below the three buttons, so any spare height collects under them.
    grid->setRowStretch(row + 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // `clicked` fires only on user action, not on setChecked, so SetReplaceMode called from code
    // does not move the focus.
    QObject::connect(replace_mode_, &QCheckBox::clicked, this, [this](bool on) {
        SetReplaceMode(on);
        (on ? replace_ : find_)->setFocus(Qt::OtherFocusReason);
    });
    QObject::connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
    QObject::connect(clear_texts_, &QPushButton::clicked, this, [this] { OnClearTexts(); });
    QObject::connect(clear_history_, &QPushButton::clicked, this, [this] { OnClearHistories(); });
    QObject::connect(result1_, &QRadioButton::clicked, this, [this] { OnResultChoice(false); });
    QObject::connect(result2_, &QRadioButton::clicked, this, [this] { OnResultChoice(true); });
    QObject::connect(match_case_, &QCheckBox::clicked, this, [this] { Search(MODE_UPDATE, true); });
    QObject::connect(whole_word_, &QCheckBox::clicked, this, [this] { Search(MODE_UPDATE, true); });
    // The focus check means text set from code while the box is unfocused (SetFindText, OnBrowse
    // on scope_) starts no pass here.
    QObject::connect(find_, &QComboBox::editTextChanged, this, [this] {
        if (find_->hasFocus()) Search(MODE_UPDATE, true);
    });
    QObject::connect(scope_, &QComboBox::editTextChanged, this, [this] {
        if (scope_->hasFocus()) Search(MODE_UPDATE, true);
    });
    // A chosen entry reaches the edit field first; the update follows.
    for (QComboBox* box : {find_, scope_, content_type_})
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), this, [this] { PostUpdatePass(); });
    // The filter catches wheel events on all four combos; find_'s line edit is filtered as well,
    // because typing focus lands there rather than on the combo.
    for (QComboBox* box : {find_, replace_, scope_, content_type_}) box->installEventFilter(this);
    find_->lineEdit()->installEventFilter(this);
}

// Maps the dialog's control ids to widgets and returns null for an unknown id; the previous, next
// and all ids map to buttons_[0], [1] and [2].
QWidget* CMFindDialog::GetControl(int id) const {
    switch (id) {
        case IDC_FIND_TEXT: return find_;
        case IDC_REPLACE_TEXT: return replace_;
        case IDC_MATCH_CASE: return match_case_;
        case IDC_WHOLE_WORD: return whole_word_;
        case IDC_RESULT1: return result1_;
        case IDC_RESULT2: return result2_;
        case IDC_SCOPE: return scope_;
        case IDC_PREVIOUS: return buttons_[0];
        case IDC_NEXT: return buttons_[1];
        case IDC_ALL: return buttons_[2];
        case IDC_CLEAR_TEXTS: return clear_texts_;
        case IDC_CLEAR_HISTORY: return clear_history_;
        case IDC_REPLACE_MODE: return replace_mode_;
        case IDC_BROWSE: return browse_;
        case IDC_CONTENT_TYPE: return content_type_;
        default: return nullptr;
    }
}

bool CMFindDialog::IsReplaceMode() const { return replace_mode_->isChecked(); }

void CMFindDialog::SetReplaceMode(bool replace) {
    replace_mode_->setChecked(replace);
    Relabel();
}

// In find mode the replace combo is disabled, and the button captions switch between the two
// caption sets.
void CMFindDialog::Relabel() {
    bool replace = replace_mode_->isChecked();
    replace_->setEnabled(replace);
    for (int i = 0; i < 3; ++i) buttons_[i]->setText(gToQString(replace ? kReplaceCaptions[i] : kFindCaptions[i]));
}

// Non-empty text replaces the edit field. With null or empty text, the current text is kept, or,
// if that is empty too, the last entry of the find history is used. The text is then selected so
// that typing overwrites it.
void CMFindDialog::SetFindText(const char16_t* text) {
    if (text && *text) {
        find_->setEditText(gToQString(text));
    } else if (find_->currentText().isEmpty()) {
        std::vector<std::u16string> entries =
            gSplitFindHistory(frame_->Core().GetHistorySetting().find_history_finding.GetText());
        if (!entries.empty()) find_->setEditText(gToQString(entries.back()));
    }
    if (QLineEdit* edit = find_->lineEdit()) edit->selectAll();
}

// Rebuilds each list from its history buffer while keeping the typed text. Signals are blocked so
// that clear, addItem and setEditText start no update passes.
void CMFindDialog::FillHistories() {
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    struct {
        QComboBox* box;
        CMemBuffer* text;
    } const combos[3] = {{find_, &history.find_history_finding},
                         {replace_, &history.find_history_replacing},
                         {scope_, &history.find_history_dirs}};
    for (const auto& combo : combos) {
        QString edit = combo.box->currentText();
        QSignalBlocker block(combo.box);
        combo.box->clear();
        // The scope list starts with the FIND_SCOPE_FIXED_COUNT fixed entries, which come before
        // the history.
        if (combo.box == scope_)
            for (int32_t scope = 0; scope < FIND_SCOPE_FIXED_COUNT; ++scope)
                scope_->addItem(gToQString(gFindScopeEntry(scope)));
        for (const std::u16string& entry : gSplitFindHistory(combo.text->GetText()))
            combo.box->addItem(gToQString(entry));
        combo.box->setEditText(edit);
    }
}

// Splits the active document's scope names on '|'. For "A|B": begin 0 gives "A", then begin 2
// reaches npos, so end becomes 3 and gives "B", then begin 4 ends the loop. For "A|" the result is
// "A" and an empty name. Empty text, or a document without IComDocFindReplace, gives no names.
void CMFindDialog::FillContentTypes() {
    CTessorDoc* doc = frame_->GetActiveDocument();
    IComDocFindReplace* find = gQueryInterface<IComDocFindReplace>(doc ? doc->GetDocument() : nullptr);
    std::vector<QString> names;
    if (find) {
        std::u16string text = find->GetScopeNames() ? find->GetScopeNames() : u"";
        size_t begin = 0;
        while (!text.empty() && begin <= text.size()) {
            size_t end = text.find(u'|', begin);
            if (end == std::u16string::npos) end = text.size();
            names.push_back(gToQString(text.substr(begin, end - begin)));
            begin = end + 1;
        }
    }
    // Entry 0 is always the all-content entry. If the names match the list's entries 1 to n,
    // nothing is rebuilt, so the user's choice survives; a rebuild resets the choice to entry 0.
    bool same = content_type_->count() == int(names.size()) + 1;
    for (size_t i = 0; same && i < names.size(); ++i) same = content_type_->itemText(int(i) + 1) == names[i];
    if (same) return;
    QSignalBlocker block(content_type_);
    content_type_->clear();
    content_type_->addItem(gToQString(u"全部内容"));
    for (const QString& name : names) content_type_->addItem(name);
    content_type_->setCurrentIndex(0);
}

void CMFindDialog::UpdatePass() { Search(MODE_UPDATE, true); }

// The flag stays set until the timer fires, so several requests made before the event loop runs
// produce one pass. Because the timer is parented to the dialog, it is dropped if the dialog is
// destroyed.
void CMFindDialog::PostUpdatePass() {
    if (update_posted_) return;
    update_posted_ = true;
    QTimer::singleShot(0, this, [this] {
        update_posted_ = false;
        Search(MODE_UPDATE, true);
    });
}

void CMFindDialog::ApplyDialogFont() { setFont(QApplication::font()); }

void CMFindDialog::ApplyColors() {
    if (applying_colors_) return;  // the palette set here comes back as a change
    applying_colors_ = true;
    CQDGlobalSetting& global = frame_->Core().GetGlobalSetting();
    const QColor text = gColorFromRef(global.GetTextColor());
    const QColor back = gColorFromRef(global.GetBackColor());
    // Disabled controls keep the look's text colours.
    QPalette pal = palette();
    // Only the active and inactive groups get the setting's text colour; the disabled group keeps
    // the look's.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Text, text);
    }
    // The group-less setColor sets all three groups, so the background is the setting colour even
    // when disabled.
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    setPalette(pal);
    setAutoFillBackground(true);
    // A list that cannot be typed into is drawn as a button, whose face the
    // look lightens and shades: it is drawn flat in the setting colours
    // instead (its pop-up list takes the palette's).
    // Disabled, it keeps the look's colours as the other controls do.
    const QPalette look = QApplication::palette(content_type_);
    content_type_->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background-color: %2; border: 1px solid %1; padding: 1px 4px; }"
                       "QComboBox:disabled { color: %3; background-color: %4; border-color: %3; }")
            .arg(text.name(), back.name(), look.color(QPalette::Disabled, QPalette::ButtonText).name(),
                 look.color(QPalette::Disabled, QPalette::Button).name()));
    // Child widgets inherit the dialog's palette, so every push button, including browse and
    // clear, gets the look's window and text colours back for all groups.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const QPalette look = QApplication::palette(button);
        QPalette own = button->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text})
                own.setColor(group, role, look.color(group, role));
        button->setPalette(own);
    }
    applying_colors_ = false;
}

// The lists are refilled only when gAddToFindHistory reports that the history changed.
void CMFindDialog::AddHistory(CMemBuffer& history, const std::u16string& text) {
    if (gAddToFindHistory(history, text)) FillHistories();
}

void CMFindDialog::OnBrowse() {
    std::u16string scope = gFromQString(scope_->currentText());
    // Text starting with '<' is not passed as the starting folder, so the dialog opens without
    // one.
    CViewDirDialog dialog(u"", !scope.empty() && scope[0] == u'<' ? std::u16string() : scope);
    // Cancelling, or choosing an empty path, leaves the scope unchanged.
    if (!dialog.DoModal(this) || dialog.GetPath().empty()) return;
    scope_->setEditText(gToQString(dialog.GetPath()));
    if (QLineEdit* edit = scope_->lineEdit()) edit->selectAll();
    scope_->setFocus(Qt::OtherFocusReason);
}

void CMFindDialog::OnClearTexts() {
    find_->setEditText(QString());
    replace_->setEditText(QString());
    find_->setFocus(Qt::OtherFocusReason);
    // The pass has to be run explicitly: the scope and find boxes' text signals are gated on
    // focus, and the replace box has no update connection.
    Search(MODE_UPDATE, true);
}

// Only the lists are emptied; FillHistories keeps the typed texts, and the scope's fixed entries
// come back.
void CMFindDialog::OnClearHistories() {
    CQDHistorySetting& history = frame_->Core().GetHistorySetting();
    history.find_history_finding.Free();
    history.find_history_replacing.Free();
    history.find_history_dirs.Free();
    FillHistories();
    find_->setFocus(Qt::OtherFocusReason);
}

// The choice is saved in the history setting when it is clicked, not when a search runs.
void CMFindDialog::OnResultChoice(bool second) { frame_->Core().GetHistorySetting().find_output_result_wnd2 = second; }

// Escape lands here. It ends the find on the active view's document when that document supports
// IComDocFindReplace, and returns focus to the viewer window either way.
void CMFindDialog::CancelFind() {
    CTessorView* view = frame_->GetActiveView();
    CTessorDoc* doc = view ? view->GetDoc() : nullptr;
    if (IComDocFindReplace* find = gQueryInterface<IComDocFindReplace>(doc ? doc->GetDocument() : nullptr))
        find->EndFind();
    if (QWidget* window = view ? view->GetViewerWindow() : nullptr) window->setFocus(Qt::OtherFocusReason);
}

bool CMFindDialog::event(QEvent* event) {
    // This includes the PaletteChange raised by ApplyColors' own setPalette, which the
    // applying_colors_ guard absorbs.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) ApplyColors();
    return QWidget::event(event);
}

bool CMFindDialog::eventFilter(QObject* watched, QEvent* event) {
    // The wheel never changes a combo's entry.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) return true;
    if (event->type() == QEvent::FocusIn && (watched == find_ || watched == find_->lineEdit()))
        PostUpdatePass();
    return QWidget::eventFilter(watched, event);
}

void CMFindDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        CancelFind();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMFindDialog::mousePressEvent(QMouseEvent* event) {
    // A click on an empty part of the pane moves the focus to the find box.
    find_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// --- the bar ---

CMDialogBar::CMDialogBar(CMainFrame* frame) : QDockWidget(frame), frame_(frame) {
    // QMainWindow saves and restores dock layout by object name, so the name has to be set.
    setObjectName(QStringLiteral("pane%1").arg(kPaneId));
    setWindowTitle(gToQString(gGetIdeMessage(7)));
    // The dialog is created only when the pane is first shown, through GetDialog.
    gMakePaneContentWhenShown(this, [this] { GetDialog(); });
}

// Creates the dialog once. Focus proxies chain bar to dialog to find box, so focusing the pane
// lands in the find combo.
CMFindDialog* CMDialogBar::GetDialog() {
    if (dialog_) return dialog_;
    dialog_ = new CMFindDialog(frame_, this);
    // What the frame gives the dialog once made: the look's font and colours
    // and the first pass over the active document.
    dialog_->ApplyDialogFont();
    dialog_->ApplyColors();
    dialog_->UpdatePass();
    gSetLatePaneContent(this, dialog_);
    setFocusProxy(dialog_);
    dialog_->setFocusProxy(dialog_->GetFindBox());
    return dialog_;
}

void CMDialogBar::focusInEvent(QFocusEvent* event) {
    QDockWidget::focusInEvent(event);
    // GetDialog makes sure the dialog exists even if the pane gets focus before its contents were
    // made, and the original focus reason is kept.
    GetDialog()->GetFindBox()->setFocus(event->reason());
}
