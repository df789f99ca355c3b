#include <gtest/gtest.h>

#include "fake_processor.h"
#include "hotkeybits.h"
#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"
#include "ide/core/plugincommands.h"

namespace {

constexpr uint32_t kCtrlF5 = 0x74 | kCtrl;
constexpr uint32_t kCtrlS = 'S' | kCtrl;

class PluginCommandsTest : public ::testing::Test {
protected:
    PluginCommandsTest()
        : first({gFunction(10, u"编译", 1, 0, kCtrlF5), gFunction(11, u"运行", 1 | 4, 0, kCtrlS),
                 gFunction(12, u"文档功能", 1 | 8, 2, 'K' | kAlt)}),
          second({gFunction(20, u"设计", 1, 7, kCtrlF5)}) {
        commands.SetProcessors({&first, &second});
    }
    CFakeProcessor first;
    CFakeProcessor second;
    CPluginCommands commands;
};

TEST_F(PluginCommandsTest, TwoProcessorsOwnTheirBlocks) {
    IComFunctionProcessor* p = nullptr;
    struct Case {
        uint32_t command;
        IComFunctionProcessor* processor;
        int64_t id;
    };
    const Case cases[] = {
        {16584, &first, 10}, {16585, &first, 11}, {16586, &first, 12},
        {16587, nullptr, 0},  // past the first table's end
        {16784, &second, 20}, {16785, nullptr, 0}, {16984, nullptr, 0}, {16583, nullptr, 0},
    };
    for (const Case& c : cases) {
        const FUNCTION_ENTRY* e = commands.FindEntry(c.command, &p);
        if (!c.processor) {
            EXPECT_EQ(e, nullptr) << c.command;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.command;
        EXPECT_EQ(p, c.processor) << c.command;
        EXPECT_EQ(e->id, c.id) << c.command;
    }
}

TEST_F(PluginCommandsTest, HotkeyLookupFindsTheFirstAndNeverShadowsIdeKeys) {
    EXPECT_EQ(commands.FindCommandIdByHotkey(kCtrlF5), 16584u);  // first processor wins
    EXPECT_EQ(commands.FindCommandIdByHotkey('K' | kAlt), 16586u);
    EXPECT_EQ(commands.FindCommandIdByHotkey(kCtrlS), ID_FILE_SAVE);  // the IDE keeps Ctrl+S
    EXPECT_EQ(commands.FindCommandIdByHotkey(0x74), ID_BUILD_AND_DEBUG);
    EXPECT_EQ(commands.FindCommandIdByHotkey('Q' | kCtrl), 0u);
    EXPECT_EQ(commands.FindCommandIdByHotkey(0), 0u);
}

TEST_F(PluginCommandsTest, RoutingQueriesAndRuns) {
    FUNCTION_STATE state{};
    first.state_flags = kFunctionStateChecked;
    EXPECT_TRUE(commands.Route(16584, &state));
    EXPECT_EQ(state.flags, kFunctionStateChecked);
    EXPECT_TRUE(commands.Route(16784, nullptr));
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].id, 20);
    EXPECT_FALSE(second.calls[0].query);

    // A document function is left to the active view.
    first.calls.clear();
    EXPECT_FALSE(commands.Route(16586, nullptr));
    EXPECT_TRUE(first.calls.empty());

    // An id of the plug-in range that names nothing is handled as disabled.
    state = FUNCTION_STATE{};
    EXPECT_TRUE(commands.Route(16587, &state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);
    EXPECT_TRUE(commands.Route(0x4001, nullptr));

    // Not a plug-in command and no standard edit command.
    EXPECT_FALSE(commands.Route(ID_FILE_SAVE, nullptr));
}

TEST_F(PluginCommandsTest, StandardEditCommandsGoToTheFirstThatAnswers) {
    second.answers_edit = true;
    EXPECT_TRUE(commands.Route(ID_EDIT_PASTE, nullptr));
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].id, kEditPaste);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].id, kEditPaste);

    first.answers_edit = true;
    second.calls.clear();
    EXPECT_TRUE(commands.Route(ID_HELP, nullptr));
    EXPECT_EQ(first.calls.back().id, kEditHelp);
    EXPECT_TRUE(second.calls.empty());

    first.answers_edit = second.answers_edit = false;
    EXPECT_FALSE(commands.Route(ID_EDIT_SELECT_ALL, nullptr));
}

// A menu bar of 14 pop-ups named "0".."13"; menu 0 holds "新建", a "#"
// placeholder and "退出".
std::vector<MENU_NODE> MakeMenuBar(int count = kTopLevelMenuCount) {
    std::vector<MENU_NODE> bar;
    for (int i = 0; i < count; ++i) {
        MENU_NODE m = MENU_NODE::Popup(std::u16string(1, char16_t(u'A' + i)));
        m.items.push_back(MENU_NODE::Command(u"固有", 100 + i));
        bar.push_back(std::move(m));
    }
    bar[0].items.push_back(MENU_NODE::Command(u"#plugins", 0));
    bar[0].items.push_back(MENU_NODE::Command(u"退出", 57665));
    return bar;
}

std::vector<std::u16string> Texts(const std::vector<MENU_NODE>& items) {
    std::vector<std::u16string> out;
    for (const MENU_NODE& n : items) out.push_back(n.IsSeparator() ? u"-" : n.text);
    return out;
}

