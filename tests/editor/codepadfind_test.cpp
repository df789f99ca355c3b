// Find and replace, the method adder's commands and another plug-in's
// changes in a program viewer of the codepad plug-in's own objects.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QImage>
#include <QWidget>

#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/core/necolumnslots.h"
#include "editor/core/nesettings.h"
#include "editor/nedocument.h"
#include "editor/nemethodadderdlg.h"
#include "editor/neplugin.h"
#include "editor/nevalueeditor.h"
#include "editor/nevalueentry.h"
#include "editor/neviewer.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"

namespace {

// A statement's line, any other element's main text.
std::u16string Text(const CPrgElement* e) {
    return e->GetType() == PRG_STATEMENT ? e->GetStatementLineText().GetText() : e->GetText();
}

// Each test gets a fresh document built here. Its fields are raw pointers to elements the document
// owns, so they are valid only until CloseDocument runs in the destructor. The rows are laid out
// before CreateViewer, so the viewer starts with every element already in rows. find_ is taken
// from the document rather than the viewer, which lets the tests point it at viewers of other
// documents.
class CodepadFindTest : public CCodepadDocTest<> {
protected:
    CodepadFindTest() : CCodepadDocTest(600, 400) {
        // Class 甲 (based on 乙) with a member 按钮 of class 乙 and a method
        // 计算 whose body holds two lines; class 乙 with a virtual method and
        // an event.
        CPrgElementGroup& root = Data().GetRootGroup();
        // The new document's root group must already hold an element at index 1 that can take
        // members in child group 1. It is renamed 甲, and 乙 is set as its value text.
        cls_ = root.GetElementAt(1);
        cls_->SetText(u"甲");
        cls_->SetValueText(u"乙");
        // Index -1 appends, so the button is member 0 and the method member 1. The method adder's
        // event command later looks up the button's type 乙.
        button_ = cls_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
        button_->SetText(u"按钮");
        button_->SetTypeText(u"乙");
        method_ = cls_->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        method_->SetText(u"计算");
        // Both lines hold 甲值 once: at character 0 in the first and at character 5 in the second.
        // The find steps below depend on these positions.
        first_ = Line(u"甲值 = 1");
        second_ = Line(u"乙值 = 甲值");
        base_ = root.InsertNewElement(PRG_CLASS, -1);
        base_->SetText(u"乙");
        CPrgElement* show = base_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        show->SetText(u"显示");
        // Marking 显示 with the attribute @虚拟方法 set to 真 is what makes the adder's virtual-method
        // command offer it for 甲.
        PRG_ELEMENT_ATTR* attr = show->InsertAttribute(0);
        show->SetAttributeName(attr, u"@虚拟方法");
        show->SetAttributeValue(attr, u"真");
        // Subkind 1 with an integer type describes 被单击. The receiver the adder makes for it comes
        // out with subkind 2.
        CPrgElement* click = base_->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
        click->SetText(u"被单击");
        click->SetSubkind(1);
        click->SetTypeText(u"整数");
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        find_ = gQueryInterface<IComDocFindReplace>(doc_);
    }
    // The runners are static hooks. Clearing them keeps one test's pickers from answering dialogs
    // in a later test.
    ~CodepadFindTest() override {
        gSetNEMethodAdderRunner(nullptr);
        gSetNEValueEditorRunner(nullptr);
        CloseDocument();
    }
    // Each line starts as a draft. That is why a replacement in it is followed by a parse.
    CPrgElement* Line(const char16_t* text) {
        CPrgElement* e = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        e->SetText(text);
        e->SetSubkind(PRG_SUBKIND_REPARSE);
        return e;
    }
    // The element of the caret's row and the selected text.
    CPrgElement* CaretElement(CComNEDocViewer* viewer = nullptr) {
        // Null when the caret's row has no row info.
        RowInfo info;
        return Data().GetRowInfo((viewer ? viewer : viewer_)->GetCaret().row, info) ? info.element : nullptr;
    }
    std::u16string Selected() {
        CMemBuffer text;
        // An empty string when nothing is selected at the caret.
        return viewer_->GetTextAtCaret(text) ? std::u16string(text.GetText()) : std::u16string();
    }
    int64_t Find(const char16_t* text, int32_t mode, int32_t* edge = nullptr, const char16_t* replacement = nullptr,
                 int32_t scope = -1) {
        // Scope -1 and a fourth argument of 0 in every step. The tests read the result as 0 for no
        // match, 1 for a selected match and 2 for a replacement followed by a selected match.
        return find_->FindNext(text, replacement, mode, 0, scope, viewer_, edge);
    }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    IComDocFindReplace* find_ = nullptr;
    CPrgElement* cls_;
    CPrgElement* button_;
    CPrgElement* method_;
    CPrgElement* first_;
    CPrgElement* second_;
    CPrgElement* base_;
};

TEST_F(CodepadFindTest, StepsSelectMatchesAndTellWhenTheEdgeIsPassed) {
    ASSERT_NE(find_, nullptr);
    // The scope names form one string with each name between bars, so a whole name is searched for
    // with its bars.
    EXPECT_NE(std::u16string(find_->GetScopeNames()).find(u"|>> 参数定义表|"), std::u16string::npos);
    int32_t edge = -1;
    // The caret starts before both lines, so the first forward step selects the match in first_
    // without passing an edge.
    ASSERT_EQ(Find(u"甲值", kFindModeNext, &edge), 1);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(CaretElement(), first_);
    EXPECT_EQ(Selected(), u"甲值");
    ASSERT_EQ(Find(u"甲值", kFindModeNext, &edge), 1);
    EXPECT_EQ(CaretElement(), second_);
    // Forward steps leave the caret after the match. In "乙值 = 甲值" the match starts at 5 and is 2
    // long, so the caret is at 7.
    EXPECT_EQ(viewer_->GetCaret().character, 7);
    EXPECT_EQ(edge, 0);
    // Past the end: back at the first, with the edge reached.
    ASSERT_EQ(Find(u"甲值", kFindModeNext, &edge), 1);
    EXPECT_EQ(CaretElement(), first_);
    EXPECT_EQ(edge, 1);
    // Backward from the first: around the start to the second.
    ASSERT_EQ(Find(u"甲值", kFindModePrevious, &edge), 1);
    EXPECT_EQ(CaretElement(), second_);
    EXPECT_EQ(edge, 1);
    // Backward steps leave the caret at the start of the match (5 here), so the next backward step
    // searches in front of it.
    EXPECT_EQ(viewer_->GetCaret().character, 5);
    // Nothing to find.
    EXPECT_EQ(Find(u"丁", kFindModeNext, &edge), 0);
    // A failed search also writes the edge, as 0.
    EXPECT_EQ(edge, 0);
    // A viewer of another document finds nothing here.
    CComNEDocument* other = doc_->Clone();
    ASSERT_NE(other, nullptr);
    QWidget other_parent;
    CFakeViewerOwner other_owner;
    CComQDocViewer* foreign = other->CreateViewer(&other_parent, &other_owner);
    // The viewer belongs to the clone, so this document's finder finds nothing through it,
    // although the clone holds the same text.
    EXPECT_EQ(find_->FindNext(u"甲值", nullptr, kFindModeNext, 0, -1, foreign, nullptr), 0);
    other->Release();
}

TEST_F(CodepadFindTest, ReplacingTheSelectedMatchAndAll) {
    ASSERT_EQ(Find(u"甲值", kFindModeNext), 1);
    // The selected match is replaced, then the next one selected.
    EXPECT_EQ(Find(u"甲值", kFindModeNext, nullptr, u"丙值"), 2);
    EXPECT_EQ(Text(first_), u"丙值 = 1");
    // The changed line is parsed again.
    EXPECT_FALSE(first_->NeedsReparse());
    // The parse that follows the replacement fills in the line's arguments, so the line is no
    // longer a draft.
    EXPECT_EQ(first_->GetArgumentCount(), 2);
    EXPECT_EQ(CaretElement(), second_);
    EXPECT_EQ(Selected(), u"甲值");
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(Text(first_), u"甲值 = 1");

    // Replace all: one undo step.
    const int64_t position = Data().GetUndoLog().GetPosition();
    // 值 appears once in the first line and twice in the second, so replace-all reports 3.
    EXPECT_EQ(find_->FindNext(u"值", u"数", kFindModeAll, 0, -1, viewer_, nullptr), 3);
    EXPECT_EQ(Text(first_), u"甲数 = 1");
    EXPECT_EQ(Text(second_), u"乙数 = 甲数");
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    // The undo position returns to the value taken before replace-all, so all three replacements
    // formed one step.
    EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
    EXPECT_EQ(Text(second_), u"乙值 = 甲值");

    // Read-only: nothing replaced.
    doc_->SetReadOnly(true);
    EXPECT_EQ(find_->FindNext(u"值", u"数", kFindModeAll, 0, -1, viewer_, nullptr), 0);
    // The replacing step returns 0 even though a match exists, so a read-only document also
    // refuses single replacements.
    EXPECT_EQ(Find(u"甲值", kFindModeNext, nullptr, u"数"), 0);
    EXPECT_EQ(Text(second_), u"乙值 = 甲值");
}

TEST_F(CodepadFindTest, EscEndsHighlightingInEveryViewerAndKeepsTheCarets) {
    CFakeViewerOwner second_owner;
    QWidget second_parent;
    auto* other = static_cast<CComNEDocViewer*>(doc_->CreateViewer(&second_parent, &second_owner));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->GoToElement(second_->GetId()));
    window_->resize(800, 600);
    // GetColour is reached through a const_cast on the settings pointer. Pixels of that colour are
    // what this test counts as highlighted.
    const uint32_t bgr = const_cast<CNEDocSetting*>(Data().GetSettings())->GetColour(13);
    auto marked = [&] { return gCountWindowPixels(window_, bgr); };
    const int unmarked = marked();
    ASSERT_EQ(Find(u"甲值", kFindModeNext), 1);
    // The update mode returns 0 here but turns the document's highlighting on. That highlighting
    // is what the pixel count below detects.
    EXPECT_EQ(find_->FindNext(u"甲值", nullptr, kFindModeUpdate, 0, -1, viewer_, nullptr), 0);
    EXPECT_TRUE(Data().highlight_on);
    // The margin of 20 pixels is there so that a tiny difference in drawing cannot pass as
    // highlighting.
    EXPECT_GT(marked(), unmarked + 20);
    const NE_CARET caret = viewer_->GetCaret(), anchor = viewer_->GetAnchor(), other_caret = other->GetCaret();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes only to the first window. The checks below show that it also clears the second
    // viewer's highlighting and moves no caret or anchor.
    QApplication::sendEvent(window_, &esc);
    EXPECT_FALSE(Data().highlight_on);
    EXPECT_EQ(marked(), unmarked);
    EXPECT_EQ(viewer_->GetCaret(), caret);
    EXPECT_EQ(viewer_->GetAnchor(), anchor);
    EXPECT_EQ(other->GetCaret(), other_caret);
    EXPECT_EQ(CaretElement(other), second_);
    // EndFind ends it as well.
    find_->FindNext(u"甲值", nullptr, kFindModeUpdate, 0, -1, viewer_, nullptr);
    find_->EndFind();
    EXPECT_FALSE(Data().highlight_on);
    other->Close(0);
}

