/*
 * Tests the hash maps and the number set: default and requested bucket counts, the key mix against
 * a rule written out by hand, replacement with a release callback, chaining at the bucket head,
 * growth, and the stream form. The form is a header of record size, bucket count, element count
 * and byte size of the chain length block, then one length per bucket, then the nodes chain by
 * chain. Chains takes an ordered snapshot of every bucket, so two maps can be compared node for
 * node. Damaged forms must be refused with a stream error and leave the target map as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/hashmap.h"

namespace {

// The bucket rule as the document's id map states it, written out again.
uint64_t BucketByHand(uint64_t x, uint64_t buckets) {
    // Every step uses 64-bit unsigned arithmetic, so the multiplications wrap. The bucket is the
    // final mix taken modulo the bucket count.
    x = ~(x * 0x3FFFFull);
    x = x ^ (x >> 28);
    x = x * 257;
    return ((x >> 20) ^ x) % buckets;
}

// Gives one list per bucket, with nodes from head to tail, so equal snapshots mean equal chains in
// the same order, not just equal contents.
template <typename Map>
std::vector<std::vector<std::pair<uint64_t, uint64_t>>> Chains(const Map& m) {
    std::vector<std::vector<std::pair<uint64_t, uint64_t>>> all(size_t(m.GetBucketCount()));
    for (int64_t b = 0; b < m.GetBucketCount(); ++b)
        for (auto* n = m.GetBucketHead(b); n; n = n->next) all[size_t(b)].emplace_back(uint64_t(n->key), uint64_t(n->value));
    return all;
}

TEST(HashMap, SizesOfEachKind) {
    struct Case {
        const char* name;
        int64_t buckets;
        int64_t want;
    };
    CMHashMap32To64 m32;
    CMHashMap64To32 m64;
    CMHashMap64To32 m64small(HASH_BUCKETS_SMALL);
    CMPtrHashMap<int> ids;
    CMNumHashSet set;
    const Case cases[] = {
        {"32 to 64", m32.GetBucketCount(), 1021}, {"64 to 32", m64.GetBucketCount(), 2053},
        {"64 to 32 small", m64small.GetBucketCount(), 1021}, {"id map", ids.GetBucketCount(), 4093},
        {"id set", set.GetBucketCount(), 2053},
    };
    for (const auto& c : cases) EXPECT_EQ(c.buckets, c.want) << c.name;
    // These sizes go into the first header word of the stream form, and a reader refuses a form
    // that carries the other kind's size.
    EXPECT_EQ(CMHashMap32To64::kRecordSize, 24u);
    EXPECT_EQ(CMHashMap64To32::kRecordSize, 20u);
    EXPECT_EQ((CMHashMap<uint64_t, void*>::kRecordSize), 24u);

    // A request of 100, like the request of 0 below, yields 257 buckets, while 5000 is kept as
    // asked.
    m32.InitBuckets(100);
    EXPECT_EQ(m32.GetBucketCount(), 257);
    m32.InitBuckets(5000);
    EXPECT_EQ(m32.GetBucketCount(), 5000);
    set.InitBuckets(0);
    EXPECT_EQ(set.GetBucketCount(), 257);
}

TEST(HashMap, MixMatchesTheBucketRule) {
    CMHashMap64To32 m;
    CMPtrHashMap<int> ids;
    // The keys include 0 and all-ones. The mix must match the hand rule for each kind's default
    // bucket count, 2053 and 4093.
    for (uint64_t key : {0ull, 1ull, 2ull, 77ull, 4093ull, 0xFFFFFFFFull, 0x123456789ABCDEFull, ~0ull}) {
        EXPECT_EQ(uint64_t(m.HashKey(key)), BucketByHand(key, 2053)) << key;
        EXPECT_EQ(uint64_t(ids.HashKey(key)), BucketByHand(key, 4093)) << key;
    }
}

// Collects each value that the map's release callback receives.
std::vector<int> g_released;
void Release(int64_t v) { g_released.push_back(int(v)); }

TEST(HashMap, SetAtReplacesAndReleases) {
    g_released.clear();
    // Release is called at once for a replaced value (50), for a removed key's value (60), and for
    // every value still held at RemoveAll (51 and 70).
    CMNumHashMap<int64_t> m(HASH_BUCKETS_SMALL, 64, Release);
    m.SetAt(5, 50);
    m.SetAt(5, 51);
    EXPECT_EQ(m.GetCount(), 1);
    int64_t v = 0;
    ASSERT_TRUE(m.Lookup(5, v));
    EXPECT_EQ(v, 51);
    EXPECT_EQ(g_released, std::vector<int>{50});
    m.SetAt(6, 60);
    m.SetAt(7, 70);
    EXPECT_TRUE(m.RemoveKey(6));
    EXPECT_FALSE(m.RemoveKey(6));
    EXPECT_FALSE(m.Lookup(6, v));
    m.RemoveAll();
    EXPECT_EQ(m.GetCount(), 0);
    // This test does not fix the order in which RemoveAll releases, so the list is sorted before
    // the check.
    std::sort(g_released.begin(), g_released.end());
    EXPECT_EQ(g_released, (std::vector<int>{50, 51, 60, 70}));
    EXPECT_EQ(m.FindNode(5), nullptr);
}

TEST(HashMap, CollidingKeysChainAtTheHead) {
    CMPtrHashMap<int> ids(HASH_BUCKETS_LARGE, 128);
    int a = 1, b = 2, c = 3;
    // keys that share bucket 0
    std::vector<uint64_t> keys;
    // Searches upward from 1 for three keys that the hand rule puts in bucket 0 under 4093
    // buckets.
    for (uint64_t k = 1; keys.size() < 3; ++k)
        if (BucketByHand(k, 4093) == 0) keys.push_back(k);
    ids.SetAt(keys[0], &a);
    ids.SetAt(keys[1], &b);
    ids.SetAt(keys[2], &c);
    EXPECT_EQ(ids.GetChainLength(0), 3);
    // New nodes go to the head of the chain, so the last key set comes first.
    EXPECT_EQ(ids.GetBucketHead(0)->value, &c);
    EXPECT_EQ(ids.Get(keys[0]), &a);
    EXPECT_EQ(ids.Get(keys[1]), &b);
    EXPECT_EQ(ids.Get(12345), nullptr);
    // Removing the middle node must leave the nodes on both sides of it reachable.
    EXPECT_TRUE(ids.RemoveKey(keys[1]));
    EXPECT_EQ(ids.Get(keys[0]), &a);
    EXPECT_EQ(ids.GetChainLength(0), 2);
}

TEST(HashMap, GrowingMapKeepsChainsShort) {
    CMPtrHashMap<int> ids(HASH_BUCKETS_SMALL, 64);
    std::vector<int> values(10000);
    // Starting from the small bucket count, 10000 inserts must grow the table to at least 5000
    // buckets, with no chain reaching 20.
    for (int i = 0; i < 10000; ++i) ids.SetAtGrowing(uint64_t(i) * 7 + 1, &values[size_t(i)]);
    EXPECT_EQ(ids.GetCount(), 10000);
    EXPECT_GE(ids.GetBucketCount(), 5000);
    int64_t longest = 0;
    for (int64_t b = 0; b < ids.GetBucketCount(); ++b) longest = std::max(longest, ids.GetChainLength(b));
    EXPECT_LT(longest, 20);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(ids.Get(uint64_t(i) * 7 + 1), &values[size_t(i)]) << i;
    // A present key is replaced, not added; removal still finds its node.
    ids.SetAtGrowing(8, &values[0]);
    EXPECT_EQ(ids.GetCount(), 10000);
    EXPECT_EQ(ids.Get(8), &values[0]);
    EXPECT_TRUE(ids.RemoveKey(8));
    EXPECT_EQ(ids.Get(8), nullptr);
    ids.RemoveAll();
    EXPECT_EQ(ids.GetCount(), 0);
    EXPECT_EQ(ids.Get(1), nullptr);
}

TEST(HashSet, AddContainsRemove) {
    CMNumHashSet s;
    EXPECT_TRUE(s.Add(42));
    EXPECT_FALSE(s.Add(42));
    EXPECT_TRUE(s.Contains(42));
    EXPECT_FALSE(s.Contains(43));
    for (uint64_t k = 0; k < 1000; ++k) s.Add(k * 7919);
    // 1001 is key 42 plus the 1000 multiples of 7919, none of which is 42. Add returns false for a
    // key already present.
    EXPECT_EQ(s.GetCount(), 1001);
    EXPECT_TRUE(s.RemoveKey(42));
    EXPECT_FALSE(s.Contains(42));
    CMNumHashSet t;
    // Swap exchanges the contents, so t gets the 1000 remaining keys and s ends empty.
    t.Swap(s);
    EXPECT_EQ(t.GetCount(), 1000);
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_TRUE(t.Contains(7919));
}

template <typename K, typename V>
void Fill(CMHashMap<K, V>& m, int n) {
    // Keys are scattered below 100000 using 32-bit arithmetic and may repeat, in which case SetAt
    // replaces the value. For that reason the tests compare against GetCount, not n.
    for (int i = 0; i < n; ++i) m.SetAt(K(uint32_t(i) * 2654435761u % 100000u), V(i * 3 + 1));
}

// Stores v in host byte order at byte offset at. The buffer must already hold at least at + 4
// bytes.
void Put32(CMemBuffer& b, int64_t at, uint32_t v) { std::memcpy(b.GetData() + at, &v, 4); }

TEST(HashMapStream, RoundTripKeepsEveryChain) {
    // Counts as small as 3 and 1 must round trip exactly, chains included.
    for (int64_t buckets : {int64_t(2053), int64_t(1021), int64_t(257), int64_t(3), int64_t(1)}) {
        CMHashMap64To32 m(buckets);
        Fill(m, 3000);
        CMemBuffer out;
        CMemoryOutputStream w(out);
        ASSERT_TRUE(m.WriteToStream(w));
        CMHashMap64To32 back;
        back.SetAt(99, 1);  // replaced by what is read
        CMemoryInputStream r(out);
        ASSERT_TRUE(back.ReadFromStream(r)) << buckets << " error " << r.GetError();
        // The read uses up the whole form, leaving nothing in the stream.
        EXPECT_TRUE(r.IsEnd());
        EXPECT_EQ(back.GetBucketCount(), buckets);
        EXPECT_EQ(back.GetCount(), m.GetCount());
        EXPECT_EQ(Chains(back), Chains(m)) << buckets;
        int32_t v = 0;
        // Key 0 comes from i = 0 in Fill, whose value is 0 × 3 + 1.
        EXPECT_TRUE(back.Lookup(0, v));
        EXPECT_EQ(v, 1);
    }
    CMHashMap32To64 m;
    Fill(m, 500);
    CMemBuffer out;
    CMemoryOutputStream w(out);
    ASSERT_TRUE(m.WriteToStream(w));
    // header, chain lengths, then 16 bytes per node
    EXPECT_EQ(out.GetLength(), 12 + 4 + 4 * 1021 + 16 * m.GetCount());
    CMHashMap32To64 back;
    CMemoryInputStream r(out);
    ASSERT_TRUE(back.ReadFromStream(r));
    EXPECT_EQ(Chains(back), Chains(m));
}

TEST(HashMapStream, FillerIsWrittenAsZeros) {
    CMHashMap32To64 m;
    m.SetAt(-2, 0x1122334455667788ull);
    CMemBuffer out;
    CMemoryOutputStream w(out);
    ASSERT_TRUE(m.WriteToStream(w));
    // The only node is the last 16 bytes: the key, four filler bytes that must be zero, then the
    // 64-bit value.
    const uint8_t* node = out.GetData() + out.GetLength() - 16;
    const uint8_t want[16] = {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::vector<uint8_t>(node, node + 16), std::vector<uint8_t>(want, want + 16));
    const uint8_t* head = out.GetData();
    // The header words are record size 24, bucket count 1021 (read from its two low bytes) and
    // element count 1.
    EXPECT_EQ(head[0], 24);
    EXPECT_EQ(head[4] | head[5] << 8, 1021);
    EXPECT_EQ(head[8], 1);
}

TEST(HashMapStream, RoundTripThroughTheCipher) {
    CMHashMap64To32 m;
    Fill(m, 200);
    RC4_STATE state;
    gRc4SetKey(&state, "map key", 7);
    CMemBuffer out;
    CMemoryOutputStream w(out);
    w.SetCipherState(&state);
    ASSERT_TRUE(m.WriteToStream(w));
    CMHashMap64To32 back;
    CMemoryInputStream plain(out);
    // Read without the cipher state, the enciphered header fails the checks.
    EXPECT_FALSE(back.ReadFromStream(plain));  // enciphered: the header is garbage
    CMemoryInputStream r(out);
    r.SetCipherState(&state);
    ASSERT_TRUE(back.ReadFromStream(r));
    EXPECT_EQ(Chains(back), Chains(m));
}

// Damage to a written map, each refused with a stream error and the map left as it was.
TEST(HashMapStream, RefusesWrongForms) {
    CMHashMap64To32 m(1021);
    Fill(m, 50);
    CMemBuffer good;
    CMemoryOutputStream w(good);
    ASSERT_TRUE(m.WriteToStream(w));

    // Byte offset of bucket 0's length, just after the 16 header bytes. nonempty becomes the
    // offset of the first bucket that has nodes.
    int64_t chain0 = 16;  // first chain length
    int64_t nonempty = -1;
    for (int64_t i = 0; i < 1021; ++i)
        if (m.GetChainLength(i) > 0) {
            nonempty = 16 + 4 * i;
            break;
        }
    struct Case {
        const char* name;
        void (*damage)(CMemBuffer&, int64_t, int64_t);
        int32_t error;
    };
    // Offsets are 0 for record size, 4 for bucket count, 8 for element count, 12 for the byte size
    // of the length block, and 16 onward for the lengths. The huge case asks for a 1 GiB length
    // block that the stream cannot back, so it must end as short data rather than as an
    // allocation. The last case moves one node's worth of length into bucket 0, keeping the sum,
    // then cuts the final byte.
    const Case cases[] = {
        {"record size of the other kind", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 0, 24); }, STREAM_ERR_BAD_DATA},
        {"bucket count 0", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 4, 0); }, STREAM_ERR_BAD_DATA},
        {"bucket count negative", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 4, 0x80000001u); }, STREAM_ERR_BAD_DATA},
        {"element count negative", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 8, 0xFFFFFFFFu); }, STREAM_ERR_SHORT},
        {"element count off by one", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 8, 51); }, STREAM_ERR_BAD_DATA},
        {"chain buffer of the wrong size", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 12, 4 * 1020); }, STREAM_ERR_BAD_DATA},
        {"huge bucket count with matching buffer", [](CMemBuffer& b, int64_t, int64_t) { Put32(b, 4, 0x10000000); Put32(b, 12, 0x40000000); },
         STREAM_ERR_SHORT},
        {"negative chain length", [](CMemBuffer& b, int64_t at, int64_t) { Put32(b, at, 0xFFFFFFFFu); }, STREAM_ERR_BAD_DATA},
        {"chain lengths not matching the count", [](CMemBuffer& b, int64_t at, int64_t) { Put32(b, at, 1000000); }, STREAM_ERR_BAD_DATA},
        {"chain moved: lengths still sum up", [](CMemBuffer& b, int64_t at, int64_t c0) {
             uint32_t x, y;
             std::memcpy(&x, b.GetData() + at, 4);
             std::memcpy(&y, b.GetData() + c0, 4);
             Put32(b, at, x - 1);
             Put32(b, c0, y + 1);
             b.Resize(b.GetLength() - 1);  // and the last node cut short
         }, STREAM_ERR_SHORT},
    };
    for (const auto& c : cases) {
        // Each case damages a fresh copy of the good form.
        CMemBuffer bad(good);
        c.damage(bad, nonempty, chain0);
        CMHashMap64To32 target;
        target.SetAt(1, 2);
        CMemoryInputStream r(bad);
        EXPECT_FALSE(target.ReadFromStream(r)) << c.name;
        EXPECT_EQ(r.GetError(), c.error) << c.name;
        // The target keeps its one entry and its default 2053 buckets, so a refused read changes
        // nothing.
        EXPECT_EQ(target.GetCount(), 1) << c.name;
        EXPECT_EQ(target.GetBucketCount(), 2053) << c.name;
    }

    // the 32-bit key map refuses the 64-bit key map's form
    CMHashMap32To64 other;
    CMemoryInputStream r(good);
    // The other kind's form must be refused as bad data.
    EXPECT_FALSE(other.ReadFromStream(r));
    EXPECT_EQ(r.GetError(), STREAM_ERR_BAD_DATA);
}

}  // namespace
