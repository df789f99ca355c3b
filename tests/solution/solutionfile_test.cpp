// The solution and project files: the stored form byte for byte, reading
// back, and the files the readers refuse.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/treechains.h"
#include "ide/core/solution/treemerge.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fakeuiservices.h"
#include "solutiontest.h"
#include "tests/common/childprocess.h"

using namespace solution_test;

namespace {

// Builds the model behind the golden files:
//   sln/Demo.qsln: project App (build order 1, active) and filter Group
//   holding project Lib (build order 2, depends on App);
//   App: documents below its folder, one below the program folder, one not
//   compiled, a collapsed sub-filter "界面" and one project option.
class GoldenSolution {
public:
    GoldenSolution() : host(dir.UPath("program/")), solution(&host) {
        std::filesystem::create_directories(dir.Path("program/lib"));
        std::filesystem::create_directories(dir.Path("sln/App"));
        std::filesystem::create_directories(dir.Path("sln/Lib"));
    }

    void Build() {
        CMemBuffer error;
        ASSERT_TRUE(solution.CreateNew(u"Demo", dir.UPath("sln/Demo.qsln"), error)) << N(error.GetText());
        CQFilter& root = solution.GetRoot();
        // Inserted out of stored order on purpose.
        group = root.AddChildFilter(u"Group");
        ASSERT_NE(group, nullptr);
        app = root.CreateProject(&solution, FakeProjectType(), u"App", dir.UPath("sln/App/App.qprj"), error);
        ASSERT_NE(app, nullptr) << N(error.GetText());
        app->SetBuildOrder(1);
        app->GetSettings().Add(u"project.res_dir", u"res dir");
        for (const char* rel : {"sln/App/src/Main.qpg", "sln/App/res/b.qpg", "program/lib/Base.qpg", "sln/App/a.QPG"})
            ASSERT_NE(app->AddDocFileByName(dir.UPath(rel), error), nullptr) << rel << N(error.GetText());
        app->FindDocFileByPath(dir.UPath("sln/App/res/b.qpg"))->GetSettings().SetNeedCompile(false);
        CQFilter* ui = app->AddChildFilter(u"界面");
        ASSERT_NE(ui, nullptr);
        ui->SetCollapsed(true);
        ASSERT_NE(ui->AddDocFileByName(dir.UPath("sln/App/ui/Form.qpg"), error), nullptr);
        lib = group->CreateProject(&solution, FakeProjectType(), u"Lib", dir.UPath("sln/Lib/Lib.qprj"), error);
        ASSERT_NE(lib, nullptr);
        lib->SetBuildOrder(2);
        lib->SetDependencies({u"App"});
        solution.SetActiveProject(app);
        ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    }

    CTempDir dir;
    CFakeSolutionHost host;
    CQSolution solution;
    CQFilter* group = nullptr;
    CQProject* app = nullptr;
    CQProject* lib = nullptr;
};

std::string Golden(const char* name) { return ReadBytes(std::string(SOLUTION_FIXTURES) + "golden/" + name); }

// A solution file around one project entry, in the stored text form.
std::string SolutionText(const std::string& name, const std::string& version, const std::string& active,
                         const std::string& child_type = "project") {
    std::string text = "doc_format_version = " + version + "\nname = \"" + name + "\"\n";
    if (!active.empty()) text += "property.settings.active_project_name = " + active + "\n";
    text += "root_filter.child_filter.num_child_filters = 1\n"
            "root_filter.child_filter.filter1.project_file_name = \"P\\\\P.qprj\"\n"
            "root_filter.child_filter.filter1.type = " + child_type + "\n"
            "root_filter.name = root\n";
    return text;
}

std::string ProjectText(const std::string& name, const std::string& version = "1") {
    return "doc_format_version = " + version +
           "\nproject_identifier = \"test.project.fake.1\"\n"
           "root_filter.name = " + name + "\nroot_filter.type = project\n";
}

}  // namespace

TEST(SolutionFile, WritesTheStoredFormByteForByte) {
    GoldenSolution g;
    g.Build();
    // The texts first, so that a difference reads well; then the bytes.
    for (const char* name : {"Demo.qsln", "App.qprj", "Lib.qprj"}) {
        std::string rel = std::string("sln/") + (name[0] == 'D' ? "" : std::string(name, 3) + "/") + name;
        EXPECT_EQ(StoredText(g.dir.Path(rel)), StoredText(std::string(SOLUTION_FIXTURES) + "golden/" + name));
    }
    EXPECT_EQ(ReadBytes(g.dir.Path("sln/Demo.qsln")), Golden("Demo.qsln"));
    EXPECT_EQ(ReadBytes(g.dir.Path("sln/App/App.qprj")), Golden("App.qprj"));
    EXPECT_EQ(ReadBytes(g.dir.Path("sln/Lib/Lib.qprj")), Golden("Lib.qprj"));
    EXPECT_FALSE(g.solution.IsModified());
}

TEST(SolutionFile, ReadsTheGoldenFilesBackEqual) {
    CTempDir dir;
    WriteBytes(dir.Path("sln/Demo.qsln"), Golden("Demo.qsln"));
    WriteBytes(dir.Path("sln/App/App.qprj"), Golden("App.qprj"));
    WriteBytes(dir.Path("sln/Lib/Lib.qprj"), Golden("Lib.qprj"));
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.ReadSolutionFile(dir.UPath("sln/Demo.qsln"), nullptr, error)) << N(error.GetText());

    EXPECT_EQ(solution.GetName(), u"Demo");
    EXPECT_FALSE(solution.IsModified());
    CQProject* app = solution.FindProjectByName(u"App");
    CQProject* lib = solution.FindProjectByName(u"Lib");
    ASSERT_NE(app, nullptr);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(solution.GetActiveProject(), app);
    EXPECT_EQ(app->GetProjectType(), FakeProjectType());
    EXPECT_EQ(app->GetBuildOrder(), 1);
    EXPECT_EQ(lib->GetBuildOrder(), 2);
    EXPECT_EQ(lib->GetDependencies(), std::vector<std::u16string>{u"App"});
    EXPECT_EQ(lib->GetParent()->GetName(), u"Group");
    EXPECT_EQ(std::u16string(app->GetSettings().GetText(u"project.res_dir")), u"res dir");
    ASSERT_EQ(app->GetDocFileCount(), 4);
    EXPECT_EQ(app->GetDocFile(0)->GetPath(), dir.UPath("program/lib/Base.qpg"));
    EXPECT_EQ(app->GetDocFile(1)->GetPath(), dir.UPath("sln/App/a.QPG"));
    EXPECT_EQ(app->GetDocFile(2)->GetPath(), dir.UPath("sln/App/res/b.qpg"));
    EXPECT_FALSE(app->GetDocFile(2)->GetSettings().GetNeedCompile());
    EXPECT_TRUE(app->GetDocFile(3)->GetSettings().GetNeedCompile());
    ASSERT_EQ(app->GetChildCount(), 1);
    EXPECT_EQ(app->GetChild(0)->GetName(), u"界面");
    EXPECT_TRUE(app->GetChild(0)->IsCollapsed());
    EXPECT_EQ(app->GetChild(0)->GetDocFile(0)->GetPath(), dir.UPath("sln/App/ui/Form.qpg"));

    // Written again, every file is the same.
    ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(dir.Path("sln/Demo.qsln")), Golden("Demo.qsln"));
    EXPECT_EQ(ReadBytes(dir.Path("sln/App/App.qprj")), Golden("App.qprj"));
    EXPECT_EQ(ReadBytes(dir.Path("sln/Lib/Lib.qprj")), Golden("Lib.qprj"));
}

TEST(SolutionFile, RefusesFilesTheReaderDoesNotKnow) {
    struct Case {
        const char* what;
        std::string solution;
        std::string project;
    };
    const Case cases[] = {
        {"solution version 2", SolutionText("Demo", "2", ""), ProjectText("P")},
        {"solution version missing", "name = Demo\nroot_filter.name = root\n", ProjectText("P")},
        {"solution name starts with a digit", SolutionText("1Demo", "1", ""), ProjectText("P")},
        {"project version 0", SolutionText("Demo", "1", ""), ProjectText("P", "0")},
        {"project version 2", SolutionText("Demo", "1", ""), ProjectText("P", "2")},
        {"project name starts with '_'", SolutionText("Demo", "1", ""), ProjectText("_P")},
        {"child type library", SolutionText("Demo", "1", "", "library"), ProjectText("P")},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        WriteTableFile(dir.Path("Good.qsln"), SolutionText("Good", "1", ""));
        WriteTableFile(dir.Path("P/P.qprj"), ProjectText("P"));
        CFakeSolutionHost host(dir.UPath("program/"));
        CQSolution solution(&host);
        CMemBuffer error;
        ASSERT_TRUE(solution.ReadSolutionFile(dir.UPath("Good.qsln"), nullptr, error)) << N(error.GetText());

        WriteTableFile(dir.Path("Bad.qsln"), c.solution);
        WriteTableFile(dir.Path("P/P.qprj"), c.project);
        EXPECT_FALSE(solution.ReadSolutionFile(dir.UPath("Bad.qsln"), nullptr, error)) << c.what;
        // The open solution is untouched.
        EXPECT_EQ(solution.GetName(), u"Good") << c.what;
        EXPECT_EQ(solution.GetPath(), dir.UPath("Good.qsln")) << c.what;
        EXPECT_NE(solution.FindProjectByName(u"P"), nullptr) << c.what;
    }
}

// Project entries may name any file: the solution itself, two project
// files naming each other, or a device. Each is refused without recursing
// or reading without end, and the message names the project file.
TEST(SolutionFile, ProjectEntriesNamingFilesBeingReadOrDevicesAreRefused) {
    auto entry = [](const std::string& file) {
        return "root_filter.child_filter.num_child_filters = 1\n"
               "root_filter.child_filter.filter1.project_file_name = \"" + file + "\"\n"
               "root_filter.child_filter.filter1.type = project\n";
    };
    const std::string head = "doc_format_version = 1\nproject_identifier = \"test.project.fake.1\"\n";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string failed;
    };
    const Case cases[] = {
        {"the solution names itself",
         {{"Demo.qsln", head + "name = Demo\n" + entry("Demo.qsln") + "root_filter.name = root\n"}},
         "Demo.qsln"},
        {"two project files name each other",
         {{"Demo.qsln", SolutionText("Demo", "1", "")},
          {"P/P.qprj", head + entry("Q.qprj") + "root_filter.name = P\nroot_filter.type = project\n"},
          {"Q.qprj", head + entry("P/P.qprj") + "root_filter.name = Q\nroot_filter.type = project\n"}},
         "Q.qprj"},
        {"a project file names itself",
         {{"Demo.qsln", SolutionText("Demo", "1", "")},
          {"P/P.qprj", head + entry("P/P.qprj") + "root_filter.name = P\nroot_filter.type = project\n"}},
         "P/P.qprj"},
        {"a device",
         {{"Demo.qsln", "doc_format_version = 1\nname = Demo\n" + entry("/dev/zero") + "root_filter.name = root\n"}},
         "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        for (const auto& [rel, text] : c.files) WriteTableFile(dir.Path(rel), text);
        CFakeSolutionHost host(dir.UPath("program/"));
        CQSolution solution(&host);
        CMemBuffer error;
        EXPECT_FALSE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error));
        std::string failed = c.failed[0] == '/' ? c.failed : dir.Path(c.failed);
        std::string text = N(error.GetText());
        EXPECT_NE(text.find("\"" + failed + "\""), std::string::npos) << text;
    }
}

