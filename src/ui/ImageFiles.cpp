/*
 * Turns an image entry into a picture in steps that can each give up: the path yields a name, the
 * name is checked, the checked name becomes a file under the images folder, and the file is
 * decoded within a size limit. A failure at any step travels up as nullopt, and only loadImage
 * turns it into the fallback picture. The name check comes before a path is built, so a refused
 * name never reaches the disk.
 */
#include "ui/ImageFiles.h"

#include <QImageReader>

namespace velotrix {

bool withinPictureBudget(QSize size) {
    return size.width() <= maxPictureSide && size.height() <= maxPictureSide;
}

namespace {

bool isControl(QChar ch) {
    const char16_t code = ch.unicode();
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || ch.category() == QChar::Other_Control;
}

bool isSafeName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || isControl(ch))
            return false;
    }
    return true;
}

} // namespace

QString imageNameOf(const UrlSpec& image) {
    const QString& path = image.path;
    // A "/" in the last position does not count as the separator.
    const qsizetype from = path.size() >= 2 ? path.size() - 2 : -1;
    // For "/a/b/" the search starts at index 3 and finds the slash at 2, giving "b/", which
    // isSafeName then refuses. The guard matters because lastIndexOf reads a start of -1 as the
    // last character.
    const qsizetype slash = from >= 0 ? path.lastIndexOf(QLatin1Char('/'), from) : -1;
    return slash < 0 ? path : path.mid(slash + 1);
}

std::optional<QString> imageFileName(const UrlSpec& image) {
    QString name = imageNameOf(image);
    if (!isSafeName(name))
        return std::nullopt;
    return name;
}

std::optional<QString> imagePath(const AppDirectory& directory, const UrlSpec& image) {
    const std::optional<QString> name = imageFileName(image);
    if (!name)
        return std::nullopt;
    return directory.filePath(QLatin1String(imagesFolder) + QLatin1Char('/') + *name);
}

std::optional<QImage> decodePictureFile(const QString& file) {
    QImageReader reader(file);
    // The reader refuses to allocate more than a picture within the budget needs (in MiB, at
    // four bytes a pixel), also for a format that tells no size before decoding.
    constexpr int bytesPerPixel = 4;
    // 2048 x 2048 x 4 bytes is 16777216, and the shift by 20 makes that 16 MiB, the unit the
    // reader expects.
    reader.setAllocationLimit(
        static_cast<int>((qint64{maxPictureSide} * maxPictureSide * bytesPerPixel) >> 20));
    const QSize announced = reader.size();
    // An invalid size means the format does not announce one, so it is not refused here; the
    // decoded size is checked below in either case.
    if (announced.isValid() && !withinPictureBudget(announced))
        return std::nullopt;
    QImage decoded = reader.read();
    if (decoded.isNull() || !withinPictureBudget(decoded.size()))
        return std::nullopt;
    return decoded;
}

std::optional<QImage> loadImageFile(const AppDirectory& directory, const UrlSpec& image) {
    const std::optional<QString> path = imagePath(directory, image);
    if (!path)
        return std::nullopt;
    return decodePictureFile(*path);
}

QImage loadImage(const AppDirectory& directory, const UrlSpec& image, int fallbackPicture,
                 PictureSource pictures) {
    if (std::optional<QImage> decoded = loadImageFile(directory, image))
        return *decoded;
    // The empty size asks for the picture at its own size.
    return pictures ? pictures(fallbackPicture, QSize()) : QImage();
}

} // namespace velotrix
