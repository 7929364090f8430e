// The pictures that screens draw: icons at the size they are drawn, and the pictures that stand
// behind controls so that the screen background shows through (the title bar picture with its
// icon, the background pieces of controls and choice entries). Plain functions over images;
// the widgets make pattern brushes of the results. Every picture is made at device pixels
// (logical size times the device pixel ratio of the background it is cut from, the ratio set on
// the result), so that it is drawn one to one on any display.
#pragma once

#include "custom/LabelStyle.h"
#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace velotrix {

// The device pixels of logicalSize on a display of ratio (rounded to whole pixels).
QSize devicePixels(QSize logicalSize, qreal ratio);

// picture as it is when it already has pixelSize, else scaled smoothly to it without keeping
// the aspect ratio.
QImage scaledSmoothly(QImage picture, QSize pixelSize);

// The picture with every pure white pixel (red, green and blue 255) made transparent; 32-bit
// with alpha, same size.
QImage whiteKeyed(const QImage& picture);

// The icon's top-left square (side: the icon's width) with every pure white pixel made
// transparent. 32-bit with alpha.
QImage titleIconSquare(const QImage& icon);

// Which part of an icon's picture is drawn: all of it, or its top-left square (side: the
// picture's width), as title bars do.
enum class IconPart { Whole, TopSquare };

// An icon drawn at logicalSize on a display of ratio (Format_ARGB32_Premultiplied,
// devicePixels(logicalSize, ratio) with the ratio set), every pure white pixel of the artwork
// transparent: the image file of image (its part keyed, then scaled smoothly, so that edges
// blend with what lies under them), or else built-in picture fallbackPicture rendered at that
// size and keyed; stretched without keeping the aspect ratio. A null image when there is
// neither or the size is empty.
QImage buildIcon(const AppDirectory& directory, const UrlSpec& image, int fallbackPicture,
                 QSize logicalSize, qreal ratio, PictureSource pictures,
                 IconPart part = IconPart::Whole);

// True when icon looks made by buildIcon for pixelSize (premultiplied, keyed, that size): it is
// drawn one to one, not keyed and stretched again.
bool isMadeIcon(const QImage& icon, QSize pixelSize);

// The side of the icon on a title bar of barHeight, at (3, 3); below 1 when there is none.
int titleIconSide(int barHeight);

// The title bar picture of barSize (W x H logical pixels, at the background's device pixel
// ratio), 32-bit with alpha: the screen background's rows from offsetY on under the bar, and
// over it at (3, 3) the icon square stretched to (H - 6) x (H - 6) without keeping the aspect
// ratio, its transparent pixels showing the background. An icon made for those device pixels
// (isMadeIcon: buildIcon with IconPart::TopSquare) is drawn one to one. No icon is drawn when H - 6
// is below 1; parts the background does not cover are transparent.
QImage composeTitlePicture(QSize barSize, const QImage& screenBackground, const QImage& icon,
                           int offsetY);

// composeTitlePicture with the icon of an image entry (its file, or the built-in picture
// fallbackPicture) made by buildIcon at the background's ratio.
QImage buildTitlePicture(QSize barSize, const QImage& screenBackground,
                         const AppDirectory& directory, const UrlSpec& iconImage,
                         int fallbackPicture, int offsetY = 0,
                         PictureSource pictures = builtinPicture);

// The piece of the screen's scaled background under a control, controlRect in the screen's
// client coordinates (logical pixels; the piece has the background's device pixel ratio);
// parts outside the background are transparent. A null image (no brush) when the rectangle is
// empty.
QImage buildControlBackground(const QImage& scaledBackground, QRect controlRect);

// picture with a frame one logical pixel wide in borderColor on its outermost pixels.
QImage withFrame(QImage picture, Rgb borderColor);

// The background of a choice entry from its source background; when selected, a frame one
// logical pixel wide in the border colour on the outermost pixels of all four edges.
QImage buildChoiceBackground(const QImage& sourceBackground, QRect entryRect, bool selected,
                             Rgb borderColor);

} // namespace velotrix
