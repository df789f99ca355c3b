/*
 * Design-time helpers for Android widgets. Each helper class stands for one widget kind and
 * supplies its attribute-name table and how it measures, draws, places children and turns
 * designer-only p_* attributes into output '@' attributes. The shared free functions read numeric
 * attributes, resolve width/height modes, derive a child's measure limits from its parent's and
 * cache integers on a control. The designer calls Measure with width and height limits, and a
 * container measures its children through gMeasureChildInLimits. LayoutChildren then places the
 * children from their measured sizes.
 */
#include "android/designer/widgethelpers.h"

#include <algorithm>
#include <cmath>

#include "android/designer/androidwincontrol.h"
#include "android/designer/elementaccess.h"
#include "android/designer/wincontrolsetting.h"
#include "foundation/numutil.h"
#include "platform/wtext.h"

namespace {

// Name tables are hashed once, on first use.
template <size_t N>
void HashNames(HELPER_ATTR_NAME (&names)[N]) {
    // Hashes are stored beside the texts so gHelperInfoHasName can compare hashes before texts.
    for (HELPER_ATTR_NAME& n : names) n.hash = gNameHash(n.text);
}

// Defines a function that returns a static HELPER_INFO. The names array and the info are
// function-local statics, so the hashing runs once, on the first call. The array is not const
// because HashNames writes the hashes into it.
#define HELPER_INFO_RECORD(fn, helper_name, ...)                               \
    const HELPER_INFO* fn() {                                                  \
        static HELPER_ATTR_NAME names[] = {__VA_ARGS__};                       \
        static const HELPER_INFO info = [] {                                   \
            HashNames(names);                                      \
            return HELPER_INFO{helper_name, int64_t(std::size(names)), names}; \
        }();                                                                   \
        return &info;                                                          \
    }

// Each name starts with hash 0, and HashNames fills in the real hash.
#define N(t) {t, 0}
HELPER_INFO_RECORD(ViewInfo, u"layout_helper.View.1", N(u"visibility"), N(u"visible"), N(u"invisible"), N(u"gone"),
                   N(u"paddingLeft"), N(u"paddingRight"), N(u"paddingTop"), N(u"paddingBottom"), N(u"minWidth"),
                   N(u"minHeight"))
HELPER_INFO_RECORD(ViewGroupInfo, u"layout_helper.ViewGroup.1", N(u"layout_marginLeft"), N(u"layout_marginRight"),
                   N(u"layout_marginTop"), N(u"layout_marginBottom"), N(u"p_layout_width_type"), N(u"wrap_content"),
                   N(u"match_parent"), N(u"p_specified"), N(u"p_layout_width_value"), N(u"p_layout_height_type"),
                   N(u"p_layout_height_value"))
HELPER_INFO_RECORD(TextViewInfo, u"layout_helper.TextView.1", N(u"p_horz_align"), N(u"left"), N(u"right"),
                   N(u"center_horizontal"), N(u"p_vert_align"), N(u"top"), N(u"bottom"), N(u"center_vertical"),
                   N(u"text"), N(u"textColor"))
HELPER_INFO_RECORD(FrameLayoutInfo, u"layout_helper.FrameLayout.1", N(u"p_layout_horz_align"), N(u"left"),
                   N(u"right"), N(u"center_horizontal"), N(u"p_layout_vert_align"), N(u"top"), N(u"bottom"),
                   N(u"center_vertical"))
#undef N

bool Same(const char16_t* a, const char16_t* b) { return a && b && gTextCmp(a, b) == 0; }

int64_t Read(const CAndroidWinControl* control, const char16_t* name, int64_t absent) {
    bool present = false;
    const double v = gReadAttrNumber(control, name, &present);
    // Gives `absent` when the attribute is missing. Otherwise the number is truncated to whole
    // pixels.
    return present ? gTruncToPixels(v) : absent;
}

// Text of a control's name when it shows one (not for containers).
const char16_t* ShownName(const CAndroidWinControl* control) {
    // Containers show no name, so they measure and draw without text.
    if (control->IsContainer()) return u"";
    return control->name.GetText();
}


}  // namespace

