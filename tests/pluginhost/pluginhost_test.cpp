/*
 * Runs CPluginHost against copies of prebuilt test plug-ins from TP_DIR, placed in throwaway
 * folders that CPluginFolder creates and clears. A CEventLog is handed to the host as querier, so
 * each plug-in records every call it receives as "module:event" next to the host's settings-file
 * events. Tests compare these sequences, the kept modules in list order, the start-up text, and
 * whether each module is still mapped in the process. Later tests hand the host modules already
 * opened on another thread by CPluginFolderOpening and require outcomes identical to the host
 * opening them itself.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ide/core/pluginhost.h"
#include "platform/wtext.h"
#include "testeventlog.h"
#include "tests/common/testtext.h"

namespace {

// The querier handed to LoadLib: it offers the event log, which also takes
// the host-side events of the test (settings files).
class CEventLog : public ITestEventLog, public IInterfaceQuerier {
public:
    // Plug-ins reach this log by asking for ITestEventLog through the querier the host passes to
    // LoadLib.
    void* QueryInterface(const HASHED_NAME& name) override { return gAnswerInterface<ITestEventLog>(this, name); }
    void Record(const char* module, const char* event) override {
        events.push_back(std::string(module) + ":" + event);
        // Notes any event that arrives off the constructing thread; the opening tests require
        // none, even when modules were opened on another thread.
        if (std::this_thread::get_id() != thread) called_on_another_thread = true;
    }
    // The events of one module, without its name.
    std::vector<std::string> Of(const std::string& module) const {
        std::vector<std::string> out;
        // The prefix includes the colon so "p.qmx" cannot take events of a longer module name. For
        // example, "p.qmx:LoadLib" yields "LoadLib".
        for (const std::string& e : events)
            if (e.compare(0, module.size() + 1, module + ":") == 0) out.push_back(e.substr(module.size() + 1));
        return out;
    }
    std::vector<std::string> events;
    std::thread::id thread = std::this_thread::get_id();
    bool called_on_another_thread = false;
};

// A temporary plug-ins folder holding copies of the built test plug-ins.
class CPluginFolder {
public:
    CPluginFolder() {
        char pattern[] = "/tmp/tessor-plugins-XXXXXX";
        // mkdtemp rewrites the pattern in place and returns it; path_ keeps a copy after the array
        // goes.
        path_ = mkdtemp(pattern);
        // mkdtemp creates the folder as 0700; 0755 keeps it writable only by the owner, which the
        // host's folder check requires.
        chmod(path_.c_str(), 0755);
    }
    ~CPluginFolder() {
        // Owner rights are restored first, whatever mode a test left on the folder, so its entries
        // can be removed.
        chmod(path_.c_str(), 0700);
        if (DIR* dir = opendir(path_.c_str())) {
            // Only direct entries are unlinked; a test that makes subfolders removes them itself
            // before this runs.
            while (dirent* e = readdir(dir))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    unlink((path_ + "/" + e->d_name).c_str());
            closedir(dir);
        }
        rmdir(path_.c_str());
    }
    // Copies test plug-in `module` into the folder as `name`.
    void Add(const std::string& module, const std::string& name, mode_t mode = 0755) {
        // TP_DIR is joined with no separator, so it must end with '/'.
        std::ifstream in(std::string(TP_DIR) + module + ".qmx", std::ios::binary);
        ASSERT_TRUE(in) << module;
        std::ofstream out(File(name), std::ios::binary);
        out << in.rdbuf();
        // Closed so every byte is written before chmod and before the host opens the file.
        out.close();
        // The mode decides whether the host's check on modules writable by others refuses the
        // copy.
        chmod(File(name).c_str(), mode);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// True while the module at `path` is loaded in the process.
bool IsModuleLoaded(const std::string& path) {
    // RTLD_NOLOAD returns a handle only if the module is already mapped and never loads it;
    // dlclose drops the extra reference that call took.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Only their addresses matter: they are cast to the host's interface types so tests can check the
// host passes the same pointer on, as the debugger listener check does.
int g_owner_stand_in;
int g_listener_stand_in;

class PluginHostTest : public ::testing::Test {
protected:
    void Load(bool skip_settings = false) {
        host_.SetHostObjects(&log_, reinterpret_cast<IComPluginOwner*>(&g_owner_stand_in),
                             reinterpret_cast<IDebugListener*>(&g_listener_stand_in));
        host_.SetFolders(U16(folder_.Path()).c_str(), U16(folder_.Path() + "/settings").c_str());
        // Logs "host:load:" or "host:save:" plus the path relative to the folder. It succeeds only
        // when the plug-in offers exactly one group, that is groups[0] set and groups[1] empty;
        // groups[1] is read only after groups[0] is known to be set.
        host_.SetSettingsFileHandler([this](bool load, const std::u16string& path, const SETTING_GROUP_ENTRY* groups) {
            std::string name = U8(path).substr(folder_.Path().size() + 1);
            log_.Record("host", ((load ? "load:" : "save:") + name).c_str());
            return groups && groups[0].group && !groups[1].group;
        });
        // With skip_settings true, settings are not read at load.
        host_.LoadAllPlugins(text_, skip_settings);
    }
    std::u16string Text() const { return text_.GetText(); }
    // The file names of the kept plug-ins, in list order.
    std::vector<std::string> Kept() const {
        std::vector<std::string> names;
        for (int64_t i = 0; i < host_.GetPluginCount(); ++i)
            names.push_back(U8(host_.GetPluginRecord(i)->GetPath()).substr(folder_.Path().size() + 1));
        return names;
    }
    // The start-up text up to the first report of a loaded plug-in.
    std::string Messages() const {
        std::string all = U8(Text());
        // If no plug-in was reported, find gives npos and the whole text is returned.
        return all.substr(0, all.find("载入插件成功:"));
    }

    CPluginFolder folder_;
    CEventLog log_;
    CPluginHost host_;
    CMemBuffer text_;
};

// Rebuilds the host's report for one kept plug-in. Lines are indented four spaces and end in
// "\r\n"; the description line appears only when one is given, and a blank line closes the block.
// The version and other fixed fields are those the test plug-ins reporting through it give.
std::string Report(const std::string& name, const std::string& id, const std::string& description = "") {
    std::string r = "载入插件成功:\r\n    名称及版本: " + name + " 1.0\r\n    标识符: " + id +
                    "\r\n    商业级别: A\r\n    可用于青岚平台类别: 测试版\r\n";
    if (!description.empty()) r += "    插件说明: " + description + "\r\n";
    return r + "\r\n";
}

// Only names ending in ".qmx", in any case, are modules, so "c_good.qmxa" is skipped. The list is
// sorted ignoring case.
TEST_F(PluginHostTest, KeepsExactlyTheAcceptedPluginsInNameOrder) {
    folder_.Add("good", "B_good.qmx");
    folder_.Add("dependent", "a_dep.QMX");     // needs test.good.2, which test.good.3 satisfies
    folder_.Add("good", "c_good.qmxa");        // not a plug-in name
    folder_.Add("preset", "d_preset.qmx");     // leaves the preset -1
    folder_.Add("version", "E_version.qmx");   // refuses the host version
    folder_.Add("name65", "f_name65.qmx");     // 65-character display name
    folder_.Add("missing", "g_missing.qmx");   // its required plug-in is not there
    Load();

    // "a_dep.QMX" comes before "B_good.qmx" although 'B' precedes 'a' in byte order, which shows
    // the case-blind sort.
    EXPECT_EQ(Kept(), (std::vector<std::string>{"a_dep.QMX", "B_good.qmx"}));
    EXPECT_EQ(U8(Text()),
              "插件\"MissingReq\"所依赖的外部插件\"test.absent.1\"不存在或者载入失败\r\n" +
                  Report("Dependent", "test.dep.1") + Report("GoodPlugin", "test.good.3", "good one"));

    // Every refused module was told and closed; the kept ones stay loaded.
    for (const char* name : {"c_good.qmxa", "d_preset.qmx", "E_version.qmx", "f_name65.qmx", "g_missing.qmx"})
        EXPECT_FALSE(IsModuleLoaded(folder_.File(name))) << name;
    for (const char* name : {"a_dep.QMX", "B_good.qmx"}) EXPECT_TRUE(IsModuleLoaded(folder_.File(name))) << name;
    // Initialize receives the module's folder with a trailing '/'.
    const std::string folder = "Initialize:" + folder_.Path() + "/";
    using Events = std::vector<std::string>;
    // No calls at all: the preset check refuses this module before LoadLib.
    EXPECT_EQ(log_.Of("d_preset.qmx"), Events{});
    EXPECT_EQ(log_.Of("E_version.qmx"), (Events{"LoadLib", "CheckHostVersion", "UnloadLib", "BeforeFreeLib"}));
    EXPECT_EQ(log_.Of("f_name65.qmx"), (Events{"LoadLib", "CheckHostVersion", "UnloadLib", "BeforeFreeLib"}));
    // Dependencies are checked after Initialize, so the missing-dependency module was initialized
    // and then got both unload calls.
    EXPECT_EQ(log_.Of("g_missing.qmx"),
              (Events{"LoadLib", "CheckHostVersion", folder, "UnloadLib", "BeforeFreeLib"}));
    EXPECT_EQ(log_.Of("a_dep.QMX"), (Events{"LoadLib", "CheckHostVersion", folder, "OnAllPluginsLoaded"}));
    EXPECT_EQ(log_.Of("B_good.qmx"), (Events{"LoadLib", "CheckHostVersion", folder, "OnAllPluginsLoaded"}));
    // Settings are read after every plug-in is in and before any is told that all are loaded.
    EXPECT_EQ(log_.Of("host"), (Events{"load:settings/a_dep.cfg_w", "load:settings/B_good.cfg_w"}));
    auto at = [&](const std::string& e) { return std::find(log_.events.begin(), log_.events.end(), e); };
    // The last settings read must come before the first OnAllPluginsLoaded.
    EXPECT_LT(at("host:load:settings/B_good.cfg_w"), at("a_dep.QMX:OnAllPluginsLoaded"));
}

struct AcceptanceCase {
    const char* module;
    bool kept;
    std::vector<std::string> events;  // "I" stands for the Initialize event
};

// Each module sits alone in its own folder as "p.qmx", with no owner, no listener and no settings
// folder. When a plug-in is kept, UnloadAllPlugins must still unmap it.
TEST(PluginAcceptance, EachRuleOnItsOwn) {
    const AcceptanceCase cases[] = {
        {"good", true, {"LoadLib", "CheckHostVersion", "I", "OnAllPluginsLoaded"}},
        {"name64", true, {"LoadLib", "CheckHostVersion", "I", "OnAllPluginsLoaded"}},
        {"name65", false, {"LoadLib", "CheckHostVersion", "UnloadLib", "BeforeFreeLib"}},
        {"badid", false, {"LoadLib", "CheckHostVersion", "UnloadLib", "BeforeFreeLib"}},
        {"noloadlib", true, {}},  // kept without load and unload operations
        {"loadlibfails", false, {"LoadLib"}},
        {"initfails", false, {"LoadLib", "CheckHostVersion", "I", "UnloadLib", "BeforeFreeLib"}},
        {"preset", false, {}},
        {"version", false, {"LoadLib", "CheckHostVersion", "UnloadLib", "BeforeFreeLib"}},
    };
    for (const AcceptanceCase& c : cases) {
        CPluginFolder folder;
        folder.Add(c.module, "p.qmx");
        CEventLog log;
        CPluginHost host;
        CMemBuffer text;
        host.SetHostObjects(&log, nullptr, nullptr);
        host.SetFolders(U16(folder.Path()).c_str(), nullptr);
        host.LoadAllPlugins(text);
        EXPECT_EQ(host.GetPluginCount(), c.kept ? 1 : 0) << c.module;
        EXPECT_EQ(IsModuleLoaded(folder.File("p.qmx")), c.kept) << c.module;
        std::vector<std::string> expected = c.events;
        for (std::string& e : expected)
            if (e == "I") e = "Initialize:" + folder.Path() + "/";
        // "noloadlib" is kept with no recorded calls; "loadlibfails" stops after LoadLib without
        // unload calls; a refusal after CheckHostVersion always ends in UnloadLib then
        // BeforeFreeLib.
        EXPECT_EQ(log.Of("p.qmx"), expected) << c.module;
        host.UnloadAllPlugins();
        EXPECT_FALSE(IsModuleLoaded(folder.File("p.qmx"))) << c.module;
    }
}

TEST_F(PluginHostTest, FindPluginByIdFollowsTheMatchRule) {
    folder_.Add("good", "a.qmx");   // test.good.3
    folder_.Add("xb1", "b.qmx");    // x.b.1
    folder_.Add("xc3", "c.qmx");    // x.c.3
    // Lookups before LoadAllPlugins find nothing.
    EXPECT_EQ(host_.FindPluginById(u"test.good.3"), nullptr);  // nothing loaded yet
    Load();
    ASSERT_EQ(host_.GetPluginCount(), 3);
    CComObject* good = host_.GetPlugin(0);
    EXPECT_EQ(host_.FindPluginById(u"test.good.2"), good);  // a.b.3 satisfies a.b.2
    EXPECT_EQ(host_.FindPluginById(u"test.good.3"), good);
    EXPECT_EQ(host_.FindPluginById(u"test.good.4"), nullptr);
    EXPECT_EQ(host_.FindPluginById(u"x.b.2"), nullptr);  // neither x.b.1 nor x.c.3 satisfies it
    EXPECT_EQ(host_.FindPluginById(u"x.b.1"), host_.GetPlugin(1));
    // x.c.3 satisfies x.c.2, so the third plug-in is found.
    EXPECT_EQ(host_.FindPluginById(u"x.c.2"), host_.GetPlugin(2));
    EXPECT_EQ(host_.FindPluginById(u""), nullptr);
    EXPECT_EQ(host_.FindPluginById(nullptr), nullptr);
    EXPECT_EQ(host_.GetPlugin(-1), nullptr);
    EXPECT_EQ(host_.GetPlugin(3), nullptr);
    // The module folder carries a trailing '/'.
    EXPECT_EQ(U8(host_.GetPluginModuleFolder(good)), folder_.Path() + "/");
    CComObject stranger;
    // An object the host did not load has no folder and gets an empty string.
    EXPECT_EQ(host_.GetPluginModuleFolder(&stranger), u"");
    host_.UnloadAllPlugins();
    // After unloading, lookups find nothing again.
    EXPECT_EQ(host_.FindPluginById(u"test.good.3"), nullptr);
}

// Refusing b_chain2, whose chain.three.1 is absent, takes away the chain.two.1 that a_chain1
// needs, so the pass runs again and refuses a_chain1 too; the messages come in that order. The
// mutual pair needs only each other, so both stay.
TEST_F(PluginHostTest, RemovingAPluginRestartsTheDependencyPass) {
    folder_.Add("chain1", "a_chain1.qmx");   // needs chain.two.1
    folder_.Add("chain2", "b_chain2.qmx");   // needs chain.three.1, which is missing
    folder_.Add("mutual1", "c_mutual1.qmx");  // the two mutual ones need each other
    folder_.Add("mutual2", "d_mutual2.qmx");
    Load();
    EXPECT_EQ(Kept(), (std::vector<std::string>{"c_mutual1.qmx", "d_mutual2.qmx"}));
    EXPECT_EQ(Messages(),
              "插件\"ChainTwo\"所依赖的外部插件\"chain.three.1\"不存在或者载入失败\r\n"
              "插件\"ChainOne\"所依赖的外部插件\"chain.two.1\"不存在或者载入失败\r\n");
    EXPECT_FALSE(IsModuleLoaded(folder_.File("a_chain1.qmx")));
    EXPECT_FALSE(IsModuleLoaded(folder_.File("b_chain2.qmx")));
}

// Group or world write bits refuse a module, and so does a symbolic link, even one to an accepted
// file. Refusals are reported in name order, and a refused module gets no calls.
TEST_F(PluginHostTest, ModulesWritableByOthersAreRefused) {
    folder_.Add("good", "a_world.qmx", 0777);
    folder_.Add("good", "b_group.qmx", 0775);
    folder_.Add("good", "c_fine.qmx", 0755);
    ASSERT_EQ(symlink(folder_.File("c_fine.qmx").c_str(), folder_.File("d_link.qmx").c_str()), 0);
    Load();
    EXPECT_EQ(Kept(), (std::vector<std::string>{"c_fine.qmx"}));
    std::string refusal = "\"不是普通文件或者可以被其所有者以外的用户修改,出于安全考虑,该插件未被载入.\r\n";
    EXPECT_EQ(Messages(), "插件模块\"" + folder_.File("a_world.qmx") + refusal + "插件模块\"" +
                              folder_.File("b_group.qmx") + refusal + "插件模块\"" + folder_.File("d_link.qmx") +
                              refusal);
    EXPECT_FALSE(IsModuleLoaded(folder_.File("a_world.qmx")));
    EXPECT_FALSE(IsModuleLoaded(folder_.File("b_group.qmx")));
    EXPECT_TRUE(log_.Of("a_world.qmx").empty());
}

// A folder writable by others yields one message for the whole folder and loads nothing in it.
TEST_F(PluginHostTest, AFolderWritableByOthersLoadsNothing) {
    folder_.Add("good", "a.qmx");
    chmod(folder_.Path().c_str(), 0777);
    Load();
    EXPECT_EQ(host_.GetPluginCount(), 0);
    EXPECT_EQ(U8(Text()), "插件目录\"" + folder_.Path() +
                              "/\"可以被其所有者以外的用户修改,出于安全考虑,其中的插件均未被载入.\r\n");
    EXPECT_FALSE(IsModuleLoaded(folder_.File("a.qmx")));
}

// Empty, relative and "./" folders are not scanned and produce no text.
TEST(PluginFolders, OnlyAnAbsoluteFolderIsScanned) {
    for (const char16_t* folder : {u"", u"plugins", u"./plugins/"}) {
        CPluginHost host;
        CMemBuffer text;
        host.SetFolders(folder, nullptr);
        host.LoadAllPlugins(text);
        EXPECT_EQ(host.GetPluginCount(), 0);
        EXPECT_TRUE(text.IsTextEmpty());
    }
}

// Two 150-character components make a module path longer than 300 bytes. The stored path, the
// module folder and the Initialize argument must all keep it whole.
TEST(PluginFolders, LongPathsAreNotCut) {
    CPluginFolder outer;
    std::string inner = outer.Path() + "/" + std::string(150, 'd');
    std::string folder = inner + "/" + std::string(150, 'e');
    ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string module = folder + "/p.qmx";
    {
        std::ifstream in(std::string(TP_DIR) + "good.qmx", std::ios::binary);
        std::ofstream out(module, std::ios::binary);
        out << in.rdbuf();
    }
    chmod(module.c_str(), 0755);
    ASSERT_GT(module.size(), 300u);
    {
        CEventLog log;
        CPluginHost host;
        CMemBuffer text;
        host.SetHostObjects(&log, nullptr, nullptr);
        host.SetFolders(U16(folder).c_str(), nullptr);
        host.LoadAllPlugins(text);
        ASSERT_EQ(host.GetPluginCount(), 1);
        EXPECT_EQ(U8(host.GetPluginRecord(0)->GetPath()), module);
        EXPECT_EQ(U8(host.GetPluginModuleFolder(host.GetPlugin(0))), folder + "/");
        // Index 2 is Initialize, after LoadLib and CheckHostVersion.
        EXPECT_EQ(log.Of("p.qmx")[2], "Initialize:" + folder + "/");
    }
    unlink(module.c_str());
    rmdir(folder.c_str());
    rmdir(inner.c_str());
}

// At exit each plug-in gets OnBeforeSaveSettings just before its own file is saved, plug-in by
// plug-in. Then every plug-in gets UnloadLib, and only after all of them does any get
// BeforeFreeLib.
TEST_F(PluginHostTest, AtExitSettingsAreSavedBeforeAnyPluginIsUnloaded) {
    folder_.Add("dependent", "a_dep.qmx");
    folder_.Add("good", "b_good.qmx");
    Load();
    log_.events.clear();
    // The application's exit: settings first, then the modules.
    host_.LoadOrSavePluginSettings(false);
    host_.UnloadAllPlugins();
    EXPECT_EQ(log_.events, (std::vector<std::string>{
                               "a_dep.qmx:OnBeforeSaveSettings", "host:save:settings/a_dep.cfg_w",
                               "b_good.qmx:OnBeforeSaveSettings", "host:save:settings/b_good.cfg_w",
                               "a_dep.qmx:UnloadLib", "b_good.qmx:UnloadLib",
                               "a_dep.qmx:BeforeFreeLib", "b_good.qmx:BeforeFreeLib"}));
    EXPECT_EQ(host_.GetPluginCount(), 0);
    // After UnloadAllPlugins the host reports itself not loaded and has no plug-ins.
    EXPECT_FALSE(host_.IsLoaded());
    EXPECT_FALSE(IsModuleLoaded(folder_.File("a_dep.qmx")));
    EXPECT_FALSE(IsModuleLoaded(folder_.File("b_good.qmx")));
}

TEST_F(PluginHostTest, SettingsFilesAreNamedAfterTheModule) {
    folder_.Add("good", "name.with.dots.qmx");
    folder_.Add("good", ".hidden.qmx");   // no settings name: no settings file
    folder_.Add("xb1", "x.qmx");          // offers no settings groups
    Load();
    EXPECT_EQ(host_.GetPluginCount(), 3);
    EXPECT_EQ(log_.Of("host"), std::vector<std::string>{"load:settings/name.cfg_w"});
}

// Skipping at start leaves no read, but the later save still writes the file.
TEST_F(PluginHostTest, ShiftAtStartSkipsReadingSettingsButNotSaving) {
    folder_.Add("good", "a.qmx");
    Load(/*skip_settings=*/true);
    EXPECT_TRUE(log_.Of("host").empty());
    host_.LoadOrSavePluginSettings(false);
    EXPECT_EQ(log_.Of("host"), std::vector<std::string>{"save:settings/a.cfg_w"});
}

