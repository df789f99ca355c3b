#include "android/precompile/datareserve.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/cpus.h"
#include "progdoc/compilingdata.h"

namespace {

// Records made and handed over at a time.
constexpr int64_t kChunkRecords = 512;
// Below this many records none are made ahead.
constexpr int64_t kLeastReserve = 4096;
// Threads that make records at most.
constexpr int64_t kMostMakers = 4;

void DeleteAll(std::vector<CPrgElementCompilingData*>& records) {
    for (CPrgElementCompilingData* record : records) delete record;
    records.clear();
}

}  // namespace

CCompilingDataReserve::CCompilingDataReserve(int64_t count, int64_t makers) {
    if (count < kLeastReserve) return;
    // One maker for every few thousand records, up to four, and never all
    // the processors: the check itself needs one.
    if (makers <= 0)
        makers = std::max<int64_t>(
            1, std::min<int64_t>({kMostMakers, count / kLeastReserve, int64_t(gUsableCpuCount()) - 1}));
    for (int64_t m = 0; m < makers; ++m) {
        // the first makers take the remainder
        const int64_t share = count / makers + (m < count % makers ? 1 : 0);
        try {
            threads_.emplace_back([this, share] { Make(share); });
        } catch (const std::system_error&) {
            break;  // no further thread to be had: what none makes is made when taken
        }
    }
}

CCompilingDataReserve::~CCompilingDataReserve() {
    Close();
    for (std::thread& thread : threads_) thread.join();
}

void CCompilingDataReserve::Make(int64_t count) {
    for (int64_t made = 0; made < count;) {
        Chunk chunk;
        const int64_t n = std::min(kChunkRecords, count - made);
        chunk.reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) chunk.push_back(new CPrgElementCompilingData);
        made += n;
        std::lock_guard<std::mutex> guard(lock_);
        if (closed_) {
            DeleteAll(chunk);
            break;
        }
        ready_.push_back(std::move(chunk));
    }
    // What was not taken goes once the taking is over (with several
    // makers, the first to see the close takes it all).
    std::deque<Chunk> left;
    {
        std::unique_lock<std::mutex> guard(lock_);
        closing_.wait(guard, [this] { return closed_; });
        left.swap(ready_);
    }
    for (Chunk& chunk : left) DeleteAll(chunk);
}

CPrgElementCompilingData* CCompilingDataReserve::Take() {
    if (taken_ == taking_.size() && !threads_.empty()) {
        // A spent chunk's list was made on a maker's heap: freed here, it
        // would wait on that heap's lock while the maker is at work there.
        if (taking_.capacity() > 0) spent_.push_back(std::move(taking_));
        taking_ = Chunk();
        taken_ = 0;
        std::lock_guard<std::mutex> guard(lock_);
        if (!ready_.empty() && !closed_) {
            taking_ = std::move(ready_.front());
            ready_.pop_front();
        }
    }
    // in the order they were made, which is where they lie in memory
    if (taken_ == taking_.size()) return new CPrgElementCompilingData;
    return taking_[taken_++];
}

void CCompilingDataReserve::Close() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (closed_) return;
        closed_ = true;
        // what is left of the chunk being handed out goes with the rest
        if (taken_ < taking_.size()) ready_.push_back(Chunk(taking_.begin() + ptrdiff_t(taken_), taking_.end()));
        taking_.clear();
        taken_ = 0;
    }
    closing_.notify_all();
}
