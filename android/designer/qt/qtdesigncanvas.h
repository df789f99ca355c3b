// The designer canvas over Qt: text is measured with the font's metrics and
// drawn with the painter (when there is one) in its current pen.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include "android/designer/controlhelper.h"

class QPainter;

class CQtDesignCanvas : public IDesignCanvas {
public:
    explicit CQtDesignCanvas(const QFont& font, QPainter* painter = nullptr)
        : font_(font), metrics_(font), painter_(painter) {}
    void GetTextExtent(const char16_t* text, int64_t length, int32_t& cx, int32_t& cy) override;
    void DrawText(const char16_t* text, const UI_RECT& rect, uint32_t format) override;

private:
    QFont font_;
    QFontMetrics metrics_;
    QPainter* painter_;
};

// The font that controls are measured and drawn in.
QFont gDesignerControlFont();
