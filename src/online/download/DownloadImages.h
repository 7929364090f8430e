// The images a customization download fetches, in the order it fetches them: sixteen of the
// seventeen catalogue images. VelotrixSettingsViewImageCustomize, the picture of the customize
// screen itself, is never downloaded.
#pragma once

#include "custom/CustomCatalog.h"

namespace velotrix {

inline constexpr int downloadImageCount = 16;

// The catalogue image fetched at index 1 ... downloadImageCount (clamped to that range).
ImageKey downloadImageKey(int index);

} // namespace velotrix
