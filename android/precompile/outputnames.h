// The generator of output names: every name the compiler makes up for the
// target source comes from here, so that none of them meets a reserved word
// of the target language or another generated name.
//
// Names are kept as a base (the name without its trailing digits) with a
// counter. Reserved words are seeded with their numeric suffix as counter,
// so a reserved "rg_a12" makes the next generated "rg_a" come out as
// "rg_a13".
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/sortarray.h"

class ICompileHelper;

class COutputNameGenerator : public CCommonBase {
public:
    // helper: translates names to ASCII (null: names are taken as they are).
    // short_names non-null: undotted names become plain "rg_" names.
    COutputNameGenerator(ICompileHelper* helper, const void* short_names);
    COutputNameGenerator(const COutputNameGenerator&) = delete;
    COutputNameGenerator& operator=(const COutputNameGenerator&) = delete;

    // Enters a name into the live table: its base with the larger of the
    // base's counter and the name's numeric suffix.
    void AddReservedName(const char16_t* name);
    // Copies the live table into the reserved snapshot.
    void TakeReservedSnapshot();
    // Sets the live table back to the reserved snapshot.
    void ResetToReserved();
    // True when the name's base is in the reserved snapshot with a counter at
    // least the name's suffix.
    bool IsReservedName(const char16_t* name) const;
    // A new name made from `name` into `out`; answers its text.
    const char16_t* MakeGeneratedName(const char16_t* name, CMemBuffer& out);

    int64_t GetLiveCount() const { return live_.GetCount(); }
    int64_t GetReservedCount() const { return reserved_.GetCount(); }

private:
    ICompileHelper* helper_;
    const void* short_names_;
    CUniqueStringArray live_{2048 * 8};
    CMemBuffer live_counters_{2048 * 8};  // int64_t, parallel to live_
    CUniqueStringArray reserved_{256 * 8};
    CMemBuffer reserved_counters_{256 * 8};
};

// The longest run of trailing digits that counts as a numeric suffix.
inline constexpr int64_t kMaxNameSuffixDigits = 18;

// Splits a name into its base (the text without its run of trailing decimal
// digits) and the value of those digits (0 without digits). A run of more
// than kMaxNameSuffixDigits digits is part of the base (suffix 0).
void gSplitNumberedName(const char16_t* name, CMemBuffer& base, int64_t* suffix);
