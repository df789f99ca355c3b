// What the program viewer finds under a point (cells, fold marks, the fold
// band, the caret cell's buttons, column borders), the hover tip of each,
// and folding by a press on a fold mark.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowmetrics.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "ide/core/plugincontract.h"
#include "progdoc/prgelement.h"

namespace {

// Converts UTF-16 text to UTF-8 through QString so that failure messages print the Chinese names
// readably.
std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// A list window that records what it shows and lets the test choose.
class CCategoryList : public CComTipListWindow {
public:
    // Records the item texts in the order given and keeps the sink until a choice or a hide. Any
    // sink still held from an earlier list is released first, so at most one list is open at a
    // time. Returning true reports the list as shown.
    bool ShowList(const TIP_RECT&, void*, const TIP_LIST_ITEM* items, int64_t count, int32_t, bool,
                  ITipListSink* sink, void*) override {
        HideList();
        names.clear();
        for (int64_t i = 0; i < count; ++i) names.push_back(items[i].text);
        sink_ = sink;
        return true;
    }
    void HideList() override {
        // sink_ is cleared before Release, so a later HideList or Choose finds nothing left to
        // release for the same list.
        if (ITipListSink* sink = sink_) {
            sink_ = nullptr;
            sink->Release(1);
        }
    }
    // The window counts as present only while a list is open, that is, while a sink is held.
    void* GetListWindow() override { return sink_ ? this : nullptr; }
    bool FilterMessage(void*) override { return false; }
    // Must follow a ShowList that is still open, because it dereferences the held sink. It passes
    // the chosen text with index 0 to the sink and then drops the list's reference, the same way
    // HideList does.
    void Choose(const char16_t* name) {
        ITipListSink* sink = sink_;
        sink_ = nullptr;
        sink->OnChoose(name, 0, nullptr);
        sink->Release(1);
    }
    std::vector<std::u16string> names;

private:
    ITipListSink* sink_ = nullptr;
};

// An owner whose viewers all get the same CCategoryList, so the test can read what was listed and
// make a choice.
class CListOwner : public CFakeViewerOwner {
public:
    bool CreateTipListWindow(void*, CComTipListWindow** window) override {
        list->AddRef();
        *window = list;
        return true;
    }
    CCategoryList* list = new CCategoryList;
};


// Class 甲 with a member variable 数量 (two attributes), a member variable
// 名称 (none) and a method 计算 whose body holds a statement with one
// argument statement.
class CodepadHitTest : public CCodepadDocTest<CListOwner> {
protected:
    // 数量's two attributes give its entry a second row and a fold mark. 名称 has no attributes, so it
    // has neither. The first body statement gets one argument statement and the second gets none.
    CodepadHitTest() : CCodepadDocTest(900, 700) {
        count_ = gAddTestMember(Data(), u"数量", u"整数");
        CPrgElement* cls = Data().GetRootGroup().GetElementAt(1);
        gAddTestAttribute(count_, u"@未知甲", u"1");
        gAddTestAttribute(count_, u"@未知乙", u"2");
        name_ = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
        name_->SetText(u"名称");
        name_->SetTypeText(u"文本型");
        method_ = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        method_->SetText(u"计算");
        call_ = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        call_->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
        method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        // Rows are laid out before the viewer is created, and the windows are shown so that grabs
        // and hit tests see the painted layout.
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        parent_->show();
        window_->show();
        window_->resize(900, 700);
    }
    ~CodepadHitTest() override {
        // CloseDocument deletes the parent window and its viewers first. Only then does the
        // fixture drop its own reference to the list.
        CloseDocument();
        owner_.list->Release();
    }
    const CNEDocSetting& Settings() { return *Data().GetSettings(); }
    // A point inside the text line of a row.
    int32_t Mid(int64_t row) {
        // y is the row top plus the row's space above, half the font height and 2. For example,
        // top 40, space 4 and font 16 give 54, just below the middle of the text line.
        int32_t top = 0;
        EXPECT_TRUE(viewer_->GetRowTop(row, &top)) << row;
        RowInfo info;
        Data().GetRowInfo(row, info);
        return top + gGetRowSpaceAbove(Settings(), info) + Settings().GetFontHeight() / 2 + 2;
    }
    // The first row of a kind that an element shows.
    int64_t RowOf(const CPrgElement* e, int32_t row_kind) {
        // Rows are walked from row 0 with NextRow. When no row matches, a failure is recorded and
        // 0 is returned so the test can go on.
        RowInfo info;
        for (bool ok = Data().GetRowInfo(0, info); ok; ok = Data().NextRow(info))
            if (info.element == e && info.row_kind == row_kind) return info.row;
        ADD_FAILURE() << "no row of kind " << row_kind;
        return 0;
    }
    int CellOf(const CPrgElement* e, int32_t cell_kind) {
        // The row kind that gGetCellIndexOfKind reports is discarded; only the cell index is used.
        int32_t row_kind = 0;
        int index = 0;
        EXPECT_TRUE(gGetCellIndexOfKind(e, cell_kind, &row_kind, &index));
        return index;
    }
    // The x where an element's content starts. Fold marks are probed 10 pixels to its left.
    int32_t Indent(const CPrgElement* e) { return gGetElementIndent(Settings(), e); }
    void Press(int32_t x, int32_t y) { gClickWindow(window_, x, y); }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CPrgElement *count_, *name_, *method_, *call_;
};

// One probe: a label for the trace, a point, the expected hit kind and the expected hover tip.
struct HitCase {
    const char* what;
    int32_t x, y;
    int32_t kind;
    std::u16string tip;
};

void Check(CComNEDocViewer* viewer, const std::vector<HitCase>& cases) {
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.what);
        NE_HIT hit;
        // The kind is checked twice, once as the return value and once as the field filled into
        // NE_HIT, and the two must agree.
        EXPECT_EQ(viewer->HitTestKind(c.x, c.y, &hit), c.kind);
        EXPECT_EQ(hit.kind, c.kind);
        int64_t offset = -1;
        // offset starts at -1 so that a value written by GetHoverTip can be seen. It is checked
        // only for column borders.
        const std::u16string tip = viewer->GetHoverTip(c.x, c.y, &offset);
        if (c.kind == NE_HIT_CELL) {
            // Cells tip the word under the point (tested elsewhere), never a mark or button.
            EXPECT_NE(tip.rfind(u"单击", 0), 0u) << Utf8(tip);
            EXPECT_NE(tip.rfind(u"拖动", 0), 0u) << Utf8(tip);
            continue;
        }
        EXPECT_EQ(Utf8(tip), Utf8(c.tip));
        if (c.kind == NE_HIT_COLUMN_BORDER) {
            EXPECT_EQ(offset, 10);
        }
    }
}

