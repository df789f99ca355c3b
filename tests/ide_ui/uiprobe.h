// What the user-interface tests read from their document plug-in: the
// commands and scroll moves its viewers received and how many of its
// windows are alive. The same header is compiled into the plug-in.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object.h"

// One call of a document's FindNext.
struct UI_FIND_CALL {
    std::u16string path;
    std::u16string text;
    bool has_replacement;
    std::u16string replacement;
    int32_t mode;
    int32_t options;
    int32_t scope;
    bool viewer;
};

struct UI_PROBE_STATE {
    // (id, 1 for a state query / 0 for a run) of every viewer command.
    std::vector<std::array<int64_t, 2>> commands;
    // (bar, code, position) of every scroll move a viewer received.
    std::vector<std::array<int32_t, 3>> scrolls;
    int functions_run = 0;
    int viewers_alive = 0;
    int documents_alive = 0;
    int saves = 0;
    // The documents' find calls; the next FindNext with a viewer reports
    // that it passed the document's edge when find_edge is set.
    std::vector<UI_FIND_CALL> find_calls;
    int32_t find_edge = 0;
};

class ITestUiProbe {
public:
    DECLARE_INTERFACE_ID("ITestUiProbe.1")
    virtual UI_PROBE_STATE* GetState() = 0;
    // The plug-in's pane windows (made by CreatePluginPanes) still alive.
    virtual int GetLivePaneWindows() = 0;
    // Marks every open document modified (or not).
    virtual void SetDocumentsModified(bool modified) = 0;

protected:
    ~ITestUiProbe() = default;
};
