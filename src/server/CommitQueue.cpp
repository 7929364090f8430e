#include "server/CommitQueue.h"

#include <algorithm>

namespace velotrix::server {

CommitQueue::CommitQueue(Opener open, size_t maxBatch)
    : m_open(std::move(open)), m_maxBatch(maxBatch), m_thread([this] { run(); }) {}

CommitQueue::~CommitQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_thread.join();
}

std::string CommitQueue::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

DbStatus CommitQueue::submit(Write& write) {
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(&write);
    }
    m_queued.notify_one();
    write.done.acquire();
    return write.status;
}

DbStatus CommitQueue::compareAndSet(const TokenRow& next, int64_t expected,
                                    const AuditEntry& audit) {
    Write write;
    write.kind = Write::Cas;
    write.next = &next;
    write.expected = expected;
    write.audit = &audit;
    return submit(write);
}

DbStatus CommitQueue::recordFailure(const std::string& serial, int failureLimit,
                                    const AuditEntry& audit, bool& lockedNow) {
    Write write;
    write.kind = Write::Failure;
    write.serial = &serial;
    write.failureLimit = failureLimit;
    write.audit = &audit;
    DbStatus status = submit(write);
    lockedNow = write.lockedNow;
    return status;
}

DbStatus CommitQueue::appendAudit(const AuditEntry& audit) {
    Write write;
    write.kind = Write::Audit;
    write.audit = &audit;
    return submit(write);
}

void CommitQueue::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_pending.empty()) {
            return; // stopping, nothing left
        }
        std::deque<Write*> batch;
        while (!m_pending.empty() && batch.size() < m_maxBatch) {
            batch.push_back(m_pending.front());
            m_pending.pop_front();
        }
        lock.unlock();
        commitBatch(batch);
        for (Write* write : batch) {
            write->done.release(); // the write may end with its request from here on
        }
        lock.lock();
    }
}

void CommitQueue::commitBatch(std::deque<Write*>& batch) {
    std::string error;
    auto failAll = [&](const std::string& why) {
        for (Write* write : batch) {
            write->status = DbStatus::Failed;
        }
        std::lock_guard lock(m_mutex);
        m_error = why;
    };
    if (!m_writer) {
        m_writer = m_open(error);
        if (!m_writer) {
            failAll(error);
            return;
        }
    }
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Write* a, const Write* b) { return a->key() < b->key(); });
    Transaction transaction(m_writer->connection());
    if (!transaction.begin(error)) {
        m_writer.reset(); // a broken connection is made anew for the next batch
        failAll(error);
        return;
    }
    for (Write* write : batch) {
        switch (write->kind) {
        case Write::Cas:
            write->status = m_writer->compareAndSetIn(*write->next, write->expected, *write->audit);
            break;
        case Write::Failure:
            write->status = m_writer->recordFailureIn(*write->serial, write->failureLimit,
                                                      *write->audit, write->lockedNow);
            break;
        case Write::Audit:
            write->status = m_writer->appendAuditIn(*write->audit);
            break;
        }
        if (write->status == DbStatus::Failed) {
            const std::string why = m_writer->error();
            m_writer.reset();
            failAll(why);
            return;
        }
    }
    if (!transaction.commit(error)) {
        m_writer.reset();
        failAll(error);
    }
}

} // namespace velotrix::server
