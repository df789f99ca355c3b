// The program editor's interface for other plug-ins ("IComNEPluginPublic.1"
// of the codepad plug-in object): their functions in the program viewer's
// context menu, and the active program viewer.
#pragma once

#include <cstdint>

#include "ide/core/plugincontract.h"

class INEDocViewer;  // a program viewer's element-level access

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
