// The tip mark-up and its layout, free of any window system.
//
// A tip text is a sequence of text runs and tags written between "<@" and
// "@>": b/bold, i/italic, u/underline, s/strikeout (each also closing with a
// leading "/"), c or color[=value] (text colour; closing restores the tip
// text colour), br (line break), p (paragraph break), backcolor=value and
// bordercolor=value (the whole window's colours). A "<" without "@" is text;
// an unterminated tag runs to the end of the text. Tag texts are trimmed and
// lower-cased. Colour values are "red", "green", "blue", "gray", "black",
// "highlight", "lowlight" or hexadecimal digits of 0x00BBGGRR.
//
// Rendering measures (and, with a canvas that paints, draws) the text: lines
// wrap at a character limit that the monitor's width gives, and at most a
// number of lines fit in half the monitor's height; the last of them then
// shows "...".
#pragma once

#include <cstdint>
#include <string>

// The font changes of the mark-up over the tip font.
struct TIP_FONT_STYLE {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike_out = false;
};

// Where the tip is measured and drawn.
class ITipCanvas {
public:
    virtual void SetFontStyle(const TIP_FONT_STYLE& style) = 0;
    // Width of a text and height of "W" in the current font (pixels).
    virtual int32_t TextWidth(const char16_t* text, int64_t length) = 0;
    virtual int32_t TextHeight() = 0;
    // Draws a text with its top-left at (x, y); a measuring canvas ignores it.
    virtual void DrawText(int32_t x, int32_t y, const char16_t* text, int64_t length, uint32_t color) = 0;

protected:
    ~ITipCanvas() = default;
};

// The tip colours of the settings (0x00BBGGRR).
struct TIP_COLORS {
    uint32_t back;
    uint32_t border;
    uint32_t text;
    uint32_t high_light;
    uint32_t low_light;
};

struct TIP_RENDER_RESULT {
    int32_t widest_x = 0;  // the widest pen position reached
    int32_t final_y = 0;   // the top of the last line
    int32_t line_height = 1;
    int32_t max_chars = 0;  // characters a line holds
    int32_t max_lines = 0;  // lines the tip shows
    int32_t lines = 0;      // lines begun minus one
    uint32_t back = 0;      // window colours the text chose
    uint32_t border = 0;
    bool limited = false;   // the text was cut at the line limit
};

inline constexpr int32_t kTipLeftMargin = 5;
inline constexpr int32_t kTipTopMargin = 5;
inline constexpr int32_t kTipExtraLineSpace = 2;

// A colour value of the mark-up.
uint32_t gTipColorValue(const std::u16string& value, const TIP_COLORS& colors);
// Renders a text for a monitor of that size and the vertical offset of the
// tip from its anchor.
TIP_RENDER_RESULT gRenderTipText(const char16_t* text, ITipCanvas& canvas, const TIP_COLORS& colors,
                                 int32_t monitor_width, int32_t monitor_height, int32_t offset);
// The window size of a rendered text.
inline int32_t gTipWidth(const TIP_RENDER_RESULT& r) { return kTipLeftMargin + r.widest_x; }
inline int32_t gTipHeight(const TIP_RENDER_RESULT& r) { return r.final_y + r.line_height + kTipTopMargin; }

// Where a tip of a size goes for an anchor point: right-aligned 25 pixels
// inside the work area's right edge when it would pass it, above the anchor
// when it would pass the bottom (never below 0), else `offset` below it.
void gPlaceTip(int32_t& x, int32_t& y, int32_t offset, int32_t width, int32_t height, int32_t area_right,
               int32_t area_bottom);
