/*
 * Maps plug-in function processors to command ids, routes commands to them, and merges their
 * functions into the menu bar and into pop-up menus. The processor list set by SetProcessors fixes
 * each processor's id block by position, so ids handed out by MergePluginMenus,
 * FindCommandIdByHotkey and BuildPluginPopupMenu hold only while that list is unchanged. Route and
 * FindEntry decode an id back to a processor and its function entry. Standard edit commands are
 * instead offered to each processor in turn.
 */
#include "ide/core/plugincommands.h"

#include "foundation/uiutil.h"
#include "ide/core/plugincommandids.h"
#include "foundation/namecheck.h"

namespace {

// One flag per top-level menu: whether that menu stays in the bar when no document is open.
const bool kShownWithoutDocument[kTopLevelMenuCount] = {true,  false, true,  false, false, false, false,
                                                        true,  false, false, false, false, true,  true};


// A null processor or function set gives a count of 0 and a null pointer.
const FUNCTION_ENTRY* Entries(IComFunctionProcessor* p, int* count, bool for_menus) {
    const FUNCTION_SET* set = p ? p->GetFunctionSet() : nullptr;
    *count = CPluginCommands::CountEntries(set, for_menus);
    return *count > 0 ? set->entries : nullptr;
}

// A null caption becomes empty. A hot key of 0, or one whose text is empty, leaves the caption
// without the tab.
std::u16string TextWithHotkey(const char16_t* caption, uint32_t hot_key) {
    std::u16string text = caption ? caption : u"";
    std::u16string key = hot_key ? gHotkeyText(hot_key) : std::u16string();
    if (!key.empty()) text += u"\t" + key;
    return text;
}

// Answers the position in kStandardEditCommands, or -1 for any other command.
int StandardEditIndex(uint32_t command) {
    for (int i = 0; i < kStandardEditCommandCount; ++i)
        if (uint32_t(kStandardEditCommands[i].command_id) == command) return i;
    return -1;
}

// Inserts a separator at `pos` unless it would come first or after another.
bool InsertSeparator(std::vector<MENU_NODE>& items, size_t pos) {
    // Refuses position 0 and a position right after another separator, so no menu starts with a
    // separator or shows two in a row.
    if (pos == 0 || items[pos - 1].IsSeparator()) return false;
    items.insert(items.begin() + pos, MENU_NODE::Separator());
    return true;
}

void AppendSeparator(std::vector<MENU_NODE>& items) { InsertSeparator(items, items.size()); }

}  // namespace

bool gIsMenuShownWithoutDocument(int index) {
    return index >= 0 && index < kTopLevelMenuCount && kShownWithoutDocument[index];
}

// Counts leading entries only, up to 200. Counting stops at the first empty caption and, for
// menus, also at the first id below 1. Captions "A", "B", "" give 2.
int CPluginCommands::CountEntries(const FUNCTION_SET* set, bool for_menus) {
    if (!set || !set->entries) return 0;
    int n = 0;
    while (n < int(MAX_FUNCTIONS_PER_PROCESSOR) && !gIsEmptyText(set->entries[n].caption) &&
           (!for_menus || set->entries[n].id >= 1))
        ++n;
    return n;
}

void CPluginCommands::SetProcessors(const std::vector<IComFunctionProcessor*>& processors) {
    processors_ = processors;
    // Keeps the first 80 processors. Processor 79's last id is 0x4000 + 200 * 80 + 199 = 0x7F47,
    // still inside the plug-in range.
    if (processors_.size() > MAX_FUNCTION_PROCESSORS) processors_.resize(MAX_FUNCTION_PROCESSORS);
}

const FUNCTION_ENTRY* CPluginCommands::FindEntry(uint32_t command, IComFunctionProcessor** processor) const {
    int k = 0, item = 0;
    // For example, 0x4195 = 0x4000 + 405, and 405 / 200 = 2 gives processor 1, item 5.
    if (!gDecodePluginCommandId(command, GetProcessorCount(), &k, &item)) return nullptr;
    int count = 0;
    const FUNCTION_ENTRY* entries = Entries(processors_[k], &count, false);
    // The item is checked against the full count, not the shorter menu count.
    if (item >= count) return nullptr;
    if (processor) *processor = processors_[k];
    return &entries[item];
}