// A damaged solution file says why it failed: which file, and which line
// where the text form broke (where a block lost its "{", not the "}" left
// over), or which row holds a value that reads but is wrong (a key with a
// changed byte: its own line; a missing row: where the file ends).
TEST(SolutionFile, DamagedSolutionFilesNameTheCause) {
    std::string good = SolutionText("Demo", "1", "");
    std::string random;
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) random += char((seed = seed * 1103515245u + 12345u) >> 16);
    // the layout the IDE writes, as in its sample solution
    const std::string sample_text =
        "doc_format_version = 1\nname = 示例\nproperty.settings.active_project_name = P\n\nroot_filter\n{\n"
        "    child_filter\n    {\n        filter1\n        {\n            build_order = 0\n"
        "            project_file_name = \"P\\\\P.qprj\"\n            projects_dependent\n"
        "            type = project\n        }\n\n        num_child_filters = 1\n    }\n\n    name = root\n}\n";
    const std::string sample = StoredForm(sample_text);
    const std::string cut = sample.substr(0, 100);
    // a byte flipped inside a key; a block's "{" removed (its line left blank)
    std::string flipped = sample_text;
    flipped[flipped.find("project_file_name") + 9] = 'k';  // project_fkle_name
    const auto without_brace = [&sample_text](int line) {
        std::string text = sample_text;
        size_t at = 0;
        for (int i = 1; i < line; ++i) at = text.find('\n', at) + 1;
        text.erase(text.find('{', at), 1);
        return StoredForm(text);
    };
    std::string garbage = sample, garbage2 = sample;
    for (size_t i = 60; i < 70; ++i) garbage[i] = char(random[i]);
    for (size_t i = 60; i < 64; ++i) garbage2[i] = char(0xFF);
    struct Case {
        const char* what;
        std::string bytes;
        std::string cause;
    };
    const Case cases[] = {
        {"empty", "", "的格式版本号为0"},
        {"truncated inside a quoted text", StoredForm(good.substr(0, good.find("P\\"))), "第4行格式错误"},
        {"random bytes", random, "\""},
        {"a bad name", StoredForm(SolutionText("1Demo", "1", "")), "第2行的内容无效,文件可能已损坏.\r\n无效的名称\"1Demo\""},
        {"cut at 100 bytes", cut, "第3行的内容无效,文件可能已损坏.\r\n\"property.setti\"不是此类文件中应有的项."},
        {"garbage at byte 60", garbage, "第2行的内容无效"},
        {"garbage over the name", garbage2, "第2行的内容无效"},
        {"a key with a byte flipped", StoredForm(flipped), "第12行的内容无效,文件可能已损坏."},
        {"the brace of line 6 removed", without_brace(6), "第6行格式错误"},
        {"the brace of line 10 removed", without_brace(10), "第10行格式错误"},
        {"a bad document count", StoredForm(SolutionText("Demo", "1", "") + "root_filter.files.num_files = -3\n"),
         "第7行的内容无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        WriteBytes(dir.Path("Demo.qsln"), c.bytes);
        WriteTableFile(dir.Path("P/P.qprj"), ProjectText("P"));
        CFakeSolutionHost host(dir.UPath("program/"));
        CQSolution solution(&host);
        CMemBuffer error;
        EXPECT_FALSE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error));
        std::string text = N(error.GetText());
        EXPECT_NE(text.find(c.cause), std::string::npos) << text;
        EXPECT_NE(text.find("\"" + dir.Path("Demo.qsln") + "\""), std::string::npos) << text;
    }
    // A project file that cannot be read names itself in the message.
    CTempDir dir;
    WriteTableFile(dir.Path("Demo.qsln"), SolutionText("Demo", "1", ""));
    std::filesystem::create_directories(dir.Path("P/P.qprj"));  // a folder, not a file
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    EXPECT_FALSE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error));
    std::string text = N(error.GetText());
    EXPECT_NE(text.find("无法读取文件\"" + dir.Path("P/P.qprj") + "\""), std::string::npos) << text;
}

// A key the file's form does not hold (a byte changed in a key, a number
// cut off, a row a count leaves out, a row of a plain filter in a project's
// entry) is damage: the file is refused with the key named at its own
// line, and stays as it is on disk. Where another program wrote such a
// row into a project file while the solution is open, a save that keeps
// the disk's version ("No") fails the same way and leaves the file whole.
TEST(SolutionFile, AKeyTheFormDoesNotHoldIsNamedAtItsLine) {
    struct Case {
        const char* what;
        const char* file;
        std::string from, to;
        int occurrence;       // of `from` in the file, from 0
        std::string key;      // named in the message
        std::string line_of;  // the text on the named line (`to` when empty)
    };
    const std::string entry = "root_filter.child_filter.filter1.";
    const std::string lib_entry = "root_filter.child_filter.filter2.child_filter.filter1.";
    const Case cases[] = {
        {"an entry's build order", "sln/Demo.qsln", "build_order = 1", "build_ordek = 1", 0, entry + "build_ordek", ""},
        {"an entry's type", "sln/Demo.qsln", "type = project", "typk = project", 0, entry + "typk", ""},
        {"a nested entry's type", "sln/Demo.qsln", "type = project", "kype = project", 1, lib_entry + "kype", ""},
        {"a child count", "sln/Demo.qsln", "num_child_filters", "nuk_child_filters", 0,
         "root_filter.child_filter.filter2.child_filter.nuk_child_filters", ""},
        {"a child's number cut off", "sln/Demo.qsln", "filter1\n", "filter\n", 0, "root_filter.child_filter.filter",
         "filter\n"},
        {"a name in an entry", "sln/Demo.qsln", "build_order = 1\n", "build_order = 1\n            name = App\n", 0,
         entry + "name", "name = App"},
        {"a solution setting", "sln/Demo.qsln", "active_project_name", "active_project_namf", 0,
         "property.settings.active_project_namf", ""},
        {"the project identifier", "sln/Lib/Lib.qprj", "project_identifier", "project_identifikr", 0,
         "project_identifikr", ""},
        {"a document setting", "sln/App/App.qprj", "need_compile", "need_compilr", 0,
         "root_filter.files.file3.settings.need_compilr", ""},
        {"a document the count leaves out", "sln/App/App.qprj", "num_files = 4", "num_files = 3", 0,
         "root_filter.files.file4.file_name", "file4.file_name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoldenSolution g;
        ASSERT_NO_FATAL_FAILURE(g.Build());
        const std::string path = g.dir.Path(c.file);
        std::string text = StoredText(path);
        std::erase(text, '\r');
        size_t at = 0;
        for (int i = 0; i <= c.occurrence; ++i) {
            at = text.find(c.from, i == 0 ? 0 : at + 1);
            ASSERT_NE(at, std::string::npos);
        }
        text.replace(at, c.from.size(), c.to);
        const std::string& on_line = c.line_of.empty() ? c.to : c.line_of;
        size_t named = text.find(on_line, at);
        if (named == std::string::npos) named = text.find(on_line);  // a row sorted before the change
        ASSERT_NE(named, std::string::npos);
        const int line = 1 + int(std::count(text.begin(), text.begin() + ptrdiff_t(named), '\n'));
        WriteTableFile(path, text);
        const std::string bytes = ReadBytes(path);

        CQSolution solution(&g.host);
        CMemBuffer error;
        EXPECT_FALSE(solution.ReadSolutionFile(g.dir.UPath("sln/Demo.qsln"), nullptr, error));
        const std::string said = N(error.GetText());
        EXPECT_NE(said.find("文件\"" + path + "\"第" + std::to_string(line) + "行的内容无效,文件可能已损坏.\r\n\"" +
                            c.key + "\"不是此类文件中应有的项."),
                  std::string::npos)
            << said;
        EXPECT_EQ(ReadBytes(path), bytes);
    }

    // Written by another program while the solution is open; this IDE's
    // change to the project, then a save that keeps the disk's version.
    GoldenSolution g;
    ASSERT_NO_FATAL_FAILURE(g.Build());
    const std::string path = g.dir.Path("sln/App/App.qprj");
    std::string text = StoredText(path);
    std::erase(text, '\r');
    text.replace(text.find("need_compile"), 12, "need_compilr");
    WriteTableFile(path, text);
    const std::string bytes = ReadBytes(path);
    CMemBuffer error;
    ASSERT_NE(g.app->AddDocFileByName(g.dir.UPath("sln/App/src/More.qpg"), error), nullptr) << N(error.GetText());
    CFakeUiServices ui;
    ui.answers = {MESSAGE_BOX_NO};
    EXPECT_FALSE(g.solution.Save(nullptr, error));
    EXPECT_NE(N(error.GetText()).find("\"root_filter.files.file3.settings.need_compilr\"不是此类文件中应有的项."),
              std::string::npos)
        << N(error.GetText());
    EXPECT_EQ(ReadBytes(path), bytes);
}

// A project file that is gone: the rest of the solution opens, the message
// names the file, and the project stays as an unavailable entry that takes
// nothing, keeps its solution entry when saved and can be removed.
TEST(SolutionFile, MissingProjectFileLeavesAnUnavailableProject) {
    GoldenSolution g;
    g.Build();
    std::filesystem::remove(g.dir.Path("sln/Lib/Lib.qprj"));
    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.ReadSolutionFile(g.dir.UPath("sln/Demo.qsln"), nullptr, error));
    std::string text = N(error.GetText());
    EXPECT_NE(text.find("载入项目文件\"" + g.dir.Path("sln/Lib/Lib.qprj") + "\"失败"), std::string::npos) << text;
    EXPECT_NE(text.find("已标记为不可用"), std::string::npos) << text;

    CQProject* app = solution.FindProjectByName(u"App");
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->IsUnavailable());
    EXPECT_NE(app->FindDocFileByPath(g.dir.UPath("sln/App/src/Main.qpg")), nullptr);
    CQProject* lib = solution.FindProjectByName(u"Lib");  // named after its file
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->IsUnavailable());
    EXPECT_EQ(lib->GetProjectFile(), g.dir.UPath("sln/Lib/Lib.qprj"));
    EXPECT_EQ(lib->GetProjectType(), nullptr);
    EXPECT_EQ(lib->GetBuildOrder(), 2);
    EXPECT_EQ(solution.GetActiveProject(), app);

    // It takes no documents and no filters.
    CMemBuffer refused;
    EXPECT_EQ(lib->AddDocFileByName(g.dir.UPath("sln/Lib/x.qpg"), refused), nullptr);
    EXPECT_NE(N(refused.GetText()).find("不可用"), std::string::npos);
    EXPECT_EQ(lib->AddChildFilter(u"Sub"), nullptr);
    EXPECT_FALSE(lib->AdoptDocFile(app->FindDocFileByPath(g.dir.UPath("sln/App/src/Main.qpg"))));
    EXPECT_EQ(lib->GetDocFileCount(), 0);

    // Saved: the entry stays as it was and no project file appears.
    CMemBuffer save_error;
    ASSERT_TRUE(solution.Save(nullptr, save_error)) << N(save_error.GetText());
    EXPECT_FALSE(std::filesystem::exists(g.dir.Path("sln/Lib/Lib.qprj")));
    std::string stored = StoredText(g.dir.Path("sln/Demo.qsln"));
    EXPECT_NE(stored.find("Lib\\\\Lib.qprj"), std::string::npos) << stored;

    // Removed and saved: the solution reads back whole.
    solution.RemoveProject(lib);
    ASSERT_TRUE(lib->GetParent()->DetachChildFilter(lib));
    lib->Destroy();
    ASSERT_TRUE(solution.Save(nullptr, save_error)) << N(save_error.GetText());
    CQSolution reread(&host);
    CMemBuffer reread_error;
    ASSERT_TRUE(reread.ReadSolutionFile(g.dir.UPath("sln/Demo.qsln"), nullptr, reread_error));
    EXPECT_TRUE(reread_error.IsTextEmpty()) << N(reread_error.GetText());
    EXPECT_EQ(reread.FindProjectByName(u"Lib"), nullptr);
    EXPECT_NE(reread.FindProjectByName(u"App"), nullptr);
}

