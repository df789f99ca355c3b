// Seeds of the IDE's table files, written by the solution model and the
// settings code (apart from seedgen.cpp: the solution headers and the
// program model's carry name helpers of the same names).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/solution/solutiontest.h"
#include "foundation/textproptable.h"
#include "ide/core/idesettings.h"
#include "ide/core/settingsfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/workspacestate.h"

namespace {

using namespace solution_test;

std::filesystem::path g_root;
int g_written = 0;

void Seed(const std::string& name, char kind, const std::string& bytes) {
    std::filesystem::path folder = g_root / "idecore_solutionfiles";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << kind << bytes;
    ++g_written;
}

std::string SavedTable(const CTextPropertyTable& table, const std::string& path) {
    table.SaveToFile(U(path).c_str());
    return ReadBytes(path);
}

}  // namespace

int gWriteIdeSeeds(const std::filesystem::path& root, const std::string& folder) {
    g_root = root;
    const std::string base = folder + "/";
    auto path = [&](const std::string& rel) { return base + rel; };
    CFakeSolutionHost host(U(path("program/")));
    CQSolution solution(&host);
    CMemBuffer error;
    std::filesystem::create_directories(path("sln/App"));
    solution.CreateNew(u"S", U(path("sln/S.qsln")), error);
    CQProject* app = solution.GetRoot().CreateProject(&solution, FakeProjectType(), u"App", U(path("sln/App/App.qprj")), error);
    if (app) {
        app->GetSettings().Add(u"project.res_dir", u"res dir");
        Touch(path("sln/App/a.qpg"));
        app->AddDocFileByName(U(path("sln/App/a.qpg")), error);
        app->AddChildFilter(u"Group");
        app->WriteProjectFile(error);
    }
    CUniqueTextPropertyTable history;
    std::vector<WORKSPACE_DOCUMENT> docs{{U(path("sln/App/a.qpg")), 12, true, u"App"}, {u"/x/b.qpg", 0, false, u""}};
    gWriteWorkspaceState(history, docs, U(path("sln/S.qsln")));
    solution.Save(&history, error);
    Seed("solution", 0, ReadBytes(path("sln/S.qsln")));
    Seed("project", 1, ReadBytes(path("sln/App/App.qprj")));
    Seed("state", 4, SavedTable(history, path("state.tbl")));
    CNotSortedTextPropertyTable group;
    group.SetInt64(u"doc_format_version", 1);
    group.Add(u"name", u"Widgets");
    group.Add(u"dependence", u"../common/Common.qgrp, G.qgrp");
    group.Add(u"file.filter", u"界面");
    group.Add(u"file.name", u"../a.qpg");
    group.Add(u"file.name", u"/abs/b.qpg");
    Seed("group", 2, SavedTable(group, path("G.qgrp")));
    CQDGlobalSetting global;
    CQDHistorySetting hist;
    hist.find_history_dirs.SetText(u"/a;\"/b\"");
    SETTING_GROUP_ENTRY groups[] = {{0, &global}, {1, &hist}, {0, nullptr}};
    gSaveSettingsFile(U(path("x.cfg_w")).c_str(), groups);
    Seed("config", 3, ReadBytes(path("x.cfg_w")));
    return g_written;
}
