// Edits that must never lose or garble a user's lines: deleting the current
// row (F10's command), joining lines that find no partner, the rows of a
// statement's shown arguments under typing, copy and paste, and keys that
// land where no text can go.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "codepadfixture.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

constexpr int64_t kDeleteRow = 20;  // "删除当前行", F10

std::u16string LineOf(const CPrgElement* e) {
    if (e->GetType() == PRG_STATEMENT) return e->GetStatementLineText().GetText();
    if (e->GetType() == PRG_COMMENT) return e->GetCommentLineText();
    return e->GetText() ? e->GetText() : u"";
}

// The tree below a group as text: kind, line and attributes of every
// element, its child groups in brackets.
std::u16string Dump(const CPrgElementGroup* group) {
    std::u16string out;
    for (int64_t i = 0; group && i < group->GetCount(); ++i) {
        const CPrgElement* e = group->GetElementAt(i);
        out += char16_t(u'0' + e->GetType());
        out += u':' + LineOf(e);
        for (int64_t a = 0; a < e->GetAttributeCount(); ++a)
            out += u" " + std::u16string(e->GetAttributeAt(a)->GetName()) + u"=" + e->GetAttributeAt(a)->GetValue();
        for (int g = 0; g < 2; ++g)
            if (e->GetChildCount(g) > 0) out += u"{" + Dump(e->GetChildGroup(g)) + u"}";
        out += u";";
    }
    return out;
}

// Package, class 甲 { member 成员 (@说明 = 1, @名 = 2); method 计算 (参) {
// 如果(a) { 返回 }; 标签.置文本("a", 1) } }; the call is parsed and shows
// its arguments when `arguments` is set.
class CodepadKeepLinesTest : public CCodepadClassTest {
protected:
    CodepadKeepLinesTest() : CCodepadClassTest(700, 500) {
        package_->SetText(u"示例");
        gAddTestAttribute(member_, u"@名", u"2");
        CPrgElementGroup* body = method_->GetOrCreateChildGroup(1);
        block_ = body->InsertNewElement(PRG_STATEMENT, -1);
        block_->SetText(u"如果(a)");
        inner_ = block_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        inner_->SetText(u"返回");
        call_ = body->InsertNewElement(PRG_STATEMENT, -1);
        EXPECT_EQ(call_->ParseStatementText(u"标签.置文本(\"a\", 1)"), 0);
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
        window_->resize(700, 500);
    }
    // Unfolds the call's arguments, and theirs.
    void ShowArguments() {
        UnfoldArguments(call_);
        ASSERT_GT(ArgumentRow(u"1"), 0);
    }
    void UnfoldArguments(CPrgElement* e) {
        if (e->GetChildCount(0) == 0) return;
        viewer_->ToggleFold(e, NE_ROW_STATEMENT, 2);
        for (int64_t i = 0; i < e->GetChildCount(0); ++i) UnfoldArguments(e->GetChildGroup(0)->GetElementAt(i));
    }
    // The shown argument row of the call whose text is `text`; -1 when none.
    int64_t ArgumentRow(const std::u16string& text) {
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (info.element->IsStatementArgument() && LineOf(info.element) == text) return row;
        return -1;
    }
    CPrgElement* CaretElement() {
        RowInfo info;
        return Data().GetRowInfo(viewer_->GetCaret().row, info) ? info.element : nullptr;
    }
    void CaretOn(const CPrgElement* e, int32_t cell_kind = 0, int64_t line = 0, int64_t character = 0) {
        ASSERT_TRUE(viewer_->GoToElement(e->GetId()));
        const int64_t row = viewer_->GetCaret().row + line;
        const int cell = cell_kind == 0 ? 0 : gRowCellOfKind(Data(), row, cell_kind);
        ASSERT_GE(cell, 0);
        viewer_->SetCaret(NE_CARET{row, cell, character}, false);
    }
    void Key(int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        gSendKey(window_, key, mods, text);
    }
    void Type(const QString& text) {
        for (QChar c : text) Key(0, QString(c));
    }
    bool Run(int64_t id) { return viewer_->RunCommand(id, nullptr); }
    std::u16string Tree() { return Dump(&Data().GetRootGroup()); }

    CFakeUiServices ui_;
    QWidget* window_ = nullptr;
    CPrgElement *block_, *inner_, *call_;
};

