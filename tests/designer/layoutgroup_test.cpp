// Designed controls and layout groups: loading a window class's layouts,
// ids and identities, the stream form, names and attribute values.
#include "android/designer/androidwincontrol.h"
#include "designertesting.h"
#include "foundation/stream.h"

namespace {

// The attribute holding the default layout's text; a variant adds its qualifier after a further
// dot, as in kLayoutLand.
constexpr const char16_t* kLayout = u"@安卓.窗口.布局";
constexpr const char16_t* kLayoutLand = u"@安卓.窗口.布局.land";

// Three class settings are parsed from definitions and added to settings_. frame_ is a container
// with one child attribute. list_ is a container with an enum orientation that defaults to
// vertical, plus child attributes layout_weight and a discarded old_flag. button_ is no container
// and has a text defaulting to OK.
class LayoutGroupTest : public ::testing::Test {
protected:
    LayoutGroupTest() {
        frame_ = MakeSetting(pool_.Add(PRG_CLASS, u"框架布局"),
                             u"native_class = FrameLayout\nhelper = \"layout_helper.FrameLayout.1\"\n"
                             u"child { attr { name = \"@p_layout_horz_align\" shown_name = 水平 data_type = string } }",
                             true, helpers_);
        list_ = MakeSetting(pool_.Add(PRG_CLASS, u"线性布局"),
                            u"native_class = LinearLayout\nhelper = \"layout_helper.LinearLayout.1\"\n"
                            u"self { attr { name = \"@orientation\" shown_name = 方向 data_type = string\n"
                            u"  detail_type = enum default_value = vertical\n"
                            u"  item { name = vertical shown_name = 纵向 } item { name = horizontal shown_name = 横向 } } }\n"
                            u"child { attr { name = \"@layout_weight\" shown_name = 权重 data_type = double }\n"
                            u"  attr { name = old_flag shown_name = 旧 data_type = boolean discard = 1 } }",
                            true, helpers_);
        button_ = MakeSetting(pool_.Add(PRG_CLASS, u"按钮"),
                              u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                              u"self { attr { name = \"@text\" shown_name = 文本 data_type = string default_value = OK } }",
                              false, helpers_);
        settings_.AddSetting(frame_);
        settings_.AddSetting(list_);
        settings_.AddSetting(button_);
    }

    // list_ becomes the window's own class and frame_ the implicit parent of the root. The members
    // are copied into a vector so they can be passed as a pointer and a count.
    bool Load(CPrgElement* window, std::initializer_list<LAYOUT_MEMBER> members) {
        std::vector<LAYOUT_MEMBER> m(members);
        return group_.LoadFromWindowClass(window, list_, frame_, m.data(), int64_t(m.size()), &sink_);
    }

    // Members are destroyed in reverse order, so the sink, the layout group and the settings go
    // before the helpers and the elements they refer to.
    ElementPool pool_;
    CWidgetHelperSet helpers_;
    CAutoDestroyWinControlSettingArray settings_;
    CWinControlSetting* frame_;
    CWinControlSetting* list_;
    CWinControlSetting* button_;
    CAndroidWinLayoutGroup group_;
    RecordingSink sink_;
};

// With no layout text there is still one layout, the default. It is named by the window element's
// text, uses list_ with frame_ as its parent class, and is its own layout.
TEST_F(LayoutGroupTest, WindowWithoutLayoutGetsOneEmptyDefaultLayout) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口");
    ASSERT_TRUE(Load(window, {}));
    ASSERT_EQ(group_.GetLayoutCount(), 1);
    CAndroidWinLayout* root = group_.GetLayout(0);
    EXPECT_EQ(root->attrs.GetCount(), 0);
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(std::u16string(root->name.GetText()), u"主窗口");
    EXPECT_EQ(root->element, window);
    EXPECT_EQ(root->class_setting, list_);
    EXPECT_EQ(root->root_parent_class, frame_);
    EXPECT_EQ(root->layout, root);
    EXPECT_EQ(std::u16string(root->GetLayoutLabel()), u"<默认布局>");
    EXPECT_TRUE(sink_.messages.empty());
}

