/*
 * Makes the screen background, icons and window icon once and hands out shared copies. A request
 * is turned into a Picture that serves as the key; find looks it up, and on a miss the image is
 * made and stored by keep. Both lists run from least to most recently used, so the front is
 * dropped first.
 */
#include "ui/ScreenPictures.h"

#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velotrix {

namespace {

constexpr int windowIconSide = 16;

} // namespace

QImage buildScreenBackground(const AppDirectory& directory, const UrlSpec& backgroundImage,
                             QSize clientSize, PictureSource pictures, qreal ratio) {
    const QSize pixels = devicePixels(clientSize, ratio);
    if (pixels.isEmpty()) {
        return QImage();
    }
    QImage source;
    if (std::optional<QImage> loaded = loadImageFile(directory, backgroundImage)) {
        source = std::move(*loaded);
    } else if (pictures != nullptr) {
        // Rendered at the client area's own pixels: a stretch of a small rendering would cost
        // more and blur.
        source = pictures(backgroundPicture, pixels);
    }
    if (source.isNull()) {
        return QImage();
    }
    QImage background = scaledSmoothly(source.convertToFormat(QImage::Format_RGB32), pixels);
    // Title bars and control backgrounds cut from this image take their ratio from here.
    background.setDevicePixelRatio(ratio);
    return background;
}

// Compares all that determines the picture but not the image itself, so a key with no image yet
// can find its finished entry.
bool ScreenPictures::Picture::sameAs(const Picture& other) const {
    return file == other.file && fallback == other.fallback && size == other.size &&
           ratio == other.ratio && part == other.part && pictures == other.pictures;
}

std::optional<QImage> ScreenPictures::find(std::deque<Picture>& made, const Picture& wanted) {
    const auto found = std::find_if(made.begin(), made.end(),
                                    [&](const Picture& entry) { return entry.sameAs(wanted); });
    if (found == made.end()) {
        return std::nullopt;
    }
    // The most recently used stays longest.
    Picture hit = std::move(*found);
    // The entry was moved out beforehand because erase invalidates the iterator.
    made.erase(found);
    made.push_back(std::move(hit));
    return made.back().image;
}

// Call it after find has missed, or duplicates build up. The limit must be at least 1. With a
// limit of 4, a fifth background pushes out the one unused for longest.
void ScreenPictures::keep(std::deque<Picture>& made, Picture picture, std::size_t limit) {
    while (made.size() >= limit) {
        made.pop_front();
    }
    made.push_back(std::move(picture));
}

QImage ScreenPictures::background(const AppDirectory& directory, const UrlSpec& backgroundImage,
                                  QSize clientSize, PictureSource pictures, qreal ratio) {
    // The file's name, not its content, is the key: its content changes only with a new
    // customization, which resets the cache.
    Picture wanted{imagePath(directory, backgroundImage),
                   backgroundPicture,
                   clientSize,
                   ratio,
                   IconPart::Whole,
                   pictures,
                   QImage()};
    if (std::optional<QImage> made = find(m_backgrounds, wanted)) {
        return *made;
    }
    wanted.image = buildScreenBackground(directory, backgroundImage, clientSize, pictures, ratio);
    // Copied before the entry is moved into the list. A null result is kept as well, so a picture
    // that could not be made is not tried again until reset.
    const QImage image = wanted.image;
    keep(m_backgrounds, std::move(wanted), maxBackgrounds);
    return image;
}

QImage ScreenPictures::icon(const AppDirectory& directory, const UrlSpec& image,
                            int fallbackPicture, QSize logicalSize, qreal ratio,
                            PictureSource pictures, IconPart part) {
    Picture wanted{
        imagePath(directory, image), fallbackPicture, logicalSize, ratio, part, pictures, QImage()};
    // Part and fallback belong to the key, so one file drawn whole and as a top square takes two
    // entries.
    if (std::optional<QImage> made = find(m_icons, wanted)) {
        return *made;
    }
    wanted.image = buildIcon(directory, image, fallbackPicture, logicalSize, ratio, pictures, part);
    const QImage icon = wanted.image;
    keep(m_icons, std::move(wanted), maxIcons);
    return icon;
}

QIcon ScreenPictures::windowIcon(PictureSource pictures, qreal ratio) {
    if (pictures == nullptr) {
        return QIcon();
    }
    // One icon is held at a time: another source or ratio replaces it, and a null icon is asked
    // for again on the next call.
    if (m_windowIcon.isNull() || m_iconSource != pictures || m_iconRatio != ratio) {
        const QSize pixels = devicePixels(QSize(windowIconSide, windowIconSide), ratio);
        QImage picture = scaledSmoothly(pictures(windowIconPicture, pixels), pixels);
        picture.setDevicePixelRatio(ratio);
        m_windowIcon = picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
        m_iconSource = pictures;
        m_iconRatio = ratio;
    }
    return m_windowIcon;
}

void ScreenPictures::reset() {
    // The window icon is built in, not customized: it stays.
    m_backgrounds.clear();
    // Images already handed out stay valid, since QImage shares its pixels by reference count.
    m_icons.clear();
}

} // namespace velotrix
