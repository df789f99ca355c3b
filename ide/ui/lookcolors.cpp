/*
 * Computes relative luminance and contrast ratios with the accessibility contrast formula, and
 * uses them to recolour icons and palettes for a dark look. gIconForLook derives a target
 * luminance from the background. It lightens each icon pixel towards white with LightenTo until
 * that target is met, and paints the disabled copy in greys. gApplyDarkColors fills a palette's
 * roles from a single window colour. gMeanIconColor uses gBlendOver to measure the colour an icon
 * shows over a given background.
 */
#include "ide/ui/lookcolors.h"

#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// Undoes the sRGB transfer curve for one channel in 0..1: linear below the threshold, a 2.4 power
// above it; e.g. 0.5 gives about 0.214.
double Linear(double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Mixes towards white until the luminance reaches `target`.
QColor LightenTo(const QColor& color, double target) {
    QColor c = color;
    // At most 20 steps of 5% towards white, each mixed from the original colour rather than the
    // previous step. Step 20 is pure white (luminance 1), so any target up to 1 is met. Alpha is
    // not carried over; the caller sets it again.
    for (int step = 1; step <= 20 && gRelativeLuminance(c) < target; ++step) {
        double t = step / 20.0;
        c = QColor::fromRgbF(float(color.redF() + (1 - color.redF()) * t), float(color.greenF() + (1 - color.greenF()) * t),
                             float(color.blueF() + (1 - color.blueF()) * t));
    }
    return c;
}

// Grey used for disabled text and symbols of the dark look.
const QColor kDarkDisabled(150, 150, 150);

}  // namespace

// Weights the linearised channels 0.2126 red, 0.7152 green, 0.0722 blue. Alpha is ignored, so
// translucent colours should be blended first with gBlendOver.
double gRelativeLuminance(const QColor& color) {
    return 0.2126 * Linear(color.redF()) + 0.7152 * Linear(color.greenF()) + 0.0722 * Linear(color.blueF());
}

double gContrastRatio(const QColor& a, const QColor& b) {
    double x = gRelativeLuminance(a), y = gRelativeLuminance(b);
    // The order of the arguments does not matter; e.g. luminances 1 and 0 give 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor gBlendOver(const QColor& color, const QColor& background) {
    // The result is opaque: with alpha 0.25 it takes a quarter of the colour and three quarters of
    // the background.
    double a = color.alphaF();
    return QColor::fromRgbF(float(color.redF() * a + background.redF() * (1 - a)),
                            float(color.greenF() * a + background.greenF() * (1 - a)),
                            float(color.blueF() * a + background.blueF() * (1 - a)));
}

QColor gMeanIconColor(const QIcon& icon, QIcon::Mode mode, const QColor& background, int size) {
    QImage image = icon.pixmap(size, size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            // Pixels under half alpha count as not drawn. The rest are blended over the background
            // before averaging, so a semi-opaque pixel pulls the mean towards the background.
            if (pixel.alpha() < 128) continue;
            QColor drawn = gBlendOver(pixel, background);
            r += drawn.redF(), g += drawn.greenF(), b += drawn.blueF();
            ++count;
        }
    if (count == 0) return background;
    return QColor::fromRgbF(float(r / count), float(g / count), float(b / count));
}

QIcon gIconForLook(const QIcon& icon, const QColor& background, bool dark) {
    if (!dark || icon.isNull()) return icon;
    // Luminance that gives at least 4.5:1 against the background.
    double normal_target = std::min(1.0, (gRelativeLuminance(background) + 0.05) * 4.5 - 0.05);
    QIcon result;
    // A pixmap at each of these sizes is added for every mode. Sizes that yield no image are
    // skipped, and if none yields one the returned icon stays null.
    for (int size : {16, 22, 24, 32}) {
        QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        QImage normal = image, disabled = image;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor pixel = image.pixelColor(x, y);
                int alpha = pixel.alpha();
                // Fully transparent pixels stay as copied from the source in both images.
                if (alpha == 0) continue;
                QColor light = LightenTo(QColor(pixel.red(), pixel.green(), pixel.blue()), normal_target);
                light.setAlpha(alpha);
                normal.setPixelColor(x, y, light);
                // grey, lighter where the pixel was lighter, never darker
                // than the disabled text
                int level = kDarkDisabled.red() + int(std::lround(70 * gRelativeLuminance(pixel)));
                disabled.setPixelColor(x, y, QColor(level, level, level, alpha));
            }
        result.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        result.addPixmap(QPixmap::fromImage(normal), QIcon::Active);
        result.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
    }
    return result;
}

void gApplyDarkColors(QPalette& palette, const QColor& window) {
    // darker(130) divides the colour's value by 1.3, so editable areas sit below the window colour
    // while alternate rows use the window colour itself.
    QColor base = window.darker(130);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::PlaceholderText, kDarkDisabled);
    // Bevels and frames drawn from these stay visible on the dark colours.
    palette.setColor(QPalette::Light, window.lighter(160));
    palette.setColor(QPalette::Midlight, window.lighter(130));
    palette.setColor(QPalette::Mid, window.lighter(115));
    palette.setColor(QPalette::Dark, window.darker(160));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Roles set above without a group apply to every group. Highlight is set here for active and
    // inactive windows only; the disabled group gets its own value at the end.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(0x3d, 0x8e, 0xe0));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    palette.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    // Set after the all-group text colours so the disabled group keeps this grey instead of white.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, kDarkDisabled);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, window.lighter(150));
}
