// The designer dialog offscreen: palette groups, a palette drop onto the
// surface, an attribute set in the grid, undo and redo, OK and Cancel.
#include "android/designer/qt/layoutdesignerdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QImage>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>

#include "android/designer/qt/layoutattrgrid.h"
#include "android/designer/qt/layoutcontenttree.h"
#include "android/designer/qt/padesignerwindow.h"
#include "designersample.h"
#include "ide/ui/outputedit.h"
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

    // Opens the editor of an attribute's row with the focus in its text
    // (null when the row or its text is missing).
    QLineEdit* OpenRowEditor(const char16_t* attr) {
        CLayoutAttrGrid* grid = dialog_.GetGrid();
        QTreeWidgetItem* row = grid->FindRow(attr);
        if (!row) return nullptr;
        grid->setFocus();
        grid->setCurrentItem(row, 1);
        if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
        QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
        if (!editor) return nullptr;
        auto* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
        if (line) line->setFocus();
        return line;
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

void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(to, &release);
}

// A colour (or number) refused with a message leaves the focus in the value
// cell, its editor open again with the refused text selected: Ctrl+A selects
// that text (not every control on the surface) and typing replaces it.
TEST_F(DesignerDialogTest, ARefusedColourKeepsTheFocusInTheValueCell) {
    DropFromPalette(button_);
    DropFromPalette(button_);
    ASSERT_EQ(Root()->GetChildCount(), 2);
    CAndroidWinControl* button = Root()->GetChild(1);
    dialog_.GetModel().SetSelection({button});
    dialog_.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog_.isActiveWindow());
    CLayoutAttrGrid* grid = dialog_.GetGrid();
    for (const auto& [attr, typed, good] : {std::tuple{u"textColor", "red", "#00FF00"}, {u"size", "12abc", "42"}}) {
        SCOPED_TRACE(typed);
        QLineEdit* line = OpenRowEditor(attr);
        ASSERT_NE(line, nullptr);
        line->setText(QString::fromLatin1(typed));
        const size_t boxes = ui_.boxes.size();
        SendKey(line, Qt::Key_Return);
        // the item view commits the editor's text, then the grid opens it again
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        ASSERT_EQ(ui_.boxes.size(), boxes + 1);
        EXPECT_EQ(button->GetAttrValue(attr), nullptr);
        // the colour's box (its text inside) or the number's line edit
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(grid->isAncestorOf(focus));
        auto* box = qobject_cast<QComboBox*>(focus);
        QLineEdit* text = box ? box->lineEdit() : qobject_cast<QLineEdit*>(focus);
        ASSERT_NE(text, nullptr) << focus->metaObject()->className();
        EXPECT_EQ(text->text(), QString::fromLatin1(typed));
        text->deselect();
        SendKey(focus, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(dialog_.GetModel().GetSelection().size(), 1u);
        EXPECT_EQ(text->selectedText(), QString::fromLatin1(typed));
        for (const char c : std::string(good)) SendKey(focus, c, Qt::NoModifier, QString(QChar(c)));
        EXPECT_EQ(text->text(), QString::fromLatin1(good));
        SendKey(focus, Qt::Key_Return);
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
        EXPECT_EQ(ui_.boxes.size(), boxes + 1);
        EXPECT_EQ(std::u16string(button->GetAttrValue(attr)), gUtf8ToUtf16(good));
    }
}

// What Qt reports while it is alive (its warnings among them).
class QtMessageCatcher {
public:
    QtMessageCatcher() {
        caught_ = &messages;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (caught_) caught_->push_back(text);
        });
    }
    ~QtMessageCatcher() {
        qInstallMessageHandler(previous_);
        caught_ = nullptr;
    }
    QStringList messages;

private:
    static inline QStringList* caught_ = nullptr;
    QtMessageHandler previous_;
};

