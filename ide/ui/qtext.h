// UTF-16 texts of the IDE and Qt strings.
#pragma once

#include <QString>

#include <string>

inline QString gToQString(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }
inline QString gToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}
inline std::u16string gFromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

#include <QColor>

#include <cstdint>

// A colour 0x00BBGGRR as Qt's colour, and back.
inline QColor gColorFromRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
inline uint32_t gColorToRef(const QColor& c) {
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}
