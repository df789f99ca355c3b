// Typing on the rows of definition tables: new elements of the row's kind,
// attribute records from the keyboard, remarks of several lines; what
// leaving a cell does; the page and line keys; the view state handed to
// other plug-ins; undo and redo that cannot run.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>

#include "codepadfixture.h"
#include "editor/nedocument.h"
#include "editor/neplugin.h"
#include "editor/neviewer.h"
#include "editor/qtmeasurer.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"

namespace {

// Package, class 甲 { member 成员 (one attribute); method 计算 (参)
// { local 局部; "返回" } }.
class CodepadTableRowTest : public CCodepadClassTest {
protected:
    CodepadTableRowTest() : CCodepadClassTest(700, 400) {
        local_ = method_->GetOrCreateChildGroup(1)->InsertNewElement(PRG_VARIABLE, -1);
        local_->SetText(u"局部");
        statement_ = method_->GetChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1);
        statement_->SetText(u"返回");
        Data().LayoutRows(true);
        viewer_ = CreateViewer();
        window_ = static_cast<QWidget*>(viewer_->GetWindowHandle());
    }
    // Puts the caret into a cell of an element's row.
    void CaretTo(const CPrgElement* e, int32_t row_kind, int32_t cell_kind, int64_t character = 0,
                 int64_t line = 0) {
        const int64_t row = RowOf(e, row_kind, line);
        ASSERT_GE(row, 0);
        const int cell = gRowCellOfKind(Data(), row, cell_kind);
        ASSERT_GE(cell, 0);
        viewer_->SetCaret(NE_CARET{row, cell, character}, false);
        ASSERT_EQ(viewer_->GetCaret().row, row);
    }
    RowInfo CaretRow() {
        RowInfo info;
        Data().GetRowInfo(viewer_->GetCaret().row, info);
        return info;
    }
    int32_t CaretCellKind() {
        RowInfo info;
        int32_t kind = -1;
        Data().GetCellAt(viewer_->GetCaret().row, viewer_->GetCaret().cell, &info, &kind);
        return kind;
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) viewer_->OnChar(c);
    }
    int64_t LogPosition() { return Data().GetUndoLog().GetPosition(); }
    bool Undo() { return viewer_->RunCommand(kEditUndo, nullptr); }
    static std::u16string Text(const char16_t* text) { return text ? text : u""; }

    CFakeUiServices ui_;
    QWidget* window_ = nullptr;
    CPrgElement *local_, *statement_;
};

