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

QString requestIdentifier(const QString& typed) {
    return typed.left(identifierWidth);
}

WaitingMessage onlineActivationWaitingMessage() {
    return {TextKey::OnlineActivationViewTextTitle, ImageKey::VelotrixSettingsViewImageReactivate,
            LabelKey::OfflineActivationViewLabelWaitMessage};
}

ActivationExchangeOutcome judgeActivationAnswer(int waitEndCode,
                                                const std::optional<ActivationAnswer>& answer,
                                                const CustomCatalog& catalog) {
    if (waitEndCode != endcode::done || !answer) {
        return {};
    }
    if (!answer->returnCode.isEmpty() && answer->returnCode != u"0") {
        return refused(answer->message);
    }
    if (answer->activationData.isEmpty()) {
        return refused(
            catalog.text(TextKey::OnlineActivationViewTextErrorNoXFADInOnlineActivationResponse));
    }
    return {ActivationExchangeStatus::Proceed, *answer, std::nullopt};
}

ActivationExchangeOutcome runOnlineActivationExchange(const CustomizationDocument& document,
                                                      const QString& identifier,
                                                      const ShowWaiting& showWaiting,
                                                      const RequestOptions& options) {
    const CustomCatalog& catalog = document.catalog;
    const QString sent = requestIdentifier(identifier);
    if (sent.isEmpty()) {
        return refused(catalog.text(TextKey::OnlineActivationViewTextErrorNoIdentifier));
    }
    std::optional<OnlineActivationWorker> worker;
    const int endCode = showWaiting(onlineActivationWaitingMessage(), [&](DoneTarget target) {
        worker.emplace(document.onlineActivation, sent,
                       catalog.text(TextKey::ServerConnectionViewTextError), std::move(target),
                       options);
    });
    if (worker) {
        worker->cancel();
    }
    return judgeActivationAnswer(endCode, worker ? worker->output() : std::nullopt, catalog);
}

int32_t onlineActivationTimeShift(const QString& serverTime, int32_t phoneTime) {
    return timeShiftBetween(readServerTime(serverTime), phoneTime);
}

int completeOnlineActivation(TokenOperations& operations, TokenStore& store,
                             const OnlineActivationRequest& request) {
    const int32_t shift = onlineActivationTimeShift(request.serverTime, phoneUtcTime());
    const int result = operations.activateOnline(request.activationData, request.activationPassword,
                                                 request.localPassword, shift);
    if (result != 0) {
        return result;
    }
    const TokenSettings settings = store.settings();
    if (((settings.otpOptions() | settings.signatureOptions()) & OptionUsesUserId) != 0) {
        store.setUserId(request.userId);
    }
    store.setIdentifier(requestIdentifier(request.identifier));
    return store.save() ? 0 : storageFailedResult;
}

} // namespace velotrix
