/*
 * Provides the two dialogs for the user's own layout preview sizes, plus the shared entry check
 * they both rely on. The manager dialog works on its own copy of the size list and shows it in a
 * list box that Refill rebuilds after every change. Its Add and Modify go through the replaceable
 * `edit_` hook, and Export and Import go through the `pick_` hook. Each accepted edit passes
 * gCheckPreviewSizeEntry before the record is stored. CommitTo hands the edited copy back to the
 * caller's list.
 */
#include "android/designer/qt/previewsizedialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstring>

#include "android/designer/dsgmessages.h"
#include "foundation/numutil.h"
#include "foundation/textutil.h"
#include "platform/uiservices.h"
#include "platform/wtext.h"
#include "ide/ui/qtext.h"

namespace {

const char16_t kManagerCaption[] = u"自定义布局预览尺寸管理";


// printf-style formatting into a UTF-16 string through CMemBuffer. A buffer that holds no text
// yields an empty string rather than a null pointer.
std::u16string Format(const char16_t* format, ...) {
    CMemBuffer out;
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
    return out.GetText() ? out.GetText() : u"";
}

// Accepts only text that parses as an integer within kPreviewSizeMin..kPreviewSizeMax inclusive.
// `value` is left untouched on any failure.
bool ParseSize(const std::u16string& text, int64_t& value) {
    int64_t n;
    if (!gParseIntText(text.c_str(), &n) || n < kPreviewSizeMin || n > kPreviewSizeMax) return false;
    value = n;
    return true;
}

}  // namespace

// The checks run in a fixed order (name, width, height, then duplicates), and only the first
// failure is reported. `out` is written only on success.
bool gCheckPreviewSizeEntry(const std::u16string& name, const std::u16string& width, const std::u16string& height,
                            const CPreviewSizeList& list, int64_t edited, LAYOUT_PREVIEW_SIZE& out,
                            std::u16string& error, PreviewSizeField& field) {
    CMemBuffer text;
    // The name must be non-empty, at most kPreviewSizeMaxName characters and free of '|'. All
    // three failures share one message.
    if (name.empty() || name.size() > size_t(kPreviewSizeMaxName) || name.find(u'|') != std::u16string::npos) {
        error = gFormatDesignerMessage(text, 196, name.c_str(), int32_t(kPreviewSizeMaxName));
        field = PreviewSizeField::Name;
        return false;
    }
    int64_t w = 0, h = 0;
    if (!ParseSize(width, w)) {
        error = gFormatDesignerMessage(text, 197, width.c_str(), int32_t(kPreviewSizeMin), int32_t(kPreviewSizeMax));
        field = PreviewSizeField::Width;
        return false;
    }
    if (!ParseSize(height, h)) {
        error = gFormatDesignerMessage(text, 197, height.c_str(), int32_t(kPreviewSizeMin), int32_t(kPreviewSizeMax));
        field = PreviewSizeField::Height;
        return false;
    }
    // A size is taken when an entry with the same width and height exists among the built-in sizes
    // or elsewhere in the list. The entry at index `edited` is skipped, so re-saving entry 2 with
    // unchanged numbers passes. A new entry, with edited -1, is compared against every entry.
    bool taken = false;
    const LAYOUT_PREVIEW_SIZE* builtin = gGetBuiltinPreviewSizes();
    for (int i = 0; i < kBuiltinPreviewSizeCount; ++i)
        if (builtin[i].width == w && builtin[i].height == h) taken = true;
    for (int64_t i = 0; i < list.GetCount(); ++i)
        if (i != edited && list.GetAt(i).width == w && list.GetAt(i).height == h) taken = true;
    if (taken) {
        error = gFormatDesignerMessage(text, 198, int32_t(w), int32_t(h));
        // A duplicate concerns both numbers, but the focus goes to the width edit.
        field = PreviewSizeField::Width;
        return false;
    }
    out = gMakePreviewSize(name.c_str(), w, h);
    field = PreviewSizeField::None;
    return true;
}

// ---- modify dialog

