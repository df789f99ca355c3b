// The designer's editing model: edits across variants, the clipboard, names,
// attributes and the undo log.
#include "android/designer/qt/layouteditmodel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/wincontrolsetting.h"
#include "platform/fakeuiservices.h"
#include "surfacetesting.h"

namespace {
using Names = std::vector<std::u16string>;

class RecordingEditView : public ILayoutEditView {
public:
    void OnSelectionChanged() override { ++selection_changes; }
    void OnLayoutChanged(int32_t) override {}
    void OnVariantsChanged() override {}
    void OnPreviewSizeChanged() override {}
    void ReportError(const std::u16string& text) override { errors.push_back(text); }
    void OnModifiedChanged() override {}
    void Beep() override { ++beeps; }
    std::vector<std::u16string> errors;
    int beeps = 0;
    int selection_changes = 0;
};

class EditModelTest : public ::testing::Test, public DesignTreeFixture {
protected:
    EditModelTest() {
        widget_ = Setting(u"按钮", u"native_class = Button\nhelper = \"layout_helper.TextView.1\"\n"
                                   u"self { attr { name = \"@text\" shown_name = 文本 data_type = string }\n"
                                   u"  attr { name = mode shown_name = 模式 data_type = string detail_type = flags\n"
                                   u"    item { name = x shown_name = 甲 } item { name = y shown_name = 乙 }\n"
                                   u"    item { name = z shown_name = 丙 } }\n"
                                   u"  attr { name = size shown_name = 大小 data_type = int max_value = 100 }\n"
                                   u"  attr { name = state shown_name = 开启 data_type = boolean }\n"
                                   u"  attr { name = side shown_name = 靠边 data_type = string detail_type = enum\n"
                                   u"    item { name = left shown_name = 左 } item { name = right shown_name = 右 } }\n"
                                   u"  attr { name = \"@textColor\" shown_name = 颜色 data_type = string detail_type = color } }",
                          false, text_);
        model_.SetView(&view_);
        model_.SetServices(&services_);
        for (const char16_t* q : {u"", u"land"}) {
            auto* layout = new CAndroidWinLayout;
            layout->class_setting = linear_;
            layout->root_parent_class = frame_;
            layout->name.SetHashedText(u"主窗口");
            layout->qualifier.SetHashedText(q);
            layout->identity = 1;
            model_.GetGroup().layouts.Add(layout);
        }
        model_.GetGroup().next_identity = 2;
        model_.SetCurrentVariant(0);
    }
    CAndroidWinLayout* Variant(int64_t i) { return model_.GetGroup().GetLayout(i); }
    static std::vector<std::u16string> ChildNames(const CAndroidWinControl* c) {
        std::vector<std::u16string> out;
        for (int64_t i = 0; i < c->GetChildCount(); ++i) out.push_back(c->GetChild(i)->name.GetText());
        return out;
    }
    const CWinControlDesignAttr* Attr(const char16_t* name) {
        return CWinControlSetting::FindDesignAttr(widget_, name, gNameHash(name), DESIGN_ATTR_SELF);
    }

