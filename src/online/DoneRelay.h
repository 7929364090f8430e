// The object a worker's blocking call goes to: it belongs to the receiver's thread and lives
// as long as either the worker object or its thread needs it, so the call never targets a
// freed screen. Private to the workers.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

namespace velotrix {

// What the relay and the thread both read.
struct WorkerFlags {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> published{false}; // the exchange has written all its results
    std::atomic<bool> handled{false};   // the relay has taken the thread's call
    std::atomic<bool> finished{false};
};

class DoneRelay : public QObject {
    Q_OBJECT

public:
    DoneRelay(std::shared_ptr<WorkerFlags> flags, QObject* receiver,
              std::function<void(int)> deliver);

    // Read on the relay's thread only.
    bool delivered() const { return m_delivered; }

public slots:
    // Runs on the relay's thread: hands Done to the receiver unless cancelled or gone.
    void deliverDone();

private:
    std::shared_ptr<WorkerFlags> m_flags;
    QPointer<QObject> m_receiver;
    std::function<void(int)> m_deliver;
    bool m_delivered = false;
};

} // namespace velotrix
