// The viewer's commands by id, as the menu and hot keys run them: the new
// rows of the insert commands, folding, the bracket jump and going to a
// definition, each with its menu state.
#include <gtest/gtest.h>

#include <QWidget>

#include <set>
#include <string>

#include "codepadfixture.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "progdoc/prgelement.h"

namespace {

// Package, class 甲 { member 成员 (with one attribute); method 计算 (参)
// { "成员 = f(a[1], \")\")", "返回" } }.
class CodepadCommandsTest : public CCodepadClassTest {
protected:
    CodepadCommandsTest() : CCodepadClassTest(600, 400) {
        first_ = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        first_->SetText(u"成员 = f(a[1], \")\")");
        second_ = method_->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        second_->SetText(u"返回");
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
    }
    CPrgElement* CaretElement() {
        RowInfo info;
        return Data().GetRowInfo(viewer_->GetCaret().row, info) ? info.element : nullptr;
    }
    bool Enabled(int64_t id) {
        FUNCTION_STATE state{};
        EXPECT_TRUE(viewer_->RunCommand(id, &state));
        return !(state.flags & kFunctionStateDisabled);
    }
    void Run(int64_t id) { ASSERT_TRUE(viewer_->RunCommand(id, nullptr)); }

    CPrgElement *first_, *second_;
};

// Where each insert command puts its new element; the caret goes onto it
// and one undo takes it away again.
TEST_F(CodepadCommandsTest, NewRowsLandByTheCaretsElement) {
    enum At { kPackage, kClass, kMember, kMethod, kParameter, kFirst, kSecond };
    struct Case {
        const char* name;
        int64_t command;
        At caret;
        int32_t type;
        At owner;  // kPackage: the root group
        int group;
        int64_t index;  // -1: the group's end
    } cases[] = {
        {"class after the top level", 15, kSecond, PRG_CLASS, kPackage, 0, 2},
        {"constant at the class's start", 16, kClass, PRG_CONSTANT, kClass, 1, 0},
        {"constant at a member", 16, kMethod, PRG_CONSTANT, kClass, 1, 1},
        {"local constant at a statement", 16, kSecond, PRG_CONSTANT, kMethod, 1, 1},
        {"member variable at a member", 17, kMember, PRG_VARIABLE, kClass, 1, 0},
        {"local variable at a statement", 17, kFirst, PRG_VARIABLE, kMethod, 1, 0},
        {"local variable from a parameter", 17, kParameter, PRG_VARIABLE, kMethod, 1, 0},
        {"parameter at a parameter", 19, kParameter, PRG_VARIABLE, kMethod, 0, 0},
        {"parameter from the method", 19, kMethod, PRG_VARIABLE, kMethod, 0, 0},
        {"parameter from a statement", 19, kSecond, PRG_VARIABLE, kMethod, 0, -1},
        {"method after the class member", 18, kSecond, PRG_METHOD, kClass, 1, 2},
        {"blank line after a statement", 14, kFirst, PRG_STATEMENT, kMethod, 1, 1},
        {"comment line before a method", 13, kMethod, PRG_COMMENT, kClass, 1, 1},
        {"comment line after a method", 14, kMethod, PRG_COMMENT, kClass, 1, 2},
    };
    CPrgElement* const elements[] = {package_, class_, member_, method_, parameter_, first_, second_};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(viewer_->GoToElement(elements[c.caret]->GetId()));
        ASSERT_TRUE(Enabled(c.command));
        CPrgElementGroup* group = c.owner == kPackage ? &Data().GetRootGroup()
                                                      : elements[c.owner]->GetOrCreateChildGroup(c.group);
        const int64_t count = group->GetCount();
        const int64_t position = Data().GetUndoLog().GetPosition();
        Run(c.command);
        ASSERT_EQ(group->GetCount(), count + 1);
        CPrgElement* added = group->GetElementAt(c.index < 0 ? count : c.index);
        EXPECT_EQ(added->GetType(), c.type);
        EXPECT_EQ(CaretElement(), added);
        EXPECT_EQ(viewer_->GetCaret().row, gGetFirstEntryRow(added));
        if (c.type == PRG_CLASS) {
            ASSERT_EQ(added->GetChildCount(1), 1);
            EXPECT_EQ(added->GetChildGroup(1)->GetElementAt(0)->GetType(), PRG_COMMENT);
            EXPECT_EQ(std::u16string(added->GetChildGroup(1)->GetElementAt(0)->GetText()), u"");
        }
        // One step: undone and gone.
        ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
        EXPECT_EQ(group->GetCount(), count);
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
    }
}

