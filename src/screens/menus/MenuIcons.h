// The picture of a menu item: the screen background under its square, the icon stretched over
// it with pure white left out, and a frame when it is the selected item.
#pragma once

#include "custom/LabelStyle.h"

#include <QImage>
#include <QRect>

namespace velotrix {

// The icon with every pure white pixel (red, green and blue 255) made transparent; 32-bit
// with alpha, same size.
QImage whiteKeyedIcon(const QImage& icon);

// A square.width() x square.height() picture (logical pixels, at the background's device pixel
// ratio): the piece of the scaled screen background under square (client coordinates), the
// whole icon stretched to the square without keeping its aspect ratio, its white pixels
// showing the background, and, when selected, a frame one logical pixel wide in the border
// colour on the square's outermost pixels. An icon made for the picture's device pixels
// (isMadeIcon: ScreenBase::iconPicture) is drawn one to one. Null when square is empty.
QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon,
                       bool selected, Rgb borderColor);
// The same picture unselected, and the frame added to one: a menu composes each item once and
// frames a copy for the selected one.
QImage composeMenuIcon(const QImage& screenBackground, QRect square, const QImage& icon);
QImage withSelectionFrame(QImage picture, Rgb borderColor);

} // namespace velotrix
