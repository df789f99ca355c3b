/*
 * Builds an open dialog from Qt's own widgets with an extra row below the file list holding a
 * read-only preview and a button. Each change of the current file refreshes the preview from
 * PreviewText. The button sets go_to_data_folder_ and rejects the dialog, so a caller that sees a
 * rejection asks IsGoToDataFolder to tell it from a cancel. Entering a folder clears the flag
 * again.
 */
#include "ide/ui/docgroupview.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "foundation/membuffer.h"
#include "ide/core/solution/docgroup.h"
#include "ide/ui/qtext.h"

CDocGroupViewDialog::CDocGroupViewDialog(QWidget* parent) : QFileDialog(parent) {
    // Qt's own dialog is required: only it has the grid layout the extra row is added to below.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, false);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    auto* extra = new QWidget(this);
    auto* layout = new QGridLayout(extra);
    layout->setContentsMargins(8, 0, 8, 20);
    layout->addWidget(new QLabel(gToQString(u"当前文档组文件信息:"), extra), 0, 0);
    data_folder_ = new QPushButton(gToQString(u"转到项目插件数据目录(&P)"), extra);
    layout->addWidget(data_folder_, 0, 1, Qt::AlignRight);
    preview_ = new QPlainTextEdit(extra);
    preview_->setObjectName(QStringLiteral("groupPreview"));
    preview_->setReadOnly(true);
    preview_->setMaximumHeight(110);
    layout->addWidget(preview_, 1, 0, 1, 2);
    // The row goes below the last one and spans every column; if the dialog's layout is not a grid
    // the row is not added.
    if (auto* grid = qobject_cast<QGridLayout*>(this->layout())) grid->addWidget(extra, grid->rowCount(), 0, 1, -1);
    QObject::connect(this, &QFileDialog::currentChanged, this,
                     [this](const QString& path) { UpdatePreview(gFromQString(path)); });
    // A later folder change clears a request for the data folder.
    QObject::connect(this, &QFileDialog::directoryEntered, this, [this] { go_to_data_folder_ = false; });
    QObject::connect(data_folder_, &QPushButton::clicked, this, [this] {
        go_to_data_folder_ = true;
        // Rejected, not accepted: no file is chosen, and the flag tells the caller why the dialog
        // closed.
        reject();
    });
}

std::u16string CDocGroupViewDialog::PreviewText(const std::u16string& path) {
    QFileInfo info(gToQString(path));
    // Folders, missing paths and hidden files all give an empty preview.
    if (!info.exists() || !info.isFile() || info.isHidden()) return std::u16string();
    QString name = info.fileName();
    // The extension is compared ignoring case, so "A.QGRP" is described as a group file.
    if (name.size() >= 5 && name.endsWith(QStringLiteral(".qgrp"), Qt::CaseInsensitive)) {
        CMemBuffer text;
        gDescribeDocGroupFile(path, text);
        return text.GetText();
    }
    return u"不为文档组文件";
}

void CDocGroupViewDialog::UpdatePreview(const std::u16string& path) {
    preview_->setPlainText(gToQString(PreviewText(path)));
    // The cursor goes to the start so a long summary shows its beginning.
    preview_->moveCursor(QTextCursor::Start);
}