TEST_F(CodepadFindTest, AnotherPlugInsStepIsAlwaysClosedAndStaysInItsDocument) {
    // Both interfaces are implemented by the viewer itself.
    IComNEDocModifier* modifier = viewer_;
    INEDocViewer* access = viewer_;
    EXPECT_EQ(access->GetOwnerViewer(), static_cast<CComQDocViewer*>(viewer_));
    EXPECT_EQ(access->GetOwnerViewer()->GetViewerOwner(), &owner_);
    CMemBuffer state;
    // A wrong-length state still closes the step: typing works again.
    ASSERT_EQ(modifier->SaveViewState(&state), 1);
    EXPECT_EQ(state.GetLength(), 104);
    EXPECT_FALSE(viewer_->BeginEditGroup(0));
    CMemBuffer wrong;
    wrong.Resize(10);
    // A buffer of the wrong length is not restored as a view state, yet the step closes, because
    // BeginEditGroup succeeds again.
    modifier->RestoreViewState(&wrong);
    ASSERT_TRUE(viewer_->BeginEditGroup(0));
    viewer_->EndEditGroup(false, 0);
    ASSERT_EQ(modifier->SaveViewState(&state), 1);
    // A null state also closes the step, and no edit stays pending.
    modifier->RestoreViewState(nullptr);
    EXPECT_FALSE(Data().GetUndoLog().IsEditPending());

    // Elements of another document are refused.
    CComNEDocument* other = doc_->Clone();
    ASSERT_NE(other, nullptr);
    CPrgElement* foreign = other->GetData().GetRootGroup().GetElementAt(1);
    ASSERT_EQ(modifier->SaveViewState(&state), 1);
    EXPECT_EQ(modifier->InsertNewElement(foreign, 1), nullptr);
    EXPECT_EQ(modifier->RemoveElement(foreign), 0);
    EXPECT_EQ(modifier->MoveElement(foreign, method_, 0), 0);
    EXPECT_EQ(modifier->MoveElement(first_, foreign, 0), 0);
    // Kind 4: a member variable in front of a member; not in front of a line.
    CPrgElement* member = modifier->InsertNewElement(method_, 4);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetType(), PRG_VARIABLE);
    EXPECT_EQ(cls_->GetChildGroup(1)->GetElementAt(1), member);
    EXPECT_EQ(modifier->InsertNewElement(first_, 4), nullptr);
    modifier->RestoreViewState(&state);
    // The clone's class still has its two members, so inserting into this document left the clone
    // alone.
    EXPECT_EQ(other->GetData().GetRootGroup().GetElementAt(1)->GetChildCount(1), 2);
    other->Release();

    // Read-only: no step.
    CFakeUiServices ui;
    doc_->SetReadOnly(true);
    // A read-only document opens no step.
    EXPECT_EQ(modifier->SaveViewState(&state), 0);
}