TEST_F(CodepadCommandsTest, InsertCommandStatesFollowTheCaret) {
    // On the package line: no class around, no method.
    ASSERT_TRUE(viewer_->GoToElement(package_->GetId()));
    EXPECT_FALSE(Enabled(16));
    EXPECT_FALSE(Enabled(17));
    EXPECT_FALSE(Enabled(18));
    EXPECT_FALSE(Enabled(19));
    EXPECT_TRUE(Enabled(15));
    EXPECT_TRUE(Enabled(20));
    // On the class: members yes, parameters no.
    ASSERT_TRUE(viewer_->GoToElement(class_->GetId()));
    EXPECT_TRUE(Enabled(16));
    EXPECT_TRUE(Enabled(18));
    EXPECT_FALSE(Enabled(19));
    // Inside the method every insert command works.
    ASSERT_TRUE(viewer_->GoToElement(second_->GetId()));
    for (int64_t id : {15, 16, 17, 18, 19}) EXPECT_TRUE(Enabled(id)) << id;
    // A disabled command does nothing.
    ASSERT_TRUE(viewer_->GoToElement(package_->GetId()));
    const int64_t count = Data().GetRootGroup().GetCount();
    Run(19);
    EXPECT_EQ(Data().GetRootGroup().GetCount(), count);
    // A read-only document allows none of them.
    Data().SetReadOnly(true);
    ASSERT_TRUE(viewer_->GoToElement(second_->GetId()));
    for (int64_t id : {13, 14, 15, 16, 17, 18, 19, 20}) EXPECT_FALSE(Enabled(id)) << id;
    // Folding only changes the view.
    EXPECT_TRUE(Enabled(4));
    EXPECT_TRUE(Enabled(5));
}

TEST_F(CodepadCommandsTest, FoldAndUnfoldTheCaretRowAndTheSelection) {
    const int64_t rows = Data().GetRowCount();
    // A method's header row folds its body; the caret stays on the header.
    const int64_t header = RowOf(method_, NE_ROW_METHOD_HEADER);
    ASSERT_GE(header, 0);
    viewer_->SetCaret(NE_CARET{header, 0, 0}, false);
    Run(5);
    EXPECT_TRUE(method_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(RowOf(first_, NE_ROW_STATEMENT), -1);
    EXPECT_LT(Data().GetRowCount(), rows);
    EXPECT_EQ(viewer_->GetCaret().row, RowOf(method_, NE_ROW_METHOD_HEADER));
    Run(4);
    EXPECT_FALSE(method_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(Data().GetRowCount(), rows);

    // An entry row folds the element's attributes.
    ASSERT_TRUE(viewer_->GoToElement(member_->GetId()));
    Run(5);
    EXPECT_TRUE(member_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_EQ(CaretElement(), member_);
    Run(4);
    EXPECT_FALSE(member_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);

    // A statement row without arguments: nothing to fold.
    ASSERT_TRUE(viewer_->GoToElement(second_->GetId()));
    const int32_t flags = second_->GetViewFlags();
    Run(5);
    Run(4);
    EXPECT_EQ(second_->GetViewFlags(), flags);

    // A selection from the member to the method's first statement: the
    // member's attributes and the method's body.
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(member_), 0, 0}, false);
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(first_), 0, 0}, true);
    Run(5);
    EXPECT_TRUE(member_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_TRUE(method_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_FALSE(viewer_->HasSelection());
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(member_), 0, 0}, false);
    viewer_->SetCaret(NE_CARET{gGetFirstEntryRow(method_), 0, 0}, true);
    Run(4);
    EXPECT_FALSE(member_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED);
    EXPECT_FALSE(method_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(Data().GetRowCount(), rows);

    // A new member of a folded class opens the class to show it.
    viewer_->SetCaret(NE_CARET{RowOf(class_, NE_ROW_CLASS_HEADER), 0, 0}, false);
    Run(5);
    ASSERT_TRUE(class_->GetViewFlags() & PRG_VIEW_FOLDED);
    ASSERT_TRUE(viewer_->GoToElement(class_->GetId()));
    Run(16);
    EXPECT_FALSE(class_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(CaretElement(), class_->GetChildGroup(1)->GetElementAt(0));
}

TEST_F(CodepadCommandsTest, ArgumentsShowForOneStatementAtATime) {
    // Both statements get an argument leaf, hidden.
    for (CPrgElement* s : {first_, second_}) {
        s->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"参数");
        s->SetViewFlags(s->GetViewFlags() | PRG_VIEW_FOLDED);
    }
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    Run(4);
    EXPECT_FALSE(first_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_TRUE(second_->GetViewFlags() & PRG_VIEW_FOLDED);
    ASSERT_TRUE(viewer_->GoToElement(second_->GetId()));
    Run(4);
    EXPECT_FALSE(second_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_TRUE(first_->GetViewFlags() & PRG_VIEW_FOLDED);
    EXPECT_EQ(CaretElement(), second_);
    Run(5);
    EXPECT_TRUE(second_->GetViewFlags() & PRG_VIEW_FOLDED);
}

// With the caret at a bracket, it and its partner are painted over the
// matched-bracket brush; nowhere else, and not with bracket matching off.
TEST_F(CodepadCommandsTest, TheBracketAtTheCaretAndItsPartnerAreMarked) {
    auto* window = static_cast<QWidget*>(viewer_->GetWindowHandle());
    window->resize(600, 400);
    auto* settings = const_cast<CNEDocSetting*>(Data().GetSettings());
    auto marked = [&] { return gCountWindowPixels(window, settings->GetColour(18)); };
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    const int64_t row = viewer_->GetCaret().row;
    viewer_->SetCaret(NE_CARET{row, 0, 2}, false);  // at no bracket
    const int unmarked = marked();
    // "(" at 6 with ")" at 16; "[" at 8 with "]" at 10; a quoted ")" is none.
    viewer_->SetCaret(NE_CARET{row, 0, 6}, false);
    const int pair = marked();
    EXPECT_GT(pair, unmarked + 40);
    viewer_->SetCaret(NE_CARET{row, 0, 11}, false);  // just after "]"
    EXPECT_GT(marked(), unmarked + 40);
    viewer_->SetCaret(NE_CARET{row, 0, 14}, false);
    EXPECT_EQ(marked(), unmarked);
    settings->SetSwitch(NE_SWITCH_BRACKET_MATCHING, false);
    viewer_->SetCaret(NE_CARET{row, 0, 6}, false);
    EXPECT_EQ(marked(), unmarked);
}

TEST_F(CodepadCommandsTest, BracketJumpAndSelectToTheMatch) {
    // "成员 = f(a[1], \")\")": "(" at 6, "[" at 8, "]" at 10, ")" at 16;
    // the quoted ")" at 14 is no bracket.
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    const int64_t row = viewer_->GetCaret().row;
    struct Case {
        int64_t from;
        int64_t to;
    } jumps[] = {{6, 16}, {16, 6}, {17, 6}, {8, 10}, {11, 8}};
    for (const Case& c : jumps) {
        SCOPED_TRACE(c.from);
        viewer_->SetCaret(NE_CARET{row, 0, c.from}, false);
        EXPECT_TRUE(Enabled(9));
        Run(9);
        EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, c.to}));
        EXPECT_FALSE(viewer_->HasSelection());
    }
    // Not at a bracket, or at a quoted one: the caret stays.
    for (int64_t from : {2, 14}) {
        viewer_->SetCaret(NE_CARET{row, 0, from}, false);
        Run(9);
        EXPECT_EQ(viewer_->GetCaret().character, from);
    }
    // Selecting takes both brackets in, either way.
    viewer_->SetCaret(NE_CARET{row, 0, 6}, false);
    Run(10);
    EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{row, 0, 6}));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 17}));
    viewer_->SetCaret(NE_CARET{row, 0, 10}, false);
    Run(10);
    EXPECT_EQ(viewer_->GetAnchor(), (NE_CARET{row, 0, 11}));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{row, 0, 8}));
}

