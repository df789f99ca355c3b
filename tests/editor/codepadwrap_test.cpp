// Statement and comment lines longer than the window wrap at its width: the
// row grows by its wrapped lines, and the caret, Up and Down, clicks,
// selections, bracket marks and the sideways range follow them. A long line
// costs what its length costs: each character is measured once, and only the
// wrapped lines inside the window are drawn.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPicture>
#include <QWidget>

#include <algorithm>
#include <string>

#include "codepadfixture.h"
#include "editor/core/nemeasure.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int kWrapWidth = 800;

// A method whose second statement line is 200 characters long, in a window
// 800 pixels wide.
class CodepadWrapTest : public CCodepadDocTest<> {
protected:
    CodepadWrapTest() : CCodepadDocTest(kWrapWidth, 500) {
        std::u16string line = u"输出(";
        while (line.size() < 199) line += u"abcdefgh, ";
        line = line.substr(0, 199) + u")";
        method_ = gAddTestMethod(Data(), {u"返回", line, u"下一行"});
        long_ = method_->GetChildGroup(1)->GetElementAt(1);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->resize(kWrapWidth, 500);
        measurer_ = new CNEQtMeasurer(gMakeNEFont(Settings().GetFont()));
        wrap_ = NE_TEXT_WRAP{measurer_, kWrapWidth};
    }
    ~CodepadWrapTest() override { delete measurer_; }
    CNEDocSetting& Settings() { return *const_cast<CNEDocSetting*>(Data().GetSettings()); }
    int64_t Row() { return long_->GetFirstRow(); }
    std::vector<int64_t> Ends() {
        RowInfo info;
        EXPECT_TRUE(Data().GetRowInfo(Row(), info));
        return gWrapNERow(Settings(), info, &wrap_);
    }
    int32_t Step() { return Settings().GetFontHeight() + kNEWrappedLineGap; }
    int32_t RowTop() {
        int32_t top = 0;
        EXPECT_TRUE(viewer_->GetRowTop(Row(), &top));
        RowInfo info;
        Data().GetRowInfo(Row(), info);
        return top + gGetRowSpaceAbove(Settings(), info);
    }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CNEQtMeasurer* measurer_ = nullptr;
    NE_TEXT_WRAP wrap_;
    CPrgElement* method_ = nullptr;
    CPrgElement* long_ = nullptr;
};

TEST_F(CodepadWrapTest, ALongLineWrapsAndTheCaretFollowsItsLines) {
    const std::vector<int64_t> ends = Ends();
    ASSERT_GE(ends.size(), 2u);
    const int32_t indent = gGetElementIndent(Settings(), long_);
    const std::u16string text = long_->GetText();
    // Every wrapped line fits the window; none narrower than needed.
    for (size_t k = 0, start = 0; k < ends.size(); start = size_t(ends[k]), ++k)
        EXPECT_LE(indent + measurer_->MeasureText(text.c_str() + start, ends[k] - int64_t(start)), kWrapWidth);
    // Only the tables could scroll sideways: nothing here.
    EXPECT_EQ(viewer_->GetHScrollMax(), 0);

    // The caret on the second wrapped line: its x from that line's start.
    const int64_t second = ends[0] + 2;
    viewer_->SetCaret(NE_CARET{Row(), 0, second}, false);
    int32_t x = 0, top = 0, height = 0;
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    EXPECT_EQ(top, RowTop() + Step());
    EXPECT_EQ(x, indent + measurer_->MeasureText(text.c_str() + ends[0], 2));

    // Up and Down move between the wrapped lines of the row first.
    gSendKey(window_, Qt::Key_Up);
    EXPECT_EQ(viewer_->GetCaret().row, Row());
    EXPECT_LT(viewer_->GetCaret().character, ends[0]);
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    EXPECT_EQ(top, RowTop());
    gSendKey(window_, Qt::Key_Up);
    EXPECT_EQ(viewer_->GetCaret().row, Row() - 1);
    // Down from the row above lands on the first wrapped line...
    gSendKey(window_, Qt::Key_Down);
    EXPECT_EQ(viewer_->GetCaret().row, Row());
    EXPECT_LT(viewer_->GetCaret().character, ends[0]);
    // ...and Up from the row below on the last.
    viewer_->SetCaret(NE_CARET{Row() + 1, 0, 1}, false);
    gSendKey(window_, Qt::Key_Up);
    EXPECT_EQ(viewer_->GetCaret().row, Row());
    EXPECT_GE(viewer_->GetCaret().character, ends[ends.size() - 2]);

    // A click on the second wrapped line puts the caret there.
    gClickWindow(window_, indent + measurer_->MeasureText(text.c_str() + ends[0], 3) + 1,
                 RowTop() + Step() + height / 2);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{Row(), 0, ends[0] + 3}));
    // A drag from there to the first line selects across the lines.
    gClickWindow(window_, indent + 2, RowTop() + height / 2);
    const NE_CARET first_line = viewer_->GetCaret();
    EXPECT_EQ(first_line, (NE_CARET{Row(), 0, 0}));
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x8028));  // Shift+Down
    EXPECT_EQ(viewer_->GetAnchor(), first_line);
    EXPECT_EQ(viewer_->GetCaret().row, Row());
    EXPECT_GE(viewer_->GetCaret().character, ends[0]);
}

