// The layout designer dialog: the palette, the design surface with its
// preview-size chooser, the tab with the attribute grid and the variant
// list with the control tree, the message pane, the splitters between them
// and OK/Cancel. Editing goes through the editing model and its undo log.
#pragma once

#include <QDialog>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "android/plugin/previewsize.h"
#include "android/designer/qt/designsurfaceowner.h"
#include "android/designer/qt/drawerwindow.h"
#include "android/designer/qt/layouteditmodel.h"
#include "android/designer/qt/trackbar.h"
#include "android/precompile/messageouter.h"

class CLayoutAttrGrid;
class CLayoutContentTreeCtrl;
class CMOuputEdit;
class CPADesignerWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// What the dialog edits and the settings it starts from.
struct LAYOUT_DESIGNER_CONTENT {
    std::u16string class_name;
    // The widget classes (not owned); hidden ones get no palette entry.
    std::vector<CWinControlSetting*> settings;
    // Classes that may not be created ("@禁止创建对象").
    std::vector<CWinControlSetting*> not_creatable;
    CLayoutDesignerServices* services = nullptr;
    bool clip_child_control = false;
    CPreviewSizeList user_sizes;
    int64_t preview_size = 0;  // width | height << 16; 0: 320 x 480
    std::u16string last_qualifier;
    int32_t palette_width = 200;
    int32_t right_width = 250;
    int32_t message_height = 100;
    int32_t grid_name_percent = 50;
    // The window's stored size: width 0 maximises it, -1 keeps the default.
    int32_t window_width = -1;
    int32_t window_height = 0;
    // The caller loaded the widget classes and layouts and gave the load
    // headings (before their messages) itself.
    bool headings_given = false;
    // The folder of the window class's document (with its '/'): file
    // attributes are stored relative to it.
    std::u16string base_folder;
};

// What the dialog leaves for the settings when it closes.
struct LAYOUT_DESIGNER_STATE {
    CPreviewSizeList user_sizes;
    int64_t preview_size = 0;
    std::u16string last_qualifier;
    int32_t palette_width = 0, right_width = 0, message_height = 0, grid_name_percent = 0;
    int32_t window_width = 0, window_height = 0;  // width 0: maximised
};

// Command ids of the designer.
enum : int32_t {
    DESIGNER_CMD_UNDO = 57643,
    DESIGNER_CMD_REDO = 57644,
    DESIGNER_CMD_SELECT_ALL = 57642,
    DESIGNER_CMD_CUT = 57635,
    DESIGNER_CMD_COPY = 57634,
    DESIGNER_CMD_PASTE = 32780,
    DESIGNER_CMD_PASTE_AFTER = 32778,
    DESIGNER_CMD_PASTE_BEFORE = 32779,
    DESIGNER_CMD_DELETE = 32772,
};