struct ProcessorCase {
    const char* module;
    int32_t strip_width;  // 0: the bitmap cannot be loaded
    int32_t strip_height;
    bool kept;
};

// The measurer is asked for resource 7 of the module, found at ":/p/7.png". A strip must be 16
// pixels high and a multiple of 16 wide, so 80 by 16 holds five icons with indexes 0 to 4. A
// failed check drops only the function processor; the plug-in stays kept in every case.
TEST(FunctionProcessors, IconStripAndIconIndexes) {
    const ProcessorCase cases[] = {
        {"good", 0, 0, true},         // no bitmap: no icons, every index -1
        {"icons4", 80, 16, true},     // five icons, index 4
        {"icons5", 80, 16, false},    // five icons, index 5
        {"icons4", 0, 0, false},      // the bitmap does not load
        {"icons4", 80, 32, false},    // not 16 pixels high
        {"icons4", 88, 16, false},    // not a multiple of 16 wide
        {"xb1", 0, 0, false},         // no function processor
    };
    for (const ProcessorCase& c : cases) {
        CPluginFolder folder;
        folder.Add(c.module, "p.qmx");
        CPluginHost host;
        CMemBuffer text;
        std::vector<int64_t> asked;
        host.SetFolders(U16(folder.Path()).c_str(), nullptr);
        host.SetBitmapMeasurer([&](const CComFileLoader& module, int64_t id, int32_t& w, int32_t& h) {
            asked.push_back(id);
            EXPECT_EQ(gPluginResourcePath(module, id), ":/p/7.png");
            w = c.strip_width;
            h = c.strip_height;
            return c.strip_width > 0;
        });
        host.LoadAllPlugins(text);
        ASSERT_EQ(host.GetPluginCount(), 1) << c.module;
        EXPECT_EQ(host.GetFunctionProcessors().size(), c.kept ? 1u : 0u) << c.module << " " << c.strip_width;
        if (std::string(c.module) == "icons4") {
            // The bitmap is measured once, for icons4 whether or not its strip then passes.
            EXPECT_EQ(asked, std::vector<int64_t>{7});
        }
    }
}