TEST(SolutionFile, UnknownProjectTypeIsReported) {
    CTempDir dir;
    WriteTableFile(dir.Path("Demo.qsln"), SolutionText("Demo", "1", ""));
    WriteTableFile(dir.Path("P/P.qprj"), "doc_format_version = 1\nproject_identifier = \"other.kind.1\"\n"
                                         "root_filter.name = P\nroot_filter.type = project\n");
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    EXPECT_FALSE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error));
    std::string text = N(error.GetText());
    EXPECT_NE(text.find("时未找到其项目标识符\"other.kind.1\"的支持插件"), std::string::npos) << text;
    EXPECT_NE(text.find("载入项目文件\"" + dir.Path("P/P.qprj") + "\"失败"), std::string::npos) << text;
}

TEST(SolutionFile, ActiveProjectFallsBackToTheFirstProject) {
    struct Case {
        const char* active;
        bool with_project;
        const char16_t* expected;
    };
    const Case cases[] = {
        {"P", true, u"P"},
        {"Removed", true, u"P"},  // names no project: the first one
        {"", true, u"P"},
        {"Removed", false, u""},  // no project at all: cleared
    };
    for (const Case& c : cases) {
        CTempDir dir;
        std::string text = c.with_project ? SolutionText("Demo", "1", c.active)
                                          : "doc_format_version = 1\nname = Demo\n"
                                            "property.settings.active_project_name = " + std::string(c.active) +
                                                "\nroot_filter.name = root\n";
        WriteTableFile(dir.Path("Demo.qsln"), text);
        WriteTableFile(dir.Path("P/P.qprj"), ProjectText("P"));
        CFakeSolutionHost host(dir.UPath("program/"));
        CQSolution solution(&host);
        CMemBuffer error;
        ASSERT_TRUE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error)) << c.active;
        EXPECT_EQ(solution.GetSettings().GetActiveProjectName(), c.expected) << c.active;
    }
}

TEST(SolutionFile, HistoryIsWrittenOnlyWhenSupplied) {
    CTempDir dir;
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.CreateNew(u"Demo", dir.UPath("Demo.qsln"), error));
    EXPECT_EQ(StoredText(dir.Path("Demo.qsln")).find("history"), std::string::npos);

    CUniqueTextPropertyTable history;
    history.Add(u"opened_files.num_files", u"1");
    history.Add(u"opened_files.file1.name", u"a b.qpg");
    ASSERT_TRUE(solution.Save(&history, error));
    EXPECT_NE(StoredText(dir.Path("Demo.qsln")).find("history\r\n{\r\n    opened_files"), std::string::npos)
        << StoredText(dir.Path("Demo.qsln"));

    CQSolution reread(&host);
    CUniqueTextPropertyTable received;
    ASSERT_TRUE(reread.ReadSolutionFile(dir.UPath("Demo.qsln"), &received, error));
    EXPECT_EQ(std::u16string(received.GetText(u"opened_files.file1.name")), u"a b.qpg");
    EXPECT_EQ(std::u16string(received.GetText(u"opened_files.num_files")), u"1");
}

TEST(SolutionFile, ReadOnlyTargetIsRefusedAndKeptWhole) {
    GoldenSolution g;
    g.Build();
    std::string path = g.dir.Path("sln/Demo.qsln");
    std::string before = ReadBytes(path);
    chmod(path.c_str(), 0444);
    g.solution.SetName(u"Changed");
    g.solution.SetModified();
    CMemBuffer error;
    EXPECT_FALSE(g.solution.Save(nullptr, error));
    EXPECT_EQ(N(error.GetText()), "欲保存到的文件\"" + path + "\"为只读状态,请取消该文件的只读状态或者保存到另外的文件.");
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(g.solution.IsModified());

    // A read-only project file that the save must change fails the
    // solution's save the same way.
    chmod(path.c_str(), 0644);
    std::string project = g.dir.Path("sln/App/App.qprj");
    chmod(project.c_str(), 0444);
    g.app->GetSettings().Add(u"project.more", u"x");
    error.Free();
    EXPECT_FALSE(g.solution.Save(nullptr, error));
    EXPECT_NE(N(error.GetText()).find("保存项目文件\"" + project + "\"失败"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), before);
}

// A project file that already holds what the save would write is left
// alone, so a read-only one that nothing changed does not fail the save.
TEST(SolutionFile, AnUnchangedReadOnlyProjectFileIsLeftAlone) {
    GoldenSolution g;
    g.Build();
    CMemBuffer error;
    ASSERT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    std::string project = g.dir.Path("sln/App/App.qprj");
    std::string before = ReadBytes(project);
    chmod(project.c_str(), 0444);
    g.solution.SetName(u"Changed");
    EXPECT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(project), before);
    // A change of the project still needs the file.
    g.app->GetSettings().Add(u"project.more", u"x");
    EXPECT_FALSE(g.solution.Save(nullptr, error));
    EXPECT_EQ(ReadBytes(project), before);
    chmod(project.c_str(), 0644);
}

TEST(SolutionFile, AnsweringNoOnCloseWritesNothing) {
    GoldenSolution g;
    g.Build();
    std::string path = g.dir.Path("sln/Demo.qsln");
    std::string before = ReadBytes(path);
    g.solution.SetName(u"Changed");
    g.solution.SetModified();
    CMemBuffer error;
    EXPECT_TRUE(g.solution.WriteOnClose(MESSAGE_BOX_NO, false, nullptr, error));
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(g.solution.WriteOnClose(MESSAGE_BOX_YES, true, nullptr, error));  // saved already
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(g.solution.WriteOnClose(MESSAGE_BOX_YES, false, nullptr, error));
    EXPECT_NE(ReadBytes(path), before);
    EXPECT_NE(StoredText(path).find("name = Changed"), std::string::npos);
}

// Two IDEs have the solution open: A adds a document and saves; B, which
// changed nothing, saves and closes after A: the project file keeps A's
// document, and B's own change of the solution file is written as far as
// the file is unchanged since B read it.
TEST(SolutionFile, AnUnchangedModelLeavesFilesAnotherIdeWrote) {
    GoldenSolution g;
    g.Build();
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    const std::string project_file = g.dir.Path("sln/App/App.qprj");
    CQSolution a(&g.host), b(&g.host);
    CMemBuffer error;
    ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    CQProject* app = a.FindProjectByName(u"App");
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->AddDocFileByName(g.dir.UPath("sln/App/New.qpg"), error), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    const std::string written_by_a = ReadBytes(project_file);
    ASSERT_NE(StoredText(project_file).find("New.qpg"), std::string::npos);

    ASSERT_TRUE(b.WriteOnClose(0, false, nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(project_file), written_by_a);
    b.SetName(u"Renamed");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(project_file), written_by_a);
    EXPECT_NE(StoredText(g.dir.Path("sln/Demo.qsln")).find("name = Renamed"), std::string::npos);
}

// Another program adds to a project file rows that the model does not read
// (a document entry outside the counted ones, a file with no counterpart
// yet): a save of the IDE, which changed nothing of that project, keeps the
// file as the other program wrote it, although the model's form of it
// differs from the disk's.
TEST(SolutionFile, AnUnchangedProjectKeepsRowsAnotherProgramAddedThatTheModelDoesNotRead) {
    GoldenSolution g;
    g.Build();
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    const std::string project_file = g.dir.Path("sln/App/App.qprj");
    CQSolution b(&g.host);
    CMemBuffer error;
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    for (const char16_t* key : {u"root_filter.files.file9.file_name", u"root_filter.other.entry"}) {
        CUniqueTextPropertyTable raw;
        ASSERT_TRUE(raw.LoadFromFile(g.dir.UPath("sln/App/App.qprj").c_str()));
        raw.Add(key, u"其它程序.qpg");
        ASSERT_TRUE(raw.SaveToFile(g.dir.UPath("sln/App/App.qprj").c_str()));
    }
    const std::string written_by_other = ReadBytes(project_file);
    b.SetName(u"Renamed");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(project_file), written_by_other);
    ASSERT_TRUE(b.WriteOnClose(MESSAGE_BOX_YES, false, nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ReadBytes(project_file), written_by_other);
}

