// What a selection does when it is replaced, as a user meets it with keys
// and the mouse: a method's return rows show selected exactly when Delete
// takes the method; after a deletion the caret stands where the selection
// started (or on what follows what was deleted there), so that what is
// typed next lands there; typing over a selection and a paste go in whole
// or not at all, say why when they are refused, and a paste's control
// characters (NUL too) never act as keys or end its text; a selection from a
// method's return row leaves the method; a local variable pasted onto a
// parameter row becomes a parameter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "codepadstatusfixture.h"
#include "editor/core/neclip.h"
#include "editor/nerowpainter.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"
#include "recordingstatebar.h"

namespace {

constexpr int64_t kSelEditEnd = 2147483647;

// The class document; the test adds to the method's body.
class CodepadSelectionEditTest : public CCodepadStatusClassTest {
public:
    CPrgElement* Local(const std::u16string& name, const std::u16string& value) {
        CPrgElement* local = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
        local->SetText(name.c_str());
        local->SetTypeText(u"整数");
        local->SetRemarkText(value.c_str());
        return local;
    }

protected:
    // A point of the window whose hit is a caret place; false when no point is.
    bool PointOf(const NE_CARET& place, QPoint& out) {
        int32_t top = 0;
        if (!viewer_->GetRowTop(place.row, &top)) return false;
        for (int32_t y = top; y < top + 30; y += 2)
            for (int32_t x = 0; x < window_->width(); ++x) {
                NE_CARET hit;
                if (viewer_->HitTest(x, y, hit) && hit == place) {
                    out = QPoint(x, y);
                    return true;
                }
            }
        return false;
    }
    // A left press with modifiers at a caret place, and its release.
    void ClickAt(const NE_CARET& place, Qt::KeyboardModifiers mods) {
        QPoint at;
        ASSERT_TRUE(PointOf(place, at)) << place.row << "/" << place.cell << "/" << place.character;
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), window_->mapToGlobal(QPointF(at)), Qt::LeftButton,
                         Qt::LeftButton, mods);
        QApplication::sendEvent(window_, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), window_->mapToGlobal(QPointF(at)), Qt::LeftButton,
                       Qt::NoButton, mods);
        QApplication::sendEvent(window_, &up);
    }
    std::u16string LineText(const CPrgElement* line) {
        const CMemBuffer text = line->GetStatementLineText();
        return text.GetText() ? text.GetText() : u"";
    }
    // The texts of the method's body lines, in order.
    std::vector<std::u16string> BodyLines() {
        std::vector<std::u16string> out;
        const CPrgElementGroup* body = method_->GetChildGroup(1);
        for (int64_t i = 0; body && i < body->GetCount(); ++i)
            if (body->GetElementAt(i)->GetType() == PRG_STATEMENT) out.push_back(LineText(body->GetElementAt(i)));
        return out;
    }
    // A paste refused: the tree and the undo log as they were, one beep
    // more and the reason in the status bar.
    void ExpectPasteRefused(const std::u16string& reason) {
        const std::string before = Tree();
        const int64_t position = Data().GetUndoLog().GetPosition();
        const int beeps = host_.bar.beeps;
        host_.bar.shown = u"就绪";
        viewer_->RunCommand(kEditPaste, nullptr);  // as Ctrl+V runs it
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
        EXPECT_EQ(host_.bar.beeps, beeps + 1);
        EXPECT_EQ(host_.bar.shown, reason);
    }
    int64_t ArgumentRow(const std::u16string& prefix) {
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row) {
            std::u16string text;
            if (info.element->IsStatementArgument() && gGetNECellText(info, NE_CELL_TEXT, text) &&
                text.rfind(prefix, 0) == 0)
                return row;
        }
        return -1;
    }
};

