#pragma once
// Program element trees built element by element in tests.

#include <cstdint>

#include "progdoc/compilingdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

// A new element with the text, last in the parent's child group.
inline CPrgElement* Add(CPrgElement* parent, int group, int32_t type, const char16_t* text) {
    CPrgElement* element = parent->GetOrCreateChildGroup(group)->InsertNewElement(type, -1);
    element->SetText(text);
    return element;
}

// The element's compiling data, made on first use as the checks would.
inline CPrgElementCompilingData* Data(CPrgElement* element) {
    if (!element->GetCompilingData()) element->SetCompilingData(new CPrgElementCompilingData);
    return element->GetCompilingData();
}
