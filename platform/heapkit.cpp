#include "platform/heapkit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The main heap grows by at least this much at a time, and a thread's heap
// starts with this much room. Left at its default, a heap grows a few pages
// at a time, and each growth changes the process's address map, which
// stalls the page faults of every other thread meanwhile: a build that
// reads a large program on several threads spends most of its time so.
// Pages of the margin that are never used take no memory. Once a thread's
// heap has used its first room, it grows by the page again (see
// gReserveThreadHeap).
constexpr int kHeapGrowthBytes = 8 << 20;
const bool g_heap_growth_set = mallopt(M_TOP_PAD, kHeapGrowthBytes) == 1;

// Blocks up to this size come from the heap and go back to it when freed.
// Once the growth margin is set, glibc no longer raises its mapping
// threshold by itself as blocks are freed (it starts at 128 KB): every
// larger block was mapped on its own and unmapped at its free, and each
// use faulted all its pages in anew. A long text line (a few MB) copied a
// few times per key cost more in page faults than in copying. 32 MB is as
// far as glibc would raise the threshold itself.
constexpr int kMappedBlockBytes = 32 << 20;
const bool g_mapped_blocks_set = mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 1;

}  // namespace

void* _MAllocMemory(size_t bytes) {
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) {
        std::fputs("tessor: out of memory\n", stderr);
        std::abort();
    }
    return p;
}

namespace {
size_t g_maybe_null_limit = 0;
}  // namespace

void gSetMaybeNullAllocLimit(size_t bytes) { __atomic_store_n(&g_maybe_null_limit, bytes, __ATOMIC_RELAXED); }

