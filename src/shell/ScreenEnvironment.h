// What every screen reads: the catalogue, the shared section fonts, the application directory
// with its images and the size of the client area.
#pragma once

#include "custom/CustomCatalog.h"
#include "platform/AppDirectory.h"
#include "ui/ImageFiles.h"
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
};

} // namespace velotrix
