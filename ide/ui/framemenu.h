// The IDE's own menus as plain data: the menu bar with its 14 top-level
// menus (each with a "#" item where plug-in functions go), the standard
// tool bar's commands, the document tab menu and the looks.
#pragma once

#include <cstdint>
#include <vector>

#include "ide/core/menutree.h"

inline constexpr uint32_t ID_APP_EXIT = 57665;

// The menu bar before plug-in functions are merged into it.
std::vector<MENU_NODE> gIdeMenuBar();
// The menu of a document tab: save, close, close all, close the others,
// copy the full path, open the containing folder.
std::vector<MENU_NODE> gDocumentTabMenu();

struct TOOL_BUTTON {
    uint32_t command;  // 0: a separator
    const char16_t* text;
    int icon;          // a QStyle::StandardPixmap, or -1
};
// The buttons of the standard tool bar "标准".
const std::vector<TOOL_BUTTON>& gStandardToolBarButtons();

struct LOOK_ENTRY {
    uint32_t command;
    const char16_t* text;
    uint32_t window;    // window colour 0x00BBGGRR
    bool dark;          // light text on dark colours
};
// The looks the view menu offers, in menu order.
const std::vector<LOOK_ENTRY>& gLooks();
// The look of a command (205-219); the default look for an unknown one.
const LOOK_ENTRY& gFindLook(uint32_t command);
