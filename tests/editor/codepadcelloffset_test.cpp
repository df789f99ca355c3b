// A value cell (initial value, attribute value) whose text is wider than its
// column scrolls sideways with the caret: the caret stays inside the column
// while it moves right, the text shows from the first character the caret
// leaves room for, a click lands on the character under the mouse, and
// another cell shows its text from the start again.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "codepadfixture.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nerowpainter.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

// Letters only: a value starting with a digit takes another colour.
const std::u16string kLong = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST";
// The stored width of the narrow value columns.
constexpr int32_t kNarrow = 120;

// Class 甲 with member variables 名称 (文本型, an attribute 附注 whose value
// is long and a second one) and 数量 (whose initial value is long); both
// value columns are narrow.
class CodepadCellOffsetTest : public CCodepadDocTest<> {
protected:
    CodepadCellOffsetTest() : CCodepadDocTest(900, 600) {
        name_ = gAddTestMember(Data(), u"名称", u"文本型");
        gAddTestAttribute(name_, u"@附注", kLong.c_str());
        gAddTestAttribute(name_, u"@其它", u"1");
        count_ = gAddTestMember(Data(), u"数量", u"文本型");
        count_->SetRemarkText(kLong.c_str());
        for (CPrgElement* e : {name_, count_}) {
            Settings().StoreColumnWidth(e, NE_CELL_INITIAL_VALUE, kNarrow);
            Settings().StoreColumnWidth(e, NE_CELL_ATTR_VALUE, kNarrow);
        }
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->resize(900, 600);
        measurer_ = new CNEQtMeasurer(gMakeNEFont(Settings().GetFont()));
    }
    ~CodepadCellOffsetTest() override { delete measurer_; }

    CNEDocSetting& Settings() { return *const_cast<CNEDocSetting*>(Data().GetSettings()); }
    int32_t Pad() { return Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X); }
    int32_t Width(const std::u16string& text, int64_t from, int64_t to) {
        return measurer_->MeasureText(text.c_str() + from, to - from);
    }
    // Where the text of a row's cell begins, and how far right the caret
    // may stand in it (the cell shows its value button while the caret is in it).
    int32_t TextLeft(int64_t row, int cell) {
        int32_t right = 0, left = 0;
        EXPECT_TRUE(viewer_->GetColumnDivider(row, cell, &right, &left));
        return left + Pad();
    }
    int32_t Room(int64_t row, int cell) {
        int32_t right = 0, left = 0;
        EXPECT_TRUE(viewer_->GetColumnDivider(row, cell, &right, &left));
        return gGetCaretTextRoom(right - left - 2 * Pad() - 2, true);
    }
    int32_t CaretX() { return gCaretX(viewer_); }
    int32_t CaretMidY() { return gCaretMidY(viewer_); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
        gSendKey(window_, key, mods, text);
    }
    void Click(int32_t x, int32_t y) { gClickWindow(window_, x, y); }
    // The smallest offset from which the text up to `character` fits the room.
    int64_t FittingOffset(const std::u16string& text, int64_t character, int32_t room) {
        int64_t offset = 0;
        while (offset < character && Width(text, offset, character) > room) ++offset;
        return offset;
    }
    QImage Grab() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The caret put at the end of 数量's long initial value (End, as a key):
    // its row and cell; answers the offset the cell then shows.
    int64_t CaretAtEndOfLongValue(int64_t& row, int& cell) {
        row = gGetFirstEntryRow(count_);
        cell = gRowCellOfKind(Data(), row, NE_CELL_INITIAL_VALUE);
        viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
        Key(Qt::Key_End);
        return viewer_->GetCellTextOffset();
    }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CNEQtMeasurer* measurer_ = nullptr;
    CPrgElement *name_, *count_;
};

struct ValueCellCase {
    const char* what;
    int32_t cell_kind;
};