// The method adder: picks through a runner instead of a modal run.
struct AdderPick {
    static inline std::u16string label;
    static inline std::u16string button;
    static inline std::u16string description;
    static bool Run(CMethodAdderDialog& dialog) {
        QTreeWidget* tree = dialog.GetTree();
        for (int c = 0; c < tree->topLevelItemCount(); ++c)
            for (int m = 0; m < tree->topLevelItem(c)->childCount(); ++m)
                if (tree->topLevelItem(c)->child(m)->text(0).toStdU16String() == label)
                    tree->setCurrentItem(tree->topLevelItem(c)->child(m));
        button = dialog.GetOkButton()->text().toStdU16String();
        description = dialog.GetDescription()->toPlainText().toStdU16String();
        dialog.OnOk();
        // The caller sees true only when OnOk accepted the dialog.
        return dialog.result() == QDialog::Accepted;
    }
};

TEST_F(CodepadFindTest, MethodAdderCommandsAddOrJump) {
    gSetNEMethodAdderRunner(&AdderPick::Run);
    ASSERT_TRUE(viewer_->GoToElement(cls_->GetId()));
    FUNCTION_STATE state{};
    // Passing a state only queries the command's state and label. Passing null runs it.
    ASSERT_TRUE(viewer_->RunFunctionCommand(22, &state));
    EXPECT_EQ(state.flags, 0u);
    EXPECT_EQ(std::u16string(state.text), u"添加\"甲\"的虚拟方法(&V)");
    // 23 needs the caret on a member variable of a class type.
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, &state));
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));

    const int64_t members = cls_->GetChildCount(1);
    AdderPick::label = u"显示";
    ASSERT_TRUE(viewer_->RunFunctionCommand(22, nullptr));
    EXPECT_EQ(AdderPick::button, u"添加(&A)");
    EXPECT_EQ(AdderPick::description.substr(0, 9), u"虚拟方法名: 显示");
    ASSERT_EQ(cls_->GetChildCount(1), members + 1);
    // The added method is appended after the existing members, and the caret is moved onto it.
    CPrgElement* added = cls_->GetChildGroup(1)->GetElementAt(members);
    EXPECT_EQ(Text(added), u"显示");
    EXPECT_EQ(CaretElement(), added);
    // Once more: it exists now, so the button jumps and nothing is added.
    ASSERT_TRUE(viewer_->GoToElement(cls_->GetId()));
    // Once 显示 exists, the tree lists it with " *" after its name. Picking that item turns the OK
    // button into a jump.
    AdderPick::label = u"显示 *";
    ASSERT_TRUE(viewer_->RunFunctionCommand(22, nullptr));
    EXPECT_EQ(AdderPick::button, u"跳转(&G)");
    EXPECT_EQ(cls_->GetChildCount(1), members + 1);
    EXPECT_EQ(CaretElement(), added);
    // One undo removes the method the adder added, so the add was a single step.
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(cls_->GetChildCount(1), members);

    // Event receivers of the button's class.
    ASSERT_TRUE(viewer_->GoToElement(button_->GetId()));
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, &state));
    EXPECT_EQ(state.flags, 0u);
    EXPECT_EQ(std::u16string(state.text), u"添加\"按钮\"的事件接收方法(&E)");
    AdderPick::label = u"乙_被单击";
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, nullptr));
    ASSERT_EQ(cls_->GetChildCount(1), members + 1);
    added = cls_->GetChildGroup(1)->GetElementAt(members);
    EXPECT_EQ(Text(added), u"乙_被单击");
    EXPECT_EQ(added->GetSubkind(), 2);
    // The receiver gets one parameter in child group 0, whose data type is the button's class 乙.
    ASSERT_EQ(added->GetChildCount(0), 1);
    EXPECT_EQ(std::u16string(added->GetChildGroup(0)->GetElementAt(0)->GetDataTypeText()), u"乙");

    // A member of a basic type has no events; one of a class that cannot be
    // found beeps.
    CFakeUiServices ui;
    CPrgElement* count = cls_->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    count->SetText(u"个数");
    count->SetTypeText(u"整数");
    CPrgElement* lost = cls_->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 0);
    lost->SetText(u"丢失");
    lost->SetTypeText(u"不存在的类");
    Data().LayoutRows(true);
    viewer_->OnDocumentUpdated(false, true);
    ASSERT_TRUE(viewer_->GoToElement(count->GetId()));
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, &state));
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));
    ASSERT_TRUE(viewer_->GoToElement(lost->GetId()));
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, &state));
    EXPECT_EQ(state.flags, 0u);
    ASSERT_TRUE(viewer_->RunFunctionCommand(23, nullptr));
    EXPECT_EQ(ui.beeps.size(), 1u);
    // The receiver added above plus 个数 and 丢失 make members + 3. The beeping run added nothing.
    EXPECT_EQ(cls_->GetChildCount(1), members + 3);

    // A class item selected: a message, and the dialog stays.
    AdderPick::label = u"";
    ASSERT_TRUE(viewer_->GoToElement(cls_->GetId()));
    ASSERT_TRUE(viewer_->RunFunctionCommand(22, nullptr));
    EXPECT_EQ(cls_->GetChildCount(1), members + 3);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, u"没有选择任何方法定义成员");
    EXPECT_EQ(AdderPick::description, u"基础类名: 乙\n\n");
}