const char16_t kFoldTip[] = u"单击可开关当前行的折叠状态";
const char16_t kBorderTip[] = u"拖动可以改变当前列的宽度,拖动到当前列左侧可以改变为根据内容自动调节列宽方式.";

TEST_F(CodepadHitTest, MarksBandsAndBordersHaveTheirKindsAndTips) {
    const int64_t count_row = gGetFirstEntryRow(count_);
    const int64_t name_row = gGetFirstEntryRow(name_);
    const int64_t header_row = RowOf(method_, NE_ROW_METHOD_HEADER);
    const int64_t call_row = gGetFirstEntryRow(call_);
    const int value_cell = CellOf(count_, NE_CELL_INITIAL_VALUE);
    int32_t divider = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(count_row, value_cell, &divider, &left));
    const int32_t mark = Settings().GetLineNumberWidth() + 26;
    // The column border's hit zone runs from 2 pixels left of the divider to 4 pixels right of it.
    // The fold band still counts at x = kNEFoldBandWidth, but only on rows without a mark.
    Check(viewer_, {
        {"fold mark of an entry with two attributes", Indent(count_) - 10, Mid(count_row), NE_HIT_FOLD_MARK, kFoldTip},
        {"the drawn fold mark", mark + 8, Mid(count_row), NE_HIT_FOLD_MARK, kFoldTip},
        {"its second line has none", Indent(count_) - 10, Mid(count_row + 1), NE_HIT_CELL, u""},
        {"an entry without attributes has none", Indent(name_) - 10, Mid(name_row), NE_HIT_CELL, u""},
        {"the band where a row has no mark", 5, Mid(name_row), NE_HIT_FOLD_BAND, u""},
        {"the band's edge", kNEFoldBandWidth, Mid(name_row), NE_HIT_FOLD_BAND, u""},
        {"the band of a row with a mark is the row's cell", 5, Mid(count_row), NE_HIT_CELL, u""},
        {"fold mark of a method header with a body", Indent(method_) - 2, Mid(header_row), NE_HIT_FOLD_MARK,
         kFoldTip},
        {"a statement not under the caret has none", Indent(call_) - 10, Mid(call_row), NE_HIT_CELL, u""},
        {"right of the initial value column's border", divider + 4, Mid(count_row), NE_HIT_COLUMN_BORDER,
         kBorderTip},
        {"left of that border", divider - 2, Mid(count_row), NE_HIT_COLUMN_BORDER, kBorderTip},
        {"too far left of it", divider - 3, Mid(count_row), NE_HIT_CELL, u""},
        {"too far right of it", divider + 5, Mid(count_row), NE_HIT_CELL, u""},
        {"the name cell", Indent(count_) + 6, Mid(count_row), NE_HIT_CELL, u""},
        {"below the last row", 200, 100000, NE_HIT_NOTHING, u""},
    });
    // The caret's statement row shows its argument fold mark.
    viewer_->SetCaret(NE_CARET{call_row, 0, 0}, false);
    // A statement shows its argument fold mark only while the caret is on its row.
    Check(viewer_, {
        {"fold mark of the caret's statement", Indent(call_) - 10, Mid(call_row), NE_HIT_FOLD_MARK, kFoldTip},
    });
}

