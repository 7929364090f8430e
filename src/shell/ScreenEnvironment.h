// What every screen reads: the catalogue, the shared section fonts, the application directory
// with its images, the size of the client area and the pictures all screens share.
#pragma once

#include "custom/CustomCatalog.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"
#include "ui/ScreenPictures.h"
#include "ui/StyleCache.h"

#include <QSize>

namespace velotrix {

inline constexpr QSize defaultClientSize{480, 640};

// The catalogue and the style cache must outlive every screen that uses them.
struct ScreenEnvironment {
    const CustomCatalog& catalogue;
    StyleCache& styles;
    AppDirectory directory;
    QSize clientSize = defaultClientSize; // pixels, without the soft-key bar
    PictureSource pictures = builtinPicture;
    // The background and window icon made once for all screens (the application's, reset with
    // each new customization); null: each screen makes its own.
    ScreenPictures* sharedPictures = nullptr;
};

} // namespace velotrix
