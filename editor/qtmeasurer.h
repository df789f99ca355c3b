// Measuring text with a Qt font (needs a running Qt GUI application).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include "editor/core/nemeasure.h"
#include "ide/core/hostinterfaces.h"

// The Qt font of a host font record (a negative height counts pixels).
QFont gMakeNEFont(const HOST_FONT& font);

class CNEQtMeasurer final : public INETextMeasurer {
public:
    explicit CNEQtMeasurer(const QFont& font) : metrics_(font) {}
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

private:
    QFontMetrics metrics_;
};
