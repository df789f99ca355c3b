// The console executer on real processes (the console test tool).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "android/apk/consoleexecuter.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"

namespace {

// Joins each argument, quoted by gAppendQuotedArgument, into one list, then has gBuildCommandLine
// put the console tool's path (CONSOLE_TOOL converted to UTF-16) in front of it.
std::u16string Tool(const std::vector<std::u16string>& args) {
    CMemBuffer list, cmd;
    for (const std::u16string& a : args) gAppendQuotedArgument(list, a.c_str());
    return gBuildCommandLine(gUtf8ToUtf16(CONSOLE_TOOL).c_str(), list.GetText(), cmd);
}

// A missing or unreadable stat file counts as gone, and so do the states Z (zombie) and X (dead).
// The state letter is found two characters after the last ')' because the command name in
// parentheses may itself hold spaces or ')'. Example: in "123 (tool) Z 1", close is 9 and stat[11]
// is 'Z'.
bool Gone(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// Waits (bounded) until the worker has ended.
void WaitForEnd(CConsoleAppAsyncExecuter& e) {
    // Polls every 5 ms, 3000 times at most, so about 15 seconds. The ASSERT only returns from this
    // helper, so the calling test goes on after a failure.
    for (int i = 0; i < 3000 && e.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(e.IsRunning());
}

// Passes code straight to GetResult, so a caller that leaves it null gets only the text, converted
// to UTF-8.
std::string Output(const CConsoleAppAsyncExecuter& e, int32_t* code = nullptr) {
    CMemBuffer out;
    e.GetResult(&out, code);
    return gUtf16ToUtf8(out.GetText());
}

// The process ids the "hang" mode prints, seen by a progress hook.
struct HangWatch {
    // Written by the progress hook while the test's own thread polls them, hence atomic; zero
    // means not yet seen.
    std::atomic<long> child{0}, grandchild{0};
};
// Parses only once the "grandchild " line is complete, up to its newline, so that a number still
// half written is never taken. The child's id is read after the first "child " in the text, which
// works only while that line comes before the grandchild line, since "grandchild " also ends in
// "child ". The output is not consumed, so each call parses the whole text again. Returning 1 lets
// the run go on.
int WatchHang(CMemBuffer& out, CMemBuffer&, intptr_t user, intptr_t) {
    auto* w = reinterpret_cast<HangWatch*>(user);
    std::string text = gUtf16ToUtf8(out.GetText());
    size_t g = text.find("grandchild ");
    if (g != std::string::npos && text.find('\n', g) != std::string::npos) {
        w->child = std::atol(text.c_str() + text.find("child ") + 6);
        w->grandchild = std::atol(text.c_str() + g + 11);
    }
    return 1;
}
// Same bound as WaitForEnd: about 15 seconds for the hook to publish a grandchild id.
void WaitForPids(const HangWatch& w) {
    for (int i = 0; i < 3000 && !w.grandchild; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(w.grandchild.load(), 0);
}

TEST(ConsoleExecuterTest, FinishedFailedAndIdleStates) {
    CConsoleAppAsyncExecuter e;
    // A fresh executer reports no output and the exit code -1.
    EXPECT_EQ(e.GetState(), EXECUTER_IDLE);
    int32_t code = 0;
    EXPECT_EQ(Output(e, &code), "");
    EXPECT_EQ(code, -1);

    std::u16string print = Tool({u"print", u"out\n", u"err\n"});
    e.Start(print.c_str(), nullptr, true, 0, nullptr, nullptr);
    WaitForEnd(e);
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_FINISHED);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Output(e), "out\nerr\n");  // the blank line between the two streams is dropped

    std::u16string exit7 = Tool({u"exit", u"7"});
    e.Start(exit7.c_str(), u"", false, 0, nullptr, nullptr);
    WaitForEnd(e);
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_FINISHED);
    EXPECT_EQ(code, 7);

    // A command that cannot run gives no exit code and, as its output, a message naming the whole
    // command line.
    e.Start(u"/no/such/tool -x", nullptr, false, 0, nullptr, nullptr);
    WaitForEnd(e);
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_FAILED_TO_RUN);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Output(e), "命令行\"/no/such/tool -x\"执行失败");
}

