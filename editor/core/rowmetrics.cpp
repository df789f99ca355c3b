/*
 * Derives the geometry of the viewer's rows from the layout settings: space and separator styles
 * above elements, indents, row heights, cell edges and the places of text, buttons and draft
 * marks. Comment and statement rows are a single text cell that may wrap. gWrapNETextLine breaks
 * such a text greedily, preferring a break after a blank, and CNETextWrapCache keeps those line
 * ends per text and width until the font changes or the cache outgrows its limits. Table rows lay
 * their cells out left to right from the widths gComputeColumnWidths gives. Space above is charged
 * only to a row that opens an element, and every height and top offset here adds gGetRowSpaceAbove
 * first.
 */
#include "editor/core/rowmetrics.h"

#include <algorithm>

#include "editor/core/nesettings.h"
#include "progdoc/prgelement.h"
#include "progdoc/prgelementgroup.h"

namespace {

bool IsHeaderRow(int32_t kind) { return kind >= NE_ROW_PACKAGE_HEADER && kind <= NE_ROW_LOCAL_VARIABLE_HEADER; }

// index is taken as given, not looked up; null when it is 0 or past the group's end.
const CPrgElement* Previous(const CPrgElement* element, int64_t index) {
    const CPrgElementGroup* group = element->GetParentGroup();
    return (group && index > 0 && index <= group->GetCount()) ? group->GetElementAt(index - 1) : nullptr;
}

}  // namespace

// Checked in order, so an element after a package gets 24 even when it is itself a method; the
// first element of a group never gets a separator.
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

// The first element of a method's first child group sits right under the method with no space.
// Inside any other parent except a class it gets the small gap. At top level or in a class, a
// comment after a comment gets the small gap, and every other element the separator gap, doubled
// when a separator is drawn (a gap of 6 gives 12).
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

int32_t gGetTextAreaLeft(const CNEDocSetting& settings, const CPrgDocData* document) {
    return settings.GetLineNumberWidth(document) + kNETextAreaGap;
}

// Having a parent adds one unit, and each ancestor up to but not including the nearest class adds
// another. E.g. with a unit of 20, a statement directly in a method inside a class gets 20 for the
// parent and 20 for the method, plus the method indent and 14 because a method encloses it.
int32_t gGetElementIndent(const CNEDocSetting& settings, const CPrgElement* element) {
    const int32_t unit = settings.GetLayoutNumber(NE_LAYOUT_INDENT_UNIT);
    int32_t x = gGetTextAreaLeft(settings, element->GetDocument());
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

// Header rows and the one-row comments and statements open their elements; a constant or variable
// continuing a run has no header, so its first entry row gets no space.
int32_t gGetRowSpaceAbove(const CNEDocSetting& settings, const RowInfo& info) {
    if (!info.element) return 0;
    if (IsHeaderRow(info.row_kind) || info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT)
        return gGetSpaceAbove(settings, info.element, info.index);
    return 0;
}

// Leaves room for one widest character; the width never falls below kNEMinWrapWidth, even when x
// passes the client width.
int32_t gGetNEWrapWidth(const NE_TEXT_WRAP& wrap, int32_t x) {
    const int32_t widest = wrap.measurer ? wrap.measurer->GetMaxCharWidth() : 0;
    const int32_t width = wrap.client_width - x - widest;
    return width > kNEMinWrapWidth ? width : kNEMinWrapWidth;
}

namespace {

// Texts up to this long that fit are measured whole, in one call (most
// lines): below it, measuring character by character costs more.
constexpr int64_t kNEWrapWholeUnits = 256;
// The units of text and the texts a wrap cache keeps at most.
constexpr size_t kNEWrapCacheUnits = size_t(8) << 20;
constexpr size_t kNEWrapCacheTexts = 20000;

bool IsHighSurrogateUnit(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogateUnit(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Returns the end offset of each wrapped line, the last always `length`; an empty text gives {0}.
// E.g. width 30, ten per character, "ab cdef": ends {3, 6, 7}, lines "ab ", "cde" and "f".
std::vector<int64_t> gWrapNETextLine(INETextMeasurer& measurer, const char16_t* text, int64_t length,
                                     int32_t width) {
    std::vector<int64_t> ends;
    if (length <= 0 || (length <= kNEWrapWholeUnits && measurer.MeasureText(text, length) <= width)) {
        ends.push_back(length > 0 ? length : 0);
        return ends;
    }
    // right[i]: where the first i units end, each character measured once.
    std::vector<int64_t> right(size_t(length) + 1);
    right[0] = 0;
    measurer.MeasureCharacterRights(text, length, right.data() + 1);
    int64_t start = 0;
    // The most units from the start that fit: it only moves on as the start does.
    int64_t fit = 0;
    // Runs while the rest of the text is wider than width; the last line is added after the loop.
    while (right[size_t(length)] - right[size_t(start)] > width) {
        // At least one unit per line, so a character wider than width still moves the start on.
        if (fit < start + 1) fit = start + 1;
        while (fit < length && right[size_t(fit + 1)] - right[size_t(start)] <= width) ++fit;
        int64_t end = fit;
        // Not between the halves of a pair.
        if (end < length && end - start > 1 && IsLowSurrogateUnit(text[end]) && IsHighSurrogateUnit(text[end - 1]))
            --end;
        // After the last blank that fits, when there is one.
        for (int64_t i = end; i > start + 1; --i)
            if (text[i - 1] == u' ') {
                end = i;
                break;
            }
        ends.push_back(end);
        start = end;
    }
    // The last break can already land at the end of the text, so length is not added twice.
    if (ends.empty() || ends.back() != length) ends.push_back(length);
    return ends;
}

// Above kNEWrapWholeUnits the vector is never empty, and its last right edge is the text's width.
int64_t gMeasureNELongText(INETextMeasurer& measurer, const char16_t* text, int64_t length) {
    if (length <= kNEWrapWholeUnits) return measurer.MeasureText(text, length);
    std::vector<int64_t> right(static_cast<size_t>(length));
    measurer.MeasureCharacterRights(text, length, right.data());
    return right.back();
}

// Rewraps only when the text is new or the width changed; a text's units are counted once, when it
// is first added. The returned reference points into the cache, so a later Wrap that drops
// entries, or Clear, can end it.
const std::vector<int64_t>& CNETextWrapCache::Wrap(INETextMeasurer& measurer, const std::u16string& text,
                                                   int32_t width) {
    auto [at, added] = entries_.try_emplace(text);
    Entry& entry = at->second;
    if (added || entry.width != width) {
        if (added) kept_units_ += text.size();
        entry.width = width;
        entry.ends = gWrapNETextLine(measurer, text.c_str(), int64_t(text.size()), width);
        ++measured_;
    }
    entry.used = ++clock_;
    // The limits are 8 << 20 = 8,388,608 units or 20000 texts; a cache holding a single entry
    // never drops it, however large.
    if ((kept_units_ > kNEWrapCacheUnits || entries_.size() > kNEWrapCacheTexts) && entries_.size() > 1) {
        // The entry answered stays: it is the one used last.
        DropLeastUsed();
        at = entries_.find(text);
    }
    return at->second.ends;
}

// Drops the least recently used entries until both totals are at half their limits (4,194,304
// units and 10000 texts), stopping at the entry stamped with the current clock. Keys are copied
// before any erase because `order` points into the map's keys.
void CNETextWrapCache::DropLeastUsed() {
    std::vector<std::pair<uint64_t, const std::u16string*>> order;
    order.reserve(entries_.size());
    for (const auto& [text, entry] : entries_) order.emplace_back(entry.used, &text);
    std::sort(order.begin(), order.end());
    std::vector<std::u16string> dropped;
    size_t kept_texts = entries_.size();
    for (const auto& [used, text] : order) {
        if ((kept_units_ <= kNEWrapCacheUnits / 2 && kept_texts <= kNEWrapCacheTexts / 2) || used == clock_) break;
        kept_units_ -= text->size();
        --kept_texts;
        dropped.push_back(*text);
    }
    for (const std::u16string& text : dropped) entries_.erase(text);
}

// Line ends hold only for the font they were measured with, so a change of height, weight, italic
// or face empties the cache; the same font again keeps it.
void CNETextWrapCache::SetFont(const HOST_FONT& font) {
    const std::u16string face(font.face_name, std::char_traits<char16_t>::length(font.face_name));
    if (has_font_ && font.height == font_height_ && font.weight == font_weight_ && font.italic == font_italic_ &&
        face == font_face_)
        return;
    Clear();
    has_font_ = true;
    font_height_ = font.height;
    font_weight_ = font.weight;
    font_italic_ = font.italic;
    font_face_ = face;
}

// Only the entries and the unit count are reset; the use clock keeps counting.
void CNETextWrapCache::Clear() {
    entries_.clear();
    kept_units_ = 0;
}

// Builds only cell 0, without colour runs, to get the row's text; non-text rows, and rows without
// a measurer, are one line, {0}.
std::vector<int64_t> gWrapNERow(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap) {
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    if (!text_row || !wrap || !wrap->measurer || !info.element) return {0};
    RowCell cells[kNEMaxRowCells];
    if (gBuildRowCells(info, cells, false, 0, nullptr) <= 0) return {0};
    return gWrapNERowText(settings, info, cells[0].text, wrap);
}

std::vector<int64_t> gWrapNERowText(const CNEDocSetting& settings, const RowInfo& info, const std::u16string& text,
                                    const NE_TEXT_WRAP* wrap) {
    const bool text_row = info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT;
    if (!text_row || !wrap || !wrap->measurer || !info.element) return {0};
    const int32_t width = gGetNEWrapWidth(*wrap, gGetElementIndent(settings, info.element));
    if (wrap->cache) return wrap->cache->Wrap(*wrap->measurer, text, width);
    return gWrapNETextLine(*wrap->measurer, text.c_str(), int64_t(text.size()), width);
}

int64_t gGetNEWrappedLineOf(const std::vector<int64_t>& ends, int64_t character) {
    if (ends.size() <= 1) return 0;
    // The first line that ends after the character (the last line takes the rest).
    const auto last = ends.end() - 1;
    return int64_t(std::upper_bound(ends.begin(), last, character) - ends.begin());
}

// A table row is one font line plus vertical padding on both sides, and one more on the last line
// of an entry or of a method's return rows; header rows, whose entry_rows is 1, are kept out of
// that.
int32_t gGetRowHeight(const CNEDocSetting& settings, const RowInfo& info, const NE_TEXT_WRAP* wrap) {
    const int32_t line = settings.GetFontHeight();
    int32_t height = gGetRowSpaceAbove(settings, info);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT)
        return gGetTextRowHeight(settings, info,
                                 wrap && wrap->measurer ? int64_t(gWrapNERow(settings, info, wrap).size()) : 1);
    height += line + 2 * settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_Y);
    if (!IsHeaderRow(info.row_kind) && info.line == info.entry_rows - 1) height += 1;
    return height;
}

// Gaps fall only between wrapped lines: with font 16, a gap of 2, three lines and no space, 3 × 18
// − 2 = 52. The sum is taken in 64 bits and capped at INT32_MAX.
int32_t gGetTextRowHeight(const CNEDocSetting& settings, const RowInfo& info, int64_t lines) {
    const int64_t height = gGetRowSpaceAbove(settings, info) +
                           lines * (settings.GetFontHeight() + kNEWrappedLineGap) - kNEWrappedLineGap;
    return int32_t(std::min<int64_t>(height, INT32_MAX));
}

// A text row is one cell from x to text_right, never narrower than zero. A table cell spans two
// pads and its column, two more for initial-value, attribute-value and return-remark-label cells,
// and cells are one unit apart; a column of 0 gives an empty cell at `left` and no gap. E.g. x
// 100, pad 4, column 50: cell 100 to 158, next from 159. lefts and rights need room for n.
int gGetCellEdges(INETextMeasurer& measurer, const CNEDocSetting& settings, const RowInfo& info, int32_t x,
                  int32_t text_right, NE_COLUMN_WIDTHS& widths, int32_t* lefts, int32_t* rights) {
    if (!info.element) return 0;
    const int32_t* kinds = nullptr;
    const int n = gGetRowCellKinds(info.row_kind, &kinds);
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) {
        lefts[0] = x;
        rights[0] = text_right > x ? text_right : x;
        return n;
    }
    gComputeColumnWidths(measurer, settings, info, widths);
    const int32_t pad = settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    int32_t left = x;
    for (int i = 0; i < n; ++i) {
        const int32_t kind = kinds[i];
        const int32_t column = widths.widths[kind];
        lefts[i] = left;
        if (column <= 0) {
            rights[i] = left;
            continue;
        }
        const bool resizable = kind == NE_CELL_INITIAL_VALUE || kind == NE_CELL_ATTR_VALUE ||
                               kind == NE_CELL_RETURN_REMARK_LABEL;
        rights[i] = left + 2 * pad + column + (resizable ? 2 : 0);
        left = rights[i] + 1;
    }
    return n;
}

int32_t gGetCellTextLeft(const CNEDocSetting& settings, const RowInfo& info, int32_t cell_left, int cell) {
    if (info.row_kind == NE_ROW_COMMENT || info.row_kind == NE_ROW_STATEMENT) return cell_left;
    const int32_t left = cell_left + settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X);
    // The first cell of a header row leaves kNEHeaderIconRoom before its caption; text rows have
    // no padding.
    return cell == 0 && IsHeaderRow(info.row_kind) ? left + kNEHeaderIconRoom : left;
}

// Centres a mark of kNEDraftMarkSize in the first font line below the space above.
int32_t gGetDraftMarkTop(const CNEDocSetting& settings, const RowInfo& info, int32_t row_top) {
    return row_top + gGetRowSpaceAbove(settings, info) + (settings.GetFontHeight() - kNEDraftMarkSize) / 2;
}

int32_t gGetCellButtonLeft(const CNEDocSetting& settings, int32_t cell_right) {
    return cell_right - settings.GetLayoutNumber(NE_LAYOUT_CELL_PAD_X) - kNECellButtonSize;
}

int32_t gGetCellButtonTop(const CNEDocSetting& settings, const RowInfo& info, int32_t row_top) {
    const int32_t above = gGetRowSpaceAbove(settings, info);
    // Centred in the row's height less its space above.
    return row_top + above + (gGetRowHeight(settings, info) - above - kNECellButtonSize) / 2;
}

int32_t gGetCaretTextRoom(int32_t column, bool button) {
    // Two less than the column, and kNEValueButtonTextRoom less again when the cell shows a
    // button.
    return column - 2 - (button ? kNEValueButtonTextRoom : 0);
}

// Returns the caret offset nearest x: the first prefix whose width reaches x, or one unit fewer
// when x lies in the left half of that prefix's last character. E.g. ten per character and x 14:
// prefix 2 (20) reaches it first, and 4 into a 10-wide character gives 8 < 10, so 1; x 16 gives 2.
// Past the text's width gives length.
int64_t gGetCharacterAt(INETextMeasurer& measurer, const char16_t* text, int64_t length, int32_t x) {
    if (x <= 0 || length <= 0) return 0;
    if (length > kNEWrapWholeUnits) {
        // A long text (a cell's value of many characters): each character
        // measured once, and the first prefix that reaches x found among
        // their right edges.
        std::vector<int64_t> right(static_cast<size_t>(length));
        measurer.MeasureCharacterRights(text, length, right.data());
        // hi is the unit count of the first prefix whose right edge reaches x; past the last edge
        // it exceeds length.
        const int64_t hi = int64_t(std::lower_bound(right.begin(), right.end(), int64_t(x)) - right.begin()) + 1;
        if (hi > length) return length;
        const int64_t previous = hi >= 2 ? right[size_t(hi - 2)] : 0, width = right[size_t(hi - 1)];
        int64_t at = (x - previous) * 2 < (width - previous) ? hi - 1 : hi;
        // Never between the halves of a pair.
        if (at > 0 && at < length && IsLowSurrogateUnit(text[at]) && IsHighSurrogateUnit(text[at - 1])) --at;
        return at;
    }
    // The first prefix that reaches x: found by doubling, then halving, so
    // that only the text up to x is measured, a few times.
    int64_t lo = 0, hi = 1;
    while (hi < length && measurer.MeasureText(text, hi) < x) {
        lo = hi;
        hi = std::min(length, hi * 2);
    }
    // Even the whole text ends before x.
    if (measurer.MeasureText(text, hi) < x) return length;
    // Prefixes of lo units end before x; of hi, at x or past it.
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (measurer.MeasureText(text, mid) < x) lo = mid;
        else hi = mid;
    }
    const int32_t previous = measurer.MeasureText(text, hi - 1), width = measurer.MeasureText(text, hi);
    return (x - previous) * 2 < (width - previous) ? hi - 1 : hi;
}
