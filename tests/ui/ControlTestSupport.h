// Helpers of the control tests: solid and position-coded pictures, a section font and the
// bounding box of what was drawn over a plain background.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

namespace velotrix {

QImage solidImage(QSize size, QColor color);

// Pixel (x, y) has red x, green y and blue 77, so a copied piece shows where it came from.
QImage positionCodedImage(QSize size);

// Liberation Sans (the fonts the setup installs) at a cell height in pixels.
QFont testFont(int pixelHeight);

// The smallest rectangle holding every pixel that differs from background; null when none.
QRect inkBounds(const QImage& image, QColor background);

} // namespace velotrix
