// Build, clean and run: the numbered output lines, the working folders and
// what a build may delete.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "ide/core/buildcommands.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qsolution.h"
#include "platform/fileio.h"
#include "platform/wtext.h"
#include "solutiontest.h"
#include "tests/common/unremovable.h"

using namespace solution_test;

namespace {

// Records what reaches the output pane, page by page.
class CRecordingSink : public IOutputSink {
public:
    void AppendOutputLine(int page, const char16_t* text, void*, int64_t, intptr_t) override {
        lines[page].push_back(N(text));
    }
    void Beep() override {}
    std::map<int, std::vector<std::string>> lines;
};

// Answers the clean question and counts the boxes.
class CAnsweringBoxes : public IMessageBoxService {
public:
    CAnsweringBoxes() { previous_ = gSetMessageBoxService(this); }
    ~CAnsweringBoxes() { gSetMessageBoxService(previous_); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override {
        texts.push_back(N(request.text));
        default_answers.push_back(request.default_answer);
        return answer;
    }
    void Beep(MessageBoxKind) override {}
    int answer = MESSAGE_BOX_NO;
    std::vector<std::string> texts;
    std::vector<int> default_answers;

private:
    IMessageBoxService* previous_;
};

// What a compiler saw of one request (the texts live only during the call).
struct SEEN_REQUEST {
    const PROJECT_TYPE* type;
    int32_t release;
    int64_t rebuild, short_names, quiet;
    std::string solution_folder, project_folder, plugin_folder;
    std::string object_folder, library_object_folder, debug_info_folder, target_project_folder, output_folder;
    std::string set_aside_project_folder;
    bool set_aside_holds_old_java;  // "src/Old.java" there during the call
};

// A project type's compiler and debugger in this process. A project fails
// when its name is listed; a successful build with a result record leaves
// "<name>.apk" in the output folder.
class CFakeProjectPlugin : public CComObject, public IComProjectCompiler, public IComProjectDebuger {
public:
    explicit CFakeProjectPlugin(CHostOutput& output) : output_(output) {}
    bool CompileProject(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) override {
        const COMPILE_REQUEST& r = info->request;
        std::u16string name = r.project_name;
        compiled.push_back(N(name));
        requests.push_back({r.project_type, r.release, r.rebuild, r.short_names, r.quiet, N(r.solution_folder),
                            N(r.project_folder), N(r.plugin_data_folder), N(r.object_folder),
                            N(r.library_object_folder), N(r.debug_info_folder), N(r.target_project_folder),
                            N(r.output_folder), N(r.set_aside_project_folder),
                            std::filesystem::exists(N(r.set_aside_project_folder) + "src/Old.java")});
        if (while_compiling) while_compiling();
        if (failing.count(N(name))) {
            output_.OutputMessage(nullptr, u"", 0, 3, (name + u" broke").c_str(), -1, 0);
            return false;
        }
        if (result && !leave_no_result) {
            std::u16string apk = std::u16string(r.output_folder) + name + u".apk";
            Touch(N(apk), "built " + std::to_string(compiled.size()));
            std::copy(apk.begin(), apk.end(), result->result.result_path);
        }
        return true;
    }
    bool StartDebug(CProjectCompileInfoObject* info, CCompileResultInfoObject* result) override {
        started.push_back(N(result->result.result_path));
        if (while_starting) while_starting();
        started_bytes.push_back(ReadBytes(started.back()));
        return start_ok;
    }
    int32_t GetDebugState() override { return 0; }
    void StopDebug() override { ++stops; }
    void SetDebugListener(IDebugListener*) override {}
    IDebugListener* GetDebugListener() override { return nullptr; }

    std::set<std::string> failing;
    bool leave_no_result = false;
    bool start_ok = true;
    std::vector<std::string> compiled;
    std::vector<SEEN_REQUEST> requests;
    std::vector<std::string> started;
    std::vector<std::string> started_bytes;  // of the file started, once `while_starting` has run
    std::function<void()> while_starting;    // runs in each StartDebug (the device list, the chooser)
    std::function<void()> while_compiling;   // runs in each CompileProject, before it writes anything
    int stops = 0;

private:
    CHostOutput& output_;
};

class CFakeBuildHost : public IBuildHost {
public:
    CQSolution* GetBuildSolution() override { return solution; }
    const PROJECT_TYPE_SUPPORTER* FindProjectTypeSupporter(const PROJECT_TYPE* type) override {
        return type == supporter.type ? &supporter : nullptr;
    }
    std::u16string GetPluginModuleFolder(CComObject* plugin) override { return plugin ? module_folder : u""; }
    CHostOutput& GetBuildOutput() override { return output; }
    void ClearOutputPage(int page) override {
        sink.lines[page].clear();
        events.push_back("clear " + std::to_string(page));
    }
    void ShowOutputPage(int page) override { events.push_back("show " + std::to_string(page)); }
    bool SaveAllBeforeBuild(CQProject*, std::u16string& why) override {
        ++saves;
        if (!save_ok) {
            // as the IDE's save gives it; `save_errno_left` stands for an
            // errno that some other call left behind
            if (save_error && save_error != ECANCELED) why = gSystemErrorText(save_error);
            errno = save_errno_left ? save_errno_left : save_error;
        }
        return save_ok;
    }
    bool GetNameConfuse() override { return true; }
    CQProject* GetActiveProject() override { return solution ? solution->GetActiveOrFirstProject() : nullptr; }

