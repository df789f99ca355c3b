// The designer services: each finds the widget helper for a control along
// its class chain and supplies the defaults when no class helps. The layout
// designer dialog builds on this class.
#pragma once

#include <cstdint>

#include "android/designer/controlhelper.h"

class CWinControlSetting;

class CLayoutDesignerServices : public ILayoutDesigner {
public:
    // The helpers used when no class of a chain handles a call: the
    // FrameLayout helper for containers, the View helper otherwise.
    CLayoutDesignerServices(IComWinControlHelper* view_helper, IComWinControlHelper* frame_helper)
        : view_helper_(view_helper), frame_helper_(frame_helper) {}
    CLayoutDesignerServices(const CLayoutDesignerServices&) = delete;
    CLayoutDesignerServices& operator=(const CLayoutDesignerServices&) = delete;

    int32_t CanChangeAttr(CAndroidWinControl* control, const CWinControlDesignAttr* attr,
                          const char16_t* value) override;
    bool IsAttrShown(CAndroidWinControl* control, const CWinControlDesignAttr* attr) override;
    int32_t MeasureControl(IDesignCanvas* dc, CAndroidWinControl* control, const MEASURE_LIMIT& width,
                           const MEASURE_LIMIT& height) override;
    int32_t LayoutControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) override;
    int32_t DrawControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) override;
    bool GetDropTarget(CAndroidWinControl* container, int32_t x, int32_t y, DROP_TARGET& target) override;
    void GetPadding(CAndroidWinControl* control, UI_RECT& padding) override;
    int64_t GetMinWidth(CAndroidWinControl* control) override;
    int64_t GetMinHeight(CAndroidWinControl* control) override;
    int32_t GetVisibility(CAndroidWinControl* control) override;
    void GetMargins(CAndroidWinControl* control, UI_RECT& margins) override;
    const char16_t* GetText(CAndroidWinControl* control) override;
    uint32_t GetTextColor(CAndroidWinControl* control) override;
    int32_t GetHorzAlign(CAndroidWinControl* control, int32_t* found) override;
    int32_t GetVertAlign(CAndroidWinControl* control, int32_t* found) override;
    int32_t GetLayoutHorzAlign(CAndroidWinControl* control, int32_t* found) override;
    int32_t GetLayoutVertAlign(CAndroidWinControl* control, int32_t* found) override;

    // Sizes from the design attributes for the control and its subtree, and
    // the helpers' caches emptied: what runs before each layout pass.
    void PrepareLayoutPass(CAndroidWinControl* root);

    virtual ~CLayoutDesignerServices() = default;

private:
    IComWinControlHelper* DefaultHelper(const CAndroidWinControl* control) const;
    // The first interface `name` answered along the chain from `setting`.
    static void* FindDesignHelper(const CWinControlSetting* setting, const HASHED_NAME& name);

    IComWinControlHelper* view_helper_;
    IComWinControlHelper* frame_helper_;
};
