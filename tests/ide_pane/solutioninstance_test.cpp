// One instance per solution: the socket folder, two and three real
// processes answering over their sockets, a stopped peer and bad requests.
#include "ide/core/solutioninstance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wtext.h"
#include "tests/common/childprocess.h"

namespace {

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tessor-inst-XXXXXX";
        root_ = mkdtemp(pattern);
        folder_ = root_ + "/sockets";
    }
    void TearDown() override {
        for (pid_t pid : peers_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // A process that listens in the folder and says yes for one path. Its
    // activation requests are written as 'A' into `notify` (when given).
    pid_t StartPeer(const std::u16string& open_path, int notify = -1) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            CSolutionInstanceServer server;
            bool ok = server.Start(folder_, [&](const std::u16string& p) { return p == open_path; },
                                   [&] {
                                       if (notify >= 0) (void)!write(notify, "A", 1);
                                   });
            (void)!write(ready[1], ok ? "R" : "F", 1);
            for (;;) {
                pollfd p{server.GetListenFd(), POLLIN, 0};
                poll(&p, 1, -1);
                server.ProcessPending();
            }
        }
        close(ready[1]);
        char c = 0;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'R');
        close(ready[0]);
        peers_.push_back(pid);
        return pid;
    }

    std::string root_;
    std::string folder_;
    std::vector<pid_t> peers_;
};

TEST_F(InstanceTest, FolderIsMadePrivateAndForeignShapesAreRefused) {
    ASSERT_TRUE(gPrepareInstanceFolder(folder_));
    struct stat st;
    ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    chmod(folder_.c_str(), 0755);
    EXPECT_TRUE(gPrepareInstanceFolder(folder_));
    ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    std::string link = root_ + "/link";
    ASSERT_EQ(symlink(folder_.c_str(), link.c_str()), 0);
    EXPECT_FALSE(gPrepareInstanceFolder(link));
    std::string file = root_ + "/file";
    close(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_FALSE(gPrepareInstanceFolder(file));
    EXPECT_FALSE(gPrepareInstanceFolder("relative/folder"));
}

TEST_F(InstanceTest, SecondProcessFindsTheOneThatHasTheSolution) {
    const std::u16string path = u"/work/demo/Demo.qsln";
    int notify[2];
    ASSERT_EQ(pipe(notify), 0);
    pid_t peer = StartPeer(path, notify[1]);

    SOLUTION_INSTANCE found;
    ASSERT_TRUE(gFindInstanceWithSolution(folder_, path, &found));
    EXPECT_EQ(found.pid, peer);
    EXPECT_EQ(found.socket_path, folder_ + "/" + std::to_string(peer) + ".sock");
    // The path is made absolute and folded before it is asked about.
    EXPECT_TRUE(gFindInstanceWithSolution(folder_, u"/work/demo/../demo/./Demo.qsln", nullptr));
    // Another solution, another letter case (a different file here) and no path are "no".
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, u"/work/demo/Other.qsln", nullptr));
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, u"/work/demo/demo.qsln", nullptr));
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, u"", nullptr));

    ASSERT_TRUE(gActivateInstance(found));
    char c = 0;
    ASSERT_EQ(read(notify[0], &c, 1), 1);
    EXPECT_EQ(c, 'A');
    close(notify[0]);
    close(notify[1]);
}

TEST_F(InstanceTest, StoppedPeerIsSkippedAfterTheTimeOut) {
    const std::u16string path = u"/work/demo/Demo.qsln";
    pid_t stopped = StartPeer(path);
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    // Only a stopped peer: no answer counts as "no".
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, path, nullptr));

    pid_t live = StartPeer(path);
    SOLUTION_INSTANCE found;
    ASSERT_TRUE(gFindInstanceWithSolution(folder_, path, &found));
    EXPECT_EQ(found.pid, live);
    kill(stopped, SIGCONT);
}

TEST_F(InstanceTest, OwnSocketStaleSocketsAndBadRequests) {
    const std::u16string path = u"/work/demo/Demo.qsln";
    // A socket file whose process has ended.
    const pid_t dead = EndedProcessId();
    ASSERT_GT(dead, 0);
    ASSERT_TRUE(gPrepareInstanceFolder(folder_));
    std::string stale = folder_ + "/" + std::to_string(dead) + ".sock";
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, stale.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        close(fd);
    }
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, path, nullptr));

    // This process's own server is never asked; starting it removes the stale socket.
    CSolutionInstanceServer own;
    ASSERT_TRUE(own.Start(folder_, [](const std::u16string&) { return true; }, nullptr));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(gFindInstanceWithSolution(folder_, path, nullptr));

    // Garbage and an oversized count get no answer, and the server still answers afterwards.
    pid_t peer = StartPeer(path);
    std::string peer_socket = folder_ + "/" + std::to_string(peer) + ".sock";
    const std::vector<std::string> bad = {std::string("XXXX\x51\0\0\0\x02\0\0\0ab", 14),
                                          std::string("TSI1\x51\0\0\0\xff\xff\xff\x7f", 12),
                                          std::string("TSI1\x5a\0\0\0\0\0\0\0", 12)};
    for (const std::string& request : bad) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, peer_socket.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(write(fd, request.data(), request.size()), ssize_t(request.size()));
        char answer = 0;
        EXPECT_LE(read(fd, &answer, 1), 0) << "closed without an answer";
        close(fd);
    }
    EXPECT_TRUE(gFindInstanceWithSolution(folder_, path, nullptr));

    // A second server of this process takes the name; the first one's stop
    // leaves the second's socket alone.
    std::string own_socket = folder_ + "/" + std::to_string(getpid()) + ".sock";
    CSolutionInstanceServer second;
    ASSERT_TRUE(second.Start(folder_, [](const std::u16string&) { return true; }, nullptr));
    own.Stop();
    EXPECT_TRUE(std::filesystem::exists(own_socket));
    second.Stop();
    EXPECT_FALSE(std::filesystem::exists(own_socket));
}

}  // namespace
