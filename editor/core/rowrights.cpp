/*
 * Keeps the right edge of every shown row so that the viewer's widest row can be found without
 * measuring every row after each edit. GetContentRight measures all rows through MeasureAll, or,
 * when the document names the elements changed since serial_, measures again only their tables
 * through MeasureElement. Each row's ROW_RIGHT is stored under its element in rights_ and counted
 * in edges_ and text_edges_, and SetRights keeps those counts matching rights_.
 */
#include "editor/core/rowrights.h"

#include <algorithm>

#include "editor/core/nedocdata.h"
#include "editor/core/nemeasure.h"
#include "editor/core/nesettings.h"
#include "editor/core/rowlayout.h"
#include "editor/core/rowmetrics.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

// The elements whose rows share one table's columns with `e` (the columns
// are as wide as the table's widest texts): a method with its parameters,
// a run of like constants or variables, or the element alone.
void CollectRowRightTable(const CPrgElement* e, std::vector<const CPrgElement*>& table) {
    const CPrgElementGroup* group = e->GetParentGroup();
    switch (e->GetType()) {
    case PRG_METHOD:
        table.push_back(e);
        if (const CPrgElementGroup* params = e->GetChildGroup(0))
            for (int64_t i = 0; i < params->GetCount(); ++i) table.push_back(params->GetElementAt(i));
        return;
    case PRG_CONSTANT:
    case PRG_VARIABLE: {
        const CPrgElement* parent = e->GetParentElement();
        // Group 0 of a method holds its parameters, so a parameter shares its method's table.
        // Other constants and variables share a table with the adjacent run of their own type: for
        // variable, constant, constant, constant, variable at 0..4 with e at 2, begin is 1 and end
        // is 4.
        if (parent && parent->GetType() == PRG_METHOD && group && group->GetIndexInParent() == 0) {
            CollectRowRightTable(parent, table);
            return;
        }
        if (!group) break;
        const int64_t index = group->IndexOfElement(e);
        int64_t begin = index, end = index + 1;
        while (begin > 0 && group->GetElementAt(begin - 1)->GetType() == e->GetType()) --begin;
        while (end < group->GetCount() && group->GetElementAt(end)->GetType() == e->GetType()) ++end;
        for (int64_t i = begin; i < end; ++i) table.push_back(group->GetElementAt(i));
        return;
    }
    default:
        break;
    }
    table.push_back(e);
}

}  // namespace

void CNERowRights::Invalidate() {
    valid_ = false;
    line_widths_.clear();
}

namespace {

void CountEdge(std::map<int32_t, int64_t>& edges, int32_t right) { ++edges[right]; }

// Each map counts the rows that end at each edge. A key is erased when its count reaches zero, so
// rbegin() stays the widest edge that is still in use.
void UncountEdge(std::map<int32_t, int64_t>& edges, int32_t right) {
    auto edge = edges.find(right);
    if (edge != edges.end() && --edge->second == 0) edges.erase(edge);
}

}  // namespace

void CNERowRights::CountRight(const ROW_RIGHT& right) {
    CountEdge(edges_, right.fixed);
    // A text edge of 0 marks a table row and is not counted. UncountRight skips it the same way,
    // so the counts stay paired.
    if (right.text > 0) CountEdge(text_edges_, right.text);
}

void CNERowRights::UncountRight(const ROW_RIGHT& right) {
    UncountEdge(edges_, right.fixed);
    if (right.text > 0) UncountEdge(text_edges_, right.text);
}

void CNERowRights::SetRights(const CPrgElement* element, std::vector<ROW_RIGHT>&& rights) {
    // operator[] adds an empty entry for a new element. The old edges are uncounted before the new
    // ones are counted, and an element left without rows is erased.
    std::vector<ROW_RIGHT>& kept = rights_[element];
    for (const ROW_RIGHT& right : kept) UncountRight(right);
    for (const ROW_RIGHT& right : rights) CountRight(right);
    if (rights.empty()) rights_.erase(element);
    else kept = std::move(rights);
}

