/*
 * Implements the Android qualifier builder dialog and the chooser for which layout to preview. The
 * builder parses the incoming qualifier text into fields, shows them in edits and combo boxes, and
 * rebuilds the text from the edited fields on demand. Every input widget carries a slot number,
 * and the event filter reads it on focus to show that slot's help text. In picker mode, OK
 * succeeds only after a successful build. The chooser lists a window class's layout qualifiers and
 * stores the pick in one process-wide choice record. It reads that record on opening and writes it
 * on accept.
 */
#include "android/designer/qt/qualifierdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

#include "android/designer/androidwincontrol.h"
#include "android/designer/dsgmessages.h"
#include "foundation/uiutil.h"
#include "platform/uiservices.h"
#include "platform/wtext.h"
#include "ide/ui/qtext.h"

namespace {


struct SlotText {
    const char16_t* label;
    const char16_t* help;
};
// Indexed by qualifier slot. The event filter reads the help text by slot number, so the order
// must match the slot numbering.
const SlotText kSlots[QUALIFIER_SLOT_COUNT] = {
    {u"无线电国家和网络代码:", u"指定国家无线代码(MCC),可选择跟随一个无线网络代码(MNC),这些代码来自设备内的SIM卡."},
    {u"语言和区域:", u"指定ISO 639-1规范内所提供的语言种类,可选择跟随一个为两个英文字母的ISO 3166-1-alpha-2区域代码."},
    {u"布局方向:", u"指定你的程序的布局方向"},
    {u"屏幕最小边尺寸:", u"指定有效屏幕区域的最短边尺寸,与屏幕的当前旋转方向无关."},
    {u"屏幕宽度:", u"指定有效屏幕区域的宽度"},
    {u"屏幕高度:", u"指定有效屏幕区域的高度"},
    {u"屏幕大小类型:", u"指定屏幕的尺寸类别"},
    {u"屏幕朝向:", u"指定屏幕的纯粹朝向比例,长屏表示屏幕的宽度比高度更大,短屏则反之,本属性与屏幕的当前旋转方向无关."},
    {u"屏幕旋转方向:", u"指定屏幕的当前旋转方向"},
    {u"用户界面模式:", u"指定设备当前UI模式"},
    {u"夜晚模式:", u"指定设备当前夜晚模式"},
    {u"屏幕像素密度:", u"指定屏幕的当前像素精度(dpi)"},
    {u"触摸屏类型:", u"指定设备的触摸屏类型"},
    {u"键盘类型:", u"指定设备的有效键盘类型"},
    {u"主要文本输入法:", u"指定设备当前使用的主要文本输入法"},
    {u"导航键类型:", u"指定设备的有效导航键类型"},
    {u"主要的非触摸导航方法:", u"指定设备的主要非触摸导航方法"},
    {u"安卓API级别:", u"指定所需求的最小安卓系统API级别"},
    {u"", u"指定外部本地SO库所基于的CPU架构类型"},
};

// Dynamic property name that ties an input widget to its slot in kSlots.
const char* kSlotProperty = "qualifier_slot";

void ErrorBox(QWidget* owner, const std::u16string& text) {
    MESSAGE_BOX_REQUEST r{owner, MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK, u"错误", text.c_str()};
    gGetUiServices()->ShowMessageBox(r);
}

}  // namespace

