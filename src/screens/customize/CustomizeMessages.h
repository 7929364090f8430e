// What the customize screen and the download screen show: the waiting message during a
// download and the message after it, all under the customize screen's title and picture.
#pragma once

#include "custom/CustomCatalog.h"
#include "screens/MessageContent.h"

#include <QString>

namespace velotrix {

// The fixed text of a completed download (not taken from the catalogue).
inline constexpr char customizationDoneText[] = "Customization done";

// Title VelotrixSettingsViewLabelCustomizeMenu, picture VelotrixSettingsViewImageCustomize
// (built-in fallback 198), no rows, soft key set Back.
MessageContent customizeMessage(const CustomCatalog& catalogue);

// The download screen's wait: OfflineActivationViewLabelWaitMessage as value, Back.
MessageContent downloadWaitingMessage(const CustomCatalog& catalogue);

// After a download that ended by itself: its result message as label with Back when failed is
// not 0, else the fixed done text as value with Done.
MessageContent downloadOutcomeMessage(const CustomCatalog& catalogue, int failed,
                                      const QString& resultMessage);

} // namespace velotrix
