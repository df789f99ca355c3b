// Plug-in functions as commands: routing of command ids to function
// processors, hot-key lookup, and the merging of plug-in functions into the
// IDE's menus and into pop-up menus.
//
// The processor at position k of the list owns the command block of
// plugincommandids.h; item i of its block is entry i of its function table.
#pragma once

#include <cstdint>
#include <vector>

#include "ide/core/hotkeys.h"
#include "ide/core/menutree.h"
#include "ide/core/plugincontract.h"

// Top-level menus of the IDE's menu bar; plug-in functions name them by index.
inline constexpr int kTopLevelMenuCount = 14;
// Whether top-level menu i is shown while no document is open.
bool gIsMenuShownWithoutDocument(int index);

// One item of a plug-in pop-up menu request. A null processor means the
// processor of the requesting viewer's own plug-in.
struct PLUGIN_POPUP_ITEM {
    IComFunctionProcessor* processor;
    int64_t id;            // 0 ends the list; kPopupSeparator; kEdit* ids; else a function id
    const char16_t* group; // a change opens a pop-up of this name; empty: the top level
};
inline constexpr int64_t kPopupSeparator = 0x7FFFFFFF;

class CPluginCommands {
public:
    // The collected function processors (fixed once the plug-ins are loaded;
    // the IDE empties the list before the plug-ins unload).
    void SetProcessors(const std::vector<IComFunctionProcessor*>& processors);
    int GetProcessorCount() const { return int(processors_.size()); }

    // The entry behind a plug-in command id, or null.
    const FUNCTION_ENTRY* FindEntry(uint32_t command, IComFunctionProcessor** processor = nullptr) const;

    // The plug-in router. With a state record the functions report their
    // state; without one they run. True when the command was handled here:
    // an id of the plug-in range that names nothing is handled as disabled;
    // a document function is left to the active view; the standard edit
    // commands go to the processors in order, the first that answers wins.
    bool Route(uint32_t command, FUNCTION_STATE* state) const;

    // The command bound to a hot key: the IDE's own key first (a plug-in
    // never takes an IDE key), then the first plug-in function with that key.
    // 0 for none.
    uint32_t FindCommandIdByHotkey(uint32_t code) const;

    // Merges the plug-in functions into a menu bar of kTopLevelMenuCount
    // pop-ups (any other menu is left alone) and collects the accelerators
    // (plug-in keys first, then the IDE's). In frame mode (no document) only
    // the menus shown without a document stay, without document functions.
    void MergePluginMenus(std::vector<MENU_NODE>& menu_bar, bool document_mode,
                          CAcceleratorList& accelerators) const;

    // The pop-up menu of a viewer's request; `own` is the viewer's plug-in
    // processor. Answers the menu's items.
    std::vector<MENU_NODE> BuildPluginPopupMenu(const PLUGIN_POPUP_ITEM* items, IComFunctionProcessor* own) const;

    // The entries of a processor's table: up to 200, until an empty caption
    // (and, for menus, an id below 1).
    static int CountEntries(const FUNCTION_SET* set, bool for_menus);

private:
    std::vector<IComFunctionProcessor*> processors_;
};
