// A menu as plain data: what the IDE core builds (merged plug-in menus,
// pop-up menus of plug-in functions) and the user interface turns into its
// own menus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MENU_NODE {
    enum Kind { COMMAND, SEPARATOR, POPUP };

    Kind kind = COMMAND;
    std::u16string text;    // shown text; may hold a tab before the hot-key text
    uint32_t command = 0;   // COMMAND only
    std::vector<MENU_NODE> items;  // POPUP only

    static MENU_NODE Command(std::u16string text, uint32_t command) {
        MENU_NODE n;
        n.text = std::move(text);
        n.command = command;
        return n;
    }
    static MENU_NODE Separator() {
        MENU_NODE n;
        n.kind = SEPARATOR;
        return n;
    }
    static MENU_NODE Popup(std::u16string text) {
        MENU_NODE n;
        n.kind = POPUP;
        n.text = std::move(text);
        return n;
    }
    bool IsSeparator() const { return kind == SEPARATOR; }
    bool IsPopup() const { return kind == POPUP; }
};
