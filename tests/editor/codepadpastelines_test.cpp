// The real IDE with the program editor: text of several lines from another
// program, pasted with Ctrl+V, stands as its indentation shows (a line
// deeper than a block-opening line goes into its body, a line at an earlier
// line's indentation beside it), never joins the caret's line, is one edit
// for Ctrl+Z, and a line that cannot stand where its indentation puts it
// refuses the paste with a reason. Lines selected with Shift+Down and
// copied with Ctrl+C show their structure as TABs, so that the copy pasted
// as text gives the same lines again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codepadidetest.h"
#include "netreedump.h"
#include "platform/fakeuiservices.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace ui_test {
namespace {

// The program of the issue as another program holds it: a loop with its
// body, an if chain with bodies, a statement after it.
constexpr const char16_t* kProgram =
    u"串 = \"a\"\n"
    u"循环(0, 200, 乙, 1)\n"
    u"\t丙 = 丙 + 1\n"
    u"如果(丙 == 128)\n"
    u"\t串 = 串 + \"x\"\n"
    u"另如(丙 > 128)\n"
    u"\t串 = 串 + \"y\"\n"
    u"返回(丙)\n";

class CodepadPasteLinesTest : public CCodepadIdeTest {
protected:
    // The sample open, the caret on the line `来源.置文本("好")`. Call
    // through ASSERT_NO_FATAL_FAILURE.
    void StartOnTheCall() {
        ASSERT_NO_FATAL_FAILURE(StartWithSample(sample_));
        call_ = FindStatement(&sample_.data->GetRootGroup(), u"来源.置文本(\"好\")");
        ASSERT_NE(call_, nullptr);
        for (int i = 0; i < 100 && CaretRow(sample_.data).element != call_; ++i) Key(sample_.window, Qt::Key_Down);
        ASSERT_EQ(CaretRow(sample_.data).element, call_);
    }
    // Another program's text on the clipboard, then Ctrl+V.
    void PasteFromOutside(const std::u16string& text) {
        ui_.SetClipboardText(text);
        frame_->OnIdleUpdate();
        Key(sample_.window, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        Settle();
    }
    std::u16string StatusText() {
        CMemBuffer text;
        const char16_t* shown = app_->Core().GetStatusText(&text);
        return shown ? shown : u"";
    }
    // `count` lines of a group from `from` on, each after a TAB for every
    // line that holds it there, one line each.
    static void Render(const CPrgElementGroup* group, int64_t from, int64_t count, size_t depth, std::u16string& out) {
        for (int64_t i = from; group && i < from + count && i < group->GetCount(); ++i) {
            const CPrgElement* e = group->GetElementAt(i);
            out += std::u16string(depth, u'\t') + e->GetStatementLine() + u"\n";
            Render(e->GetChildGroup(1), 0, e->GetChildCount(1), depth + 1, out);
        }
    }
    static std::u16string Render(const CPrgElementGroup* group, int64_t from, int64_t count) {
        std::u16string out;
        Render(group, from, count, 0, out);
        return out;
    }
    // Up (then Down) until the caret is on a line of `e`. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void CaretTo(const CPrgElement* e) {
        for (int i = 0; i < 60 && CaretRow(sample_.data).element != e; ++i) Key(sample_.window, Qt::Key_Up);
        for (int i = 0; i < 120 && CaretRow(sample_.data).element != e; ++i) Key(sample_.window, Qt::Key_Down);
        ASSERT_EQ(CaretRow(sample_.data).element, e);
    }
    // Another program's text pasted at the end of the call (Home first:
    // End twice in a row goes to the row's start).
    void PasteAfterTheCall(const std::u16string& text) {
        ASSERT_NO_FATAL_FAILURE(CaretTo(call_));
        Key(sample_.window, Qt::Key_Home);
        Key(sample_.window, Qt::Key_End);
        PasteFromOutside(text);
    }
    // From the start of the row of `e` with Shift+Down `downs` times, to the
    // end of that row with Shift+End, then Ctrl+C; the plain text copied.
    std::u16string CopyRows(const CPrgElement* e, int downs) {
        CaretTo(e);
        Key(sample_.window, Qt::Key_Home);
        for (int i = 0; i < downs; ++i) Key(sample_.window, Qt::Key_Down, Qt::ShiftModifier);
        Key(sample_.window, Qt::Key_End, Qt::ShiftModifier);
        Key(sample_.window, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
        Settle();
        return ui_.clipboard;
    }
    std::string Tree() { return gDumpNETree(sample_.data->GetRootGroup(), false); }

    CFakeUiServices ui_;
    OpenedSample sample_;
    CPrgElement* call_ = nullptr;
};

// On the empty line after the call (End, Enter), and at the end of the call
// itself: the lines stand after the call as the text's indentation shows,
// the call keeps its text, and one Ctrl+Z takes the whole paste back.
TEST_F(CodepadPasteLinesTest, PastedLinesStandAsTheirIndentationShows) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheCall());
    CPrgElementGroup* body = call_->GetParentGroup();
    const std::u16string call_text = call_->GetStatementLine();
    struct Case {
        const char* what;
        bool new_line;  // Enter first: the caret on an empty line after the call
        std::u16string pasted;
        std::u16string lines;  // the lines after the call, rendered with TABs
    };
    const std::u16string four_blanks =
        u"循环(0, 10, i, 1)\n    如果(i > 5)\n        返回(i)\n    i = i + 1\n另如\n";
    const std::vector<Case> cases = {
        {"on the empty line after the call", true, kProgram, kProgram},
        {"at the end of the call", false, kProgram, kProgram},
        {"indented with blanks, at the end of the call", false, four_blanks,
         u"循环(0, 10, i, 1)\n\t如果(i > 5)\n\t\t返回(i)\n\ti = i + 1\n另如\n"},
        {"with a blank line and a comment in the body", false,
         u"判断循环(丙 < 3)\n\t// 一轮\n\n\t丙 = 丙 + 1\n返回(丙)",
         u"判断循环(丙 < 3)\n\t// 一轮\n\t\n\t丙 = 丙 + 1\n返回(丙)\n"},
        {"all of it indented: siblings at the caret's place", false, u"\t\ta = 1\n\t\tb = 2\n", u"a = 1\nb = 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = Tree();
        const int64_t count = body->GetCount();
        // (End twice in a row goes to the row's start.)
        Key(sample_.window, Qt::Key_Home);
        Key(sample_.window, Qt::Key_End);
        if (c.new_line) Key(sample_.window, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        const std::string before_paste = Tree();
        PasteFromOutside(c.pasted);
        EXPECT_EQ(call_->GetStatementLine(), call_text);
        const int64_t index = body->IndexOfElement(call_) + 1;
        const std::u16string& expected = c.lines;
        // The pasted top-level lines are the body's new elements after the call.
        int64_t roots = 0;
        for (size_t at = 0; at < expected.size(); at = expected.find(u'\n', at) + 1)
            roots += expected[at] != u'\t';
        EXPECT_EQ(body->GetCount(), count + roots);
        EXPECT_EQ(Render(body, index, roots), expected);
        // One Ctrl+Z: the document as before the paste.
        Key(sample_.window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
        Settle();
        EXPECT_EQ(Tree(), before_paste);
        if (c.new_line) {
            Key(sample_.window, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
            Settle();
        }
        ASSERT_EQ(Tree(), before);
        ASSERT_NO_FATAL_FAILURE(CaretTo(call_));
    }
}

// A line deeper than a line that takes no body, or at no earlier line's
// indentation: nothing goes in, a beep, and the status bar says which line.
TEST_F(CodepadPasteLinesTest, ALineThatCannotStandWhereItsIndentationPutsItRefusesThePaste) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheCall());
    struct Case {
        std::u16string pasted;
        std::u16string reason;
    };
    const std::vector<Case> cases = {
        {u"串 = \"a\"\n\t丙 = 1\n",
         u"粘贴的文字没有放进去:第2行\"丙 = 1\"比它上面的\"串 = \"a\"\"缩进更深,但那一行不能带子语句;请改正它的缩进再粘贴"},
        {u"循环(0, 2, 乙, 1)\n\t\t丙 = 1\n\t丁 = 2",
         u"粘贴的文字没有放进去:第3行\"丁 = 2\"的缩进与它前面的各行都对不齐,看不出它属于哪一层;请改正它的缩进再粘贴"},
        {u"\t丙 = 1\n丁 = 2",
         u"粘贴的文字没有放进去:第2行\"丁 = 2\"的缩进与它前面的各行都对不齐,看不出它属于哪一层;请改正它的缩进再粘贴"},
    };
    Key(sample_.window, Qt::Key_End);
    for (const Case& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(c.pasted));
        const std::string before = Tree();
        boxes_.beeps.clear();
        PasteFromOutside(c.pasted);
        EXPECT_EQ(Tree(), before);
        EXPECT_EQ(boxes_.beeps.size(), 1u);
        EXPECT_EQ(StatusText(), c.reason);
        EXPECT_EQ(CaretRow(sample_.data).element, call_);
    }
}

// Lines selected with Shift+Down and copied with Ctrl+C: each body line one
// TAB deeper than the line that holds it, comments as the lines around
// them. Pasted as another program's text at the end of the call, the same
// lines stand again.
TEST_F(CodepadPasteLinesTest, ACopyAsTextPastesAsTheSameLines) {
    ASSERT_NO_FATAL_FAILURE(StartOnTheCall());
    CPrgElementGroup* body = call_->GetParentGroup();
    const std::u16string lines =
        u"循环(0, 200, 乙, 1)\n"
        u"\t// 每一轮\n"
        u"\t如果(丙 == 128)\n"
        u"\t\t串 = 串 + \"x\"\n"
        u"\t丙 = 丙 + 1\n"
        u"返回(丙)";
    ASSERT_NO_FATAL_FAILURE(PasteAfterTheCall(lines));
    const int64_t index = body->IndexOfElement(call_) + 1;
    ASSERT_EQ(Render(body, index, 2), lines + u"\n");
    // From the start of the loop's row down over its four body lines, to
    // the end of the last one.
    const std::u16string copied = CopyRows(body->GetElementAt(index), 4);
    EXPECT_EQ(copied, u"循环(0, 200, 乙, 1)\n\t// 每一轮\n\t如果(丙 == 128)\n\t\t串 = 串 + \"x\"\n\t丙 = 丙 + 1");
    // Into another program and back: only the text on the clipboard.
    ASSERT_NO_FATAL_FAILURE(PasteAfterTheCall(copied));
    EXPECT_EQ(Render(body, index, 1), copied + u"\n");
    EXPECT_EQ(Render(body, index + 1, 2), lines + u"\n");

    // An empty line that holds a line (a plain block), copied on its own
    // with that line: every line one TAB in, so that the empty line's TAB
    // shows its level; pasted back, the empty line holds the line again.
    ASSERT_NO_FATAL_FAILURE(PasteAfterTheCall(u"循环(0, 2, 乙, 1)\n\t\n\t\ta = 1\n\tb = 2"));
    ASSERT_EQ(Render(body, index, 1), u"循环(0, 2, 乙, 1)\n\t\n\t\ta = 1\n\tb = 2\n");
    const std::u16string block_copied = CopyRows(body->GetElementAt(index)->GetChildGroup(1)->GetElementAt(0), 1);
    EXPECT_EQ(block_copied, u"\t\n\t\ta = 1");
    ASSERT_NO_FATAL_FAILURE(PasteAfterTheCall(block_copied));
    EXPECT_EQ(Render(body, index, 1), u"\n\ta = 1\n");
}

}  // namespace
}  // namespace ui_test
