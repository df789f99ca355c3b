// Statement-line parser throughput: 100,000 generated lines of the kinds a
// method body holds (assignments with arithmetic, conditions, calls with
// arguments, array members, text literals, comments), each parsed into a
// statement of an open document as the editor does after typing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/stmtparser.h"

namespace {

// Also the per-iteration count behind lines_per_second.
constexpr int kLines = 100000;

// Line i takes a = names[i % 6], b = names[(i / 6) % 6], digit i % 10 and kind i % 8; i = 9 gives
// 如果(窗口宽度 >= 9 && 总和 != 0) // 检查.
std::vector<std::u16string> MakeLines() {
    const char16_t* names[] = {u"计数", u"总和", u"x", u"窗口宽度", u"item_count", u"索引"};
    std::vector<std::u16string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::u16string a = names[i % 6], b = names[(i / 6) % 6], n = std::u16string(1, char16_t(u'0' + i % 10));
        switch (i % 8) {
            case 0: lines.push_back(a + u" = " + b + u" + " + n + u" * (" + a + u" - 1)"); break;
            case 1: lines.push_back(u"如果(" + a + u" >= " + n + u" && " + b + u" != 0) // 检查"); break;
            case 2: lines.push_back(u"本对象.显示文本(\"第\" + " + a + u" + \"行\", " + n + u", 真)"); break;
            case 3: lines.push_back(a + u"[" + b + u" + 1][" + n + u"] = -" + b); break;
            case 4: lines.push_back(u"循环(0, " + a + u", " + b + u")"); break;
            case 5: lines.push_back(u"返回(" + a + u".长度() - " + b + u" / 2)"); break;
            case 6: lines.push_back(u"另如(" + a + u" < " + b + u" || " + a + u" == " + n + u")"); break;
            // Kind 7: a line starting with @ with a trailing comment.
            default: lines.push_back(u"@" + a + u"++; // 原样输出"); break;
        }
    }
    return lines;
}

void BM_ParseStatementLines(benchmark::State& state) {
    const std::vector<std::u16string> lines = MakeLines();
    CPrgDocData* doc = new CPrgDocData();
    // Element 1 of a new document's root group is taken as the class.
    CPrgElement* cls = doc->GetRootGroup().GetElementAt(1);
    CPrgElement* method = cls->GetOrCreateChildGroup(1)->InsertNewElement(PRG_METHOD, 0);
    // One statement is parsed again for every line, so the document does not grow while timed.
    CPrgElement* statement = method->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, 0);
    int64_t failures = 0;
    for (auto _ : state) {
        // A nonzero result counts as a failure; the sum runs over all iterations, so 3 failing
        // lines in 10 iterations report 30.
        for (const std::u16string& line : lines) failures += statement->ParseStatementText(line.c_str()) != 0;
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = double(failures);
    doc->Release();
}
BENCHMARK(BM_ParseStatementLines)->Unit(benchmark::kMillisecond);

// The parser alone, on a free statement (no document, no copy).
void BM_ParseIntoFreeStatement(benchmark::State& state) {
    const std::vector<std::u16string> lines = MakeLines();
    // A group with no parent or document, so the parse runs without a document around it.
    CPrgElementGroup* group = new CPrgElementGroup(nullptr, nullptr);
    CPrgElement* statement = group->InsertNewElement(PRG_STATEMENT, 0);
    for (auto _ : state) {
        // DoNotOptimize keeps each result, so the calls are not dropped.
        for (const std::u16string& line : lines) benchmark::DoNotOptimize(gParseStatementInto(*statement, line.c_str(), false));
    }
    state.counters["lines_per_second"] =
        benchmark::Counter(double(kLines) * double(state.iterations()), benchmark::Counter::kIsRate);
    group->Release();
}
BENCHMARK(BM_ParseIntoFreeStatement)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
