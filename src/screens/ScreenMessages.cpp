/*
 * Fills in message contents for screens that report on themselves; fields not assigned here keep
 * the defaults of MessageContent.
 */
#include "screens/ScreenMessages.h"

#include "online/Links.h"

namespace velotrix {

MessageContent screenMessage(const CustomCatalog& catalogue, TextKey title, ImageKey image,
                             const QString& label) {
    MessageContent content;
    content.title = catalogue.text(title);
    content.image = catalogue.image(image);
    content.fallbackPicture = catalogue.builtinPicture(image);
    content.label = label;
    content.softKeys = SoftKeySet::Back;
    return content;
}

// Title and pictures are taken from the confirmation rather than looked up again, so the failure
// appears under the same heading; the catalogue serves only the failure text.
MessageContent linkFailureMessage(const MessageContent& confirmation,
                                  const CustomCatalog& catalogue, const LinkAddress& address) {
    MessageContent content;
    content.title = confirmation.title;
    content.image = confirmation.image;
    content.fallbackPicture = confirmation.fallbackPicture;
    content.label = linkFailureText(catalogue, address);
    content.softKeys = SoftKeySet::Back;
    return content;
}

} // namespace velotrix
