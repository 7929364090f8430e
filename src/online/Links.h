// The provider's help and news links: whether they are offered, the confirmation shown
// before opening, and the opening itself.
#pragma once

#include "custom/CustomCatalog.h"
#include "navigation/Navigation.h"
#include "platform/LinkOpener.h"

#include <QString>
#include <optional>

namespace velotrix {

class CustomizationDocument;

struct ProviderLink {
    UrlSpec url;
    LabelKey menuLabel;       // the entry that offers it
    TextKey confirmationText; // the bottom text of the confirmation message
    SoftKeySet softKeys = SoftKeySet::BackNext;

    bool operator==(const ProviderLink&) const = default;
};

ProviderLink onlineHelpLink(const CustomizationDocument& document);
// index 0 ... 3 for news 1 ... 4; clamped to that range.
ProviderLink newsLink(const CustomizationDocument& document, int index);

// The address a link opens: for the scheme "phone" the telephone number as configured; for
// any other the web address of toAddress, where "http" or "https" written in capitals counts
// as itself in lower case (a scheme is not case-sensitive, and its default port must follow).
LinkAddress linkAddress(const UrlSpec& url);

// The number a link would call (its scheme is "phone"), which every confirmation before it
// shows; nullopt for a web link.
std::optional<QString> numberToCall(const UrlSpec& url);

// The link has an address text (toAddress is not empty).
bool linkConfigured(const UrlSpec& url);
// Configured, and its menu label's text is not empty.
bool linkOffered(const ProviderLink& link, const CustomCatalog& catalog);

// Whether a confirmation shown before opening a link lets it open: only Next does. Back, the
// timer running out and a close request by the system open nothing.
constexpr bool confirmationOpensLink(int endCode) {
    return endCode == endcode::next;
}

enum class LinkOpening {
    NotConfirmed, // the confirmation did not end with Next: nothing was handed over
    Opened,
    Failed, // refused or without a handler: the user must be told (linkFailureText)
};

// After the confirmation ended with endCode: opens the link's address when the end code is
// Next.
LinkOpening openConfirmedLink(const ProviderLink& link, int endCode, LinkOpener& opener);

// What the user is told about an address that could not be opened: the catalogue's
// ResultViewTextErrorLinkNotOpened, a line feed and the address or telephone number as
// configured.
QString linkFailureText(const CustomCatalog& catalog, const LinkAddress& address);

} // namespace velotrix