void* _MAllocMemory_MaybeRetNull(size_t bytes) {
    size_t limit = __atomic_load_n(&g_maybe_null_limit, __ATOMIC_RELAXED);
    if (limit && bytes > limit) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

void* MReallocMemory(void* block, size_t bytes) {
    void* p = std::realloc(block, bytes ? bytes : 1);
    if (!p) {
        std::fputs("tessor: out of memory\n", stderr);
        std::abort();
    }
    return p;
}

void MFreeMemory(void* block) { std::free(block); }

void gReserveThreadHeap(size_t bytes) {
    // Blocks this small come from the thread's heap (larger ones are mapped
    // on their own). Freed in the order they were taken, they join into one
    // free block before the last one returns it all to the heap's top, which
    // keeps the room it grew to.
    constexpr size_t kPiece = 96 << 10;
    constexpr size_t kMostPieces = 512;
    void* pieces[kMostPieces];
    const size_t count = std::min(kMostPieces, (bytes + kPiece - 1) / kPiece);
    size_t taken = 0;
    while (taken < count && (pieces[taken] = std::malloc(kPiece)) != nullptr) ++taken;
    for (size_t i = 0; i < taken; ++i) std::free(pieces[i]);
}

// ---------------------------------------------------------------------------

struct CBlockPoolMem::Block {
    Block* next;
    size_t used;
    // nodes follow
};

namespace {
constexpr size_t kAlign = alignof(std::max_align_t);
size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
}  // namespace

CBlockPoolMem::CBlockPoolMem(size_t node_size, size_t nodes_per_block, int shrink_mode)
    : node_size_(RoundUp(node_size < sizeof(void*) ? sizeof(void*) : node_size)),
      per_block_(nodes_per_block ? nodes_per_block : 1),
      shrink_(shrink_mode) {}

CBlockPoolMem::~CBlockPoolMem() { FreeAll(); }

void* CBlockPoolMem::TakeNode(bool may_fail) {
    if (!free_) {
        size_t header = RoundUp(sizeof(Block));
        size_t bytes = header + node_size_ * per_block_;
        auto* b = static_cast<Block*>(may_fail ? _MAllocMemory_MaybeRetNull(bytes) : _MAllocMemory(bytes));
        if (!b) return nullptr;
        b->next = blocks_;
        b->used = 0;
        blocks_ = b;
        char* base = reinterpret_cast<char*>(b) + header;
        for (size_t i = per_block_; i-- > 0;) {
            void* node = base + i * node_size_;
            *static_cast<void**>(node) = free_;
            free_ = node;
        }
    }
    void* node = free_;
    free_ = *static_cast<void**>(node);
    ++used_;
    return node;
}

void* CBlockPoolMem::AllocBlock() { return TakeNode(false); }
void* CBlockPoolMem::AllocBlockMaybeNull() { return TakeNode(true); }

void CBlockPoolMem::FreeBlock(void* node) {
    if (!node) return;
    *static_cast<void**>(node) = free_;
    free_ = node;
    --used_;
    if (shrink_ && used_ == 0) FreeAll();
}

void CBlockPoolMem::FreeAll() {
    while (blocks_) {
        Block* next = blocks_->next;
        MFreeMemory(blocks_);
        blocks_ = next;
    }
    free_ = nullptr;
    used_ = 0;
}

void CBlockPoolMem::Xchg(CBlockPoolMem& other) {
    std::swap(node_size_, other.node_size_);
    std::swap(per_block_, other.per_block_);
    std::swap(shrink_, other.shrink_);
    std::swap(blocks_, other.blocks_);
    std::swap(free_, other.free_);
    std::swap(used_, other.used_);
}

size_t CBlockPoolMem::BlockCount() const {
    size_t n = 0;
    for (Block* b = blocks_; b; b = b->next) ++n;
    return n;
}

// ---------------------------------------------------------------------------

namespace {
// The pool is split into shards, each under a lock of its own, so that
// documents read side by side seldom wait for each other: a text's shard
// follows from its hash, a pooled block's place in by_pointer from its
// address. A shard of texts is locked before a shard of pointers, never
// the other way round.
constexpr size_t kPoolShards = 64;
struct PoolKey {
    std::u16string_view text;
    size_t hash;
    bool operator==(const PoolKey& other) const { return text == other.text; }
};
struct PoolKeyHash {
    size_t operator()(const PoolKey& key) const { return key.hash; }
};
struct PoolEntry {
    char16_t* text;
    size_t uses;
};
using PoolNode = std::pair<const PoolKey, PoolEntry>;
struct TextShard {
    std::mutex lock;
    std::unordered_map<PoolKey, PoolEntry, PoolKeyHash> by_text;
};
struct PointerShard {
    std::mutex lock;
    // Each pooled block leads to its entry (elements of by_text never move,
    // whatever the map rehashes).
    std::unordered_map<const char16_t*, PoolNode*> by_pointer;
};
struct ConstTextPool {
    TextShard texts[kPoolShards];
    PointerShard pointers[kPoolShards];

    TextShard& TextsOf(size_t hash) { return texts[(hash ^ (hash >> 32)) % kPoolShards]; }
    PointerShard& PointersOf(const char16_t* text) {
        const auto address = reinterpret_cast<uintptr_t>(text);
        return pointers[((address >> 4) ^ (address >> 12)) % kPoolShards];
    }
    size_t Size() {
        size_t n = 0;
        for (TextShard& shard : texts) {
            std::lock_guard<std::mutex> guard(shard.lock);
            n += shard.by_text.size();
        }
        return n;
    }
};
#if defined(__SANITIZE_ADDRESS__)
void IgnoreForLeakCheck(const void* object) { __lsan_ignore_object(object); }
#else
void IgnoreForLeakCheck(const void*) {}
#endif
// The pool lives as long as it holds texts. When the module ends (a plug-in
// unloaded, or the process exiting) with the pool empty, the pool goes too;
// one that still holds texts stays, so that no later release finds it gone.
std::atomic<ConstTextPool*> g_pool{nullptr};
std::mutex g_pool_creation;
struct PoolReleaser {
    ~PoolReleaser() {
        ConstTextPool* pool = g_pool.load();
        if (pool && pool->Size() == 0) {
            g_pool.store(nullptr);
            delete pool;
        } else if (pool) {
            // Kept on purpose: elements that another module owns may still
            // hold its texts (a plug-in that edited a document of another
            // one). Once this module is unloaded nothing of it points at the
            // pool any more; the leak checker is told so.
            IgnoreForLeakCheck(pool);
        }
    }
} g_pool_releaser;

ConstTextPool& Pool() {
    ConstTextPool* pool = g_pool.load(std::memory_order_acquire);
    if (pool) return *pool;
    std::lock_guard<std::mutex> guard(g_pool_creation);
    pool = g_pool.load(std::memory_order_relaxed);
    if (!pool) {
        pool = new ConstTextPool;
        g_pool.store(pool, std::memory_order_release);
    }
    return *pool;
}
}  // namespace

namespace {

thread_local CConstTextPoolBatch* t_batch = nullptr;

PoolKey KeyOf(std::u16string_view text) { return PoolKey{text, std::hash<std::u16string_view>()(text)}; }

// `uses` more uses of a text, the copy made when the pool has none.
const char16_t* AddToPool(const PoolKey& key, size_t uses = 1) {
    ConstTextPool& pool = Pool();
    TextShard& shard = pool.TextsOf(key.hash);
    std::lock_guard<std::mutex> guard(shard.lock);
    auto it = shard.by_text.find(key);
    if (it != shard.by_text.end()) {
        it->second.uses += uses;
        return it->second.text;
    }
    const std::u16string_view view = key.text;
    auto* copy = static_cast<char16_t*>(_MAllocMemory((view.size() + 1) * sizeof(char16_t)));
    if (!view.empty()) std::memcpy(copy, view.data(), view.size() * sizeof(char16_t));
    copy[view.size()] = 0;
    it = shard.by_text.emplace(PoolKey{std::u16string_view(copy, view.size()), key.hash}, PoolEntry{copy, uses})
             .first;
    PointerShard& pointers = pool.PointersOf(copy);
    std::lock_guard<std::mutex> pointer_guard(pointers.lock);
    pointers.by_pointer.emplace(copy, &*it);
    return copy;
}

// One use of a pooled entry counted off, its shard locked; when it was the
// last, the entry goes and its block is answered for the caller to free
// once the lock is let go (null otherwise).
char16_t* CountOffLocked(ConstTextPool& pool, TextShard& shard, PoolNode& entry) {
    if (--entry.second.uses != 0) return nullptr;
    char16_t* block = entry.second.text;
    const PoolKey key = entry.first;  // views the block: erased before it is freed
    shard.by_text.erase(key);
    PointerShard& pointers = pool.PointersOf(block);
    std::lock_guard<std::mutex> pointer_guard(pointers.lock);
    pointers.by_pointer.erase(block);
    return block;
}

// A batch's slot handed back to the pool: its counted uses are added, the
// use by which the slot itself holds its text (so that no removal on any
// thread frees a text a slot still compares against) is counted off, and
// the slot is emptied.
void ReleaseSlot(CConstTextPoolBatch::Slot& slot) {
    if (!slot.text) return;
    ConstTextPool& pool = Pool();
    TextShard& shard = pool.TextsOf(slot.hash);
    char16_t* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(shard.lock);
        auto it = shard.by_text.find(PoolKey{std::u16string_view(slot.text, slot.length), slot.hash});
        if (it != shard.by_text.end()) {
            it->second.uses += slot.pending;
            block = CountOffLocked(pool, shard, *it);
        }
    }
    if (block) MFreeMemory(block);
    slot = CConstTextPoolBatch::Slot{};
}

}  // namespace