// The host keeps at most 80 function processors. The 81st plug-in is still kept, but its processor
// is ignored, and processor i belongs to plug-in i.
TEST_F(PluginHostTest, TheEightyFirstProcessorIsIgnored) {
    for (int i = 0; i < 81; ++i) folder_.Add("good", "p" + std::to_string(100 + i) + ".qmx");
    Load();
    ASSERT_EQ(host_.GetPluginCount(), 81);
    ASSERT_EQ(host_.GetFunctionProcessors().size(), 80u);
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ(host_.GetFunctionProcessors()[size_t(i)]->GetPluginObject(), host_.GetPlugin(i));
}

// Only a_docgood counts as a document manager, at index 0. Of the two project plug-ins only
// c_project's test.proj.2 is registered, and only it gets the listener. e_wizard, written for
// test.proj.1, attaches to test.proj.2 under the match rule. The bad and lost wizards are rejected
// with messages, and h_input at index 7 is the only input method.
TEST_F(PluginHostTest, ClassifiesPluginsByTheirInterfaces) {
    folder_.Add("docgood", "a_docgood.qmx");
    folder_.Add("docbad", "b_docbad.qmx");       // a complete entry, then one with only an extension
    folder_.Add("project", "c_project.qmx");     // test.proj.2 and an entry without a bitmap
    folder_.Add("project", "d_project.qmx");     // the same project type again
    folder_.Add("wizard", "e_wizard.qmx");       // for test.proj.1
    folder_.Add("wizardbad", "f_wizardbad.qmx");
    folder_.Add("wizardlost", "g_wizardlost.qmx");
    folder_.Add("input", "h_input.qmx");
    Load();
    ASSERT_EQ(host_.GetPluginCount(), 8);

    ASSERT_EQ(host_.GetDocManagers().size(), 1u);
    EXPECT_EQ(host_.GetDocManagers()[0]->GetPluginObject(), host_.GetPlugin(0));

    ASSERT_EQ(host_.GetProjectTypes().size(), 1u);
    const PROJECT_TYPE_SUPPORTER& type = host_.GetProjectTypes()[0];
    EXPECT_EQ(std::u16string(type.type->id), u"test.proj.2");
    EXPECT_EQ(type.plugin, host_.GetPlugin(2));
    ASSERT_NE(type.compiler, nullptr);
    ASSERT_NE(type.debugger, nullptr);
    EXPECT_EQ(type.debugger->GetDebugListener(), reinterpret_cast<IDebugListener*>(&g_listener_stand_in));
    // The fourth call to c_project is SetDebugListener, after LoadLib, CheckHostVersion and
    // Initialize.
    EXPECT_EQ(log_.Of("c_project.qmx")[3], "SetDebugListener");
    EXPECT_EQ(std::count(log_.events.begin(), log_.events.end(), "d_project.qmx:SetDebugListener"), 0);
    ASSERT_EQ(type.wizard_count, 1);
    EXPECT_EQ(std::u16string(type.wizards[0]->GetWizardInfo()->title), u"Wizard");

    ASSERT_EQ(host_.GetInputMethods().size(), 1u);
    EXPECT_EQ(host_.GetInputMethods()[0]->GetPluginObject(), host_.GetPlugin(7));

    EXPECT_EQ(Messages(),
              "插件\"ProjectPlugin\"的项目支持部分无效\r\n"
              "项目类型\"test.proj.2\"的支持插件已经存在,插件\"ProjectPlugin\"对该项目的支持将被忽略.\r\n"
              "插件\"ProjectPlugin\"的项目支持部分无效\r\n"
              "插件\"BadWizard\"中定义的项目向导无效\r\n"
              "未找到插件\"LostWizard\"中定义的向导应用到的项目类型标识符\"test.none.1\"\r\n");
}

