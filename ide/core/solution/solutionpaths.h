// Path texts of the solution model.
//
// In memory every path is absolute and native ('/' separates, '\' is a
// character of a name). The solution, project and group files store paths
// with '\' separators, relative to the file that holds them, or with a
// leading "*" for a path below the IDE's program folder; readers accept '\'
// and '/' there, and only there. Path identity is exact (case-
// sensitive); only extensions are compared ignoring ASCII case.
#pragma once

#include <string>

// A stored path that is absolute: '/' or '\' first, or a drive letter, ':'
// and a separator.
bool gIsAbsoluteStoredPath(const char16_t* path);
// The native absolute form of a native path: "." and ".." segments are
// folded, and a relative path is taken against `base` (a native folder; the
// current directory when null or empty). Only '/' separates: a '\' is a
// character of a name, as Linux has it. Empty when the path is empty or
// climbs above the root.
std::u16string gMakeAbsoluteSolutionPath(const char16_t* path, const char16_t* base = nullptr);
// The same for a path as a stored file carries it: its '\' are separators
// (the base folder is native all the same); a drive path is kept as written.
std::u16string gMakeAbsoluteStoredPath(const char16_t* stored, const char16_t* base = nullptr);
// A stored path's separators written as '/'.
std::u16string gNativeFromStoredPath(std::u16string stored);
// The folder of a native path with its trailing '/'; empty when there is none.
std::u16string gFolderOfPath(const std::u16string& path);
// The file-name part of a native path (after the last '/').
std::u16string gFileNameOfPath(const std::u16string& path);
// The base name: the file-name part up to its first '.'.
std::u16string gBaseNameOfPath(const std::u16string& path);
// The extension without its dot (".9.png" counts as one); empty for none.
std::u16string gExtensionOfPath(const std::u16string& path);
// Whether a path lies inside a folder (given with its trailing '/'); the
// folder itself does not count.
bool gIsPathBelowFolder(const std::u16string& path, const std::u16string& folder);
// '/' written as '\' (the stored form of separators).
std::u16string gToStoredSeparators(std::u16string path);
// The stored form of a path relative to a folder (with its trailing '/'):
// '\' separators, "..\" where it leaves the folder.
std::u16string gMakeStoredRelativePath(const std::u16string& path, const std::u16string& folder);
// Whether a project type's document-extension pattern accepts a file: "*"
// accepts everything, otherwise the pattern is a list of extensions
// separated by ';', ',' or '|' (each may be written "*.ext" or ".ext"),
// compared ignoring ASCII case.
bool gExtensionPatternAccepts(const char16_t* pattern, const std::u16string& path);
// Whether the path ends with the extension ".qgrp", ignoring ASCII case.
bool gIsDocGroupPath(const std::u16string& path);
