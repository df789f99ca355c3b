// The new project dialog: a project from one of the project types (or
// project wizards) the plug-ins offer, in the open solution or in a new
// solution around it; and the callback a wizard uses on the new project.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ide/core/plugincontract.h"
#include "ide/ui/basedialog.h"

class CImageListBox;
struct PROJECT_TYPE_SUPPORTER;
class CMainFrame;
class CQFilter;
class CQProject;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

// The names of a project type's initial-file list (names each ended by a
// zero, the list by an empty name). The walk is bounded: it reads at most
// kMaxInitialFiles names of at most kMaxInitialFileName units each, so a
// list without its closing empty name stops there. False when the list ran
// into a bound instead of its end (the names before it are kept).
inline constexpr size_t kMaxInitialFiles = 32;
inline constexpr size_t kMaxInitialFileName = 260;
bool gReadInitialFileList(const char16_t* list, std::vector<std::u16string>& names);

class CProjectWizardCallBack : public IProjectWizardCallBack {
public:
    explicit CProjectWizardCallBack(CQProject* project);
    const PROJECT_TYPE* GetProjectType() override;
    const char16_t* GetProjectFolder() override { return folder_.c_str(); }
    CTextPropertyTable* GetProjectSettings() override;
    bool AddFileToProject(const char16_t* filter_path, const char16_t* file_name) override;

private:
    CQProject* project_;
    std::u16string folder_;
};

class CNewProjectDialog : public CMBaseDialog {
public:
    // Solution choices (the entries' data).
    enum : int { kChoiceNewSolution = 29, kChoiceCurrentSolution = 30 };
    static constexpr int kImageSize = 32;

    // `target` receives the project (null: the solution's root).
    CNewProjectDialog(CMainFrame* frame, CQFilter* target, QWidget* parent = nullptr);

    QTreeWidget* GetTree() const { return tree_; }
    CImageListBox* GetTemplateList() const { return list_; }
    QPlainTextEdit* GetDescription() const { return description_; }
    QLineEdit* GetNameEdit() const { return name_; }
    QLineEdit* GetLocationEdit() const { return location_; }
    QComboBox* GetSolutionChoice() const { return solution_choice_; }
    QLineEdit* GetSolutionNameEdit() const { return solution_name_; }
    CQProject* GetCreatedProject() const { return created_; }

    // The OK steps; false (after its message) keeps the dialog open.
    bool CreateProject();

private:
    struct TEMPLATE {
        int type;    // index in the plug-in host's project types
        int wizard;  // -1: the plain project type
    };
    void FillTree();
    void FillList();
    void ShowDescription();
    void OnSolutionChoice();
    bool Refuse(int message, const char16_t* text = nullptr);
    void AddInitialFiles(CQProject* project, const PROJECT_TYPE_SUPPORTER& supporter);

    CMainFrame* frame_;
    CQFilter* target_;
    CQProject* created_ = nullptr;
    std::vector<std::vector<TEMPLATE>> nodes_;
    QTreeWidget* tree_;
    CImageListBox* list_;
    QPlainTextEdit* description_;
    QLineEdit* name_;
    QLineEdit* location_;
    QComboBox* solution_choice_;
    QLineEdit* solution_name_;
};