// Column widths dragged with the mouse.
class CodepadColumnTest : public CodepadFindTest {
protected:
    void Mouse(QEvent::Type type, int32_t x, int32_t y, Qt::MouseButton button = Qt::LeftButton) {
        // While pressing and moving, the button stays held. On release, no button is held.
        QMouseEvent event(type, QPointF(x, y), window_->mapToGlobal(QPointF(x, y)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(window_, &event);
    }
    // Drags the member variable's initial-value divider by dx (Esc first
    // when cancel).
    void Drag(int32_t to_x, bool cancel = false) {
        // The press lands on the divider as last measured. The move and the release go to to_x,
        // which is an absolute x and not an offset.
        Mouse(QEvent::MouseButtonPress, divider_, y_);
        Mouse(QEvent::MouseMove, to_x, y_);
        if (cancel) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window_, &esc);
        }
        Mouse(QEvent::MouseButtonRelease, to_x, y_);
    }
    void Measure() {
        // Divider positions belong to the button's first entry row. The press point is 4 pixels
        // above the next row's top, which keeps it inside that row.
        const int64_t row = gGetFirstEntryRow(button_);
        int32_t row_kind = 0;
        int cell = 0;
        ASSERT_TRUE(gGetCellIndexOfKind(button_, NE_CELL_INITIAL_VALUE, &row_kind, &cell));
        ASSERT_TRUE(viewer_->GetColumnDivider(row, cell, &divider_, &left_));
        int32_t next_top = 0;
        ASSERT_TRUE(viewer_->GetRowTop(row + 1, &next_top));
        y_ = next_top - 4;
    }
    // Slot 1 of the button's column slots. 0 means no width is stored.
    uint32_t Width() { return gGetNEColumnSlot(button_, 1); }

