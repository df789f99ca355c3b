/*
 * Parses and checks the text definitions that describe designer control classes. ParseDefinition
 * loads a definition as a key/value table, first resolves its "helper" rows against the supplied
 * helpers, then turns each "self.attr" or "child.attr" group into a CWinControlDesignAttr (whose
 * "item" rows become CDesignName entries) and hands every other key to ApplyClassKey. The finished
 * setting then runs its Validate, which calls the attributes' and items' Validate in turn and
 * reports the first problem through gSetDesignerError. The colour helpers convert between "#" hex
 * text and a value with red in the low byte, and the settings array owns and looks up the parsed
 * settings.
 */
#include "android/designer/wincontrolsetting.h"

#include "android/designer/controlhelper.h"
#include "android/designer/dsgmessages.h"
#include "foundation/numutil.h"
#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"
#include <utility>
#include "android/designer/elementaccess.h"

namespace {

// WordIndex stores a word's position in these tables as-is as the data or detail type, so the
// order here sets the stored codes.
const char16_t* const kDataTypes[] = {u"int", u"double", u"boolean", u"string"};
const char16_t* const kDetailTypes[] = {u"dim",  u"font_size", u"frac", u"color",
                                        u"enum", u"flags",     u"drawable_res_file"};

// A null pointer compares as an empty string, so null and u"" are equal here and everywhere this
// is used.
bool SameOrBothEmpty(const char16_t* a, const char16_t* b) { return gTextCmp(a ? a : u"", b ? b : u"") == 0; }

template <size_t N>
int32_t WordIndex(const char16_t* const (&words)[N], const char16_t* value) {
    for (size_t i = 0; i < N; ++i)
        if (SameOrBothEmpty(words[i], value)) return int32_t(i);
    return -1;
}

// Accepts ASCII digits and both letter cases; HexValue below assumes its input already passed this
// test.
bool IsHexDigit(char16_t c) { return gIsAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

int HexValue(char16_t c) {
    if (gIsAsciiDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return c - u'A' + 10;
}

// Number of hexadecimal digits after '#' when the whole text is that form,
// else -1.
int64_t ColourDigits(const char16_t* text) {
    // A lone "#" gives 0 digits, and any non-hex character, including a space, gives -1.
    if (!text || text[0] != u'#') return -1;
    int64_t n = 0;
    for (const char16_t* p = text + 1; *p; ++p, ++n)
        if (!IsHexDigit(*p)) return -1;
    return n;
}

}  // namespace

bool gIsReservedAttrName(const char16_t* text) { return SameOrBothEmpty(text, u"ctrl_id") || SameOrBothEmpty(text, u"parent_id"); }

bool gIsProgramName(const char16_t* text) { return gIsValidName(text); }

// On success red lands in the low byte: "#1A2B3C" gives r=26, g=43, b=60 and colour 0x3C2B1A. Null
// text is not dereferenced because ColourDigits answers -1 for it.
bool gParseColourText(const char16_t* text, uint32_t& colour) {
    const int64_t n = ColourDigits(text);
    uint32_t r = 0, g = 0, b = 0;
    const char16_t* d = text ? text + 1 : nullptr;
    // Eight digits carry a leading alpha pair, which is skipped and dropped.
    if (n == 6 || n == 8) {
        if (n == 8) d += 2;
        r = uint32_t(HexValue(d[0]) * 16 + HexValue(d[1]));
        g = uint32_t(HexValue(d[2]) * 16 + HexValue(d[3]));
        b = uint32_t(HexValue(d[4]) * 16 + HexValue(d[5]));
    } else if (n == 3 || n == 4) {
        // Short forms scale each digit to 0..255: "#F80" gives r=15*255/15=255, g=8*255/15=136,
        // b=0; a fourth digit is a leading alpha and is skipped.
        if (n == 4) d += 1;
        r = uint32_t(HexValue(d[0]) * 255 / 15);
        g = uint32_t(HexValue(d[1]) * 255 / 15);
        b = uint32_t(HexValue(d[2]) * 255 / 15);
    } else {
        // Any other length, including 0, 5 or 7 digits, fails and leaves white in colour.
        colour = 0xFFFFFF;
        return false;
    }
    colour = r | (g << 8) | (b << 16);
    return true;
}

// Undoes gParseColourText for the six-digit form, writing the low byte first so 0x3C2B1A becomes
// "#1A2B3C"; alpha is never written.
const char16_t* gFormatColourText(uint32_t colour, CMemBuffer& out) {
    out.Format(u"#%02X%02X%02X", int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    return out.GetText();
}

// --- CDesignName ---

int32_t CDesignName::SetProperty(const char16_t* key, const char16_t* value, IComWinControlHelper* helper) {
    if (!value) value = u"";
    if (SameOrBothEmpty(key, u"name")) {
        // A leading '@' is accepted only when the helper's HELPER_INFO lists the rest of the name;
        // the '@' itself is never stored.
        if (value[0] == u'@') {
            ++value;
            if (!helper) return DESIGN_KEY_NO_CONVENTIONAL_NAME;
            const HELPER_INFO* info = helper->GetHelperInfo();
            if (!info || !gHelperInfoHasName(*info, value)) return DESIGN_KEY_NO_CONVENTIONAL_NAME;
        }
        // Runs after the '@' check, so "@" alone or "@ctrl_id" still fails here as a bad value.
        if (!*value || !gIsAsciiDottedName(value) || gIsReservedAttrName(value)) return DESIGN_KEY_BAD_VALUE;
        name.SetHashedText(value);
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"shown_name")) {
        shown_name.SetText(value);
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"desc")) {
        desc.SetText(value);
        return DESIGN_KEY_OK;
    }
    return DESIGN_KEY_UNKNOWN;
}

bool CDesignName::Validate(CMemBuffer& error) const {
    if (name.IsTextEmpty() || shown_name.IsTextEmpty()) return gSetDesignerError(error, 152);
    if (!gIsAsciiDottedName(name.GetText())) return gSetDesignerError(error, 153, name.GetText());
    if (gIsReservedAttrName(name.GetText())) return gSetDesignerError(error, 154, name.GetText());
    return true;
}

// --- CWinControlDesignAttr ---

int32_t CWinControlDesignAttr::SetProperty(const char16_t* key, const char16_t* value, CDesignName*& current_item,
                                           IComWinControlHelper* helper) {
    if (!value) value = u"";
    // An "item" row starts a new item; current_item is owned by the caller across rows, so later
    // "item.*" rows fill the most recent item.
    if (SameOrBothEmpty(key, u"item")) {
        current_item = new CDesignName;
        items.Add(current_item);
        return DESIGN_KEY_OK;
    }
    // An "item.name" row before any "item" row has no item to fill and is reported as unknown.
    if (gTextStartsWith(key, u"item.")) {
        if (!current_item) return DESIGN_KEY_UNKNOWN;
        return current_item->SetProperty(key + 5, value, helper);
    }
    if (SameOrBothEmpty(key, u"hidden") || SameOrBothEmpty(key, u"discard")) {
        bool on = false;
        if (!gParseBoolText(value, on)) return DESIGN_KEY_BAD_VALUE;
        // A false value leaves the flags untouched; these keys can set their flag but never clear
        // it.
        if (on) flags |= SameOrBothEmpty(key, u"hidden") ? DESIGN_ATTR_HIDDEN : DESIGN_ATTR_DISCARD;
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"data_type")) {
        const int32_t t = WordIndex(kDataTypes, value);
        if (t < 0) return DESIGN_KEY_BAD_VALUE;
        data_type = t;
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"detail_type")) {
        const int32_t t = WordIndex(kDetailTypes, value);
        if (t < 0) return DESIGN_KEY_BAD_VALUE;
        detail_type = t;
        return DESIGN_KEY_OK;
    }
    // Both bounds parse as 64-bit integers; their order is only checked later by Validate.
    if (SameOrBothEmpty(key, u"min_value") || SameOrBothEmpty(key, u"max_value")) {
        int64_t v = 0;
        if (!gParseIntText(value, &v)) return DESIGN_KEY_BAD_VALUE;
        (SameOrBothEmpty(key, u"min_value") ? min_value : max_value) = v;
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"default_value")) {
        default_value.SetText(value);
        return DESIGN_KEY_OK;
    }
    // Keys not handled above go to the name block, which answers DESIGN_KEY_UNKNOWN for anything
    // it does not know either.
    return names.SetProperty(key, value, helper);
}

