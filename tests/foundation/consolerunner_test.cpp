// The console runner on real processes: tests/tools/console_tool.cpp is the
// tool it starts (built beside this test program).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

using std::u16string;

// The tool is looked for beside the running test binary, found through /proc/self/exe. If readlink
// fails, n is -1 and dir is empty; rfind then gives npos, npos + 1 wraps to 0, and the result is
// the bare name "tessor_console_tool".
std::string ToolPath() {
    char self[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, n > 0 ? size_t(n) : 0);
    return dir.substr(0, dir.rfind('/') + 1) + "tessor_console_tool";
}

// The command line that runs the tool with the given arguments.
u16string Tool(const std::vector<u16string>& args, const std::string& program = ToolPath()) {
    // Each argument is quoted on its own before the command line is built, so blanks, quotes,
    // empty strings and shell syntax reach the tool as single arguments.
    CMemBuffer list, cmd;
    for (const u16string& a : args) gAppendQuotedArgument(list, a.c_str());
    return gBuildCommandLine(U16(program).c_str(), list.GetText(), cmd);
}

// Gone: no such process, or only its exit status is left.
bool Gone(long pid) {
    // /proc/<pid>/stat reads "pid (name) state ...", and a missing file means no process. The
    // state letter sits two places past the last ')', which is searched from the end because the
    // name may itself contain ')'. For "123 (tool) Z 1", close is 9 and stat[11] is 'Z'. Z and X
    // both count as gone.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

class ConsoleRunnerTest : public ::testing::Test {
protected:
    // Every test needs the built tool and a fresh scratch directory; a failed ASSERT here stops
    // the test before its body runs.
    void SetUp() override {
        struct stat st;
        ASSERT_EQ(stat(ToolPath().c_str(), &st), 0) << "missing " << ToolPath();
        char tmpl[] = "/tmp/tessor-runner-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        scratch_ = tmpl;
    }
    void TearDown() override {
        // The path is wrapped in single quotes, which holds because the mkdtemp template contains
        // no quote.
        std::string cmd = "rm -rf '" + scratch_ + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    std::string scratch_;
};

TEST_F(ConsoleRunnerTest, ExitCodesOfToolsThatEndByThemselves) {
    const struct {
        std::vector<u16string> args;
        int32_t exit_code;
    } cases[] = {
        {{u"exit", u"0"}, 0},
        {{u"exit", u"3"}, 3},
        {{u"exit", u"255"}, 255},
        {{u"kill"}, -1},  // death by a signal is no success
    };
    // out starts as "stale" and code as 1234, so the checks show that the runner empties captured
    // buffers and always writes the exit code.
    for (const auto& c : cases) {
        CMemBuffer out, err;
        out.SetText(u"stale");
        int32_t code = 1234;
        u16string cmd = Tool(c.args);
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, &err, false, &code, nullptr), 0)
            << U8(cmd.c_str());
        EXPECT_EQ(code, c.exit_code) << U8(cmd.c_str());
        EXPECT_TRUE(out.IsTextEmpty());
        EXPECT_TRUE(err.IsTextEmpty());
    }
}

// A tool that ends at once is collected by the event of its end: no wait of
// the runner runs out its period, whether its output is captured or not
// (without a pipe to watch, the runner once slept its period blindly).
TEST_F(ConsoleRunnerTest, QuickToolsAreCollectedWithoutAnIdleWait) {
    const struct {
        std::vector<u16string> args;
        bool capture;
        const char16_t* out;
    } cases[] = {
        {{u"exit", u"0"}, false, u""},
        {{u"exit", u"0"}, true, u""},
        {{u"print", u"out", u"err"}, true, u"out"},
        {{u"lines", u"2000"}, true, nullptr},
    };
    for (const auto& c : cases) {
        u16string cmd = Tool(c.args);
        CMemBuffer out, err;
        int32_t code = -5;
        // The counter is global, so only its change across one run is checked.
        int64_t before = gConsoleRunnerTimedOutWaits();
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, c.capture ? &out : nullptr,
                                     c.capture ? &err : nullptr, false, &code, nullptr),
                  0)
            << U8(cmd.c_str());
        EXPECT_EQ(gConsoleRunnerTimedOutWaits() - before, 0) << U8(cmd.c_str());
        EXPECT_EQ(code, 0) << U8(cmd.c_str());
        // The 2000-line case has no fixed text; it only has to have produced some output.
        if (c.out) EXPECT_EQ(U8(out.GetText()), U8(c.out));
        else EXPECT_FALSE(out.IsTextEmpty());
    }
}