    CWinControlSetting* widget_;
    RecordingEditView view_;
    CLayoutEditModel model_;
};



TEST_F(EditModelTest, PaletteDropsNameNewControlsAfterTheClassAndUndoRemovesThem) {
    ASSERT_TRUE(model_.InsertNewControl(widget_, Variant(0), INSERT_INTO));
    ASSERT_TRUE(model_.InsertNewControl(widget_, Variant(0), INSERT_INTO));
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮2", u"按钮1"}));
    // Every variant gets the control, with the same identity.
    EXPECT_EQ(ChildNames(Variant(1)), (Names{u"按钮2", u"按钮1"}));
    EXPECT_EQ(Variant(1)->GetChild(1)->identity, Variant(0)->GetChild(1)->identity);
    // The new control is selected.
    EXPECT_EQ(model_.GetSelection(), (std::vector<CAndroidWinControl*>{Variant(0)->GetChild(0)}));

    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮1"}));
    EXPECT_EQ(ChildNames(Variant(1)), (Names{u"按钮1"}));
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_TRUE(ChildNames(Variant(0)).empty());
    EXPECT_FALSE(model_.UndoStep());
    EXPECT_EQ(view_.beeps, 1);
    ASSERT_TRUE(model_.RedoStep());
    ASSERT_TRUE(model_.RedoStep());
    EXPECT_EQ(ChildNames(Variant(1)), (Names{u"按钮2", u"按钮1"}));
    EXPECT_TRUE(model_.IsModified());
}

// A control moved by a drag or by cut and paste still stands for its member
// in every variant (the write-back keeps the member whole); a copy pasted
// beside the original is a new control without a member.
TEST_F(EditModelTest, MovedAndCutPastedControlsKeepTheirMemberCopiesDoNot) {
    CPrgElementGroup* members = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* member = members->InsertNewElement(PRG_VARIABLE, 0);
    for (int i = 0; i < 3; ++i) model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    auto linked = [&](int64_t v) {
        std::vector<std::u16string> names;
        for (int64_t i = 0; i < Variant(v)->GetChildCount(); ++i)
            if (Variant(v)->GetChild(i)->element == member) names.push_back(Variant(v)->GetChild(i)->name.GetText());
        return names;
    };
    for (int64_t v = 0; v < 2; ++v) Variant(v)->GetChild(2)->element = member;  // 按钮1
    ASSERT_EQ(linked(0), Names{u"按钮1"});

    // Dragged in front of the first control.
    model_.SetSelection({Variant(0)->GetChild(2)});
    ASSERT_TRUE(model_.MoveSelection(Variant(0)->GetChild(0), INSERT_BEFORE, false));
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮1", u"按钮3", u"按钮2"}));
    for (int64_t v = 0; v < 2; ++v) EXPECT_EQ(linked(v), Names{u"按钮1"}) << v;

    // Cut, then pasted behind the last control.
    model_.SetSelection({Variant(0)->GetChild(0)});
    ASSERT_TRUE(model_.CutSelection());
    EXPECT_TRUE(linked(0).empty());
    model_.SetSelection({Variant(0)->GetChild(1)});
    ASSERT_TRUE(model_.Paste(INSERT_AFTER));
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮3", u"按钮2", u"按钮1"}));
    for (int64_t v = 0; v < 2; ++v) EXPECT_EQ(linked(v), Names{u"按钮1"}) << v;

    // Pasted once more: the copy gets a name and no member.
    ASSERT_TRUE(model_.Paste(INSERT_AFTER));
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮3", u"按钮2", u"按钮1", u"按钮4"}));
    for (int64_t v = 0; v < 2; ++v) EXPECT_EQ(linked(v), Names{u"按钮1"}) << v;

    // Undoing the three edits brings the member back to where the move left it.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮1", u"按钮3", u"按钮2"}));
    for (int64_t v = 0; v < 2; ++v) EXPECT_EQ(linked(v), Names{u"按钮1"}) << v;
    members->Release();
}

// A move, and a cut followed by a paste, change where a control stands; in
// every variant it keeps that variant's own attributes and children.
TEST_F(EditModelTest, MovesAndPastesKeepEachVariantsOwnControl) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);  // 按钮1
    model_.InsertNewControl(linear_, Variant(0), INSERT_INTO);  // 线性布局1, first
    for (int64_t v = 0; v < 2; ++v) {
        CAndroidWinControl* box = Variant(v)->GetChild(0);
        box->attrs.SetValue(u"orientation", v == 0 ? u"vertical" : u"horizontal");
        Variant(v)->GetChild(1)->attrs.SetValue(u"text", v == 0 ? u"默认" : u"横向");
    }
    // a child the box has only in the second variant
    auto* only = new CAndroidWinControl;
    only->name.SetHashedText(u"横向说明");
    only->class_setting = widget_;
    only->identity = model_.GetGroup().NewIdentity();
    only->attrs.SetValue(u"text", u"只在横向");
    Variant(1)->GetChild(0)->AddChild(only);
    // the root's children
    auto describe = [](CAndroidWinLayout* root) {
        Names lines = DescribeTree(root);
        lines.erase(lines.begin());
        for (std::u16string& line : lines) line.erase(0, 2);
        return lines;
    };
    const Names land_box = {u"线性布局1 orientation=horizontal", u"  横向说明 text=只在横向"};

    // The button dragged into the box; it stays selected, and the view hears
    // of it (the grid's rows follow its new container).
    model_.SetSelection({Variant(0)->GetChild(1)});
    const int changes = view_.selection_changes;
    ASSERT_TRUE(model_.MoveSelection(Variant(0)->GetChild(0), INSERT_INTO, false));
    EXPECT_EQ(model_.GetSelection(), (std::vector<CAndroidWinControl*>{Variant(0)->GetChild(0)->GetChild(0)}));
    EXPECT_GT(view_.selection_changes, changes);
    EXPECT_EQ(describe(Variant(0)), (Names{u"线性布局1 orientation=vertical", u"  按钮1 text=默认"}));
    EXPECT_EQ(describe(Variant(1)), (Names{u"线性布局1 orientation=horizontal", u"  按钮1 text=横向",
                                           u"  横向说明 text=只在横向"}));
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(describe(Variant(1)), (Names{land_box[0], land_box[1], u"按钮1 text=横向"}));
    ASSERT_TRUE(model_.RedoStep());
    ASSERT_TRUE(model_.UndoStep());

    // The box cut and pasted behind the button.
    model_.SetSelection({Variant(0)->GetChild(0)});
    ASSERT_TRUE(model_.CutSelection());
    EXPECT_EQ(describe(Variant(1)), Names{u"按钮1 text=横向"});
    model_.SetSelection({Variant(0)->GetChild(0)});
    ASSERT_TRUE(model_.Paste(INSERT_AFTER));
    // The child the second variant's box held comes into the first variant's
    // box too: every pasted control stands in every variant (reading the
    // layouts back could not give a control to some variants only).
    EXPECT_EQ(describe(Variant(0)),
              (Names{u"按钮1 text=默认", u"线性布局1 orientation=vertical", u"  横向说明 text=只在横向"}));
    EXPECT_EQ(describe(Variant(1)), (Names{u"按钮1 text=横向", land_box[0], land_box[1]}));
    // the copies of one control share one identity across the variants
    EXPECT_EQ(Variant(0)->GetChild(1)->identity, Variant(1)->GetChild(1)->identity);
    EXPECT_EQ(Variant(1)->GetChild(1)->GetChild(0)->layout, Variant(1));

    // A variant without the target keeps its controls where they are.
    CAndroidWinControl* button = Variant(1)->GetChild(0);
    Variant(1)->DetachChild(button);
    button->Destroy();
    model_.SetSelection({Variant(0)->GetChild(1)});
    ASSERT_TRUE(model_.MoveSelection(Variant(0)->GetChild(0), INSERT_BEFORE, false));
    EXPECT_EQ(describe(Variant(0)),
              (Names{u"线性布局1 orientation=vertical", u"  横向说明 text=只在横向", u"按钮1 text=默认"}));
    EXPECT_EQ(describe(Variant(1)), land_box);
}