bool CWinControlDesignAttr::Validate(CMemBuffer& error) const {
    if (!names.Validate(error)) return false;
    const char16_t* name = GetName();
    if (data_type == DESIGN_DATA_NONE) return gSetDesignerError(error, 155, name);
    const bool numeric = data_type == DESIGN_DATA_INT || data_type == DESIGN_DATA_DOUBLE;
    // Boolean and string attributes must keep both bounds at exactly the 32-bit signed limits.
    if (!numeric && (min_value != -2147483648LL || max_value != 2147483647LL))
        return gSetDesignerError(error, 156, name);
    if (max_value < min_value) return gSetDesignerError(error, 157, name, int32_t(min_value), int32_t(max_value));
    // Dimension, font size and fraction details need double data; colour, enum, flags and drawable
    // details need string data; any other detail fits every data type.
    bool fits = true;
    switch (detail_type) {
    case DESIGN_DETAIL_DIM:
    case DESIGN_DETAIL_FONT_SIZE:
    case DESIGN_DETAIL_FRAC:
        fits = data_type == DESIGN_DATA_DOUBLE;
        break;
    case DESIGN_DETAIL_COLOR:
    case DESIGN_DETAIL_ENUM:
    case DESIGN_DETAIL_FLAGS:
    case DESIGN_DETAIL_DRAWABLE_RES_FILE:
        fits = data_type == DESIGN_DATA_STRING;
        break;
    default:
        break;
    }
    if (!fits) return gSetDesignerError(error, 158, name);
    // Enum and flags attributes need at least one item, since IsValidValue can only accept their
    // values through item names.
    if ((detail_type == DESIGN_DETAIL_ENUM || detail_type == DESIGN_DETAIL_FLAGS) && items.GetCount() == 0)
        return gSetDesignerError(error, 159, name);
    // Each item is validated, then compared with every earlier item, so the first duplicate name
    // or shown name is reported against the later item.
    for (int64_t i = 0; i < items.GetCount(); ++i) {
        const CDesignName* item = items.GetAt(i);
        if (!item->Validate(error)) return false;
        for (int64_t k = 0; k < i; ++k) {
            const CDesignName* seen = items.GetAt(k);
            if (SameOrBothEmpty(seen->name.GetText(), item->name.GetText()))
                return gSetDesignerError(error, 170, name, item->name.GetText());
            if (SameOrBothEmpty(seen->shown_name.GetText(), item->shown_name.GetText()))
                return gSetDesignerError(error, 171, name, item->shown_name.GetText());
        }
    }
    // The default is checked last, after the items exist, because IsValidValue may accept it
    // through an item name.
    if (!default_value.IsTextEmpty() && !IsValidValue(default_value.GetText()))
        return gSetDesignerError(error, 160, name, default_value.GetText());
    return true;
}

