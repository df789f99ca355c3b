// The LinearLayout helper: measures children one after another along the
// orientation, shares the free space among weighted children, places them,
// and finds drop positions between them.
#include <algorithm>
#include <cmath>

#include "android/designer/androidwincontrol.h"
#include "android/designer/wincontrolsetting.h"
#include "android/designer/widgethelpers.h"
#include "platform/wtext.h"
#include "foundation/numutil.h"

namespace {

// Weights at or below this count as no weight, so a zero or tiny layout_weight neither takes a
// share of the free space nor triggers the second measuring pass.
constexpr double kWeightEpsilon = 0.000001;

// False when either text is null, so a missing name never matches.
bool SameText(const char16_t* a, const char16_t* b) { return a && b && gTextCmp(a, b) == 0; }


// One axis view of controls and rectangles: `main` runs along the
// orientation, `cross` across it.
struct Axis {
    // True makes height the main axis and width the cross axis; false swaps them.
    bool vertical;
    // Returns a reference so the measuring code can set a child's main size temporarily and put it
    // back afterwards.
    int64_t& LayoutMain(CAndroidWinControl* c) const { return vertical ? c->layout_height : c->layout_width; }
    int64_t LayoutCross(CAndroidWinControl* c) const { return vertical ? c->layout_width : c->layout_height; }
    int64_t MeasuredMain(const CAndroidWinControl* c) const { return vertical ? c->measured_height : c->measured_width; }
    int64_t MeasuredCross(const CAndroidWinControl* c) const { return vertical ? c->measured_width : c->measured_height; }
    // Adds the two edges of a margin or padding rectangle along the axis, widened to 64 bits
    // before the addition.
    int64_t MainSum(const UI_RECT& r) const { return vertical ? int64_t(r.top) + r.bottom : int64_t(r.left) + r.right; }
    int64_t CrossSum(const UI_RECT& r) const { return vertical ? int64_t(r.left) + r.right : int64_t(r.top) + r.bottom; }
};

// Maps main and cross limits back to the width-then-height order that MeasureControl takes.
void MeasureAxes(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* c, const Axis& a,
                 const MEASURE_LIMIT& main, const MEASURE_LIMIT& cross) {
    if (a.vertical) designer->MeasureControl(dc, c, cross, main);
    else designer->MeasureControl(dc, c, main, cross);
}

// Measures in up to three passes. It sums the children along the axis, then shares any free space
// among weighted children and remeasures them. Finally it remeasures the children that match the
// layout across the axis. The content length is cached under helper_id for LayoutChildren.
void MeasureLinear(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* layout, uint32_t helper_id,
                   const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    const Axis a{gIsVerticalLinear(layout)};
    const MEASURE_LIMIT& main_limit = a.vertical ? height : width;
    const MEASURE_LIMIT& cross_limit = a.vertical ? width : height;
    const bool main_exact = main_limit.mode == MEASURE_EXACTLY;
    const bool cross_exact = cross_limit.mode == MEASURE_EXACTLY;
    // Horizontal layouts under an exact width add lengths plainly.
    const bool plain = !a.vertical && main_exact;
    // Unless plain, a negative addition never shrinks the total: total 100 with add -20 stays 100,
    // but becomes 80 when plain.
    auto grow = [&](int64_t total, int64_t add) { return plain ? total + add : std::max(total, total + add); };

    int64_t total = 0, max_cross = 0, alt_max_cross = 0, weighted_max_cross = 0;
    double total_weight = 0;
    bool all_match = true, match_cross = false;
    const int64_t count = layout->GetChildCount();
    for (int64_t i = 0; i < count; ++i) {
        CAndroidWinControl* c = layout->GetChild(i);
        if (designer->GetVisibility(c) == 2) continue;
        UI_RECT m;
        designer->GetMargins(c, m);
        const double w = gReadAttrNumber(c, u"layout_weight", nullptr);
        total_weight += w;
        const bool weighted = w > kWeightEpsilon;
        // A zero-length weighted child under an exact main limit is not measured here; only its
        // margins count, and its length comes from its share in the second pass.
        if (main_exact && a.LayoutMain(c) == 0 && weighted) {
            total = grow(total, a.MainSum(m));
        } else {
            const bool pure_weight = a.LayoutMain(c) == 0 && weighted;
            // Under a non-exact limit, a zero-length weighted child is measured as wrap content,
            // then its zero is restored.
            if (pure_weight) a.LayoutMain(c) = LAYOUT_SIZE_WRAP_CONTENT;
            // The length used so far is passed on only while no weight has been met; total_weight
            // already includes this child's weight.
            const int64_t used = std::abs(total_weight) <= kWeightEpsilon ? total : 0;
            if (a.vertical) gMeasureChildInLimits(dc, designer, c, width, height, 0, used);
            else gMeasureChildInLimits(dc, designer, c, width, height, used, 0);
            if (pure_weight) a.LayoutMain(c) = 0;
            total = grow(total, a.MainSum(m) + a.MeasuredMain(c));
        }
        // A child matching the layout's cross size while that size is still open counts only its
        // margins toward alt_max_cross, and is remeasured once the cross size is known.
        const bool match_locally = !cross_exact && a.LayoutCross(c) == LAYOUT_SIZE_MATCH_PARENT;
        if (match_locally) match_cross = true;
        const int64_t margin = a.CrossSum(m);
        const int64_t measured = margin + a.MeasuredCross(c);
        max_cross = std::max(max_cross, measured);
        all_match = all_match && a.LayoutCross(c) == LAYOUT_SIZE_MATCH_PARENT;
        const int64_t value = match_locally ? margin : measured;
        if (weighted) weighted_max_cross = std::max(weighted_max_cross, value);
        else alt_max_cross = std::max(alt_max_cross, value);
    }

    UI_RECT p;
    designer->GetPadding(layout, p);
    total += a.MainSum(p);
    const int64_t min_main = a.vertical ? designer->GetMinHeight(layout) : designer->GetMinWidth(layout);
    // The larger of content and minimum length, fitted to the main limit.
    const int64_t main_size = gApplyMeasureLimit(main_limit, std::max(total, min_main));

    // Free space to share (negative when the children overshoot); sharing happens only when some
    // weight exists.
    int64_t delta = main_size - total;
    if (delta != 0 && total_weight > kWeightEpsilon) {
        const double sum_attr = gReadAttrNumber(layout, u"weightSum", nullptr);
        // A positive weightSum attribute wins over the children's summed weights.
        double weight_sum = sum_attr > kWeightEpsilon ? sum_attr : total_weight;
        total = 0;
        // Horizontal layouts recompute max_cross from scratch over the remeasured children;
        // vertical ones keep the first pass's value.
        if (!a.vertical) max_cross = -1;
        for (int64_t i = 0; i < count; ++i) {
            CAndroidWinControl* c = layout->GetChild(i);
            if (designer->GetVisibility(c) == 2) continue;
            UI_RECT m;
            designer->GetMargins(c, m);
            const double w = gReadAttrNumber(c, u"layout_weight", nullptr);
            if (w > kWeightEpsilon && (!a.vertical || weight_sum > kWeightEpsilon)) {
                const MEASURE_LIMIT cross = gChildAxisLimit(cross_limit, a.CrossSum(p) + a.CrossSum(m), a.LayoutCross(c));
                // Subtracting each share from delta and its weight from weight_sum passes any
                // remainder on to the later children. Delta 300 with weights 1 and 2 gives 300*1/3
                // = 100, then 200*2/2 = 200.
                const int64_t share = gTruncToPixels(double(delta) * w / weight_sum);
                MEASURE_LIMIT main;
                // A child with a length, or any child under a non-exact limit, grows from its
                // measured length by the share, never below 0. A zero-length child under an exact
                // limit gets just the share.
                if (a.LayoutMain(c) != 0 || !main_exact)
                    main = {MEASURE_EXACTLY, std::max<int64_t>(0, a.MeasuredMain(c) + share)};
                else
                    main = {MEASURE_EXACTLY, share < 1 ? 0 : share};
                MeasureAxes(dc, designer, c, a, main, cross);
                delta -= share;
                weight_sum -= w;
            }
            const int64_t margin = a.CrossSum(m);
            max_cross = std::max(max_cross, margin + a.MeasuredCross(c));
            const bool match_locally = !cross_exact && a.LayoutCross(c) == LAYOUT_SIZE_MATCH_PARENT;
            alt_max_cross = std::max(alt_max_cross, match_locally ? margin : margin + a.MeasuredCross(c));
            all_match = all_match && a.LayoutCross(c) == LAYOUT_SIZE_MATCH_PARENT;
            total = grow(total, a.MainSum(m) + a.MeasuredMain(c));
        }
        total += a.MainSum(p);
    } else {
        // Without a second pass, the weighted children's cross values join the others.
        alt_max_cross = std::max(alt_max_cross, weighted_max_cross);
    }
    // Unless every child matches across or the cross limit is exact, matching children contribute
    // only their margins to the cross size.
    if (!all_match && !cross_exact) max_cross = alt_max_cross;

    const int64_t min_cross = a.vertical ? designer->GetMinWidth(layout) : designer->GetMinHeight(layout);
    const int64_t cross_size = gApplyMeasureLimit(cross_limit, std::max(min_cross, max_cross + a.CrossSum(p)));
    if (a.vertical) {
        layout->measured_width = gClampToInt32(cross_size);
        layout->measured_height = gClampToInt32(main_size);
    } else {
        layout->measured_width = gClampToInt32(main_size);
        layout->measured_height = gClampToInt32(cross_size);
    }

    // Each matching child is remeasured with the layout's final cross size as exact. Its main size
    // is pinned to its measured length so that it keeps that length.
    if (match_cross) {
        // Children that match the layout across its orientation take its
        // final cross size.
        const MEASURE_LIMIT exact_cross{MEASURE_EXACTLY, a.MeasuredCross(layout)};
        for (int64_t i = 0; i < count; ++i) {
            CAndroidWinControl* c = layout->GetChild(i);
            if (designer->GetVisibility(c) == 2 || a.LayoutCross(c) != LAYOUT_SIZE_MATCH_PARENT) continue;
            const int64_t saved = a.LayoutMain(c);
            a.LayoutMain(c) = std::max<int64_t>(0, a.MeasuredMain(c));
            if (a.vertical) gMeasureChildInLimits(dc, designer, c, exact_cross, height, 0, 0);
            else gMeasureChildInLimits(dc, designer, c, width, exact_cross, 0, 0);
            a.LayoutMain(c) = saved;
        }
    }
    // LayoutChildren reads this content length back to align the children along the axis.
    gSetHelperCacheInt(layout, helper_id, total);
}

}  // namespace

