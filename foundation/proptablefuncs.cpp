// The built-in functions of text property tables: arithmetic, comparison,
// logic, list picking and the cook table of remembered values.
//
// Numbers are read as 32-bit decimals (leading digits, 0 for none) and
// computed with two's complement wrap-around; booleans are written "true" and
// "false".
#include <cstdint>

#include "foundation/numutil.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"

namespace {
using Args = const CMemBlockArray&;

// Reads argument i as a number with gTextToInt32, so every numeric function sees "12abc" as 12 and
// "abc" as 0.
int32_t Num(Args args, int64_t i) { return gTextToInt32(args.GetTextAt(i)); }

void SetBool(CMemBuffer& result, bool b) { result.SetText(b ? u"true" : u"false"); }

// Writes a signed decimal, so a wrapped sum such as nAdd(2147483647, 1) comes out as -2147483648.
void SetNumber(CMemBuffer& result, int32_t n) { result.Format(u"%d", n); }

// And / Or: "", "1", "true" and "真" are true, every other text is false.
bool IsLooseTrue(const char16_t* t) {
    // Empty text counts as true, so an empty argument never makes And false; the other three are
    // matched with gTextCmp, the compare tcEqual uses.
    return !*t || gTextCmp(t, u"1") == 0 || gTextCmp(t, u"true") == 0 || gTextCmp(t, u"真") == 0;
}

// yes starts false and the parser's answer is ignored, so the result is whatever gParseBoolText
// leaves in yes, false when it writes nothing.
bool StrictTruth(const char16_t* t) {
    bool yes = false;
    gParseBoolText(t, yes);
    return yes;
}

// --- arithmetic ---
void FnAdd(CTextPropertyTable*, Args args, CMemBuffer& result) {
    // Folds left to right from the first argument: nAdd(1, 2, 3) is 6.
    int32_t n = Num(args, 0);
    for (int64_t i = 1; i < args.GetCount(); ++i) n = gWrapAdd32(n, Num(args, i));
    SetNumber(result, n);
}

void FnSub(CTextPropertyTable*, Args args, CMemBuffer& result) {
    // nSub(10, 3, 2) is (10 - 3) - 2 = 5.
    int32_t n = Num(args, 0);
    for (int64_t i = 1; i < args.GetCount(); ++i) n = gWrapSub32(n, Num(args, i));
    SetNumber(result, n);
}

void FnMul(CTextPropertyTable*, Args args, CMemBuffer& result) {
    int32_t n = Num(args, 0);
    for (int64_t i = 1; i < args.GetCount(); ++i) n = gWrapMul32(n, Num(args, i));
    SetNumber(result, n);
}

void FnDiv(CTextPropertyTable*, Args args, CMemBuffer& result) {
    int32_t n = Num(args, 0);
    // Each divisor is applied in turn: nDiv(100, 5, 2) is 10.
    for (int64_t i = 1; i < args.GetCount(); ++i) {
        int32_t d = Num(args, i);
        // A zero divisor ends the fold with 0 and drops the quotient so far: nDiv(100, 5, 0, 2) is
        // 0.
        if (d == 0) {
            n = 0;
            break;
        }
        n = gWrapDiv32(n, d);
    }
    SetNumber(result, n);
}

// --- comparison ---
void FnGreater(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) > Num(a, 1)); }
// Both sides are read through Num, so nEqual("abc", "0") is true.
void FnGreaterEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) >= Num(a, 1)); }
void FnEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) == Num(a, 1)); }
void FnNotEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) != Num(a, 1)); }
void FnLesser(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) < Num(a, 1)); }
void FnLesserEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, Num(a, 0) <= Num(a, 1)); }

// True only for an empty first argument; blanks count as text.
void FnIsEmptyStr(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, !*a.GetTextAt(0)); }
// The t pair compares with gTextICmp and the tc pair with gTextCmp; neither reads the texts as
// numbers.
void FnTEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, gTextICmp(a.GetTextAt(0), a.GetTextAt(1)) == 0); }
void FnTNotEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, gTextICmp(a.GetTextAt(0), a.GetTextAt(1)) != 0); }
void FnTcEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, gTextCmp(a.GetTextAt(0), a.GetTextAt(1)) == 0); }
void FnTcNotEqual(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, gTextCmp(a.GetTextAt(0), a.GetTextAt(1)) != 0); }
// Both sides go through StrictTruth, so two texts that do not parse as booleans compare equal,
// both being false.
void FnBEqual(CTextPropertyTable*, Args a, CMemBuffer& r) {
    SetBool(r, StrictTruth(a.GetTextAt(0)) == StrictTruth(a.GetTextAt(1)));
}
void FnBNotEqual(CTextPropertyTable*, Args a, CMemBuffer& r) {
    SetBool(r, StrictTruth(a.GetTextAt(0)) != StrictTruth(a.GetTextAt(1)));
}

// --- logic ---
void FnAnd(CTextPropertyTable*, Args a, CMemBuffer& r) {
    bool all = true;
    // Stops at the first false argument; with no arguments at all And answers true and Or false.
    for (int64_t i = 0; i < a.GetCount() && all; ++i) all = IsLooseTrue(a.GetTextAt(i));
    SetBool(r, all);
}

