/*
 * Joins the catalogue's provider texts and the build number into one string.
 */
#include "screens/info/ProviderInformation.h"

#include "shell/Application.h"

namespace velotrix {

QString providerInformationText(const CustomCatalog& catalogue) {
    QString text;
    // The order of the keys is the order on screen. The break is added even after an empty text,
    // so the later lines keep their places.
    for (const TextKey key :
         {TextKey::ProviderInfoViewTextProductTitle, TextKey::ProviderInfoViewTextProductName,
          TextKey::ProviderInfoViewTextCopyright, TextKey::ProviderInfoViewTextContact}) {
        text += catalogue.text(key);
        text += u'\n';
    }
    text += u"Build ";
    text += QString::fromLatin1(applicationVersion);
    return text;
}

} // namespace velotrix
