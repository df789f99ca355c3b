// A window's layouts read into the designer, edited, written back through
// an element modifier and read again: what the edit did not touch comes
// back as it was, in every variant, and what the load refused stays in the
// program unchanged.
#include "android/designer/layoutwriteback.h"
#include "android/designer/qt/layouteditmodel.h"

#include <algorithm>
#include <utility>

#include "android/designer/androidqualifier.h"

#include "../designer/fakemodifier.h"
#include "surfacetesting.h"

namespace {

using Lines = std::vector<std::u16string>;

class LayoutRoundTripTest : public ::testing::Test, public DesignTreeFixture {
protected:
    LayoutRoundTripTest() {
        list_ = Setting(u"线性框", u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"\n"
                                   u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string\n"
                                   u"  default_value = vertical\n"
                                   u"  detail_type = enum item { name = vertical shown_name = 纵向 }\n"
                                   u"  item { name = horizontal shown_name = 横向 } } }",
                        true, group_);
        button_ = Setting(u"按钮", u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                                   u"self { attr { name = \"@text\" shown_name = 文本 data_type = string } }",
                          false, text_);
        window_ = pool_.Add(PRG_CLASS, u"主窗口");
        members_ = window_->GetOrCreateChildGroup(1);
        MakeProgram();
    }

