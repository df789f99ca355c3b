// Widget helpers and the designer services, measured with a fixed-width
// canvas (7 x 13 pixels a character).
#include "android/designer/androidwincontrol.h"
#include "android/designer/layoutdesigner.h"
#include "designertesting.h"
#include "platform/wtext.h"

#include <map>

namespace {

// Counts measurements so that tests see how often a control was measured.
class CountingDesigner : public CLayoutDesignerServices {
public:
    using CLayoutDesignerServices::CLayoutDesignerServices;
    // Overrides the service's measuring so that every call, including those the layout helpers
    // make for children during a parent's measure, is counted before the real measuring runs.
    int32_t MeasureControl(IDesignCanvas* dc, CAndroidWinControl* control, const MEASURE_LIMIT& width,
                           const MEASURE_LIMIT& height) override {
        ++measured[control];
        return CLayoutDesignerServices::MeasureControl(dc, control, width, height);
    }
    // Tests use count(control) to check that a control was never measured, because operator[]
    // would insert a zero entry; they use operator[] when a measured control's count must be read.
    std::map<CAndroidWinControl*, int> measured;
};

// The three limit makers pair a mode with a size; an unspecified limit carries size 0, which the
// code under test must not read as a bound.
MEASURE_LIMIT Exact(int64_t n) { return {MEASURE_EXACTLY, n}; }
MEASURE_LIMIT AtMost(int64_t n) { return {MEASURE_AT_MOST, n}; }
MEASURE_LIMIT Unspecified() { return {MEASURE_UNSPECIFIED, 0}; }

class WidgetHelperTest : public ::testing::Test {
protected:
    // The designer gets the View helper and the FrameLayout helper as its defaults, so classes
    // whose settings name no helper are measured as a View or as a FrameLayout, depending on
    // whether they are containers.
    WidgetHelperTest() : designer_(&helpers_.view, &helpers_.frame_layout) {
        // Each setting links to its base through next, building the chain View, ViewGroup,
        // LinearLayout/FrameLayout, and View, TextView; the bare settings have no helper and no
        // base.
        view_ = Setting(u"视图", u"native_class = View\nhelper = \"layout_helper.View.1\"", false, nullptr);
        group_ = Setting(u"视图组", u"native_class = ViewGroup\nhelper = \"layout_helper.ViewGroup.1\"", true, view_);
        linear_ = Setting(u"线性布局", u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"", true,
                          group_);
        frame_ = Setting(u"框架布局", u"native_class = FrameLayout\nhelper = \"layout_helper.FrameLayout.1\"", true,
                         group_);
        text_ = Setting(u"文本视图", u"native_class = TextView\nhelper = \"layout_helper.TextView.1\"", false, view_);
        bare_ = Setting(u"裸组件", u"native_class = Bare", false, nullptr);
        bare_box_ = Setting(u"裸容器", u"native_class = BareBox", true, nullptr);
        // The root is a vertical LinearLayout whose own layout parameters come from
        // root_parent_class, the frame class.
        root_.class_setting = linear_;
        root_.root_parent_class = frame_;
        root_.attrs.SetValue(u"orientation", u"vertical");
        helpers_.linear_layout.SetHelperId(4 << 16);
    }

    // Every setting is handed to settings_, which the fixture keeps as a member for the whole
    // test.
    CWinControlSetting* Setting(const char16_t* name, const char16_t* text, bool container, CWinControlSetting* base) {
        CWinControlSetting* s = MakeSetting(pool_.Add(PRG_CLASS, name), text, container, helpers_);
        s->next = base;
        settings_.AddSetting(s);
        return s;
    }

    // The child is bound to root_ as its layout and gets its attributes before it is added to the
    // parent.
    CAndroidWinControl* Add(CAndroidWinControl* parent, CWinControlSetting* setting,
                            std::initializer_list<std::pair<const char16_t*, const char16_t*>> attrs = {},
                            const char16_t* name = u"") {
        auto* c = new CAndroidWinControl;
        c->class_setting = setting;
        c->name.SetHashedText(name);
        c->layout = &root_;
        for (const auto& [k, v] : attrs) c->attrs.SetValue(k, v);
        parent->AddChild(c);
        return c;
    }

    // One layout pass of the root in the rectangle.
    void Run(const UI_RECT& r) {
        // The pass must be prepared before measuring, and measured before it is laid out, since
        // LayoutControl places children by their measured sizes; the root is measured exactly at
        // the rectangle's size.
        designer_.PrepareLayoutPass(&root_);
        designer_.MeasureControl(&dc_, &root_, Exact(r.Width()), Exact(r.Height()));
        designer_.LayoutControl(&dc_, &root_, r);
    }

