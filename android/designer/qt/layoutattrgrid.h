// The attribute grid of the layout designer: the attributes of the selected
// controls, in a group of their own attributes and a group of those they
// hold for their container, each split into sections by class. With several
// controls selected only the sections all of them have are shown, with the
// values on which all agree. An edit goes to the editing model, which
// applies it to the whole selection as one undo step.
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "android/designer/qt/layoutattrvalue.h"

class CLayoutEditModel;
class CWinControlDesignAttr;

class CLayoutAttrGrid : public QTreeWidget {
public:
    CLayoutAttrGrid(CLayoutEditModel* model, int name_percent, QWidget* parent = nullptr);

    // The colour picker ("其它...": colours 0x00BBGGRR) and the file picker
    // of drawable rows (answers the chosen path, "" when cancelled); tests
    // replace the Qt dialogs.
    using PickColour = std::function<bool(QWidget* parent, uint32_t initial, uint32_t& colour)>;
    using PickFile = std::function<std::u16string(QWidget* parent, const std::u16string& start)>;
    void SetPickColour(PickColour pick) { pick_colour_ = std::move(pick); }
    void SetPickFile(PickFile pick) { pick_file_ = std::move(pick); }
    // The folder that file rows are shown and stored relative to (with its
    // trailing '/'; empty: paths stay as picked).
    void SetBaseFolder(const std::u16string& folder) { base_folder_ = folder; }
    // The browse button of a file row: picks a file starting at the row's
    // file and stores it relative to the base folder.
    void BrowseRowFile(QTreeWidgetItem* row);

    // Receives the help text of the current row ("" when nothing is selected).
    void SetHelpSink(std::function<void(const std::u16string&)> sink) { help_ = std::move(sink); }
    void Rebuild();
    void RefreshValues();
    int GetNameColumnPercent() const;
    void SetNameColumnPercent(int percent);

    // The row of an attribute (the flag item row with `item` >= 0), or the
    // name row for a null attribute; null when not shown.
    QTreeWidgetItem* FindRow(const char16_t* attr_name, int64_t item = -1) const;
    QTreeWidgetItem* GetNameRow() const;
    std::u16string GetRowText(QTreeWidgetItem* row) const;
    // What typing (or picking) a text in a row does.
    void CommitRowText(QTreeWidgetItem* row, const std::u16string& text);
    // The same for the text of a row's editor, from inside the item view's
    // commit of that editor.
    void CommitEditorText(QTreeWidgetItem* row, const std::u16string& text);
    // Before the dialog closes: the text of an editor still open is taken
    // as Enter takes it. False when a text was refused (also one the editor
    // was opened again on after its refusal, untouched since): its box shows
    // (or is about to) and the editor opens on it again.
    bool SettleEditor();
    // The widgets whose press settles the editor (the dialog's 确定 and
    // 取消): a refused text still in the editor when one of them takes the
    // focus is refused again then, as the press's click would find it.
    void SetSettlingWidgets(const std::vector<QWidget*>& widgets);
    bool IsFocusOnSettlingWidget() const;
    // The list entries of a row (empty for free text).
    std::vector<std::u16string> GetRowChoices(QTreeWidgetItem* row) const;
    // The help text shown for a row.
    std::u16string MakeHelpText(QTreeWidgetItem* row) const;
    QTreeWidgetItem* RowAt(const QModelIndex& index) const { return itemFromIndex(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct RowInfo {
        const CWinControlDesignAttr* attr = nullptr;
        int64_t item = -1;
        LayoutRowKind kind = LayoutRowKind::None;
        bool name_row = false;
    };
    RowInfo Info(const QTreeWidgetItem* row) const;
    void AddGroup(bool self_group);
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const RowInfo& info, const std::u16string& label,
                            const std::u16string& desc);
    std::u16string CommonValue(const CWinControlDesignAttr* attr, int64_t item) const;
    bool AppliesToAll(const CWinControlDesignAttr* attr) const;
    void RefreshRow(QTreeWidgetItem* row, bool parent_enabled);
    // After a refused text: the reason in a message box, then (once the
    // item view has finished with the editor that committed the text) the
    // row's editor open again with the text selected, so that the focus and
    // the next keys are the cell's. A text from an editor is refused only
    // after the view's commit: a box inside it takes the focus, which
    // closes that editor under the view's feet.
    void RefuseAndEditAgain(const CWinControlDesignAttr* attr, int64_t item, const std::u16string& typed,
                            const std::u16string& reason);

    CLayoutEditModel* model_;
    int name_percent_;
    PickColour pick_colour_;
    PickFile pick_file_;
    std::u16string base_folder_;
    std::vector<QPointer<QWidget>> settling_;
    bool refreshed_ = false;
    bool committing_editor_ = false;
    // Refusals whose editor has not been opened again yet.
    int pending_refusals_ = 0;
    std::function<void(const std::u16string&)> help_;
};
