// What the design surface needs of the dialog that owns it: the designer
// services, the selection, the context menu, the insertions a drop makes
// and the palette zone of a palette drag.
#pragma once

#include <cstdint>

class CAndroidWinControl;
class CLayoutDesignerServices;
class CWinControlSetting;
class QPoint;
class QWidget;

// Where a dropped control goes relative to the anchor control.
enum : int32_t {
    INSERT_BEFORE = 0,
    INSERT_AFTER = 1,
    INSERT_INTO = 2,
};

class IDesignSurfaceOwner {
public:
    virtual CLayoutDesignerServices* GetDesignServices() = 0;
    // Whether "clip_child_control" is on.
    virtual bool IsClipChildControl() = 0;

    virtual int64_t GetSelectionCount() = 0;
    virtual CAndroidWinControl* GetSelected(int64_t index) = 0;
    virtual bool IsSelected(CAndroidWinControl* control) = 0;
    // Selects only the control (none: clears the selection).
    virtual void SelectOnly(CAndroidWinControl* control) = 0;
    virtual void AddToSelection(CAndroidWinControl* control) = 0;
    virtual void RemoveFromSelection(CAndroidWinControl* control) = 0;
    // The context menu at a point of the surface's viewport.
    virtual void ShowContextMenu(const QPoint& client) = 0;

    // A new control of the class relative to the anchor, in one undo step.
    virtual void InsertNewControl(CWinControlSetting* setting, CAndroidWinControl* anchor, int32_t mode) = 0;
    // Moves (or copies) the selected controls relative to the anchor.
    virtual void MoveSelection(CAndroidWinControl* anchor, int32_t mode, bool copy) = 0;

    // The palette window of a palette drag (may be null) and what dropping
    // over it means: whether dropping is allowed at the point (in palette
    // coordinates); `released` when the button went up there.
    virtual QWidget* GetPaletteWindow() = 0;
    virtual bool OnPaletteDragOver(const QPoint& point, bool released) = 0;
    // The control of the content tree's item under a global point of a
    // palette drag (the tree takes drops from the palette too); none when
    // the point is not over an item.
    virtual CAndroidWinControl* GetTreeDropTarget(const QPoint& global) {
        (void)global;
        return nullptr;
    }

protected:
    ~IDesignSurfaceOwner() = default;
};