// Two IDEs have the solution open, each changes it, B after A. B answers
// No to the question about the solution file changed on disk: B takes A's
// changes (a project and a document of the solution added, a document and
// an empty filter of the solution removed, a build order changed) and keeps
// its own (a project renamed, and the active project with it, a project
// made), and the file holds both; B's next save asks nothing and keeps A's.
TEST(SolutionFile, NoToAChangedSolutionFileTakesBothSidesChanges) {
    GoldenSolution g;
    g.Build();
    CMemBuffer error;
    CQFilter& root = g.solution.GetRoot();
    Touch(g.dir.Path("sln/Notes.txt"));
    Touch(g.dir.Path("sln/Readme.txt"));
    for (const char* folder : {"sln/C", "sln/D"}) std::filesystem::create_directories(g.dir.Path(folder));
    ASSERT_NE(root.AddDocFile(g.dir.UPath("sln/Notes.txt")), nullptr);
    ASSERT_NE(root.AddChildFilter(u"Empty"), nullptr);
    ASSERT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    CQSolution a(&g.host), b(&g.host);
    ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());

    CQDocFile* notes = a.GetRoot().FindDocFileByPath(g.dir.UPath("sln/Notes.txt"));
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(a.GetRoot().DetachDocFile(notes));
    notes->Destroy();
    CQFilter* empty = a.GetRoot().FindFilterByName(u"Empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(a.GetRoot().DetachChildFilter(empty));
    empty->Destroy();
    ASSERT_NE(a.GetRoot().AddDocFile(g.dir.UPath("sln/Readme.txt")), nullptr);
    a.FindProjectByName(u"Lib")->SetBuildOrder(5);
    ASSERT_NE(a.GetRoot().CreateProject(&a, FakeProjectType(), u"C", g.dir.UPath("sln/C/C.qprj"), error), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());

    b.RenameProject(b.FindProjectByName(u"App"), u"App2");
    ASSERT_NE(b.GetRoot().CreateProject(&b, FakeProjectType(), u"D", g.dir.UPath("sln/D/D.qprj"), error), nullptr);
    CFakeUiServices ui;
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(b.GetRoot().FindDocFileByPath(g.dir.UPath("sln/Notes.txt")), nullptr);
    EXPECT_NE(b.GetRoot().FindDocFileByPath(g.dir.UPath("sln/Readme.txt")), nullptr);
    EXPECT_EQ(b.GetRoot().FindFilterByName(u"Empty"), nullptr);
    ASSERT_NE(b.FindProjectByName(u"Lib"), nullptr);
    EXPECT_EQ(b.FindProjectByName(u"Lib")->GetBuildOrder(), 5);
    EXPECT_EQ(b.FindProjectByName(u"Lib")->GetParent(), b.GetRoot().FindFilterByName(u"Group"));
    ASSERT_NE(b.FindProjectByName(u"C"), nullptr);
    EXPECT_FALSE(b.FindProjectByName(u"C")->IsUnavailable());
    EXPECT_NE(b.FindProjectByName(u"D"), nullptr);
    EXPECT_EQ(b.GetActiveProject(), b.FindProjectByName(u"App2"));
    const std::string text = StoredText(g.dir.Path("sln/Demo.qsln"));
    for (const char* held : {"Readme.txt", "C.qprj", "D.qprj", "active_project_name = App2", "build_order = 5"})
        EXPECT_NE(text.find(held), std::string::npos) << held;
    for (const char* gone : {"Notes.txt", "Empty"}) EXPECT_EQ(text.find(gone), std::string::npos) << gone;

    b.SetName(u"Renamed");
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    const std::string later = StoredText(g.dir.Path("sln/Demo.qsln"));
    for (const char* held : {"Readme.txt", "C.qprj", "D.qprj", "name = Renamed"})
        EXPECT_NE(later.find(held), std::string::npos) << held;
}

// The same, where A's new project has the name of B's new project: after
// No, A's entry stays in the file as an unavailable project of B, and B
// says why; B's own project is whole.
TEST(SolutionFile, NoKeepsAnotherIdesProjectWhoseNameIsTakenAsUnavailable) {
    GoldenSolution g;
    g.Build();
    for (const char* folder : {"sln/A", "sln/B"}) std::filesystem::create_directories(g.dir.Path(folder));
    CMemBuffer error;
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    CQSolution a(&g.host), b(&g.host);
    ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_NE(a.GetRoot().CreateProject(&a, FakeProjectType(), u"New", g.dir.UPath("sln/A/New.qprj"), error), nullptr);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQProject* own = b.GetRoot().CreateProject(&b, FakeProjectType(), u"New", g.dir.UPath("sln/B/New.qprj"), error);
    ASSERT_NE(own, nullptr);
    CFakeUiServices ui;
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_NE(N(ui.boxes[1].text).find("名称为\"New\"的项目已经存在"), std::string::npos) << N(ui.boxes[1].text);
    EXPECT_EQ(b.FindProjectByName(u"New"), own);
    EXPECT_FALSE(own->IsUnavailable());
    CQProject* theirs = b.GetRoot().FindProjectByFile(g.dir.UPath("sln/A/New.qprj"));
    ASSERT_NE(theirs, nullptr);
    EXPECT_TRUE(theirs->IsUnavailable());
    const std::string text = StoredText(g.dir.Path("sln/Demo.qsln"));
    for (const char* held : {"A\\\\New.qprj", "B\\\\New.qprj"}) EXPECT_NE(text.find(held), std::string::npos) << held;
}

// Three project files New.qprj in three filters that all carry New (each
// written by another program): the second and third are unavailable, each
// under a stand-in name that no other project of the solution carries
// (project names are unique across filters, not only among siblings).
TEST(SolutionFile, ProjectsUnavailableForATakenNameInDifferentFiltersGetNamesOfTheirOwn) {
    GoldenSolution g;
    g.Build();
    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    ASSERT_TRUE(solution.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    std::vector<std::u16string> files;
    for (const char* name : {"X", "Y", "Z"}) {
        std::filesystem::create_directories(g.dir.Path("sln/" + std::string(name)));
        CQFilter* place = solution.GetRoot().AddChildFilter(U(std::string("组") + name));
        ASSERT_NE(place, nullptr);
        files.push_back(g.dir.UPath("sln/" + std::string(name) + "/New.qprj"));
        ASSERT_NE(place->CreateProject(&solution, FakeProjectType(), U(name), files.back(), error), nullptr)
            << N(error.GetText());
    }
    ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    for (const std::u16string& file : files) {
        CSortedTextPropertyTable table;
        ASSERT_TRUE(table.LoadFromFile(file.c_str()));
        table.SetValue(u"root_filter.name", u"New");
        ASSERT_TRUE(table.SaveToFile(file.c_str()));
    }
    CQSolution fresh(&host);
    ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    std::vector<CQProject*> projects;
    fresh.GetRoot().CollectProjects(projects);
    std::set<std::u16string> names;
    int unavailable = 0;
    for (const CQProject* project : projects) {
        EXPECT_TRUE(names.insert(project->GetName()).second) << "two projects named " << N(project->GetName());
        unavailable += project->IsUnavailable() ? 1 : 0;
    }
    EXPECT_EQ(unavailable, 2);
    ASSERT_NE(fresh.FindProjectByName(u"New"), nullptr);
    EXPECT_EQ(fresh.FindProjectByName(u"New")->GetProjectFile(), files[0]);
}

namespace {
// B makes project New (in a folder that sorts before App's) and saves; A,
// which has not seen it, renames App to New (Lib's dependency follows) and
// answers 否: A holds B's New as unavailable, so A's solution file lists
// two project files that carry New.
class NameTakenOnBothSides : public ::testing::Test {
protected:
    void Start(bool lib_depends_on_new) {
        g.Build();
        std::filesystem::create_directories(g.dir.Path("sln/0New"));
        ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        made = b.GetRoot().CreateProject(&b, FakeProjectType(), u"New", g.dir.UPath("sln/0New/New.qprj"), error);
        ASSERT_NE(made, nullptr) << N(error.GetText());
        if (lib_depends_on_new) b.FindProjectByName(u"Lib")->SetDependencies({u"New"});
        ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());

        a.RenameProject(a.FindProjectByName(u"App"), u"New");
        SaveAnsweringNo(a);
        CQProject* theirs = a.GetRoot().FindProjectByFile(g.dir.UPath("sln/0New/New.qprj"));
        ASSERT_NE(theirs, nullptr);
        EXPECT_TRUE(theirs->IsUnavailable());
        EXPECT_EQ(CQProject::ReadProjectNameFromFile(g.dir.UPath("sln/App/App.qprj")), u"New");
    }

    void SaveAnsweringNo(CQSolution& solution) {
        CFakeUiServices ui;
        ui.answers = {MESSAGE_BOX_NO};
        ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    }

    GoldenSolution g;
    CMemBuffer error;
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    CQSolution a{&g.host}, b{&g.host};
    CQProject* made = nullptr;
};

// A means App's by Lib's dependency. B, answering 否 in turn, keeps App's
// name (New is taken here, said in the output pane) and reads Lib's
// dependency as A meant it, whichever of the two files comes first.
TEST_F(NameTakenOnBothSides, NoReadsTheNameAsTheOtherSideMeantIt) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    b.FindProjectByName(u"Lib")->SetBuildOrder(7);
    SaveAnsweringNo(b);
    CQProject* app = b.GetRoot().FindProjectByFile(g.dir.UPath("sln/App/App.qprj"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetName(), u"App");
    EXPECT_EQ(b.FindProjectByName(u"New"), made);
    std::string notes;
    for (const std::u16string& note : g.host.notes) notes += N(note) + "\n";
    EXPECT_NE(notes.find("项目保留名称\"App\""), std::string::npos) << notes;

    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution fresh(&host);
    ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    CQProject* lib = fresh.FindProjectByName(u"Lib");
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->GetDependencies(), std::vector<std::u16string>{u"App"});
    EXPECT_EQ(lib->GetBuildOrder(), 7);
    EXPECT_EQ(CQProject::ReadProjectNameFromFile(g.dir.UPath("sln/App/App.qprj")), u"App");
}

// Where B also made Lib depend on its New, A cannot name that project (New
// is App here): after 否 Lib depends on nothing rather than on App.
TEST_F(NameTakenOnBothSides, NoDropsADependencyOnTheProjectHeldAsUnavailable) {
    ASSERT_NO_FATAL_FAILURE(Start(true));
    EXPECT_EQ(a.FindProjectByName(u"Lib")->GetDependencies(), std::vector<std::u16string>{});
    const std::string text = StoredText(g.dir.Path("sln/Demo.qsln"));
    EXPECT_EQ(text.find("projects_dependent = New"), std::string::npos) << text;
}
// B makes its New the active project and saves (否). A renames its New to
// App2 and saves (否): the active project is B's New, which A holds as
// unavailable, by the name its file carries. B renames New to Newer and
// saves; A saves over it (是): the active project is written as Newer, the
// name that project's file carries now, not New, which names no project.
TEST_F(NameTakenOnBothSides, TheActiveProjectHeldAsUnavailableIsWrittenByTheNameItsFileCarriesNow) {
    ASSERT_NO_FATAL_FAILURE(Start(false));
    auto save = [&](CQSolution& side, int answer) {
        CFakeUiServices ui;
        ui.answers.assign(4, answer);
        ASSERT_TRUE(side.Save(nullptr, error)) << N(error.GetText());
    };
    ASSERT_TRUE(b.SetActiveProject(made));
    ASSERT_NO_FATAL_FAILURE(save(b, MESSAGE_BOX_NO));
    a.RenameProject(a.GetRoot().FindProjectByFile(g.dir.UPath("sln/App/App.qprj")), u"App2");
    ASSERT_NO_FATAL_FAILURE(save(a, MESSAGE_BOX_NO));
    EXPECT_EQ(a.GetActiveProject(), nullptr);
    b.RenameProject(made, u"Newer");
    ASSERT_NO_FATAL_FAILURE(save(b, MESSAGE_BOX_NO));
    a.SetModified();
    ASSERT_NO_FATAL_FAILURE(save(a, MESSAGE_BOX_YES));
    const std::string text = StoredText(g.dir.Path("sln/Demo.qsln"));
    EXPECT_NE(text.find("active_project_name = Newer"), std::string::npos) << text;
}
}  // namespace

