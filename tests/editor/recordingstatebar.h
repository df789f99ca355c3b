// The host's status bar for the editor's tests: what it shows, and the
// beeps that its texts' beep mark asked for.
#pragma once

#include <string>

#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "ide/core/hostinterfaces.h"

// The host's status bar: its text, and the beeps its beep mark asked for.
class CRecordingStateBar : public IStateBar {
public:
    void SetStatusText(const char16_t* text) override {
        std::u16string t = text ? text : u"";
        if (!t.empty() && t[0] == 7) {
            ++beeps;
            t.erase(0, 1);
        }
        shown = t;
    }
    const char16_t* GetStatusText(CMemBuffer* out) override {
        if (!out) return nullptr;
        out->SetTextN(shown.data(), int64_t(shown.size()));
        return out->GetText();
    }
    bool BeginProgress(const char16_t*, int32_t, bool) override { return false; }
    void StepProgress(int32_t) override {}
    void EndProgress() override {}

    std::u16string shown = u"就绪";
    int beeps = 0;
};

// A host that offers only its status bar.
class CStateBarHost : public IInterfaceQuerier {
public:
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<IStateBar>(&bar, name); }
    CRecordingStateBar bar;
};
