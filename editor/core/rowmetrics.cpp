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

int32_t gGetTextAreaLeft(const CNEDocSetting& settings) { return settings.GetLineNumberWidth() + kNETextAreaGap; }

int32_t gGetElementIndent(const CNEDocSetting& settings, const CPrgElement* element) {
    const int32_t unit = settings.GetLayoutNumber(NE_LAYOUT_INDENT_UNIT);
    int32_t x = gGetTextAreaLeft(settings);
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

int32_t gGetRowHeight(const CNEDocSetting& settings, const RowInfo& info) {
    const int32_t line = settings.GetFontHeight();
    int32_t height = gGetRowSpaceAbove(settings, info);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) return height + line;
    height += line + 2 * settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    if (!IsHeaderRow(info.row_kind) && info.line == info.entry_rows - 1) height += 1;
    return height;
}
