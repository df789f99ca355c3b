// The solution pane: the docking pane "解决方案" with the open solution as a
// tree (the solution, its filters, projects and document files) and the
// pane's commands on the selected nodes: open, open the containing folder,
// rename, add new or existing files, document groups, filters and projects,
// cut, copy, paste, drag, delete, set the active project, properties.
//
// Items carry the node they show (null for the root) and its kind. What the
// pane needs of the rest of the IDE (views, dialogs, the properties pane,
// the frame caption) it asks an ISolutionPaneHost for. Other parts set the
// refresh flag; the main frame's idle pass rebuilds the tree when it is set.
#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

#include "ide/ui/advancedtree.h"

class CAcceleratorList;
class CQSolution;
class CQFilter;
class CQProject;
class CQDocFile;
class CQDHistorySetting;
class CPropGridWndData;
class CSolutionView;
class CSolutionLabelDelegate;

// Item roles of the solution tree.
inline constexpr int kSolutionNodeKindRole = Qt::UserRole + 1;
inline constexpr int kSolutionImageRole = Qt::UserRole + 2;

enum : int { SOLUTION_NODE_ROOT = 0, SOLUTION_NODE_FILTER = 1, SOLUTION_NODE_DOC = 2 };

// Command ids of the pane (its context menu "解决方案管理器").
enum : uint32_t {
    ID_SLN_OPEN = 136,
    ID_SLN_SET_ACTIVE_PROJECT = 32879,
    ID_SLN_NEW_FILE = 32863,
    ID_SLN_NEW_PROJECT = 32864,
    ID_SLN_NEW_FILTER = 32865,
    ID_SLN_EXISTING_FILE = 32866,
    ID_SLN_EXISTING_PROJECT = 32867,
    ID_SLN_CUT = 57635,
    ID_SLN_COPY = 57634,
    ID_SLN_PASTE = 57637,
    ID_SLN_DELETE = 32801,
    ID_SLN_RENAME = 32868,
    ID_SLN_PROPERTIES = 135,
    ID_SLN_OPEN_FOLDER = 32877,
};

struct SOLUTION_PANE_COMMAND {
    uint32_t id;
    const char16_t* menu_text;
    uint32_t hotkey;  // virtual key + 0x2000 Ctrl, 0x4000 Alt, 0x8000 Shift; 0 for none
};

// The commands in menu order, ended by an entry with id 0.
const SOLUTION_PANE_COMMAND* gGetSolutionPaneCommands();

// What the pane asks of the rest of the IDE. Every operation has a harmless
// default.
class ISolutionPaneHost {
public:
    virtual ~ISolutionPaneHost() = default;
    // Opens the document in its project, in a document window.
    virtual void OpenDocument(CQDocFile* doc) {}
    virtual bool IsDocumentOpenInView(CQDocFile* doc) { return false; }
    // Closes the document's windows with the save question; false when the
    // user refused.
    virtual bool CloseDocumentViews(CQDocFile* doc) { return true; }
    // A document's file was renamed: its open window (with any unsaved
    // changes) goes on under the new path.
    virtual void OnDocumentRenamed(const std::u16string& old_path, const std::u16string& new_path) {}
    // Closes, with the save question, every document window of a filter's
    // subtree: its document files' windows and every window opened in one
    // of its projects (the filter itself when it is one). False when the
    // user refused.
    virtual bool CloseFilterViews(CQFilter* filter) { return true; }
    virtual void RemoveProjectFromBuildQueue(CQProject* project) {}
    virtual void ShowProjectProperties(CQProject* project) {}
    // Puts the data into the properties pane (null empties it); `raise`
    // also shows the pane.
    virtual void ShowInPropertiesPane(CPropGridWndData* data, bool raise) {}
    // The properties pane shows its data again.
    virtual void RefreshPropertiesPane() {}
    virtual void UpdateFrameTitle() {}
    // The new-document and new-project dialogs for a filter; the created
    // node or null.
    virtual CQDocFile* RunNewDocFileDialog(CQFilter* filter) { return nullptr; }
    virtual CQProject* RunNewProjectDialog(CQFilter* filter) { return nullptr; }
    // The file dialog filter of document files and groups (stored form).
    virtual std::u16string GetDocumentFileFilter() { return u"所有文件 (*.*)|*.*||"; }
    // The folder of the module of the project type's plug-in ("" for none).
    virtual std::u16string GetProjectPluginFolder(CQProject* project) { return u""; }
    // Shows the file in the desktop's file manager.
    virtual void OpenContainingFolder(const std::u16string& path) {}
    // The remembered folders; null: nothing is remembered.
    virtual CQDHistorySetting* GetHistorySetting() { return nullptr; }
    // Shows a text in the status bar.
    virtual void ShowStatusText(const char16_t* text) {}
};