TEST_F(EditModelTest, DeleteActsOnEveryVariantAndUndoPutsEachBackAtItsIndex) {
    for (int i = 0; i < 3; ++i) model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    // Reorder the second variant so that the indexes differ.
    CAndroidWinControl* last = Variant(1)->GetChild(2);
    Variant(1)->DetachChild(last);
    Variant(1)->children.InsertPointerAt(0, last);
    last->parent = Variant(1);
    const Names before0 = ChildNames(Variant(0)), before1 = ChildNames(Variant(1));
    model_.SetSelection({Variant(0)->GetChild(1)});
    ASSERT_TRUE(model_.DeleteSelection());
    EXPECT_EQ(Variant(0)->GetChildCount(), 2);
    EXPECT_EQ(Variant(1)->GetChildCount(), 2);
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(ChildNames(Variant(0)), before0);
    EXPECT_EQ(ChildNames(Variant(1)), before1);
    EXPECT_EQ(model_.GetSelection().size(), 1u);
    EXPECT_EQ(model_.GetSelection()[0]->name.GetText(), before0[1]);
}

TEST_F(EditModelTest, AttributeUndoActsOnTheRecordedControlAndFlagsToggleItems) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    CAndroidWinControl* a = Variant(0)->GetChild(0);
    CAndroidWinControl* b = Variant(0)->GetChild(1);
    ASSERT_NE(Attr(u"text"), nullptr);
    ASSERT_NE(Attr(u"mode"), nullptr);
    model_.SetSelection({a});
    ASSERT_TRUE(model_.SetControlAttribute(Attr(u"text"), -1, u"确定"));
    EXPECT_EQ(std::u16string(a->GetAttrValue(u"text")), u"确定");
    model_.SetSelection({b});
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(a->GetAttrValue(u"text"), nullptr);
    ASSERT_TRUE(model_.RedoStep());
    EXPECT_EQ(std::u16string(a->GetAttrValue(u"text")), u"确定");
    EXPECT_EQ(b->GetAttrValue(u"text"), nullptr);

    model_.SetSelection({b});
    ASSERT_TRUE(model_.SetControlAttribute(Attr(u"mode"), 0, u"true"));
    ASSERT_TRUE(model_.SetControlAttribute(Attr(u"mode"), 2, u"true"));
    EXPECT_EQ(std::u16string(b->GetAttrValue(u"mode")), u"x|z");
    const int64_t position = model_.GetUndoLog().GetPosition();
    EXPECT_FALSE(model_.SetControlAttribute(Attr(u"mode"), 2, u"true"));
    EXPECT_EQ(model_.GetUndoLog().GetPosition(), position);
    ASSERT_TRUE(model_.SetControlAttribute(Attr(u"mode"), 0, u"false"));
    EXPECT_EQ(std::u16string(b->GetAttrValue(u"mode")), u"z");
}