// The delete-row command on each kind of row: what goes, what stays, where
// the caret lands; one undo brings the document back as it was.
TEST_F(CodepadKeepLinesTest, DeletingTheCurrentRowRemovesOnlyWhatTheRowShows) {
    CPrgElement* const before_block = block_;
    const std::u16string original = Tree();
    struct Case {
        const char* name;
        CPrgElement* at;
        int32_t cell_kind;  // 0: the first cell
        int64_t line;
    } cases[] = {
        {"package", package_, 0, 0},
        {"statement with a child", before_block, 0, 0},
        {"attribute name, second record", member_, NE_CELL_ATTR_NAME, 1},
        {"attribute value, first record", member_, NE_CELL_ATTR_VALUE, 0},
        {"member", member_, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(CaretOn(c.at, c.cell_kind, c.line));
        const int64_t position = Data().GetUndoLog().GetPosition();
        ASSERT_TRUE(Run(kDeleteRow));
        EXPECT_GT(Data().GetUndoLog().GetPosition(), position);
        if (c.at == package_) {
            // Emptied, never removed: the document still begins with it.
            ASSERT_EQ(Data().GetRootGroup().GetElementAt(0), package_);
            EXPECT_EQ(std::u16string(package_->GetText()), u"");
            EXPECT_EQ(Data().GetRootGroup().GetCount(), 2);
            EXPECT_EQ(CaretElement(), package_);
        } else if (c.at == before_block) {
            // Its child moves up into its place; the caret goes with it.
            CPrgElementGroup* body = method_->GetChildGroup(1);
            ASSERT_EQ(body->GetCount(), 2);
            EXPECT_EQ(body->GetElementAt(0), inner_);
            EXPECT_EQ(body->GetElementAt(1), call_);
            EXPECT_EQ(CaretElement(), inner_);
        } else if (c.cell_kind != 0) {
            // One record goes; the member and the other record stay.
            ASSERT_EQ(class_->GetChildGroup(1)->GetElementAt(0), member_);
            ASSERT_EQ(member_->GetAttributeCount(), 1);
            EXPECT_EQ(std::u16string(member_->GetAttributeAt(0)->GetName()), c.line == 1 ? u"@说明" : u"@名");
            EXPECT_EQ(CaretElement(), member_);
            RowInfo info;
            int32_t kind = -1;
            ASSERT_TRUE(Data().GetCellAt(viewer_->GetCaret().row, viewer_->GetCaret().cell, &info, &kind));
            EXPECT_EQ(kind, c.cell_kind);
            EXPECT_EQ(info.line, 0);
        } else {
            // A member goes whole; the caret to the next member.
            EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(0), method_);
            EXPECT_EQ(CaretElement(), method_);
        }
        ASSERT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
        EXPECT_EQ(Tree(), original);
    }
}

// The member that follows a deleted one heads its table now: the caret
// lands on its entry row, where its name can be typed, not on the header.
TEST_F(CodepadKeepLinesTest, TheCaretGoesToTheFollowingEntryRow) {
    CPrgElement* second = class_->GetChildGroup(1)->InsertNewElement(PRG_VARIABLE, 1);
    second->SetText(u"成员二");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    CaretOn(member_);
    ASSERT_TRUE(Run(kDeleteRow));
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
    EXPECT_EQ(info.element, second);
    EXPECT_EQ(info.row_kind, NE_ROW_MEMBER_VARIABLE);
}

// An argument row is part of its statement's line: deleting it alone is
// refused with a beep, and the line stays as it was.
TEST_F(CodepadKeepLinesTest, DeletingAnArgumentRowAloneIsRefused) {
    ASSERT_NO_FATAL_FAILURE(ShowArguments());
    const std::u16string original = Tree();
    viewer_->SetCaret(NE_CARET{ArgumentRow(u"1"), 0, 0}, false);
    ui_.beeps.clear();
    ASSERT_TRUE(Run(kDeleteRow));
    EXPECT_EQ(ui_.beeps.size(), 1u);
    EXPECT_EQ(Tree(), original);
}