TEST_F(CodepadHitTest, TheCaretCellsButtonsHaveTheirKindsAndTips) {
    const int64_t count_row = gGetFirstEntryRow(count_);
    const int64_t method_row = gGetFirstEntryRow(method_);
    const int category = CellOf(method_, NE_CELL_CATEGORY);
    int32_t right = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(method_row, category, &right, &left));
    const int32_t pad = Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    // The button: 16 pixels wide, right-aligned inside the cell's padding.
    const int32_t button_x = right - pad - 8;
    // Without the caret in the cell there is no button.
    Check(viewer_, {{"category cell without the caret", button_x, Mid(method_row), NE_HIT_CELL, u""}});
    viewer_->SetCaret(NE_CARET{method_row, category, 0}, false);
    Check(viewer_, {
        {"category button", button_x, Mid(method_row), NE_HIT_CATEGORY_BUTTON, u"单击可选择当前成员的子类别"},
        {"the button's left edge", right - pad - 16, Mid(method_row), NE_HIT_CATEGORY_BUTTON,
         u"单击可选择当前成员的子类别"},
        {"left of the category button", right - pad - 17, Mid(method_row), NE_HIT_CELL, u""},
    });

    // The initial value's value editor button.
    viewer_->SetCaret(NE_CARET{count_row, CellOf(count_, NE_CELL_INITIAL_VALUE), 0}, false);
    QRect button;
    // GetCaretValueButton fills in the rectangle of the caret cell's value button and returns that
    // button's hit kind.
    ASSERT_EQ(viewer_->GetCaretValueButton(&button, nullptr), NE_HIT_INITIAL_EDITOR);
    Check(viewer_, {{"initial value button", button.center().x(), button.center().y(), NE_HIT_INITIAL_EDITOR,
                     u"单击可打开值编辑器"}});
    // An attribute value whose name is unknown: the value editor too.
    viewer_->SetCaret(NE_CARET{count_row + 1, CellOf(count_, NE_CELL_ATTR_VALUE), 0}, false);
    ASSERT_EQ(viewer_->GetCaretValueButton(&button, nullptr), NE_HIT_ATTR_EDITOR);
    Check(viewer_, {{"attribute value button", button.center().x(), button.center().y(), NE_HIT_ATTR_EDITOR,
                     u"单击可打开值编辑器"},
                    {"the same cell on the row above", button.center().x(), Mid(count_row), NE_HIT_CELL, u""}});
}

