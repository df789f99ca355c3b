// Colours and icons of the IDE's looks that must stay readable: contrast
// ratios as the accessibility guidelines compute them, and tool-bar icons
// redrawn for a dark look.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>

// Relative luminance of an opaque colour (0 black .. 1 white).
double gRelativeLuminance(const QColor& color);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on
// white. Text and symbols should reach at least 3.
double gContrastRatio(const QColor& a, const QColor& b);
// A colour with alpha drawn over an opaque background.
QColor gBlendOver(const QColor& color, const QColor& background);
// The mean colour of the visible pixels of an icon's pixmap drawn over the
// background (the background itself when no pixel is visible).
QColor gMeanIconColor(const QIcon& icon, QIcon::Mode mode, const QColor& background, int size = 16);

// The icon for a dark look: normal pixels lightened (hue kept) until they
// stand out from the background, disabled ones in greys (lighter where the
// pixel was lighter) that are dimmer but still visible. Light looks keep the icon as it is.
QIcon gIconForLook(const QIcon& icon, const QColor& background, bool dark);

// The palette of the dark look over a window colour: light text, a dimmer
// but readable grey for disabled text, a selection colour that stands out
// from both the window and the base colour in active and inactive windows.
void gApplyDarkColors(QPalette& palette, const QColor& window);