const HELPER_INFO* CWCHelper_LinearLayout::GetHelperInfo() { return gLinearLayoutHelperInfo(); }

// Only the two layout-align attributes are filtered. Horizontal alignment shows only under a
// vertical layout handled by this helper, vertical alignment only under a horizontal one, and
// neither under any other parent.
int32_t CWCHelper_LinearLayout::IsAttrShown(ILayoutDesigner*, CAndroidWinControl* control,
                                            const CWinControlDesignAttr* attr) {
    const char16_t* name = attr ? attr->GetName() : u"";
    const bool horz = SameText(name, u"p_layout_horz_align");
    if (!horz && !SameText(name, u"p_layout_vert_align")) return 1;
    CAndroidWinControl* parent = control->parent;
    if (!parent || !parent->class_setting || parent->class_setting->helper != this) return 0;
    return gIsVerticalLinear(parent) == horz ? 1 : 0;
}

// A nonzero self combines the control's own alignment into @gravity; otherwise its alignment
// within the parent goes into @layout_gravity.
int32_t CWCHelper_LinearLayout::ToOutputAttrs(CAndroidWinControl* control, int32_t self, void*) {
    if (self) gCombineGravity(control, u"p_horz_align", u"p_vert_align", u"@gravity");
    else gCombineGravity(control, u"p_layout_horz_align", u"p_layout_vert_align", u"@layout_gravity");
    return 1;
}