TEST_F(ConsoleRunnerTest, ToolsThatCannotStartReportMinusOne) {
    // An empty line, blanks only, a missing program and an empty quoted program must all fail to
    // start with -1 and must also set the code to -1.
    const char16_t* cases[] = {u"", u"   ", u"/no/such/program arg", u"\"\""};
    for (const char16_t* cmd : cases) {
        int32_t code = 1234;
        CMemBuffer out;
        EXPECT_EQ(gRunConsoleCommand(cmd, nullptr, kConsoleUtf8, &out, nullptr, false, &code, nullptr), -1) << U8(cmd);
        EXPECT_EQ(code, -1);
    }
    int32_t code = 0;
    u16string cmd = Tool({u"exit", u"0"});
    // A working directory that does not exist makes the start fail with -1 even though the program
    // itself exists.
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), U16(scratch_ + "/missing").c_str(), 0, nullptr, nullptr, false, &code,
                                 nullptr),
              -1);
    EXPECT_EQ(code, -1);
}

TEST_F(ConsoleRunnerTest, SeparateAndMergedOutput) {
    const struct {
        const char16_t *out, *err;
        bool merged, remove_blank;
        const char16_t *expected_out, *expected_err;
    } cases[] = {
        {u"out", u"err", false, false, u"out", u"err"},
        {u"out", u"err", true, false, u"out\r\nerr", nullptr},
        {u"", u"err", true, false, u"err", nullptr},
        {u"out", u"", true, false, u"out", nullptr},
        {u"a\n\n  \nb\n", u"\n\ne\n", false, true, u"a\nb\n", u"e\n"},
        {u"输出\n", u"错误", false, false, u"输出\n", u"错误"},
    };
    for (const auto& c : cases) {
        CMemBuffer out, err;
        int32_t code = -5;
        u16string cmd = Tool({u"print", c.out, c.err});
        // In merged mode the same buffer is given for both streams. The expected text then joins
        // standard output and error with "\r\n", and an empty stream adds nothing.
        CMemBuffer* err_buf = c.merged ? &out : &err;
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, err_buf, c.remove_blank, &code, nullptr),
                  0);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(u16string(out.GetText()), c.expected_out) << U8(cmd.c_str());
        if (c.expected_err) {
            EXPECT_EQ(u16string(err.GetText()), c.expected_err) << U8(cmd.c_str());
        }
    }
    // only one stream captured; the other goes nowhere
    CMemBuffer err;
    u16string cmd = Tool({u"print", u"out", u"err"});
    // Only standard error is captured here; standard output has no buffer.
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, nullptr, &err, false, nullptr, nullptr), 0);
    EXPECT_EQ(u16string(err.GetText()), u"err");
}

TEST_F(ConsoleRunnerTest, ArgumentsReachTheToolWholeAndNoShellRuns) {
    // a copy of the tool under a path with blanks and quotes
    std::string dir = scratch_ + "/dir with space/it's \"q\"";
    ASSERT_TRUE(gCreateDirectoryPath(U16(dir).c_str()));
    std::string program = dir + "/the tool";
    // The single-quoted shell command spells the apostrophe as '\'' (close the quote, an escaped
    // quote, reopen the quote). This is the same directory that was created through U16(dir)
    // above.
    std::string copy = "cp '" + ToolPath() + "' '" + scratch_ + "/dir with space/it'\\''s \"q\"/the tool'";
    ASSERT_EQ(system(copy.c_str()), 0);
    std::string marker = scratch_ + "/marker";
    u16string m = U16(marker);
    // The arguments mix blanks, a double quote, shell operators, command substitutions, an empty
    // string and a trailing backslash. Each must arrive unchanged, and none may create the marker
    // file.
    std::vector<u16string> args = {u"args", u"a b",          u"x\"y",        u";",
                                   u"|",    u"$(touch " + m + u")", u"`touch " + m + u"`", u"&&",
                                   u"touch", m,              u"",            u"trailing\\"};
    CMemBuffer out;
    int32_t code = -5;
    u16string cmd = Tool(args, program);
    ASSERT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, nullptr), 0);
    EXPECT_EQ(code, 0);
    u16string expected;
    // The loop starts at 1 to skip the "args" subcommand; the tool is expected to print each
    // remaining argument as "[arg]" on its own line.
    for (size_t i = 1; i < args.size(); ++i) expected += u"[" + args[i] + u"]\n";
    EXPECT_EQ(u16string(out.GetText()), expected);

    // a hand-written command text full of shell syntax
    u16string text = Tool({u"args"}) + u" one; touch " + m + u" | cat $(touch " + m + u") > " + m + u" && touch " + m;
    ASSERT_EQ(gRunConsoleCommand(text.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, nullptr), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(u16string(out.GetText()), u"[one;]\n[touch]\n[" + m + u"]\n[|]\n[cat]\n[$(touch]\n[" + m + u")]\n[>]\n[" +
                                            m + u"]\n[&&]\n[touch]\n[" + m + u"]\n");
    struct stat st;
    EXPECT_NE(stat(marker.c_str(), &st), 0) << "a shell ran";
}