TEST_F(EditModelTest, RenamesAreCheckedAndTheRootKeepsItsName) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    CAndroidWinControl* a = Variant(0)->GetChild(0);
    EXPECT_FALSE(model_.RenameControl(a, u"1abc"));
    EXPECT_FALSE(model_.RenameControl(a, u"按钮1"));
    EXPECT_EQ(view_.errors, (std::vector<std::u16string>{u"所欲设置的组件名称\"1abc\"不为有效名称",
                                                         u"所欲设置的组件名称\"按钮1\"已经存在"}));
    EXPECT_FALSE(model_.RenameControl(Variant(0), u"别的窗口"));
    EXPECT_EQ(std::u16string(Variant(0)->name.GetText()), u"主窗口");
    ASSERT_TRUE(model_.RenameControl(a, u"确定按钮"));
    EXPECT_EQ(std::u16string(Variant(1)->GetChild(0)->name.GetText()), u"确定按钮");
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(std::u16string(Variant(1)->GetChild(0)->name.GetText()), u"按钮2");
}

TEST_F(EditModelTest, MovesAndCopiesRespectTheSelection) {
    model_.InsertNewControl(linear_, Variant(0), INSERT_INTO);  // 线性布局1
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);  // 按钮1 first
    CAndroidWinControl* box = Variant(0)->GetChild(1);
    CAndroidWinControl* button = Variant(0)->GetChild(0);
    model_.SetSelection({box});
    // A move into itself is refused.
    EXPECT_FALSE(model_.MoveSelection(box, INSERT_INTO, false));
    model_.SetSelection({button});
    ASSERT_TRUE(model_.MoveSelection(box, INSERT_INTO, false));
    ASSERT_EQ(Variant(0)->GetChildCount(), 1);
    EXPECT_EQ(ChildNames(Variant(0)->GetChild(0)), (Names{u"按钮1"}));
    // A copy gets a new name.
    ASSERT_TRUE(model_.MoveSelection(Variant(0)->GetChild(0), INSERT_AFTER, true));
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"线性布局1", u"按钮2"}));
    ASSERT_TRUE(model_.UndoStep());
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(ChildNames(Variant(0)), (Names{u"按钮1", u"线性布局1"}));
}