TEST_F(CodepadWrapTest, TheRowsBelowMoveDownByTheWrappedLines) {
    const std::vector<int64_t> ends = Ends();
    ASSERT_GE(ends.size(), 2u);
    int32_t long_top = 0, next_top = 0;
    ASSERT_TRUE(viewer_->GetRowTop(Row(), &long_top));
    ASSERT_TRUE(viewer_->GetRowTop(Row() + 1, &next_top));
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(Row(), info));
    EXPECT_EQ(next_top - long_top, gGetRowSpaceAbove(Settings(), info) + int32_t(ends.size()) * Step() -
                                       kNEWrappedLineGap);
    // A narrow window still wraps at 300 pixels.
    window_->resize(200, 500);
    const NE_TEXT_WRAP narrow{measurer_, 200};
    const std::vector<int64_t> narrow_ends = gWrapNERow(Settings(), info, &narrow);
    const std::u16string text = long_->GetText();
    EXPECT_GT(measurer_->MeasureText(text.c_str(), narrow_ends[0]), 200);
    EXPECT_LE(measurer_->MeasureText(text.c_str(), narrow_ends[0]), kNEMinWrapWidth);
}

// Counts the units of text measured, over a fixed width per unit.
class CCountingMeasurer final : public INETextMeasurer {
public:
    int32_t MeasureText(const char16_t* text, int64_t length) override {
        measured += std::max<int64_t>(length, 0);
        return fixed.MeasureText(text, length);
    }
    int32_t GetFontHeight() override { return fixed.GetFontHeight(); }
    int32_t GetMaxCharWidth() override { return fixed.GetMaxCharWidth(); }
    void MeasureCharacterRights(const char16_t* text, int64_t length, int64_t* rights) override {
        measured += std::max<int64_t>(length, 0);
        fixed.MeasureCharacterRights(text, length, rights);
    }
    CNEFixedMeasurer fixed;
    int64_t measured = 0;
};

// Wrapping a line measures each of its characters about once, however
// long the line; the wrapped lines are those of a narrow window.
TEST(CodepadLongLineTest, WrappingMeasuresEachCharacterOnce) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    std::u16string words;
    while (words.size() < 40000) words += u"abc defgh ";
    const Case cases[] = {{"one character", std::u16string(40000, u'甲')},
                          {"words", words},
                          {"pairs", [] {
                               std::u16string pairs;
                               while (pairs.size() < 40000) pairs += u"\U0001F600";
                               return pairs;
                           }()}};
    for (const Case& c : cases) {
        CCountingMeasurer measurer;
        const int64_t length = int64_t(c.text.size());
        const std::vector<int64_t> ends = gWrapNETextLine(measurer, c.text.c_str(), length, 400);
        EXPECT_LE(measurer.measured, 2 * length) << c.name;
        // 50 units a line, after a blank where there is one, never inside a pair.
        ASSERT_GE(ends.size(), size_t(length / 50)) << c.name;
        EXPECT_EQ(ends.back(), length) << c.name;
        for (size_t k = 0, start = 0; k < ends.size(); start = size_t(ends[k]), ++k) {
            EXPECT_LE(ends[k] - int64_t(start), 50) << c.name << " line " << k;
            EXPECT_GT(ends[k], int64_t(start)) << c.name << " line " << k;
            const char16_t next = ends[k] < length ? c.text[size_t(ends[k])] : u' ';
            EXPECT_FALSE(next >= 0xDC00 && next <= 0xDFFF) << c.name << " line " << k;
        }
        EXPECT_TRUE(c.text != words || c.text[size_t(ends[0] - 1)] == u' ');
    }
}

// The viewer's wrap cache measures a line again only once it (or the width,
// or the font) changed, and keeps a bounded number of texts.
TEST(CodepadLongLineTest, TheWrapCacheMeasuresALineAgainOnlyOnceItChanged) {
    CCountingMeasurer measurer;
    CNETextWrapCache cache;
    const std::u16string line(30000, u'甲');
    const std::vector<int64_t> ends = cache.Wrap(measurer, line, 400);
    EXPECT_EQ(ends, gWrapNETextLine(measurer, line.c_str(), int64_t(line.size()), 400));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cache.Wrap(measurer, line, 400), ends);
    EXPECT_EQ(cache.GetMeasuredCount(), 1);
    cache.Wrap(measurer, line + u"x", 400);
    EXPECT_EQ(cache.GetMeasuredCount(), 2);
    cache.Wrap(measurer, line, 300);
    EXPECT_EQ(cache.GetMeasuredCount(), 3);
    HOST_FONT font{-13, 400, 0, u"Sans"};
    cache.SetFont(font);
    cache.Wrap(measurer, line, 300);
    EXPECT_EQ(cache.GetMeasuredCount(), 4);
    cache.SetFont(font);
    cache.Wrap(measurer, line, 300);
    EXPECT_EQ(cache.GetMeasuredCount(), 4);
    // Texts used since push the ones used least lately out.
    for (int i = 0; i < 30000; ++i) cache.Wrap(measurer, u"行" + std::u16string(1, char16_t(0x4E00 + i)), 400);
    const int64_t measured = cache.GetMeasuredCount();
    cache.Wrap(measurer, line, 300);
    EXPECT_EQ(cache.GetMeasuredCount(), measured + 1);
}

// A line many windows tall: painting draws only what the window shows, so
// a line ten times as long paints no more.
TEST_F(CodepadWrapTest, ALongLinePaintsOnlyWhatTheWindowShows) {
    auto painted = [&](int64_t length) {
        long_->SetText((u"// " + std::u16string(size_t(length), u'甲')).c_str());
        Data().LayoutRows(true);
        Data().UpdateAllViewers(nullptr, false);
        viewer_->SetCaret(NE_CARET{Row(), 0, length / 2}, false);
        QPicture picture;
        window_->render(&picture);
        return picture.size();
    };
    const uint32_t shorter = painted(20000), longer = painted(200000);
    EXPECT_LT(longer, shorter + shorter / 2) << shorter << " bytes of painting for 20,000 characters";
}

}  // namespace
