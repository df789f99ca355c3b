// Chained hash maps and sets with a fixed bucket array; nodes come from a
// block pool of the allocator layer.
//
// Two kinds of map (32-bit keys to 64-bit values, 64-bit keys to 32-bit
// values) have a stream form that keeps the bucket layout, so that a reloaded
// map has the same chains in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/object.h"
#include "foundation/stream.h"
#include "platform/heapkit.h"

// Bucket counts and pool block sizes that the maps of the system use.
enum : int64_t {
    HASH_BUCKETS_SMALL = 1021,
    HASH_BUCKETS_MEDIUM = 2053,
    HASH_BUCKETS_LARGE = 4093,
    HASH_MIN_BUCKETS = 257,  // InitBuckets raises smaller counts to this
};

// The 64-bit mix of number and pointer keys (take it mod the bucket count).
inline uint64_t gMixHash64(uint64_t x) {
    x = ~(x * 0x3FFFFull);
    x ^= x >> 28;
    x *= 257u;
    x ^= x >> 20;
    return x;
}

template <typename K>
inline uint64_t gKeyBits(const K& key) {
    if constexpr (std::is_pointer_v<K>) return uint64_t(reinterpret_cast<uintptr_t>(key));
    else return uint64_t(key);
}

// The part shared by maps and sets: buckets of chains of NodeT (next, key, ...).
template <typename K, typename NodeT>
class CMHashChains : public CCommonBase {
public:
    CMHashChains(const CMHashChains&) = delete;
    CMHashChains& operator=(const CMHashChains&) = delete;
    virtual ~CMHashChains() { FreeBuckets(); }
    // The bucket of a key, 0 .. bucket count - 1.
    virtual int64_t HashKey(const K& key) const = 0;
    virtual bool IsEqualKey(const K& a, const K& b) const { return a == b; }

