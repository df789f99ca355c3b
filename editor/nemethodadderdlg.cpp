/*
 * Builds the method adder dialog: a tree item for each class with its methods below it, and each
 * item tagged with its class index and method index (-1 on class items) under two user roles.
 * Changing the selection refreshes the description and the OK button through OnSelectionChanged.
 * The OK button or a double click goes through OnOk, which records the chosen method and class and
 * accepts, or shows a message when no method is selected. gRunNEMethodAdder runs the dialog
 * modally unless a runner has been installed with gSetNEMethodAdderRunner.
 */
#include "editor/nemethodadderdlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/uiservices.h"
#include "progdoc/prgelement.h"

namespace {

// Null means the dialog runs through exec.
NEMethodAdderRunner g_method_adder_runner = nullptr;

QString ToEditText(const std::u16string& text) {
    // The descriptions end their lines with "\r\n"; the edit wants "\n".
    QString out = QString::fromUtf16(text.data(), qsizetype(text.size()));
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// The roles hold indexes into classes_ rather than pointers, and MethodOf bounds-checks them.
constexpr int kClassRole = Qt::UserRole + 1;
constexpr int kMethodRole = Qt::UserRole + 2;

}  // namespace

void gSetNEMethodAdderRunner(NEMethodAdderRunner runner) { g_method_adder_runner = runner; }

bool gRunNEMethodAdder(CMethodAdderDialog& dialog) {
    if (g_method_adder_runner) return g_method_adder_runner(dialog);
    return dialog.exec() == QDialog::Accepted;
}

CMethodAdderDialog::CMethodAdderDialog(const NE_ADDER_REQUEST& request, std::vector<NE_ADDER_CLASS> classes,
                                       QWidget* parent)
    : QDialog(parent), request_(request), classes_(std::move(classes)) {
    setWindowTitle(ToEditText(gNEAdderCaption(request_)));
    resize(520, 420);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    description_ = new QPlainTextEdit(this);
    description_->setReadOnly(true);
    ok_ = new QPushButton(QString::fromUtf16(u"添加(&A)"), this);
    ok_->setDefault(true);
    auto* close = new QPushButton(QString::fromUtf16(u"关闭(&C)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tree_, 3);
    layout->addWidget(description_, 2);
    layout->addLayout(buttons);

    for (size_t c = 0; c < classes_.size(); ++c) {
        auto* class_item = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf16(classes_[c].cls->GetText())));
        class_item->setData(0, kClassRole, int(c));
        class_item->setData(0, kMethodRole, -1);
        for (size_t m = 0; m < classes_[c].methods.size(); ++m) {
            auto* item = new QTreeWidgetItem(class_item, QStringList(ToEditText(classes_[c].methods[m].label)));
            item->setData(0, kClassRole, int(c));
            item->setData(0, kMethodRole, int(m));
        }
        class_item->setExpanded(true);
    }
    // The first item is a class, so OK starts disabled.
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { OnOk(); });
    connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Called once directly because setCurrentItem ran before the signal was connected.
    OnSelectionChanged();
}

const NE_ADDER_METHOD* CMethodAdderDialog::MethodOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const int c = item->data(0, kClassRole).toInt();
    const int m = item->data(0, kMethodRole).toInt();
    // Class items store -1 as the method, so they fail here and give null.
    if (c < 0 || size_t(c) >= classes_.size() || m < 0 || size_t(m) >= classes_[size_t(c)].methods.size())
        return nullptr;
    return &classes_[size_t(c)].methods[size_t(m)];
}

void CMethodAdderDialog::OnSelectionChanged() {
    QTreeWidgetItem* item = tree_->currentItem();
    std::u16string text;
    if (const NE_ADDER_METHOD* method = MethodOf(item)) {
        // A label ending in '*' marks a method the class already has, and the button shows the
        // jump text instead of the add text.
        const bool exists = !method->label.empty() && method->label.back() == u'*';
        ok_->setText(QString::fromUtf16(exists ? u"跳转(&G)" : u"添加(&A)"));
        ok_->setEnabled(true);
        text = gNEAdderMethodText(request_, *method);
    } else if (item) {
        ok_->setEnabled(false);
        const int c = item->data(0, kClassRole).toInt();
        // A class item shows its class text; with no item selected, the request's empty text is
        // shown.
        if (c >= 0 && size_t(c) < classes_.size()) text = gNEAdderClassText(request_, classes_[size_t(c)].cls);
    } else {
        ok_->setEnabled(false);
        text = gNEAdderEmptyText(request_);
    }
    description_->setPlainText(ToEditText(text));
    // The cursor goes to the start so a long description shows from its top.
    QTextCursor cursor = description_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    description_->setTextCursor(cursor);
}

void CMethodAdderDialog::OnOk() {
    QTreeWidgetItem* item = tree_->currentItem();
    const NE_ADDER_METHOD* method = MethodOf(item);
    // Requiring a parent also rejects top-level items, which are classes.
    if (!method || !item->parent()) {
        if (IUiServices* ui = gGetUiServices()) {
            MESSAGE_BOX_REQUEST box{this, MessageBoxKind::Information, MessageBoxButtons::Ok, MESSAGE_BOX_OK,
                                    u"", u"没有选择任何方法定义成员"};
            ui->ShowMessageBox(box);
        }
        return;
    }
    chosen_method_ = method->method;
    // The class comes from the item's class role, so it is the one the method was listed under.
    chosen_class_ = classes_[size_t(item->data(0, kClassRole).toInt())].cls;
    accept();
}
