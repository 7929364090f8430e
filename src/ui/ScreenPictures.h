// The pictures every screen draws alike, made once and shared by all screens of the
// application: the background at a client size, the icons of title bars and menus at the size
// they are drawn, and the window icon. Each is made at the display's device pixels (logical
// size times the device pixel ratio, the ratio set on the image), from the built-in artwork
// rendered at that size or from a downloaded file scaled smoothly, never stretched from a
// small raster. The pieces of background under a screen's own controls stay the screen's
// (ui/Pictures.h).
#pragma once

#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"
#include "ui/Pictures.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <cstddef>
#include <deque>
#include <optional>

namespace velotrix {

// The built-in picture of the screen background and of the window icon.
inline constexpr int backgroundPicture = 181;
inline constexpr int windowIconPicture = 177;

// The screen background for a client area of clientSize on a display of ratio (Format_RGB32,
// devicePixels(clientSize, ratio) with the ratio set): the image file of backgroundImage
// scaled smoothly, or else built-in picture 181 rendered at that size, both stretched whole
// onto the client area without keeping the aspect ratio; a null image when there is neither
// or the size is empty.
QImage buildScreenBackground(const AppDirectory& directory, const UrlSpec& backgroundImage,
                             QSize clientSize, PictureSource pictures, qreal ratio = 1.0);

class ScreenPictures {
public:
    // buildScreenBackground, made once per client size, ratio, image file name and picture
    // source until reset(); every call returns a shared copy. The last few are kept.
    QImage background(const AppDirectory& directory, const UrlSpec& backgroundImage,
                      QSize clientSize, PictureSource pictures, qreal ratio = 1.0);
    // buildIcon, made once per image file name, fallback picture, size, ratio, part and
    // picture source until reset(); every call returns a shared copy. The last few dozen are
    // kept.
    QImage icon(const AppDirectory& directory, const UrlSpec& image, int fallbackPicture,
                QSize logicalSize, qreal ratio, PictureSource pictures,
                IconPart part = IconPart::Whole);
    // Built-in picture 177 as an icon of 16 x 16 logical pixels at ratio, made once per
    // picture source and ratio; a null icon when pictures is null or has no such picture.
    QIcon windowIcon(PictureSource pictures, qreal ratio = 1.0);

    // Forgets the backgrounds and icons (a new customization may bring new image files under
    // the same names).
    void reset();

    // How many backgrounds and icons are kept at most: a resized window asks for many sizes.
    static constexpr std::size_t maxBackgrounds = 4;
    static constexpr std::size_t maxIcons = 48;

private:
    struct Picture {
        std::optional<QString> file;
        int fallback = 0;
        QSize size;
        qreal ratio = 1.0;
        IconPart part = IconPart::Whole;
        PictureSource pictures = nullptr;
        QImage image;

        bool sameAs(const Picture& other) const;
    };
    static std::optional<QImage> find(std::deque<Picture>& made, const Picture& wanted);
    static void keep(std::deque<Picture>& made, Picture picture, std::size_t limit);

    std::deque<Picture> m_backgrounds;
    std::deque<Picture> m_icons;
    PictureSource m_iconSource = nullptr;
    qreal m_iconRatio = 0;
    QIcon m_windowIcon;
};

} // namespace velotrix