// One project type and 65 wizard plug-ins: the first 64 wizards attach and the 65th is ignored
// with one message.
TEST_F(PluginHostTest, AProjectTypeTakesAtMostSixtyFourWizards) {
    folder_.Add("project", "a_project.qmx");
    for (int i = 0; i < 65; ++i) folder_.Add("wizard", "w" + std::to_string(100 + i) + ".qmx");
    Load();
    ASSERT_EQ(host_.GetProjectTypes().size(), 1u);
    EXPECT_EQ(host_.GetProjectTypes()[0].wizard_count, 64);
    EXPECT_EQ(Messages(),
              "插件\"ProjectPlugin\"的项目支持部分无效\r\n"
              "项目类型\"test.proj.1\"的已有向导过多,超过了64个,插件\"WizardPlugin\"中定义的该类项目向导被忽略.\r\n");
}

// --- modules opened beforehand ---

// What one load left behind: the kept modules' file names, the start-up
// text and every call the plug-ins got, in order.
struct LOAD_OUTCOME {
    std::vector<std::string> kept;
    std::string text;
    std::vector<std::string> events;
    bool called_on_another_thread = false;
};

enum class OpenedBeforehand { kNothing, kThisFolder, kAnotherFolder };

// Loads `folder` once in a fresh host, optionally handing it an opening started on this folder or
// on `other`. Everything is unloaded before returning, so the events include the unload calls.
LOAD_OUTCOME LoadFolder(const CPluginFolder& folder, OpenedBeforehand opened, const CPluginFolder& other) {
    CEventLog log;
    CPluginHost host;
    CMemBuffer text;
    host.SetHostObjects(&log, nullptr, nullptr);
    host.SetFolders(U16(folder.Path()).c_str(), nullptr);
    if (opened != OpenedBeforehand::kNothing) {
        // The opening is started before the host takes ownership of it, so its thread can run
        // ahead of LoadAllPlugins.
        auto opening = std::make_unique<CPluginFolderOpening>();
        opening->Start(U16((opened == OpenedBeforehand::kThisFolder ? folder : other).Path()));
        host.SetFolderOpening(std::move(opening));
    }
    host.LoadAllPlugins(text);
    LOAD_OUTCOME outcome;
    for (int64_t i = 0; i < host.GetPluginCount(); ++i)
        outcome.kept.push_back(U8(host.GetPluginRecord(i)->GetPath()).substr(folder.Path().size() + 1));
    outcome.text = U8(text.GetText());
    host.UnloadAllPlugins();
    outcome.events = log.events;
    outcome.called_on_another_thread = log.called_on_another_thread;
    return outcome;
}

