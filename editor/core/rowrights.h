// The right edge of the program viewer's widest row, for its horizontal
// scroll range, kept per row so that an edit costs only the rows it touched:
// the right edges of each element's shown rows are remembered by element,
// all edges are counted in an ordered map (the widest is its last key), and the document's noted row changes (CNEPrgDocData::
// GetRowChangesSince) say which rows to measure again. A change the document
// cannot name (folding, loading, rows added, removed or moved) measures
// every row; statement and comment lines keep their text's width by text,
// so that such a pass measures only lines it has not seen.
//
// Statement and comment lines wrap at the window's width, never narrower
// than kNEMinWrapWidth: such a line reaches min(x + w, max(x + 300, limit))
// for its indent x, text width w and the window's wrap limit. That is
// max(min(x + w, x + 300), min(x + w, limit)), so the edges are kept in two
// counts, the window-independent part beside the tables' edges and the full
// x + w apart, and the limit is applied when the widest is asked for.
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
    // Text lines reach `text_limit` at most (the window's width less its
    // widest character), or 300 pixels past their indent; without a limit
    // they count unwrapped.
    int32_t GetContentRight(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer,
                            int32_t text_limit = INT32_MAX);
    // Forgets every edge (another font): the next call measures every row.
    void Invalidate();
    // Rows measured since the object was made (for tests).
    int64_t GetMeasuredRowCount() const { return measured_rows_; }

private:
    void MeasureAll(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer);
    // Measures again the rows of the element's table (or its own line).
    void MeasureElement(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer,
                        const CPrgElement* element);
    // A row's right edge: `fixed` whatever the window, `text` the unwrapped
    // line's (text rows only, else 0).
    struct ROW_RIGHT {
        int32_t fixed = 0;
        int32_t text = 0;
    };
    ROW_RIGHT MeasureRow(const CNEDocSetting& settings, INETextMeasurer& measurer, const RowInfo& info,
                         NE_COLUMN_WIDTHS& widths);
    void CountRight(const ROW_RIGHT& right);
    void UncountRight(const ROW_RIGHT& right);
    // Replaces the element's row edges.
    void SetRights(const CPrgElement* element, std::vector<ROW_RIGHT>&& rights);

    std::unordered_map<const CPrgElement*, std::vector<ROW_RIGHT>> rights_;
    std::map<int32_t, int64_t> edges_;       // fixed right edge -> rows that end there
    std::map<int32_t, int64_t> text_edges_;  // unwrapped text line's right edge -> lines
    std::unordered_map<std::u16string, int32_t> line_widths_;
    uint64_t serial_ = 0;
    bool valid_ = false;
    int64_t measured_rows_ = 0;
};