// Message boxes that count the editors the attribute grid holds open while
// a box shows: a real box runs an event loop of its own and takes the focus,
// which closes an editor the item view may still be committing, and the
// view then closes it a second time ("closeEditor called with an editor
// that does not belong to this view").
class GridWatchingUi : public CFakeUiServices {
public:
    explicit GridWatchingUi(CLayoutAttrGrid* grid) : grid_(grid) {}
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        for (QTreeWidgetItemIterator it(grid_); *it; ++it)
            if (grid_->indexWidget(grid_->indexFromItem(*it, 1))) ++editors_under_a_box;
        QCoreApplication::processEvents();
        return CFakeUiServices::ShowMessageBox(r);
    }
    int editors_under_a_box = 0;

private:
    CLayoutAttrGrid* grid_;
};

// A refused value reopens its cell's editor without handing Qt an editor
// its view no longer has: no warning, whichever way the text was left
// (Return, Tab, a click elsewhere) and also when refused again in the
// reopened editor.
TEST_F(DesignerDialogTest, ARefusedValueReopensTheEditorWithoutAQtWarning) {
    GridWatchingUi modal(dialog_.GetGrid());
    DropFromPalette(button_);
    CAndroidWinControl* button = Root()->GetChild(0);
    dialog_.GetModel().SetSelection({button});
    dialog_.activateWindow();
    QCoreApplication::processEvents();
    CLayoutAttrGrid* grid = dialog_.GetGrid();
    const struct {
        const char* what;
        const char16_t* attr;
        int key;  // Qt::Key_unknown: the focus goes to the surface
        int refusals;
    } cases[] = {{"colour, Return", u"textColor", Qt::Key_Return, 1}, {"number, Return", u"size", Qt::Key_Return, 1},
                 {"number, twice", u"size", Qt::Key_Return, 2},    {"colour, Tab", u"textColor", Qt::Key_Tab, 1},
                 {"number, Tab", u"size", Qt::Key_Tab, 1},         {"number, click away", u"size", Qt::Key_unknown, 1}};
    for (const auto& c : cases) {
        QtMessageCatcher qt;
        modal.editors_under_a_box = 0;
        QTreeWidgetItem* row = grid->FindRow(c.attr);
        ASSERT_NE(row, nullptr) << c.what;
        grid->setFocus();
        grid->setCurrentItem(row, 1);
        if (!grid->indexWidget(grid->indexFromItem(row, 1))) grid->editItem(row, 1);
        const size_t boxes = modal.boxes.size();
        for (int refusal = 0; refusal < c.refusals; ++refusal) {
            QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
            ASSERT_NE(editor, nullptr) << c.what;
            auto* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)
                                                          : editor->findChild<QLineEdit*>();
            ASSERT_NE(line, nullptr) << c.what;
            line->setFocus();
            line->setText(QStringLiteral("bad%1").arg(refusal));
            if (c.key == Qt::Key_unknown) dialog_.GetSurface()->setFocus();
            else SendKey(line, c.key);
            for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
            EXPECT_EQ(modal.boxes.size(), boxes + refusal + 1) << c.what;
        }
        EXPECT_EQ(button->GetAttrValue(c.attr), nullptr) << c.what;
        // the editor is open again on the refused text
        QWidget* editor = grid->indexWidget(grid->indexFromItem(row, 1));
        ASSERT_NE(editor, nullptr) << c.what;
        QLineEdit* line = qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)
                                                           : editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << c.what;
        EXPECT_EQ(line->text(), QStringLiteral("bad%1").arg(c.refusals - 1)) << c.what;
        EXPECT_TRUE(qt.messages.isEmpty()) << c.what << ": " << qt.messages.join(u'\n').toStdString();
        EXPECT_EQ(modal.editors_under_a_box, 0) << c.what;
        SendKey(line, Qt::Key_Escape);
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    }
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

