// The IDE's stored table files as read from disk: solution, project and
// document-group files, the configuration file and the workspace state. The
// first byte picks the kind; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../tests/solution/solutiontest.h"
#include "foundation/textproptable.h"
#include "ide/core/idesettings.h"
#include "ide/core/settingsfile.h"
#include "ide/core/solution/docgroup.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/workspacestate.h"

using namespace solution_test;

namespace {

// Shared state for every input: a temporary folder, a fake host rooted at its program/ folder, and
// a solution placed at sln/S.qsln. The sln/App/groups folder is made up front so each case can
// write its file without creating folders.
struct World {
    CTempDir dir;
    CFakeSolutionHost host{dir.UPath("program/")};
    CQSolution solution{&host};
    World() {
        std::filesystem::create_directories(dir.Path("sln/App/groups"));
        solution.SetPath(dir.UPath("sln/S.qsln"));
        solution.SetName(u"S");
    }
};

// Workspace opener for the restore case: it hands back itself as the opened document and does
// nothing on move, activate or left-out reports.
class CNoOpener : public IWorkspaceOpener {
public:
    void* OpenWorkspaceDocument(const char16_t* path, const char16_t* project_name) override {
        // The count belongs to one opener, and a new opener is made for each input, so calls 1 to
        // 63 return this and call 64 onward returns nullptr.
        return ++opened < 64 ? this : nullptr;
    }
    void MoveWorkspaceDocument(void* document, int64_t position) override {}
    void ActivateWorkspaceDocument(void* document) override {}
    bool GetProjectDocumentPaths(const char16_t* project_name, std::vector<std::u16string>& paths) override {
        paths.push_back(u"/x/App/a.qpg");
        // The path is pushed in every case, but the result is true only for a non-null name whose
        // first unit is 'A'.
        return project_name && project_name[0] == u'A';
    }
    void ReportWorkspaceDocumentLeftOut(const char16_t* path, const char16_t* project_name) override {}
    int opened = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no kind byte; inputs over 64 KiB are skipped.
    if (size < 1 || size > 65536) return 0;
    // Static, so the folder, host and solution are built once and reused by every input.
    static World world_object;  // its folder goes at exit
    World* world = &world_object;
    // Everything after the kind byte becomes the file's contents.
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    CMemBuffer error;
    // The kind is the first byte modulo 5: for example 7 gives 2, the document-group case, and 4
    // reaches the default case.
    switch (data[0] % 5) {
        case 0: {
            WriteBytes(world->dir.Path("sln/S.qsln"), bytes);
            // A fresh solution for each read, so the world's solution is not changed by this case.
            CQSolution solution(&world->host);
            CUniqueTextPropertyTable history;
            solution.ReadSolutionFile(world->dir.UPath("sln/S.qsln"), &history, error);
            break;
        }
        case 1: {
            WriteBytes(world->dir.Path("sln/App/App.qprj"), bytes);
            CQProject project(nullptr, &world->solution);
            project.ReadProjectFile(world->dir.UPath("sln/App/App.qprj"), u"", error);
            // The project name is then read again straight from the same file, apart from the full
            // read.
            CQProject::ReadProjectNameFromFile(world->dir.UPath("sln/App/App.qprj"));
            break;
        }
        case 2: {
            WriteBytes(world->dir.Path("sln/App/groups/G.qgrp"), bytes);
            const std::u16string path = world->dir.UPath("sln/App/groups/G.qgrp");
            CMemBuffer summary;
            gDescribeDocGroupFile(path, summary);
            // Built on the heap and released through Destroy rather than delete; its file and type
            // are set before the group is added.
            CQProject* app = new CQProject(nullptr, &world->solution);
            app->SetProjectFile(world->dir.UPath("sln/App/App.qprj"));
            app->SetProjectType(FakeProjectType());
            CDocGroupVisitedSet visited;
            gAddDocGroup(app, path, error, visited);
            app->Destroy();
            break;
        }
        case 3: {
            WriteBytes(world->dir.Path("tessor.cfg_w"), bytes);
            CQDGlobalSetting global;
            CQDHistorySetting history;
            // The group list ends with an entry whose object is null.
            SETTING_GROUP_ENTRY groups[] = {{0, &global}, {1, &history}, {0, nullptr}};
            gLoadSettingsFile(world->dir.UPath("tessor.cfg_w").c_str(), groups);
            break;
        }
        default: {
            WriteBytes(world->dir.Path("state.tbl"), bytes);
            CSortedTextPropertyTable table;
            // The workspace is restored only from a table that loaded.
            if (table.LoadFromFile(world->dir.UPath("state.tbl").c_str())) {
                CNoOpener opener;
                gRestoreWorkspaceState(table, world->dir.UPath("sln/S.qsln"), opener);
            }
            break;
        }
    }
    return 0;
}
