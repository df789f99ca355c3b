// Widget helpers: the design-time behaviour of one Android widget class
// (which attribute names it brings, whether an attribute row applies, how a
// control is measured, placed and drawn, where a dragged control drops, and
// how design attributes become layout-file attributes), and the interfaces
// around them. Helpers never call each other: they go through the designer
// services (ILayoutDesigner), which pick the helper of a control's class.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/textproptable.h"
#include "platform/uiservices.h"

class CAndroidWinControl;
class CWinControlDesignAttr;
class ILayoutDesigner;

// Layout sizes of a control: >= 0 pixels, or one of these.
enum : int64_t {
    LAYOUT_SIZE_WRAP_CONTENT = -1,
    LAYOUT_SIZE_MATCH_PARENT = -2,
};

// Measure modes.
enum : int32_t {
    MEASURE_UNSPECIFIED = 0,
    MEASURE_EXACTLY = 1,
    MEASURE_AT_MOST = 2,
};

struct MEASURE_LIMIT {
    int32_t mode;
    int64_t size;
};

// Where a dragged control would go: before child `index` (the child count
// appends), the indicator relative to the container, and attributes for the
// dropped control.
struct DROP_TARGET {
    int64_t index = 0;
    UI_RECT indicator;
    CUniqueTextPropertyTable attrs;
};

// Text drawing flags (the desktop's values).
enum : uint32_t {
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_SINGLELINE = 0x20,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
};

// What measuring and drawing need of a paint device; the design surface
// implements it over its painter, tests with a fixed-width font.
class IDesignCanvas {
public:
    // Size of a single line of text in the current font.
    virtual void GetTextExtent(const char16_t* text, int64_t length, int32_t& cx, int32_t& cy) = 0;
    // Draws a single line into the rectangle with DT_* flags.
    virtual void DrawText(const char16_t* text, const UI_RECT& rect, uint32_t format) = 0;

protected:
    ~IDesignCanvas() = default;
};

// One attribute name of a helper, with its name hash.
struct HELPER_ATTR_NAME {
    const char16_t* text;
    uint32_t hash;
};

// The record every helper class answers: its versioned name and the
// attribute names (and value keywords) it brings.
struct HELPER_INFO {
    const char16_t* name;
    int64_t count;
    const HELPER_ATTR_NAME* names;
};

// True when the helper's table holds the name (whole text, exact case).
bool gHelperInfoHasName(const HELPER_INFO& info, const char16_t* name);

class IComWinControlHelper : public IComInterfaceBase, public IInterfaceQuerier {
public:
    DECLARE_INTERFACE_ID("IComWinControlHelper.1")

    // Slot 0 (QueryInterface) answers the asked design-helper interface.
    virtual const HELPER_INFO* GetHelperInfo() = 0;
    // Every call that can decline answers 0 so that the next class up the
    // chain is tried.
    virtual int32_t CanChangeAttr(ILayoutDesigner* designer, CAndroidWinControl* control,
                                  const CWinControlDesignAttr* attr, const char16_t* value) = 0;
    virtual int32_t IsAttrShown(ILayoutDesigner* designer, CAndroidWinControl* control,
                                const CWinControlDesignAttr* attr) = 0;
    virtual int32_t Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                            const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) = 0;
    virtual int32_t LayoutChildren(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                   const UI_RECT& rect) = 0;
    virtual int32_t Draw(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                         const UI_RECT& rect) = 0;
    virtual int32_t GetDropTarget(ILayoutDesigner* designer, CAndroidWinControl* container, int32_t x, int32_t y,
                                  DROP_TARGET& target) = 0;
    // Turns design attributes into "@" output attributes; self 1 for the
    // attributes of the class's own controls, 0 for those of its children.
    // When the layout is written, the context is a CMemBuffer that a helper
    // which refuses may fill with the reason (the build reports it).
    virtual int32_t ToOutputAttrs(CAndroidWinControl* control, int32_t self, void* context) = 0;
    // The handle the helper registry gives (0 until registered).
    virtual uint32_t GetHelperId() const = 0;
    virtual void SetHelperId(uint32_t id) = 0;

