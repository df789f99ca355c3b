// The editing model of the layout designer: the layout variants of one
// window class, the edited variant, the selection, the designer's own
// clipboard and the undo log that records every structural edit, rename,
// attribute change and variant change. Free of Qt: the dialog shows what it
// reports through ILayoutEditView.
//
// Controls are addressed across variants by their identity: the copies of
// one control in different variants carry the same identity.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "android/designer/androidwincontrol.h"
#include "progdoc/undolog.h"

class CLayoutDesignerServices;
class CWinControlDesignAttr;
class CWinControlSetting;

// Change records of the undo log.
enum : int32_t {
    LAYOUT_UNDO_ATTRIBUTE = 1,
    LAYOUT_UNDO_RENAME = 2,
    LAYOUT_UNDO_DELETE = 3,
    LAYOUT_UNDO_INSERT = 4,
    LAYOUT_UNDO_VARIANT_DELETED = 5,
    LAYOUT_UNDO_VARIANT_ADDED = 6,
    LAYOUT_UNDO_QUALIFIER = 7,
};

// What an undo or redo step needs refreshed.
enum : int32_t {
    LAYOUT_REFRESH_ATTRIBUTES = 0x1,  // surface and grid
    LAYOUT_REFRESH_STRUCTURE = 0x2,   // surface and tree
};

class ILayoutEditView {
public:
    virtual void OnSelectionChanged() = 0;
    // Flags LAYOUT_REFRESH_*.
    virtual void OnLayoutChanged(int32_t refresh) = 0;
    // The edited variant or the variant list changed.
    virtual void OnVariantsChanged() = 0;
    virtual void OnPreviewSizeChanged() = 0;
    // A refused edit (a message box in the dialog).
    virtual void ReportError(const std::u16string& text) = 0;
    // The undo state changed (the title shows whether there are changes).
    virtual void OnModifiedChanged() = 0;
    virtual void Beep() = 0;

protected:
    ~ILayoutEditView() = default;
};

class CLayoutEditModel : public IDocSupportUndo {
public:
    CLayoutEditModel() = default;
    ~CLayoutEditModel();
    CLayoutEditModel(const CLayoutEditModel&) = delete;
    CLayoutEditModel& operator=(const CLayoutEditModel&) = delete;

    void SetView(ILayoutEditView* view) { view_ = view; }
    void SetServices(CLayoutDesignerServices* services) { services_ = services; }
    CLayoutDesignerServices* GetServices() const { return services_; }

    CAndroidWinLayoutGroup& GetGroup() { return group_; }
    int64_t GetVariantCount() const { return group_.GetLayoutCount(); }
    int64_t GetCurrentIndex() const { return current_; }
    CAndroidWinLayout* GetCurrent() const;
    // Shows another variant; the root becomes the selection.
    void SetCurrentVariant(int64_t index);
    // width | height << 16
    int64_t GetPreviewSize() const { return preview_size_; }
    void SetPreviewSize(int64_t size);

    // --- selection (controls of the edited variant)
    const std::vector<CAndroidWinControl*>& GetSelection() const { return selection_; }
    void SetSelection(std::vector<CAndroidWinControl*> controls);
    bool IsSelected(const CAndroidWinControl* control) const;
    // The selected controls below the root without those inside a selected
    // control, depth first.
    std::vector<CAndroidWinControl*> GetTopMostSelection() const;
    void SelectAll();

    // --- edits; each is one undo step
    // A new control of the palette class relative to the anchor (modes of
    // the surface: 0 before, 1 after, 2 into as the first child).
    bool InsertNewControl(CWinControlSetting* setting, CAndroidWinControl* anchor, int32_t mode);
    // Moves (or copies) the selection relative to the anchor.
    bool MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy);
    bool DeleteSelection();
    void CopySelection();
    bool CutSelection();
    bool HasClipboard() const { return !clipboard_.empty(); }
    bool Paste(int32_t mode);
    // False (with a reported error) for an invalid or taken name.
    bool RenameControl(CAndroidWinControl* control, const char16_t* name);
    // For every selected control: `item` -1 sets the text, else the text
    // "true"/"false" adds or removes flag item `item`.
    bool SetControlAttribute(const CWinControlDesignAttr* attr, int64_t item, const char16_t* text);

    bool CanUndo() const { return GetUndoLog().CanUndo(); }
    bool CanRedo() const { return GetUndoLog().CanRedo(); }
    bool UndoStep();
    bool RedoStep();

    // What OK leaves on the trees: "ctrl_id" on every non-root control with
    // children, "parent_id" on every control below a non-root parent.
    void NumberControls();

    // IDocSupportUndo
    void ApplyUndoRecord(int direction, int32_t kind, const uint8_t* data, int64_t length, void* context) override;
    int32_t MergeUndoRecords(const UNDO_RECORD&, const UNDO_RECORD&, CMemBuffer&) override { return 0; }

    // Building blocks, also for the variant commands.
    int64_t BeginEdit();
    bool CommitEdit(int64_t marker);
    int64_t FindVariantIndex(const CAndroidWinLayout* layout) const;
    // A new variant with a copy of the source variant's tree.
    bool AddVariantCopy(int64_t source, const char16_t* qualifier);
    bool DeleteVariant(int64_t index);
    bool SetVariantQualifier(int64_t index, const char16_t* qualifier);

