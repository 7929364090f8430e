/*
 * Turns artwork and a scaled screen background into pictures that can be drawn pixel for pixel. An
 * icon is cropped if asked, has its white pixels made transparent, is scaled, and only then gets
 * its device pixel ratio. Title bars and control backgrounds are cut from the screen background at
 * the background's own ratio, and the title icon or a frame is painted over the piece. Sizes go
 * through devicePixels, so that pictures made separately for one logical size agree to the pixel.
 */
#include "ui/Pictures.h"

#include "ui/StyleCache.h"

#include <QPainter>
#include <cmath>
#include <optional>

namespace velotrix {

namespace {

// Logical pixels kept free around the title icon: titleIconSide takes it off twice and
// composeTitlePicture places the icon at it.
constexpr int iconMargin = 3;

// A null background counts as ratio 1, so callers can size a canvas without a case of their own.
qreal ratioOf(const QImage& image) {
    return image.isNull() ? 1.0 : image.devicePixelRatio();
}

// A transparent picture of logicalSize at ratio.
QImage transparentCanvas(QSize logicalSize, qreal ratio) {
    QImage canvas(devicePixels(logicalSize, ratio), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return canvas;
    canvas.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the background may not cover the whole canvas.
    canvas.fill(Qt::transparent);
    return canvas;
}

// Position and size are rounded separately, so the size equals that of a canvas made for the same
// logical size. At ratio 1.5, x 1 and width 3 become 2 and 5.
QRect deviceRect(QRect logical, qreal ratio) {
    return {QPoint(static_cast<int>(std::lround(logical.x() * ratio)),
                   static_cast<int>(std::lround(logical.y() * ratio))),
            devicePixels(logical.size(), ratio)};
}

QImage iconPart(const QImage& picture, IconPart part) {
    if (part == IconPart::Whole || picture.isNull())
        return picture;
    // Rows past the picture's height stay transparent.
    const QImage whole = picture.convertToFormat(QImage::Format_ARGB32);
    // A 16 x 48 picture gives its top 16 rows; a 16 x 10 one gets six rows of padding, which need
    // the alpha channel of the conversion above.
    return whole.copy(0, 0, whole.width(), whole.width());
}

// whiteKeyed in premultiplied form, in one pass for the formats pictures come in.
QImage whiteKeyedPremultiplied(const QImage& picture) {
    const QImage::Format format = picture.format();
    // The rows of these two formats can be read as plain QRgb values; other formats, premultiplied
    // ones included, are converted by whiteKeyed first.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32) {
        return whiteKeyed(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QImage keyed(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (keyed.isNull())
        return keyed;
    const bool opaque = format == QImage::Format_RGB32;
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = from[x];
            // The alpha byte is left out of the test, so half-transparent white is keyed too.
            if ((pixel & 0x00FFFFFFu) == 0x00FFFFFFu)
                to[x] = 0;
            else
                to[x] = opaque ? pixel | 0xFF000000u : qPremultiply(pixel);
        }
    }
    return keyed;
}

// The keyed picture is scaled in premultiplied form, so that a transparent pixel lends no
// colour to its neighbours.
QImage keyedAt(const QImage& picture, IconPart part, QSize pixelSize) {
    // Keying comes before scaling: smooth scaling mixes white with its neighbours, and the mixed
    // pixels would no longer match pure white.
    const QImage keyed =
        picture.isNull() ? QImage() : whiteKeyedPremultiplied(iconPart(picture, part));
    return scaledSmoothly(keyed, pixelSize);
}

} // namespace

// Halves round away from zero: 15 at ratio 1.5 is 22.5 and becomes 23.
QSize devicePixels(QSize logicalSize, qreal ratio) {
    return {static_cast<int>(std::lround(logicalSize.width() * ratio)),
            static_cast<int>(std::lround(logicalSize.height() * ratio))};
}

QImage scaledSmoothly(QImage picture, QSize pixelSize) {
    if (picture.isNull() || picture.size() == pixelSize)
        return picture;
    return picture.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage whiteKeyed(const QImage& picture) {
    if (picture.isNull())
        return QImage();
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = keyed.width();
    for (int y = 0; y < keyed.height(); ++y) {
        // scanLine detaches the image, so the caller's picture stays unchanged even when the
        // conversion had nothing to do.
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                row[x] = 0;
        }
    }
    return keyed;
}

QImage titleIconSquare(const QImage& icon) {
    return whiteKeyed(iconPart(icon, IconPart::TopSquare));
}

QImage buildIcon(const AppDirectory& directory, const UrlSpec& image, int fallbackPicture,
                 QSize logicalSize, qreal ratio, PictureSource pictures, IconPart part) {
    const QSize pixels = devicePixels(logicalSize, ratio);
    // Tested before loading, so no file is read for an icon without pixels.
    if (pixels.isEmpty())
        return QImage();
    QImage icon;
    if (std::optional<QImage> loaded = loadImageFile(directory, image)) {
        icon = keyedAt(*loaded, part, pixels);
    } else if (pictures != nullptr) {
        // The artwork is drawn at the icon's own pixels; a built-in icon is square, so its
        // top-left square is all of it.
        const QImage rendered = pictures(fallbackPicture, pixels);
        icon = keyedAt(rendered, rendered.size() == pixels ? IconPart::Whole : part, pixels);
    }
    if (!icon.isNull())
        icon.setDevicePixelRatio(ratio);
    return icon;
}

bool isMadeIcon(const QImage& icon, QSize pixelSize) {
    return icon.format() == QImage::Format_ARGB32_Premultiplied && icon.size() == pixelSize;
}

// A bar 26 high gives 20, one 6 high gives 0 and a lower one a negative side, so callers test for
// less than 1.
int titleIconSide(int barHeight) {
    return barHeight - 2 * iconMargin;
}

QImage composeTitlePicture(QSize barSize, const QImage& screenBackground, const QImage& icon,
                           int offsetY) {
    const qreal ratio = ratioOf(screenBackground);
    QImage picture = transparentCanvas(barSize, ratio);
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    // Source mode copies the background's pixels as they are, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The source rectangle is in the background's device pixels: a 240 x 26 bar with offsetY 10 at
    // ratio 2 reads 480 x 52 pixels from row 20.
    painter.drawImage(QPointF(0, 0), screenBackground,
                      QRectF(deviceRect(QRect(QPoint(0, offsetY), barSize), ratio)));
    const int side = titleIconSide(barSize.height());
    if (side >= 1 && !icon.isNull()) {
        // In Source mode the icon's transparent pixels would erase the background under them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QRect target(iconMargin, iconMargin, side, side);
        const QSize pixels = devicePixels(target.size(), ratio);
        const QImage square = titleIconSquare(icon);
        // An icon made for this bar and ratio (buildIcon) is drawn one to one; any other gets
        // plain pixel stretching, so that transparent pixels stay wholly transparent.
        painter.drawImage(
            target, square.size() == pixels
                        ? square
                        : square.scaled(pixels, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    // The painter must let go of the picture before it is returned.
    painter.end();
    return picture;
}

QImage buildTitlePicture(QSize barSize, const QImage& screenBackground,
                         const AppDirectory& directory, const UrlSpec& iconImage,
                         int fallbackPicture, int offsetY, PictureSource pictures) {
    const int side = titleIconSide(barSize.height());
    // Uses the same side and ratio as composeTitlePicture, so the sizes match there and the icon
    // is not stretched again: a bar 26 high at ratio 1.5 gets 30 x 30 pixels.
    const QImage icon = side < 1
                            ? QImage()
                            : buildIcon(directory, iconImage, fallbackPicture, QSize(side, side),
                                        ratioOf(screenBackground), pictures, IconPart::TopSquare);
    return composeTitlePicture(barSize, screenBackground, icon, offsetY);
}

QImage buildControlBackground(const QImage& scaledBackground, QRect controlRect) {
    if (controlRect.isEmpty())
        return QImage();
    const qreal ratio = ratioOf(scaledBackground);
    QImage piece = transparentCanvas(controlRect.size(), ratio);
    if (piece.isNull())
        return piece;
    QPainter painter(&piece);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Both have the same ratio, so the device pixels are copied one to one.
    painter.drawImage(QPointF(0, 0), scaledBackground, QRectF(deviceRect(controlRect, ratio)));
    painter.end();
    return piece;
}

QImage withFrame(QImage picture, Rgb borderColor) {
    if (picture.isNull())
        return picture;
    const QColor border = toQColor(borderColor);
    const qreal ratio = picture.devicePixelRatio();
    // The painter works in logical units, so the edges are placed in them. The size may be
    // fractional: 101 pixels at ratio 2 are 50.5 units, and the last strip starts at 49.5.
    const QSizeF size = QSizeF(picture.size()) / ratio;
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, size.width(), 1), border);
    painter.fillRect(QRectF(0, size.height() - 1, size.width(), 1), border);
    painter.fillRect(QRectF(0, 0, 1, size.height()), border);
    painter.fillRect(QRectF(size.width() - 1, 0, 1, size.height()), border);
    painter.end();
    return picture;
}

QImage buildChoiceBackground(const QImage& sourceBackground, QRect entryRect, bool selected,
                             Rgb borderColor) {
    QImage piece = buildControlBackground(sourceBackground, entryRect);
    // An empty entry gives a null piece, which withFrame hands back untouched.
    return selected ? withFrame(std::move(piece), borderColor) : piece;
}

} // namespace velotrix