// EXACTLY forces the limit's size, AT_MOST caps the value and UNSPECIFIED keeps it. For example,
// AT_MOST 100 with a value of 140 gives 100.
int64_t gApplyMeasureLimit(const MEASURE_LIMIT& limit, int64_t value) {
    if (limit.mode == MEASURE_EXACTLY) return limit.size;
    if (limit.mode == MEASURE_AT_MOST) return std::min(limit.size, value);
    return value;
}

// This record sits outside the anonymous namespace so that other files can reach the LinearLayout
// table.
HELPER_INFO_RECORD(gLinearLayoutHelperInfo, u"layout_helper.LinearLayout.1", {u"orientation", 0},
                   {u"horizontal", 0}, {u"vertical", 0}, {u"p_horz_align", 0}, {u"left", 0}, {u"right", 0},
                   {u"center_horizontal", 0}, {u"p_vert_align", 0}, {u"top", 0}, {u"bottom", 0},
                   {u"center_vertical", 0}, {u"p_layout_horz_align", 0}, {u"p_layout_vert_align", 0},
                   {u"layout_weight", 0}, {u"weightSum", 0})

bool gHelperInfoHasName(const HELPER_INFO& info, const char16_t* name) {
    // A null name is never found. The text compare after the hash match keeps hash collisions from
    // giving a false hit.
    if (!name) return false;
    const uint32_t hash = gNameHash(name);
    for (int64_t i = 0; i < info.count; ++i)
        if (info.names[i].hash == hash && gTextCmp(info.names[i].text, name) == 0) return true;
    return false;
}

// --- shared rules ---

double gReadAttrNumber(const CAndroidWinControl* control, const char16_t* name, bool* present) {
    // A null control or a missing attribute gives 0.0 with `present` false.
    const char16_t* v = control ? control->GetAttrValue(name) : nullptr;
    if (present) *present = v != nullptr;
    return v ? gTextToDouble(v) : 0.0;
}

int64_t gTruncToPixels(double value) {
    // NaN gives 0. Values are clamped to ±1e12 before the cast so it cannot overflow, and the cast
    // truncates toward zero, so -2.7 gives -2.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 1e12;
    if (value > kLimit) return int64_t(kLimit);
    if (value < -kLimit) return -int64_t(kLimit);
    return int64_t(value);
}

bool gIsVerticalLinear(const CAndroidWinControl* control) {
    // Without a value Android lays the children out side by side.
    const char16_t* v = control ? control->GetAttrValue(u"orientation") : nullptr;
    // Any non-empty value other than "horizontal" counts as vertical.
    return v && *v && !Same(v, u"horizontal");
}

void gSetHelperCacheInt(CAndroidWinControl* control, uint32_t id, int64_t value) {
    CPropertyArray& cache = control->GetHelperCache();
    int64_t at = cache.FindById(id);
    // The entry is created on the first write, holding an empty value that is then set to int64.
    if (at < 0) {
        PROPERTY_INF inf;
        inf.id = id;
        inf.value = gEmptyPropertyValue();
        cache.AddUniqueIndex(inf, &at);
    }
    cache.GetAt(at).value.SetInt64(value);
}

int64_t gGetHelperCacheInt(CAndroidWinControl* control, uint32_t id, int64_t missing) {
    CPropertyArray& cache = control->GetHelperCache();
    const int64_t at = cache.FindById(id);
    // A missing entry, or one whose value is not int64, gives `missing`.
    if (at < 0) return missing;
    const PROPERTY_VALUE& v = cache.GetAt(at).value;
    return v.type == PROPERTY_TYPE_INT64 ? v.int64_value : missing;
}

