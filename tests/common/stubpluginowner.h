// The parts of a host stand-in that the plug-in tests share: a test host's
// version, and no window, font, input method, path, viewer or project.
#pragma once

#include "ide/core/hostinterfaces.h"

class CStubPluginOwner : public IComPluginOwner {
public:
    intptr_t NotifyReserved0() override { return 0; }
    intptr_t NotifyReserved1() override { return 0; }
    void GetHostVersion(int32_t* version, int32_t* language_id, int32_t* kind, const char16_t** label) override {
        if (version) *version = kHostVersion;
        if (language_id) *language_id = kHostLanguageId;
        if (kind) *kind = kHostKind;
        if (label) *label = u"test";
    }
    void* GetMainWindow() override { return nullptr; }
    int32_t GetDefaultFont(HOST_FONT*) override { return 0; }
    CInputMethodComparator* GetInputMethodComparator(CInputMethodComparator**) override { return nullptr; }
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
};