// The message pane counts the errors and warnings it is told about; the
// load's own headings and tips are neither.
TEST_F(DesignerDialogTest, MessagesCountErrorsAndWarnings) {
    EXPECT_EQ(dialog_.GetErrorCount(), 0);
    EXPECT_EQ(dialog_.GetWarningCount(), 0);
    dialog_.OutputMessage(nullptr, 3, u"错误一");
    dialog_.OutputMessage(nullptr, 2, u"警告一");
    dialog_.OutputMessage(nullptr, 2, u"警告二");
    dialog_.OutputMessage(nullptr, 0, u"提示");
    EXPECT_EQ(dialog_.GetErrorCount(), 1);
    EXPECT_EQ(dialog_.GetWarningCount(), 2);
    const QString pane = dialog_.GetMessages()->toPlainText();
    for (const char16_t* text : {u"错误一", u"警告二", u"提示"})
        EXPECT_TRUE(pane.contains(QString::fromUtf16(text))) << pane.toStdString();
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
    // The list's highlight goes with the new variant, which is current.
    EXPECT_EQ(dialog_.GetVariantList()->currentRow(), 1);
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

// When an undo or a redo changes the edited variant, the variant list's
// selection goes with it: 切换 is then off, and Del in the list names the
// edited variant.
TEST_F(DesignerDialogTest, TheVariantListFollowsTheVariantAnUndoEdits) {
    dialog_.SetPickQualifier([](QWidget*, std::u16string& q) {
        q = u"land";
        return true;
    });
    DropFromPalette(button_);
    dialog_.CopyVariant();
    ASSERT_EQ(dialog_.GetModel().GetCurrentIndex(), 1);
    CImageListBox* list = dialog_.GetVariantList();
    QPushButton* switch_button = nullptr;
    for (QPushButton* b : dialog_.findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf16(u"切换(&S)")) switch_button = b;
    ASSERT_NE(switch_button, nullptr);
    // land: the button deleted by Del on the surface
    dialog_.activateWindow();
    dialog_.GetSurface()->setFocus();
    QCoreApplication::processEvents();
    dialog_.GetModel().SetSelection({Root()->GetChild(0)});
    SendKey(dialog_.GetSurface(), Qt::Key_Delete);
    ASSERT_EQ(Root()->GetChildCount(), 0);
    const struct {
        const char* what;
        bool switch_first;  // to the other variant by the list and 切换
        int key;
        int64_t edited;
        int children;
    } steps[] = {{"Ctrl+Z after 切换", true, Qt::Key_Z, 1, 1},
                 {"Ctrl+Y", false, Qt::Key_Y, 1, 0},
                 {"Ctrl+Z after 切换 again", true, Qt::Key_Z, 1, 1},
                 {"Ctrl+Z to before the copy", false, Qt::Key_Z, 0, 1},
                 {"Ctrl+Y to the copy", false, Qt::Key_Y, 1, 1}};
    for (const auto& step : steps) {
        if (step.switch_first) {
            const int other = int(1 - dialog_.GetModel().GetCurrentIndex());
            list->setCurrentRow(other);
            ASSERT_TRUE(switch_button->isEnabled()) << step.what;
            switch_button->click();
            ASSERT_EQ(dialog_.GetModel().GetCurrentIndex(), other) << step.what;
            EXPECT_EQ(list->currentRow(), other) << step.what;
        }
        SendKey(dialog_.GetSurface(), step.key, Qt::ControlModifier);
        ASSERT_EQ(dialog_.GetModel().GetCurrentIndex(), step.edited) << step.what;
        EXPECT_EQ(Root()->GetChildCount(), step.children) << step.what;
        EXPECT_EQ(list->currentRow(), int(step.edited)) << step.what;
        EXPECT_FALSE(switch_button->isEnabled()) << step.what;
    }
}

// A qualifier that aapt reads as another variant's folder (letter case,
// leading zeros, an implied version) is refused like the same text, with
// the other variant selected; renaming a variant to another spelling of its
// own folder is taken.
TEST_F(DesignerDialogTest, VariantsAaptFilesTogetherAreRefused) {
    std::u16string answer;
    dialog_.SetPickQualifier([&](QWidget*, std::u16string& q) {
        q = answer;
        return true;
    });
    for (const char16_t* first : {u"en-rus", u"sw600dp", u"v21", u"EN"}) {
        answer = first;
        dialog_.GetVariantList()->setCurrentRow(0);
        dialog_.CopyVariant();
    }
    ASSERT_EQ(dialog_.GetModel().GetVariantCount(), 5);
    ASSERT_TRUE(ui_.boxes.empty());
    const struct {
        const char16_t* typed;
        int row;  // the variant that has the folder
        const char16_t* existing;
    } cases[] = {{u"en-rUS", 1, u"en-rus"}, {u"sw0600dp", 2, u"sw600dp"}, {u"sw600dp-v13", 2, u"sw600dp"},
                 {u"v021", 3, u"v21"}, {u"en", 4, u"EN"}};
    for (const auto& c : cases) {
        answer = c.typed;
        dialog_.GetVariantList()->setCurrentRow(0);
        dialog_.CopyVariant();
        EXPECT_EQ(dialog_.GetModel().GetVariantCount(), 5) << gUtf16ToUtf8(c.typed);
        ASSERT_FALSE(ui_.boxes.empty());
        EXPECT_EQ(ui_.boxes.back().text, u"修饰符\"" + std::u16string(c.typed) + u"\"与已有布局\"" + c.existing +
                                             u"\"是同一个资源文件夹(aapt不区分字母大小写和数字前的0,并补上隐含的API级别)");
        EXPECT_EQ(dialog_.GetVariantList()->currentRow(), c.row);
        // Renaming another variant to it is refused too.
        dialog_.GetVariantList()->setCurrentRow(c.row == 1 ? 2 : 1);
        const size_t boxes = ui_.boxes.size();
        dialog_.RenameVariant();
        EXPECT_EQ(ui_.boxes.size(), boxes + 1);
        EXPECT_EQ(dialog_.GetVariantList()->currentRow(), c.row);
    }
    // A variant renamed to another spelling of its own folder.
    answer = u"en-rUS";
    dialog_.GetVariantList()->setCurrentRow(1);
    const size_t boxes = ui_.boxes.size();
    dialog_.RenameVariant();
    EXPECT_EQ(ui_.boxes.size(), boxes);
    EXPECT_EQ(dialog_.GetVariantList()->item(1)->text(), QStringLiteral("en-rUS"));
}

// Each group lists its classes sorted by name; a class's image is its icon
// file with magenta transparent, or a drawn square when the file is missing.
TEST_F(DesignerDialogTest, PaletteListsAreSortedAndClassesShowTheirIconFiles) {
    CLayoutDesignerDialog dialog;
    CWinControlSetting* first = Setting(u"Aaa", u"native_class = RadioButton\nhelper = \"layout_helper.TextView.1\"", false, text_);
    first->category.SetText(u"按钮类");
    const std::string folder = ::testing::TempDir() + "designer-icons/";
    std::filesystem::create_directories(folder);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0xFF, 0x00, 0xFF));
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) picture.setPixelColor(x, y, QColor(0xFF, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "radio.png")));
    first->icon.SetText(gUtf8ToUtf16(folder + "radio.png").c_str());
    check_->icon.SetText(gUtf8ToUtf16(folder + "missing.png").c_str());
    CAndroidWinLayoutGroup group;
    MakeWindow(group);
    LAYOUT_DESIGNER_CONTENT content = Content();
    ASSERT_TRUE(dialog.Load(content, group));
    dialog.GetDrawer()->OnButtonClicked(2);
    CDragableImageListBox* list = dialog.GetDrawer()->GetList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Aaa"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("CheckBox"));

    const QImage shown = dialog.IconOf(first).pixmap(32, 32).toImage();
    ASSERT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(shown.pixel(16, 16)), QColor(0xFF, 0, 0));
    const QImage drawn = dialog.IconOf(check_).pixmap(20, 20).toImage();
    EXPECT_EQ(QColor(drawn.pixel(3, 3)), QColor(0xF5, 0xF0, 0xDD));
}

