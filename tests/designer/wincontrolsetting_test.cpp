// Control-class definitions: parsing, validation and the value check.
#include <memory>

#include "designertesting.h"

namespace {

// Each Parse call adds a new class element to pool_ but parses into the same setting_ and error_.
// Calls made one after another in a test therefore reuse them. The failure test relies on a failed
// parse leaving setting_ with no attributes and no class element.
class DefinitionTest : public ::testing::Test {
protected:
    // Parses `text` for a class named `name`; answers success and keeps the
    // error text.
    bool Parse(const char16_t* text, const char16_t* name = u"按钮", bool container = false) {
        // class_ keeps the element made by the latest call, so a test can compare it with
        // setting_.class_element.
        CPrgElement* cls = pool_.Add(PRG_CLASS, name);
        class_ = cls;
        // "/src/ui" is the base folder that a relative icon path is joined to, as the icon
        // expectation in the first test shows.
        return CWinControlSetting::ParseDefinition(setting_, u"/src/ui", text, cls, container, helpers_.GetHelpers(), 5,
                                                   error_);
    }
    std::u16string Error() const { return error_.GetText(); }

    ElementPool pool_;
    CWidgetHelperSet helpers_;
    CWinControlSetting setting_;
    CMemBuffer error_;
    CPrgElement* class_ = nullptr;
};

// This text uses every top-level key and a "@" conventional attribute. It also has an enum
// attribute with two items and a hidden child attribute. The three attributes become indexes 0, 1
// and 2 in the order they appear.
constexpr const char16_t* kButton =
    u"native_class = \"android.widget.Button\"\n"
    u"helper = \"layout_helper.TextView.1\"\n"
    u"category = 按钮类\n"
    u"icon = \"icons/button.png\"\n"
    u"self {\n"
    u"  attr { name = \"@text\"  shown_name = 文本  data_type = string  desc = 显示的文本 }\n"
    u"  attr { name = gravity_mode  shown_name = 对齐  data_type = string  detail_type = enum\n"
    u"         default_value = left\n"
    u"         item { name = left  shown_name = 左 }\n"
    u"         item { name = right  shown_name = 右 } }\n"
    u"}\n"
    u"child { attr { name = layout_weight  shown_name = 权重  data_type = double  hidden = 1 } }\n";

TEST_F(DefinitionTest, FullDefinitionFillsTheSetting) {
    // The error text is converted to UTF-8 and printed only when the parse fails.
    ASSERT_TRUE(Parse(kButton)) << gUtf16ToUtf8(error_.GetText());
    EXPECT_EQ(std::u16string(setting_.native_class.GetText()), u"android.widget.Button");
    EXPECT_EQ(setting_.native_class.GetHash(), gNameHash(u"android.widget.Button"));
    EXPECT_EQ(std::u16string(setting_.category.GetText()), u"按钮类");
    // The relative "icons/button.png" is joined to the base folder given in Parse.
    EXPECT_EQ(std::u16string(setting_.icon.GetText()), u"/src/ui/icons/button.png");
    // The helper text "layout_helper.TextView.1" resolves to the text_view entry of helpers_.
    EXPECT_EQ(setting_.helper, &helpers_.text_view);
    EXPECT_EQ(setting_.class_element, class_);
    // The class is not a container and has no hidden key, so no class flag is set.
    EXPECT_EQ(setting_.flags, 0u);
    // The two self attributes come first and the child attribute last, 2 + 1 = 3.
    ASSERT_EQ(setting_.GetAttrCount(), 3);
    const CWinControlDesignAttr* text = setting_.GetAttr(0);
    EXPECT_EQ(std::u16string(text->GetName()), u"text");  // stored without '@'
    // An attribute in the self block gets DESIGN_ATTR_SELF and nothing else.
    EXPECT_EQ(text->flags, DESIGN_ATTR_SELF);
    EXPECT_EQ(text->owner, &setting_);
    EXPECT_EQ(std::u16string(text->names.desc.GetText()), u"显示的文本");
    const CWinControlDesignAttr* mode = setting_.GetAttr(1);
    EXPECT_EQ(mode->detail_type, DESIGN_DETAIL_ENUM);
    ASSERT_EQ(mode->GetItemCount(), 2);
    EXPECT_EQ(std::u16string(mode->GetItem(1)->shown_name.GetText()), u"右");
    // FindItem answers the item's index: "right" is the second item, so 1.
    EXPECT_EQ(mode->FindItem(u"right"), 1);
    // No item has an empty name, so the lookup answers -1.
    EXPECT_EQ(mode->FindItem(u""), -1);
    const CWinControlDesignAttr* weight = setting_.GetAttr(2);
    // An attribute in the child block with hidden = 1 carries both the CHILD and HIDDEN flags.
    EXPECT_EQ(weight->flags, DESIGN_ATTR_CHILD | DESIGN_ATTR_HIDDEN);
    // FindDesignAttr filters by the flag mask, so asking for SELF only does not find the child
    // attribute.
    EXPECT_EQ(CWinControlSetting::FindDesignAttr(&setting_, u"layout_weight", gNameHash(u"layout_weight"), DESIGN_ATTR_SELF),
              nullptr);
    // With the mask 12, the same lookup returns the child attribute.
    EXPECT_EQ(CWinControlSetting::FindDesignAttr(&setting_, u"layout_weight", gNameHash(u"layout_weight"), 12), weight);

    // Swapping moves the attributes and re-points their owner.
    CWinControlSetting other;
    // other starts empty, so after the exchange setting_ holds the empty state and other holds the
    // parsed attributes and hashed names.
    other.SwapWith(setting_);
    EXPECT_EQ(setting_.GetAttrCount(), 0);
    EXPECT_EQ(other.GetAttr(0)->owner, &other);
    EXPECT_EQ(other.native_class.GetHash(), gNameHash(u"android.widget.Button"));
}

// The container argument, not a key in the text, sets CONTROL_CLASS_CONTAINER, and hidden = false
// leaves the hidden flag off.
TEST_F(DefinitionTest, ContainerAndHiddenClass) {
    ASSERT_TRUE(Parse(u"native_class = FrameLayout\nhidden = false", u"框架", true));
    EXPECT_EQ(setting_.flags, uint64_t(CONTROL_CLASS_CONTAINER));
    // With no category key, a container class gets the container default category.
    EXPECT_EQ(std::u16string(setting_.category.GetText()), u"基本容器组件");
    // Reparsing into the same setting_ replaces its flags: the container flag from the first parse
    // is gone and only the hidden flag is set.
    ASSERT_TRUE(Parse(u"native_class = View\nhidden = \"\""));
    EXPECT_EQ(setting_.flags, uint64_t(CONTROL_CLASS_HIDDEN));
    // A non-container class without a category key gets the basic default category.
    EXPECT_EQ(std::u16string(setting_.category.GetText()), u"基本组件");
}

// what labels the trace, text is the definition, and expected is the exact error text.
struct FailCase {
    const char* what;
    const char16_t* text;
    std::u16string expected;
};

TEST_F(DefinitionTest, FailuresReportTheirMessage) {
    const char16_t* c = u"按钮";
    // These cases cover the native class, reserved and repeated names, data and detail types,
    // ranges, items, defaults, unknown keys, helper references and syntax. In the reversed range,
    // the hex text "0x2" is read as 2, so the message carries 5 and 2.
    const std::vector<FailCase> cases = {
        {"empty text: no native class", u"", Message(163, c, u"")},
        {"bad native class", u"native_class = \"1abc\"", Message(163, c, u"1abc")},
        {"reserved attribute name", u"native_class = V\nself { attr { name = ctrl_id } }",
         Message(167, c, u"self.attr.name", u"ctrl_id")},
        {"two attributes with one shown name",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = int }\n"
         u"attr { name = b shown_name = 甲 data_type = int } }",
         Message(169, c, u"甲")},
        {"two attributes with one name",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = int }\n"
         u"attr { name = a shown_name = 乙 data_type = int } }",
         Message(168, c, u"a")},
        {"dim on int", u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = int detail_type = dim } }",
         Message(158, u"a")},
        {"no data type", u"native_class = V\nself { attr { name = a shown_name = 甲 } }", Message(155, u"a")},
        {"range on a string",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = string max_value = 4 } }",
         Message(156, u"a")},
        {"reversed range",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = int min_value = 5 max_value = \"0x2\" } }",
         Message(157, u"a", 5, 2)},
        {"enum without items",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = string detail_type = enum } }",
         Message(159, u"a")},
        {"bad default", u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = boolean default_value = 1 } }",
         Message(160, u"a", u"1")},
        {"repeated item name",
         u"native_class = V\nself { attr { name = a shown_name = 甲 data_type = string detail_type = flags\n"
         u"item { name = x shown_name = 1 } item { name = x shown_name = 2 } } }",
         Message(170, u"a", u"x")},
        {"unknown class key", u"native_class = V\ncolour = red", Message(165, c, u"colour")},
        {"unknown attribute key", u"native_class = V\nself { attr { size = 3 } }", Message(165, c, u"self.attr.size")},
        {"item key without item", u"native_class = V\nself { attr { item.name = x } }",
         Message(165, c, u"self.attr.item.name")},
        {"value on a block header", u"native_class = V\nself = 1", Message(167, c, u"self", u"1")},
        {"conventional name without helper", u"native_class = V\nself { attr { name = \"@text\" } }",
         Message(166, c, u"@text")},
        {"conventional name the helper lacks",
         u"native_class = V\nhelper = \"layout_helper.View.1\"\nself { attr { name = \"@text\" } }",
         Message(166, c, u"@text")},
        {"helper text not versioned", u"native_class = V\nhelper = \"layout_helper.View\"", Message(172, c, u"layout_helper.View")},
        {"helper not registered", u"native_class = V\nhelper = \"layout_helper.View.2\"",
         Message(173, c, u"layout_helper.View.2")},
        {"empty category", u"native_class = V\ncategory = \"\"", Message(191)},
        {"text that does not parse", u"native_class = {", Message(164, c)},
    };
    for (const FailCase& f : cases) {
        SCOPED_TRACE(f.what);
        // Each case gets a new class element, yet a failed parse must leave none recorded in the
        // setting.
        EXPECT_FALSE(Parse(f.text));
        EXPECT_EQ(Error(), f.expected);
        EXPECT_EQ(setting_.GetAttrCount(), 0);
        EXPECT_EQ(setting_.class_element, nullptr);
    }
}

