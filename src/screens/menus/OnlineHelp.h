// The confirmation the information menu shows before it opens the provider's help page.
#pragma once

#include "screens/MessageContent.h"

namespace velotrix {

class CustomizationDocument;

// The information menu's title, the help image (built-in fallback: the information picture
// 194), no label, as value the number to call for a telephone link (none for a web page), the
// help link's confirmation text at the bottom, Back and Next.
MessageContent onlineHelpConfirmation(const CustomizationDocument& document);

} // namespace velotrix