// Sends a press, a move past the drag distance, a move onto the target and
// a release to the content tree, with the keys held from the first move on.
void DragInTree(CLayoutContentTreeCtrl* tree, QTreeWidgetItem* source, QTreeWidgetItem* target,
                Qt::KeyboardModifiers mods) {
    QWidget* view = tree->viewport();
    auto send = [view](QEvent::Type type, const QPoint& at, Qt::MouseButtons held, Qt::KeyboardModifiers m) {
        QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton, held, m);
        QApplication::sendEvent(view, &event);
    };
    const QPoint start = tree->visualItemRect(source).center();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::NoModifier);
    send(QEvent::MouseMove, start + QPoint(0, 30), Qt::LeftButton, mods);
    const QPoint end = tree->visualItemRect(target).center();
    send(QEvent::MouseMove, end, Qt::LeftButton, mods);
    send(QEvent::MouseButtonRelease, end, Qt::NoButton, mods);
}

std::vector<std::u16string> ChildNames(const CAndroidWinControl* parent) {
    std::vector<std::u16string> names;
    for (int64_t i = 0; i < parent->GetChildCount(); ++i) names.push_back(parent->GetChild(i)->name.GetText());
    return names;
}

// A control dragged in the content tree moves (with Shift: is copied) where
// it is dropped: in front of the target, with Ctrl behind it; what moves is
// what was dragged, not the control it was dropped on.
TEST_F(DesignerDialogTest, ATreeDragMovesOrCopiesWhatWasDragged) {
    dialog_.resize(1100, 800);
    dialog_.findChild<QTabWidget*>()->setCurrentIndex(1);
    DropFromPalette(button_);
    DropFromPalette(button_);
    DropFromPalette(button_);
    QCoreApplication::processEvents();
    ASSERT_EQ(ChildNames(Root()), (std::vector<std::u16string>{u"Button1", u"Button2", u"Button3"}));
    CLayoutContentTreeCtrl* tree = dialog_.GetTree();
    auto item = [&](const char16_t* name) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == QString::fromUtf16(name)) return *it;
        ADD_FAILURE() << "no item " << QString::fromUtf16(name).toStdString();
        return static_cast<QTreeWidgetItem*>(nullptr);
    };
    const uint64_t third = Root()->GetChild(2)->identity;
    DragInTree(tree, item(u"Button3"), item(u"Button1"), Qt::NoModifier);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::u16string>{u"Button3", u"Button1", u"Button2"}));
    EXPECT_EQ(Root()->GetChild(0)->identity, third);
    EXPECT_EQ(dialog_.GetModel().GetSelection(), (std::vector<CAndroidWinControl*>{Root()->GetChild(0)}));

    DragInTree(tree, item(u"Button3"), item(u"Button1"), Qt::ControlModifier);
    EXPECT_EQ(ChildNames(Root()), (std::vector<std::u16string>{u"Button1", u"Button3", u"Button2"}));

    DragInTree(tree, item(u"Button2"), item(u"Button1"), Qt::ShiftModifier);
    ASSERT_EQ(Root()->GetChildCount(), 4);
    EXPECT_EQ(ChildNames(Root())[1], u"Button1");
    EXPECT_EQ(ChildNames(Root())[3], u"Button2");
    // the copy of Button2 stands in front of Button1 under a name of its own
    const std::u16string copy = Root()->GetChild(0)->name.GetText();
    EXPECT_NE(copy, u"Button1");
    EXPECT_NE(copy, u"Button2");
    EXPECT_EQ(Root()->GetChild(0)->class_setting, button_);
}

