// Running console tools with their output captured as text.
//
// A command line is split into its arguments by the inverse of the quoting
// that gBuildCommandLine and gAppendQuotedArgument write (pathutil.h), and
// the program is started directly, never through a shell: ';', '|', '$(...)'
// and the like in the command text are plain argument text. The tool gets
// /dev/null as standard input and the two capture pipes (or /dev/null) as
// standard output and error; no other descriptor of this process reaches it.
// It runs in a process group of its own: stopping the tool stops the whole
// group, and when the tool ends by itself (exit, crash or signal) whatever
// it started and left behind in its group is ended too. A program that is
// meant to outlive the tool (a server that adb starts) leaves the group
// with a session of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "platform/wtext.h"

// What the progress callback sees. The buffers are the live texts collected
// so far (null for a stream that is not captured). The callback may read
// them and may remove text from their front (a reader that consumes whole
// lines); what it leaves stays, and later output is appended to it. Each is
// cut to its newest 64 KiB of whole lines while the tool runs.
struct CONSOLE_PROGRESS_INFO {
    int32_t elapsed_ms;   // since the start
    int32_t finished;     // 0 while running, 1 on the final call
    const char16_t* command_line;
    CMemBuffer* out_text;
    CMemBuffer* err_text;
    intptr_t user1;
    intptr_t user2;
};

enum : int { kConsoleGoOn = 0, kConsoleStop = 1, kConsoleAbandon = 2 };

using ConsoleProgressProc = int (*)(const CONSOLE_PROGRESS_INFO& info);

// The caller's progress record; a null callback counts as none.
struct CONSOLE_PROGRESS {
    ConsoleProgressProc callback;
    int32_t interval_ms;  // at least this long between two calls
    intptr_t user1;
    intptr_t user2;
    // How long the tool may run: 0 the tool time limit (gConsoleToolTimeLimitMs),
    // above 0 that many milliseconds, below 0 no limit (for a tool that runs
    // as long as its caller wants, which stops it through the callback).
    int32_t time_limit_ms = 0;
};

// How long a tool may run before it is ended with its process group: the
// environment variable TESSOR_TOOL_TIME_LIMIT in seconds (a whole number
// above 0) when set, else ten minutes.
int32_t gConsoleToolTimeLimitMs();
// What gRunConsoleCommand answers for a tool that passed its time limit.
constexpr int kConsoleTimedOut = -3;

// Output encodings. The user's multibyte encoding is UTF-8 on Linux, so both
// decode UTF-8: a character split between two reads is completed by the next
// read, and bytes that are not UTF-8 become U+FFFD.
enum : int { kConsoleMultiByte = 0, kConsoleUtf8 = 1 };

// Runs a command line to its end. It waits on the pipes and on the tool's
// end together (a process descriptor), so a quick tool returns as soon as it
// has ended; with a progress callback it also wakes every 100 ms to call it.
//
// out_text and err_text receive standard output and error (either may be
// null: not captured). They may be the same buffer: it then holds the output,
// "\r\n" when there was any output, and the error text. A null directory
// keeps the caller's; "" takes the directory of the program.
//
// *exit_code is -1 at entry and at the end the tool's exit status; it stays
// -1 when the status cannot be read, when the tool died by a signal, and
// when the run was stopped or abandoned (a stopped tool has not succeeded).
//
// The callback may answer kConsoleStop (leave; the tool and its process
// group are ended; result 0) or kConsoleAbandon (the same with result -2).
// Answers 0 when the tool ran to its end or was stopped, -1 when it could
// not be started (empty command line, no pipe, no process), -2 when
// abandoned, kConsoleTimedOut when it ran past its time limit (without a
// progress record: gConsoleToolTimeLimitMs) and was ended with its process
// group. No tool runs without a limit unless its caller asks so.
//
// environment: null, or "NAME=value" entries ended by a null pointer that
// the tool gets in addition to this process's environment (an entry
// replaces a variable of the same name). Secrets handed to a tool this way
// never appear in its argument vector.
int gRunConsoleCommand(const char16_t* command_line, const char16_t* current_directory, int encoding,
                       CMemBuffer* out_text, CMemBuffer* err_text, bool remove_blank_lines, int32_t* exit_code,
                       const CONSOLE_PROGRESS* progress, const char* const* environment = nullptr);

// Test hook: how many of the runner's waits have ended by their period rather
// than by output or the tool's end, since the process started.
int64_t gConsoleRunnerTimedOutWaits();
// Test hook: how long tools have run, each from its start to its end being
// collected, in nanoseconds, since the process started.
int64_t gConsoleRunnerToolNanoseconds();
// Test hook: while kept (on), each tool run's span, from its start to its
// end being collected (steady clock, nanoseconds), and its program as
// started; gConsoleRunnerTakeToolSpans hands them over in the order they
// ended and forgets them.
struct CONSOLE_TOOL_SPAN {
    int64_t start_ns = 0;
    int64_t end_ns = 0;
    std::string program;
};
void gConsoleRunnerKeepToolSpans(bool on);
std::vector<CONSOLE_TOOL_SPAN> gConsoleRunnerTakeToolSpans();

// Starts a program without waiting for it (in a session of its own, standard
// input /dev/null). 1 when started, 0 for an empty command line or a failed
// start.
int gStartProgram(const char16_t* command_line);

// Appends what the non-blocking pipe holds now to a text buffer (which keeps
// a terminator). A text longer than 65535 bytes loses its oldest whole lines,
// before and after the read. *at_end is set when the writer has closed the pipe. Answers false
// when reading failed.
bool gDrainPipe(int fd, CUtf8StreamDecoder& decoder, CMemBuffer& text, int64_t* out_added, bool* at_end);
