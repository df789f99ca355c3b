// The real IDE with the program editor idle while another program owns the
// clipboard: the idle pass, which keeps the Paste command's state, never
// reads the clipboard; it learns that the clipboard changed from the
// clipboard's change notice, and Paste follows the formats the clipboard
// offers. Another program's text is read only when it is pasted (a text of
// 50 MB changing costs nothing while the IDE is idle); a text that cannot
// go in then says why.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "codepadidetest.h"
#include "ide/core/idecommandids.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/statebar.h"
#include "platform/fakeuiservices.h"

namespace ui_test {
namespace {

class CodepadClipboardIdleTest : public CCodepadIdeTest {
protected:
    // The standard bar's Paste button, as the idle pass leaves it.
    QAction* PasteAction() {
        for (QAction* action : frame_->GetStandardToolBar()->actions())
            if (action->property("tessorCommand").toUInt() == ID_EDIT_PASTE) return action;
        ADD_FAILURE() << "no Paste button";
        return nullptr;
    }
    // `passes` idle passes; the clipboard reads they made.
    int64_t IdleReads(int passes) {
        const int64_t before = ui_.clipboard_reads;
        for (int i = 0; i < passes; ++i) frame_->OnIdleUpdate();
        return ui_.clipboard_reads - before;
    }

    CFakeUiServices ui_;
};

TEST_F(CodepadClipboardIdleTest, TheIdlePassReadsTheClipboardOnlyAfterItChanged) {
    OpenedSample sample;
    RowInfo info;
    ASSERT_NO_FATAL_FAILURE(StartDownToRowKind(sample, NE_ROW_STATEMENT, 80, info));
    QAction* paste = PasteAction();
    ASSERT_NE(paste, nullptr);
    struct Case {
        const char* what;
        std::u16string text;  // another program's text on the clipboard
        bool enabled;         // Paste on a statement line
    };
    const Case cases[] = {
        {"a word", u"abc", true},
        {"control characters only", u"\x01\x02", true},
        {"several lines", u"a = 1\nb = 2", true},
        {"nothing", u"", false},
        {"a text of 50 MB", std::u16string(size_t(25) << 20, u'x'), true},
        {"a word again", u"x", true},
    };
    for (const Case& c : cases) {
        ui_.clipboard = c.text;
        // The pass after a change asks which formats the clipboard offers,
        // and reads none of another program's text...
        const int64_t asks = ui_.clipboard_format_asks;
        EXPECT_EQ(IdleReads(1), 0) << c.what;
        EXPECT_GT(ui_.clipboard_format_asks, asks) << c.what;
        EXPECT_EQ(paste->isEnabled(), c.enabled) << c.what;
        // ...and then asks nothing while it stays as it is.
        const int64_t asked = ui_.clipboard_format_asks;
        EXPECT_EQ(IdleReads(50), 0) << c.what;
        EXPECT_EQ(ui_.clipboard_format_asks, asked) << c.what;
        EXPECT_EQ(paste->isEnabled(), c.enabled) << c.what;
    }
    // Text of control characters only, pasted: read then, refused with its
    // reason, nothing changed.
    {
        ui_.clipboard = u"\x01\x02";
        frame_->OnIdleUpdate();
        const int64_t reads = ui_.clipboard_reads;
        const int64_t position = sample.data->GetUndoLog().GetPosition();
        boxes_.beeps.clear();
        Key(sample.window, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        Settle();
        EXPECT_GT(ui_.clipboard_reads, reads);
        EXPECT_EQ(sample.data->GetUndoLog().GetPosition(), position);
        EXPECT_EQ(frame_->GetStatusBar()->GetText(), u"粘贴的文字里没有可以放进这一栏的字符");
    }
    // Paste as it runs reads the clipboard as it is then.
    ui_.clipboard = u"yz";
    const int64_t reads = ui_.clipboard_reads;
    Key(sample.window, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_GT(ui_.clipboard_reads, reads);
    EXPECT_NE(CaretRow(sample.data).element, nullptr);
    // A header row takes no text: Paste is off there without a read.
    DownToRowKind(sample.window, sample.data, NE_ROW_CLASS_HEADER, 0, info);
    for (int i = 0; i < 200 && CaretRow(sample.data).row_kind != NE_ROW_METHOD_HEADER; ++i)
        Key(sample.window, Qt::Key_Up);
    ASSERT_EQ(CaretRow(sample.data).row_kind, NE_ROW_METHOD_HEADER);
    EXPECT_EQ(IdleReads(20), 0);
    EXPECT_FALSE(paste->isEnabled());
}

}  // namespace
}  // namespace ui_test