bool CPluginCommands::Route(uint32_t command, FUNCTION_STATE* state) const {
    if (gIsPluginCommandRange(command)) {
        IComFunctionProcessor* processor = nullptr;
        const FUNCTION_ENTRY* entry = FindEntry(command, &processor);
        if (!entry) {
            // A plug-in-range id with no entry is claimed and reported disabled, so no other
            // handler sees it.
            if (state) state->flags |= kFunctionStateDisabled;
            return true;
        }
        // Document functions answer false so the document side handles them.
        if (entry->flags & kFunctionDocument) return false;
        return processor->ProcessFunction(entry->id, state);
    }
    int i = StandardEditIndex(command);
    if (i < 0) return false;
    for (IComFunctionProcessor* p : processors_)
        if (p->ProcessFunction(-1 - i, state)) return true;
    return false;
}

uint32_t CPluginCommands::FindCommandIdByHotkey(uint32_t code) const {
    if (code == 0) return 0;
    // IDE hot keys come first, then the first matching entry in processor and entry order.
    if (uint32_t command = gFindIdeHotkeyCommand(code)) return command;
    for (int k = 0; k < GetProcessorCount(); ++k) {
        int count = 0;
        const FUNCTION_ENTRY* entries = Entries(processors_[k], &count, false);
        for (int i = 0; i < count; ++i)
            if (uint32_t(entries[i].hot_key) == code) return gMakePluginCommandId(k, i);
    }
    return 0;
}

void CPluginCommands::MergePluginMenus(std::vector<MENU_NODE>& menu_bar, bool document_mode,
                                       CAcceleratorList& accelerators) const {
    // Any other menu count leaves the bar and the accelerators unchanged, including the IDE hot
    // keys.
    if (menu_bar.size() != size_t(kTopLevelMenuCount)) return;

    // Insertion points: where each menu's "#" placeholder stood, else its end.
    size_t insert_at[kTopLevelMenuCount];
    for (int m = 0; m < kTopLevelMenuCount; ++m) {
        std::vector<MENU_NODE>& items = menu_bar[m].items;
        insert_at[m] = items.size();
        for (size_t i = 0; i < items.size(); ++i) {
            // Only the first "#" item of each menu is removed and replaced by the insertion point.
            if (!items[i].text.empty() && items[i].text[0] == u'#') {
                items.erase(items.begin() + i);
                insert_at[m] = i;
                break;
            }
        }
    }

    std::vector<uint32_t> taken_keys;
    for (int k = 0; k < GetProcessorCount(); ++k) {
        int count = 0;
        const FUNCTION_ENTRY* entries = Entries(processors_[k], &count, true);
        for (int item = 0; item < count; ++item) {
            const FUNCTION_ENTRY& e = entries[item];
            uint32_t command = gMakePluginCommandId(k, item);

            uint32_t key = uint32_t(e.hot_key);
            bool key_kept = false;
            if (key != 0) {
                // A key is kept only by the first function that claims it, and never when the IDE
                // owns it. Functions not shown in a menu still claim their keys. Only named keys
                // become accelerators.
                bool taken = gIsIdeHotkey(key);
                for (uint32_t t : taken_keys) taken = taken || t == key;
                if (!taken) {
                    taken_keys.push_back(key);
                    key_kept = true;
                    if (gIsNamedHotkey(key)) accelerators.Add(key, command);
                }
            }

            // The low 32 bits are taken as signed, so a negative index is rejected below.
            int menu = int(int32_t(e.menu_index & 0xFFFFFFFF));
            if (!(e.flags & kFunctionInMainMenu) || menu < 0 || menu >= kTopLevelMenuCount) continue;
            // With no document open, document functions are skipped, and so are menus that are
            // hidden without a document.
            if (!document_mode && ((e.flags & kFunctionDocument) || !gIsMenuShownWithoutDocument(menu))) continue;

            MENU_NODE node = MENU_NODE::Command(TextWithHotkey(e.caption, key_kept ? key : 0), command);
            bool separator = (e.flags & kFunctionSeparatorBefore) != 0;
            std::vector<MENU_NODE>& items = menu_bar[menu].items;
            size_t& at = insert_at[menu];
            if (!gIsEmptyText(e.submenu)) {
                // Only the pop-up directly before the insertion point is reused, so consecutive
                // functions with the same submenu text share one pop-up.
                if (at > 0 && items[at - 1].IsPopup() && items[at - 1].text == e.submenu) {
                    std::vector<MENU_NODE>& popup = items[at - 1].items;
                    if (separator) AppendSeparator(popup);
                    popup.push_back(std::move(node));
                } else {
                    // The insertion point moves past the new separator so the next item lands
                    // after it.
                    if (separator && InsertSeparator(items, at)) ++at;
                    MENU_NODE popup = MENU_NODE::Popup(e.submenu);
                    popup.items.push_back(std::move(node));
                    items.insert(items.begin() + at, std::move(popup));
                    ++at;
                }
            } else {
                if (separator && InsertSeparator(items, at)) ++at;
                items.insert(items.begin() + at, std::move(node));
                ++at;
            }
        }
    }

    // Walking backwards keeps erasing from shifting menus not yet visited. Trailing separators are
    // trimmed, empty menus are removed, and without a document every menu not shown without one is
    // removed.
    for (int m = kTopLevelMenuCount - 1; m >= 0; --m) {
        bool shown = gIsMenuShownWithoutDocument(m);
        std::vector<MENU_NODE>& items = menu_bar[m].items;
        if (document_mode || shown)
            while (!items.empty() && items.back().IsSeparator()) items.pop_back();
        if (items.empty() || (!document_mode && !shown)) menu_bar.erase(menu_bar.begin() + m);
    }
    // IDE hot keys are added after the plug-in accelerators.
    accelerators.AddIdeHotkeys();
}

