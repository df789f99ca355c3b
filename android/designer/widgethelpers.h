// The plug-in's five widget helpers (View, ViewGroup, TextView,
// LinearLayout, FrameLayout) and the measuring rules they share.
#pragma once

#include <cstdint>

#include "android/designer/controlhelper.h"

// Shared answers: accepts every change, shows every row, handles nothing
// else, and leaves output attributes as they are.
class CWCHelperBase : public CCommonBase, public IComWinControlHelper {
public:
    void* QueryInterface(const HASHED_NAME&) override { return nullptr; }
    int32_t CanChangeAttr(ILayoutDesigner*, CAndroidWinControl*, const CWinControlDesignAttr*,
                          const char16_t*) override {
        return 1;
    }
    int32_t IsAttrShown(ILayoutDesigner*, CAndroidWinControl*, const CWinControlDesignAttr*) override { return 1; }
    int32_t Measure(IDesignCanvas*, ILayoutDesigner*, CAndroidWinControl*, const MEASURE_LIMIT&,
                    const MEASURE_LIMIT&) override {
        return 0;
    }
    int32_t LayoutChildren(IDesignCanvas*, ILayoutDesigner*, CAndroidWinControl*, const UI_RECT&) override { return 0; }
    int32_t Draw(IDesignCanvas*, ILayoutDesigner*, CAndroidWinControl*, const UI_RECT&) override { return 0; }
    int32_t GetDropTarget(ILayoutDesigner*, CAndroidWinControl*, int32_t, int32_t, DROP_TARGET&) override { return 0; }
    int32_t ToOutputAttrs(CAndroidWinControl*, int32_t, void*) override { return 1; }
    uint32_t GetHelperId() const override { return helper_id_; }
    void SetHelperId(uint32_t id) override { helper_id_ = id; }

private:
    uint32_t helper_id_ = 0;
};

class CWCHelper_View : public CWCHelperBase, public IComDesignHelper_View {
public:
    void* QueryInterface(const HASHED_NAME& name) override;
    const HELPER_INFO* GetHelperInfo() override;
    int32_t Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                    const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) override;
    int32_t Draw(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                 const UI_RECT& rect) override;
    void GetPadding(CAndroidWinControl* control, UI_RECT& padding) override;
    int64_t GetMinWidth(CAndroidWinControl* control) override;
    int64_t GetMinHeight(CAndroidWinControl* control) override;
    int32_t GetVisibility(CAndroidWinControl* control) override;
};

class CWCHelper_ViewGroup : public CWCHelperBase, public IComDesignHelper_ViewGroup {
public:
    void* QueryInterface(const HASHED_NAME& name) override;
    const HELPER_INFO* GetHelperInfo() override;
    int32_t IsAttrShown(ILayoutDesigner* designer, CAndroidWinControl* control,
                        const CWinControlDesignAttr* attr) override;
    int32_t GetDropTarget(ILayoutDesigner* designer, CAndroidWinControl* container, int32_t x, int32_t y,
                          DROP_TARGET& target) override;
    int32_t ToOutputAttrs(CAndroidWinControl* control, int32_t self, void* context) override;
    void GetMargins(CAndroidWinControl* control, UI_RECT& margins) override;
};

class CWCHelper_TextView : public CWCHelperBase, public IComDesignHelper_TextView {
public:
    void* QueryInterface(const HASHED_NAME& name) override;
    const HELPER_INFO* GetHelperInfo() override;
    int32_t Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                    const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) override;
    int32_t Draw(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                 const UI_RECT& rect) override;
    int32_t ToOutputAttrs(CAndroidWinControl* control, int32_t self, void* context) override;
    const char16_t* GetText(CAndroidWinControl* control) override;
    bool GetTextColor(CAndroidWinControl* control, uint32_t& colour) override;
};

class CWCHelper_LinearLayout : public CWCHelperBase {
public:
    const HELPER_INFO* GetHelperInfo() override;
    int32_t IsAttrShown(ILayoutDesigner* designer, CAndroidWinControl* control,
                        const CWinControlDesignAttr* attr) override;
    int32_t Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                    const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) override;
    int32_t LayoutChildren(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                           const UI_RECT& rect) override;
    int32_t GetDropTarget(ILayoutDesigner* designer, CAndroidWinControl* container, int32_t x, int32_t y,
                          DROP_TARGET& target) override;
    int32_t ToOutputAttrs(CAndroidWinControl* control, int32_t self, void* context) override;
};

class CWCHelper_FrameLayout : public CWCHelperBase {
public:
    const HELPER_INFO* GetHelperInfo() override;
    int32_t Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                    const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) override;
    int32_t LayoutChildren(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                           const UI_RECT& rect) override;
    int32_t ToOutputAttrs(CAndroidWinControl* control, int32_t self, void* context) override;
};

// The five helpers in their fixed order, offered as one group.
class CWidgetHelperSet : public IComWinControlHelperGroup {
public:
    CWidgetHelperSet();
    int64_t GetHelperCount() override { return 5; }
    IComWinControlHelper* GetHelper(int64_t index) override { return all_[index]; }
    IComWinControlHelper* const* GetHelpers() const { return all_; }

    CWCHelper_View view;
    CWCHelper_ViewGroup view_group;
    CWCHelper_TextView text_view;
    CWCHelper_LinearLayout linear_layout;
    CWCHelper_FrameLayout frame_layout;

private:
    IComWinControlHelper* all_[5];
};

// --- shared rules ---

// A measured size within an axis' limit: exactly its size, at most its size,
// or the value itself when the axis is not limited.
int64_t gApplyMeasureLimit(const MEASURE_LIMIT& limit, int64_t value);

// The measure limit of one axis of a child: parent mode and size, the space
// taken already (used, padding, margins) and the child's layout size.
MEASURE_LIMIT gChildAxisLimit(const MEASURE_LIMIT& parent, int64_t taken, int64_t child_size);
// Measures a child with limits derived from the parent's and the space used.
void gMeasureChildInLimits(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* child,
                           const MEASURE_LIMIT& parent_width, const MEASURE_LIMIT& parent_height, int64_t used_width,
                           int64_t used_height);
// Sets the control's layout width and height from its design attributes.
void gResolveLayoutSizes(CAndroidWinControl* control);
// Joins two alignment attributes into one gravity output attribute and
// removes both.
void gCombineGravity(CAndroidWinControl* control, const char16_t* horz_name, const char16_t* vert_name,
                     const char16_t* output_name);
// An attribute read as a number (stopping at the first non-numeric unit);
// `present` tells whether it has a value.
double gReadAttrNumber(const CAndroidWinControl* control, const char16_t* name, bool* present);
// Truncates toward zero, clamped to a sane pixel range (NaN gives 0).
int64_t gTruncToPixels(double value);
// A horizontal LinearLayout answers false: one whose "orientation" value is
// exactly "horizontal", or that has none (Android's default).
bool gIsVerticalLinear(const CAndroidWinControl* control);
// The integer a helper keeps for a control between measuring and placing.
void gSetHelperCacheInt(CAndroidWinControl* control, uint32_t id, int64_t value);
int64_t gGetHelperCacheInt(CAndroidWinControl* control, uint32_t id, int64_t missing);
// The LinearLayout helper's record (shared with its own source).
const HELPER_INFO* gLinearLayoutHelperInfo();