struct OpeningCase {
    const char* what;
    void (*fill)(CPluginFolder& folder);
    std::vector<std::string> kept;
    // Lines of the start-up text before the first report of a loaded
    // plug-in, with "@" standing for the folder.
    std::string messages;
};

// Opened on a thread before the host loads them, the modules of the
// plug-ins folder are checked, refused, started and kept exactly as when the
// host opens them itself; modules of another folder are closed unstarted.
TEST(PluginFolderOpening, ModulesOpenedBeforehandLoadAsTheHostsOwn) {
    const std::string refusal = "\"不是普通文件或者可以被其所有者以外的用户修改,出于安全考虑,该插件未被载入.\r\n";
    const OpeningCase cases[] = {
        {"kept and refused by the host's rules",
         [](CPluginFolder& f) {
             f.Add("good", "B_good.qmx");
             f.Add("dependent", "a_dep.QMX");
             f.Add("good", "c_good.qmxa");
             f.Add("preset", "d_preset.qmx");
             f.Add("version", "E_version.qmx");
             f.Add("missing", "g_missing.qmx");
             f.Add("loadlibfails", "h_loadlibfails.qmx");
             f.Add("initfails", "i_initfails.qmx");
             f.Add("noloadlib", "j_noloadlib.qmx");
         },
         {"a_dep.QMX", "B_good.qmx", "j_noloadlib.qmx"},
         "插件\"MissingReq\"所依赖的外部插件\"test.absent.1\"不存在或者载入失败\r\n"},
        {"files refused by the file check",
         [](CPluginFolder& f) {
             f.Add("good", "a_world.qmx", 0777);
             f.Add("good", "b_group.qmx", 0775);
             f.Add("good", "c_fine.qmx", 0755);
             ASSERT_EQ(symlink(f.File("c_fine.qmx").c_str(), f.File("d_link.qmx").c_str()), 0);
         },
         {"c_fine.qmx"},
         "插件模块\"@a_world.qmx" + refusal + "插件模块\"@b_group.qmx" + refusal + "插件模块\"@d_link.qmx" + refusal},
        {"a folder writable by others",
         [](CPluginFolder& f) {
             f.Add("good", "a.qmx");
             chmod(f.Path().c_str(), 0777);
         },
         {},
         "插件目录\"@\"可以被其所有者以外的用户修改,出于安全考虑,其中的插件均未被载入.\r\n"},
        {"files that are no module or cannot be linked",
         [](CPluginFolder& f) {
             std::ofstream(f.File("a_text.qmx")) << "no module";
             chmod(f.File("a_text.qmx").c_str(), 0755);
             f.Add("unresolved", "b_unresolved.qmx");
             f.Add("good", "c_good.qmx");
         },
         {"c_good.qmx"},
         ""},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.what);
        CPluginFolder folder;
        CPluginFolder other;
        c.fill(folder);
        other.Add("good", "z_other.qmx");
        // The host opening modules itself gives the reference outcome for this case.
        const LOAD_OUTCOME own = LoadFolder(folder, OpenedBeforehand::kNothing, other);
        EXPECT_EQ(own.kept, c.kept);
        std::string messages = c.messages;
        // Each '@' becomes the folder path with its trailing '/'.
        for (size_t at = messages.find('@'); at != std::string::npos; at = messages.find('@'))
            messages.replace(at, 1, folder.Path() + "/");
        EXPECT_EQ(own.text.substr(0, own.text.find("载入插件成功:")), messages);

        // Whether the opening covered this folder or another, the kept list, text and every call
        // must equal the reference, and no plug-in call may come from the opening's thread.
        for (OpenedBeforehand opened : {OpenedBeforehand::kThisFolder, OpenedBeforehand::kAnotherFolder}) {
            const LOAD_OUTCOME outcome = LoadFolder(folder, opened, other);
            EXPECT_EQ(outcome.kept, own.kept);
            EXPECT_EQ(outcome.text, own.text);
            EXPECT_EQ(outcome.events, own.events);
            EXPECT_FALSE(outcome.called_on_another_thread);
        }
        // After each load the host unloaded everything; names from other cases are simply absent
        // and not mapped.
        for (const char* name : {"a_text.qmx", "b_unresolved.qmx", "B_good.qmx", "c_fine.qmx", "c_good.qmx"})
            EXPECT_FALSE(IsModuleLoaded(folder.File(name))) << name;
        // The other folder's module, opened in the kAnotherFolder run, was closed without ever
        // being started.
        EXPECT_FALSE(IsModuleLoaded(other.File("z_other.qmx")));
    }
}

