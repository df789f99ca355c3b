/*
 * Implements the editor's three settings groups. The global and history groups expose their fields
 * through static item tables of getter and setter callbacks, which are appended ahead of the base
 * class's tables. History keeps the remembered names as an owned text array, oldest first, capped
 * at kNEMaxRememberedNames, and reads and writes them as one comma-joined text. The document
 * setting fills its defaults from the host and measures font metrics, either at once or on the
 * first read of a measured size. It also converts column widths to and from slot values scaled by
 * the widest character.
 */
#include "editor/core/nesettings.h"

#include <algorithm>

#include "editor/core/necolumnslots.h"
#include "foundation/propvalue.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

namespace {

// Passes through SetNamesText like any stored text, so entries failing the name rules are dropped.
constexpr const char16_t* kDefaultNames =
    u"中国,汉字,程序,类,常量,成员常量,局部常量,变量,成员变量,局部变量,静态成员,静态变量,参数,方法,静态方法,字节,"
    u"字符,短整数,整数,长整数,小数,双精度小数,逻辑值,数值,数组,日期,时间,文本,字节集,窗口,报表,组件,属性,事件,"
    u"尺寸,坐标,宽度,高度,位置,数目,数据库,数据表,字段,索引,类初始化,类清理,启动类,启动方法,青岚";

// Indexed by the NE_LABEL_ values; the number is the label's length in UTF-16 units, passed to
// MeasureText.
const NE_LABEL kLabels[NE_LABEL_COUNT] = {
    {u"包名", 2},       {u"类名", 2},       {u"类型", 2},         {u"公开", 2},         {u"属性名", 3},
    {u"属性值", 3},     {u"备注", 2},       {u"常量名", 3},       {u"局部常量名", 5},   {u"初始值", 3},
    {u"成员变量名", 5}, {u"局部变量名", 5}, {u"静态", 2},         {u"参考", 2},         {u"方法名", 3},
    {u"类别", 2},       {u"返回值类型:", 6}, {u"返回值备注:", 6}, {u"参数名", 3},       {u"基础类", 3},
    {u"[隐藏]", 4},     {u"通常", 2},       {u"属性写入", 4},     {u"定义事件", 4},     {u"接收事件", 4},
    {u"真", 1},         {u"假", 1},         {u"未命名", 3},
};

// Laid out by the colour enumeration: brushes from 0, solid pens from 19, dotted pens from 26 and
// text styles from 30. SetEditorDefaults copies all of it.
const uint32_t kDefaultColours[NE_COLOUR_COUNT] = {
    // brushes
    0xFFFFFF, 0xFFFFFF, 0xECECEC, 0xFFFFFF, 0x808080, 0x404040, 0x404040, 0x404080, 0x404040, 0x404000,
    0x404040, 0x004000, 0x80A4A4, 0x00C0FF, 0x987C5C, 0xA4C0FF, 0xC0E1E1, 0xFFFFFF, 0x008080,
    // solid pens
    0xFF0000, 0x404040, 0x000000, 0x808080, 0x0000FF, 0xC000C0, 0x0000C0,
    // dotted pens
    0x0000FF, 0xFF0000, 0x808080, 0xC0C0C0,
    // text styles 30..62
    0x000000, 0x008000, 0xFF0000, 0xFF00FF, 0x008000, 0x0000FF, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
    0x00FF00, 0x00FF00, 0x00FF00, 0x004000, 0x808080, 0x008000, 0x000000, 0x000000, 0x000000, 0xFF00FF,
    0x808000, 0xFF00FF, 0x000080, 0x808080, 0x404040, 0x0000FF, 0x008000, 0xFF0000, 0x00C0FF, 0x987C5C,
    0x0000FF, 0xFFFFFF, 0x0000FF,
};

// One default per NE_LAYOUT_ number, in enumeration order.
const int32_t kDefaultLayout[NE_LAYOUT_NUMBER_COUNT] = {4, 4, 15, 6, 16, 18, 768, 4};

// A length outside 1..kNEMaxNameLength fails before any character is read.
bool IsRememberableName(const char16_t* text, int64_t length) {
    if (length < 1 || length > kNEMaxNameLength) return false;
    for (int64_t i = 0; i < length; ++i)
        if (!gIsNameChar(text[i])) return false;
    return true;
}

// --- item callbacks ---

void GetUndoSize(CEditingPropTable* group, PROPERTY_VALUE& value) {
    value.SetInt(int32_t(static_cast<CNEGlobalSetting*>(group)->max_undo_mem_size));
}
void SetUndoSize(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    uint32_t& member = static_cast<CNEGlobalSetting*>(group)->max_undo_mem_size;
    uint32_t n = uint32_t(gPropertyValueToInt(value));
    if (member != n) member = n;
}
void GetNames(CEditingPropTable* group, PROPERTY_VALUE& value) {
    CMemBuffer text;
    static_cast<CNEHistorySetting*>(group)->GetNamesText(text);
    gPropertyValueSetTextCopy(value, text.GetText());
}
void SetNames(CEditingPropTable* group, const PROPERTY_VALUE& value) {
    // Values that are not text leave the list unchanged.
    if (value.type != PROPERTY_TYPE_WTEXT && value.type != PROPERTY_TYPE_TEXT) return;
    char16_t buf[kPropertyTextUnits];
    static_cast<CNEHistorySetting*>(group)->SetNamesText(gPropertyValueToText(value, buf));
}

using H = CNEHistorySetting;

}  // namespace

