#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "appprobe.h"
#include "foundation/textproptable.h"
#include "hotkeybits.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/tessorapp.h"
#include "platform/fakeuiservices.h"
#include "outputsink_recorder.h"
#include "testhome.h"
#include "tests/common/childprocess.h"
#include "tests/common/testtext.h"
#include "tests/common/writefault.h"

namespace {

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The desktop as the tests see it: the documents folder below $HOME.
class CFakeShell : public IAppShell {
public:
    explicit CFakeShell(const CTestHome& home) : home_(home) {}
    bool IsShiftHeld() override { return shift; }
    std::u16string GetProgramFolder() override { return U16(home_.Program()); }
    bool GetDocumentsFolder(std::u16string& folder) override {
        if (!has_documents) return false;
        folder = U16(std::string(std::getenv("HOME")) + "/Documents");
        return true;
    }
    void LoadWindowState(bool reset) override { window_state_reset = reset; }
    void SaveWindowState() override { ++window_state_saves; }
    bool CreateMainWindow() override { return main_window_ok; }
    void ShowMainWindow() override { main_window_shown = true; }
    void ShowOutputPane() override { output_pane_shown = true; }
    bool RunIdeCommand(uint32_t command) override {
        ide_commands.push_back(command);
        return true;
    }
    bool ActivatePreviousDocumentWindow() override {
        window_switches.push_back("previous");
        return has_previous_window;
    }
    void ActivateNextDocumentWindow() override { window_switches.push_back("next"); }

    bool shift = false;
    bool has_documents = true;
    bool main_window_ok = true;
    bool main_window_shown = false;
    bool output_pane_shown = false;
    bool window_state_reset = false;
    bool has_previous_window = true;
    int window_state_saves = 0;
    std::vector<uint32_t> ide_commands;
    std::vector<std::string> window_switches;

private:
    const CTestHome& home_;
};

// Message boxes answered at once and remembered.
class CBoxRecorder : public IMessageBoxService {
public:
    CBoxRecorder() { old_ = gSetMessageBoxService(this); }
    ~CBoxRecorder() { gSetMessageBoxService(old_); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& request) override {
        texts.push_back(request.text);
        return MESSAGE_BOX_OK;
    }
    void Beep(MessageBoxKind) override { ++beeps; }
    std::vector<std::u16string> texts;
    int beeps = 0;

private:
    IMessageBoxService* old_;
};

// The application with its command-line openings recorded.
class CTestApp : public CTessorApp {
public:
    using CTessorApp::CTessorApp;
    bool OpenDocumentFile(const char16_t* path) override {
        opened.push_back(path);
        return true;
    }
    std::vector<std::u16string> opened;
};

class TessorAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        home.AddPlugin("a_first.qmx");
        home.AddPlugin("b_second.qmx");
    }
    // Starts an application; the caller ends it.
    std::unique_ptr<CTestApp> Start(std::vector<std::u16string> args = {}) {
        auto app = std::make_unique<CTestApp>(&shell);
        app->GetOutput().SetSink(&sink);
        started = app->InitInstance(args);
        return app;
    }
    ITestAppProbe* Probe(CTestApp& app, int64_t index) {
        return gQueryInterface<ITestAppProbe>(app.GetPlugin(index));
    }
    // The valued rows of the configuration file (a block of the text form
    // reads back as a row of its own with an empty value), or none when the
    // file is absent.
    std::vector<std::pair<std::u16string, std::u16string>> ConfigRows() {
        std::vector<std::pair<std::u16string, std::u16string>> rows;
        CUniqueTextPropertyTable table;
        if (table.LoadFromFile(U16(home.ConfigPath()).c_str()))
            for (int64_t i = 0; i < table.GetCount(); ++i)
                if (table.GetValueAt(i)[0]) rows.push_back({table.GetKeyAt(i), table.GetValueAt(i)});
        return rows;
    }

    CTestHome home;
    CFakeShell shell{home};
    COutputRecorder sink;
    CBoxRecorder boxes;
    bool started = false;
};

using Rows = std::vector<std::pair<std::u16string, std::u16string>>;

