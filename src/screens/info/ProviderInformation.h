// The text of the provider information screen.
#pragma once

#include "custom/CustomCatalog.h"

#include <QString>

namespace velotrix {

// Control identifier of the text area; it is drawn in the text message colour.
inline constexpr int providerTextControlId = 1057;

// Product title, product name, rights notice and contact text, each followed by a line break,
// then "Build " and the application's version. Line breaks inside the texts stay; an emptied
// text leaves an empty line. The build line is not customizable.
QString providerInformationText(const CustomCatalog& catalogue);

} // namespace velotrix