    ElementPool pool_;
    CWidgetHelperSet helpers_;
    CAutoDestroyWinControlSettingArray settings_;
    CWinControlSetting *view_, *group_, *linear_, *frame_, *text_, *bare_, *bare_box_;
    CAndroidWinLayout root_;
    FixedCanvas dc_;
    CountingDesigner designer_;
};

TEST_F(WidgetHelperTest, VerticalWeightsShareTheFreeHeight) {
    // Both children ask for height 0 with weights 1 and 2: the free height is 318 minus root
    // padding 3+3 and each child's margins 3+3, that is 300, split 100 and 200.
    CAndroidWinControl* a = Add(&root_, view_,
                                {{u"p_layout_height_type", u"p_specified"}, {u"p_layout_height_value", u"0"},
                                 {u"layout_weight", u"1"}});
    CAndroidWinControl* b = Add(&root_, view_,
                                {{u"p_layout_height_type", u"p_specified"}, {u"p_layout_height_value", u"0"},
                                 {u"layout_weight", u"2"}});
    Run(UI_RECT{0, 0, 320, 318});
    EXPECT_EQ(root_.rect, (UI_RECT{0, 0, 320, 318}));
    // The first child starts at padding 3 plus margin 3 (6), keeps its wrapped width 50 (6 to 56)
    // and spans 100; the second starts after two margins, at 106+6=112.
    EXPECT_EQ(a->rect, (UI_RECT{6, 6, 56, 106}));
    EXPECT_EQ(b->rect, (UI_RECT{6, 112, 56, 312}));

    // Drop positions: above the first child's middle, between, below the last.
    DROP_TARGET t;
    t.attrs.SetValue(u"x", u"1");
    // The reused target starts with an attribute in it, to show that GetDropTarget clears earlier
    // attributes.
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 100, 50, t));
    EXPECT_EQ(t.index, 0);
    // The indicator is a one-pixel line across the root, inset by 1; it lies 3 above the first
    // child, and the later ones lie 3 below the child before, at 106+3=109 and 312+3=315.
    EXPECT_EQ(t.indicator, (UI_RECT{1, 3, 319, 4}));
    EXPECT_EQ(t.attrs.GetCount(), 0);
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 100, 150, t));
    EXPECT_EQ(t.index, 1);
    EXPECT_EQ(t.indicator, (UI_RECT{1, 109, 319, 110}));
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 100, 300, t));
    EXPECT_EQ(t.index, 2);
    EXPECT_EQ(t.indicator, (UI_RECT{1, 315, 319, 316}));
}

TEST_F(WidgetHelperTest, WeightSumLimitsTheShare) {
    // With weightSum 4, a weight of 1 takes a quarter of the free height instead of all of it.
    root_.attrs.SetValue(u"weightSum", u"4");
    CAndroidWinControl* a = Add(&root_, view_,
                                {{u"p_layout_height_type", u"p_specified"}, {u"layout_weight", u"1"}});
    // 412 minus 6 of padding and 6 of margins leaves 400, and 400*1/4 gives 100.
    Run(UI_RECT{0, 0, 200, 412});  // 400 free after padding and margins
    EXPECT_EQ(a->measured_height, 100);
}

TEST_F(WidgetHelperTest, TinyWeightCountsAsNone) {
    // A weight this small is treated as no weight, so the child keeps its wrapped height 25 and
    // ends at 6+25=31.
    CAndroidWinControl* a = Add(&root_, view_, {{u"layout_weight", u"0.0000005"}});
    Run(UI_RECT{0, 0, 200, 412});
    EXPECT_EQ(a->measured_height, 25);
    EXPECT_EQ(a->rect, (UI_RECT{6, 6, 56, 31}));
}

// A child with weight and a specified height and no free space is never passed to MeasureControl,
// so its measured width stays 0.
TEST_F(WidgetHelperTest, NoFreeSpaceLeavesPureWeightChildrenUnmeasured) {
    CAndroidWinControl* a = Add(&root_, view_,
                                {{u"p_layout_height_type", u"p_specified"}, {u"layout_weight", u"1"}});
    Run(UI_RECT{0, 0, 200, 12});  // exactly padding and margins
    EXPECT_EQ(designer_.measured.count(a), 0u);
    EXPECT_EQ(a->measured_width, 0);
    // The expected rectangle still starts at the padding-and-margin corner (6,6).
    EXPECT_EQ(a->rect, (UI_RECT{6, 6, 10, 10}));
}

