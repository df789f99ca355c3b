/*
 * Checks the IDE command table through a fake target whose four flags answer the enabling queries
 * and which records each command it is asked to run. gRouteIdeCommand answers true for any id in
 * the table. Given a place for the disabled flag, it fills that flag and runs nothing; given
 * nullptr, it runs the command only when it is enabled. Ids outside the table answer false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ide/core/idecommandids.h"
#include "ide/core/idecommandtable.h"

namespace {

class CFakeTarget : public IIdeCommandTarget {
public:
    bool IsSolutionOpen() override { return solution; }
    bool HasActiveProject() override { return project; }
    bool SolutionHasProjects() override { return projects; }
    bool IsAnyDocumentModified() override { return modified; }
    bool RunIdeCommand(uint32_t command) override {
        ran.push_back(command);
        return true;
    }
    bool solution = false, project = false, projects = false, modified = false;
    std::vector<uint32_t> ran;
};

TEST(IdeCommandTable, EnablingRules) {
    int count = 0;
    gIdeCommands(&count);
    EXPECT_EQ(count, 19);

    struct Case {
        uint32_t command;
        bool solution, project, projects, modified;
        int disabled;
    };
    // Closing needs an open solution, and Save All needs an open solution or a modified document.
    // Building one project needs an active project, and building all needs projects. Clean stays
    // disabled without a solution even when there are projects.
    const Case cases[] = {
        {ID_NEW_PROJECT, false, false, false, false, 0},
        {ID_HELP, false, false, false, false, 0},
        {ID_CLOSE_SOLUTION, false, false, false, false, 1},
        {ID_CLOSE_SOLUTION, true, false, false, false, 0},
        {ID_SAVE_ALL, false, false, false, false, 1},
        {ID_SAVE_ALL, false, false, false, true, 0},
        {ID_SAVE_ALL, true, false, false, false, 0},
        {ID_BUILD_PROJECT, true, false, true, false, 1},
        {ID_BUILD_AND_DEBUG, true, true, true, false, 0},
        {ID_BUILD_ALL, true, false, false, false, 1},
        {ID_BUILD_ALL, true, false, true, false, 0},
        {ID_CLEAN, false, false, true, false, 1},
        {ID_PROJECT_DEPENDENCIES, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        CFakeTarget target;
        target.solution = c.solution;
        target.project = c.project;
        target.projects = c.projects;
        target.modified = c.modified;
        int disabled = -1;
        EXPECT_TRUE(gRouteIdeCommand(target, c.command, &disabled)) << c.command;
        EXPECT_EQ(disabled, c.disabled) << c.command;
        // Because a disabled flag was requested, the route only answers.
        EXPECT_TRUE(target.ran.empty());
    }
}

TEST(IdeCommandTable, RunsEnabledCommandsOnlyAndKnowsNoPluginIds) {
    CFakeTarget target;
    EXPECT_TRUE(gRouteIdeCommand(target, ID_OPTIONS, nullptr));
    EXPECT_TRUE(gRouteIdeCommand(target, ID_REBUILD_ALL, nullptr));  // disabled: answered, not run
    EXPECT_EQ(target.ran, std::vector<uint32_t>{ID_OPTIONS});

    int disabled = -1;
    EXPECT_FALSE(gRouteIdeCommand(target, ID_FILE_SAVE, &disabled));  // the view's, not the table's
    EXPECT_FALSE(gRouteIdeCommand(target, 0x40C8, &disabled));
    // Refused ids leave the flag at -1.
    EXPECT_EQ(disabled, -1);
    // An id that shares ID_HELP's remainder modulo 0x4000 but is placed from 0x4000 upward is not
    // found, so lookup compares the whole id.
    EXPECT_EQ(gFindIdeCommand(0x4000 + ID_HELP % 0x4000), nullptr);
}

}  // namespace