int64_t CWinControlDesignAttr::FindItem(const char16_t* text) const {
    // Null or empty text never matches, even if an item had an empty name.
    if (!text || !*text) return -1;
    for (int64_t i = 0; i < items.GetCount(); ++i)
        if (SameOrBothEmpty(items.GetAt(i)->name.GetText(), text)) return i;
    return -1;
}

bool CWinControlDesignAttr::IsValidValue(const char16_t* text) const {
    if (!text) text = u"";
    // For every detail except flags, an item name is accepted before the data type is looked at,
    // so an int attribute can still take a named value outside its range.
    if (detail_type != DESIGN_DETAIL_FLAGS && FindItem(text) >= 0) return true;
    switch (data_type) {
    case DESIGN_DATA_INT: {
        int64_t v = 0;
        return gParseIntText(text, &v) && min_value <= v && v <= max_value;
    }
    case DESIGN_DATA_DOUBLE: {
        double v = 0;
        // The small tolerance lets a double that prints a bound slightly off still count as inside
        // it.
        return gParseDoubleText(text, &v) && double(min_value) - 0.000001 <= v && v <= double(max_value) + 0.000001;
    }
    case DESIGN_DATA_BOOLEAN:
        return SameOrBothEmpty(text, u"true") || SameOrBothEmpty(text, u"false");
    case DESIGN_DATA_STRING:
        switch (detail_type) {
        case DESIGN_DETAIL_COLOR: {
            const int64_t n = ColourDigits(text);
            return n == 3 || n == 4 || n == 6 || n == 8;
        }
        case DESIGN_DETAIL_ENUM:
            // Reached only when no item matched at the top, so an enum accepts nothing but item
            // names.
            return false;
        case DESIGN_DETAIL_FLAGS: {
            CMemBlockArray parts;
            // "a|b" is valid only when both "a" and "b" are item names; a split with no parts
            // fails.
            if (gSplitText(text, u"|", parts, true) < 1) return false;
            for (int64_t i = 0; i < parts.GetCount(); ++i)
                if (FindItem(parts.GetTextAt(i)) < 0) return false;
            return true;
        }
        default:
            return true;
        }
    default:
        return false;
    }
}

