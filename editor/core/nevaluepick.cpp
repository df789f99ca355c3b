// Value pickers without windows: button kinds, text forms and the value
// editor's rules.
#include "editor/core/nevaluepick.h"

#include <cstdlib>

#include "foundation/membuffer.h"
#include "progdoc/literals.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Every code unit up to 32, including the space, counts as blank.
std::u16string Trim(const std::u16string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] <= 32) ++a;
    while (b > a && text[b - 1] <= 32) --b;
    return text.substr(a, b - a);
}

// Tab, CR, LF and any other code unit below 32 count; the space does not.
bool HasControl(const std::u16string& text) {
    for (char16_t c : text)
        if (c < 32) return true;
    return false;
}

std::u16string Quote(const std::u16string& text) {
    CMemBuffer out;
    return gQuoteTextLiteral(text.c_str(), out, true);
}

std::u16string Decimal(int64_t n) {
    if (n < 0) return u"-" + Decimal(-n);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n > 0);
    return digits;
}

}  // namespace

// Clears every output first, so an early return leaves them empty or 0. Only constants and
// variables get a button. An empty type, a type ending in ']', a basic built-in type, a missing
// document list or an unknown class all get the plain editor.
int32_t gGetInitialValueButton(const CPrgElement* element, const CPrgDocList* documents, std::u16string* choices,
                               int32_t* detail, std::u16string* extra_text) {
    if (choices) choices->clear();
    if (detail) *detail = 0;
    if (extra_text) extra_text->clear();
    if (!element || (element->GetType() != PRG_CONSTANT && element->GetType() != PRG_VARIABLE)) return NE_BUTTON_NONE;
    const std::u16string type = Trim(element->GetDataTypeText());
    if (type.empty() || type.back() == u']' || gLookupBuiltinKeyword(type.c_str(), -1, kBuiltinLastBasicType) ||
        !documents)
        return NE_BUTTON_EDITOR;
    CPrgElement* cls = gFindClassByName(*documents, element, type.c_str(), nullptr);
    if (!cls) return NE_BUTTON_EDITOR;
    const char16_t* list = nullptr;
    const int32_t kind = cls->GetValueDetailType(&list);
    if (choices && list) *choices = list;
    if (detail) *detail = kind;
    // The class's extra-text attribute is stored as a literal and is unquoted here before being
    // returned.
    if (extra_text)
        if (const PRG_ELEMENT_ATTR* extra = cls->FindAttribute(gGetBuiltinAttributeNames()[kAttrExtraText].name)) {
            CMemBuffer plain;
            *extra_text = gUnquoteTextLiteral(extra->GetValue(), plain);
        }
    // A nonzero detail kind wins over a choice list. A class with neither gets the plain editor.
    if (kind != 0) return NE_BUTTON_DIALOG;
    if (list && list[0]) return NE_BUTTON_CHOICES;
    return NE_BUTTON_EDITOR;
}

// The checks run in order. An unresolved attribute always gets the editor, and value_type 3 gets
// choices even when a picker is set.
int32_t gGetAttributeValueButton(bool resolved, const NE_ATTR_DESC& d) {
    if (!resolved) return NE_BUTTON_EDITOR;
    if (d.value_type == 3) return NE_BUTTON_CHOICES;
    if (d.picker) return NE_BUTTON_DIALOG;
    if (d.detail_kind == 0 && (d.value_type == 1 || d.value_type == 4) && !d.choices.empty()) return NE_BUTTON_CHOICES;
    if (d.value_type == 1 && d.detail_kind == 1) return NE_BUTTON_DIALOG;
    if (d.value_type != 1 && d.detail_kind >= 2 && d.detail_kind <= 4) return NE_BUTTON_DIALOG;
    return NE_BUTTON_EDITOR;
}

// Writes uppercase hex without leading zeros, so 0 gives "0x0" and 0xFF00 gives "0xFF00".
std::u16string gFormatColourValue(uint32_t colour) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string digits;
    do {
        digits.insert(digits.begin(), kHex[colour & 0xF]);
        colour >>= 4;
    } while (colour != 0);
    return u"0x" + digits;
}

// Text that does not parse gives 0, the same as a parsed zero. The parsed value is cut to 32 bits.
uint32_t gParseColourValue(const std::u16string& text) {
    int64_t value = 0;
    if (gParseLongLiteral(Trim(text).c_str(), &value)) return uint32_t(value);
    return 0;
}

// The caller's filter is kept only when it ends with '|' and has an even number of bars, i.e.
// complete description|pattern pairs such as "Text|*.txt|". The all-files entry and the closing
// "||" are always appended.
std::u16string gBuildPickerFileFilter(const std::u16string& extra_text) {
    int bars = 0;
    for (char16_t c : extra_text) bars += c == u'|';
    std::u16string filter;
    if (!extra_text.empty() && bars % 2 == 0 && extra_text.back() == u'|') filter = extra_text;
    return filter + u"所有文件 (*.*)|*.*||";
}