// `available` is the parent's size minus `taken`, never below 0. With a parent EXACTLY 300 and 20
// taken, a wrap_content child gets AT_MOST 280, match_parent gets EXACTLY 280 and a fixed 120 gets
// EXACTLY 120. Any other negative size gives UNSPECIFIED. Under an UNSPECIFIED parent only a fixed
// size stays exact.
MEASURE_LIMIT gChildAxisLimit(const MEASURE_LIMIT& parent, int64_t taken, int64_t child_size) {
    const int64_t available = std::max<int64_t>(0, parent.size - taken);
    switch (parent.mode) {
    case MEASURE_EXACTLY:
        if (child_size >= 0) return {MEASURE_EXACTLY, child_size};
        if (child_size == LAYOUT_SIZE_MATCH_PARENT) return {MEASURE_EXACTLY, available};
        if (child_size == LAYOUT_SIZE_WRAP_CONTENT) return {MEASURE_AT_MOST, available};
        return {MEASURE_UNSPECIFIED, 0};
    case MEASURE_AT_MOST:
        if (child_size >= 0) return {MEASURE_EXACTLY, child_size};
        if (child_size == LAYOUT_SIZE_MATCH_PARENT || child_size == LAYOUT_SIZE_WRAP_CONTENT)
            return {MEASURE_AT_MOST, available};
        return {MEASURE_UNSPECIFIED, 0};
    case MEASURE_UNSPECIFIED:
        if (child_size >= 0) return {MEASURE_EXACTLY, child_size};
        return {MEASURE_UNSPECIFIED, 0};
    default:
        return {MEASURE_UNSPECIFIED, 0};
    }
}

void gMeasureChildInLimits(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* child,
                           const MEASURE_LIMIT& parent_width, const MEASURE_LIMIT& parent_height, int64_t used_width,
                           int64_t used_height) {
    UI_RECT m, p;
    designer->GetMargins(child, m);
    if (child->parent) designer->GetPadding(child->parent, p);
    // The space taken counts what siblings already used plus the parent's padding and the child's
    // own margins. Padding is added only when the child has a parent.
    const MEASURE_LIMIT w =
        gChildAxisLimit(parent_width, used_width + p.left + p.right + m.left + m.right, child->layout_width);
    const MEASURE_LIMIT h =
        gChildAxisLimit(parent_height, used_height + p.top + p.bottom + m.top + m.bottom, child->layout_height);
    designer->MeasureControl(dc, child, w, h);
}

void gResolveLayoutSizes(CAndroidWinControl* control) {
    // Controls whose element passes gIsClassElement default to match_parent when no type is set;
    // all other controls default to wrap_content.
    const int64_t fallback = gIsClassElement(control->element) ? LAYOUT_SIZE_MATCH_PARENT : LAYOUT_SIZE_WRAP_CONTENT;
    auto resolve = [&](const char16_t* type_name, const char16_t* value_name) -> int64_t {
        const char16_t* type = control->GetAttrValue(type_name);
        if (Same(type, u"wrap_content")) return LAYOUT_SIZE_WRAP_CONTENT;
        if (Same(type, u"match_parent")) return LAYOUT_SIZE_MATCH_PARENT;
        // For p_specified, a missing value gives 0, and a negative value is clamped to 0.
        if (Same(type, u"p_specified")) {
            const char16_t* v = control->GetAttrValue(value_name);
            const int64_t n = v ? int64_t(gTextToInt32(v)) : 0;
            return n < 0 ? 0 : n;
        }
        return fallback;
    };
    control->layout_width = resolve(u"p_layout_width_type", u"p_layout_width_value");
    control->layout_height = resolve(u"p_layout_height_type", u"p_layout_height_value");
}

