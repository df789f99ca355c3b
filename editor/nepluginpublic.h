// The program editor's interface for other plug-ins ("IComNEPluginPublic.1"
// of the codepad plug-in object): their functions in the program viewer's
// context menu, and the active program viewer.
#pragma once

#include <cstdint>

#include "ide/core/plugincontract.h"

class CComObject;
class CMemBuffer;
class CPrgElement;
class CComQDocViewer;
class IComViewerOwner;

// The caret's cell as a program viewer sees it.
struct NE_CARET_CELL {
    CPrgElement* element;
    int32_t row_kind;
    int32_t cell_kind;
    int64_t line;  // within the element's table entry
};

// Changes to the program open in a program viewer, made by another plug-in
// ("IComNEDocModifier.1" of INEDocViewer). SaveViewState opens one undo step,
// RestoreViewState closes it; the changing operations do nothing between
// two such steps.
class IComNEDocModifier {
public:
    DECLARE_INTERFACE_ID("IComNEDocModifier.1")
    // The element of that id; null for 0 or an unknown id.
    virtual CPrgElement* GetElementById(uint64_t id) = 0;
    // Opens the step and writes the 104-byte view state; 0 (nothing written)
    // for a null buffer, a read-only document or a step already open.
    virtual int32_t SaveViewState(CMemBuffer* state) = 0;
    // Closes the step; ignored for a buffer that is not a view state.
    virtual void RestoreViewState(CMemBuffer* state) = 0;
    // A new element next to `anchor`: kind 0 before it, 1 after it (of the
    // anchor's type), 4 a member variable before the anchor, 9 a member
    // variable at the start of the anchor class's members. Null when refused.
    virtual CPrgElement* InsertNewElement(CPrgElement* anchor, int32_t kind) = 0;
    virtual int32_t RemoveElement(CPrgElement* element) = 0;
    // Into the target's member or body group at index; refused into the
    // element itself or its descendants.
    virtual int32_t MoveElement(CPrgElement* element, CPrgElement* target, int64_t index) = 0;
    // Around direct changes of one element's content.
    virtual void BeginElementChange(CPrgElement* element, CMemBuffer* state) = 0;
    virtual void EndElementChange(CPrgElement* element, CMemBuffer* state) = 0;

protected:
    ~IComNEDocModifier() = default;
};

// A program viewer's element-level access.
class INEDocViewer {
public:
    // "IComNEDocModifier.1" answers the viewer's IComNEDocModifier.
    virtual void* QueryInterface(const HASHED_NAME& name) = 0;
    virtual int64_t GetCaretRow() = 0;
    virtual int64_t GetCaretColumn() = 0;
    // The document data when its data id equals the text, else null.
    virtual CComObject* GetDocData(const char16_t* data_id) = 0;
    // The program viewer object that holds this window; its GetViewerOwner
    // answers the host's view that shows it.
    virtual CComQDocViewer* GetOwnerViewer() = 0;
    // 0 when the caret is out of range.
    virtual int32_t GetCaretCell(NE_CARET_CELL* out) = 0;

protected:
    ~INEDocViewer() = default;
};

// One entry of the program viewer's context menu (24 bytes).
struct NE_VIEWER_COMMAND {
    IComFunctionProcessor* owner;  // the plug-in whose command it is; null = the editor (or the default owner)
    int64_t command;               // the owner's function id; 0x7FFFFFFF a separator; 0 ends the list
    const char16_t* text;          // a pop-up sub-menu caption; empty = top level
};
static_assert(sizeof(NE_VIEWER_COMMAND) == 24);

inline constexpr int64_t kNEViewerCommandSeparator = 0x7FFFFFFF;

class IComNEPluginPublic {
public:
    DECLARE_INTERFACE_ID("IComNEPluginPublic.1")
    // Appends the entries up to the first command 0 to the context menu (a
    // null owner becomes default_owner); a separator comes first while the
    // menu holds only its own items.
    virtual void AddViewerCommands(const NE_VIEWER_COMMAND* commands, IComFunctionProcessor* default_owner) = 0;
    // Back to the editor's own context menu.
    virtual void ResetViewerCommands() = 0;
    // The program viewer of the host's active document window, or null.
    virtual INEDocViewer* GetActiveDocViewer() = 0;

protected:
    ~IComNEPluginPublic() = default;
};