TEST_F(WidgetHelperTest, HorizontalLayoutAndGoneChildren) {
    root_.attrs.SetValue(u"orientation", u"horizontal");
    // In a horizontal layout a bottom-aligned child sits at the root's bottom minus padding,
    // margin and its height.
    CAndroidWinControl* a = Add(&root_, view_, {{u"p_layout_vert_align", u"bottom"}});
    // A gone child takes no room and is never measured, while an invisible one is measured and
    // keeps its place, so b starts at 56+3+3=62.
    CAndroidWinControl* gone = Add(&root_, view_, {{u"visibility", u"gone"}});
    CAndroidWinControl* b = Add(&root_, view_, {{u"visibility", u"invisible"}});
    Run(UI_RECT{0, 0, 300, 100});
    EXPECT_EQ(a->rect, (UI_RECT{6, 69, 56, 94}));  // 100 - padding 3 - margin 3 - 25
    EXPECT_EQ(designer_.measured.count(gone), 0u);
    EXPECT_EQ(b->rect, (UI_RECT{62, 6, 112, 31}));

    DROP_TARGET t;
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 200, 10, t));
    // Index 3 counts the gone child too: the drop point lies to the right of every child's middle,
    // so it lands after all three.
    EXPECT_EQ(t.index, 3);  // past the middle of every child
    // An "orientation" that differs only in case is vertical.
    root_.attrs.SetValue(u"orientation", u"Horizontal");
    // The orientation is compared case-sensitively: only the exact "horizontal" makes the layout
    // horizontal, so "Horizontal" leaves it vertical.
    EXPECT_TRUE(gIsVerticalLinear(&root_));
}

// Without an orientation Android lays a LinearLayout's children out side by
// side, and so does the preview.
TEST_F(WidgetHelperTest, ALinearLayoutWithoutOrientationIsHorizontal) {
    // Without the attribute the layout is horizontal, so a and b share a top and b starts to the
    // right of a.
    root_.attrs.RemoveKey(u"orientation");
    EXPECT_FALSE(gIsVerticalLinear(&root_));
    CAndroidWinControl* a = Add(&root_, view_);
    CAndroidWinControl* b = Add(&root_, view_);
    Run(UI_RECT{0, 0, 300, 100});
    EXPECT_EQ(a->rect.top, b->rect.top);
    EXPECT_LT(a->rect.right, b->rect.left);
    // Changing the orientation between passes is enough for the next Run to stack the same
    // children.
    root_.attrs.SetValue(u"orientation", u"vertical");
    EXPECT_TRUE(gIsVerticalLinear(&root_));
    Run(UI_RECT{0, 0, 300, 100});
    EXPECT_EQ(a->rect.left, b->rect.left);
    EXPECT_LT(a->rect.bottom, b->rect.top);
}

TEST_F(WidgetHelperTest, EmptyLinearLayoutDropsAtTheTop) {
    // No layout pass runs here: the drop target comes from the rectangle alone, and with no
    // children the index is 0.
    root_.rect = UI_RECT{0, 0, 80, 60};
    DROP_TARGET t;
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 40, 40, t));
    EXPECT_EQ(t.index, 0);
    // Vertically the line runs across at y 3 to 4, inset by 1 from the sides; horizontally the
    // line turns into a column at x 3 to 4.
    EXPECT_EQ(t.indicator, (UI_RECT{1, 3, 79, 4}));
    root_.attrs.SetValue(u"orientation", u"horizontal");
    ASSERT_TRUE(designer_.GetDropTarget(&root_, 40, 40, t));
    EXPECT_EQ(t.indicator, (UI_RECT{3, 1, 4, 59}));
}