// End, Home, Left and leaving the cell, in an initial value and an
// attribute value whose long text is already there.
TEST_F(CodepadCellOffsetTest, EndKeepsTheCaretInsideTheColumnAndAnotherCellStartsAfresh) {
    for (const ValueCellCase& c : {ValueCellCase{"initial value", NE_CELL_INITIAL_VALUE},
                                   ValueCellCase{"attribute value", NE_CELL_ATTR_VALUE}}) {
        SCOPED_TRACE(c.what);
        CPrgElement* e = c.cell_kind == NE_CELL_INITIAL_VALUE ? count_ : name_;
        const int64_t row = gGetFirstEntryRow(e);
        const int cell = gRowCellOfKind(Data(), row, c.cell_kind);
        ASSERT_GE(cell, 0);
        viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
        ASSERT_NE(viewer_->GetCaretValueButton(nullptr, nullptr), 0);
        const int32_t left = TextLeft(row, cell);
        const int32_t room = Room(row, cell);
        ASSERT_LT(room, Width(kLong, 0, int64_t(kLong.size())) / 2);
        EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
        EXPECT_EQ(CaretX(), left);

        // End: the last characters show, the caret at the column's right.
        Key(Qt::Key_End);
        const int64_t end = int64_t(kLong.size());
        ASSERT_EQ(viewer_->GetCaret().character, end);
        const int64_t offset = FittingOffset(kLong, end, room);
        EXPECT_GT(offset, 0);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
        EXPECT_EQ(CaretX(), left + Width(kLong, offset, end));
        EXPECT_LE(CaretX(), left + room);
        EXPECT_GT(CaretX(), left + room - Width(kLong, offset - 1, offset));

        // Left inside the shown part keeps the offset; past its start, the
        // text follows the caret.
        Key(Qt::Key_Left);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
        EXPECT_EQ(CaretX(), left + Width(kLong, offset, end - 1));
        viewer_->SetCaret(NE_CARET{row, cell, offset - 3}, false);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset - 3);
        EXPECT_EQ(CaretX(), left);
        Key(Qt::Key_Home);
        EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
        EXPECT_EQ(CaretX(), left);

        // Another cell shows its text from the start; coming back too.
        Key(Qt::Key_End);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
        Key(Qt::Key_Tab);
        EXPECT_EQ(viewer_->GetCaret().cell, cell + 1);
        EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(viewer_->GetCaret().cell, cell);
        EXPECT_EQ(viewer_->GetCaret().character, 0);
        EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
        // The same cell of another row starts afresh as well.
        Key(Qt::Key_End);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
        const int64_t other = gGetFirstEntryRow(e == count_ ? name_ : count_);
        viewer_->SetCaret(NE_CARET{other, cell, 0}, false);
        EXPECT_EQ(viewer_->GetCaret().row, other);
        EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
    }
}

// Typed into an empty initial value by key events: the caret never passes
// the column's right, and the text scrolls as the caret would.
TEST_F(CodepadCellOffsetTest, TypingKeepsTheCaretInsideTheColumn) {
    count_->SetRemarkText(u"");
    Data().LayoutRows(true);
    Data().UpdateAllViewers(nullptr, true);
    const int64_t row = gGetFirstEntryRow(count_);
    const int cell = gRowCellOfKind(Data(), row, NE_CELL_INITIAL_VALUE);
    viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
    const int32_t left = TextLeft(row, cell);
    const int32_t room = Room(row, cell);
    const std::u16string typed = kLong.substr(0, 30);
    bool scrolled = false;
    for (size_t i = 0; i < typed.size(); ++i) {
        Key(Qt::Key_A, Qt::NoModifier, QString(QChar(typed[i])));
        const std::u16string value = count_->GetRemarkText();
        ASSERT_EQ(value, typed.substr(0, i + 1));
        ASSERT_EQ(viewer_->GetCaret(), (NE_CARET{row, cell, int64_t(i + 1)}));
        const int64_t offset = FittingOffset(value, int64_t(i + 1), room);
        EXPECT_EQ(viewer_->GetCellTextOffset(), offset) << i;
        EXPECT_LE(CaretX(), left + room) << i;
        scrolled = scrolled || offset > 0;
    }
    EXPECT_TRUE(scrolled);
    // Backspace keeps the offset while the caret stays right of it.
    const int64_t before = viewer_->GetCellTextOffset();
    Key(Qt::Key_Backspace);
    EXPECT_EQ(viewer_->GetCellTextOffset(), before);
    EXPECT_EQ(CaretX(), left + Width(typed, before, int64_t(typed.size()) - 1));
    // The Up key leaves the cell: the row above starts afresh.
    Key(Qt::Key_Up);
    EXPECT_NE(viewer_->GetCaret().row, row);
    EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
}

// A click in the scrolled cell lands on the character under the mouse; in
// another row's value cell, counted from its text's start.
TEST_F(CodepadCellOffsetTest, AClickLandsOnTheCharacterUnderTheMouse) {
    int64_t row = 0;
    int cell = 0;
    const int64_t offset = CaretAtEndOfLongValue(row, cell);
    ASSERT_GT(offset, 3);
    const int32_t left = TextLeft(row, cell);
    const int32_t y = CaretMidY();
    // Just right of the boundary after the third shown character.
    Click(left + Width(kLong, offset, offset + 3) + 1, y);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, cell, offset + 3}));
    EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
    EXPECT_FALSE(viewer_->HasSelection());
    // In the text's left padding: the first character shown.
    Click(left - 1, y);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, cell, offset}));
    EXPECT_EQ(viewer_->GetCellTextOffset(), offset);

    // The initial value of 名称 (the row above) is not scrolled: a click
    // there counts from its start, and the caret leaves the scrolled cell.
    name_->SetRemarkText(kLong.c_str());
    Data().LayoutRows(true);
    Data().UpdateAllViewers(nullptr, false);
    const int64_t other = gGetFirstEntryRow(name_);
    viewer_->SetCaret(NE_CARET{other, cell, 0}, false);
    const int32_t other_y = CaretMidY();
    viewer_->SetCaret(NE_CARET{row, cell, int64_t(kLong.size())}, false);
    ASSERT_EQ(viewer_->GetCellTextOffset(), offset);
    Click(TextLeft(other, cell) + Width(kLong, 0, 3) + 1, other_y);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{other, cell, 3}));
    EXPECT_EQ(viewer_->GetCellTextOffset(), 0);
}