// Each bad pairing fails on its own with one error at the window: no list class, no frame class, a
// frame class that is no container, and the same class as both list and frame. The failures give
// messages 175 to 178 in that order, and nothing is loaded.
TEST_F(LayoutGroupTest, MissingOrWrongListAndFrameClassesFail) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口");
    EXPECT_FALSE(group_.LoadFromWindowClass(window, nullptr, frame_, nullptr, 0, &sink_));
    EXPECT_FALSE(group_.LoadFromWindowClass(window, list_, nullptr, nullptr, 0, &sink_));
    EXPECT_FALSE(group_.LoadFromWindowClass(window, list_, button_, nullptr, 0, &sink_));
    EXPECT_FALSE(group_.LoadFromWindowClass(window, list_, list_, nullptr, 0, &sink_));
    ASSERT_EQ(sink_.messages.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sink_.messages[i].text, Message(175 + i));
        EXPECT_EQ(sink_.messages[i].element, window);
        EXPECT_EQ(sink_.messages[i].kind, MESSAGE_KIND_ERROR);
    }
    EXPECT_EQ(group_.GetLayoutCount(), 0);
}

// Every case here is in one tree. The window and panel have land texts. ok names panel as its
// parent. twin repeats panel's id. leafchild names the non-container ok as its parent. lost names
// an id nobody holds and has a port text the window lacks.
TEST_F(LayoutGroupTest, ParentLinksIdsAndVariants) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口", {{kLayout, u"ctrl_id = 1"}, {kLayoutLand, u"ctrl_id = 1"}});
    CPrgElement* panel = pool_.Add(PRG_VARIABLE, u"面板", {{kLayout, u"ctrl_id = 2"}, {kLayoutLand, u"ctrl_id = 2"}});
    CPrgElement* ok = pool_.Add(PRG_VARIABLE, u"确定", {{kLayout, u"ctrl_id = 3 parent_id = 2"}});
    CPrgElement* twin = pool_.Add(PRG_VARIABLE, u"重复", {{kLayout, u"ctrl_id = 2"}});
    CPrgElement* leafchild = pool_.Add(PRG_VARIABLE, u"叶下", {{kLayout, u"ctrl_id = 5 parent_id = 3"}});
    CPrgElement* lost = pool_.Add(PRG_VARIABLE, u"迷失", {{kLayout, u"parent_id = 9"}, {u"@安卓.窗口.布局.port", u""}});
    // Each member is paired with its class setting; the window itself is the root.
    ASSERT_TRUE(Load(window, {{panel, list_}, {ok, button_}, {twin, button_}, {leafchild, button_}, {lost, button_}}));
    ASSERT_EQ(group_.GetLayoutCount(), 2);
    CAndroidWinLayout* def = group_.GetLayout(0);
    CAndroidWinLayout* land = group_.GetLayout(1);
    // The default layout comes first and the land variant second.
    EXPECT_EQ(std::u16string(land->qualifier.GetText()), u"land");
    EXPECT_EQ(def->id, 1);
    const char16_t* label = u"<默认布局>";

    // The later control with id 2 loses it; the child naming 2 goes to the
    // earlier one.
    EXPECT_TRUE(sink_.Has(twin, Message(116, label, 2)));
    EXPECT_TRUE(sink_.Has(panel, Message(117, label, 2)));
    CAndroidWinControl* panel_control = def->FindByElement(panel);
    CAndroidWinControl* twin_control = def->FindByElement(twin);
    // The losing duplicate keeps no id, so nothing can be placed under it.
    EXPECT_EQ(twin_control->id, 0);
    ASSERT_EQ(panel_control->GetChildCount(), 1);
    EXPECT_EQ(panel_control->GetChild(0)->element, ok);
    EXPECT_EQ(panel_control->GetChild(0)->parent, panel_control);
    // A parent that is no container keeps the child under the root.
    EXPECT_TRUE(sink_.Has(leafchild, Message(120, label, 3, u"确定")));
    EXPECT_EQ(def->FindByElement(leafchild)->parent, def);
    // A parent id nobody holds.
    EXPECT_TRUE(sink_.Has(lost, Message(118, label, 9)));
    // A variant the window class lacks.
    EXPECT_TRUE(sink_.Has(lost, Message(69, u"主窗口", u"port")));
    EXPECT_EQ(sink_.messages.size(), 5u);
    for (const RecordedMessage& m : sink_.messages)  // 69 warns, the others are errors
        EXPECT_EQ(m.kind, m.text == Message(69, u"主窗口", u"port") ? MESSAGE_KIND_WARNING : MESSAGE_KIND_ERROR);
    // Keys of the tree are gone from the tables.
    EXPECT_EQ(panel_control->attrs.FindKey(u"ctrl_id"), -1);
    EXPECT_EQ(def->FindByElement(ok)->attrs.FindKey(u"parent_id"), -1);

    // Every member is in every layout; identities match across variants.
    EXPECT_EQ(land->GetChildCount(), 5);
    EXPECT_EQ(land->identity, def->identity);
    for (CPrgElement* e : {panel, ok, twin, leafchild, lost}) {
        CAndroidWinControl* a = def->FindByElement(e);
        CAndroidWinControl* b = land->FindByElement(e);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->identity, b->identity);
        EXPECT_NE(a->identity, def->identity);
        EXPECT_EQ(b->layout, land);
        // Identities come from the group's counter: one per member shared across variants, and
        // distinct from the root and from each other.
        EXPECT_LT(a->identity, group_.next_identity);
    }
    EXPECT_NE(def->FindByElement(panel)->identity, def->FindByElement(ok)->identity);
}

