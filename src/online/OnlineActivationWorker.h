// The worker of online activation: asks the activation server for the token's activation
// data.
#pragma once

#include "custom/CustomizationDocument.h"
#include "online/ExchangeWorker.h"
#include "online/OnlineRequest.h"

#include <QString>
#include <memory>
#include <optional>

namespace velotrix {

// The four results of one exchange; each attempt starts from four empty texts.
struct ActivationAnswer {
    QString activationData; // the XFAD field
    QString returnCode;     // "0" success; the transport error number when the request failed
    QString message;        // the server's text, or the connection-failure text
    QString serverTime;     // decimal seconds since 1970-01-01 00:00:00 UTC

    bool operator==(const ActivationAnswer&) const = default;
};

// The exchange itself, on the calling thread: GET on settings.url with identifier in the
// place of its placeholders, then the server-time, XFAD, return-code and message fields by the
// names settings gives; a field that is missing leaves its result empty. A failed request
// gives its error number as return code and connectionFailureText (the catalogue's
// ServerConnectionViewTextError), a line feed and the server's host name as message.
ActivationAnswer onlineActivationExchange(const OnlineActivationSettings& settings,
                                          const QString& identifier,
                                          const QString& connectionFailureText,
                                          const RequestOptions& options = {});

class OnlineActivationWorker {
public:
    // Starts at once (ExchangeWorker); everything is copied.
    OnlineActivationWorker(const OnlineActivationSettings& settings, const QString& identifier,
                           const QString& connectionFailureText, DoneTarget target,
                           const RequestOptions& options = {},
                           std::chrono::milliseconds delay = ExchangeWorker::startDelay);

    void cancel() { m_worker.cancel(); }
    bool finished() const { return m_worker.finished(); }
    std::weak_ptr<const void> lifetime() const { return m_worker.lifetime(); }
    // The results once Done has reached the waiting screen; nullopt before, and for ever once
    // cancelled without it.
    std::optional<ActivationAnswer> output() const;

private:
    std::shared_ptr<ActivationAnswer> m_output;
    ExchangeWorker m_worker;
};

} // namespace velotrix