std::vector<MENU_NODE> CPluginCommands::BuildPluginPopupMenu(const PLUGIN_POPUP_ITEM* items,
                                                             IComFunctionProcessor* own) const {
    std::vector<MENU_NODE> menu;
    std::vector<MENU_NODE>* target = &menu;
    std::u16string group;
    // The item list ends at id 0. A change of group opens a new top-level pop-up, and an empty
    // group returns to the top level. A group seen again after another one gets a second pop-up.
    for (const PLUGIN_POPUP_ITEM* it = items; it && it->id != 0; ++it) {
        std::u16string item_group = it->group ? it->group : u"";
        if (item_group != group) {
            group = item_group;
            if (group.empty()) {
                target = &menu;
            } else {
                menu.push_back(MENU_NODE::Popup(group));
                target = &menu.back().items;
            }
        }
        if (it->id == kPopupSeparator) {
            AppendSeparator(*target);
        } else if (it->id <= kEditHelp && it->id >= kEditSelectAll) {
            // -1 - id maps id -1 to entry 0 and id -2 to entry 1.
            const STANDARD_EDIT_COMMAND& c = kStandardEditCommands[-1 - it->id];
            target->push_back(MENU_NODE::Command(c.menu_text, uint32_t(c.command_id)));
        } else {
            // A null processor means the caller's own. A processor not in the list, or an id it
            // lacks, adds nothing. The first entry with a matching id wins.
            IComFunctionProcessor* processor = it->processor ? it->processor : own;
            for (int k = 0; k < GetProcessorCount(); ++k) {
                if (processors_[k] != processor) continue;
                int count = 0;
                const FUNCTION_ENTRY* entries = Entries(processor, &count, false);
                for (int i = 0; i < count; ++i) {
                    if (entries[i].id != it->id) continue;
                    target->push_back(MENU_NODE::Command(TextWithHotkey(entries[i].caption, uint32_t(entries[i].hot_key)),
                                                         gMakePluginCommandId(k, i)));
                    break;
                }
                break;
            }
        }
    }
    return menu;
}
