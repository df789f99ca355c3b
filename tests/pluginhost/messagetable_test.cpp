/*
 * Checks the IDE's numbered message table (text, length and kind per number), its formatting with
 * arguments, and the leading beep mark. It also checks the message-box helpers built on it.
 * CScriptedBoxes records every box request and returns a preset answer. The MessageBoxes fixture
 * installs it before each test and clears both the process-wide service and the box owner
 * afterwards, so nothing carries into the next test. The last two tests run with no box service
 * set: boxes then reach the installed user-interface services, and without those the helpers
 * return fixed answers.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ide/core/hostoutput.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "platform/fakeuiservices.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

struct NumberCase {
    int number;
    int kind;
    const char16_t* text;
};

TEST(MessageTable, NumbersHaveTheirKindAndText) {
    const NumberCase cases[] = {
        {0, OUTPUT_KIND_PLAIN, u"未知"},
        {32, OUTPUT_KIND_PLAIN, u"询问: "},
        {54, OUTPUT_KIND_PLAIN, u"所有文件 (*.*)|*.*||"},
        {78, OUTPUT_KIND_PLAIN, u"\"%s\"文件"},
        {88, OUTPUT_KIND_PLAIN, u"--- 开始编译项目\"%s\":"},
        {110, OUTPUT_KIND_PLAIN, u"当前解决方案"},
        {111, OUTPUT_KIND_WARNING, u"未找到所欲查找的文本\"%s\""},
        {113, OUTPUT_KIND_WARNING, u"欲在项目\"%s\"中打开文档文件\"%s\",但是其已在项目\"%s\"中被打开."},
        {114, OUTPUT_KIND_WARNING, u"欲在项目\"%s\"中打开文档文件\"%s\",但是其已经被单独打开(不位于任何项目中)."},
        {115, OUTPUT_KIND_ERROR, u"未找到能够打开\"%s\"文档文件的管理器插件"},
        {120, OUTPUT_KIND_ERROR, u"获取\"我的文档\"目录失败"},
        {169, OUTPUT_KIND_ERROR,
         u"无效的名称\"%s\"(必须以英文字母/汉字开头,后跟英文字母/汉字/数字/'_'字符,最大文本长度不能超过64个字符)."},
        {206, OUTPUT_KIND_ERROR, u"当前项目的类型不为所需求的类型\"%s\""},
    };
    // length is set to -1 first, so a call that never writes it fails the length check below.
    for (const NumberCase& c : cases) {
        int64_t length = -1;
        const char16_t* text = gGetIdeMessage(c.number, &length);
        ASSERT_NE(text, nullptr) << c.number;
        EXPECT_EQ(std::u16string(text), std::u16string(c.text)) << c.number;
        EXPECT_EQ(length, int64_t(std::u16string(c.text).size())) << c.number;
        EXPECT_EQ(gGetIdeMessageKind(c.number), c.kind) << c.number;
    }
}

TEST(MessageTable, EveryNumberButTheUnusedOneHasAText) {
    for (int n = 0; n < kIdeMessageCount; ++n) {
        // 131 is the one gap in the table; it yields a null text and a length of 0, as checked
        // after the loop.
        if (n == 131) continue;
        const char16_t* text = gGetIdeMessage(n);
        ASSERT_NE(text, nullptr) << n;
        EXPECT_NE(text[0], 0) << n;
    }
    int64_t length = -1;
    EXPECT_EQ(gGetIdeMessage(131, &length), nullptr);
    EXPECT_EQ(length, 0);
    // Numbers outside 0..kIdeMessageCount-1 give null rather than reading past the table.
    EXPECT_EQ(gGetIdeMessage(-1), nullptr);
    EXPECT_EQ(gGetIdeMessage(kIdeMessageCount), nullptr);
    // Formatting a number without text yields an empty string, not a crash.
    EXPECT_EQ(gFormatIdeMessage(131), u"");
    EXPECT_EQ(gFormatIdeMessage(208), u"");
}

// Multi-line messages use "\r\n" between and after lines, never a bare "\n".
TEST(MessageTable, LineBreaksAreCarriageReturnLineFeed) {
    std::u16string text = gGetIdeMessage(26);
    EXPECT_EQ(text, u"名称及版本: %s %s\r\n标识符: %s\r\n商业级别: %s\r\n可用于青岚平台类别: %s\r\n");
}

// String and integer arguments fill the placeholders in order. For example, 53 with "Demo" and 3
// gives the solution text with "Demo" and "3"; a negative number keeps its sign, as -5 shows.
TEST(MessageTable, FormatsWithArguments) {
    EXPECT_EQ(U8(gFormatIdeMessage(53, u"Demo", 3)), U8(u"解决方案\"Demo\"(3个项目)"));
    EXPECT_EQ(U8(gFormatIdeMessage(124, u"a.b.1", 64, u"插件甲")),
              U8(u"项目类型\"a.b.1\"的已有向导过多,超过了64个,插件\"插件甲\"中定义的该类项目向导被忽略."));
    EXPECT_EQ(U8(gFormatIdeMessage(83, u"S", 2, 1, 1, 0, 3)),
              U8(u"--- 解决方案\"S\"编译完毕. 共编译了 2 个项目,其中成功 1 个,失败 1 个. 编译过程中共遇到了 0 "
                 u"个警告, 3 个错误."));
    EXPECT_EQ(U8(gFormatIdeMessage(14, -5)), U8(u"行: -5"));
    EXPECT_EQ(U8(gFormatIdeMessage(0)), U8(u"未知"));
}

// Only a BEL (\x07) as the very first character counts as the mark. gTakeBeepMark removes it and
// returns whether it was there. A BEL further in, the empty string and null are not marks.
TEST(MessageTable, BeepMark) {
    std::u16string text = u"\x07" u"已经超过文档首部";
    EXPECT_TRUE(gHasBeepMark(text.c_str()));
    EXPECT_TRUE(gTakeBeepMark(text));
    EXPECT_EQ(text, u"已经超过文档首部");
    EXPECT_FALSE(gHasBeepMark(text.c_str()));
    EXPECT_FALSE(gTakeBeepMark(text));
    EXPECT_EQ(text, u"已经超过文档首部");
    std::u16string inner = u"a\x07";
    EXPECT_FALSE(gTakeBeepMark(inner));
    std::u16string empty;
    EXPECT_FALSE(gTakeBeepMark(empty));
    EXPECT_FALSE(gHasBeepMark(nullptr));
}

// --- message boxes ---

class CScriptedBoxes : public IMessageBoxService {
public:
    // Stores a copy of each request, then returns `answer` whatever buttons the box offered.
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        shown.push_back({r.owner, r.kind, r.buttons, r.default_answer, r.caption, r.text});
        return answer;
    }
    void Beep(MessageBoxKind kind) override { beeps.push_back(kind); }

    struct Shown {
        void* owner;
        MessageBoxKind kind;
        MessageBoxButtons buttons;
        int default_answer;
        std::u16string caption;
        std::u16string text;
    };
    // Tests set this before each question; it defaults to OK.
    int answer = MESSAGE_BOX_OK;
    std::vector<Shown> shown;
    std::vector<MessageBoxKind> beeps;
};

class MessageBoxes : public ::testing::Test {
protected:
    // The box service is process-wide state, so it is installed per test and reset in TearDown
    // together with the box owner.
    void SetUp() override { gSetMessageBoxService(&boxes_); }
    void TearDown() override {
        gSetMessageBoxService(nullptr);
        gSetMessageBoxOwner(nullptr);
    }
    CScriptedBoxes boxes_;
};

TEST_F(MessageBoxes, FourKindsWithTheirCaptions) {
    EXPECT_EQ(std::u16string(gMessageBoxCaption(MessageBoxKind::Question)), u"询问: ");
    EXPECT_EQ(std::u16string(gMessageBoxCaption(MessageBoxKind::Error)), u"错误: ");
    EXPECT_EQ(std::u16string(gMessageBoxCaption(MessageBoxKind::Warning)), u"警告: ");
    EXPECT_EQ(std::u16string(gMessageBoxCaption(MessageBoxKind::Information)), u"信息: ");
}

TEST_F(MessageBoxes, QuestionsAnswerWhatTheUserChose) {
    boxes_.answer = MESSAGE_BOX_YES;
    // gAskYesNo returns true for a YES answer; the number picks the message text and the path
    // fills its placeholder.
    EXPECT_TRUE(gAskYesNo(38, u"/x/y"));
    boxes_.answer = MESSAGE_BOX_NO;
    EXPECT_FALSE(gAskYesNoDefaultNo(64, u"P"));
    boxes_.answer = MESSAGE_BOX_CANCEL;
    EXPECT_EQ(gAskYesNoCancel(50, u"a.q"), MESSAGE_BOX_CANCEL);
    ASSERT_EQ(boxes_.shown.size(), 3u);

    const auto& ask = boxes_.shown[0];
    EXPECT_EQ(ask.owner, nullptr);  // before the main window exists: the desktop
    EXPECT_EQ(ask.kind, MessageBoxKind::Question);
    EXPECT_EQ(ask.buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(ask.default_answer, MESSAGE_BOX_YES);
    EXPECT_EQ(ask.caption, u"询问: ");
    EXPECT_EQ(U8(ask.text), U8(u"所指定目录\"/x/y\"不存在,请问是否创建?"));

    // The DefaultNo variant differs from gAskYesNo only in its default answer.
    EXPECT_EQ(boxes_.shown[1].default_answer, MESSAGE_BOX_NO);
    EXPECT_EQ(boxes_.shown[1].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(boxes_.shown[2].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(boxes_.shown[2].caption, u"询问: ");
}

TEST_F(MessageBoxes, ErrorsAndWarningsAreOwnedByTheMainWindow) {
    int main_window = 0;
    // Once an owner is set, error and warning boxes are parented to it; before that the owner is
    // null.
    gSetMessageBoxOwner(&main_window);
    // An error box returns the service's answer, here the default OK.
    EXPECT_EQ(gShowErrorMessage(168, u"a.qsln"), MESSAGE_BOX_OK);
    gShowWarningMessage(172);
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[0].owner, &main_window);
    EXPECT_EQ(boxes_.shown[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(boxes_.shown[0].caption, u"错误: ");
    EXPECT_EQ(U8(boxes_.shown[0].text), U8(u"所指定文件\"a.qsln\"未找到"));
    EXPECT_EQ(boxes_.shown[1].kind, MessageBoxKind::Warning);
    EXPECT_EQ(boxes_.shown[1].caption, u"警告: ");
    EXPECT_EQ(boxes_.shown[1].buttons, MessageBoxButtons::Ok);
    // Without a leading mark no beep is made.
    EXPECT_TRUE(boxes_.beeps.empty());
}

// The mark is stripped from the shown text and turned into one beep of the box's own kind (Error
// here).
TEST_F(MessageBoxes, BeepMarkBeepsAndIsNotShown) {
    gShowErrorText(u"\x07" u"出错了");
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, u"出错了");
    ASSERT_EQ(boxes_.beeps.size(), 1u);
    EXPECT_EQ(boxes_.beeps[0], MessageBoxKind::Error);
}

// For a missing file gConfirmOverwrite returns true without asking. For an existing file it asks
// with NO as the default and returns true only on YES.
TEST_F(MessageBoxes, ConfirmOverwriteAsksOnlyForAnExistingFile) {
    char folder[] = "/tmp/tessor-box-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string file = std::string(folder) + "/a.q";
    std::u16string path = gUtf8ToUtf16(file);
    EXPECT_TRUE(gConfirmOverwrite(path.c_str()));
    EXPECT_TRUE(boxes_.shown.empty());

    std::ofstream(file) << "x";
    boxes_.answer = MESSAGE_BOX_NO;
    EXPECT_FALSE(gConfirmOverwrite(path.c_str()));
    boxes_.answer = MESSAGE_BOX_YES;
    EXPECT_TRUE(gConfirmOverwrite(path.c_str()));
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[0].default_answer, MESSAGE_BOX_NO);
    EXPECT_EQ(U8(boxes_.shown[0].text), U8(u"文件\"" + path + u"\"已经存在,请问是否将其覆盖?"));
    unlink(file.c_str());
    rmdir(folder);
}

// Without a service of their own, the IDE's boxes and beeps go to the
// user-interface services installed at the time of the box.
TEST(MessageBoxesThroughUiServices, ShownByTheInstalledServices) {
    // With the box service cleared, boxes go to the CFakeUiServices object, which answers from its
    // list in order: YES, then NO.
    gSetMessageBoxService(nullptr);
    CFakeUiServices ui;
    ui.answers = {MESSAGE_BOX_YES, MESSAGE_BOX_NO};
    EXPECT_TRUE(gAskYesNo(38, u"/x/y"));
    EXPECT_EQ(gAskYesNoCancel(50, u"a.q"), MESSAGE_BOX_NO);
    gShowErrorText(u"\x07" u"出错了");
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].caption, u"询问: ");
    EXPECT_EQ(ui.boxes[0].default_answer, MESSAGE_BOX_YES);
    EXPECT_EQ(ui.boxes[1].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(ui.boxes[2].kind, MessageBoxKind::Error);
    EXPECT_EQ(ui.boxes[2].caption, u"错误: ");
    EXPECT_EQ(ui.boxes[2].text, u"出错了");
    EXPECT_EQ(ui.beeps, std::vector<MessageBoxKind>{MessageBoxKind::Error});
    // With no box service of its own, the getter reports the installed user-interface services.
    EXPECT_EQ(gGetMessageBoxService(), &ui);
}

// With no service set, yes/no gives false, yes/no/cancel gives CANCEL and an error box gives OK.
TEST(MessageBoxesHeadless, AnswerTheChoiceThatChangesNothing) {
    gSetMessageBoxService(nullptr);
    EXPECT_FALSE(gAskYesNo(36));
    EXPECT_EQ(gAskYesNoCancel(36), MESSAGE_BOX_CANCEL);
    EXPECT_EQ(gShowErrorMessage(186), MESSAGE_BOX_OK);
}

}  // namespace
