// The application's built-in pictures, drawn when a customization supplies no image file: the
// window icons, the screen background and the fallback icons of menu entries and title bars.
// Their artwork is compiled into the program as SVG and rendered at the pixel size it is drawn
// at, so that it stays sharp on any display.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velotrix {

// The pixel size of built-in picture number; an empty size when there is no such picture.
// 128 is the application icon (48 x 48), 177 the small window icon (16 x 16), 181 the screen
// background (300 x 300), 182 to 199 the fallback icons (59 x 59) and 200 the application
// icon of title bars (28 x 28).
QSize builtinPictureSize(int number);

// The SVG source of built-in picture number; empty when there is no such picture.
QByteArray builtinPictureArtwork(int number);

// Built-in picture number at exactly builtinPictureSize(number); a null image when there is no
// such picture. The window icons 128 and 177 are Format_ARGB32 on a transparent background.
// All others are opaque Format_RGB32 like the 24-bit bitmaps they stand for: the icons 182 to
// 200 lie on pure white (red, green and blue 255), the colour that icon drawing treats as
// transparent, and use no pure white inside their artwork. Each picture but the background 181
// (which screens keep stretched to their size) is rendered once per process; every call
// returns a shared copy of it.
QImage builtinPicture(int number);

// Built-in picture number rendered from its artwork at pixelSize (stretched without keeping the
// aspect ratio), on the same backdrop and in the same format as builtinPicture; at its own
// size when pixelSize is empty. A null image when there is no such picture. Made anew on every
// call: ui/ScreenPictures.h keeps what the screens draw.
QImage builtinPicture(int number, QSize pixelSize);

} // namespace velotrix