// A method's return row (type 整数) between a selection's ends is drawn
// selected exactly when Delete takes the method: from a comment above it
// three rows down with Shift+Down (the method goes whole); from inside its
// name to its return type by Shift+click (only the name's tail goes); from
// the return row's start one row down (nothing goes).
TEST_F(CodepadSelectionEditTest, AReturnRowIsDrawnSelectedWhenItsMethodIsTaken) {
    method_->SetTypeText(u"整数");
    Line(u"返回(参)");
    CPrgElement* comment = class_->GetChildGroup(1)->InsertNewElement(PRG_COMMENT, 1);
    comment->SetCommentLineText(u"// 说明");
    Show();
    // Undo brings the method back as a new object of the same id.
    const uint64_t method_id = method_->GetId();
    auto method = [&] { return Data().FindElementById(method_id); };
    const int64_t return_row = RowOf(method_, NE_ROW_RETURN);
    ASSERT_GE(return_row, 0);
    const int type_cell = gRowCellOfKind(Data(), return_row, NE_CELL_TYPE);
    const int name_cell = gRowCellOfKind(Data(), RowOf(method_, NE_ROW_METHOD), NE_CELL_NAME);
    ASSERT_GE(type_cell, 0);
    struct Case {
        const char* name;
        std::function<void()> select;
        bool method_taken;
    };
    const std::vector<Case> cases = {
        {"shift+down three times from the comment",
         [&] {
             CaretAt(RowOf(comment, NE_ROW_COMMENT), 0, 0);
             for (int i = 0; i < 3; ++i) gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
         },
         true},
        {"shift+click on the return type from inside the name",
         [&] {
             ClickAt(NE_CARET{RowOf(method(), NE_ROW_METHOD), name_cell, 1}, Qt::NoModifier);
             ClickAt(NE_CARET{return_row, type_cell, 1}, Qt::ShiftModifier);
         },
         false},
        {"shift+down from the return row's start",
         [&] {
             CaretAt(return_row, 0, 0);
             gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select();
        ASSERT_TRUE(viewer_->HasSelection());
        const std::vector<int32_t> shown = viewer_->GetRowsSelectionShown();
        ASSERT_GT(int64_t(shown.size()), return_row);
        EXPECT_EQ(shown[size_t(return_row)], c.method_taken ? NE_SHOWN_WHOLE : NE_SHOWN_NONE);
        const std::string before = Tree();
        const int64_t position = Data().GetUndoLog().GetPosition();
        gSendKey(window_, Qt::Key_Delete);
        EXPECT_EQ(method() == nullptr, c.method_taken);
        if (Data().GetUndoLog().GetPosition() != position) viewer_->RunCommand(kEditUndo, nullptr);
        ASSERT_EQ(Tree(), before);
    }
}

// After a deletion the caret stands where the selection started, and what
// is typed next lands there: at the end of a line when the next line is
// taken; at the end of a member's name when the next member is taken; in a
// local's name when the locals below it are taken. A selection that starts
// at a row's beginning leaves the caret on what follows what it deleted.
TEST_F(CodepadSelectionEditTest, AfterADeletionTheCaretStandsWhereTheSelectionStarted) {
    CPrgElement* second = class_->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 1);
    second->SetText(u"数");
    second->SetTypeText(u"整数");
    CPrgElement* shortest = Local(u"短", u"");
    Local(u"长", u"");
    Local(u"中", u"");
    Local(u"末", u"");
    CPrgElement* first = Line(u"甲甲");
    CPrgElement* middle = Line(u"乙乙");
    CPrgElement* last = Line(u"丙丙");
    // the ids of the elements a case deletes: the elements themselves are gone then
    const auto middle_id = middle->GetId();
    const auto second_id = second->GetId();
    Show();
    const int local_name = gRowCellOfKind(Data(), RowOf(shortest, NE_ROW_LOCAL_VARIABLE), NE_CELL_NAME);
    const int member_name = gRowCellOfKind(Data(), RowOf(member_, NE_ROW_MEMBER_VARIABLE), NE_CELL_NAME);
    struct Case {
        const char* name;
        std::function<void()> select;
        // Delete (else x typed over the selection).
        bool del;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"from a line's end over the next line, x typed",
         [&] {
             CaretAt(RowOf(first, NE_ROW_STATEMENT), 0, 0);
             gSendKey(window_, Qt::Key_End);
             gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
             gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
         },
         false,
         [&] {
             EXPECT_EQ(BodyLines(), (std::vector<std::u16string>{u"甲甲x", u"丙丙"}));
             EXPECT_EQ(Data().FindElementById(middle_id), nullptr);
         }},
        {"from a member's name end over the next member, x typed",
         [&] {
             CaretAt(RowOf(member_, NE_ROW_MEMBER_VARIABLE), member_name, kSelEditEnd);
             CaretAt(RowOf(second, NE_ROW_MEMBER_VARIABLE), kSelEditEnd, kSelEditEnd, true);
         },
         false,
         [&] {
             EXPECT_EQ(std::u16string(member_->GetText()), u"成员x");
             EXPECT_EQ(Data().FindElementById(second_id), nullptr);
         }},
        {"from a local's name end three rows down, Delete",
         [&] {
             CaretAt(RowOf(shortest, NE_ROW_LOCAL_VARIABLE), local_name, 1);
             for (int i = 0; i < 3; ++i) gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
             gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
         },
         true,
         [&] {
             EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{RowOf(shortest, NE_ROW_LOCAL_VARIABLE), local_name, 1}));
         }},
        {"from a line's start over two lines, Delete",
         [&] {
             CaretAt(RowOf(first, NE_ROW_STATEMENT), 0, 0);
             gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
             gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
         },
         true,
         [&] {
             EXPECT_EQ(BodyLines(), (std::vector<std::u16string>{u"丙丙"}));
             EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{RowOf(last, NE_ROW_STATEMENT), 0, 0}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Tree();
        c.select();
        ASSERT_TRUE(viewer_->HasSelection());
        if (c.del) gSendKey(window_, Qt::Key_Delete);
        else gSendKey(window_, Qt::Key_X, Qt::NoModifier, "x");
        c.check();
        while (Tree() != before && Data().GetUndoLog().CanUndo()) viewer_->RunCommand(kEditUndo, nullptr);
        ASSERT_EQ(Tree(), before);
    }
}

