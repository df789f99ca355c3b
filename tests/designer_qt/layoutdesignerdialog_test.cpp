// The designer dialog offscreen: palette groups, a palette drop onto the
// surface, an attribute set in the grid, undo and redo, OK and Cancel.
#include "android/designer/qt/layoutdesignerdialog.h"

#include <QComboBox>

#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/qt/padesignerwindow.h"
#include "designersample.h"
#include "platform/fakeuiservices.h"

namespace {

class DesignerDialogTest : public ::testing::Test, public DesignerSample {
protected:
    void SetUp() override {
        CAndroidWinLayoutGroup group;
        MakeWindow(group);
        LAYOUT_DESIGNER_CONTENT content = Content();
        ASSERT_TRUE(dialog_.Load(content, group));
        EXPECT_EQ(group.GetLayoutCount(), 0);
        dialog_.show();
    }
    CAndroidWinLayout* Root() { return dialog_.GetModel().GetCurrent(); }
    // Drags a new control of the class from the palette onto the root.
    void DropFromPalette(CWinControlSetting* setting) {
        CPADesignerWindow* s = dialog_.GetSurface();
        s->Relayout();
        const UI_RECT r = s->GetAbsoluteRect(Root());
        const QPoint start = dialog_.GetDrawer()->mapToGlobal(QPoint(20, 40));
        const QPoint drop = s->viewport()->mapToGlobal(QPoint(r.left + 20, r.bottom - 20));
        ASSERT_TRUE(s->BeginDrag(setting, start));
        s->DragMouse(drop, false, Qt::NoModifier);
        s->DragMouse(drop, true, Qt::NoModifier);
    }

    CFakeUiServices ui_;
    CLayoutDesignerDialog dialog_;
};

TEST_F(DesignerDialogTest, PaletteGroupsPutTheBasicGroupsFirst) {
    EXPECT_EQ(dialog_.GetPaletteGroups(), (std::vector<std::u16string>{u"基本组件", u"基本容器组件", u"按钮类"}));
    // The open group lists its classes (in the order of the settings).
    CDragableImageListBox* list = dialog_.GetDrawer()->GetList();
    ASSERT_EQ(list->count(), 2);
    QStringList texts{list->item(0)->text(), list->item(1)->text()};
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Button"), QString::fromUtf16(u"文本视图")}));
    dialog_.GetDrawer()->OnButtonClicked(2);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->GetItemValue(0), int64_t(reinterpret_cast<intptr_t>(check_)));
    // Nine built-in sizes in both orientations, then the manager entry.
    QComboBox* sizes = dialog_.GetPreviewCombo();
    ASSERT_EQ(sizes->count(), 19);
    EXPECT_EQ(sizes->itemText(18), QString::fromUtf16(u"<管理自定义尺寸...>"));
    EXPECT_EQ(sizes->itemData(18).toLongLong(), 0);
    EXPECT_EQ(sizes->currentData().toLongLong(), 320 | (480 << 16));
    EXPECT_EQ(sizes->itemText(1), QString::fromUtf16(u"手机1(横向) 480 x 320"));
    // Another entry sets its size on the surface.
    sizes->setCurrentIndex(1);
    emit sizes->activated(1);
    EXPECT_EQ(dialog_.GetModel().GetPreviewSize(), 480 | (320 << 16));
    EXPECT_EQ(dialog_.GetSurface()->GetScreenRect(), (UI_RECT{3, 3, 483, 323}));
}

TEST_F(DesignerDialogTest, PaletteDropAndGridEditAreUndoneAndRedone) {
    DropFromPalette(button_);
    ASSERT_EQ(Root()->GetChildCount(), 1);
    CAndroidWinControl* button = Root()->GetChild(0);
    EXPECT_EQ(std::u16string(button->name.GetText()), u"Button1");
    EXPECT_EQ(dialog_.GetModel().GetSelection(), (std::vector<CAndroidWinControl*>{button}));
    EXPECT_EQ(dialog_.GetTitleText(), u"安卓界面布局设计器(注意设计效果仅供参考) - <默认布局> - [已修改]");

    CLayoutAttrGrid* grid = dialog_.GetGrid();
    ASSERT_NE(grid->FindRow(u"text"), nullptr);
    grid->CommitRowText(grid->FindRow(u"text"), u"确定");
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"text")), u"确定");

    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    EXPECT_EQ(button->GetAttrValue(u"text"), nullptr);
    EXPECT_EQ(grid->GetRowText(grid->FindRow(u"text")), u"");
    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    EXPECT_EQ(Root()->GetChildCount(), 0);
    EXPECT_FALSE(dialog_.IsCommandAvailable(DESIGNER_CMD_UNDO));
    dialog_.RunCommand(DESIGNER_CMD_REDO);
    ASSERT_EQ(Root()->GetChildCount(), 1);
    dialog_.RunCommand(DESIGNER_CMD_REDO);
    EXPECT_EQ(std::u16string(Root()->GetChild(0)->GetAttrValue(u"text")), u"确定");
    EXPECT_EQ(std::u16string(Root()->GetChild(0)->name.GetText()), u"Button1");

    // A second drop takes the next number.
    DropFromPalette(button_);
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(std::u16string(Root()->GetChild(1)->name.GetText()), u"Button2");
}