TEST_F(TessorAppTest, HeadlessStartCreatesFoldersAndReportsToTheOutput) {
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(std::filesystem::is_directory(home.UserData()));
    EXPECT_TRUE(std::filesystem::is_directory(home.UserData() + "Plugins"));
    EXPECT_EQ(app->GetUserDataFolder(), U16(home.UserData()));
    EXPECT_EQ(app->GetPluginSettingsFolder(), U16(home.UserData() + "Plugins/"));
    EXPECT_EQ(app->GetPluginsFolder(), U16(home.Program() + "plugins/"));
    EXPECT_TRUE(shell.main_window_shown);
    EXPECT_TRUE(shell.output_pane_shown);
    EXPECT_TRUE(boxes.texts.empty());

    // The plug-in report, one line end, then the notice, all on the general page.
    std::vector<std::u16string> lines = sink.Texts(OUTPUT_PAGE_GENERAL);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], u"载入插件成功:");
    EXPECT_EQ(lines[1], u"        名称及版本: FirstTool 1.0");
    auto notice = std::find_if(lines.begin(), lines.end(),
                               [](const std::u16string& l) { return l.find(u"本软件版本仅用作内部测试使用") != l.npos; });
    ASSERT_NE(notice, lines.end());
    EXPECT_EQ(notice->rfind(u"    警告: ", 0), 0u);
    EXPECT_NE(*(notice - 1), u"    ");  // no blank line before the notice
    EXPECT_EQ(std::count(lines.begin(), lines.end(), u"    载入插件成功:"), 1);

    EXPECT_EQ(app->GetPluginCount(), 2);
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(shell.window_state_saves, 1);
    // Nothing differs from the defaults: no configuration file, no plug-in settings files.
    EXPECT_FALSE(Exists(home.ConfigPath()));
    EXPECT_TRUE(std::filesystem::is_empty(home.UserData() + "Plugins"));
}

TEST_F(TessorAppTest, ConfigurationKeepsOnlyChangedValuesAndGoesWhenNothingDiffers) {
    // A file with one changed value and one that equals its default.
    {
        std::filesystem::create_directories(home.UserData());
        CUniqueTextPropertyTable table;
        table.Add(u"global.color.text", u"#0000FF");
        table.Add(u"global.color.back", u"#FFFFFF");
        table.Add(u"history.find.case_match", u"true");
        ASSERT_TRUE(table.SaveToFile(U16(home.ConfigPath()).c_str()));
    }
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(app->GetGlobalSetting().GetTextColor(), 0x0000FFu);
    EXPECT_EQ(app->GetColor(0), 0x0000FFu);
    EXPECT_EQ(app->GetBackColor(), 0xFFFFFFu);
    app->GetHistorySetting().app_look = 207;
    app->GetHistorySetting().last_doc_file_open_dir.SetText(u"/home/用户/工程");
    Probe(*app, 0)->SetSettingValue(9);
    app->ExitInstance();
    EXPECT_EQ(ConfigRows(), (Rows{{u"global.color.text", u"#0000FF"},
                                  {u"history.app_look", u"207"},
                                  {u"history.last_doc_file_open_dir", u"/home/用户/工程"}}));
    // The plug-in's own settings file carries its changed value.
    EXPECT_TRUE(Exists(home.UserData() + "Plugins/a_first.cfg_w"));
    app.reset();

    // The next start reads everything back; with every value at its default
    // again, the files go at exit.
    app = Start();
    EXPECT_EQ(app->GetHistorySetting().app_look, 207);
    EXPECT_STREQ(reinterpret_cast<const char*>(app->GetHistorySetting().last_doc_file_open_dir.GetText()),
                 reinterpret_cast<const char*>(u"/home/用户/工程"));
    EXPECT_EQ(Probe(*app, 0)->GetSettingValue(), 9);
    app->GetGlobalSetting().SetColor(0, 0);
    app->GetHistorySetting().app_look = 215;
    app->GetHistorySetting().last_doc_file_open_dir.Free();
    Probe(*app, 0)->SetSettingValue(7);
    app->ExitInstance();
    EXPECT_FALSE(Exists(home.ConfigPath()));
    EXPECT_FALSE(Exists(home.UserData() + "Plugins/a_first.cfg_w"));
}