// A member's initial value of two lines, copied in the editor's own form,
// pasted over characters of a statement's shown argument row: refused whole
// with the reason, the selection kept; so is a member pasted where no
// member can stand (a top-level comment, selected or not).
TEST_F(CodepadSelectionEditTest, APasteIsRefusedWholeWhateverItsForm) {
    member_->SetRemarkText(u"1\n2");
    CPrgElement* call = Line(u"参.置文本(\"ab\", 12)");
    call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
    CPrgElement* note = Data().GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    note->SetCommentLineText(u"// 末尾");
    CPrgElement* end = Data().GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    end->SetCommentLineText(u"// 结束");
    Show();
    const int64_t member_row = RowOf(member_, NE_ROW_MEMBER_VARIABLE);
    const int value_cell = gRowCellOfKind(Data(), member_row, NE_CELL_INITIAL_VALUE);
    ASSERT_GE(value_cell, 0);
    CaretAt(member_row, value_cell, 0);
    CaretAt(member_row, value_cell, 3, true);
    viewer_->RunCommand(kEditCopy, nullptr);
    ASSERT_FALSE(ui_.clipboard_data.empty());
    const int64_t argument_row = ArgumentRow(u"置文本");
    ASSERT_GE(argument_row, 0);
    CaretAt(argument_row, 0, 3);
    gSendKey(window_, Qt::Key_Right, Qt::ShiftModifier);
    gSendKey(window_, Qt::Key_Right, Qt::ShiftModifier);
    FUNCTION_STATE state{};
    viewer_->RunCommand(kEditPaste, &state);
    EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));
    ExpectPasteRefused(u"语句的参数行不能分行或合并,请在语句行上修改");
    EXPECT_EQ(LineText(call), u"参.置文本(\"ab\", 12)");
    EXPECT_TRUE(viewer_->HasSelection());

    // The member, copied whole, over the first trailing comment (selected
    // whole) and at the caret on it: members stand only in classes.
    CaretAt(member_row, 0, 0);
    CaretAt(member_row, kSelEditEnd, kSelEditEnd, true);
    viewer_->RunCommand(kEditCopy, nullptr);
    for (const bool selected : {true, false}) {
        SCOPED_TRACE(selected ? "over the comment" : "at the caret");
        CaretAt(RowOf(note, NE_ROW_COMMENT), 0, 0);
        if (selected) gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
        ExpectPasteRefused(kNEPasteFitsNowhere);
        EXPECT_EQ(Data().GetRootGroup().IndexOfElement(note), 2);
        EXPECT_EQ(viewer_->HasSelection(), selected);
    }
    // Over the member itself it goes back in its place.
    CaretAt(member_row, 0, 0);
    CaretAt(member_row, kSelEditEnd, kSelEditEnd, true);
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    ASSERT_EQ(class_->GetChildCount(1), 2);
    EXPECT_EQ(std::u16string(class_->GetChildGroup(1)->GetElementAt(0)->GetText()), u"成员");
}

