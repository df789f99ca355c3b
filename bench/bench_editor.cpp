// The program editor's row layout over a generated document of about
// 100,000 elements: laying out the rows, looking rows up, and opening the
// document (load and layout).
#include <benchmark/benchmark.h>

#include "bigdocument.h"
#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "foundation/stream.h"

namespace {

CNEPrgDocData* MakeDocument() {
    auto* doc = new CNEPrgDocData(nullptr, nullptr, 0);
    bench::FillBigProgram(doc->GetRootGroup(), {.method_remark = u"结果\n说明",
                                                .statement_text = u"参数甲 = 12345"});
    doc->LayoutRows(true);
    return doc;
}

void Counters(benchmark::State& state, const CNEPrgDocData& doc) {
    state.counters["elements"] = double(doc.GetIdMapCount());
    state.counters["rows"] = double(doc.GetRowCount());
    // The row table is the serial number and first row every element keeps.
    state.counters["row_table_bytes"] = double(doc.GetIdMapCount()) * 2 * sizeof(int64_t);
}

void BM_LayoutRows(benchmark::State& state) {
    CNEPrgDocData* doc = MakeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(doc->LayoutRows(true));
    Counters(state, *doc);
    doc->Release();
}
BENCHMARK(BM_LayoutRows)->Unit(benchmark::kMillisecond);

void BM_RowLookup(benchmark::State& state) {
    CNEPrgDocData* doc = MakeDocument();
    const int64_t rows = doc->GetRowCount();
    RowCell cells[kNEMaxRowCells];
    for (auto _ : state) {
        // One screen of rows from the middle, as a repaint reads them.
        RowInfo info;
        int n = 0;
        for (bool ok = doc->GetRowInfo(rows / 2, info); ok && n < 60; ok = doc->NextRow(info), ++n)
            benchmark::DoNotOptimize(gBuildRowCells(info, cells, true, -1, nullptr));
    }
    Counters(state, *doc);
    doc->Release();
}
BENCHMARK(BM_RowLookup)->Unit(benchmark::kMicrosecond);

void BM_OpenDocument(benchmark::State& state) {
    CNEPrgDocData* source = MakeDocument();
    CMemBuffer saved(1 << 20);
    {
        CMemoryOutputStream out(saved);
        source->Save(out);
        out.Flush();
    }
    source->Release();
    int64_t rows = 0;
    for (auto _ : state) {
        auto* doc = new CNEPrgDocData(nullptr, nullptr, 0);
        CMemoryInputStream in(saved);
        if (!doc->Load(in, nullptr)) state.SkipWithError("load failed");
        rows = doc->GetRowCount();
        state.PauseTiming();
        doc->Release();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["file_bytes"] = double(saved.GetLength());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