    CQSolution* solution = nullptr;
    PROJECT_TYPE_SUPPORTER supporter;
    std::u16string module_folder;
    CHostOutput output;
    CRecordingSink sink;
    std::vector<std::string> events;
    int saves = 0;
    bool save_ok = true;
    int save_error = 0;
    int save_errno_left = 0;
};

// sln/S.qsln with projects A, B and C (build orders 1..3; B depends on C
// unless told otherwise) and the fake plug-in behind their type.
struct BuildWorld {
    BuildWorld() : solution_host(dir.UPath("program/")), solution(&solution_host), plugin(host.output) {
        std::filesystem::create_directories(dir.Path("sln"));
        CMemBuffer error;
        EXPECT_TRUE(solution.CreateNew(u"S", dir.UPath("sln/S.qsln"), error));
        host.solution = &solution;
        host.output.SetSink(&host.sink);
        host.supporter.type = FakeProjectType();
        host.supporter.plugin = &plugin;
        host.supporter.compiler = &plugin;
        host.supporter.debugger = &plugin;
        host.module_folder = dir.UPath("program/plugins/");
    }
    CQProject* Add(const char* name, int32_t order) {
        std::string folder = std::string("sln/") + name;
        std::filesystem::create_directories(dir.Path(folder));
        CMemBuffer error;
        CQProject* p = solution.GetRoot().CreateProject(&solution, FakeProjectType(), U(name),
                                                        dir.UPath(folder + "/" + name + ".qprj"), error);
        p->SetBuildOrder(order);
        return p;
    }
    std::vector<std::string> Page(int page) { return host.sink.lines[page]; }

    CTempDir dir;
    CFakeSolutionHost solution_host;
    CQSolution solution;
    CFakeBuildHost host;
    CFakeProjectPlugin plugin;
    CBuildCommands commands{host};
};

}  // namespace

TEST(BuildCommands, BuildAllGivesTheNumberedLinesInBuildOrder) {
    BuildWorld w;
    w.Add("C", 3);
    w.Add("A", 1);
    w.Add("B", 2);
    w.plugin.failing = {"B"};
    w.host.sink.lines[0] = {"old text"};

    EXPECT_FALSE(w.commands.BuildSolution(false));
    EXPECT_EQ(w.plugin.compiled, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(w.Page(0), (std::vector<std::string>{
                             "--- 开始编译当前解决方案\"S\"中的所有项目:",
                             "--- 开始编译项目\"A\":",
                             "--- 开始编译项目\"B\":",
                             "错误: B broke",
                             "--- 开始编译项目\"C\":",
                             "--- 解决方案\"S\"编译完毕. 共编译了 3 个项目,其中成功 2 个,失败 1 个. "
                             "编译过程中共遇到了 0 个警告, 1 个错误.",
                         }));
    EXPECT_EQ(w.host.events, (std::vector<std::string>{"clear 0", "show 0"}));
    EXPECT_EQ(w.host.saves, 3);

    // What the compiler was told.
    const SEEN_REQUEST& r = w.plugin.requests[0];
    EXPECT_EQ(r.type, FakeProjectType());
    EXPECT_EQ(r.release, 1);
    EXPECT_EQ(r.rebuild, 0);
    EXPECT_EQ(r.short_names, 1);
    EXPECT_EQ(r.quiet, 0);
    EXPECT_EQ(r.solution_folder, w.dir.Path("sln/"));
    EXPECT_EQ(r.project_folder, w.dir.Path("sln/A/"));
    EXPECT_EQ(r.plugin_folder, w.dir.Path("program/plugins/"));
    EXPECT_EQ(r.object_folder, w.dir.Path("sln/_int/A/_int/release/"));
    EXPECT_EQ(r.library_object_folder, w.dir.Path("sln/_int/A/release/compiler/"));
    EXPECT_EQ(r.debug_info_folder, w.dir.Path("sln/_int/A/release/debuger/"));
    EXPECT_EQ(r.target_project_folder, w.dir.Path("sln/_int/A/release/project/"));
    EXPECT_EQ(r.output_folder, w.dir.Path("sln/_int/A/release/linker/"));
    for (const char* folder : {"_int/release", "release/compiler", "release/debuger", "release/project", "release/linker"})
        EXPECT_TRUE(std::filesystem::is_directory(w.dir.Path(std::string("sln/_int/A/") + folder))) << folder;
}

TEST(BuildCommands, DependenciesAreBuiltFirstAndCyclesOnce) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    CQProject* b = w.Add("B", 2);
    w.Add("C", 3);
    a->SetDependencies({u"B"});
    b->SetDependencies({u"A", u"C"});
    EXPECT_TRUE(w.commands.BuildSolution(true));
    EXPECT_EQ(w.plugin.compiled, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(w.plugin.requests[0].rebuild, 1);
    EXPECT_EQ(w.Page(0).back(),
              "--- 解决方案\"S\"编译完毕. 共编译了 3 个项目,其中成功 3 个,失败 0 个. 编译过程中共遇到了 0 个警告, 0 个错误.");
}

TEST(BuildCommands, BuildAndRebuildTheActiveProject) {
    BuildWorld w;
    w.Add("A", 1);
    EXPECT_TRUE(w.commands.RunCommand(ID_BUILD_PROJECT));
    EXPECT_EQ(w.Page(0), (std::vector<std::string>{"--- 开始编译项目\"A\":",
                                                   "--- 项目\"A\"编译并连接成功. 编译过程中共遇到了 0 个警告."}));
    EXPECT_EQ(w.plugin.requests.back().rebuild, 0);
    w.plugin.failing = {"A"};
    EXPECT_TRUE(w.commands.RunCommand(ID_REBUILD_PROJECT));
    EXPECT_EQ(w.plugin.requests.back().rebuild, 1);
    EXPECT_EQ(w.Page(0), (std::vector<std::string>{
                             "--- 开始编译项目\"A\":", "错误: A broke",
                             "--- 项目\"A\"编译或连接失败. 编译过程中共遇到了 0 个警告, 1 个错误."}));
    EXPECT_FALSE(w.commands.RunCommand(ID_FILE_OPEN));
}

TEST(BuildCommands, TheCompilerSeesTheProjectsDocumentsAndSettings) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    CMemBuffer error;
    for (const char* rel : {"sln/A/Main.qpg", "sln/A/Skip.qpg", "sln/A/icon.png"})
        ASSERT_NE(a->AddDocFileByName(w.dir.UPath(rel), error), nullptr);
    a->FindDocFileByPath(w.dir.UPath("sln/A/Skip.qpg"))->GetSettings().SetNeedCompile(false);
    a->GetSettings().Add(u"project.res_dir", u"res");

    CBuildCompileInfo* info = new CBuildCompileInfo;
    EXPECT_TRUE(w.commands.BuildProject(a, false, true, info, nullptr));
    ASSERT_EQ(info->request.file_count, 1);
    EXPECT_EQ(N(info->request.file_paths[0]), w.dir.Path("sln/A/Main.qpg"));
    EXPECT_EQ(std::u16string(info->request.settings->GetText(u"project.res_dir")), u"res");
    EXPECT_EQ(std::u16string(info->request.project_name), u"A");
    EXPECT_EQ(info->request.quiet, 1);
    EXPECT_EQ(info->request.filter_tree, a);
    info->Release();
}

TEST(BuildCommands, PreparationFailuresAreReported) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);

    // No result file although one was asked for.
    w.plugin.leave_no_result = true;
    auto* result = new CCompileResultInfoObject;
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, result));
    EXPECT_EQ(w.Page(0).back(), "错误: 连接器未输出其连接结果文件");
    w.plugin.leave_no_result = false;
    EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, result));
    EXPECT_EQ(N(result->result.result_path), w.dir.Path("sln/_int/A/release/linker/A.apk"));
    result->Release();

    // A quiet build reports nothing.
    w.host.sink.lines.clear();
    w.host.supporter.compiler = nullptr;
    EXPECT_FALSE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    EXPECT_TRUE(w.Page(0).empty());
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.Page(0).back(), "错误: 未找到类型为\"test.project.fake.1\"的项目\"A\"所对应的编译器");

    w.host.module_folder.clear();
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.Page(0).back(), "错误: 获取项目\"A\"的项目插件数据文件目录失败");

    // A failed save ends the build with an error that gives the reason.
    w.host.save_ok = false;
    for (int reason : {ENOSPC, 0}) {
        w.host.save_error = reason;
        w.host.sink.lines.clear();
        w.host.output.ResetCounters();
        EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
        EXPECT_EQ(w.Page(0), std::vector<std::string>{std::string("错误: 保存文件失败,项目\"A\"的编译已停止") +
                                                      (reason ? ": 磁盘空间不足" : "")});
        EXPECT_EQ(w.host.output.GetErrorCount(), 1);
    }
    // An errno that the failed save did not set is no reason of its own.
    w.host.save_error = 0;
    w.host.save_errno_left = ENOENT;
    w.host.sink.lines.clear();
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"错误: 保存文件失败,项目\"A\"的编译已停止"});
    w.host.save_errno_left = 0;
    w.host.save_ok = true;

    // A working folder that cannot be removed: the system's reason, not
    // "in use".
    w.host.module_folder = w.dir.UPath("program/plugins/");
    w.host.supporter.compiler = &w.plugin;
    const std::string linker = w.dir.Path("sln/_int/A/release/linker");
    std::filesystem::remove_all(linker);
    Touch(linker);
    w.host.sink.lines.clear();
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.Page(0).back(), "错误: 删除编译项目\"A\"时的数据目录\"" + linker + "/\"失败: 路径中有一部分不是目录");
}

