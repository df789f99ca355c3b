// Tip texts (tip mark-up) of the program editor: a built-in word with its
// operands, a program element with its location and parameters, and an
// "@" attribute's description. The parameter tip highlights one parameter.
#pragma once

#include <cstdint>
#include <string>

#include "editor/core/necompletion.h"

struct BUILTIN_KEYWORD;
class CPrgElement;

// Role names of the element roles 0..13; "" outside.
const char16_t* gGetNERoleName(int32_t role);

// `highlighted` is the index of the parameter to highlight, -1 for none.
std::u16string gBuildKeywordTip(const BUILTIN_KEYWORD& row, int32_t highlighted);
std::u16string gBuildElementTip(const CPrgElement& element, int32_t highlighted);
// Empty for a description without a name.
std::u16string gBuildAttributeTip(const NE_ATTR_DESC& description);
// The tip of a resolved name; empty when nothing was resolved.
std::u16string gBuildResolvedTip(const NE_RESOLVED_NAME& resolved, int32_t highlighted);
