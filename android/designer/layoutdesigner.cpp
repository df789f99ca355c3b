/*
 * Serves the layout designer's per-control calls. Each control's class setting heads a chain
 * linked by next. Measure, layout, draw and drop-target calls walk that chain and stop at the
 * first helper answering non-zero. If none answers, they fall back to the FrameLayout helper for
 * containers or the View helper for other controls. Property queries (padding, margins, minimum
 * sizes, visibility, text, colour) instead look up a design-helper interface along the chain, then
 * default or clamp its answer. PrepareLayoutPass resets a control tree before each pass.
 */
#include "android/designer/layoutdesigner.h"

#include <algorithm>

#include "android/designer/androidwincontrol.h"
#include "android/designer/wincontrolsetting.h"
#include "android/designer/widgethelpers.h"
#include "platform/wtext.h"

namespace {

// Runs `call` on each helper of the chain until one answers non-zero, then
// on the default helper.
template <typename Call>
int32_t Dispatch(const CAndroidWinControl* control, IComWinControlHelper* fallback, Call call) {
    // The walk starts at the control's own setting and follows next, skipping settings without a
    // helper. The first non-zero answer is returned, and no later helper or fallback is called.
    for (const CWinControlSetting* s = control->class_setting; s; s = s->next)
        if (s->helper)
            if (int32_t r = call(s->helper)) return r;
    // The fallback runs only when every helper of the chain answered 0. With no fallback the
    // answer is 0.
    return fallback ? call(fallback) : 0;
}

int32_t Align(const CAndroidWinControl* control, const char16_t* name, const char16_t* centre, const char16_t* far,
              const char16_t* near, int32_t* found) {
    // Maps the attribute to 0 for near, 1 for centre and 2 for far. For example, "right" under
    // p_horz_align gives 2 with *found 1. An absent or unknown value also answers 0 but sets
    // *found to 0, so a caller can tell a real near alignment from the default.
    const char16_t* v = control->GetAttrValue(name);
    int32_t result = -1;
    if (v) {
        if (gTextCmp(v, centre) == 0) result = 1;
        else if (gTextCmp(v, far) == 0) result = 2;
        else if (gTextCmp(v, near) == 0) result = 0;
    }
    if (found) *found = result >= 0 ? 1 : 0;
    return result >= 0 ? result : 0;
}

}  // namespace

IComWinControlHelper* CLayoutDesignerServices::DefaultHelper(const CAndroidWinControl* control) const {
    return control->IsContainer() ? frame_helper_ : view_helper_;
}

void* CLayoutDesignerServices::FindDesignHelper(const CWinControlSetting* setting, const HASHED_NAME& name) {
    // A setting without a helper is passed over. The first helper that answers the hashed
    // interface name decides the result.
    for (; setting; setting = setting->next)
        if (setting->helper)
            if (void* p = setting->helper->QueryInterface(name)) return p;
    return nullptr;
}

int32_t CLayoutDesignerServices::CanChangeAttr(CAndroidWinControl* control, const CWinControlDesignAttr* attr,
                                               const char16_t* value) {
    // The helper asked is the one of the setting that owns the attribute, not the control's class
    // chain. With no owner or no helper, any value may be set (1).
    IComWinControlHelper* h = attr && attr->owner ? attr->owner->helper : nullptr;
    return h ? h->CanChangeAttr(this, control, attr, value) : 1;
}

bool CLayoutDesignerServices::IsAttrShown(CAndroidWinControl* control, const CWinControlDesignAttr* attr) {
    IComWinControlHelper* h = attr && attr->owner ? attr->owner->helper : nullptr;
    // An attribute without an owning helper is always shown.
    return h ? h->IsAttrShown(this, control, attr) != 0 : true;
}

int32_t CLayoutDesignerServices::MeasureControl(IDesignCanvas* dc, CAndroidWinControl* control,
                                                const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    // 50 x 25 is written before dispatch, so these are the measured sizes left if no helper called
    // sets its own.
    control->measured_width = 50;
    control->measured_height = 25;
    return Dispatch(control, DefaultHelper(control),
                    [&](IComWinControlHelper* h) { return h->Measure(dc, this, control, width, height); });
}

int32_t CLayoutDesignerServices::LayoutControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) {
    UI_RECT stored = rect;
    // The stored rect is at least 4 wide and 4 high; the comparison is done in int64 so left + 4
    // cannot overflow. For example, left 10 and right 12 is stored as right 14. The helpers still
    // receive the caller's rect unchanged.
    if (int64_t(stored.right) < int64_t(stored.left) + 4) stored.right = stored.left + 4;
    if (int64_t(stored.bottom) < int64_t(stored.top) + 4) stored.bottom = stored.top + 4;
    control->rect = stored;
    return Dispatch(control, DefaultHelper(control),
                    [&](IComWinControlHelper* h) { return h->LayoutChildren(dc, this, control, rect); });
}

int32_t CLayoutDesignerServices::DrawControl(IDesignCanvas* dc, CAndroidWinControl* control, const UI_RECT& rect) {
    return Dispatch(control, DefaultHelper(control),
                    [&](IComWinControlHelper* h) { return h->Draw(dc, this, control, rect); });
}

