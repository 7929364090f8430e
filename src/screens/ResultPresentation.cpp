/*
 * Carries a computed code from the calculation to the user: copied to the clipboard, shown in a
 * message, opened as a provider page, or a combination of these. The result path, chosen from the
 * mode and the token's options, decides which steps run. Texts are held as catalogue keys in
 * ResultMessage and become display strings only in messageContent, so the choice of message does
 * not depend on the catalogue.
 */
#include "screens/ResultPresentation.h"

#include "online/Links.h"
#include "platform/Clipboard.h"
#include "platform/LinkOpener.h"

namespace velotrix {

namespace {

// The catalogue keys of one result mode. The offline and online labels each have a second form for
// the host code row, and only the online path uses a bottom text.
struct ModeEntries {
    TextKey title;
    ImageKey image;
    LabelKey offlineLabel;
    LabelKey offlineHostLabel;
    LabelKey onlineLabel;
    LabelKey onlineHostLabel;
    TextKey onlineBottomText;
};

// The title and image are those of the entry screen the code was computed on.
ModeEntries modeEntries(ResultMode mode) {
    // Otp and EBanking differ only in title and image, as do Signature and ESignature; a label
    // changed for one mode of a pair usually has to change for the other too.
    switch (mode) {
    case ResultMode::Otp:
        return {TextKey::EnterParametersViewTextTitleOTP,
                ImageKey::VelotrixViewImageOTP,
                LabelKey::ResultViewLabelResultInfoOTP,
                LabelKey::ResultViewLabelResultInfoOTPRHC,
                LabelKey::ResultViewLabelResultInfoEBanking,
                LabelKey::ResultViewLabelResultInfoEBankingRHC,
                TextKey::ResultViewTextOnlineEBanking};
    case ResultMode::EBanking:
        return {TextKey::EnterParametersViewTextTitleEBanking,
                ImageKey::VelotrixViewImageEBanking,
                LabelKey::ResultViewLabelResultInfoOTP,
                LabelKey::ResultViewLabelResultInfoOTPRHC,
                LabelKey::ResultViewLabelResultInfoEBanking,
                LabelKey::ResultViewLabelResultInfoEBankingRHC,
                TextKey::ResultViewTextOnlineEBanking};
    case ResultMode::Signature:
        return {TextKey::EnterParametersViewTextTitleSignature,
                ImageKey::VelotrixViewImageSignature,
                LabelKey::ResultViewLabelResultInfoSignature,
                LabelKey::ResultViewLabelResultInfoSignatureRHC,
                LabelKey::ResultViewLabelResultInfoESignature,
                LabelKey::ResultViewLabelResultInfoESignatureRHC,
                TextKey::ResultViewTextOnlineESignature};
    case ResultMode::ESignature:
        // Handled by the return after the switch, so that the function returns a value on every
        // path.
        break;
    }
    return {TextKey::EnterParametersViewTextTitleESignature,
            ImageKey::VelotrixViewImageESignature,
            LabelKey::ResultViewLabelResultInfoSignature,
            LabelKey::ResultViewLabelResultInfoSignatureRHC,
            LabelKey::ResultViewLabelResultInfoESignature,
            LabelKey::ResultViewLabelResultInfoESignatureRHC,
            TextKey::ResultViewTextOnlineESignature};
}

} // namespace

std::optional<ResultMessage> resultMessage(ResultMode mode, ResultPath path,
                                           const ResultCode& result) {
    // No message exists on this path; presentResult takes the empty optional as the sign to go
    // straight to the link.
    if (path == ResultPath::OnlineAtOnce) {
        return std::nullopt;
    }
    const ModeEntries entries = modeEntries(mode);
    const bool online = path == ResultPath::OnlineAfterConfirm;
    // The values are matched to the members by position, so reordering ResultMessage's members
    // means reordering them here. The empty optionals and the empty string stand for the bottom
    // text and host code, which are filled in below only when they apply.
    ResultMessage message{entries.title,
                          entries.image,
                          online ? entries.onlineLabel : entries.offlineLabel,
                          result.code,
                          std::nullopt,
                          std::nullopt,
                          QString(),
                          online ? SoftKeySet::BackNext : SoftKeySet::Done,
                          true};
    if (online) {
        message.bottomText = entries.onlineBottomText;
    }
    // An empty host code leaves the label unset, and the unset label is what keeps the host code
    // rows off the screen.
    if (!result.hostCode.isEmpty()) {
        message.hostCodeLabel = online ? entries.onlineHostLabel : entries.offlineHostLabel;
        message.hostCode = result.hostCode;
    }
    return message;
}

MessageContent messageContent(const ResultMessage& message, const CustomCatalog& catalogue,
                              int displayMilliseconds) {
    MessageContent content;
    content.title = catalogue.text(message.title);
    content.image = catalogue.image(message.image);
    content.fallbackPicture = catalogue.builtinPicture(message.image);
    content.label = catalogue.label(message.codeLabel).text;
    content.value = message.code;
    // Optional keys are looked up only when set; otherwise the content's own optionals stay empty
    // and nothing is shown for them.
    if (message.bottomText) {
        content.bottomText = catalogue.text(*message.bottomText);
    }
    if (message.hostCodeLabel) {
        content.hostCodeLabel = catalogue.label(*message.hostCodeLabel).text;
        content.hostCodeValue = message.hostCode;
    }
    content.softKeys = message.softKeys;
    // Whether the screen closes itself comes from the message, but for how long it shows comes
    // from the caller.
    content.selfClosing = message.selfClosing;
    content.displayMilliseconds = displayMilliseconds;
    return content;
}

std::optional<LinkAddress> presentResult(ResultMode mode, const ResultCode& result,
                                         const ResultTokenValues& token,
                                         const CustomizationDocument& document,
                                         Clipboard& clipboard, LinkOpener& opener,
                                         const ShowResultMessage& show) {
    // Done before the path is chosen, so the code is handed to the clipboard on every path, even
    // if the user then goes back from the message. The host code is not copied.
    clipboard.copyCode(result.code);
    const ResultPath path = chooseResultPath(mode, token.options);
    if (const std::optional<ResultMessage> message = resultMessage(mode, path, result)) {
        const int endCode = show(*message);
        // Offline ends here whatever key closed the message. Online after confirmation goes on
        // only for an end code that confirmationOpensLink accepts, so leaving the message any
        // other way opens no page.
        if (path == ResultPath::Offline || !confirmationOpensLink(endCode)) {
            return std::nullopt;
        }
    }
    // Reached either directly, when there was no message, or after the user confirmed.
    const LinkAddress page = resultLinkAddress(mode, document, token, result);
    if (opener.openLink(page) == LinkResult::Opened) {
        return std::nullopt;
    }
    // The address is returned only when opening it did not succeed, leaving the caller to deal
    // with it; an empty result means there is no link left to handle.
    return page;
}

} // namespace velotrix
