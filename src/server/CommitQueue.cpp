#include "server/CommitQueue.h"

#include <algorithm>

namespace velotrix::server {

CommitQueue::CommitQueue(Opener open, size_t writers, size_t maxBatch)
    : m_open(std::move(open)), m_maxBatch(maxBatch) {
    for (size_t i = 0; i < std::max<size_t>(writers, 1); ++i) {
        m_threads.emplace_back([this] { run(); });
    }
}

CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

std::string CommitQueue::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

DbStatus CommitQueue::submit(Write& write) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(&write);
        wake = m_idleWriters > 0; // a busy writer takes the write with its next batch
    }
    if (wake) {
        m_queued.notify_one();
    }
    std::unique_lock lock(write.mutex);
    write.committed.wait(lock, [&write] { return write.done; });
    return write.status;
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

void CommitQueue::run() {
    std::unique_ptr<TokenDatabase> writer;
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWriters;
        m_queued.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        --m_idleWriters;
        if (m_pending.empty()) {
            return; // stopping, nothing left
        }
        std::deque<Write*> batch;
        while (!m_pending.empty() && batch.size() < m_maxBatch) {
            batch.push_back(m_pending.front());
            m_pending.pop_front();
        }
        lock.unlock();
        commitBatch(writer, batch);
        for (Write* write : batch) {
            // Under the write's lock: its request may end the moment the lock is free.
            std::lock_guard done(write->mutex);
            write->done = true;
            write->committed.notify_one();
        }
        lock.lock();
    }
}

void CommitQueue::commitBatch(std::unique_ptr<TokenDatabase>& writer, std::deque<Write*>& batch) {
    std::string error;
    if (!writer) {
        writer = m_open(error);
    }
    std::vector<BatchWrite*> writes(batch.begin(), batch.end());
    std::stable_sort(writes.begin(), writes.end(),
                     [](const BatchWrite* a, const BatchWrite* b) { return a->key() < b->key(); });
    if (writer && writer->writeBatch(writes)) {
        return;
    }
    error = writer ? writer->error() : error;
    writer.reset(); // a broken connection is made anew for the next batch
    for (Write* write : batch) {
        write->status = DbStatus::Failed;
    }
    std::lock_guard lock(m_mutex);
    m_error = error;
}

} // namespace velotrix::server
