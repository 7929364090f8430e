/*
 * Fills the content of the help confirmation: title and picture come from the customization's
 * catalogue, while value, confirmation text and soft keys follow from the link, so the message
 * fits the kind of link it asks about.
 */
#include "screens/menus/OnlineHelp.h"

#include "custom/CustomizationDocument.h"
#include "online/Links.h"

namespace velotrix {

namespace {

constexpr int informationPicture = 194;

} // namespace

MessageContent onlineHelpConfirmation(const CustomizationDocument& document) {
    const ProviderLink link = onlineHelpLink(document);
    const CustomCatalog& catalogue = document.catalog;
    MessageContent content;
    content.title = catalogue.text(TextKey::VelotrixAboutViewTextTitle);
    content.image = catalogue.image(ImageKey::VelotrixAboutViewImageOnlineHelp);
    content.fallbackPicture = informationPicture;
    content.value = numberToCall(link.url);
    content.bottomText = catalogue.text(link.confirmationText);
    content.softKeys = link.softKeys;
    return content;
}

} // namespace velotrix
