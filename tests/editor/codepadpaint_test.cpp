// What the row painter draws beside the text: the structure guides and
// argument connectors of statement rows, the element icons of header rows,
// the re-parse marks in the margin, the button of the caret's cell and the
// captions of a method's return row whole.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <functional>

#include "codepadfixture.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nerowpainter.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "progdoc/prgelement.h"

namespace {

// Class 甲 { member 数量 (整数); method 计算 { 如果 (a > 1) { b = 1; 局部 },
// 另如 (a > 2) { b = 2 }, f(x, y) with its two arguments shown, 标记,
// 外层 (holding a marked argument), 平常 } }.
class CodepadPaintTest : public CCodepadDocTest<> {
protected:
    CodepadPaintTest() : CCodepadDocTest(900, 900) {
        member_ = gAddTestMember(Data(), u"数量", u"整数");
        method_ = member_->GetParentGroup()->InsertNewElement(PRG_METHOD, -1);
        method_->SetText(u"计算");
        CPrgElementGroup* body = method_->GetOrCreateChildGroup(1);
        if_ = body->InsertNewElement(PRG_STATEMENT, -1);
        if_->SetText(u"如果 (a > 1)");
        if_body_ = if_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        if_body_->SetText(u"b = 1");
        local_ = if_->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
        local_->SetText(u"局部");
        local_->SetTypeText(u"整数");
        else_if_ = body->InsertNewElement(PRG_STATEMENT, -1);
        else_if_->SetText(u"另如 (a > 2)");
        else_if_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"b = 2");
        call_ = body->InsertNewElement(PRG_STATEMENT, -1);
        call_->SetText(u"f(x, y)");
        first_arg_ = call_->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
        first_arg_->SetText(u"x");
        last_arg_ = call_->GetChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
        last_arg_->SetText(u"y");
        call_->SetViewFlags(call_->GetViewFlags() & ~PRG_VIEW_FOLDED);
        marked_ = body->InsertNewElement(PRG_STATEMENT, -1);
        marked_->SetText(u"标记");
        marked_->SetDeclFlags(marked_->GetDeclFlags() | PRG_DECL_REPARSE);
        outer_ = body->InsertNewElement(PRG_STATEMENT, -1);
        outer_->SetText(u"外层");
        outer_->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1)->SetSubkind(PRG_SUBKIND_REPARSE);
        plain_ = body->InsertNewElement(PRG_STATEMENT, -1);
        plain_->SetText(u"平常");
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->resize(900, 900);
    }
    CNEDocSetting& Settings() { return *const_cast<CNEDocSetting*>(Data().GetSettings()); }
    QColor Colour(int32_t index) {
        const uint32_t bgr = Settings().GetColour(index);
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    }
    QImage Grab() { return window_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Pixels of a colour inside a rectangle of the window (all of it by default).
    static int Count(const QImage& image, const QColor& colour, QRect area = QRect()) {
        if (area.isNull()) area = image.rect();
        area = area.intersected(image.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) count += image.pixelColor(x, y) == colour;
        return count;
    }
    // A row's band in the window: from its top (the space above included) down.
    QRect Band(int64_t row) {
        int32_t top = 0;
        EXPECT_TRUE(viewer_->GetRowTop(row, &top)) << row;
        RowInfo info;
        EXPECT_TRUE(Data().GetRowInfo(row, info));
        return QRect(0, top, window_->width(), gGetRowHeight(Settings(), info));
    }
    int64_t FirstRow(const CPrgElement* e) { return e->GetFirstRow(); }
    int32_t Indent(const CPrgElement* e) { return gGetElementIndent(Settings(), e); }
    // A one-pixel column of a row's band.
    QRect Column(int64_t row, int32_t x) {
        const QRect band = Band(row);
        return QRect(x, band.top(), 1, band.height());
    }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CPrgElement *member_, *method_, *if_, *if_body_, *local_, *else_if_, *call_, *first_arg_, *last_arg_, *marked_,
        *outer_, *plain_;
};

