#include "ide/ui/finddialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "ide/core/messagetable.h"
#include "ide/ui/qtext.h"

CMFindDialog::CMFindDialog(QWidget* parent) : QWidget(parent) {
    auto* layout = new QFormLayout(this);
    find_ = new QComboBox(this);
    find_->setEditable(true);
    find_->setObjectName(QStringLiteral("findText"));
    replace_ = new QComboBox(this);
    replace_->setEditable(true);
    replace_->setObjectName(QStringLiteral("replaceText"));
    replace_mode_ = new QCheckBox(this);
    layout->addRow(find_);
    layout->addRow(replace_mode_, replace_);
    SetReplaceMode(false);
}

bool CMFindDialog::IsReplaceMode() const { return replace_mode_->isChecked(); }

void CMFindDialog::SetReplaceMode(bool replace) {
    replace_mode_->setChecked(replace);
    replace_->setEnabled(replace);
}

void CMFindDialog::FillContentTypes() {}

void CMFindDialog::UpdatePass() {}

void CMFindDialog::ApplyDialogFont() { setFont(QApplication::font()); }

CMDialogBar::CMDialogBar(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pane%1").arg(kPaneId));
    setWindowTitle(gToQString(gGetIdeMessage(7)));
    dialog_ = new CMFindDialog(this);
    setWidget(dialog_);
}
