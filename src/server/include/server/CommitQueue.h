// Group commit for a serving process: the writes of concurrent verifications (the
// compare-and-set of an accepted code, a counted failure, an audit entry) are committed
// together, one transaction a batch, on a few writer connections. A request that finds a
// writer connection idle commits its write itself, on its own thread, without waking anyone
// or being woken; the writes that queue up while every connection is busy are taken, when a
// commit ends, by that connection's own thread, which goes on committing batches until the
// queue is empty and leaves the connection idle again. So a quiet server pays no thread
// switch for a commit, and a loaded one keeps its commits back to back, each waking exactly
// its batch's requests. A request is answered only after the commit that holds its write, so
// durability is unchanged, while the disk flushes once per batch instead of once per
// request; on PostgreSQL the whole transaction is also one round trip. Rows are written in
// serial-number order, so batches of several processes on one PostgreSQL database take
// their row locks in one order and never deadlock.
#pragma once

#include "server/TokenDatabase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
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

    // open makes a writer connection, again after a failure. writers connections commit
    // batches at the same time (the database works on each on its own); maxBatch bounds one
    // transaction.
    explicit CommitQueue(Opener open, size_t writers = 1, size_t maxBatch = 512);
    ~CommitQueue(); // the writes of the requests that have returned are all committed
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
    // Each request waits on its own word: a commit wakes exactly its batch's requests, not
    // every thread that waits for a later one, and a woken request takes no lock the commit's
    // thread might still hold. (A semaphore would spin in sched_yield first, which dozens of
    // waiting threads turn into most of the CPU time.)
    struct Write : BatchWrite {
        std::atomic<uint32_t> done{0};
    };
    using Batch = std::vector<Write*>;

    struct Writer {
        std::unique_ptr<TokenDatabase> database;
        bool busy = false;     // a request or the thread below commits on it
        bool takeOver = false; // writes queued up: the thread goes on from the last commit
        std::condition_variable wake;
        std::thread thread;
    };

    DbStatus submit(Write& write);
    Batch takeBatch(); // under m_mutex
    void run(Writer& writer);
    void commitBatch(Writer& writer, const Batch& batch);
    bool release(Writer& writer); // after a commit, under m_mutex; true: wake its thread
    static void wakeAll(const Batch& batch);

    Opener m_open;
    size_t m_maxBatch;
    mutable std::mutex m_mutex;
    std::deque<Write*> m_pending; // only while every writer is busy
    std::vector<std::unique_ptr<Writer>> m_writers;
    std::string m_error;
    bool m_stopping = false;
};

} // namespace velotrix::server