TEST_F(CodepadHitTest, APressOnAFoldMarkFoldsAndUnfolds) {
    // Row counts are compared with this total. Folding the attributes removes one row, and
    // unfolding them restores it.
    const int64_t rows = Data().GetRowCount();
    // The attributes of 数量 fold into one line and come back.
    const int64_t count_row = gGetFirstEntryRow(count_);
    Press(Indent(count_) - 10, Mid(count_row));
    EXPECT_TRUE(count_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_EQ(Data().GetRowCount(), rows - 1);
    Press(Indent(count_) - 10, Mid(count_row));
    EXPECT_FALSE(count_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_EQ(Data().GetRowCount(), rows);
    // The method's body folds; the caret inside it moves to the method.
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(call_), 0, 0}, false);
    const int64_t header_row = RowOf(method_, NE_ROW_METHOD_HEADER);
    // Folding the method removes the body's rows; call_ then has no first row, and the caret moves
    // onto a row of the method.
    Press(Indent(method_) - 10, Mid(header_row));
    EXPECT_TRUE(method_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(call_->GetFirstRow(), -1);
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
    EXPECT_EQ(info.element, method_);
    // Folding needs something to hide: an entry without attributes does
    // not fold, nor does a fold that is already set.
    EXPECT_FALSE(viewer_->ToggleFold(name_, NE_ROW_MEMBER_VARIABLE, 0));
    EXPECT_FALSE(viewer_->ToggleFold(method_, NE_ROW_METHOD_HEADER, 1));  // already folded
    // ToggleFold returns true only when something changes. Here the folded method is unfolded, so
    // the call's rows come back.
    EXPECT_TRUE(viewer_->ToggleFold(method_, NE_ROW_METHOD_HEADER, 2));
    EXPECT_GE(call_->GetFirstRow(), 0);
    // A statement's arguments start hidden and show with bit 0 cleared.
    const int64_t before = Data().GetRowCount();
    EXPECT_FALSE(viewer_->ToggleFold(call_, NE_ROW_STATEMENT, 1));
    EXPECT_TRUE(viewer_->ToggleFold(call_, NE_ROW_STATEMENT, 2));
    EXPECT_EQ(Data().GetRowCount(), before + 1);
    EXPECT_TRUE(viewer_->ToggleFold(call_, NE_ROW_STATEMENT, 0));
    EXPECT_EQ(Data().GetRowCount(), before);
    // Showing another statement's arguments hides those of the first.
    CPrgElement* other = method_->GetChildGroup(1)->GetElementAt(1);
    other->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    Data().LayoutRows(true);
    // Showing other's arguments folds call_ again, so only one argument row stays visible and the
    // count is before + 1.
    EXPECT_TRUE(viewer_->ToggleFold(call_, NE_ROW_STATEMENT, 2));
    EXPECT_TRUE(viewer_->ToggleFold(other, NE_ROW_STATEMENT, 2));
    EXPECT_TRUE(call_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_FALSE(other->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(Data().GetRowCount(), before + 1);
    // A statement inside those arguments shows its own without hiding them.
    CPrgElement* inner = other->GetChildGroup(0)->GetElementAt(0);
    inner->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1);
    Data().LayoutRows(true);
    EXPECT_TRUE(viewer_->ToggleFold(inner, NE_ROW_STATEMENT, 2));
    EXPECT_FALSE(other->GetViewFlags() & PRG_VIEW_FOLDED);
    // The inner statement's argument row adds one row while other's arguments stay shown.
    EXPECT_EQ(Data().GetRowCount(), before + 2);
}

TEST_F(CodepadHitTest, TheCategoryButtonListsTheCategoriesAndSetsOne) {
    const int64_t method_row = gGetFirstEntryRow(method_);
    const int category = CellOf(method_, NE_CELL_CATEGORY);
    viewer_->SetCaret(NE_CARET{method_row, category, 0}, false);
    QRect button;
    ASSERT_TRUE(viewer_->GetCategoryButton(&button));
    Press(button.center().x(), button.center().y());
    // The names come in list order, starting with 通常.
    EXPECT_EQ(owner_.list->names, (std::vector<std::u16string>{u"通常", u"属性写入", u"定义事件", u"接收事件"}));
    // Choosing 属性写入 sets subkind 0, which differs from PRG_SUBKIND_NONE, the value undo restores
    // for 通常. The caret stays in the category cell.
    owner_.list->Choose(u"属性写入");
    EXPECT_EQ(method_->GetSubkind(), 0);
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{method_row, category, 0}));
    // The same category again changes nothing; undo restores "通常".
    EXPECT_FALSE(viewer_->SetMethodCategoryById(method_->GetId(), 0));
    EXPECT_FALSE(viewer_->SetMethodCategoryById(method_->GetId(), 3));
    EXPECT_FALSE(viewer_->SetMethodCategoryById(count_->GetId(), 1));  // not a method
    // The single undo step returns the method to PRG_SUBKIND_NONE.
    ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(method_->GetSubkind(), PRG_SUBKIND_NONE);
    // A read-only document keeps its category.
    Data().SetReadOnly(true);
    // With the document read-only, the change is refused and the subkind stays unchanged.
    EXPECT_FALSE(viewer_->SetMethodCategoryById(method_->GetId(), 2));
    EXPECT_EQ(method_->GetSubkind(), PRG_SUBKIND_NONE);
}

