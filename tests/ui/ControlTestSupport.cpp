/*
 * Builds test pictures pixel by pixel and measures drawn areas, in ARGB32 throughout so that
 * results can be compared directly.
 */
#include "ControlTestSupport.h"

namespace velotrix {

QImage solidImage(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QImage positionCodedImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Coordinates wrap at 256: x = 256 gives red 0 again, so positions are unique only in
            // pictures up to 256 pixels a side.
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 77));
        }
    }
    return image;
}

QFont testFont(int pixelHeight) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelHeight);
    return font;
}

QRect inkBounds(const QImage& image, QColor background) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QRect bounds;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixelColor(x, y) != background) {
                // Uniting with the initial null rectangle yields the other one, so the first
                // differing pixel starts the bounds.
                bounds = bounds.united(QRect(x, y, 1, 1));
            }
        }
    }
    return bounds;
}

} // namespace velotrix
