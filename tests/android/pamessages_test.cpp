/*
 * Tests the build-message table and the Java vocabulary table. For every message number it checks
 * the stored length and the kind set by the number's range: 0 below 65, 2 for 65..74 and 3 from 75
 * on. It also checks that reporting through a recording sink, with arguments fitting the text's %s
 * and %d specifiers, leaves no '%' in the result. Further tests pin kinds at the range borders and
 * outside the table, fix exact formatted texts, accept a null holder or null sink, and show empty
 * texts still reaching the sink. The last test checks Java texts and operator precedences, where
 * non-operators give -1.
 */
#include <gtest/gtest.h>

#include <string>

#include "android/javagen/javavocab.h"
#include "android/messages/pamessages.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/vocabulary.h"
#include "testsink.h"

namespace {

// Calls the reporter with arguments that fit the number's format: "%s"
// takes a text, "%d" a number.
void ReportMessageWithFittingArguments(IMessageOuter* const* holder, int number) {
    // The format is scanned and its specifiers are collected in order into a short signature; for
    // example, 206 ("执行工具软件\"%s\"失败") gives "s". The matching branch then passes the text "甲" for
    // each s and 7 for each d.
    const char16_t* format = gGetBuildMessageText(number);
    std::u16string specifiers;
    for (const char16_t* p = format; *p; ++p)
        if (*p == u'%' && (p[1] == u's' || p[1] == u'd')) specifiers += *++p;
    const char16_t* t = u"甲";
    // A signature with no branch below fails the test and prints the collected letters, so a
    // message with a new argument pattern needs its own branch here.
    if (specifiers.empty()) gReportBuildMessage(holder, nullptr, number);
    else if (specifiers == u"s") gReportBuildMessage(holder, nullptr, number, t);
    else if (specifiers == u"d") gReportBuildMessage(holder, nullptr, number, 7);
    else if (specifiers == u"ss") gReportBuildMessage(holder, nullptr, number, t, t);
    else if (specifiers == u"sss") gReportBuildMessage(holder, nullptr, number, t, t, t);
    else if (specifiers == u"ssss") gReportBuildMessage(holder, nullptr, number, t, t, t, t);
    else if (specifiers == u"sssss") gReportBuildMessage(holder, nullptr, number, t, t, t, t, t);
    else if (specifiers == u"dd") gReportBuildMessage(holder, nullptr, number, 7, 7);
    else if (specifiers == u"ds") gReportBuildMessage(holder, nullptr, number, 7, t);
    else if (specifiers == u"sd") gReportBuildMessage(holder, nullptr, number, t, 7);
    else if (specifiers == u"sdd") gReportBuildMessage(holder, nullptr, number, t, 7, 7);
    else if (specifiers == u"sds") gReportBuildMessage(holder, nullptr, number, t, 7, t);
    else if (specifiers == u"dss") gReportBuildMessage(holder, nullptr, number, 7, t, t);
    else ADD_FAILURE() << "no argument list for message " << number << ": " << gUtf16ToUtf8(specifiers);
}

TEST(BuildMessagesTest, EveryNumberHasItsKindAndAFormattableText) {
    CRecordingSink sink;
    IMessageOuter* holder = &sink;
    // ASSERT_NE stops the whole test at the first missing entry, because the following lines
    // dereference it.
    for (int number = 0; number < kBuildMessageCount; ++number) {
        const BUILD_MESSAGE* message = gGetBuildMessage(number);
        ASSERT_NE(message, nullptr) << number;
        // The stored length must agree with the measured length of the text.
        EXPECT_EQ(message->length, int64_t(gTextLen(message->text))) << number;
        // Only 0 and the unused 207 are empty.
        EXPECT_EQ(message->length == 0, number == 0 || number == 207) << number;
        // Worked borders: 64 gives 0, 65 and 74 give 2, 75 gives 3.
        const int32_t expected_kind = number < 65 ? 0 : number < 75 ? 2 : 3;
        EXPECT_EQ(gGetBuildMessageKind(number), expected_kind) << number;

        // Only the message list is cleared, so index 0 is this number's message. The sink's
        // warning and error counters keep adding up across the loop for the totals checked at the
        // end.
        sink.messages.clear();
        ReportMessageWithFittingArguments(&holder, number);
        ASSERT_EQ(sink.messages.size(), 1u) << number;
        EXPECT_EQ(sink.messages[0].kind, expected_kind) << number;
        // A '%' left in the text would mean an argument was not substituted.
        EXPECT_EQ(sink.messages[0].text.find(u'%'), std::u16string::npos) << number;
    }
    EXPECT_EQ(gGetBuildMessage(-1), nullptr);
    EXPECT_EQ(gGetBuildMessage(kBuildMessageCount), nullptr);
    // The text lookup past the table must return a non-null empty text, since the result goes
    // straight into std::u16string.
    EXPECT_EQ(std::u16string(gGetBuildMessageText(kBuildMessageCount)), u"");
    // 10 warnings (65..74) and 138 errors (75..212) were counted.
    EXPECT_EQ(sink.warnings, 10);
    EXPECT_EQ(sink.errors, 138);
}

TEST(BuildMessagesTest, KindsAtTheBorders) {
    // Each case pairs a number with the kind that both gGetBuildMessageKind and the reported
    // message must carry; -1, 213, 214 and 1000 all fall back to kind 0.
    const struct {
        int number;
        int32_t kind;
    } cases[] = {{-1, 0}, {0, 0}, {64, 0}, {65, 2}, {74, 2}, {75, 3}, {209, 3}, {213, 0}, {214, 0}, {1000, 0}};
    CRecordingSink sink;
    IMessageOuter* holder = &sink;
    for (const auto& c : cases) {
        EXPECT_EQ(gGetBuildMessageKind(c.number), c.kind) << c.number;
        sink.messages.clear();
        // The same "x", 1 arguments go to every number; texts without specifiers, and the empty
        // texts outside the table, leave them unused.
        gReportBuildMessage(&holder, nullptr, c.number, u"x", 1);
        ASSERT_EQ(sink.messages.size(), 1u) << c.number;
        EXPECT_EQ(sink.messages[0].kind, c.kind) << c.number;
    }
    // Outside the table the text is empty.
    EXPECT_EQ(sink.messages.back().text, u"");
}

TEST(BuildMessagesTest, TextsAndArguments) {
    CRecordingSink sink;
    IMessageOuter* holder = &sink;
    // The document is freed through Release at the end rather than delete, and only after the
    // element comparisons that use its package element.
    auto* doc = new CPrgDocData;
    CPrgElement* element = doc->GetPackageElement();
    // Only this report passes an element, and the sink must keep it with the message; the reports
    // that pass nullptr keep null.
    gReportBuildMessage(&holder, element, 79, u"/p/a.q");
    gReportBuildMessage(&holder, nullptr, 8, u"javac", 12, 300);
    gReportBuildMessage(&holder, nullptr, 77);
    gReportBuildMessage(&holder, nullptr, 209, u"abc");
    // 198 takes two %d numbers, which are written as "480 x 800".
    gReportBuildMessage(&holder, nullptr, 198, 480, 800);
    ASSERT_EQ(sink.messages.size(), 5u);
    EXPECT_EQ(sink.messages[0].element, element);
    EXPECT_EQ(sink.messages[0].text, u"未找到欲编译文件\"/p/a.q\"");
    EXPECT_EQ(sink.messages[1].text, u"命令行\"javac\"正在运行中,已运行12秒(最多允许等待300秒),请稍候...");
    EXPECT_EQ(sink.messages[2].text, u"找到了太多错误");
    EXPECT_EQ(sink.messages[3].text, u"无效的包输出名称\"abc\",必须为有效的全名称且中间至少包括一个句点分隔符.");
    EXPECT_EQ(sink.messages[4].text, u"所指定的布局预览尺寸\"480 x 800\"已经存在");
    EXPECT_EQ(sink.messages[4].element, nullptr);
    doc->Release();

    // Texts read directly: the control characters and backslashes are the
    // text's own.
    EXPECT_EQ(std::u16string(gGetBuildMessageText(61)), u"共选择了%d个组件:\r\n");
    EXPECT_EQ(std::u16string(gGetBuildMessageText(64)), u"运行时校验出错");
    EXPECT_EQ(std::u16string(gGetBuildMessageText(206)), u"执行工具软件\"%s\"失败");
    // 122 holds literal backslashes, and 31 ends in CR LF and contains a doubled quote; these are
    // checked by search rather than by whole text.
    const std::u16string sdk = gGetBuildMessageText(122);
    EXPECT_NE(sdk.find(u"\"sdk\\java\\\"子目录"), std::u16string::npos);
    const std::u16string help = gGetBuildMessageText(31);
    EXPECT_EQ(help.substr(help.size() - 2), u"\r\n");
    EXPECT_NE(help.find(u"英文双引号\"\"作为"), std::u16string::npos);
}

// A holder whose sink is null and a null holder are both accepted; the test only passes if neither
// is dereferenced.
TEST(BuildMessagesTest, NullSinkOrHolderDoesNothing) {
    IMessageOuter* empty = nullptr;
    gReportBuildMessage(&empty, nullptr, 79, u"x");
    gReportBuildMessage(nullptr, nullptr, 79, u"x");
    SUCCEED();
}

TEST(BuildMessagesTest, AFormatThatFailsStillReachesTheSink) {
    CRecordingSink sink;
    IMessageOuter* holder = &sink;
    // 0 is the empty text; the caption comes through with kind 0, an error
    // with an empty text is still counted.
    gReportBuildMessage(&holder, nullptr, 0);
    gReportBuildMessage(&holder, nullptr, 207);
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0].text, u"");
    EXPECT_EQ(sink.messages[1].kind, 3);
    EXPECT_EQ(sink.messages[1].text, u"");
    // The count is 1, not 2, because message 0 has kind 0 and is not counted as an error.
    EXPECT_EQ(sink.errors, 1);
}