    // The first node of the key's chain whose key is equal; null when none.
    NodeT* FindNode(const K& key) const {
        for (NodeT* n = buckets_[BucketOf(key)]; n; n = n->next)
            if (IsEqualKey(n->key, key)) return n;
        return nullptr;
    }
    int64_t GetCount() const { return count_; }
    int64_t GetBucketCount() const { return bucket_count_; }
    NodeT* GetBucketHead(int64_t bucket) const { return buckets_[bucket]; }
    int64_t GetChainLength(int64_t bucket) const {
        int64_t n = 0;
        for (NodeT* p = buckets_[bucket]; p; p = p->next) ++n;
        return n;
    }

protected:
    CMHashChains(int64_t bucket_count, int64_t nodes_per_block)
        : nodes_per_block_(nodes_per_block), pool_(sizeof(NodeT), size_t(nodes_per_block)) {
        bucket_count_ = bucket_count > 0 ? bucket_count : HASH_MIN_BUCKETS;
        buckets_ = NewBuckets(bucket_count_, false);
    }
    int64_t BucketOf(const K& key) const {
        // Most HashKey overrides answer a bucket already: no second division.
        const uint64_t h = uint64_t(HashKey(key));
        return int64_t(h < uint64_t(bucket_count_) ? h : h % uint64_t(bucket_count_));
    }
    static NodeT** NewBuckets(int64_t n, bool may_fail) {
        size_t bytes = size_t(n) * sizeof(NodeT*);
        auto** b = static_cast<NodeT**>(may_fail ? _MAllocMemory_MaybeRetNull(bytes) : _MAllocMemory(bytes));
        if (b) std::memset(b, 0, bytes);
        return b;
    }
    // Empties every bucket and returns all nodes to the pool at once.
    void ClearNodes() {
        std::memset(buckets_, 0, size_t(bucket_count_) * sizeof(NodeT*));
        count_ = 0;
        pool_.FreeAll();
    }
    // A new, empty bucket array of n buckets (the nodes must be cleared).
    void ResetBuckets(int64_t n) {
        FreeBuckets();
        bucket_count_ = n;
        buckets_ = NewBuckets(n, false);
    }
    // Links a new node at the head of the key's chain; its other fields are the caller's.
    NodeT* LinkNewNode(const K& key) { return LinkNewNodeAt(BucketOf(key), key); }
    // The same with the key's bucket known.
    NodeT* LinkNewNodeAt(int64_t bucket, const K& key) {
        auto* n = static_cast<NodeT*>(pool_.AllocBlock());
        std::memset(static_cast<void*>(n), 0, sizeof(NodeT));
        n->key = key;
        NodeT*& head = buckets_[bucket];
        n->next = head;
        head = n;
        ++count_;
        return n;
    }
    // Unlinks the first node with the key; the caller frees it with FreeNode.
    NodeT* UnlinkNode(const K& key) {
        for (NodeT** p = &buckets_[BucketOf(key)]; *p; p = &(*p)->next) {
            if (IsEqualKey((*p)->key, key)) {
                NodeT* n = *p;
                *p = n->next;
                --count_;
                return n;
            }
        }
        return nullptr;
    }
    void FreeNode(NodeT* n) { pool_.FreeBlock(n); }
    // Spreads the nodes over a new array of n buckets; without memory for it
    // the map stays as it is.
    void Rehash(int64_t n) {
        NodeT** table = NewBuckets(n, true);
        if (!table) return;
        NodeT** old = buckets_;
        const int64_t old_count = bucket_count_;
        buckets_ = table;
        bucket_count_ = n;
        for (int64_t b = 0; b < old_count; ++b) {
            for (NodeT* node = old[b]; node;) {
                NodeT* next = node->next;
                NodeT*& head = buckets_[BucketOf(node->key)];
                node->next = head;
                head = node;
                node = next;
            }
        }
        MFreeMemory(old);
    }
    // Takes over a filled bucket array and the pool its nodes came from; the
    // old nodes must be cleared (they go away with the pool given back).
    void InstallTable(NodeT** table, int64_t n, int64_t count, CBlockPoolMem& pool) {
        FreeBuckets();
        buckets_ = table;
        bucket_count_ = n;
        count_ = count;
        pool_.Xchg(pool);
    }
    void SwapChains(CMHashChains& o) {
        std::swap(bucket_count_, o.bucket_count_);
        std::swap(count_, o.count_);
        std::swap(buckets_, o.buckets_);
        std::swap(nodes_per_block_, o.nodes_per_block_);
        pool_.Xchg(o.pool_);
    }

    int64_t bucket_count_ = 0;
    int64_t count_ = 0;
    NodeT** buckets_ = nullptr;
    int64_t nodes_per_block_;
    CBlockPoolMem pool_;

private:
    void FreeBuckets() {
        if (buckets_) MFreeMemory(buckets_);
        buckets_ = nullptr;
    }
};

template <typename K, typename V>
struct HASH_MAP_NODE {
    HASH_MAP_NODE* next;
    K key;
    V value;
};

// Keys and values are 32-bit or 64-bit integers or pointers. A map may have a
// value-release function: it is called for every value the map drops
// (RemoveAll, RemoveKey, and the old value that SetAt replaces).
template <typename K, typename V>
class CMHashMap : public CMHashChains<K, HASH_MAP_NODE<K, V>> {
    using Base = CMHashChains<K, HASH_MAP_NODE<K, V>>;

public:
    using Node = HASH_MAP_NODE<K, V>;
    using ReleaseFn = void (*)(V);
    // Bytes of a node as the stream form counts them: next pointer, key, value.
    static constexpr uint32_t kRecordSize = uint32_t(offsetof(Node, value) + sizeof(V));

    CMHashMap(int64_t bucket_count, int64_t nodes_per_block, ReleaseFn release = nullptr)
        : Base(bucket_count, nodes_per_block), release_(release) {}
    ~CMHashMap() override { RemoveAll(); }