// There is no bounds check, so the index must be below NE_LABEL_COUNT.
const NE_LABEL& gGetNELabel(int32_t index) { return kLabels[index]; }

// --- global ---

CNEGlobalSetting::CNEGlobalSetting() : CEditingPropTable(u"global", u"全局") {}

void CNEGlobalSetting::GetItemTable(CMemBuffer& tables) const {
    // The static table ends with an empty item and is appended before the base class's tables, so
    // these items come first.
    static const SETTING_ITEM items[] = {
        gMakeSettingItem(u"max_undo_mem_size", u"Undo最多使用内存",
                         u"单个文档为支持撤消和重做操作最多使用的内存尺寸(单位KB),为0表示不受限制.", SETTING_KIND_INT,
                         SETTING_EDITOR_PLAIN, GetUndoSize, SetUndoSize, u"文档操作"),
        SETTING_ITEM{},
    };
    tables.AppendPointer(items);
    CEditingPropTable::GetItemTable(tables);
}

// --- history ---

CNEHistorySetting::CNEHistorySetting() : CEditingPropTable(u"history", u"历史") { SetNamesText(kDefaultNames); }

void CNEHistorySetting::GetItemTable(CMemBuffer& tables) const {
    static const SETTING_ITEM items[] = {
        gMakeSettingItem(u"value_editor.width", u"值编辑器宽度",
                         u"值编辑器窗口的宽度,单位像素. 为0表示该窗口处于最大化状态.", SETTING_KIND_INT,
                         SETTING_EDITOR_PLAIN, gGetSettingInt<H, &H::value_editor_width>,
                         gSetSettingInt<H, &H::value_editor_width>, u"通常"),
        gMakeSettingItem(u"value_editor.height", u"值编辑器高度",
                         u"值编辑器窗口的高度,单位像素. 当宽度为0时本属性被忽略.", SETTING_KIND_INT,
                         SETTING_EDITOR_PLAIN, gGetSettingInt<H, &H::value_editor_height>,
                         gSetSettingInt<H, &H::value_editor_height>, u"通常"),
        gMakeSettingItem(u"tip_name_list", u"提示名称列表", u"记录所有提示用的名称文本列表", SETTING_KIND_TEXT,
                         SETTING_EDITOR_PLAIN, GetNames, SetNames, u"通常"),
        SETTING_ITEM{},
    };
    tables.AppendPointer(items);
    CEditingPropTable::GetItemTable(tables);
}

void CNEHistorySetting::GetNamesText(CMemBuffer& out) const {
    out.Free();
    // Set to an empty text first, so an empty list yields "" rather than no text.
    out.SetText(u"");
    for (int64_t i = 0; i < names_.GetItemCount(); ++i) {
        if (i) out.AppendChar(u',');
        out.AppendText(names_.GetTextAt(i));
    }
}

