/*
 * Asks the time server for its time and returns the field's text with a status, leaving the
 * reading of the text to the caller. The worker runs this through an ExchangeWorker and shares one
 * output object with it, which is handed out only after Done.
 */
#include "online/SyncTimeWorker.h"

#include "online/OnlineErrors.h"
#include "online/ResponseField.h"

namespace velotrix {

SyncTimeOutput syncTimeExchange(const TimeSynchronizationSettings& settings,
                                const RequestOptions& options) {
    SyncTimeOutput output;
    const OnlineResponse response = sendOnlineRequest(settings.url, QString(), options);
    if (!response.ok()) {
        output.status = response.statusText();
        return output;
    }
    const std::optional<QString> serverTime =
        readResponseField(response.body, settings.serverTimeKey);
    // Only a missing field ends here. An empty value still counts as found and gets the status
    // "0".
    if (!serverTime) {
        output.status = QString::number(onlineerror::missingField);
        return output;
    }
    output.serverTime = *serverTime;
    output.status = QStringLiteral("0");
    return output;
}

// m_output comes before m_worker because the task copies the pointer when it is made.
SyncTimeWorker::SyncTimeWorker(const TimeSynchronizationSettings& settings, DoneTarget target,
                               const RequestOptions& options, std::chrono::milliseconds delay)
    : m_output(std::make_shared<SyncTimeOutput>()),
      m_worker(
          [output = m_output, settings, options] { *output = syncTimeExchange(settings, options); },
          std::move(target), delay) {}

std::optional<SyncTimeOutput> SyncTimeWorker::output() const {
    // Until Done is delivered the task may still be writing the shared output.
    if (!m_worker.doneDelivered()) {
        return std::nullopt;
    }
    return *m_output;
}

} // namespace velotrix
