// Where the image files of a customization live and how they are read: every catalogue image
// names one file in images/ under the application directory, drawn in place of its built-in
// picture when it exists and decodes.
#pragma once

#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"
#include "ui/BuiltinPictures.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace velotrix {

// The built-in picture of a number at pixelSize (at its own size when pixelSize is empty):
// builtinPicture in the application, a stand-in in tests. A null image when the number has
// none.
using PictureSource = QImage (*)(int number, QSize pixelSize);

// The folder of the image files, relative to the application directory.
inline constexpr char imagesFolder[] = "images";

// The file name an image entry gives: the text after the last "/" of its path that is not the
// path's last character, or the whole path when there is no such "/".
QString imageNameOf(const UrlSpec& image);

// The name came from a downloaded document, so only a plain name inside images/ is a file: a
// name that is empty, "." or "..", or contains "/", "\", NUL or any other control character
// names no file (nullopt), and nothing is read or renamed for it.
std::optional<QString> imageFileName(const UrlSpec& image);

// A picture is decoded only when neither side exceeds this many pixels: a small file of a
// huge picture would otherwise cost seconds and hundreds of megabytes to decode.
inline constexpr int maxPictureSide = 2048;
bool withinPictureBudget(QSize size);

// The picture in file (any format the platform's image reader knows), or nullopt when it
// cannot be decoded or exceeds the picture budget; an announced size beyond the budget is
// refused before anything is decoded.
std::optional<QImage> decodePictureFile(const QString& file);

// The local file of an image entry, or nullopt when its name names no file.
std::optional<QString> imagePath(const AppDirectory& directory, const UrlSpec& image);

// The image decoded from its local file (any format the platform's image reader knows), or
// nullopt when the file is missing, cannot be decoded, exceeds the picture budget or has no
// safe name.
std::optional<QImage> loadImageFile(const AppDirectory& directory, const UrlSpec& image);

// loadImageFile, or else the built-in picture fallbackPicture from pictures at its own size (a
// null image when pictures is null).
QImage loadImage(const AppDirectory& directory, const UrlSpec& image, int fallbackPicture,
                 PictureSource pictures = builtinPicture);

} // namespace velotrix