// The definition text is valid, so only the class name fails: an empty name or one starting with a
// digit.
TEST_F(DefinitionTest, ClassNameMustBeAProgramName) {
    EXPECT_FALSE(Parse(u"native_class = V", u""));
    EXPECT_EQ(Error(), Message(162, u""));
    EXPECT_FALSE(Parse(u"native_class = V", u"9lives"));
    EXPECT_EQ(Error(), Message(162, u"9lives"));
}

TEST_F(DefinitionTest, ConventionalNamesComeFromTheHelpersTable) {
    ASSERT_TRUE(Parse(u"native_class = V\nhelper = \"layout_helper.View.1\"\n"
                      u"self { attr { name = \"@minWidth\" shown_name = 最小宽度 data_type = int } }"));
    // "@minWidth" is accepted because the View helper knows it, and the '@' is dropped.
    EXPECT_EQ(std::u16string(setting_.GetAttr(0)->GetName()), u"minWidth");
    // A later helper row that is found replaces the earlier one; one not
    // found keeps it.
    ASSERT_TRUE(Parse(u"native_class = V\nhelper = \"layout_helper.View.1\"\nhelper = \"layout_helper.TextView.1\"\n"
                      u"helper = \"layout_helper.Other.1\""));
    // Unlike the lone unregistered helper in the failure cases, the unknown
    // "layout_helper.Other.1" here does not fail the parse.
    EXPECT_EQ(setting_.helper, &helpers_.text_view);
}