// F2 in the tree renames the selected control also after the tree was
// filled again (after a rename or an undo), without a click first.
TEST_F(DesignerDialogTest, F2RenamesTheSelectedControlAfterTheTreeIsRefilled) {
    dialog_.findChild<QTabWidget*>()->setCurrentIndex(1);
    DropFromPalette(button_);
    DropFromPalette(button_);
    CLayoutContentTreeCtrl* tree = dialog_.GetTree();
    CAndroidWinControl* second = Root()->GetChild(1);
    dialog_.GetModel().SetSelection({second});
    ASSERT_TRUE(dialog_.GetModel().RenameControl(second, u"甲"));
    dialog_.activateWindow();
    tree->setFocus();
    QCoreApplication::processEvents();
    auto f2_edits_the_selected_control = [&] {
        ASSERT_NE(tree->currentItem(), nullptr);
        SendKey(tree, Qt::Key_F2);
        ASSERT_TRUE(tree->IsEditingLabel());
        ASSERT_EQ(dialog_.GetModel().GetSelection().size(), 1u);
        EXPECT_EQ(tree->ControlOf(tree->currentItem()), dialog_.GetModel().GetSelection()[0]);
        SendKey(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    {
        SCOPED_TRACE("after a rename");
        f2_edits_the_selected_control();
    }
    // the undo of the rename fills the tree again
    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    tree->setFocus();
    {
        SCOPED_TRACE("after an undo");
        f2_edits_the_selected_control();
    }
}

// 取消 or 确定 while the grid's editor holds a text it refuses: one box
// says why, the dialog stays, and the editor is open again on that text;
// the same button again, the text untouched, says why again and the dialog
// stays again. A text it takes is an edit like any other.
TEST_F(DesignerDialogTest, CloseButtonsSettleTheGridsEditorFirst) {
    DropFromPalette(button_);
    CAndroidWinControl* button = Root()->GetChild(0);
    dialog_.GetModel().SetSelection({button});
    dialog_.activateWindow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog_.isActiveWindow());
    auto type_into_size = [&](const char* typed) -> QLineEdit* {
        QLineEdit* line = OpenRowEditor(u"size");
        if (line) line->setText(QString::fromLatin1(typed));
        return line;
    };
    auto click = [](QPushButton* b) {
        const QPoint at = b->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(b->mapToGlobal(at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(b->mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    };
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog_.findChildren<QPushButton*>()) {
        if (b->text().startsWith(QString::fromUtf16(u"取消"))) cancel = b;
        if (b->text().startsWith(QString::fromUtf16(u"确定"))) ok = b;
    }
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(ok, nullptr);
    for (QPushButton* button_clicked : {cancel, ok}) {
        SCOPED_TRACE(button_clicked->text().toStdString());
        ASSERT_NE(type_into_size("12abc"), nullptr);
        const size_t boxes = ui_.boxes.size();
        for (size_t press = 1; press <= 2; ++press) {
            SCOPED_TRACE("press " + std::to_string(press));
            click(button_clicked);
            ASSERT_EQ(ui_.boxes.size(), boxes + press);
            EXPECT_NE(ui_.boxes.back().text.find(u"12abc"), std::u16string::npos)
                << gUtf16ToUtf8(ui_.boxes.back().text);
            EXPECT_TRUE(dialog_.isVisible());
            EXPECT_EQ(dialog_.result(), 0);
            EXPECT_EQ(button->GetAttrValue(u"size"), nullptr);
            QWidget* focus = QApplication::focusWidget();
            auto* line = qobject_cast<QLineEdit*>(focus);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->text(), QStringLiteral("12abc"));
        }
    }
    // a text it takes: 确定 keeps it
    ASSERT_NE(type_into_size("42"), nullptr);
    const size_t boxes = ui_.boxes.size();
    click(ok);
    EXPECT_EQ(ui_.boxes.size(), boxes);
    EXPECT_EQ(dialog_.result(), QDialog::Accepted);
    ASSERT_NE(button->GetAttrValue(u"size"), nullptr);
    EXPECT_EQ(std::u16string(button->GetAttrValue(u"size")), u"42");
}

// A class dragged from the palette onto the content tree: onto the root it
// goes in; onto a control it goes in front, with Ctrl behind it (into it
// for a container).
TEST_F(DesignerDialogTest, PaletteClassesDropOntoTheContentTree) {
    dialog_.resize(1100, 800);
    dialog_.findChild<QTabWidget*>()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    CLayoutContentTreeCtrl* tree = dialog_.GetTree();
    CPADesignerWindow* surface = dialog_.GetSurface();
    auto drop = [&](CWinControlSetting* setting, int row, Qt::KeyboardModifiers mods) {
        QTreeWidgetItemIterator it(tree);
        for (int i = 0; i < row && *it; ++i) ++it;
        ASSERT_NE(*it, nullptr);
        const QPoint at = tree->viewport()->mapToGlobal(tree->visualItemRect(*it).center());
        const QPoint start = dialog_.GetDrawer()->mapToGlobal(QPoint(20, 40));
        ASSERT_TRUE(surface->BeginDrag(setting, start));
        surface->DragMouse(at, false, mods);
        surface->DragMouse(at, true, mods);
    };
    drop(button_, 0, Qt::NoModifier);
    ASSERT_EQ(Root()->GetChildCount(), 1);
    drop(check_, 1, Qt::NoModifier);
    ASSERT_EQ(Root()->GetChildCount(), 2);
    EXPECT_EQ(std::u16string(Root()->GetChild(0)->name.GetText()), u"CheckBox1");
    drop(text_, 1, Qt::ControlModifier);
    ASSERT_EQ(Root()->GetChildCount(), 3);
    EXPECT_EQ(std::u16string(Root()->GetChild(1)->name.GetText()), u"文本视图1");
    drop(linear_, 0, Qt::NoModifier);
    ASSERT_EQ(Root()->GetChildCount(), 4);
    EXPECT_EQ(std::u16string(Root()->GetChild(0)->name.GetText()), u"线性布局1");
    // one undo step each
    dialog_.RunCommand(DESIGNER_CMD_UNDO);
    EXPECT_EQ(Root()->GetChildCount(), 3);
}

// The dialog starts from the stored settings and hands back what the user
// left: the own preview sizes (offered in the combo), the window size, the
// panes, the grid's name column, the preview size and the edited variant.
TEST(DesignerDialogSettingsTest, StartsFromTheStoredSettingsAndHandsBackWhatWasLeft) {
    CFakeUiServices ui;
    DesignerSample sample;
    CAndroidWinLayoutGroup group;
    sample.MakeWindow(group);
    auto* land = new CAndroidWinLayout;
    land->class_setting = sample.linear_;
    land->root_parent_class = sample.frame_;
    land->name.SetHashedText(u"主窗口");
    land->qualifier.SetHashedText(u"land");
    land->identity = group.GetLayout(0)->identity;
    group.layouts.Add(land);
    LAYOUT_DESIGNER_CONTENT content = sample.Content();
    content.user_sizes.Append(gMakePreviewSize(u"平板", 600, 960));
    content.preview_size = 960 | (600 << 16);
    content.last_qualifier = u"land";
    content.window_width = 1000;
    content.window_height = 700;
    content.palette_width = 180;
    content.right_width = 400;
    content.message_height = 120;
    content.grid_name_percent = 35;
    content.clip_child_control = true;
    CLayoutDesignerDialog dialog;
    ASSERT_TRUE(dialog.Load(content, group));
    dialog.show();
    EXPECT_TRUE(dialog.IsClipChildControl());
    QComboBox* sizes = dialog.GetPreviewCombo();
    ASSERT_EQ(sizes->count(), 21);
    EXPECT_EQ(sizes->itemText(18), QString::fromUtf16(u"平板(纵向) 600 x 960"));
    EXPECT_EQ(sizes->currentText(), QString::fromUtf16(u"平板(横向) 960 x 600"));

    LAYOUT_DESIGNER_STATE state = dialog.GetState();
    EXPECT_EQ(state.window_width, 1000);
    EXPECT_EQ(state.window_height, 700);
    EXPECT_EQ(state.palette_width, 180);
    EXPECT_EQ(state.right_width, 400);
    EXPECT_EQ(state.message_height, 120);
    EXPECT_EQ(state.grid_name_percent, 35);
    EXPECT_EQ(state.preview_size, 960 | (600 << 16));
    EXPECT_EQ(state.last_qualifier, u"land");
    ASSERT_EQ(state.user_sizes.GetCount(), 1);
    EXPECT_EQ(std::u16string(state.user_sizes.GetAt(0).name), u"平板");

    // What changes while designing is what is handed back.
    dialog.GetModel().SetCurrentVariant(0);
    sizes->setCurrentIndex(1);
    emit sizes->activated(1);
    dialog.resize(1100, 760);
    state = dialog.GetState();
    EXPECT_EQ(state.last_qualifier, u"");
    EXPECT_EQ(state.preview_size, 480 | (320 << 16));
    EXPECT_EQ(state.window_width, 1100);
    EXPECT_EQ(state.window_height, 760);
    // a maximised window is kept as width 0
    dialog.showMaximized();
    EXPECT_EQ(dialog.GetState().window_width, 0);
}

}  // namespace