private:
    // A control's own copy in one variant, named by the variant's qualifier.
    struct VariantCopy {
        std::u16string qualifier;
        std::unique_ptr<CAndroidWinControl> control;
        CWinControlSetting* container_setting;
    };
    // A copied control: the edited variant's copy, and the copies the other
    // variants have of it, so that a paste gives each variant its own
    // attributes and children (the edited variant's copy goes where a
    // variant had none).
    struct ClipItem {
        std::unique_ptr<CAndroidWinControl> control;
        CWinControlSetting* container_setting;
        std::vector<VariantCopy> variants;
        // Where each copied control stood in the order of members when it
        // was copied (by its identity then).
        std::map<uint64_t, int64_t> ranks;
    };
    using Clipboard = std::vector<ClipItem>;
    // One control of a paste with its subtree, as one variant receives it.
    struct PastedTree {
        std::unique_ptr<CAndroidWinControl> control;
        CWinControlSetting* container_setting;
    };

    void Snapshot(CMemBuffer& out) const;
    void RestoreSnapshot(const CMemBuffer& data);
    void FillClipboard(Clipboard& clip, const std::vector<CAndroidWinControl*>& controls) const;
    void DeleteControls(const std::vector<uint64_t>& identities);
    bool PasteControls(Clipboard& clip, uint64_t target, int32_t mode);
    // Moves the controls of these identities relative to the target in every
    // variant that has the target, each variant its own controls.
    bool MoveControls(const std::vector<uint64_t>& identities, uint64_t target, int32_t mode);
    // New identities for a control and its subtree; an identity met again
    // (the same control in another variant's copy) gets the same new one.
    void GiveFreshIdentities(CAndroidWinControl* control, std::map<uint64_t, uint64_t>& renumbered);
    // The copies a variant receives from a clipboard: its own ones, the
    // edited variant's where it has none, each control once, and every
    // control that any copy of the paste holds.
    static std::vector<PastedTree> ArrangeForVariant(const Clipboard& clip, const std::u16string& qualifier,
                                                     const std::vector<const CAndroidWinControl*>& sources,
                                                     const std::map<uint64_t, int64_t>& ranks);
    void RecordControl(int64_t variant, CAndroidWinControl* control, int32_t kind);
    void RecordVariant(int64_t variant, int32_t kind);
    bool WriteVariant(const CAndroidWinLayout* layout, CMemBuffer& out) const;
    CAndroidWinLayout* ReadVariant(const uint8_t* data, int64_t length);
    void RemoveFromSelection(CAndroidWinControl* control);
    bool DragTo(CAndroidWinControl* target, int32_t mode, bool copy, Clipboard* clip);
    void SetAttributeOn(CAndroidWinControl* control, const CWinControlDesignAttr* attr, const char16_t* value,
                        bool record);
    void Changed(int32_t refresh);

    ILayoutEditView* view_ = nullptr;
    CLayoutDesignerServices* services_ = nullptr;
    CAndroidWinLayoutGroup group_;
    int64_t current_ = -1;
    int64_t preview_size_ = 320 | (480 << 16);
    std::vector<CAndroidWinControl*> selection_;
    Clipboard clipboard_;
    int64_t pending_marker_ = 0;
    int32_t edit_depth_ = 0;
};

// What OK leaves on the trees of a group (see CLayoutEditModel::NumberControls).
void gNumberLayoutControls(CAndroidWinLayoutGroup& group);