// Each bad value is reported and dropped, while good ones beside it stay. sideways is no item of
// the orientation enum, so it gives 180. colour is no attribute of the class and gives 181.
// old_flag is marked discard, so it is dropped with no message. That leaves text and layout_weight
// as the two attributes kept.
TEST_F(LayoutGroupTest, BadTextsAndValuesAreReportedAndDropped) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口", {{kLayout, u"orientation = sideways"}});
    CPrgElement* ok = pool_.Add(PRG_VARIABLE, u"确定",
                                {{kLayout, u"text = Go layout_weight = 2 old_flag = true colour = red"},
                                 {kLayoutLand, u"text = {"}});
    // The C++ literal is the quoted text "text = \"Hi\""; unquoting it gives text = "Hi".
    CPrgElement* bad = pool_.Add(PRG_VARIABLE, u"坏", {{u"@安卓.窗口.布局.sideways", u""}, {kLayout, u"\"text = \\\"Hi\\\"\""}});
    ASSERT_TRUE(Load(window, {{ok, button_}, {bad, button_}}));
    CAndroidWinLayout* def = group_.GetLayout(0);
    EXPECT_TRUE(sink_.Has(window, Message(180, u"<默认布局>", u"orientation", u"sideways")));
    EXPECT_EQ(def->attrs.GetCount(), 0);
    CAndroidWinControl* ok_control = def->FindByElement(ok);
    EXPECT_TRUE(sink_.Has(ok, Message(181, u"<默认布局>", u"colour")));
    EXPECT_EQ(std::u16string(ok_control->GetAttrValue(u"text")), u"Go");
    EXPECT_EQ(std::u16string(ok_control->GetAttrValue(u"layout_weight")), u"2");
    EXPECT_EQ(ok_control->attrs.FindKey(u"old_flag"), -1);  // discarded silently
    EXPECT_EQ(ok_control->attrs.GetCount(), 2);
    // The window class has no land layout: the member's land text is
    // reported as left over and never read.
    EXPECT_TRUE(sink_.Has(ok, Message(69, u"主窗口", u"land")));
    // A qualifier that does not parse; a quoted text is unquoted first.
    EXPECT_TRUE(sink_.Has(bad, Message(112, u"@安卓.窗口.布局.sideways", u"sideways")));
    // The qualifier is sideways, so the key gets 112 naming both the attribute and the qualifier,
    // while the default text is still read.
    EXPECT_EQ(std::u16string(def->FindByElement(bad)->GetAttrValue(u"text")), u"Hi");
}