    int32_t divider_ = 0, left_ = 0, y_ = 0;
};

TEST_F(CodepadColumnTest, DragsStoreWidthsAndUndoAsOneStep) {
    window_->resize(1000, 600);
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    Measure();
    ASSERT_GT(divider_, left_);
    // Cancelled, or moved by 3 pixels: nothing.
    Drag(divider_ + 40, true);
    // A drag cancelled with Esc stores nothing.
    EXPECT_EQ(Width(), 0u);
    Drag(divider_ + 3);
    // A move of 3 pixels does not count as a drag and leaves no undo step.
    EXPECT_EQ(Width(), 0u);
    EXPECT_FALSE(Data().GetUndoLog().CanUndo());
    // A press inside the cell moves the caret instead.
    Mouse(QEvent::MouseButtonPress, left_ + 8, y_);
    Mouse(QEvent::MouseButtonRelease, left_ + 8, y_);
    EXPECT_EQ(CaretElement(), button_);
    EXPECT_EQ(Width(), 0u);

    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    Drag(divider_ + 60);
    const uint32_t wider = Width();
    EXPECT_NE(wider, 0u);
    // A stored width moves the divider, so Measure must run again before the next drag starts from
    // it.
    Measure();
    Drag(divider_ - 30);
    EXPECT_NE(Width(), 0u);
    EXPECT_LT(Width(), wider);
    // Under 4 pixels wide: no stored width.
    Measure();
    // This drag leaves the cell under 4 pixels wide, so the stored width is cleared rather than
    // kept.
    Drag(left_ + 2);
    EXPECT_EQ(Width(), 0u);
    // Four drags of one column: one step, and the caret back on the table.
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    Measure();
    Drag(divider_ + 20);
    EXPECT_NE(Width(), 0u);
    // The four drags of this column since 838 undo together in one step. The width returns to none
    // and nothing is left to undo.
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(Width(), 0u);
    EXPECT_FALSE(Data().GetUndoLog().CanUndo());
    EXPECT_EQ(CaretElement(), button_);
}