// A document whose last top-level row goes keeps one empty comment line,
// so that the caret has a row and typing works on.
TEST_F(CodepadKeepLinesTest, DeletingTheLastTopLevelRowLeavesAnEmptyLine) {
    CPrgElementGroup& root = Data().GetRootGroup();
    root.RemoveAll();
    root.InsertNewElement(PRG_COMMENT, 0)->SetCommentLineText(u"// 唯一");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    viewer_->SetCaret(NE_CARET{0, 0, 0}, false);
    ASSERT_TRUE(Run(kDeleteRow));
    ASSERT_EQ(root.GetCount(), 1);
    EXPECT_EQ(root.GetElementAt(0)->GetType(), PRG_COMMENT);
    EXPECT_EQ(LineOf(root.GetElementAt(0)), u"");
    EXPECT_EQ(Data().GetRowCount(), 1);
    Type("x");
    EXPECT_EQ(LineOf(root.GetElementAt(0)), u"x");
}

// Backspace on an empty line that holds statements (indenting a body's
// first line makes one): the line goes, its statements move up.
TEST_F(CodepadKeepLinesTest, AnEmptyLineJoinedWithNothingHandsItsStatementsUp) {
    CaretOn(block_);
    ASSERT_TRUE(Run(1));  // "向外缩进": an empty line takes the first line in
    CPrgElementGroup* body = method_->GetChildGroup(1);
    CPrgElement* holder = body->GetElementAt(0);
    ASSERT_EQ(LineOf(holder), u"");
    ASSERT_EQ(holder->GetChildCount(1), 1);
    CaretOn(holder);
    Key(Qt::Key_Backspace);
    ASSERT_EQ(body->GetCount(), 2);
    EXPECT_EQ(body->GetElementAt(0), block_);
    EXPECT_EQ(body->GetElementAt(1), call_);
    EXPECT_EQ(block_->GetChildCount(1), 1);
}

// Backspace at the start of the line after a block joins it with the
// block's last line, the row above it, never with the block's head.
TEST_F(CodepadKeepLinesTest, BackspaceAfterABlockJoinsWithTheRowAbove) {
    EXPECT_EQ(block_->ParseStatementText(u"如果(a)"), 0);
    ASSERT_TRUE(block_->GetViewFlags() & PRG_VIEW_FOLDED);  // arguments hidden, as parsed
    CPrgElement* after = method_->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, 1);
    after->SetText(u" + 1");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    const std::u16string head = LineOf(block_);
    CaretOn(after);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(LineOf(block_), head);
    EXPECT_EQ(LineOf(inner_), u"返回 + 1");
    EXPECT_EQ(method_->GetChildGroup(1)->GetCount(), 2);
}

// Keys at the edges of a statement whose arguments are shown, and on its
// argument rows: each argument changes alone, and the line still parses.
TEST_F(CodepadKeepLinesTest, EditsOnArgumentRowsKeepTheLineWhole) {
    ASSERT_NO_FATAL_FAILURE(ShowArguments());
    const std::u16string line = LineOf(call_);
    const int64_t arguments = call_->GetChildCount(0);
    // Delete at the line's end: nothing follows it in the body.
    CaretOn(call_, 0, 0, int64_t(line.size()));
    Key(Qt::Key_Delete);
    EXPECT_EQ(LineOf(call_), line);
    EXPECT_EQ(call_->GetChildCount(0), arguments);
    // Enter and Backspace at an argument row's edges are refused with a beep.
    const int64_t row = ArgumentRow(u"1");
    ASSERT_GT(row, 0);
    ui_.beeps.clear();
    viewer_->SetCaret(NE_CARET{row, 0, 1}, false);
    Key(Qt::Key_Return, "\r");
    viewer_->SetCaret(NE_CARET{row, 0, 0}, false);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(ui_.beeps.size(), 2u);
    EXPECT_EQ(LineOf(call_), line);
    EXPECT_EQ(method_->GetChildGroup(1)->GetCount(), 2);
    // Typing changes that argument alone.
    viewer_->SetCaret(NE_CARET{ArgumentRow(u"1"), 0, 1}, false);
    Type("2");
    EXPECT_EQ(LineOf(call_), u"标签.置文本(\"a\", 12)");
    EXPECT_EQ(call_->ParseStatementText(LineOf(call_).c_str()), 0);
}