// Characters 2 (before), 3 (after), 4 and 13 (a new line) in a name cell:
// a new element beside the row's, by the row's element and row kind; the
// caret on it and one undo step.
TEST_F(CodepadTableRowTest, ControlCharactersInANameCellAddAnElementBesideTheRow) {
    enum At { kRoot, kPackage, kClass, kMember, kMethod, kParameter, kLocal };
    struct Case {
        const char* name;
        At at;
        int32_t row_kind;
        char16_t character;
        At owner;  // kRoot: the root group
        int group;
        int64_t index;
        int32_t type;
    } cases[] = {
        {"package: a comment line after it", kPackage, NE_ROW_PACKAGE, 13, kRoot, 0, 1, PRG_COMMENT},
        {"package header: the same", kPackage, NE_ROW_PACKAGE_HEADER, 2, kRoot, 0, 1, PRG_COMMENT},
        {"class: a comment line before it", kClass, NE_ROW_CLASS, 2, kRoot, 0, 1, PRG_COMMENT},
        {"class: a comment line after it", kClass, NE_ROW_CLASS, 3, kRoot, 0, 2, PRG_COMMENT},
        {"class: Enter opens its members", kClass, NE_ROW_CLASS, 13, kClass, 1, 0, PRG_COMMENT},
        {"method: a comment line before it", kMethod, NE_ROW_METHOD, 2, kClass, 1, 1, PRG_COMMENT},
        {"method: a comment line after it", kMethod, NE_ROW_METHOD, 3, kClass, 1, 2, PRG_COMMENT},
        {"method: Enter opens its body", kMethod, NE_ROW_METHOD, 13, kMethod, 1, 0, PRG_STATEMENT},
        {"method's return row: its body", kMethod, NE_ROW_RETURN, 2, kMethod, 1, 0, PRG_STATEMENT},
        {"member: another before it", kMember, NE_ROW_MEMBER_VARIABLE, 2, kClass, 1, 0, PRG_VARIABLE},
        {"member: Enter adds one after it", kMember, NE_ROW_MEMBER_VARIABLE, 13, kClass, 1, 1, PRG_VARIABLE},
        {"member: character 4 as Enter", kMember, NE_ROW_MEMBER_VARIABLE, 4, kClass, 1, 1, PRG_VARIABLE},
        {"member header: a comment line before", kMember, NE_ROW_MEMBER_VARIABLE_HEADER, 2, kClass, 1, 0,
         PRG_COMMENT},
        {"member header: one heading the table", kMember, NE_ROW_MEMBER_VARIABLE_HEADER, 3, kClass, 1, 0,
         PRG_VARIABLE},
        {"parameter header: a parameter before", kParameter, NE_ROW_PARAMETER_HEADER, 2, kMethod, 0, 0,
         PRG_VARIABLE},
        {"local header: a statement line before", kLocal, NE_ROW_LOCAL_VARIABLE_HEADER, 2, kMethod, 1, 0,
         PRG_STATEMENT},
        {"local: another after it", kLocal, NE_ROW_LOCAL_VARIABLE, 3, kMethod, 1, 1, PRG_VARIABLE},
    };
    CPrgElement* const elements[] = {nullptr, package_, class_, member_, method_, parameter_, local_};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(CaretTo(elements[c.at], c.row_kind, c.row_kind == NE_ROW_RETURN
                                                                        ? NE_CELL_RETURN_REMARK
                                                                        : NE_CELL_NAME));
        CPrgElementGroup* group =
            c.owner == kRoot ? &Data().GetRootGroup() : elements[c.owner]->GetOrCreateChildGroup(c.group);
        const int64_t count = group->GetCount();
        const int64_t position = LogPosition();
        ASSERT_TRUE(viewer_->RunEditCommand(10, c.character));
        ASSERT_EQ(group->GetCount(), count + 1);
        CPrgElement* added = group->GetElementAt(c.index);
        EXPECT_EQ(added->GetType(), c.type);
        EXPECT_EQ(CaretRow().element, added);
        EXPECT_EQ(viewer_->GetCaret().row, gGetFirstEntryRow(added));
        ASSERT_TRUE(Undo());
        EXPECT_EQ(group->GetCount(), count);
        EXPECT_EQ(LogPosition(), position);
    }
}

// Enter typed in a member's name cell and the command "向前插入对应行"
// (11) both add a member of the same kind.
TEST_F(CodepadTableRowTest, EnterAndTheInsertCommandAddARowOfTheSameKind) {
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_NAME, 1));
    gSendKey(window_, Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(class_->GetChildCount(1), 3);
    EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(1)->GetType(), PRG_VARIABLE);
    EXPECT_EQ(CaretRow().element, class_->GetChildGroup(1)->GetElementAt(1));
    EXPECT_EQ(Text(member_->GetText()), u"成员");  // no line break in a name
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_NAME));
    ASSERT_TRUE(viewer_->RunCommand(11, nullptr));
    ASSERT_EQ(class_->GetChildCount(1), 4);
    EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(0)->GetType(), PRG_VARIABLE);
    EXPECT_EQ(class_->GetChildGroup(1)->GetElementAt(1), member_);
}

