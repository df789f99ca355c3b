#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>

#include "foundation/textproptable.h"
#include "ide/core/messagebox.h"
#include "ide/core/solutioninstance.h"
#include "ide/ui/tessorqtapp.h"
#include "outputsink_recorder.h"
#include "testhome.h"

namespace {

std::u16string U16(const std::string& s) { return gUtf8ToUtf16(s); }

// The Qt application, started and ended headless with a temporary HOME. Its
// program folder is this test's folder, whose plugins/ holds the two test
// plug-ins.
TEST(QtShell, StartsHeadlessAndLeavesWithOnlyChangedSettings) {
    CTestHome home;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::filesystem::create_directories(home.UserData());
    {
        CUniqueTextPropertyTable table;
        table.Add(u"history.setting_window.width", u"0");
        table.Add(u"global.compile.name_confuse", u"false");  // the default: not written back
        ASSERT_TRUE(table.SaveToFile(U16(home.ConfigPath()).c_str()));
    }

    char arg0[] = "tessor";
    char arg1[] = "--exit-after-start";
    char arg2[] = "-x";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    int argc = 3;
    COutputRecorder sink;
    {
        CTessorQtApp app(argc, argv);
        app.Core().GetOutput().SetSink(&sink);
        EXPECT_EQ(app.GetArguments(), std::vector<std::u16string>{u"-x"});
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.Core().GetUserDataFolder(), U16(home.UserData()));
        EXPECT_EQ(app.Core().GetHistorySetting().setting_window_width, 0);
        EXPECT_EQ(app.Core().GetPluginCount(), 0);  // unloaded at exit
    }
    EXPECT_TRUE(std::filesystem::is_directory(home.UserData() + "Plugins"));

    std::vector<std::u16string> lines = sink.Texts(OUTPUT_PAGE_GENERAL);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], u"载入插件成功:");
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"        名称及版本: SecondTool 1.0"), lines.end());

    CUniqueTextPropertyTable written;
    ASSERT_TRUE(written.LoadFromFile(U16(home.ConfigPath()).c_str()));
    EXPECT_STREQ(reinterpret_cast<const char*>(written.GetText(u"history.setting_window.width", u"?")),
                 reinterpret_cast<const char*>(u"0"));
    EXPECT_LT(written.FindKey(u"global.compile.name_confuse"), 0);
}

// Answers every message box with Yes and keeps its text.
class CYesBoxes : public IMessageBoxService {
public:
    CYesBoxes() { previous_ = gSetMessageBoxService(this); }
    ~CYesBoxes() { gSetMessageBoxService(previous_); }
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        texts.push_back(r.text ? r.text : u"");
        return MESSAGE_BOX_YES;
    }
    void Beep(MessageBoxKind) override {}
    std::vector<std::u16string> texts;

private:
    IMessageBoxService* previous_;
};

// Reads one byte from a pipe, waiting at most `ms`; 0 when none came.
char ReadByte(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, ms) == 1 && read(fd, &c, 1) == 1) return c;
    return 0;
}

// A second IDE started on a solution that a first one has open, answered
// Yes to the switch: the first one is asked to come forward and the second
// ends without loading anything or showing a window. The first IDE here is
// a child process that answers as the IDE's one-instance service does.
TEST(QtShell, SecondInstanceSwitchesToTheFirstAndEndsWithoutAWindow) {
    CTestHome home;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime = home.Home() + "/run";
    std::filesystem::create_directories(runtime);
    const char* old_runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string saved_runtime = old_runtime ? old_runtime : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string solution = home.Home() + "/Demo.qsln";
    std::u16string solution16 = U16(solution);

    int to_parent[2];
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t first = fork();
    if (first == 0) {
        close(to_parent[0]);
        std::string folder;
        CSolutionInstanceServer server;
        bool activated = false;
        if (!gGetInstanceFolder(folder) ||
            !server.Start(folder, [&](const std::u16string& path) { return path == solution16; },
                          [&] { activated = true; }))
            _exit(2);
        (void)!write(to_parent[1], "R", 1);
        for (int waited = 0; !activated && waited < 200; ++waited) {
            pollfd p{server.GetListenFd(), POLLIN, 0};
            if (poll(&p, 1, 50) == 1) server.ProcessPending();
        }
        if (activated) (void)!write(to_parent[1], "A", 1);
        server.Stop();
        _exit(activated ? 0 : 1);
    }
    close(to_parent[1]);
    ASSERT_EQ(ReadByte(to_parent[0], 10000), 'R');

    std::string arg1 = solution;
    char arg0[] = "tessor";
    char* argv[] = {arg0, arg1.data(), nullptr};
    int argc = 2;
    CYesBoxes boxes;
    {
        CTessorQtApp app(argc, argv);
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(app.GetFrame(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        EXPECT_EQ(app.Core().GetPluginCount(), 0);  // nothing was loaded
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], u"所欲打开的解决方案文件\"" + solution16 + u"\"已经被另一份青岚平台系统所打开,请问是否切换过去?");
    EXPECT_EQ(ReadByte(to_parent[0], 10000), 'A') << "the first IDE received the activation request";
    close(to_parent[0]);
    int status = -1;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(home.UserData())) << "the second IDE made no user data";

    if (old_runtime) setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
