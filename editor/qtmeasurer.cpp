/*
 * Turns a host font record into a QFont and measures, per UTF-16 unit, each character's right
 * edge, summing cached fractional advances and rounding only the running total.
 */
#include "editor/qtmeasurer.h"

#include <cmath>

QFont gMakeNEFont(const HOST_FONT& font) {
    QFont qfont(QString::fromUtf16(font.face_name));
    if (font.height < 0) qfont.setPixelSize(-font.height);
    else if (font.height > 0) qfont.setPixelSize(font.height);
    // Only weights of 600 or more become bold, so 700 is bold and 400 or 599 is normal.
    qfont.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(font.italic != 0);
    return qfont;
}

double CNEQtMeasurer::Advance(char32_t c) {
    // A long line is mostly runs of a few characters.
    if (c == last_character_) return last_advance_;
    // The map gets a 0.0 entry only on a character's first lookup, and that entry is then measured
    // once.
    auto [at, added] = advances_.try_emplace(c, 0.0);
    if (added) {
        // Control characters are drawn as blanks.
        const char32_t shown = c < 32 ? U' ' : c;
        at->second = exact_.horizontalAdvance(QString::fromUcs4(&shown, 1));
    }
    last_character_ = c;
    last_advance_ = at->second;
    return at->second;
}

void CNEQtMeasurer::MeasureCharacterRights(const char16_t* text, int64_t length, int64_t* rights) {
    double x = 0;
    for (int64_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // Both units of a pair get a right: the high unit's is the pair's left edge, so x=10.4 and
        // an advance of 12.3 give 10 then 23.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            rights[i] = llround(x);
            x += Advance(QChar::surrogateToUcs4(c, text[i + 1]));
            rights[++i] = llround(x);
            continue;
        }
        x += Advance(c);
        // Rounding the sum, not each advance, keeps edges true: three 6.4 advances give 6, 13, 19.
        rights[i] = llround(x);
    }
}
