/*
 * Activates a token online in two stages. runOnlineActivationExchange sends the identifier while a
 * waiting screen is up and judges the answer without touching the store. Only an outcome of
 * Proceed carries the activation data and time shift that completeOnlineActivation needs; that
 * second stage activates the token and then saves the user's details.
 */
#include "online/OnlineActivation.h"

#include "custom/CustomizationDocument.h"
#include "online/TimeSynchronization.h"
#include "store/TokenOperations.h"
#include "store/TokenResult.h"
#include "store/TokenSettings.h"
#include "store/TokenStore.h"

namespace velotrix {

namespace {

OnlineMessage activationMessage(const QString& text) {
    return {TextKey::OnlineActivationViewTextTitle, ImageKey::VelotrixSettingsViewImageReactivate,
            text};
}

ActivationExchangeOutcome refused(const QString& text) {
    return {ActivationExchangeStatus::Refused, {}, activationMessage(text)};
}

} // namespace

// Used both for sending and for storing, so the two are cut alike. A shorter text is returned
// whole.
QString requestIdentifier(const QString& typed) {
    return typed.left(identifierWidth);
}

WaitingMessage onlineActivationWaitingMessage() {
    return {TextKey::OnlineActivationViewTextTitle, ImageKey::VelotrixSettingsViewImageReactivate,
            LabelKey::OfflineActivationViewLabelWaitMessage};
}

// The order of the checks decides which message the user sees: a refusal by the server comes
// before missing activation data, and that before an unusable server time. When the wait ended
// without Done or there is no answer, the outcome is a default one.
ActivationExchangeOutcome judgeActivationAnswer(int waitEndCode,
                                                const std::optional<ActivationAnswer>& answer,
                                                int32_t phoneTime, const CustomCatalog& catalog) {
    if (waitEndCode != endcode::done || !answer) {
        return {};
    }
    // An empty return code is accepted like "0". The comparison is textual, so "7" and also "00"
    // are refused, with the server's own message.
    if (!answer->returnCode.isEmpty() && answer->returnCode != u"0") {
        return refused(answer->message);
    }
    if (answer->activationData.isEmpty()) {
        return refused(
            catalog.text(TextKey::OnlineActivationViewTextErrorNoXFADInOnlineActivationResponse));
    }
    const std::optional<int32_t> shift = serverTimeShift(answer->serverTime, phoneTime);
    if (!shift) {
        return refused(catalog.text(
            TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse));
    }
    return {ActivationExchangeStatus::Proceed, *answer, std::nullopt, *shift};
}

ActivationExchangeOutcome runOnlineActivationExchange(const CustomizationDocument& document,
                                                      const QString& identifier,
                                                      const ShowWaiting& showWaiting,
                                                      const RequestOptions& options) {
    const CustomCatalog& catalog = document.catalog;
    const QString sent = requestIdentifier(identifier);
    // Checked before showWaiting, so without an identifier neither a waiting screen nor a worker
    // is started.
    if (sent.isEmpty()) {
        return refused(catalog.text(TextKey::OnlineActivationViewTextErrorNoIdentifier));
    }
    // The worker can only be built inside the callback, where the target to report to is known. If
    // the callback is never called, it stays empty and the answer is judged as absent. The
    // callback refers to locals of this function, so it must not be kept after showWaiting
    // returns.
    std::optional<OnlineActivationWorker> worker;
    const int endCode = showWaiting(onlineActivationWaitingMessage(), [&](DoneTarget target) {
        worker.emplace(document.onlineActivation, sent,
                       catalog.text(TextKey::ServerConnectionViewTextError), std::move(target),
                       options);
    });
    // Read as soon as the wait ends, to keep the phone's time close to the arrival of the server
    // time it is compared with.
    const int32_t phoneTime = phoneUtcTime();
    if (worker) {
        worker->cancel();
    }
    return judgeActivationAnswer(endCode, worker ? worker->output() : std::nullopt, phoneTime,
                                 catalog);
}

int completeOnlineActivation(TokenOperations& operations, TokenStore& store,
                             const OnlineActivationRequest& request) {
    const int result = operations.activateOnline(request.activationData, request.activationPassword,
                                                 request.localPassword, request.timeShift);
    // A failed activation returns here with its own code, before the user id or identifier is
    // changed or saved.
    if (result != 0) {
        return result;
    }
    const TokenSettings settings = store.settings();
    // One bit in either set of options is enough: the user id is stored if one-time passwords or
    // signatures use it, otherwise the stored one is left alone.
    if (((settings.otpOptions() | settings.signatureOptions()) & OptionUsesUserId) != 0) {
        store.setUserId(request.userId);
    }
    store.setIdentifier(requestIdentifier(request.identifier));
    return store.save() ? 0 : storageFailedResult;
}

} // namespace velotrix
