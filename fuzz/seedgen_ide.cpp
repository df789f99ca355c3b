// Seeds of the IDE's table files, written by the solution model and the
// settings code, and of the settings reader's own target (apart from
// seedgen.cpp: the solution headers and the program model's carry name
// helpers of the same names).
#include <cstring>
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

// A seed of the settings reader: a whole file, as given.
void SettingsSeed(const std::string& name, const std::string& bytes) {
    std::filesystem::path folder = g_root / "idecore_settingsfile";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ++g_written;
}

// The text of a settings file's bytes in the file form (after FF FE).
std::u16string SettingsText(const std::string& bytes) {
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
}

std::string SettingsBytes(const std::u16string& text) {
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Settings files as the writer writes them (rows in blocks, texts over
// several lines, quotes and backslashes), and the damage they meet: a byte
// cut off the end, a row cut in the middle, rows that end with CR alone or
// LF alone, the form of another editor (UTF-8).
void WriteSettingsSeeds(const std::string& written) {
    SettingsSeed("written", written);
    CUniqueTextPropertyTable plugin;
    plugin.Add(u"global", u"");
    plugin.Add(u"global.java_source_level", u"8");
    plugin.Add(u"global.user_layout_preview_sizes", u"手机|480|800\r\n平板|800|1280");
    plugin.Add(u"global.tools.jdk", u"/usr/lib/jvm/default-java");
    plugin.Add(u"global.tools.sdk", u"/usr/lib/android-sdk");
    plugin.Add(u"history.last_device", u"emulator-5554");
    plugin.Add(u"history.clip_child_control", u"true");
    plugin.Add(u"history.window.width", u"-1");
    CMemBuffer bytes;
    plugin.GetFileBytes(bytes);
    const std::string blocks(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetLength()));
    SettingsSeed("blocks", blocks);
    SettingsSeed("odd-length", blocks.substr(0, blocks.size() - 1));
    const size_t middle = (blocks.size() / 2) & ~size_t(1);  // a unit's first byte
    SettingsSeed("row-cut", blocks.substr(0, middle) + blocks.substr(middle + 12));
    std::u16string cr = SettingsText(blocks), lf = cr;
    for (size_t at = cr.find(u"\r\n"); at != std::u16string::npos; at = cr.find(u"\r\n", at)) cr.erase(at + 1, 1);
    for (size_t at = lf.find(u"\r\n"); at != std::u16string::npos; at = lf.find(u"\r\n", at)) lf.erase(at, 1);
    SettingsSeed("cr-only", SettingsBytes(cr));
    SettingsSeed("lf-only", SettingsBytes(lf));
    SettingsSeed("utf8", gUtf16ToUtf8(SettingsText(written)));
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
    WriteSettingsSeeds(ReadBytes(path("x.cfg_w")));
    return g_written;
}
