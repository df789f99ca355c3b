// What the designer model reads of program elements, for sources that use
// the foundation's text utilities (whose name-character helpers the element
// header defines again).
#pragma once

#include <cstdint>

class CPrgElement;

// The element's declared name; "" for null.
const char16_t* gDesignElementName(const CPrgElement* element);
// The element is a class definition.
bool gIsClassElement(const CPrgElement* element);