// Builds an attribute directly, without parsing. The default range is the full int32 range, and
// each item gets a hashed name.
std::unique_ptr<CWinControlDesignAttr> MakeAttr(int32_t data, int32_t detail, int64_t min = -2147483648LL, int64_t max = 2147483647LL,
                               std::initializer_list<const char16_t*> items = {}) {
    auto attr = std::make_unique<CWinControlDesignAttr>();
    CWinControlDesignAttr& a = *attr;
    a.data_type = data;
    a.detail_type = detail;
    a.min_value = min;
    a.max_value = max;
    for (const char16_t* item : items) {
        auto* n = new CDesignName;
        n->name.SetHashedText(item);
        a.items.Add(n);
    }
    return attr;
}

struct ValueCase {
    const char16_t* text;
    bool valid;
};

void CheckValues(const std::unique_ptr<CWinControlDesignAttr>& a, std::initializer_list<ValueCase> cases) {
    for (const ValueCase& v : cases) {
        // The trace shows the input text, so a failing case names the value it checked.
        SCOPED_TRACE(gUtf16ToUtf8(v.text));
        EXPECT_EQ(a->IsValidValue(v.text), v.valid);
    }
}

TEST(DesignValueTest, Colours) {
    // Valid colours are '#' followed by 3, 4, 6 or 8 hex digits in either case. Five digits, a
    // missing '#', non-hex digits or an empty text are refused.
    CheckValues(MakeAttr(DESIGN_DATA_STRING, DESIGN_DETAIL_COLOR),
                {{u"#F00", true}, {u"#F00F", true}, {u"#FF0000", true}, {u"#80FF0000", true}, {u"#ff00aa", true},
                 {u"#FF000", false}, {u"#", false}, {u"FF0000", false}, {u"#GG0000", false}, {u"", false}});
    uint32_t colour = 0;
    EXPECT_TRUE(gParseColourText(u"#F00", colour));
    // Red in "#F00" ends up in the low byte, so the stored value has the channels in reverse order
    // of the text.
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_TRUE(gParseColourText(u"#8000FF00", colour));
    // The leading alpha pair "80" is dropped and only the colour part is kept.
    EXPECT_EQ(colour, 0x00FF00u);
    EXPECT_FALSE(gParseColourText(u"#12345", colour));
    // A failed parse leaves the output set to 0xFFFFFF.
    EXPECT_EQ(colour, 0xFFFFFFu);
    CMemBuffer text;
    // Formatting reverses the byte order again: 0x0000FF gives "#FF0000".
    EXPECT_EQ(std::u16string(gFormatColourText(0x0000FF, text)), u"#FF0000");
}

