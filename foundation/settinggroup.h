// The base of every settings group: a group id, a display name, a class
// identity by name, and static item tables through which the host reads and
// writes the group's members as rows of a text property table and shows them
// in the settings dialog.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/object.h"
#include "foundation/propvalue.h"

class CEditingPropTable;
class CTextPropertyTable;

// Value kinds of an item.
enum : int32_t {
    SETTING_KIND_INT = 0,
    SETTING_KIND_REAL = 1,
    SETTING_KIND_BOOL = 2,
    SETTING_KIND_TEXT = 3,
};

// Editor kinds of an item (the grid knows further ones). Only the colour
// picker changes the text form: an integer is stored as "#" and six
// hexadecimal digits of its low 24 bits.
enum : int32_t {
    SETTING_EDITOR_PLAIN = 0,
    SETTING_EDITOR_COLOUR = 2,
};

// Item flags.
enum : uint32_t {
    SETTING_FLAG_READ_ONLY = 1u << 0,       // shown disabled, never written back
    SETTING_FLAG_HIDDEN = 1u << 1,          // not shown
    SETTING_FLAG_PICK_FROM_MINUS_1 = 1u << 2,  // integer pick lists number from -1
    SETTING_FLAG_FIXED_PITCH_FONT = 1u << 3,   // font items offer fixed-pitch fonts only
};

// Moves the value between the group's member and a PROPERTY_VALUE. A getter
// frees what the value held before it stores its own.
using SettingGetter = void (*)(CEditingPropTable* group, PROPERTY_VALUE& value);
using SettingSetter = void (*)(CEditingPropTable* group, const PROPERTY_VALUE& value);
// Fills a list of choice texts (cleared first); answers their count.
using SettingChoiceListProvider = int64_t (*)(CEditingPropTable* group, CMemBlockArray& list);
// The choice text of one index of an integer pick list; "" ends the list.
using SettingChoiceProvider = void (*)(CEditingPropTable* group, int32_t index, CMemBuffer& text);
// Whether the item can be edited now.
using SettingEnabler = bool (*)(CEditingPropTable* group);
// Edits a text item in a dialog of its own (editor is the in-place editor's
// window or null); true when the text was accepted.
using SettingTextEditor = bool (*)(CEditingPropTable* group, CMemBuffer& text, void* editor);

// One setting of a group, written with designated initializers. A table of
// them ends with a record whose key is null.
struct SETTING_ITEM {
    const char16_t* key = nullptr;          // e.g. u"color.text"
    uint32_t key_hash = 0;                  // gNameHash of the key
    const char16_t* caption = nullptr;
    const char16_t* description = nullptr;
    int32_t value_kind = SETTING_KIND_INT;  // SETTING_KIND_*
    int32_t editor_kind = SETTING_EDITOR_PLAIN;  // SETTING_EDITOR_* and the grid's further kinds
    SettingGetter getter = nullptr;
    SettingSetter setter = nullptr;
    SettingChoiceListProvider choice_list = nullptr;  // text pick lists
    const char16_t* category = nullptr;     // caption of the grid category, null or "" for none
    uint32_t flags = 0;                     // SETTING_FLAG_*
    SettingEnabler enabler = nullptr;
    SettingTextEditor text_editor = nullptr;
    SettingChoiceProvider choice = nullptr;  // integer pick lists
    const char16_t* list_text = nullptr;    // pick-list choices, each ended by 0, the list by ""; or a file filter
};

// Getter and setter callbacks of plain members of a group class G: one
// instantiation per member. A setter changes the member only when the value
// differs.
template <class G, int32_t G::*M>
void gGetSettingInt(CEditingPropTable* g, PROPERTY_VALUE& v) {
    v.SetInt(static_cast<G*>(g)->*M);
}
template <class G, int32_t G::*M>
void gSetSettingInt(CEditingPropTable* g, const PROPERTY_VALUE& v) {
    int32_t& member = static_cast<G*>(g)->*M;
    int32_t n = gPropertyValueToInt(v);
    if (member != n) member = n;
}
template <class G, bool G::*M>
void gGetSettingBool(CEditingPropTable* g, PROPERTY_VALUE& v) {
    v.SetBool(static_cast<G*>(g)->*M);
}
template <class G, bool G::*M>
void gSetSettingBool(CEditingPropTable* g, const PROPERTY_VALUE& v) {
    bool& member = static_cast<G*>(g)->*M;
    bool on = gPropertyValueToBool(v);
    if (member != on) member = on;
}
template <class G, CMemBuffer G::*M>
void gGetSettingText(CEditingPropTable* g, PROPERTY_VALUE& v) {
    gPropertyValueSetTextCopy(v, (static_cast<G*>(g)->*M).GetText());
}

// One row of an item table; the key's hash is filled in.
inline SETTING_ITEM gMakeSettingItem(const char16_t* key, const char16_t* caption, const char16_t* description,
                                     int32_t value_kind, int32_t editor_kind, SettingGetter getter,
                                     SettingSetter setter, const char16_t* category = nullptr,
                                     SettingChoiceListProvider choice_list = nullptr,
                                     const char16_t* list_text = nullptr) {
    SETTING_ITEM item{};
    item.key = key;
    item.key_hash = key ? gNameHash(key) : 0;
    item.caption = caption;
    item.description = description;
    item.value_kind = value_kind;
    item.editor_kind = editor_kind;
    item.getter = getter;
    item.setter = setter;
    item.category = category;
    item.choice_list = choice_list;
    item.list_text = list_text;
    return item;
}

class CEditingPropTable : public CCommonBaseWithDestroyer {
public:
    // Copies both texts (null or "" leave them empty).
    CEditingPropTable(const char16_t* group_id, const char16_t* display_name);
    CEditingPropTable(const CEditingPropTable&) = delete;
    CEditingPropTable& operator=(const CEditingPropTable&) = delete;
    ~CEditingPropTable() override = default;

    static const HASHED_NAME& ClassName() {
        static const HASHED_NAME record = gMakeHashedName("CEditingPropTable");
        return record;
    }
    virtual const HASHED_NAME& GetClassInfo() const { return ClassName(); }
    virtual bool IsKindOf(const HASHED_NAME& name) const { return gIsSameName(name, ClassName()); }
    // A new group of the same class with the same id and display name and
    // the default values.
    virtual CEditingPropTable* Clone() const = 0;
    // Appends the group's item tables (const SETTING_ITEM*) to the list and
    // ends it with null. A subclass appends its tables, then calls the base.
    virtual void GetItemTable(CMemBuffer& tables) const { tables.AppendPointer(nullptr); }

    const char16_t* GetGroupId() const { return group_id_.GetText(); }
    const char16_t* GetDisplayName() const { return display_name_.GetText(); }

    // Adds one row per item to the table's store under the key
    // [prefix.][group id.]item key. With only_changed, items whose value
    // equals the class default (a fresh Clone) are left out.
    void SaveToTable(const char16_t* prefix, CTextPropertyTable& table, bool only_changed);
    // Hands every item that has a row (here or along the table's parent
    // chain) to the item's setter; an item without a row keeps its value.
    void LoadFromTable(const char16_t* prefix, const CTextPropertyTable& table);
    // Takes over the values of another group, item by key (the classes may
    // differ; items of no common key are left alone).
    void CopyFrom(CEditingPropTable& other);
    // True when no listed table holds an item.
    bool HasNoItems() const;

private:
    CMemBuffer group_id_{128};
    CMemBuffer display_name_{128};
};