bool CLayoutDesignerServices::GetDropTarget(CAndroidWinControl* container, int32_t x, int32_t y, DROP_TARGET& target) {
    return Dispatch(container, DefaultHelper(container),
                    [&](IComWinControlHelper* h) { return h->GetDropTarget(this, container, x, y, target); }) != 0;
}

void CLayoutDesignerServices::GetPadding(CAndroidWinControl* control, UI_RECT& padding) {
    // The default is 3 on each side. Whatever the View interface writes is then raised to at least
    // 1, so a helper answer of 0 becomes 1 and 5 stays 5.
    padding = UI_RECT{3, 3, 3, 3};
    if (auto* v = static_cast<IComDesignHelper_View*>(
            FindDesignHelper(control->class_setting, IComDesignHelper_View::InterfaceName())))
        v->GetPadding(control, padding);
    padding.left = std::max(padding.left, 1);
    padding.top = std::max(padding.top, 1);
    padding.right = std::max(padding.right, 1);
    padding.bottom = std::max(padding.bottom, 1);
}

int64_t CLayoutDesignerServices::GetMinWidth(CAndroidWinControl* control) {
    auto* v = static_cast<IComDesignHelper_View*>(
        FindDesignHelper(control->class_setting, IComDesignHelper_View::InterfaceName()));
    // Without a View interface in the chain there is no minimum (0); the same holds for the height
    // and visibility queries below.
    return v ? v->GetMinWidth(control) : 0;
}

int64_t CLayoutDesignerServices::GetMinHeight(CAndroidWinControl* control) {
    auto* v = static_cast<IComDesignHelper_View*>(
        FindDesignHelper(control->class_setting, IComDesignHelper_View::InterfaceName()));
    return v ? v->GetMinHeight(control) : 0;
}

int32_t CLayoutDesignerServices::GetVisibility(CAndroidWinControl* control) {
    auto* v = static_cast<IComDesignHelper_View*>(
        FindDesignHelper(control->class_setting, IComDesignHelper_View::InterfaceName()));
    return v ? v->GetVisibility(control) : 0;
}

void CLayoutDesignerServices::GetMargins(CAndroidWinControl* control, UI_RECT& margins) {
    margins = UI_RECT{3, 3, 3, 3};
    // Margins are asked of the parent's class chain through its ViewGroup interface, not of the
    // control's own chain.
    if (auto* g = static_cast<IComDesignHelper_ViewGroup*>(
            FindDesignHelper(control->GetParentClassSetting(), IComDesignHelper_ViewGroup::InterfaceName())))
        g->GetMargins(control, margins);
    // The floor here is 3, so a helper margin of 0 still yields 3.
    margins.left = std::max(margins.left, 3);
    margins.top = std::max(margins.top, 3);
    margins.right = std::max(margins.right, 3);
    margins.bottom = std::max(margins.bottom, 3);
}

const char16_t* CLayoutDesignerServices::GetText(CAndroidWinControl* control) {
    auto* t = static_cast<IComDesignHelper_TextView*>(
        FindDesignHelper(control->class_setting, IComDesignHelper_TextView::InterfaceName()));
    // With no TextView interface in the chain the text is empty.
    return t ? t->GetText(control) : u"";
}

uint32_t CLayoutDesignerServices::GetTextColor(CAndroidWinControl* control) {
    auto* t = static_cast<IComDesignHelper_TextView*>(
        FindDesignHelper(control->class_setting, IComDesignHelper_TextView::InterfaceName()));
    // White is answered when no TextView interface is found or it reports no colour. The helper's
    // output is used only when it returns true.
    uint32_t colour = 0xFFFFFF;
    if (t && t->GetTextColor(control, colour)) return colour;
    return 0xFFFFFF;
}

int32_t CLayoutDesignerServices::GetHorzAlign(CAndroidWinControl* control, int32_t* found) {
    return Align(control, u"p_horz_align", u"center_horizontal", u"right", u"left", found);
}

int32_t CLayoutDesignerServices::GetVertAlign(CAndroidWinControl* control, int32_t* found) {
    return Align(control, u"p_vert_align", u"center_vertical", u"bottom", u"top", found);
}

int32_t CLayoutDesignerServices::GetLayoutHorzAlign(CAndroidWinControl* control, int32_t* found) {
    return Align(control, u"p_layout_horz_align", u"center_horizontal", u"right", u"left", found);
}

int32_t CLayoutDesignerServices::GetLayoutVertAlign(CAndroidWinControl* control, int32_t* found) {
    return Align(control, u"p_layout_vert_align", u"center_vertical", u"bottom", u"top", found);
}

void CLayoutDesignerServices::PrepareLayoutPass(CAndroidWinControl* root) {
    // For each control, sizes are first resolved from the design attributes and the helper cache
    // is dropped, then the measured sizes are zeroed.
    gResolveLayoutSizes(root);
    root->DiscardHelperCache();
    root->measured_width = 0;
    root->measured_height = 0;
    // Recurses into every child, depth first, so the whole subtree is prepared before measuring
    // starts.
    for (int64_t i = 0; i < root->GetChildCount(); ++i) PrepareLayoutPass(root->GetChild(i));
}
