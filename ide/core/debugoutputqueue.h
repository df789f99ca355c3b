// The queue of texts that debuggers hand to the IDE from their own threads.
//
// Debuggers call IDebugListener::OnDebugOutput on whatever thread watches the
// device; the user-interface thread takes the texts out when it is idle and
// writes them to the debug page of the output pane. Only the newest entries
// are kept, so a flood of log lines cannot grow the queue without bound.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

struct DEBUG_OUTPUT_ENTRY {
    int kind;
    std::u16string text;
};

class CDebugOutputQueue {
public:
    static constexpr size_t kMaxEntries = 100;

    // Appends a copy of the text; an empty or null text is ignored. When more
    // than kMaxEntries are queued the oldest go.
    void Append(int kind, const char16_t* text);
    // Moves every queued entry, in arrival order, into `out` (replacing its
    // contents); the queue is empty afterwards.
    void TakeAll(std::vector<DEBUG_OUTPUT_ENTRY>& out);
    size_t GetCount();

private:
    std::mutex lock_;
    std::vector<DEBUG_OUTPUT_ENTRY> entries_;
};