// "@" and a name typed into the empty attribute-name cell make a record;
// the value cell takes its value; Enter there adds an empty record.
TEST_F(CodepadTableRowTest, AnAttributeIsTypedIntoTheEmptyNameCell) {
    ASSERT_EQ(class_->GetAttributeCount(), 0);
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_ATTR_NAME));
    const int64_t position = LogPosition();
    Type(u"@说明");
    ASSERT_EQ(class_->GetAttributeCount(), 1);
    EXPECT_EQ(Text(class_->GetAttributeAt(0)->GetName()), u"@说明");
    EXPECT_EQ(viewer_->GetCaret().character, 3);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x09));  // Tab: the value cell
    EXPECT_EQ(CaretCellKind(), NE_CELL_ATTR_VALUE);
    viewer_->OnCommitText(u"窗口");
    EXPECT_EQ(Text(class_->GetAttributeAt(0)->GetValue()), u"窗口");
    // Two steps: the name's typing, the value's.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(class_->GetAttributeCount(), 0);
    EXPECT_EQ(LogPosition(), position);

    // Enter in the attribute-name cell of an element without records:
    // two empty records, the caret on the second one's name cell.
    ASSERT_NO_FATAL_FAILURE(CaretTo(method_, NE_ROW_METHOD, NE_CELL_ATTR_NAME));
    method_->SetViewFlags(method_->GetViewFlags() | PRG_VIEW_ATTRS_COLLAPSED);
    ASSERT_TRUE(viewer_->RunEditCommand(10, 13));
    ASSERT_EQ(method_->GetAttributeCount(), 2);
    EXPECT_EQ(method_->GetViewFlags() & PRG_VIEW_ATTRS_COLLAPSED, 0);  // shown again
    EXPECT_EQ(CaretRow().element, method_);
    EXPECT_EQ(CaretRow().line, 1);
    EXPECT_EQ(CaretCellKind(), NE_CELL_ATTR_NAME);
    // Character 2 puts one before the caret's line.
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_ATTR_VALUE));
    ASSERT_TRUE(viewer_->RunEditCommand(10, 2));
    ASSERT_EQ(member_->GetAttributeCount(), 2);
    EXPECT_EQ(Text(member_->GetAttributeAt(0)->GetName()), u"");
    EXPECT_EQ(Text(member_->GetAttributeAt(1)->GetName()), u"@说明");
    EXPECT_EQ(CaretRow().line, 0);
}

// Remarks of several lines: Enter and character 4 break the caret's line,
// a pasted text's line feeds start lines, Backspace at a line's start
// joins it to the line above; Shift+Enter and Ctrl+Enter break lines in
// remark and value cells.
TEST_F(CodepadTableRowTest, RemarksTakeSeveralLines) {
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_REMARK));
    Type(u"一二");
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, viewer_->GetCaret().cell, 1}, false);
    gSendKey(window_, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Text(class_->GetCommentText()), u"一\r\n二");
    EXPECT_EQ(CaretRow().line, 1);
    EXPECT_EQ(viewer_->GetCaret().character, 0);
    EXPECT_EQ(gGetEntryLineCount(class_), 2);
    Type(u"三");
    EXPECT_EQ(Text(class_->GetCommentText()), u"一\r\n三二");
    viewer_->SetCaret(NE_CARET{viewer_->GetCaret().row, viewer_->GetCaret().cell, 0}, false);
    Type(u"\b");
    EXPECT_EQ(Text(class_->GetCommentText()), u"一三二");
    EXPECT_EQ(CaretRow().line, 0);
    EXPECT_EQ(viewer_->GetCaret().character, 1);

    // Pasted text: one remark line per line.
    const std::u16string pasted = u"甲\r\n乙\n丙";
    ASSERT_TRUE(viewer_->RunEditCommand(9, reinterpret_cast<intptr_t>(pasted.c_str()), -1));
    EXPECT_EQ(Text(class_->GetCommentText()), u"一甲\r\n乙\r\n丙三二");
    EXPECT_EQ(CaretRow().line, 2);
    EXPECT_EQ(viewer_->GetCaret().character, 1);

    struct Case {
        const char* name;
        CPrgElement* element;
        int32_t row_kind;
        int32_t cell_kind;
        uint32_t key;
        std::u16string before, after;
    } cases[] = {
        {"Shift+Enter in a remark", member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_REMARK, 0x800D, u"ab", u"a\r\nb"},
        {"Ctrl+Enter in a value", member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_INITIAL_VALUE, 0x200D, u"ab", u"a\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cell_kind == NE_CELL_REMARK) c.element->SetCommentText(c.before.c_str());
        else c.element->SetRemarkText(c.before.c_str());
        Data().LayoutRows(true);
        ASSERT_NO_FATAL_FAILURE(CaretTo(c.element, c.row_kind, c.cell_kind, 1));
        ASSERT_TRUE(viewer_->ExecuteKeyCommand(c.key));
        EXPECT_EQ(Text(c.cell_kind == NE_CELL_REMARK ? c.element->GetCommentText() : c.element->GetRemarkText()),
                  c.after);
    }
    // Not in a name cell: there the keys stay the frame's.
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_NAME));
    EXPECT_FALSE(viewer_->BreakLineInValueCell(0x800D));
}

