// Typing in a program viewer: key events into its window change the
// document through the edit frame, one undo step per edit.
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

namespace {

std::u16string StatementLine(const CPrgElement* e) { return e->GetStatementLineText().GetText(); }

// A class 甲 with one method 计算 whose body holds the given statements.
class CodepadEditTest : public CCodepadDocTest<> {
protected:
    CodepadEditTest() : CCodepadDocTest(600, 400) {}
    void Build(const std::vector<std::u16string>& statements) {
        method_ = gAddTestMethod(Data(), statements);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
    }
    CPrgElement* Body(int64_t i) { return method_->GetChildGroup(1)->GetElementAt(i); }
    // Puts the caret into an element's text line.
    void CaretAt(CPrgElement* e, int64_t character) {
        ASSERT_TRUE(viewer_->GoToElement(e->GetId()));
        viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, character}, false);
    }
    void Key(int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(window_, &press);
    }
    void Type(const QString& text) {
        for (QChar c : text) Key(0, QString(c));
    }
    bool Undo() { return viewer_->RunCommand(kEditUndo, nullptr) && true; }
    int64_t LogPosition() { return Data().GetUndoLog().GetPosition(); }

    CComNEDocViewer* viewer_ = nullptr;
    QWidget* window_ = nullptr;
    CPrgElement* method_ = nullptr;
};

// Enter and character 4 on statement lines: where the new line goes.
TEST_F(CodepadEditTest, NewLinesByTheLeadingWord) {
    struct Case {
        const char16_t* text;
        int64_t caret;     // -1: the end
        char16_t key;      // 13 Enter, 4 break and outdent
        bool into_body;    // the new line is the first child of the old one
        bool caret_stays;  // the caret stays on the old line
    } cases[] = {
        {u"如果(a)", -1, 13, true, false},
        {u"如果a", -1, 13, false, false},
        {u"返回", 0, 13, false, true},
        {u"循环", -1, 4, false, false},
        {u"返回 1", 2, 13, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(QString::fromStdU16String(c.text).toUtf8().constData()));
        if (viewer_) {
            viewer_->Close(0);
            doc_->Release();
            doc_ = NewDocument();
        }
        Build({c.text, u"下一行"});
        CPrgElement* old = Body(0);
        const uint64_t old_id = old->GetId();
        const int64_t length = int64_t(std::u16string(c.text).size());
        CaretAt(old, c.caret < 0 ? length : c.caret);
        if (c.key == 13) Key(Qt::Key_Return, "\r");
        else viewer_->RunCommand(3, nullptr);  // "换行内缩"
        old = Data().FindElementById(old_id);
        ASSERT_NE(old, nullptr);
        RowInfo info;
        ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
        if (c.into_body) {
            ASSERT_EQ(old->GetChildCount(1), 1);
            EXPECT_EQ(info.element, old->GetChildGroup(1)->GetElementAt(0));
            EXPECT_EQ(method_->GetChildCount(1), 2);
        } else if (c.caret_stays) {
            EXPECT_EQ(info.element, old);
            EXPECT_EQ(viewer_->GetCaret().character, 0);
            EXPECT_EQ(StatementLine(Body(0)), u"");
            EXPECT_EQ(Body(1), old);
            EXPECT_EQ(StatementLine(old), c.text);
        } else {
            EXPECT_EQ(method_->GetChildCount(1), 3);
            EXPECT_EQ(old->GetChildCount(1), 0);
            EXPECT_EQ(info.element, Body(1));
            EXPECT_EQ(StatementLine(Body(2)), u"下一行");
        }
        // Each is one undo step.
        EXPECT_TRUE(Undo());
        EXPECT_EQ(method_->GetChildCount(1), 2);
        EXPECT_EQ(Body(0)->GetId(), old_id);
        EXPECT_FALSE(Data().GetUndoLog().CanUndo());
    }
    // The split text: "返回" stays (parsed), " 1" went to the new line.
    Key(Qt::Key_Return, "\r");
    EXPECT_EQ(method_->GetChildCount(1), 3);
}