// --- CWinControlSetting ---

const char16_t* CWinControlSetting::GetClassName() const { return gDesignElementName(class_element); }

void CWinControlSetting::Clear() {
    flags = 0;
    class_element = nullptr;
    // The hash is reset along with the text before the buffer is freed.
    native_class.SetHashedText(u"");
    native_class.Free();
    category.Free();
    icon.Free();
    helper = nullptr;
    attrs.DestroyAll();
    next = nullptr;
}

void CWinControlSetting::SwapWith(CWinControlSetting& other) {
    std::swap(flags, other.flags);
    std::swap(class_element, other.class_element);
    // The hashes are exchanged separately right after Swap, so each side keeps the hash that
    // matches its text.
    native_class.Swap(other.native_class);
    const uint32_t h = native_class.GetHash();
    native_class.SetHash(other.native_class.GetHash());
    other.native_class.SetHash(h);
    category.Swap(other.category);
    icon.Swap(other.icon);
    std::swap(helper, other.helper);
    attrs.Swap(other.attrs);
    std::swap(next, other.next);
    // The attributes moved with the arrays, so their owner back-pointers are pointed at the
    // setting that now holds them.
    for (int64_t i = 0; i < attrs.GetCount(); ++i) attrs.GetAt(i)->owner = this;
    for (int64_t i = 0; i < other.attrs.GetCount(); ++i) other.attrs.GetAt(i)->owner = &other;
}

CWinControlDesignAttr* CWinControlSetting::FindDesignAttr(const CWinControlSetting* setting, const char16_t* name,
                                                          uint32_t hash, uint64_t mask) {
    // Walks the chain through next and returns the first match, so a setting earlier in the chain
    // hides a same-named attribute later on.
    for (; setting; setting = setting->next) {
        for (int64_t i = 0; i < setting->attrs.GetCount(); ++i) {
            CWinControlDesignAttr* attr = setting->attrs.GetAt(i);
            // The mask selects self or child attributes by flag; the hash is compared before the
            // text to skip most string compares.
            if ((attr->flags & mask) && attr->GetNameHash() == hash && SameOrBothEmpty(attr->GetName(), name)) return attr;
        }
    }
    return nullptr;
}

bool CWinControlSetting::Validate(CMemBuffer& error) const {
    const char16_t* class_name = GetClassName();
    // Checked in a fixed order: class name, native class, category, then attributes, stopping at
    // the first error.
    if (!*class_name) return gSetDesignerError(error, 161);
    if (!gIsProgramName(class_name)) return gSetDesignerError(error, 162, class_name);
    if (native_class.IsTextEmpty() || !gIsAsciiDottedName(native_class.GetText()))
        return gSetDesignerError(error, 163, class_name, native_class.GetText());
    if (category.IsTextEmpty()) return gSetDesignerError(error, 191);
    // As with items, each attribute is validated before being compared with the earlier ones for a
    // repeated name or shown name.
    for (int64_t i = 0; i < attrs.GetCount(); ++i) {
        const CWinControlDesignAttr* attr = attrs.GetAt(i);
        if (!attr->Validate(error)) return false;
        for (int64_t k = 0; k < i; ++k) {
            const CWinControlDesignAttr* seen = attrs.GetAt(k);
            if (SameOrBothEmpty(seen->GetName(), attr->GetName())) return gSetDesignerError(error, 168, class_name, attr->GetName());
            if (SameOrBothEmpty(seen->names.shown_name.GetText(), attr->names.shown_name.GetText()))
                return gSetDesignerError(error, 169, class_name, attr->names.shown_name.GetText());
        }
    }
    return true;
}

