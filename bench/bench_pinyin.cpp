// Pinyin matching: names per second over a list of Chinese names, and the
// time of the hardest typed texts.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "pinyin/pinyindata.h"
#include "pinyin/pinyintable.h"
#include "pinyin/pycomparator.h"

namespace {

const PINYIN_TABLE_VIEW& Table() {
    static PINYIN_TABLE_VIEW view = [] {
        PINYIN_TABLE_VIEW v;
        gLoadPinyinTable(gPinyinReadingData, gPinyinReadingDataSize, v);
        return v;
    }();
    return view;
}

// 10,000 names of 2 to 8 characters that have readings; common characters
// first so that typed patterns find something, and one name in 25 each
// starting with 取整数 and being 按钮, for the mixed and whole patterns.
const std::vector<std::u16string>& Names() {
    static const std::vector<std::u16string> names = [] {
        const std::u16string common = u"中国取整按钮数字计算机行长南军一的是在不了有和人这上大为来个到说们时地也子就";
        std::vector<char16_t> any;
        for (char16_t ch = kPinyinFirstChar; ch <= kPinyinLastChar; ++ch) {
            uint16_t r[kPinyinMaxReadings];
            if (gGetPinyinReadings(Table(), ch, r)) any.push_back(ch);
        }
        std::mt19937 random(7);
        std::vector<std::u16string> out;
        for (int i = 0; i < 10000; ++i) {
            std::u16string name = i % 25 == 0 ? u"取整数" : u"";
            if (i % 25 == 1) {
                out.push_back(u"按钮");
                continue;
            }
            for (size_t n = 2 + random() % 7; n; --n)
                name += random() % 2 ? common[random() % common.size()] : any[random() % any.size()];
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

void MatchNames(benchmark::State& state, const char16_t* typed, bool prefix) {
    const auto& names = Names();
    CPYComparator* c = new CPYComparator(&Table());
    c->SetPattern(typed);
    int64_t matched = 0;
    for (auto _ : state) {
        for (const auto& name : names) matched += c->IsMatch(name.c_str(), prefix);
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(names.size()));
    state.counters["matches"] = double(matched) / double(state.iterations());
    c->Release();
}

void BM_PinyinNames_FirstLetters(benchmark::State& s) { MatchNames(s, u"zg", true); }
void BM_PinyinNames_FullPinyin(benchmark::State& s) { MatchNames(s, u"zhongguo", true); }
void BM_PinyinNames_Mixed(benchmark::State& s) { MatchNames(s, u"qzh", true); }
void BM_PinyinNames_Whole(benchmark::State& s) { MatchNames(s, u"anniu", false); }
BENCHMARK(BM_PinyinNames_FirstLetters);
BENCHMARK(BM_PinyinNames_FullPinyin);
BENCHMARK(BM_PinyinNames_Mixed);
BENCHMARK(BM_PinyinNames_Whole);

// Hard typed texts of 256 characters: every position starts several pieces
// and many cuttings stay alive for long.
std::u16string Repeat(const char16_t* unit) {
    std::u16string s;
    while (s.size() < 256) s += unit;
    s.resize(256);
    return s;
}

void WorstText(benchmark::State& state, const std::u16string& typed, const std::u16string& name, bool prefix) {
    CPYComparator* c = new CPYComparator(&Table());
    c->SetPattern(typed.c_str());
    for (auto _ : state) benchmark::DoNotOptimize(c->IsMatch(name.c_str(), prefix));
    state.SetItemsProcessed(int64_t(state.iterations()));
    c->Release();
}

// "a" is a syllable, a first letter and a final; names read a and an.
void BM_PinyinWorst_As(benchmark::State& s) { WorstText(s, Repeat(u"a"), std::u16string(8, u'啊'), true); }
// an/a+n, xian/xi+an, zhuang/zh+uang/z+h+u+ang: many cuttings of the same text.
void BM_PinyinWorst_Xian(benchmark::State& s) { WorstText(s, Repeat(u"xian"), u"西安先西安先西安", true); }
void BM_PinyinWorst_Zhuang(benchmark::State& s) { WorstText(s, Repeat(u"zhuang"), u"装装装装装装装装", true); }
// A long name that matches to the end: every cell of the walk is alive.
void BM_PinyinWorst_LongName(benchmark::State& s) {
    std::u16string name;
    for (int i = 0; i < 128; ++i) name += u"安啊";
    WorstText(s, Repeat(u"ana"), name, true);
}
// Letters that fail only at the last character.
void BM_PinyinWorst_LateFail(benchmark::State& s) {
    std::u16string typed = Repeat(u"an");
    typed.back() = u'x';
    WorstText(s, typed, std::u16string(128, u'按'), false);
}
BENCHMARK(BM_PinyinWorst_As);
BENCHMARK(BM_PinyinWorst_Xian);
BENCHMARK(BM_PinyinWorst_Zhuang);
BENCHMARK(BM_PinyinWorst_LongName);
BENCHMARK(BM_PinyinWorst_LateFail);

}  // namespace

BENCHMARK_MAIN();
