/*
 * Converts fonts between QFont, the HOST_FONT record (negative pixel height, weight 400 or 700,
 * italic flag, fixed face buffer) and a text form "face, points, bold, italic". Every dpi argument
 * that is zero or less falls back to the primary screen's logical vertical dpi, or to 96. The text
 * form written by gLogFontToFontText is the form gFontTextToLogFont reads back.
 */
#include "ide/ui/fonttext.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ide/ui/qtext.h"

int gScreenDpiY() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The logical dpi is rounded. 96 is used when there is no screen or the value is not positive.
    int dpi = screen ? int(std::lround(screen->logicalDotsPerInchY())) : 0;
    return dpi > 0 ? dpi : 96;
}

namespace {

int DpiOr(int dpi) { return dpi > 0 ? dpi : gScreenDpiY(); }

void SetFace(HOST_FONT& font, const QString& face) {
    // The face is cut to kFontFaceSize - 1 characters, and the buffer is zero-filled first, so it
    // always ends in a zero.
    std::u16string f = gFromQString(face.left(kFontFaceSize - 1));
    std::fill(std::begin(font.face_name), std::end(font.face_name), u'\0');
    std::copy(f.begin(), f.end(), font.face_name);
}

}  // namespace

HOST_FONT gHostFontFromQFont(const QFont& font, int dpi) {
    HOST_FONT out{};
    // A pixel size is taken as it is. Otherwise the size is converted from points, so 10 pt at 96
    // dpi gives 13.33, rounded to 13, and the height is stored as -13.
    int pixels = font.pixelSize() > 0 ? font.pixelSize()
                                      : int(std::lround(font.pointSizeF() * DpiOr(dpi) / 72.0));
    out.height = -pixels;
    out.weight = font.weight() >= QFont::Bold ? 700 : 400;
    out.italic = font.italic() ? 1 : 0;
    SetFace(out, font.family());
    return out;
}

QFont gQFontFromHostFont(const HOST_FONT& font, int dpi) {
    QFont out(gToQString(font.face_name));
    // The whole size in points that the font's text names: the font picker
    // opens at the size the text holds (13 pixels at 96 dpi are 10 pt, not
    // 9.75).
    if (font.height != 0) {
        const int64_t points = gFontPixelsToPoints(font.height, DpiOr(dpi));
        // A height of zero or an out-of-range size leaves QFont's default size.
        if (points > 0 && points <= 0xFFFF) out.setPointSize(int(points));
    }
    out.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    out.setItalic(font.italic != 0);
    return out;
}

void gFontTextToLogFont(const char16_t* text, const HOST_FONT* base, HOST_FONT& out, int dpi) {
    // The result starts from `base` or the application font, and each field present in the text
    // overrides it. For "Mono, 12", only the face and the size change.
    out = base ? *base : gHostFontFromQFont(QApplication::font(), dpi);
    QStringList items = gToQString(text).split(u',');
    for (QString& item : items) item = item.trimmed();
    if (items.size() >= 1 && !items[0].isEmpty()) SetFace(out, items[0]);
    if (items.size() >= 2 && !items[1].isEmpty()) {
        const int64_t pixels = gFontPointsToPixels(items[1].toInt(), DpiOr(dpi));
        if (pixels > 0 && pixels <= INT32_MAX) out.height = -int32_t(pixels);
    }
    // Only "1" means bold or italic; any other text, "0" included, clears it.
    if (items.size() >= 3) out.weight = items[2] == QLatin1String("1") ? 700 : 400;
    if (items.size() >= 4) out.italic = items[3] == QLatin1String("1") ? 1 : 0;
}

std::u16string gLogFontToFontText(const HOST_FONT& font, int dpi) {
    std::u16string face(font.face_name);
    std::u16string out;
    // A face that is empty or contains a comma is left out, because a comma would split it on
    // reading. The text then starts with ", ".
    if (!face.empty() && face.find(u',') == std::u16string::npos) out = face;
    const int64_t points = gFontPixelsToPoints(font.height, DpiOr(dpi));
    out += u", " + gFromQString(QString::number(points));
    out += font.weight > 699 ? u", 1" : u", 0";
    out += font.italic ? u", 1" : u", 0";
    return out;
}
