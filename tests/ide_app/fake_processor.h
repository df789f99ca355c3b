// A function processor with a fixed function table, recording its calls.
#pragma once

#include <vector>

#include "ide/core/plugincontract.h"

class CFakeProcessor : public IComFunctionProcessor {
public:
    // Adds the empty terminating entry and points set_ at the vector's storage. entries_ is not
    // changed afterwards, so that pointer stays valid.
    explicit CFakeProcessor(std::vector<FUNCTION_ENTRY> entries) : entries_(std::move(entries)) {
        entries_.push_back(FUNCTION_ENTRY{});  // the end: an empty caption
        set_.entries = entries_.data();
    }
    CComObject* GetPluginObject() override { return nullptr; }
    const FUNCTION_SET* GetFunctionSet() override { return &set_; }
    // Records every call, with query true when state is given. Negative ids are edit commands:
    // they are refused unless answers_edit is set, and a query gets edit_state. Other ids succeed,
    // and a query gets state_flags.
    bool ProcessFunction(int64_t id, FUNCTION_STATE* state) override {
        calls.push_back({id, state != nullptr});
        if (id < 0) {
            if (!answers_edit) return false;
            if (state) state->flags = edit_state;
            return true;
        }
        if (state) state->flags = state_flags;
        return true;
    }

    struct Call {
        int64_t id;
        bool query;
    };
    std::vector<Call> calls;
    bool answers_edit = false;
    uint64_t edit_state = 0;
    uint64_t state_flags = 0;

private:
    std::vector<FUNCTION_ENTRY> entries_;
    FUNCTION_SET set_{};
};

// Builds an entry in the same field order as the plug-in tables, with flags 1 unless given.
inline FUNCTION_ENTRY gFunction(int64_t id, const char16_t* caption, int64_t flags = 1, int64_t menu = 0,
                                int64_t hot_key = 0, const char16_t* submenu = nullptr) {
    return FUNCTION_ENTRY{id, flags, caption, u"", menu, submenu, -1, hot_key};
}