TEST(DesignValueTest, NumbersAndRanges) {
    // The bounds allow a small margin: 0.0000005 past either end passes, while 0.00001 past 1
    // fails.
    CheckValues(MakeAttr(DESIGN_DATA_DOUBLE, DESIGN_DETAIL_NONE, 0, 1),
                {{u"1.0000005", true}, {u"1.00001", false}, {u"-0.0000005", true}, {u"0.5", true}, {u"abc", false}});
    // Both bounds are inclusive, hex "0x0A" is 10 and passes, and fractional and empty texts are
    // refused.
    CheckValues(MakeAttr(DESIGN_DATA_INT, DESIGN_DETAIL_NONE, -3, 10),
                {{u"10", true}, {u"11", false}, {u"-3", true}, {u"0x0A", true}, {u"1.5", false}, {u"", false}});
    // Only the words true and false are booleans, so "1" is refused.
    CheckValues(MakeAttr(DESIGN_DATA_BOOLEAN, DESIGN_DETAIL_NONE), {{u"true", true}, {u"false", true}, {u"1", false}});
    CheckValues(MakeAttr(7, DESIGN_DETAIL_NONE), {{u"x", false}});
}

TEST(DesignValueTest, EnumsAndFlags) {
    CheckValues(MakeAttr(DESIGN_DATA_STRING, DESIGN_DETAIL_ENUM, -2147483648LL, 2147483647LL, {u"left", u"right"}),
                {{u"left", true}, {u"right", true}, {u"centre", false}, {u"", false}, {u"left|right", false}});
    CheckValues(MakeAttr(DESIGN_DATA_STRING, DESIGN_DETAIL_FLAGS, -2147483648LL, 2147483647LL, {u"top", u"bottom"}),
                {{u"top|bottom", true}, {u" top | bottom ", true}, {u"top", true}, {u"", false}, {u"top|side", false}});
    // An item name is valid for any type but flags.
    CheckValues(MakeAttr(DESIGN_DATA_INT, DESIGN_DETAIL_NONE, 0, 5, {u"auto"}), {{u"auto", true}, {u"9", false}});
}

// AddSetting keeps the array ordered by category. Adding b, a, c, a gives a, a, b, c, with equal
// categories next to each other.
TEST(SettingArrayTest, OrderedByCategoryAndDestroysItsSettings) {
    CAutoDestroyWinControlSettingArray settings;
    for (const char16_t* category : {u"b", u"a", u"c", u"a"}) {
        auto* s = new CWinControlSetting;
        s->category.SetText(category);
        settings.AddSetting(s);
    }
    ASSERT_EQ(settings.GetCount(), 4);
    EXPECT_EQ(std::u16string(settings.GetAt(0)->category.GetText()), u"a");
    EXPECT_EQ(std::u16string(settings.GetAt(1)->category.GetText()), u"a");
    EXPECT_EQ(std::u16string(settings.GetAt(3)->category.GetText()), u"c");
    // The settings were made with new and are never deleted in the test itself.
    settings.Clear();
    EXPECT_EQ(settings.GetCount(), 0);
}

}  // namespace
