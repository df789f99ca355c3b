// The designer's editing model: edits across variants, the clipboard, names,
// attributes and the undo log.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "android/designer/qt/layouteditmodel.h"
#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/wincontrolsetting.h"
#include "platform/fakeuiservices.h"
#include "surfacetesting.h"

namespace {
using Names = std::vector<std::u16string>;

class RecordingEditView : public ILayoutEditView {
public:
    void OnSelectionChanged() override {}
    void OnLayoutChanged(int32_t) override {}
    void OnVariantsChanged() override {}
    void OnPreviewSizeChanged() override {}
    void ReportError(const std::u16string& text) override { errors.push_back(text); }
    void OnModifiedChanged() override {}
    void Beep() override { ++beeps; }
    std::vector<std::u16string> errors;
    int beeps = 0;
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
