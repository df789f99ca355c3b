// An output sink that records what reaches the output pane.
#pragma once

#include <string>
#include <vector>

#include "ide/core/hostoutput.h"

struct RecordedLine {
    int page;
    std::u16string text;
    void* document;
    int64_t position;
    intptr_t extra;
};

class COutputRecorder : public IOutputSink {
public:
    void AppendOutputLine(int page, const char16_t* text, void* document, int64_t position,
                          intptr_t extra) override {
        // The text is copied into a std::u16string, so a recorded line stays valid after the
        // caller's buffer is gone.
        lines.push_back({page, text, document, position, extra});
    }
    void Beep() override { ++beeps; }
    void UpdateOutputPage(int page) override { updated.push_back(page); }

    // Gives the texts sent to one page, in the order they arrived; lines of other pages are
    // skipped, and a page never written gives an empty vector.
    std::vector<std::u16string> Texts(int page) const {
        std::vector<std::u16string> out;
        for (const RecordedLine& l : lines)
            if (l.page == page) out.push_back(l.text);
        return out;
    }

    std::vector<RecordedLine> lines;
    // Each UpdateOutputPage call in order, with repeats kept.
    std::vector<int> updated;
    int beeps = 0;
};
