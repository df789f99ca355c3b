/*
 * Tests the preprocessor's message table and reporter: each number's kind, text and formatting, a
 * set of formatted texts, an unknown number, and how a warning or error marks the program
 * document. The fixture builds a CCompilePreprocessor whose request points at a recording sink.
 * Each report therefore lands as one entry in sink.messages, and the sink's warning and error
 * counters add up across a whole test.
 */
#include <gtest/gtest.h>

#include <string>

#include "android/precompile/compilecontext.h"
#include "android/precompile/diagnostics.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "testsink.h"

namespace {

// Returns the requested flags unchanged and counts the calls, so the last test can see how many
// reports reached the document's flag filter.
class CountingDoc : public CPrgDocData {
public:
    uint32_t FilterFlags(uint32_t requested) override {
        ++filter_calls;
        return requested;
    }
    int filter_calls = 0;
};

class DiagnosticsTest : public ::testing::Test {
protected:
    // The request's message sink and error counter are both pointed at the recording sink, so
    // texts and error counts are gathered in one place.
    DiagnosticsTest() : context(&sink, nullptr, nullptr) {
        context.request.message_sink = &sink;
        context.request.error_count = &sink.errors;
    }
    // Declared before context so that it is already constructed when context's constructor
    // receives its address; swapping the two fields would hand over an unbuilt object.
    CRecordingSink sink;
    CCompilePreprocessor context;
};

// Calls the reporter with arguments that fit the number's format: "%s"
// takes a text, "%d" a number.
void ReportElementWithFittingArguments(CCompilePreprocessor& context, CPrgElement* element, int number) {
    // Only "%s" and "%d" are collected, in order of appearance. For example, a format with "%s",
    // "%d", "%d" yields "sdd" and is given one text and two 7s.
    const char16_t* format = gGetPreprocessMessage(number)->text;
    std::u16string specifiers;
    for (const char16_t* p = format; *p; ++p)
        if (*p == u'%' && (p[1] == u's' || p[1] == u'd')) specifiers += *++p;
    const char16_t* t = u"甲";
    // Each known pattern gets its own call, because a variadic reporter cannot be handed an
    // argument list built at run time. An unlisted pattern fails the test and names itself.
    if (specifiers.empty()) gReportPreprocessMessage(&context, element, number);
    else if (specifiers == u"s") gReportPreprocessMessage(&context, element, number, t);
    else if (specifiers == u"d") gReportPreprocessMessage(&context, element, number, 7);
    else if (specifiers == u"ss") gReportPreprocessMessage(&context, element, number, t, t);
    else if (specifiers == u"sss") gReportPreprocessMessage(&context, element, number, t, t, t);
    else if (specifiers == u"ssss") gReportPreprocessMessage(&context, element, number, t, t, t, t);
    else if (specifiers == u"dd") gReportPreprocessMessage(&context, element, number, 7, 7);
    else if (specifiers == u"ds") gReportPreprocessMessage(&context, element, number, 7, t);
    else if (specifiers == u"sdd") gReportPreprocessMessage(&context, element, number, t, 7, 7);
    else if (specifiers == u"sds") gReportPreprocessMessage(&context, element, number, t, 7, t);
    else if (specifiers == u"sddd") gReportPreprocessMessage(&context, element, number, t, 7, 7, 7);
    else ADD_FAILURE() << "no argument list for message " << number << ": " << gUtf16ToUtf8(specifiers);
}

TEST_F(DiagnosticsTest, EveryNumberHasItsKindAndAFormattableText) {
    for (int number = 0; number < kPreprocessMessageCount; ++number) {
        const PREPROCESS_MESSAGE* message = gGetPreprocessMessage(number);
        ASSERT_NE(message, nullptr) << number;
        EXPECT_EQ(message->length, int64_t(gTextLen(message->text))) << number;
        EXPECT_GT(message->length, 0) << number;
        // Numbers 0–4 are plain (kind 0), 5–12 are warnings (kind 2), and 13 and above are errors
        // (kind 3). For example, 7 gives 2 and 13 gives 3.
        const int32_t expected_kind = number < 5 ? 0 : number < 13 ? 2 : 3;
        EXPECT_EQ(gGetPreprocessMessageKind(number), expected_kind) << number;

        // Only the messages are cleared per number, so the size check sees this number's report
        // alone while the counters keep adding up.
        sink.messages.clear();
        ReportElementWithFittingArguments(context, nullptr, number);
        ASSERT_EQ(sink.messages.size(), 1u) << number;
        EXPECT_EQ(sink.messages[0].kind, expected_kind) << number;
        EXPECT_FALSE(sink.messages[0].text.empty()) << number;
        // A '%' left in the delivered text would mean a specifier went unfilled.
        EXPECT_EQ(sink.messages[0].text.find(u'%'), std::u16string::npos) << number;
    }
    // Both ends just outside the table give null.
    EXPECT_EQ(gGetPreprocessMessage(-1), nullptr);
    EXPECT_EQ(gGetPreprocessMessage(kPreprocessMessageCount), nullptr);
    // 8 warnings (5..12) and 176 errors (13..188) were counted.
    EXPECT_EQ(sink.warnings, 8);
    EXPECT_EQ(sink.errors, 176);
}

TEST_F(DiagnosticsTest, TextsAndArguments) {
    struct Case {
        int number;
        std::u16string expected;
    };
    // The cases below are compared by index, so they must list the numbers in the same order as
    // these reports.
    gReportPreprocessMessage(&context, nullptr, 4);
    gReportPreprocessMessage(&context, nullptr, 6, u"计数");
    gReportPreprocessMessage(&context, nullptr, 13);
    gReportPreprocessMessage(&context, nullptr, 47, 12);
    gReportPreprocessMessage(&context, nullptr, 60, 2, 3);
    gReportPreprocessMessage(&context, nullptr, 61, u"名称");
    gReportPreprocessMessage(&context, nullptr, 62, u"名称");
    gReportPreprocessMessage(&context, nullptr, 68, 2, u"甲.乙");
    gReportPreprocessMessage(&context, nullptr, 109, u"数组", 1, 5, 4);
    gReportPreprocessMessage(&context, nullptr, 147);
    const Case cases[] = {
        {4, u"信息"},
        {6, u"局部常量/变量\"计数\"未被使用,其将被删除."},
        {13, u"当前成员不为语句型成员"},
        {47, u"系统编译预处理器内部错误12"},
        {60, u"不能将2维数组常量数据转换到3维数组"},
        {61, u"发现了重复的名称\"名称\",重名成员位置见下:"},
        {62, u"  --> 重名成员\"名称\"所处位置"},
        {68, u"  --> 2. 类定义成员\"甲.乙\""},
        {109, u"数组\"数组\"第1索引位置处维的成员访问索引值5超出了最大可索引值4"},
        {147, u"所插入的嵌入名称缺失对应的回括号\">\""},
    };
    ASSERT_EQ(sink.messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sink.messages[i].text, cases[i].expected) << cases[i].number;
    EXPECT_EQ(sink.messages[0].kind, 0);
    EXPECT_EQ(sink.messages[1].kind, 2);
    EXPECT_EQ(sink.messages[2].kind, 3);
    // One warning (6) and eight errors (13, 47, 60, 61, 62, 68, 109, 147).
    EXPECT_EQ(sink.warnings, 1);
    EXPECT_EQ(sink.errors, 8);

    // Message 186 is long, so only its start and end are compared.
    const std::u16string last = gGetPreprocessMessage(186)->text;
    EXPECT_TRUE(last.starts_with(u"由于安卓系统根据包名来区分每个应用程序"));
    EXPECT_TRUE(last.ends_with(u"包名的一般命名格式为:\"公司名.项目名.模块名....\"."));
}

TEST_F(DiagnosticsTest, AnUnknownNumberIsDeliveredEmptyAndPlain) {
    // An out-of-range number is still delivered as exactly one message, with empty text and kind
    // 0.
    gReportPreprocessMessage(&context, nullptr, 500);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, u"");
    EXPECT_EQ(sink.messages[0].kind, 0);
}