namespace {

// Applies one row of the class table; answers a DESIGN_KEY_* code.
int32_t ApplyClassKey(CWinControlSetting& setting, const char16_t* base_folder, const char16_t* key,
                      const char16_t* value, CMemBuffer& error) {
    if (SameOrBothEmpty(key, u"native_class")) {
        if (!gIsAsciiDottedName(value)) {
            gSetDesignerError(error, 163, setting.GetClassName(), value);
            return DESIGN_KEY_BAD_VALUE;
        }
        setting.native_class.SetHashedText(value);
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"hidden")) {
        bool on = false;
        if (!gParseBoolText(value, on)) return DESIGN_KEY_BAD_VALUE;
        // Unlike the attribute flags, a false value here clears the hidden flag.
        if (on) setting.flags |= CONTROL_CLASS_HIDDEN;
        else setting.flags &= ~uint64_t(CONTROL_CLASS_HIDDEN);
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"category")) {
        setting.category.SetText(value);
        return DESIGN_KEY_OK;
    }
    if (SameOrBothEmpty(key, u"icon")) {
        // A relative icon path is joined to the definition's folder only when both are non-empty;
        // otherwise the text is stored as given.
        if (gIsEmptyText(base_folder) || !*value) setting.icon.SetText(value);
        else gCombineNativePath(base_folder, value, true, setting.icon);
        return DESIGN_KEY_OK;
    }
    // Bare "self" and "child" rows are accepted only with an empty value.
    if (SameOrBothEmpty(key, u"self") || SameOrBothEmpty(key, u"child")) return *value ? DESIGN_KEY_BAD_VALUE : DESIGN_KEY_OK;
    return DESIGN_KEY_UNKNOWN;
}

void FormatKeyError(int32_t code, const CWinControlSetting& setting, const char16_t* key, const char16_t* value,
                    CMemBuffer& error) {
    // Unknown keys name the key, a missing '@' name names the value, and every other code names
    // both.
    if (code == DESIGN_KEY_UNKNOWN) gSetDesignerError(error, 165, setting.GetClassName(), key);
    else if (code == DESIGN_KEY_NO_CONVENTIONAL_NAME) gSetDesignerError(error, 166, setting.GetClassName(), value);
    else gSetDesignerError(error, 167, setting.GetClassName(), key, value);
}

}  // namespace

