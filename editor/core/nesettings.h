// The editor's settings groups: "global" (undo memory), "history" (value
// editor size and the remembered names that name completion offers) and
// "ne_doc" (no stored rows: the drawing defaults, colours, font, measured
// font metrics and the layout numbers that the row layout and the viewer
// use).
#pragma once

#include <cstdint>
#include <functional>

#include "editor/core/nemeasure.h"
#include "editor/core/textwidths.h"
#include "foundation/membuffer.h"
#include "foundation/settinggroup.h"
#include "ide/core/hostinterfaces.h"

class CPrgDocData;
class CPrgElement;

class CNEGlobalSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CNEGlobalSetting, CEditingPropTable)

public:
    CNEGlobalSetting();
    CEditingPropTable* Clone() const override { return new CNEGlobalSetting; }
    void GetItemTable(CMemBuffer& tables) const override;

    // The undo log limit of a new document in bytes (0 = no limit).
    int64_t GetUndoByteLimit() const { return int64_t(max_undo_mem_size) * 1024; }

    uint32_t max_undo_mem_size = 0;  // KB, 0 = no limit
    int32_t hscroll_step = 24;       // pixels; not stored
};

// Longest remembered name, and how many names are kept.
inline constexpr int64_t kNEMaxNameLength = 63;
inline constexpr int64_t kNEMaxRememberedNames = 512;

class CNEHistorySetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CNEHistorySetting, CEditingPropTable)

public:
    CNEHistorySetting();
    ~CNEHistorySetting() override { names_.FreeTextArray(); }
    CEditingPropTable* Clone() const override { return new CNEHistorySetting; }
    void GetItemTable(CMemBuffer& tables) const override;

    // The stored form: the words joined by ",".
    void GetNamesText(CMemBuffer& out) const;
    // Splits at ","; drops words that are empty, longer than 63 units or not
    // made of name characters; keeps the last 512.
    void SetNamesText(const char16_t* text);
    // Remembers a typed name (leading blanks and trailing digits and blanks
    // cut off) as the most recent one.
    void RememberName(const char16_t* text, int64_t length);
    int64_t GetNameCount() const { return names_.GetItemCount(); }
    const char16_t* GetName(int64_t index) const { return names_.GetTextAt(index); }

    int32_t value_editor_width = 600;  // 0 = maximised
    int32_t value_editor_height = 400;

private:
    CMemBuffer names_{256};  // owned texts, oldest first
};

// Indexes into the colour table.
enum : int32_t {
    NE_BRUSH_FIRST = 0,
    NE_BRUSH_COUNT = 19,
    NE_PEN_FIRST = 19,
    NE_PEN_COUNT = 7,
    NE_DOT_PEN_FIRST = 26,
    NE_DOT_PEN_COUNT = 4,
    NE_TEXT_STYLE_FIRST = 30,
    NE_TEXT_STYLE_COUNT = 33,
    NE_COLOUR_COUNT = 63,
};

// The layout block: numbers, then switches.
enum : int32_t {
    NE_LAYOUT_CELL_PAD_X = 0,
    NE_LAYOUT_CELL_PAD_Y,
    NE_LAYOUT_SEPARATOR_GAP,
    NE_LAYOUT_SMALL_GAP,
    NE_LAYOUT_METHOD_INDENT,
    NE_LAYOUT_INDENT_UNIT,
    NE_LAYOUT_MAX_COLUMN_WIDTH,
    NE_LAYOUT_TAB_WIDTH,
    NE_LAYOUT_NUMBER_COUNT,
};
enum : int32_t {
    NE_SWITCH_CURRENT_LINE = 0,
    NE_SWITCH_DOUBLE_BUFFER,
    NE_SWITCH_STRUCTURE_GUIDES,
    NE_SWITCH_ARGUMENT_CONNECTORS,
    NE_SWITCH_LINE_NUMBERS,
    NE_SWITCH_PACKAGE_SEPARATOR,
    NE_SWITCH_CLASS_SEPARATOR,
    NE_SWITCH_METHOD_SEPARATOR,
    NE_SWITCH_SEARCH_HIGHLIGHT,
    NE_SWITCH_BRACKET_MATCHING,
    NE_SWITCH_COMPLETION,
    NE_SWITCH_TIPS,
    NE_SWITCH_UNUSED,
    NE_SWITCH_COUNT,
};

