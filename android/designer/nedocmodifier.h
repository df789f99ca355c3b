// The program viewer's element-level editing interface ("IComNEDocModifier.1"
// of the program editor's viewer), through which the layout designer writes
// its result back into the program. Every operation does nothing when the
// viewer shows no rows.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/object.h"

class CPrgElement;

// Insert kinds of InsertNewElement that create a member variable.
enum : int32_t {
    NE_INSERT_MEMBER_BEFORE = 4,  // in front of the anchor member
    NE_INSERT_MEMBER_INTO = 9,    // inside the anchor class
};

class IComNEDocModifier {
public:
    DECLARE_INTERFACE_ID("IComNEDocModifier.1")
    virtual CPrgElement* GetElementById(int64_t id) = 0;
    // The caret and scroll state as a 104-byte block; false when not saved.
    virtual bool SaveViewState(CMemBuffer& buffer) = 0;
    virtual void RestoreViewState(const CMemBuffer& buffer) = 0;
    virtual CPrgElement* InsertNewElement(CPrgElement* anchor, int32_t kind) = 0;
    virtual bool RemoveElement(CPrgElement* element) = 0;
    // Into the target's group at the index; refuses the element itself and
    // its descendants as target.
    virtual bool MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) = 0;
    virtual void BeginElementChange(CPrgElement* element, CMemBuffer& buffer) = 0;
    // Enters the change in the editor's undo log when the element changed.
    virtual void EndElementChange(CPrgElement* element, CMemBuffer& buffer) = 0;

protected:
    ~IComNEDocModifier() = default;
};