// The drop index is the first child whose midpoint lies beyond the point, or count when none does.
// With children at 0–40 and 40–100 and y 60, the midpoints are 20 and 70, giving index 1 and a
// line at (40+40)/2 = 40.
int32_t CWCHelper_LinearLayout::GetDropTarget(ILayoutDesigner*, CAndroidWinControl* container, int32_t x, int32_t y,
                                              DROP_TARGET& target) {
    const bool vertical = gIsVerticalLinear(container);
    const int64_t count = container->GetChildCount();
    auto begin_of = [&](const CAndroidWinControl* c) { return vertical ? c->rect.top : c->rect.left; };
    auto end_of = [&](const CAndroidWinControl* c) { return vertical ? c->rect.bottom : c->rect.right; };
    const int32_t point = vertical ? y : x;
    int64_t index = count;
    for (int64_t i = 0; i < count; ++i) {
        const CAndroidWinControl* c = container->GetChild(i);
        if ((int64_t(begin_of(c)) + end_of(c)) / 2 > point) {
            index = i;
            break;
        }
    }
    int64_t line;
    // With no child, or before the first one, the line sits at 3; after the last, 3 past its end.
    if (count == 0 || index == 0) line = 3;
    else if (index < count) line = (int64_t(end_of(container->GetChild(index - 1))) + begin_of(container->GetChild(index))) / 2;
    else line = int64_t(end_of(container->GetChild(count - 1))) + 3;
    const int32_t at = gClampToInt32(line);
    target.index = index;
    if (vertical) target.indicator = UI_RECT{1, at, container->rect.Width() - 1, at + 1};
    else target.indicator = UI_RECT{at, 1, at + 1, container->rect.Height() - 1};
    // Clears the target's attributes, so a drop here sets no layout attributes.
    target.attrs.RemoveAll();
    return 1;
}