// The IDE's settings file and a plug-in's, each with a last row that lacks
// its closing quote: the rows before it are read, the start-up report names
// each file and line once, and at exit each file is written anew while the
// damaged bytes stay beside it. The next start reads both whole, without a
// word.
TEST_F(TessorAppTest, ADamagedSettingsFileIsNamedOnceAndKept) {
    std::filesystem::create_directories(home.UserData() + "Plugins");
    const std::string plugin_file = home.UserData() + "Plugins/a_first.cfg_w";
    std::vector<std::string> damaged;
    for (const auto& [file, good] : {std::pair<std::string, std::u16string>{home.ConfigPath(), u"history.app_look = 207"},
                                     {plugin_file, u"global.value = 9"}}) {
        const std::u16string text = u"\uFEFF" + good + u"\r\nhistory.last_doc_file_open_dir = \"/open";
        damaged.emplace_back(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        std::ofstream(file, std::ios::binary) << damaged.back();
    }
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(app->GetHistorySetting().app_look, 207);
    EXPECT_EQ(Probe(*app, 0)->GetSettingValue(), 9);
    const std::vector<std::u16string> lines = sink.Texts(OUTPUT_PAGE_GENERAL);
    for (const std::string& file : {home.ConfigPath(), plugin_file}) {
        const std::u16string named = u"文件\"" + U16(file) + u"\"第2行格式错误,文件可能已损坏.";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::u16string& l) { return l.find(named) != l.npos; }),
                  1)
            << file;
    }
    EXPECT_TRUE(boxes.texts.empty());
    app->ExitInstance();
    app.reset();
    EXPECT_EQ(ConfigRows(), (Rows{{u"history.app_look", u"207"}}));
    for (size_t i = 0; i < 2; ++i) {
        const std::string file = i == 0 ? home.ConfigPath() : plugin_file;
        std::ifstream in(file + ".damaged", std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), damaged[i]) << file;
    }

    sink.lines.clear();
    app = Start();
    EXPECT_EQ(app->GetHistorySetting().app_look, 207);
    EXPECT_EQ(Probe(*app, 0)->GetSettingValue(), 9);
    for (const std::u16string& line : sink.Texts(OUTPUT_PAGE_GENERAL))
        EXPECT_EQ(line.find(u"文件可能已损坏"), std::u16string::npos) << U8(line);
    app->ExitInstance();
}

// Settings that cannot be written at exit (a full disk): one box names the
// IDE's file and the plug-in's, each with why, the old files stay whole,
// and the exit still ends.
TEST_F(TessorAppTest, SettingsThatCannotBeWrittenAtExitAreNamedInABox) {
    std::filesystem::create_directories(home.UserData() + "Plugins");
    const std::string plugin_file = home.UserData() + "Plugins/a_first.cfg_w";
    {
        CUniqueTextPropertyTable table;
        table.Add(u"history.app_look", u"210");
        ASSERT_TRUE(table.SaveToFile(U16(home.ConfigPath()).c_str()));
    }
    auto app = Start();
    ASSERT_TRUE(started);
    Probe(*app, 0)->SetSettingValue(9);
    app->ExitInstance();  // the plug-in's file, as it is before the disk is full
    app.reset();
    const std::string config_bytes = FileBytes(home.ConfigPath());
    const std::string plugin_bytes = FileBytes(plugin_file);
    ASSERT_FALSE(plugin_bytes.empty());

    app = Start();
    app->GetHistorySetting().app_look = 217;
    Probe(*app, 0)->SetSettingValue(4);
    {
        CWriteFaultGuard full_disk(AtomicWriteFault::kShortWrite);
        EXPECT_EQ(app->ExitInstance(), 0);
    }
    app.reset();
    ASSERT_EQ(boxes.texts.size(), 1u);
    for (const std::string& file : {home.ConfigPath(), plugin_file})
        EXPECT_NE(boxes.texts[0].find(u"保存设置文件\"" + U16(file) + u"\"失败: "), std::u16string::npos)
            << U8(boxes.texts[0]);
    EXPECT_EQ(FileBytes(home.ConfigPath()), config_bytes);
    EXPECT_EQ(FileBytes(plugin_file), plugin_bytes);

    // With room again, nothing is said.
    boxes.texts.clear();
    app = Start();
    EXPECT_EQ(app->GetHistorySetting().app_look, 210);
    app->GetHistorySetting().app_look = 217;
    app->ExitInstance();
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(ConfigRows(), (Rows{{u"history.app_look", u"217"}}));
}