TEST_F(WidgetHelperTest, ViewMeasuring) {
    CAndroidWinControl* v = Add(&root_, view_);
    // An unspecified limit gives a View its default size, an exact one the exact size, while an
    // at-most limit is not applied at all.
    designer_.MeasureControl(&dc_, v, Unspecified(), Unspecified());
    EXPECT_EQ(v->measured_width, 50);
    EXPECT_EQ(v->measured_height, 25);
    designer_.MeasureControl(&dc_, v, Exact(20), Exact(10));
    EXPECT_EQ(v->measured_width, 20);
    EXPECT_EQ(v->measured_height, 10);
    designer_.MeasureControl(&dc_, v, AtMost(20), AtMost(10));  // the limit is not applied
    EXPECT_EQ(v->measured_width, 50);
    EXPECT_EQ(v->measured_height, 25);
    // With a name set, the width becomes the name's 11 characters of 7 pixels plus 3+3 of padding,
    // 83; the negative minHeight does not bring the height below 25.
    v->name.SetHashedText(u"HelloWorld!");
    v->attrs.SetValue(u"minHeight", u"-4");
    designer_.MeasureControl(&dc_, v, Unspecified(), Unspecified());
    EXPECT_EQ(v->measured_width, 11 * 7 + 6);
    EXPECT_EQ(v->measured_height, 25);

    // Drawing a View records one text: its name, on one line, centred both ways, with prefixes off
    // and an ellipsis at the end.
    designer_.DrawControl(&dc_, v, UI_RECT{0, 0, 90, 30});
    ASSERT_EQ(dc_.drawn.size(), 1u);
    EXPECT_EQ(dc_.drawn[0].text, u"HelloWorld!");
    EXPECT_EQ(dc_.drawn[0].format, uint32_t(DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS));
}

TEST_F(WidgetHelperTest, PaddingMarginsAndPlacement) {
    // The expected padding shows that 0 reads as 1, "12.9dp" is cut to 12, and unset sides are 3;
    // the expected margins show that 0 and 1 read as 3 while 8 is kept.
    CAndroidWinControl* c = Add(&root_, view_,
                                {{u"paddingLeft", u"0"}, {u"paddingTop", u"12.9dp"}, {u"layout_marginLeft", u"0"},
                                 {u"layout_marginTop", u"1"}, {u"layout_marginRight", u"8"}});
    UI_RECT p, m;
    designer_.GetPadding(c, p);
    EXPECT_EQ(p, (UI_RECT{1, 12, 3, 3}));
    designer_.GetMargins(c, m);
    EXPECT_EQ(m, (UI_RECT{3, 3, 8, 3}));
    // The root takes its margins from the layout's implicit frame class.
    root_.attrs.SetValue(u"layout_marginLeft", u"7");
    designer_.GetMargins(&root_, m);
    EXPECT_EQ(m.left, 7);

    // The child's rectangle is wider and taller than the 2 by 1 rectangle handed in: the expected
    // result is 4 by 4 from the same corner.
    designer_.LayoutControl(&dc_, c, UI_RECT{10, 10, 12, 11});
    EXPECT_EQ(c->rect, (UI_RECT{10, 10, 14, 14}));

    // Numbers that are no pixel counts read safely.
    CAndroidWinControl* odd = Add(&root_, view_, {{u"paddingRight", u"nan"}, {u"paddingBottom", u"-inf"},
                                                  {u"minWidth", u"1e300"}, {u"minHeight", u"inf"}});
    designer_.GetPadding(odd, p);
    EXPECT_EQ(p.right, 1);
    EXPECT_EQ(p.bottom, 1);
    designer_.MeasureControl(&dc_, odd, Unspecified(), Unspecified());
    EXPECT_EQ(odd->measured_width, INT32_MAX);
    EXPECT_EQ(odd->measured_height, INT32_MAX);
}

