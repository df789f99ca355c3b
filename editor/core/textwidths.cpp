#include "editor/core/textwidths.h"

#include <algorithm>

#include "editor/core/nemeasure.h"
#include "editor/core/rowmetrics.h"

namespace {

// Texts longer than this are kept; a text that changes leaves its old
// widths behind, so the kept texts are dropped once they hold more units
// than this (the current ones are measured again at the next ask).
constexpr int64_t kKeptFrom = 256;
constexpr size_t kKeptUnits = size_t(8) << 20;

int32_t Clamp(int64_t width) { return int32_t(std::min<int64_t>(width, INT32_MAX)); }

// The widest line of a text of lines separated by line feeds.
int32_t WidestLine(INETextMeasurer& m, const char16_t* text, int64_t length) {
    int64_t widest = 0;
    int64_t start = 0;
    for (int64_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != u'\n') continue;
        int64_t end = i;
        if (end > start && text[end - 1] == u'\r') --end;
        widest = std::max(widest, gMeasureNELongText(m, text + start, end - start));
        start = i + 1;
    }
    return Clamp(widest);
}

int32_t MeasureWhole(INETextMeasurer& m, const char16_t* text, int64_t length, bool lines) {
    return lines ? WidestLine(m, text, length) : Clamp(gMeasureNELongText(m, text, length));
}

}  // namespace

int32_t CNETextWidths::Measure(INETextMeasurer& measurer, const char16_t* text, bool lines) {
    if (!text) return 0;
    const int64_t length = int64_t(std::char_traits<char16_t>::length(text));
    if (length <= kKeptFrom) return MeasureWhole(measurer, text, length, lines);
    std::unordered_map<std::u16string, int32_t>& kept = widths_[lines ? 1 : 0];
    std::u16string key(text, size_t(length));
    if (auto at = kept.find(key); at != kept.end()) return at->second;
    const int32_t width = MeasureWhole(measurer, text, length, lines);
    ++measured_;
    if (kept_units_ + size_t(length) > kKeptUnits) Clear();
    kept_units_ += size_t(length);
    kept.emplace(std::move(key), width);
    return width;
}

void CNETextWidths::Clear() {
    widths_[0].clear();
    widths_[1].clear();
    kept_units_ = 0;
}
