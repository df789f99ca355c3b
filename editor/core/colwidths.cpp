// Column widths of the definition tables.
#include <algorithm>
#include <vector>

#include "editor/core/nesettings.h"
#include "editor/core/rowlayout.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

// Padding that a value column gets beyond its widest text.
constexpr int32_t kValueExtra = 26;
// Padding added to a caption's label width in the name column, and to the widest category label in
// the category column.
constexpr int32_t kNameExtra = 20;

// The rows that share one set of column widths; the first element also serves as the key that
// marks which table the widths were computed for.
struct Table {
    std::vector<const CPrgElement*> elements;
    const CPrgElement* owner = nullptr;  // the element whose kind decides the columns
};

// Fills `table` by element kind and returns false, leaving it untouched, for kinds that have no
// definition table. A package or class stands alone; a method takes its parameters with it; a
// constant or variable takes the unbroken run of same-kind siblings around it.
bool CollectTable(const CPrgElement* e, Table& table) {
    const CPrgElementGroup* group = e->GetParentGroup();
    switch (e->GetType()) {
    case PRG_PACKAGE:
    case PRG_CLASS:
        table.elements.push_back(e);
        table.owner = e;
        return true;
    case PRG_METHOD: {
        table.elements.push_back(e);
        table.owner = e;
        // A method without a parameter group makes a table of one row.
        if (const CPrgElementGroup* params = e->GetChildGroup(0))
            for (int64_t i = 0; i < params->GetCount(); ++i) table.elements.push_back(params->GetElementAt(i));
        return true;
    }
    case PRG_CONSTANT:
    case PRG_VARIABLE: {
        const CPrgElement* parent = e->GetParentElement();
        // A variable or constant in a method's group 0 is a parameter, so it shares its method's
        // table and widths.
        if (parent && parent->GetType() == PRG_METHOD && group && group->GetIndexInParent() == 0)
            return CollectTable(parent, table);
        table.owner = e;
        if (!group) {
            table.elements.push_back(e);
            return true;
        }
        // Example: sibling kinds V V C V V V with `e` at index 4 widen to begin 3 and end 6,
        // giving three rows; the constant at index 2 stops the run.
        int64_t index = group->IndexOfElement(e);
        int64_t begin = index, end = index + 1;
        while (begin > 0 && group->GetElementAt(begin - 1)->GetType() == e->GetType()) --begin;
        while (end < group->GetCount() && group->GetElementAt(end)->GetType() == e->GetType()) ++end;
        for (int64_t i = begin; i < end; ++i) table.elements.push_back(group->GetElementAt(i));
        return true;
    }
    default:
        return false;
    }
}

// Picks the name column's caption by kind first, then by role for constants and variables; any
// role not listed falls back to the local variable caption.
int32_t NameCaption(const CPrgElement* owner) {
    switch (owner->GetType()) {
    case PRG_PACKAGE: return NE_LABEL_PACKAGE_NAME;
    case PRG_CLASS: return NE_LABEL_CLASS_NAME;
    case PRG_METHOD: return NE_LABEL_METHOD_NAME;
    default: break;
    }
    switch (owner->GetRole()) {
    case PRG_ROLE_MEMBER_CONSTANT: return NE_LABEL_CONSTANT_NAME;
    case PRG_ROLE_LOCAL_CONSTANT: return NE_LABEL_LOCAL_CONSTANT_NAME;
    case PRG_ROLE_MEMBER_VARIABLE: return NE_LABEL_MEMBER_VARIABLE_NAME;
    case PRG_ROLE_PARAMETER: return NE_LABEL_PARAMETER_NAME;
    default: return NE_LABEL_LOCAL_VARIABLE_NAME;
    }
}

}  // namespace