void CNEHistorySetting::SetNamesText(const char16_t* text) {
    // Replaces the whole list; a null text leaves it empty.
    names_.FreeTextArray();
    if (!text) return;
    const char16_t* start = text;
    CMemBuffer word;
    // The terminator is treated as a separator, so the last word is taken before the loop breaks.
    // For example, "a,,b" keeps a and b, because the empty middle word fails the length check.
    for (const char16_t* p = text;; ++p) {
        if (*p != u',' && *p) continue;
        int64_t length = p - start;
        if (IsRememberableName(start, length)) {
            word.SetTextN(start, length);
            names_.AppendTextCopy(word.GetText());
        }
        if (!*p) break;
        start = p + 1;
    }
    // Only the newest kNEMaxRememberedNames words survive; the excess is removed from the front.
    int64_t extra = names_.GetItemCount() - kNEMaxRememberedNames;
    if (extra > 0) names_.RemoveTextsAt(0, extra);
}

void CNEHistorySetting::RememberName(const char16_t* text, int64_t length) {
    if (!text || length <= 0) return;
    while (length > 0 && *text <= 32) {
        ++text;
        --length;
    }
    if (length <= 0) return;
    // Trailing blanks and digits are cut, but at least one unit is kept. For example, "count12 "
    // becomes "count", while "42" stops at "4", which is then checked as a name.
    while (length > 1 && (text[length - 1] <= 32 || (text[length - 1] >= u'0' && text[length - 1] <= u'9')))
        --length;
    if (!IsRememberableName(text, length)) return;
    CMemBuffer word;
    word.SetTextN(text, length);
    int64_t count = names_.GetItemCount();
    // A word that is already the newest entry changes nothing. Otherwise its last earlier copy is
    // removed and the word is appended as the newest, after which the oldest entries beyond the
    // cap are dropped.
    int64_t at = names_.FindLastText(word.GetText());
    if (at >= 0 && at == count - 1) return;
    if (at >= 0) names_.RemoveTextsAt(at, 1);
    names_.AppendTextCopy(word.GetText());
    if (names_.GetItemCount() > kNEMaxRememberedNames)
        names_.RemoveTextsAt(0, names_.GetItemCount() - kNEMaxRememberedNames);
}

// --- document drawing ---

CNEDocSetting::CNEDocSetting() : CEditingPropTable(u"ne_doc", u"文档") { SetEditorDefaults(nullptr); }

void CNEDocSetting::SetEditorDefaults(IComPluginOwner* owner) {
    owner_ = owner;
    cell_text_widths_.Clear();
    font_ = HOST_FONT{};
    // A host font is used only when GetDefaultFont returns a positive value; otherwise the font is
    // reset and a fixed height, weight and face are filled in.
    if (!owner || owner->GetDefaultFont(&font_) <= 0) {
        font_ = HOST_FONT{};
        font_.height = -12;
        font_.weight = 400;
        const char16_t face[] = u"WenQuanYi Micro Hei";
        // The copy includes the terminator and stops at kFontFaceSize units.
        for (size_t i = 0; i < sizeof(face) / sizeof(face[0]) && i < size_t(kFontFaceSize); ++i)
            font_.face_name[i] = face[i];
    }
    // Forced to 0 so that a host face filling the whole array is still terminated.
    font_.face_name[kFontFaceSize - 1] = 0;
    for (int32_t i = 0; i < NE_COLOUR_COUNT; ++i) colours_[i] = kDefaultColours[i];
    for (int32_t i = 0; i < NE_LAYOUT_NUMBER_COUNT; ++i) layout_[i] = kDefaultLayout[i];
    // Every switch starts on except the method separator.
    for (int32_t i = 0; i < NE_SWITCH_COUNT; ++i) switches_[i] = i != NE_SWITCH_METHOD_SEPARATOR;
}

void CNEDocSetting::MeasureFont(INETextMeasurer& measurer) {
    // When run from MeasureIfPending, this uses the line-number switch as it was at
    // MeasureFontLater, not its current value.
    const bool line_numbers = measuring_late_ ? pending_line_numbers_ : switches_[NE_SWITCH_LINE_NUMBERS];
    // A direct call cancels any deferred measuring still pending.
    pending_measure_ = nullptr;
    // Cached cell text widths belong to the old font, so they are cleared.
    cell_text_widths_.Clear();
    font_height_ = measurer.GetFontHeight();
    max_char_width_ = measurer.GetMaxCharWidth();
    // Wide enough for five digits: a document's numbers pass 999 soon, and
    // a number cut to "2…" names no line. Larger documents widen it by
    // their digits (GetLineNumberWidth).
    line_number_width_ = line_numbers ? measurer.MeasureText(u"99999", 5) + 4 : 0;
    digit_width_ = 0;
    // The widest digit is measured only with line numbers on; GetLineNumberWidth needs it for six
    // or more digits.
    if (line_numbers)
        for (char16_t digit = u'0'; digit <= u'9'; ++digit)
            digit_width_ = std::max(digit_width_, measurer.MeasureText(&digit, 1));
    for (int32_t i = 0; i < NE_LABEL_COUNT; ++i) label_widths_[i] = measurer.MeasureText(kLabels[i].text, kLabels[i].length);
}