    // RemoveAll, then a new bucket array of n buckets (n <= 256 becomes 257).
    void InitBuckets(int64_t n) {
        RemoveAll();
        this->ResetBuckets(n <= 256 ? HASH_MIN_BUCKETS : n);
    }
    void RemoveAll() {
        if (release_) {
            for (int64_t b = 0; b < this->bucket_count_; ++b)
                for (Node* n = this->buckets_[b]; n; n = n->next) release_(n->value);
        }
        this->ClearNodes();
    }
    // Replaces the value of a present key, else links a new node at the head of its chain.
    void SetAt(const K& key, const V& value) {
        // The key is hashed once, for the search and the new node.
        const int64_t bucket = this->BucketOf(key);
        for (Node* n = this->buckets_[bucket]; n; n = n->next) {
            if (this->IsEqualKey(n->key, key)) {
                if (release_) release_(n->value);
                n->value = value;
                return;
            }
        }
        this->LinkNewNodeAt(bucket, key)->value = value;
    }
    bool Lookup(const K& key, V& value) const {
        Node* n = this->FindNode(key);
        if (n) value = n->value;
        return n != nullptr;
    }
    // True when a node was removed.
    bool RemoveKey(const K& key) {
        Node* n = this->UnlinkNode(key);
        if (!n) return false;
        if (release_) release_(n->value);
        this->FreeNode(n);
        return true;
    }
    void Swap(CMHashMap& other) {
        this->SwapChains(other);
        std::swap(release_, other.release_);
    }

    // The stream form (maps of integer keys and values): uint32 record size,
    // uint32 bucket count, uint32 element count, the chain lengths as a
    // buffer of int32 values, then every node's key and value in bucket and
    // chain order (the key's filler bytes written as zeros).
    bool WriteToStream(CBaseOutputStream& stream) const
        requires(std::is_integral_v<K> && std::is_integral_v<V>);
    // Reads the stream form; on any failure the map is unchanged and the
    // stream holds the error (-2 short or bad count, -5 no memory, -6 bad form).
    bool ReadFromStream(CBaseInputStream& stream)
        requires(std::is_integral_v<K> && std::is_integral_v<V>);

protected:
    ReleaseFn release_;

private:
    static constexpr int64_t kKeyBytes = int64_t(sizeof(K));
    static constexpr int64_t kFillerBytes = int64_t(offsetof(Node, value) - offsetof(Node, key) - sizeof(K));
    static constexpr int64_t kNodeDataBytes = kRecordSize - int64_t(offsetof(Node, key));
};

template <typename K, typename V>
bool CMHashMap<K, V>::WriteToStream(CBaseOutputStream& stream) const
    requires(std::is_integral_v<K> && std::is_integral_v<V>)
{
    if (this->bucket_count_ > INT32_MAX / 4 || this->count_ > INT32_MAX) {
        stream.SetError(STREAM_ERR_WRITE);
        return false;
    }
    stream.WriteUInt32(kRecordSize);
    stream.WriteUInt32(uint32_t(this->bucket_count_));
    stream.WriteUInt32(uint32_t(this->count_));
    CMemBuffer lengths(1024);
    for (int64_t b = 0; b < this->bucket_count_; ++b) {
        int32_t len = int32_t(this->GetChainLength(b));
        lengths.Append(&len, 4);
    }
    stream.WriteBuffer(lengths);
    const uint8_t zeros[8] = {};
    for (int64_t b = 0; b < this->bucket_count_ && stream.IsOk(); ++b) {
        for (Node* n = this->buckets_[b]; n; n = n->next) {
            stream.WriteBytes(&n->key, kKeyBytes);
            stream.WriteBytes(zeros, kFillerBytes);
            stream.WriteBytes(&n->value, int64_t(sizeof(V)));
        }
    }
    return stream.IsOk();
}