// The caret on a header row (Ctrl+Home) types nothing into the captions:
// no reversed text in the package's name. A name cell on a later entry
// line refuses a character with a beep.
TEST_F(CodepadTableRowTest, HeaderRowsAndLaterEntryLinesTakeNoText) {
    package_->SetText(u"包");
    Data().LayoutRows(true);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2024));
    ASSERT_EQ(CaretRow().row_kind, NE_ROW_PACKAGE_HEADER);
    const int64_t position = LogPosition();
    Type(u"abc");
    EXPECT_EQ(Text(package_->GetText()), u"包");
    EXPECT_EQ(LogPosition(), position);

    class_->SetCommentText(u"一\r\n二");
    Data().LayoutRows(true);
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_NAME, 0, 1));
    ui_.beeps.clear();
    Type(u"x");
    EXPECT_EQ(Text(class_->GetText()), u"甲");
    EXPECT_EQ(ui_.beeps.size(), 1u);
    EXPECT_EQ(LogPosition(), position);
}

// Leaving a cell: a name typed there is remembered for completion, and
// blanks typed at the ends of a cell go, in the typing's undo step.
TEST_F(CodepadTableRowTest, LeavingACellRemembersTheTypedNameAndTrimsTheText) {
    CNEHistorySetting& history = plugin_.GetHistorySetting();
    const int64_t names = history.GetNameCount();
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_NAME, 2));
    const int64_t position = LogPosition();
    Type(u"值 ");
    EXPECT_EQ(Text(member_->GetText()), u"成员值 ");
    EXPECT_EQ(history.GetNameCount(), names);
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x09));  // to the type cell
    EXPECT_EQ(Text(member_->GetText()), u"成员值");
    ASSERT_EQ(history.GetNameCount(), names + 1);
    EXPECT_EQ(Text(history.GetName(history.GetNameCount() - 1)), u"成员值");
    // The trim joined the typing: one undo takes both away.
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Text(member_->GetText()), u"成员");
    EXPECT_EQ(LogPosition(), position);

    // Only a name just typed: a cell merely passed through is not remembered,
    // and a cell changed by an earlier step keeps its blanks.
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_NAME));
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x09));
    EXPECT_EQ(history.GetNameCount(), names + 1);
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_REMARK));
    Type(u" 注 ");
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_REMARK));
    EXPECT_EQ(Text(member_->GetCommentText()), u"注");
    Type(u"x");  // a step of the class
    member_->SetCommentText(u" 留 ");
    ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_REMARK));
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_NAME));
    EXPECT_EQ(Text(member_->GetCommentText()), u" 留 ");
}

// Undo or redo with nothing to take back beeps.
TEST_F(CodepadTableRowTest, UndoAndRedoThatCannotRunBeep) {
    ui_.beeps.clear();
    EXPECT_TRUE(viewer_->RunCommand(kEditUndo, nullptr));
    EXPECT_EQ(ui_.beeps.size(), 1u);
    EXPECT_TRUE(viewer_->RunCommand(kEditRedo, nullptr));
    EXPECT_EQ(ui_.beeps.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_REMARK));
    Type(u"x");
    ui_.beeps.clear();
    EXPECT_TRUE(Undo());
    EXPECT_TRUE(viewer_->RunCommand(kEditRedo, nullptr));
    EXPECT_EQ(ui_.beeps.size(), 0u);
}

// Another plug-in's change through the modifier interface: the caret
// returns to its line of a table entry, not to the entry's first line.
TEST_F(CodepadTableRowTest, RestoringTheViewStateKeepsTheEntryLine) {
    class_->SetCommentText(u"一\r\n二\r\n三");
    Data().LayoutRows(true);
    ASSERT_NO_FATAL_FAILURE(CaretTo(class_, NE_ROW_CLASS, NE_CELL_REMARK, 1, 2));
    IComNEDocModifier* modifier = viewer_;
    CMemBuffer state;
    ASSERT_EQ(modifier->SaveViewState(&state), 1);
    ASSERT_NE(modifier->InsertNewElement(class_, 9), nullptr);
    modifier->RestoreViewState(&state);
    EXPECT_EQ(CaretRow().element, class_);
    EXPECT_EQ(CaretRow().line, 2);
    EXPECT_EQ(CaretCellKind(), NE_CELL_REMARK);
    EXPECT_EQ(viewer_->GetCaret().character, 1);
}