TEST_F(DesignerDialogTest, OkWithoutChangesIsACancelAndCancelAsksAboutChanges) {
    dialog_.OnOk();
    EXPECT_EQ(dialog_.result(), QDialog::Rejected);
    EXPECT_TRUE(ui_.boxes.empty());

    dialog_.show();
    DropFromPalette(button_);
    ui_.answers.push_back(MESSAGE_BOX_NO);
    dialog_.reject();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"\"主窗口\"的布局数据已经更改,是否确定放弃此次更改?");
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_EQ(Root()->GetChildCount(), 1);

    dialog_.OnOk();
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog_.GetModel().IsModified());
}

TEST_F(DesignerDialogTest, CommandsFollowTheSelectionAndTheClipboard) {
    DropFromPalette(button_);
    EXPECT_TRUE(dialog_.IsCommandAvailable(DESIGNER_CMD_COPY));
    EXPECT_FALSE(dialog_.IsCommandAvailable(DESIGNER_CMD_PASTE));
    dialog_.RunCommand(DESIGNER_CMD_COPY);
    EXPECT_TRUE(dialog_.IsCommandAvailable(DESIGNER_CMD_PASTE_AFTER));
    dialog_.RunCommand(DESIGNER_CMD_PASTE_AFTER);
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(std::u16string(Root()->GetChild(1)->name.GetText()), u"Button2");
    dialog_.GetModel().SetSelection({Root()});
    EXPECT_FALSE(dialog_.IsCommandAvailable(DESIGNER_CMD_DELETE));
    EXPECT_TRUE(dialog_.IsCommandAvailable(DESIGNER_CMD_PASTE));  // into the root container
    dialog_.RunCommand(DESIGNER_CMD_SELECT_ALL);
    EXPECT_EQ(dialog_.GetModel().GetSelection().size(), 3u);
    dialog_.RunCommand(DESIGNER_CMD_DELETE);
    EXPECT_EQ(Root()->GetChildCount(), 0);
}

TEST_F(DesignerDialogTest, VariantsAreCopiedAndRenamedThroughTheQualifierPicker) {
    std::u16string answer = u"land";
    dialog_.SetPickQualifier([&](QWidget*, std::u16string& q) {
        q = answer;
        return true;
    });
    DropFromPalette(button_);
    dialog_.CopyVariant();
    ASSERT_EQ(dialog_.GetModel().GetVariantCount(), 2);
    EXPECT_EQ(dialog_.GetModel().GetCurrentIndex(), 1);
    EXPECT_EQ(dialog_.GetVariantList()->item(1)->text(), QStringLiteral("land"));
    EXPECT_EQ(dialog_.GetTitleText(), u"安卓界面布局设计器(注意设计效果仅供参考) - land - [已修改]");
    // The same qualifier again is refused, and that variant selected.
    dialog_.GetVariantList()->setCurrentRow(0);
    dialog_.CopyVariant();
    EXPECT_EQ(dialog_.GetModel().GetVariantCount(), 2);
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, u"修饰符为\"land\"的布局已经存在");
    EXPECT_EQ(dialog_.GetVariantList()->currentRow(), 1);
    answer = u"port";
    dialog_.RenameVariant();
    EXPECT_EQ(dialog_.GetVariantList()->item(1)->text(), QStringLiteral("port"));
    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    EXPECT_EQ(dialog_.GetVariantList()->item(1)->text(), QStringLiteral("land"));
    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    EXPECT_EQ(dialog_.GetModel().GetVariantCount(), 1);
    EXPECT_EQ(dialog_.GetVariantList()->count(), 1);
}

}  // namespace
