#include "editor/nefindmarks.h"

#include "editor/core/nefind.h"
#include "editor/core/rowmetrics.h"

void gPaintNEFindMarks(QPainter& painter, const CNEPrgDocData& data, CNEDocSetting& settings,
                       CNEQtMeasurer& measurer, const RowInfo& info, int32_t x, int32_t top, int32_t width) {
    if (!data.highlight_on || !info.element) return;
    RowCell cells[kNEMaxRowCells];
    const int n = gBuildRowCells(info, cells, false, -1, nullptr);
    NE_COLUMN_WIDTHS widths;
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    gGetCellEdges(measurer, settings, info, x, width, widths, lefts, rights);
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    const int32_t mark_top = top + (text_row ? 0 : settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y));
    const uint32_t bgr = settings.GetColour(13);
    const QColor colour(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    painter.save();
    // Multiplied over the drawn row: the background takes the hit colour
    // and the text stays readable.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (int i = 0; i < n; ++i) {
        const RowCell& cell = cells[i];
        if (cell.caption >= 0 || cell.text.empty() || rights[i] <= lefts[i]) continue;
        const int32_t text_left = gGetCellTextLeft(settings, info, lefts[i]);
        for (const auto& [start, length] : gGetNEFindMarks(data, info, cell.cell_kind, cell.text)) {
            const int32_t from = text_left + measurer.MeasureText(cell.text.c_str(), start);
            const int32_t to = text_left + measurer.MeasureText(cell.text.c_str(), start + length);
            painter.fillRect(QRect(from, mark_top, to - from, settings.GetFontHeight()), colour);
        }
    }
    painter.restore();
}
