// The IDE's own command table: which of its commands are enabled when, and
// where they run.
//
// Every handler has two forms: given a state record it only reports whether
// the command is enabled; given none it runs. Commands of the plug-in range
// never match this table.
#pragma once

#include <cstdint>

// What the table asks of the application and hands the commands to.
class IIdeCommandTarget {
public:
    virtual bool IsSolutionOpen() = 0;
    virtual bool HasActiveProject() = 0;        // the solution's active project, else its first
    virtual bool SolutionHasProjects() = 0;
    virtual bool IsAnyDocumentModified() = 0;
    // Runs an enabled command of the table; true when it did its work.
    virtual bool RunIdeCommand(uint32_t command) = 0;

protected:
    ~IIdeCommandTarget() = default;
};

enum class EIdeCommandEnable {
    ALWAYS,
    SOLUTION_OPEN,
    SOLUTION_OPEN_OR_DOCUMENT_MODIFIED,
    PROJECT_ACTIVE,
    SOLUTION_WITH_PROJECTS,
};

struct IDE_COMMAND {
    uint32_t command;
    EIdeCommandEnable enabled_when;
};

// The 19 commands of the table.
const IDE_COMMAND* gIdeCommands(int* count);
const IDE_COMMAND* gFindIdeCommand(uint32_t command);

// One request to the table. With `disabled` non-null: answers whether the
// command is the table's and stores 1 (disabled) or 0 (enabled). With null:
// runs an enabled command. Answers true when the command is the table's.
bool gRouteIdeCommand(IIdeCommandTarget& target, uint32_t command, int* disabled);
