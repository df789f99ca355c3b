// The text form of a font used by font settings and the font picker:
// "face, size in points, bold, italic" ("Arial, 12, 1, 0").
#pragma once

#include <QFont>

#include <string>

#include "ide/core/hostinterfaces.h"

// The screen's vertical resolution in dots per inch (96 without a screen).
int gScreenDpiY();

// Reads a font text over a base font (null: the application's default
// font). Missing or empty items keep the base's value; a size whose pixel
// height rounds to 0 keeps the base height; bold and italic are "1" or not.
void gFontTextToLogFont(const char16_t* text, const HOST_FONT* base, HOST_FONT& out, int dpi = 0);
// The text of a font: the face (left out when it holds a ','), the size in
// points (0 without a resolution), the bold flag (weight 700 and above) and
// the italic flag.
std::u16string gLogFontToFontText(const HOST_FONT& font, int dpi = 0);

// Conversions between the host's font record and Qt's font. Sizes convert
// rounded to the nearest both ways (gFontPointsToPixels); Qt's font gets the
// whole size in points that the record's font text names, so that the font
// picker opens at the size the text holds.
HOST_FONT gHostFontFromQFont(const QFont& font, int dpi = 0);
QFont gQFontFromHostFont(const HOST_FONT& font, int dpi = 0);
