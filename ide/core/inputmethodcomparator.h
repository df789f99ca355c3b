// Name matchers of completion lists.
//
// A comparator decides whether a candidate name matches what the user has
// typed so far. Callers take one reference from the host (or from an input
// method plug-in), call SetPattern once with the typed text, IsMatch for each
// candidate name and Release when done.
#pragma once

#include "foundation/membuffer.h"
#include "foundation/object.h"

class CInputMethodComparator : public CCommonRefBase {
public:
    // Prepares the typed text; false means nothing can match and the caller
    // skips matching.
    virtual bool SetPattern(const char16_t* text) = 0;
    // prefix true: the typed text is a beginning of the name (in the
    // comparator's sense); false: it is the whole name.
    virtual bool IsMatch(const char16_t* name, bool prefix) = 0;
};

// The host's own comparator: plain text ignoring ASCII case. It lives inside
// the application object; the host adds a reference each time it hands it
// out and callers release what they got. The last release never frees it.
class CDefaultInputMethodComparator : public CInputMethodComparator {
public:
    // The name shown for it in the status bar.
    static const char16_t* DisplayName() { return u"默认程序输入法"; }

    int Release(intptr_t call_final = 0) override;
    bool SetPattern(const char16_t* text) override;
    bool IsMatch(const char16_t* name, bool prefix) override;

private:
    CMemBuffer pattern_;
};