TEST_F(CodepadPaintTest, GuidesAndConnectorsFollowTheirSwitches) {
    const QColor even = Colour(26), odd = Colour(27), connector = Colour(28);
    Settings().SetSwitch(NE_SWITCH_STRUCTURE_GUIDES, false);
    Settings().SetSwitch(NE_SWITCH_ARGUMENT_CONNECTORS, false);
    const QImage bare = Grab();
    // The guide of "如果" runs at its indent - 14 down its body rows; that
    // of a statement without a body is never drawn.
    const int32_t guide_x = Indent(if_) - 14;
    const int32_t arg_x = Indent(first_arg_) - 14;
    const std::vector<int64_t> body_rows = {FirstRow(if_body_), FirstRow(local_)};
    for (int64_t row : body_rows) EXPECT_EQ(Count(bare, even, Column(row, guide_x)), 0) << row;
    EXPECT_EQ(Count(bare, connector, Column(FirstRow(first_arg_), arg_x)), 0);

    Settings().SetSwitch(NE_SWITCH_STRUCTURE_GUIDES, true);
    const QImage guides = Grab();
    EXPECT_GT(Count(guides, even) + Count(guides, odd), Count(bare, even) + Count(bare, odd) + 40);
    EXPECT_EQ(Count(guides, connector), Count(bare, connector));
    // "如果" sits at level 0 (pen 26): its stroke, and its line through the
    // body statement and the local table inside it.
    EXPECT_GT(Count(guides, even, QRect(guide_x, Band(FirstRow(if_)).top(), 13, Band(FirstRow(if_)).height())), 4);
    for (int64_t row : body_rows) EXPECT_GT(Count(guides, even, Column(row, guide_x)), 2) << row;
    // The line ends on the last element of the body (the local table's
    // header) in a foot to the right; the table's entry carries no line.
    const QRect foot_band = Band(FirstRow(local_));
    EXPECT_GT(Count(guides, even, QRect(guide_x + 1, foot_band.top(), 12, foot_band.height())), 3);
    const int64_t after_foot = FirstRow(local_) + 1;  // the table's entry row
    EXPECT_EQ(Count(guides, even, Column(after_foot, guide_x)), 0);
    // "另如" after "如果" with a body starts its line at its row's top.
    const QRect chained = Band(FirstRow(else_if_));
    EXPECT_GT(Count(guides, even, QRect(Indent(else_if_) - 14, chained.top(), 1, 3)), 0);
    // A statement without a body draws no guide of its own.
    EXPECT_EQ(Count(guides, even, Column(FirstRow(plain_), Indent(plain_) - 14)), 0);

    Settings().SetSwitch(NE_SWITCH_STRUCTURE_GUIDES, false);
    Settings().SetSwitch(NE_SWITCH_ARGUMENT_CONNECTORS, true);
    const QImage connectors = Grab();
    EXPECT_EQ(Count(connectors, even) + Count(connectors, odd), Count(bare, even) + Count(bare, odd));
    EXPECT_GT(Count(connectors, connector), Count(bare, connector) + 20);
    // The argument mark (a filled wedge) tops the first argument only.
    const QRect first_band = Band(FirstRow(first_arg_));
    const QRect last_band = Band(FirstRow(last_arg_));
    RowInfo info;
    Data().GetRowInfo(FirstRow(first_arg_), info);
    const int32_t above = gGetRowSpaceAbove(Settings(), info);
    EXPECT_GE(Count(connectors, connector, QRect(arg_x - 3, first_band.top() + above + 2, 7, 2)), 10);
    EXPECT_LT(Count(connectors, connector, QRect(arg_x - 3, last_band.top() + above + 2, 7, 2)), 4);
    // The connector runs on through the first argument and stops halfway
    // down the last.
    EXPECT_GT(Count(connectors, connector, QRect(arg_x, first_band.bottom() - 6, 1, 7)), 1);
    EXPECT_EQ(Count(connectors, connector, QRect(arg_x, last_band.bottom() - 3, 1, 4)), 0);
}