// Another process that holds a project folder's lock, as another IDE's
// build does, for the solution "/elsewhere/他的.qsln", until it is ended
// (killed: the kernel drops its lock).
class COtherBuild {
public:
    explicit COtherBuild(const std::string& data) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // as a build takes them: the intermediate root's lock, then the folder's
            CProjectFolderLock lock;
            int32_t pid = 0;
            std::u16string solution;
            const std::string root = data.substr(0, data.rfind('/', data.size() - 2) + 1);
            const char taken = lock.TakeRoot(U(root), &pid, &solution) == CProjectFolderLock::kTaken &&
                               lock.Take(U(data), u"/elsewhere/他的.qsln", &pid, &solution) == CProjectFolderLock::kTaken;
            if (write(ready[1], &taken, 1) != 1) _exit(1);
            for (;;) pause();  // until killed
        }
        char taken = 0;
        holds_ = pid_ > 0 && read(ready[0], &taken, 1) == 1 && taken == 1;
        close(ready[0]);
        close(ready[1]);
    }
    ~COtherBuild() { End(); }
    COtherBuild(const COtherBuild&) = delete;
    COtherBuild& operator=(const COtherBuild&) = delete;
    pid_t Pid() const { return pid_; }
    // Whether it took the lock.
    bool Holds() const { return holds_; }
    void End() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    bool holds_ = false;
};