// A blank line inserted after (command 14, Shift+Ins in the IDE) with the
// caret on an argument row stands right after the statement that holds it.
TEST_F(CodepadKeepLinesTest, ABlankLineOnAnArgumentRowStandsByItsStatement) {
    ASSERT_NO_FATAL_FAILURE(ShowArguments());
    const std::u16string line = LineOf(call_);
    viewer_->SetCaret(NE_CARET{ArgumentRow(u"1"), 0, 0}, false);
    ASSERT_TRUE(Run(14));
    CPrgElementGroup* body = method_->GetChildGroup(1);
    ASSERT_EQ(body->GetCount(), 3);
    EXPECT_EQ(body->GetElementAt(0), block_);
    EXPECT_EQ(body->GetElementAt(1), call_);
    EXPECT_EQ(LineOf(body->GetElementAt(2)), u"");
    EXPECT_EQ(LineOf(call_), line);
}

// A statement copied with its arguments shown pastes as the same one line.
TEST_F(CodepadKeepLinesTest, ArgumentsTravelInsideTheirStatement) {
    ASSERT_NO_FATAL_FAILURE(ShowArguments());
    // From the line's start to the end of its last argument row.
    CaretOn(call_);
    const int64_t first = viewer_->GetCaret().row;
    RowInfo info;
    int64_t last = first;
    while (Data().GetRowInfo(last + 1, info) && info.element->IsStatementArgument()) ++last;
    ASSERT_GT(last, first + 1);
    ASSERT_TRUE(Data().GetRowInfo(last, info));
    viewer_->SetCaret(NE_CARET{last, 0, int64_t(LineOf(info.element).size())}, true);
    ASSERT_TRUE(Run(kEditCopy));
    EXPECT_EQ(ui_.clipboard, u"标签.置文本(\"a\", 1)");

    CaretOn(block_);
    ASSERT_TRUE(Run(kEditPaste));
    CPrgElement* pasted = method_->GetChildGroup(1)->GetElementAt(0);
    ASSERT_NE(pasted, block_);
    EXPECT_EQ(LineOf(pasted), u"标签.置文本(\"a\", 1)");
    EXPECT_EQ(pasted->GetChildCount(1), 0);
    EXPECT_EQ(pasted->GetChildCount(0), call_->GetChildCount(0));
}

// Elements pasted with the caret on an argument row go beside the
// statement line that holds it; its arguments stay as they were.
TEST_F(CodepadKeepLinesTest, PastingOnAnArgumentRowPutsLinesBesideItsStatement) {
    CaretOn(inner_);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row + 1, 0, 0}, true);
    ASSERT_TRUE(Run(kEditCopy));
    ASSERT_NO_FATAL_FAILURE(ShowArguments());
    const std::u16string arguments = Dump(call_->GetChildGroup(0));
    viewer_->SetCaret(NE_CARET{ArgumentRow(u"1"), 0, 0}, false);
    ASSERT_TRUE(Run(kEditPaste));
    CPrgElementGroup* body = method_->GetChildGroup(1);
    ASSERT_EQ(body->GetCount(), 3);
    EXPECT_EQ(LineOf(body->GetElementAt(1)), u"返回");
    EXPECT_EQ(body->GetElementAt(2), call_);
    EXPECT_EQ(Dump(call_->GetChildGroup(0)), arguments);
}

// Printable keys where no text can go (a table's header row, the return
// rows' captions) beep and change nothing.
TEST_F(CodepadKeepLinesTest, KeysWhereNoTextGoesBeep) {
    const std::u16string original = Tree();
    struct Case {
        const char* name;
        int64_t row;
        int32_t cell_kind;
    } cases[] = {
        {"class header row", RowOf(class_, NE_ROW_CLASS_HEADER), -1},
        {"return type caption", RowOf(method_, NE_ROW_RETURN), NE_CELL_RETURN_TYPE_LABEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.row, 0);
        const int cell = c.cell_kind < 0 ? 0 : gRowCellOfKind(Data(), c.row, c.cell_kind);
        ASSERT_GE(cell, 0);
        viewer_->SetCaret(NE_CARET{c.row, cell, 0}, false);
        ui_.beeps.clear();
        Type("ab");
        EXPECT_EQ(ui_.beeps.size(), 2u);
        EXPECT_EQ(Tree(), original);
    }
}

}  // namespace