int32_t CWCHelper_LinearLayout::Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                        const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    MeasureLinear(dc, designer, control, GetHelperId(), width, height);
    return 1;
}

int32_t CWCHelper_LinearLayout::LayoutChildren(IDesignCanvas* dc, ILayoutDesigner* designer,
                                                CAndroidWinControl* control, const UI_RECT& r) {
    const bool vertical = gIsVerticalLinear(control);
    UI_RECT p;
    designer->GetPadding(control, p);
    // Content length cached by Measure, or 0 when none is cached.
    const int64_t content = gGetHelperCacheInt(control, GetHelperId(), 0);
    const int64_t rw = r.Width(), rh = r.Height();
    // The children follow each other along the main axis and are aligned
    // each on its own across it.
    const int64_t main_pad = vertical ? p.top : p.left;
    const int64_t cross_pad = vertical ? p.left : p.top;
    const int64_t cross_end = (vertical ? rw - p.right : rh - p.bottom);
    const int64_t space = cross_end - cross_pad;
    int64_t pos;
    switch (vertical ? designer->GetVertAlign(control, nullptr) : designer->GetHorzAlign(control, nullptr)) {
    // Align 1 centres the cached content in the main length and 2 pushes it to the end; in both
    // cases the leading padding is added again.
    case 1: pos = ((vertical ? rh : rw) - content) / 2 + main_pad; break;
    case 2: pos = (vertical ? rh : rw) - content + main_pad; break;
    default: pos = main_pad; break;
    }
    for (int64_t i = 0; i < control->GetChildCount(); ++i) {
        CAndroidWinControl* c = control->GetChild(i);
        if (designer->GetVisibility(c) == 2) continue;
        UI_RECT m;
        designer->GetMargins(c, m);
        const int64_t w = c->measured_width, h = c->measured_height;
        const int64_t main_margin = vertical ? m.top : m.left, main_after = vertical ? m.bottom : m.right;
        const int64_t cross_margin = vertical ? m.left : m.top, cross_after = vertical ? m.right : m.bottom;
        const int64_t main_size = vertical ? h : w, cross_size = vertical ? w : h;
        int32_t found = 0;
        // The child's own cross alignment, falling back to the layout's alignment when the child
        // sets none.
        int32_t align = vertical ? designer->GetLayoutHorzAlign(c, &found) : designer->GetLayoutVertAlign(c, &found);
        if (!found) align = vertical ? designer->GetHorzAlign(control, nullptr) : designer->GetVertAlign(control, nullptr);
        int64_t cross;
        // With pad 0, space 100, size 40, leading margin 10 and trailing margin 0, the centred
        // child starts at 10 + 30 = 40.
        if (align == 1) cross = cross_pad + cross_margin + (space - cross_size) / 2 - cross_after;
        else if (align == 2) cross = cross_end - cross_after - cross_size;
        else cross = cross_pad + cross_margin;
        const int64_t main = pos + main_margin;
        const UI_RECT at = vertical ? UI_RECT{gClampToInt32(cross), gClampToInt32(main), gClampToInt32(cross + w), gClampToInt32(main + h)}
                                    : UI_RECT{gClampToInt32(main), gClampToInt32(cross), gClampToInt32(main + w), gClampToInt32(cross + h)};
        designer->LayoutControl(dc, c, at);
        // Moves past the margins and measured length, so the next visible child follows directly.
        pos += main_margin + main_size + main_after;
    }
    return 1;
}
