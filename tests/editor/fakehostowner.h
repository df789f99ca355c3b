// A host stand-in for the editor's tests: plug-in lookup through a function
// and the output lines it is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/common/stubpluginowner.h"

// Answers plug-in lookups by calling `find` when one is set, or returns null when it is not, and
// reports no plug-ins to enumerate. Each output message is appended to `lines` with its kind, text
// and position, so a test can read back what was sent.
class CFakeHostOwner : public CStubPluginOwner {
public:
    struct Line {
        int32_t kind;
        std::u16string text;
        int64_t position;
    };

    CComObject* FindPluginById(const char16_t* id) override { return find ? find(id) : nullptr; }
    int64_t GetPluginCount() override { return 0; }
    CComObject* GetPlugin(int64_t) override { return nullptr; }
    void OutputMessage(void*, const char16_t*, int32_t, int32_t kind, const char16_t* text, int64_t position,
                       intptr_t) override {
        // A null text is stored as an empty string, so `lines` never holds a null.
        lines.push_back({kind, text ? text : u"", position});
    }
    void UpdateOutputWindow(int32_t) override {}
    // Colour kind 1 returns `background`, and every other kind gives 0.
    uint32_t GetColor(int32_t kind) override { return kind == 1 ? background : 0; }
    uint32_t GetTipWindowMessage() override { return 0x1234; }

    std::function<CComObject*(const char16_t*)> find;
    std::vector<Line> lines;
    uint32_t background = 0xFFFFFF;
};
