#include "editor/core/rowmetrics.h"

#include "editor/core/nesettings.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

bool IsHeaderRow(int32_t kind) { return kind >= NE_ROW_PACKAGE_HEADER && kind <= NE_ROW_LOCAL_VARIABLE_HEADER; }

const CPrgElement* Previous(const CPrgElement* element, int64_t index) {
    const CPrgElementGroup* group = element->GetParentGroup();
    return (group && index > 0 && index <= group->GetCount()) ? group->GetElementAt(index - 1) : nullptr;
}

}  // namespace

int32_t gGetSeparatorStyle(const CNEDocSetting& settings, const CPrgElement* element, int64_t index) {
    const CPrgElement* previous = Previous(element, index);
    if (!previous) return 0;
    if (previous->GetType() == PRG_PACKAGE && settings.GetSwitch(NE_SWITCH_PACKAGE_SEPARATOR)) return 24;
    if (previous->GetType() == PRG_CLASS && settings.GetSwitch(NE_SWITCH_CLASS_SEPARATOR)) return 25;
    if ((previous->GetType() == PRG_METHOD || element->GetType() == PRG_METHOD) &&
        settings.GetSwitch(NE_SWITCH_METHOD_SEPARATOR))
        return 29;
    return 0;
}

int32_t gGetSpaceAbove(const CNEDocSetting& settings, const CPrgElement* element, int64_t index) {
    const CPrgElement* parent = element->GetParentElement();
    if (parent && parent->GetType() == PRG_METHOD && element->GetParentGroupIndex() == 0 && index == 0) return 0;
    const int32_t small = settings.GetLayoutNumber(NE_LAYOUT_SMALL_GAP);
    if (parent && parent->GetType() != PRG_CLASS) return small;
    const CPrgElement* previous = Previous(element, index);
    if (element->GetType() == PRG_COMMENT && previous && previous->GetType() == PRG_COMMENT) return small;
    const int32_t gap = settings.GetLayoutNumber(NE_LAYOUT_SEPARATOR_GAP);
    return gGetSeparatorStyle(settings, element, index) ? 2 * gap : gap;
}

int32_t gGetTextAreaLeft(const CNEDocSetting& settings, const CPrgDocData* document) {
    return settings.GetLineNumberWidth(document) + kNETextAreaGap;
}

int32_t gGetElementIndent(const CNEDocSetting& settings, const CPrgElement* element) {
    const int32_t unit = settings.GetLayoutNumber(NE_LAYOUT_INDENT_UNIT);
    int32_t x = gGetTextAreaLeft(settings, element->GetDocument());
    const CPrgElement* parent = element->GetParentElement();
    if (!parent) return x;
    x += unit;  // inside a parent element
    bool in_method = false;
    for (const CPrgElement* p = parent; p && p->GetType() != PRG_CLASS; p = p->GetParentElement()) {
        x += unit;
        if (p->GetType() == PRG_METHOD) in_method = true;
    }
    if (in_method) x += settings.GetLayoutNumber(NE_LAYOUT_METHOD_INDENT) + 14;
    return x;
}

int32_t gGetRowSpaceAbove(const CNEDocSetting& settings, const RowInfo& info) {
    if (!info.element) return 0;
    if (IsHeaderRow(info.row_kind) || info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT)
        return gGetSpaceAbove(settings, info.element, info.index);
    return 0;
}

int32_t gGetNEWrapWidth(const NE_TEXT_WRAP& wrap, int32_t x) {
    const int32_t widest = wrap.measurer ? wrap.measurer->GetMaxCharWidth() : 0;
    const int32_t width = wrap.client_width - x - widest;
    return width > kNEMinWrapWidth ? width : kNEMinWrapWidth;
}

std::vector<int64_t> gWrapNETextLine(INETextMeasurer& measurer, const char16_t* text, int64_t length,
                                     int32_t width) {
    std::vector<int64_t> ends;
    int64_t start = 0;
    while (length - start > 0 && measurer.MeasureText(text + start, length - start) > width) {
        // The most characters from the start that fit (one at least).
        int64_t lo = start + 1, hi = length;
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo + 1) / 2;
            if (measurer.MeasureText(text + start, mid - start) <= width) lo = mid;
            else hi = mid - 1;
        }
        int64_t end = lo;
        // Not between the halves of a pair.
        if (end < length && end - start > 1 && text[end] >= 0xDC00 && text[end] <= 0xDFFF &&
            text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
            --end;
        // After the last blank that fits, when there is one.
        for (int64_t i = end; i > start + 1; --i)
            if (text[i - 1] == u' ') {
                end = i;
                break;
            }
        ends.push_back(end);
        start = end;
    }
    if (ends.empty() || ends.back() != length) ends.push_back(length);
    return ends;
}

