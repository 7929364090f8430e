#include "online/Links.h"

#include "custom/CustomizationDocument.h"
#include "platform/LinkOpener.h"

#include <algorithm>
#include <array>

namespace velotrix {

ProviderLink onlineHelpLink(const CustomizationDocument& document) {
    return {document.onlineHelpUrl, LabelKey::VelotrixAboutViewLabelOnlineHelpMenu,
            TextKey::ResultViewTextOnlineHelp};
}

ProviderLink newsLink(const CustomizationDocument& document, int index) {
    static constexpr std::array<LabelKey, CustomizationDocument::newsLinkCount> labels{
        LabelKey::SelectOnlineNewsViewLabelNews1Menu, LabelKey::SelectOnlineNewsViewLabelNews2Menu,
        LabelKey::SelectOnlineNewsViewLabelNews3Menu, LabelKey::SelectOnlineNewsViewLabelNews4Menu};
    const auto slot =
        static_cast<size_t>(std::clamp(index, 0, CustomizationDocument::newsLinkCount - 1));
    return {document.onlineNewsUrls[slot], labels[slot], TextKey::ResultViewTextOnlineNews};
}

bool linkConfigured(const UrlSpec& url) {
    return !toAddress(url).isEmpty();
}

bool linkOffered(const ProviderLink& link, const CustomCatalog& catalog) {
    return linkConfigured(link.url) && !catalog.label(link.menuLabel).text.isEmpty();
}

bool openConfirmedLink(const ProviderLink& link, int endCode, LinkOpener& opener) {
    if (!confirmationOpensLink(endCode)) {
        return false;
    }
    return opener.openLink(toAddress(link.url));
}

} // namespace velotrix