// Temporary save files that an IDE killed while it wrote its settings left
// in the settings folder and in its "Plugins" folder go at the next start;
// one of a process that still runs stays.
TEST_F(TessorAppTest, AStartRemovesTheTemporaryFilesOfAKilledSettingsSave) {
    std::filesystem::create_directories(home.UserData() + "Plugins");
    const pid_t ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const std::string stale = ".tessor-save-" + std::to_string(ended) + "-Ab3xYz";
    const std::string running = ".tessor-save-" + std::to_string(getppid()) + "-Ab3xYz";
    for (const std::string& name : {home.UserData() + stale, home.UserData() + "Plugins/" + stale,
                                    home.UserData() + running})
        std::ofstream(name) << "a settings file, half written";
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_FALSE(Exists(home.UserData() + stale));
    EXPECT_FALSE(Exists(home.UserData() + "Plugins/" + stale));
    EXPECT_TRUE(Exists(home.UserData() + running));
    app->ExitInstance();
}

// The copies of built files that an IDE's runs were given, below $TMPDIR,
// go at the next start when that IDE was killed (a folder whose process
// has ended); one of a process that still runs stays, and so does a link of
// that form (and what it leads to), and a folder of another form.
TEST_F(TessorAppTest, AStartRemovesTheRunCopiesOfAKilledIde) {
    const std::string tmp = home.Documents() + "/../tmp/";
    std::filesystem::create_directories(tmp + "elsewhere");
    std::ofstream(tmp + "elsewhere/kept.apk") << "kept";
    const pid_t ended = EndedProcessId();
    ASSERT_GT(ended, 0);
    const std::string stale = tmp + "tessor-run-" + std::to_string(ended) + "-Ab3xYz";
    const std::string running = tmp + "tessor-run-" + std::to_string(getppid()) + "-Ab3xYz";
    const std::string link = tmp + "tessor-run-" + std::to_string(ended) + "-Cd4eFg";
    const std::string other = tmp + "tessor-run-Ab3xYz";
    for (const std::string& folder : {stale, running, other}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/示例.apk") << "an APK";
    }
    std::filesystem::create_directory_symlink(tmp + "elsewhere", link);
    const char* was = std::getenv("TMPDIR");
    const std::string saved = was ? was : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    auto app = Start();
    if (was) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_TRUE(started);
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(running + "/示例.apk"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(Exists(tmp + "elsewhere/kept.apk"));
    EXPECT_TRUE(Exists(other + "/示例.apk"));
    app->ExitInstance();
}

TEST_F(TessorAppTest, ShiftHeldSkipsReadingButStillWrites) {
    std::filesystem::create_directories(home.UserData());
    {
        CUniqueTextPropertyTable table;
        table.Add(u"history.app_look", u"210");
        ASSERT_TRUE(table.SaveToFile(U16(home.ConfigPath()).c_str()));
    }
    shell.shift = true;
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_TRUE(shell.window_state_reset);
    EXPECT_EQ(app->GetHistorySetting().app_look, 215);
    app->GetHistorySetting().find_case_match = false;
    app->ExitInstance();
    EXPECT_EQ(ConfigRows(), (Rows{{u"history.find.case_match", u"false"}}));
}

TEST_F(TessorAppTest, CommandLineOpensAPathButNoSwitch) {
    struct Case {
        std::vector<std::u16string> args;
        std::vector<std::u16string> opened;
    };
    const Case cases[] = {
        {{}, {}},
        {{u"-x"}, {}},
        {{u"--exit-after-start", u"/tmp/a.qsln"}, {}},
        {{u"/work/演示/a.qsln"}, {u"/work/演示/a.qsln"}},  // a Linux path, not a switch
        {{u"rel/b.q", u"/tmp/c.q"}, {u"rel/b.q"}},
        {{u""}, {}},
    };
    for (const Case& c : cases) {
        auto app = Start(c.args);
        EXPECT_EQ(app->opened, c.opened);
        app->ExitInstance();
    }
}

TEST_F(TessorAppTest, StartFailures) {
    shell.has_documents = false;
    auto app = Start();
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"获取\"我的文档\"目录失败");
    app->ExitInstance();  // writes nothing anywhere
    EXPECT_EQ(shell.window_state_saves, 0);
    app.reset();

    // A file where the user data folder should be.
    shell.has_documents = true;
    std::filesystem::create_directories(home.Documents() + "/Tessor/2/简体中文");
    std::ofstream(home.Documents() + "/Tessor/2/简体中文/测试版") << "x";
    boxes.texts.clear();
    app = Start();
    EXPECT_FALSE(started);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], U16("建立文档存储目录\"" + home.Documents() + "/Tessor/2/简体中文/测试版\"失败"));
    app.reset();

    std::filesystem::remove(home.Documents() + "/Tessor/2/简体中文/测试版");
    shell.main_window_ok = false;
    boxes.texts.clear();
    app = Start();
    EXPECT_FALSE(started);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(sink.lines.empty());  // the report comes after the main window
}

