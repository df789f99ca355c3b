/*
 * Implements the typed property value: each setter frees any owned payload before storing a new
 * one, and the conversions read a value of any type as an integer, double, boolean or text. Texts
 * are owned heap copies, except empty texts, which point at the shared empty buffers and are never
 * freed. CPropertyArray keeps PROPERTY_INF records ordered by id through its Compare override,
 * finds them by binary search, and frees each record's value before emptying itself.
 */
#include "foundation/propvalue.h"

#include <cmath>
#include <cstring>

#include "foundation/membuffer.h"
#include "foundation/numutil.h"
#include "platform/wtext.h"

// These are writable one-unit buffers, so a value's non-const text pointer can point at them.
char16_t gEmptyPropertyWText[1] = {0};
char gEmptyPropertyText[1] = {0};

namespace {
// This tolerance is shared by double equality, the zero tests and the text form of a near-zero
// double.
constexpr double kDoubleEpsilon = 0.000001;

bool IsNearZero(double d) { return d >= -kDoubleEpsilon && d <= kDoubleEpsilon; }

// An 8-bit number text widened unit by unit, to be read the way a wide one is.
CMemBuffer Widen(const char* t) {
    CMemBuffer wide;
    // Each byte becomes one UTF-16 unit by its unsigned value, so a byte above 127 gives a unit of
    // 128 to 255 rather than a negative one; a null t gives an empty buffer.
    for (; t && *t; ++t) wide.AppendChar(char16_t(static_cast<unsigned char>(*t)));
    return wide;
}

// Clamps before truncating, because converting NaN or a double outside the int32 range to int is
// undefined behaviour; 3e9 gives INT32_MAX and -2.7 gives -2.
int32_t DoubleToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}
}  // namespace

// Every setter starts here, so a value must already hold a valid type and payload, from
// gEmptyPropertyValue or an earlier set, before its first Set call.
void PROPERTY_VALUE::Free() {
    switch (type) {
    case PROPERTY_TYPE_WTEXT:
        // An empty text is never a heap copy (gDupText gives null for ""), so
        // any empty text is taken for the shared one: also another module's.
        if (wtext && wtext[0] != 0) MFreeMemory(wtext);
        break;
    case PROPERTY_TYPE_TEXT:
        if (text && text[0] != 0) MFreeMemory(text);
        break;
    case PROPERTY_TYPE_BLOCK:
        if (block) MFreeMemory(block);
        break;
    default:
        break;
    }
    type = PROPERTY_TYPE_NONE;
    // Zeroing the widest member clears any pointer left in the union, so a second Free finds type
    // none and does nothing.
    int64_value = 0;
}

void PROPERTY_VALUE::SetInt(int32_t n) {
    Free();
    type = PROPERTY_TYPE_INT;
    int_value = n;
}

void PROPERTY_VALUE::SetInt64(int64_t n) {
    Free();
    type = PROPERTY_TYPE_INT64;
    int64_value = n;
}

void PROPERTY_VALUE::SetDouble(double d) {
    Free();
    type = PROPERTY_TYPE_DOUBLE;
    double_value = d;
}

void PROPERTY_VALUE::SetBool(bool b) {
    Free();
    type = PROPERTY_TYPE_BOOL;
    // Stored as 0 or 1, so Equals and the conversions can compare the 32-bit field directly.
    bool_value = b ? 1 : 0;
}

bool PROPERTY_VALUE::Equals(const PROPERTY_VALUE& other) const {
    switch (type) {
    case PROPERTY_TYPE_INT:
        return int_value == other.int_value;
    case PROPERTY_TYPE_BOOL:
        return bool_value == other.bool_value;
    case PROPERTY_TYPE_INT64:
        return int64_value == other.int64_value;
    case PROPERTY_TYPE_DOUBLE: {
        double d = double_value - other.double_value;
        // The tolerance is absolute, not relative: 0.1000005 equals 0.1, but 1e9 and 1e9 + 0.001
        // differ.
        return d >= -kDoubleEpsilon && d <= kDoubleEpsilon;
    }
    case PROPERTY_TYPE_WTEXT:
        return gTextCmp(wtext, other.wtext) == 0;
    case PROPERTY_TYPE_TEXT:
        // A null narrow text compares like an empty one.
        return std::strcmp(text ? text : "", other.text ? other.text : "") == 0;
    default:
        return true;
    }
}

void gPropertyValueSetTextCopy(PROPERTY_VALUE& value, const char16_t* text) {
    char16_t* copy = gDupText(text);  // before Free: text may be the value's own
    value.Free();
    value.type = PROPERTY_TYPE_WTEXT;
    // A null copy from gDupText is stored as the shared empty text, so a wide-text value never
    // holds null.
    value.wtext = copy ? copy : gEmptyPropertyWText;
}