CLayoutPreviewSizeModifyDialog::CLayoutPreviewSizeModifyDialog(const LAYOUT_PREVIEW_SIZE& size,
                                                               const CPreviewSizeList& list, int64_t edited,
                                                               QWidget* parent)
    : QDialog(parent), size_(size), list_(list), edited_(edited) {
    setWindowTitle(QString::fromUtf16(u"自定义布局预览尺寸修改:"));
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromUtf16(size.name), this);
    width_ = new QLineEdit(QString::number(size.width), this);
    height_ = new QLineEdit(QString::number(size.height), this);
    // One digits-only validator is shared by both number edits, so a minus sign or letters cannot
    // be typed. Range checking is left to ParseSize on OK.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    width_->setValidator(digits);
    height_->setValidator(digits);
    form->addRow(QString::fromUtf16(u"名称:"), name_);
    form->addRow(QString::fromUtf16(u"宽度:"), width_);
    form->addRow(QString::fromUtf16(u"高度:"), height_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QString::fromUtf16(u"注意: 宽度和高度根据设备的正常手持方向确定."), this));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf16(u"确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf16(u"取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Overrides OK so that the dialog closes only for a valid entry. On failure it stays open and
// `size_` keeps its previous value.
void CLayoutPreviewSizeModifyDialog::accept() {
    std::u16string error;
    PreviewSizeField field;
    LAYOUT_PREVIEW_SIZE size;
    if (!gCheckPreviewSizeEntry(name_->text().toStdU16String(), width_->text().toStdU16String(),
                                height_->text().toStdU16String(), list_, edited_, size, error, field)) {
        MESSAGE_BOX_REQUEST r{this, MessageBoxKind::Error, MessageBoxButtons::Ok, MESSAGE_BOX_OK,
                              u"自定义布局预览尺寸修改", error.c_str()};
        gGetUiServices()->ShowMessageBox(r);
        // A failure never reports None, so any field other than Name or Height falls to the width
        // edit, which also covers the duplicate case.
        QLineEdit* edit = field == PreviewSizeField::Name ? name_ : field == PreviewSizeField::Height ? height_ : width_;
        edit->setFocus();
        edit->selectAll();
        return;
    }
    size_ = size;
    QDialog::accept();
}

// ---- manager dialog

CLayoutPreviewSizeManagerDialog::CLayoutPreviewSizeManagerDialog(const CPreviewSizeList& committed, QWidget* parent)
    : QDialog(parent), list_(committed) {
    setWindowTitle(gToQString(kManagerCaption));
    box_ = new QListWidget(this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(box_, 1);
    auto* column = new QVBoxLayout;
    struct Button {
        const char16_t* text;
        void (CLayoutPreviewSizeManagerDialog::*action)();
    };
    // Each button is bound to a member function through a pointer-to-member. Auto-default is
    // turned off so that Enter does not fire one of these actions.
    const Button buttons[] = {
        {u"新增(&A)", &CLayoutPreviewSizeManagerDialog::Add},
        {u"修改(&M)", &CLayoutPreviewSizeManagerDialog::Modify},
        {u"删除(&R)", &CLayoutPreviewSizeManagerDialog::Delete},
        {u"全部删除(&L)", &CLayoutPreviewSizeManagerDialog::DeleteAll},
        {u"导出(&E)", &CLayoutPreviewSizeManagerDialog::Export},
        {u"导入(&I)", &CLayoutPreviewSizeManagerDialog::Import},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf16(b.text), this);
        button->setAutoDefault(false);
        auto action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        column->addWidget(button);
    }
    column->addStretch(1);
    auto* ok = new QPushButton(QString::fromUtf16(u"确定(&O)"), this);
    auto* cancel = new QPushButton(QString::fromUtf16(u"取消(&C)"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(ok);
    column->addWidget(cancel);
    layout->addLayout(column);
    connect(box_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Modify(); });

    // Default edit hook: runs the modify dialog modally on a stack copy. It writes `size` back
    // only when the dialog was accepted. The dialog holds a reference to `list`, which lives as
    // long as this call.
    edit_ = [](QWidget* p, LAYOUT_PREVIEW_SIZE& size, const CPreviewSizeList& list, int64_t edited) {
        CLayoutPreviewSizeModifyDialog dialog(size, list, edited, p);
        if (dialog.exec() != QDialog::Accepted) return false;
        size = dialog.GetSize();
        return true;
    };
    // Default file hook. It returns an empty string when the file dialog is cancelled. When
    // saving, a path with no '.' anywhere gets ".txt" appended, so "sizes" becomes "sizes.txt".
    pick_ = [](QWidget* p, bool save) {
        const QString filter = QString::fromUtf16(u"文本文件(*.txt);;所有文件(*.*)");
        const QString path = save ? QFileDialog::getSaveFileName(p, QString(), QString(), filter)
                                  : QFileDialog::getOpenFileName(p, QString(), QString(), filter);
        QString with_ext = path;
        if (save && !path.isEmpty() && !path.contains(u'.')) with_ext += QStringLiteral(".txt");
        return with_ext.toStdU16String();
    };
    Refill(0);
}

// Rebuilds every row as "name (w x h)". It then selects `select` clamped into the valid rows, so 5
// with three rows selects row 2. The count guard is needed because std::clamp needs a non-empty
// range.
void CLayoutPreviewSizeManagerDialog::Refill(int select) {
    box_->clear();
    for (int64_t i = 0; i < list_.GetCount(); ++i) {
        const LAYOUT_PREVIEW_SIZE& s = list_.GetAt(i);
        box_->addItem(gToQString(Format(u"%s (%d x %d)", s.name, int32_t(s.width), int32_t(s.height))));
    }
    if (box_->count() > 0) box_->setCurrentRow(std::clamp(select, 0, box_->count() - 1));
    box_->setFocus();
}

// The question box defaults to No, so only an explicit Yes confirms.
bool CLayoutPreviewSizeManagerDialog::Ask(const std::u16string& text) {
    MESSAGE_BOX_REQUEST r{this, MessageBoxKind::Question, MessageBoxButtons::YesNo, MESSAGE_BOX_NO, kManagerCaption,
                          text.c_str()};
    return gGetUiServices()->ShowMessageBox(r) == MESSAGE_BOX_YES;
}

void CLayoutPreviewSizeManagerDialog::Report(const std::u16string& text, bool error) {
    MESSAGE_BOX_REQUEST r{this, error ? MessageBoxKind::Error : MessageBoxKind::Information, MessageBoxButtons::Ok,
                          MESSAGE_BOX_OK, kManagerCaption, text.c_str()};
    gGetUiServices()->ShowMessageBox(r);
}

// A new entry starts blank and is checked against the whole list, because its index is -1. After
// appending, the new last row is selected.
void CLayoutPreviewSizeManagerDialog::Add() {
    LAYOUT_PREVIEW_SIZE size = gMakePreviewSize(u"", 0, 0);
    if (!edit_(this, size, list_, -1)) return;
    list_.Append(size);
    Refill(int(list_.GetCount() - 1));
}

void CLayoutPreviewSizeManagerDialog::Modify() {
    const int row = box_->currentRow();
    // currentRow is -1 when nothing is selected. The bound check turns that case, and any row
    // beyond the list, into a no-op.
    if (row < 0 || row >= list_.GetCount()) return;
    LAYOUT_PREVIEW_SIZE size = list_.GetAt(row);
    // Passing `row` as the edited index excludes the entry itself from the duplicate check.
    if (!edit_(this, size, list_, row)) return;
    list_.GetAt(row) = size;
    Refill(row);
}

void CLayoutPreviewSizeManagerDialog::Delete() {
    const int row = box_->currentRow();
    if (row < 0 || row >= list_.GetCount()) return;
    if (!Ask(Format(u"请问确认要删除当前预览尺寸\"%s\"吗?", list_.GetAt(row).name))) return;
    list_.RemoveAt(row);
    // After removal the same row index now shows the next entry. If the last row was removed, the
    // selection returns to row 0.
    Refill(row < list_.GetCount() ? row : 0);
}

void CLayoutPreviewSizeManagerDialog::DeleteAll() {
    // An empty list returns at once without asking.
    if (list_.GetCount() == 0) return;
    if (!Ask(u"请问确认要删除当前全部预览尺寸吗?")) return;
    list_.RemoveAll();
    Refill(0);
}

void CLayoutPreviewSizeManagerDialog::Export() {
    CMemBuffer text;
    // An empty list is refused with an error message before any file is picked.
    if (list_.GetCount() == 0) {
        Report(gFormatDesignerMessage(text, 193), true);
        return;
    }
    const std::u16string path = pick_(this, true);
    if (path.empty()) return;
    if (gExportPreviewSizes(list_, path.c_str()))
        Report(Format(u"输出所有用户自定义预览尺寸信息到文件\"%s\"中成功", path.c_str()), false);
    else
        Report(Format(u"输出所有用户自定义预览尺寸信息到文件\"%s\"中失败", path.c_str()), true);
}

void CLayoutPreviewSizeManagerDialog::Import() {
    const std::u16string path = pick_(this, false);
    if (path.empty()) return;
    // The overwrite question is asked only when there is something to overwrite. Cancelling the
    // file dialog before that leaves everything unchanged.
    if (list_.GetCount() > 0 && !Ask(u"当前所有预览尺寸内容将被覆盖,请问继续吗?")) return;
    if (!gImportPreviewSizes(path.c_str(), list_)) {
        Report(Format(u"文件\"%s\"读取失败", path.c_str()), true);
        return;
    }
    Refill(0);
}

// The edited list goes into `committed` through Swap before the cleanup runs, so
// gRemoveRedundantPreviewSizes applies to the caller's list.
void CLayoutPreviewSizeManagerDialog::CommitTo(CPreviewSizeList& committed) {
    committed.Swap(list_);
    gRemoveRedundantPreviewSizes(committed);
}