TEST_F(ConsoleRunnerTest, StandardInputIsNullAndNoOtherDescriptorLeaks) {
    // Without close-on-exec this descriptor stays open across exec unless the runner closes it.
    // The exact expected output of "fds" leaves no room for another descriptor in the tool's
    // report.
    int leaky = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
    ASSERT_GE(leaky, 0);
    CMemBuffer out;
    int32_t code = -5;
    u16string cmd = Tool({u"fds"});
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, &out, false, &code, nullptr), 0);
    close(leaky);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(u16string(out.GetText()), u"stdin /dev/null read 0\n");
}

TEST_F(ConsoleRunnerTest, WorkingDirectory) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The tool's directory is taken without its trailing slash, to match what pwd prints.
    std::string tool_dir = ToolPath().substr(0, ToolPath().rfind('/'));
    const struct {
        const char16_t* dir;
        std::string expected;
    } cases[] = {
        {nullptr, cwd},
        {u"", tool_dir},
    };
    u16string cmd = Tool({u"pwd"});
    // A null directory keeps this process's working directory. An empty string runs the tool in
    // its own directory.
    for (const auto& c : cases) {
        CMemBuffer out;
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), c.dir, kConsoleUtf8, &out, nullptr, false, nullptr, nullptr), 0);
        EXPECT_EQ(U8(out.GetText()), c.expected + "\n");
    }
    CMemBuffer out;
    u16string scratch = U16(scratch_);
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), scratch.c_str(), kConsoleUtf8, &out, nullptr, false, nullptr, nullptr), 0);
    EXPECT_EQ(u16string(out.GetText()), scratch + u"\n");
}

TEST_F(ConsoleRunnerTest, Utf8SplitBetweenReadsIsKeptAndBadBytesAreReplaced) {
    CMemBuffer out;
    // out is reused across both encodings, and each run's exact expected text shows that the
    // runner replaces the buffer's contents rather than appending to them.
    u16string cmd = Tool({u"split"});
    for (int encoding : {kConsoleUtf8, kConsoleMultiByte}) {
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, encoding, &out, nullptr, false, nullptr, nullptr), 0);
        // The expected text is the same for both encoding constants: the character split across
        // reads comes through whole, and each bad byte becomes U+FFFD.
        EXPECT_EQ(u16string(out.GetText()), u16string(1019, u'a') + u"中|\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD|");
    }
}

TEST_F(ConsoleRunnerTest, LongOutputKeepsItsLastLines) {
    CMemBuffer out;
    // Each line "line NNNNN\n" is 11 units long, so 8000 lines make 88000 units.
    u16string cmd = Tool({u"lines", u"8000"});  // 88000 units
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, nullptr, nullptr), 0);
    u16string text = out.GetText();
    // Kept text stays within 65535 bytes, which means at most 32767 UTF-16 units, or about 2978 of
    // the 11-unit lines.
    EXPECT_LE(text.size() * 2, 65535u);
    EXPECT_EQ(text.find(u"line 00000"), u16string::npos);
    ASSERT_GE(text.size(), 11u);
    EXPECT_EQ(text.substr(text.size() - 11), u"line 07999\n");
    // The kept tail must start at a line boundary, not in the middle of a line.
    EXPECT_EQ(text.substr(0, 5), u"line ");  // whole lines only
}