// B renames one project to Star and saves. A, which has not read that,
// renames the same project to a name of its own and the other project to
// Star, and saves (否 throughout: its name stays where both renamed). B
// answers 否 in turn: the project B called Star takes A's name, and so the
// other takes Star, whichever project file is merged first; no name is kept
// for a name that the merge frees.
TEST(SolutionFile, NoTakesARenameIntoANameTheOtherSideFreedByItsOwnRename) {
    for (const bool app_first : {true, false}) {
        SCOPED_TRACE(app_first ? "B renames App" : "B renames Lib");
        GoldenSolution g;
        ASSERT_NO_FATAL_FAILURE(g.Build());
        const std::u16string path = g.dir.UPath("sln/Demo.qsln");
        const std::u16string app_file = g.dir.UPath("sln/App/App.qprj"), lib_file = g.dir.UPath("sln/Lib/Lib.qprj");
        const std::u16string& renamed_by_both = app_first ? app_file : lib_file;
        const std::u16string& other = app_first ? lib_file : app_file;
        CMemBuffer error;
        CQSolution a{&g.host}, b{&g.host};
        ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        b.RenameProject(b.GetRoot().FindProjectByFile(renamed_by_both), u"Star");
        ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
        a.RenameProject(a.GetRoot().FindProjectByFile(renamed_by_both), u"Seven");
        a.RenameProject(a.GetRoot().FindProjectByFile(other), u"Star");
        for (CQSolution* side : {&a, &b}) {
            CFakeUiServices ui;
            ui.answers.assign(4, MESSAGE_BOX_NO);
            side->SetModified();
            ASSERT_TRUE(side->Save(nullptr, error)) << N(error.GetText());
        }
        CFakeSolutionHost host(g.dir.UPath("program/"));
        CQSolution fresh(&host);
        ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        for (CQSolution* side : {&b, &fresh}) {
            SCOPED_TRACE(side == &b ? "the IDE that answered" : "read again");
            EXPECT_EQ(side->GetRoot().FindProjectByFile(renamed_by_both)->GetName(), u"Seven");
            EXPECT_EQ(side->GetRoot().FindProjectByFile(other)->GetName(), u"Star");
        }
        EXPECT_EQ(CQProject::ReadProjectNameFromFile(other), u"Star");
    }
}

// Two IDEs: A renames project App and saves (the project file, the active
// project and Lib's dependency say App2); B renames a document of App (the
// project file is written at once, as the solution pane does), maybe
// renames App itself, and answers 否 to every question about a changed
// file. A rename only A made is kept everywhere; where both renamed it,
// B's name is kept everywhere and the output pane names the project.
// Either way the solution and the project file agree on the name.
TEST(SolutionFile, NoKeepsTheOtherSidesRenameOfAProject) {
    struct Case {
        const char* what;
        const char16_t* own_rename;  // B's rename, or null
        const char16_t* expected;
    };
    const Case cases[] = {
        {"only the other side renamed it", nullptr, u"App2"},
        {"both renamed it", u"App3", u"App3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoldenSolution g;
        g.Build();
        const std::u16string path = g.dir.UPath("sln/Demo.qsln");
        CQSolution a(&g.host), b(&g.host);
        CMemBuffer error;
        ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        a.RenameProject(a.FindProjectByName(u"App"), u"App2");
        ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());

        CQProject* app = b.FindProjectByName(u"App");
        ASSERT_NE(app, nullptr);
        if (c.own_rename) b.RenameProject(app, c.own_rename);
        CQDocFile* main = app->FindDocFileInTree(g.dir.UPath("sln/App/src/Main.qpg"));
        ASSERT_NE(main, nullptr);
        main->SetFileName(g.dir.UPath("sln/App/src/Main2.qpg"));
        CFakeUiServices ui;
        ui.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO};
        ASSERT_TRUE(app->WriteProjectFile(error)) << N(error.GetText());
        ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
        EXPECT_EQ(app->GetName(), c.expected);
        EXPECT_EQ(b.GetActiveProject(), app);

        CFakeSolutionHost host(g.dir.UPath("program/"));
        CQSolution fresh(&host);
        ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
        CQProject* read = fresh.GetRoot().FindProjectByFile(g.dir.UPath("sln/App/App.qprj"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetName(), c.expected);
        EXPECT_EQ(fresh.GetSettings().GetActiveProjectName(), c.expected);
        ASSERT_NE(fresh.FindProjectByName(u"Lib"), nullptr);
        EXPECT_EQ(fresh.FindProjectByName(u"Lib")->GetDependencies(), std::vector<std::u16string>{c.expected});
        EXPECT_NE(read->FindDocFileInTree(g.dir.UPath("sln/App/src/Main2.qpg")), nullptr);
        EXPECT_EQ(read->FindDocFileInTree(g.dir.UPath("sln/App/src/Main.qpg")), nullptr);
        std::string notes;
        for (const std::u16string& note : g.host.notes) notes += N(note) + "\n";
        if (c.own_rename) {
            EXPECT_NE(notes.find("项目\"App3\"的名称在本处和别处都有修改"), std::string::npos) << notes;
        } else {
            EXPECT_EQ(notes, "");
        }
    }
}

namespace {
// A save that meets one question about a file changed on disk and answers 否.
void SaveAnsweringNoOnce(CQSolution& solution) {
    CMemBuffer error;
    CFakeUiServices ui;
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    ASSERT_EQ(ui.boxes.size(), 1u);
}

// The filter chain of a document below a project ("" directly in it).
std::string ChainOf(const CQFilter& top, const std::u16string& path) {
    TREE_PLACES places;
    gCollectTreePlaces(top, places);
    auto at = places.docs.find(path);
    return at == places.docs.end() ? "<none>" : N(at->second);
}
}  // namespace

// 否 merges a project file entry by entry and field by field: A moves a
// document into a filter, another out of one, and changes a document's
// setting and the project's options; B adds a document, removes an empty
// filter, and moves one document that A moved too. After B's 否 the file
// has A's moves and settings, B's document, B's removal and B's place for
// the document both moved, which the output pane names.
TEST(SolutionFile, NoToAChangedProjectFileMergesEachDocumentsPlace) {
    GoldenSolution g;
    g.Build();
    CMemBuffer error;
    ASSERT_NE(g.app->AddChildFilter(u"空"), nullptr);
    ASSERT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    const std::u16string main = g.dir.UPath("sln/App/src/Main.qpg"), form = g.dir.UPath("sln/App/ui/Form.qpg");
    const std::u16string res = g.dir.UPath("sln/App/res/b.qpg"), base = g.dir.UPath("program/lib/Base.qpg");
    CQSolution a(&g.host), b(&g.host);
    ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());

    CQProject* app_a = a.FindProjectByName(u"App");
    CQFilter* ui_a = app_a->FindFilterByName(u"界面");
    ASSERT_TRUE(ui_a->AdoptDocFile(app_a->FindDocFileInTree(main)));
    ASSERT_TRUE(app_a->AdoptDocFile(app_a->FindDocFileInTree(form)));
    ASSERT_TRUE(ui_a->AdoptDocFile(app_a->FindDocFileInTree(base)));
    app_a->FindDocFileInTree(res)->GetSettings().SetNeedCompile(true);
    app_a->GetSettings().Add(u"project.extra", u"1");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());

    CQProject* app_b = b.FindProjectByName(u"App");
    ASSERT_NE(app_b->AddDocFileByName(g.dir.UPath("sln/App/New.qpg"), error), nullptr);
    CQFilter* empty = app_b->FindFilterByName(u"空");
    ASSERT_TRUE(app_b->DetachChildFilter(empty));
    empty->Destroy();
    CQFilter* views = app_b->AddChildFilter(u"视图");
    ASSERT_TRUE(views->AdoptDocFile(app_b->FindDocFileInTree(base)));
    ASSERT_NO_FATAL_FAILURE(SaveAnsweringNoOnce(b));
    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution fresh(&host);
    ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    for (CQSolution* solution : {&b, &fresh}) {
        SCOPED_TRACE(solution == &b ? "the IDE that answered" : "read again");
        CQProject* app = solution->FindProjectByName(u"App");
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(ChainOf(*app, main), "界面");
        EXPECT_EQ(ChainOf(*app, form), "");
        EXPECT_EQ(ChainOf(*app, base), "视图");
        EXPECT_EQ(ChainOf(*app, g.dir.UPath("sln/App/New.qpg")), "");
        EXPECT_EQ(app->FindFilterByName(u"空"), nullptr);
        ASSERT_NE(app->FindDocFileInTree(res), nullptr);
        EXPECT_TRUE(app->FindDocFileInTree(res)->GetSettings().GetNeedCompile());
        EXPECT_EQ(N(app->GetSettings().GetText(u"project.extra")), "1");
        EXPECT_EQ(N(app->GetSettings().GetText(u"project.res_dir")), "res dir");
    }
    ASSERT_EQ(g.host.notes.size(), 1u);
    EXPECT_NE(N(g.host.notes[0]).find("文档\"" + N(base) + "\"所在的筛选器"), std::string::npos)
        << N(g.host.notes[0]);
}

// Two IDEs (a and b) on the solution sln/解决.qsln of a temporary folder.
class TwoIdesOnOneSolution : public ::testing::Test {
protected:
    std::u16string Path() const { return dir.UPath("sln/解决.qsln"); }
    // Reads the files into `fresh`, as a third IDE.
    void ReadAgain(CQSolution& fresh) const {
        CMemBuffer error;
        ASSERT_TRUE(fresh.ReadSolutionFile(Path(), nullptr, error)) << N(error.GetText());
    }

    CTempDir dir;
    CFakeSolutionHost host{dir.UPath("program/")};
    CQSolution a{&host}, b{&host};
    CFakeUiServices ui;
};