// Text of several lines pasted at offset 2 of "返回(1)" goes in as lines of
// their own after it: a line of one control character is an empty line, no
// key (no character deleted, no line joined or split); the other control
// characters are dropped before any line goes in (a carriage return ends
// a line); text of control characters only is refused.
TEST_F(CodepadSelectionEditTest, PastedControlCharactersNeverActAsKeys) {
    CPrgElement* line = Line(u"返回(1)");
    Show();
    struct Case {
        std::u16string pasted;
        std::vector<std::u16string> lines;  // empty: refused
    };
    const std::vector<Case> cases = {
        {u"\b\nc", {u"返回(1)", u"", u"c"}},
        {u"\x01\nc", {u"返回(1)", u"", u"c"}},
        {u"a\n\x02\nc", {u"返回(1)", u"a", u"", u"c"}},
        {u"\x03\n\x04\n", {u"返回(1)", u"", u""}},
        {u"x\x08y\r\nz", {u"返回(1)", u"xy", u"z"}},
        {u"\x01", {}},
        {u"\x08\x1b", {}},
        // A carriage return ends a line as a line feed does.
        {u"\x0d\x08", {u"返回(1)", u""}},
        {u"a\rb\r", {u"返回(1)", u"a", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.pasted));
        const std::string before = Tree();
        CaretAt(RowOf(line, NE_ROW_STATEMENT), 0, 2);
        ui_.SetClipboardText(c.pasted);
        if (c.lines.empty()) {
            ExpectPasteRefused(kNEPasteNoCharacters);
            continue;
        }
        EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
        EXPECT_EQ(BodyLines(), c.lines);
        viewer_->RunCommand(kEditUndo, nullptr);
        ASSERT_EQ(Tree(), before);
    }
}

// A local variable copied whole (its initial value 0, static) and pasted
// with the caret in a parameter's name cell becomes a parameter before it,
// without the initial value and the static flag parameters cannot have.
TEST_F(CodepadSelectionEditTest, ALocalPastedOntoAParameterRowBecomesAParameter) {
    CPrgElement* local = Local(u"结果", u"0");
    local->SetDeclFlags(local->GetDeclFlags() | PRG_DECL_STATIC);
    Line(u"返回(结果)");
    Show();
    const int64_t local_row = RowOf(local, NE_ROW_LOCAL_VARIABLE);
    CaretAt(local_row, 0, 0);
    CaretAt(local_row, kSelEditEnd, kSelEditEnd, true);
    viewer_->RunCommand(kEditCopy, nullptr);
    const int64_t parameter_row = RowOf(parameter_, NE_ROW_PARAMETER);
    ClickAt(NE_CARET{parameter_row, gRowCellOfKind(Data(), parameter_row, NE_CELL_NAME), 1}, Qt::NoModifier);
    FUNCTION_STATE state{};
    viewer_->RunCommand(kEditPaste, &state);
    EXPECT_EQ(state.flags, uint64_t(0));
    const int beeps = host_.bar.beeps;
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    EXPECT_EQ(host_.bar.beeps, beeps);
    ASSERT_EQ(method_->GetChildCount(0), 2);
    const CPrgElement* pasted = method_->GetChildGroup(0)->GetElementAt(0);
    EXPECT_EQ(std::u16string(pasted->GetText()), u"结果");
    EXPECT_EQ(std::u16string(pasted->GetTypeText()), u"整数");
    EXPECT_EQ(std::u16string(pasted->GetRemarkText() ? pasted->GetRemarkText() : u""), u"");
    EXPECT_EQ(pasted->GetDeclFlags() & PRG_DECL_STATIC, 0);
    EXPECT_TRUE(pasted->IsPlacementValid());
    // The caret on the new parameter's row.
    EXPECT_EQ(viewer_->GetCaret().row, RowOf(pasted, NE_ROW_PARAMETER));
}

