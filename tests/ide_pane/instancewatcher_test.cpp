// The one-instance watcher answers another process while the event loop
// runs.
#include "ide/ui/instancewatcher.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

#include "ide/core/solution/qsolution.h"
#include "panetest.h"
#include "platform/wtext.h"

namespace {

TEST(InstanceWatcherTest, AnswersAnotherProcessFromTheEventLoop) {
    pane_test::EnsureApp();
    char pattern[] = "/tmp/tessor-watch-XXXXXX";
    std::string root = mkdtemp(pattern);
    std::string folder = root + "/sockets";
    int activations = 0;
    CSolutionInstanceWatcher watcher;
    ASSERT_TRUE(watcher.Start([](const std::u16string& path) { return path == u"/p/Demo.qsln"; },
                              [&] { ++activations; }, folder));
    ASSERT_TRUE(watcher.IsListening());

    // The other process asks, then asks to be brought forward; its exit code says what it heard.
    pid_t child = fork();
    if (child == 0) {
        SOLUTION_INSTANCE found;
        bool yes = gFindInstanceWithSolution(folder, u"/p/Demo.qsln", &found);
        bool no = !gFindInstanceWithSolution(folder, u"/p/Other.qsln", nullptr);
        bool activated = yes && gActivateInstance(found);
        _exit(yes && no && activated && found.pid == getppid() ? 0 : 1);
    }
    int status = -1;
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        QThread::msleep(1);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(activations, 1);
    watcher.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Runs `body` in a child process while this one's event loop runs; answers
// the child's exit code.
template <typename F>
int RunInChild(F body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = -1;
    while (waitpid(child, &status, WNOHANG) != child) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder as XDG_RUNTIME_DIR (where the IDEs' sockets are) for a
// test; the old value comes back and the folder goes at its end.
class CRuntimeFolder {
public:
    explicit CRuntimeFolder(const char* prefix) {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        path = mkdtemp(pattern.data());
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~CRuntimeFolder() {
        if (had_)
            setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    CRuntimeFolder(const CRuntimeFolder&) = delete;
    CRuntimeFolder& operator=(const CRuntimeFolder&) = delete;
    std::string path;

private:
    bool had_ = false;
    std::string saved_;
};

TEST(InstanceWatcherTest, QuestionOfferingToSwitchToTheOtherWindow) {
    pane_test::EnsureApp();
    CRuntimeFolder folder("tessor-run");
    const std::string& runtime = folder.path;

    CQSolution solution;
    CMemBuffer error;
    std::u16string path = gUtf8ToUtf16(runtime) + u"/Demo.qsln";
    ASSERT_TRUE(solution.CreateNew(u"Demo", path, error));
    QWidget window;
    CSolutionInstanceWatcher watcher;
    ASSERT_TRUE(watcher.StartForWindow(&window, &solution));
    EXPECT_EQ(watcher.GetFolder(), runtime + "/tessor");

    auto ask = [&](int answer) {
        return RunInChild([&] {
            pane_test::CRecordingMessageBoxes boxes;
            boxes.answers = {answer};
            bool done = gSwitchToInstanceWithSolution(path);
            bool asked = boxes.boxes.size() == 1 &&
                         boxes.boxes[0].text == u"所欲打开的解决方案文件\"" + path +
                                                    u"\"已经被另一份青岚平台系统所打开,请问是否切换过去?";
            return (asked ? 0 : 2) | (done ? 1 : 0);
        });
    };
    EXPECT_EQ(ask(MESSAGE_BOX_YES), 1) << "asked; done by switching";
    EXPECT_TRUE(window.isVisible()) << "the window was brought forward";
    window.hide();
    EXPECT_EQ(ask(MESSAGE_BOX_CANCEL), 1) << "asked; done without anything";
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ask(MESSAGE_BOX_NO), 0) << "asked; open it here as well";
    solution.Clear();
    EXPECT_EQ(RunInChild([&] { return gSwitchToInstanceWithSolution(path) ? 1 : 0; }), 0) << "nobody has it open";

    watcher.Stop();
}

// A solution opened through a link to its folder (or to the file) is the
// same solution: the IDE that has it open under its own path answers yes,
// and so does one that opened it through the link when asked by the path.
// A solution of the same name in another folder is another one.
TEST(InstanceWatcherTest, FindsASolutionOpenedThroughALink) {
    pane_test::EnsureApp();
    CRuntimeFolder folder("tessor-link");
    const std::string& runtime = folder.path;
    const std::u16string root = gUtf8ToUtf16(runtime);
    std::filesystem::create_directories(runtime + "/m3");
    std::filesystem::create_directories(runtime + "/other");
    std::filesystem::create_directory_symlink(runtime + "/m3", runtime + "/m3link");

    const struct {
        const char16_t* opened;  // below the folder
        const char16_t* asked;
        bool found;
    } cases[] = {
        {u"/m3/a.qsln", u"/m3link/a.qsln", true},
        {u"/m3link/a.qsln", u"/m3/a.qsln", true},
        {u"/m3/a.qsln", u"/m3/../m3link/./a.qsln", true},
        {u"/m3/a.qsln", u"/filelink.qsln", true},
        {u"/m3/a.qsln", u"/m3/a.qsln", true},
        {u"/m3/a.qsln", u"/other/a.qsln", false},
        {u"/m3/a.qsln", u"/m3link/missing.qsln", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gUtf16ToUtf8(std::u16string(c.opened) + u" asked as " + c.asked));
        std::filesystem::remove(runtime + "/m3/a.qsln");
        std::filesystem::remove(runtime + "/other/a.qsln");
        CQSolution solution, other;
        CMemBuffer error;
        ASSERT_TRUE(other.CreateNew(u"a", root + u"/other/a.qsln", error));
        ASSERT_TRUE(solution.CreateNew(u"a", root + c.opened, error));
        std::filesystem::remove(runtime + "/filelink.qsln");
        std::filesystem::create_symlink(runtime + "/m3/a.qsln", runtime + "/filelink.qsln");
        QWidget window;
        CSolutionInstanceWatcher watcher;
        ASSERT_TRUE(watcher.StartForWindow(&window, &solution));
        const std::u16string asked = root + c.asked;
        EXPECT_EQ(RunInChild([&] {
                      SOLUTION_INSTANCE found;
                      return gFindOtherInstanceWithSolution(asked, &found) && found.pid == getppid() ? 1 : 0;
                  }),
                  c.found ? 1 : 0);
        watcher.Stop();
    }
}

}  // namespace