void FnOr(CTextPropertyTable*, Args a, CMemBuffer& r) {
    bool any = false;
    for (int64_t i = 0; i < a.GetCount() && !any; ++i) any = IsLooseTrue(a.GetTextAt(i));
    SetBool(r, any);
}

void FnIsTrue(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, StrictTruth(a.GetTextAt(0))); }
// The plain negation of IsTrue, so any text that StrictTruth reads as false makes IsFalse true.
void FnIsFalse(CTextPropertyTable*, Args a, CMemBuffer& r) { SetBool(r, !StrictTruth(a.GetTextAt(0))); }

// --- the cook table ---
void FnSetCook(CTextPropertyTable* t, Args a, CMemBuffer&) {
    // Writes no result text, and does nothing when the table has no cook table.
    if (CTextPropertyTable* cook = t->GetCookTable()) cook->Add(a.GetTextAt(0), a.GetTextAt(1));
}

void FnGetCook(CTextPropertyTable* t, Args a, CMemBuffer& r) {
    // A key that is not found answers the second argument as its default.
    const char16_t* v = gLookupInTableChain(t->GetCookTable(), a.GetTextAt(0));
    r.SetText(v ? v : a.GetTextAt(1));
}

void FnIsHasCook(CTextPropertyTable* t, Args a, CMemBuffer& r) {
    CTextPropertyTable* cook = t->GetCookTable();
    // Asks only the cook table's own keys with FindKey, while GetCook goes through
    // gLookupInTableChain, so the two can disagree about a key.
    SetBool(r, cook && cook->FindKey(a.GetTextAt(0)) >= 0);
}

void FnRemoveCook(CTextPropertyTable* t, Args a, CMemBuffer&) {
    if (CTextPropertyTable* cook = t->GetCookTable()) cook->RemoveKey(a.GetTextAt(0));
}

// --- lists and keys ---
// Pick(index, "a, b, c"): an index below 0 picks the first item, one past the
// end the last.
void FnPick(CTextPropertyTable*, Args a, CMemBuffer& r) {
    CMemBlockArray items;
    // No items leaves the result buffer as it was.
    int64_t n = gSplitText(a.GetTextAt(1), u",", items, false);
    if (n <= 0) return;
    // The index is clamped into range: with "a, b, c", Pick(-1, ...) gives the first item and
    // Pick(7, ...) the last.
    int64_t i = Num(a, 0);
    if (i < 0) i = 0;
    if (i >= n) i = n - 1;
    r.SetText(items.GetTextAt(i));
}

void FnIsAccessable(CTextPropertyTable* t, Args a, CMemBuffer& r) {
    const char16_t* key = a.GetTextAt(0);
    // Looks in this table and its direct parent only, one level up, never farther.
    bool found = t->FindKey(key) >= 0 || (t->GetParent() && t->GetParent()->FindKey(key) >= 0);
    SetBool(r, found);
}

// Stores the name's length and its gNameHash beside the argument count and the callback.
PROPTABLE_FUNCTION Entry(const char16_t* name, int32_t arg_count, PropTableFunction callback) {
    int64_t n = int64_t(gTextLen(name));
    return PROPTABLE_FUNCTION{name, n, gNameHash(name, n), arg_count, callback};
}
}  // namespace

const PROPTABLE_FUNCTION* gGetBuiltinPropTableFunctions() {
    // Built once on the first call as a function-local static; the entry with a null name and null
    // callback marks the end of the table.
    static const PROPTABLE_FUNCTION table[] = {
        Entry(u"nAdd", -2, FnAdd),
        Entry(u"nSub", -2, FnSub),
        Entry(u"nMul", -2, FnMul),
        Entry(u"nDiv", -2, FnDiv),
        Entry(u"nGreater", 2, FnGreater),
        Entry(u"nGreaterEqual", 2, FnGreaterEqual),
        Entry(u"nEqual", 2, FnEqual),
        Entry(u"nNotEqual", 2, FnNotEqual),
        Entry(u"nLesser", 2, FnLesser),
        Entry(u"nLesserEqual", 2, FnLesserEqual),
        Entry(u"IsEmptyStr", 1, FnIsEmptyStr),
        Entry(u"tEqual", 2, FnTEqual),
        Entry(u"tNotEqual", 2, FnTNotEqual),
        Entry(u"tcEqual", 2, FnTcEqual),
        Entry(u"tcNotEqual", 2, FnTcNotEqual),
        Entry(u"bEqual", 2, FnBEqual),
        Entry(u"bNotEqual", 2, FnBNotEqual),
        Entry(u"And", -2, FnAnd),
        Entry(u"Or", -2, FnOr),
        Entry(u"IsTrue", 1, FnIsTrue),
        Entry(u"IsFalse", 1, FnIsFalse),
        Entry(u"SetCook", 2, FnSetCook),
        Entry(u"GetCook", 2, FnGetCook),
        Entry(u"IsHasCook", 1, FnIsHasCook),
        Entry(u"RemoveCook", 1, FnRemoveCook),
        Entry(u"Pick", 2, FnPick),
        Entry(u"IsAccessable", 1, FnIsAccessable),
        PROPTABLE_FUNCTION{nullptr, 0, 0, 0, nullptr},
    };
    return table;
}
