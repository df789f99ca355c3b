/*
 * Converts between the attribute texts stored on a control and what each row kind of the attribute
 * grid shows, lists or refuses. gLayoutRowKind picks the kind from the attribute's data type and
 * detail type. gLayoutRowShown turns a stored text into the displayed one, and gLayoutRowValue
 * turns a typed or picked text back, where an empty result removes the attribute.
 * gLayoutRowRefusal calls gLayoutRowValue without an attribute to tell a malformed number or
 * colour apart from one that only needs clamping. gLayoutRowChoices builds the list entries from
 * the same display strings, so a picked entry always maps back.
 */
#include "android/designer/qt/layoutattrvalue.h"

#include <cmath>

#include "android/designer/wincontrolsetting.h"
#include "foundation/numutil.h"
#include "foundation/textutil.h"
#include "platform/wtext.h"

namespace {

// Display texts shared by the list entries and by both conversions, so an entry picked from a list
// is recognised again by gLayoutRowValue.
const char16_t kNone[] = u"[无]";
const char16_t kTrue[] = u"真";
const char16_t kFalse[] = u"假";
const char16_t kNoColour[] = u"不设置";
const char16_t kOtherColour[] = u"其它...";

// Strips only spaces and tabs from both ends; any other whitespace stays and makes number or
// colour parsing fail. An all-blank text yields an empty string.
std::u16string Trim(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
    return s.substr(b, e - b);
}

// Writes a 64-bit integer in decimal through the foundation buffer; used for clamped bounds, e.g.
// -5 gives "-5".
std::u16string Decimal(int64_t n) {
    CMemBuffer b;
    b.AppendInt64(n);
    return b.GetText();
}

}  // namespace

LayoutRowKind gLayoutRowKind(const CWinControlDesignAttr* attr) {
    // Hidden or discarded attributes get no row whatever their type. An enum without items also
    // gets no row, while a flags string without items falls back to a free-text row.
    if (!attr || (attr->flags & (DESIGN_ATTR_HIDDEN | DESIGN_ATTR_DISCARD))) return LayoutRowKind::None;
    switch (attr->data_type) {
    case DESIGN_DATA_INT: return LayoutRowKind::Int;
    case DESIGN_DATA_DOUBLE: return LayoutRowKind::Double;
    case DESIGN_DATA_BOOLEAN: return LayoutRowKind::Bool;
    case DESIGN_DATA_STRING:
        switch (attr->detail_type) {
        case DESIGN_DETAIL_COLOR: return LayoutRowKind::Color;
        case DESIGN_DETAIL_ENUM: return attr->GetItemCount() > 0 ? LayoutRowKind::Enum : LayoutRowKind::None;
        case DESIGN_DETAIL_FLAGS: return attr->GetItemCount() > 0 ? LayoutRowKind::FlagItem : LayoutRowKind::String;
        case DESIGN_DETAIL_DRAWABLE_RES_FILE: return LayoutRowKind::FileName;
        default: return LayoutRowKind::String;
        }
    default: return LayoutRowKind::None;
    }
}

std::u16string gLayoutRowShown(LayoutRowKind kind, const CWinControlDesignAttr* attr, int64_t item,
                               const char16_t* value) {
    const std::u16string v = value ? value : u"";
    switch (kind) {
    case LayoutRowKind::Int: {
        // Accepts at most one leading sign followed by one or more digits. A lone "+" or "-", a
        // space or a decimal point makes the row blank instead of showing an unusable text; "-12"
        // shows as is, "1.5" shows empty.
        size_t i = (!v.empty() && (v[0] == u'+' || v[0] == u'-')) ? 1 : 0;
        if (i >= v.size()) return u"";
        for (; i < v.size(); ++i)
            if (v[i] < u'0' || v[i] > u'9') return u"";
        return v;
    }
    case LayoutRowKind::Double: {
        double d;
        return gParseDoubleText(v.c_str(), &d) ? v : u"";
    }
    // A flag item's value is "true" or "false" (whether the item is set).
    case LayoutRowKind::Bool:
    case LayoutRowKind::FlagItem: return v == u"true" ? kTrue : v == u"false" ? kFalse : u"";
    case LayoutRowKind::Color: {
        uint32_t c;
        if (!gParseColourText(v.c_str(), c)) return u"";
        // An unparsable stored colour shows blank; a parsable one is shown in the form
        // gLayoutRowValue stores, so shown and stored colours look alike.
        return gLayoutRowValue(kind, attr, item, v);
    }
    case LayoutRowKind::Enum: {
        // A stored name that matches no item shows blank rather than the raw text.
        const int64_t at = attr ? attr->FindItem(v.c_str()) : -1;
        return at >= 0 ? std::u16string(attr->GetItem(at)->shown_name.GetText()) : u"";
    }
    default: return v;
    }
}