// 179 carries the layout label and the raw text, and nothing from that text is kept.
TEST_F(LayoutGroupTest, TextThatDoesNotParseIsReported) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口", {{kLayout, u"a = {"}});
    ASSERT_TRUE(Load(window, {}));
    EXPECT_TRUE(sink_.Has(window, Message(179, u"<默认布局>", u"a = {")));
    EXPECT_EQ(group_.GetLayout(0)->attrs.GetCount(), 0);
}

// Index 0 is always the default variant, with a null text when the element has no plain key. sw600
// and sw600dp normalise to the same qualifier. The first in attribute order keeps it (text a), and
// the later one is reported once as 113 with the normalised qualifier. Keys that are not a
// dot-separated variant of the layout key are skipped silently.
TEST(LayoutTextsTest, VariantsAreSortedAndUnique) {
    ElementPool pool;
    RecordingSink sink;
    CPrgElement* e = pool.Add(PRG_CLASS, u"窗",
                              {{u"@安卓.窗口.布局.sw600", u"a"}, {u"@安卓.窗口.布局.land", u"b"},
                               {u"@安卓.窗口.布局.sw600dp", u"c"}, {u"@安卓.窗口.布局x", u"d"}, {u"@其它", u"e"}});
    CUniqueStringArray qualifiers;
    CMemBlockArray texts;
    ASSERT_EQ(gCollectLayoutTexts(e, qualifiers, texts, &sink), 3);
    EXPECT_EQ(std::u16string(qualifiers.GetAt(0)), u"");
    EXPECT_EQ(texts.GetPointerAt(0), nullptr);
    EXPECT_EQ(std::u16string(qualifiers.GetAt(1)), u"land");
    EXPECT_EQ(std::u16string(texts.GetTextAt(1)), u"b");
    EXPECT_EQ(std::u16string(qualifiers.GetAt(2)), u"sw600dp");
    EXPECT_EQ(std::u16string(texts.GetTextAt(2)), u"a");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, Message(113, u"sw600dp"));
}

// A one-digit network code is a variant of its own (aapt accepts it), not
// a qualifier that does not parse.
TEST(LayoutTextsTest, OneDigitNetworkCodeIsAVariant) {
    ElementPool pool;
    RecordingSink sink;
    CPrgElement* e = pool.Add(PRG_CLASS, u"窗", {{u"@安卓.窗口.布局.mcc310-mnc0", u"a"}, {u"@安卓.窗口.布局.mcc310-mnc4-land", u"b"}});
    CUniqueStringArray qualifiers;
    CMemBlockArray texts;
    // Three variants: the default and the two one-digit network codes.
    ASSERT_EQ(gCollectLayoutTexts(e, qualifiers, texts, &sink), 3);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(std::u16string(qualifiers.GetAt(1)), u"mcc310-mnc0");
    EXPECT_EQ(std::u16string(qualifiers.GetAt(2)), u"mcc310-mnc4-land");
}

