// The Android plug-in's numbered messages and the one routine that reports
// them.
//
// Every user-visible text of the plug-in (captions, column titles, progress
// lines, warnings and errors) is an entry of one table, numbered 0 to 212;
// each is a printf format ("%s" a UTF-16 text, "%d" a 32-bit integer). The
// number decides the kind a reported message gets: 65-74 are warnings, 75-212
// errors, everything else (the captions 0-64, numbers outside the table) is
// plain. Number 207 is not used. The pre-processor's diagnostics are a table
// of their own. Texts added later stand beside the table, each with its
// kind, so that the numbers and their kinds stay as they are.
#pragma once

#include <cstdint>

class CPrgElement;
class IMessageOuter;

inline constexpr int32_t kBuildMessageCount = 213;
inline constexpr int32_t kBuildFirstWarning = 65;
inline constexpr int32_t kBuildFirstError = 75;

// Numbers the plug-in reports by name.
enum : int32_t {
    PAMSG_ASSERTION_FAILED = 64,
    PAMSG_DEBUG_INFO_SAVE_FAILED = 65,
    PAMSG_INTERNAL_ERROR = 75,
    PAMSG_NO_PROGRAM_DOCUMENT = 76,
    PAMSG_TOO_MANY_ERRORS = 77,
    PAMSG_FILE_NOT_FOUND = 79,
    PAMSG_FILE_LOAD_FAILED = 80,
    PAMSG_TOOL_START_FAILED = 206,
    PAMSG_LAYOUT_ID_CLASH = 210,
    PAMSG_LAYOUT_ROOT_ID_CLASH = 211,
    PAMSG_LAYOUT_FILE_CLASH = 212,
};

// A warning beside the numbered table (reported with the warning kind): the
// program's minimum API level (first %d) is above the project's target level
// (second), which is raised to the minimum (third).
inline constexpr const char16_t* kTargetApiRaisedWarning =
    u"程序所需的最低安卓API级别%d高于项目设置\"目标安卓SDK API级别\"所指定的%d,目标API级别将被提升为%d.";

// An error beside the numbered table, after 81: the class named "启动类"
// stands in a program document of the project (%s) that is set not to be
// compiled.
inline constexpr const char16_t* kStartClassLeftOutError =
    u"名为\"启动类\"的启动类位于本项目的程序文档\"%s\"中,但该文档的\"是否进行编译\"被设置为假,未被编译.";

struct BUILD_MESSAGE {
    const char16_t* text;
    int64_t length;  // characters
};

// The entry of a number; null outside 0..212.
const BUILD_MESSAGE* gGetBuildMessage(int32_t number);
// The text of a number; "" outside 0..212.
const char16_t* gGetBuildMessageText(int32_t number);
// The sink kind of a number: 2 warning (65-74), 3 error (75-212), else 0.
int32_t gGetBuildMessageKind(int32_t number);

// Formats entry `number` with the arguments and hands it to the sink that
// `holder` holds, with the element (null: a project-wide message) and the
// number's kind. Does nothing when the holder or the sink it holds is null.
// A format that cannot be produced reaches the sink as "" with its kind, so
// the warning or error is still counted. A number outside the table gives ""
// with kind 0.
void gReportBuildMessage(IMessageOuter* const* holder, CPrgElement* element, int32_t number, ...);
// The same with the system's reason (an errno value; none for 0) after the
// message, as ": reason".
void gReportBuildMessageWithReason(IMessageOuter* const* holder, CPrgElement* element, int32_t number, int reason,
                                   ...);
// The same with a reason given as text (none when empty).
void gReportBuildMessageWhy(IMessageOuter* const* holder, CPrgElement* element, int32_t number, const char16_t* why,
                            ...);