// Precedence numbers grow as binding loosens: 13 has 1, || has 12, and the assignment has 14, the
// only operator above kJavaLoosestNonAssignment.
TEST(JavaVocabularyTest, TextsAndPrecedences) {
    EXPECT_EQ(std::u16string(gGetJavaText(30)), u"||");
    EXPECT_EQ(std::u16string(gGetJavaText(42)), u"|");
    EXPECT_EQ(std::u16string(gGetJavaText(kBuiltinBool)), u"boolean");
    EXPECT_EQ(std::u16string(gGetJavaText(kBuiltinText)), u"String");
    EXPECT_EQ(std::u16string(gGetJavaText(kBuiltinInstanceOf)), u"instanceof");
    EXPECT_EQ(gGetJavaPrecedence(13), 1);
    EXPECT_EQ(gGetJavaPrecedence(31), 14);
    EXPECT_EQ(gGetJavaPrecedence(kBuiltinOr), 12);
    EXPECT_EQ(gGetJavaPrecedence(kBuiltinAnd), 11);
    EXPECT_EQ(gGetJavaPrecedence(43), 9);
    EXPECT_EQ(gGetJavaPrecedence(44), 5);
    EXPECT_EQ(gGetJavaPrecedence(kBuiltinIf), -1);
    EXPECT_EQ(gGetJavaVocabulary(-1), nullptr);
    EXPECT_EQ(gGetJavaVocabulary(kJavaVocabularyCount), nullptr);
    // 51 lies inside the table yet has no text and no precedence.
    EXPECT_EQ(std::u16string(gGetJavaText(51)), u"");
    EXPECT_EQ(gGetJavaPrecedence(51), -1);

    for (int index = 0; index < kJavaVocabularyCount; ++index) {
        // Empty text is expected exactly for 14, 15, 16, 33, 35 and every index from 46 on.
        const bool rule_of_its_own = index == 14 || index == 15 || index == 16 || index == 33 || index == 35 ||
                                     index >= 46;
        EXPECT_EQ(gTextLen(gGetJavaText(index)) == 0, rule_of_its_own) << index;
        // Only the operators (13..31 and 39..45) have a precedence; only the
        // assignment is above 13.
        const int32_t precedence = gGetJavaPrecedence(index);
        const bool is_operator = (index >= 13 && index <= 31) || (index >= 39 && index <= 45);
        EXPECT_EQ(precedence != -1, is_operator) << index;
        if (is_operator) {
            EXPECT_GE(precedence, 1) << index;
            EXPECT_EQ(precedence > kJavaLoosestNonAssignment, index == kBuiltinAssign) << index;
        }
    }
}

}  // namespace