TEST_F(CodepadPaintTest, HeaderRowsShowTheirIconBeforeTheCaption) {
    const QImage image = Grab();
    struct Case {
        const CPrgElement* element;
        int32_t row_kind;
    } cases[] = {{Data().GetRootGroup().GetElementAt(0), NE_ROW_PACKAGE_HEADER},
                 {Data().GetRootGroup().GetElementAt(1), NE_ROW_CLASS_HEADER},
                 {member_, NE_ROW_MEMBER_VARIABLE_HEADER},
                 {method_, NE_ROW_METHOD_HEADER},
                 {local_, NE_ROW_LOCAL_VARIABLE_HEADER}};
    const int32_t pad_x = Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    const int32_t pad_y = Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    const int32_t line = Settings().GetFontHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row_kind);
        const int64_t row = c.element->GetFirstRow();
        RowInfo info;
        ASSERT_TRUE(Data().GetRowInfo(row, info));
        ASSERT_EQ(info.row_kind, c.row_kind);
        const QRect band = Band(row);
        const int32_t text_x = Indent(c.element) + pad_x;
        const int32_t line_top = band.top() + gGetRowSpaceAbove(Settings(), info) + pad_y;
        const QColor fill = Colour(c.row_kind + 4);
        // The icon fills much of its square in its own colour.
        const QColor icon = gGetNEElementIconColour(c.element->GetType());
        EXPECT_GT(Count(image, icon, QRect(text_x, line_top + (line - 16) / 2, 16, 16)), 40);
        // Between the icon and the caption only the header's fill; the
        // caption begins 20 pixels after the text x.
        EXPECT_EQ(Count(image, fill, QRect(text_x + 16, line_top, 4, line)), 4 * line);
        EXPECT_LT(Count(image, fill, QRect(text_x + 20, line_top, 24, line)), 24 * line);
        // The caret in the caption cell stands where the caption begins.
        viewer_->SetCaret(NE_CARET{row, 0, 0}, false);
        int32_t x = 0, top = 0, height = 0;
        ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
        EXPECT_EQ(x, text_x + kNEHeaderIconRoom);
        NE_CARET hit;
        ASSERT_TRUE(viewer_->HitTest(text_x + 21, line_top + 2, hit));
        EXPECT_EQ(hit, (NE_CARET{row, 0, 0}));
    }
    // Entry rows keep their text at the cell's padding.
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(member_), 0, 0}, false);
    int32_t x = 0, top = 0, height = 0;
    ASSERT_TRUE(viewer_->GetCaretPixel(&x, &top, &height));
    EXPECT_EQ(x, Indent(member_) + pad_x);
}

TEST_F(CodepadPaintTest, ReparseMarksShowInTheMargin) {
    const QImage image = Grab();
    const QColor mark = gGetNEReparseMarkColour();
    auto marked = [&](const CPrgElement* e) { return Count(image, mark, Band(FirstRow(e)).intersected(QRect(0, 0, 20, 10000))); };
    // The marked statement: a filled disc; one holding a marked statement in
    // its parse tree: a ring; others nothing.
    const int itself = marked(marked_);
    const int holder = marked(outer_);
    EXPECT_GT(itself, 50);
    EXPECT_GT(holder, 15);
    EXPECT_GT(itself, holder + 20);
    EXPECT_EQ(marked(plain_), 0);
    EXPECT_EQ(marked(if_), 0);
    EXPECT_EQ(Count(image, mark), itself + holder);
    // Once re-parsed (the flag cleared), the mark goes.
    marked_->SetDeclFlags(marked_->GetDeclFlags() & ~PRG_DECL_REPARSE);
    EXPECT_EQ(Count(Grab(), mark), holder);
}