// Two IDEs on one solution whose project 项目二 holds 窗口二.qpg at its root,
// an empty filter 代码, 主窗口.qpg in the filter 源代码 and 系统.qpg in 系统.
// A document is renamed as the solution pane renames it: the file first,
// then the project file at once.
class RenamedOnOneSideMoved : public TwoIdesOnOneSolution {
protected:
    void SetUp() override {
        CMemBuffer error;
        std::filesystem::create_directories(dir.Path("sln/项目二"));
        CQSolution init(&host);
        ASSERT_TRUE(init.CreateNew(u"解决", Path(), error)) << N(error.GetText());
        CQProject* project = init.GetRoot().CreateProject(&init, FakeProjectType(), u"项目二",
                                                          dir.UPath("sln/项目二/项目二.qprj"), error);
        ASSERT_NE(project, nullptr) << N(error.GetText());
        ASSERT_NE(project->AddChildFilter(u"代码"), nullptr);
        for (const auto& [filter, name] : {std::pair<const char16_t*, const char*>{nullptr, "窗口二"},
                                           {u"源代码", "主窗口"},
                                           {u"系统", "系统"}}) {
            Touch(dir.Path("sln/项目二/" + std::string(name) + ".qpg"));
            CQFilter* place = filter ? project->AddChildFilter(filter) : project;
            ASSERT_NE(place->AddDocFileByName(Doc(name), error), nullptr) << N(error.GetText());
        }
        ASSERT_TRUE(init.Save(nullptr, error)) << N(error.GetText());
        for (CQSolution* side : {&a, &b}) ASSERT_TRUE(side->ReadSolutionFile(Path(), nullptr, error)) << N(error.GetText());
    }
    std::u16string Doc(const std::string& name) const { return dir.UPath("sln/项目二/" + name + ".qpg"); }
    static CQProject* Project(CQSolution& side) { return side.FindProjectByName(u"项目二") ? side.FindProjectByName(u"项目二") : side.FindProjectByName(u"项目甲"); }
    // Renames the document; the project file is written at once.
    void Rename(CQSolution& side, const std::string& from, const std::string& to) {
        CQDocFile* doc = Project(side)->FindDocFileInTree(Doc(from));
        ASSERT_NE(doc, nullptr);
        std::filesystem::rename(N(Doc(from)), N(Doc(to)));
        doc->SetFileName(Doc(to));
        CMemBuffer error;
        ASSERT_TRUE(Project(side)->WriteProjectFile(error)) << N(error.GetText());
    }
    static CQFilter* Filter(CQSolution& side, const char16_t* name) { return Project(side)->FindFilterByName(name); }
    // The filters of the project and the chain of each document, in b and
    // in a model that reads the files again.
    void Expect(const std::string& filters, const std::map<std::string, std::string>& docs) {
        CFakeSolutionHost fresh_host(dir.UPath("program/"));
        CQSolution fresh(&fresh_host);
        ASSERT_NO_FATAL_FAILURE(ReadAgain(fresh));
        for (CQSolution* side : {&b, &fresh}) {
            SCOPED_TRACE(side == &b ? "the IDE that answered" : "read again");
            CQProject* project = Project(*side);
            ASSERT_NE(project, nullptr);
            TREE_PLACES places;
            gCollectTreePlaces(*project, places);
            std::string found;
            for (const std::u16string& chain : places.filters) found += (found.empty() ? "" : " ") + N(chain);
            EXPECT_EQ(found, filters);
            std::map<std::string, std::string> listed;
            for (const auto& [path, chain] : places.docs) listed[N(gBaseNameOfPath(path))] = N(chain);
            EXPECT_EQ(listed, docs);
        }
    }
};

// A moves 窗口二 into 代码 and renames the project; B renames 窗口二 to 窗口乙
// and answers 否 for the project file: 窗口乙 in 代码, the project's new name.
TEST_F(RenamedOnOneSideMoved, NoKeepsTheOtherSidesMoveOfADocumentRenamedHere) {
    CMemBuffer error;
    ASSERT_TRUE(Filter(a, u"代码")->AdoptDocFile(Project(a)->FindDocFileInTree(Doc("窗口二"))));
    a.RenameProject(Project(a), u"项目甲");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_NO_FATAL_FAILURE(Rename(b, "窗口二", "窗口乙"));
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect("代码 源代码 系统", {{"窗口乙", "代码"}, {"主窗口", "源代码"}, {"系统", "系统"}}));
    EXPECT_NE(b.FindProjectByName(u"项目甲"), nullptr);
}

// The other way round: A renames 窗口二 to 窗口甲 (its project file written at
// once); B moves 窗口二 into 代码 and saves with 否: 窗口甲 in 代码, in B too.
TEST_F(RenamedOnOneSideMoved, NoTakesTheOtherSidesRenameOfADocumentMovedHere) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "窗口二", "窗口甲"));
    ASSERT_TRUE(Filter(b, u"代码")->AdoptDocFile(Project(b)->FindDocFileInTree(Doc("窗口二"))));
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("代码 源代码 系统", {{"窗口甲", "代码"}, {"主窗口", "源代码"}, {"系统", "系统"}}));
}

// A renames 主窗口 to MainA (its project file written at once); B renames the
// filter 源代码 to SrcB and saves with 否: SrcB holds MainA, and no filter
// 源代码 comes back.
TEST_F(RenamedOnOneSideMoved, NoPutsTheOtherSidesRenamedDocumentIntoTheFilterRenamedHere) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "主窗口", "MainA"));
    Filter(b, u"源代码")->SetName(u"SrcB");
    b.SetModified();
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("SrcB 代码 系统", {{"窗口二", ""}, {"MainA", "SrcB"}, {"系统", "系统"}}));
}

// The other way round: A renames the filter 源代码 to SrcA and saves; B
// renames 主窗口 to MainB and answers 否: SrcA holds MainB, in B too.
TEST_F(RenamedOnOneSideMoved, NoTakesTheOtherSidesRenameOfTheFilterOfADocumentRenamedHere) {
    CMemBuffer error;
    Filter(a, u"源代码")->SetName(u"SrcA");
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_NO_FATAL_FAILURE(Rename(b, "主窗口", "MainB"));
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect("SrcA 代码 系统", {{"窗口二", ""}, {"MainB", "SrcA"}, {"系统", "系统"}}));
}

// A renames the empty filter 代码 to 空码 and saves; B moves 窗口二 into 代码
// and answers 否: a filter is known by the name B knew, and the disk's
// version has no 代码, so 窗口二 goes into the nearest filter above (the
// project's root), no 代码 comes back, and the output pane says so.
TEST_F(RenamedOnOneSideMoved, NoPutsADocumentMovedIntoAFilterTheOtherSideRenamedIntoTheNearestAbove) {
    CMemBuffer error;
    Filter(a, u"代码")->SetName(u"空码");
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(Filter(b, u"代码")->AdoptDocFile(Project(b)->FindDocFileInTree(Doc("窗口二"))));
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("源代码 空码 系统", {{"窗口二", ""}, {"主窗口", "源代码"}, {"系统", "系统"}}));
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(N(host.notes[0]), N(u"文件\"" + dir.UPath("sln/项目二/项目二.qprj") + u"\"中的筛选器\"代码\"已在别处移除,本处放入其中的文档\"" +
                                  Doc("窗口二") + u"\"放入了\"(顶层)\"."));
}

// Both rename the empty filter 代码, A to 代码甲 and B to 代码乙; B answers
// 否: the disk's version has no filter of the name B knew, so B's rename is
// dropped, and the output names it; the filter is not doubled.
TEST_F(RenamedOnOneSideMoved, NoDropsThisSidesRenameOfAFilterTheOtherSideRenamedAndSaysSo) {
    CMemBuffer error;
    Filter(a, u"代码")->SetName(u"代码甲");
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    Filter(b, u"代码")->SetName(u"代码乙");
    b.SetModified();
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("代码甲 源代码 系统", {{"窗口二", ""}, {"主窗口", "源代码"}, {"系统", "系统"}}));
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_EQ(N(host.notes[0]), N(u"文件\"" + dir.UPath("sln/项目二/项目二.qprj") +
                                  u"\"中的筛选器\"代码\"已在别处移除,本处将其重命名为\"代码乙\"未能进行."));
}

// A takes out the empty filter 代码, makes 组乙 and moves 主窗口 into it;
// B makes a filter 组乙 too and answers 否: the one filter that went and the
// one that came are not a rename where B has a filter of the new one's name
// there; both made 组乙, which is one filter and holds 主窗口, and 代码 goes.
TEST_F(RenamedOnOneSideMoved, NoTakesNoRenameOfAnEmptyFilterIntoANameThisSideMadeThere) {
    CMemBuffer error;
    CQFilter* gone = Filter(a, u"代码");
    ASSERT_TRUE(gone->GetParent()->DetachChildFilter(gone));
    gone->Destroy();
    CQFilter* made = Project(a)->AddChildFilter(u"组乙");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->AdoptDocFile(Project(a)->FindDocFileInTree(Doc("主窗口"))));
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(Project(b)->AddChildFilter(u"组乙"), nullptr);
    b.SetModified();
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("源代码 系统 组乙", {{"窗口二", ""}, {"主窗口", "组乙"}, {"系统", "系统"}}));
}

// Both know an empty filter 组 of the solution. A takes it out and makes
// 组甲 with a new project 项目三 in it; B moves 项目二 into 组 and answers 否:
// the disk's version has no 组, so 项目二 goes into the nearest filter above
// (the solution's root), with a line; 项目三 stays in 组甲.
TEST_F(RenamedOnOneSideMoved, NoPutsAProjectMovedIntoASolutionFilterTheOtherSideTookOutIntoTheRoot) {
    CMemBuffer error;
    ASSERT_NE(a.GetRoot().AddChildFilter(u"组"), nullptr);
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(Path(), nullptr, error)) << N(error.GetText());
    CQFilter* gone = a.GetRoot().FindFilterByName(u"组");
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(gone->GetParent()->DetachChildFilter(gone));
    gone->Destroy();
    CQFilter* made = a.GetRoot().AddChildFilter(u"组甲");
    ASSERT_NE(made, nullptr);
    std::filesystem::create_directories(dir.Path("sln/项目三"));
    ASSERT_NE(made->CreateProject(&a, FakeProjectType(), u"项目三", dir.UPath("sln/项目三/项目三.qprj"), error), nullptr)
        << N(error.GetText());
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    CQFilter* place = b.GetRoot().FindFilterByName(u"组");
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(place->AdoptChildFilter(Project(b)));
    b.SetModified();
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    CFakeSolutionHost fresh_host(dir.UPath("program/"));
    CQSolution fresh(&fresh_host);
    ASSERT_NO_FATAL_FAILURE(ReadAgain(fresh));
    for (CQSolution* side : {&b, &fresh}) {
        SCOPED_TRACE(side == &b ? "the IDE that answered" : "read again");
        TREE_PLACES places;
        gCollectTreePlaces(side->GetRoot(), places);
        std::map<std::string, std::string> projects;
        for (const auto& [file, chain] : places.projects) projects[N(gBaseNameOfPath(file))] = N(chain);
        EXPECT_EQ(projects, (std::map<std::string, std::string>{{"项目二", ""}, {"项目三", "组甲"}}));
    }
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_NE(N(host.notes[0]).find(N(u"中的筛选器\"组\"已在别处移除,本处放入其中的项目\"项目二\"放入了\"(顶层)\".")),
              std::string::npos)
        << N(host.notes[0]);
}

// A moves 主窗口 to the project's root and 窗口二 into 源代码, then swaps
// their names through a third (the project file written at once each
// time): its project file comes back byte for byte to what B knows, with
// each name on the other file. B, which changed nothing of the project,
// saves: each entry follows its file, and takes the place A gave it.
TEST_F(RenamedOnOneSideMoved, TheOtherSidesSwapOfTwoMovedFilesIsTakenWithTheirPlaces) {
    CMemBuffer error;
    std::string before;
    ASSERT_TRUE(gReadWholeFile(dir.UPath("sln/项目二/项目二.qprj"), before));
    ASSERT_TRUE(Project(a)->AdoptDocFile(Project(a)->FindDocFileInTree(Doc("主窗口"))));
    ASSERT_TRUE(Filter(a, u"源代码")->AdoptDocFile(Project(a)->FindDocFileInTree(Doc("窗口二"))));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "窗口二", "临时"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "主窗口", "窗口二"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "临时", "主窗口"));
    std::string after;
    ASSERT_TRUE(gReadWholeFile(dir.UPath("sln/项目二/项目二.qprj"), after));
    ASSERT_EQ(after, before);
    FILE_ID moved_to_root;
    ASSERT_TRUE(gFileIdOf(Doc("窗口二"), moved_to_root));
    ASSERT_NE(b.GetRoot().AddChildFilter(u"组"), nullptr);
    b.SetModified();
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_NO_FATAL_FAILURE(Expect("代码 源代码 系统", {{"窗口二", ""}, {"主窗口", "源代码"}, {"系统", "系统"}}));
    FILE_ID at_root;
    ASSERT_TRUE(gFileIdOf(Doc("窗口二"), at_root));
    EXPECT_TRUE(at_root == moved_to_root);
}

