// Keys the program viewer refuses: a line join that would give child
// statements to a line that takes none, keys with nothing to act on, text
// pasted where the caret's cell takes none. Each refusal changes nothing,
// beeps and says why in the status bar, until the next accepted key, a
// caret move to another row or another document. Copying a selection that
// ends inside a statement's argument row takes what the plain text takes.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "codepadstatusfixture.h"
#include "editor/core/neclip.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"
#include "recordingstatebar.h"

namespace {

// The class document; the test gives the method's body.
class CodepadRefuseTest : public CCodepadStatusClassTest {
protected:
    // A refused step: the tree and the undo log as they were, one more beep
    // than `beeps` and the reason in the status bar.
    void ExpectRefused(const std::string& before, int64_t position, int beeps, const std::u16string& reason) {
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
        EXPECT_EQ(host_.bar.beeps, beeps + 1);
        EXPECT_EQ(Status(), reason);
        EXPECT_TRUE(ui_.beeps.empty());
    }
    const std::u16string& Status() { return host_.bar.shown; }
};

// Backspace on the empty line that was an "另如" (its body below it) after
// an "如果" whose body ends with a call: the join would hand the body to the
// call and take the "如果"'s. It is refused; so is Delete at the end of that
// call, and any join whose kept line would keep child statements under a
// text that takes none. A join whose text takes a body goes as before.
TEST_F(CodepadRefuseTest, AJoinNeverGivesChildStatementsToALineThatTakesNone) {
    struct Case {
        const char* name;
        // Builds the body; answers the line the caret goes to and whether
        // the key is Delete at its end (else Backspace at its start).
        std::function<CPrgElement*(CodepadRefuseTest&, bool&)> build;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"backspace on the emptied else line",
         [](CodepadRefuseTest& t, bool& del) {
             CPrgElement* branch = t.Line(u"如果(参 > 1)");
             t.Line(u"参 = 2", branch);
             CPrgElement* emptied = t.Line(u"");
             t.Line(u"参 = 3", emptied);
             del = false;
             return emptied;
         },
         true},
        {"delete at the end of the call before it",
         [](CodepadRefuseTest& t, bool& del) {
             CPrgElement* branch = t.Line(u"如果(参 > 1)");
             CPrgElement* call = t.Line(u"参 = 2", branch);
             t.Line(u"参 = 3", t.Line(u""));
             del = true;
             return call;
         },
         true},
        {"backspace on the first line of a plain block with more lines",
         [](CodepadRefuseTest& t, bool& del) {
             CPrgElement* block = t.Line(u"");
             CPrgElement* first = t.Line(u"参 = 2", block);
             t.Line(u"参 = 3", block);
             del = false;
             return first;
         },
         true},
        {"backspace on an if line after an assignment",
         [](CodepadRefuseTest& t, bool& del) {
             t.Line(u"参 = 1");
             CPrgElement* branch = t.Line(u"如果(参 > 1)");
             t.Line(u"参 = 2", branch);
             del = false;
             return branch;
         },
         true},
        {"backspace on an if line after an empty line",
         [](CodepadRefuseTest& t, bool& del) {
             t.Line(u"");
             CPrgElement* branch = t.Line(u"如果(参 > 1)");
             t.Line(u"参 = 2", branch);
             del = false;
             return branch;
         },
         false},
        {"backspace on the only line of an if",
         [](CodepadRefuseTest& t, bool& del) {
             CPrgElement* branch = t.Line(u"如果(参 > 1)");
             CPrgElement* only = t.Line(u"参 = 2", branch);
             del = false;
             return only;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (viewer_) viewer_->Close(0);
        viewer_ = nullptr;
        method_->ReleaseChildGroupIfEmpty(1);
        if (CPrgElementGroup* body = method_->GetChildGroup(1)) body->RemoveAll();
        method_->ReleaseChildGroupIfEmpty(1);
        bool del = false;
        CPrgElement* at = c.build(*this, del);
        const uint64_t at_id = at->GetId();
        Show();
        ASSERT_TRUE(viewer_->GoToElement(at_id));
        const int64_t row = viewer_->GetCaret().row;
        CaretAt(row, 0, del ? 2147483647 : 0);
        const std::string before = Tree();
        const int beeps = host_.bar.beeps;
        host_.bar.shown = u"就绪";
        gSendKey(window_, del ? Qt::Key_Delete : Qt::Key_Backspace, Qt::NoModifier, del ? QString() : QString("\b"));
        if (c.refused) {
            EXPECT_EQ(Tree(), before);
            EXPECT_EQ(host_.bar.beeps, beeps + 1);
            EXPECT_NE(Status(), u"就绪");
            EXPECT_EQ(viewer_->GetCaret().row, row);
        } else {
            EXPECT_NE(Tree(), before);
            EXPECT_EQ(host_.bar.beeps, beeps);
        }
        // Whatever happened, no line that takes no body holds one.
        for (int64_t i = 0; i < method_->GetChildCount(1); ++i) {
            const CPrgElement* line = method_->GetChildGroup(1)->GetElementAt(i);
            if (line->GetChildCount(1) == 0) continue;
            const std::u16string text = line->GetStatementLineText().GetText();
            EXPECT_TRUE(text.empty() || text.rfind(u"如果", 0) == 0) << gUtf16ToUtf8(text);
        }
    }
}

// Keys with nothing to act on beep and say why, and change nothing.
TEST_F(CodepadRefuseTest, KeysWithNothingToActOnSayWhy) {
    CPrgElement* first = Line(u"参 = 1");
    CPrgElement* last = Line(u"参 = 2");
    Show();
    auto row_of = [&](const CPrgElement* e, int32_t row_kind) {
        RowInfo info;
        for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
            if (info.element == e && info.row_kind == row_kind) return row;
        return int64_t(-1);
    };
    struct Case {
        const char* name;
        int64_t row;
        int32_t cell;
        int64_t character;
        std::function<void()> key;
    };
    auto f10 = [&] { EXPECT_TRUE(viewer_->RunCommand(20, nullptr)); };  // as the hot key runs it
    auto backspace = [&] { gSendKey(window_, Qt::Key_Backspace, Qt::NoModifier, "\b"); };
    auto del = [&] { gSendKey(window_, Qt::Key_Delete); };
    auto paste = [&] {
        ui_.SetClipboardText(u"文字");
        FUNCTION_STATE state{};
        viewer_->RunCommand(kEditPaste, &state);
        EXPECT_EQ(state.flags, uint64_t(kFunctionStateDisabled));
        EXPECT_FALSE(viewer_->RunCommand(kEditPaste, nullptr));  // no success reported
    };
    const std::vector<Case> cases = {
        {"F10 on the class header row", row_of(class_, NE_ROW_CLASS_HEADER), 0, 0, f10},
        {"F10 on the method's return row", row_of(method_, NE_ROW_RETURN), 0, 0, f10},
        {"Backspace at the start of the body's first statement", row_of(first, NE_ROW_STATEMENT), 0, 0, backspace},
        {"Backspace at character 0 of a name cell", row_of(member_, NE_ROW_MEMBER_VARIABLE),
         gRowCellOfKind(Data(), row_of(member_, NE_ROW_MEMBER_VARIABLE), NE_CELL_NAME), 0, backspace},
        {"Delete at the end of the last line", row_of(last, NE_ROW_STATEMENT), 0, 2147483647, del},
        {"Ctrl+V of text onto a header row", row_of(member_, NE_ROW_MEMBER_VARIABLE_HEADER), 0, 0, paste},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.row, 0);
        ASSERT_GE(c.cell, 0);
        CaretAt(c.row, c.cell, c.character);
        host_.bar.shown = u"就绪";
        const std::string before = Tree();
        const int64_t position = Data().GetUndoLog().GetPosition();
        const int beeps = host_.bar.beeps;
        c.key();
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(Data().GetUndoLog().GetPosition(), position);
        EXPECT_EQ(host_.bar.beeps, beeps + 1);
        EXPECT_NE(Status(), u"就绪");
        EXPECT_FALSE(Status().empty());
        EXPECT_TRUE(ui_.beeps.empty());  // the status bar's beep, not a second one
        ui_.beeps.clear();
    }
}

// A refusal's reason leaves the status bar with the next accepted key, a
// caret move to another row and the viewer's document closing; a text
// something else showed since stays.
TEST_F(CodepadRefuseTest, ARefusalLeavesWithTheNextKeyAnotherRowOrTheDocument) {
    Line(u"参 = 1");
    Show();
    RowInfo info;
    int64_t header = -1;
    for (int64_t row = 0; Data().GetRowInfo(row, info); ++row)
        if (info.row_kind == NE_ROW_MEMBER_VARIABLE_HEADER) header = row;
    ASSERT_GE(header, 0);
    auto refuse = [&] {
        CaretAt(header, 0, 0);
        host_.bar.shown = u"之前";
        gSendKey(window_, Qt::Key_X, Qt::NoModifier, "x");
        ASSERT_EQ(Status(), u"表头行不能输入文字,请把光标移到下面的行");
    };
    // The next key, on the same row.
    ASSERT_NO_FATAL_FAILURE(refuse());
    gSendKey(window_, Qt::Key_Shift);  // a modifier alone is no key of its own
    EXPECT_EQ(Status(), u"表头行不能输入文字,请把光标移到下面的行");
    gSendKey(window_, Qt::Key_End);
    EXPECT_EQ(viewer_->GetCaret().row, header);
    EXPECT_EQ(Status(), u"之前");
    // Another row (a click).
    ASSERT_NO_FATAL_FAILURE(refuse());
    viewer_->SetCaret(NE_CARET{header + 1, 0, 0}, false);
    EXPECT_EQ(Status(), u"之前");
    // The same key again says it again.
    ASSERT_NO_FATAL_FAILURE(refuse());
    const int beeps = host_.bar.beeps;
    gSendKey(window_, Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(Status(), u"表头行不能输入文字,请把光标移到下面的行");
    EXPECT_EQ(host_.bar.beeps, beeps + 1);
    // Something else's text stays.
    host_.bar.shown = u"别的";
    gSendKey(window_, Qt::Key_Down);
    EXPECT_EQ(Status(), u"别的");
    // The document closes.
    ASSERT_NO_FATAL_FAILURE(refuse());
    viewer_->Close(0);
    viewer_ = nullptr;
    EXPECT_EQ(Status(), u"之前");
}

// A selection from the start of a statement's line into its argument row
// (shown below it) takes the statement: the private form holds what the
// plain text holds, and pasting it at the start of another line leaves
// that line as it was.
TEST_F(CodepadRefuseTest, CopyingIntoAnArgumentRowTakesOnlyTheStatement) {
    CPrgElement* call = Line(u"参.置文本(\"好\")");
    CPrgElement* back = Line(u"返回(0)");
    ASSERT_EQ(call->GetChildCount(0), 2);
    call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
    Show();
    CPrgElement* argument = call->GetChildGroup(0)->GetElementAt(1);
    ASSERT_TRUE(viewer_->GoToElement(argument->GetId()));
    const int64_t argument_row = viewer_->GetCaret().row;
    RowInfo info;
    ASSERT_TRUE(Data().GetRowInfo(argument_row, info));
    ASSERT_EQ(info.element, argument);
    ASSERT_TRUE(viewer_->GoToElement(call->GetId()));
    CaretAt(viewer_->GetCaret().row, 0, 0);
    viewer_->SetCaret(NE_CARET{argument_row, 0, 2}, true);
    ASSERT_TRUE(viewer_->RunCommand(kEditCopy, nullptr));
    EXPECT_EQ(ui_.clipboard, u"参.置文本(\"好\")");
    CNEClipContent content;
    ASSERT_TRUE(gReadNEClipForm(ui_.clipboard_data, content));
    EXPECT_EQ(content.GetElements().GetCount(), 1);
    EXPECT_FALSE(content.has_text) << gUtf16ToUtf8(content.text);

    ASSERT_TRUE(viewer_->GoToElement(back->GetId()));
    CaretAt(viewer_->GetCaret().row, 0, 0);
    ASSERT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    EXPECT_EQ(std::u16string(back->GetStatementLineText().GetText()), u"返回(0)");
    EXPECT_FALSE(back->NeedsReparse());
    ASSERT_EQ(method_->GetChildCount(1), 3);
    EXPECT_EQ(std::u16string(method_->GetChildGroup(1)->GetElementAt(1)->GetStatementLineText().GetText()),
              u"参.置文本(\"好\")");
    EXPECT_EQ(method_->GetChildGroup(1)->GetElementAt(2), back);
}


// A selection that only reaches into a table entry's row leaves that entry:
// Delete over a comment, the method's header row and the start of the
// method's row takes the comment only; typing over the class header row
// and the class name's first character keeps the class (and its members)
// and puts the letter into the name.
TEST_F(CodepadRefuseTest, ASelectionReachingIntoAnEntryRowLeavesItsElement) {
    Line(u"参 = 1");
    Line(u"参 = 2");
    CPrgElement* comment = class_->GetChildGroup(1)->InsertNewElement(PRG_COMMENT, 1);
    comment->SetCommentLineText(u"// 说明");
    const uint64_t comment_id = comment->GetId();
    Show();
    CaretAt(RowOf(comment, NE_ROW_COMMENT), 0, 0);
    gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
    gSendKey(window_, Qt::Key_Down, Qt::ShiftModifier);
    gSendKey(window_, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(viewer_->GetCaret().row, RowOf(method_, NE_ROW_METHOD));
    ASSERT_EQ(viewer_->GetCaret().character, 0);
    gSendKey(window_, Qt::Key_Delete);
    EXPECT_EQ(Data().FindElementById(comment_id), nullptr);
    ASSERT_GE(class_->GetChildGroup(1)->IndexOfElement(method_), 0);
    EXPECT_EQ(method_->GetChildCount(0), 1);
    EXPECT_EQ(method_->GetChildCount(1), 2);

    const int64_t members = class_->GetChildCount(1);
    const std::u16string package = package_->GetText() ? package_->GetText() : u"";
    CaretAt(RowOf(class_, NE_ROW_CLASS_HEADER), 0, 0);
    const int name = gRowCellOfKind(Data(), RowOf(class_, NE_ROW_CLASS), NE_CELL_NAME);
    ASSERT_GE(name, 0);
    viewer_->SetCaret(NE_CARET{RowOf(class_, NE_ROW_CLASS), name, 1}, true);
    gSendKey(window_, Qt::Key_X, Qt::NoModifier, "x");
    ASSERT_EQ(Data().GetRootGroup().IndexOfElement(class_), 1);
    EXPECT_EQ(class_->GetChildCount(1), members);
    EXPECT_EQ(std::u16string(class_->GetText()), u"甲x");
    EXPECT_EQ(std::u16string(package_->GetText() ? package_->GetText() : u""), package);

    // Delete over rows that hold nothing to take says so and changes nothing.
    CaretAt(RowOf(class_, NE_ROW_CLASS_HEADER), 0, 0);
    viewer_->SetCaret(NE_CARET{RowOf(class_, NE_ROW_CLASS), name, 1}, true);
    const std::string before = Tree();
    const int64_t position = Data().GetUndoLog().GetPosition();
    const int beeps = host_.bar.beeps;
    gSendKey(window_, Qt::Key_Delete);
    ExpectRefused(before, position, beeps, u"选择区域里没有可删除的内容:表格项要整个选中才能删除");
}

// What is drawn selected is what a deletion takes: for selections from the
// start of every row (and from inside every shown argument row) to places
// in the rows below, every shown row of the document shows the selection
// brush exactly when Delete takes something of it (its element, or a part
// of its text) -- rows past the selection's ends too, those of an element
// taken whole because its entry row is selected. Header rows outside the
// two ends show it when Delete takes them away; between the ends they show
// whether the selection runs over them. A method's return rows show it
// when Delete takes the method (or a part of their text).
TEST_F(CodepadRefuseTest, WhatIsDrawnSelectedIsWhatIsTaken) {
    gAddTestAttribute(member_, u"@值", u"2");
    package_->SetText(u"例子");  // a deleted package is emptied: it shows
    CPrgElement* call = Line(u"参.置文本(\"ab\", 12)");
    call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
    Line(u"参 = 2", Line(u"如果(参 > 1)"));
    Line(u"返回(0)");
    class_->GetChildGroup(1)->InsertNewElement(PRG_COMMENT, 1)->SetCommentLineText(u"// 说明");
    Show();
    window_->resize(800, 900);
    const uint32_t brush = const_cast<CNEDocSetting*>(Data().GetSettings())->GetColour(14);
    const QRgb selected = qRgb(int(brush & 0xFF), int((brush >> 8) & 0xFF), int((brush >> 16) & 0xFF));
    const int64_t rows = Data().GetRowCount();
    // A row's element and the texts of its cells.
    auto row_text = [&](const RowInfo& info) {
        RowCell cells[kNEMaxRowCells];
        const int n = gBuildRowCells(info, cells, false, -1, nullptr);
        std::u16string text;
        for (int i = 0; i < n; ++i) text += cells[i].text + u"|";
        return text;
    };
    // Rows with content: a method's return rows too (its type and return
    // remark), which show whether the method is taken.
    auto counts = [](const RowInfo& info) { return info.row_kind >= NE_ROW_RETURN; };
    // A header row goes away with its class or method, a table's header row
    // with the table's last entry: its kind and that owner. (The package's
    // header row stays: a deleted package is emptied.)
    auto caption = [](const RowInfo& info) {
        const bool own = info.row_kind == NE_ROW_CLASS_HEADER || info.row_kind == NE_ROW_METHOD_HEADER;
        const CPrgElement* owner = own ? info.element : info.element->GetParentElement();
        return std::make_pair(info.row_kind, owner ? owner->GetId() : uint64_t(0));
    };
    // A statement line's text.
    auto line_text = [](const CPrgElement* line) {
        const CMemBuffer text = line->GetStatementLineText();
        return std::u16string(text.GetText() ? text.GetText() : u"");
    };
    std::vector<NE_CARET> anchors;
    RowInfo info;
    for (int64_t row = 0; Data().GetRowInfo(row, info); ++row) {
        if (!counts(info)) continue;
        anchors.push_back(NE_CARET{row, 0, 0});
        if (info.element->IsStatementArgument()) anchors.push_back(NE_CARET{row, 0, 2});
    }
    int32_t last_top = 0;
    ASSERT_TRUE(viewer_->GetRowTop(rows - 1, &last_top));
    int checked = 0;
    int64_t rows_checked = 0;
    for (const NE_CARET& anchor : anchors) {
        for (int64_t row = anchor.row + 1; row < std::min(rows, anchor.row + 5); ++row) {
            for (const NE_CARET& end : {NE_CARET{row, 1, 0}, NE_CARET{row, 0, 1}, NE_CARET{row, 2147483647, 2147483647}}) {
                viewer_->SetCaret(anchor, false);
                viewer_->SetCaret(end, true);
                const NE_CARET hi = viewer_->GetCaret();
                SCOPED_TRACE("from " + std::to_string(anchor.row) + "/" + std::to_string(anchor.character) + " to " +
                             std::to_string(hi.row) + "/" + std::to_string(hi.cell) + "/" +
                             std::to_string(hi.character));
                ASSERT_EQ(viewer_->GetTopRow(), 0);  // the whole document shows
                const QImage image = window_->grab().toImage().convertToFormat(QImage::Format_RGB32);
                struct Seen {
                    int64_t row;
                    uint64_t id;
                    RowInfo info;
                    std::u16string text;
                    std::pair<int32_t, uint64_t> key;
                    bool drawn;
                    // An argument row's statement line and its text.
                    uint64_t line = 0;
                    std::u16string line_text;
                };
                std::vector<Seen> seen;
                for (int64_t r = 0; Data().GetRowInfo(r, info); ++r) {
                    if (!counts(info) && r >= anchor.row && r <= hi.row) continue;
                    int32_t top = 0, bottom = window_->height();
                    ASSERT_TRUE(viewer_->GetRowTop(r, &top));
                    viewer_->GetRowTop(r + 1, &bottom);
                    bool drawn = false;
                    for (int y = top; y < bottom && !drawn; ++y)
                        for (int x = 0; x < image.width() && !drawn; ++x) drawn = image.pixel(x, y) == selected;
                    seen.push_back({r, info.element->GetId(), info, row_text(info), caption(info), drawn});
                    if (const CPrgElement* line = gGetNEArgumentLine(info.element); line != info.element) {
                        seen.back().line = line->GetId();
                        seen.back().line_text = line_text(line);
                    }
                }
                const std::string before = Tree();
                const int64_t position = Data().GetUndoLog().GetPosition();
                gSendKey(window_, Qt::Key_Delete);
                std::set<std::pair<int32_t, uint64_t>> captions;
                for (int64_t r = 0; Data().GetRowInfo(r, info); ++r)
                    if (!counts(info)) captions.insert(caption(info));
                for (Seen& s : seen) {
                    // Past the ends, the argument rows of a line Delete changes
                    // in part are read anew from the changed line: not taken,
                    // and whether they show again depends on the new text.
                    const CPrgElement* line = s.line ? Data().FindElementById(s.line) : nullptr;
                    if ((s.row < anchor.row || s.row > hi.row) && line && line_text(line) != s.line_text) continue;
                    bool taken = false;
                    if (!counts(s.info)) {
                        taken = captions.count(s.key) == 0;
                    } else if (CPrgElement* e = Data().FindElementById(s.id)) {
                        s.info.element = e;
                        taken = row_text(s.info) != s.text;
                    } else {
                        taken = true;
                    }
                    EXPECT_EQ(s.drawn, taken) << "row " << s.row << " of kind " << s.info.row_kind;
                    ++rows_checked;
                }
                if (Data().GetUndoLog().GetPosition() != position) viewer_->RunCommand(kEditUndo, nullptr);
                ASSERT_EQ(Tree(), before);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(rows_checked, checked * rows / 2);
}

// Several lines of text pasted into a statement's shown argument row, at
// the caret or over a selection there: refused whole, with the reason,
// before anything changed (no first line kept, no second dropped, no
// selection removed).
TEST_F(CodepadRefuseTest, SeveralLinesPastedIntoAnArgumentRowAreRefusedWhole) {
    CPrgElement* call = Line(u"参.置文本(\"ab\", 12)");
    call->SetViewFlags(call->GetViewFlags() & ~PRG_VIEW_FOLDED);
    Show();
    int64_t argument_row = -1;
    RowInfo info;
    for (int64_t row = 0; Data().GetRowInfo(row, info); ++row) {
        std::u16string text;
        if (info.element->IsStatementArgument() && gGetNECellText(info, NE_CELL_TEXT, text) &&
            text.rfind(u"置文本", 0) == 0)
            argument_row = row;
    }
    ASSERT_GE(argument_row, 0);
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "over a selection" : "at the caret");
        CaretAt(argument_row, 0, 3);
        if (selection) viewer_->SetCaret(NE_CARET{argument_row, 0, 4}, true);
        ui_.SetClipboardText(u"p\nq");
        host_.bar.shown = u"就绪";
        const std::string before = Tree();
        const int64_t position = Data().GetUndoLog().GetPosition();
        const int beeps = host_.bar.beeps;
        // Another program's text is read only when it is pasted: Paste is
        // offered by the text's format, and refused with its reason then
        // (the command ran: the key that asked for it goes no further).
        FUNCTION_STATE state{};
        viewer_->RunCommand(kEditPaste, &state);
        EXPECT_EQ(state.flags, uint64_t(0));
        EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
        ExpectRefused(before, position, beeps, u"语句的参数行不能分行或合并,请在语句行上修改");
        EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"参.置文本(\"ab\", 12)");
    }
    // One line goes in.
    CaretAt(argument_row, 0, 3);
    ui_.SetClipboardText(u"p");
    EXPECT_TRUE(viewer_->RunCommand(kEditPaste, nullptr));
    EXPECT_EQ(std::u16string(call->GetStatementLineText().GetText()), u"参.置文本p(\"ab\", 12)");
}

// Outdent (the command, as its hot key Ctrl+, runs it) on a line directly
// in the method's body has no outer line to go to: one beep and the reason;
// a line inside a block goes out as before.
TEST_F(CodepadRefuseTest, OutdentOnALineDirectlyInTheBodySaysWhy) {
    CPrgElement* first = Line(u"参 = 1");
    CPrgElement* inner = Line(u"参 = 2", Line(u"如果(参 > 1)"));
    Show();
    CaretAt(RowOf(first, NE_ROW_STATEMENT), 0, 1);
    host_.bar.shown = u"就绪";
    const std::string before = Tree();
    const int64_t position = Data().GetUndoLog().GetPosition();
    const int beeps = host_.bar.beeps;
    EXPECT_TRUE(viewer_->RunCommand(2, nullptr));
    ExpectRefused(before, position, beeps, u"方法体最外层的语句不能再向内缩进");
    CaretAt(RowOf(inner, NE_ROW_STATEMENT), 0, 1);
    EXPECT_TRUE(viewer_->RunCommand(2, nullptr));
    EXPECT_EQ(inner->GetParentElement(), method_);
    EXPECT_EQ(host_.bar.beeps, beeps + 1);
}

}  // namespace
