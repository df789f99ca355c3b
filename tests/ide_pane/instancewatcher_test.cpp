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

TEST(InstanceWatcherTest, QuestionOfferingToSwitchToTheOtherWindow) {
    pane_test::EnsureApp();
    char pattern[] = "/tmp/tessor-run-XXXXXX";
    std::string runtime = mkdtemp(pattern);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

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
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
}

}  // namespace