// Inside the folder, the path after the folder is returned. Otherwise the result climbs one "../"
// per folder level past the common prefix. For example, folder "/a/b/c" and path "/a/x/y" share
// "/a/", giving "../../x/y". When only the root or nothing is shared, the full path is returned.
std::u16string gMakePickedPathText(const std::u16string& folder, const std::u16string& path) {
    // both paths are native: '\\' is a character of a name there
    const std::u16string& p = path;
    if (folder.empty()) return p;
    std::u16string base = folder;
    if (base.back() != u'/') base += u'/';
    if (p.size() > base.size() && p.compare(0, base.size(), base) == 0) return p.substr(base.size());
    // Outside the folder: climb from the folder to the common part.
    size_t common = 0;
    for (size_t i = 0; i < base.size() && i < p.size() && base[i] == p[i]; ++i)
        if (base[i] == u'/') common = i + 1;
    if (common <= 1) return p;
    std::u16string up;
    for (size_t i = common; i < base.size(); ++i)
        if (base[i] == u'/') up += u"../";
    return up + p.substr(common);
}

// Reads up to four comma-separated items: face, points, bold and italic. A missing item keeps the
// base value, and items beyond four are ignored. The face is cut to 31 code units, and a point
// size whose pixel height is not positive leaves the height unchanged.
void gFontTextToHostFont(const std::u16string& text, const HOST_FONT& base, int32_t dpi, HOST_FONT& out) {
    out = base;
    std::u16string items[4];
    int n = 0;
    size_t start = 0;
    for (; n < 4; ++n) {
        const size_t end = text.find(u',', start);
        items[n] = Trim(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
        if (end == std::u16string::npos) {
            ++n;
            break;
        }
        start = end + 1;
    }
    if (n >= 1 && !items[0].empty()) {
        const size_t length = std::min<size_t>(items[0].size(), 31);
        for (size_t i = 0; i < length; ++i) out.face_name[i] = items[0][i];
        out.face_name[length] = 0;
    }
    if (n >= 2) {
        int32_t points = 0;
        if (gParseIntLiteral(items[1].c_str(), &points)) {
            const int64_t height = gFontPointsToPixels(points, dpi);
            if (height > 0 && height <= INT32_MAX) out.height = int32_t(height);
        }
    }
    if (n >= 3) out.weight = items[2] == u"1" ? 700 : 400;
    if (n >= 4) out.italic = items[3] == u"1" ? 1 : 0;
}

// The face is left out when it contains a comma, which would otherwise split it when read back. A
// weight above 699 is written as bold, matching the 700 that the parser sets.
std::u16string gHostFontToFontText(const HOST_FONT& font, int32_t dpi) {
    std::u16string face(font.face_name);
    std::u16string text;
    if (!face.empty() && face.find(u',') == std::u16string::npos) text = face;
    const int64_t points = gFontPixelsToPoints(font.height, dpi);
    text += u", " + Decimal(points);
    text += font.weight > 699 ? u", 1" : u", 0";
    text += font.italic ? u", 1" : u", 0";
    return text;
}

std::u16string gStorePickedText(const std::u16string& text, bool from_text_dialog) {
    // Text from the text dialog, text holding control characters, and text starting with a quote
    // are stored quoted. Anything else is stored as typed.
    if (from_text_dialog || HasControl(text) || (!text.empty() && text[0] == u'"')) return Quote(text);
    return text;
}

std::u16string gUnquoteStoredValue(const char16_t* stored, bool* quoted) {
    const std::u16string trimmed = Trim(stored ? stored : u"");
    // Reports quoted only when the trimmed text has at least two units and starts and ends with
    // '"'. A null input is treated as empty.
    if (quoted) *quoted = trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"';
    CMemBuffer out;
    return gUnquoteTextLiteral(stored ? stored : u"", out);
}

std::u16string gValueEditorResult(const std::u16string& edited, bool plain_value, bool had_carriage_return) {
    std::u16string text = edited;
    // When the original value had no CR, the CR of every CRLF pair is dropped, and blanks are
    // trimmed at both ends. The trim always keeps at least one character, so "  " becomes " ".
    if (!had_carriage_return) {
        std::u16string dropped;
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) dropped.push_back(text[i]);
        text = dropped;
        size_t a = 0;
        while (a + 1 < text.size() && text[a] <= 32) ++a;
        text.erase(0, a);
        while (text.size() > 1 && text.back() <= 32) text.pop_back();
    }
    // A plain value without control characters is returned raw. Everything else is quoted.
    if (plain_value && !HasControl(text)) return text;
    return Quote(text);
}

std::u16string gValueEditorEditText(const std::u16string& value) {
    std::u16string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Only a lone LF gets a CR before it, so "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (value[i] == u'\n' && (i == 0 || value[i - 1] != u'\r')) out += u'\r';
        out += value[i];
    }
    return out;
}

bool gValueEditorOpenSize(int32_t remembered_width, int32_t remembered_height, int32_t* width, int32_t* height) {
    // A remembered width of 0 means no saved size, and the outputs are left untouched. Otherwise
    // the size is raised to at least 300×200.
    if (remembered_width == 0) return false;
    *width = std::max(remembered_width, 300);
    *height = std::max(remembered_height, 200);
    return true;
}