CConstTextPoolBatch::CConstTextPoolBatch() {
    if (t_batch) return;
    active_ = true;
    t_batch = this;
}

CConstTextPoolBatch::~CConstTextPoolBatch() {
    if (!active_) return;
    Flush();
    t_batch = nullptr;
}

void CConstTextPoolBatch::Flush() {
    if (pending_ == 0) return;
    for (Slot& slot : slots_) ReleaseSlot(slot);
    pending_ = 0;
}

const char16_t* gAddIntoConstTextPool(const char16_t* text, int64_t length) {
    if (!text || length < 0) length = 0;
    const std::u16string_view view(text ? text : u"", static_cast<size_t>(length));
    const PoolKey key = KeyOf(view);
    CConstTextPoolBatch* batch = t_batch;
    if (!batch) return AddToPool(key);
    // The text's slot holds it already: one more use counted there.
    CConstTextPoolBatch::Slot& slot = batch->slots_[(key.hash ^ (key.hash >> 17)) % CConstTextPoolBatch::kSlots];
    if (slot.text && slot.hash == key.hash && slot.length == view.size() &&
        std::u16string_view(slot.text, slot.length) == view) {
        ++slot.pending;
        return slot.text;
    }
    // The caller's use and the slot's own.
    const char16_t* pooled = AddToPool(key, 2);
    if (slot.text) ReleaseSlot(slot);
    else ++batch->pending_;
    slot = CConstTextPoolBatch::Slot{pooled, key.hash, view.size(), 0};
    return pooled;
}

void gRemoveFromConstTextPool(const char16_t* text) {
    if (!text) return;
    // The batch's slots let go of their texts first: a text removed here
    // may be freed, and no slot is to compare against it afterwards.
    if (t_batch) t_batch->Flush();
    ConstTextPool& pool = Pool();
    PointerShard& pointers = pool.PointersOf(text);
    PoolNode* entry = nullptr;
    {
        std::lock_guard<std::mutex> pointer_guard(pointers.lock);
        auto pit = pointers.by_pointer.find(text);
        if (pit == pointers.by_pointer.end()) return;  // not a pooled text: nothing to do
        entry = pit->second;
    }
    // The caller's use keeps the entry until it is counted off here.
    TextShard& shard = pool.TextsOf(entry->first.hash);
    char16_t* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(shard.lock);
        block = CountOffLocked(pool, shard, *entry);
    }
    if (block) MFreeMemory(block);
}

size_t gConstTextPoolUses(const char16_t* text) {
    if (!text) return 0;
    if (t_batch) t_batch->Flush();
    size_t length = 0;
    while (text[length]) ++length;
    const std::u16string_view view(text, length);
    const PoolKey key = KeyOf(view);
    TextShard& shard = Pool().TextsOf(key.hash);
    std::lock_guard<std::mutex> guard(shard.lock);
    auto it = shard.by_text.find(key);
    return it != shard.by_text.end() && it->second.text == text ? it->second.uses : 0;
}

size_t gConstTextPoolSize() { return Pool().Size(); }