// Writing and reading back keeps names with their hashes, identities, ids, element references and
// class settings, and rewires parent and layout links to the copy. This only works within one
// process, since an element reference is read back as the same pointer.
TEST_F(LayoutGroupTest, StreamFormRoundTripsATreeWithItsIdentities) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口", {{kLayout, u"ctrl_id = 1"}});
    CPrgElement* panel = pool_.Add(PRG_VARIABLE, u"面板", {{kLayout, u"ctrl_id = 2 orientation = horizontal"}});
    CPrgElement* ok = pool_.Add(PRG_VARIABLE, u"确定", {{kLayout, u"ctrl_id = 3 parent_id = 2 text = Go"}});
    ASSERT_TRUE(Load(window, {{panel, list_}, {ok, button_}}));
    CAndroidWinLayout* def = group_.GetLayout(0);

    CMemBuffer bytes;
    CMemoryOutputStream out(bytes);
    ASSERT_TRUE(def->WriteTo(out));

    CAndroidWinLayout copy;
    CMemoryInputStream in(bytes);
    // The copy is passed as the layout its controls must point at.
    ASSERT_TRUE(copy.ReadFrom(in, &copy));
    EXPECT_TRUE(in.IsEnd());
    EXPECT_EQ(std::u16string(copy.name.GetText()), u"主窗口");
    EXPECT_EQ(copy.name.GetHash(), def->name.GetHash());
    EXPECT_EQ(copy.identity, def->identity);
    EXPECT_EQ(copy.element, window);
    EXPECT_EQ(copy.class_setting, list_);
    ASSERT_EQ(copy.GetChildCount(), 1);
    CAndroidWinControl* p = copy.GetChild(0);
    EXPECT_EQ(p->identity, def->GetChild(0)->identity);
    EXPECT_EQ(p->id, 2);
    EXPECT_EQ(p->parent, &copy);
    EXPECT_EQ(std::u16string(p->GetAttrValue(u"orientation")), u"horizontal");
    ASSERT_EQ(p->GetChildCount(), 1);
    CAndroidWinControl* leaf = p->GetChild(0);
    EXPECT_EQ(leaf->element, ok);
    EXPECT_EQ(leaf->layout, &copy);
    EXPECT_EQ(leaf->identity, def->FindByElement(ok)->identity);
    EXPECT_EQ(std::u16string(leaf->attrs.GetValueAt(leaf->attrs.FindKey(u"text"))), u"Go");

    // A deep copy keeps the same.
    CAndroidWinLayout deep;
    // true asks for a deep copy, and deep is given as the layout the copied controls point at.
    def->CopyTo(&deep, true, &deep);
    ASSERT_EQ(deep.GetChildCount(), 1);
    EXPECT_EQ(deep.GetChild(0)->GetChild(0)->identity, leaf->identity);
    EXPECT_EQ(deep.GetChild(0)->GetChild(0)->layout, &deep);
}

TEST_F(LayoutGroupTest, StreamReaderRefusesBadData) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口");
    CPrgElement* ok = pool_.Add(PRG_VARIABLE, u"确定");
    ASSERT_TRUE(Load(window, {{ok, button_}}));
    CMemBuffer bytes;
    CMemoryOutputStream out(bytes);
    ASSERT_TRUE(group_.GetLayout(0)->WriteTo(out));

    // Every cut of the stream fails without harm.
    for (int64_t n = 0; n < bytes.GetLength(); ++n) {
        CAndroidWinLayout copy;
        CMemoryInputStream in(bytes.GetData(), n);
        EXPECT_FALSE(copy.ReadFrom(in, &copy)) << n;
    }
    // The name takes two bytes per character plus a terminator. 主窗口 is three characters, so (3 +
    // 1) × 2 = 8 bytes, and element_at = 4 + 8 + 4 + 4 + 8 = 28.
    const int64_t name_bytes = int64_t(gTextLen(u"主窗口") + 1) * 2;
    const int64_t element_at = 4 + name_bytes + 4 + 4 + 8;
    // A reference this process never wrote.
    {
        // An element reference that was never written must be refused as bad data, and no pointer
        // is set from it.
        CMemBuffer forged(bytes);
        const uint64_t bogus = 0x1234567890ull;
        memcpy(forged.GetData() + element_at, &bogus, 8);
        CAndroidWinLayout copy;
        CMemoryInputStream in(forged);
        EXPECT_FALSE(copy.ReadFrom(in, &copy));
        EXPECT_EQ(in.GetError(), STREAM_ERR_BAD_DATA);
        EXPECT_EQ(copy.element, nullptr);
    }
    // A negative name count and a huge child count.
    {
        CMemBuffer forged(bytes);
        // The first four bytes are the name's count.
        const int32_t negative = -4;
        memcpy(forged.GetData(), &negative, 4);
        CAndroidWinLayout copy;
        CMemoryInputStream in(forged);
        EXPECT_FALSE(copy.ReadFrom(in, &copy));
    }
    {
        // The root's child count sits right before the child's record.
        const int64_t child_count_at = element_at + 16 + 8;  // two empty text arrays
        CMemBuffer forged(bytes);
        int32_t count = 0;
        memcpy(&count, forged.GetData() + child_count_at, 4);
        ASSERT_EQ(count, 1);
        // A count far beyond the bytes that remain must fail without keeping any children.
        count = 0x7fffffff;
        memcpy(forged.GetData() + child_count_at, &count, 4);
        CAndroidWinLayout copy;
        CMemoryInputStream in(forged);
        EXPECT_FALSE(copy.ReadFrom(in, &copy));
        EXPECT_EQ(copy.GetChildCount(), 0);
    }
}