bool CWinControlSetting::ParseDefinition(CWinControlSetting& setting, const char16_t* base_folder,
                                         const char16_t* text, CPrgElement* class_element, bool is_container,
                                         IComWinControlHelper* const* helpers, int64_t helper_count,
                                         CMemBuffer& error) {
    // Both outputs start empty, so a failure never leaves part of an earlier definition or an old
    // message behind.
    setting.Clear();
    error.Free();
    const char16_t* class_name = gDesignElementName(class_element);
    if (!gIsProgramName(class_name)) return gSetDesignerError(error, 162, class_name);

    setting.class_element = class_element;
    // The default category depends on is_container and can be replaced by a later "category" row.
    setting.category.SetText(is_container ? u"基本容器组件" : u"基本组件");
    if (is_container) setting.flags |= CONTROL_CLASS_CONTAINER;

    // Keeps a more specific message when one was already set, and clears the setting so a failed
    // parse leaves nothing half-built.
    auto fail = [&]() {
        if (error.IsTextEmpty()) gSetDesignerError(error, 164, class_name);
        setting.Clear();
        return false;
    };

    CNotSortedTextPropertyTable table;
    if (!text) text = u"";
    // Empty text skips loading, so the setting still goes through Validate with its defaults and
    // no attributes.
    if (*text && !table.LoadFromText(text, text + gTextLen(text))) return fail();

    // Helpers first: the attribute names may refer to the helper's table.
    const int64_t rows = table.GetCount();
    // Each non-empty helper row must be a versioned name; the first supplied helper whose name
    // satisfies it is taken, and a later matching row replaces it.
    for (int64_t r = 0; r < rows; ++r) {
        if (!SameOrBothEmpty(table.GetKeyAt(r), u"helper")) continue;
        const char16_t* wanted = table.GetValueAt(r);
        if (!*wanted) continue;
        if (!gIsVersionedName(wanted)) {
            gSetDesignerError(error, 172, class_name, wanted);
            return fail();
        }
        IComWinControlHelper* found = nullptr;
        for (int64_t h = 0; h < helper_count && !found; ++h) {
            IComWinControlHelper* candidate = helpers[h];
            const HELPER_INFO* info = candidate ? candidate->GetHelperInfo() : nullptr;
            if (info && gVersionedNameSatisfies(info->name, wanted)) found = candidate;
        }
        // A row with no match fails only when no earlier row found a helper; otherwise the earlier
        // helper is kept.
        if (found) {
            setting.helper = found;
        } else if (!setting.helper) {
            gSetDesignerError(error, 173, class_name, wanted);
            return fail();
        }
    }

    // The index is advanced inside the loop body, because an attribute group consumes a varying
    // number of rows.
    for (int64_t r = 0; r < rows;) {
        const char16_t* key = table.GetKeyAt(r);
        const char16_t* value = table.GetValueAt(r);
        // Helper rows were handled in the first pass, and rows with empty keys are skipped.
        if (!*key || SameOrBothEmpty(key, u"helper")) {
            ++r;
            continue;
        }
        const bool self_attr = SameOrBothEmpty(key, u"self.attr");
        // The heading row of an attribute group must have an empty value; its attribute rows
        // follow it.
        if (self_attr || SameOrBothEmpty(key, u"child.attr")) {
            if (*value) {
                FormatKeyError(DESIGN_KEY_BAD_VALUE, setting, key, value, error);
                return fail();
            }
            const char16_t* prefix = self_attr ? u"self.attr." : u"child.attr.";
            // The lengths of "self.attr." and "child.attr.", so "self.attr.data_type" reaches
            // SetProperty as "data_type".
            const int64_t prefix_length = self_attr ? 10 : 11;
            auto* attr = new CWinControlDesignAttr;
            attr->owner = &setting;
            attr->flags = self_attr ? DESIGN_ATTR_SELF : DESIGN_ATTR_CHILD;
            CDesignName* current_item = nullptr;
            // The group ends at the first row without the prefix, and r is left on that row for
            // the outer loop.
            for (++r; r < rows && gTextStartsWith(table.GetKeyAt(r), prefix); ++r) {
                const char16_t* full_key = table.GetKeyAt(r);
                const char16_t* attr_value = table.GetValueAt(r);
                const int32_t code = attr->SetProperty(full_key + prefix_length, attr_value, current_item, setting.helper);
                if (code != DESIGN_KEY_OK) {
                    FormatKeyError(code, setting, full_key, attr_value, error);
                    // The attribute is not yet in attrs, so it has to be destroyed here rather
                    // than by Clear.
                    attr->Destroy();
                    return fail();
                }
            }
            setting.attrs.Add(attr);
            // No ++r here, because the inner loop already moved r past the group.
            continue;
        }
        // Any key that is neither a helper row nor an attribute group is a class key, including
        // unknown ones, which fail.
        const int32_t code = ApplyClassKey(setting, base_folder, key, value, error);
        if (code != DESIGN_KEY_OK) {
            FormatKeyError(code, setting, key, value, error);
            return fail();
        }
        ++r;
    }
    // Validation runs only after every row is applied, so rows may appear in any order apart from
    // the grouping of attribute rows.
    if (!setting.Validate(error)) return fail();
    return true;
}

// --- CAutoDestroyWinControlSettingArray ---

int CAutoDestroyWinControlSettingArray::Compare(CWinControlSetting* const* a, CWinControlSetting* const* b) const {
    // Orders settings by category text alone; settings in one category compare equal.
    return gTextCmp((*a)->category.GetText(), (*b)->category.GetText());
}

void CAutoDestroyWinControlSettingArray::Clear() {
    // Destroys every setting before emptying the array, so the array owns what it holds.
    for (int64_t i = 0; i < GetCount(); ++i) gDestroy(GetAt(i));
    RemoveAll();
}

CWinControlSetting* CAutoDestroyWinControlSettingArray::FindByClass(const CPrgElement* element) const {
    // Matches by element pointer, not by name, and returns the first setting for that element.
    for (int64_t i = 0; i < GetCount(); ++i)
        if (GetAt(i)->class_element == element) return GetAt(i);
    return nullptr;
}