template <typename K, typename V>
bool CMHashMap<K, V>::ReadFromStream(CBaseInputStream& stream)
    requires(std::is_integral_v<K> && std::is_integral_v<V>)
{
    uint32_t record = 0;
    int32_t buckets = 0, elements = 0;
    if (!stream.ReadUInt32(record) || !stream.ReadInt32(buckets) || !stream.ReadInt32(elements)) return false;
    if (record != kRecordSize || buckets <= 0) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!stream.CheckCount(elements, 0)) return false;  // negative
    // The chain lengths: exactly one int32 per bucket.
    int32_t length_bytes = 0;
    if (!stream.ReadInt32(length_bytes)) return false;
    if (int64_t(length_bytes) != int64_t(buckets) * 4) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!stream.CheckCount(buckets, 4)) return false;
    CMemBuffer lengths;
    auto* chain = static_cast<int32_t*>(_MAllocMemory_MaybeRetNull(size_t(length_bytes)));
    if (!chain) {
        stream.SetError(STREAM_ERR_NO_MEMORY);
        return false;
    }
    lengths.Attach(chain, length_bytes, length_bytes);
    if (!stream.ReadExact(chain, length_bytes)) return false;
    int64_t total = 0;
    for (int32_t b = 0; b < buckets; ++b) {
        if (chain[b] < 0) {
            stream.SetError(STREAM_ERR_BAD_DATA);
            return false;
        }
        total += chain[b];
    }
    if (total != elements) {
        stream.SetError(STREAM_ERR_BAD_DATA);
        return false;
    }
    if (!stream.CheckCount(elements, kNodeDataBytes)) return false;

    // Read into a scratch table; the map changes only on success. The table
    // takes exactly the stream's bucket count, whatever it is, because the
    // chains were laid out for it.
    Node** table = Base::NewBuckets(buckets, true);
    if (!table) {
        stream.SetError(STREAM_ERR_NO_MEMORY);
        return false;
    }
    CBlockPoolMem pool(sizeof(Node), size_t(this->nodes_per_block_));
    uint8_t filler[8];
    for (int32_t b = 0; b < buckets; ++b) {
        Node** tail = &table[b];
        for (int32_t k = 0; k < chain[b]; ++k) {
            auto* n = static_cast<Node*>(pool.AllocBlockMaybeNull());
            if (!n) {
                stream.SetError(STREAM_ERR_NO_MEMORY);
                MFreeMemory(table);
                return false;
            }
            n->next = nullptr;
            stream.ReadExact(&n->key, kKeyBytes);
            stream.ReadExact(filler, kFillerBytes);
            if (!stream.ReadExact(&n->value, int64_t(sizeof(V)))) {
                MFreeMemory(table);
                return false;
            }
            *tail = n;
            tail = &n->next;
        }
    }
    RemoveAll();
    this->InstallTable(table, buckets, elements, pool);
    return true;
}

// The two kinds with a stream form are compiled once, in hashmap.cpp.
extern template class CMHashMap<int32_t, uint64_t>;
extern template class CMHashMap<uint64_t, int32_t>;

// Maps with a 64-bit number key, hashed with the 64-bit mix.
template <typename V>
class CMNumHashMap : public CMHashMap<uint64_t, V> {
public:
    using CMHashMap<uint64_t, V>::CMHashMap;
    int64_t HashKey(const uint64_t& key) const override {
        return int64_t(gMixHash64(key) % uint64_t(this->GetBucketCount()));
    }
};

