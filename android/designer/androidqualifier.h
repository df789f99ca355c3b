// Android resource qualifiers (layout-land, values-zh-rCN, per-ABI library
// folders): the parsed form with its order rules, the normalised text, and
// the splitting of a resource file or folder name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/membuffer.h"

// Slots, in the order qualifiers must appear.
enum : int32_t {
    QUALIFIER_MCC_MNC = 0,
    QUALIFIER_LANGUAGE = 1,
    QUALIFIER_LAYOUT_DIRECTION = 2,
    QUALIFIER_SMALLEST_WIDTH = 3,
    QUALIFIER_AVAILABLE_WIDTH = 4,
    QUALIFIER_AVAILABLE_HEIGHT = 5,
    QUALIFIER_SCREEN_SIZE = 6,
    QUALIFIER_SCREEN_ASPECT = 7,
    QUALIFIER_ORIENTATION = 8,
    QUALIFIER_UI_MODE = 9,
    QUALIFIER_NIGHT_MODE = 10,
    QUALIFIER_DENSITY = 11,
    QUALIFIER_TOUCHSCREEN = 12,
    QUALIFIER_KEYBOARD = 13,
    QUALIFIER_TEXT_INPUT = 14,
    QUALIFIER_NAVIGATION_KEYS = 15,
    QUALIFIER_NAVIGATION = 16,
    QUALIFIER_PLATFORM_VERSION = 17,
    QUALIFIER_CPU_ABI = 18,
    QUALIFIER_SLOT_COUNT = 19,
};

// Modes: configuration qualifiers, or one CPU ABI name.
enum : int32_t {
    QUALIFIER_MODE_CONFIG = 0,
    QUALIFIER_MODE_ABI = 1,
};

// One word of a value table; a table ends with a row whose word is empty.
struct QUALIFIER_WORD {
    const char16_t* word;
    uint32_t hash;
    const char16_t* shown_name;
};

// The value table of a slot; null for slots without one.
const QUALIFIER_WORD* gGetQualifierWords(int32_t slot);

class CAndroidQualifier {
public:
    explicit CAndroidQualifier(int32_t mode = QUALIFIER_MODE_CONFIG);
    CAndroidQualifier(const CAndroidQualifier&) = delete;
    CAndroidQualifier& operator=(const CAndroidQualifier&) = delete;

    // Fills the slots; answers "" when the whole text was accepted, else the
    // first rejected part (also in `rejected`), with every slot cleared.
    const char16_t* Parse(const char16_t* text, CMemBuffer& rejected);
    // The non-empty slots joined with '-' ("" when empty).
    const char16_t* BuildText(CMemBuffer& out) const;
    // The folder aapt files resources of this qualifier under, as text: two
    // qualifiers with the same key are one folder to aapt, which refuses the
    // pair as a duplicate. Language in lower and region in upper case,
    // numbers without leading zeros (a width of 0 is no width), and the
    // platform version aapt implies for width, UI mode, night, screen size,
    // aspect and density qualifiers.
    const char16_t* BuildFolderKey(CMemBuffer& out) const;
    // Splits a file or folder name into base, qualifier and extension (the
    // text after the dot; "9.png" for nine-patch images) and parses the
    // qualifier. With `retry`, outside the configuration mode, a rejected
    // qualifier is read as part of the base instead.
    const char16_t* ParseResourceName(const char16_t* name, CMemBuffer& rejected, CMemBuffer& base, CMemBuffer& ext,
                                      bool retry);

    int32_t GetMode() const { return mode_; }
    bool IsEmpty() const { return empty_ != 0; }
    const char16_t* GetSlot(int32_t slot) const { return slots_[slot].GetText(); }
    // Empties the mode's slots and sets the empty flag.
    void ClearValues();

private:
    bool TakePart(int32_t slot, const char16_t* part, const char16_t* next, bool& used_next);

    int32_t mode_;
    int32_t first_slot_;
    int32_t last_slot_;
    uint64_t empty_ = 1;
    CMemBuffer slots_[QUALIFIER_SLOT_COUNT];
};

// A run of decimal digits without its leading zeros ("0" when all are
// zeros), as aapt reads the numbers of a qualifier.
std::u16string gTrimQualifierNumber(std::u16string_view digits);
// Whether aapt holds a width, height or API level of that value (it keeps
// them in 16 bits).
bool gIsQualifierNumberHeld(int64_t value);
// Whether two qualifier texts name one resource folder for aapt (both parse
// and have the same folder key).
bool gIsSameQualifierFolder(const char16_t* a, const char16_t* b);

inline void gClearQualifierValues(CAndroidQualifier& qualifier) { qualifier.ClearValues(); }