// What a key or an input method's commit does over a selection: the text
// comes where the selection was, or nothing changes (the selection stays)
// and the status bar says why. The selection from the return row's label
// (or from the method row's category cell) over the parameter table to the
// start of the first line used to lose the parameter and the text.
TEST_F(CodepadSelectionEditTest, TextTypedOverASelectionGoesInWholeOrNothing) {
    method_->SetTypeText(u"整数");
    CPrgElement* first = Line(u"返回(参)");
    CPrgElement* second = Line(u"返回(1)");
    Show();
    const uint64_t parameter_id = parameter_->GetId();
    const int64_t return_row = RowOf(method_, NE_ROW_RETURN);
    const int64_t method_row = RowOf(method_, NE_ROW_METHOD);
    const int label = gRowCellOfKind(Data(), return_row, NE_CELL_RETURN_TYPE_LABEL);
    const int category = gRowCellOfKind(Data(), method_row, NE_CELL_CATEGORY);
    ASSERT_GE(label, 0);
    ASSERT_GE(category, 0);
    auto type_x = [&] { gSendKey(window_, Qt::Key_X, Qt::NoModifier, "x"); };
    auto commit = [&] {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf16(u"你好"));
        QApplication::sendEvent(window_, &event);
    };
    struct Refused {
        const char* name;
        NE_CARET from;
        std::function<void()> type;
        std::u16string reason;
    };
    const std::u16string on_label = u"这里是标签,不能输入文字,请把光标移到可输入的栏中";
    const std::vector<Refused> refused = {
        {"x from the return type's label", NE_CARET{return_row, label, 0}, type_x, on_label},
        {"a commit from the return type's label", NE_CARET{return_row, label, 0}, commit, on_label},
        {"x from the method's category", NE_CARET{method_row, category, 0}, type_x, u"方法类别请单击后从列表中选择"},
        {"a commit from the method's category", NE_CARET{method_row, category, 0}, commit,
         u"方法类别请单击后从列表中选择"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        ClickAt(c.from, Qt::NoModifier);
        ClickAt(NE_CARET{RowOf(first, NE_ROW_STATEMENT), 0, 0}, Qt::ShiftModifier);
        ASSERT_FALSE(viewer_->CollectSelection().IsEmpty());
        const NE_CARET anchor = viewer_->GetAnchor(), caret = viewer_->GetCaret();
        const std::string before = Tree();
        const int64_t position = Data().GetUndoLog().GetPosition();
        const int beeps = host_.bar.beeps;
        host_.bar.shown = u"就绪";
        c.type();
        EXPECT_EQ(Tree(), before);
        EXPECT_NE(Data().FindElementById(parameter_id), nullptr);
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
        EXPECT_EQ(host_.bar.beeps, beeps + 1);
        EXPECT_EQ(host_.bar.shown, c.reason);
        EXPECT_EQ(viewer_->GetAnchor(), anchor);
        EXPECT_EQ(viewer_->GetCaret(), caret);
    }

    // Where the selection starts in a cell that takes text, the text comes
    // in its place, as one undo step.
    struct Replaced {
        const char* name;
        std::function<void()> select;
        std::function<void()> type;
        std::vector<std::u16string> lines;
    };
    const std::vector<Replaced> replaced = {
        {"x over the first line's text",
         [&] {
             ClickAt(NE_CARET{RowOf(first, NE_ROW_STATEMENT), 0, 0}, Qt::NoModifier);
             gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
         },
         type_x, {u"x", u"返回(1)"}},
        {"a commit from inside the first line into the second",
         [&] {
             ClickAt(NE_CARET{RowOf(first, NE_ROW_STATEMENT), 0, 2}, Qt::NoModifier);
             ClickAt(NE_CARET{RowOf(second, NE_ROW_STATEMENT), 0, 0}, Qt::ShiftModifier);
         },
         commit, {u"返回你好", u"返回(1)"}},
        {"x over the first line whole",
         [&] {
             ClickAt(NE_CARET{RowOf(first, NE_ROW_STATEMENT), 0, 0}, Qt::NoModifier);
             gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
         },
         type_x, {u"x返回(1)"}},
    };
    for (const Replaced& c : replaced) {
        SCOPED_TRACE(c.name);
        const std::string before = Tree();
        const int beeps = host_.bar.beeps;
        c.select();
        ASSERT_FALSE(viewer_->CollectSelection().IsEmpty());
        c.type();
        EXPECT_EQ(BodyLines(), c.lines);
        EXPECT_EQ(host_.bar.beeps, beeps);
        EXPECT_FALSE(viewer_->HasSelection());
        viewer_->RunCommand(kEditUndo, nullptr);
        ASSERT_EQ(Tree(), before);
    }
}