TEST_F(EditModelTest, VariantCopyAndDeleteAreUndoable) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    ASSERT_TRUE(model_.AddVariantCopy(0, u"port"));
    EXPECT_EQ(model_.GetVariantCount(), 3);
    EXPECT_EQ(model_.GetCurrentIndex(), 2);
    EXPECT_EQ(ChildNames(Variant(2)), (Names{u"按钮1"}));
    ASSERT_TRUE(model_.UndoStep());
    EXPECT_EQ(model_.GetVariantCount(), 2);
    EXPECT_EQ(model_.GetCurrentIndex(), 0);
    // Deleting the edited last variant moves to the one before it.
    model_.SetCurrentVariant(1);
    EXPECT_FALSE(model_.DeleteVariant(0));
    ASSERT_TRUE(model_.DeleteVariant(1));
    EXPECT_EQ(model_.GetCurrentIndex(), 0);
    ASSERT_TRUE(model_.UndoStep());
    ASSERT_EQ(model_.GetVariantCount(), 2);
    EXPECT_EQ(std::u16string(Variant(1)->qualifier.GetText()), u"land");
    EXPECT_EQ(ChildNames(Variant(1)), (Names{u"按钮1"}));
}

TEST_F(EditModelTest, NumberingMarksContainersAndChildrenOfNonRoots) {
    model_.InsertNewControl(linear_, Variant(0), INSERT_INTO);
    CAndroidWinControl* box = Variant(0)->GetChild(0);
    model_.InsertNewControl(widget_, box, INSERT_INTO);
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.NumberControls();
    CAndroidWinControl* button_in_box = box->GetChild(0);
    auto value = [](CAndroidWinControl* c, const char16_t* key) {
        const int64_t at = c->attrs.FindKey(key);
        return at < 0 ? std::u16string(u"-") : std::u16string(c->attrs.GetValueAt(at));
    };
    EXPECT_EQ(value(box, u"ctrl_id"), u"1");
    EXPECT_EQ(value(box, u"parent_id"), u"-");
    EXPECT_EQ(value(button_in_box, u"parent_id"), u"1");
    EXPECT_EQ(value(button_in_box, u"ctrl_id"), u"-");
    EXPECT_EQ(Variant(0)->GetChild(0)->attrs.FindKey(u"parent_id"), -1);
}