// A takes the filter 源代码 out with 主窗口 in it; B makes a filter 新组
// inside 源代码 and answers 否: 主窗口 goes, and 新组 goes into the nearest
// filter above that the disk's version has (the project's root), with a
// line.
TEST_F(RenamedOnOneSideMoved, NoPutsAFilterThisSideMadeInsideOneTheOtherSideTookOutIntoTheNearestAbove) {
    CMemBuffer error;
    CQFilter* gone = Filter(a, u"源代码");
    ASSERT_TRUE(gone->GetParent()->DetachChildFilter(gone));
    gone->Destroy();
    a.SetModified();
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NE(Filter(b, u"源代码")->AddChildFilter(u"新组"), nullptr);
    b.SetModified();
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect("代码 新组 系统", {{"窗口二", ""}, {"系统", "系统"}}));
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_NE(N(host.notes[0]).find(N(u"中的筛选器\"源代码\"已在别处移除,本处放入其中的筛选器\"新组\"放入了\"(顶层)\".")),
              std::string::npos)
        << N(host.notes[0]);
}

// A swaps the names of 窗口二 (at the project's root) and 主窗口 (in 源代码)
// through a third name; B, which has not read A's project file, moves
// 窗口二 into 代码 and answers 否. B moved a file, not a name: the file that
// A named 主窗口 ends in 代码, and 源代码 keeps its own file, now 窗口二.
TEST_F(RenamedOnOneSideMoved, NoMovesTheFileThisSideMovedWhereTheOtherSideSwappedNames) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(Rename(a, "窗口二", "临时"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "主窗口", "窗口二"));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "临时", "主窗口"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(Filter(b, u"代码")->AdoptDocFile(Project(b)->FindDocFileInTree(Doc("窗口二"))));
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(Expect("代码 源代码 系统", {{"主窗口", "代码"}, {"窗口二", "源代码"}, {"系统", "系统"}}));
}

// Each side changes another option of the project: both stay.
TEST_F(RenamedOnOneSideMoved, NoKeepsEachSidesChangeOfAnotherProjectOption) {
    CMemBuffer error;
    Project(a)->GetSettings().SetValue(u"project.a", u"甲");
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    Project(b)->GetSettings().SetValue(u"project.b", u"乙");
    ui.answers = {MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    EXPECT_EQ(ui.boxes.size(), 1u);
    CFakeSolutionHost fresh_host(dir.UPath("program/"));
    CQSolution fresh(&fresh_host);
    ASSERT_TRUE(fresh.ReadSolutionFile(Path(), nullptr, error)) << N(error.GetText());
    for (CQSolution* side : {&b, &fresh}) {
        EXPECT_EQ(N(Project(*side)->GetSettings().GetText(u"project.a")), "甲");
        EXPECT_EQ(N(Project(*side)->GetSettings().GetText(u"project.b")), "乙");
    }
}

// Two IDEs on one solution of two projects: 项目一 holds 窗口.qpg and
// 其他.qpg, 项目二 holds 说明.qpg. One side moves 窗口 into 项目二, the other
// renames it (the file first, then its project file at once, as the
// solution pane does). A save that asks no question follows no rename of
// the other program's: the mover's 项目二 lists the name it knew; the
// other program's rename comes in only through the merge of a file it
// changed.
class RenamedOnOneSideMovedToAnotherProject : public TwoIdesOnOneSolution {
protected:
    void SetUp() override {
        CMemBuffer error;
        CQSolution init(&host);
        std::filesystem::create_directories(dir.Path("sln"));
        ASSERT_TRUE(init.CreateNew(u"解决", Path(), error)) << N(error.GetText());
        for (const auto& [name, docs] : {std::pair<std::string, std::vector<std::string>>{"项目一", {"窗口", "其他"}},
                                         {"项目二", {"说明"}}}) {
            std::filesystem::create_directories(dir.Path("sln/" + name));
            CQProject* project = init.GetRoot().CreateProject(&init, FakeProjectType(), U(name),
                                                              dir.UPath("sln/" + name + "/" + name + ".qprj"), error);
            ASSERT_NE(project, nullptr) << N(error.GetText());
            for (const std::string& doc : docs) {
                Touch(dir.Path("sln/" + name + "/" + doc + ".qpg"));
                ASSERT_NE(project->AddDocFileByName(dir.UPath("sln/" + name + "/" + doc + ".qpg"), error), nullptr);
            }
        }
        ASSERT_TRUE(init.Save(nullptr, error)) << N(error.GetText());
        for (CQSolution* side : {&a, &b}) ASSERT_TRUE(side->ReadSolutionFile(Path(), nullptr, error)) << N(error.GetText());
    }
    std::u16string Doc(const std::string& name) const { return dir.UPath("sln/项目一/" + name + ".qpg"); }
    static CQProject* Project(CQSolution& side, const char16_t* name) { return side.FindProjectByName(name); }
    void MoveToSecond(CQSolution& side) {
        CQDocFile* doc = Project(side, u"项目一")->FindDocFileInTree(Doc("窗口"));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(Project(side, u"项目二")->AdoptDocFile(doc));
    }
    // (and 项目一 taken out of the solution)
    void MoveToSecondAndRemoveFirst(CQSolution& side) {
        ASSERT_NO_FATAL_FAILURE(MoveToSecond(side));
        CQProject* first = Project(side, u"项目一");
        side.RemoveProject(first);
        ASSERT_TRUE(first->GetParent()->DetachChildFilter(first));
        first->Destroy();
    }
    // Renames a document of 项目一 (or of 项目二, where it is); its project
    // file is written at once.
    void Rename(CQSolution& side, const std::string& from, const std::string& to) {
        CQDocFile* doc = side.GetRoot().FindDocFileInTree(Doc(from));
        ASSERT_NE(doc, nullptr);
        std::filesystem::rename(N(Doc(from)), N(Doc(to)));
        doc->SetFileName(Doc(to));
        CMemBuffer error;
        ASSERT_TRUE(doc->GetParent()->GetProject()->WriteProjectFile(error)) << N(error.GetText());
    }
    // The documents each project lists (by name), in `side` and in a model
    // that reads the files again.
    void Expect(CQSolution& side, const std::map<std::string, std::set<std::string>>& projects) {
        CFakeSolutionHost fresh_host(dir.UPath("program/"));
        CQSolution fresh(&fresh_host);
        ASSERT_NO_FATAL_FAILURE(ReadAgain(fresh));
        for (CQSolution* model : {&side, &fresh}) {
            SCOPED_TRACE(model == &side ? "the IDE" : "read again");
            std::vector<CQProject*> all;
            model->CollectProjects(all);
            std::map<std::string, std::set<std::string>> listed;
            for (const CQProject* project : all) {
                std::vector<CQDocFile*> docs;
                project->CollectDocFiles(docs);
                std::set<std::string>& names = listed[N(project->GetName())];
                for (const CQDocFile* doc : docs) names.insert(N(gBaseNameOfPath(doc->GetPath())));
            }
            EXPECT_EQ(listed, projects);
        }
    }
};

// A moves 窗口 into 项目二 and renames 其他 to 其他甲 (项目一 written at once,
// without 窗口); B renames 窗口 to 窗口乙 and answers 否 for 项目一, which
// keeps 窗口乙 there (the other program took it out, this IDE renamed it).
// A's save takes B's 项目一 whole (A changed nothing of it since) and
// writes its 项目二 as it holds it, with the name A knew.
TEST_F(RenamedOnOneSideMovedToAnotherProject, TheMoverKeepsItsMoveAndTheRenamedDocumentStaysWhereItWasRenamed) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(MoveToSecond(a));
    ASSERT_NO_FATAL_FAILURE(Rename(a, "其他", "其他甲"));
    ui.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO, MESSAGE_BOX_NO};
    ASSERT_NO_FATAL_FAILURE(Rename(b, "窗口", "窗口乙"));
    EXPECT_EQ(ui.boxes.size(), 1u);
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, {{"项目一", {"其他甲", "窗口乙"}}, {"项目二", {"窗口", "说明"}}}));
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(b, {{"项目一", {"其他甲", "窗口乙"}}, {"项目二", {"窗口", "说明"}}}));
}

// As above, and then B renames 窗口乙 again to 窗口丙 (项目一 written at once,
// 否 keeping the renamed document there once more): A's save takes 项目一
// as B wrote it and follows neither rename in 项目二.
TEST_F(RenamedOnOneSideMovedToAnotherProject, TheMoverFollowsNoSecondRenameInTheOldProject) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(MoveToSecond(a));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "窗口", "窗口乙"));
    ui.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO, MESSAGE_BOX_NO, MESSAGE_BOX_NO};
    ASSERT_NO_FATAL_FAILURE(Rename(a, "其他", "其他甲"));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "窗口乙", "窗口丙"));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, {{"项目一", {"其他甲", "窗口丙"}}, {"项目二", {"窗口", "说明"}}}));
}

// A moves 窗口 into 项目二 and removes 项目一 from the solution; B renames
// 窗口 to 窗口乙 (only 项目一 written, which A no longer lists). A's save,
// which asks nothing about 项目二, lists the name A knew: no rename is
// guessed from the folder.
TEST_F(RenamedOnOneSideMovedToAnotherProject, TheMoverTakesNoRenameInAProjectItRemoved) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(MoveToSecondAndRemoveFirst(a));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "窗口", "窗口乙"));
    ui.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO, MESSAGE_BOX_NO};
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(a, {{"项目二", {"窗口", "说明"}}}));
}

// A moves 窗口 into 项目二, removes 项目一 from the solution and saves (项目一's
// file still lists 窗口), then renames 窗口 to 窗口甲 (项目二 written at once).
// B, which still holds 项目一, renames 其他 there (项目一 written at once)
// and the project to 项目乙, and saves with 否: 项目二 lists 窗口甲, and
// 项目乙, which B changed and so keeps, lists 窗口 as its file (never
// written by A after the move) does.
TEST_F(RenamedOnOneSideMovedToAnotherProject, TheOtherSideKeepsTheOldNameOfADocumentMovedAwayInAProjectItKept) {
    CMemBuffer error;
    ASSERT_NO_FATAL_FAILURE(MoveToSecondAndRemoveFirst(a));
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Rename(a, "窗口", "窗口甲"));
    ASSERT_NO_FATAL_FAILURE(Rename(b, "其他", "其他乙"));
    b.RenameProject(Project(b, u"项目一"), u"项目乙");
    ui.answers = {MESSAGE_BOX_NO, MESSAGE_BOX_NO, MESSAGE_BOX_NO};
    ASSERT_TRUE(b.Save(nullptr, error)) << N(error.GetText());
    ASSERT_NO_FATAL_FAILURE(Expect(b, {{"项目乙", {"其他乙", "窗口"}}, {"项目二", {"窗口甲", "说明"}}}));
}

