// The online activation exchange: the identifier goes to the provider's activation server,
// whose answer carries the activation data (XFAD), the server time, a return code and a
// message; the activation itself then runs on the token operations with the time shift from
// the server time.
#pragma once

#include "online/OnlineActivationWorker.h"
#include "online/OnlineMessage.h"
#include "online/OnlineRequest.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace velotrix {

class CustomizationDocument;
class TokenOperations;
class TokenStore;

// Characters of the typed identifier that are sent and stored.
inline constexpr qsizetype identifierWidth = 7;

// The first identifierWidth characters of the typed identifier.
QString requestIdentifier(const QString& typed);

// The waiting screen of the exchange.
WaitingMessage onlineActivationWaitingMessage();

enum class ActivationExchangeStatus {
    Proceed,   // the answer carries activation data: on to the activation password
    Refused,   // message says why; stay with the identifier
    Abandoned, // the user ended the waiting screen; results discarded, nothing to show
};

struct ActivationExchangeOutcome {
    ActivationExchangeStatus status = ActivationExchangeStatus::Abandoned;
    ActivationAnswer answer;              // Proceed: the activation data and server time
    std::optional<OnlineMessage> message; // Refused
    // Proceed: the server time minus the phone time when the answer arrived, so that the time
    // the user takes for the second step does not count.
    int32_t timeShift = 0;

    bool operator==(const ActivationExchangeOutcome&) const = default;
};

// After the waiting screen ended with waitEndCode, given the worker's results (nullopt unless
// it delivered Done) and the phone time when they arrived: a return code neither empty nor "0"
// shows the answer's message (the connection-failure text after a failed request); no
// activation data shows the no-activation-data message; a server time that gives no shift
// (serverTimeShift) shows the could-not-parse message of the time synchronisation; otherwise
// Proceed with the shift. An empty return code is no failure.
ActivationExchangeOutcome judgeActivationAnswer(int waitEndCode,
                                                const std::optional<ActivationAnswer>& answer,
                                                int32_t phoneTime, const CustomCatalog& catalog);

// The first step: an empty identifier is refused with its message and nothing is sent;
// otherwise the waiting screen runs through showWaiting with an OnlineActivationWorker on the
// document's activation server behind it (identifier cut to identifierWidth), then
// judgeActivationAnswer with the phone time read as soon as the waiting screen has ended.
ActivationExchangeOutcome runOnlineActivationExchange(const CustomizationDocument& document,
                                                      const QString& identifier,
                                                      const ShowWaiting& showWaiting,
                                                      const RequestOptions& options = {});

// What the second step hands on, after the screen's own checks of the typed values.
struct OnlineActivationRequest {
    QString activationData;     // from the answer
    int32_t timeShift = 0;      // of the answer (ActivationExchangeOutcome::timeShift)
    QString activationPassword; // typed
    QString localPassword;      // typed, or the default password when the token uses none
    QString userId;             // typed; kept only when the new token wants a user id
    QString identifier;         // the one sent; stored cut to identifierWidth
};

// Activates with the request's shift. On success stores
// the user id when the new token wants one (OptionUsesUserId in either application's
// options), and the identifier, and saves. Returns the engine's code, or storageFailedResult
// when that last save fails; the text for it is resultMessage.
int completeOnlineActivation(TokenOperations& operations, TokenStore& store,
                             const OnlineActivationRequest& request);

} // namespace velotrix