TEST_F(EditModelTest, GridRowsTurnTypedTextIntoAttributeValues) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    CAndroidWinControl* b = Variant(0)->GetChild(0);
    b->attrs.SetValue(u"mode", u"x|z");
    model_.SetSelection({b});
    CLayoutAttrGrid grid(&model_, 50);
    grid.Rebuild();
    ASSERT_NE(grid.GetNameRow(), nullptr);
    EXPECT_EQ(grid.GetRowText(grid.GetNameRow()), u"按钮1");
    // Flags x|z: 真, 假, 真.
    for (int64_t i = 0; i < 3; ++i) ASSERT_NE(grid.FindRow(u"mode", i), nullptr) << i;
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"mode", 0)), u"真");
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"mode", 1)), u"假");
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"mode", 2)), u"真");
    EXPECT_EQ(grid.GetRowChoices(grid.FindRow(u"mode", 1)), (Names{u"真", u"假"}));

    struct Case {
        const char16_t* attr;
        const char16_t* typed;
        const char16_t* stored;  // null: the attribute is removed
        bool refused;            // a message says why; the value stays
    };
    const Case cases[] = {
        {u"size", u"42", u"42", false},
        {u"size", u"12abc", u"42", true},
        {u"size", u"500", u"100", false},
        {u"size", u" 7 ", u"7", false},
        {u"size", u"", nullptr, false},
        {u"textColor", u"#F00", u"#FF0000", false},
        {u"textColor", u"#80ff0000", u"#FF0000", false},
        {u"textColor", u"red", u"#FF0000", true},
        {u"textColor", u"#GG00", u"#FF0000", true},
        {u"textColor", u" ", nullptr, false},
        {u"text", u"确定", u"确定", false},
    };
    CFakeUiServices ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.typed));
        QTreeWidgetItem* row = grid.FindRow(c.attr);
        ASSERT_NE(row, nullptr) << gUtf16ToUtf8(c.attr);
        const std::u16string shown = grid.GetRowText(row);
        ui.boxes.clear();
        grid.CommitRowText(row, c.typed);
        if (c.refused) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_NE(ui.boxes[0].text.find(u"不是有效的"), std::u16string::npos) << gUtf16ToUtf8(ui.boxes[0].text);
            EXPECT_EQ(grid.GetRowText(grid.FindRow(c.attr)), shown);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
        }
        const int64_t at = b->attrs.FindKey(c.attr);
        if (!c.stored) {
            EXPECT_EQ(at, -1) << gUtf16ToUtf8(c.typed);
        } else {
            ASSERT_GE(at, 0) << gUtf16ToUtf8(c.typed);
            EXPECT_EQ(std::u16string(b->attrs.GetValueAt(at)), c.stored);
        }
    }
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"text")), u"确定");
    // Flag item rows set one item; the name row renames.
    grid.CommitRowText(grid.FindRow(u"mode", 1), u"真");
    EXPECT_EQ(std::u16string(b->GetAttrValue(u"mode")), u"x|z|y");
    grid.CommitRowText(grid.GetNameRow(), u"确定按钮");
    EXPECT_EQ(std::u16string(b->name.GetText()), u"确定按钮");
    // Several controls: no name, and values only where all agree.
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.SetSelection({Variant(0)->GetChild(0), Variant(0)->GetChild(1)});
    grid.Rebuild();
    EXPECT_EQ(grid.GetRowText(grid.GetNameRow()), u"");
    EXPECT_TRUE(grid.GetNameRow()->isDisabled());
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"text")), u"");
}

// A click as Qt delivers it: press and release on the viewport of a view,
// near the right end of the row's cell in the column (away from the branch
// marks at the left of the first).
void ClickCell(QTreeWidget& view, QTreeWidgetItem* row, int column) {
    const QPoint at(view.header()->sectionViewportPosition(column) + view.header()->sectionSize(column) - 10,
                    view.visualItemRect(row).center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), QPointF(view.viewport()->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }
    QCoreApplication::processEvents();
}

// The grid's open in-place editor (null when none is shown).
QWidget* OpenEditor(QTreeWidget& view) {
    for (QWidget* w : view.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) return w;
    return nullptr;
}

void TypeKey(QWidget* to, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
}

