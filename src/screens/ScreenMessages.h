// The messages a screen shows about itself: its own title and picture over one text.
#pragma once

#include "custom/CustomCatalog.h"
#include "platform/LinkOpener.h"
#include "screens/MessageContent.h"

#include <QString>

namespace velotrix {

// Title and image of the screen (the image's built-in fallback from the catalogue), label
// the message, soft key set Back, no self-closing.
MessageContent screenMessage(const CustomCatalog& catalogue, TextKey title, ImageKey image,
                             const QString& label);

// The message after a confirmed link could not be opened: the confirmation's title and
// picture over linkFailureText (the address or the number), soft key set Back.
MessageContent linkFailureMessage(const MessageContent& confirmation,
                                  const CustomCatalog& catalogue, const LinkAddress& address);

} // namespace velotrix
