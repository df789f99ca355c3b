// The fields of the qualifier build dialog as plain data: one entry per
// qualifier slot, loaded from a qualifier text and built back into one with
// the dialog's checks. Free of Qt.
#pragma once

#include <cstdint>
#include <string>

#include "android/designer/androidqualifier.h"

// Which field a failed build concerns, besides the slot numbers.
enum : int32_t {
    QUALIFIER_FIELD_NONE = -1,
    QUALIFIER_FIELD_MCC = 100,
    QUALIFIER_FIELD_REGION = 101,
    QUALIFIER_FIELD_MNC = 102,
};

struct QUALIFIER_FIELDS {
    std::u16string mcc, mnc;
    int64_t language = -1;  // row of the language table, -1 none
    std::u16string region;
    // Selected row of the value table of slots 2 and 6-16; -1 none.
    int64_t rows[QUALIFIER_SLOT_COUNT];
    std::u16string smallest_width, width, height;
    std::u16string api_level;

    QUALIFIER_FIELDS() { Clear(); }
    void Clear();
};

// Whether a slot is chosen from a list of words.
bool gIsQualifierListSlot(int32_t slot);
// The API levels offered ("17 (4.2.2版)" ...).
const char16_t* const* gQualifierApiLevels(int64_t* count);

// Fills the fields from a qualifier text; false (fields empty, `error` set)
// when a part is rejected. `normalised` gets the normalised text.
bool gLoadQualifierFields(const char16_t* text, QUALIFIER_FIELDS& fields, std::u16string& normalised,
                          std::u16string& error);
// Builds the normalised qualifier; false with the message and the field
// (a slot or QUALIFIER_FIELD_*) to focus.
bool gBuildQualifierFields(const QUALIFIER_FIELDS& fields, std::u16string& result, std::u16string& error,
                           int32_t& field);