void CNEDocSetting::MeasureFontLater(std::function<void(CNEDocSetting&)> measure) {
    pending_measure_ = std::move(measure);
    // Nothing is measured here: the callback is kept together with the current line-number switch.
    pending_line_numbers_ = switches_[NE_SWITCH_LINE_NUMBERS];
}

void CNEDocSetting::MeasureIfPending() const {
    if (!pending_measure_) return;
    // The measured sizes are part of the setting's value: asking for one
    // first completes them (the setting object itself is never const).
    auto* self = const_cast<CNEDocSetting*>(this);
    // The callback is moved out and the member cleared before it runs, so getters called from
    // inside it see nothing pending and do not recurse. measuring_late_ tells MeasureFont to use
    // the saved switch.
    std::function<void(CNEDocSetting&)> measure = std::move(self->pending_measure_);
    self->pending_measure_ = nullptr;
    self->measuring_late_ = true;
    measure(*self);
    self->measuring_late_ = false;
}

int32_t CNEDocSetting::GetLineNumberWidth(const CPrgDocData* document) const {
    MeasureIfPending();
    if (line_number_width_ <= 0 || !document) return line_number_width_;
    int32_t digits = 1;
    // For example, a largest serial number of 1234567 counts 7 digits, giving max(base, 7 × widest
    // digit + 4); up to five digits the base width stands.
    for (int64_t largest = document->GetLargestSerialNumber(); largest >= 10; largest /= 10) ++digits;
    return digits <= 5 ? line_number_width_ : std::max(line_number_width_, digits * digit_width_ + 4);
}

uint32_t CNEDocSetting::GetColour(int32_t index) {
    if (index < 0 || index >= NE_COLOUR_COUNT) return 0;
    // Entry 0 is refreshed from the host's colour 1 on every read, with the top byte masked off.
    // Indexes out of range give 0.
    if (index == 0 && owner_) colours_[0] = owner_->GetColor(1) & 0xFFFFFF;
    return colours_[index];
}

uint32_t CNEDocSetting::EncodeColumnWidth(int32_t width) const {
    if (width < 1) return 0;
    int32_t cap = layout_[NE_LAYOUT_MAX_COLUMN_WIDTH];
    if (cap > 0 && width > cap) width = cap;
    // The width is first capped when the maximum column width is positive. For example, width 80
    // with a widest character of 8 gives ratio 10 and slot 655350. Ratios at or below 0.5 store 0
    // (no width), and ratios above 255 are clamped to 255 × 65535.
    double ratio = double(width) / double(GetMaxCharWidth());
    if (ratio <= 0.5) return 0;
    if (ratio > 255.0) return 255u * 65535u;
    return uint32_t(ratio * 65535.0);
}

void CNEDocSetting::StoreColumnWidth(CPrgElement* element, int32_t cell_kind, int32_t width) const {
    // Elements without column slots are left untouched, and gNEColumnSlot maps the cell kind to
    // its slot.
    if (!element || !gHasNEColumnSlots(element)) return;
    gSetNEColumnSlot(element, gNEColumnSlot(cell_kind), EncodeColumnWidth(width));
}

int32_t CNEDocSetting::GetStoredColumnWidth(const CPrgElement* element, int32_t cell_kind) const {
    if (!element || !gHasNEColumnSlots(element)) return 0;
    uint32_t stored = gGetNEColumnSlot(element, gNEColumnSlot(cell_kind));
    if (stored == 0) return 0;
    // Rounds to the nearest pixel. For example, slot 655350 with a widest character of 8 gives
    // (5242800 + 32767) / 65535 = 80, and then the same cap applies.
    int64_t width = (int64_t(stored) * GetMaxCharWidth() + 32767) / 65535;
    int32_t cap = layout_[NE_LAYOUT_MAX_COLUMN_WIDTH];
    if (cap > 0 && width > cap) width = cap;
    return int32_t(width);
}
