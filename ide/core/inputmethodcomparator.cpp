#include "ide/core/inputmethodcomparator.h"

#include "platform/wtext.h"

int CDefaultInputMethodComparator::Release(intptr_t call_final) {
    // The owner's own reference is never given back: the object is a member
    // of the application object, not a heap block.
    if (RefCount() <= 1) return 0;
    return CInputMethodComparator::Release(call_final);
}

bool CDefaultInputMethodComparator::SetPattern(const char16_t* text) {
    pattern_.SetText(text);
    return true;
}

bool CDefaultInputMethodComparator::IsMatch(const char16_t* name, bool prefix) {
    const char16_t* pattern = pattern_.GetText();
    if (prefix) return gTextNICmp(name, pattern, size_t(pattern_.GetTextLength())) == 0;
    return gTextICmp(name, pattern) == 0;
}
