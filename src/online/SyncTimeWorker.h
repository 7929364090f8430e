// The worker of automatic time synchronisation: asks the time server for its time.
#pragma once

#include "custom/CustomizationDocument.h"
#include "online/ExchangeWorker.h"
#include "online/OnlineRequest.h"

#include <QString>
#include <memory>
#include <optional>

namespace velotrix {

struct SyncTimeOutput {
    QString serverTime; // the server-time field's value
    // "0" when the field was found, "1" when the answer lacks it, the transport error number
    // when the request failed.
    QString status;

    bool operator==(const SyncTimeOutput&) const = default;
};

// The exchange itself, on the calling thread: GET on settings.url with no placeholder value,
// then the field named settings.serverTimeKey.
SyncTimeOutput syncTimeExchange(const TimeSynchronizationSettings& settings,
                                const RequestOptions& options = {});

class SyncTimeWorker {
public:
    // Starts at once (ExchangeWorker); settings and options are copied.
    SyncTimeWorker(const TimeSynchronizationSettings& settings, DoneTarget target,
                   const RequestOptions& options = {},
                   std::chrono::milliseconds delay = ExchangeWorker::startDelay);

    void cancel() { m_worker.cancel(); }
    bool finished() const { return m_worker.finished(); }
    std::weak_ptr<const void> lifetime() const { return m_worker.lifetime(); }
    // The outputs once Done has reached the waiting screen; nullopt before, and for ever once
    // cancelled without it.
    std::optional<SyncTimeOutput> output() const;

private:
    std::shared_ptr<SyncTimeOutput> m_output;
    ExchangeWorker m_worker;
};

} // namespace velotrix