TEST_F(WidgetHelperTest, LayoutSizeOutputAndGravity) {
    struct Case {
        const char16_t* type;
        const char16_t* value;
        const char16_t* output;
    };
    // A negative specified width is written as 0dp, a missing value as wrap_content, and
    // match_parent ignores any value that is set.
    for (const Case& k : {Case{u"p_specified", u"-5", u"0dp"}, Case{u"p_specified", nullptr, u"wrap_content"},
                          Case{u"p_specified", u"12", u"12dp"}, Case{u"match_parent", u"40", u"match_parent"}}) {
        CAndroidWinControl* c = Add(&root_, view_, {{u"p_layout_width_type", k.type}});
        if (k.value) c->attrs.SetValue(u"p_layout_width_value", k.value);
        // With 1 as the second argument the ViewGroup helper writes no @layout_width; with 0 it
        // writes it and drops both p_layout_width attributes, and writes no @layout_height because
        // no height type was set.
        EXPECT_TRUE(helpers_.view_group.ToOutputAttrs(c, 1, nullptr));
        EXPECT_EQ(c->attrs.FindKey(u"@layout_width"), -1);  // only for children's attributes
        EXPECT_TRUE(helpers_.view_group.ToOutputAttrs(c, 0, nullptr));
        ASSERT_GE(c->attrs.FindKey(u"@layout_width"), 0);
        EXPECT_EQ(std::u16string(c->attrs.GetValueAt(c->attrs.FindKey(u"@layout_width"))), k.output);
        EXPECT_EQ(c->attrs.FindKey(u"@layout_height"), -1);
        EXPECT_EQ(c->attrs.FindKey(u"p_layout_width_type"), -1);
        EXPECT_EQ(c->attrs.FindKey(u"p_layout_width_value"), -1);
    }

    CAndroidWinControl* t = Add(&root_, text_, {{u"p_horz_align", u"center_horizontal"}, {u"p_vert_align", u"bottom"}});
    // The TextView helper joins both alignments with "|" into @gravity and removes the p_
    // alignment attributes, so only @gravity is left; a single alignment is written alone, and
    // none writes nothing.
    helpers_.text_view.ToOutputAttrs(t, 1, nullptr);
    EXPECT_EQ(std::u16string(t->attrs.GetValueAt(t->attrs.FindKey(u"@gravity"))), u"center_horizontal|bottom");
    EXPECT_EQ(t->attrs.GetCount(), 1);
    CAndroidWinControl* only = Add(&root_, text_, {{u"p_vert_align", u"bottom"}});
    helpers_.text_view.ToOutputAttrs(only, 1, nullptr);
    EXPECT_EQ(std::u16string(only->attrs.GetValueAt(only->attrs.FindKey(u"@gravity"))), u"bottom");
    CAndroidWinControl* none = Add(&root_, text_);
    helpers_.text_view.ToOutputAttrs(none, 1, nullptr);
    EXPECT_EQ(none->attrs.GetCount(), 0);
    CAndroidWinControl* child = Add(&root_, view_, {{u"p_layout_horz_align", u"right"}});
    // The FrameLayout helper, given 0, turns the child's p_layout_horz_align into @layout_gravity.
    helpers_.frame_layout.ToOutputAttrs(child, 0, nullptr);
    EXPECT_EQ(std::u16string(child->attrs.GetValueAt(child->attrs.FindKey(u"@layout_gravity"))), u"right");
}

TEST_F(WidgetHelperTest, LayoutSizeLimits) {
    CAndroidWinControl* c = Add(&root_, view_, {{u"p_layout_width_type", u"match_parent"},
                                                {u"p_layout_height_type", u"p_specified"},
                                                {u"p_layout_height_value", u"-3"}});
    // A specified height of -3 resolves to 0, an unknown width type to wrap_content, and a root
    // tied to a class element to match_parent.
    gResolveLayoutSizes(c);
    EXPECT_EQ(c->layout_width, LAYOUT_SIZE_MATCH_PARENT);
    EXPECT_EQ(c->layout_height, 0);
    CAndroidWinControl* d = Add(&root_, view_, {{u"p_layout_width_type", u"odd"}});
    gResolveLayoutSizes(d);
    EXPECT_EQ(d->layout_width, LAYOUT_SIZE_WRAP_CONTENT);
    root_.element = pool_.Add(PRG_CLASS, u"窗");
    gResolveLayoutSizes(&root_);
    EXPECT_EQ(root_.layout_width, LAYOUT_SIZE_MATCH_PARENT);

    // The child limit rule per parent mode.
    EXPECT_EQ(gChildAxisLimit(Exact(100), 10, -2).mode, MEASURE_EXACTLY);
    EXPECT_EQ(gChildAxisLimit(Exact(100), 10, -2).size, 90);
    EXPECT_EQ(gChildAxisLimit(Exact(100), 10, -1).mode, MEASURE_AT_MOST);
    // The size never goes below 0: an exact 5 with 10 used gives 0.
    EXPECT_EQ(gChildAxisLimit(Exact(5), 10, -1).size, 0);
    // A size of 0 or more is exact whatever the parent's mode, -2 under an unspecified parent
    // stays unspecified, and a negative size other than -1 or -2 gives unspecified.
    EXPECT_EQ(gChildAxisLimit(AtMost(100), 10, 7).mode, MEASURE_EXACTLY);
    EXPECT_EQ(gChildAxisLimit(Unspecified(), 10, -2).mode, MEASURE_UNSPECIFIED);
    EXPECT_EQ(gChildAxisLimit(Exact(100), 10, -7).mode, MEASURE_UNSPECIFIED);
}

