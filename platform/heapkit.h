// The allocator layer every deliverable draws its heap blocks, node pools and
// pooled constant texts from.
#pragma once

#include <cstddef>
#include <cstdint>

// Blocks. _MAllocMemory never answers null (it aborts when the process is out
// of memory); _MAllocMemory_MaybeRetNull answers null instead, for sizes that
// come from files or other processes.
void* _MAllocMemory(size_t bytes);
void* _MAllocMemory_MaybeRetNull(size_t bytes);
// Makes _MAllocMemory_MaybeRetNull answer null for blocks larger than
// `bytes` (0: no limit), so that tests can stand in for a machine short of
// memory and catch readers that ask for more than their input backs.
void gSetMaybeNullAllocLimit(size_t bytes);
void* MReallocMemory(void* block, size_t bytes);
void MFreeMemory(void* block);
// Lets the calling thread's heap grow by about `bytes` (at most 48 MB) at
// once, before a step that will allocate that much in small blocks: past
// its first room a thread's heap grows by the page, and every growth stalls
// the page faults of all other threads. Nothing is kept allocated, and the
// pages are not touched.
void gReserveThreadHeap(size_t bytes);

// A pool of fixed-size nodes handed out from blocks of `nodes_per_block` nodes.
class CBlockPoolMem {
public:
    // shrink_mode != 0: blocks whose nodes are all free again are returned at once.
    CBlockPoolMem(size_t node_size, size_t nodes_per_block, int shrink_mode = 0);
    ~CBlockPoolMem();
    CBlockPoolMem(const CBlockPoolMem&) = delete;
    CBlockPoolMem& operator=(const CBlockPoolMem&) = delete;

    void* AllocBlock();          // never null
    void* AllocBlockMaybeNull();  // null when memory is short
    void FreeBlock(void* node);
    void FreeAll();
    void Xchg(CBlockPoolMem& other);

    size_t NodeSize() const { return node_size_; }
    size_t NodesPerBlock() const { return per_block_; }
    size_t BlockCount() const;
    size_t UsedNodes() const { return used_; }

private:
    struct Block;
    void* TakeNode(bool may_fail);
    size_t node_size_;
    size_t per_block_;
    int shrink_;
    Block* blocks_ = nullptr;
    void* free_ = nullptr;   // singly linked free nodes
    size_t used_ = 0;
};

// Pooled constant texts: equal texts share one copy, counted by use.
// The answer stays valid until the matching gRemoveFromConstTextPool.
const char16_t* gAddIntoConstTextPool(const char16_t* text, int64_t length);
void gRemoveFromConstTextPool(const char16_t* text);
// Number of distinct texts in the pool (for tests).
size_t gConstTextPoolSize();
// Uses of a pooled text the caller still holds (or of any other live text:
// 0 for one that is not a pooled copy), each counted by
// gAddIntoConstTextPool and not yet removed; for tests.
size_t gConstTextPoolUses(const char16_t* text);

// While one lives on a thread, the texts that thread adds again and again
// (a document's type names, say) are counted here and handed to the pool
// in bulk when it ends: the pool is asked once for each. Each text at hand it
// holds by a use of its own, so no removal frees it meanwhile; all are let go
// before its thread removes a text. It, and the uses it counts until it hands
// them over (Flush), stay on its thread. Batches do not nest: an inner one leaves the outer one at work.
class CConstTextPoolBatch {
public:
    CConstTextPoolBatch();
    ~CConstTextPoolBatch();
    CConstTextPoolBatch(const CConstTextPoolBatch&) = delete;
    CConstTextPoolBatch& operator=(const CConstTextPoolBatch&) = delete;

    // Hands every use counted here to the pool; lets go of the texts held.
    void Flush();

    struct Slot {
        const char16_t* text = nullptr;
        size_t hash = 0;
        size_t length = 0;
        size_t pending = 0;  // uses not yet in the pool
    };
    static constexpr size_t kSlots = 256;

private:
    friend const char16_t* gAddIntoConstTextPool(const char16_t* text, int64_t length);
    bool active_ = false;
    size_t pending_ = 0;  // slots holding a text
    Slot slots_[kSlots];
};
