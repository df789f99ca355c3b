/*
 * Decides whether each IDE command in the table is enabled, and runs it. gRouteIdeCommand finds
 * the entry, asks the target about solution, project and document state through IsEnabled, and
 * then either reports that state or runs the command.
 */
#include "ide/core/idecommandtable.h"

#include "ide/core/idecommandids.h"
#include "ide/core/plugincommandids.h"

namespace {

using E = EIdeCommandEnable;

// Each entry pairs a command with the state it needs. A command that is not listed here is not
// routed.
const IDE_COMMAND kIdeCommands[] = {
    {ID_NEW_PROJECT, E::ALWAYS},
    {ID_FILE_NEW, E::ALWAYS},
    {ID_OPEN_PROJECT_OR_SOLUTION, E::ALWAYS},
    {ID_FILE_OPEN, E::ALWAYS},
    {ID_CLOSE_SOLUTION, E::SOLUTION_OPEN},
    {ID_SAVE_ALL, E::SOLUTION_OPEN_OR_DOCUMENT_MODIFIED},
    {ID_EDIT_FIND, E::ALWAYS},
    {ID_EDIT_REPLACE, E::ALWAYS},
    {ID_PROJECT_DEPENDENCIES, E::SOLUTION_OPEN},
    {ID_APP_ABOUT, E::ALWAYS},
    {ID_OPTIONS, E::ALWAYS},
    {ID_PROJECT_PROPERTIES, E::PROJECT_ACTIVE},
    {ID_BUILD_PROJECT, E::PROJECT_ACTIVE},
    {ID_BUILD_ALL, E::SOLUTION_WITH_PROJECTS},
    {ID_REBUILD_PROJECT, E::PROJECT_ACTIVE},
    {ID_REBUILD_ALL, E::SOLUTION_WITH_PROJECTS},
    {ID_CLEAN, E::SOLUTION_WITH_PROJECTS},
    {ID_BUILD_AND_DEBUG, E::PROJECT_ACTIVE},
    {ID_HELP, E::ALWAYS},
};

bool IsEnabled(IIdeCommandTarget& target, EIdeCommandEnable when) {
    switch (when) {
        case E::ALWAYS: return true;
        case E::SOLUTION_OPEN: return target.IsSolutionOpen();
        case E::SOLUTION_OPEN_OR_DOCUMENT_MODIFIED:
            return target.IsSolutionOpen() || target.IsAnyDocumentModified();
        case E::PROJECT_ACTIVE: return target.HasActiveProject();
        // Both checks are needed, since projects count only when a solution is open.
        case E::SOLUTION_WITH_PROJECTS: return target.IsSolutionOpen() && target.SolutionHasProjects();
    }
    // Reached only for a value outside the enumerators, and such an entry counts as disabled.
    return false;
}

}  // namespace

const IDE_COMMAND* gIdeCommands(int* count) {
    if (count) *count = int(sizeof kIdeCommands / sizeof kIdeCommands[0]);
    return kIdeCommands;
}

const IDE_COMMAND* gFindIdeCommand(uint32_t command) {
    // Commands in the plug-in range are not searched for here, even if a number matched an entry.
    if (gIsPluginCommandRange(command)) return nullptr;
    for (const IDE_COMMAND& c : kIdeCommands)
        if (c.command == command) return &c;
    return nullptr;
}

bool gRouteIdeCommand(IIdeCommandTarget& target, uint32_t command, int* disabled) {
    const IDE_COMMAND* entry = gFindIdeCommand(command);
    if (!entry) return false;
    bool enabled = IsEnabled(target, entry->enabled_when);
    // With an out pointer the call only reports the state and runs nothing. In both cases true
    // means the command is in this table; false means it is not.
    if (disabled) {
        *disabled = enabled ? 0 : 1;
        return true;
    }
    // A disabled command cannot be reached from a menu; a hot key still
    // arrives here and must not run it.
    if (enabled) target.RunIdeCommand(command);
    return true;
}