TEST_F(CodepadPaintTest, OnlyTheCaretsValueCellShowsItsButton) {
    const QColor face = gGetNECellButtonFace();
    const int64_t row = gGetFirstEntryRow(member_);
    const int value = gRowCellOfKind(Data(), row, NE_CELL_INITIAL_VALUE);
    ASSERT_GE(value, 0);
    viewer_->SetCaret(NE_CARET{row, 0, 0}, false);
    EXPECT_EQ(Count(Grab(), face), 0);
    viewer_->SetCaret(NE_CARET{row, value, 0}, false);
    QRect button;
    ASSERT_EQ(viewer_->GetCaretValueButton(&button, nullptr), NE_HIT_INITIAL_EDITOR);
    const QImage image = Grab();
    // Drawn where the mouse finds it, and nowhere else.
    EXPECT_GT(Count(image, face, button), 100);
    EXPECT_EQ(Count(image, face), Count(image, face, button));
    NE_HIT hit;
    EXPECT_EQ(viewer_->HitTestKind(button.left() + 1, button.top() + 1, &hit), NE_HIT_INITIAL_EDITOR);
    EXPECT_EQ(viewer_->HitTestKind(button.left() - 2, button.center().y(), &hit), NE_HIT_CELL);
    // Right-aligned inside the cell's padding, centred in the row.
    int32_t right = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(row, value, &right, &left));
    EXPECT_EQ(button.right() + 1, right - Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X));
    const QRect band = Band(row);
    EXPECT_LE(std::abs((button.top() - band.top()) - (band.bottom() - button.bottom())), 1);

    // The method category cell: a list button on the entry's first line.
    const int64_t method_row = gGetFirstEntryRow(method_);
    const int category = gRowCellOfKind(Data(), method_row, NE_CELL_CATEGORY);
    viewer_->SetCaret(NE_CARET{method_row, category, 0}, false);
    ASSERT_TRUE(viewer_->GetCategoryButton(&button));
    const QImage listed = Grab();
    EXPECT_GT(Count(listed, face, button), 100);
    EXPECT_EQ(Count(listed, face), Count(listed, face, button));
    EXPECT_EQ(viewer_->HitTestKind(button.center().x(), button.center().y(), &hit), NE_HIT_CATEGORY_BUTTON);
}

// The captions of the return row of a method with a short name (计算, no
// parameters) are drawn whole: each is no wider, in the painter's font,
// than its cell's room between the paddings.
TEST_F(CodepadPaintTest, TheReturnRowsCaptionsFitTheirCells) {
    int64_t row = -1;
    RowInfo info;
    for (int64_t r = 0; row < 0 && Data().GetRowInfo(r, info); ++r)
        if (info.element == method_ && info.row_kind == NE_ROW_RETURN && info.line == 0) row = r;
    ASSERT_GE(row, 0);
    const QFontMetrics metrics(gMakeNEFont(Settings().GetFont()));
    const int32_t pad_x = Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    for (const int32_t cell_kind : {NE_CELL_RETURN_TYPE_LABEL, NE_CELL_RETURN_REMARK_LABEL}) {
        SCOPED_TRACE(cell_kind);
        const int cell = gRowCellOfKind(Data(), row, cell_kind);
        ASSERT_GE(cell, 0);
        RowCell cells[kNEMaxRowCells];
        ASSERT_GT(gBuildRowCells(info, cells, false, -1, nullptr), cell);
        ASSERT_GE(cells[cell].caption, 0);
        const NE_LABEL& label = gGetNELabel(cells[cell].caption);
        const int painted = metrics.horizontalAdvance(QString::fromUtf16(label.text, label.length));
        int32_t right = 0, left = 0;
        ASSERT_TRUE(viewer_->GetColumnDivider(row, cell, &right, &left));
        EXPECT_LE(painted, right - left - 2 * pad_x) << QString::fromUtf16(label.text, label.length).toStdString();
    }
}

}  // namespace
