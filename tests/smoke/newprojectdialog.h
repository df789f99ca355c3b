// The new project dialog as the smoke tests fill it in.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "ide/ui/imagelistbox.h"
#include "ide/ui/newprojectdialog.h"

// Fills the new project dialog as a user does (the blank Android project,
// named Hello unless named otherwise, at `location`, in a new solution Hello
// or the solution chosen) and presses OK; the
// dialog's result, rejected for any other dialog. `template_row` receives
// the template's row in the list (-1 when the list lacks it).
inline int FillNewProjectDialog(QDialog& shown, const std::string& location, int* template_row = nullptr,
                                const QString& name = QStringLiteral("Hello"),
                                int solution_choice = CNewProjectDialog::kChoiceNewSolution) {
    auto* dialog = dynamic_cast<CNewProjectDialog*>(&shown);
    if (!dialog) return QDialog::Rejected;
    CImageListBox* list = dialog->GetTemplateList();
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == QStringLiteral("空白安卓项目")) row = i;
    if (template_row) *template_row = row;
    list->setCurrentRow(row);
    dialog->GetNameEdit()->setText(name);
    dialog->GetLocationEdit()->setText(QString::fromStdString(location));
    QComboBox* choice = dialog->GetSolutionChoice();
    for (int i = 0; i < choice->count(); ++i)
        if (choice->itemData(i).toInt() == solution_choice) choice->setCurrentIndex(i);
    dialog->GetSolutionNameEdit()->setText(QStringLiteral("Hello"));
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("确定(&O)")) button->click();
    return dialog->result();
}
