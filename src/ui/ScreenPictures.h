// The pictures every screen draws alike, made once and shared by all screens of the
// application: the background stretched to a client size and the window icon. The pieces of
// background under a screen's own controls stay the screen's (ui/Pictures.h).
#pragma once

#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <optional>
#include <vector>

namespace velotrix {

// The built-in picture of the screen background and of the window icon.
inline constexpr int backgroundPicture = 181;
inline constexpr int windowIconPicture = 177;

// The screen background at clientSize (Format_RGB32): the image file of backgroundImage, or
// else built-in picture 181 from pictures, stretched whole onto the client area without
// keeping the aspect ratio; a null image when there is neither or the size is empty.
QImage buildScreenBackground(const AppDirectory& directory, const UrlSpec& backgroundImage,
                             QSize clientSize, PictureSource pictures);

class ScreenPictures {
public:
    // buildScreenBackground, made once per client size, image file name and picture source
    // until reset(); every call returns a shared copy.
    QImage background(const AppDirectory& directory, const UrlSpec& backgroundImage,
                      QSize clientSize, PictureSource pictures);
    // Built-in picture 177 as an icon, made once per picture source; a null icon when
    // pictures is null or has no such picture.
    QIcon windowIcon(PictureSource pictures);

    // Forgets the backgrounds (a new customization may bring a new background file).
    void reset();

private:
    struct Background {
        QSize size;
        std::optional<QString> file;
        PictureSource pictures;
        QImage image;
    };
    std::vector<Background> m_backgrounds;
    PictureSource m_iconSource = nullptr;
    QIcon m_windowIcon;
};

} // namespace velotrix