protected:
    ~IComWinControlHelper() = default;
};

// A set of helpers offered by one plug-in.
class IComWinControlHelperGroup : public IComInterfaceBase {
public:
    DECLARE_INTERFACE_ID("IComWinControlHelperGroup.1")
    virtual int64_t GetHelperCount() = 0;
    virtual IComWinControlHelper* GetHelper(int64_t index) = 0;

protected:
    ~IComWinControlHelperGroup() = default;
};

// The design-helper interfaces, reached through a helper's QueryInterface.
class IComDesignHelper_View : public IComInterfaceBase {
public:
    DECLARE_INTERFACE_ID("IComDesignHelper_View.1")
    virtual void GetPadding(CAndroidWinControl* control, UI_RECT& padding) = 0;
    virtual int64_t GetMinWidth(CAndroidWinControl* control) = 0;
    virtual int64_t GetMinHeight(CAndroidWinControl* control) = 0;
    // 0 visible, 1 invisible, 2 gone.
    virtual int32_t GetVisibility(CAndroidWinControl* control) = 0;

protected:
    ~IComDesignHelper_View() = default;
};

class IComDesignHelper_ViewGroup : public IComInterfaceBase {
public:
    DECLARE_INTERFACE_ID("IComDesignHelper_ViewGroup.1")
    virtual void GetMargins(CAndroidWinControl* control, UI_RECT& margins) = 0;

protected:
    ~IComDesignHelper_ViewGroup() = default;
};

class IComDesignHelper_TextView : public IComInterfaceBase {
public:
    DECLARE_INTERFACE_ID("IComDesignHelper_TextView.1")
    virtual const char16_t* GetText(CAndroidWinControl* control) = 0;
    // Answers whether "textColor" holds a valid colour (0x00BBGGRR).
    virtual bool GetTextColor(CAndroidWinControl* control, uint32_t& colour) = 0;

protected:
    ~IComDesignHelper_TextView() = default;
};

// The services through which the designer, its grid and the helpers ask for
// a control's design-time behaviour; each picks the first helper along the
// control's class chain that handles the call.
class ILayoutDesigner {
public:
    virtual int32_t CanChangeAttr(CAndroidWinControl* control, const CWinControlDesignAttr* attr,
                                  const char16_t* value) = 0;
    virtual bool IsAttrShown(CAndroidWinControl* control, const CWinControlDesignAttr* attr) = 0;
    virtual int32_t MeasureControl(IDesignCanvas* dc, CAndroidWinControl* control, const MEASURE_LIMIT& width,
                                   const MEASURE_LIMIT& height) = 0;
    virtual int32_t LayoutControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) = 0;
    virtual int32_t DrawControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) = 0;
    virtual bool GetDropTarget(CAndroidWinControl* container, int32_t x, int32_t y, DROP_TARGET& target) = 0;
    virtual void GetPadding(CAndroidWinControl* control, UI_RECT& padding) = 0;
    virtual int64_t GetMinWidth(CAndroidWinControl* control) = 0;
    virtual int64_t GetMinHeight(CAndroidWinControl* control) = 0;
    virtual int32_t GetVisibility(CAndroidWinControl* control) = 0;
    virtual void GetMargins(CAndroidWinControl* control, UI_RECT& margins) = 0;
    virtual const char16_t* GetText(CAndroidWinControl* control) = 0;
    virtual uint32_t GetTextColor(CAndroidWinControl* control) = 0;
    // 0 left/top, 1 centre, 2 right/bottom; *found 1 for a recognised value.
    virtual int32_t GetHorzAlign(CAndroidWinControl* control, int32_t* found) = 0;
    virtual int32_t GetVertAlign(CAndroidWinControl* control, int32_t* found) = 0;
    virtual int32_t GetLayoutHorzAlign(CAndroidWinControl* control, int32_t* found) = 0;
    virtual int32_t GetLayoutVertAlign(CAndroidWinControl* control, int32_t* found) = 0;

protected:
    ~ILayoutDesigner() = default;
};
