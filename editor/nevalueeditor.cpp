/*
 * Shows one element's initial value, or one of its attribute values, as multi-line text in a modal
 * dialog with copy-all and paste-replace buttons. The constructor unquotes the stored text. It
 * records whether the text was quoted and whether it held carriage returns, and accept uses those
 * two flags to build result_ in the stored form again. The window size comes from the
 * CNEHistorySetting when the dialog opens and is written back once when it closes, through done or
 * after a replaced Runner. Run uses the static Runner hook when one is set and exec otherwise.
 */
#include "editor/nevalueeditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "editor/core/nesettings.h"
#include "editor/core/nevaluepick.h"
#include "platform/uiservices.h"
#include "progdoc/prgelement.h"
#include "ide/ui/qtext.h"

namespace {

// Shows an information box with only an OK button; does nothing when there are no UI services.
void Tell(QWidget* owner, const char16_t* text) {
    IUiServices* ui = gGetUiServices();
    if (!ui) return;
    MESSAGE_BOX_REQUEST request{owner, MessageBoxKind::Information, MessageBoxButtons::Ok, MESSAGE_BOX_OK, u"",
                                text};
    ui->ShowMessageBox(request);
}


}  // namespace

CValueEditorDialog::CValueEditorDialog(const CPrgElement* element, int64_t attribute, CNEHistorySetting* sizes,
                                       QWidget* parent)
    : QDialog(parent), sizes_(sizes) {
    setObjectName(QStringLiteral("valueEditor"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("成员名称:")), 0, 0);
    auto* name = new QLabel(gToQString(element ? element->GetText() : u""));
    name->setObjectName(QStringLiteral("name1001"));
    grid->addWidget(name, 0, 1);
    auto* attr_label = new QLabel(QStringLiteral("属性名:"));
    auto* attr_name = new QLabel;
    attr_name->setObjectName(QStringLiteral("attribute1002"));
    grid->addWidget(attr_label, 1, 0);
    grid->addWidget(attr_name, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* content = new QLabel;
    content->setObjectName(QStringLiteral("content1005"));
    layout->addWidget(content);
    edit_ = new QPlainTextEdit;
    edit_->setObjectName(QStringLiteral("edit1003"));
    layout->addWidget(edit_, 1);
    auto* buttons = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("全部复制(&Y)"));
    auto* paste = new QPushButton(QStringLiteral("粘贴替换(&P)"));
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"));
    // OK is kept from being a default button, so a plain Enter does not trigger it as the default.
    ok->setDefault(false);
    ok->setAutoDefault(false);
    buttons->addWidget(copy);
    buttons->addWidget(paste);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addSpacing(20);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this, [this] { CopyAll(); });
    connect(paste, &QPushButton::clicked, this, [this] { PasteReplace(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

    // Stays empty when there is no element, or when the attribute index is not below the element's
    // attribute count.
    const char16_t* stored = u"";
    // A negative index selects initial-value mode: the attribute rows are hidden and the text
    // comes from GetRemarkText.
    if (attribute < 0) {
        setWindowTitle(QStringLiteral("初始值编辑器"));
        attr_label->hide();
        attr_name->hide();
        content->setText(QStringLiteral("初始值内容:"));
        if (element) stored = element->GetRemarkText();
    } else {
        setWindowTitle(QStringLiteral("属性值编辑器"));
        content->setText(QStringLiteral("属性值内容:"));
        if (element && attribute < element->GetAttributeCount()) {
            attr_name->setText(gToQString(element->GetAttributeAt(attribute)->GetName()));
            stored = element->GetAttributeAt(attribute)->GetValue();
        }
    }
    // plain_ notes that the stored text had no quotes, so accept can store the result the same
    // way; carriage_return_ notes any CR in the unquoted text.
    bool quoted = false;
    const std::u16string value = gUnquoteStoredValue(stored, &quoted);
    plain_ = !quoted;
    carriage_return_ = value.find(u'\r') != std::u16string::npos;

    int32_t width = 0, height = 0;
    setMinimumSize(300, 200);
    // Without settings the defaults are 600 by 400. RememberSize stores 0 by 0 for a maximized
    // window. When gValueEditorOpenSize answers false, the dialog opens maximized instead of being
    // resized.
    if (gValueEditorOpenSize(sizes ? sizes->value_editor_width : 600, sizes ? sizes->value_editor_height : 400, &width,
                             &height))
        resize(width, height);
    else
        setWindowState(windowState() | Qt::WindowMaximized);
    edit_->setPlainText(gToQString(gValueEditorEditText(value)));
    edit_->moveCursor(QTextCursor::Start);
    edit_->ensureCursorVisible();
    edit_->setFocus();
}

void CValueEditorDialog::CopyAll() {
    IUiServices* ui = gGetUiServices();
    // ok is false when there are no UI services or the clipboard write fails; the user is told the
    // outcome either way.
    const bool ok = ui && ui->SetClipboardText(edit_->toPlainText().toStdU16String());
    Tell(this, ok ? u"将当前内容复制到剪贴板成功" : u"将当前内容复制到剪贴板失败");
}

void CValueEditorDialog::PasteReplace() {
    std::u16string text;
    IUiServices* ui = gGetUiServices();
    // If the clipboard cannot be read, the text is cleared, so paste-replace then empties the
    // editor instead of keeping its old content.
    if (!ui || !ui->GetClipboardText(text)) text.clear();
    edit_->setPlainText(gToQString(text));
    edit_->moveCursor(QTextCursor::Start);
    edit_->ensureCursorVisible();
}

void CValueEditorDialog::accept() {
    // The edit's lines end in line feeds; the stored form keeps CR LF only
    // when the value held carriage returns before.
    std::u16string text = edit_->toPlainText().toStdU16String();
    if (carriage_return_) text = gValueEditorEditText(text);
    // result_ is set before the base accept closes the dialog, so GetResult is ready once Run
    // returns Accepted.
    result_ = gValueEditorResult(text, plain_, carriage_return_);
    QDialog::accept();
}

void CValueEditorDialog::RememberSize() {
    // The guard matters because Run with a runner calls this after the runner, and done may call
    // it as well; only the first call stores a size.
    if (remembered_ || !sizes_) return;
    remembered_ = true;
    if (isMaximized() || (windowState() & Qt::WindowMaximized)) {
        sizes_->value_editor_width = 0;
        sizes_->value_editor_height = 0;
    } else {
        sizes_->value_editor_width = width();
        sizes_->value_editor_height = height();
    }
}

void CValueEditorDialog::done(int result) {
    RememberSize();
    QDialog::done(result);
}

// A function-local static shared by every dialog; it stays empty until a caller assigns it.
std::function<int(CValueEditorDialog&)>& CValueEditorDialog::Runner() {
    static std::function<int(CValueEditorDialog&)> runner;
    return runner;
}

int CValueEditorDialog::Run() {
    // A runner may never pass through done, so the size is remembered here explicitly.
    if (Runner()) {
        const int answer = Runner()(*this);
        RememberSize();
        return answer;
    }
    return exec();
}
