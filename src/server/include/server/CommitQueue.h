// Group commit for a serving process: the writes of concurrent verifications (the
// compare-and-set of an accepted code, a counted failure, an audit entry) go to one writer
// connection, which commits whatever has queued up in one transaction and then wakes every
// waiting request with its own outcome. A request is answered only after the commit that
// holds its write, so durability is unchanged, while the disk flushes once per batch instead
// of once per request; on PostgreSQL the whole transaction is also one round trip. Rows are
// written in serial-number order, so batches of several
// processes on one PostgreSQL database take their row locks in one order and never deadlock.
#pragma once

#include "server/TokenDatabase.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velotrix::server {

class CommitQueue {
public:
    using Opener = std::function<std::unique_ptr<TokenDatabase>(std::string& error)>;

    // open makes a writer's connection, again after a failure. writers connections commit
    // batches at the same time (the database works on each on its own); maxBatch bounds one
    // transaction.
    explicit CommitQueue(Opener open, size_t writers = 1, size_t maxBatch = 512);
    ~CommitQueue(); // finishes the queued writes, then stops
    CommitQueue(const CommitQueue&) = delete;
    CommitQueue& operator=(const CommitQueue&) = delete;

    // As the TokenDatabase writes of the same names; Failed with error() when the batch
    // could not be committed.
    DbStatus compareAndSet(const TokenRow& next, int64_t expected, const AuditEntry& audit);
    DbStatus recordFailure(const std::string& serial, int failureLimit, const AuditEntry& audit,
                           bool& lockedNow);
    DbStatus appendAudit(const AuditEntry& audit);

    std::string error() const;

private:
    // Each request waits on its own: a commit wakes exactly its batch's requests, not every
    // thread that waits for a later one. (A semaphore would spin in sched_yield first, which
    // dozens of waiting threads turn into most of the CPU time.)
    struct Write : BatchWrite {
        std::mutex mutex;
        std::condition_variable committed;
        bool done = false;
    };

    DbStatus submit(Write& write);
    void run();
    void commitBatch(std::unique_ptr<TokenDatabase>& writer, std::deque<Write*>& batch);

    Opener m_open;
    size_t m_maxBatch;
    mutable std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<Write*> m_pending;
    size_t m_idleWriters = 0; // waiting for writes: only then does a new write wake one
    std::string m_error;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace velotrix::server
