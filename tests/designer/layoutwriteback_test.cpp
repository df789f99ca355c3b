// Writing a designed layout back into the program through a recording
// element modifier.
#include "android/designer/layoutwriteback.h"

#include "designertesting.h"
#include "fakemodifier.h"

namespace {

std::u16string Attr(const CPrgElement* e, const char16_t* name) {
    for (int64_t i = 0; i < e->GetAttributeCount(); ++i)
        if (std::u16string(e->GetAttributeAt(i)->GetName()) == name) return e->GetAttributeAt(i)->GetValue();
    return u"<none>";
}

class WriteBackTest : public ::testing::Test {
protected:
    WriteBackTest() {
        window_ = pool_.Add(PRG_CLASS, u"主窗口");
        button_class_ = pool_.Add(PRG_CLASS, u"Button");
        button_ = MakeSetting(button_class_, u"native_class = Button\nhelper = \"layout_helper.TextView.1\"", false, helpers_);
        settings_.AddSetting(button_);
        members_ = window_->GetOrCreateChildGroup(1);
        kept_ = members_->InsertNewElement(PRG_VARIABLE, 0);
        kept_->SetText(u"确定按钮");
        kept_->SetTypeText(u"Button");
        gone_ = members_->InsertNewElement(PRG_VARIABLE, 0);
        gone_->SetText(u"旧按钮");
        gone_->SetTypeText(u"Button");
        for (const char16_t* q : {u"", u"land"}) {
            auto* root = new CAndroidWinLayout;
            root->identity = 1;
            root->element = window_;
            root->name.SetHashedText(u"主窗口");
            root->qualifier.SetHashedText(q);
            group_.layouts.Add(root);
            auto* a = Control(root, u"确定按钮", 2, kept_);
            if (!*q) a->attrs.SetValue(u"text", u"确定");
            else a->attrs.SetValue(u"text", u"OK");
            if (!*q) Control(root, u"Button1", 3, nullptr)->attrs.SetValue(u"text", u"新");
        }
        // as read from a class that had both variants
        group_.loaded_qualifiers = {u"", u"land"};
        pairs_[0] = {gone_, button_};
        pairs_[1] = {kept_, button_};
    }
    CAndroidWinControl* Control(CAndroidWinLayout* root, const char16_t* name, uint64_t identity, CPrgElement* element) {
        auto* c = new CAndroidWinControl;
        c->name.SetHashedText(name);
        c->identity = identity;
        c->element = element;
        c->class_setting = button_;
        c->layout = root;
        root->AddChild(c);
        return c;
    }