// Merges the two alignment attributes into one output attribute joined by '|', so "left" and
// "bottom" give "left|bottom". When both are empty nothing is written. Both source attributes are
// removed in every case.
void gCombineGravity(CAndroidWinControl* control, const char16_t* horz_name, const char16_t* vert_name,
                     const char16_t* output_name) {
    CMemBuffer out;
    const char16_t* h = control->GetAttrValue(horz_name);
    const char16_t* v = control->GetAttrValue(vert_name);
    if (h && *h) out.SetText(h);
    if (v && *v) {
        if (!out.IsTextEmpty()) out.AppendChar(u'|');
        out.AppendText(v);
    }
    if (!out.IsTextEmpty()) control->attrs.SetValue(output_name, out.GetText());
    control->attrs.RemoveKey(horz_name);
    control->attrs.RemoveKey(vert_name);
}

// --- View ---

void* CWCHelper_View::QueryInterface(const HASHED_NAME& name) {
    return gAnswerInterface<IComDesignHelper_View>(this, name);
}

const HELPER_INFO* CWCHelper_View::GetHelperInfo() { return ViewInfo(); }

void CWCHelper_View::GetPadding(CAndroidWinControl* control, UI_RECT& padding) {
    // A missing padding attribute counts as 3, and no side is ever below 1.
    auto side = [&](const char16_t* name) { return gClampToInt32(std::max<int64_t>(1, Read(control, name, 3))); };
    padding.left = side(u"paddingLeft");
    padding.top = side(u"paddingTop");
    padding.right = side(u"paddingRight");
    padding.bottom = side(u"paddingBottom");
}

int64_t CWCHelper_View::GetMinWidth(CAndroidWinControl* control) {
    // The default is 50 when the attribute is missing, and the result is never negative.
    return std::max<int64_t>(0, Read(control, u"minWidth", 50));
}

int64_t CWCHelper_View::GetMinHeight(CAndroidWinControl* control) {
    // The default is 25 when the attribute is missing, and the result is never negative.
    return std::max<int64_t>(0, Read(control, u"minHeight", 25));
}

// 0 means visible, 1 invisible and 2 gone. A missing or unknown value counts as visible. Layout
// code skips children that return 2.
int32_t CWCHelper_View::GetVisibility(CAndroidWinControl* control) {
    const char16_t* v = control->GetAttrValue(u"visibility");
    if (Same(v, u"invisible")) return 1;
    if (Same(v, u"gone")) return 2;
    return 0;
}

int32_t CWCHelper_View::Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    int32_t cx = 0, cy = 0;
    const char16_t* text = ShownName(control);
    if (*text && dc) dc->GetTextExtent(text, int64_t(gTextLen(text)), cx, cy);
    UI_RECT p;
    designer->GetPadding(control, p);
    // The size is the text extent plus padding, summed in int64_t before clamping. Unless the axis
    // is EXACTLY, the result is raised to at least the minimum size and at least 50 by 25. No
    // AT_MOST cap is applied here.
    const int64_t w = int64_t(cx) + p.left + p.right;
    const int64_t h = int64_t(cy) + p.top + p.bottom;
    control->measured_height =
        gClampToInt32(height.mode == MEASURE_EXACTLY ? height.size : std::max({h, designer->GetMinHeight(control), int64_t(25)}));
    control->measured_width =
        gClampToInt32(width.mode == MEASURE_EXACTLY ? width.size : std::max({w, designer->GetMinWidth(control), int64_t(50)}));
    return 1;
}

