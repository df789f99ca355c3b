// The new document dialog: an empty document of one of the document types
// that the document plug-ins offer, written to a file, put into a project
// and opened.
#pragma once

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

#include "ide/ui/basedialog.h"

class CImageListBox;
class CMainFrame;
class CQDocFile;
class CQFilter;
class CQProject;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
struct DOC_TYPE;

class CNewDocFileDialog : public CMBaseDialog {
public:
    static constexpr int kImageSize = 32;

    // `target` receives the file (null: the chosen project).
    CNewDocFileDialog(CMainFrame* frame, CQFilter* target, QWidget* parent = nullptr);

    QTreeWidget* GetTree() const { return tree_; }
    CImageListBox* GetTemplateList() const { return list_; }
    QPlainTextEdit* GetDescription() const { return description_; }
    QLineEdit* GetNameEdit() const { return name_; }
    QLineEdit* GetLocationEdit() const { return location_; }
    QComboBox* GetProjectChoice() const { return project_choice_; }
    CQDocFile* GetCreatedFile() const { return created_; }
    // Selects the template entry of a document type extension; false when
    // the list has none.
    bool SelectTemplate(const char16_t* extension);

    // The OK steps; false (after its message) keeps the dialog open.
    bool CreateDocument();

private:
    struct TEMPLATE {
        int manager;
        int type;
    };
    void FillTree();
    void FillList();
    void UpdateEnabledStates();
    void ShowDescription();
    CQProject* ChosenProject() const;
    // Where a new document goes first: the remembered folder when no
    // project is chosen or it lies in the chosen project's folder, else
    // that project's folder.
    std::u16string StartLocation() const;
    // The location follows the project choice until the user changes it.
    void UpdateStartLocation();
    const DOC_TYPE* TypeOf(int row, int* manager) const;
    bool Refuse(int message, const char16_t* text = nullptr);

    CMainFrame* frame_;
    CQFilter* target_;
    CQDocFile* created_ = nullptr;
    std::vector<std::vector<TEMPLATE>> nodes_;
    QTreeWidget* tree_;
    CImageListBox* list_;
    QPlainTextEdit* description_;
    QLineEdit* name_;
    QLineEdit* location_;
    QComboBox* project_choice_;
    QString start_location_;  // the location the dialog put in
};