// The painted cell shows the text from the offset: with the caret at the
// end it looks exactly like a cell whose whole text is the shown tail.
TEST_F(CodepadCellOffsetTest, TheCellIsPaintedFromTheOffset) {
    const int64_t row = gGetFirstEntryRow(count_);
    const int cell = gRowCellOfKind(Data(), row, NE_CELL_INITIAL_VALUE);
    int32_t right = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(row, cell, &right, &left));
    viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
    const int32_t y = CaretMidY();
    const int32_t line = Settings().GetFontHeight();
    // The cell's text room, left of the button.
    const QRect text(left + Pad(), y - line / 2, right - Pad() - kNECellButtonRoom - (left + Pad()), line);
    const QImage from_start = Grab().copy(text);

    Key(Qt::Key_End);
    const int64_t offset = viewer_->GetCellTextOffset();
    ASSERT_GT(offset, 0);
    const QImage scrolled = Grab().copy(text);
    EXPECT_NE(scrolled, from_start);

    // The same cell holding only the tail, with the caret at its end.
    const std::u16string tail = kLong.substr(size_t(offset));
    count_->SetRemarkText(tail.c_str());
    Data().LayoutRows(true);
    Data().UpdateAllViewers(nullptr, true);
    viewer_->SetCaret(NE_CARET{row, 0, 0}, false);
    viewer_->SetCaret(NE_CARET{row, cell, int64_t(tail.size())}, false);
    ASSERT_EQ(viewer_->GetCellTextOffset(), 0);
    const QImage expected = Grab().copy(text);
    EXPECT_EQ(scrolled, expected);

    // Another cell of the row keeps showing its own text from the start:
    // the type cell looks the same whatever the value cell shows.
    int32_t type_right = 0, type_left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(row, 1, &type_right, &type_left));
    count_->SetRemarkText(kLong.c_str());
    Data().LayoutRows(true);
    Data().UpdateAllViewers(nullptr, true);
    viewer_->SetCaret(NE_CARET{row, cell, 0}, false);
    const QRect type_text(type_left, y - line / 2, type_right - type_left, line);
    const QImage type_before = Grab().copy(type_text);
    Key(Qt::Key_End);
    EXPECT_EQ(Grab().copy(type_text), type_before);
}

// A selection inside the scrolled cell is marked where its characters show.
TEST_F(CodepadCellOffsetTest, ASelectionInTheScrolledCellIsMarkedWhereItShows) {
    int64_t row = 0;
    int cell = 0;
    const int64_t offset = CaretAtEndOfLongValue(row, cell);
    ASSERT_GT(offset, 0);
    // Shift+Left twice selects the last two characters; the offset stays.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(viewer_->HasSelection());
    EXPECT_EQ(viewer_->GetCellTextOffset(), offset);
    const int32_t left = TextLeft(row, cell);
    const int64_t end = int64_t(kLong.size());
    const int32_t y = CaretMidY();
    const uint32_t bgr = Settings().GetColour(14);
    const QColor selection(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    const QImage image = Grab();
    const int32_t from = left + Width(kLong, offset, end - 2);
    const int32_t to = left + Width(kLong, offset, end);
    // The selection colour between the two characters' edges over the
    // text line (the glyphs cover part of it), none before them.
    const int32_t line = Settings().GetFontHeight();
    auto count = [&](int32_t x0, int32_t x1) {
        int n = 0;
        for (int32_t py = y - line / 2; py < y + line / 2; ++py)
            for (int32_t x = x0; x < x1; ++x) n += image.pixelColor(x, py) == selection;
        return n;
    };
    EXPECT_GT(count(from, to), (to - from) * line / 3);
    EXPECT_EQ(count(left, from - 1), 0);
}

// The bracket at the caret and its partner are marked where they show: the
// partner scrolled out of the cell is not marked anywhere.
TEST_F(CodepadCellOffsetTest, BracketMarksFollowTheScrolledText) {
    const std::u16string value = u"(" + kLong + u")";
    count_->SetRemarkText(value.c_str());
    Data().LayoutRows(true);
    Data().UpdateAllViewers(nullptr, true);
    ASSERT_TRUE(Settings().GetSwitch(NE_SWITCH_BRACKET_MATCHING));
    int64_t row = 0;
    int cell = 0;
    const int64_t offset = CaretAtEndOfLongValue(row, cell);
    ASSERT_GT(offset, 0);
    const int64_t end = int64_t(value.size());
    const int32_t left = TextLeft(row, cell);
    const int32_t y = CaretMidY();
    const int32_t line = Settings().GetFontHeight();
    const uint32_t bgr = Settings().GetColour(18);
    const QColor mark(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    const QImage image = Grab();
    const int32_t from = left + Width(value, offset, end - 1);
    const int32_t to = left + Width(value, offset, end);
    int inside = 0, outside = 0;
    for (int32_t py = y - line / 2; py < y + line / 2; ++py)
        for (int32_t x = 0; x < image.width(); ++x)
            (x >= from && x < to ? inside : outside) += image.pixelColor(x, py) == mark;
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

}  // namespace