int32_t gPropertyValueToInt(const PROPERTY_VALUE& value) {
    switch (value.type) {
    case PROPERTY_TYPE_INT:
        return value.int_value;
    case PROPERTY_TYPE_BOOL:
        return value.bool_value;
    case PROPERTY_TYPE_INT64:
        // Keeps the low 32 bits and wraps: 4294967297 gives 1, and 2147483648 gives INT32_MIN.
        return int32_t(uint32_t(uint64_t(value.int64_value)));
    case PROPERTY_TYPE_DOUBLE:
        return DoubleToInt(value.double_value);
    case PROPERTY_TYPE_WTEXT:
        return gTextToInt32(value.wtext);
    case PROPERTY_TYPE_TEXT:
        // The widened copy lives until the end of the full expression, so the parser reads the
        // same digits it would read from a wide text.
        return gTextToInt32(Widen(value.text).GetText());
    default:
        return 0;
    }
}

double gPropertyValueToDouble(const PROPERTY_VALUE& value) {
    switch (value.type) {
    case PROPERTY_TYPE_INT:
        return value.int_value;
    case PROPERTY_TYPE_BOOL:
        return value.bool_value;
    case PROPERTY_TYPE_INT64:
        // Magnitudes beyond 2^53 round to the nearest representable double.
        return double(value.int64_value);
    case PROPERTY_TYPE_DOUBLE:
        return value.double_value;
    case PROPERTY_TYPE_WTEXT:
        return gTextToDouble(value.wtext);
    case PROPERTY_TYPE_TEXT:
        return gTextToDouble(Widen(value.text).GetText());
    default:
        return 0;
    }
}

bool gPropertyValueToBool(const PROPERTY_VALUE& value) {
    switch (value.type) {
    case PROPERTY_TYPE_INT:
        return value.int_value != 0;
    case PROPERTY_TYPE_BOOL:
        return value.bool_value != 0;
    case PROPERTY_TYPE_INT64:
        return value.int64_value != 0;
    case PROPERTY_TYPE_DOUBLE:
        // NaN is not near zero, since its comparisons are all false, so the explicit NaN test is
        // what makes it false.
        return !IsNearZero(value.double_value) && !std::isnan(value.double_value);
    case PROPERTY_TYPE_WTEXT:
        return gTextCmp(value.wtext, u"1") == 0;
    case PROPERTY_TYPE_TEXT:
        return value.text && std::strcmp(value.text, "1") == 0;
    default:
        return false;
    }
}

const char16_t* gPropertyValueToText(const PROPERTY_VALUE& value, char16_t* buf, size_t capacity) {
    // A wide text is answered without copying, so the pointer is valid only while the value keeps
    // that text.
    if (value.type == PROPERTY_TYPE_WTEXT) return value.wtext ? value.wtext : u"";
    // Every other type needs the buffer; without one, all of them answer the empty text.
    if (!buf || capacity == 0) return u"";
    // Cleared first, so narrow texts, blocks and type none answer "".
    buf[0] = 0;
    switch (value.type) {
    case PROPERTY_TYPE_INT:
        gFormatTextTo(buf, capacity, u"%d", value.int_value);
        break;
    case PROPERTY_TYPE_INT64: {
        char16_t digits[kInt64TextUnits];
        // The number is rendered into a local digit buffer first, then written into buf within
        // capacity.
        gFormatTextTo(buf, capacity, u"%s", gInt64ToText(value.int64_value, digits));
        break;
    }
    case PROPERTY_TYPE_DOUBLE:
        // A near-zero double writes "0", so noise such as 1e-9 is not shown in exponent form.
        if (IsNearZero(value.double_value)) gFormatTextTo(buf, capacity, u"0");
        else gDoubleToText(value.double_value, 8, buf, capacity);
        break;
    case PROPERTY_TYPE_BOOL:
        gFormatTextTo(buf, capacity, value.bool_value ? u"1" : u"0");
        break;
    default:
        break;
    }
    return buf;
}

void gFreePropertyInfValue(PROPERTY_INF& inf) { inf.value.Free(); }

// ---------------------------------------------------------------------------
// CPropertyArray

CPropertyArray::CPropertyArray() : CUniqueArray<PROPERTY_INF>(768) {}

// Calls this class's RemoveAll, so the owned values are freed before the records go.
CPropertyArray::~CPropertyArray() { RemoveAll(); }

int CPropertyArray::Compare(const PROPERTY_INF* a, const PROPERTY_INF* b) const {
    // Uses comparisons rather than subtraction, which could overflow for far-apart ids such as 0
    // and 4000000000.
    return a->id < b->id ? -1 : (a->id > b->id ? 1 : 0);
}

int64_t CPropertyArray::FindById(uint32_t id) const {
    int64_t n = GetCount();
    if (n == 0) return -1;
    const PROPERTY_INF* items = GetData();
    // Relies on the records being ordered by id; an id below the first or above the last is
    // answered without searching.
    if (id < items[0].id || id > items[n - 1].id) return -1;
    int64_t lo = 0, hi = n - 1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        if (items[mid].id == id) return mid;
        if (items[mid].id < id) lo = mid + 1;
        else hi = mid - 1;
    }
    return -1;
}

void CPropertyArray::RemoveAll() {
    int64_t n = GetCount();
    PROPERTY_INF* items = GetData();
    // The values are freed first, because the base RemoveAll drops the records without knowing
    // about their owned payloads.
    for (int64_t i = 0; i < n; ++i) gFreePropertyInfValue(items[i]);
    CUniqueArray<PROPERTY_INF>::RemoveAll();
}