TEST_F(PluginCommandsTest, MergeInDocumentMode) {
    std::vector<MENU_NODE> bar = MakeMenuBar();
    CAcceleratorList accelerators;
    commands.MergePluginMenus(bar, true, accelerators);
    ASSERT_EQ(bar.size(), 14u);
    // At the placeholder: the first function with its key text; Ctrl+S is the
    // IDE's, so the second gets no key text; its separator goes before it.
    using T = std::vector<std::u16string>;
    EXPECT_EQ(Texts(bar[0].items), (T{u"固有", u"编译\tCtrl+F5", u"-", u"运行", u"退出"}));
    EXPECT_EQ(bar[0].items[1].command, 16584u);
    EXPECT_EQ(Texts(bar[2].items), (T{u"固有", u"文档功能\tAlt+K"}));
    // The second processor's Ctrl+F5 was taken by the first.
    EXPECT_EQ(Texts(bar[7].items), (T{u"固有", u"设计"}));
    EXPECT_EQ(bar[7].items[1].command, 16784u);

    // Plug-in keys first, then the IDE's 24.
    const auto& entries = accelerators.GetEntries();
    ASSERT_EQ(entries.size(), 2u + 24u);
    EXPECT_EQ(entries[0].code, kCtrlF5);
    EXPECT_EQ(entries[0].command, 16584u);
    EXPECT_EQ(entries[1].code, 'K' | kAlt);
    EXPECT_EQ(entries[2].command, ID_NEW_PROJECT);
}

TEST_F(PluginCommandsTest, MergeInFrameModeKeepsMenusShownWithoutDocument) {
    std::vector<MENU_NODE> bar = MakeMenuBar();
    CAcceleratorList accelerators;
    commands.MergePluginMenus(bar, false, accelerators);
    // Menus 0, 2, 7, 12 and 13 stay; the document function in menu 2 is left out.
    std::vector<std::u16string> names;
    for (const MENU_NODE& m : bar) names.push_back(m.text);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"C", u"H", u"M", u"N"}));
    EXPECT_EQ(bar[1].items.size(), 1u);
    EXPECT_EQ(accelerators.GetEntries().size(), 26u);  // keys are collected in every mode
}

TEST_F(PluginCommandsTest, MenusOfOtherSizesAreLeftAlone) {
    for (int count : {13, 15}) {
        std::vector<MENU_NODE> bar = MakeMenuBar(count);
        CAcceleratorList accelerators;
        commands.MergePluginMenus(bar, true, accelerators);
        EXPECT_EQ(bar.size(), size_t(count));
        EXPECT_EQ(bar[0].items.size(), 3u);  // the placeholder stays too
        EXPECT_TRUE(accelerators.GetEntries().empty());
    }
}

TEST(PluginMenus, SubMenusSeparatorsAndCleanUp) {
    CFakeProcessor p({gFunction(1, u"甲", 1, 1, 0, u"工具"), gFunction(2, u"乙", 1 | 4, 1, 0, u"工具"),
                      gFunction(3, u"丙", 1 | 4, 1, 0, u"其它"), gFunction(4, u"隐藏", 0, 1),
                      gFunction(5, u"错菜单", 1, 14), gFunction(0, u"结束"), gFunction(6, u"之后", 1, 1)});
    CPluginCommands commands;
    commands.SetProcessors({&p});
    std::vector<MENU_NODE> bar = MakeMenuBar();
    bar[1].items.clear();
    bar[1].items.push_back(MENU_NODE::Command(u"首", 1));
    bar[1].items.push_back(MENU_NODE::Separator());
    bar[3].items.clear();  // an empty top-level menu goes
    CAcceleratorList accelerators;
    commands.MergePluginMenus(bar, true, accelerators);
    ASSERT_EQ(bar.size(), 13u);
    using T = std::vector<std::u16string>;
    // A menu without placeholder takes the functions at its end (no second
    // separator after "首"); "工具" gets both of its items, the separator of
    // "乙" inside the pop-up; "其它" gets a separator before its new pop-up.
    // Items after an id below 1 are not placed.
    EXPECT_EQ(Texts(bar[1].items), (T{u"首", u"-", u"工具", u"-", u"其它"}));
    EXPECT_EQ(Texts(bar[1].items[2].items), (T{u"甲", u"-", u"乙"}));
    EXPECT_EQ(Texts(bar[1].items[4].items), (T{u"丙"}));
    EXPECT_EQ(bar[1].items[4].items[0].command, 16586u);
}

TEST_F(PluginCommandsTest, PopupMenuOfAViewer) {
    const PLUGIN_POPUP_ITEM items[] = {
        {nullptr, 11, u""},         // the viewer's own processor; pop-ups show every named key
        {nullptr, kEditCopy, u""},
        {nullptr, kPopupSeparator, u""},
        {&second, 20, u"设计器"},
        {&second, 99, u"设计器"},   // not found: nothing
        {nullptr, kEditSelectAll, u""},
        {nullptr, 0, u""},
        {nullptr, 10, u""},         // after the end
    };
    std::vector<MENU_NODE> menu = commands.BuildPluginPopupMenu(items, &first);
    using T = std::vector<std::u16string>;
    EXPECT_EQ(Texts(menu), (T{u"运行\tCtrl+S", u"复制(&C)\tCtrl+C", u"-", u"设计器", u"全选(&A)\tCtrl+A"}));
    EXPECT_EQ(menu[0].command, 16585u);
    EXPECT_EQ(menu[1].command, ID_EDIT_COPY);
    EXPECT_EQ(Texts(menu[3].items), (T{u"设计\tCtrl+F5"}));
    EXPECT_EQ(menu[3].items[0].command, 16784u);
}

}  // namespace
