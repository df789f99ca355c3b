// The IDE's numbered message table.
//
// Every text the IDE core shows (output lines, status texts, message boxes,
// captions, labels of its own lists) is an entry of this table, addressed by
// number. Entries may hold printf conversions ("%s" for UTF-16 texts, "%d")
// and "\r\n". Number 131 is not used.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

inline constexpr int kIdeMessageCount = 221;  // numbers 0..220

// Numbers named by the code of the IDE core.
enum IdeMessage : int {
    kMsgPluginLoaded = 25,          // "载入插件成功:"
    kMsgPluginSummary = 26,         // name and version, id, level, category
    kMsgPluginDescription = 27,     // "插件说明: %s"
    kMsgCaptionQuestion = 32,       // "询问: "
    kMsgCaptionError = 33,          // "错误: "
    kMsgCaptionWarning = 34,        // "警告: "
    kMsgCaptionInformation = 35,    // "信息: "
    kMsgConfirmOverwrite = 39,      // file exists, overwrite?
    kMsgStartupNotice = 100,
    kMsgProjectTypeTaken = 122,
    kMsgProjectSupportInvalid = 123,
    kMsgTooManyWizards = 124,
    kMsgWizardInvalid = 125,
    kMsgWizardTypeMissing = 126,
    kMsgRequiredPluginMissing = 187,
    kMsgSaveBeforeBuildFailed = 207,   // a build's save failed (its reason follows)
    kMsgRemoveWorkFolderFailed = 208,  // a working folder not removed (its reason follows)
    kMsgFileChangedOnDisk = 209,     // the file changed since it was read: overwrite?
    kMsgRefusedWhileBusy = 210,      // a command refused while work is waited for
    kMsgHeldWhileBusy = 211,         // a close held until the waited-for work ends
    kMsgDiskVersionUnreadable = 212, // "No" to 209, but the disk's version cannot be read
    kMsgSessionDocumentLeftOut = 213, // a session's document of another solution's folder not opened
    kMsgFileGoneSinceRead = 214,     // the file was removed or renamed since it was read: save where?
    kMsgSavedOutsideItsProject = 215, // saved, but the project file no longer lists the file
    kMsgProjectFolderInUse = 216,    // another build (process, solution) holds the project's data folder
    kMsgCleanStoppedByBuild = 217,   // a build (process, solution) holds a data folder: the clean stops
    kMsgBuildStoppedByClean = 218,   // a clean (process, solution) holds the intermediate root: the build stops
    kMsgTableFileChangedOnDisk = 219, // 209 for a solution or project file, whose "No" merges
    kMsgDocumentReadAgainForBuild = 220, // an unchanged window's file changed elsewhere: read again before a build
};

// The text of a number, or null for an unused number or one out of range.
// `length` (when given) receives the length in units (0 for null).
const char16_t* gGetIdeMessage(int number, int64_t* length = nullptr);

// The output kind of a number (OUTPUT_KIND_*, hostoutput.h): 111-114
// warnings, 115 and above errors, the rest plain.
int gGetIdeMessageKind(int number);

// Formats an entry printf-style. A format that yields nothing or fails (and
// an unused number) gives the empty text.
std::u16string gFormatIdeMessageV(int number, va_list args);
std::u16string gFormatIdeMessage(int number, ...);

// A text whose first unit is the beep mark makes the IDE beep and is shown
// without it.
inline constexpr char16_t kBeepMark = 7;
inline bool gHasBeepMark(const char16_t* text) { return text && text[0] == kBeepMark; }
// Removes a leading beep mark; true when there was one.
bool gTakeBeepMark(std::u16string& text);
