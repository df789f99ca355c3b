/*
 * Paints find highlights over one row that is already drawn. It rebuilds the row's cells and their
 * left and right edges, then asks gGetNEFindMarks for the match ranges in each text cell. For each
 * range it measures the text before the range's start and end and fills that span in a settings
 * colour, using multiply mode. A cell shown from a later character is measured from that character
 * and clipped. A wrapped text row is marked line by line from its wrap ends. The painter's state
 * is saved and restored around the whole pass and around each clipped cell.
 */
#include "editor/nefindmarks.h"

#include <algorithm>

#include "editor/core/nefind.h"
#include "editor/core/rowmetrics.h"

void gPaintNEFindMarks(QPainter& painter, const CNEPrgDocData& data, CNEDocSetting& settings,
                       CNEQtMeasurer& measurer, const RowInfo& info, int32_t x, int32_t top, int32_t width,
                       int shown_cell, int64_t shown_from, const QRect& shown_clip,
                       const std::vector<int64_t>* wrap_ends, int64_t first_line, int64_t end_line) {
    if (!data.highlight_on || !info.element) return;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    gGetCellEdges(measurer, settings, info, x, width, widths, lefts, rights);
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    // Table rows start their text below the cell padding; comment and statement rows start at top.
    const int32_t mark_top = top + (text_row ? 0 : settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y));
    const uint32_t bgr = settings.GetColour(13);
    // The setting stores red in bits 0-7, green in 8-15 and blue in 16-23, so 0x00FF8040 gives red
    // 0x40, green 0x80, blue 0xFF.
    const QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    painter.save();
    // Multiplied over the drawn row: the background takes the hit colour
    // and the text stays readable.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (int i = 0; i < n; ++i) {
        const RowCell& cell = cells[i];
        // Cells with caption >= 0, empty cells and cells with no width get no marks.
        if (cell.caption >= 0 || cell.text.empty() || rights[i] <= lefts[i]) continue;
        const int32_t text_left = gGetCellTextLeft(settings, info, lefts[i]);
        // A cell shown from a later character: its marks move left with the
        // text and stay inside the cell.
        const bool shifted = i == shown_cell && shown_from > 0;
        // skip is clamped to the text length so shown never points past the string; shown_from 10
        // on a 6-character text gives skip 6.
        const int64_t skip = shifted ? std::min<int64_t>(shown_from, int64_t(cell.text.size())) : 0;
        const char16_t* shown = cell.text.c_str() + skip;
        if (shifted) {
            painter.save();
            painter.setClipRect(shown_clip, Qt::IntersectClip);
        }
        for (const auto& [start, length] : gGetNEFindMarks(data, info, cell.cell_kind, cell.text)) {
            const int64_t end = start + length;
            if (wrap_ends) {
                // Line by line as the text wraps, on the lines painted.
                const int32_t step = settings.GetFontHeight() + kNEWrappedLineGap;
                const int64_t lines = int64_t(wrap_ends->size());
                const int64_t last = std::min(lines, end_line);
                // Starts at the later of the first painted line and the line holding the match
                // start; stops at end_line or at the last wrap line.
                for (int64_t k = std::max(first_line, gGetNEWrappedLineOf(*wrap_ends, start)); k < last; ++k) {
                    // wrap_ends[k] is where line k ends, so line k begins where line k-1 ends.
                    const int64_t line_start = k > 0 ? (*wrap_ends)[size_t(k - 1)] : 0;
                    if (line_start >= end) break;
                    const int64_t a = std::max(start, line_start), b = std::min(end, (*wrap_ends)[size_t(k)]);
                    if (a >= b) continue;
                    const int32_t from = text_left + measurer.MeasureText(shown + line_start, a - line_start);
                    const int32_t to = text_left + measurer.MeasureText(shown + line_start, b - line_start);
                    painter.fillRect(QRect(from, mark_top + int32_t(k) * step, to - from, settings.GetFontHeight()),
                                     colour);
                }
                continue;
            }
            // A match ending before the first shown character is hidden; one starting before it is
            // cut to begin at the shown text's left.
            if (end <= skip) continue;
            const int32_t from = text_left + measurer.MeasureText(shown, std::max<int64_t>(start, skip) - skip);
            const int32_t to = text_left + measurer.MeasureText(shown, end - skip);
            painter.fillRect(QRect(from, mark_top, to - from, settings.GetFontHeight()), colour);
        }
        if (shifted) painter.restore();
    }
    painter.restore();
}
