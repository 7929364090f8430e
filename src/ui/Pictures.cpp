#include "ui/Pictures.h"

#include "ui/StyleCache.h"

#include <QPainter>

namespace velotrix {

namespace {

constexpr int iconMargin = 3;

} // namespace

QImage titleIconSquare(const QImage& icon) {
    if (icon.isNull())
        return QImage();
    const int side = icon.width();
    // Rows past the icon's height stay transparent.
    QImage square = icon.convertToFormat(QImage::Format_ARGB32).copy(0, 0, side, side);
    for (int y = 0; y < square.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(square.scanLine(y));
        for (int x = 0; x < square.width(); ++x) {
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                row[x] = 0;
        }
    }
    return square;
}

QImage composeTitlePicture(QSize barSize, const QImage& screenBackground, const QImage& icon,
                           int offsetY) {
    QImage picture(barSize, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), screenBackground,
                      QRect(0, offsetY, barSize.width(), barSize.height()));
    const int side = barSize.height() - 2 * iconMargin;
    const QImage square = titleIconSquare(icon);
    if (side >= 1 && !square.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Plain pixel stretching, so that transparent pixels stay wholly transparent.
        painter.drawImage(QRect(iconMargin, iconMargin, side, side),
                          square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    painter.end();
    return picture;
}

QImage buildTitlePicture(QSize barSize, const QImage& screenBackground,
                         const AppDirectory& directory, const UrlSpec& iconImage,
                         int fallbackPicture, int offsetY, PictureSource pictures) {
    const QImage icon = loadImage(directory, iconImage, fallbackPicture, pictures);
    return composeTitlePicture(barSize, screenBackground, icon, offsetY);
}

QImage buildControlBackground(const QImage& scaledBackground, QRect controlRect) {
    if (controlRect.isEmpty())
        return QImage();
    QImage piece(controlRect.size(), QImage::Format_ARGB32_Premultiplied);
    piece.fill(Qt::transparent);
    QPainter painter(&piece);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), scaledBackground, controlRect);
    painter.end();
    return piece;
}

QImage buildChoiceBackground(const QImage& sourceBackground, QRect entryRect, bool selected,
                             Rgb borderColor) {
    QImage piece = buildControlBackground(sourceBackground, entryRect);
    if (!selected || piece.isNull())
        return piece;
    const QRgb border = toQColor(borderColor).rgba();
    const int right = piece.width() - 1;
    const int bottom = piece.height() - 1;
    for (int x = 0; x <= right; ++x) {
        piece.setPixel(x, bottom, border);
        piece.setPixel(x, 0, border);
    }
    for (int y = 0; y <= bottom; ++y) {
        piece.setPixel(right, y, border);
        piece.setPixel(0, y, border);
    }
    return piece;
}

} // namespace velotrix