TEST_F(DiagnosticsTest, WarningsAndErrorsMarkTheDocumentOnce) {
    // Element 1 of the root group serves as a class, and the method is appended to its child group
    // 1. The read-only flag is set first to show that the mark is added without clearing other
    // bits.
    auto* doc = new CountingDoc;
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    doc->SetFlagWord(PRG_DOC_READ_ONLY);

    gReportPreprocessMessage(&context, cls, 4);  // plain: no mark
    EXPECT_EQ(doc->GetFlagWord(), PRG_DOC_READ_ONLY);
    EXPECT_EQ(doc->filter_calls, 0);

    gReportPreprocessMessage(&context, method, 6, u"x");  // warning
    // The warning adds PRG_DOC_HAS_MESSAGES beside the read-only bit, after one pass through the
    // filter.
    EXPECT_EQ(doc->GetFlagWord(), PRG_DOC_READ_ONLY | PRG_DOC_HAS_MESSAGES);
    EXPECT_EQ(doc->filter_calls, 1);

    gReportPreprocessMessage(&context, cls, 7, u"x");
    gReportPreprocessMessage(&context, method, 14);
    EXPECT_EQ(doc->filter_calls, 1);  // the bit was set already
    // messages[1] is the warning reported on the method, so the element given to the reporter
    // travels with its message.
    EXPECT_EQ(sink.messages[1].element, method);

    // Without an element: no position, no document.
    auto* other = new CountingDoc;
    gReportPreprocessMessage(&context, nullptr, 14);
    // The second document is never linked to any element, so a report without an element leaves
    // its flags at zero.
    EXPECT_EQ(other->GetFlagWord(), 0u);
    EXPECT_EQ(sink.messages.back().element, nullptr);
    // Two errors (14 twice) and two warnings (6 and 7) in this test.
    EXPECT_EQ(sink.errors, 2);
    EXPECT_EQ(sink.warnings, 2);
    other->Release();
    doc->Release();
}

}  // namespace
