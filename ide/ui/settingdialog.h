// The settings dialog: a tree of settings pages (the IDE's and the plug-ins'
// groups for the options command, or one page for the current project's
// properties), each page editing a copy of one settings group in a property
// grid. Only Apply, OK or a confirmed page switch write a copy back; the
// dialog remembers its size and the grid's column split.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ide/ui/basedialog.h"
#include "ide/ui/propertygrid.h"

class CEditingPropTable;
class CQDHistorySetting;
class CQProject;
class CTessorApp;
class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// A node of the settings tree: a name, the group it edits (may be none) and
// its children; while shown, the editing copy of the group.
class CSettingDataItem {
public:
    // With `owns_table` the node destroys the table with itself.
    explicit CSettingDataItem(const std::u16string& name, CEditingPropTable* table = nullptr,
                              bool owns_table = false);
    ~CSettingDataItem();
    CSettingDataItem(const CSettingDataItem&) = delete;
    CSettingDataItem& operator=(const CSettingDataItem&) = delete;

    CSettingDataItem* AddChild(const std::u16string& name, CEditingPropTable* table = nullptr);
    const std::u16string& GetName() const { return name_; }
    CEditingPropTable* GetTable() const { return table_; }
    const std::vector<std::unique_ptr<CSettingDataItem>>& GetChildren() const { return children_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    CSimplePropGridData* GetCopy() const { return copy_; }
    // A new editing copy of the table (the old one released).
    CSimplePropGridData* MakeCopy();
    void ReleaseCopy();

    // Optional: a dialog of its own for the page.
    std::function<void(QWidget* owner)> custom;
    // Optional: runs when the node's table was written (a page saved, or
    // reset).
    std::function<void(CSettingDataItem& node)> on_saved;

private:
    std::u16string name_;
    CEditingPropTable* table_;
    bool owns_table_;
    std::vector<std::unique_ptr<CSettingDataItem>> children_;
    CSimplePropGridData* copy_ = nullptr;
    bool modified_ = false;
};

class CSettingDialog : public CMBaseDialog, private IPropGridDataListener {
public:
    static constexpr int kMinWidth = 600;
    static constexpr int kMinHeight = 500;

    // `history` keeps the size and the column split.
    CSettingDialog(CSettingDataItem* root, const std::u16string& caption, CQDHistorySetting* history,
                   QWidget* parent = nullptr);
    ~CSettingDialog() override;

    QTreeWidget* GetTree() const { return tree_; }
    CPropGrid* GetGrid() const { return grid_; }
    QComboBox* GetSectionList() const { return sections_; }
    QPushButton* GetApplyButton() const { return apply_; }
    QPushButton* GetResetButton() const { return reset_; }
    QPushButton* GetCustomButton() const { return custom_; }
    CSettingDataItem* GetShownNode() const { return shown_; }
    bool IsSinglePage() const { return single_; }

    // Selects the tree item of a node (the page switch asks about changes).
    bool SelectNode(CSettingDataItem* node);
    // Writes the shown page's copy into its node when the grid changed it.
    void SavePage();
    // Resets the shown page to its defaults after the question.
    void ResetPage();
    // Jumps to a section of the section list.
    void JumpToSection(int index);

    void done(int result) override;
    // The name column's share of the grid in percent (20..80): the stored
    // one at first, then the user's drags; every page keeps it.
    int GetSplitPercent() const { return split_percent_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the name column to the kept share of the grid's width.
    void ApplySplit();
    void OnPropGridDataChanged(CPropGridData* data, const char16_t* key) override;
    void FillTree(QTreeWidgetItem* parent, CSettingDataItem* node);
    void ShowPage(CSettingDataItem* node);
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void StoreGeometry();
    int NameColumnPercent() const;

    CSettingDataItem* root_;
    CQDHistorySetting* history_;
    bool single_;
    bool filling_ = false;
    CSettingDataItem* shown_ = nullptr;
    QTreeWidget* tree_;
    QComboBox* sections_;
    CPropGrid* grid_;
    QPushButton* custom_;
    QPushButton* reset_;
    QPushButton* apply_;
    bool stored_ = false;
    int split_percent_ = 40;
    bool applying_split_ = false;
};

// The options tree: "系统及插件属性" with the IDE's groups under "系统" and
// a branch per plug-in; history groups and groups without items are left
// out, and so is a branch without groups.
std::unique_ptr<CSettingDataItem> gBuildOptionsTree(CTessorApp& core);
// The page of a project's properties: its type's settings group over the
// project's settings table (written back, only the values that differ
// from the type's defaults, when the page is saved). Null when the type
// has no settings group.
std::unique_ptr<CSettingDataItem> gBuildProjectSettingsPage(CQProject* project);
// Whether a node or one below it was changed.
bool gIsSettingTreeModified(const CSettingDataItem& node);
// Runs the options dialog; changed settings are saved to their files.
void gRunOptionsDialog(CTessorApp& core, QWidget* parent);
// Runs the properties dialog of a project; false when its type has no
// settings group.
bool gRunProjectSettingsDialog(CTessorApp& core, CQProject* project, QWidget* parent);