CAndroidQualifierBuildDialog::CAndroidQualifierBuildDialog(const std::u16string& text, bool picker, QWidget* parent)
    : QDialog(parent), picker_(picker) {
    setWindowTitle(gToQString(u"安卓修饰符建立器"));
    CMemBuffer message;
    auto* form = new QFormLayout;
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // Both factories tag the new widget with its slot and route its events through this dialog's
    // filter. The combo factory also adds a leading row with data -1 ahead of the real words.
    auto edit = [&](int32_t slot) {
        auto* e = new QLineEdit(this);
        e->setProperty(kSlotProperty, slot);
        e->installEventFilter(this);
        return e;
    };
    auto list = [&](int32_t slot) {
        auto* c = new QComboBox(this);
        c->setProperty(kSlotProperty, slot);
        c->installEventFilter(this);
        c->addItem(gToQString(gFormatDesignerMessage(message, 18)), qlonglong(-1));
        return c;
    };
    // MCC and MNC share slot 0, and the region edit below shares slot 1 with the language combo,
    // so each pair shows the same help.
    mcc_ = edit(0);
    mnc_ = edit(0);
    mcc_->setValidator(digits);
    mnc_->setValidator(digits);
    auto* row0 = new QHBoxLayout;
    row0->addWidget(mcc_);
    row0->addWidget(mnc_);
    form->addRow(gToQString(kSlots[0].label), row0);
    language_ = list(1);
    int64_t count = 0;
    const LANGUAGE_ENTRY* languages = gGetLanguageTable(&count);
    for (int64_t i = 0; i < count; ++i) language_->addItem(gToQString(languages[i].name), qlonglong(i));
    region_ = edit(1);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(language_, 2);
    row1->addWidget(region_, 1);
    form->addRow(gToQString(kSlots[1].label), row1);
    smallest_width_ = edit(3);
    width_ = edit(4);
    height_ = edit(5);
    for (QLineEdit* e : {smallest_width_, width_, height_}) e->setValidator(digits);
    // Slots 3 to 5 are inserted inside this loop so that form rows stay in slot order. Only list
    // slots get a combo box. Each item's data is its index in the word table, which ends at a null
    // or empty word.
    for (int32_t slot = 2; slot <= QUALIFIER_NAVIGATION; ++slot) {
        if (slot == 3) form->addRow(gToQString(kSlots[3].label), smallest_width_);
        else if (slot == 4) form->addRow(gToQString(kSlots[4].label), width_);
        else if (slot == 5) form->addRow(gToQString(kSlots[5].label), height_);
        if (!gIsQualifierListSlot(slot)) continue;
        lists_[slot] = list(slot);
        if (const QUALIFIER_WORD* words = gGetQualifierWords(slot))
            for (int64_t i = 0; words[i].word && *words[i].word; ++i)
                lists_[slot]->addItem(gToQString(words[i].shown_name ? words[i].shown_name : words[i].word), qlonglong(i));
        form->addRow(gToQString(kSlots[slot].label), lists_[slot]);
    }
    api_level_ = new QComboBox(this);
    api_level_->setEditable(true);
    api_level_->setProperty(kSlotProperty, int(QUALIFIER_PLATFORM_VERSION));
    api_level_->installEventFilter(this);
    const char16_t* const* levels = gQualifierApiLevels(&count);
    for (int64_t i = 0; i < count; ++i) api_level_->addItem(gToQString(levels[i]));
    // No API level is preset: the editable combo starts with no current item and empty text.
    api_level_->setCurrentIndex(-1);
    api_level_->setEditText(QString());
    form->addRow(gToQString(kSlots[QUALIFIER_PLATFORM_VERSION].label), api_level_);

    help_ = new QPlainTextEdit(this);
    help_->setReadOnly(true);
    help_->setMaximumHeight(60);
    result_edit_ = new QLineEdit(this);
    result_edit_->setReadOnly(true);
    auto* build = new QPushButton(gToQString(u"生成安卓修饰符(&A)"), this);
    copy_ = new QPushButton(gToQString(u"复制到剪贴板(&P)"), this);
    auto* clear = new QPushButton(gToQString(u"清空(&C)"), this);
    auto* ok = new QPushButton(gToQString(u"确定(&O)"), this);
    auto* close = new QPushButton(picker ? gToQString(gFormatDesignerMessage(message, 20)) : gToQString(u"关闭(&C)"), this);
    ok->setVisible(picker);
    copy_->setEnabled(false);
    for (QPushButton* b : {build, copy_, clear, ok, close}) b->setAutoDefault(false);
    connect(build, &QPushButton::clicked, this, [this] {
        if (Build()) result_edit_->setFocus();
    });
    connect(copy_, &QPushButton::clicked, this, [this] { Copy(); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(help_);
    layout->addWidget(result_edit_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {build, copy_, clear}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    QUALIFIER_FIELDS fields;
    std::u16string error;
    // When the text cannot be loaded, an error box appears and the result is cleared, but the
    // fields are still shown as returned.
    if (!gLoadQualifierFields(text.c_str(), fields, result_, error)) {
        ErrorBox(this, error);
        result_.clear();
    }
    ShowFields(fields);
    ShowResult();
}

QUALIFIER_FIELDS CAndroidQualifierBuildDialog::ReadFields() const {
    QUALIFIER_FIELDS f;
    f.mcc = mcc_->text().toStdU16String();
    f.mnc = mnc_->text().toStdU16String();
    f.language = language_->currentData().toLongLong();
    f.region = region_->text().toStdU16String();
    for (int32_t slot = 0; slot < QUALIFIER_SLOT_COUNT; ++slot)
        if (lists_[slot]) f.rows[slot] = lists_[slot]->currentData().toLongLong();
    f.smallest_width = smallest_width_->text().toStdU16String();
    f.width = width_->text().toStdU16String();
    f.height = height_->text().toStdU16String();
    // currentText is used because the API level combo is editable and may hold a typed value.
    f.api_level = api_level_->currentText().toStdU16String();
    return f;
}

void CAndroidQualifierBuildDialog::ShowFields(const QUALIFIER_FIELDS& f) {
    mcc_->setText(gToQString(f.mcc));
    mnc_->setText(gToQString(f.mnc));
    // findData returns -1 for an unknown value, and max falls back to the first row. The same
    // fallback applies to the list slots below.
    language_->setCurrentIndex(std::max(0, language_->findData(qlonglong(f.language))));
    region_->setText(gToQString(f.region));
    for (int32_t slot = 0; slot < QUALIFIER_SLOT_COUNT; ++slot)
        if (lists_[slot]) lists_[slot]->setCurrentIndex(std::max(0, lists_[slot]->findData(qlonglong(f.rows[slot]))));
    smallest_width_->setText(gToQString(f.smallest_width));
    width_->setText(gToQString(f.width));
    height_->setText(gToQString(f.height));
    api_level_->setEditText(gToQString(f.api_level));
}

void CAndroidQualifierBuildDialog::ShowResult() {
    result_edit_->setText(gToQString(result_));
    // The cursor goes to position 0 so that a long result shows its beginning.
    result_edit_->setCursorPosition(0);
    copy_->setEnabled(!result_.empty());
}

void CAndroidQualifierBuildDialog::Focus(int32_t field) {
    QWidget* w = nullptr;
    switch (field) {
    case QUALIFIER_FIELD_MCC: w = mcc_; break;
    case QUALIFIER_FIELD_MNC: w = mnc_; break;
    case QUALIFIER_FIELD_REGION: w = region_; break;
    case QUALIFIER_LANGUAGE: w = language_; break;
    case QUALIFIER_SMALLEST_WIDTH: w = smallest_width_; break;
    case QUALIFIER_AVAILABLE_WIDTH: w = width_; break;
    case QUALIFIER_AVAILABLE_HEIGHT: w = height_; break;
    case QUALIFIER_PLATFORM_VERSION: w = api_level_; break;
    default:
        // Any other slot number maps to its combo, if one exists. An unmapped field focuses
        // nothing.
        if (field >= 0 && field < QUALIFIER_SLOT_COUNT) w = lists_[field];
        break;
    }
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    // the offending text selected, so that typing replaces it
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->selectAll();
}

bool CAndroidQualifierBuildDialog::Build() {
    // The result is cleared before and after a failed build, so partial output is never shown or
    // copied.
    result_.clear();
    std::u16string error;
    int32_t field = QUALIFIER_FIELD_NONE;
    const bool ok = gBuildQualifierFields(ReadFields(), result_, error, field);
    if (!ok) {
        result_.clear();
        ErrorBox(this, error);
        Focus(field);
    }
    ShowResult();
    return ok;
}

void CAndroidQualifierBuildDialog::Clear() {
    result_.clear();
    ShowFields(QUALIFIER_FIELDS{});
}

void CAndroidQualifierBuildDialog::Copy() {
    CMemBuffer message;
    const bool ok = gGetUiServices()->SetClipboardText(result_);
    MESSAGE_BOX_REQUEST r{this, ok ? MessageBoxKind::Information : MessageBoxKind::Error, MessageBoxButtons::Ok,
                          MESSAGE_BOX_OK, u"安卓修饰符建立器", gFormatDesignerMessage(message, ok ? 19 : 184)};
    gGetUiServices()->ShowMessageBox(r);
}

std::u16string CAndroidQualifierBuildDialog::GetHelpText() const { return help_->toPlainText().toStdU16String(); }

// On focus-in, a widget's slot property selects its help. A widget without the property clears the
// help. The help text is replaced only when it differs.
bool CAndroidQualifierBuildDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const QVariant slot = watched->property(kSlotProperty);
        const QString text = slot.isValid() ? gToQString(kSlots[slot.toInt()].help) : QString();
        if (help_->toPlainText() != text) help_->setPlainText(text);
    }
    return QDialog::eventFilter(watched, event);
}

void CAndroidQualifierBuildDialog::accept() {
    // Picker mode needs a successful build before closing. Otherwise OK is hidden and accept just
    // closes.
    if (picker_ && !Build()) return;
    QDialog::accept();
}

// ---- preview layout chooser

PREVIEW_LAYOUT_CHOICE& gPreviewLayoutChoice() {
    // Function-local static shared by every chooser, so the last pick is remembered for the rest
    // of the process.
    static PREVIEW_LAYOUT_CHOICE choice;
    return choice;
}

std::vector<std::u16string> CChoosePreviewLayoutDialog::CollectQualifiers(CPrgElement* window_class) {
    CUniqueStringArray qualifiers;
    CMemBlockArray texts;
    const int64_t n = gCollectLayoutTexts(window_class, qualifiers, texts, nullptr);
    std::vector<std::u16string> out;
    // Takes the first n collected qualifiers. A null entry becomes the empty string, which the
    // chooser shows as the default layout.
    for (int64_t i = 0; i < n; ++i) out.push_back(qualifiers.GetAt(i) ? qualifiers.GetAt(i) : u"");
    return out;
}

CChoosePreviewLayoutDialog::CChoosePreviewLayoutDialog(std::vector<std::u16string> qualifiers, QWidget* parent)
    : QDialog(parent), qualifiers_(std::move(qualifiers)) {
    setWindowTitle(gToQString(u"请选择欲预览布局:"));
    // Case-insensitive order without repeats.
    auto lower = [](std::u16string s) {
        for (char16_t& c : s)
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        return s;
    };
    // Lowering covers ASCII letters only. The stable sort keeps equal keys in input order, and
    // unique keeps the first of each run, so {"Land","land","port"} becomes {"Land","port"}.
    std::stable_sort(qualifiers_.begin(), qualifiers_.end(), [&](const auto& a, const auto& b) { return lower(a) < lower(b); });
    qualifiers_.erase(std::unique(qualifiers_.begin(), qualifiers_.end(),
                                  [&](const auto& a, const auto& b) { return lower(a) == lower(b); }),
                      qualifiers_.end());
    CMemBuffer message;
    list_ = new QListWidget(this);
    // Row 0 is the automatic entry, and row r ≥ 1 shows qualifiers_[r-1].
    list_->addItem(gToQString(gFormatDesignerMessage(message, 63)));
    for (const std::u16string& q : qualifiers_) list_->addItem(q.empty() ? gToQString(gDefaultLayoutLabel()) : gToQString(q));
    initial_ = new QCheckBox(gToQString(u"处理窗口类中组件成员在程序中设置的初始属性"), this);
    view_ = new QPushButton(gToQString(u"查看修饰符(&V)"), this);
    auto* ok = new QPushButton(gToQString(u"确定(&O)"), this);
    auto* cancel = new QPushButton(gToQString(u"取消(&C)"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(initial_);
    auto* hint = new QLabel(gToQString(u"提示: 被预览窗口类不需要为启动类,其中的所有布局无关代码编译时都被摒弃,所有其它程序部件(窗口/服务/广播接收器等)均被忽略,执行本功能前项目必须能正常编译运行."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(view_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    const PREVIEW_LAYOUT_CHOICE& choice = gPreviewLayoutChoice();
    // Automatic selects row 0. Otherwise the saved qualifier is chosen, falling back to the
    // default layout's row and then to row 1. The min below keeps row 1 in range when the list
    // holds only the automatic row.
    int selected = 1;
    if (choice.automatic) {
        selected = 0;
    } else {
        auto at = std::find(qualifiers_.begin(), qualifiers_.end(), choice.qualifier);
        if (at == qualifiers_.end()) at = std::find(qualifiers_.begin(), qualifiers_.end(), std::u16string());
        if (at != qualifiers_.end()) selected = 1 + int(at - qualifiers_.begin());
    }
    initial_->setChecked(choice.initial_attributes);
    auto update_view = [this] {
        const int row = list_->currentRow();
        // Viewing is enabled only for rows with a non-empty qualifier, since the default layout
        // has nothing to show.
        view_->setEnabled(row >= 1 && row <= int(qualifiers_.size()) && !qualifiers_[size_t(row - 1)].empty());
    };
    connect(list_, &QListWidget::currentRowChanged, this, update_view);
    list_->setCurrentRow(std::min(selected, list_->count() - 1));
    update_view();
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(view_, &QPushButton::clicked, this, [this] {
        const int row = list_->currentRow();
        if (row < 1 || row > int(qualifiers_.size())) return;
        // Opens the builder in view mode on the selected qualifier text.
        CAndroidQualifierBuildDialog view(qualifiers_[size_t(row - 1)], false, this);
        view.exec();
    });
}

void CChoosePreviewLayoutDialog::accept() {
    PREVIEW_LAYOUT_CHOICE& choice = gPreviewLayoutChoice();
    const int row = list_->currentRow();
    // Row 0 and no selection (-1) both mean automatic.
    if (row <= 0) {
        choice.automatic = true;
        choice.qualifier.clear();
    } else {
        choice.automatic = false;
        choice.qualifier = row <= int(qualifiers_.size()) ? qualifiers_[size_t(row - 1)] : std::u16string();
    }
    choice.initial_attributes = initial_->isChecked();
    QDialog::accept();
}