// The tree of the pane.
class CSolutionTreeCtrl : public CMAdvancedTreeCtrl {
public:
    CSolutionTreeCtrl(CSolutionView* view, QWidget* parent);

    // A click on the label of the one selected item starts its label edit
    // once the double-click time has passed without a second click (as
    // with every tree whose labels can be edited).
    bool IsLabelEditPending() const { return label_edit_item_ != nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void OnItemClick(QTreeWidgetItem* item) override;
    bool CanStartDrag(QTreeWidgetItem* item) override;
    bool CanDropOn(QTreeWidgetItem* item, bool copy) override;
    void DropOn(QTreeWidgetItem* item, bool copy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CSolutionView;
    // The one column is as wide as the widest label, and at least as wide as
    // the view, so that whole rows show selected and long names scroll.
    void FitColumn();

    CSolutionView* view_;
    // The item that was the only selected one when the button went down.
    QTreeWidgetItem* sole_selected_at_press_ = nullptr;
    QTreeWidgetItem* label_edit_item_ = nullptr;
    QTimer* label_edit_timer_ = nullptr;
};

class CSolutionView : public QDockWidget {
public:
    static constexpr int kPaneId = 133;
    enum PasteMode : int { PASTE_EMPTY = 0, PASTE_COPY = 1, PASTE_CUT = 2 };

    explicit CSolutionView(QWidget* parent = nullptr);
    ~CSolutionView() override;

    CSolutionTreeCtrl* GetTree() const { return tree_; }
    CQSolution* GetSolution() const { return solution_; }
    // The solution the tree shows (null: none open); the paste buffer is
    // emptied and the tree rebuilt.
    void SetSolution(CQSolution* solution);
    // The rest of the IDE (null: harmless defaults).
    void SetHost(ISolutionPaneHost* host) { host_ = host ? host : &default_host_; }

    // Fills the tree from the solution, keeping the selected items and the
    // first visible item whose nodes still exist; drawing waits meanwhile.
    void RefreshTree();
    // The solution was opened or closed: the paste buffer is emptied and
    // the tree rebuilt.
    void OnSolutionChanged();
    // Other parts ask for a rebuild before the next insertion or idle pass.
    void SetRefreshNeeded() { refresh_needed_ = true; }
    bool IsRefreshNeeded() const { return refresh_needed_; }
    // Clears the flag; answers whether it was set.
    bool TakeRefreshNeeded();
    // The tree's text and background colours (0x00BBGGRR).
    void ApplyColors(uint32_t text, uint32_t back);

    // --- items and nodes ---
    QTreeWidgetItem* GetRootItem() const;
    QTreeWidgetItem* FindItemOfFilter(const CQFilter* filter) const;
    QTreeWidgetItem* FindItemOfDoc(const CQDocFile* doc) const;
    static int GetItemKind(const QTreeWidgetItem* item);
    static CQFilter* GetItemFilter(const QTreeWidgetItem* item);
    static CQDocFile* GetItemDoc(const QTreeWidgetItem* item);
    // The items a command works on: the root alone when it is selected,
    // else every selected item below it in tree order.
    std::vector<QTreeWidgetItem*> CollectCommandItems() const;

    // --- commands ---
    bool IsCommandEnabled(uint32_t command) const;
    // Runs a command of the pane; false when it is not the pane's or is
    // disabled now.
    bool RunCommand(uint32_t command);
    // The command of a hot-key code, 0 for none.
    static uint32_t FindCommandByHotkey(uint32_t code);
    // Whether a command is one of the pane's keyed commands (Enter, Ctrl+X,
    // Ctrl+C, Ctrl+V, Del, F2, Alt+Enter).
    static bool HasKeyedCommand(uint32_t command);
    // Enters the pane's keys into the main window's accelerator table (a
    // key or command already there keeps its entry).
    static void AddKeysTo(CAcceleratorList& keys);

    // Ends a label edit of an item with a new name; false when refused
    // (the reason was shown).
    bool RenameItem(QTreeWidgetItem* item, const std::u16string& new_name);
    // Starts the label edit of an item (only while a solution is open).
    bool BeginLabelEdit(QTreeWidgetItem* item);
    // Whether a change of the solution by the pane's command may run now:
    // not during a busy wait, as for every command (the status bar then
    // says so). Drops, pastes and label edits ask it as its commands do.
    bool MayRunNow(uint32_t command);

    // --- paste buffer ---
    int GetPasteMode() const { return paste_mode_; }
    int64_t GetPasteCount() const { return int64_t(paste_nodes_.size()); }
    // Fills the buffer from the selection (copy or cut).
    void FillPasteBuffer(PasteMode mode);
    // Pastes the buffer onto a target item (null: the root).
    void PasteOnto(QTreeWidgetItem* target);

    // The image of a node's item (see the item roles).
    const QIcon& GetImage(int index) const { return Images()[size_t(index)]; }

private:
    struct BufferedNode {
        CQFilter* filter;
        CQDocFile* doc;
    };

    friend class CSolutionTreeCtrl;
    friend class CSolutionSelectionListener;

    void AddFilterChildren(QTreeWidgetItem* parent_item, CQFilter* filter, CQFilter* active);
    const std::vector<QIcon>& Images() const;
    void SetItemLook(QTreeWidgetItem* item, int image);
    void OnItemExpandedChanged(QTreeWidgetItem* item, bool expanded);
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    void OnSelectionChanged(const std::vector<QTreeWidgetItem*>& items);
    void ShowContextMenu(const QPoint& global_pos);
    bool IsNodeInTree(const CQFilter* filter, const CQDocFile* doc) const;
    void PruneBuffer();
    void ForgetSubtree(CQFilter* filter, CQDocFile* doc);
    CPropGridWndData* MakePropertyData(QTreeWidgetItem* item);
    void SelectNode(CQFilter* filter, CQDocFile* doc);

    void DoOpen();
    void DoSetActiveProject();
    void DoNewFile();
    void DoNewProject();
    void DoNewFilter();
    void DoExistingFile();
    void DoExistingProject();
    void DoDelete();
    void DoRename();
    void DoProperties();
    void DoOpenFolder();

    bool RenameDocument(CQDocFile* doc, const std::u16string& new_name);
    bool RenameFilter(CQFilter* filter, const std::u16string& new_name);
    // The filter a new item goes into for the selected item (a document's
    // parent; the root for the root).
    CQFilter* TargetFilterOf(QTreeWidgetItem* item) const;

    CQSolution* solution_ = nullptr;
    ISolutionPaneHost default_host_;
    ISolutionPaneHost* host_ = &default_host_;
    CSolutionTreeCtrl* tree_;
    CSolutionLabelDelegate* label_delegate_ = nullptr;
    mutable std::vector<QIcon> icons_;  // see Images()
    PasteMode paste_mode_ = PASTE_EMPTY;
    std::vector<BufferedNode> paste_nodes_;
    bool refresh_needed_ = false;
    bool rebuilding_ = false;
};
