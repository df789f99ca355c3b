// The pooled constant texts under batches, as document reads use them: texts
// added, removed while a batch is at work (a read dropping a text it just
// read), removed on another thread, batches opened and closed. Every held
// text keeps its content and its counted uses, and the pool ends as it began.
//
// Input: a series of operations, one byte each, most followed by bytes of
// their own:
//   0 t n  add text t (the text's units are "甲" plus the low bits of n)
//   1 i    remove held text i (modulo the number held)
//   2      open a batch, or close the one open
//   3 t n  add text t and remove it at once
//   4 i    remove held text i on another thread (the batch flushed first)
//   5 i    check held text i's uses (at least as many as are held; texts
//          without a 0 unit)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/heapkit.h"

namespace {

std::u16string PoolText(uint8_t t, uint8_t n) {
    std::u16string text(size_t(n % 4), char16_t(u'甲' + (t % 8)));
    if (t & 8) text.push_back(0);  // a text that ends in a 0 unit
    return text;
}

struct Held {
    const char16_t* pooled;
    std::u16string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const size_t before = gConstTextPoolSize();
    std::vector<Held> held;
    std::optional<CConstTextPoolBatch> batch;
    auto take = [&](size_t& at) -> uint8_t { return at < size ? data[at++] : 0; };
    for (size_t at = 0; at < size;) {
        const uint8_t op = take(at) % 6;
        if (op == 0 || op == 3) {
            const uint8_t t = take(at);
            const std::u16string text = PoolText(t, take(at));
            const char16_t* pooled = gAddIntoConstTextPool(text.c_str(), int64_t(text.size()));
            if (std::u16string(pooled, text.size()) != text || pooled[text.size()] != 0) abort();
            if (op == 3) gRemoveFromConstTextPool(pooled);
            else held.push_back({pooled, text});
        } else if (op == 2) {
            if (batch) batch.reset();
            else batch.emplace();
        } else if (!held.empty()) {
            const size_t i = take(at) % held.size();
            const Held one = held[i];
            if (op == 5) {
                // (uses are asked by a text's units up to its first 0 unit)
                if (one.text.find(u'\0') != std::u16string::npos) continue;
                size_t holders = 0;
                for (const Held& h : held) holders += h.pooled == one.pooled ? 1 : 0;
                if (gConstTextPoolUses(one.pooled) < holders) abort();
                continue;
            }
            held.erase(held.begin() + long(i));
            // A use counted in a batch goes to another thread once the
            // batch has handed it over, as a read's texts do when it ends.
            if (op == 4 && batch) batch->Flush();
            if (op == 4) std::thread([p = one.pooled] { gRemoveFromConstTextPool(p); }).join();
            else gRemoveFromConstTextPool(one.pooled);
        }
        for (const Held& h : held)
            if (std::u16string(h.pooled, h.text.size()) != h.text) abort();
    }
    batch.reset();
    for (const Held& h : held) gRemoveFromConstTextPool(h.pooled);
    if (gConstTextPoolSize() != before) abort();
    return 0;
}
