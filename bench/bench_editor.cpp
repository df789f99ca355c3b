// The program editor's row layout over a generated document of about
// 100,000 elements: laying out the rows, looking rows up, and opening the
// document (load and layout).
#include <benchmark/benchmark.h>

#include <string>

#include "editor/core/nedocdata.h"
#include "editor/core/rowlayout.h"
#include "foundation/stream.h"
#include "progdoc/prgelement.h"

namespace {

constexpr int kClasses = 98;
constexpr int kMethodsPerClass = 20;
constexpr int kStatementsPerMethod = 16;  // each with a two-leaf parse tree

CNEPrgDocData* MakeDocument() {
    auto* doc = new CNEPrgDocData(nullptr, nullptr, 0);
    CPrgElementGroup& root = doc->GetRootGroup();
    root.GetElementAt(0)->SetText(u"com.bench.程序");
    root.RemoveElements(1, 1);
    for (int c = 0; c < kClasses; ++c) {
        CPrgElement* cls = root.InsertNewElement(PRG_CLASS, -1);
        cls->SetText((u"类" + std::u16string(1, char16_t(u'甲' + c))).c_str());
        CPrgElementGroup* members = cls->GetOrCreateChildGroup(1);
        for (int k = 0; k < 4; ++k) {
            CPrgElement* v = members->InsertNewElement(PRG_VARIABLE, -1);
            v->SetText(u"成员变量");
            v->SetTypeText(u"整数");
            v->SetRemarkText(u"0");
        }
        for (int m = 0; m < kMethodsPerClass; ++m) {
            CPrgElement* method = members->InsertNewElement(PRG_METHOD, -1);
            method->SetText(u"计算结果");
            method->SetTypeText(u"文本型");
            method->SetRemarkText(u"结果\n说明");
            PRG_ELEMENT_ATTR* a = method->InsertAttribute(-1);
            method->SetAttributeName(a, u"@输出名");
            method->SetAttributeValue(a, u"\"compute\"");
            CPrgElementGroup* params = method->GetOrCreateChildGroup(0);
            for (int p = 0; p < 2; ++p) {
                CPrgElement* v = params->InsertNewElement(PRG_VARIABLE, -1);
                v->SetText(p ? u"参数乙" : u"参数甲");
                v->SetTypeText(u"整数");
            }
            CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
            for (int s = 0; s < kStatementsPerMethod; ++s) {
                CPrgElement* st = body->InsertNewElement(PRG_STATEMENT, -1);
                st->SetText(u"参数甲 = 12345");
                CPrgElementGroup* tree = st->GetOrCreateChildGroup(0);
                for (const char16_t* leaf : {u"参数甲", u"12345"}) {
                    CPrgElement* e = tree->InsertNewElement(PRG_STATEMENT, -1);
                    e->SetText(leaf);
                    e->SetSubkind(PRG_SUBKIND_RAW);
                }
            }
        }
    }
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