TEST_F(WidgetHelperTest, TextViewMeasuresItsTextOrThePlaceholder) {
    CAndroidWinControl* t = Add(&root_, text_);
    // With no text the placeholder "ZeRin" would be 35+6=41 wide, but the default minimum sizes
    // raise it to 50 by 25.
    designer_.MeasureControl(&dc_, t, Unspecified(), Unspecified());
    EXPECT_EQ(t->measured_width, 50);  // "ZeRin" is 35 + 6
    EXPECT_EQ(t->measured_height, 25);
    t->attrs.SetValue(u"minWidth", u"0");
    t->attrs.SetValue(u"minHeight", u"0");
    // With the minimums at 0 the width is the placeholder's 41, and unlike a View the TextView
    // applies the at-most height 10.
    designer_.MeasureControl(&dc_, t, Unspecified(), AtMost(10));
    EXPECT_EQ(t->measured_width, 41);
    EXPECT_EQ(t->measured_height, 10);
    designer_.DrawControl(&dc_, t, UI_RECT{0, 0, 50, 20});
    // The placeholder only sizes the control and is never drawn.
    EXPECT_TRUE(dc_.drawn.empty());

    t->attrs.SetValue(u"text", u"Long text here");
    t->attrs.SetValue(u"p_horz_align", u"right");
    t->attrs.SetValue(u"p_vert_align", u"center_vertical");
    t->attrs.SetValue(u"textColor", u"#00F");
    designer_.MeasureControl(&dc_, t, Unspecified(), Unspecified());
    // The real text is measured as 14 characters of 7 plus padding 6, and one line of 13 plus
    // padding 6.
    EXPECT_EQ(t->measured_width, 14 * 7 + 6);
    EXPECT_EQ(t->measured_height, 13 + 6);
    designer_.DrawControl(&dc_, t, UI_RECT{0, 0, 50, 20});
    ASSERT_EQ(dc_.drawn.size(), 1u);
    // Right and centre-vertical map to DT_RIGHT and DT_VCENTER on top of the fixed single-line
    // flags.
    EXPECT_EQ(dc_.drawn[0].format, uint32_t(DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER | DT_RIGHT));
    EXPECT_EQ(designer_.GetText(t), std::u16string(u"Long text here"));
    // "#00F" is read as RGB and returned with red in the low byte, so pure blue reads as 0xFF0000;
    // a colour name is not parsed and gives white.
    EXPECT_EQ(designer_.GetTextColor(t), 0xFF0000u);
    t->attrs.SetValue(u"textColor", u"blue");
    EXPECT_EQ(designer_.GetTextColor(t), 0xFFFFFFu);
    // No TextView on the chain: white text.
    EXPECT_EQ(designer_.GetTextColor(Add(&root_, view_)), 0xFFFFFFu);
}

TEST_F(WidgetHelperTest, ClassesWithoutHelpersUseTheDefaults) {
    // Without a helper a leaf is measured as a View whose minimum width is 0: ten characters give
    // 70+6.
    CAndroidWinControl* leaf = Add(&root_, bare_, {}, u"abcdefghij");
    designer_.MeasureControl(&dc_, leaf, Unspecified(), Unspecified());
    EXPECT_EQ(leaf->measured_width, 70 + 6);  // as a View (minimum sizes 0)
    EXPECT_EQ(leaf->measured_height, 25);
    CAndroidWinControl* box = Add(&root_, bare_box_);
    Add(box, view_);
    designer_.PrepareLayoutPass(box);
    designer_.MeasureControl(&dc_, box, Unspecified(), Unspecified());
    // A container without a helper is measured as a FrameLayout: the child's 50 plus its margins 6
    // plus the box's padding 6.
    EXPECT_EQ(box->measured_width, 50 + 6 + 6);  // as a FrameLayout around its child
    EXPECT_EQ(box->measured_height, 25 + 6 + 6);
    DROP_TARGET t;
    // A leaf class offers no drop target.
    EXPECT_FALSE(designer_.GetDropTarget(leaf, 1, 1, t));
}