TEST_F(CodepadEditTest, TypingMergesUntilTheCaretMoves) {
    Build({u"返回"});
    CaretAt(Body(0), 2);
    Type("abc");
    EXPECT_EQ(StatementLine(Body(0)), u"返回abc");
    EXPECT_TRUE(Body(0)->NeedsReparse());  // a draft until it is compiled
    EXPECT_TRUE(Undo());
    EXPECT_EQ(StatementLine(Body(0)), u"返回");
    EXPECT_FALSE(Data().GetUndoLog().CanUndo());

    viewer_->RunCommand(kEditRedo, nullptr);
    EXPECT_EQ(StatementLine(Body(0)), u"返回abc");
    EXPECT_EQ(viewer_->GetCaret().character, 5);
    Type("d");
    Key(Qt::Key_Left);
    Type("e");
    EXPECT_EQ(StatementLine(Body(0)), u"返回abced");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(StatementLine(Body(0)), u"返回abcd");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(StatementLine(Body(0)), u"返回abc");

    // TAB types a blank; Backspace removes one character.
    CaretAt(Body(0), 2);
    viewer_->OnChar(9);  // the character TAB (the Tab key inserts the tab width)
    EXPECT_EQ(StatementLine(Body(0)), u"返回 abc");
    Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(StatementLine(Body(0)), u"返回abc");
}

TEST_F(CodepadEditTest, BackspaceWithASelectionDeletesOnlyTheSelection) {
    Build({u"返回 12345"});
    CaretAt(Body(0), 4);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 6}, true);
    ASSERT_TRUE(viewer_->HasSelection());
    Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(StatementLine(Body(0)), u"返回 145");
    EXPECT_FALSE(viewer_->HasSelection());
    EXPECT_EQ(viewer_->GetCaret().character, 4);
    // Typing over a selection replaces it in one step.
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 3}, true);
    Type("x");
    EXPECT_EQ(StatementLine(Body(0)), u"返回 x45");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(StatementLine(Body(0)), u"返回 145");
}

TEST_F(CodepadEditTest, BackspaceAndDeleteJoinLinesAndTakePairsWhole) {
    Build({u"甲", u"乙\U0001F600"});
    CaretAt(Body(1), 3);
    Key(Qt::Key_Backspace, "\b");
    EXPECT_EQ(StatementLine(Body(1)), u"乙");
    CaretAt(Body(1), 0);
    Key(Qt::Key_Backspace, "\b");
    ASSERT_EQ(method_->GetChildCount(1), 1);
    EXPECT_EQ(StatementLine(Body(0)), u"甲乙");
    EXPECT_EQ(viewer_->GetCaret().character, 1);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(method_->GetChildCount(1), 2);
    CaretAt(Body(0), 1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(method_->GetChildCount(1), 1);
    EXPECT_EQ(StatementLine(Body(0)), u"甲乙");
}

TEST_F(CodepadEditTest, PrintableKeysToggleCheckCellsAndReadOnlyRefuses) {
    Build({u"返回"});
    ASSERT_TRUE(viewer_->GoToElement(method_->GetId()));
    const int64_t row = viewer_->GetCaret().row;
    const int public_cell = gRowCellOfKind(Data(), row, NE_CELL_PUBLIC);
    ASSERT_GE(public_cell, 0);
    viewer_->SetCaret(NE_CARET{row, public_cell, 0}, false);
    const int32_t flags = method_->GetDeclFlags();
    Type("x");
    EXPECT_EQ(method_->GetDeclFlags(), flags ^ 1);
    EXPECT_EQ(std::u16string(method_->GetText()), u"计算");
    // The name cell takes text.
    viewer_->SetCaret(NE_CARET{row, 0, 2}, false);
    Type("一");
    EXPECT_EQ(std::u16string(method_->GetText()), u"计算一");

    CFakeUiServices ui;
    doc_->SetReadOnly(true);
    const int64_t position = LogPosition();
    Type("y");
    EXPECT_EQ(std::u16string(method_->GetText()), u"计算一");
    EXPECT_EQ(LogPosition(), position);
    EXPECT_EQ(ui.beeps.size(), 1u);
}

}  // namespace