TEST(ConsoleExecuterTest, TimeOutKillsTheToolWithItsChildren) {
    CConsoleAppAsyncExecuter e;
    HangWatch w;
    EXECUTER_PROGRESS_HOOK hook{WatchHang, reinterpret_cast<intptr_t>(&w), 0};
    std::u16string hang = Tool({u"hang"});
    // long enough for the tool to start its child and say so on a loaded machine
    e.Start(hang.c_str(), nullptr, false, 2000, nullptr, &hook);
    WaitForEnd(e);
    int32_t code = 0;
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_TIMED_OUT);
    EXPECT_EQ(code, -1);
    // Needed before the Gone checks: with ids still 0, Gone would read /proc/0/stat, find nothing
    // and pass vacuously.
    ASSERT_GT(w.grandchild.load(), 0);
    EXPECT_TRUE(Gone(w.child));
    EXPECT_TRUE(Gone(w.grandchild));
    std::string out = Output(e);
    std::string line = "命令行\"" + gUtf16ToUtf8(hang) + "\"执行超时";
    ASSERT_GE(out.size(), line.size());
    EXPECT_EQ(out.substr(out.size() - line.size()), line);
    // The tool's own output is kept in front of the timeout message, with a "\r\n" between them.
    EXPECT_NE(out.find("grandchild " + std::to_string(w.grandchild.load()) + "\n\r\n"), std::string::npos) << out;
}

TEST(ConsoleExecuterTest, StopAndANewStartEndTheRunningChain) {
    CConsoleAppAsyncExecuter e;
    HangWatch first;
    EXECUTER_PROGRESS_HOOK hook{WatchHang, reinterpret_cast<intptr_t>(&first), 0};
    std::u16string hang = Tool({u"hang"});
    // With a timeout of 0 the hang tool runs until a new Start or a Stop ends it.
    e.Start(hang.c_str(), nullptr, false, 0, nullptr, &hook);
    WaitForPids(first);
    // a new start kills the running chain first
    std::u16string exit3 = Tool({u"exit", u"3"});
    e.Start(exit3.c_str(), nullptr, false, 0, nullptr, nullptr);
    // Checked as soon as Start returns, so Start must end the old chain, grandchild included,
    // before it returns.
    EXPECT_TRUE(Gone(first.child));
    EXPECT_TRUE(Gone(first.grandchild));
    WaitForEnd(e);
    int32_t code = 0;
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_FINISHED);
    EXPECT_EQ(code, 3);

    // a stop leaves the idle state and no output
    HangWatch second;
    hook.user = reinterpret_cast<intptr_t>(&second);
    e.Start(hang.c_str(), nullptr, false, 0, nullptr, &hook);
    WaitForPids(second);
    EXPECT_EQ(e.GetState(), EXECUTER_RUNNING);
    e.Stop();
    // Stop is synchronous: the worker has ended by the time it returns, with no WaitForEnd needed.
    EXPECT_FALSE(e.IsRunning());
    EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_IDLE);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(Output(e), "");
    EXPECT_TRUE(Gone(second.child));
    EXPECT_TRUE(Gone(second.grandchild));
}

struct Chain {
    std::vector<std::u16string> next;
    std::vector<std::pair<int32_t, int32_t>> seen;  // state and exit code after each command
    CConsoleAppAsyncExecuter* executer = nullptr;
    int answer = 1;
};
// Each call records the state and code of the command that just ended, then writes the next queued
// command, if any, into command. Returning 0 ends the chain; 1 goes on. extra is the hook's third
// field, passed through unchanged.
int NextCommand(CMemBuffer& command, intptr_t user, intptr_t extra) {
    auto* c = reinterpret_cast<Chain*>(user);
    EXPECT_EQ(extra, 42);
    int32_t code = 0;
    int32_t state = c->executer->GetResult(nullptr, &code);
    c->seen.push_back({state, code});
    if (c->next.empty()) return c->answer;
    command.SetText(c->next.front().c_str());
    c->next.erase(c->next.begin());
    return c->answer;
}