TEST_F(WidgetHelperTest, FrameLayoutMeasuresASingleMatchChildOnce) {
    root_.class_setting = frame_;
    CAndroidWinControl* a = Add(&root_, view_, {{u"p_layout_width_type", u"match_parent"}});
    designer_.PrepareLayoutPass(&root_);
    // With one match_parent child the FrameLayout measures it once, under an at-most limit that a
    // View ignores, so the root is 50 plus margins 6 and padding 6.
    designer_.MeasureControl(&dc_, &root_, AtMost(200), AtMost(100));
    EXPECT_EQ(designer_.measured[a], 1);
    EXPECT_EQ(a->measured_width, 50);  // a View ignores an at-most limit
    EXPECT_EQ(root_.measured_width, 50 + 12);

    CAndroidWinControl* b = Add(&root_, view_, {{u"p_layout_height_type", u"match_parent"},
                                                {u"p_layout_horz_align", u"center_horizontal"},
                                                {u"p_layout_vert_align", u"bottom"}});
    designer_.measured.clear();
    designer_.PrepareLayoutPass(&root_);
    designer_.MeasureControl(&dc_, &root_, AtMost(200), AtMost(100));
    // With two match_parent children each is measured twice, the second time exactly at the root's
    // measured size less 12.
    EXPECT_EQ(designer_.measured[a], 2);
    EXPECT_EQ(designer_.measured[b], 2);
    EXPECT_EQ(b->measured_height, root_.measured_height - 12);
    designer_.LayoutControl(&dc_, &root_, UI_RECT{0, 0, root_.measured_width, root_.measured_height});
    const int32_t w = root_.measured_width;
    // b is centred between the padded edges, counting its margins, and its bottom lies padding 3
    // and margin 3 above the root's bottom.
    EXPECT_EQ(b->rect.left, ((w - 3) - b->measured_width - 3) / 2 + 3 + 3 - 3);
    EXPECT_EQ(a->measured_width, w - 12);  // measured again, exactly
    EXPECT_EQ(b->rect.bottom, root_.measured_height - 3 - 3);
}

TEST_F(WidgetHelperTest, RowsShownForChildren) {
    CWinControlDesignAttr horz, vert, value, other;
    horz.names.name.SetHashedText(u"p_layout_horz_align");
    vert.names.name.SetHashedText(u"p_layout_vert_align");
    value.names.name.SetHashedText(u"p_layout_width_value");
    other.names.name.SetHashedText(u"text");
    horz.owner = vert.owner = linear_;
    value.owner = group_;
    CAndroidWinControl* c = Add(&root_, view_);
    // An alignment row owned by LinearLayout is shown only for the cross axis of the parent:
    // horizontal in a vertical layout, vertical in a horizontal one.
    EXPECT_TRUE(designer_.IsAttrShown(c, &horz));
    EXPECT_FALSE(designer_.IsAttrShown(c, &vert));
    root_.attrs.SetValue(u"orientation", u"horizontal");
    EXPECT_FALSE(designer_.IsAttrShown(c, &horz));
    EXPECT_TRUE(designer_.IsAttrShown(c, &vert));
    // The root has no parent layout, so no row owned by a parent's class is shown for it.
    EXPECT_FALSE(designer_.IsAttrShown(&root_, &vert));  // no parent
    // The width value row is shown only once the width type is p_specified; a row without an owner
    // is always shown.
    EXPECT_FALSE(designer_.IsAttrShown(c, &value));
    c->attrs.SetValue(u"p_layout_width_type", u"p_specified");
    EXPECT_TRUE(designer_.IsAttrShown(c, &value));
    EXPECT_TRUE(designer_.IsAttrShown(c, &other));  // no owner: shown
    EXPECT_EQ(designer_.CanChangeAttr(c, &horz, u"x"), 1);
}

