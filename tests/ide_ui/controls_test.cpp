#include <QListWidget>

#include "ide/ui/desktopservices.h"
#include "ide/ui/fonttext.h"
#include "ide/ui/hyperlinker.h"
#include "ide/ui/imagelistbox.h"
#include "ide/ui/outputedit.h"
#include "uitest.h"

namespace ui_test {
namespace {

// Controls need an application but no IDE.
class ControlsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    CFakeBoxes boxes_;
    CFakeDesktop desktop_;

private:
    static inline char arg0_[8] = "tessor";
    static inline char* argv_[2] = {arg0_, nullptr};
    static inline int argc_ = 1;
    static inline QApplication* app_ = nullptr;
};

TEST_F(ControlsTest, FontTextRoundTrip) {
    HOST_FONT base{};
    base.height = -13;
    base.weight = 400;
    std::u16string face = u"Base";
    face.copy(base.face_name, face.size());

    struct {
        const char16_t* text;
        const char16_t* face;
        int32_t height;
        int32_t weight;
        int32_t italic;
        const char16_t* back;
    } const cases[] = {
        {u"Arial, 12, 1, 0", u"Arial", -16, 700, 0, u"Arial, 12, 1, 0"},
        {u" Courier New ,9,0,1", u"Courier New", -12, 400, 1, u"Courier New, 9, 0, 1"},
        {u", 12", u"Base", -16, 400, 0, u"Base, 12, 0, 0"},          // empty face keeps the base
        {u"Arial", u"Arial", -13, 400, 0, u"Arial, 10, 0, 0"},        // missing items keep the base
        {u"Arial, 0, 2", u"Arial", -13, 400, 0, u"Arial, 10, 0, 0"},  // a zero size keeps the height
    };
    for (const auto& c : cases) {
        HOST_FONT font{};
        gFontTextToLogFont(c.text, &base, font, 96);
        EXPECT_EQ(std::u16string(font.face_name), c.face) << gUtf16ToUtf8(c.text);
        EXPECT_EQ(font.height, c.height) << gUtf16ToUtf8(c.text);
        EXPECT_EQ(font.weight, c.weight) << gUtf16ToUtf8(c.text);
        EXPECT_EQ(font.italic, c.italic) << gUtf16ToUtf8(c.text);
        EXPECT_EQ(gLogFontToFontText(font, 96), c.back);
    }
    // A face with a comma is left out of the text.
    HOST_FONT odd = base;
    std::u16string comma = u"A,B";
    std::fill(std::begin(odd.face_name), std::end(odd.face_name), u'\0');
    comma.copy(odd.face_name, comma.size());
    EXPECT_EQ(gLogFontToFontText(odd, 96), u", 10, 0, 0");
}

// Every whole size chosen in the font picker reads back as itself: the text
// gives the pixel height, the picker opens at the text's size, and the size
// picked there is stored unchanged (10 pt once became "9" and reopened at 9).
TEST_F(ControlsTest, FontSizesReadBackAsChosen) {
    for (int dpi : {72, 96, 110, 120, 144, 192}) {
        for (int points = 1; points <= 96; ++points) {
            const std::u16string text = u"Arial, " + gFromQString(QString::number(points)) + u", 1, 0";
            HOST_FONT font{};
            gFontTextToLogFont(text.c_str(), nullptr, font, dpi);
            ASSERT_EQ(gLogFontToFontText(font, dpi), text) << "dpi " << dpi;
            // The picker opens at the text's size...
            const QFont shown = gQFontFromHostFont(font, dpi);
            ASSERT_EQ(shown.pointSize(), points) << "dpi " << dpi;
            // ...and the size picked there comes back as the same text.
            QFont picked(QStringLiteral("Arial"));
            picked.setPointSize(points);
            picked.setBold(true);
            ASSERT_EQ(gLogFontToFontText(gHostFontFromQFont(picked, dpi), dpi), text) << "dpi " << dpi;
        }
    }
    // The sizes the fault showed, at the usual 96 dpi.
    for (const char16_t* text : {u"F, 8, 0, 0", u"F, 10, 0, 0", u"F, 13, 0, 0", u"F, 16, 0, 0"}) {
        HOST_FONT font{};
        gFontTextToLogFont(text, nullptr, font, 96);
        EXPECT_EQ(gLogFontToFontText(font, 96), text);
        EXPECT_EQ(gLogFontToFontText(gHostFontFromQFont(gQFontFromHostFont(font, 96), 96), 96), text);
    }
}

TEST_F(ControlsTest, LinksOpenOnlyWebAndFileUrls) {
    const struct {
        const char16_t* url;
        bool openable;
    } urls[] = {
        {u"http://example.com/a", true},  {u"https://example.com", true},  {u"file:///tmp/a.txt", true},
        {u"FILE:///tmp/a.txt", true},     {u"javascript:alert(1)", false}, {u"ftp://example.com", false},
        {u"/tmp/a; rm -rf ~", false},     {u"", false},                    {u"mailto:a@b.c", false},
    };
    for (const auto& u : urls) EXPECT_EQ(gIsOpenableUrl(u.url), u.openable) << gUtf16ToUtf8(u.url);
    EXPECT_EQ(gFileUrl(u"/tmp/a b.txt"), u"file:///tmp/a%20b.txt");
}

TEST_F(ControlsTest, LinkColoursFollowItsState) {
    CHyperLinker link;
    link.SetUrl(u"https://example.com");
    EXPECT_EQ(gFromQString(link.text()), u"https://example.com");
    EXPECT_EQ(link.GetLinkColor(), 0xFF0000u);  // blue
    // The desktop cannot open it: a beep, and the link is not visited.
    desktop_.open_result = false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&link, &press);
    EXPECT_FALSE(link.IsVisited());
    EXPECT_EQ(link.GetLinkColor(), 0x808000u);  // teal: focused
    EXPECT_EQ(boxes_.beeps.size(), 1u);
    desktop_.open_result = true;
    EXPECT_TRUE(link.Open());
    EXPECT_TRUE(link.IsVisited());
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&link, &out);
    EXPECT_EQ(link.GetLinkColor(), 0x800080u);  // purple: visited
    ASSERT_EQ(desktop_.urls.size(), 2u);

    // A label with a text of its own keeps it and takes it as its URL.
    CHyperLinker named;
    named.setText(QStringLiteral("http://named.example"));
    named.SetUrl(u"http://other.example");
    EXPECT_EQ(named.GetUrl(), u"http://named.example");
}

