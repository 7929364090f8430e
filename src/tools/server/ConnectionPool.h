// The database connections of a serving process: opened on demand up to a limit, each used
// by one request at a time.
#pragma once

#include "server/TokenDatabase.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velotrix::tools {

class ConnectionPool {
public:
    ConnectionPool(std::string url, size_t limit) : m_url(std::move(url)), m_limit(limit) {}

    // A connection given back to the pool when the lease ends.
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
        // The connection failed: do not give it back.
        void discard() { m_database.reset(); }

    private:
        ConnectionPool& m_pool;
        std::unique_ptr<server::TokenDatabase> m_database;
    };

    // Waits while every allowed connection is in use; an empty lease with error set when a
    // new connection cannot be opened.
    Lease lease(std::string& error);

private:
    void giveBack(std::unique_ptr<server::TokenDatabase> database);

    std::string m_url;
    size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<std::unique_ptr<server::TokenDatabase>> m_idle;
    size_t m_open = 0;
};

} // namespace velotrix::tools
