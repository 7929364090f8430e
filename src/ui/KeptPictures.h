// Built-in pictures kept as rendered: rendering the artwork of the background and the icons
// is the larger part of what a start draws, and a start draws them at the sizes the start
// before drew them at. So the first rendering of each picture in a process is written to a
// folder of the user's cache, and later starts read it back instead of rendering again. A
// file names its picture, its pixel size and a digest of the artwork it was rendered from,
// so a changed artwork or size is rendered anew; anything that does not read back exactly
// as written is rendered too. Nothing is kept until a folder is named.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace velotrix {

// From now on, pictures are kept in folder (made 0700 when needed); an empty folder keeps
// none.
void keepRenderedPicturesIn(const QString& folder);

// builtinPicture(number, pixelSize) with the same pixels and format, read from the kept file
// when there is one for this artwork at this size; else rendered, and written to the folder
// when it is the first rendering of this picture in the process (a resized window asks for
// many sizes, and only the one a start draws is worth a file). Each picture keeps one file:
// writing one removes the picture's files of other sizes or artwork.
QImage keptBuiltinPicture(int number, QSize pixelSize);

// The file of an image: a header (magic, width, height, format, a checksum of the pixels)
// and the pixel rows, written under another name and renamed into place; true when it was.
bool writeKeptPicture(const QString& path, const QImage& image);
// The image of a file written by writeKeptPicture, when it has exactly the size expected, a
// 32-bit format and the pixels its checksum says; nothing otherwise. The image is the file
// mapped read-only (a change to it makes a copy); replacing or removing the file later does
// not change it.
std::optional<QImage> readKeptPicture(const QString& path, QSize expected);

} // namespace velotrix
