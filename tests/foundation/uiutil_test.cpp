/*
 * Tests for the UI helpers, run against CFakeUiServices. While one of those is alive, the helpers
 * reach it; it records boxes, clipboard use and window moves, and answers questions from a queue.
 * The tests cover formatted message boxes, the clipboard, monitor rectangles and centring, hot-key
 * codes, the language table, the grow-only offscreen buffer, and CLogEdit line tags and line
 * limit.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/logedit.h"
#include "foundation/uiutil.h"
#include "platform/fakeuiservices.h"

namespace {

using std::u16string;

TEST(MessageBoxes, FormatAndCaptionAndAnswers) {
    CFakeUiServices ui;
    int owner = 0;
    // Box texts are printf-style: %s takes a char16_t string and %d an integer.
    gErrorBox(&owner, u"无法打开\"%s\" (%d)", u"a.txt", 5);
    gInfoBox(nullptr, u"完成");
    // The queued answer is used by the next question; the question after that falls back to the
    // default.
    ui.answers.push_back(MESSAGE_BOX_YES);
    EXPECT_TRUE(gAskYesNo(nullptr, u"删除%s?", u"x"));
    EXPECT_FALSE(gAskYesNo(nullptr, u"again?"));  // the fake's default answer is No
    // There are four boxes: an error, an information box and two questions. The question caption
    // keeps its trailing colon and space.
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[0].owner, &owner);
    EXPECT_EQ(ui.boxes[0].text, u"无法打开\"a.txt\" (5)");
    EXPECT_EQ(ui.boxes[0].caption, u"错误");
    EXPECT_EQ(ui.boxes[0].kind, MessageBoxKind::Error);
    EXPECT_EQ(ui.boxes[1].caption, u"信息");
    EXPECT_EQ(ui.boxes[1].kind, MessageBoxKind::Information);
    EXPECT_EQ(ui.boxes[2].text, u"删除x?");
    EXPECT_EQ(ui.boxes[2].caption, u"询问: ");
    EXPECT_EQ(ui.boxes[2].kind, MessageBoxKind::Question);
    EXPECT_EQ(ui.boxes[2].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(ui.boxes[2].default_answer, MESSAGE_BOX_NO);
    EXPECT_EQ(ui.boxes[0].buttons, MessageBoxButtons::Ok);
}

TEST(MessageBoxes, WithoutInstalledServicesNothingWaits) {
    // the headless stand-in answers at once
    EXPECT_FALSE(gAskYesNo(nullptr, u"headless question"));
}

TEST(Clipboard, CopiesAndReportsFailure) {
    CFakeUiServices ui;
    EXPECT_TRUE(gCopyTextToClipboard(u"文本 text"));
    CMemBuffer buf;
    EXPECT_EQ(u16string(gGetClipboardText(buf)), u"文本 text");
    ui.clipboard_fails = true;
    EXPECT_FALSE(gCopyTextToClipboard(u"lost"));
    EXPECT_EQ(u16string(gGetClipboardText(buf)), u"");
}

// A window's own monitor wins. A window the fake does not map falls back to the primary screen,
// reported at the origin with the primary's size, so moving primary to {100, 50, 1100, 750} still
// gives {0, 0, 1000, 700}.
TEST(Windows, MonitorRectAndCentring) {
    CFakeUiServices ui;
    int window = 0, parent = 0, lonely = 0;
    ui.primary = UI_RECT{0, 0, 1000, 700};
    ui.monitors[&parent] = UI_RECT{1000, 0, 3000, 1000};
    ui.monitors[&window] = UI_RECT{-800, 0, 0, 600};
    ui.parents[&window] = &parent;
    EXPECT_EQ(gGetWindowMonitorRect(&window), (UI_RECT{-800, 0, 0, 600}));
    EXPECT_EQ(gGetWindowMonitorRect(&lonely), (UI_RECT{0, 0, 1000, 700}));
    ui.primary = UI_RECT{100, 50, 1100, 750};
    EXPECT_EQ(gGetWindowMonitorRect(&lonely), (UI_RECT{0, 0, 1000, 700}));

    // Centring prefers the parent's monitor. For {1000, 0, 3000, 1000} and 400 by 200, left is
    // 1000 + (2000 - 400) / 2 = 1800 and top is (1000 - 200) / 2 = 400. The primary case uses the
    // primary's real origin: 100 + (1000 - 400) / 2 = 400 and 50 + (700 - 200) / 2 = 300.
    gCentreWindowOnMonitor(&window, 400, 200);    // on the parent's monitor
    ui.parents.clear();
    gCentreWindowOnMonitor(&window, 400, 200);    // on its own
    gCentreWindowOnMonitor(&lonely, 400, 200);    // on the primary screen
    ASSERT_EQ(ui.moves.size(), 3u);
    EXPECT_EQ(ui.moves[0].rect, (UI_RECT{1800, 400, 2200, 600}));
    EXPECT_EQ(ui.moves[1].rect, (UI_RECT{-600, 200, -200, 400}));
    EXPECT_EQ(ui.moves[2].rect, (UI_RECT{400, 300, 800, 500}));
    EXPECT_EQ(ui.moves[2].window, &lonely);
}

// The code is the key plus 0x2000 for kVkControl, 0x8000 for kVkShift and 0x4000 for kVkMenu, so
// all three held on 0x41 give 0xE041. Keys 0x60 to 0x69 map to 0x30 to 0x39, and 0x6D to 0x6F map
// to 0xBD to 0xBF. A modifier key adds no flag for itself, and a key with no name gives 0.
TEST(HotKeys, CodesWithModifiers) {
    CFakeUiServices ui;
    const struct {
        int32_t vk;
        std::set<int32_t> held;
        int32_t code;
    } cases[] = {
        {0x41, {}, 0x41},
        {0x41, {kVkControl}, 0x2041},
        {0x41, {kVkControl, kVkShift, kVkMenu}, 0xE041},
        {0x60, {}, 0x30},
        {0x69, {kVkShift}, 0x8039},
        {0x6D, {}, 0xBD},
        {0x6E, {}, 0xBE},
        {0x6F, {kVkMenu}, 0x40BF},
        {0x6A, {}, 0x6A},
        {0x11, {kVkControl}, 0x11},           // Ctrl itself adds no Ctrl flag
        {0x10, {kVkShift, kVkControl}, 0x2010},
        {0x12, {kVkMenu}, 0x12},
        {0x07, {kVkControl}, 0},              // no name, no code
        {0x5B, {}, 0},
        {0x7F, {}, 0x7F},
        {0x80, {}, 0},
    };
    for (const auto& c : cases) {
        ui.keys_down = c.held;
        EXPECT_EQ(gGetKeyCodeWithModifiers(c.vk), c.code) << std::hex << c.vk;
    }
    EXPECT_EQ(u16string(gGetKeyName(0xDC)), u"\\");
    EXPECT_EQ(u16string(gGetKeyName(0x7F)), u"F16");
    EXPECT_EQ(u16string(gGetKeyName(0x5A)), u"Z");
    EXPECT_EQ(u16string(gGetKeyName(0x1B)), u"ESC");
    // A key past the name table, such as 300, gives an empty name.
    EXPECT_EQ(u16string(gGetKeyName(300)), u"");
}

// The table holds 184 entries in strictly ascending code order. Lookup ignores case and needs
// exactly two letters, so z, zhx, z1 and the empty code find nothing, and neither does an unknown
// pair.
TEST(Languages, TwoLetterCodesIgnoringCase) {
    int64_t n = 0;
    const LANGUAGE_ENTRY* table = gGetLanguageTable(&n);
    EXPECT_EQ(n, 184);
    for (int64_t i = 1; i < n; ++i) EXPECT_LT(u16string(table[i - 1].code), u16string(table[i].code));
    const struct {
        const char16_t *code, *name;
    } cases[] = {
        {u"aa", u"Afar"}, {u"ZH", u"中文"}, {u"De", u"德语"}, {u"zu", u"Zulu"},
        {u"qq", nullptr}, {u"z", nullptr},   {u"zhx", nullptr}, {u"z1", nullptr}, {u"", nullptr},
    };
    for (const auto& c : cases) {
        const LANGUAGE_ENTRY* e = gFindLanguageByCode(c.code);
        if (c.name) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(u16string(e->name), c.name);
        } else {
            EXPECT_EQ(e, nullptr);
        }
    }
    EXPECT_EQ(gFindLanguageByCode(nullptr), nullptr);
}

// EnsureSize returns null for a zero size. Otherwise it grows each dimension to the larger of old
// and wanted and never shrinks: 10 by 10, then 5 by 5 keeps 10, then 20 by 5 gives 20 by 10.
// ReleaseBitmap resets the size to 0, so the next size is taken as asked.
TEST(Offscreen, GrowsButNeverShrinks) {
    CFakeUiServices ui;
    COffscreenBuffer buffer;
    EXPECT_EQ(buffer.EnsureSize(0, 10), nullptr);
    EXPECT_NE(buffer.EnsureSize(10, 10), nullptr);
    EXPECT_NE(buffer.EnsureSize(5, 5), nullptr);
    EXPECT_EQ(buffer.GetWidth(), 10);
    EXPECT_NE(buffer.EnsureSize(20, 5), nullptr);
    EXPECT_EQ(buffer.GetWidth(), 20);
    EXPECT_EQ(buffer.GetHeight(), 10);
    buffer.ReleaseBitmap();
    EXPECT_EQ(buffer.GetWidth(), 0);
    EXPECT_NE(buffer.EnsureSize(3, 4), nullptr);
    EXPECT_EQ(buffer.GetHeight(), 4);
}

TEST(LogEdit, TagsPerLineMarkerAndLimit) {
    CFakeLogEditControl control;
    CLogEdit log(&control);
    log.SetLineStartMarker(u'\x01');
    LOG_LINE_TAG a{{1}}, b{{2}};
    log.AppendLogLine(&a, u"\u0001first\r\nsecond\nx\x01");
    log.AppendLogLine(&b, u"");
    EXPECT_EQ(control.text, u" first\r\nsecond\r\nx\x01\r\n\r\n");
    ASSERT_EQ(log.GetLineCount(), 4);
    EXPECT_EQ(log.GetLineTag(2)->bytes[0], 1);
    EXPECT_EQ(log.GetLineTag(3)->bytes[0], 2);
    EXPECT_EQ(log.GetLineTag(4), nullptr);

    // limit 12: reaching it cuts max(10, 12 / 10 + 1) = 10 lines in one block
    CFakeLogEditControl limited;
    CLogEdit capped(&limited);
    capped.SetLineLimit(12);
    // The twelfth line reaches the limit, so a to j are cut, leaving k and l with tags 10 and 11.
    // A null tag appended afterwards reads back as a zero tag.
    for (int i = 0; i < 12; ++i) {
        LOG_LINE_TAG t{{uint8_t(i)}};
        capped.AppendLogLine(&t, std::u16string(1, char16_t(u'a' + i)).c_str());
    }
    EXPECT_EQ(capped.GetLineCount(), 2);
    EXPECT_EQ(limited.text, u"k\r\nl\r\n");
    EXPECT_EQ(capped.GetLineTag(0)->bytes[0], 10);
    capped.AppendLogLine(nullptr, u"m");
    EXPECT_EQ(capped.GetLineTag(2)->bytes[0], 0);
}

}  // namespace
