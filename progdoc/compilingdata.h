// Hooks that the compile pre-processor hangs on program elements and on
// their attributes. The element owns its record and ends it with Destroy when
// a new record is attached, when the element's content is reset and when the
// element is destroyed; an attribute's record is ended with the attribute.
#pragma once

#include <cstdint>

#include "foundation/object.h"

class CPrgElement;

// Per-element record of the compile pre-processor. The pre-processor keeps
// its resolved types, references and output names here; the document model
// itself reads only the base class of a class element.
class CPrgElementCompilingData : public CCommonBaseWithDestroyer {
public:
    // For a class: its base class element (null when it has none or the
    // pre-processor has not resolved it); the chain of these pointers is the
    // class's inheritance chain.
    CPrgElement* base_class = nullptr;
};

// Per-attribute record of the compile pre-processor (attribute checks).
class CAttrCompilingData : public CCommonBaseWithDestroyer {};
