/*
 * Turns the provider's configured addresses into links and opens one after the user has agreed. A
 * link pairs an address with its menu label and confirmation text; linkAddress then decides
 * whether it is a telephone number or a web address, and that result is what the opener receives.
 * No state is kept between calls.
 */
#include "online/Links.h"

#include "custom/CustomizationDocument.h"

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
    // An index of -1 gives slot 0 and 9 gives slot 3. Address and label use the same slot, so they
    // stay paired.
    const auto slot =
        static_cast<size_t>(std::clamp(index, 0, CustomizationDocument::newsLinkCount - 1));
    return {document.onlineNewsUrls[slot], labels[slot], TextKey::ResultViewTextOnlineNews};
}

LinkAddress linkAddress(const UrlSpec& url) {
    if (url.scheme == u"phone") {
        return {LinkKind::Telephone, toAddress(url)};
    }
    // Works on a copy, since the scheme must be corrected before toAddress builds the text:
    // "HTTPS" becomes "https", while other schemes pass unchanged.
    UrlSpec web = url;
    for (const QStringView scheme : {u"http", u"https"}) {
        if (web.scheme.compare(scheme, Qt::CaseInsensitive) == 0) {
            web.scheme = scheme.toString();
        }
    }
    return {LinkKind::Web, toAddress(web)};
}

std::optional<QString> numberToCall(const UrlSpec& url) {
    // Taken from linkAddress, so the number shown is the same text that openConfirmedLink hands to
    // the opener.
    const LinkAddress address = linkAddress(url);
    if (address.kind != LinkKind::Telephone) {
        return std::nullopt;
    }
    return address.text;
}

bool linkConfigured(const UrlSpec& url) {
    return !toAddress(url).isEmpty();
}

bool linkOffered(const ProviderLink& link, const CustomCatalog& catalog) {
    return linkConfigured(link.url) && !catalog.label(link.menuLabel).text.isEmpty();
}

LinkOpening openConfirmedLink(const ProviderLink& link, int endCode, LinkOpener& opener) {
    if (!confirmationOpensLink(endCode)) {
        return LinkOpening::NotConfirmed;
    }
    // Any result other than Opened counts as Failed.
    return opener.openLink(linkAddress(link.url)) == LinkResult::Opened ? LinkOpening::Opened
                                                                        : LinkOpening::Failed;
}

QString linkFailureText(const CustomCatalog& catalog, const LinkAddress& address) {
    return catalog.text(TextKey::ResultViewTextErrorLinkNotOpened) + u'\n' + address.text;
}

} // namespace velotrix