// A paste goes in whole or not at all, whatever it holds and wherever it
// goes: a class's comment and the method after it, copied (or cut) whole,
// pasted on a top-level comment or on the package row (where no method
// can stand) changes nothing and says why; in the class both go in.
TEST_F(CodepadSelectionEditTest, APasteOfElementsGoesInWholeOrNotAtAll) {
    Line(u"返回(参)");
    CPrgElement* comment = class_->GetChildGroup(1)->InsertNewElement(PRG_COMMENT, 1);
    comment->SetCommentLineText(u"// 说明");
    CPrgElement* note = Data().GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    note->SetCommentLineText(u"// 末尾");
    Show();
    const int64_t members = class_->GetChildCount(1);
    ASSERT_EQ(members, 3);
    auto select_comment_and_method = [&] {
        ClickAt(NE_CARET{RowOf(comment, NE_ROW_COMMENT), 0, 0}, Qt::NoModifier);
        gSendKey(window_, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        gSendKey(window_, Qt::Key_Up, Qt::ShiftModifier);
        gSendKey(window_, Qt::Key_End, Qt::ShiftModifier);
        const NE_SELECTION_PIECES pieces = viewer_->CollectSelection();
        ASSERT_EQ(pieces.whole.size(), 2u);
        ASSERT_EQ(pieces.whole[0], comment);
        ASSERT_EQ(pieces.whole[1], method_);
    };
    ASSERT_NO_FATAL_FAILURE(select_comment_and_method());
    viewer_->RunCommand(kEditCopy, nullptr);
    ASSERT_FALSE(ui_.clipboard_data.empty());
    for (const bool package : {false, true}) {
        SCOPED_TRACE(package ? "on the package row" : "on the top-level comment");
        ClickAt(NE_CARET{package ? RowOf(package_, NE_ROW_PACKAGE) : RowOf(note, NE_ROW_COMMENT), 0, 0},
                Qt::NoModifier);
        ExpectPasteRefused(kNEPasteFitsNowhere);
        EXPECT_EQ(Data().GetRootGroup().GetCount(), 3);
    }
    // Cut: after a refused paste the elements are still on the clipboard,
    // and go in whole in the class.
    ASSERT_NO_FATAL_FAILURE(select_comment_and_method());
    viewer_->RunCommand(kEditCut, nullptr);  // as Ctrl+X runs it
    ASSERT_EQ(class_->GetChildCount(1), members - 2);
    ClickAt(NE_CARET{RowOf(note, NE_ROW_COMMENT), 0, 0}, Qt::NoModifier);
    ExpectPasteRefused(kNEPasteFitsNowhere);
    ClickAt(NE_CARET{RowOf(member_, NE_ROW_MEMBER_VARIABLE), 0, 0}, Qt::NoModifier);
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    ASSERT_EQ(class_->GetChildCount(1), members);
    EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(0)->GetType(), PRG_COMMENT);
    EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(1)->GetType(), PRG_METHOD);
}

