#include "server/CommitQueue.h"

#include <algorithm>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velotrix::server {

namespace {

// Sleeps until done is set; a wake-up for an earlier wait on the same address only makes it
// look again.
void waitFor(std::atomic<uint32_t>& done) {
    while (done.load(std::memory_order_acquire) == 0) {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&done), FUTEX_WAIT_PRIVATE, 0, nullptr,
                nullptr, 0);
    }
}

// The waiter may return and end the write the moment done is set, so nothing touches it
// afterwards but the kernel, which only looks the address up among its sleepers.
void setAndWake(std::atomic<uint32_t>& done) {
    uint32_t* address = reinterpret_cast<uint32_t*>(&done);
    done.store(1, std::memory_order_release);
    syscall(SYS_futex, address, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

} // namespace

CommitQueue::CommitQueue(Opener open, size_t writers, size_t maxBatch)
    : m_open(std::move(open)), m_maxBatch(std::max<size_t>(maxBatch, 1)) {
    for (size_t i = 0; i < std::max<size_t>(writers, 1); ++i) {
        m_writers.push_back(std::make_unique<Writer>());
    }
    for (const std::unique_ptr<Writer>& writer : m_writers) {
        writer->thread = std::thread([this, &writer = *writer] { run(writer); });
    }
}

CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    for (const std::unique_ptr<Writer>& writer : m_writers) {
        writer->wake.notify_one();
        writer->thread.join();
    }
}

std::string CommitQueue::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

DbStatus CommitQueue::submit(Write& write) {
    Writer* idle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find_if(m_writers.begin(), m_writers.end(),
                                  [](const std::unique_ptr<Writer>& each) { return !each->busy; });
        if (found == m_writers.end()) {
            m_pending.push_back(&write);
        } else {
            idle = found->get();
            idle->busy = true;
        }
    }
    if (idle == nullptr) {
        waitFor(write.done);
        return write.status;
    }
    // Nothing is queued while a writer is idle: this write is a batch of its own.
    commitBatch(*idle, {&write});
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = release(*idle);
    }
    if (wake) {
        idle->wake.notify_one(); // outside the lock, which the thread takes first
    }
    return write.status;
}

CommitQueue::Batch CommitQueue::takeBatch() {
    Batch batch;
    while (!m_pending.empty() && batch.size() < m_maxBatch) {
        batch.push_back(m_pending.front());
        m_pending.pop_front();
    }
    return batch;
}

bool CommitQueue::release(Writer& writer) {
    if (m_pending.empty()) {
        writer.busy = false;
        return false;
    }
    writer.takeOver = true; // stays busy: its thread commits what queued up
    return true;
}

void CommitQueue::run(Writer& writer) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        writer.wake.wait(lock, [this, &writer] { return writer.takeOver || m_stopping; });
        if (!writer.takeOver) {
            return; // stopping, nothing left
        }
        writer.takeOver = false;
        while (!m_pending.empty()) {
            Batch batch = takeBatch();
            lock.unlock();
            commitBatch(writer, batch);
            wakeAll(batch);
            lock.lock();
        }
        writer.busy = false;
    }
}

void CommitQueue::wakeAll(const Batch& batch) {
    for (Write* write : batch) {
        setAndWake(write->done);
    }
}

void CommitQueue::commitBatch(Writer& writer, const Batch& batch) {
    std::string error;
    if (!writer.database) {
        writer.database = m_open(error);
    }
    std::vector<BatchWrite*> writes(batch.begin(), batch.end());
    std::stable_sort(writes.begin(), writes.end(),
                     [](const BatchWrite* a, const BatchWrite* b) { return a->key() < b->key(); });
    if (writer.database && writer.database->writeBatch(writes)) {
        return;
    }
    error = writer.database ? writer.database->error() : error;
    writer.database.reset(); // a broken connection is made anew for the next batch
    for (Write* write : batch) {
        write->status = DbStatus::Failed;
    }
    std::lock_guard lock(m_mutex);
    m_error = error;
}

DbStatus CommitQueue::compareAndSet(const TokenRow& next, int64_t expected,
                                    const AuditEntry& audit) {
    Write write;
    write.kind = BatchWrite::Cas;
    write.next = &next;
    write.expected = expected;
    write.audit = &audit;
    return submit(write);
}

DbStatus CommitQueue::recordFailure(const std::string& serial, int failureLimit,
                                    const AuditEntry& audit, bool& lockedNow) {
    Write write;
    write.kind = BatchWrite::Failure;
    write.serial = &serial;
    write.failureLimit = failureLimit;
    write.audit = &audit;
    DbStatus status = submit(write);
    lockedNow = write.lockedNow;
    return status;
}

DbStatus CommitQueue::appendAudit(const AuditEntry& audit) {
    Write write;
    write.kind = BatchWrite::Audit;
    write.audit = &audit;
    return submit(write);
}

} // namespace velotrix::server