// The value editor command on initial values and attribute values.
struct ValueEdit {
    // The attribute indices the runner was called with: -1 for the initial value, otherwise the
    // attribute's index.
    static inline std::vector<int64_t> calls;
    static bool Run(CPrgElement*, int64_t attribute, CComNEDocViewer*, std::u16string& text) {
        calls.push_back(attribute);
        text += u"!";
        return true;
    }
};

TEST_F(CodepadFindTest, ValueEditorCommandWritesTheEditedText) {
    ValueEdit::calls.clear();
    button_->SetValueText(u"空对象");
    // Two empty attributes are inserted, and only the second gets a name and value. The command
    // must therefore pick the attribute by the caret's row, not the first one.
    for (int i = 0; i < 2; ++i) button_->InsertAttribute(i);
    button_->SetAttributeName(button_->GetAttributeAt(1), u"@宽度");
    button_->SetAttributeValue(button_->GetAttributeAt(1), u"10");
    Data().LayoutRows(true);
    // The viewer is told of the new layout, so the button's entry now spans a second row that
    // holds the second attribute.
    viewer_->OnDocumentUpdated(false, true);
    const int64_t row = gGetFirstEntryRow(button_);
    auto cell_of = [&](int32_t kind) {
        int32_t row_kind = 0;
        int cell = 0;
        EXPECT_TRUE(gGetCellIndexOfKind(button_, kind, &row_kind, &cell));
        return cell;
    };
    FUNCTION_STATE state{};
    // The name cell has no value to edit.
    viewer_->SetCaret(NE_CARET{row, cell_of(NE_CELL_NAME), 0}, false);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, &state));
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));
    // Without a runner of its own the command opens the value editor dialog;
    // cancelled, it changes nothing.
    int dialogs = 0;
    // Runner() returns the dialog's static hook. It is reset at 903 so that the later runs go
    // through the runner set with gSetNEValueEditorRunner.
    CValueEditorDialog::Runner() = [&dialogs](CValueEditorDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    viewer_->SetCaret(NE_CARET{row, cell_of(NE_CELL_INITIAL_VALUE), 1}, false);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, &state));
    EXPECT_EQ(state.flags, 0u);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, nullptr));
    EXPECT_EQ(dialogs, 1);
    // A rejected dialog leaves the text as it was.
    EXPECT_EQ(std::u16string(button_->GetRemarkText()), u"空对象");
    CValueEditorDialog::Runner() = nullptr;

    gSetNEValueEditorRunner(&ValueEdit::Run);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, nullptr));
    EXPECT_EQ(std::u16string(button_->GetRemarkText()), u"空对象!");
    // The second attribute's value, on the entry's second line.
    viewer_->SetCaret(NE_CARET{row + 1, cell_of(NE_CELL_ATTR_VALUE), 0}, false);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, nullptr));
    EXPECT_EQ(std::u16string(button_->GetAttributeAt(1)->GetValue()), u"10!");
    // Editing the attribute's value leaves the caret on the entry's second row.
    EXPECT_EQ(viewer_->GetCaret().row, row + 1);
    EXPECT_EQ(ValueEdit::calls, (std::vector<int64_t>{-1, 1}));
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(std::u16string(button_->GetAttributeAt(1)->GetValue()), u"10");
    // Each edit was its own undo step: the first undo restored only the attribute, and this one
    // restores the initial value.
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(std::u16string(button_->GetRemarkText()), u"空对象");
    // Read-only: disabled.
    doc_->SetReadOnly(true);
    ASSERT_TRUE(viewer_->RunFunctionCommand(8, &state));
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));
}

}  // namespace
