// Stored widths of the resizable columns of the definition tables (initial
// value and attribute value): which elements a dragged column belongs to,
// storing a dragged width with undo records, and whether a drag continues
// the undo step of the drag before it.
#pragma once

#include <cstdint>
#include <vector>

class CPrgElement;
class CNEPrgDocData;
class CNEDocSetting;

// The column selector of a cell kind in the column-value records: 2 for the
// initial-value column, 1 for the attribute-value column.
int32_t gGetNEColumnSelector(int32_t cell_kind);

// The elements that share a table's column: the table's element first
// (a parameter's table is its method's), then the rest of its run of like
// constants or variables, or a method's parameters. False for a column that
// cannot be resized (cell kinds other than 2, 5 and 11) or an element of
// another kind than 2..6.
bool gGetNEColumnRun(CPrgElement* element, int32_t cell_kind, std::vector<CPrgElement*>& run);

// The width a drag leaves: `pixels` from the column's left edge to the bar;
// under 4 pixels gives 0 (the automatic width).
int32_t gGetNEDraggedWidth(const CNEDocSetting& settings, int32_t pixels);

// Stores the width on every element of the run, each change with a
// column-value record (the caller has an edit open); unchanged slots write
// nothing. Answers whether something changed.
bool gStoreNEColumnWidth(CNEPrgDocData& data, const CNEDocSetting& settings, const std::vector<CPrgElement*>& run,
                         int32_t cell_kind, int32_t width);

// Whether the last undo step holds only column-value records of this
// column selector for elements of the run (a drag of the same column just
// before this one): the new drag then joins that step.
bool gNEColumnDragJoinsLastStep(const CNEPrgDocData& data, const std::vector<CPrgElement*>& run, int32_t selector);