TEST_F(CodepadCommandsTest, GoToTheDefinitionOfTheNameAtTheCaret) {
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    const int64_t row = viewer_->GetCaret().row;
    viewer_->SetCaret(NE_CARET{row, 0, 1}, false);
    FUNCTION_STATE state{};
    ASSERT_TRUE(viewer_->RunCommand(21, &state));
    EXPECT_FALSE(state.flags & kFunctionStateDisabled);
    EXPECT_EQ(std::u16string(state.text), u"跳到\"成员\"定义位置(&G)");
    Run(21);
    EXPECT_EQ(CaretElement(), member_);
    EXPECT_EQ(viewer_->GetCaret().row, gGetFirstEntryRow(member_));

    // A blank: no name, the plain caption, disabled.
    ASSERT_TRUE(viewer_->GoToElement(first_->GetId()));
    viewer_->SetCaret(NE_CARET{row, 0, 3}, false);
    state = FUNCTION_STATE{};
    ASSERT_TRUE(viewer_->RunCommand(21, &state));
    EXPECT_TRUE(state.flags & kFunctionStateDisabled);
    EXPECT_EQ(std::u16string(state.text), u"跳到定义位置(&G)");
    // A built-in word has no definition to go to.
    ASSERT_TRUE(viewer_->GoToElement(second_->GetId()));
    state = FUNCTION_STATE{};
    ASSERT_TRUE(viewer_->RunCommand(21, &state));
    EXPECT_TRUE(state.flags & kFunctionStateDisabled);
    Run(21);
    EXPECT_EQ(CaretElement(), second_);
}

// 换行内缩: the line breaks at the caret and the new part, with the lines
// after it, moves out of an enclosing statement.
TEST_F(CodepadCommandsTest, BreakAndOutdentSplitsAtTheCaret) {
    CPrgElement* inner = second_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
    inner->SetText(u"甲乙");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    ASSERT_TRUE(viewer_->GoToElement(inner->GetId()));
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 1}, false);
    ASSERT_TRUE(Enabled(3));
    Run(3);
    EXPECT_EQ(std::u16string(inner->GetStatementLineText().GetText()), u"甲");
    ASSERT_EQ(method_->GetChildCount(1), 3);
    CPrgElement* moved = method_->GetChildGroup(1)->GetElementAt(2);
    EXPECT_EQ(std::u16string(moved->GetStatementLineText().GetText()), u"乙");
    EXPECT_EQ(CaretElement(), moved);
}

}  // namespace
