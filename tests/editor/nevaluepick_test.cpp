// Text forms of picked values and the value editor's rules.
#include <gtest/gtest.h>

#include "editor/core/nevaluepick.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "editor/core/nedocdata.h"

namespace {

// Colours print as upper-case hex after "0x" without padding, so 0 is "0x0"; parsing trims blanks,
// accepts decimal and gives 0 for text that is no number.
TEST(ValuePickTest, ColourTexts) {
    EXPECT_EQ(gFormatColourValue(0), u"0x0");
    EXPECT_EQ(gFormatColourValue(0xFF8000), u"0xFF8000");
    EXPECT_EQ(gFormatColourValue(0xFFFFFFFFu), u"0xFFFFFFFF");
    EXPECT_EQ(gParseColourValue(u" 0xFF8000 "), 0xFF8000u);
    EXPECT_EQ(gParseColourValue(u"255"), 255u);
    EXPECT_EQ(gParseColourValue(u"红"), 0u);
}

// A filter survives only as whole description-pattern pairs ending in a bar; one bar, three bars
// or nothing are dropped, and the all-files entry always ends the result.
TEST(ValuePickTest, FileFilterNeedsAnEvenNumberOfBarsAndATrailingOne) {
    const std::u16string all = u"所有文件 (*.*)|*.*||";
    EXPECT_EQ(gBuildPickerFileFilter(u"图片|*.png"), all);
    EXPECT_EQ(gBuildPickerFileFilter(u"图片|*.png|x|"), all);
    EXPECT_EQ(gBuildPickerFileFilter(u""), all);
    EXPECT_EQ(gBuildPickerFileFilter(u"图片|*.png|"), u"图片|*.png|" + all);
}

TEST(ValuePickTest, PickedPathsRelativeToTheDocumentFolder) {
    // Paths become relative with forward slashes; a trailing slash on the folder changes nothing,
    // and "/w/pp" is a sibling of "/w/p", not inside it; an empty folder keeps the path absolute.
    EXPECT_EQ(gMakePickedPathText(u"/w/p", u"/w/p/res/a.png"), u"res/a.png");
    EXPECT_EQ(gMakePickedPathText(u"/w/p/", u"/w/p/a.png"), u"a.png");
    EXPECT_EQ(gMakePickedPathText(u"/w/p", u"/w/q/a.png"), u"../q/a.png");
    EXPECT_EQ(gMakePickedPathText(u"", u"/w/q/a.png"), u"/w/q/a.png");
    EXPECT_EQ(gMakePickedPathText(u"/w/p", u"/w/pp/a.png"), u"../pp/a.png");
}

TEST(ValuePickTest, FontTextsReadAndWriteBackUnchanged) {
    HOST_FONT base{};
    base.height = 16;
    base.weight = 400;
    for (int32_t dpi : {96, 120, 144}) {
        HOST_FONT font;
        // The text is face, points, bold, italic; pixels are points times dpi over 72, so 9 pt is
        // 12, 15 and 18 pixels here, and bold means weight 700.
        gFontTextToHostFont(u"宋体, 9, 1, 0", base, dpi, font);
        EXPECT_EQ(std::u16string(font.face_name), u"宋体");
        EXPECT_EQ(font.height, 9 * dpi / 72);
        EXPECT_EQ(font.weight, 700);
        EXPECT_EQ(font.italic, 0);
        EXPECT_EQ(gHostFontToFontText(font, dpi), u"宋体, 9, 1, 0");
    }
    // Missing items keep the base; a face with a comma is left out.
    HOST_FONT font;
    std::u16string face = u"A,B";
    for (size_t i = 0; i < face.size(); ++i) base.face_name[i] = face[i];
    // 12 pt at 96 dpi is 16 pixels, equal to the base height; weight 400 comes from the base
    // because the bold item is absent.
    gFontTextToHostFont(u", 12", base, 96, font);
    EXPECT_EQ(font.height, 16);
    EXPECT_EQ(font.weight, 400);
    EXPECT_EQ(gHostFontToFontText(font, 96), u", 12, 0, 0");
    // With a dpi of 0 the size is written as 0.
    EXPECT_EQ(gHostFontToFontText(font, 0), u", 0, 0, 0");
}

// A size picked for a font attribute is stored as picked, and read again at
// the same size: 10 pt at 96 dpi is 13 pixels, which is 10 pt (truncating
// stored 9; 13 became 12, 16 became 15).
TEST(ValuePickTest, FontSizesReadBackAsPicked) {
    HOST_FONT base{};
    base.height = 16;
    base.weight = 400;
    for (int32_t dpi : {72, 96, 110, 120, 144, 192}) {
        // Each size must print back as picked, and re-reading the printed text must keep the pixel
        // height, so the two conversions have to round the same way.
        for (int32_t points = 1; points <= 96; ++points) {
            const std::string digits = std::to_string(points);
            const std::u16string text = u"宋体, " + std::u16string(digits.begin(), digits.end()) + u", 0, 1";
            HOST_FONT font;
            gFontTextToHostFont(text, base, dpi, font);
            ASSERT_EQ(gHostFontToFontText(font, dpi), text) << "dpi " << dpi;
            HOST_FONT again;
            gFontTextToHostFont(gHostFontToFontText(font, dpi), font, dpi, again);
            ASSERT_EQ(again.height, font.height) << "dpi " << dpi << ", " << points << " pt";
        }
    }
    HOST_FONT font;
    gFontTextToHostFont(u"宋体, 10, 0, 0", base, 96, font);
    EXPECT_EQ(font.height, 13);
    EXPECT_EQ(gHostFontToFontText(font, 96), u"宋体, 10, 0, 0");
}

TEST(ValuePickTest, StoredTextsAndTheValueEditorsResult) {
    EXPECT_EQ(gStorePickedText(u"0xFF", false), u"0xFF");
    // A text starting with a quote is quoted even unasked, and its inner quote is escaped with a
    // backslash.
    EXPECT_EQ(gStorePickedText(u"a.png", true), u"\"a.png\"");
    EXPECT_EQ(gStorePickedText(u"\"x", false), u"\"\\\"x\"");
    bool quoted = false;
    // Unquoting turns "\n" into a line break and reports through the pointer whether the value was
    // quoted.
    EXPECT_EQ(gUnquoteStoredValue(u"\"a\\nb\"", &quoted), u"a\nb");
    EXPECT_TRUE(quoted);
    EXPECT_EQ(gUnquoteStoredValue(u"abc", &quoted), u"abc");
    EXPECT_FALSE(quoted);
    // A plain "abc" edited into two lines comes back quoted.
    EXPECT_EQ(gValueEditorResult(u"abc\r\ndef", true, false), u"\"abc\\ndef\"");
    // A quoted value stays quoted, even as one plain word.
    EXPECT_EQ(gValueEditorResult(u"word", false, false), u"\"word\"");
    // The second argument marks a formerly plain value; a plain one-line result is trimmed,
    // trailing line break included, and left unquoted.
    EXPECT_EQ(gValueEditorResult(u"  word \r\n", true, false), u"word");
    EXPECT_EQ(gValueEditorEditText(u"a\nb\r\nc"), u"a\r\nb\r\nc");
    int32_t w = 0, h = 0;
    // An area of 200 by 100 opens the editor at 300 by 200, one 640 wide keeps its width, and a
    // zero size is refused.
    ASSERT_TRUE(gValueEditorOpenSize(200, 100, &w, &h));
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    ASSERT_TRUE(gValueEditorOpenSize(640, 480, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_FALSE(gValueEditorOpenSize(0, 0, &w, &h));
}

TEST(ValuePickTest, ButtonKinds) {
    NE_ATTR_DESC d;
    // With false first the editor button comes regardless; otherwise value type 3 or a choice list
    // gives choices, detail kind 1 turns that into the dialog, and value type 4 overrides detail
    // kind 1 but not detail kind 3.
    EXPECT_EQ(gGetAttributeValueButton(false, d), NE_BUTTON_EDITOR);
    d.value_type = 3;
    EXPECT_EQ(gGetAttributeValueButton(true, d), NE_BUTTON_CHOICES);
    d.value_type = 1;
    d.choices = u"1\n2";
    EXPECT_EQ(gGetAttributeValueButton(true, d), NE_BUTTON_CHOICES);
    d.detail_kind = 1;
    EXPECT_EQ(gGetAttributeValueButton(true, d), NE_BUTTON_DIALOG);
    d.value_type = 4;
    EXPECT_EQ(gGetAttributeValueButton(true, d), NE_BUTTON_EDITOR);
    d.detail_kind = 3;
    EXPECT_EQ(gGetAttributeValueButton(true, d), NE_BUTTON_DIALOG);

    CNEPrgDocData* doc = new CNEPrgDocData(nullptr, nullptr, 0);
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    cls->SetText(u"颜色类");
    CPrgElement* v = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
    v->SetText(u"色");
    CPrgDocList docs;
    docs.Append(doc, 0, u"");
    v->SetTypeText(u"整数");
    EXPECT_EQ(gGetInitialValueButton(v, &docs, nullptr, nullptr, nullptr), NE_BUTTON_EDITOR);
    v->SetTypeText(u"颜色类");
    EXPECT_EQ(gGetInitialValueButton(v, &docs, nullptr, nullptr, nullptr), NE_BUTTON_EDITOR);
    cls->InsertAttribute(0);
    cls->SetAttributeName(cls->GetAttributeAt(0), u"@列表选择项");
    cls->SetAttributeValue(cls->GetAttributeAt(0), u"红\n绿");
    std::u16string choices;
    int32_t detail = -1;
    // Naming the class as the type gives choices only once the class carries the choices
    // attribute, whose value is copied out as the list.
    EXPECT_EQ(gGetInitialValueButton(v, &docs, &choices, &detail, nullptr), NE_BUTTON_CHOICES);
    EXPECT_EQ(choices, u"红\n绿");
    cls->InsertAttribute(1);
    cls->SetAttributeName(cls->GetAttributeAt(1), u"@值细节类型");
    cls->SetAttributeValue(cls->GetAttributeAt(1), u"颜色");
    // The detail-type attribute maps to detail kind 1 and the dialog button.
    EXPECT_EQ(gGetInitialValueButton(v, &docs, nullptr, &detail, nullptr), NE_BUTTON_DIALOG);
    EXPECT_EQ(detail, 1);
    docs.ReleaseAll();
    doc->Release();
}

}  // namespace
