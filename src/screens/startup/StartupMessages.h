// The messages start-up shows before the home screen.
#pragma once

#include "custom/CustomCatalog.h"
#include "custom/CustomizationFiles.h"
#include "screens/MessageContent.h"

namespace velotrix {

// The token store cannot be read: StorageCorruptedText under the application's title and icon
// (built-in picture CustomCatalog::startupIconPicture), soft key Exit.
MessageContent storageFailedMessage(const CustomCatalog& catalogue);

// The installed customization fails the DTD: the fixed customizationNotValidMessage (never
// from the catalogue) under the same title and icon, soft key Back.
MessageContent customizationNotValidStartupMessage(const CustomCatalog& catalogue);

// The token store cannot be used by this instance (another one holds it): the reason under the
// application's title and icon, soft key Exit.
MessageContent storeUnavailableMessage(const CustomCatalog& catalogue, const QString& reason);

} // namespace velotrix
