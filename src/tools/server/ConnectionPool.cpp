#include "ConnectionPool.h"

#include <atomic>

namespace velotrix::tools {

namespace {

// The connection the thread keeps between its requests, and the pool it came from.
struct KeptConnection {
    unsigned long pool = 0;
    std::unique_ptr<server::TokenDatabase> database;
};
thread_local KeptConnection t_kept;

std::atomic<unsigned long> g_nextPoolId{1};

} // namespace

ConnectionPool::ConnectionPool(std::string url) : m_url(std::move(url)), m_id(g_nextPoolId++) {}

ConnectionPool::Lease::~Lease() {
    if (m_database) {
        m_pool.giveBack(std::move(m_database));
    }
}

ConnectionPool::Lease ConnectionPool::lease(std::string& error) {
    if (t_kept.pool == m_id && t_kept.database) {
        return Lease(*this, std::move(t_kept.database));
    }
    return Lease(*this, server::TokenDatabase::open(m_url, error));
}

void ConnectionPool::giveBack(std::unique_ptr<server::TokenDatabase> database) {
    if (!t_kept.database || t_kept.pool != m_id) {
        t_kept.pool = m_id;
        t_kept.database = std::move(database);
    } // else a second lease of the thread: its connection closes here
}

} // namespace velotrix::tools