TEST_F(TessorAppTest, PluginCommandsAndHotkeys) {
    auto app = Start();
    ASSERT_TRUE(started);
    ITestAppProbe* first = Probe(*app, 0);
    ITestAppProbe* second = Probe(*app, 1);
    ASSERT_TRUE(first && second);

    CPluginCommands& commands = app->GetPluginCommands();
    EXPECT_EQ(commands.GetProcessorCount(), 2);
    const int64_t expected_ids[][2] = {{16584, 101}, {16585, 102}, {16586, 103}, {16784, 201}};
    for (const auto& e : expected_ids) {
        const FUNCTION_ENTRY* entry = commands.FindEntry(uint32_t(e[0]));
        ASSERT_NE(entry, nullptr) << e[0];
        EXPECT_EQ(entry->id, e[1]);
    }
    EXPECT_EQ(commands.FindEntry(16587), nullptr);
    EXPECT_EQ(commands.FindEntry(16785), nullptr);

    // Ctrl+F5 belongs to the first processor; Ctrl+S stays the IDE's save.
    EXPECT_EQ(app->FindCommandIdByHotkey(0x74 | kCtrl), 16584u);
    EXPECT_EQ(app->FindCommandIdByHotkey('S' | kCtrl), ID_FILE_SAVE);
    EXPECT_TRUE(app->OnHotkey(0x74 | kCtrl));
    EXPECT_EQ(first->GetLastFunction(), 101);
    EXPECT_EQ(second->GetLastFunction(), 0);

    EXPECT_TRUE(app->RunCommand(16784));
    EXPECT_EQ(second->GetLastFunction(), 201);
    EXPECT_FALSE(app->RunCommand(16586));  // a document function: the active view's

    FUNCTION_STATE state;
    EXPECT_TRUE(app->QueryCommandState(16599, state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);
    EXPECT_TRUE(app->QueryCommandState(ID_CLOSE_SOLUTION, state));
    EXPECT_EQ(state.flags, kFunctionStateDisabled);  // no solution is open
    EXPECT_TRUE(app->QueryCommandState(ID_OPTIONS, state));
    EXPECT_EQ(state.flags, 0u);
    EXPECT_FALSE(app->QueryCommandState(12345, state));

    // IDE commands run through the shell; a disabled one does not run.
    EXPECT_TRUE(app->OnHotkey(0x70));  // F1 help
    EXPECT_TRUE(app->RunCommand(ID_BUILD_PROJECT));
    EXPECT_EQ(shell.ide_commands, (std::vector<uint32_t>{ID_HELP}));
    app->ExitInstance();
    // The unloaded plug-ins' processors are gone from the router too: their
    // ids name nothing and route to nothing.
    EXPECT_EQ(commands.GetProcessorCount(), 0);
    EXPECT_EQ(commands.FindEntry(16584), nullptr);
    EXPECT_EQ(app->FindCommandIdByHotkey(0x74 | kCtrl), 0u);
}

TEST_F(TessorAppTest, CtrlTabSwitchesToThePreviousWindowOnceThenToTheNext) {
    auto app = Start();
    EXPECT_FALSE(app->OnHotkey(VKEY_CONTROL));
    EXPECT_TRUE(app->OnHotkey(VKEY_TAB | kCtrl));
    EXPECT_TRUE(app->OnHotkey(VKEY_TAB | kCtrl));
    EXPECT_EQ(shell.window_switches, (std::vector<std::string>{"previous", "next"}));

    shell.window_switches.clear();
    shell.has_previous_window = false;
    app->OnHotkey(VKEY_CONTROL);
    app->OnHotkey(VKEY_TAB | kCtrl);
    EXPECT_EQ(shell.window_switches, (std::vector<std::string>{"previous", "next"}));
    app->ExitInstance();
}

TEST_F(TessorAppTest, IdleDrainsTheDebuggerQueueAndCallsPlugins) {
    auto app = Start();
    ASSERT_TRUE(started);
    sink.lines.clear();
    IDebugListener* listener = app.get();
    std::thread debugger([listener] {
        for (int i = 0; i < 150; ++i) {
            std::string text = "line " + std::to_string(i);
            listener->OnDebugOutput(OUTPUT_KIND_INFO, U16(text).c_str());
        }
    });
    debugger.join();

    EXPECT_FALSE(app->OnIdle(1));  // not the first pass: nothing happens
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(Probe(*app, 0)->GetIdleCount(), 0);

    app->OnIdle(0);
    std::vector<std::u16string> debug = sink.Texts(OUTPUT_PAGE_DEBUG);
    ASSERT_EQ(debug.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(debug[i], U16("line " + std::to_string(i + 50)));
    EXPECT_EQ(Probe(*app, 0)->GetIdleCount(), 1);
    EXPECT_EQ(Probe(*app, 1)->GetIdleCount(), 1);

    // Within the interval the queue waits for the next drain or the next message.
    listener->OnDebugOutput(OUTPUT_KIND_PLAIN, u"later");
    app->OnIdle(0);
    EXPECT_EQ(sink.Texts(OUTPUT_PAGE_DEBUG).size(), 100u);
    app->OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL, OUTPUT_KIND_PLAIN, u"msg", -1, 0);
    EXPECT_EQ(sink.Texts(OUTPUT_PAGE_DEBUG).back(), u"later");
    app->ExitInstance();
}

// Each plug-in module has its own copy of the user-interface layer; the
// host's services reach it through LoadLib, also after the host swaps them.
TEST_F(TessorAppTest, PluginMessageBoxesAndClipboardAreTheHosts) {
    CFakeUiServices ui;
    auto app = Start();
    ASSERT_TRUE(started);
    EXPECT_EQ(gQueryInterface<IComUIServices>(static_cast<IInterfaceQuerier*>(app.get())),
              gGetUiServicesForPlugins());
    ITestAppProbe* first = Probe(*app, 0);
    ITestAppProbe* second = Probe(*app, 1);
    ui.answers = {MESSAGE_BOX_YES};
    EXPECT_TRUE(first->AskYesNo(u"继续?"));
    EXPECT_FALSE(second->AskYesNo(u"再来?"));  // the fake's own answer: No
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, u"继续?");
    EXPECT_EQ(ui.boxes[0].caption, u"询问: ");
    EXPECT_EQ(ui.boxes[1].text, u"再来?");
    EXPECT_TRUE(first->CopyText(u"复制的文字"));
    EXPECT_EQ(ui.clipboard, u"复制的文字");
    ui.clipboard_fails = true;
    EXPECT_FALSE(second->CopyText(u"x"));
    {
        CFakeUiServices later;
        later.answers = {MESSAGE_BOX_YES};
        EXPECT_TRUE(second->AskYesNo(u"后来的?"));
        ASSERT_EQ(later.boxes.size(), 1u);
        EXPECT_EQ(later.boxes[0].text, u"后来的?");
    }
    EXPECT_EQ(ui.boxes.size(), 2u);
    app->ExitInstance();
}