std::vector<int64_t> gWrapNERow(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap) {
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    if (!text_row || !wrap || !wrap->measurer || !info.element) return {0};
    RowCell cells[kNEMaxRowCells];
    if (gBuildRowCells(info, cells, false, 0, nullptr) <= 0) return {0};
    const std::u16string& text = cells[0].text;
    return gWrapNETextLine(*wrap->measurer, text.c_str(), int64_t(text.size()),
                           gGetNEWrapWidth(*wrap, gGetElementIndent(settings, info.element)));
}

int64_t gGetNEWrappedLineOf(const std::vector<int64_t>& ends, int64_t character) {
    for (size_t i = 0; i + 1 < ends.size(); ++i)
        if (character < ends[i]) return int64_t(i);
    return ends.empty() ? 0 : int64_t(ends.size()) - 1;
}

int32_t gGetRowHeight(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap) {
    const int32_t line = settings.GetFontHeight();
    int32_t height = gGetRowSpaceAbove(settings, info);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        const int64_t lines = wrap && wrap->measurer ? int64_t(gWrapNERow(settings, info, wrap).size()) : 1;
        return height + int32_t(lines) * (line + kNEWrappedLineGap) - kNEWrappedLineGap;
    }
    height += line + 2 * settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    if (!IsHeaderRow(info.row_kind) && info.line == info.entry_rows - 1) height += 1;
    return height;
}

int gGetCellEdges(INETextMeasurer& measurer, const CNEDocSetting& settings, const RowInfo& info, int32_t x,
                  int32_t text_right, NE_COLUMN_WIDTHS& widths, int32_t* lefts, int32_t* rights) {
    if (!info.element) return 0;
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(info.row_kind, &kinds);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        lefts[0] = x;
        rights[0] = text_right > x ? text_right : x;
        return n;
    }
    gComputeColumnWidths(measurer, settings, info, widths);
    const int32_t pad = settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    int32_t left = x;
    for (int i = 0; i < n; ++i) {
        const int32_t kind = kinds[i];
        const int32_t column = widths.widths[kind];
        lefts[i] = left;
        if (column <= 0) {
            rights[i] = left;
            continue;
        }
        const bool resizable = kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE ||
                               kind == NE_CELL_RETURN_REMARK_LABEL;
        rights[i] = left + 2 * pad + column + (resizable ? 2 : 0);
        left = rights[i] + 1;
    }
    return n;
}

int32_t gGetCellTextLeft(const CNEDocSetting& settings, const RowInfo& info, int32_t cell_left, int cell) {
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) return cell_left;
    const int32_t left = cell_left + settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    return cell == 0 && IsHeaderRow(info.row_kind) ? left + kNEHeaderIconRoom : left;
}

int32_t gGetCellButtonLeft(const CNEDocSetting& settings, int32_t cell_right) {
    return cell_right - settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X) - kNECellButtonSize;
}

int32_t gGetCellButtonTop(const CNEDocSetting& settings, const RowInfo& info, int32_t row_top) {
    const int32_t above = gGetRowSpaceAbove(settings, info);
    return row_top + above + (gGetRowHeight(settings, info) - above - kNECellButtonSize) / 2;
}

int32_t gGetCaretTextRoom(int32_t column, bool button) {
    return column - 2 - (button ? kNEValueButtonTextRoom : 0);
}

int64_t gGetCharacterAt(INETextMeasurer& measurer, const char16_t* text, int64_t length, int32_t x) {
    if (x <= 0 || length <= 0) return 0;
    int32_t previous = 0;
    for (int64_t i = 1; i <= length; ++i) {
        const int32_t width = measurer.MeasureText(text, i);
        if (width >= x) return (x - previous) * 2 < (width - previous) ? i - 1 : i;
        previous = width;
    }
    return length;
}