// A project's data folder that another build holds (another process: an
// IDE on the same solution, or on another one of this folder): the build
// stops before it writes anything below that folder, with message 216
// naming the other's process and solution, and the compiler is not called.
// Once that process has ended (killed, here) the kernel has dropped its
// lock and the build goes on.
TEST(BuildCommands, AProjectFolderThatAnotherBuildHoldsStopsTheBuildNamingIt) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    w.commands.WaitForRemovals();
    const std::string data = w.dir.Path("sln/_int/A/");
    Touch(data + "release/linker/old.apk");
    COtherBuild other_build(data);
    ASSERT_TRUE(other_build.Holds());
    const pid_t other = other_build.Pid();

    w.host.sink.lines.clear();
    const size_t compiled = w.plugin.compiled.size();
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.plugin.compiled.size(), compiled);
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"错误: 项目\"A\"的编译数据目录\"" + data + "\"正被另一个编译(进程" +
                                                  std::to_string(other) +
                                                  ",解决方案\"/elsewhere/他的.qsln\")使用,本次编译已停止,"
                                                  "请在该编译结束后再试."});
    EXPECT_TRUE(std::filesystem::exists(data + "release/linker/old.apk"));  // nothing set aside
    EXPECT_FALSE(std::filesystem::exists(data + "release/removed"));
    // a quiet build stops as well, without a line
    w.host.sink.lines.clear();
    EXPECT_FALSE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    EXPECT_TRUE(w.Page(0).empty());

    other_build.End();
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr)) << w.Page(0).front();
    EXPECT_EQ(w.plugin.compiled.size(), compiled + 1);
    EXPECT_FALSE(std::filesystem::exists(data + "release/linker/old.apk"));
    // the lock file names this process while it builds, and stays a plain file
    w.commands.WaitForRemovals();
    EXPECT_EQ(ReadBytes(data + ".tessor-lock").rfind(std::to_string(getpid()) + "\n", 0), 0u);
}

// Clean while another process holds a folder below the intermediate root
// (its build): it stops with a text of its own naming that build, by the
// project of this solution whose folder it is or else by the folder's name,
// and removes nothing; it takes no lock in the folder that build's tools
// write into. Once that process has ended it removes the root whole, moved
// aside first, and nothing stays beside it.
TEST(BuildCommands, CleanStopsAtAProjectFolderThatABuildHolds) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    w.commands.WaitForRemovals();
    CAnsweringBoxes boxes;
    boxes.answer = MESSAGE_BOX_YES;
    const struct {
        const char* folder;
        const char* named;
    } cases[] = {{"A", "A"}, {"他的项目", "他的项目"}};
    for (const auto& c : cases) {
        const std::string data = w.dir.Path("sln/_int/") + c.folder + "/";
        Touch(data + "release/linker/kept.apk");
        COtherBuild other(data);
        ASSERT_TRUE(other.Holds());
        const std::string tools = w.dir.Path("sln/_int/.tessor-build-") + std::to_string(other.Pid()) + "-Ab12cd/";
        std::filesystem::create_directories(tools + "_temp_gen_");
        w.host.sink.lines.clear();
        EXPECT_FALSE(w.commands.CleanSolution()) << c.folder;
        EXPECT_EQ(w.Page(0), std::vector<std::string>{"错误: 项目\"" + std::string(c.named) + "\"的编译数据目录\"" + data +
                                                      "\"正被一个编译(进程" + std::to_string(other.Pid()) +
                                                      ",解决方案\"/elsewhere/他的.qsln\")使用,本次清理已停止,"
                                                      "请在该编译结束后再试."});
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tools + ".tessor-lock")));
        std::filesystem::remove_all(tools);
        EXPECT_TRUE(std::filesystem::exists(data + "release/linker/kept.apk"));
        EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/_int/A/release/linker/kept.apk")));
        EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/") + N(kCleanedFolderName)));
    }
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.CleanSolution());
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"--- 解决方案\"S\"清理成功"});
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int")));
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/") + N(kCleanedFolderName)));
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/S.qsln")));
}

TEST(BuildCommands, BuildEmptiesOnlyItsOwnFolders) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    std::string base = w.dir.Path("sln/_int/A/release/");
    Touch(base + "linker/stale.apk");
    Touch(base + "project/src/Old.java");
    Touch(base + "compiler/cache.bin");
    Touch(w.dir.Path("outside/keep.txt"));
    std::filesystem::create_directory_symlink(w.dir.Path("outside"), base + "linker/link");

    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    EXPECT_FALSE(std::filesystem::exists(base + "linker/stale.apk"));
    EXPECT_FALSE(std::filesystem::exists(base + "project/src"));
    EXPECT_TRUE(std::filesystem::exists(base + "compiler/cache.bin"));  // the cache stays
    // The compiler is told where the last project went, and finds it there.
    ASSERT_EQ(w.plugin.requests.size(), 2u);
    const SEEN_REQUEST& seen = w.plugin.requests.back();
    EXPECT_EQ(seen.set_aside_project_folder.compare(0, (base + "removed/").size(), base + "removed/"), 0)
        << seen.set_aside_project_folder;
    EXPECT_EQ(seen.set_aside_project_folder.back(), '/');
    EXPECT_TRUE(seen.set_aside_holds_old_java);
    // What the build set aside is removed beside it, and nothing of it stays.
    w.commands.WaitForRemovals();
    EXPECT_FALSE(std::filesystem::exists(base + "removed"));
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("outside/keep.txt")));  // a link inside is not followed

    // A working folder reached through a link is never emptied: the link
    // goes, as a link, and the build makes its own folders there.
    std::filesystem::remove_all(w.dir.Path("sln/_int"));
    Touch(w.dir.Path("elsewhere/release/linker/keep.apk"));
    std::filesystem::create_directories(w.dir.Path("sln/_int"));
    std::filesystem::create_directory_symlink(w.dir.Path("elsewhere"), w.dir.Path("sln/_int/A"));
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_TRUE(w.Page(0).empty()) << w.Page(0).front();
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("elsewhere/release/linker/keep.apk")));
    EXPECT_FALSE(std::filesystem::is_symlink(w.dir.Path("sln/_int/A")));
    EXPECT_TRUE(std::filesystem::is_directory(base + "linker"));
    EXPECT_TRUE(w.plugin.compiled.size() == 3);
}

