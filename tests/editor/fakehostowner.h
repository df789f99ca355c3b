// A host stand-in for the editor's tests: plug-in lookup through a function
// and the output lines it is given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ide/core/hostinterfaces.h"

class CFakeHostOwner : public IComPluginOwner {
public:
    struct Line {
        int32_t kind;
        std::u16string text;
        int64_t position;
    };

    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    void GetHostVersion(int32_t* version, int32_t* language_id, int32_t* kind, const char16_t** label) override {
        if (version) *version = kHostVersion;
        if (language_id) *language_id = kHostLanguageId;
        if (kind) *kind = kHostKind;
        if (label) *label = u"test";
    }
    CComObject* FindPluginById(const char16_t* id) override { return find ? find(id) : nullptr; }
    int64_t GetPluginCount() override { return 0; }
    CComObject* GetPlugin(int64_t) override { return nullptr; }
    void OutputMessage(void*, const char16_t*, int32_t, int32_t kind, const char16_t* text, int64_t position,
                       intptr_t) override {
        lines.push_back({kind, text ? text : u"", position});
    }
    void UpdateOutputWindow(int32_t) override {}
    uint32_t GetColor(int32_t kind) override { return kind == 1 ? background : 0; }
    void* GetMainWindow() override { return nullptr; }
    int32_t GetDefaultFont(HOST_FONT*) override { return 0; }
    CInputMethodComparator* GetInputMethodComparator(CInputMethodComparator**) override { return nullptr; }
    uint32_t GetTipWindowMessage() override { return 0x1234; }
    const char16_t* GetPathText(int32_t, char16_t* buffer, CComObject*) override {
        if (buffer) buffer[0] = 0;
        return buffer;
    }
    CComObject* GetActiveViewer() override { return nullptr; }
    bool CreateProjectInstanceInfo(const char16_t*, CComObject** info) override {
        if (info) *info = nullptr;
        return false;
    }
    CComObject* FindProjectByName(const char16_t*) override { return nullptr; }

    std::function<CComObject*(const char16_t*)> find;
    std::vector<Line> lines;
    uint32_t background = 0xFFFFFF;
};
