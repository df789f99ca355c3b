/*
 * Implements the bounded, mutex-guarded queue: any thread appends, the user-interface thread
 * empties it in one swap, and the oldest entries are dropped once the cap is passed.
 */
#include "ide/core/debugoutputqueue.h"

#include "platform/wtext.h"

void CDebugOutputQueue::Append(int kind, const char16_t* text) {
    if (!text || !text[0]) return;
    DEBUG_OUTPUT_ENTRY entry{kind, std::u16string(text, gTextLen(text))};
    std::lock_guard<std::mutex> hold(lock_);
    entries_.push_back(std::move(entry));
    // At 101 queued entries the first one is erased, so the newest 100 remain in arrival order.
    if (entries_.size() > kMaxEntries)
        entries_.erase(entries_.begin(), entries_.begin() + (entries_.size() - kMaxEntries));
}

void CDebugOutputQueue::TakeAll(std::vector<DEBUG_OUTPUT_ENTRY>& out) {
    out.clear();
    std::lock_guard<std::mutex> hold(lock_);
    out.swap(entries_);
}

size_t CDebugOutputQueue::GetCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
}
