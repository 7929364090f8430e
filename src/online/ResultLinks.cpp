/*
 * Fills the address of the provider's page with the token's values and the computed code.
 * resultTokenValues reads the store into plain values, and resultLinkAddress works from those
 * without the store, choosing address and placeholders by whether the mode is a signature mode.
 */
#include "online/ResultLinks.h"

#include "custom/CustomizationDocument.h"
#include "online/Links.h"
#include "store/TokenStore.h"

namespace velotrix {

ResultTokenValues resultTokenValues(ResultMode mode, const TokenStore& store) {
    const TokenSettings settings = store.settings();
    return {applicationOptions(mode, settings), settings.serialNumber(), store.userId()};
}

LinkAddress resultLinkAddress(ResultMode mode, const CustomizationDocument& document,
                              const ResultTokenValues& token, const ResultCode& result) {
    const bool signature = isSignatureMode(mode);
    LinkAddress link = linkAddress(signature ? document.eSignatureUrl : document.eBankingUrl);
    // A reference into link, so the replacements below change the address that is returned.
    QString& address = link.text;
    CustomCatalog::replacePlaceholder(address, u"%_serialNumber_%", token.serialNumber);
    CustomCatalog::replacePlaceholder(address, signature ? u"%_sg_%" : u"%_otp_%", result.code);
    if (signature) {
        for (int field = 1; field <= static_cast<int>(result.dataFields.size()); ++field) {
            // Field 1 is filled even when the count is 0. A count of 3 fills fields 1 to 3 and
            // leaves "%_dtf4_%" and later ones in the address.
            if (field > 1 && field > result.dataFieldCount) {
                break;
            }
            CustomCatalog::replacePlaceholder(address, QStringLiteral("%_dtf%1_%").arg(field),
                                              result.dataFields[static_cast<size_t>(field - 1)]);
        }
    }
    if ((token.options & OptionUsesUserId) != 0) {
        CustomCatalog::replacePlaceholder(address, u"%_userId_%", token.userId);
    }
    return link;
}

} // namespace velotrix