// Watch is shared with the callback through user1. The child and grandchild pids are read from the
// tool's own output.
struct Watch {
    int calls = 0;
    int finished_calls = 0;
    int answer_when_ready = kConsoleGoOn;
    bool saw_user_values = true;
    long child = 0, grandchild = 0;
};

// Final calls are counted apart and always go on. Until a whole "grandchild <pid>" line has
// arrived the callback answers go on; after that it returns the answer the test chose.
int WatchProgress(const CONSOLE_PROGRESS_INFO& info) {
    auto* w = reinterpret_cast<Watch*>(info.user1);
    w->saw_user_values = w->saw_user_values && info.user2 == 77 && info.command_line;
    if (info.finished) {
        ++w->finished_calls;
        return kConsoleGoOn;
    }
    ++w->calls;
    std::string out = info.out_text ? U8(info.out_text->GetText()) : std::string();
    size_t g = out.find("grandchild ");
    if (g == std::string::npos || out.find('\n', g) == std::string::npos) return kConsoleGoOn;
    // The offsets 6 and 11 are the lengths of "child " and "grandchild ", and atol stops at the
    // first character that is not a digit.
    w->child = std::atol(out.c_str() + out.find("child ") + 6);
    w->grandchild = std::atol(out.c_str() + g + 11);
    return w->answer_when_ready;
}

TEST_F(ConsoleRunnerTest, StoppedOrAbandonedToolsAreGoneWithTheirChildren) {
    const struct {
        int answer, result;
    } cases[] = {
        {kConsoleStop, 0},
        {kConsoleAbandon, -2},
    };
    for (const auto& c : cases) {
        Watch w;
        w.answer_when_ready = c.answer;
        // user2 is 77 so the callback can check that both user values come back unchanged on every
        // call.
        CONSOLE_PROGRESS progress{WatchProgress, 0, reinterpret_cast<intptr_t>(&w), 77};
        CMemBuffer out;
        int32_t code = 1234;
        u16string cmd = Tool({u"hang"});
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, &progress),
                  c.result);
        // Stop returns 0 and abandon returns -2, yet both leave the code at -1. Neither case gets
        // a final finished call.
        EXPECT_EQ(code, -1);  // a stopped tool has not succeeded
        ASSERT_GT(w.child, 0);
        ASSERT_GT(w.grandchild, 0);
        EXPECT_TRUE(Gone(w.child));
        EXPECT_TRUE(Gone(w.grandchild)) << "orphan " << w.grandchild;
        EXPECT_EQ(w.finished_calls, 0);
        EXPECT_TRUE(w.saw_user_values);
        EXPECT_NE(U8(out.GetText()).find("grandchild"), std::string::npos);
    }
}

// A tool that runs past its time limit, with or without a progress record
// (without one the limit comes from TESSOR_TOOL_TIME_LIMIT), is ended with
// its process group, and the run says so.
TEST_F(ConsoleRunnerTest, AToolPastItsTimeLimitIsEndedWithItsChildren) {
    // With TESSOR_TOOL_TIME_LIMIT unset, the default limit is ten minutes.
    EXPECT_EQ(gConsoleToolTimeLimitMs(), 10 * 60 * 1000);
    for (const bool with_record : {true, false}) {
        Watch w;
        CONSOLE_PROGRESS progress{WatchProgress, 0, reinterpret_cast<intptr_t>(&w), 77, 300};
        // The variable is set only for the run without a record, because that run takes its limit
        // from the environment.
        if (!with_record) setenv("TESSOR_TOOL_TIME_LIMIT", "1", 1);
        CMemBuffer out;
        int32_t code = 1234;
        const u16string cmd = Tool({u"hang"});
        EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code,
                                     with_record ? &progress : nullptr),
                  kConsoleTimedOut)
            << with_record;
        // It is unset before the checks, so a failing ASSERT below cannot leave it set for later
        // tests.
        unsetenv("TESSOR_TOOL_TIME_LIMIT");
        EXPECT_EQ(code, -1);
        const std::string text = U8(out.GetText());
        const size_t child = text.find("child "), grandchild = text.find("grandchild ");
        ASSERT_NE(grandchild, std::string::npos) << text;
        EXPECT_TRUE(Gone(std::atol(text.c_str() + child + 6))) << with_record;
        EXPECT_TRUE(Gone(std::atol(text.c_str() + grandchild + 11))) << "orphan, " << with_record;
    }
}

