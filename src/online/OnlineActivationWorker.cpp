/*
 * Fetches a token's activation data with one blocking request and sorts the named fields of the
 * reply into an ActivationAnswer. The worker hands that exchange to an ExchangeWorker and shares
 * the answer object with it. The owner gets a copy through output(), and only after Done has been
 * delivered.
 */
#include "online/OnlineActivationWorker.h"

#include "online/ResponseField.h"

namespace velotrix {

ActivationAnswer onlineActivationExchange(const OnlineActivationSettings& settings,
                                          const QString& identifier,
                                          const QString& connectionFailureText,
                                          const RequestOptions& options) {
    ActivationAnswer answer;
    const OnlineResponse response = sendOnlineRequest(settings.url, identifier, options);
    if (!response.ok()) {
        // The transport error number, such as 12002 for a timeout, stands in for the server's
        // code, so one test of the return code covers both kinds of failure.
        answer.returnCode = response.statusText();
        answer.message = connectionFailureText + u'\n' + settings.url.authority;
        return answer;
    }
    const std::pair<const QString*, QString*> fields[] = {
        {&settings.serverTimeKey, &answer.serverTime},
        {&settings.xfadKey, &answer.activationData},
        {&settings.returnCodeKey, &answer.returnCode},
        {&settings.messageKey, &answer.message},
    };
    for (const auto& [key, value] : fields) {
        // A field that is present but has no value also ends as an empty text, so callers cannot
        // tell it from a missing one.
        if (std::optional<QString> found = readResponseField(response.body, *key)) {
            *value = std::move(*found);
        }
    }
    return answer;
}

// m_output has to be initialised before m_worker, because the task copies that pointer and may
// then outlive the caller's arguments.
OnlineActivationWorker::OnlineActivationWorker(const OnlineActivationSettings& settings,
                                               const QString& identifier,
                                               const QString& connectionFailureText,
                                               DoneTarget target, const RequestOptions& options,
                                               std::chrono::milliseconds delay)
    : m_output(std::make_shared<ActivationAnswer>()),
      m_worker(
          [output = m_output, settings, identifier, connectionFailureText, options] {
              *output =
                  onlineActivationExchange(settings, identifier, connectionFailureText, options);
          },
          std::move(target), delay) {}

std::optional<ActivationAnswer> OnlineActivationWorker::output() const {
    // Before Done the task may still be writing the shared answer, so it is not read.
    if (!m_worker.doneDelivered()) {
        return std::nullopt;
    }
    return *m_output;
}

} // namespace velotrix
