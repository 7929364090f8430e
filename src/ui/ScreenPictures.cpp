#include "ui/ScreenPictures.h"

#include <QPixmap>
#include <algorithm>

namespace velotrix {

QImage buildScreenBackground(const AppDirectory& directory, const UrlSpec& backgroundImage,
                             QSize clientSize, PictureSource pictures) {
    QImage source;
    if (std::optional<QImage> loaded = loadImageFile(directory, backgroundImage)) {
        source = std::move(*loaded);
    } else if (pictures != nullptr) {
        source = pictures(backgroundPicture);
    }
    if (source.isNull() || clientSize.isEmpty()) {
        return QImage();
    }
    return source.convertToFormat(QImage::Format_RGB32)
        .scaled(clientSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ScreenPictures::background(const AppDirectory& directory, const UrlSpec& backgroundImage,
                                  QSize clientSize, PictureSource pictures) {
    // The file's name, not its content, is the key: its content changes only with a new
    // customization, which resets the cache.
    const std::optional<QString> file = imagePath(directory, backgroundImage);
    const auto made =
        std::find_if(m_backgrounds.begin(), m_backgrounds.end(), [&](const Background& entry) {
            return entry.size == clientSize && entry.file == file && entry.pictures == pictures;
        });
    if (made != m_backgrounds.end()) {
        return made->image;
    }
    QImage image = buildScreenBackground(directory, backgroundImage, clientSize, pictures);
    m_backgrounds.push_back({clientSize, file, pictures, image});
    return image;
}

QIcon ScreenPictures::windowIcon(PictureSource pictures) {
    if (pictures == nullptr) {
        return QIcon();
    }
    if (m_windowIcon.isNull() || m_iconSource != pictures) {
        const QImage picture = pictures(windowIconPicture);
        m_windowIcon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        m_iconSource = pictures;
    }
    return m_windowIcon;
}

void ScreenPictures::reset() {
    // The window icon is built in, not customized: it stays.
    m_backgrounds.clear();
}

} // namespace velotrix
