/*
 * Tests the tagged property value, its array of records kept by id, and the table stores. The
 * Value wrapper frees its payload at scope end, so every case releases what it allocated; the
 * conversion cases fill a value and read it back as an int, a bool and a text. Further tests cover
 * when payloads are freed and when shared empty texts are left alone, equality chosen by type, the
 * array's unsigned id order and its refusal of duplicate ids. The store tests cover the three
 * store kinds: how each orders and finds keys, groups and prefixes rows, swaps or copies only
 * within its kind, and saves to and loads from memory streams, where a failed load keeps the old
 * rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/propvalue.h"
#include "foundation/stream.h"
#include "foundation/tablestore.h"
#include "platform/wtext.h"
#include "tests/common/testtext.h"

namespace {

// A value freed at the end of the test.
struct Value {
    // Starts empty, so the destructor's Free is valid even when a case never fills the value.
    PROPERTY_VALUE v = gEmptyPropertyValue();
    Value() = default;
    // Copying is deleted because two wrappers would free the same payload.
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { v.Free(); }
};

// --- conversions -------------------------------------------------------------

struct ConversionCase {
    const char* name;
    void (*fill)(PROPERTY_VALUE&);
    int32_t as_int;
    bool as_bool;
    const char* as_text;
};

// Int conversion truncates and saturates: 0x100000005 keeps its low 32 bits (5), -2.75 becomes -2
// and 1e12 becomes INT32_MAX, while INT64_MIN and NaN give 0. Doubles print in %.8G style, so
// 123456789 becomes 1.2345679E+08 and 0.0000005 becomes "0" (and false). Among the wide texts
// shown, only "1" is true: " 17abc" reads as 17 yet is false, and so is "true".
const ConversionCase kConversions[] = {
    {"none", [](PROPERTY_VALUE& v) { v.Free(); }, 0, false, ""},
    {"int", [](PROPERTY_VALUE& v) { v.SetInt(-42); }, -42, true, "-42"},
    {"int zero", [](PROPERTY_VALUE& v) { v.SetInt(0); }, 0, false, "0"},
    {"int64 cut to 32 bits", [](PROPERTY_VALUE& v) { v.SetInt64(0x100000005LL); }, 5, true, "4294967301"},
    {"int64 minimum", [](PROPERTY_VALUE& v) { v.SetInt64(INT64_MIN); }, 0, true, "-9223372036854775808"},
    {"double truncated", [](PROPERTY_VALUE& v) { v.SetDouble(-2.75); }, -2, true, "-2.75"},
    {"double near zero", [](PROPERTY_VALUE& v) { v.SetDouble(0.0000005); }, 0, false, "0"},
    {"double %.8G", [](PROPERTY_VALUE& v) { v.SetDouble(123456789.0); }, 123456789, true, "1.2345679E+08"},
    {"double too large saturates", [](PROPERTY_VALUE& v) { v.SetDouble(1e12); }, INT32_MAX, true, "1E+12"},
    {"double NaN", [](PROPERTY_VALUE& v) { v.SetDouble(NAN); }, 0, false, "NAN"},
    {"bool", [](PROPERTY_VALUE& v) { v.SetBool(true); }, 1, true, "1"},
    {"bool false", [](PROPERTY_VALUE& v) { v.SetBool(false); }, 0, false, "0"},
    {"wide text 1", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"1"); }, 1, true, "1"},
    {"wide text true is not 1", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"true"); }, 0, false, "true"},
    {"wide text number", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u" 17abc"); }, 17, false, " 17abc"},
    {"wide empty", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, nullptr); }, 0, false, ""},
    {"narrow text", [](PROPERTY_VALUE& v) {
         // Builds the narrow-text type by hand around the shared narrow empty text; it converts to
         // 0, false and an empty text.
         v.Free();
         v.type = PROPERTY_TYPE_TEXT;
         v.text = gEmptyPropertyText;
     }, 0, false, ""},
    {"block", [](PROPERTY_VALUE& v) {
         // A 10-byte block payload converts to 0, false and an empty text; the wrapper's
         // destructor frees it.
         v.Free();
         v.type = PROPERTY_TYPE_BLOCK;
         v.block = _MAllocMemory(10);
     }, 0, false, ""},
};

TEST(PropertyValue, ConvertsEveryTypeToIntBoolAndText) {
    for (const auto& c : kConversions) {
        SCOPED_TRACE(c.name);
        Value x;
        c.fill(x.v);
        // Non-text types are formatted into buf; the test compares the text behind the returned
        // pointer, not buf itself.
        char16_t buf[kPropertyTextUnits];
        EXPECT_EQ(gPropertyValueToInt(x.v), c.as_int);
        EXPECT_EQ(gPropertyValueToBool(x.v), c.as_bool);
        EXPECT_EQ(U8(gPropertyValueToText(x.v, buf)), c.as_text);
    }
}

TEST(PropertyValue, NarrowTextsAreReadLikeWideOnes) {
    Value x;
    x.v.type = PROPERTY_TYPE_TEXT;
    // Four bytes are allocated, but only "1" and its terminator are copied in.
    x.v.text = static_cast<char*>(_MAllocMemory(4));
    std::memcpy(x.v.text, "1", 2);
    EXPECT_TRUE(gPropertyValueToBool(x.v));
    EXPECT_EQ(gPropertyValueToInt(x.v), 1);
    char16_t buf[kPropertyTextUnits];
    EXPECT_EQ(U8(gPropertyValueToText(x.v, buf)), "");  // narrow texts have no text form
}

TEST(PropertyValue, TextFormIsBoundedAndLongWideTextIsWhole) {
    Value number;
    number.v.SetInt(-1234567);
    // Five units hold four characters plus the terminator, so -1234567 comes back as "-123". The
    // array is pre-filled with x so that a missing terminator would show.
    char16_t small[5] = {u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(U8(gPropertyValueToText(number.v, small)), "-123");

    // Unlike the number cut to fit small above, this 1000-unit text is expected back whole even
    // though it goes through the same call with buf.
    std::u16string long_text(1000, u'字');
    Value text;
    gPropertyValueSetTextCopy(text.v, long_text.c_str());
    char16_t buf[kPropertyTextUnits];
    EXPECT_EQ(std::u16string(gPropertyValueToText(text.v, buf)), long_text);
}

TEST(PropertyValue, AnotherModulesEmptyTextIsNeverFreed) {
    // A plug-in links its own copy of the library, so its shared empty text
    // lies at another address; freeing the value must still leave it alone.
    static char16_t other_module_empty[1] = {0};
    static char other_module_narrow_empty[1] = {0};
    Value x;
    x.v.type = PROPERTY_TYPE_WTEXT;
    x.v.wtext = other_module_empty;
    // Free must set the type to NONE without releasing these static buffers, which were never
    // allocated.
    x.v.Free();
    EXPECT_EQ(x.v.type, PROPERTY_TYPE_NONE);
    x.v.type = PROPERTY_TYPE_TEXT;
    x.v.text = other_module_narrow_empty;
    x.v.Free();
    EXPECT_EQ(x.v.type, PROPERTY_TYPE_NONE);
}

TEST(PropertyValue, SettingAgainFreesTheOldPayloadAndEmptyTextIsShared) {
    Value x;
    gPropertyValueSetTextCopy(x.v, u"first");
    // Copying a value's own text must read the source before the old payload is freed; the result
    // is still "first".
    gPropertyValueSetTextCopy(x.v, x.v.wtext);  // its own text
    EXPECT_EQ(U8(x.v.wtext), "first");
    // An empty copy refers to the shared gEmptyPropertyWText instead of allocating.
    gPropertyValueSetTextCopy(x.v, u"");
    EXPECT_EQ(x.v.type, PROPERTY_TYPE_WTEXT);
    EXPECT_EQ(x.v.wtext, gEmptyPropertyWText);
    x.v.SetInt(7);  // frees nothing: the empty text is shared
    EXPECT_EQ(x.v.type, PROPERTY_TYPE_INT);
    gPropertyValueSetTextCopy(x.v, u"again");
    x.v.SetDouble(1.5);  // frees "again" (the leak checker would see it otherwise)
    EXPECT_EQ(x.v.double_value, 1.5);
}

TEST(PropertyValue, EqualsComparesByTheFirstValuesType) {
    struct Case {
        const char* name;
        void (*a)(PROPERTY_VALUE&);
        void (*b)(PROPERTY_VALUE&);
        bool equal;
    } cases[] = {
        {"ints", [](PROPERTY_VALUE& v) { v.SetInt(3); }, [](PROPERTY_VALUE& v) { v.SetInt(3); }, true},
        {"ints differ", [](PROPERTY_VALUE& v) { v.SetInt(3); }, [](PROPERTY_VALUE& v) { v.SetInt(4); }, false},
        {"int64", [](PROPERTY_VALUE& v) { v.SetInt64(1LL << 40); }, [](PROPERTY_VALUE& v) { v.SetInt64(1LL << 40); }, true},
        {"doubles within", [](PROPERTY_VALUE& v) { v.SetDouble(1.0); }, [](PROPERTY_VALUE& v) { v.SetDouble(1.0000009); }, true},
        {"doubles apart", [](PROPERTY_VALUE& v) { v.SetDouble(1.0); }, [](PROPERTY_VALUE& v) { v.SetDouble(1.00001); }, false},
        {"bools", [](PROPERTY_VALUE& v) { v.SetBool(true); }, [](PROPERTY_VALUE& v) { v.SetBool(false); }, false},
        {"texts", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"Ab"); },
         [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"Ab"); }, true},
        {"texts by case", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"Ab"); },
         [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u"ab"); }, false},
        {"empty text and null", [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, u""); },
         [](PROPERTY_VALUE& v) { gPropertyValueSetTextCopy(v, nullptr); }, true},
        {"none", [](PROPERTY_VALUE& v) { v.Free(); }, [](PROPERTY_VALUE& v) { v.SetInt(1); }, true},
    };
    // a.Equals(b) compares by a's type. Doubles are equal within a small tolerance (1.0000009
    // matches 1.0, 1.00001 does not), texts compare case-sensitively, an empty text equals a null
    // one, and a NONE value equals even an int.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value a, b;
        c.a(a.v);
        c.b(b.v);
        EXPECT_EQ(a.v.Equals(b.v), c.equal);
    }
}

// --- property array ----------------------------------------------------------

TEST(PropertyArray, KeepsRecordsByUnsignedIdAndFreesTheirValues) {
    // The array takes over each record's value in Add; the texts added here are freed by the
    // array, not by the test.
    CPropertyArray array;
    EXPECT_EQ(array.FindById(1), -1);
    // Ids are unsigned, so 0xFFFFFFFF sorts last; whatever the adding order, the records end up as
    // 1, 20, 30, 0xFFFFFFFF.
    for (uint32_t id : {30u, 0xFFFFFFFFu, 1u, 20u}) {
        PROPERTY_INF inf{id, gEmptyPropertyValue()};
        gPropertyValueSetTextCopy(inf.value, u"owned by the array");
        EXPECT_GE(array.Add(inf), 0);
    }
    PROPERTY_INF twice{20u, gEmptyPropertyValue()};
    twice.value.SetInt(1);
    // A second record with id 20 is refused with -1; its int payload needs no freeing.
    EXPECT_EQ(array.Add(twice), -1);
    ASSERT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array[0].id, 1u);
    EXPECT_EQ(array[3].id, 0xFFFFFFFFu);
    EXPECT_EQ(array.FindById(20), 1);
    EXPECT_EQ(array.FindById(30), 2);
    EXPECT_EQ(array.FindById(0xFFFFFFFFu), 3);
    EXPECT_EQ(array.FindById(0), -1);   // below the first
    EXPECT_EQ(array.FindById(25), -1);  // absent
    // Frees the value of the record at index 1 (id 20) in place, leaving that record holding a
    // NONE value.
    gFreePropertyInfValue(array.GetAt(1));
    EXPECT_EQ(array[1].value.type, PROPERTY_TYPE_NONE);
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    // the destructor frees what is left
    PROPERTY_INF last{5u, gEmptyPropertyValue()};
    gPropertyValueSetTextCopy(last.value, u"freed by the destructor");
    array.Add(last);
}

// --- table stores ------------------------------------------------------------

std::string StoreRows(const CTableStore& s) {
    std::string out;
    for (int64_t i = 0; i < s.GetCount(); ++i) {
        if (i) out += '|';
        out += U8(s.GetKeyAt(i)) + "=" + U8(s.GetValueAt(i));
    }
    return out;
}

TEST(TableStore, KindsAddAndFindAsTheyKeepKeys) {
    struct Case {
        int kind;
        const char* rows;
        int64_t first_a, last_a;
    } cases[] = {
        {TABLE_STORE_UNIQUE, "a=2|b=|c=3", 0, 0},
        {TABLE_STORE_SORTED, "a=1|a=2|b=|c=3", 0, 1},
        {TABLE_STORE_NOT_SORTED, "c=3|a=1|b=|a=2", 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CTableStore* s = gNewTableStore(c.kind);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetStoreKind(), c.kind);
        // Adds c, a, b, a. The unique store keeps one a, with the later 2 replacing 1. The sorted
        // store keeps both a rows in adding order under sorted keys, and the not-sorted store
        // keeps the adding order. A null value is stored as an empty text.
        s->Add(u"c", u"3");
        s->Add(u"a", u"1");
        s->Add(u"b", nullptr);
        s->Add(u"a", u"2");
        EXPECT_EQ(StoreRows(*s), c.rows);
        // FindKey gives the first row for a key and FindLastKey the last; keys match
        // case-sensitively, so "A" is not found.
        EXPECT_EQ(s->FindKey(u"a"), c.first_a);
        EXPECT_EQ(s->FindLastKey(u"a"), c.last_a);
        EXPECT_EQ(s->FindKey(u"A"), -1);
        // Out-of-range indexes, whether too high or negative, read as an empty text.
        EXPECT_EQ(U8(s->GetKeyAt(99)), "");
        EXPECT_EQ(U8(s->GetValueAt(-1)), "");
        s->SetValue(u"b", u"set");
        // SetValue changes an existing row, or adds one when the key is missing.
        s->SetValue(u"new", u"added");
        EXPECT_EQ(U8(s->GetValueAt(s->FindKey(u"b"))), "set");
        EXPECT_EQ(U8(s->GetValueAt(s->FindKey(u"new"))), "added");
        s->RemoveAt(s->FindKey(u"c"));
        EXPECT_EQ(s->FindKey(u"c"), -1);
        s->RemoveAll();
        EXPECT_EQ(s->GetCount(), 0);
        delete s;
    }
    // A kind outside the three known ones yields no store.
    EXPECT_EQ(gNewTableStore(3), nullptr);
}

TEST(TableStore, GroupsAndPrefixes) {
    CNotSortedTableStore src;
    src.Add(u"grp.x", u"1");
    src.Add(u"grpx", u"2");
    src.Add(u"grp.y.z", u"3");
    src.Add(u"other", u"4");
    CUniqueTableStore group;
    // AddGroup takes only the rows whose key starts with "grp." and strips that part; "grpx" has
    // no dot and is skipped.
    group.AddGroup(u"grp", src);
    EXPECT_EQ(StoreRows(group), "x=1|y.z=3");
    CNotSortedTableStore prefixed;
    // AddAllWithPrefix joins the prefix and each key with a dot.
    prefixed.AddAllWithPrefix(u"p", group);
    EXPECT_EQ(StoreRows(prefixed), "p.x=1|p.y.z=3");
    prefixed.AddAll(prefixed);  // its own rows, once
    EXPECT_EQ(StoreRows(prefixed), "p.x=1|p.y.z=3|p.x=1|p.y.z=3");
    // Prefixing a unique store into itself keeps the original rows and adds the prefixed ones, all
    // in key order.
    group.AddAllWithPrefix(u"q", group);
    EXPECT_EQ(StoreRows(group), "q.x=1|q.y.z=3|x=1|y.z=3");
}

TEST(TableStore, SwapAndCopyOnlyWithTheSameKind) {
    CUniqueTableStore a, b;
    CSortedTableStore sorted;
    a.Add(u"k", u"v");
    sorted.Add(u"s", u"t");
    // Mixing kinds is refused, and a is left unchanged.
    EXPECT_FALSE(a.SwapWith(sorted));
    EXPECT_FALSE(a.CopyFrom(sorted));
    EXPECT_EQ(StoreRows(a), "k=v");
    EXPECT_TRUE(b.CopyFrom(a));
    b.Add(u"j", u"w");
    EXPECT_EQ(StoreRows(b), "j=w|k=v");
    // The swap exchanges contents, and a still keeps the sorted order of its own kind, as the
    // later Add shows.
    EXPECT_TRUE(a.SwapWith(b));
    EXPECT_EQ(StoreRows(a), "j=w|k=v");
    EXPECT_EQ(StoreRows(b), "k=v");
    a.Add(u"a", u"x");  // still sorted after the swap
    EXPECT_EQ(StoreRows(a), "a=x|j=w|k=v");
}

TEST(TableStore, SaveAndLoadOnAStream) {
    for (int kind : {TABLE_STORE_NOT_SORTED, TABLE_STORE_SORTED, TABLE_STORE_UNIQUE}) {
        SCOPED_TRACE(kind);
        CTableStore* src = gNewTableStore(kind);
        // The duplicate key b and the empty value test each kind's own handling across the round
        // trip.
        src->Add(u"b", u"中文");
        src->Add(u"a", u"");
        src->Add(u"b", u"2");
        CMemBuffer bytes;
        CMemoryOutputStream out(bytes);
        EXPECT_TRUE(src->Save(out));
        CTableStore* dst = gNewTableStore(kind);
        // Loading must replace this row, not add to it, for the rows to equal src's.
        dst->Add(u"old", u"row");
        CMemoryInputStream in(bytes);
        EXPECT_TRUE(dst->Load(in));
        EXPECT_EQ(StoreRows(*dst), StoreRows(*src));
        delete src;
        delete dst;
    }
}

TEST(TableStore, FailedLoadLeavesTheStoreUnchanged) {
    CUniqueTableStore keys_only;
    keys_only.Add(u"a", u"1");
    keys_only.Add(u"b", u"2");
    CMemBuffer good;
    CMemoryOutputStream out(good);
    // A valid save, later cut short or emptied to produce the stream errors.
    keys_only.Save(out);

    // two keys but one value
    CMemBuffer uneven;
    CMemoryOutputStream uo(uneven);
    // Writes two text arrays of unequal length, two keys and one value, which Load must reject as
    // bad data.
    CMemBlockArray keys, values;
    keys.AppendTextCopy(u"a");
    keys.AppendTextCopy(u"b");
    values.AppendTextCopy(u"1");
    uo.WriteTextArray(keys);
    uo.WriteTextArray(values);

    struct Case {
        const char* name;
        const uint8_t* data;
        int64_t size;
        int32_t error;
    } cases[] = {
        {"uneven arrays", uneven.GetData(), uneven.GetLength(), STREAM_ERR_BAD_DATA},
        {"cut short", good.GetData(), good.GetLength() - 3, STREAM_ERR_SHORT},
        {"empty", good.GetData(), 0, STREAM_ERR_SHORT},
    };
    // Dropping the last 3 bytes, or all of them, makes reading run out (STREAM_ERR_SHORT). Each
    // failed load must leave the existing row in place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CUniqueTableStore store;
        store.Add(u"keep", u"me");
        CMemoryInputStream in(c.data, c.size);
        EXPECT_FALSE(store.Load(in));
        EXPECT_EQ(in.GetError(), c.error);
        EXPECT_EQ(StoreRows(store), "keep=me");
    }
}

}  // namespace
