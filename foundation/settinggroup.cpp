/*
 * Moves a settings group's items to and from a text property table. Both directions walk the
 * group's null-ended list of item tables, each table ending at an item with a null key, and build
 * each row key from the prefix, the group id and the item key. Saving reads each item through its
 * getter into a scoped value and formats it by value kind. Loading parses the row text by kind and
 * hands the value to the setter. CopyFrom chains the two through a temporary table.
 */
#include "foundation/settinggroup.h"

#include "foundation/numutil.h"
#include "foundation/textproptable.h"

namespace {
// A PROPERTY_VALUE freed when it goes out of scope.
struct ScopedValue {
    PROPERTY_VALUE v = gEmptyPropertyValue();
    ScopedValue() = default;
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    // Frees the value on every path out of the lambdas, including the early returns that skip an
    // item.
    ~ScopedValue() { v.Free(); }
};

// Calls f for every item of every table the group lists.
template <typename F>
void ForEachItem(const CEditingPropTable& group, F f) {
    CMemBuffer tables;
    group.GetItemTable(tables);
    for (int64_t i = 0; i < tables.GetItemCount(); ++i) {
        auto* item = static_cast<const SETTING_ITEM*>(tables.GetPointerAt(i));
        if (!item) break;
        for (; item->key; ++item) f(*item);
    }
}

// prefix + "." when the prefix is not empty, the group id + "." when that is
// not empty, then the item's key.
void RowKey(const char16_t* prefix, const char16_t* group_id, const char16_t* item_key, CMemBuffer& out) {
    // The buffer is reused for every item, so it is cleared first; prefix "ui", group "editor" and
    // key "color.text" give "ui.editor.color.text".
    out.Free();
    if (prefix && *prefix) {
        out.AppendText(prefix);
        out.AppendChar(u'.');
    }
    if (group_id && *group_id) {
        out.AppendText(group_id);
        out.AppendChar(u'.');
    }
    out.AppendText(item_key);
}
}  // namespace

CEditingPropTable::CEditingPropTable(const char16_t* group_id, const char16_t* display_name) {
    group_id_.SetText(group_id);
    display_name_.SetText(display_name);
}

void CEditingPropTable::SaveToTable(const char16_t* prefix, CTextPropertyTable& table, bool only_changed) {
    // The clone holds the class defaults to compare against, and it is destroyed once all items
    // are done.
    CEditingPropTable* defaults = only_changed ? Clone() : nullptr;
    CMemBuffer key;
    ForEachItem(*this, [&](const SETTING_ITEM& item) {
        if (!item.getter) return;
        ScopedValue value;
        item.getter(this, value.v);
        if (defaults) {
            ScopedValue default_value;
            item.getter(defaults, default_value.v);
            // Equals reads only this value's type, so the types are checked first; a getter that
            // gives a different type counts the item as changed.
            if (default_value.v.type == value.v.type && value.v.Equals(default_value.v)) return;
        }
        char16_t buf[kPropertyTextUnits];
        const char16_t* text = buf;
        switch (item.value_kind) {
        case SETTING_KIND_INT: {
            int32_t n = gPropertyValueToInt(value.v);
            // Keeps the low 24 bits as six hex digits: 0x00E1FFFF gives "#E1FFFF", and the high
            // byte of 0xFF000000 is dropped.
            if (item.editor_kind == SETTING_EDITOR_COLOUR) gFormatTextTo(buf, u"#%06X", uint32_t(n) & 0xFFFFFFu);
            else gFormatTextTo(buf, u"%d", n);
            break;
        }
        case SETTING_KIND_REAL:
            // Passes 13 as the digit count, rather than the 8 used by gPropertyValueToText.
            gDoubleToText(gPropertyValueToDouble(value.v), 13, buf, kPropertyTextUnits);
            break;
        case SETTING_KIND_BOOL:
            // Booleans are written as "true" or "false", not as the "1" or "0" of the plain text
            // form.
            text = gPropertyValueToBool(value.v) ? u"true" : u"false";
            break;
        case SETTING_KIND_TEXT:
            text = gPropertyValueToText(value.v, buf);
            break;
        default:
            // An item of any other kind writes no row.
            return;
        }
        RowKey(prefix, GetGroupId(), item.key, key);
        table.Add(key.GetText(), text);
    });
    gDestroy(defaults);
}

void CEditingPropTable::LoadFromTable(const char16_t* prefix, const CTextPropertyTable& table) {
    CMemBuffer key;
    ForEachItem(*this, [&](const SETTING_ITEM& item) {
        if (!item.setter) return;
        RowKey(prefix, GetGroupId(), item.key, key);
        const char16_t* text = gLookupInTableChain(&table, key.GetText());
        if (!text) return;
        ScopedValue value;
        switch (item.value_kind) {
        case SETTING_KIND_INT:
            if (item.editor_kind == SETTING_EDITOR_COLOUR) {
                // "#E1FFFF", "#e1ffff" and "E1FFFF" alike; the digits end at the first other unit
                const char16_t* digits = *text == u'#' ? text + 1 : text;
                value.v.SetInt(int32_t(uint32_t(gParseHexDigits(digits))));
            } else {
                value.v.SetInt(gTextToInt32(text));
            }
            break;
        case SETTING_KIND_REAL:
            value.v.SetDouble(gTextToDouble(text));
            break;
        case SETTING_KIND_BOOL: {
            bool yes = false;
            // yes is set to false before parsing, so the value is always defined.
            gParseBoolText(text, yes);
            value.v.SetBool(yes);
            break;
        }
        case SETTING_KIND_TEXT:
            gPropertyValueSetTextCopy(value.v, text);
            break;
        default:
            return;
        }
        // The setter receives the value before ScopedValue frees it, so a setter must copy any
        // text it keeps.
        item.setter(this, value.v);
    });
}

void CEditingPropTable::CopyFrom(CEditingPropTable& other) {
    CUniqueTextPropertyTable rows;
    // Each group builds keys with its own group id, so an item is copied only when both the group
    // id and the item key match.
    other.SaveToTable(u"", rows, false);
    LoadFromTable(u"", rows);
}

bool CEditingPropTable::HasNoItems() const {
    bool none = true;
    // Any item in any listed table clears the flag.
    ForEachItem(*this, [&](const SETTING_ITEM&) { none = false; });
    return none;
}
