#include "android/precompile/datareserve.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "progdoc/compilingdata.h"

namespace {

// Records made and handed over at a time.
constexpr int64_t kChunkRecords = 512;
// Below this many records none are made ahead.
constexpr int64_t kLeastReserve = 4096;

void DeleteAll(std::vector<CPrgElementCompilingData*>& records) {
    for (CPrgElementCompilingData* record : records) delete record;
    records.clear();
}

}  // namespace

CCompilingDataReserve::CCompilingDataReserve(int64_t count) {
    if (count < kLeastReserve) return;
    try {
        thread_ = std::thread([this, count] { Make(count); });
    } catch (const std::system_error&) {
        // no thread to be had: every record is made when taken
    }
}

CCompilingDataReserve::~CCompilingDataReserve() {
    Close();
    if (thread_.joinable()) thread_.join();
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
    // What was not taken goes once the taking is over.
    std::deque<Chunk> left;
    {
        std::unique_lock<std::mutex> guard(lock_);
        closing_.wait(guard, [this] { return closed_; });
        left.swap(ready_);
    }
    for (Chunk& chunk : left) DeleteAll(chunk);
}

CPrgElementCompilingData* CCompilingDataReserve::Take() {
    if (taken_ == taking_.size() && thread_.joinable()) {
        taking_.clear();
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