// Wait blocks until the opening's scan is done. Modules are listed in name order: a.qmx is opened;
// b.qmx cannot be linked and has no handle; c.qmx, mode 0777, is marked unsafe and never opened.
// Destroying the opening closes a.qmx.
TEST(PluginFolderOpening, AnOpeningNoHostTookClosesItsModulesUnstarted) {
    CPluginFolder folder;
    folder.Add("good", "a.qmx");
    folder.Add("unresolved", "b.qmx");
    folder.Add("good", "c.qmx", 0777);
    {
        CPluginFolderOpening opening;
        opening.Start(U16(folder.Path()));
        opening.Wait();
        EXPECT_EQ(U8(opening.GetFolder()), folder.Path() + "/");
        ASSERT_EQ(opening.GetModules().size(), 3u);
        EXPECT_NE(opening.GetModules()[0].handle, nullptr);
        EXPECT_EQ(opening.GetModules()[1].handle, nullptr);  // cannot be linked
        EXPECT_TRUE(opening.GetModules()[2].unsafe);
        EXPECT_EQ(opening.GetModules()[2].handle, nullptr);
        EXPECT_TRUE(IsModuleLoaded(folder.File("a.qmx")));
        EXPECT_FALSE(IsModuleLoaded(folder.File("b.qmx")));
        EXPECT_FALSE(IsModuleLoaded(folder.File("c.qmx")));
    }
    EXPECT_FALSE(IsModuleLoaded(folder.File("a.qmx")));
}

}  // namespace