TEST_F(TessorAppTest, HostServicesForPlugins) {
    auto app = Start();
    ASSERT_TRUE(started);
    ITestAppProbe* first = Probe(*app, 0);
    IComPluginOwner* owner = first->GetOwner();
    EXPECT_EQ(owner, static_cast<IComPluginOwner*>(app.get()));

    IInterfaceQuerier* querier = app.get();
    EXPECT_EQ(gQueryInterface<IComPluginOwner>(querier), owner);
    EXPECT_EQ(gQueryInterface<IComIDEMisc>(querier), static_cast<IComIDEMisc*>(app.get()));
    EXPECT_EQ(querier->QueryInterface(gMakeHashedName("IComPluginOwner.2")), nullptr);

    int32_t version = 0, language = 0, kind = 0;
    const char16_t* label = nullptr;
    owner->GetHostVersion(&version, &language, &kind, &label);
    EXPECT_EQ(version, 2);
    EXPECT_EQ(language, 2052);
    EXPECT_EQ(kind, 1);
    EXPECT_NE(label, nullptr);
    owner->GetHostVersion(nullptr, nullptr, nullptr, nullptr);

    EXPECT_EQ(owner->GetPluginCount(), 2);
    EXPECT_EQ(owner->GetPlugin(2), nullptr);
    EXPECT_EQ(owner->GetPlugin(-1), nullptr);
    EXPECT_EQ(owner->FindPluginById(u"test.app.second.1"), app->GetPlugin(1));
    EXPECT_EQ(owner->FindPluginById(u"test.app.second.2"), nullptr);
    EXPECT_EQ(owner->FindPluginById(u""), nullptr);

    char16_t buffer[kPathTextSize];
    struct PathCase {
        int32_t kind;
        CComObject* plugin;
        std::u16string expected;
    };
    const PathCase paths[] = {
        {PATH_PROGRAM_FOLDER, nullptr, U16(home.Program())},
        {PATH_USER_DATA_FOLDER, nullptr, U16(home.UserData())},
        {PATH_PLUGINS_FOLDER, nullptr, U16(home.Program() + "plugins/")},
        {PATH_PLUGIN_SETTINGS_FOLDER, nullptr, U16(home.UserData() + "Plugins/")},
        {PATH_PLUGIN_MODULE_FOLDER, app->GetPlugin(0), U16(home.Program() + "plugins/")},
        {PATH_PLUGIN_MODULE_FOLDER, nullptr, u""},
        {5, nullptr, u""},
    };
    for (const PathCase& c : paths) {
        EXPECT_EQ(owner->GetPathText(c.kind, buffer, c.plugin), buffer);
        EXPECT_EQ(std::u16string(buffer), c.expected) << c.kind;
    }

    EXPECT_EQ(owner->GetColor(1), 0xFFFFFFu);
    EXPECT_EQ(owner->GetColor(2), 0u);

    // Without an input-method plug-in the host's own matcher, one reference each time.
    CInputMethodComparator* out = nullptr;
    CInputMethodComparator* comparator = owner->GetInputMethodComparator(&out);
    ASSERT_NE(comparator, nullptr);
    EXPECT_EQ(out, comparator);
    EXPECT_TRUE(comparator->SetPattern(u"ab"));
    EXPECT_TRUE(comparator->IsMatch(u"ABC", true));
    comparator->Release();

    // No project is open: the plug-in's build request is refused with message 205.
    IComIDEMisc* misc = app.get();
    EXPECT_FALSE(misc->IsActiveProject(nullptr));
    EXPECT_FALSE(misc->BuildAndRunProject(nullptr, 0, nullptr));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"当前没有打开任何项目");

    // The IDE's own groups.
    const SETTING_GROUP_ENTRY* groups = app->GetSettingGroups();
    EXPECT_STREQ(reinterpret_cast<const char*>(groups[0].group->GetGroupId()), reinterpret_cast<const char*>(u"global"));
    EXPECT_EQ(groups[1].kind, kSettingGroupHistory);
    EXPECT_EQ(groups[2].group, nullptr);
    app->ExitInstance();
}

}  // namespace