// A link where a working folder belongs, at every depth from the solution's
// intermediate root down (the target project and the linker output
// themselves, and the folder of what builds set aside), is removed as a
// link: the build succeeds without a message, nothing behind the link is
// touched or handed to the compiler, and real folders stand there after it.
TEST(BuildCommands, ALinkWhereAWorkingFolderBelongsIsRemovedAsALink) {
    const char* const places[] = {"_int",
                                  "_int/A",
                                  "_int/A/release",
                                  "_int/A/release/project",
                                  "_int/A/release/linker",
                                  "_int/A/release/removed",
                                  "_int/A/release/removed/old",   // in what a build set aside
                                  "_int/A/release/removed/old/folder/src",
                                  "_int/A/release/compiler",
                                  "_int/A/release/debuger",
                                  "_int/A/_int",
                                  "_int/A/_int/release"};
    for (const char* place : places) {
        BuildWorld w;
        CQProject* a = w.Add("A", 1);
        ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
        w.commands.WaitForRemovals();
        const std::string base = w.dir.Path("sln/_int/A/release/");
        Touch(base + "project/src/Old.java");
        // the user's own folder, with what a working folder would hold
        for (const char* file : {"keep.txt", "src/Old.java", "release/project/src/Old.java"})
            Touch(w.dir.Path(std::string("user/") + file));
        const std::string at = w.dir.Path(std::string("sln/") + place);
        std::filesystem::remove_all(at);
        std::filesystem::create_directories(std::filesystem::path(at).parent_path());
        std::filesystem::create_directory_symlink(w.dir.Path("user"), at);

        w.host.sink.lines.clear();
        EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr)) << place;
        w.commands.WaitForRemovals();
        EXPECT_TRUE(w.Page(0).empty()) << place << ": " << w.Page(0).front();
        for (const char* file : {"keep.txt", "src/Old.java", "release/project/src/Old.java"})
            EXPECT_TRUE(std::filesystem::exists(w.dir.Path(std::string("user/") + file))) << place << ": " << file;
        EXPECT_FALSE(std::filesystem::is_symlink(at)) << place;
        for (const char* folder : {"project", "linker", "compiler", "debuger"})
            EXPECT_TRUE(std::filesystem::is_directory(base + folder)) << place << ": " << folder;
        EXPECT_TRUE(std::filesystem::is_directory(w.dir.Path("sln/_int/A/_int/release"))) << place;
        const std::string& set_aside = w.plugin.requests.back().set_aside_project_folder;
        EXPECT_TRUE(set_aside.empty() || set_aside.compare(0, base.size(), base) == 0) << place << ": " << set_aside;
        EXPECT_FALSE(std::filesystem::exists(base + "removed")) << place;
    }
}

// Old output that cannot be removed whole (a folder of it made read-only):
// every other entry still goes; the next build tries once more, reports
// where an entry stayed and why in one line (once: the builds after it say
// nothing more of it), still builds, and sets nothing more aside beside it,
// so that what stays never grows from build to build. Once the folder can
// be written again, all of it goes without a word.
TEST(BuildCommands, OldOutputThatCannotBeRemovedIsReportedAndNeverPilesUp) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    const std::string base = w.dir.Path("sln/_int/A/release/");
    for (const char* file : {"project/src/held/Old.java", "project/src/a/A.java", "project/src/z/Z.java",
                             "project/res/values/strings.xml", "linker/A.apk"})
        Touch(base + file);
    CUnremovableFolder held(base + "project/src/held", base);
    if (!held.Held()) GTEST_SKIP() << "no folder can be made read-only here";
    const auto removed_entries = [&] {
        std::vector<std::string> entries;
        if (std::filesystem::exists(base + "removed"))
            for (const auto& e : std::filesystem::recursive_directory_iterator(base + "removed"))
                entries.push_back(e.path().string());
        std::sort(entries.begin(), entries.end());
        return entries;
    };

    // The build that sets it aside: what it set aside goes, but for the
    // folder that stays and the folders that hold it.
    ASSERT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    w.commands.WaitForRemovals();
    const std::vector<std::string> stays = removed_entries();
    ASSERT_EQ(stays.size(), 5u);  // <place>, folder, src, held, Old.java
    const std::string held_aside = stays[3];
    EXPECT_EQ(held_aside.substr(held_aside.size() - 9), "/src/held") << held_aside;
    EXPECT_EQ(stays[4], held_aside + "/Old.java");

    const std::string line = "错误: 删除编译项目\"A\"时的数据目录\"" + held_aside + "\"失败: " +
                             gUtf16ToUtf8(gSystemErrorText(CUnremovableFolder::Reason()));
    for (int build = 0; build < 3; ++build) {
        Touch(base + "project/src/New.java");
        w.host.sink.lines.clear();
        EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr)) << build;
        w.commands.WaitForRemovals();
        EXPECT_EQ(w.Page(0), build == 0 ? std::vector<std::string>{line} : std::vector<std::string>{}) << build;
        EXPECT_EQ(removed_entries(), stays) << build;
        EXPECT_FALSE(std::filesystem::exists(base + "project/src/New.java")) << build;
        EXPECT_TRUE(w.plugin.requests.back().set_aside_project_folder.empty()) << build;
    }

    held.Release();
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    w.commands.WaitForRemovals();
    EXPECT_TRUE(w.Page(0).empty()) << (w.Page(0).empty() ? "" : w.Page(0).front());
    EXPECT_FALSE(std::filesystem::exists(base + "removed"));
}

