// The right edge of the program viewer's widest row, for its horizontal
// scroll range, kept per row so that an edit costs only the rows it touched:
// the right edges of each element's shown rows are remembered by element,
// all edges are counted in an ordered map (the widest is its last key), and the document's noted row changes (CNEPrgDocData::
// GetRowChangesSince) say which rows to measure again. A change the document
// cannot name (folding, loading, rows added, removed or moved) measures
// every row; statement and comment lines keep their text's width by text,
// so that such a pass measures only lines it has not seen.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CNEDocSetting;
class CNEPrgDocData;
class CPrgElement;
class INETextMeasurer;
struct RowInfo;
struct NE_COLUMN_WIDTHS;

class CNERowRights {
public:
    // The widest shown row's right edge in content pixels (indent included),
    // brought up to date with the document; 0 without rows.
    int32_t GetContentRight(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer);
    // Forgets every edge (another font): the next call measures every row.
    void Invalidate();
    // Rows measured since the object was made (for tests).
    int64_t GetMeasuredRowCount() const { return measured_rows_; }

private:
    void MeasureAll(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer);
    // Measures again the rows of the element's table (or its own line).
    void MeasureElement(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer,
                        const CPrgElement* element);
    int32_t MeasureRow(const CNEDocSetting& settings, INETextMeasurer& measurer, const RowInfo& info,
                       NE_COLUMN_WIDTHS& widths);
    // Replaces the element's row edges.
    void SetRights(const CPrgElement* element, std::vector<int32_t>&& rights);

    std::unordered_map<const CPrgElement*, std::vector<int32_t>> rights_;
    std::map<int32_t, int64_t> edges_;  // right edge -> rows that end there
    std::unordered_map<std::u16string, int32_t> line_widths_;
    uint64_t serial_ = 0;
    bool valid_ = false;
    int64_t measured_rows_ = 0;
};
