// A window's layouts read into the designer, edited, written back through
// an element modifier and read again: what the edit did not touch comes
// back as it was, in every variant, and what the load refused stays in the
// program unchanged.
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/layouteditmodel.h"

#include <utility>

#include "../designer/fakemodifier.h"
#include "surfacetesting.h"

namespace {

using Lines = std::vector<std::u16string>;

class LayoutRoundTripTest : public ::testing::Test, public DesignTreeFixture {
protected:
    LayoutRoundTripTest() {
        list_ = Setting(u"线性框", u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"\n"
                                   u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string\n"
                                   u"  detail_type = enum item { name = vertical shown_name = 纵向 }\n"
                                   u"  item { name = horizontal shown_name = 横向 } } }",
                        true, group_);
        button_ = Setting(u"按钮", u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                                   u"self { attr { name = \"@text\" shown_name = 文本 data_type = string } }",
                          false, text_);
        window_ = pool_.Add(PRG_CLASS, u"主窗口",
                            {{u"@安卓.窗口.布局", u"\"orientation = vertical\""},
                             {u"@安卓.窗口.布局.land", u"\"orientation = horizontal\""},
                             // a real density the qualifier parser does not know
                             {u"@安卓.窗口.布局.xxxhdpi", u"\"orientation = horizontal\""}});
        members_ = window_->GetOrCreateChildGroup(1);
        first_ = Member(u"甲", u"按钮",
                        {{u"@安卓.窗口.布局", u"\"text = 甲\""},
                         {u"@安卓.窗口.布局.land", u"\"text = 横向甲\""},
                         {u"@安卓.窗口.布局.xxxhdpi", u"\"text = 超\""},
                         // a variant the window does not have
                         {u"@安卓.窗口.布局.port", u"\"text = 竖\""}});
        Member(u"乙", u"按钮", {{u"@安卓.窗口.布局", u"\"text = 乙\""}, {u"@安卓.窗口.布局.land", u"\"text = 横向乙\""}});
        // a box that holds 丙 only in the land variant
        Member(u"框", u"线性框",
               {{u"@安卓.窗口.布局", u"\"orientation = vertical\""},
                {u"@安卓.窗口.布局.land", u"\"ctrl_id = 1 orientation = horizontal\""}});
        Member(u"丙", u"按钮",
               {{u"@安卓.窗口.布局", u"\"text = 丙\""}, {u"@安卓.窗口.布局.land", u"\"parent_id = 1 text = 横向丙\""}});
    }

    CPrgElement* Member(const char16_t* name, const char16_t* type,
                        std::initializer_list<std::pair<const char16_t*, const char16_t*>> attrs) {
        CPrgElement* m = members_->InsertNewElement(PRG_VARIABLE, members_->GetCount());
        m->SetText(name);
        m->SetTypeText(type);
        for (const auto& [key, value] : attrs) {
            PRG_ELEMENT_ATTR* a = m->InsertAttribute(m->GetAttributeCount());
            m->SetAttributeName(a, key);
            m->SetAttributeValue(a, value);
        }
        return m;
    }
    // The members in their order, each with its class's setting.
    std::vector<LAYOUT_MEMBER> Pairs() const {
        std::vector<LAYOUT_MEMBER> pairs;
        for (int64_t i = 0; i < members_->GetCount(); ++i) {
            CPrgElement* m = members_->GetElementAt(i);
            pairs.push_back({m, std::u16string(m->GetTypeText()) == u"线性框" ? list_ : button_});
        }
        return pairs;
    }
    bool Load(CAndroidWinLayoutGroup& group, const std::vector<LAYOUT_MEMBER>& pairs) {
        return group.LoadFromWindowClass(window_, list_, frame_, pairs.data(), int64_t(pairs.size()), &sink_);
    }
    static std::u16string Value(const CPrgElement* e, const char16_t* name) {
        const PRG_ELEMENT_ATTR* a = e->FindAttribute(name);
        return a ? std::u16string(a->GetValue()) : u"<none>";
    }

    CWinControlSetting* list_;
    CWinControlSetting* button_;
    CPrgElement* window_;
    CPrgElementGroup* members_;
    CPrgElement* first_;
    RecordingSink sink_;
};

TEST_F(LayoutRoundTripTest, AMoveKeepsEveryVariantAndTheRefusedVariants) {
    CLayoutEditModel model;
    model.SetServices(&services_);
    std::vector<LAYOUT_MEMBER> pairs = Pairs();
    ASSERT_TRUE(Load(model.GetGroup(), pairs));
    ASSERT_EQ(model.GetVariantCount(), 2);
    EXPECT_TRUE(sink_.Has(window_, Message(112, u"@安卓.窗口.布局.xxxhdpi", u"xxxhdpi")));
    EXPECT_TRUE(sink_.Has(first_, Message(112, u"@安卓.窗口.布局.xxxhdpi", u"xxxhdpi")));
    EXPECT_TRUE(sink_.Has(first_, Message(69, u"主窗口", u"port")));
    CAndroidWinLayoutGroup& group = model.GetGroup();
    EXPECT_EQ(DescribeTree(group.GetLayout(0)), (Lines{u"主窗口 orientation=vertical", u"  甲 text=甲", u"  乙 text=乙",
                                                       u"  框 orientation=vertical", u"  丙 text=丙"}));
    EXPECT_EQ(DescribeTree(group.GetLayout(1)),
              (Lines{u"主窗口 orientation=horizontal", u"  甲 text=横向甲", u"  乙 text=横向乙",
                     u"  框 orientation=horizontal", u"    丙 text=横向丙"}));

    // In the default variant the box is dragged in front of 甲; OK.
    model.SetCurrentVariant(0);
    CAndroidWinLayout* root = group.GetLayout(0);
    model.SetSelection({root->GetChild(2)});
    ASSERT_TRUE(model.MoveSelection(root->GetChild(0), INSERT_BEFORE, false));
    model.NumberControls();
    FakeModifier modifier;
    ASSERT_TRUE(gWriteBackLayouts(nullptr, group, window_, pairs.data(), int64_t(pairs.size()), &modifier, &sink_));

    // Read again: the box moved in both variants; each variant has its own
    // attributes and children as before.
    sink_.messages.clear();
    CAndroidWinLayoutGroup again;
    ASSERT_TRUE(Load(again, Pairs()));
    ASSERT_EQ(again.GetLayoutCount(), 2);
    EXPECT_EQ(DescribeTree(again.GetLayout(0)), (Lines{u"主窗口 orientation=vertical", u"  框 orientation=vertical",
                                                       u"  甲 text=甲", u"  乙 text=乙", u"  丙 text=丙"}));
    EXPECT_EQ(DescribeTree(again.GetLayout(1)),
              (Lines{u"主窗口 orientation=horizontal", u"  框 orientation=horizontal", u"    丙 text=横向丙",
                     u"  甲 text=横向甲", u"  乙 text=横向乙"}));
    // The refused variants are still in the program, unchanged, and still
    // reported.
    EXPECT_EQ(Value(window_, u"@安卓.窗口.布局.xxxhdpi"), u"\"orientation = horizontal\"");
    EXPECT_EQ(Value(first_, u"@安卓.窗口.布局.xxxhdpi"), u"\"text = 超\"");
    EXPECT_EQ(Value(first_, u"@安卓.窗口.布局.port"), u"\"text = 竖\"");
    EXPECT_TRUE(sink_.Has(window_, Message(112, u"@安卓.窗口.布局.xxxhdpi", u"xxxhdpi")));
    EXPECT_TRUE(sink_.Has(first_, Message(69, u"主窗口", u"port")));
}

}  // namespace