std::u16string gLayoutRowValue(LayoutRowKind kind, const CWinControlDesignAttr* attr, int64_t item,
                               const std::u16string& shown) {
    switch (kind) {
    case LayoutRowKind::Int: {
        int64_t n;
        const std::u16string t = Trim(shown);
        if (!gParseIntText(t.c_str(), &n)) return u"";
        // Clamps into the attribute's range. With min 0 and max 10, a typed " 42 " trims to "42"
        // and is stored as "10".
        if (attr) n = std::max(attr->min_value, std::min(attr->max_value, n));
        return Decimal(n);
    }
    case LayoutRowKind::Double: {
        double d;
        const std::u16string t = Trim(shown);
        if (!gParseDoubleText(t.c_str(), &d)) return u"";
        // An out-of-range double is stored as the integer bound in decimal, while an in-range one
        // keeps its trimmed typed form, so "1.50" stays "1.50".
        if (attr && d < double(attr->min_value)) return Decimal(attr->min_value);
        if (attr && d > double(attr->max_value)) return Decimal(attr->max_value);
        return t;
    }
    case LayoutRowKind::Bool:
    case LayoutRowKind::FlagItem:
        if (shown == kTrue) return u"true";
        if (shown == kFalse) return u"false";
        return u"";
    case LayoutRowKind::Color: {
        const std::u16string t = Trim(shown);
        uint32_t c;
        if (!gParseColourText(t.c_str(), c)) return u"";
        // Every form is written "#RRGGBB" (an alpha is not kept).
        CMemBuffer b;
        return gFormatColourText(c, b);
    }
    case LayoutRowKind::Enum: {
        // Matched by shown name and answered with the item's stored name; "[无]" and unknown names
        // give empty, which removes the attribute.
        if (!attr || shown == kNone) return u"";
        for (int64_t i = 0; i < attr->GetItemCount(); ++i)
            if (shown == attr->GetItem(i)->shown_name.GetText()) return attr->GetItem(i)->name.GetText();
        return u"";
    }
    default: return shown;
    }
}

std::u16string gLayoutRowRefusal(LayoutRowKind kind, const std::u16string& shown) {
    // only numbers and colours have a form to refuse
    if (kind != LayoutRowKind::Int && kind != LayoutRowKind::Double && kind != LayoutRowKind::Color) return u"";
    const std::u16string t = Trim(shown);
    if (t.empty() || (kind == LayoutRowKind::Color && t == kNoColour)) return u"";
    // The check uses a null attribute, so range clamping cannot mask a parse failure and only a
    // text the parser rejects gets a reason. In an Int row "12a" is refused, while "99999" in a
    // row limited to 100 is taken and clamped later.
    if (!gLayoutRowValue(kind, nullptr, -1, t).empty()) return u"";
    switch (kind) {
    case LayoutRowKind::Int: return u"\"" + t + u"\"不是有效的整数值.";
    case LayoutRowKind::Double: return u"\"" + t + u"\"不是有效的数值.";
    case LayoutRowKind::Color:
        return u"\"" + t + u"\"不是有效的颜色值. 请输入\"#RRGGBB\"(或\"#RGB\"、\"#AARRGGBB\")格式的颜色值,"
               u"或者从列表中选择\"不设置\"或\"其它...\".";
    default: return u"";
    }
}

std::vector<std::u16string> gLayoutRowChoices(LayoutRowKind kind, const CWinControlDesignAttr* attr) {
    switch (kind) {
    // A boolean list offers "[无]" to remove the attribute; a flag item only offers set or unset.
    case LayoutRowKind::Bool: return {kNone, kTrue, kFalse};
    case LayoutRowKind::FlagItem: return {kTrue, kFalse};
    // typed "#RRGGBB" besides
    case LayoutRowKind::Color: return {kNoColour, kOtherColour};
    case LayoutRowKind::Enum: {
        std::vector<std::u16string> out{kNone};
        for (int64_t i = 0; attr && i < attr->GetItemCount(); ++i) out.push_back(attr->GetItem(i)->shown_name.GetText());
        return out;
    }
    default: return {};
    }
}

const char16_t* gLayoutOtherColourChoice() { return kOtherColour; }
