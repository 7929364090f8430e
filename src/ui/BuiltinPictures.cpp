#include "ui/BuiltinPictures.h"

#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QString>
#include <array>
#include <cstddef>
#include <mutex>

namespace velotrix {
namespace {

enum class Backdrop {
    Transparent, // a window icon with an alpha channel
    White,       // a 24-bit icon whose pure white pixels are shown transparent
    Opaque,      // the artwork covers every pixel
};

struct BuiltinPicture {
    int number;
    int width;
    int height;
    Backdrop backdrop;
    const char* resource; // file name under the resource prefix /pictures
};

constexpr std::array<BuiltinPicture, 22> builtinPictures{{
    {128, 48, 48, Backdrop::Transparent, "picture-128-application-icon.svg"},
    {177, 16, 16, Backdrop::Transparent, "picture-177-window-icon.svg"},
    {181, 300, 300, Backdrop::Opaque, "picture-181-background.svg"},
    {182, 59, 59, Backdrop::White, "picture-182-re-activate.svg"},
    {183, 59, 59, Backdrop::White, "picture-183-news.svg"},
    {184, 59, 59, Backdrop::White, "picture-184-provider.svg"},
    {185, 59, 59, Backdrop::White, "picture-185-one-time-password.svg"},
    {186, 59, 59, Backdrop::White, "picture-186-signature.svg"},
    {187, 59, 59, Backdrop::White, "picture-187-change-password.svg"},
    {188, 59, 59, Backdrop::White, "picture-188-key.svg"},
    {189, 59, 59, Backdrop::White, "picture-189-help.svg"},
    {190, 59, 59, Backdrop::White, "picture-190-token-information.svg"},
    {191, 59, 59, Backdrop::White, "picture-191-e-signature.svg"},
    {192, 59, 59, Backdrop::White, "picture-192-applications.svg"},
    {193, 59, 59, Backdrop::White, "picture-193-e-banking.svg"},
    {194, 59, 59, Backdrop::White, "picture-194-information.svg"},
    {195, 59, 59, Backdrop::White, "picture-195-lock.svg"},
    {196, 59, 59, Backdrop::White, "picture-196-synchronize-time.svg"},
    {197, 59, 59, Backdrop::White, "picture-197-settings.svg"},
    {198, 59, 59, Backdrop::White, "picture-198-customize.svg"},
    {199, 59, 59, Backdrop::White, "picture-199-globe.svg"},
    {200, 28, 28, Backdrop::White, "picture-200-application-icon-small.svg"},
}};

constexpr int backgroundNumber = 181;

const BuiltinPicture* findPicture(int number) {
    for (const BuiltinPicture& picture : builtinPictures) {
        if (picture.number == number) {
            return &picture;
        }
    }
    return nullptr;
}

// Rendered through Qt's SVG image plug-in, which brings in the SVG library only when a picture
// is drawn: a start that reads its kept renderings (ui/KeptPictures) never loads it.
QImage renderPicture(const BuiltinPicture& picture, QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    QImageReader reader(QStringLiteral(":/pictures/") + QString::fromLatin1(picture.resource),
                        "svg");
    reader.setScaledSize(size);
    if (picture.backdrop != Backdrop::Transparent) {
        reader.setBackgroundColor(Qt::white);
    }
    const QImage rendered = reader.read();
    if (rendered.isNull() || rendered.size() != size) {
        return {};
    }
    return rendered.convertToFormat(
        picture.backdrop == Backdrop::Transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QSize naturalSize(const BuiltinPicture& picture) {
    return {picture.width, picture.height};
}

} // namespace

QByteArray builtinPictureArtwork(int number) {
    const BuiltinPicture* picture = findPicture(number);
    if (!picture) {
        return {};
    }
    QFile artwork(QStringLiteral(":/pictures/") + QString::fromLatin1(picture->resource));
    return artwork.open(QIODevice::ReadOnly) ? artwork.readAll() : QByteArray();
}

QSize builtinPictureSize(int number) {
    const BuiltinPicture* picture = findPicture(number);
    return picture ? naturalSize(*picture) : QSize();
}

QImage builtinPicture(int number) {
    const BuiltinPicture* picture = findPicture(number);
    if (!picture) {
        return {};
    }
    // The background is kept only as the screens use it, stretched to their size (once per
    // size, ui/ScreenPictures.h): its own rendering would hold 350 KB for nothing.
    if (picture->number == backgroundNumber) {
        return renderPicture(*picture, naturalSize(*picture));
    }
    // The artwork is compiled in and each picture has one size, so each is rendered once per
    // process; callers get shared copies (a caller that paints on one gets its own).
    static std::mutex lock;
    static std::array<QImage, builtinPictures.size()> rendered;
    const auto slot = static_cast<std::size_t>(picture - builtinPictures.data());
    const std::lock_guard<std::mutex> guard(lock);
    if (rendered[slot].isNull()) {
        rendered[slot] = renderPicture(*picture, naturalSize(*picture));
    }
    return rendered[slot];
}

QImage builtinPicture(int number, QSize pixelSize) {
    const BuiltinPicture* picture = findPicture(number);
    if (!picture) {
        return {};
    }
    return renderPicture(*picture, pixelSize.isEmpty() ? naturalSize(*picture) : pixelSize);
}

} // namespace velotrix
