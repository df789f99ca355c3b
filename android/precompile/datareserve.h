// Compiling data made ahead. The member-declaration check gives nearly
// every element of the documents it checks a record of its own; on a large
// program making them, the first touch of their memory above all, is much
// of what the check costs. A thread of the reserve makes them meanwhile,
// so that the check mostly only takes them. One thread alone falls behind
// the check on a large program (the first touch of new memory costs it as
// much as it would the check), so a few make them side by side.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CPrgElementCompilingData;

class CCompilingDataReserve {
public:
    // Makes up to `count` records beside the caller, on up to four threads
    // as processors allow, or on `makers` threads when given (none below a
    // few thousand: a thread costs more than it saves there).
    explicit CCompilingDataReserve(int64_t count, int64_t makers = 0);
    // Close, then waits for the threads.
    ~CCompilingDataReserve();
    CCompilingDataReserve(const CCompilingDataReserve&) = delete;
    CCompilingDataReserve& operator=(const CCompilingDataReserve&) = delete;

    // A new record, as `new CPrgElementCompilingData` makes it: one made
    // ahead when one is at hand, else made here. The caller owns it.
    CPrgElementCompilingData* Take();
    // No more records are taken: the threads stop making them and delete
    // those left beside the caller.
    void Close();

private:
    using Chunk = std::vector<CPrgElementCompilingData*>;
    void Make(int64_t count);

    std::mutex lock_;
    std::condition_variable closing_;
    std::deque<Chunk> ready_;
    bool closed_ = false;
    Chunk taking_;      // the chunk Take hands out
    size_t taken_ = 0;  // how many of it it has
    std::vector<Chunk> spent_;  // lists handed out, freed with the reserve
    std::vector<std::thread> threads_;
};
