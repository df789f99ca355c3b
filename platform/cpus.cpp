/*
 * Counts the processors usable by this process and spreads indexed work over threads that pull
 * indices from one shared counter.
 */
#include "platform/cpus.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

int gUsableCpuCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    // When the affinity query gives no answer, the machine's count is used; it can report 0, hence
    // the floor of 1.
    unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int(n) : 1;
}

void gForEachSideBySide(size_t count, size_t workers, const std::function<void(size_t, size_t)>& work) {
    // With fewer than two workers, every call runs here in order as worker 0.
    workers = std::min({workers, count, size_t(gUsableCpuCount())});
    if (workers < 2) {
        for (size_t k = 0; k < count; ++k) work(k, 0);
        return;
    }
    std::atomic<size_t> next{0};
    const auto take = [&](size_t worker) {
        // Each fetch_add hands out a distinct index, so every k runs exactly once; a thread stops
        // at its first index at or past count.
        for (size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(k, worker);
    };
    std::vector<std::thread> threads;
    for (size_t t = 1; t < workers; ++t) {
        try {
            threads.emplace_back(take, t);
        } catch (const std::system_error&) {
            break;  // this thread does what the others do not
        }
    }
    take(0);
    for (std::thread& thread : threads) thread.join();
}