// A click into a value cell opens the row's own editor; a click on another
// row (the group heading above the rows) closes it. A value the user did not change is never written, whatever
// the editor opened on: a text or list shown empty because the selected
// controls differ, a list that opens on its first entry, a value the row
// shows in another form. What the user types or picks is written.
TEST_F(EditModelTest, LeavingAGridEditorWithoutAChangeWritesNothing) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    CAndroidWinControl* a = Variant(0)->GetChild(0);
    CAndroidWinControl* b = Variant(0)->GetChild(1);
    QWidget window;
    window.resize(500, 700);
    CLayoutAttrGrid grid(&model_, 50, &window);
    grid.resize(500, 700);
    window.show();
    QCoreApplication::processEvents();
    auto value = [](CAndroidWinControl* c, const char16_t* key) {
        const int64_t at = c->attrs.FindKey(key);
        return at < 0 ? std::u16string(u"<none>") : std::u16string(c->attrs.GetValueAt(at));
    };
    struct Case {
        const char* what;
        bool both;  // both controls selected, else the first
        const char16_t* attr;
        int64_t item;
        const char16_t* first;  // the values before (null: none)
        const char16_t* second;
    };
    const Case cases[] = {
        {"texts that differ", true, u"text", -1, u"确定", u"取消"},
        {"a list set on one control only", true, u"side", -1, u"left", nullptr},
        {"a true/false list that differs", true, u"state", -1, u"true", u"false"},
        {"a flag item set on one control only", true, u"mode", 1, u"y", u"x"},
        {"an integer the row cannot show", false, u"size", -1, u"0x10", nullptr},
        {"a colour with an alpha", false, u"textColor", -1, u"#80FF0000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->attrs.SetValue(c.attr, c.first ? c.first : u"");
        if (!c.first) a->attrs.RemoveKey(c.attr);
        b->attrs.SetValue(c.attr, c.second ? c.second : u"");
        if (!c.second) b->attrs.RemoveKey(c.attr);
        model_.SetSelection(c.both ? std::vector<CAndroidWinControl*>{a, b} : std::vector<CAndroidWinControl*>{a});
        grid.Rebuild();
        QTreeWidgetItem* row = grid.FindRow(c.attr, c.item);
        ASSERT_NE(row, nullptr);
        const int64_t position = model_.GetUndoLog().GetPosition();
        ClickCell(grid, row, 1);
        ASSERT_NE(OpenEditor(grid), nullptr);
        ClickCell(grid, grid.topLevelItem(0), 0);
        EXPECT_EQ(OpenEditor(grid), nullptr);
        EXPECT_EQ(value(a, c.attr), c.first ? c.first : u"<none>");
        EXPECT_EQ(value(b, c.attr), c.second ? c.second : u"<none>");
        EXPECT_EQ(model_.GetUndoLog().GetPosition(), position);
    }

    // Typed into the text row: written to both.
    model_.SetSelection({a, b});
    grid.Rebuild();
    ClickCell(grid, grid.FindRow(u"text"), 1);
    auto* edit = qobject_cast<QLineEdit*>(OpenEditor(grid));
    ASSERT_NE(edit, nullptr);
    TypeKey(edit, 0, QString::fromUtf16(u"好"));
    ClickCell(grid, grid.topLevelItem(0), 0);
    EXPECT_EQ(value(a, u"text"), u"好");
    EXPECT_EQ(value(b, u"text"), u"好");
    // Picked in a list (the arrow key chooses the next entry): written.
    ClickCell(grid, grid.FindRow(u"side"), 1);
    auto* list = qobject_cast<QComboBox*>(OpenEditor(grid));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), QString::fromUtf16(u"[无]"));
    TypeKey(list, Qt::Key_Down);
    ClickCell(grid, grid.topLevelItem(0), 0);
    EXPECT_EQ(value(a, u"side"), u"left");
    EXPECT_EQ(value(b, u"side"), u"left");
    // Choosing the entry the list opened on is a choice too: "[无]" for both.
    ClickCell(grid, grid.FindRow(u"state"), 1);
    list = qobject_cast<QComboBox*>(OpenEditor(grid));
    ASSERT_NE(list, nullptr);
    TypeKey(list, Qt::Key_Down);
    TypeKey(list, Qt::Key_Up);
    ClickCell(grid, grid.topLevelItem(0), 0);
    EXPECT_EQ(value(a, u"state"), u"<none>");
    EXPECT_EQ(value(b, u"state"), u"<none>");
}

