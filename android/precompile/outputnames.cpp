/*
 * Keeps name bases in a table with an int64 counter per base, stored 8 bytes each in a parallel
 * buffer at the base's index. There is a live table, used while naming, and a reserved snapshot.
 * AddReservedName seeds the live table and TakeReservedSnapshot copies it aside. ResetToReserved
 * restores that copy, so names generated after the snapshot can be dropped as a group.
 * MakeGeneratedName builds an "rg" base and steps its live counter to get a name that is not yet
 * taken.
 */
#include "android/precompile/outputnames.h"

#include <cstring>

#include "android/precompile/messageouter.h"
#include "foundation/numutil.h"
#include "platform/wtext.h"

namespace {

// The buffer holds 8-byte slots, so index must be a slot that exists, namely the index the name
// table gave for the same base.
int64_t CounterAt(const CMemBuffer& counters, int64_t index) {
    int64_t value;
    std::memcpy(&value, counters.GetData() + index * 8, 8);
    return value;
}

void SetCounterAt(CMemBuffer& counters, int64_t index, int64_t value) {
    std::memcpy(counters.GetData() + index * 8, &value, 8);
}

// Inserting at the index InsertUnique just gave the new base keeps each counter at the same
// position as its name.
void InsertCounterAt(CMemBuffer& counters, int64_t index, int64_t value) {
    counters.Insert(index * 8, &value, 8);
}

void CopyTable(const CUniqueStringArray& from_names, const CMemBuffer& from_counters, CUniqueStringArray& to_names,
               CMemBuffer& to_counters) {
    to_names.CopyFrom(from_names);
    to_counters.Resize(0);
    to_counters.Append(from_counters.GetData(), from_counters.GetLength());
}

bool StartsWith(const char16_t* text, const char16_t* prefix) {
    return gTextNCmp(text, prefix, gTextLen(prefix)) == 0;
}

}  // namespace

// Examples: "rg_a12" gives base "rg_a" and suffix 12, "007" gives an empty base and suffix 7, and
// "x" gives base "x" and suffix 0. The 18-digit cap keeps the value within int64.
void gSplitNumberedName(const char16_t* name, CMemBuffer& base, int64_t* suffix) {
    if (!name) name = u"";
    int64_t length = int64_t(gTextLen(name));
    int64_t end = length;
    while (end > 0 && name[end - 1] >= u'0' && name[end - 1] <= u'9') --end;
    // A longer run is no counter: it stays in the base, so that a counter
    // can always go one up.
    if (length - end > kMaxNameSuffixDigits) end = length;
    base.SetTextN(name, end);
    int64_t value = end < length ? gTextToInt64(name + end) : 0;
    *suffix = value < 0 ? 0 : value;
}

COutputNameGenerator::COutputNameGenerator(ICompileHelper* helper, const void* short_names)
    : helper_(helper), short_names_(short_names) {}

void COutputNameGenerator::AddReservedName(const char16_t* name) {
    CMemBuffer base;
    int64_t suffix = 0;
    gSplitNumberedName(name, base, &suffix);
    int64_t index = -1;
    // A negative answer means the base is already present, and index then points at it. Only a
    // larger suffix replaces the counter, so "rg_a5" after "rg_a12" still leaves 12.
    if (live_.InsertUnique(base.GetText(), &index) < 0) {
        if (CounterAt(live_counters_, index) < suffix) SetCounterAt(live_counters_, index, suffix);
    } else {
        InsertCounterAt(live_counters_, index, suffix);
    }
}

void COutputNameGenerator::TakeReservedSnapshot() { CopyTable(live_, live_counters_, reserved_, reserved_counters_); }

void COutputNameGenerator::ResetToReserved() { CopyTable(reserved_, reserved_counters_, live_, live_counters_); }

// With "rg_a" reserved at counter 12, "rg_a", "rg_a7" and "rg_a12" count as reserved, but "rg_a13"
// does not.
bool COutputNameGenerator::IsReservedName(const char16_t* name) const {
    CMemBuffer base;
    int64_t suffix = 0;
    gSplitNumberedName(name, base, &suffix);
    int64_t index = reserved_.Find(base.GetText());
    return index >= 0 && CounterAt(reserved_counters_, index) >= suffix;
}

const char16_t* COutputNameGenerator::MakeGeneratedName(const char16_t* name, CMemBuffer& out) {
    if (!name) name = u"";
    CMemBuffer base;
    bool dotted = false;
    for (const char16_t* p = name; *p; ++p) dotted = dotted || *p == u'.';
    // Trailing digits are dropped from the stem, so numbers come only from the counter. With no
    // helper, "count3" becomes base "rg_count" and "_x" becomes "rg_x", while "rg_y2" keeps
    // "rg_y".
    if (!short_names_ || dotted) {
        CMemBuffer ascii;
        const char16_t* translated = helper_ ? helper_->MakeAsciiName(name, ascii) : name;
        CMemBuffer stem;
        int64_t suffix = 0;
        gSplitNumberedName(translated, stem, &suffix);
        if (StartsWith(stem.GetText(), u"rg_")) {
            base.SetText(stem.GetText());
        } else {
            base.SetText(stem.GetText()[0] == u'_' ? u"rg" : u"rg_");
            base.AppendText(stem.GetText());
        }
    } else {
        base.SetText(u"rg_");
    }

    int64_t index = -1;
    // The first use of a base gives it bare with counter 0, and later uses append the stepped
    // counter: "rg_count", "rg_count1", "rg_count2". After "rg_a12" was reserved, "rg_a" first
    // comes out as "rg_a13".
    if (live_.InsertUnique(base.GetText(), &index) < 0) {
        int64_t counter = CounterAt(live_counters_, index) + 1;
        SetCounterAt(live_counters_, index, counter);
        out.SetText(base.GetText());
        out.AppendInt64(counter);
    } else {
        InsertCounterAt(live_counters_, index, 0);
        out.SetText(base.GetText());
    }
    // The text lives in out, so it stays valid only while out is not changed.
    return out.GetText();
}
