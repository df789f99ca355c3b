/*
 * Checks how plug-in command ids are built and decoded, the text shown for hot key codes, and the
 * IDE's fixed hot key table. A hot key code is a virtual key combined with the modifier bits from
 * hotkeybits.h. The accelerator list refuses any key or command it already holds.
 */
#include <gtest/gtest.h>

#include "hotkeybits.h"
#include "ide/core/hotkeys.h"
#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"

namespace {

// Ids start at 16584 (0x40C8), and each processor owns 200 of them, so processor 1, item 0 is
// 16584 + 200 = 16784.
TEST(PluginCommandIds, BlocksOfTwoHundredPerProcessor) {
    EXPECT_EQ(gMakePluginCommandId(0, 0), 16584u);
    EXPECT_EQ(gMakePluginCommandId(0, 2), 16586u);
    EXPECT_EQ(gMakePluginCommandId(1, 0), 16784u);

    struct Case {
        uint32_t id;
        int processors;
        bool valid;
        int k, item;
    };
    // Decoding is bounded by the processor count: 0x40C8 + 200 is the second processor's first
    // item, so it is refused when there is only one processor.
    const Case cases[] = {
        {0x40C8, 2, true, 0, 0},
        {0x40C8 + 199, 2, true, 0, 199},
        {0x40C8 + 200, 2, true, 1, 0},
        {0x40C8 + 200, 1, false, 0, 0},  // no second processor
        {0x4000, 2, false, 0, 0},
        {0x40C7, 2, false, 0, 0},
        {0x3FFF, 2, false, 0, 0},
        {0x8000 + 0xC8, 2, false, 0, 0},
        {ID_FILE_SAVE, 80, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The k and item outputs are compared only for accepted ids.
        int k = -1, item = -1;
        EXPECT_EQ(gDecodePluginCommandId(c.id, c.processors, &k, &item), c.valid) << c.id;
        if (c.valid) {
            EXPECT_EQ(k, c.k) << c.id;
            EXPECT_EQ(item, c.item) << c.id;
        }
    }
}

// Modifiers are always named in the order Ctrl, Shift, Alt. Key 0x7F is F16, while 0x80 and pad
// key 0x60 get no text.
TEST(HotkeyText, ModifiersInCtrlShiftAltOrder) {
    struct Case {
        uint32_t code;
        const char16_t* text;
    };
    const Case cases[] = {
        {'K' | kCtrl | kShift | kAlt, u"Ctrl+Shift+Alt+K"},
        {0x74 | kCtrl | kShift, u"Ctrl+Shift+F5"},
        {'1' | kAlt, u"Alt+1"},
        {0x72 | kShift, u"Shift+F3"},
        {0x2E, u"Del"},
        {0xDC | kCtrl, u"Ctrl+\\"},
        {0x7F, u"F16"},
        {0x80, u""},  // F17 has no name
        {0x60, u""},  // pad keys are named through their main keys only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gHotkeyText(c.code), c.text) << c.code;
        // A code counts as named exactly when its text is not empty.
        EXPECT_EQ(gIsNamedHotkey(c.code), c.text[0] != 0) << c.code;
    }
}

TEST(IdeHotkeys, TableAndAccelerators) {
    int count = 0;
    gIdeHotkeys(&count);
    EXPECT_EQ(count, 24);
    EXPECT_EQ(gFindIdeHotkeyCommand('S' | kCtrl), ID_FILE_SAVE);
    EXPECT_EQ(gFindIdeHotkeyCommand('S' | kCtrl | kShift), ID_SAVE_ALL);
    EXPECT_EQ(gFindIdeHotkeyCommand(0x74), ID_BUILD_AND_DEBUG);
    EXPECT_EQ(gFindIdeHotkeyCommand(0x76 | kAlt), ID_PROJECT_PROPERTIES);
    EXPECT_EQ(gFindIdeHotkeyCommand('1' | kAlt), ID_VIEW_OUTPUT);
    EXPECT_EQ(gFindIdeHotkeyCommand('Q' | kCtrl), 0u);

    CAcceleratorList list;
    EXPECT_TRUE(list.Add(0x75 | kCtrl, 16584));
    EXPECT_FALSE(list.Add(0x75 | kCtrl, 16585));  // same key
    EXPECT_FALSE(list.Add('K', 16584));                  // same command
    // Because repeats are refused, the 24 IDE hot keys join the one entry already added for 25 in
    // all, and a second call adds nothing.
    list.AddIdeHotkeys();
    EXPECT_EQ(list.GetEntries().size(), 25u);
    list.AddIdeHotkeys();
    EXPECT_EQ(list.GetEntries().size(), 25u);
}

}  // namespace
