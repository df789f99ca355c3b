// Marks over the matches of the document's find text while its highlight
// mode is on, painted over a row the row painter has drawn.
#pragma once

#include <cstdint>
#include <vector>

#include <QPainter>

#include "editor/core/nedocdata.h"
#include "editor/core/nesettings.h"
#include "editor/qtmeasurer.h"

// x is the row's left (after scrolling), top the top of its cells, width the
// window's width. The cell `shown_cell` shows its text from character
// `shown_from` on, inside `shown_clip`. A text row that wraps gives its
// wrapped line ends and the wrapped lines [first_line, end_line) that are
// painted (marks elsewhere are not drawn).
void gPaintNEFindMarks(QPainter& painter, const CNEPrgDocData& data, CNEDocSetting& settings,
                       CNEQtMeasurer& measurer, const RowInfo& info, int32_t x, int32_t top, int32_t width,
                       int shown_cell = -1, int64_t shown_from = 0, const QRect& shown_clip = QRect(),
                       const std::vector<int64_t>* wrap_ends = nullptr, int64_t first_line = 0,
                       int64_t end_line = INT64_MAX);
