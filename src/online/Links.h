// The provider's help and news links: whether they are offered, the confirmation shown
// before opening, and the opening itself.
#pragma once

#include "custom/CustomCatalog.h"
#include "shell/Navigation.h"

#include <QString>

namespace velotrix {

class CustomizationDocument;
class LinkOpener;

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

// The link has an address text (toAddress is not empty).
bool linkConfigured(const UrlSpec& url);
// Configured, and its menu label's text is not empty.
bool linkOffered(const ProviderLink& link, const CustomCatalog& catalog);

// Whether a confirmation shown before opening a link lets it open: only Next does. Back, the
// timer running out and a close request by the system open nothing.
constexpr bool confirmationOpensLink(int endCode) {
    return endCode == endcode::next;
}

// After the confirmation ended with endCode: opens the link's address when the end code is
// Next; returns whether the opener took it.
bool openConfirmedLink(const ProviderLink& link, int endCode, LinkOpener& opener);

} // namespace velotrix
