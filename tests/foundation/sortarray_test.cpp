/*
 * Tests the sorted arrays: numeric ones with and without duplicates, ones ordered by an overridden
 * Compare, wider records, and text arrays with and without case. Each array keeps its items in
 * order as they are added, so the tests read the items back by index and compare them with the
 * order they expect. The two helpers copy an array into a standard vector so that a whole order
 * can be checked in one comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/sortarray.h"
#include "platform/wtext.h"

namespace {

// Casts each item to uint64_t, so arrays of signed numbers and of tagged items can all be checked
// against one vector type.
template <typename A>
std::vector<uint64_t> SortedValues(const A& a) {
    std::vector<uint64_t> v;
    for (int64_t i = 0; i < a.GetCount(); ++i) v.push_back(uint64_t(a.GetAt(i)));
    return v;
}

std::vector<std::u16string> Texts(const CMStringSortArray& a) {
    std::vector<std::u16string> v;
    for (int64_t i = 0; i < a.GetCount(); ++i) v.emplace_back(a.GetAt(i));
    return v;
}

TEST(NumSortArray, KeepsOrderAndDuplicates) {
    CNumSortArray<> a;
    for (uint64_t x : {5, 3, 9, 3}) a.Add(x);
    EXPECT_EQ(SortedValues(a), (std::vector<uint64_t>{3, 3, 5, 9}));
    // Four 8-byte items take 32 bytes; 256 is the grow step when none is given.
    EXPECT_EQ(a.GetBuffer().GetLength(), 32);
    EXPECT_EQ(a.GetBuffer().GetGrowStep(), 256);
}

TEST(NumSortArray, OrderIsUnsigned) {
    CNumSortArray<int64_t> a;
    a.Add(-1);  // 0xFFFFFFFFFFFFFFFF
    a.Add(1);
    a.Add(0);
    // Compared unsigned, -1 is the largest value and so goes last.
    EXPECT_EQ(SortedValues(a), (std::vector<uint64_t>{0, 1, 0xFFFFFFFFFFFFFFFFull}));
}

// Items compared by their high half only, so that equal items can be told apart.
class CByHighHalf : public CSortArray<uint64_t> {
public:
    // Only the high 32 bits decide the order, so the low half carries a tag that shows where an
    // item landed among its equals.
    int Compare(const uint64_t* a, const uint64_t* b) const override {
        uint32_t x = uint32_t(*a >> 32), y = uint32_t(*b >> 32);
        return x < y ? -1 : x > y ? 1 : 0;
    }
};

TEST(SortArray, AfterEqualGoesBehindTheRun) {
    auto item = [](uint32_t key, uint32_t tag) { return uint64_t(key) << 32 | tag; };
    struct Case {
        const char* name;
        std::vector<uint64_t> adds;
        bool after_equal_last;
        std::vector<uint64_t> want;
    };
    // In the last case, item(5,3) is inserted without after-equal, so it goes in front of the
    // item(5,0) already present rather than behind it.
    const Case cases[] = {
        {"5 3 9 3, second 3 behind", {item(5, 0), item(3, 1), item(9, 2), item(3, 3)}, true,
         {item(3, 1), item(3, 3), item(5, 0), item(9, 2)}},
        {"behind a long run", {item(3, 1), item(3, 2), item(3, 3), item(3, 4), item(3, 9)}, true,
         {item(3, 1), item(3, 2), item(3, 3), item(3, 4), item(3, 9)}},
        {"run at the end", {item(1, 0), item(7, 1), item(7, 2), item(7, 5)}, true,
         {item(1, 0), item(7, 1), item(7, 2), item(7, 5)}},
        {"without, the equal one met", {item(5, 0), item(3, 1), item(9, 2), item(5, 3)}, false,
         {item(3, 1), item(5, 3), item(5, 0), item(9, 2)}},
    };
    for (const auto& c : cases) {
        CByHighHalf a;
        // Every add but the last goes behind its run of equals, so equal items keep the order they
        // arrived in.
        for (size_t i = 0; i + 1 < c.adds.size(); ++i) a.Insert(c.adds[i], true);
        a.Insert(c.adds.back(), c.after_equal_last);
        EXPECT_EQ(SortedValues(a), c.want) << c.name;
    }
}

TEST(NumUniqueArray, RefusesPresentItems) {
    CNumUniqueArray<> a;
    // Add answers the index it used: 5 goes in at 0 and pushes 10 to 1, then 20 goes in at 2.
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(5), 0);
    EXPECT_EQ(a.Add(20), 2);
    EXPECT_EQ(a.Add(10), -1);
    EXPECT_EQ(a.GetCount(), 3);
    int64_t at = -7;
    // A present item answers -1 but still reports its index through the pointer; a new item
    // reports the same index it returns.
    EXPECT_EQ(a.AddUniqueIndex(20, &at), -1);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(a.AddUniqueIndex(15, &at), 2);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(SortedValues(a), (std::vector<uint64_t>{5, 10, 15, 20}));
}

TEST(NumUniqueArray, FindTable) {
    CNumUniqueArray<> a;
    for (uint64_t x : {40, 10, 30, 20, 50}) a.Add(x);
    const struct {
        uint64_t item;
        int64_t index;
    } cases[] = {{10, 0}, {20, 1}, {30, 2}, {50, 4}, {0, -1}, {25, -1}, {60, -1}};
    for (const auto& c : cases) EXPECT_EQ(a.Find(c.item), c.index) << c.item;
    // Removing 20 at index 1 moves 30 down to index 1.
    a.RemoveAt(1);
    EXPECT_EQ(a.Find(20), -1);
    EXPECT_EQ(a.Find(30), 1);
    CNumUniqueArray<> empty;
    EXPECT_EQ(empty.Find(1), -1);
}

// Pointers are ordered by address, and the elements of one array rise in address with their index.
TEST(NumSortArray, PointersCompareByAddress) {
    int block[3];
    CNumUniqueArray<int*> a;
    a.Add(&block[2]);
    a.Add(&block[0]);
    a.Add(&block[1]);
    EXPECT_EQ(a.Add(&block[1]), -1);
    EXPECT_EQ(a.GetAt(0), &block[0]);
    EXPECT_EQ(a.GetAt(2), &block[2]);
}

// Records larger than 8 bytes (as the property records are) work the same way.
struct Record {
    uint32_t id;
    uint32_t type;
    uint64_t payload;
    uint64_t extra;
};

class CRecordArray : public CUniqueArray<Record> {
public:
    CRecordArray() : CUniqueArray<Record>(768) {}
    // Only id decides order and equality, so {7, 2, 99, 0} counts as present and the first record
    // with id 7 is kept.
    int Compare(const Record* a, const Record* b) const override { return a->id < b->id ? -1 : a->id > b->id ? 1 : 0; }
};

TEST(UniqueArray, WorksForWiderRecords) {
    CRecordArray a;
    a.Add({7, 1, 70, 0});
    // 0xFFFFFFFF is the largest id, so it sorts last.
    a.Add({0xFFFFFFFFu, 1, 1, 0});
    a.Add({3, 1, 30, 0});
    EXPECT_EQ(a.Add({7, 2, 99, 0}), -1);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetAt(1).payload, 70u);
    Record probe{3, 0, 0, 0};
    EXPECT_EQ(a.Find(probe), 0);
    // The records are packed one after another: 3 × 24 bytes.
    EXPECT_EQ(a.GetBuffer().GetLength(), 3 * int64_t(sizeof(Record)));
}

// --- text arrays ---

TEST(StringArrays, CaseDecidesWhatIsEqual) {
    CUniqueStringArray cs;
    CIUniqueStringArray ci;
    for (const char16_t* t : {u"abc", u"ABC", u"Abd"}) {
        cs.Add(t);
        ci.Add(t);
    }
    // Case-sensitive order puts 'A' (0x41) before 'a' (0x61). Without case, "ABC" equals "abc",
    // which was added first, so it is refused.
    EXPECT_EQ(Texts(cs), (std::vector<std::u16string>{u"ABC", u"Abd", u"abc"}));
    EXPECT_EQ(Texts(ci), (std::vector<std::u16string>{u"abc", u"Abd"}));
    EXPECT_EQ(ci.Find(u"aBc"), 0);
    EXPECT_EQ(cs.Find(u"aBc"), -1);
}

TEST(StringArrays, UnitOrderIsUnsigned) {
    CMStringSortArray a;
    for (const char16_t* t : {u"中", u"b", u"", u"a", u"\uFFFF"}) a.Add(t);
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"", u"a", u"b", u"中", u"\uFFFF"}));
    EXPECT_EQ(a.Find(nullptr), 0);  // null reads as ""
    // The empty text is stored as a null pointer at index 0.
    EXPECT_EQ(a.GetBuffer().GetPointerAt(0), nullptr);
}

TEST(StringArrays, InsertUniqueReportsThePresentIndex) {
    CUniqueStringArray a;
    int64_t at = -9;
    // "z" goes in at 1, and "a" goes in at 0, pushing "m" to 1, which is then reported for the
    // repeated "m".
    EXPECT_EQ(a.InsertUnique(u"m", &at), 0);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(a.InsertUnique(u"z", &at), 1);
    EXPECT_EQ(a.InsertUnique(u"a", &at), 0);
    EXPECT_EQ(a.InsertUnique(u"m", &at), -1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(a.Add(u"z"), -1);
    EXPECT_EQ(a.GetCount(), 3);
}

TEST(StringArrays, RunsOfEqualTexts) {
    CIStringSortArray a;
    // Without case the order is a, then k, K, k, K at 1 to 4, then z at 5.
    for (const char16_t* t : {u"k", u"K", u"a", u"k", u"z", u"K"}) a.Add(t);
    ASSERT_EQ(a.GetCount(), 6);
    EXPECT_EQ(a.FindFirst(u"k"), 1);
    EXPECT_EQ(a.FindLast(u"k"), 4);
    EXPECT_EQ(a.FindFirst(u"q"), -1);
    EXPECT_EQ(a.FindLast(u"q"), -1);
    int64_t i = a.Insert(u"K!", true);
    EXPECT_EQ(i, 5);
    // At this point "K!" sits at 5, so the new "k" takes index 5 at the end of the k run and moves
    // "K!" to 6.
    EXPECT_EQ(a.Insert(u"k", true), 5);  // behind the run
}

TEST(StringArrays, SortAndCopy) {
    CUniqueStringArray a;
    // texts put in unsorted, then sorted in place
    for (const char16_t* t : {u"pear", u"apple", u"fig", u"kiwi", u"date", u"banana", u"cherry"}) a.GetBuffer().AppendTextCopy(t);
    // AppendTextCopy ignores the order, so Sort must run before Find can be used.
    a.Sort();
    EXPECT_EQ(Texts(a), (std::vector<std::u16string>{u"apple", u"banana", u"cherry", u"date", u"fig", u"kiwi", u"pear"}));
    EXPECT_EQ(a.Find(u"fig"), 4);
    CUniqueStringArray b;
    b.Add(u"old");
    // CopyFrom replaces what b held; "old" does not remain.
    b.CopyFrom(a);
    EXPECT_EQ(Texts(b), Texts(a));
    EXPECT_NE(b.GetBuffer().GetPointerAt(0), a.GetBuffer().GetPointerAt(0));  // own copies
    b.RemoveAt(0);
    EXPECT_EQ(b.GetCount(), 6);
    b.RemoveAll();
    EXPECT_EQ(b.GetCount(), 0);
    // RemoveAll frees the buffer and does not just empty it.
    EXPECT_EQ(b.GetBuffer().GetData(), nullptr);
}

}  // namespace
