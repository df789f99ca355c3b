// Writing a designed layout back into the program through a recording
// element modifier.
#include "android/designer/layoutwriteback.h"

#include "editor/nepluginpublic.h"
#include "designertesting.h"

namespace {

// Edits the free element groups directly and records what it was asked.
class FakeModifier : public IComNEDocModifier {
public:
    CPrgElement* GetElementById(uint64_t) override { return nullptr; }
    int32_t SaveViewState(CMemBuffer* buffer) override {
        buffer->Resize(104);
        ++saved;
        return save_works ? 1 : 0;
    }
    void RestoreViewState(CMemBuffer* buffer) override { restored += buffer->GetLength() == 104 ? 1 : 0; }
    CPrgElement* InsertNewElement(CPrgElement* anchor, int32_t kind) override {
        if (!insert_works) return nullptr;
        // As the program viewer does: kind 9 at the start of the class's
        // members, kind 1 after the anchor, kind 4 before it.
        if (kind == NE_INSERT_MEMBER_INTO) return anchor->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
        CPrgElementGroup* g = anchor->GetParentGroup();
        const int64_t at = g->IndexOfElement(anchor) + (kind == NE_INSERT_AFTER ? 1 : 0);
        return g->InsertNewElement(PRG_VARIABLE, at);
    }
    int32_t RemoveElement(CPrgElement* element) override {
        if (!remove_works) return 0;
        CPrgElementGroup* g = element->GetParentGroup();
        g->RemoveElements(g->IndexOfElement(element), 1);
        ++removed;
        return 1;
    }
    int32_t MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) override {
        CPrgElementGroup* g = target->GetChildGroup(1);
        const int64_t from = g->IndexOfElement(element);
        element->AddRef();
        g->RemoveElements(from, 1);
        if (from < index) --index;
        g->InsertElements(index, &element, 1);
        element->Release();
        return 1;
    }
    void BeginElementChange(CPrgElement*, CMemBuffer*) override { ++begun; }
    void EndElementChange(CPrgElement*, CMemBuffer*) override { ++ended; }

    bool save_works = true;
    bool insert_works = true;
    bool remove_works = true;
    int saved = 0, restored = 0, removed = 0, begun = 0, ended = 0;
};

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