// The same at the level of the solution file: A moves a document of the
// solution into a filter and drops Lib's dependency; B changes Lib's build
// order and moves App into Group. After B's 否 the file and B have all
// four changes.
TEST(SolutionFile, NoToAChangedSolutionFileMergesEachEntrysFields) {
    GoldenSolution g;
    g.Build();
    CMemBuffer error;
    Touch(g.dir.Path("sln/Notes.txt"));
    ASSERT_NE(g.solution.GetRoot().AddDocFile(g.dir.UPath("sln/Notes.txt")), nullptr);
    ASSERT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    const std::u16string path = g.dir.UPath("sln/Demo.qsln");
    CQSolution a(&g.host), b(&g.host);
    ASSERT_TRUE(a.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    ASSERT_TRUE(b.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());

    CQFilter* docs = a.GetRoot().AddChildFilter(u"Docs");
    ASSERT_TRUE(docs->AdoptDocFile(a.GetRoot().FindDocFileByPath(g.dir.UPath("sln/Notes.txt"))));
    a.FindProjectByName(u"Lib")->SetDependencies({});
    ASSERT_TRUE(a.Save(nullptr, error)) << N(error.GetText());

    b.FindProjectByName(u"Lib")->SetBuildOrder(7);
    ASSERT_TRUE(b.GetRoot().FindFilterByName(u"Group")->AdoptChildFilter(b.FindProjectByName(u"App")));
    ASSERT_NO_FATAL_FAILURE(SaveAnsweringNoOnce(b));
    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution fresh(&host);
    ASSERT_TRUE(fresh.ReadSolutionFile(path, nullptr, error)) << N(error.GetText());
    for (CQSolution* solution : {&b, &fresh}) {
        SCOPED_TRACE(solution == &b ? "the IDE that answered" : "read again");
        EXPECT_EQ(ChainOf(solution->GetRoot(), g.dir.UPath("sln/Notes.txt")), "Docs");
        CQProject* lib = solution->FindProjectByName(u"Lib");
        ASSERT_NE(lib, nullptr);
        EXPECT_TRUE(lib->GetDependencies().empty());
        EXPECT_EQ(lib->GetBuildOrder(), 7);
        ASSERT_NE(solution->FindProjectByName(u"App"), nullptr);
        EXPECT_EQ(solution->FindProjectByName(u"App")->GetParent(), solution->GetRoot().FindFilterByName(u"Group"));
    }
    EXPECT_TRUE(g.host.notes.empty());
}

// The merge finds a document this IDE added, which the other program
// renamed, by its file in its folder: a file that has that inode now but
// another birth time (a new file, such as a project file written anew,
// that took the inode of a document replaced by a save) is not it.
TEST(SolutionFile, AFileFoundInItsFolderIsTheFileByItsBirthTimeToo) {
    CTempDir dir;
    std::filesystem::create_directories(dir.Path("项目"));
    WriteTableFile(dir.Path("项目/文档.qpg"), "");
    FILE_ID id;
    ASSERT_TRUE(gFileIdOf(dir.UPath("项目/文档.qpg"), id));
    std::filesystem::rename(dir.Path("项目/文档.qpg"), dir.Path("项目/改名.qpg"));
    EXPECT_EQ(N(treechains::FindFileInFolder(dir.UPath("项目/"), id)), dir.Path("项目/改名.qpg"));
    if (id.birth == 0) GTEST_SKIP() << "the file system keeps no birth time";
    FILE_ID other = id;
    other.birth += 1;  // (the inode as a later file has it)
    EXPECT_EQ(N(treechains::FindFileInFolder(dir.UPath("项目/"), other)), "");
}

TEST(SolutionFile, StoredPathsAcceptBothSeparators) {
    CTempDir dir;
    WriteTableFile(dir.Path("Demo.qsln"),
                   "doc_format_version = 1\nname = Demo\nroot_filter.name = root\n"
                   "root_filter.child_filter.num_child_filters = 1\n"
                   "root_filter.child_filter.filter1.project_file_name = \"sub/P/P.qprj\"\n"
                   "root_filter.child_filter.filter1.type = project\n");
    WriteTableFile(dir.Path("sub/P/P.qprj"),
                   "doc_format_version = 1\nproject_identifier = \"test.project.fake.1\"\n"
                   "root_filter.name = P\nroot_filter.files.num_files = 3\n"
                   "root_filter.files.file1.file_name = \"src\\\\a.qpg\"\n"
                   "root_filter.files.file2.file_name = \"src/b.qpg\"\n"
                   "root_filter.files.file3.file_name = \"..\\\\..\\\\shared/c.qpg\"\n");
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.ReadSolutionFile(dir.UPath("Demo.qsln"), nullptr, error)) << N(error.GetText());
    CQProject* p = solution.FindProjectByName(u"P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetProjectFile(), dir.UPath("sub/P/P.qprj"));
    ASSERT_EQ(p->GetDocFileCount(), 3);
    EXPECT_EQ(p->GetDocFile(0)->GetPath(), dir.UPath("sub/P/src/a.qpg"));
    EXPECT_EQ(p->GetDocFile(1)->GetPath(), dir.UPath("sub/P/src/b.qpg"));
    EXPECT_EQ(p->GetDocFile(2)->GetPath(), dir.UPath("shared/c.qpg"));
}

TEST(SolutionFile, CountsAboveTheLimitsFailTheLoad) {
    struct Case {
        const char* rows;
        bool loads;
    };
    const Case cases[] = {
        {"files.num_files = 65536\n", false},
        {"child_filter.num_child_filters = 256\n", false},
        {"files.num_files = -1\n", false},
        {"child_filter.num_child_filters = 0\n", true},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        CFakeSolutionHost host(dir.UPath("program/"));
        CQSolution solution(&host);
        CSortedTextPropertyTable table;
        std::u16string text = U(std::string("name = F\n") + c.rows);
        ASSERT_EQ(table.LoadFromText(text.data(), text.data() + text.size()), 1);
        CQFilter filter(nullptr, u"未知");
        filter.SetSolution(&solution);
        CMemBuffer error;
        EXPECT_EQ(filter.Load(u"", table, &solution, u"", error), c.loads) << c.rows;
    }
}

// A read-only solution that is saved unchanged (as a build saves it first)
// is left alone and the save succeeds; a change to it is refused with the
// read-only message, and the file keeps its bytes.
TEST(SolutionFile, AnUnchangedReadOnlySolutionSavesWithoutWriting) {
    GoldenSolution g;
    g.Build();
    const std::string path = g.dir.Path("sln/Demo.qsln");
    const std::string before = ReadBytes(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CMemBuffer error;
    EXPECT_TRUE(g.solution.Save(nullptr, error)) << N(error.GetText());
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, st.st_ino);  // not replaced
    EXPECT_EQ(ReadBytes(path), before);

    g.solution.SetName(u"Changed");
    EXPECT_FALSE(g.solution.Save(nullptr, error));
    EXPECT_NE(N(error.GetText()).find("为只读状态"), std::string::npos);
    EXPECT_EQ(ReadBytes(path), before);
    chmod(path.c_str(), 0644);
}

// Opening a solution removes what saves that a crash cut short left beside
// the solution, its projects and its documents; other files stay.
TEST(SolutionFile, OpeningASolutionRemovesStaleTemporaryFiles) {
    GoldenSolution g;
    g.Build();
    const pid_t ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const std::string stale = ".tessor-save-" + std::to_string(ended) + "-Qw12Er";
    const std::vector<std::string> folders = {"sln/", "sln/App/", "sln/Lib/", "sln/App/ui/", "program/lib/",
                                              "sln/_int/App/_int/release/src/", "sln/_int/App/release/linker/"};
    for (const std::string& folder : folders) {
        std::filesystem::create_directories(g.dir.Path(folder));
        Touch(g.dir.Path(folder + stale), std::string(1 << 20, 'x'));
        Touch(g.dir.Path(folder + "keep.txt"));
    }
    CFakeSolutionHost host(g.dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    ASSERT_TRUE(solution.ReadSolutionFile(g.dir.UPath("sln/Demo.qsln"), nullptr, error)) << N(error.GetText());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(std::filesystem::exists(g.dir.Path(folder + stale)));
        EXPECT_TRUE(std::filesystem::exists(g.dir.Path(folder + "keep.txt")));
    }
}

// A backslash in a folder's name is a character of the name: with folders
// "X\Y" and "X/Y" each holding a copy of a solution, the path "X\Y/..."
// (also relative to the current folder) opens X\Y's solution and its
// documents, and what is saved goes there; the stored paths inside the
// files still have '\' for their separators.
TEST(SolutionFile, ABackslashInAFolderNameIsKept) {
    CTempDir dir;
    for (const std::string top : {"X\\Y/", "X/Y/"}) {
        WriteBytes(dir.Path(top + "sln/Demo.qsln"), Golden("Demo.qsln"));
        WriteBytes(dir.Path(top + "sln/App/App.qprj"), Golden("App.qprj"));
        WriteBytes(dir.Path(top + "sln/Lib/Lib.qprj"), Golden("Lib.qprj"));
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    CFakeSolutionHost host(dir.UPath("program/"));
    CQSolution solution(&host);
    CMemBuffer error;
    const bool read = solution.ReadSolutionFile(u"X\\Y/sln/Demo.qsln", nullptr, error);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(read) << N(error.GetText());
    EXPECT_EQ(solution.GetPath(), dir.UPath("X\\Y/sln/Demo.qsln"));
    CQProject* app = solution.FindProjectByName(u"App");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetProjectFile(), dir.UPath("X\\Y/sln/App/App.qprj"));
    ASSERT_GE(app->GetDocFileCount(), 3);
    EXPECT_EQ(app->GetDocFile(1)->GetPath(), dir.UPath("X\\Y/sln/App/a.QPG"));
    EXPECT_EQ(app->GetDocFile(2)->GetPath(), dir.UPath("X\\Y/sln/App/res/b.qpg"));
    EXPECT_EQ(gMakeAbsoluteStoredPath(u"..\\Lib\\Lib.qprj", dir.UPath("X\\Y/sln/App/").c_str()),
              dir.UPath("X\\Y/sln/Lib/Lib.qprj"));

    // a save goes into X\Y and leaves X/Y as it was
    const std::string other_before = ReadBytes(dir.Path("X/Y/sln/Demo.qsln"));
    solution.SetName(u"Changed");
    ASSERT_TRUE(solution.Save(nullptr, error)) << N(error.GetText());
    EXPECT_NE(StoredText(dir.Path("X\\Y/sln/Demo.qsln")).find("Changed"), std::string::npos);
    EXPECT_EQ(ReadBytes(dir.Path("X/Y/sln/Demo.qsln")), other_before);
    EXPECT_NE(StoredText(dir.Path("X\\Y/sln/Demo.qsln")).find("App\\\\App.qprj"), std::string::npos)
        << StoredText(dir.Path("X\\Y/sln/Demo.qsln"));
}
