// The bundled sample solution, written through the solution model's and the
// program document's own writers:
//
//   <folder>/示例.qsln                    the solution, project 你好安卓 active
//   <folder>/你好安卓/你好安卓.qprj         an Android project
//   <folder>/你好安卓/主窗口.q              its program document, in the filter 源代码:
//                                          the start window 启动类 with a button 确定
//                                          and its click handler
// and the base class library beside the plug-in in the filter 系统/安卓基本类
// (stored as "*plugins/安卓基本类.q", below the IDE's program folder).
//
// resources/samples/示例/ holds what it writes (make_sample.cpp writes it
// again).
#pragma once

#include <string>
#include <vector>

#include "foundation/membuffer.h"

inline constexpr const char16_t* kSampleSolutionFile = u"示例.qsln";
inline constexpr const char16_t* kSampleProjectFile = u"你好安卓/你好安卓.qprj";
inline constexpr const char16_t* kSampleDocumentFile = u"你好安卓/主窗口.q";
// The library document, below the IDE's program folder, and its filter.
inline constexpr const char16_t* kLibraryDocument = u"plugins/安卓基本类.q";
inline constexpr const char16_t* kLibraryFilterPath = u"系统/安卓基本类";
// The package of the sample's program document.
inline constexpr const char16_t* kSamplePackage = u"com.example.hello";

// Writes the sample into a folder (made when missing; `folder` ends with
// '/'); false with the reason in `error`. Tests may give the program
// document another package, one more statement line in the click handler
// (before its return), and more documents (full paths, written by the
// caller) for the filter 源代码 after the program document.
bool gWriteSampleSolution(const std::u16string& folder, CMemBuffer& error, const char16_t* package = kSamplePackage,
                          const char16_t* handler_code = nullptr,
                          const std::vector<std::u16string>& more_documents = {});