TEST_F(WidgetHelperTest, AlignmentValues) {
    CAndroidWinControl* c = Add(&root_, text_, {{u"p_horz_align", u"Right"}, {u"p_vert_align", u"bottom"}});
    int32_t found = 7;
    // "Right" differs in case and is not matched, so the result is 0 and the found flag is 0;
    // "bottom" gives 2 with found 1.
    EXPECT_EQ(designer_.GetHorzAlign(c, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(designer_.GetVertAlign(c, &found), 2);
    EXPECT_EQ(found, 1);
    // The control has no layout horizontal alignment, so the result is 0 and found is 0 again.
    EXPECT_EQ(designer_.GetLayoutHorzAlign(c, &found), 0);
    EXPECT_EQ(found, 0);
}

TEST(HelperInfoTest, NamesAndInterfaces) {
    CWidgetHelperSet helpers;
    // There are five helpers in this order, each with a fixed count of attribute names whose
    // stored hashes must equal gNameHash of their text.
    ASSERT_EQ(helpers.GetHelperCount(), 5);
    const char16_t* names[] = {u"layout_helper.View.1", u"layout_helper.ViewGroup.1", u"layout_helper.TextView.1",
                               u"layout_helper.LinearLayout.1", u"layout_helper.FrameLayout.1"};
    const int64_t counts[] = {10, 11, 10, 15, 8};
    for (int i = 0; i < 5; ++i) {
        const HELPER_INFO* info = helpers.GetHelper(i)->GetHelperInfo();
        EXPECT_EQ(std::u16string(info->name), names[i]);
        EXPECT_EQ(info->count, counts[i]);
        for (int64_t k = 0; k < info->count; ++k) EXPECT_EQ(info->names[k].hash, gNameHash(info->names[k].text));
    }
    EXPECT_TRUE(gHelperInfoHasName(*helpers.view.GetHelperInfo(), u"minHeight"));
    // Name lookup is case-sensitive.
    EXPECT_FALSE(gHelperInfoHasName(*helpers.view.GetHelperInfo(), u"minheight"));
    // Each helper answers only for its own interface: the layout helpers expose no View interface
    // and View exposes no TextView interface.
    EXPECT_NE(gQueryInterface<IComDesignHelper_View>(&helpers.view), nullptr);
    EXPECT_EQ(gQueryInterface<IComDesignHelper_TextView>(&helpers.view), nullptr);
    EXPECT_NE(gQueryInterface<IComDesignHelper_ViewGroup>(&helpers.view_group), nullptr);
    EXPECT_NE(gQueryInterface<IComDesignHelper_TextView>(&helpers.text_view), nullptr);
    EXPECT_EQ(gQueryInterface<IComDesignHelper_View>(&helpers.linear_layout), nullptr);
    EXPECT_EQ(gQueryInterface<IComDesignHelper_View>(&helpers.frame_layout), nullptr);
}

// Children follow each other along the main axis from where the layout's own
// alignment puts them, and each is aligned across it by its own alignment
// (or the layout's).
TEST_F(WidgetHelperTest, LinearLayoutPlacesChildrenAlongAndAcross) {
    struct Case {
        const char16_t* orientation;
        const char16_t* horz;  // the layout's alignment
        const char16_t* vert;
        UI_RECT first, second;
    };
    // Expected rectangles, worked: centred vertically the two 25-high children with 3+3 margins
    // need 62 of the 194 inside the padding, so the first starts at 3+(194-62)/2+3=72.
    const Case cases[] = {
        {u"vertical", u"left", u"top", {6, 6, 56, 31}, {264, 37, 314, 62}},
        {u"vertical", u"center_horizontal", u"center_vertical", {135, 72, 185, 97}, {264, 103, 314, 128}},
        {u"vertical", u"right", u"bottom", {264, 138, 314, 163}, {264, 169, 314, 194}},
        {u"horizontal", u"left", u"top", {6, 6, 56, 31}, {62, 169, 112, 194}},
        {u"horizontal", u"center_horizontal", u"center_vertical", {107, 87, 157, 112}, {163, 169, 213, 194}},
        {u"horizontal", u"right", u"bottom", {208, 169, 258, 194}, {264, 169, 314, 194}},
    };
    for (const Case& c : cases) {
        // Children from the previous case are detached and deleted so that every case starts with
        // an empty root.
        while (root_.GetChildCount() > 0) {
            CAndroidWinControl* old = root_.GetChild(0);
            root_.DetachChild(old);
            delete old;
        }
        root_.attrs.SetValue(u"orientation", c.orientation);
        root_.attrs.SetValue(u"p_horz_align", c.horz);
        root_.attrs.SetValue(u"p_vert_align", c.vert);
        // The first child takes the layout's alignment; in a vertical layout the second sits at
        // 320-3-3-50=264, and in a horizontal one at 200-6-25=169.
        CAndroidWinControl* a = Add(&root_, view_);
        // The second child aligns itself against the layout's choice.
        CAndroidWinControl* b =
            Add(&root_, view_, {{u"p_layout_horz_align", u"right"}, {u"p_layout_vert_align", u"bottom"}});
        // Horizontally centred, the two 50-wide children with margins need 112 of the 314 inside,
        // so the first starts at 3+101+3=107.
        Run(UI_RECT{0, 0, 320, 200});
        EXPECT_EQ(a->rect, c.first) << gUtf16ToUtf8(c.orientation) << " " << gUtf16ToUtf8(c.horz);
        EXPECT_EQ(b->rect, c.second) << gUtf16ToUtf8(c.orientation) << " " << gUtf16ToUtf8(c.horz);
    }
}

}  // namespace