// A tool that starts a child and ends (by exiting, with or without
// success, or killed) leaves nothing running: its process group is ended
// with it, and its exit status is still read.
TEST_F(ConsoleRunnerTest, WhatAToolLeavesBehindEndsWithIt) {
    const struct {
        const char16_t* how;
        int32_t code;
    } cases[] = {{u"0", 0}, {u"3", 3}, {u"kill", -1}};
    for (const auto& c : cases) {
        for (const bool with_progress : {false, true}) {
            Watch w;
            CONSOLE_PROGRESS progress{WatchProgress, 0, reinterpret_cast<intptr_t>(&w), 77};
            CMemBuffer out;
            int32_t code = 1234;
            // The "leave" tool starts a grandchild and then ends: by exit 0, by exit 3, or by
            // being killed. The test checks each ending with and without a progress record.
            const u16string cmd = Tool({u"leave", c.how});
            EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code,
                                         with_progress ? &progress : nullptr),
                      0);
            EXPECT_EQ(code, c.code) << U8(c.how);
            const std::string text = U8(out.GetText());
            const size_t at = text.find("grandchild ");
            ASSERT_NE(at, std::string::npos) << text;
            const long grandchild = std::atol(text.c_str() + at + 11);
            ASSERT_GT(grandchild, 0);
            EXPECT_TRUE(Gone(grandchild)) << "left running after \"" << U8(c.how) << "\", progress " << with_progress;
            // A grandchild that survived a failed check is killed, so it does not outlive the
            // test.
            if (!Gone(grandchild)) kill(pid_t(grandchild), SIGKILL);
        }
    }
}

TEST_F(ConsoleRunnerTest, FinalCallbackAfterANaturalEnd) {
    Watch w;
    CONSOLE_PROGRESS progress{WatchProgress, 0, reinterpret_cast<intptr_t>(&w), 77};
    int32_t code = -5;
    u16string cmd = Tool({u"exit", u"3"});
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, nullptr, nullptr, false, &code, &progress), 0);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(w.finished_calls, 1);
    EXPECT_TRUE(w.saw_user_values);
    // a record without a callback counts as none
    CONSOLE_PROGRESS empty{nullptr, 0, 0, 0};
    EXPECT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, nullptr, nullptr, false, &code, &empty), 0);
    EXPECT_EQ(code, 3);
}

TEST_F(ConsoleRunnerTest, ExtraEnvironmentReachesTheToolOnly) {
    // KEEP should be inherited, SWAP overridden and NEW added. NEW's value holds a second '=', so
    // an entry must split at its first '='.
    setenv("TESSOR_RUNNER_KEEP", "kept", 1);
    setenv("TESSOR_RUNNER_SWAP", "old", 1);
    unsetenv("TESSOR_RUNNER_NEW");
    // The extra environment list ends with nullptr.
    const char* const env[] = {"TESSOR_RUNNER_SWAP=new", "TESSOR_RUNNER_NEW=a b=c", nullptr};
    u16string cmd = Tool({u"env", u"TESSOR_RUNNER_KEEP", u"TESSOR_RUNNER_SWAP", u"TESSOR_RUNNER_NEW"});
    CMemBuffer out;
    int32_t code = -5;
    ASSERT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, nullptr, env), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(U8(out.GetText()),
              "TESSOR_RUNNER_KEEP=kept\nTESSOR_RUNNER_SWAP=new\nTESSOR_RUNNER_NEW=a b=c\n");
    // The extra entries reach only the tool; this process's own environment is unchanged.
    EXPECT_STREQ(getenv("TESSOR_RUNNER_SWAP"), "old");  // this process keeps its own
    EXPECT_EQ(getenv("TESSOR_RUNNER_NEW"), nullptr);
    // without entries the tool sees this process's environment
    ASSERT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, nullptr), 0);
    EXPECT_EQ(U8(out.GetText()), "TESSOR_RUNNER_KEEP=kept\nTESSOR_RUNNER_SWAP=old\nTESSOR_RUNNER_NEW unset\n");
}

