/*
 * Tests for the output pane: which page each kind of message reaches, how a page trims its oldest
 * lines at the line limit, how records attached to lines reach a listener, how plug-in pages live
 * and die with the pane, and that appending a whole message at once leaves a page exactly as
 * appending its lines one by one does. Each fixture test starts from empty built-in pages, and the
 * comparison test builds its own pages without the fixture's pane.
 */
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "ide/ui/outputwnd.h"
#include "uitest.h"

namespace ui_test {
namespace {

class OutputTest : public CUiIdeTest {
protected:
    void SetUp() override {
        CUiIdeTest::SetUp();
        Start(false);
        output_ = frame_->GetOutputPane();
        // The pane has four built-in pages (plug-in pages are numbered from 4 on, as the
        // page-count test shows), so clearing 0 to 3 empties every built-in page and earlier
        // output cannot leak into the expectations.
        for (int i = 0; i < 4; ++i) output_->ClearPage(i);
    }
    QString PageText(int i) { return output_->GetPage(i)->toPlainText(); }
    COutputWnd* output_ = nullptr;
};

TEST_F(OutputTest, KindsGoToTheirPages) {
    CTessorApp& core = app_->Core();
    // Kind 0 goes to page 0 with the prefix seen below, kind 1 to page 1, and kind 2 to page 2
    // until the history setting set next sends results to page 3 instead.
    core.OutputMessage(nullptr, u"", 0, 3, u"一般", -1, 0);
    core.OutputMessage(nullptr, u"", 1, 0, u"调试行", -1, 0);
    core.OutputMessage(nullptr, u"", 2, 0, u"结果一", -1, 0);
    core.GetHistorySetting().find_output_result_wnd2 = true;
    core.OutputMessage(nullptr, u"", 2, 0, u"结果二", -1, 0);
    EXPECT_EQ(PageText(0), QStringLiteral("错误: 一般\n"));
    EXPECT_EQ(PageText(1), QStringLiteral("调试行\n"));
    EXPECT_EQ(PageText(2), QStringLiteral("结果一\n"));
    EXPECT_EQ(PageText(3), QStringLiteral("结果二\n"));
}

// Page 0 is filled to one line short of 300, so only the last append crosses the limit.
TEST_F(OutputTest, TheThreeHundredthLineRemovesThirtyOneAtOnce) {
    CTessorOuputEdit* page = output_->GetPage(0);
    for (int i = 1; i <= 299; ++i) {
        OUTPUT_LINE_RECORD record{i, nullptr};
        page->AppendLine(&record, (u"行" + gFromQString(QString::number(i))).c_str());
    }
    EXPECT_EQ(page->GetLog().GetRecordCount(), 299);
    OUTPUT_LINE_RECORD last{300, nullptr};
    page->AppendLine(&last, u"行300");
    // At 300 records the oldest 31 go in one step: 300 - 31 = 269 left.
    EXPECT_EQ(page->GetLog().GetRecordCount(), 269);
    // The 269 remaining lines plus the empty block after the last line break give 270 blocks.
    EXPECT_EQ(page->document()->blockCount(), 270);
    EXPECT_EQ(page->document()->firstBlock().text(), QStringLiteral("行32"));
    EXPECT_EQ(page->GetLog().GetRecord(0)->position, 32);
    EXPECT_EQ(page->GetLog().GetRecord(268)->position, 300);
}

TEST_F(OutputTest, RecordsFollowTheirLinesAndReachTheListener) {
    CTessorOuputEdit* page = output_->GetPage(1);
    int seen_page = -1;
    OUTPUT_LINE_RECORD seen{};
    std::u16string seen_text;
    output_->SetLineListener([&](int p, const OUTPUT_LINE_RECORD& r, const std::u16string& t) {
        seen_page = p;
        seen = r;
        seen_text = t;
    });
    int doc = 0;
    OUTPUT_LINE_RECORD record{77, &doc};
    // A line appended without a record still gets one, with position 0.
    page->AppendLine(nullptr, u"无记录");
    // The line break splits the text into two page lines, so three records exist in all, the last
    // holding the record's position 77.
    page->AppendLine(&record, u"第一行\r\n第二行");
    ASSERT_EQ(page->GetLog().GetRecordCount(), 3);
    EXPECT_EQ(page->GetLog().GetRecord(0)->position, 0);
    EXPECT_EQ(page->GetLog().GetRecord(2)->position, 77);
    page->ActivateLine(2);
    EXPECT_EQ(seen_page, 1);
    EXPECT_EQ(seen.position, 77);
    EXPECT_EQ(seen.document, &doc);
    EXPECT_EQ(seen_text, u"第二行");
    seen_page = -1;
    // An index past the last record calls no listener.
    page->ActivateLine(5);  // no such line
    EXPECT_EQ(seen_page, -1);
}

TEST_F(OutputTest, PluginPagesFollowAndGoWithThePane) {
    auto* pane = new COutputWnd(nullptr);
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    // A null widget is refused and adds no page.
    EXPECT_FALSE(pane->AddOutputPage(nullptr, u"空"));
    ASSERT_TRUE(pane->AddOutputPage(first, u"甲页"));
    ASSERT_TRUE(pane->AddOutputPage(second, u"乙页"));
    ASSERT_EQ(pane->GetPageCount(), 6);
    EXPECT_EQ(pane->GetPageCaption(4), u"甲页");
    EXPECT_EQ(pane->GetPageCaption(5), u"乙页");
    // Deleting a page widget on its own removes just its tab, leaving the count at 4 + 1.
    delete second.data();  // a page that went first leaves the others alone
    EXPECT_EQ(pane->GetPageCount(), 5);
    delete pane;
    // Deleting the pane also deletes the plug-in page it still holds, which empties the QPointer.
    EXPECT_FALSE(first);
}

struct BatchCase {
    const char* what;
    int lines_before;  // lines on the page already
    int message_lines;
    bool shown;
};

// The lines of one message appended in one call leave the page as the same
// lines appended one by one: text, records, the line limit and the scroll
// place, on a hidden page and on one on screen.
TEST_F(OutputTest, AMessageInOneCallEndsAsLineByLine) {
    const BatchCase cases[] = {
        {"a few lines on an empty page", 0, 5, true},
        {"more lines than the page shows", 3, 40, true},
        {"the same, hidden", 3, 40, false},
        {"a message that reaches the line limit", 280, 60, true},
        {"one that reaches it twice", 250, 120, false},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Both pages sit in one window of one size, so their scroll bars have the same range to
        // compare.
        auto* layout = new QVBoxLayout(&window);
        auto* one_by_one = new CTessorOuputEdit(nullptr, &window);
        auto* in_one_call = new CTessorOuputEdit(nullptr, &window);
        layout->addWidget(one_by_one);
        layout->addWidget(in_one_call);
        window.resize(500, 400);
        // Only some cases show the window, so both a page on screen and a hidden page are covered.
        if (c.shown) window.show();
        std::vector<std::u16string> texts;
        std::vector<OUTPUT_LINE_RECORD> records;
        for (int i = 0; i < c.lines_before + c.message_lines; ++i) {
            // every seventh line holds two lines, as a message text with a line break does
            texts.push_back(u"行" + gFromQString(QString::number(i)) + (i % 7 == 3 ? u"\r\n续" : u""));
            records.push_back(OUTPUT_LINE_RECORD{i, nullptr});
        }
        // Both pages get the same earlier lines one by one, so they differ only in how the message
        // arrives.
        for (int i = 0; i < c.lines_before; ++i) {
            one_by_one->AppendLine(&records[i], texts[i].c_str());
            in_one_call->AppendLine(&records[i], texts[i].c_str());
        }
        std::vector<COutputLineLog::LINE> message;
        for (int i = c.lines_before; i < c.lines_before + c.message_lines; ++i) {
            one_by_one->AppendLine(&records[i], texts[i].c_str());
            // LINE keeps pointers into records and texts, which are fully built beforehand and are
            // not resized, so the pointers stay valid through AppendLines.
            message.push_back(COutputLineLog::LINE{&records[i], texts[i].c_str()});
        }
        in_one_call->AppendLines(message.data(), message.size());
        // Pending events run before the scroll bars and cursors are compared.
        QCoreApplication::processEvents();

        EXPECT_EQ(in_one_call->toPlainText(), one_by_one->toPlainText());
        ASSERT_EQ(in_one_call->GetLog().GetRecordCount(), one_by_one->GetLog().GetRecordCount());
        for (int64_t i = 0; i < one_by_one->GetLog().GetRecordCount(); ++i)
            EXPECT_EQ(in_one_call->GetLog().GetRecord(i)->position, one_by_one->GetLog().GetRecord(i)->position) << i;
        EXPECT_EQ(in_one_call->verticalScrollBar()->value(), one_by_one->verticalScrollBar()->value());
        EXPECT_EQ(in_one_call->verticalScrollBar()->maximum(), one_by_one->verticalScrollBar()->maximum());
        EXPECT_EQ(in_one_call->textCursor().position(), one_by_one->textCursor().position());
    }
}

}  // namespace
}  // namespace ui_test