TEST_F(LayoutGroupTest, NestingBeyondTheLimitIsRefused) {
    CAndroidWinLayout root;
    CAndroidWinControl* c = &root;
    // Two levels past the limit. The writer accepts it, but the reader refuses it as bad data.
    for (int i = 0; i < kMaxControlStreamDepth + 2; ++i) {
        auto* child = new CAndroidWinControl;
        c->AddChild(child);
        c = child;
    }
    CMemBuffer bytes;
    CMemoryOutputStream out(bytes);
    ASSERT_TRUE(root.WriteTo(out));
    CAndroidWinLayout copy;
    CMemoryInputStream in(bytes);
    EXPECT_FALSE(copy.ReadFrom(in, &copy));
    EXPECT_EQ(in.GetError(), STREAM_ERR_BAD_DATA);
}

// AssignControlIds numbers the root 1 and then each member in order, with the same id in every
// variant. A control only one variant has gets the next free number, 4, and next_id is left one
// past the last id given.
TEST_F(LayoutGroupTest, ControlIdsFollowMembersAcrossVariants) {
    CPrgElement* window = pool_.Add(PRG_CLASS, u"主窗口", {{kLayoutLand, u""}});
    CPrgElement* a = pool_.Add(PRG_VARIABLE, u"甲");
    CPrgElement* b = pool_.Add(PRG_VARIABLE, u"乙");
    ASSERT_TRUE(Load(window, {{a, button_}, {b, button_}}));
    // A control that only the land layout has.
    auto* extra = new CAndroidWinControl;
    group_.GetLayout(1)->AddChild(extra);
    group_.AssignControlIds();
    CAndroidWinLayout* def = group_.GetLayout(0);
    CAndroidWinLayout* land = group_.GetLayout(1);
    EXPECT_EQ(def->id, 1);
    EXPECT_EQ(def->FindByElement(a)->id, 2);
    EXPECT_EQ(def->FindByElement(b)->id, 3);
    EXPECT_EQ(land->id, 1);
    EXPECT_EQ(land->FindByElement(a)->id, 2);
    EXPECT_EQ(land->FindByElement(b)->id, 3);
    EXPECT_EQ(extra->id, 4);
    EXPECT_EQ(group_.next_id, 5);
}

// A name is used unchanged only when no child already has it, alone or followed by digits.
// Otherwise the result is the highest such number plus one: Button7 gives Button8, while Button7a
// does not count.
TEST_F(LayoutGroupTest, UniqueNames) {
    CAndroidWinLayout root;
    for (const char16_t* n : {u"Button", u"Button7", u"Button7a", u"Text3", u"Big99999999999999999999999"}) {
        auto* c = new CAndroidWinControl;
        c->name.SetHashedText(n);
        root.AddChild(c);
    }
    CMemBuffer out;
    EXPECT_EQ(std::u16string(root.MakeUniqueName(u"Button", -1, out)), u"Button8");
    EXPECT_EQ(std::u16string(root.MakeUniqueName(u"Label", -1, out)), u"Label");
    // The length cuts Text3xyz to Text; Text3 already exists, so the result is Text4.
    EXPECT_EQ(std::u16string(root.MakeUniqueName(u"Text3xyz", 4, out)), u"Text4");
    // A name starting with a digit is replaced by the fallback name.
    EXPECT_EQ(std::u16string(root.MakeUniqueName(u"3d", -1, out)), u"组件");
    // A number past 64 bits saturates instead of wrapping.
    EXPECT_EQ(std::u16string(root.MakeUniqueName(u"Big", -1, out)), u"Big9223372036854775807");
    CAndroidWinControl* plain = root.GetChild(0);
    // The last argument is a control to skip; skipping the only match finds nothing.
    EXPECT_EQ(root.FindByName(u"Button", gNameHash(u"Button"), nullptr), plain);
    EXPECT_EQ(root.FindByName(u"Button", gNameHash(u"Button"), plain), nullptr);
}

