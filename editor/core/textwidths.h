// The widths of long table-cell texts, kept by text for the editor's font.
// A table's columns are as wide as its widest texts, and they are asked for
// at every paint, caret move and hit test: a long text (a remark or a value
// pasted from elsewhere) is measured once, character by character as long
// lines are, and again only once it changed. Short texts are measured
// whole at each ask, which costs less than keeping them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class INETextMeasurer;

class CNETextWidths {
public:
    // The width of a text (to its terminating zero); with `lines`, of its
    // widest line (lines separated by line feeds, a carriage return before
    // a feed not counted).
    int32_t Measure(INETextMeasurer& measurer, const char16_t* text, bool lines);
    // Forgets every width (another font).
    void Clear();
    // How many long texts were measured since the object was made (tests).
    int64_t GetMeasuredCount() const { return measured_; }

private:
    std::unordered_map<std::u16string, int32_t> widths_[2];  // by `lines`
    size_t kept_units_ = 0;
    int64_t measured_ = 0;
};
