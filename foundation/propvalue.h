// Typed property values, exchanged by settings items, property tables and
// property grids, and the id-keyed array of them.
//
// A PROPERTY_VALUE is a plain record (a 32-bit type code and an 8-byte
// payload) that may own its payload: wide and narrow texts and blocks are
// heap blocks freed when the value is set again or freed. The shared empty
// texts are never freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/sortarray.h"

enum : int32_t {
    PROPERTY_TYPE_NONE = 0,
    PROPERTY_TYPE_INT = 1,     // 32-bit signed integer
    PROPERTY_TYPE_INT64 = 2,   // 64-bit signed integer
    PROPERTY_TYPE_DOUBLE = 3,  // double
    PROPERTY_TYPE_BOOL = 4,    // 32-bit boolean
    PROPERTY_TYPE_WTEXT = 5,   // owned UTF-16 text
    PROPERTY_TYPE_TEXT = 6,    // owned 8-bit text
    PROPERTY_TYPE_BLOCK = 7,   // owned heap block (may be null)
};

// The shared empty texts a value holds for "" (never freed).
extern char16_t gEmptyPropertyWText[1];
extern char gEmptyPropertyText[1];

struct PROPERTY_VALUE {
    int32_t type;
    union {
        int32_t int_value;
        int64_t int64_value;
        double double_value;
        int32_t bool_value;
        char16_t* wtext;
        char* text;
        void* block;
    };

    // Frees an owned payload and sets the type to none.
    void Free();
    void SetInt(int32_t n);
    void SetInt64(int64_t n);
    void SetDouble(double d);
    void SetBool(bool b);
    // Compares the payloads by this value's type (the caller passes values of
    // one type): numbers and booleans exactly, doubles within 0.000001 either
    // way, texts unit by unit; other types count as equal.
    bool Equals(const PROPERTY_VALUE& other) const;
};

static_assert(sizeof(PROPERTY_VALUE) == 16, "type code, then an 8-byte payload");

// A value of type none, ready to be filled.
inline PROPERTY_VALUE gEmptyPropertyValue() {
    PROPERTY_VALUE v;
    v.type = PROPERTY_TYPE_NONE;
    v.int64_value = 0;
    return v;
}

// Frees an owned payload, then stores a heap copy of the text (the shared
// empty text for null or "") with the wide-text type.
void gPropertyValueSetTextCopy(PROPERTY_VALUE& value, const char16_t* text);

// Integers and booleans as they are, 64-bit cut to 32 bits, doubles truncated
// (saturating; NaN gives 0), texts read as decimal numbers; otherwise 0.
int32_t gPropertyValueToInt(const PROPERTY_VALUE& value);
// The value as a double: numbers by value, texts read as numbers, otherwise 0.
double gPropertyValueToDouble(const PROPERTY_VALUE& value);
// Numbers non-zero, doubles outside [-0.000001, 0.000001], booleans as they
// are, texts only when exactly "1"; otherwise false.
bool gPropertyValueToBool(const PROPERTY_VALUE& value);

// Room for the text form of any non-text value.
constexpr size_t kPropertyTextUnits = 64;
// The text form of a value: an integer in decimal, a double "0" when within
// [-0.000001, 0.000001] else "%.8G", a boolean "1" or "0", a narrow text and
// the other types "". Numbers are written into buf (at most capacity units
// with the terminator); a wide text answers its own text, whole, and buf is
// not touched. The answer is never null.
const char16_t* gPropertyValueToText(const PROPERTY_VALUE& value, char16_t* buf, size_t capacity);
template <size_t N>
const char16_t* gPropertyValueToText(const PROPERTY_VALUE& value, char16_t (&buf)[N]) {
    return gPropertyValueToText(value, buf, N);
}

// A property description looked up by id.
struct PROPERTY_INF {
    uint32_t id;
    PROPERTY_VALUE value;
};

// Frees the value of one record and sets its type to none.
void gFreePropertyInfValue(PROPERTY_INF& inf);

// PROPERTY_INF records ordered by id (unsigned), one per id. The array owns
// the values: RemoveAll and the destructor free them.
class CPropertyArray : public CUniqueArray<PROPERTY_INF> {
public:
    CPropertyArray();
    ~CPropertyArray() override;
    CPropertyArray(const CPropertyArray&) = delete;
    CPropertyArray& operator=(const CPropertyArray&) = delete;

    int Compare(const PROPERTY_INF* a, const PROPERTY_INF* b) const override;
    // Index of the record with the id, -1 when absent.
    int64_t FindById(uint32_t id) const;
    // Frees every value and empties the array.
    void RemoveAll();
};