// A document of many rows: PgDn and PgUp page the view and keep the
// caret's x; at the ends they go to the first or last row. Ctrl+Down and
// Ctrl+Up move the view one line; the caret moves only when it left it.
class CodepadPageKeyTest : public CCodepadDocTest<> {
protected:
    CodepadPageKeyTest() : CCodepadDocTest(600, 300) {
        std::vector<std::u16string> lines;
        for (int i = 0; i < 300; ++i) lines.push_back(u"输出(" + std::u16string(size_t(i % 7 + 3), u'a') + u")");
        gAddTestMethod(Data(), lines);
        viewer_ = CreateViewer();
        owner_.forward_to = viewer_;
        auto* window = static_cast<QWidget*>(viewer_->GetWindowHandle());
        window->resize(600, 300);
        window->show();
    }
    CComNEDocViewer* viewer_ = nullptr;
};

TEST_F(CodepadPageKeyTest, PagesKeepTheCaretsX) {
    const int64_t rows = Data().GetRowCount();
    ASSERT_GT(rows, 300);
    // On a statement line, in its text.
    RowInfo info;
    int64_t row = 0;
    while (Data().GetRowInfo(row, info) && info.row_kind != NE_ROW_STATEMENT) ++row;
    viewer_->SetCaret(NE_CARET{row, 0, 3}, false);
    const int32_t x = gCaretX(viewer_);
    const int64_t top = viewer_->GetTopRow();
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x22));
    EXPECT_GT(viewer_->GetTopRow(), top);
    EXPECT_GT(viewer_->GetCaret().row, row);
    EXPECT_EQ(gCaretX(viewer_), x);
    EXPECT_EQ(viewer_->GetCaret().character, 3);
    const int64_t paged = viewer_->GetCaret().row;
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x21));
    EXPECT_EQ(viewer_->GetTopRow(), top);
    EXPECT_EQ(viewer_->GetCaret().row, row);
    EXPECT_EQ(gCaretX(viewer_), x);
    // At the top the view cannot move: the first row.
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x21));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{0, 0, 0}));

    // Ctrl+Down: the view moves, the caret stays while it is shown.
    viewer_->SetCaret(NE_CARET{paged, 0, 3}, false);
    const int64_t shown_top = viewer_->GetTopRow();
    ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2028));
    EXPECT_EQ(viewer_->GetTopRow(), shown_top + 1);
    EXPECT_EQ(viewer_->GetCaret().row, paged);
    // Scrolled past the caret: it goes to the first shown row.
    for (int i = 0; i < 100 && viewer_->GetTopRow() <= paged; ++i) ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2028));
    EXPECT_EQ(viewer_->GetCaret(), (NE_CARET{viewer_->GetTopRow(), 0, 0}));
    // Ctrl+Up far enough: to the last shown row.
    const int64_t caret_row = viewer_->GetCaret().row;
    for (int i = 0; i < 100 && viewer_->GetCaret().row == caret_row; ++i)
        ASSERT_TRUE(viewer_->ExecuteKeyCommand(0x2026));
    EXPECT_LT(viewer_->GetCaret().row, caret_row);
    EXPECT_EQ(viewer_->GetCaret().cell, 0);
    int32_t top_px = 0;
    EXPECT_TRUE(viewer_->GetRowTop(viewer_->GetCaret().row, &top_px));
}

}  // namespace

namespace {

// A control character in a cell is drawn as a blank and measured so: the
// caret after "a\tb" stands where it stands after "a b".
TEST_F(CodepadTableRowTest, AControlCharacterIsMeasuredAsTheBlankItShowsAs) {
    CNEQtMeasurer measurer(gMakeNEFont(Data().GetSettings()->GetFont()));
    EXPECT_EQ(measurer.MeasureText(u"a\tb", 3), measurer.MeasureText(u"a b", 3));
    int32_t x[2];
    const char16_t* remarks[2] = {u"a\tb", u"a b"};
    for (int i = 0; i < 2; ++i) {
        member_->SetCommentText(remarks[i]);
        Data().LayoutRows(true);
        ASSERT_NO_FATAL_FAILURE(CaretTo(member_, NE_ROW_MEMBER_VARIABLE, NE_CELL_REMARK, 3));
        x[i] = gCaretX(viewer_);
    }
    EXPECT_EQ(x[0], x[1]);
}

}  // namespace