namespace {

TEST_F(CodepadEditTest, CutCopyAndPasteOfCellText) {
    Build({u"返回 12345", u"甲"});
    CFakeUiServices ui;
    CaretAt(Body(0), 3);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 5}, true);
    FUNCTION_STATE state{};
    ASSERT_TRUE(viewer_->RunCommand(kEditCut, &state));
    EXPECT_EQ(state.flags, 0u);
    ASSERT_TRUE(viewer_->RunCommand(kEditCut, nullptr));
    EXPECT_EQ(ui.clipboard, u"12");
    EXPECT_EQ(StatementLine(Body(0)), u"返回 345");

    // A clipboard that cannot be written: cut beeps and deletes nothing.
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, 0, 5}, true);
    ui.clipboard_fails = true;
    viewer_->RunCommand(kEditCut, nullptr);
    EXPECT_EQ(StatementLine(Body(0)), u"返回 345");
    EXPECT_EQ(ui.beeps.size(), 1u);
    ui.clipboard_fails = false;

    // Two lines pasted at the end of a line are lines of their own after
    // it: the line keeps its text.
    CaretAt(Body(1), 1);
    ui.SetClipboardText(u"乙\r\n丙");
    viewer_->RunCommand(kEditPaste, nullptr);
    ASSERT_EQ(method_->GetChildCount(1), 4);
    EXPECT_EQ(StatementLine(Body(1)), u"甲");
    EXPECT_EQ(StatementLine(Body(2)), u"乙");
    EXPECT_EQ(StatementLine(Body(3)), u"丙");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(method_->GetChildCount(1), 2);
    EXPECT_EQ(StatementLine(Body(1)), u"甲");
}

TEST_F(CodepadEditTest, DeletingWholeRowsKeepsChildStatements) {
    Build({u"如果(a)", u"甲", u"乙"});
    CPrgElement* inner = Body(0)->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    inner->SetText(u"返回");
    Data().LayoutRows(true);
    doc_->RefreshViewers();
    // From the start of "如果(a)" to the start of "甲": one whole row.
    CaretAt(Body(0), 0);
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row + 1, 0, 0}, true);
    Key(Qt::Key_Delete);
    ASSERT_EQ(method_->GetChildCount(1), 3);
    EXPECT_EQ(StatementLine(Body(0)), u"返回");
    EXPECT_EQ(StatementLine(Body(1)), u"甲");
    EXPECT_TRUE(Undo());
    ASSERT_EQ(method_->GetChildCount(1), 3);
    EXPECT_EQ(StatementLine(Body(0)), u"如果(a)");
    EXPECT_EQ(Body(0)->GetChildCount(1), 1);
}

}  // namespace