// Takes every whole line off the front of the live output.
int ConsumeLines(const CONSOLE_PROGRESS_INFO& info) {
    auto* seen = reinterpret_cast<std::string*>(info.user1);
    CMemBuffer* out = info.out_text;
    const char16_t* t = out->GetText();
    // cut ends up one past the last newline. For "tick 0\ntick" it is 7, so "tick 0\n" is taken
    // and "tick" stays in the buffer for the next call.
    int64_t n = out->GetTextLength(), cut = 0;
    for (int64_t i = 0; i < n; ++i)
        if (t[i] == u'\n') cut = i + 1;
    if (cut > 0) {
        *seen += gUtf16ToUtf8(std::u16string(t, size_t(cut)));
        out->SetTextN(t + cut, n - cut);
    }
    return kConsoleGoOn;
}

TEST_F(ConsoleRunnerTest, ProgressCallbackMayConsumeTheLiveOutput) {
    std::string seen;
    CONSOLE_PROGRESS progress{ConsumeLines, 0, reinterpret_cast<intptr_t>(&seen), 0};
    CMemBuffer out;
    int32_t code = -5;
    u16string cmd = Tool({u"ticks", u"4", u"30"});
    ASSERT_EQ(gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, &out, nullptr, false, &code, &progress), 0);
    EXPECT_EQ(code, 0);
    // Lines still in the buffer at the tool's end are taken by the final call, which leaves the
    // buffer empty.
    EXPECT_EQ(seen, "tick 0\ntick 1\ntick 2\ntick 3\n");  // the final call sees the rest
    EXPECT_TRUE(out.IsTextEmpty());
}

TEST_F(ConsoleRunnerTest, StartProgramDoesNotWait) {
    // gStartProgram returns 0 when nothing starts and 1 when the program starts. It does not wait
    // for the program.
    EXPECT_EQ(gStartProgram(u""), 0);
    EXPECT_EQ(gStartProgram(u"/no/such/program"), 0);
    std::string marker = scratch_ + "/started";
    ASSERT_EQ(gStartProgram(Tool({u"touch", U16(marker)}).c_str()), 1);
    // the program runs on its own; wait (bounded) until it has done its work
    struct stat st;
    // The marker is polled at most 1000 times, every 10 ms, so the wait is bounded at about 10
    // seconds.
    for (int i = 0; i < 1000 && stat(marker.c_str(), &st) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stat(marker.c_str(), &st), 0);
}

}  // namespace

namespace {

// A tool outlives no IDE: when the process that started it dies without a
// chance to stop it (kill -9), the tool is killed too.
TEST_F(ConsoleRunnerTest, AToolEndsWhenTheProcessThatStartedItDies) {
    // orphans come to this process, which can then wait for them
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string pid_file = scratch_ + "/tool.pid";
    const u16string cmd = Tool({u"wait", U16(pid_file)});
    // The forked child plays the starting process: it runs the tool and is then killed with
    // SIGKILL, with no chance to stop the tool.
    const pid_t ide = fork();
    if (ide == 0) {
        int32_t code = 0;
        gRunConsoleCommand(cmd.c_str(), nullptr, kConsoleUtf8, nullptr, nullptr, false, &code, nullptr);
        // _exit keeps the forked copy from running this process's exit handlers and test framework
        // teardown.
        _exit(0);
    }
    ASSERT_GT(ide, 0);
    long tool = 0;
    // The tool writes its pid to the file; this polls up to 2000 times, every 10 ms.
    for (int i = 0; i < 2000 && tool == 0; ++i) {
        std::ifstream in(pid_file);
        if (!(in >> tool)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(tool, 0) << "the tool did not start";
    ASSERT_EQ(kill(ide, SIGKILL), 0);
    int status = 0;
    // Reaping the killed parent makes the tool an orphan, and the subreaper setting makes this
    // process its new parent.
    ASSERT_EQ(waitpid(ide, &status, 0), ide);
    // the tool is this process's child now; it must end without being asked
    bool ended = false;
    for (int i = 0; i < 2000 && !ended; ++i) {
        // WNOHANG lets the loop poll for about 20 seconds instead of blocking forever on a tool
        // that never ends.
        ended = waitpid(pid_t(tool), &status, WNOHANG) == pid_t(tool);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended) {
        // A tool that is still running is killed and reaped here, so that a failure leaves no
        // process behind.
        kill(pid_t(tool), SIGKILL);
        waitpid(pid_t(tool), &status, 0);
    }
    // The subreaper setting is cleared before the assertions, because a failed ASSERT returns and
    // would otherwise skip this line.
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    ASSERT_TRUE(ended) << "the tool outlived the process that started it";
    // The tool must end by a signal, not by exiting on its own.
    EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace
