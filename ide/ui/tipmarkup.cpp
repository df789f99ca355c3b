/*
 * Parses the tip mark-up and lays it out on an ITipCanvas in a single pass. gRenderTipText hands
 * the text to a Renderer, whose Run splits it into text runs and "<@ ... @>" tags. Tags change the
 * font style (sent to the canvas at once), the pen colour, or the window colours kept in the
 * result. Runs are cut at line ends and at the character limit, then drawn piece by piece, moving
 * the pen and counting lines. The same pass serves both measuring and painting, because only the
 * canvas decides whether anything is drawn; gPlaceTip then fits the measured size into the work
 * area.
 */
#include "ide/ui/tipmarkup.h"

#include <algorithm>
#include <vector>

namespace {

// Every control character counts as blank, not only the space, so Trim also drops tabs and line
// ends.
bool IsBlank(char16_t c) { return c <= 32; }

std::u16string Trim(const std::u16string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

// Only ASCII A to Z are lowered, so tag and colour names match case-insensitively only in ASCII.
std::u16string Lower(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return s;
}

// When s is shorter than the prefix, the compared lengths differ, so "back" does not start with
// "backcolor".
bool StartsWith(const std::u16string& s, const char16_t* prefix) {
    return s.compare(0, std::char_traits<char16_t>::length(prefix), prefix) == 0;
}

// The value after the first '=' (trimmed), empty without one.
std::u16string ValueOf(const std::u16string& tag) {
    size_t equals = tag.find(u'=');
    return equals == std::u16string::npos ? std::u16string() : Trim(tag.substr(equals + 1));
}

class Renderer {
public:
    Renderer(ITipCanvas& canvas, const TIP_COLORS& colors) : canvas_(canvas), colors_(colors) {}

    TIP_RENDER_RESULT Run(const std::u16string& text, int32_t monitor_width, int32_t monitor_height, int32_t offset) {
        r_.widest_x = kTipLeftMargin;
        r_.back = colors_.back;
        r_.border = colors_.border;
        x_ = kTipLeftMargin;
        y_ = kTipTopMargin;
        color_ = colors_.text;
        // The style goes to the canvas before measuring, so the line height and the width of "W"
        // come from the font without mark-up.
        canvas_.SetFontStyle(style_);
        r_.line_height = std::max(1, canvas_.TextHeight() + kTipExtraLineSpace);
        int32_t w_width = std::max(1, canvas_.TextWidth(u"W", 1));
        // Example: a 1920-pixel-wide monitor with a 12-pixel "W" gives 1920/12-5 = 155 characters;
        // height 1080, offset 20 and line height 18 give (540-20)/18-2 = 26 lines.
        r_.max_chars = std::max(10, monitor_width / w_width - 5);
        r_.max_lines = std::max(1, (monitor_height / 2 - offset) / r_.line_height - 2);

        size_t at = 0;
        while (at < text.size()) {
            size_t open = text.find(u"<@", at);
            if (open == std::u16string::npos) open = text.size();
            // A run is drawn only when text comes before the tag. When DrawRun returns false, the
            // line limit has ended the rendering, and later tags are no longer applied either.
            if (open > at && !DrawRun(text.data() + at, int64_t(open - at))) break;
            if (open >= text.size()) break;
            size_t body = open + 2;
            if (body >= text.size()) break;  // "<@" at the very end
            size_t close = text.find(u"@>", body);
            // Without "@>", the tag runs to the end of the text and next equals the size, so the
            // loop stops after this tag.
            size_t next = close == std::u16string::npos ? text.size() : close + 2;
            size_t end = close == std::u16string::npos ? text.size() : close;
            // more says whether any text follows the tag, so a br or p at the very end adds no
            // empty line.
            Tag(text.substr(body, end - body), next < text.size());
            at = next;
        }
        r_.final_y = y_;
        r_.lines = lines_;
        return r_;
    }

private:
    void NewLine(int32_t height) {
        x_ = kTipLeftMargin;
        y_ += height;
        chars_ = 0;
        ++lines_;
    }

    // Style tags set their flag from whether the tag closes, whatever the flag was before. The
    // colour, break and window-colour tags return early because they leave the font alone, and
    // unknown tags are ignored. Only the style tags reach SetFontStyle.
    void Tag(const std::u16string& raw, bool more) {
        std::u16string tag = Lower(Trim(raw));
        bool closing = !tag.empty() && tag[0] == u'/';
        if (closing) tag = Trim(tag.substr(1));
        if (tag == u"b" || tag == u"bold") {
            style_.bold = !closing;
        } else if (tag == u"i" || tag == u"italic") {
            style_.italic = !closing;
        } else if (tag == u"u" || tag == u"underline") {
            style_.underline = !closing;
        } else if (tag == u"s" || tag == u"strikeout") {
            style_.strike_out = !closing;
        } else if (!tag.empty() && tag[0] == u'c') {
            color_ = closing ? colors_.text : gTipColorValue(ValueOf(tag), colors_);
            return;
        } else if (tag == u"br") {
            if (!closing && more) NewLine(r_.line_height);
            return;
        } else if (tag == u"p") {
            // An opening p breaks only after something has been drawn on the line, while a closing
            // one always breaks; the gap is one and a half lines, so 18 gives 27 pixels.
            if (more && (closing || x_ > kTipLeftMargin)) NewLine(r_.line_height * 3 / 2);
            return;
        } else if (StartsWith(tag, u"backcolor")) {
            r_.back = closing ? colors_.back : gTipColorValue(ValueOf(tag), colors_);
            return;
        } else if (StartsWith(tag, u"bordercolor")) {
            r_.border = closing ? colors_.border : gTipColorValue(ValueOf(tag), colors_);
            return;
        } else {
            return;
        }
        canvas_.SetFontStyle(style_);
    }

    // Draws one text run; false when the line limit stopped the rendering.
    bool DrawRun(const char16_t* text, int64_t length) {
        // This is checked first, so a run that arrives after the limit stops without drawing
        // anything.
        if (lines_ >= r_.max_lines) {
            r_.limited = true;
            return false;
        }
        // Cut into pieces at CR, LF, CR LF and at the line's character limit.
        struct Piece {
            int64_t begin;
            int64_t length;
        };
        std::vector<Piece> pieces;
        int64_t begin = 0;
        int64_t on_line = chars_;
        int64_t i = 0;
        while (i < length) {
            char16_t c = text[i];
            if (c == u'\r' || c == u'\n') {
                pieces.push_back({begin, i - begin});
                i += (c == u'\r' && i + 1 < length && text[i + 1] == u'\n') ? 2 : 1;
                begin = i;
                on_line = 0;
                continue;
            }
            ++on_line;
            ++i;
            bool line_end_follows = i < length && (text[i] == u'\r' || text[i] == u'\n');
            // on_line starts from chars_, so earlier runs on the same line count toward the limit.
            // The cut is skipped at the run's end and before a line end, which breaks there
            // anyway. Example: max_chars 10, chars_ 7 and run "abcdef" cut after "abc".
            if (on_line >= r_.max_chars && !line_end_follows && i < length) {
                pieces.push_back({begin, i - begin});
                begin = i;
                on_line = 0;
            }
        }
        pieces.push_back({begin, length - begin});

        for (size_t p = 0; p < pieces.size(); ++p) {
            bool more = p + 1 < pieces.size();
            // When the next line would be the last one allowed and pieces remain, "..." is drawn
            // at the pen instead of this piece, and rendering stops.
            if (more && lines_ == r_.max_lines - 1) {
                Draw(u"...", 3);
                r_.limited = true;
                return false;
            }
            Draw(text + pieces[p].begin, pieces[p].length);
            // chars_ accumulates across runs, so a run after a tag continues the count of the line
            // it shares.
            chars_ += int32_t(pieces[p].length);
            // An empty piece, such as the second break in "\n\n", advances only half a line.
            if (more) NewLine(pieces[p].length == 0 ? r_.line_height / 2 : r_.line_height);
        }
        return true;
    }

    void Draw(const char16_t* text, int64_t length) {
        if (length <= 0) return;
        canvas_.DrawText(x_, y_, text, length, color_);
        x_ += canvas_.TextWidth(text, length);
        // widest_x records the furthest pen position, which gTipWidth turns into the window width.
        r_.widest_x = std::max(r_.widest_x, x_);
    }

    ITipCanvas& canvas_;
    const TIP_COLORS& colors_;
    // Starts with default fields; Run fills in the sizes and limits, and tags may replace back and
    // border.
    TIP_RENDER_RESULT r_;
    TIP_FONT_STYLE style_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t lines_ = 0;
    int32_t chars_ = 0;
    uint32_t color_ = 0;
};

}  // namespace

// Names are matched after lowering. Otherwise, leading hex digits accumulate up to the first other
// character: "ff8000" gives 0xFF8000 and "12zz" gives 0x12. More than eight digits shift the
// oldest ones out of the 32 bits.
uint32_t gTipColorValue(const std::u16string& value, const TIP_COLORS& colors) {
    std::u16string name = Lower(value);
    if (name.empty()) return 0;
    if (name == u"red") return 0x0000FF;
    if (name == u"green") return 0x00FF00;
    if (name == u"blue") return 0xFF0000;
    if (name == u"gray") return 0x808080;
    if (name == u"black") return 0;
    if (name == u"highlight") return colors.high_light;
    if (name == u"lowlight") return colors.low_light;
    uint32_t color = 0;
    for (char16_t c : name) {
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else break;
        color = (color << 4) | uint32_t(digit);
    }
    return color;
}

TIP_RENDER_RESULT gRenderTipText(const char16_t* text, ITipCanvas& canvas, const TIP_COLORS& colors,
                                 int32_t monitor_width, int32_t monitor_height, int32_t offset) {
    Renderer renderer(canvas, colors);
    // A null text renders as empty, and a negative offset counts as 0.
    return renderer.Run(text ? std::u16string(text) : std::u16string(), monitor_width, monitor_height,
                        std::max(0, offset));
}

void gPlaceTip(int32_t& x, int32_t& y, int32_t offset, int32_t width, int32_t height, int32_t area_right,
               int32_t area_bottom) {
    // Example: x 1700, width 300, area_right 1920: 2000 > 1895, so x becomes 1920-25-300 = 1595.
    if (x + width > area_right - 25) x = std::max(0, area_right - 25 - width);
    // Example: y 1000, offset 20, height 100, area_bottom 1040: 1120 > 1040, so y becomes
    // 1000-20-100 = 880, above the anchor.
    if (y + offset + height > area_bottom) y = std::max(0, y - offset - height);
    else y += offset;
}
