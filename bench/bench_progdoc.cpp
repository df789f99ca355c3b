// Loading and saving a generated program document of about 100,000 elements.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bigdocument.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"

namespace {

// Fills the root group with bench::FillBigProgram, numbers the rows and takes the id map's size as
// the element count.
CPrgDocData* MakeDocument(int64_t* element_count) {
    auto* doc = new CPrgDocData;
    bench::FillBigProgram(doc->GetRootGroup(), {.statement_comment = u"赋值"});
    doc->NumberRows();
    *element_count = doc->GetIdMapCount();
    return doc;
}

CMemBuffer SaveToMemory(CPrgDocData* doc) {
    // The buffer starts with 1 MB (1,048,576 bytes) reserved.
    CMemBuffer bytes(1 << 20);
    CMemoryOutputStream out(bytes);
    doc->Save(out);
    // Flush before returning, so everything the stream holds reaches bytes.
    out.Flush();
    return bytes;
}

void BM_SaveDocument(benchmark::State& state) {
    int64_t elements = 0;
    // The document is built once, outside the timing; each iteration saves all of it into a new
    // buffer.
    CPrgDocData* doc = MakeDocument(&elements);
    int64_t bytes = 0;
    for (auto _ : state) {
        CMemBuffer saved = SaveToMemory(doc);
        bytes = saved.GetLength();
        benchmark::DoNotOptimize(saved.GetData());
    }
    state.counters["elements"] = double(elements);
    state.counters["file_bytes"] = double(bytes);
    // The rate is elements × iterations over time, and kInvert turns it into time per element:
    // 100,000 elements in 20 ms gives 200 ns.
    state.counters["ns_per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
    doc->Release();
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

void BM_LoadDocument(benchmark::State& state) {
    int64_t elements = 0;
    CPrgDocData* source = MakeDocument(&elements);
    CMemBuffer saved = SaveToMemory(source);
    // The source is freed before timing, so its heap is not counted in the load's.
    source->Release();
    size_t heap_per_element = 0;
    for (auto _ : state) {
        // uordblks is the heap in use; its rise across Load estimates what the loaded document
        // holds.
        size_t before = mallinfo2().uordblks;
        CPrgDocData* doc = new CPrgDocData;
        CMemoryInputStream in(saved);
        if (!doc->Load(in, nullptr)) state.SkipWithError("load failed");
        size_t after = mallinfo2().uordblks;
        // A heap that did not grow gives 0 instead of an unsigned wrap; e.g. 12,000,000 bytes over
        // 100,000 elements gives 120. The last iteration's value is reported.
        heap_per_element = after > before ? (after - before) / size_t(elements) : 0;
        // Freeing the document is not part of loading it.
        state.PauseTiming();
        doc->Release();
        state.ResumeTiming();
    }
    state.counters["elements"] = double(elements);
    state.counters["heap_bytes_per_element"] = double(heap_per_element);
    state.counters["ns_per_element"] =
        benchmark::Counter(double(elements), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

// The same document opened from a file, as the editor and the compiler open it.
void BM_LoadDocumentFromFile(benchmark::State& state) {
    int64_t elements = 0;
    CPrgDocData* source = MakeDocument(&elements);
    // The process id in the name keeps runs that share the temp folder apart.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_progdoc_" + std::to_string(::getpid()) + ".q")).string();
    if (!gSaveObjectToFile(*source, gUtf8ToUtf16(path).c_str())) state.SkipWithError("save failed");
    source->Release();
    for (auto _ : state) {
        CPrgDocData* doc = new CPrgDocData;
        if (!gLoadObjectFromFile(*doc, gUtf8ToUtf16(path).c_str())) state.SkipWithError("load failed");
        state.PauseTiming();
        doc->Release();
        state.ResumeTiming();
    }
    // Removed after the loop, so every iteration opens the same file.
    std::filesystem::remove(path);
    state.counters["elements"] = double(elements);
}
BENCHMARK(BM_LoadDocumentFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