CNERowRights::ROW_RIGHT CNERowRights::MeasureRow(const CNEDocSetting& settings, INETextMeasurer& measurer,
                                                 const RowInfo& info, NE_COLUMN_WIDTHS& widths) {
    ++measured_rows_;
    const int32_t x = gGetElementIndent(settings, info.element);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        RowCell cells[kNEMaxRowCells];
        if (gBuildRowCells(info, cells, false, -1, nullptr) <= 0) return {};
        const std::u16string& text = cells[0].text;
        // try_emplace finds a width measured earlier, so a text that repeats on many lines, or
        // across passes, is measured only once.
        auto [at, added] = line_widths_.try_emplace(text, 0);
        if (added)
            at->second = int32_t(std::min<int64_t>(gMeasureNELongText(measurer, text.c_str(), int64_t(text.size())),
                                                   INT32_MAX));
        // Indent 40 and width 500 give fixed 340, because the line never wraps narrower than 300,
        // and text 540.
        return {x + std::min(at->second, kNEMinWrapWidth), x + at->second};
    }
    int32_t lefts[kNEMaxRowCells], rights[kNEMaxRowCells];
    // The caller shares `widths` across a table's rows, so its columns are measured once. The row
    // ends at its widest cell's right edge.
    const int n = gGetCellEdges(measurer, settings, info, x, x, widths, lefts, rights);
    int32_t right = 0;
    for (int i = 0; i < n; ++i) right = std::max(right, rights[i]);
    return {right, 0};
}

void CNERowRights::MeasureAll(const CNEPrgDocData& data, const CNEDocSetting& settings, INETextMeasurer& measurer) {
    rights_.clear();
    edges_.clear();
    text_edges_.clear();
    // Lines typed over and gone are dropped now and then: once the cache
    // holds twice as many lines as the document has rows.
    if (line_widths_.size() > size_t(2 * data.GetRowCount() + 1000)) line_widths_.clear();
    NE_COLUMN_WIDTHS widths;  // a table's columns, measured once for its rows
    RowInfo info;
    for (bool ok = data.GetRowInfo(0, info); ok; ok = data.NextRow(info)) {
        if (!info.element) continue;
        const ROW_RIGHT right = MeasureRow(settings, measurer, info, widths);
        rights_[info.element].push_back(right);
        CountRight(right);
    }
    valid_ = true;
}

void CNERowRights::MeasureElement(const CNEPrgDocData& data, const CNEDocSetting& settings,
                                  INETextMeasurer& measurer, const CPrgElement* element) {
    // A statement's operand has no row of its own: its statement's line shows it.
    const CPrgElement* shown = element;
    while (shown && shown->GetFirstRow() < 0) shown = shown->GetParentElement();
    if (!shown) return;
    std::vector<const CPrgElement*> table;
    CollectRowRightTable(shown, table);
    // The table's rows follow one another from its first shown element's
    // first row (header rows and a method's return rows included).
    int64_t first = -1;
    for (const CPrgElement* e : table)
        if (e->GetFirstRow() >= 0 && (first < 0 || e->GetFirstRow() < first)) first = e->GetFirstRow();
    if (first < 0) return;
    std::vector<std::vector<ROW_RIGHT>> rows(table.size());
    NE_COLUMN_WIDTHS widths;
    RowInfo info;
    for (bool ok = data.GetRowInfo(first, info); ok; ok = data.NextRow(info)) {
        const auto at = std::find(table.begin(), table.end(), info.element);
        // The walk stops at the first row of an element outside the table. A table element with no
        // row in that run gets an empty list, and SetRights then drops its entry.
        if (at == table.end()) break;
        rows[size_t(at - table.begin())].push_back(MeasureRow(settings, measurer, info, widths));
    }
    for (size_t i = 0; i < table.size(); ++i) SetRights(table[i], std::move(rows[i]));
}

int32_t CNERowRights::GetContentRight(const CNEPrgDocData& data, const CNEDocSetting& settings,
                                      INETextMeasurer& measurer, int32_t text_limit) {
    std::vector<uint64_t> changed;
    // Every row is measured when the edges were invalidated or when the document cannot name its
    // changes since serial_.
    if (!valid_ || !data.GetRowChangesSince(serial_, changed)) {
        MeasureAll(data, settings, measurer);
    } else {
        std::sort(changed.begin(), changed.end());
        // Duplicate ids are removed so that each table is measured once. Ids with no element found
        // are skipped.
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        for (uint64_t id : changed)
            if (const CPrgElement* element = data.FindElementById(id))
                MeasureElement(data, settings, measurer, element);
    }
    serial_ = data.GetRowChangeSerial();
    const int32_t fixed = edges_.empty() ? 0 : edges_.rbegin()->first;
    // The limit is applied only here, so the stored edges do not depend on the window. With fixed
    // 340, text 540 and limit 400, the answer is max(340, 400) = 400.
    const int32_t text = text_edges_.empty() ? 0 : std::min(text_edges_.rbegin()->first, text_limit);
    return std::max(fixed, text);
}