TEST_F(CodepadHitTest, FoldMarksAreDrawnWhereTheyAreHit) {
    // Colour 62 of the settings' colour table is what this test expects the fold mark to be drawn
    // in. It is converted from 0x00BBGGRR to a QColor.
    const uint32_t bgr = const_cast<CNEDocSetting&>(Settings()).GetColour(62);
    const QColor mark_colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    const QImage image = window_->grab().toImage();
    // The box's left edge, on the text line's middle.
    auto box_edge = [&](int64_t row) {
        RowInfo info;
        Data().GetRowInfo(row, info);
        int32_t top = 0;
        viewer_->GetRowTop(row, &top);
        const int32_t pad = Settings().GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
        // Unlike Mid, cy adds the cell's vertical padding and no extra 2 pixels. The sample x is 4
        // pixels left of the box's centre x.
        const int32_t cy = top + gGetRowSpaceAbove(Settings(), info) + pad + Settings().GetFontHeight() / 2;
        const int32_t cx = Settings().GetLineNumberWidth() + 26 + 8;
        return image.pixelColor(cx - 4, cy);
    };
    EXPECT_EQ(box_edge(gGetFirstEntryRow(count_)), mark_colour);
    EXPECT_NE(box_edge(gGetFirstEntryRow(name_)), mark_colour);
    // The drawn mark is where the mouse finds it.
    RowInfo info;
    Data().GetRowInfo(gGetFirstEntryRow(count_), info);
    // Hit testing at the centre x used for drawing must report a fold mark on 数量's row.
    EXPECT_EQ(viewer_->HitTestKind(Settings().GetLineNumberWidth() + 26 + 8, Mid(info.row), nullptr), NE_HIT_FOLD_MARK);
}

TEST_F(CodepadHitTest, TheCursorShowsWhatAPressWouldDo) {
    const int64_t count_row = gGetFirstEntryRow(count_);
    int32_t divider = 0, left = 0;
    ASSERT_TRUE(viewer_->GetColumnDivider(count_row, CellOf(count_, NE_CELL_INITIAL_VALUE), &divider, &left));
    // Sends a move with no button held and reads back the cursor shape that the viewer set.
    auto move = [&](int32_t x, int32_t y) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), window_->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window_, &e);
        return window_->cursor().shape();
    };
    // An I-beam over a cell, a pointing hand over a fold mark, a horizontal size cursor over the
    // border zone and an arrow in the empty fold band.
    EXPECT_EQ(move(Indent(count_) + 6, Mid(count_row)), Qt::IBeamCursor);
    EXPECT_EQ(move(Indent(count_) - 10, Mid(count_row)), Qt::PointingHandCursor);
    EXPECT_EQ(move(divider + 1, Mid(count_row)), Qt::SizeHorCursor);
    EXPECT_EQ(move(5, Mid(gGetFirstEntryRow(name_))), Qt::ArrowCursor);
}

}  // namespace
