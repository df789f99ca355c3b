#include "platform/heapkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string_view>
#include <unordered_map>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
struct PoolEntry {
    char16_t* text;
    size_t uses;
};
struct ConstTextPool {
    std::mutex lock;
    std::unordered_map<std::u16string_view, PoolEntry> by_text;
    // Each pooled block leads to its entry (elements of by_text never move,
    // whatever the map rehashes).
    std::unordered_map<const char16_t*, std::pair<const std::u16string_view, PoolEntry>*> by_pointer;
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
        if (pool && pool->by_text.empty()) {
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

const char16_t* gAddIntoConstTextPool(const char16_t* text, int64_t length) {
    if (!text || length < 0) length = 0;
    std::u16string_view key(text ? text : u"", static_cast<size_t>(length));
    ConstTextPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    auto it = pool.by_text.find(key);
    if (it != pool.by_text.end()) {
        ++it->second.uses;
        return it->second.text;
    }
    auto* copy = static_cast<char16_t*>(_MAllocMemory((key.size() + 1) * sizeof(char16_t)));
    if (!key.empty()) std::memcpy(copy, key.data(), key.size() * sizeof(char16_t));
    copy[key.size()] = 0;
    it = pool.by_text.emplace(std::u16string_view(copy, key.size()), PoolEntry{copy, 1}).first;
    pool.by_pointer.emplace(copy, &*it);
    return copy;
}

void gRemoveFromConstTextPool(const char16_t* text) {
    if (!text) return;
    ConstTextPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    auto pit = pool.by_pointer.find(text);
    if (pit == pool.by_pointer.end()) return;  // not a pooled text: nothing to do
    auto* entry = pit->second;
    if (--entry->second.uses == 0) {
        char16_t* block = entry->second.text;
        const std::u16string_view key = entry->first;  // views the block: erase before freeing it
        pool.by_text.erase(key);
        pool.by_pointer.erase(pit);
        MFreeMemory(block);
    }
}

size_t gConstTextPoolSize() {
    ConstTextPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.by_text.size();
}
