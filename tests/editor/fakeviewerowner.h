// A viewer owner that keeps the scroll bars' state and nothing else.
#pragma once

#include <utility>
#include <vector>

#include "ide/core/plugincommands.h"
#include "ide/core/viewercontract.h"

// Keeps each scroll bar's position and range in two-slot arrays, with slot 0 for the horizontal
// bar and slot 1 for any other bar value, so whatever a viewer sets it can read back. Scroll
// requests and popup menus are recorded for tests to inspect, while tip windows and project info
// are refused.
class CFakeViewerOwner : public IComViewerOwner {
public:
    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    int32_t GetScrollPos(int32_t bar) override { return position[bar == SCROLL_BAR_HORZ ? 0 : 1]; }
    void SetScrollPos(int32_t bar, int32_t p, bool) override { position[bar == SCROLL_BAR_HORZ ? 0 : 1] = p; }
    void GetScrollRange(int32_t bar, int32_t* minimum, int32_t* maximum) override {
        *minimum = range_min[bar == SCROLL_BAR_HORZ ? 0 : 1];
        *maximum = range_max[bar == SCROLL_BAR_HORZ ? 0 : 1];
    }
    void SetScrollRange(int32_t bar, int32_t minimum, int32_t maximum, bool) override {
        range_min[bar == SCROLL_BAR_HORZ ? 0 : 1] = minimum;
        range_max[bar == SCROLL_BAR_HORZ ? 0 : 1] = maximum;
    }
    void EnableScrollBar(int32_t, int32_t) override {}
    // Recorded; also handed back to `forward_to` when set, as a host does.
    void SendScroll(int32_t bar, int32_t code, int32_t position) override {
        scrolls.push_back({bar, code});
        // The request is recorded before it is forwarded, so any scrolls the viewer sends while
        // handling it are listed after it.
        if (forward_to) forward_to->OnOwnerScroll(bar, code, position);
    }
    void* GetSharedMemoryDC(int32_t, int32_t) override { return nullptr; }
    void PopupPluginFunctionMenu(int32_t x, int32_t y, const PLUGIN_POPUP_ITEM* items, CComObject*) override {
        popups.push_back({x, y});
        // Only the latest menu's ids are kept, while `popups` gathers the point of every menu.
        popup_ids.clear();
        // Items are read up to the first one with id 0, which is not itself recorded, and a null
        // list records no ids.
        for (const PLUGIN_POPUP_ITEM* item = items; item && item->id != 0; ++item) popup_ids.push_back(item->id);
    }
    // This creator and the next two set their out pointer to null and return false.
    bool CreateTipListWindow(void*, CComTipListWindow** window) override {
        *window = nullptr;
        return false;
    }
    bool CreateTipLabelWindow(void*, CComTipLabelWindow** window) override {
        *window = nullptr;
        return false;
    }
    bool CreateProjectInstanceInfo(CComObject** info) override {
        *info = nullptr;
        return false;
    }
    const PROJECT_TYPE* GetProject() override { return nullptr; }

    int32_t position[2] = {0, 0};
    int32_t range_min[2] = {0, 0};
    int32_t range_max[2] = {0, 0};
    std::vector<std::pair<int32_t, int32_t>> scrolls;  // bar, code
    std::vector<std::pair<int32_t, int32_t>> popups;   // screen points of context menus
    std::vector<int64_t> popup_ids;  // the last menu's item ids
    CComQDocViewer* forward_to = nullptr;
};
