#include "ConnectionPool.h"

namespace velotrix::tools {

ConnectionPool::Lease::~Lease() {
    if (m_database) {
        m_pool.giveBack(std::move(m_database));
    } else {
        std::lock_guard lock(m_pool.m_mutex);
        --m_pool.m_open;
        m_pool.m_freed.notify_one();
    }
}

ConnectionPool::Lease ConnectionPool::lease(std::string& error) {
    {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [this] { return !m_idle.empty() || m_open < m_limit; });
        ++m_open;
        if (!m_idle.empty()) {
            std::unique_ptr<server::TokenDatabase> database = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(database));
        }
    }
    // A slot is reserved; connect outside the lock. A failed connect gives the slot back
    // through the empty lease's end.
    return Lease(*this, server::TokenDatabase::open(m_url, error));
}

void ConnectionPool::giveBack(std::unique_ptr<server::TokenDatabase> database) {
    std::lock_guard lock(m_mutex);
    --m_open;
    m_idle.push_back(std::move(database));
    m_freed.notify_one();
}

} // namespace velotrix::tools