TEST(BuildCommands, AFailedBuildLeavesNoOldOutputAndNothingSetAside) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    auto* result = new CCompileResultInfoObject;
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, result));
    std::string base = w.dir.Path("sln/_int/A/release/");
    ASSERT_TRUE(std::filesystem::exists(base + "linker/A.apk"));
    Touch(base + "project/src/Old.java");

    w.plugin.failing.insert("A");
    EXPECT_FALSE(w.commands.BuildProject(a, false, true, nullptr, result));
    EXPECT_FALSE(std::filesystem::exists(base + "linker/A.apk"));
    EXPECT_FALSE(std::filesystem::exists(base + "project/src/Old.java"));
    w.commands.WaitForRemovals();
    EXPECT_FALSE(std::filesystem::exists(base + "removed"));
    result->Release();
}

TEST(BuildCommands, OwnWorkFolderRule) {
    CTempDir dir;
    std::u16string sln = dir.UPath("sln/");
    std::filesystem::create_directories(dir.Path("sln/_int"));
    Touch(dir.Path("outside/tmp/keep.txt"));
    std::filesystem::create_directory_symlink(dir.Path("outside"), dir.Path("sln/root"));
    const struct {
        std::u16string folder;
        bool own;
    } cases[] = {
        {dir.UPath("sln/_int/A/release/linker/"), true},
        {dir.UPath("sln/_int/A\\B/release/"), true},  // '\' is a character of a name
        {dir.UPath("sln/_int/"), true},
        {dir.UPath("sln/"), false},                     // the solution folder itself
        {dir.UPath("other/"), false},                   // not below it
        {dir.UPath("sln/_int/../../other/"), false},    // climbs out
        {dir.UPath("sln/_int/new/../../../other/"), false},  // climbs out past a part not made yet
        {dir.UPath("sln/./_int/"), false},
        {dir.UPath("sln/root/tmp/"), false},            // through a link
        {u"", false},
        {u"sln/_int/", false},                          // relative
    };
    for (const auto& c : cases) EXPECT_EQ(gIsOwnWorkFolder(sln, c.folder), c.own) << N(c.folder);
    EXPECT_FALSE(gIsOwnWorkFolder(u"", dir.UPath("sln/_int/")));
    EXPECT_FALSE(gRemoveOwnWorkFolder(sln, dir.UPath("sln/root/")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("outside/tmp/keep.txt")));
}

// A build in another process (a real one: this program forked) of a
// project whose folder below the intermediate root did not exist, stopped
// in its compile step: Clean stops, naming it, and removes nothing, also no
// folder that build made; it takes no lock in the folder that build's tools
// write into. The build then ends with its output in place, and Clean
// removes the root.
TEST(BuildCommands, CleanNeverRemovesAFolderThatABuildMadeMeanwhile) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    CQProject* b = w.Add("B", 2);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    w.commands.WaitForRemovals();
    ASSERT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int/B")));
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t builder = fork();
    if (builder == 0) {
        w.plugin.while_compiling = [&] {
            char c = 1;
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
        };
        auto* result = new CCompileResultInfoObject;
        const bool built = w.commands.BuildProject(b, false, true, nullptr, result);
        w.commands.WaitForRemovals();
        const bool placed = ReadBytes(N(result->result.result_path)).rfind("built", 0) == 0;
        _exit(built && placed ? 0 : 1);
    }
    ASSERT_GT(builder, 0);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const std::string tools = w.dir.Path("sln/_int/.tessor-build-") + std::to_string(builder) + "-Xy34zw/";
    std::filesystem::create_directories(tools + "_temp_bin_");

    CAnsweringBoxes boxes;
    boxes.answer = MESSAGE_BOX_YES;
    w.host.sink.lines.clear();
    EXPECT_FALSE(w.commands.CleanSolution());
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"错误: 项目\"B\"的编译数据目录\"" + w.dir.Path("sln/_int/B/") +
                                                  "\"正被一个编译(进程" + std::to_string(builder) + ",解决方案\"" +
                                                  w.dir.Path("sln/S.qsln") +
                                                  "\")使用,本次清理已停止,请在该编译结束后再试."});
    EXPECT_TRUE(std::filesystem::is_directory(w.dir.Path("sln/_int/B/release/linker")));
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/_int/A/release/linker")));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(tools + ".tessor-lock")));
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/") + N(kCleanedFolderName)));

    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(builder, &status, 0), builder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/_int/B/release/linker/B.apk")));
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.CleanSolution());
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"--- 解决方案\"S\"清理成功"});
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int")));
}

// Where the intermediate root cannot be moved aside (here a file stands
// where the folder it goes to belongs), Clean removes it in place while it
// holds the root's lock, the lock's file last; the file there stays.
TEST(BuildCommands, CleanRemovesTheRootInPlaceWhereItCannotBeMovedAside) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    ASSERT_TRUE(w.commands.BuildProject(a, false, true, nullptr, nullptr));
    w.commands.WaitForRemovals();
    const std::string aside = w.dir.Path("sln/") + N(kCleanedFolderName);
    Touch(aside.substr(0, aside.size() - 1), "the user's file");
    Touch(w.dir.Path("sln/_int/loose.txt"));
    ASSERT_TRUE(std::filesystem::exists(w.dir.Path("sln/_int/.tessor-lock")));
    CAnsweringBoxes boxes;
    boxes.answer = MESSAGE_BOX_YES;
    w.host.sink.lines.clear();
    EXPECT_TRUE(w.commands.CleanSolution());
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"--- 解决方案\"S\"清理成功"});
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int")));
    EXPECT_EQ(ReadBytes(aside.substr(0, aside.size() - 1)), "the user's file");
}

