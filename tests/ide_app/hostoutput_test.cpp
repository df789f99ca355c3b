/*
 * Tests for CHostOutput, which turns one message into output lines for a sink. The fixture is also
 * the document lookup, and COutputRecorder keeps each line with its page, document, position and
 * extra value. A message gets a place prefix from the document path or from location and position,
 * plus a kind label, indented continuation lines and a length cut. All lines of one message reach
 * the sink in one call. Error and warning counts cover the general page, and debug texts queued
 * from other threads are drained before the next message.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ide/core/hostoutput.h"
#include "outputsink_recorder.h"

namespace {

using Lines = std::vector<std::u16string>;

class HostOutputTest : public ::testing::Test, public IOutputDocumentLookup {
protected:
    // Sink and lookup are set before any test sends a message.
    void SetUp() override {
        out.SetSink(&sink);
        out.SetDocumentLookup(this);
    }
    // Only open_document resolves to a path; any other object, a plug-in's own included, gets null
    // and so is not treated as a document.
    const char16_t* GetOpenDocumentPath(void* object) override {
        return object == &open_document ? u"/work/demo/主程序.q" : nullptr;
    }

    COutputRecorder sink;
    CHostOutput out;
    int open_document = 0;
};

// Here the error label ends a first line of its own, which holds the place and position 12. Both
// text lines follow it, indented by four spaces, with no position but with the extra value 7.
TEST_F(HostOutputTest, ErrorWithTwoLinesGetsPrefixLineAndIndentedContinuations) {
    out.OutputMessage(nullptr, u"a.q", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_ERROR, u"第一行\r\n第二行", 12, 7);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0].text, u"<a.q>, 12: 错误: ");
    EXPECT_EQ(sink.lines[0].position, 12);
    EXPECT_EQ(sink.lines[1].text, u"    第一行");
    EXPECT_EQ(sink.lines[1].position, -1);
    EXPECT_EQ(sink.lines[2].text, u"    第二行");
    EXPECT_EQ(sink.lines[2].extra, 7);
    EXPECT_EQ(out.GetErrorCount(), 1);
}

// A sink that keeps how the lines arrived: one call per message.
class CBatchRecorder : public COutputRecorder {
public:
    // Records how many lines each call brings before passing them on.
    void AppendOutputLines(int page, const OUTPUT_SINK_LINE* lines, size_t count, intptr_t extra) override {
        calls.push_back(count);
        COutputRecorder::AppendOutputLines(page, lines, count, extra);
    }
    std::vector<size_t> calls;
};

// The three lines of one message arrive in a single call of 3, and the next message in a call of
// 1. The known document's path replaces the empty location.
TEST_F(HostOutputTest, AMessagesLinesReachTheSinkInOneCall) {
    CBatchRecorder batch;
    out.SetSink(&batch);
    out.OutputMessage(&open_document, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, u"一\r\n二\n三", 5, 9);
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_DEBUG, OUTPUT_KIND_PLAIN, u"单行", -1, 0);
    EXPECT_EQ(batch.calls, (std::vector<size_t>{3, 1}));
    ASSERT_EQ(batch.lines.size(), 4u);
    // the first line of a message carries its document and position, the others none
    EXPECT_EQ(batch.lines[0].text, u"</work/demo/主程序.q>, 5: 一");
    EXPECT_EQ(batch.lines[0].document, &open_document);
    EXPECT_EQ(batch.lines[0].position, 5);
    for (size_t i : {1, 2}) {
        EXPECT_EQ(batch.lines[i].document, nullptr);
        EXPECT_EQ(batch.lines[i].position, -1);
        EXPECT_EQ(batch.lines[i].extra, 9);
    }
    EXPECT_EQ(batch.lines[2].text, u"    三");
    EXPECT_EQ(batch.lines[3].page, OUTPUT_PAGE_DEBUG);
}

struct CompositionCase {
    const char* name;
    const char16_t* location;
    int page;
    int kind;
    const char16_t* text;
    int64_t position;
    Lines expected;
};

// Position 0 is left out of the prefix, and a position without a location stands alone. A text
// that already starts with the label gets no second one, and a final line feed adds no line. Tab
// and a lone CR become spaces, and an inner empty line becomes only the indent.
TEST_F(HostOutputTest, CompositionTable) {
    const CompositionCase cases[] = {
        {"plain, no place", u"", 0, OUTPUT_KIND_PLAIN, u"hello", -1, {u"hello"}},
        {"position without location", u"", 0, OUTPUT_KIND_PLAIN, u"x", 5, {u"5: x"}},
        {"location, zero position", u"f", 0, OUTPUT_KIND_PLAIN, u"x", 0, {u"<f>: x"}},
        {"single-line warning", u"", 0, OUTPUT_KIND_WARNING, u"小心", -1, {u"警告: 小心"}},
        {"prefix not doubled", u"", 0, OUTPUT_KIND_ERROR, u"错误: 已有\n下一行", -1, {u"错误: 已有", u"    下一行"}},
        {"trailing line feed is no inner one", u"", 0, OUTPUT_KIND_ERROR, u"one\r\n", -1, {u"错误: one"}},
        {"control characters become spaces", u"", 0, OUTPUT_KIND_INFO, u"a\tb\rc", -1, {u"a b c"}},
        {"inner empty line", u"", 1, OUTPUT_KIND_PLAIN, u"a\n\nb", -1, {u"a", u"    ", u"    b"}},
    };
    for (const CompositionCase& c : cases) {
        // Clearing before each case makes Texts see only this message.
        sink.lines.clear();
        out.OutputMessage(nullptr, c.location, c.page, c.kind, c.text, c.position, 0);
        EXPECT_EQ(sink.Texts(c.page), c.expected) << c.name;
    }
}

// Texts over 4096 units are cut to 4096 and given " ..."; a text of exactly 4096 is kept whole.
TEST_F(HostOutputTest, LongTextIsCutTo4096AndMarked) {
    std::u16string text(5000, u'x');
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, text.c_str(), -1, 0);
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].text, std::u16string(4096, u'x') + u" ...");

    sink.lines.clear();
    std::u16string exact(4096, u'y');
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, exact.c_str(), -1, 0);
    EXPECT_EQ(sink.lines[0].text, exact);
}

// A cut at 4096 would split the pair, so the cut falls back to 4095 units and the high surrogate
// is dropped too.
TEST_F(HostOutputTest, CutNeverSplitsASurrogatePair) {
    std::u16string text(4095, u'x');
    text += u"\U0001F600tail";  // the pair sits on units 4095 and 4096
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, text.c_str(), -1, 0);
    EXPECT_EQ(sink.lines[0].text, std::u16string(4095, u'x') + u" ...");
}

// A bell unit makes the sink beep once and is removed from the text.
TEST_F(HostOutputTest, BellBeepsAndIsDropped) {
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_WARNING, u"\a注意", -1, 0);
    EXPECT_EQ(sink.beeps, 1);
    EXPECT_EQ(sink.Texts(0), Lines{u"警告: 注意"});
}

// A known document supplies its path in place of the given location, and only the first line
// carries it. An unknown object leaves the location in use and sets no document.
TEST_F(HostOutputTest, OnlyKnownDocumentsCountAsDocuments) {
    out.OutputMessage(&open_document, u"ignored", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, u"a\nb", 3, 0);
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0].text, u"</work/demo/主程序.q>, 3: a");
    EXPECT_EQ(sink.lines[0].document, &open_document);
    EXPECT_EQ(sink.lines[1].document, nullptr);

    // A plug-in that passes its own object: the object is not taken as a document.
    int plugin_object = 0;
    sink.lines.clear();
    out.OutputMessage(&plugin_object, u"src.q", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, u"a", 3, 0);
    EXPECT_EQ(sink.lines[0].text, u"<src.q>, 3: a");
    EXPECT_EQ(sink.lines[0].document, nullptr);
}

// Counts are per message, not per line, and cover only the general page. Three error lines count
// once, while a debug-page error and an info message count nothing. ResetCounters sets both counts
// back to 0.
TEST_F(HostOutputTest, CountersCountGeneralPageMessagesOnce) {
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_ERROR, u"a\nb\nc", -1, 0);
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_WARNING, u"w", -1, 0);
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_DEBUG, OUTPUT_KIND_ERROR, u"not counted", -1, 0);
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_INFO, u"i", -1, 0);
    EXPECT_EQ(out.GetErrorCount(), 1);
    EXPECT_EQ(out.GetWarningCount(), 1);
    out.ResetCounters();
    EXPECT_EQ(out.GetErrorCount(), 0);
}

// The queue keeps the newest 100 texts, so of 150 the first one kept is log 50. The empty and null
// texts are not queued, since the last one kept is still log 149. join makes every append finish
// before the count is read.
TEST_F(HostOutputTest, DebugTextsFromAnotherThreadKeepTheNewest100InOrder) {
    std::thread debugger([this] {
        for (int i = 0; i < 150; ++i) {
            std::u16string text = u"log ";
            for (char c : std::to_string(i)) text += char16_t(c);
            out.GetDebugQueue().Append(OUTPUT_KIND_PLAIN, text.c_str());
        }
        out.GetDebugQueue().Append(OUTPUT_KIND_PLAIN, u"");
        out.GetDebugQueue().Append(OUTPUT_KIND_PLAIN, nullptr);
    });
    debugger.join();
    EXPECT_EQ(out.GetDebugQueue().GetCount(), 100u);

    // The next message drains the queue first.
    out.OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, u"after", -1, 0);
    Lines debug = sink.Texts(OUTPUT_PAGE_DEBUG);
    ASSERT_EQ(debug.size(), 100u);
    EXPECT_EQ(debug.front(), u"log 50");
    EXPECT_EQ(debug.back(), u"log 149");
    EXPECT_EQ(sink.lines.back().text, u"after");
    EXPECT_EQ(out.GetDebugQueue().GetCount(), 0u);
}

// The second drain finds the queue empty. Queued texts keep their kind, so the error text gets the
// error label.
TEST_F(HostOutputTest, DebugQueueKeepsKindsAndDrainsOnce) {
    out.GetDebugQueue().Append(OUTPUT_KIND_ERROR, u"崩溃");
    out.DrainDebugQueue();
    out.DrainDebugQueue();
    EXPECT_EQ(sink.Texts(OUTPUT_PAGE_DEBUG), Lines{u"错误: 崩溃"});
    EXPECT_EQ(out.GetErrorCount(), 0);  // the debug page is not counted
}

}  // namespace