// Choosing "其它..." in the colour row's list (Down, as the keyboard moves
// there) opens the colour picker at once, without Enter; the row then
// shows the picked colour, never the entry's text.
TEST_F(EditModelTest, TheColourListsPickerEntryOpensThePickerAtOnce) {
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    CAndroidWinControl* button = Variant(0)->GetChild(0);
    CLayoutAttrGrid grid(&model_, 50);
    int picks = 0;
    grid.SetPickColour([&](QWidget*, uint32_t, uint32_t& colour) {
        ++picks;
        colour = 0x00336699;  // 0x00BBGGRR
        return true;
    });
    model_.SetSelection({button});
    grid.Rebuild();
    grid.resize(400, 600);
    grid.show();
    grid.CommitRowText(grid.FindRow(u"textColor"), u"#00FF00");
    QTreeWidgetItem* row = grid.FindRow(u"textColor");
    ASSERT_NE(row, nullptr);
    grid.setCurrentItem(row, 1);
    grid.editItem(row, 1);
    auto* combo = grid.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentIndex(), 0);  // "不设置"; the box shows the colour
    EXPECT_EQ(combo->currentText(), QStringLiteral("#00FF00"));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"textColor")), u"#996633");
    EXPECT_EQ(grid.GetRowText(grid.FindRow(u"textColor")), u"#996633");
    EXPECT_EQ(grid.viewport()->findChild<QComboBox*>(), nullptr);  // the edit is over
}

// The colour row: "不设置" removes the colour, "其它..." asks the colour
// picker (starting from the colour shown) and stores "#RRGGBB"; the file row's
// browse button stores the picked file relative to the window's folder.
TEST_F(EditModelTest, ColourAndFileRowsPickTheirValues) {
    CWinControlSetting* image = Setting(u"图片框", u"native_class = ImageView\nhelper = \"layout_helper.View.1\"\n"
                                                  u"self { attr { name = src shown_name = 图片 data_type = string "
                                                  u"detail_type = drawable_res_file } }",
                                        false, DesignTreeFixture::view_);
    model_.InsertNewControl(widget_, Variant(0), INSERT_INTO);
    model_.InsertNewControl(image, Variant(0), INSERT_INTO);
    CAndroidWinControl* button = Variant(0)->GetChild(1);
    CAndroidWinControl* picture = Variant(0)->GetChild(0);
    CLayoutAttrGrid grid(&model_, 50);
    std::vector<uint32_t> offered;
    uint32_t answer = 0x00336699;  // 0x00BBGGRR
    bool pick = true;
    grid.SetPickColour([&](QWidget*, uint32_t initial, uint32_t& colour) {
        offered.push_back(initial);
        colour = answer;
        return pick;
    });
    model_.SetSelection({button});
    grid.Rebuild();
    QTreeWidgetItem* colour = grid.FindRow(u"textColor");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(grid.GetRowChoices(colour), (Names{u"不设置", u"其它..."}));
    grid.CommitRowText(colour, u"#f00");
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"textColor")), u"#FF0000");
    grid.CommitRowText(grid.FindRow(u"textColor"), u"其它...");
    EXPECT_EQ(offered, std::vector<uint32_t>{0x000000FF});
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"textColor")), u"#996633");
    // a cancelled picker changes nothing and leaves no undo step
    pick = false;
    const int64_t position = model_.GetUndoLog().GetPosition();
    grid.CommitRowText(grid.FindRow(u"textColor"), u"其它...");
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"textColor")), u"#996633");
    EXPECT_EQ(model_.GetUndoLog().GetPosition(), position);
    grid.CommitRowText(grid.FindRow(u"textColor"), u"不设置");
    EXPECT_EQ(button->GetAttrValue(u"textColor"), nullptr);

    std::vector<std::u16string> starts;
    std::u16string file = u"/work/app/res/logo.png";
    grid.SetPickFile([&](QWidget*, const std::u16string& start) {
        starts.push_back(start);
        return file;
    });
    grid.SetBaseFolder(u"/work/app/");
    model_.SetSelection({picture});
    grid.Rebuild();
    QTreeWidgetItem* src = grid.FindRow(u"src");
    ASSERT_NE(src, nullptr);
    grid.BrowseRowFile(src);
    EXPECT_EQ(std::u16string(picture->GetAttrValue(u"src")), u"res/logo.png");
    file = u"/work/pictures/sun.png";
    grid.BrowseRowFile(grid.FindRow(u"src"));
    EXPECT_EQ(starts, (Names{u"/work/app/", u"/work/app/res/logo.png"}));
    EXPECT_EQ(std::u16string(picture->GetAttrValue(u"src")), u"../pictures/sun.png");
}

}  // namespace