    ElementPool pool_;
    CWidgetHelperSet helpers_;
    CAutoDestroyWinControlSettingArray settings_;
    CWinControlSetting* button_;
    CPrgElement *window_, *button_class_, *kept_, *gone_;
    CPrgElementGroup* members_;
    CAndroidWinLayoutGroup group_;
    LAYOUT_MEMBER pairs_[2];
    FakeModifier modifier_;
    RecordingSink sink_;
};

TEST_F(WriteBackTest, WritesVariantsAddsAndRemovesMembersInControlOrder) {
    ASSERT_TRUE(gWriteBackLayouts(nullptr, group_, window_, pairs_, 2, &modifier_, &sink_));
    EXPECT_EQ(modifier_.saved, 1);
    EXPECT_EQ(modifier_.restored, 1);
    EXPECT_EQ(modifier_.removed, 1);
    EXPECT_EQ(modifier_.begun, modifier_.ended);
    // The window class: no default text (its root has no attributes), but
    // one for the qualified variant; its name stays.
    EXPECT_EQ(Attr(window_, u"@安卓.窗口.布局"), u"<none>");
    EXPECT_EQ(Attr(window_, u"@安卓.窗口.布局.land"), u"\"\"");
    EXPECT_EQ(std::u16string(window_->GetText()), u"主窗口");
    // The members follow the controls: the kept one, then the new one.
    ASSERT_EQ(members_->GetCount(), 2);
    EXPECT_EQ(members_->GetElementAt(0), kept_);
    CPrgElement* added = members_->GetElementAt(1);
    EXPECT_EQ(std::u16string(added->GetText()), u"Button1");
    EXPECT_EQ(std::u16string(added->GetTypeText()), u"Button");
    EXPECT_NE(Attr(kept_, u"@安卓.窗口.布局").find(u"确定"), std::u16string::npos);
    EXPECT_NE(Attr(kept_, u"@安卓.窗口.布局.land").find(u"OK"), std::u16string::npos);
    EXPECT_NE(Attr(added, u"@安卓.窗口.布局").find(u"新"), std::u16string::npos);
    EXPECT_EQ(Attr(added, u"@安卓.窗口.布局.land"), u"<none>");
    EXPECT_TRUE(sink_.messages.empty());
}

// Kept members are moved into the order of the controls, and a new member
// lands where its control stands among them, also after a move.
TEST_F(WriteBackTest, MembersFollowTheControlsAfterMovesAndInserts) {
    struct Case {
        std::vector<std::u16string> controls;  // "甲" and "乙" are the members; others are new
        std::vector<std::u16string> members;
        int moves;
    };
    const Case cases[] = {
        {{u"乙", u"甲", u"新"}, {u"乙", u"甲", u"新"}, 1},
        {{u"乙", u"新", u"甲"}, {u"乙", u"新", u"甲"}, 1},
        {{u"新", u"乙", u"甲"}, {u"新", u"乙", u"甲"}, 1},
        {{u"甲", u"新", u"乙", u"新2"}, {u"甲", u"新", u"乙", u"新2"}, 0},
        {{u"新", u"甲"}, {u"新", u"甲"}, 0},
    };
    for (const Case& c : cases) {
        CPrgElement* window = pool_.Add(PRG_CLASS, u"窗口");
        CPrgElementGroup* members = window->GetOrCreateChildGroup(1);
        CPrgElement* first = members->InsertNewElement(PRG_VARIABLE, 0);
        first->SetText(u"甲");
        first->SetTypeText(u"Button");
        CPrgElement* second = members->InsertNewElement(PRG_VARIABLE, 1);
        second->SetText(u"乙");
        second->SetTypeText(u"Button");
        CAndroidWinLayoutGroup group;
        auto* root = new CAndroidWinLayout;
        root->identity = group.NewIdentity();
        root->element = window;
        group.layouts.Add(root);
        bool has_second = false;
        for (const std::u16string& name : c.controls) {
            CPrgElement* member = name == u"甲" ? first : name == u"乙" ? second : nullptr;
            has_second = has_second || member == second;
            Control(root, name.c_str(), group.NewIdentity(), member);
        }
        const LAYOUT_MEMBER pairs[] = {{first, button_}, {second, button_}};
        FakeModifier modifier;
        ASSERT_TRUE(gWriteBackLayouts(nullptr, group, window, pairs, 2, &modifier, &sink_));
        std::vector<std::u16string> names;
        for (int64_t i = 0; i < members->GetCount(); ++i) names.push_back(members->GetElementAt(i)->GetText());
        EXPECT_EQ(names, c.members) << gUtf16ToUtf8(c.controls[0].c_str());
        EXPECT_EQ(modifier.moved, c.moves);
        EXPECT_EQ(modifier.removed, has_second ? 0 : 1);
    }
    EXPECT_TRUE(sink_.messages.empty());
}

// Only the layout attributes of qualifiers the designer read or writes are
// rewritten: one the load refused for its qualifier stays as it was, while a
// variant that was read and then deleted in the designer goes, with the
// repeat of its qualifier that the load refused.
TEST_F(WriteBackTest, VariantsRefusedAtLoadAreKept) {
    const std::pair<const char16_t*, const char16_t*> before[] = {
        {u"@安卓.窗口.布局.xxxhdpi", u"\"orientation = vertical\""},  // a qualifier the parser refuses
        {u"@安卓.窗口.布局", u"\"orientation = horizontal\""},
        {u"@安卓.窗口.布局.sw600", u"\"orientation = vertical\""},
        {u"@安卓.窗口.布局.sw600dp", u"\"a repeated variant\""},
        {u"@输出名", u"\"Main\""},
    };
    for (const auto& [name, value] : before) {
        PRG_ELEMENT_ATTR* a = window_->InsertAttribute(window_->GetAttributeCount());
        window_->SetAttributeName(a, name);
        window_->SetAttributeValue(a, value);
    }
    // the member: a variant of a qualifier the window did not have
    PRG_ELEMENT_ATTR* a = kept_->InsertAttribute(0);
    kept_->SetAttributeName(a, u"@安卓.窗口.布局.port");
    kept_->SetAttributeValue(a, u"\"text = 竖\"");
    group_.loaded_qualifiers = {u"", u"land", u"sw600dp"};
    ASSERT_TRUE(gWriteBackLayouts(nullptr, group_, window_, pairs_, 2, &modifier_, &sink_));
    std::vector<std::pair<std::u16string, std::u16string>> after;
    for (int64_t i = 0; i < window_->GetAttributeCount(); ++i)
        after.emplace_back(window_->GetAttributeAt(i)->GetName(), window_->GetAttributeAt(i)->GetValue());
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"@安卓.窗口.布局.land", u"\"\""},
        {u"@安卓.窗口.布局.xxxhdpi", u"\"orientation = vertical\""},
        {u"@输出名", u"\"Main\""},
    };
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Attr(kept_, u"@安卓.窗口.布局.port"), u"\"text = 竖\"");
    EXPECT_NE(Attr(kept_, u"@安卓.窗口.布局.land").find(u"OK"), std::u16string::npos);
}

TEST_F(WriteBackTest, FailuresAreReportedInsteadOfLosingTheDesign) {
    modifier_.save_works = false;
    EXPECT_FALSE(gWriteBackLayouts(nullptr, group_, window_, pairs_, 2, &modifier_, &sink_));
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].kind, 3);
    EXPECT_EQ(members_->GetCount(), 2);
    EXPECT_EQ(modifier_.begun, 0);

    sink_.messages.clear();
    modifier_.save_works = true;
    modifier_.insert_works = false;
    EXPECT_FALSE(gWriteBackLayouts(nullptr, group_, window_, pairs_, 2, &modifier_, &sink_));
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].text, u"无法为组件\"Button1\"插入成员变量,该组件未写回程序");
    // The rest is written.
    EXPECT_NE(Attr(kept_, u"@安卓.窗口.布局").find(u"确定"), std::u16string::npos);
}

TEST_F(WriteBackTest, AMemberThatCannotBeRemovedIsReported) {
    modifier_.remove_works = false;
    EXPECT_FALSE(gWriteBackLayouts(nullptr, group_, window_, pairs_, 2, &modifier_, &sink_));
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].text, u"无法删除成员变量\"旧按钮\",其组件已从布局中删除");
    EXPECT_EQ(sink_.messages[0].kind, 3);
    // the new control's member is written all the same
    EXPECT_EQ(members_->GetCount(), 3);
}

}  // namespace
