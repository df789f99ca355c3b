// The row kinds of the layout attribute grid and how each turns an attribute
// text into what the row shows and what is typed or picked back into an
// attribute text. Free of Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CWinControlDesignAttr;

enum class LayoutRowKind { None, Int, Double, Bool, String, Color, Enum, FileName, FlagItem };

// The row kind of an attribute (a flag item for the items of a "flags"
// string); None for hidden or discarded attributes and those without a row.
LayoutRowKind gLayoutRowKind(const CWinControlDesignAttr* attr);

// What a row shows for an attribute text (for a flag item: "true" when the
// item is set); `item` is the flag item's index.
std::u16string gLayoutRowShown(LayoutRowKind kind, const CWinControlDesignAttr* attr, int64_t item,
                               const char16_t* value);
// The attribute text for a typed or picked text (empty: the attribute goes).
std::u16string gLayoutRowValue(LayoutRowKind kind, const CWinControlDesignAttr* attr, int64_t item,
                               const std::u16string& shown);
// Why a typed text cannot be taken by a row of a number or a colour (a text
// that is not one); empty when it can, also for a blank text or "不设置",
// which remove the attribute.
std::u16string gLayoutRowRefusal(LayoutRowKind kind, const std::u16string& shown);
// The entries of a list row (empty for free-text rows). A colour row offers
// "不设置" (no colour) and the picker entry besides a typed "#RRGGBB".
std::vector<std::u16string> gLayoutRowChoices(LayoutRowKind kind, const CWinControlDesignAttr* attr);
// The colour row's entry that opens the colour picker.
const char16_t* gLayoutOtherColourChoice();
