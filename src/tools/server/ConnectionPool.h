// The database connections of a serving process: each serving thread keeps the connection it
// opened for its next requests, so a request takes a connection without a lock or a wait,
// and a process opens at most one connection per serving thread.
#pragma once

#include "server/TokenDatabase.h"

#include <memory>
#include <string>

namespace velotrix::tools {

class ConnectionPool {
public:
    explicit ConnectionPool(std::string url);

    // The calling thread's connection while the lease lasts.
    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<server::TokenDatabase> database)
            : m_pool(pool), m_database(std::move(database)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease(Lease&&) = default;

        explicit operator bool() const { return m_database != nullptr; }
        server::TokenDatabase& operator*() const { return *m_database; }
        server::TokenDatabase* operator->() const { return m_database.get(); }
        // The connection failed: the thread's next lease opens a new one.
        void discard() { m_database.reset(); }

    private:
        ConnectionPool& m_pool;
        std::unique_ptr<server::TokenDatabase> m_database;
    };

    // The thread's kept connection, or a new one (also for a second lease the thread takes
    // while it holds one); an empty lease with error set when it cannot be opened. The lease
    // ends on the thread that took it.
    Lease lease(std::string& error);

private:
    void giveBack(std::unique_ptr<server::TokenDatabase> database);

    std::string m_url;
    unsigned long m_id; // tells this pool's kept connections from another's
};

} // namespace velotrix::tools