// Returns false with `out` unchanged when the row has no element or no table. When `out` already
// carries the same key, it returns true at once and keeps the earlier widths without measuring
// again.
bool gComputeColumnWidths(INETextMeasurer& m, const CNEDocSetting& settings, const RowInfo& info,
                          NE_COLUMN_WIDTHS& out) {
    if (!info.element) return false;
    Table table;
    if (!CollectTable(info.element, table)) return false;
    // Every path that returns true pushes at least one element, so `front()` is never taken on an
    // empty table.
    const CPrgElement* key = table.elements.front();
    if (out.key == key) return true;

    NE_COLUMN_WIDTHS w;
    w.key = key;
    // A cap of zero or less means no cap, and it limits only the two value columns.
    const int32_t cap = settings.GetLayoutNumber(NE_LAYOUT_MAX_COLUMN_WIDTH);
    auto label = [&](int32_t index) { return settings.GetLabelWidth(index); };
    auto capped = [&](int32_t width) { return cap > 0 ? std::min(width, cap) : width; };

    // Long texts (a remark or a value of many characters) are measured
    // once, until they change.
    CNETextWidths& widths = settings.GetCellTextWidths();
    auto text = [&](const char16_t* t) { return widths.Measure(m, t, false); };
    auto lines = [&](const char16_t* t) { return widths.Measure(m, t, true); };
    int32_t name = 0, type = 0, base = 0, attr_name = 0, remark = 0, flags = 0;
    int32_t value_text = 0, attr_value_text = 0, value_stored = 0, attr_value_stored = 0;
    for (const CPrgElement* e : table.elements) {
        name = std::max(name, text(e->GetText()));
        type = std::max(type, text(e->GetDataTypeText()));
        if (e->GetType() == PRG_CLASS) base = std::max(base, text(e->GetRemarkText()));
        if (e->GetType() == PRG_CONSTANT || e->GetType() == PRG_VARIABLE)
            value_text = std::max(value_text, text(e->GetRemarkText()));
        for (int64_t i = 0; i < e->GetShownAttributeCount(); ++i) {
            const PRG_ELEMENT_ATTR* a = e->GetAttributeAt(i);
            attr_name = std::max(attr_name, text(a->GetName()));
            attr_value_text = std::max(attr_value_text, text(a->GetValue()));
        }
        remark = std::max(remark, lines(e->GetCommentText()));
        if (e->GetType() == PRG_METHOD) remark = std::max(remark, lines(e->GetRemarkText()));
        // A stored width wins over the measured one. Example: a value text of 80 with nothing
        // stored gives 80 + 26 = 106; a cap of 100 cuts that to 100, and the column is still never
        // narrower than its label.
        value_stored = std::max(value_stored, settings.GetStoredColumnWidth(e, NE_CELL_INITIAL_VALUE));
        attr_value_stored = std::max(attr_value_stored, settings.GetStoredColumnWidth(e, NE_CELL_ATTR_VALUE));
    }
    // The three flag columns each fit whichever of the true and false labels is wider, and also
    // their own caption.
    flags = std::max(label(NE_LABEL_TRUE), label(NE_LABEL_FALSE));

    int32_t* c = w.widths;
    c[NE_CELL_NAME] = std::max(name, label(NameCaption(table.owner)) + kNameExtra);
    // A method's return row shows its caption in the name column.
    if (table.owner->GetType() == PRG_METHOD) c[NE_CELL_NAME] = std::max(c[NE_CELL_NAME], label(NE_LABEL_RETURN_TYPE));
    c[NE_CELL_TYPE] = std::max(type, label(NE_LABEL_TYPE));
    c[NE_CELL_BASE_CLASS] = std::max(base, label(NE_LABEL_BASE_CLASS));
    c[NE_CELL_ATTR_NAME] = std::max(attr_name, label(NE_LABEL_ATTR_NAME));
    c[NE_CELL_INITIAL_VALUE] =
        std::max(capped(value_stored > 0 ? value_stored : value_text + kValueExtra), label(NE_LABEL_INITIAL_VALUE));
    c[NE_CELL_ATTR_VALUE] = std::max(
        capped(attr_value_stored > 0 ? attr_value_stored : attr_value_text + kValueExtra), label(NE_LABEL_ATTR_VALUE));
    c[NE_CELL_REMARK] = std::max(remark, label(NE_LABEL_REMARK));
    int32_t category = label(NE_LABEL_CATEGORY);
    // Takes the widest label in the index range from the normal category through the receive-event
    // category, including the column caption.
    for (int32_t k = NE_LABEL_CATEGORY_NORMAL; k <= NE_LABEL_CATEGORY_RECEIVE_EVENT; ++k)
        category = std::max(category, label(k));
    c[NE_CELL_CATEGORY] = category + kNameExtra;
    c[NE_CELL_PUBLIC] = std::max(flags, label(NE_LABEL_PUBLIC));
    c[NE_CELL_STATIC] = std::max(flags, label(NE_LABEL_STATIC));
    c[NE_CELL_REFERENCE] = std::max(flags, label(NE_LABEL_REFERENCE));
    // A method's return rows line up with its table.
    const int32_t pad = settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    c[NE_CELL_RETURN_TYPE_LABEL] = c[NE_CELL_NAME];
    // The return remark label spans the attribute name and value columns plus two cell paddings
    // and one more unit. Example: 60 + 120 + 2 × 4 + 1 = 189.
    c[NE_CELL_RETURN_REMARK_LABEL] = c[NE_CELL_ATTR_NAME] + c[NE_CELL_ATTR_VALUE] + 2 * pad + 1;
    c[NE_CELL_RETURN_REMARK] = c[NE_CELL_REMARK];
    // `out` is written only here, as a whole, so a failed call never leaves it half filled.
    out = w;
    return true;
}