// The captions of the definition tables, in table order.
enum : int32_t {
    NE_LABEL_PACKAGE_NAME = 0,  // "包名"
    NE_LABEL_CLASS_NAME,        // "类名"
    NE_LABEL_TYPE,              // "类型"
    NE_LABEL_PUBLIC,            // "公开"
    NE_LABEL_ATTR_NAME,         // "属性名"
    NE_LABEL_ATTR_VALUE,        // "属性值"
    NE_LABEL_REMARK,            // "备注"
    NE_LABEL_CONSTANT_NAME,     // "常量名"
    NE_LABEL_LOCAL_CONSTANT_NAME,
    NE_LABEL_INITIAL_VALUE,
    NE_LABEL_MEMBER_VARIABLE_NAME,
    NE_LABEL_LOCAL_VARIABLE_NAME,
    NE_LABEL_STATIC,
    NE_LABEL_REFERENCE,
    NE_LABEL_METHOD_NAME,
    NE_LABEL_CATEGORY,
    NE_LABEL_RETURN_TYPE,
    NE_LABEL_RETURN_REMARK,
    NE_LABEL_PARAMETER_NAME,
    NE_LABEL_BASE_CLASS,
    NE_LABEL_HIDDEN,            // "[隐藏]"
    NE_LABEL_CATEGORY_NORMAL,   // "通常"
    NE_LABEL_CATEGORY_PROPERTY_WRITE,
    NE_LABEL_CATEGORY_DEFINE_EVENT,
    NE_LABEL_CATEGORY_RECEIVE_EVENT,
    NE_LABEL_TRUE,              // "真"
    NE_LABEL_FALSE,             // "假"
    NE_LABEL_UNNAMED,           // "未命名"
    NE_LABEL_COUNT,
};
struct NE_LABEL {
    const char16_t* text;
    int32_t length;
};
const NE_LABEL& gGetNELabel(int32_t index);

class CNEDocSetting : public CEditingPropTable {
    DECLARE_CLASS_INFO(CNEDocSetting, CEditingPropTable)

public:
    CNEDocSetting();
    CEditingPropTable* Clone() const override { return new CNEDocSetting; }

    // The font from the host (a fixed default without one), the colour
    // table and the layout block.
    void SetEditorDefaults(IComPluginOwner* owner);
    // Measures the font height, widest character, line-number column and
    // every caption with the editor's font.
    void MeasureFont(INETextMeasurer& measurer);
    // The same measuring, by `measure` (which hands a measurer to
    // MeasureFont), run when a measured size is first asked for: the font's
    // first use loads its glyphs, which a start that opens no document need
    // not wait on. The line-number column follows the switch as it is now.
    void MeasureFontLater(std::function<void(CNEDocSetting&)> measure);

    // Colour of a table entry (0x00BBGGRR); entry 0, the background, follows
    // the host's background colour.
    uint32_t GetColour(int32_t index);
    int32_t GetLayoutNumber(int32_t index) const { return layout_[index]; }
    void SetLayoutNumber(int32_t index, int32_t value) { layout_[index] = value; }
    bool GetSwitch(int32_t index) const { return switches_[index]; }
    void SetSwitch(int32_t index, bool on) { switches_[index] = on; }
    const HOST_FONT& GetFont() const { return font_; }
    int32_t GetFontHeight() const {
        MeasureIfPending();
        return font_height_;
    }
    // At least 1, so that widths can be divided by it.
    int32_t GetMaxCharWidth() const {
        MeasureIfPending();
        return max_char_width_ > 0 ? max_char_width_ : 1;
    }
    // The line-number band (0 while line numbers are off): wide enough for
    // five digits, and for every digit of the document's largest number
    // (null: five digits).
    int32_t GetLineNumberWidth(const CPrgDocData* document = nullptr) const;
    int32_t GetLabelWidth(int32_t label) const {
        MeasureIfPending();
        return label_widths_[label];
    }

    // Stores a column width of an element of types 2..6: the initial-value
    // column (cell kind 2) in the second width slot, any other in the first,
    // as the ratio to the widest character times 65535.
    void StoreColumnWidth(CPrgElement* element, int32_t cell_kind, int32_t width) const;
    // The stored width in pixels (0 = none), capped at the maximum column
    // width.
    int32_t GetStoredColumnWidth(const CPrgElement* element, int32_t cell_kind) const;
    // The slot value for a width.
    uint32_t EncodeColumnWidth(int32_t width) const;
    // The widths of long table-cell texts in the editor's font, kept until
    // the text or the font changes (the table columns' widths).
    CNETextWidths& GetCellTextWidths() const { return cell_text_widths_; }

private:
    void MeasureIfPending() const;

    IComPluginOwner* owner_ = nullptr;
    HOST_FONT font_{};
    uint32_t colours_[NE_COLOUR_COUNT] = {};
    int32_t layout_[NE_LAYOUT_NUMBER_COUNT] = {};
    bool switches_[NE_SWITCH_COUNT] = {};
    int32_t font_height_ = 16;
    int32_t max_char_width_ = 8;
    int32_t line_number_width_ = 0;
    int32_t digit_width_ = 0;  // the widest digit
    int32_t label_widths_[NE_LABEL_COUNT] = {};
    std::function<void(CNEDocSetting&)> pending_measure_;
    bool pending_line_numbers_ = false;
    bool measuring_late_ = false;
    mutable CNETextWidths cell_text_widths_;
};