// Text from another program with NUL characters in it: NUL is a control
// character like the others, dropped; the text after it goes in too.
TEST_F(CodepadSelectionEditTest, PastedTextGoesOnPastANulCharacter) {
    CPrgElement* line = Line(u"");
    CPrgElement* note = Data().GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    note->SetCommentLineText(u"// 末尾");
    Show();
    using namespace std::string_literals;
    // One line: into the comment's text.
    ClickAt(NE_CARET{RowOf(note, NE_ROW_COMMENT), 0, 0}, Qt::NoModifier);
    gSendKey(window_, Qt::Key_End);
    ui_.SetClipboardText(u"前\0后"s);
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    EXPECT_EQ(std::u16string(note->GetCommentLineText()), u"// 末尾前后");
    // Several lines, the NUL at a line's start: every line goes in.
    ClickAt(NE_CARET{RowOf(line, NE_ROW_STATEMENT), 0, 0}, Qt::NoModifier);
    ui_.SetClipboardText(u"返回(1)\n\0返回(2)\n返回(3)"s);
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    EXPECT_EQ(BodyLines(), (std::vector<std::u16string>{u"返回(1)", u"返回(2)", u"返回(3)"}));
    // Only NUL characters: nothing to put in, said so.
    ClickAt(NE_CARET{RowOf(note, NE_ROW_COMMENT), 0, 0}, Qt::NoModifier);
    ui_.SetClipboardText(u"\0\0"s);
    ExpectPasteRefused(kNEPasteNoCharacters);
}

// A selection from a method's return row (Home on its return type, then
// Shift+Down into the locals) leaves the method: it takes the parameter
// and the locals it covers whole, the method is not drawn selected, copied
// or deleted. From the start of the method's header row the method goes.
TEST_F(CodepadSelectionEditTest, ASelectionFromTheReturnRowLeavesItsMethod) {
    method_->SetTypeText(u"整数");
    CPrgElement* one = Local(u"一", u"1");
    CPrgElement* two = Local(u"二", u"2");
    Line(u"返回(一)");
    Show();
    const uint64_t method_id = method_->GetId(), one_id = one->GetId(), two_id = two->GetId();
    const uint64_t parameter_id = parameter_->GetId();
    const int64_t return_row = RowOf(method_, NE_ROW_RETURN);
    const int type_cell = gRowCellOfKind(Data(), return_row, NE_CELL_TYPE);
    ASSERT_GE(type_cell, 0);
    ClickAt(NE_CARET{return_row, type_cell, 1}, Qt::NoModifier);
    gSendKey(window_, Qt::Key_Home);
    for (int i = 0; i < 10 && viewer_->GetCaret().row < RowOf(two, NE_ROW_LOCAL_VARIABLE); ++i)
        gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(viewer_->GetCaret().row, RowOf(two, NE_ROW_LOCAL_VARIABLE));
    const NE_SELECTION_PIECES pieces = viewer_->CollectSelection();
    EXPECT_FALSE(pieces.Covers(method_));
    EXPECT_TRUE(pieces.Covers(one));
    EXPECT_TRUE(pieces.Covers(parameter_));
    EXPECT_FALSE(pieces.Covers(two));
    // The method's own rows are not drawn selected.
    const std::vector<int32_t> shown = viewer_->GetRowsSelectionShown();
    ASSERT_GT(shown.size(), size_t(return_row));
    EXPECT_EQ(shown[size_t(RowOf(method_, NE_ROW_METHOD))], NE_SHOWN_NONE);
    EXPECT_NE(shown[size_t(return_row)], NE_SHOWN_WHOLE);
    // Copied: no method in the form; deleted: the method stays with its
    // second local and its line.
    viewer_->RunCommand(kEditCopy, nullptr);
    CNEClipContent content;
    ASSERT_TRUE(gReadNEClipForm(ui_.clipboard_data, content));
    for (int64_t i = 0; i < content.GetElements().GetCount(); ++i)
        EXPECT_NE(content.GetElements().GetElementAt(i)->GetType(), PRG_METHOD);
    gSendKey(window_, Qt::Key_Delete);
    ASSERT_NE(Data().FindElementById(method_id), nullptr);
    EXPECT_EQ(Data().FindElementById(one_id), nullptr);
    EXPECT_EQ(Data().FindElementById(parameter_id), nullptr);
    EXPECT_NE(Data().FindElementById(two_id), nullptr);
    EXPECT_EQ(BodyLines(), (std::vector<std::u16string>{u"返回(一)"}));
    viewer_->RunCommand(kEditUndo, nullptr);
    // From the method's header row three rows down: the method goes whole.
    ASSERT_NE(Data().FindElementById(method_id), nullptr);
    CaretAt(RowOf(Data().FindElementById(method_id), NE_ROW_METHOD_HEADER), 0, 0);
    for (int i = 0; i < 3; ++i) gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(viewer_->CollectSelection().Covers(Data().FindElementById(method_id)));
}

}  // namespace