// While a clean in another process holds the intermediate root, a build
// stops before it makes anything below it, naming the clean; once that
// process has ended the build goes on.
TEST(BuildCommands, ABuildStopsWhileACleanHoldsTheRoot) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    std::filesystem::create_directories(w.dir.Path("sln/_int"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t cleaner = fork();
    if (cleaner == 0) {
        CWorkRootCleanLock lock;
        int32_t pid = 0;
        std::u16string solution;
        const char taken =
            lock.Take(w.dir.UPath("sln/_int/"), u"/elsewhere/他的.qsln", &pid, &solution) == CProjectFolderLock::kTaken;
        if (write(ready[1], &taken, 1) != 1) _exit(1);
        for (;;) pause();  // until killed
    }
    ASSERT_GT(cleaner, 0);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 1);
    close(ready[0]);
    close(ready[1]);
    w.host.sink.lines.clear();
    EXPECT_FALSE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"错误: 编译中间数据目录\"" + w.dir.Path("sln/_int/") + "\"正被清理(进程" +
                                                  std::to_string(cleaner) +
                                                  ",解决方案\"/elsewhere/他的.qsln\"),项目\"A\"的本次编译已停止,"
                                                  "请在清理结束后再试."});
    EXPECT_TRUE(w.plugin.compiled.empty());
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int/A")));
    kill(cleaner, SIGKILL);
    waitpid(cleaner, nullptr, 0);
    EXPECT_TRUE(w.commands.BuildProject(a, false, false, nullptr, nullptr));
    EXPECT_EQ(w.plugin.compiled, std::vector<std::string>{"A"});
}

// F5 in a real process (this program forked) that is then killed (kill
// -9) while its run goes on: the copy of the built file that its run was
// given stays below $TMPDIR until the sweep that the IDE runs at start
// removes it. A copy of a process that still runs (this one's) stays.
TEST(BuildCommands, TheRunCopyOfAKilledProcessGoesWithTheSweepAtStart) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    const std::string tmp = w.dir.Path("tmp");
    std::filesystem::create_directories(tmp);
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t runner = fork();
    if (runner == 0) {
        const char started = w.commands.BuildAndDebugProject(a, 0, nullptr) ? 1 : 0;
        if (write(ready[1], &started, 1) != 1) _exit(1);
        for (;;) pause();  // until killed
    }
    ASSERT_GT(runner, 0);
    char started = 0;
    ASSERT_EQ(read(ready[0], &started, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(started, 1);
    std::vector<std::string> copies;
    for (const auto& e : std::filesystem::directory_iterator(tmp)) copies.push_back(e.path().filename().string());
    ASSERT_EQ(copies.size(), 1u);
    const std::string killed = tmp + "/" + copies[0];
    EXPECT_EQ(copies[0].rfind("tessor-run-" + std::to_string(runner) + "-", 0), 0u) << copies[0];
    EXPECT_EQ(ReadBytes(killed + "/A.apk").rfind("built", 0), 0u);
    // this process's own run
    ASSERT_TRUE(w.commands.BuildAndDebugProject(a, 0, nullptr));
    ASSERT_EQ(w.plugin.started.size(), 1u);
    EXPECT_EQ(gRemoveStaleRunCopies(), 0);  // the other still runs
    EXPECT_TRUE(std::filesystem::exists(killed + "/A.apk"));

    kill(runner, SIGKILL);
    waitpid(runner, nullptr, 0);
    EXPECT_EQ(gRemoveStaleRunCopies(), 1);
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(w.plugin.started[0]));
    w.commands.StopDebugging();
    EXPECT_FALSE(std::filesystem::exists(w.plugin.started[0]));
    if (was) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
}

TEST(BuildCommands, CleanAsksOnlyWhenThereIsSomethingToClean) {
    BuildWorld w;
    CAnsweringBoxes boxes;
    // Nothing to clean: no question, the success line at once.
    EXPECT_TRUE(w.commands.RunCommand(ID_CLEAN));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"--- 解决方案\"S\"清理成功"});

    Touch(w.dir.Path("sln/_int/A/release/linker/A.apk"));
    w.host.sink.lines.clear();
    boxes.answer = MESSAGE_BOX_NO;
    EXPECT_FALSE(w.commands.CleanSolution());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.default_answers[0], MESSAGE_BOX_NO);
    EXPECT_EQ(boxes.texts[0], "即将删除当前解决方案\"S\"的编译中间数据存放目录\"" + w.dir.Path("sln/_int/") +
                                  "\"及其所有子目录内的所有文件,请问是否继续?");
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/_int/A/release/linker/A.apk")));
    EXPECT_TRUE(w.Page(0).empty());

    boxes.answer = MESSAGE_BOX_YES;
    EXPECT_TRUE(w.commands.CleanSolution());
    EXPECT_FALSE(std::filesystem::exists(w.dir.Path("sln/_int")));
    EXPECT_TRUE(std::filesystem::exists(w.dir.Path("sln/S.qsln")));
    EXPECT_EQ(w.Page(0), std::vector<std::string>{"--- 解决方案\"S\"清理成功"});

    CQSolution unsaved(&w.solution_host);
    unsaved.SetName(u"New");
    w.host.solution = &unsaved;
    EXPECT_FALSE(w.commands.CleanSolution());
    EXPECT_EQ(w.Page(0).back(), "错误: 当前解决方案\"New\"尚未被存盘");
    EXPECT_EQ(boxes.texts.size(), 2u);
}

