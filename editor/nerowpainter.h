// Paints the rows of a program document into a viewer window: margin bands,
// line numbers, definition tables with their cells and grid lines, and
// coloured text lines.
#pragma once

#include <cstdint>

#include <QFont>
#include <QPainter>

#include "editor/core/nedocdata.h"
#include "editor/core/nesettings.h"
#include "editor/qtmeasurer.h"

class CNERowPainter {
public:
    CNERowPainter(QPainter& painter, CNEPrgDocData& data, CNEDocSetting& settings, const QFont& font);

    // Paints from `top_row` down to the bottom of a width by height area;
    // caret_row gets the current-line colour when that is switched on.
    // h_offset: pixels scrolled to the left.
    void Paint(int64_t top_row, int32_t width, int32_t height, int64_t caret_row, int32_t h_offset);
    // Paints one row at y; answers its height.
    int32_t DrawRow(const RowInfo& info, int32_t y, int32_t width, bool current, int32_t h_offset);

private:
    QColor Colour(int32_t index);
    void DrawMargin(int32_t y, int32_t height, int32_t width, bool current);
    void DrawTextRow(const RowCell& cell, int32_t x, int32_t y, int32_t width, bool current);
    void DrawTableRow(const RowInfo& info, RowCell* cells, int n, int32_t x, int32_t top, int32_t bottom,
                      int32_t width, bool current);
    void DrawCheck(const QRect& rect, const QColor& colour);

    QPainter& painter_;
    CNEPrgDocData& data_;
    CNEDocSetting& settings_;
    CNEQtMeasurer measurer_;
    QFont font_;
    int32_t ascent_;
    NE_COLUMN_WIDTHS widths_;
};
