// Loading and saving a generated program document of about 100,000 elements.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "foundation/stream.h"
#include "progdoc/prgdocdata.h"

namespace {

constexpr int kClasses = 98;
constexpr int kMethodsPerClass = 20;
constexpr int kStatementsPerMethod = 16;  // each with a two-leaf parse tree

// About 100,000 elements: per method 1 + 2 parameters + 16 statements with
// 2 parse-tree leaves each; per class 4 members besides.
CPrgDocData* MakeDocument(int64_t* element_count) {
    auto* doc = new CPrgDocData;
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
                st->SetText(u"=");
                st->SetCommentText(u"赋值");
                CPrgElementGroup* tree = st->GetOrCreateChildGroup(0);
                CPrgElement* left = tree->InsertNewElement(PRG_STATEMENT, -1);
                left->SetText(u"参数甲");
                left->SetSubkind(PRG_SUBKIND_RAW);
                CPrgElement* right = tree->InsertNewElement(PRG_STATEMENT, -1);
                right->SetText(u"12345");
                right->SetSubkind(PRG_SUBKIND_RAW);
            }
        }
    }
    doc->NumberRows();
    *element_count = doc->GetIdMapCount();
    return doc;
}

CMemBuffer SaveToMemory(CPrgDocData* doc) {
    CMemBuffer bytes(1 << 20);
    CMemoryOutputStream out(bytes);
    doc->Save(out);
    out.Flush();
    return bytes;
}

void BM_SaveDocument(benchmark::State& state) {
    int64_t elements = 0;
    CPrgDocData* doc = MakeDocument(&elements);
    int64_t bytes = 0;
    for (auto _ : state) {
        CMemBuffer saved = SaveToMemory(doc);
        bytes = saved.GetLength();
        benchmark::DoNotOptimize(saved.GetData());
    }
    state.counters["elements"] = double(elements);
    state.counters["file_bytes"] = double(bytes);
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
    source->Release();
    size_t heap_per_element = 0;
    for (auto _ : state) {
        size_t before = mallinfo2().uordblks;
        CPrgDocData* doc = new CPrgDocData;
        CMemoryInputStream in(saved);
        if (!doc->Load(in, nullptr)) state.SkipWithError("load failed");
        size_t after = mallinfo2().uordblks;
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

}  // namespace

BENCHMARK_MAIN();
