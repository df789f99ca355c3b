#include "editor/qtmeasurer.h"

QFont gMakeNEFont(const HOST_FONT& font) {
    QFont qfont(QString::fromUtf16(font.face_name));
    if (font.height < 0) qfont.setPixelSize(-font.height);
    else if (font.height > 0) qfont.setPixelSize(font.height);
    qfont.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(font.italic != 0);
    return qfont;
}