class CLayoutDesignerDialog : public QDialog,
                              public ITrackBarNotify,
                              public IDrawerNotify,
                              public IMessageOuter,
                              public IDesignSurfaceOwner,
                              public ILayoutEditView {
public:
    explicit CLayoutDesignerDialog(QWidget* parent = nullptr);
    ~CLayoutDesignerDialog() override;

    // Takes over the variants of the group (the group is left empty) and
    // shows them. False (nothing loaded) without a variant.
    bool Load(LAYOUT_DESIGNER_CONTENT& content, CAndroidWinLayoutGroup& group);

    CLayoutEditModel& GetModel() { return model_; }
    CPADesignerWindow* GetSurface() const { return surface_; }
    CDrawerWindow* GetDrawer() const { return drawer_; }
    CLayoutContentTreeCtrl* GetTree() const { return tree_; }
    CLayoutAttrGrid* GetGrid() const { return grid_; }
    CMOuputEdit* GetMessages() const { return messages_; }
    QComboBox* GetPreviewCombo() const { return size_combo_; }
    std::vector<std::u16string> GetPaletteGroups() const { return groups_; }

    bool IsCommandAvailable(int32_t command);
    void RunCommand(int32_t command);
    // OK: numbers the controls and accepts when anything changed; otherwise
    // it is a cancel.
    void OnOk();
    // Cancel: asks before changes are dropped.
    void reject() override;
    void SetPreviewSize(int64_t size);
    std::u16string GetTitleText() const;
    // The settings to keep for the next time.
    int32_t GetPaletteWidth() const { return palette_width_; }
    int32_t GetRightWidth() const { return right_width_; }
    int32_t GetMessageHeight() const { return message_height_; }
    std::u16string GetEditedQualifier() const;
    const CPreviewSizeList& GetUserSizes() const { return user_sizes_; }
    // The sizes, panes, preview size and variant to keep in the settings.
    LAYOUT_DESIGNER_STATE GetState() const;
    // The image of a widget class in the palette and the tree: its icon file
    // (magenta transparent), or a drawn square when it has none.
    QIcon IconOf(const CWinControlSetting* setting) const;
    // Names the place of a message's element in the message pane.
    void SetMessagePlace(std::function<std::u16string(const CPrgElement*)> place) { place_ = std::move(place); }
    // Asks for a qualifier (the qualifier build dialog as a picker); false
    // when cancelled. Replaceable in tests.
    using PickQualifier = std::function<bool(QWidget* parent, std::u16string& qualifier)>;
    void SetPickQualifier(PickQualifier pick) { pick_qualifier_ = std::move(pick); }
    // The variant buttons: rename the selected variant's qualifier, copy the
    // selected variant under a new qualifier.
    void RenameVariant();
    // Deletes the variant of the list's row (the default one or the last one
    // refused with the reason).
    void DeleteVariant();
    void CopyVariant();
    CImageListBox* GetVariantList() const { return variants_; }

    // ITrackBarNotify
    void OnTrackBarMoved(bool vertical, int32_t old_position, int32_t new_position, int32_t bar_id) override;
    // IDrawerNotify
    void OnDrawerGroupOpened(int64_t index, const std::u16string& name) override;
    void OnDrawerItemDrag(CWinControlSetting* setting) override;
    // IMessageOuter: counts errors and warnings and shows
    // the text in the message pane.
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override;
    int64_t GetErrorCount() const { return error_count_; }
    int64_t GetWarningCount() const { return warning_count_; }
    // IDesignSurfaceOwner
    CLayoutDesignerServices* GetDesignServices() override { return services_; }
    bool IsClipChildControl() override { return clip_; }
    int64_t GetSelectionCount() override { return int64_t(model_.GetSelection().size()); }
    CAndroidWinControl* GetSelected(int64_t index) override { return model_.GetSelection()[size_t(index)]; }
    bool IsSelected(CAndroidWinControl* control) override { return model_.IsSelected(control); }
    void SelectOnly(CAndroidWinControl* control) override;
    void AddToSelection(CAndroidWinControl* control) override;
    void RemoveFromSelection(CAndroidWinControl* control) override;
    void ShowContextMenu(const QPoint& client) override;
    void InsertNewControl(CWinControlSetting* setting, CAndroidWinControl* anchor, int32_t mode) override;
    void MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy) override;
    QWidget* GetPaletteWindow() override;
    CAndroidWinControl* GetTreeDropTarget(const QPoint& global) override;
    bool OnPaletteDragOver(const QPoint& point, bool released) override;
    // ILayoutEditView
    void OnSelectionChanged() override;
    void OnLayoutChanged(int32_t refresh) override;
    void OnVariantsChanged() override;
    void OnPreviewSizeChanged() override;
    void ReportError(const std::u16string& text) override;
    void OnModifiedChanged() override;
    void Beep() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Arrange();
    void FillPreviewCombo();
    void FillVariantList();
    void UpdateVariantButtons();
    void UpdateSelectionDisplay();
    void UpdateTitle();
    bool HandleKey(QKeyEvent* event);
    void ShowError(const std::u16string& text);

    CLayoutEditModel model_;
    CLayoutDesignerServices* services_ = nullptr;
    bool clip_ = false;
    bool loaded_ = false;
    std::u16string class_name_;
    std::vector<CWinControlSetting*> palette_;
    std::vector<std::u16string> groups_;
    CPreviewSizeList user_sizes_;
    std::function<std::u16string(const CPrgElement*)> place_;
    mutable std::map<const CWinControlSetting*, QIcon> icons_;
    PickQualifier pick_qualifier_;
    // Refuses a qualifier that names the folder of another variant than
    // `own_row` for aapt (the same text, or one aapt reads as the same:
    // letter case, leading zeros, an implied version), selecting that one.
    bool IsQualifierTaken(const std::u16string& qualifier, int64_t own_row = -1);
    // The edited variant when the variant list was last filled.
    int64_t listed_current_ = -1;
    int64_t error_count_ = 0;
    int64_t warning_count_ = 0;
    int32_t palette_width_ = 200;
    int32_t right_width_ = 250;
    int32_t message_height_ = 100;

    QLabel* palette_label_;
    CDrawerWindow* drawer_;
    QLabel* size_label_;
    QComboBox* size_combo_;
    CPADesignerWindow* surface_;
    QTabWidget* tabs_;
    QLineEdit* selection_edit_;
    CLayoutAttrGrid* grid_;
    QWidget* grid_envelope_;
    CImageListBox* variants_;
    QPushButton* rename_button_;
    QPushButton* copy_button_;
    QPushButton* delete_button_;
    QPushButton* switch_button_;
    CLayoutContentTreeCtrl* tree_;
    CMOuputEdit* messages_;
    QPushButton* ok_;
    QPushButton* cancel_;
    CTrackBar* left_bar_;
    CTrackBar* right_bar_;
    CTrackBar* bottom_bar_;
};
