// Measuring text with a Qt font (needs a running Qt GUI application).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <unordered_map>

#include "editor/core/nemeasure.h"
#include "ide/core/hostinterfaces.h"

// The Qt font of a host font record (a negative height counts pixels).
QFont gMakeNEFont(const HOST_FONT& font);

class CNEQtMeasurer final : public INETextMeasurer {
public:
    explicit CNEQtMeasurer(const QFont& font) : metrics_(font), exact_(font) {}
    // Control characters are drawn as blanks, and measured so.
    int32_t MeasureText(const char16_t* text, int64_t length) override {
        if (length <= 0) return 0;
        QString shown = QString::fromUtf16(text, qsizetype(length));
        for (QChar& c : shown)
            if (c.unicode() < 32) c = u' ';
        return metrics_.horizontalAdvance(shown);
    }
    int32_t GetFontHeight() override { return metrics_.height(); }
    int32_t GetMaxCharWidth() override {
        int32_t width = metrics_.maxWidth();
        return width > 0 ? width : 1;
    }
    // Each character's advance as the font gives it (in fractions of a
    // pixel, so that a run of them adds up as the drawn text does), looked
    // up once per measurer.
    void MeasureCharacterRights(const char16_t* text, int64_t length, int64_t* rights) override;

private:
    double Advance(char32_t c);

    QFontMetrics metrics_;
    QFontMetricsF exact_;
    std::unordered_map<char32_t, double> advances_;
    char32_t last_character_ = 0xFFFFFFFF;
    double last_advance_ = 0;
};
