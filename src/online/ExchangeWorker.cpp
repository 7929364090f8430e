#include "online/ExchangeWorker.h"

#include "online/DoneRelay.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace velotrix {

namespace {

// The relay is deleted by whichever side lets go of it last, the worker's thread included:
// by then no call to it is pending (the thread's blocking call has returned) and nothing else
// refers to it, which is what deleting a QObject outside its thread needs.
struct RelayDeleter {
    void operator()(DoneRelay* relay) const { delete relay; }
};

std::atomic<int> liveWorkers{0};

// Counts a worker from its first member to its last, so the count drops only once the relay
// is gone.
struct LiveWorker {
    LiveWorker() { liveWorkers.fetch_add(1); }
    ~LiveWorker() { liveWorkers.fetch_sub(1); }
    LiveWorker(const LiveWorker&) = delete;
    LiveWorker& operator=(const LiveWorker&) = delete;
};

} // namespace

struct ExchangeWorker::Shared {
    LiveWorker live;
    std::shared_ptr<WorkerFlags> flags = std::make_shared<WorkerFlags>();
    std::unique_ptr<DoneRelay, RelayDeleter> relay;
    std::mutex mutex; // with wake, lets cancel() cut the start delay short
    std::condition_variable wake;
};

DoneRelay::DoneRelay(std::shared_ptr<WorkerFlags> flags, QObject* receiver,
                     std::function<void(int)> deliver)
    : m_flags(std::move(flags)), m_receiver(receiver), m_deliver(std::move(deliver)) {}

void DoneRelay::deliverDone() {
    // The acquire pairs with the thread's release: the results are complete before the
    // receiver (and through it the owner) reads them.
    if (!m_flags->published.load(std::memory_order_acquire) ||
        m_flags->cancelled.load(std::memory_order_acquire) || m_receiver.isNull() || m_delivered ||
        !m_deliver) {
        m_flags->handled.store(true, std::memory_order_release);
        return;
    }
    m_delivered = true;
    m_deliver(command::done);
    m_flags->handled.store(true, std::memory_order_release);
}

ExchangeWorker::ExchangeWorker(std::function<void()> exchange, DoneTarget target,
                               std::chrono::milliseconds delay)
    : m_shared(std::make_shared<Shared>()) {
    auto* relay = new DoneRelay(m_shared->flags, target.receiver, std::move(target.deliver));
    if (target.receiver != nullptr) {
        relay->moveToThread(target.receiver->thread());
    }
    m_shared->relay.reset(relay);
    auto run = [shared = m_shared, work = std::move(exchange), delay]() mutable {
        WorkerFlags& flags = *shared->flags;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait_for(
                lock, delay, [&flags] { return flags.cancelled.load(std::memory_order_acquire); });
        }
        if (!flags.cancelled.load(std::memory_order_acquire)) {
            work();
            flags.published.store(true, std::memory_order_release);
            if (!flags.cancelled.load(std::memory_order_acquire)) {
                QMetaObject::invokeMethod(shared->relay.get(), "deliverDone",
                                          Qt::BlockingQueuedConnection);
                // Pairs with the relay's release: what it did happens before this thread
                // lets go of it.
                (void)flags.handled.load(std::memory_order_acquire);
            }
        }
        work = nullptr; // its captures end here, on this thread
        flags.finished.store(true, std::memory_order_release);
    };
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error&) {
        // No thread: nothing will report, and the user ends the waiting screen with Back.
        m_shared->flags->finished.store(true, std::memory_order_release);
    }
}

ExchangeWorker::~ExchangeWorker() {
    cancel();
}

void ExchangeWorker::cancel() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->flags->cancelled.store(true, std::memory_order_release);
    }
    m_shared->wake.notify_all();
}

bool ExchangeWorker::cancelled() const {
    return m_shared->flags->cancelled.load(std::memory_order_acquire);
}

bool ExchangeWorker::doneDelivered() const {
    return m_shared->relay->delivered();
}

int ExchangeWorker::liveCount() {
    return liveWorkers.load();
}

bool ExchangeWorker::finished() const {
    return m_shared->flags->finished.load(std::memory_order_acquire);
}

} // namespace velotrix