TEST(ConsoleExecuterTest, ChainRunsTheCommandsTheHookHandsOver) {
    const struct {
        int answer;
        std::vector<std::u16string> next;
        size_t hook_calls;
        int32_t last_code;
    } cases[] = {
        {1, {Tool({u"exit", u"4"}), Tool({u"exit", u"5"})}, 3, 5},
        {1, {u""}, 1, 1},                        // an empty command ends the chain
        {0, {Tool({u"exit", u"4"})}, 1, 1},      // so does a zero answer
    };
    // First case: exit 1, then the hook hands over exit 4 and exit 5. Its third call leaves
    // command untouched and the chain ends, giving 3 calls and a last code of 5. In the other two
    // cases the chain ends after the first call, so the code stays 1.
    for (const auto& c : cases) {
        CConsoleAppAsyncExecuter e;
        Chain chain;
        chain.next = c.next;
        chain.answer = c.answer;
        chain.executer = &e;
        EXECUTER_NEXT_COMMAND_HOOK hook{NextCommand, reinterpret_cast<intptr_t>(&chain), 42};
        std::u16string first = Tool({u"exit", u"1"});
        e.Start(first.c_str(), nullptr, false, 0, &hook, nullptr);
        WaitForEnd(e);
        ASSERT_EQ(chain.seen.size(), c.hook_calls);
        EXPECT_EQ(chain.seen[0], std::make_pair(int32_t(EXECUTER_FINISHED), int32_t(1)));
        int32_t code = 0;
        EXPECT_EQ(e.GetResult(nullptr, &code), EXECUTER_FINISHED);
        EXPECT_EQ(code, c.last_code);
    }
}

struct Consumer {
    std::string lines;
    int stop_after = -1;  // lines; -1 never
    int count = 0;
};
// Moves every complete line out of the buffer and leaves a partial last line for the next call.
// Example: "tick 0\ntick" gives cut 7, appends "tick 0\n" to lines and leaves "tick" in out.
// Returns 0 once stop_after lines have been counted.
int ConsumeLines(CMemBuffer& out, CMemBuffer&, intptr_t user, intptr_t) {
    auto* c = reinterpret_cast<Consumer*>(user);
    const char16_t* t = out.GetText();
    int64_t n = out.GetTextLength(), cut = 0;
    for (int64_t i = 0; i < n; ++i)
        if (t[i] == u'\n') {
            cut = i + 1;
            ++c->count;
        }
    c->lines += gUtf16ToUtf8(std::u16string(t, size_t(cut)));
    out.SetTextN(t + cut, n - cut);
    return c->stop_after >= 0 && c->count >= c->stop_after ? 0 : 1;
}

TEST(ConsoleExecuterTest, ProgressHookConsumesLinesOrStopsTheChain) {
    CConsoleAppAsyncExecuter e;
    Consumer all;
    EXECUTER_PROGRESS_HOOK hook{ConsumeLines, reinterpret_cast<intptr_t>(&all), 0};
    std::u16string ticks = Tool({u"ticks", u"4", u"20"});
    e.Start(ticks.c_str(), nullptr, false, 0, nullptr, &hook);
    WaitForEnd(e);
    EXPECT_EQ(all.lines, "tick 0\ntick 1\ntick 2\ntick 3\n");
    EXPECT_EQ(e.GetState(), EXECUTER_FINISHED);
    EXPECT_EQ(Output(e), "");  // consumed on the way

    Consumer first_only;
    first_only.stop_after = 1;
    hook.user = reinterpret_cast<intptr_t>(&first_only);
    std::u16string slow = Tool({u"ticks", u"100", u"50"});
    e.Start(slow.c_str(), nullptr, false, 0, nullptr, &hook);
    WaitForEnd(e);
    EXPECT_EQ(e.GetState(), EXECUTER_IDLE);
    EXPECT_EQ(Output(e), "");
    // Fewer than 100 lines shows that the zero answer ended the run early rather than letting it
    // finish.
    EXPECT_LT(first_only.count, 100);
}

TEST(ConsoleExecuterTest, EnvironmentEntriesReachTheCommands) {
    CConsoleAppAsyncExecuter e;
    // Entries take the NAME=VALUE form, and the tool prints the one asked for back.
    e.SetEnvironment({"TESSOR_EXECUTER_VALUE=42"});
    std::u16string env = Tool({u"env", u"TESSOR_EXECUTER_VALUE"});
    e.Start(env.c_str(), nullptr, false, 0, nullptr, nullptr);
    WaitForEnd(e);
    EXPECT_EQ(Output(e), "TESSOR_EXECUTER_VALUE=42\n");
}

}  // namespace