    // The window's layouts and members as the tests start from them (the
    // program emptied first).
    void MakeProgram() {
        members_->RemoveAll();
        window_->RemoveAttributes(0, window_->GetAttributeCount());
        AddAttr(window_, u"@安卓.窗口.布局", u"\"orientation = vertical\"");
        AddAttr(window_, u"@安卓.窗口.布局.land", u"\"orientation = horizontal\"");
        // a real density the qualifier parser does not know
        AddAttr(window_, u"@安卓.窗口.布局.xxxhdpi", u"\"orientation = horizontal\"");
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
        sink_.messages.clear();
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
    static void AddAttr(CPrgElement* e, const char16_t* name, const char16_t* value) {
        PRG_ELEMENT_ATTR* a = e->InsertAttribute(e->GetAttributeCount());
        e->SetAttributeName(a, name);
        e->SetAttributeValue(a, value);
    }
    CPrgElement* MemberNamed(const std::u16string& name) const {
        for (int64_t i = 0; i < members_->GetCount(); ++i)
            if (name == members_->GetElementAt(i)->GetText()) return members_->GetElementAt(i);
        return nullptr;
    }
    std::vector<std::u16string> MemberNames() const {
        std::vector<std::u16string> names;
        for (int64_t i = 0; i < members_->GetCount(); ++i) names.push_back(members_->GetElementAt(i)->GetText());
        return names;
    }
    // Every variant's tree, as DescribeTree shows it.
    static std::vector<Lines> Trees(const CAndroidWinLayoutGroup& group) {
        std::vector<Lines> trees;
        for (int64_t i = 0; i < group.GetLayoutCount(); ++i) trees.push_back(DescribeTree(group.GetLayout(i)));
        return trees;
    }
    // No identity twice in any variant.
    static bool IdentitiesUnique(const CAndroidWinLayoutGroup& group) {
        for (int64_t i = 0; i < group.GetLayoutCount(); ++i) {
            std::vector<uint64_t> seen;
            auto walk = [&](auto&& self, const CAndroidWinControl* c) -> void {
                seen.push_back(c->identity);
                for (int64_t k = 0; k < c->GetChildCount(); ++k) self(self, c->GetChild(k));
            };
            walk(walk, group.GetLayout(i));
            std::sort(seen.begin(), seen.end());
            if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return false;
        }
        return true;
    }
    // The layout attributes of every element of the program, by normalised
    // qualifier: none may have two of one qualifier.
    bool NoQualifierTwice() const {
        std::vector<CPrgElement*> elements{window_};
        for (int64_t i = 0; i < members_->GetCount(); ++i) elements.push_back(members_->GetElementAt(i));
        for (CPrgElement* e : elements) {
            std::vector<std::u16string> all;
            gCollectAllQualifiers(e, all);
            std::sort(all.begin(), all.end());
            if (std::adjacent_find(all.begin(), all.end()) != all.end()) {
                ADD_FAILURE() << "two layouts of one qualifier on " << gUtf16ToUtf8(e->GetText());
                return false;
            }
        }
        return true;
    }
    static void gCollectAllQualifiers(CPrgElement* e, std::vector<std::u16string>& out) {
        CAndroidQualifier parser;
        CMemBuffer rejected, built;
        const std::u16string prefix = u"@安卓.窗口.布局";
        for (int64_t i = 0; i < e->GetAttributeCount(); ++i) {
            const std::u16string name = e->GetAttributeAt(i)->GetName();
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            if (name.size() == prefix.size()) {
                out.push_back(u"");
            } else if (name[prefix.size()] == u'.' && !*parser.Parse(name.c_str() + prefix.size() + 1, rejected)) {
                out.push_back(parser.BuildText(built));
            }
        }
    }
    // A designer model on the window's layouts.
    bool LoadModel(CLayoutEditModel& model) {
        model.SetServices(&services_);
        return Load(model.GetGroup(), Pairs());
    }
    // OK: the controls numbered, the layouts written back and read again;
    // the trees read.
    std::vector<Lines> OkAndReload(CLayoutEditModel& model) {
        model.NumberControls();
        FakeModifier modifier;
        std::vector<LAYOUT_MEMBER> pairs = Pairs();
        EXPECT_TRUE(gWriteBackLayouts(nullptr, model.GetGroup(), window_, pairs.data(), int64_t(pairs.size()),
                                      &modifier, &sink_));
        sink_.messages.clear();
        CAndroidWinLayoutGroup again;
        EXPECT_TRUE(Load(again, Pairs()));
        return Trees(again);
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

// The box and the control beside it copied in the default variant, where
// the land variant has that control inside the box: every variant gets one
// copy of each, arranged as that variant had them, each with an identity of
// its own; undo and redo act on exactly those, and OK writes them all.
TEST_F(LayoutRoundTripTest, CopyingABoxWithTheControlBesideItGivesEachControlOneCopyPerVariant) {
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "Shift-drag copy" : "Ctrl+C, Ctrl+Shift+V");
        CLayoutEditModel model;
        ASSERT_TRUE(LoadModel(model));
        CAndroidWinLayoutGroup& group = model.GetGroup();
        const std::vector<Lines> loaded = Trees(group);
        CAndroidWinLayout* root = group.GetLayout(0);
        model.SetCurrentVariant(0);
        model.SetSelection({root->GetChild(2), root->GetChild(3)});  // 框, 丙
        if (drag) {
            ASSERT_TRUE(model.MoveSelection(root->GetChild(1), INSERT_AFTER, true));  // behind 乙
        } else {
            model.CopySelection();
            model.SetSelection({root->GetChild(1)});
            ASSERT_TRUE(model.Paste(INSERT_AFTER));
        }
        const std::vector<Lines> pasted = {
            {u"主窗口 orientation=vertical", u"  甲 text=甲", u"  乙 text=乙", u"  框1 orientation=vertical",
             u"  丙1 text=丙", u"  框 orientation=vertical", u"  丙 text=丙"},
            {u"主窗口 orientation=horizontal", u"  甲 text=横向甲", u"  乙 text=横向乙", u"  框1 orientation=horizontal",
             u"    丙1 text=横向丙", u"  框 orientation=horizontal", u"    丙 text=横向丙"}};
        EXPECT_EQ(Trees(group), pasted);
        EXPECT_TRUE(IdentitiesUnique(group));
        EXPECT_EQ(group.GetLayout(0)->GetChild(3)->identity,
                  group.GetLayout(1)->GetChild(2)->GetChild(0)->identity);

        ASSERT_TRUE(model.UndoStep());
        EXPECT_EQ(Trees(group), loaded);
        ASSERT_TRUE(model.RedoStep());
        EXPECT_EQ(Trees(group), pasted);
        EXPECT_TRUE(IdentitiesUnique(group));

        EXPECT_EQ(OkAndReload(model), pasted);
        EXPECT_EQ(MemberNames(), (Lines{u"甲", u"乙", u"框1", u"丙1", u"框", u"丙"}));
        MakeProgram();
    }
}

// The box copied in the land variant, where it holds 丙, and pasted: both
// variants get the box with its child, and OK gives the child its member,
// so that both come back when the designer opens again. A control that
// stands in one variant only gets its member too.
TEST_F(LayoutRoundTripTest, ABoxCopiedWithItsChildInAVariantKeepsTheChildInEveryVariant) {
    CLayoutEditModel model;
    ASSERT_TRUE(LoadModel(model));
    CAndroidWinLayoutGroup& group = model.GetGroup();
    model.SetCurrentVariant(1);
    CAndroidWinLayout* land = group.GetLayout(1);
    model.SetSelection({land->GetChild(2)});  // 框{丙}
    model.CopySelection();
    model.SetSelection({land->GetChild(1)});  // 乙
    ASSERT_TRUE(model.Paste(INSERT_AFTER));
    const std::vector<Lines> pasted = {
        {u"主窗口 orientation=vertical", u"  甲 text=甲", u"  乙 text=乙", u"  框1 orientation=vertical",
         u"    丙1 text=横向丙", u"  框 orientation=vertical", u"  丙 text=丙"},
        {u"主窗口 orientation=horizontal", u"  甲 text=横向甲", u"  乙 text=横向乙", u"  框1 orientation=horizontal",
         u"    丙1 text=横向丙", u"  框 orientation=horizontal", u"    丙 text=横向丙"}};
    EXPECT_EQ(Trees(group), pasted);
    EXPECT_TRUE(IdentitiesUnique(group));
    EXPECT_EQ(OkAndReload(model), pasted);
    EXPECT_EQ(MemberNames(), (Lines{u"甲", u"乙", u"框1", u"丙1", u"框", u"丙"}));

    // A control that only the land variant holds (as a paste into a
    // container that only land had would leave it) gets its member, named
    // after it, and keeps its place there.
    CLayoutEditModel again;
    ASSERT_TRUE(LoadModel(again));
    ASSERT_EQ(Trees(again.GetGroup()), pasted);
    CAndroidWinControl* only = again.GetGroup().GetLayout(0)->GetChild(2)->GetChild(0);  // default 框1's 丙1
    ASSERT_EQ(std::u16string(only->name.GetText()), u"丙1");
    CAndroidWinControl* parent = only->parent;
    parent->DetachChild(only);
    only->Destroy();
    CAndroidWinControl* land_copy = again.GetGroup().GetLayout(1)->GetChild(2)->GetChild(0);
    land_copy->element = nullptr;
    land_copy->name.SetHashedText(u"丁");
    const std::vector<Lines> reread = OkAndReload(again);
    EXPECT_EQ(MemberNames(), (Lines{u"甲", u"乙", u"框1", u"丁", u"框", u"丙"}));
    ASSERT_EQ(reread.size(), 2u);
    EXPECT_EQ(reread[1], (Lines{u"主窗口 orientation=horizontal", u"  甲 text=横向甲", u"  乙 text=横向乙",
                                u"  框1 orientation=horizontal", u"    丁 text=横向丙", u"  框 orientation=horizontal",
                                u"    丙 text=横向丙"}));
}

// A member carries a variant of a qualifier the window lacks (kept at
// load); a variant the user makes with that qualifier, by a copy or by a
// rename, replaces it: no element ends up with two layouts of one
// qualifier, and the program reads back without message 113.
TEST_F(LayoutRoundTripTest, AVariantMadeWithTheQualifierOfAKeptOneReplacesIt) {
    struct Case {
        const char* how;
        bool rename;
        const char16_t* port_text;  // 甲's port layout afterwards
    };
    for (const Case& c : {Case{"copy of the default variant", false, u"\"text = 甲\""},
                          Case{"land renamed", true, u"\"text = 横向甲\""}}) {
        SCOPED_TRACE(c.how);
        CLayoutEditModel model;
        ASSERT_TRUE(LoadModel(model));
        EXPECT_TRUE(sink_.Has(first_, Message(69, u"主窗口", u"port")));
        if (c.rename) ASSERT_TRUE(model.SetVariantQualifier(1, u"port"));
        else ASSERT_TRUE(model.AddVariantCopy(0, u"port"));
        const std::vector<Lines> trees = OkAndReload(model);
        EXPECT_TRUE(NoQualifierTwice());
        EXPECT_EQ(Value(first_, u"@安卓.窗口.布局.port"), c.port_text);
        CAndroidWinLayoutGroup again;
        ASSERT_TRUE(Load(again, Pairs()));
        for (const RecordedMessage& m : sink_.messages)
            EXPECT_EQ(m.text.find(u"同名安卓修饰符"), std::u16string::npos) << gUtf16ToUtf8(m.text);
        EXPECT_GE(again.FindLayout(u"port", gNameHash(u"port")), 0);
        MakeProgram();
    }
}

// The window and 乙 carry sw600 and sw600dp, one qualifier twice (the
// second refused with 113 and kept); deleting the variant, or renaming it,
// removes both, so that it does not come back from the repeat.
TEST_F(LayoutRoundTripTest, ADeletedOrRenamedVariantStaysGoneWithItsRepeat) {
    for (bool rename : {false, true}) {
        SCOPED_TRACE(rename ? "renamed to port" : "deleted");
        AddAttr(window_, u"@安卓.窗口.布局.sw600", u"\"orientation = horizontal\"");
        AddAttr(window_, u"@安卓.窗口.布局.sw600dp", u"\"orientation = vertical\"");
        CPrgElement* second = MemberNamed(u"乙");
        AddAttr(second, u"@安卓.窗口.布局.sw600", u"\"text = 宽乙\"");
        AddAttr(second, u"@安卓.窗口.布局.sw600dp", u"\"text = 旧乙\"");
        CLayoutEditModel model;
        ASSERT_TRUE(LoadModel(model));
        EXPECT_TRUE(sink_.Has(window_, Message(113, u"sw600dp")));
        const int64_t index = model.GetGroup().FindLayout(u"sw600dp", gNameHash(u"sw600dp"));
        ASSERT_GE(index, 0);
        if (rename) ASSERT_TRUE(model.SetVariantQualifier(index, u"port"));
        else ASSERT_TRUE(model.DeleteVariant(index));
        const std::vector<Lines> trees = OkAndReload(model);
        EXPECT_TRUE(NoQualifierTwice());
        for (CPrgElement* e : {window_, second})
            for (const char16_t* gone : {u"@安卓.窗口.布局.sw600", u"@安卓.窗口.布局.sw600dp"})
                EXPECT_EQ(Value(e, gone), u"<none>") << gUtf16ToUtf8(e->GetText()) << " " << gUtf16ToUtf8(gone);
        CAndroidWinLayoutGroup again;
        ASSERT_TRUE(Load(again, Pairs()));
        EXPECT_EQ(again.FindLayout(u"sw600dp", gNameHash(u"sw600dp")), -1);
        EXPECT_EQ(again.GetLayoutCount(), rename ? 3 : 2);
        if (rename) {
            EXPECT_EQ(Value(second, u"@安卓.窗口.布局.port"), u"\"text = 宽乙\"");
        }
        MakeProgram();
    }
}

// The window's default layout stores orientation = vertical, equal to the
// definition's default; set to horizontal and undone, the stored value is
// back, and the program is written as it was read.
TEST_F(LayoutRoundTripTest, UndoGivesBackAStoredValueEqualToTheDefault) {
    CLayoutEditModel model;
    ASSERT_TRUE(LoadModel(model));
    CAndroidWinLayout* root = model.GetGroup().GetLayout(0);
    model.SetCurrentVariant(0);
    model.SetSelection({root});
    const CWinControlDesignAttr* orientation = root->FindDesignAttr(u"orientation");
    ASSERT_NE(orientation, nullptr);
    ASSERT_EQ(DescribeTree(root)[0], u"主窗口 orientation=vertical");
    ASSERT_TRUE(model.SetControlAttribute(orientation, -1, u"horizontal"));
    EXPECT_EQ(DescribeTree(root)[0], u"主窗口 orientation=horizontal");
    ASSERT_TRUE(model.UndoStep());
    EXPECT_EQ(DescribeTree(root)[0], u"主窗口 orientation=vertical");
    ASSERT_TRUE(model.RedoStep());
    EXPECT_EQ(DescribeTree(root)[0], u"主窗口 orientation=horizontal");
    ASSERT_TRUE(model.UndoStep());
    OkAndReload(model);
    EXPECT_EQ(Value(window_, u"@安卓.窗口.布局"), u"\"orientation = vertical\"");

    // Set to the default in the land variant, where it was horizontal: the
    // row goes (a value equal to the default is not stored), and undo
    // brings it back.
    MakeProgram();
    CLayoutEditModel land;
    ASSERT_TRUE(LoadModel(land));
    land.SetCurrentVariant(1);
    land.SetSelection({land.GetGroup().GetLayout(1)});
    ASSERT_TRUE(land.SetControlAttribute(orientation, -1, u"vertical"));
    EXPECT_EQ(DescribeTree(land.GetGroup().GetLayout(1))[0], u"主窗口");
    ASSERT_TRUE(land.UndoStep());
    EXPECT_EQ(DescribeTree(land.GetGroup().GetLayout(1))[0], u"主窗口 orientation=horizontal");
}

// Qualifiers that aapt takes but the designer does not know are refused at
// load (112) and stay in the program unchanged through an edit and OK; MCC
// 000, which aapt refuses, is refused the same way instead of being built.
// (xxxhdpi alone is in the fixture.)
TEST_F(LayoutRoundTripTest, QualifiersTheDesignerDoesNotKnowStayUnchanged) {
    for (const char16_t* q : {u"mcc310-mnc1234", u"V21", u"LAND", u"watch", u"anydpi", u"xxxhdpi-v4", u"mnc00", u"mcc000",
                              u"mcc000-land"}) {
        SCOPED_TRACE(gUtf16ToUtf8(q));
        const std::u16string name = std::u16string(u"@安卓.窗口.布局.") + q;
        AddAttr(window_, name.c_str(), u"\"orientation = horizontal\"");
        AddAttr(first_, name.c_str(), u"\"text = 别\"");
        CLayoutEditModel model;
        ASSERT_TRUE(LoadModel(model));
        EXPECT_EQ(model.GetVariantCount(), 2);
        CAndroidQualifier parser;
        CMemBuffer rejected;
        parser.Parse(q, rejected);
        ASSERT_FALSE(rejected.IsTextEmpty());
        EXPECT_TRUE(sink_.Has(window_, Message(112, name.c_str(), rejected.GetText())));
        // an edit: 乙 deleted
        model.SetCurrentVariant(0);
        model.SetSelection({model.GetGroup().GetLayout(0)->GetChild(1)});
        ASSERT_TRUE(model.DeleteSelection());
        OkAndReload(model);
        EXPECT_EQ(Value(window_, name.c_str()), u"\"orientation = horizontal\"");
        EXPECT_EQ(Value(first_, name.c_str()), u"\"text = 别\"");
        MakeProgram();
    }
}

// 框 deleted in the default variant, where 丙 stands beside it, goes in
// land with 丙 inside it: 丙 goes in both variants, undo brings both back.
// A move of 框 behind 丙, which land has inside 框, is refused (the
// variants would order 框 and 丙 the other way round).
TEST_F(LayoutRoundTripTest, DeletesAndMovesKeepTheVariantsToTheSameControls) {
    CLayoutEditModel model;
    ASSERT_TRUE(LoadModel(model));
    CAndroidWinLayoutGroup& group = model.GetGroup();
    const std::vector<Lines> loaded = Trees(group);
    model.SetCurrentVariant(0);
    CAndroidWinLayout* root = group.GetLayout(0);
    model.SetSelection({root->GetChild(2)});  // 框
    EXPECT_FALSE(model.MoveSelection(root->GetChild(3), INSERT_AFTER, false));
    EXPECT_EQ(Trees(group), loaded);
    ASSERT_TRUE(model.DeleteSelection());
    const std::vector<Lines> deleted = {{u"主窗口 orientation=vertical", u"  甲 text=甲", u"  乙 text=乙"},
                                        {u"主窗口 orientation=horizontal", u"  甲 text=横向甲", u"  乙 text=横向乙"}};
    EXPECT_EQ(Trees(group), deleted);
    ASSERT_TRUE(model.UndoStep());
    EXPECT_EQ(Trees(group), loaded);
    ASSERT_TRUE(model.RedoStep());
    EXPECT_EQ(OkAndReload(model), deleted);
    EXPECT_EQ(MemberNames(), (Lines{u"甲", u"乙"}));
}

}  // namespace