TEST_F(ControlsTest, ImageListItemsCarryValuesAndDisabledMarks) {
    CImageListBox list;
    QPixmap strip(32, 16);
    strip.fill(Qt::red);
    list.SetImageList(strip);
    EXPECT_EQ(list.GetImageCount(), 2);
    EXPECT_EQ(list.AddItem(u"甲", 0, 100), 0);
    EXPECT_EQ(list.AddItem(u"乙", 1, -7), 1);
    EXPECT_EQ(list.InsertItem(1, u"丙", -1, 5), 1);
    EXPECT_EQ(list.GetItemValue(2), -7);
    list.SetItemText(2, u"丁");
    EXPECT_EQ(gFromQString(list.item(2)->text()), u"丁");
    EXPECT_EQ(list.GetItemValue(2), -7);
    EXPECT_EQ(list.GetItemImage(2), 1);
    list.SetItemEnabled(0, false, true);
    EXPECT_FALSE(list.IsItemEnabled(0));
    // Disabled is grey even when selected.
    QColor grey = list.palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(list.ItemTextColor(0, true, true), grey);
    EXPECT_EQ(list.ItemTextColor(0, false, false), grey);
    EXPECT_NE(list.ItemTextColor(1, true, true), grey);
    list.SetItemEnabled(0, true, false);
    EXPECT_TRUE(list.IsItemEnabled(0));
    EXPECT_GT(list.GetIdealWidth(), 16 + 10);
}

TEST_F(ControlsTest, StoredFiltersBecomeQtFilters) {
    EXPECT_EQ(gQtFileFilter(u"解决方案 (*.qsln)|*.qsln|项目 (*.qprj)|*.qprj||"), u"解决方案 (*.qsln);;项目 (*.qprj)");
    EXPECT_EQ(gQtFileFilter(u"所有类型文档|*.a;*.b|甲 (*.a)|*.a||"), u"所有类型文档 (*.a *.b);;甲 (*.a)");
    EXPECT_EQ(gQtFileFilter(u""), u"");
}

// A name saved without an extension gets the chosen filter entry's: the
// document's own when the entry lists it, else the entry's first; "*.*"
// adds none, and a name with an extension stays as it is.
TEST_F(ControlsTest, AFilterEntryGivesANameWithoutExtensionItsExtension) {
    const std::u16string filter = u"所有类型文档|*.a;*.b|甲 (*.a)|*.a|乙 (*.B)|*.B|所有文件 (*.*)|*.*||";
    EXPECT_EQ(gFilterEntryOfExtension(filter, u"a"), 1);
    EXPECT_EQ(gFilterEntryOfExtension(filter, u"b"), 2);
    EXPECT_EQ(gFilterEntryOfExtension(filter, u"c"), -1);
    EXPECT_EQ(gFilterEntryOfExtension(filter, u""), -1);
    const struct {
        const char16_t* path;
        int entry;
        const char16_t* preferred;
        const char16_t* result;
    } cases[] = {
        {u"/d/副本", 1, u"a", u"/d/副本.a"},
        {u"/d/副本", 0, u"b", u"/d/副本.b"},
        {u"/d/副本", 0, u"q", u"/d/副本.a"},
        {u"/d/副本", 2, u"", u"/d/副本.B"},
        {u"/d/副本", 3, u"a", u"/d/副本"},
        {u"/d/副本", -1, u"a", u"/d/副本"},
        {u"/d/副本", 9, u"a", u"/d/副本"},
        {u"/d/副本.txt", 1, u"a", u"/d/副本.txt"},
        {u"/d.x/副本", 1, u"a", u"/d.x/副本.a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gAddFilterExtension(c.path, filter, c.entry, c.preferred), c.result)
            << gUtf16ToUtf8(c.path) << " " << c.entry;
}

}  // namespace
}  // namespace ui_test