int32_t CWCHelper_View::Draw(IDesignCanvas* dc, ILayoutDesigner*, CAndroidWinControl* control, const UI_RECT& rect) {
    const char16_t* text = ShownName(control);
    if (*text && dc) {
        const UI_RECT r = rect;
        // The name is drawn on one line, centred both ways, with an ellipsis when it does not fit.
        dc->DrawText(text, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    return 1;
}

// --- ViewGroup ---

void* CWCHelper_ViewGroup::QueryInterface(const HASHED_NAME& name) {
    return gAnswerInterface<IComDesignHelper_ViewGroup>(this, name);
}

const HELPER_INFO* CWCHelper_ViewGroup::GetHelperInfo() { return ViewGroupInfo(); }

int32_t CWCHelper_ViewGroup::IsAttrShown(ILayoutDesigner*, CAndroidWinControl* control,
                                         const CWinControlDesignAttr* attr) {
    // A null attribute counts as an empty name and is therefore shown.
    const char16_t* name = attr ? attr->GetName() : u"";
    // The value fields are shown only while their type is p_specified.
    if (Same(name, u"p_layout_width_value")) return Same(control->GetAttrValue(u"p_layout_width_type"), u"p_specified");
    if (Same(name, u"p_layout_height_value"))
        return Same(control->GetAttrValue(u"p_layout_height_type"), u"p_specified");
    return 1;
}

int32_t CWCHelper_ViewGroup::GetDropTarget(ILayoutDesigner*, CAndroidWinControl* container, int32_t, int32_t,
                                           DROP_TARGET& target) {
    // A drop always appends after the last child. The indicator is the container's inner rectangle
    // inset by 1.
    target.index = container->GetChildCount();
    target.indicator = UI_RECT{1, 1, container->rect.Width() - 1, container->rect.Height() - 1};
    target.attrs.RemoveAll();
    return 1;
}

int32_t CWCHelper_ViewGroup::ToOutputAttrs(CAndroidWinControl* control, int32_t self, void*) {
    // Nothing is done when `self` is non-zero.
    if (self) return 1;
    // Turns a type and value pair into an output size. p_specified with "120" gives "120dp", with
    // a negative value gives "0dp" and with no value gives "wrap_content". Any other type is
    // copied as is, and a missing type writes nothing. The four p_* keys are removed afterwards in
    // every case.
    auto convert = [&](const char16_t* type_name, const char16_t* value_name, const char16_t* output_name) {
        const char16_t* type = control->GetAttrValue(type_name);
        if (!type) return;
        CMemBuffer out;
        if (Same(type, u"p_specified")) {
            const char16_t* value = control->GetAttrValue(value_name);
            if (!value) out.SetText(u"wrap_content");
            else if (gTextToInt32(value) < 0) out.SetText(u"0dp");
            else out.SetText(value), out.AppendText(u"dp");
        } else {
            out.SetText(type);
        }
        control->attrs.SetValue(output_name, out.GetText());
    };
    convert(u"p_layout_width_type", u"p_layout_width_value", u"@layout_width");
    convert(u"p_layout_height_type", u"p_layout_height_value", u"@layout_height");
    for (const char16_t* key :
         {u"p_layout_width_type", u"p_layout_width_value", u"p_layout_height_type", u"p_layout_height_value"})
        control->attrs.RemoveKey(key);
    return 1;
}

void CWCHelper_ViewGroup::GetMargins(CAndroidWinControl* control, UI_RECT& margins) {
    // A missing margin counts as 3, and no side is ever below 3.
    auto side = [&](const char16_t* name) { return gClampToInt32(std::max<int64_t>(3, Read(control, name, 3))); };
    margins.left = side(u"layout_marginLeft");
    margins.top = side(u"layout_marginTop");
    margins.right = side(u"layout_marginRight");
    margins.bottom = side(u"layout_marginBottom");
}

// --- TextView ---

void* CWCHelper_TextView::QueryInterface(const HASHED_NAME& name) {
    return gAnswerInterface<IComDesignHelper_TextView>(this, name);
}

const HELPER_INFO* CWCHelper_TextView::GetHelperInfo() { return TextViewInfo(); }

const char16_t* CWCHelper_TextView::GetText(CAndroidWinControl* control) {
    const char16_t* v = control->GetAttrValue(u"text");
    // An empty string is returned instead of null, so callers can test *text.
    return v ? v : u"";
}

bool CWCHelper_TextView::GetTextColor(CAndroidWinControl* control, uint32_t& colour) {
    return gParseColourText(control->GetAttrValue(u"textColor"), colour);
}

int32_t CWCHelper_TextView::Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                    const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    const char16_t* text = GetText(control);
    // The text falls back to the shown name and then to a fixed sample, so an empty TextView still
    // measures to a text-sized box.
    if (!*text) text = ShownName(control);
    if (!*text) text = u"ZeRin";
    int32_t cx = 0, cy = 0;
    if (dc) dc->GetTextExtent(text, int64_t(gTextLen(text)), cx, cy);
    UI_RECT p;
    designer->GetPadding(control, p);
    // Unlike View::Measure, both axes pass through gApplyMeasureLimit, so AT_MOST caps the size.
    const int64_t w = std::max(int64_t(cx) + p.left + p.right, designer->GetMinWidth(control));
    const int64_t h = std::max(int64_t(cy) + p.top + p.bottom, designer->GetMinHeight(control));
    control->measured_width = gClampToInt32(gApplyMeasureLimit(width, w));
    control->measured_height = gClampToInt32(gApplyMeasureLimit(height, h));
    return 1;
}

int32_t CWCHelper_TextView::Draw(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                 const UI_RECT& rect) {
    const char16_t* text = GetText(control);
    if (!*text) text = ShownName(control);
    if (!*text || !dc) return 1;
    uint32_t format = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    // Alignment 1 centres and 2 goes to the far edge; any other value keeps top/left.
    const int32_t v = designer->GetVertAlign(control, nullptr);
    if (v == 1) format |= DT_VCENTER;
    else if (v == 2) format |= DT_BOTTOM;
    const int32_t h = designer->GetHorzAlign(control, nullptr);
    if (h == 1) format |= DT_CENTER;
    else if (h == 2) format |= DT_RIGHT;
    dc->DrawText(text, rect, format);
    return 1;
}

int32_t CWCHelper_TextView::ToOutputAttrs(CAndroidWinControl* control, int32_t self, void*) {
    // Gravity is merged only when `self` is non-zero.
    if (self) gCombineGravity(control, u"p_horz_align", u"p_vert_align", u"@gravity");
    return 1;
}

// --- FrameLayout ---

const HELPER_INFO* CWCHelper_FrameLayout::GetHelperInfo() { return FrameLayoutInfo(); }

// Each visible child is measured against the frame's limits. The frame's size is the largest child
// plus its margins plus padding, at least the minimum size, and then limited. Children that are
// match_parent on either axis are collected unless both axes are exact. If there are at least two
// of them, they are measured again once the frame's own size is known.
int32_t CWCHelper_FrameLayout::Measure(IDesignCanvas* dc, ILayoutDesigner* designer, CAndroidWinControl* control,
                                       const MEASURE_LIMIT& width, const MEASURE_LIMIT& height) {
    // When both axes are exact, the first pass already gave match_parent children the frame's
    // final size.
    const bool collect = !(width.mode == MEASURE_EXACTLY && height.mode == MEASURE_EXACTLY);
    int64_t widest = 0, tallest = 0;
    CMemBuffer matching;
    for (int64_t i = 0; i < control->GetChildCount(); ++i) {
        CAndroidWinControl* c = control->GetChild(i);
        if (designer->GetVisibility(c) == 2) continue;
        gMeasureChildInLimits(dc, designer, c, width, height, 0, 0);
        UI_RECT m;
        designer->GetMargins(c, m);
        widest = std::max(widest, int64_t(c->measured_width) + m.left + m.right);
        tallest = std::max(tallest, int64_t(c->measured_height) + m.top + m.bottom);
        if (collect && (c->layout_width == LAYOUT_SIZE_MATCH_PARENT || c->layout_height == LAYOUT_SIZE_MATCH_PARENT))
            matching.AppendPointer(c);
    }
    UI_RECT p;
    designer->GetPadding(control, p);
    control->measured_height =
        gClampToInt32(gApplyMeasureLimit(height, std::max<int64_t>(designer->GetMinHeight(control), tallest + p.top + p.bottom)));
    control->measured_width =
        gClampToInt32(gApplyMeasureLimit(width, std::max<int64_t>(designer->GetMinWidth(control), widest + p.left + p.right)));

    // In the second pass a match_parent axis gets EXACTLY the frame's measured size minus padding
    // and margins. For a frame measured 200 wide with padding 3+3 and margins 3+3, that is EXACTLY
    // 188.
    if (matching.GetItemCount() >= 2) {
        auto again = [](const MEASURE_LIMIT& parent, int64_t taken, int64_t child_size, int64_t own,
                        int64_t own_taken) -> MEASURE_LIMIT {
            if (child_size == LAYOUT_SIZE_MATCH_PARENT) return {MEASURE_EXACTLY, std::max<int64_t>(0, own - own_taken)};
            if (child_size >= 0) return {MEASURE_EXACTLY, child_size};
            if (child_size == LAYOUT_SIZE_WRAP_CONTENT)
                return {MEASURE_AT_MOST, std::max<int64_t>(0, parent.size - taken)};
            return {MEASURE_UNSPECIFIED, 0};
        };
        for (int64_t i = 0; i < matching.GetItemCount(); ++i) {
            auto* c = static_cast<CAndroidWinControl*>(matching.GetPointerAt(i));
            UI_RECT m;
            designer->GetMargins(c, m);
            const int64_t taken_w = p.left + p.right + m.left + m.right;
            const int64_t taken_h = p.top + p.bottom + m.top + m.bottom;
            const MEASURE_LIMIT w = again(width, taken_w, c->layout_width, control->measured_width, taken_w);
            const MEASURE_LIMIT h = again(height, taken_h, c->layout_height, control->measured_height, taken_h);
            designer->MeasureControl(dc, c, w, h);
        }
    }
    return 1;
}

// Each visible child keeps its measured size and is placed by its layout alignment: 1 centres, 2
// goes to the far edge and any other value keeps the start. With rw = 100, padding 3, w = 40 and
// right margin 3, right alignment gives left = 97 - 40 - 3 = 54. The default alignment gives left
// = 3 + 3 = 6.
int32_t CWCHelper_FrameLayout::LayoutChildren(IDesignCanvas* dc, ILayoutDesigner* designer,
                                               CAndroidWinControl* control, const UI_RECT& r) {
    UI_RECT p;
    designer->GetPadding(control, p);
    const int64_t rw = r.Width(), rh = r.Height();
    for (int64_t i = 0; i < control->GetChildCount(); ++i) {
        CAndroidWinControl* c = control->GetChild(i);
        if (designer->GetVisibility(c) == 2) continue;
        UI_RECT m;
        designer->GetMargins(c, m);
        const int64_t w = c->measured_width, h = c->measured_height;
        int64_t left, top;
        switch (designer->GetLayoutHorzAlign(c, nullptr)) {
        case 1: left = ((rw - p.right) - w - p.left) / 2 + m.left + p.left - m.right; break;
        case 2: left = (rw - p.right) - w - m.right; break;
        default: left = p.left + m.left; break;
        }
        switch (designer->GetLayoutVertAlign(c, nullptr)) {
        case 1: top = ((rh - p.bottom) - h - p.top) / 2 + m.top + p.top - m.bottom; break;
        case 2: top = (rh - p.bottom) - m.bottom - h; break;
        default: top = p.top + m.top; break;
        }
        // Every edge is clamped to int32 before the control is laid out.
        designer->LayoutControl(dc, c, UI_RECT{gClampToInt32(left), gClampToInt32(top), gClampToInt32(left + w), gClampToInt32(top + h)});
    }
    return 1;
}

int32_t CWCHelper_FrameLayout::ToOutputAttrs(CAndroidWinControl* control, int32_t self, void*) {
    // Layout gravity is merged only when `self` is zero.
    if (!self) gCombineGravity(control, u"p_layout_horz_align", u"p_layout_vert_align", u"@layout_gravity");
    return 1;
}

// --- the set ---

CWidgetHelperSet::CWidgetHelperSet() : all_{&view, &view_group, &text_view, &linear_layout, &frame_layout} {}
