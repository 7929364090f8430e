#include "screens/menus/MenuIcons.h"

#include "ui/Pictures.h"
#include "ui/StyleCache.h"

#include <QPainter>
#include <utility>

namespace velotrix {

QImage whiteKeyedIcon(const QImage& icon) {
    if (icon.isNull()) {
        return QImage();
    }
    QImage keyed = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu) {
                row[x] = 0;
            }
        }
    }
    return keyed;
}

QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon) {
    QImage picture = buildControlBackground(screenBackground, square);
    if (picture.isNull()) {
        return picture;
    }
    const QImage keyed = whiteKeyedIcon(icon);
    if (!keyed.isNull()) {
        QPainter painter(&picture);
        // Plain pixel stretching, so that left-out pixels stay wholly transparent.
        painter.drawImage(QPoint(0, 0), keyed.scaled(square.size(), Qt::IgnoreAspectRatio,
                                                     Qt::FastTransformation));
    }
    return picture;
}

QImage withSelectionFrame(QImage picture, Rgb borderColor) {
    if (picture.isNull()) {
        return picture;
    }
    const QRgb border = toQColor(borderColor).rgba();
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    for (int x = 0; x <= right; ++x) {
        picture.setPixel(x, 0, border);
        picture.setPixel(x, bottom, border);
    }
    for (int y = 0; y <= bottom; ++y) {
        picture.setPixel(0, y, border);
        picture.setPixel(right, y, border);
    }
    return picture;
}

QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon,
                       bool selected, Rgb borderColor) {
    QImage picture = composeMenuIcon(screenBackground, square, icon);
    return selected ? withSelectionFrame(std::move(picture), borderColor) : picture;
}

} // namespace velotrix
