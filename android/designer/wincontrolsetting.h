// Control-class definitions: what the attribute "@安卓.窗口组件.布局配置" of
// a window-component class says about it (its Android class, palette group
// and icon, its design helper and the layout attributes the designer offers),
// and the check every stored attribute value passes.
#pragma once

#include <cstdint>

#include "foundation/membuffer.h"
#include "foundation/sortarray.h"

class CPrgElement;
class IComWinControlHelper;
class CWinControlSetting;

// Attribute flags.
enum : uint64_t {
    DESIGN_ATTR_HIDDEN = 0x1,   // no grid row; values kept and checked
    DESIGN_ATTR_DISCARD = 0x2,  // no grid row; removed from controls
    DESIGN_ATTR_SELF = 0x4,     // applies to controls of the class
    DESIGN_ATTR_CHILD = 0x8,    // applies to children of controls of the class
};

// Class flags.
enum : uint64_t {
    CONTROL_CLASS_CONTAINER = 0x1,
    CONTROL_CLASS_HIDDEN = 0x2,  // not in the palette
};

enum : int32_t {
    DESIGN_DATA_NONE = -1,
    DESIGN_DATA_INT = 0,
    DESIGN_DATA_DOUBLE = 1,
    DESIGN_DATA_BOOLEAN = 2,
    DESIGN_DATA_STRING = 3,
};

enum : int32_t {
    DESIGN_DETAIL_NONE = -1,
    DESIGN_DETAIL_DIM = 0,
    DESIGN_DETAIL_FONT_SIZE = 1,
    DESIGN_DETAIL_FRAC = 2,
    DESIGN_DETAIL_COLOR = 3,
    DESIGN_DETAIL_ENUM = 4,
    DESIGN_DETAIL_FLAGS = 5,
    DESIGN_DETAIL_DRAWABLE_RES_FILE = 6,
};

// Answers of the SetProperty operations.
enum : int32_t {
    DESIGN_KEY_OK = 0,
    DESIGN_KEY_UNKNOWN = 1,
    DESIGN_KEY_NO_CONVENTIONAL_NAME = 2,
    DESIGN_KEY_BAD_VALUE = 3,
};

// "ctrl_id" and "parent_id", the keys the control tree keeps for itself.
bool gIsReservedAttrName(const char16_t* text);
// A program name: 1 to 64 units, a letter or a unit from U+0080 first, then
// those, digits and '_'.
bool gIsProgramName(const char16_t* text);
// '#' and 3, 4, 6 or 8 hexadecimal digits; the colour as 0x00BBGGRR (alpha
// ignored; a 3- or 4-digit nibble n gives n * 255 / 15). Anything else fails
// and gives 0xFFFFFF.
bool gParseColourText(const char16_t* text, uint32_t& colour);
// "#RRGGBB" with upper-case digits.
const char16_t* gFormatColourText(uint32_t colour, CMemBuffer& out);

// A named entry shown to the user.
class CDesignName : public CCommonBaseWithDestroyer {
public:
    int32_t SetProperty(const char16_t* key, const char16_t* value, IComWinControlHelper* helper);
    bool Validate(CMemBuffer& error) const;

    CHashedText name;  // ASCII dotted identifier
    CMemBuffer shown_name;
    CMemBuffer desc;
};

// One layout attribute of a class.
class CWinControlDesignAttr : public CCommonBaseWithDestroyer {
public:
    int32_t SetProperty(const char16_t* key, const char16_t* value, CDesignName*& current_item,
                        IComWinControlHelper* helper);
    bool Validate(CMemBuffer& error) const;
    bool IsValidValue(const char16_t* text) const;
    // Index of the item named `text`; -1 for a null or empty text or none.
    int64_t FindItem(const char16_t* text) const;

    const char16_t* GetName() const { return names.name.GetText(); }
    uint32_t GetNameHash() const { return names.name.GetHash(); }
    const char16_t* GetDefaultValue() const { return default_value.GetText(); }
    int64_t GetItemCount() const { return items.GetCount(); }
    CDesignName* GetItem(int64_t i) const { return items.GetAt(i); }

    CWinControlSetting* owner = nullptr;
    uint64_t flags = 0;
    int32_t data_type = DESIGN_DATA_NONE;
    int32_t detail_type = DESIGN_DETAIL_NONE;
    CDesignName names;
    int64_t min_value = -2147483648LL;
    int64_t max_value = 2147483647LL;
    CMemBuffer default_value;
    CMemObjectArray<CDesignName> items;
};

// One window-component class.
class CWinControlSetting : public CCommonBaseWithDestroyer {
public:
    CWinControlSetting() = default;
    CWinControlSetting(const CWinControlSetting&) = delete;
    CWinControlSetting& operator=(const CWinControlSetting&) = delete;

    // Fills the setting from one definition text; on failure the setting is
    // cleared and `error` holds one formatted message.
    static bool ParseDefinition(CWinControlSetting& setting, const char16_t* base_folder, const char16_t* text,
                                CPrgElement* class_element, bool is_container,
                                IComWinControlHelper* const* helpers, int64_t helper_count, CMemBuffer& error);
    bool Validate(CMemBuffer& error) const;
    void Clear();
    // Exchanges every field, re-pointing the owners of the attributes.
    void SwapWith(CWinControlSetting& other);
    // Along the setting and its `next` chain, the first attribute with the
    // name whose flags share a bit with the mask.
    static CWinControlDesignAttr* FindDesignAttr(const CWinControlSetting* setting, const char16_t* name,
                                                 uint32_t hash, uint64_t mask);

    // The class element's name ("" without one).
    const char16_t* GetClassName() const;
    bool IsContainer() const { return (flags & CONTROL_CLASS_CONTAINER) != 0; }
    int64_t GetAttrCount() const { return attrs.GetCount(); }
    CWinControlDesignAttr* GetAttr(int64_t i) const { return attrs.GetAt(i); }

    uint64_t flags = 0;
    CPrgElement* class_element = nullptr;
    CHashedText native_class;
    CMemBuffer category;
    CMemBuffer icon;
    IComWinControlHelper* helper = nullptr;
    CMemObjectArray<CWinControlDesignAttr> attrs;
    CWinControlSetting* next = nullptr;  // not owned
};

// Owned settings ordered by category text.
class CAutoDestroyWinControlSettingArray : public CSortArray<CWinControlSetting*> {
public:
    CAutoDestroyWinControlSettingArray() = default;
    ~CAutoDestroyWinControlSettingArray() override { Clear(); }
    int Compare(CWinControlSetting* const* a, CWinControlSetting* const* b) const override;
    // Takes the setting over.
    int64_t AddSetting(CWinControlSetting* setting) { return Insert(setting, false); }
    // Destroys every setting and frees the storage.
    void Clear();
    // The setting whose class element is `element`; null when none.
    CWinControlSetting* FindByClass(const CPrgElement* element) const;
};