// Reading an unset attribute gives the class default. Setting the default value or an empty one
// removes the entry, so only real overrides are stored. An attribute with neither a value nor a
// default, or the empty name, reads as null.
TEST_F(LayoutGroupTest, AttributeValuesAndDefaults) {
    CAndroidWinLayout root;
    root.class_setting = list_;
    root.root_parent_class = frame_;
    auto* c = new CAndroidWinControl;
    c->class_setting = button_;
    root.AddChild(c);
    EXPECT_EQ(std::u16string(c->GetAttrValue(u"text")), u"OK");  // the default
    c->SetAttrValue(u"text", u"OK");
    EXPECT_EQ(c->attrs.GetCount(), 0);
    c->SetAttrValue(u"text", u"Go");
    EXPECT_EQ(std::u16string(c->GetAttrValue(u"text")), u"Go");
    c->SetAttrValue(u"text", u"");
    EXPECT_EQ(c->attrs.GetCount(), 0);
    EXPECT_EQ(c->GetAttrValue(u"layout_weight"), nullptr);
    EXPECT_EQ(c->GetAttrValue(u""), nullptr);
    // Child attributes come from the parent's class; the root's from the
    // implicit frame.
    EXPECT_NE(c->FindDesignAttr(u"layout_weight"), nullptr);
    EXPECT_EQ(root.FindDesignAttr(u"layout_weight"), nullptr);
    EXPECT_NE(root.FindDesignAttr(u"p_layout_horz_align"), nullptr);

    // RemoveInvalidAttrs keeps only text. It drops @gravity, a layout_weight that is not a number,
    // the discarded old_flag, and a name no class defines.
    c->attrs.SetValue(u"@gravity", u"top");
    c->attrs.SetValue(u"layout_weight", u"x");
    c->attrs.SetValue(u"old_flag", u"true");
    c->attrs.SetValue(u"unknown", u"1");
    c->attrs.SetValue(u"text", u"Hi");
    c->RemoveInvalidAttrs();
    ASSERT_EQ(c->attrs.GetCount(), 1);
    EXPECT_EQ(std::u16string(c->attrs.GetKeyAt(0)), u"text");
}

// PrepareOutputAttrs writes defaults in explicitly (text OK). It also replaces p_horz_align with
// @gravity carrying the same value. The root gets its enum default, orientation vertical.
TEST_F(LayoutGroupTest, OutputAttributesGetDefaultsAndHelperConversions) {
    CAndroidWinLayout root;
    root.class_setting = list_;
    root.root_parent_class = frame_;
    auto* c = new CAndroidWinControl;
    c->class_setting = button_;
    root.AddChild(c);
    c->attrs.SetValue(u"p_horz_align", u"center_horizontal");
    ASSERT_TRUE(c->PrepareOutputAttrs(nullptr));
    EXPECT_EQ(std::u16string(c->attrs.GetValueAt(c->attrs.FindKey(u"text"))), u"OK");
    EXPECT_EQ(std::u16string(c->attrs.GetValueAt(c->attrs.FindKey(u"@gravity"))), u"center_horizontal");
    EXPECT_EQ(c->attrs.FindKey(u"p_horz_align"), -1);
    ASSERT_TRUE(root.PrepareOutputAttrs(nullptr));
    EXPECT_EQ(std::u16string(root.attrs.GetValueAt(root.attrs.FindKey(u"orientation"))), u"vertical");
}

}  // namespace
