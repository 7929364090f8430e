// The pictures that stand behind controls so that the screen background shows through: the
// title bar picture with its icon, and the background pieces of controls and choice entries.
// Plain functions over images; the widgets make pattern brushes of the results.
#pragma once

#include "custom/LabelStyle.h"
#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"

#include <QImage>
#include <QRect>
#include <QSize>

namespace velotrix {

// The icon's top-left square (side: the icon's width) with every pure white pixel (red, green
// and blue 255) made transparent. 32-bit with alpha.
QImage titleIconSquare(const QImage& icon);

// The title bar picture of barSize (W x H), 32-bit with alpha: the screen background's rows
// from offsetY on under the bar, and over it at (3, 3) the icon square stretched to
// (H - 6) x (H - 6) without keeping the aspect ratio, its transparent pixels showing the
// background. No icon is drawn when H - 6 is below 1; parts the background does not cover are
// transparent.
QImage composeTitlePicture(QSize barSize, const QImage& screenBackground, const QImage& icon,
                           int offsetY);

// composeTitlePicture with the icon of an image entry (its file, or the built-in picture
// fallbackPicture).
QImage buildTitlePicture(QSize barSize, const QImage& screenBackground,
                         const AppDirectory& directory, const UrlSpec& iconImage,
                         int fallbackPicture, int offsetY = 0,
                         PictureSource pictures = builtinPicture);

// The piece of the screen's scaled background under a control, controlRect in the screen's
// client coordinates; parts outside the background are transparent. A null image (no brush)
// when the rectangle is empty.
QImage buildControlBackground(const QImage& scaledBackground, QRect controlRect);

// The background of a choice entry from its source background; when selected, a one-pixel
// frame in the border colour on the outermost pixels of all four edges.
QImage buildChoiceBackground(const QImage& sourceBackground, QRect entryRect, bool selected,
                             Rgb borderColor);

} // namespace velotrix