// Maps to object pointers, keyed by a 64-bit id (or a pointer), with the
// 64-bit mix. The program document's id map: 4093 buckets, 128 nodes per block.
template <typename T, typename K = uint64_t>
class CMPtrHashMap : public CMHashMap<K, T*> {
public:
    explicit CMPtrHashMap(int64_t bucket_count = HASH_BUCKETS_LARGE, int64_t nodes_per_block = 128,
                          typename CMHashMap<K, T*>::ReleaseFn release = nullptr)
        : CMHashMap<K, T*>(bucket_count, nodes_per_block, release) {}
    int64_t HashKey(const K& key) const override {
        return int64_t(gMixHash64(gKeyBits(key)) % uint64_t(this->GetBucketCount()));
    }
    T* Get(const K& key) const {
        auto* n = this->FindNode(key);
        return n ? n->value : nullptr;
    }
    // SetAt for a map that may come to hold far more keys than buckets: past
    // two keys per bucket its bucket array grows to 2n + 1 buckets, so that
    // chains stay short.
    void SetAtGrowing(const K& key, T* value) {
        this->SetAt(key, value);
        if (this->count_ > 2 * this->bucket_count_) this->Rehash(2 * this->bucket_count_ + 1);
    }
    // Room for about `keys` keys, one per bucket, so that a map filled in
    // one go is not spread again and again on the way (never shrinks).
    void ReserveKeys(int64_t keys) {
        if (keys > this->bucket_count_) this->Rehash(keys | 1);
    }
};

// 32-bit keys to 64-bit values (1021 buckets, 64 nodes per block). The keys
// here are hashed with the 64-bit mix; maps whose keys stand for names
// override HashKey and IsEqualKey.
class CMHashMap32To64 : public CMHashMap<int32_t, uint64_t> {
public:
    explicit CMHashMap32To64(int64_t bucket_count = HASH_BUCKETS_SMALL, int64_t nodes_per_block = 64)
        : CMHashMap<int32_t, uint64_t>(bucket_count, nodes_per_block) {}
    int64_t HashKey(const int32_t& key) const override;
};

// 64-bit keys to 32-bit values (2053 or 1021 buckets, 64 nodes per block).
class CMHashMap64To32 : public CMNumHashMap<int32_t> {
public:
    explicit CMHashMap64To32(int64_t bucket_count = HASH_BUCKETS_MEDIUM, int64_t nodes_per_block = 64)
        : CMNumHashMap<int32_t>(bucket_count, nodes_per_block) {}
};

template <typename K>
struct HASH_SET_NODE {
    HASH_SET_NODE* next;
    K key;
};

// A set of keys; the destructor empties the buckets, frees every pool block
// and the bucket array.
template <typename K>
class CMHashSet : public CMHashChains<K, HASH_SET_NODE<K>> {
    using Base = CMHashChains<K, HASH_SET_NODE<K>>;

public:
    using Node = HASH_SET_NODE<K>;
    CMHashSet(int64_t bucket_count, int64_t nodes_per_block) : Base(bucket_count, nodes_per_block) {}
    ~CMHashSet() override { RemoveAll(); }

    void InitBuckets(int64_t n) {
        RemoveAll();
        this->ResetBuckets(n <= 256 ? HASH_MIN_BUCKETS : n);
    }
    void RemoveAll() { this->ClearNodes(); }
    // True when the key was not there and has been added.
    bool Add(const K& key) {
        if (this->FindNode(key)) return false;
        this->LinkNewNode(key);
        return true;
    }
    bool Contains(const K& key) const { return this->FindNode(key) != nullptr; }
    bool RemoveKey(const K& key) {
        Node* n = this->UnlinkNode(key);
        if (n) this->FreeNode(n);
        return n != nullptr;
    }
    void Swap(CMHashSet& other) { this->SwapChains(other); }
};

// A set of 64-bit numbers with the 64-bit mix (the editor's id set: 2053 buckets, 64 nodes per block).
class CMNumHashSet : public CMHashSet<uint64_t> {
public:
    explicit CMNumHashSet(int64_t bucket_count = HASH_BUCKETS_MEDIUM, int64_t nodes_per_block = 64)
        : CMHashSet<uint64_t>(bucket_count, nodes_per_block) {}
    int64_t HashKey(const uint64_t& key) const override;
};
