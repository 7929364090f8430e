// One label entry of the catalogue: a caption text and its drawing style.
#pragma once

#include <QString>
#include <cstdint>

namespace velotrix {

// 24-bit colour: red in bits 0-7, green in bits 8-15, blue in bits 16-23.
using Rgb = uint32_t;

constexpr Rgb makeRgb(uint32_t red, uint32_t green, uint32_t blue) {
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

struct LabelStyle {
    QString text;
    QString align; // "left", "right", anything else centred
    Rgb color = 0;
    QString fontName; // at most 31 characters
    int32_t size = 0; // pixels for a window 240 pixels wide
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const LabelStyle&) const = default;
};

} // namespace velotrix