namespace {

// Another plug-in's changes through the viewer: one undo step.
TEST_F(CodepadEditTest, ChangesOfAnotherPlugInAreOneUndoStep) {
    Build({u"甲", u"乙"});
    CaretAt(Body(1), 1);
    INEDocViewer* access = viewer_;
    auto* modifier = static_cast<IComNEDocModifier*>(access->QueryInterface(IComNEDocModifier::InterfaceName()));
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(access->GetDocData(u"zerin.prg_doc_data.mem.1"), &Data());
    EXPECT_EQ(access->GetDocData(u"zerin.prg_doc_data.mem.2"), nullptr);
    NE_CARET_CELL cell{};
    ASSERT_EQ(access->GetCaretCell(&cell), 1);
    EXPECT_EQ(cell.element, Body(1));
    EXPECT_EQ(cell.row_kind, NE_ROW_STATEMENT);

    // Outside a step nothing changes.
    EXPECT_EQ(modifier->InsertNewElement(Body(0), 0), nullptr);
    CMemBuffer state;
    ASSERT_EQ(modifier->SaveViewState(&state), 1);
    EXPECT_EQ(state.GetLength(), 104);
    CMemBuffer other;
    EXPECT_EQ(modifier->SaveViewState(&other), 0);  // one step at a time
    Type("x");                                       // the user's typing waits too
    EXPECT_EQ(StatementLine(Body(1)), u"乙");

    CPrgElement* cls = method_->GetParentElement();
    CPrgElement* member = modifier->InsertNewElement(cls, 9);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetType(), PRG_VARIABLE);
    CMemBuffer before;
    modifier->BeginElementChange(member, &before);
    member->SetText(u"按钮");
    member->SetTypeText(u"按钮类");
    modifier->EndElementChange(member, &before);
    EXPECT_EQ(modifier->MoveElement(cls, method_, 0), 0);  // not into its own method
    EXPECT_EQ(modifier->MoveElement(Body(0), method_, 2), 1);
    EXPECT_EQ(StatementLine(Body(0)), u"乙");
    EXPECT_EQ(modifier->RemoveElement(Body(1)), 1);
    EXPECT_EQ(modifier->GetElementById(member->GetId()), member);
    modifier->RestoreViewState(&state);

    // The caret is back on its statement.
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
    EXPECT_EQ(info.element, Body(0));
    EXPECT_EQ(viewer_->GetCaret().character, 1);
    EXPECT_EQ(method_->GetChildCount(1), 1);
    EXPECT_TRUE(Undo());
    EXPECT_FALSE(Data().GetUndoLog().CanUndo());
    EXPECT_EQ(cls->GetChildCount(1), 1);
    ASSERT_EQ(method_->GetChildCount(1), 2);
    EXPECT_EQ(StatementLine(Body(0)), u"甲");
    viewer_->RunCommand(kEditRedo, nullptr);
    ASSERT_EQ(cls->GetChildCount(1), 2);
    EXPECT_EQ(std::u16string(cls->GetChildGroup(1)->GetElementAt(0)->GetTypeText()), u"按钮类");
}

}  // namespace

namespace {

TEST_F(CodepadEditTest, IndentOutdentAndCompileAll) {
    Build({u"如果(a)", u"返回", u"甲=\"乙\""});
    Body(1)->SetSubkind(PRG_SUBKIND_REPARSE);
    Body(2)->SetSubkind(PRG_SUBKIND_REPARSE);
    CaretAt(Body(1), 2);
    // Code 1 makes the line the last child of the line before.
    ASSERT_TRUE(viewer_->RunEditCommand(1));
    ASSERT_EQ(method_->GetChildCount(1), 2);
    ASSERT_EQ(Body(0)->GetChildCount(1), 1);
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(viewer_->GetCaret().row, info));
    EXPECT_EQ(info.element, Body(0)->GetChildGroup(1)->GetElementAt(0));
    EXPECT_EQ(viewer_->GetCaret().character, 2);
    // Code 2 brings it back; a line directly in the method stays.
    ASSERT_TRUE(viewer_->RunEditCommand(2));
    EXPECT_EQ(method_->GetChildCount(1), 3);
    EXPECT_FALSE(viewer_->RunEditCommand(2));
    // Code 4 compiles every draft, one undo step.
    ASSERT_TRUE(viewer_->RunEditCommand(4));
    EXPECT_FALSE(Body(1)->NeedsReparse());
    EXPECT_FALSE(Body(2)->NeedsReparse());
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(Body(1)->NeedsReparse());
    EXPECT_TRUE(Body(2)->NeedsReparse());
}

}  // namespace