TEST(BuildCommands, BuildAndDebugStartsTheResult) {
    BuildWorld w;
    CQProject* a = w.Add("A", 1);
    CQProject* b = w.Add("B", 2);
    w.solution.SetActiveProject(b);
    EXPECT_TRUE(w.commands.RunCommand(ID_BUILD_AND_DEBUG));
    std::string apk = w.dir.Path("sln/_int/B/debug/linker/B.apk");
    // the debugger is given a copy of the built file (below)
    ASSERT_EQ(w.plugin.started.size(), 1u);
    EXPECT_EQ(std::filesystem::path(w.plugin.started[0]).filename(), "B.apk");
    EXPECT_EQ(w.plugin.started_bytes, std::vector<std::string>{ReadBytes(apk)});
    EXPECT_EQ(w.plugin.requests.back().release, 0);
    EXPECT_EQ(w.Page(0), (std::vector<std::string>{"--- 开始编译项目\"B\":",
                                                   "--- 项目\"B\"编译并连接成功. 编译过程中共遇到了 0 个警告."}));
    EXPECT_EQ(w.Page(1), std::vector<std::string>{"--- 开始调试当前项目\"B\"编译后的结果文件\"" + apk + "\""});
    EXPECT_EQ(w.commands.GetDebugTarget(), u"B");

    w.commands.OnProjectRemoved(a);  // not the target
    EXPECT_EQ(w.plugin.stops, 0);
    // Renamed while it runs, then given up: still the target; a project
    // that takes its old name is not.
    w.solution.RenameProject(b, u"C");
    w.solution.RenameProject(a, u"B");
    w.commands.OnProjectRemoved(a);
    EXPECT_EQ(w.plugin.stops, 0);
    w.commands.OnProjectRemoved(b);
    EXPECT_EQ(w.plugin.stops, 1);
    EXPECT_EQ(w.commands.GetDebugTarget(), u"");
    w.solution.RenameProject(a, u"A");

    w.plugin.start_ok = false;
    EXPECT_FALSE(w.commands.BuildAndDebugProject(a, 0, nullptr));
    EXPECT_EQ(w.Page(1).back(), "项目\"A\"启动调试失败或者被用户中止");
    EXPECT_EQ(w.commands.GetDebugTarget(), u"");

    w.host.supporter.debugger = nullptr;
    EXPECT_FALSE(w.commands.BuildAndDebugProject(a, 0, nullptr));
    EXPECT_EQ(w.Page(0).back(), "错误: 未找到类型为\"test.project.fake.1\"的项目\"A\"所对应的调试器");
}

// What a run installs is the file its own build made. The debugger is
// given a copy taken before the build let the project's folder go, in a
// folder of its own outside the solution; the folder is free while the run
// starts (the device list may be slow, the device chooser open), and
// another build that writes its file in the linker folder meanwhile (here
// while the run starts) changes nothing the run installs. The copy goes
// when the next run starts, when the run is stopped and when the commands
// end; a run that does not start leaves none.
TEST(BuildCommands, ARunInstallsACopyOfItsOwnBuildsFile) {
    std::vector<std::string> copies;
    {
        BuildWorld w;
        CQProject* a = w.Add("A", 1);
        const std::string data = w.dir.Path("sln/_int/A/"), apk = data + "debug/linker/A.apk";
        std::vector<std::string> another_build;
        w.plugin.while_starting = [&] {
            w.commands.WaitForRemovals();  // what the build set aside is removed beside the IDE
            CProjectFolderLock lock;
            int32_t pid = 0;
            std::u16string solution;
            ASSERT_EQ(lock.Take(U(data), u"/elsewhere/他的.qsln", &pid, &solution), CProjectFolderLock::kTaken)
                << "the folder is held while the run starts";
            Touch(apk, "another build's file");
            another_build.push_back(ReadBytes(apk));
        };
        for (int run = 1; run <= 2; ++run) {
            ASSERT_TRUE(w.commands.BuildAndDebugProject(a, 0, nullptr));
            ASSERT_EQ(w.plugin.started.size(), size_t(run));
            const std::string copy = w.plugin.started.back();
            copies.push_back(copy);
            EXPECT_EQ(w.plugin.started_bytes.back(), "built " + std::to_string(run)) << "run " << run;
            EXPECT_EQ(ReadBytes(apk), "another build's file");
            EXPECT_NE(copy, apk);
            EXPECT_EQ(std::filesystem::path(copy).filename(), "A.apk");
            EXPECT_FALSE(copy.rfind(w.dir.Path("sln/"), 0) == 0) << copy;
            EXPECT_EQ(w.Page(1).front(), "--- 开始调试当前项目\"A\"编译后的结果文件\"" + apk + "\"");
            EXPECT_TRUE(std::filesystem::exists(copy));
            // the run before this one has its copy no more
            if (run == 2) EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copies[0]).parent_path()));
        }
        EXPECT_EQ(another_build.size(), 2u);
        w.commands.StopDebugging();
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copies[1]).parent_path()));

        w.plugin.start_ok = false;
        EXPECT_FALSE(w.commands.BuildAndDebugProject(a, 0, nullptr));
        copies.push_back(w.plugin.started.back());
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copies.back()).parent_path()));
        w.plugin.start_ok = true;
        ASSERT_TRUE(w.commands.BuildAndDebugProject(a, 0, nullptr));
        copies.push_back(w.plugin.started.back());
        EXPECT_TRUE(std::filesystem::exists(copies.back()));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(copies.back()).parent_path()));
}
