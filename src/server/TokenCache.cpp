#include "server/TokenCache.h"

#include <functional>

namespace velotrix::server {

TokenCache::Shard& TokenCache::shardOf(const std::string& serial) {
    return m_shards[std::hash<std::string>{}(serial) % SHARDS];
}

std::optional<TokenRow> TokenCache::find(const std::string& serial) {
    Shard& shard = shardOf(serial);
    std::lock_guard lock(shard.mutex);
    auto found = shard.rows.find(serial);
    if (found == shard.rows.end()) {
        return std::nullopt;
    }
    return found->second;
}

void TokenCache::store(const TokenRow& row) {
    Shard& shard = shardOf(row.serial);
    std::lock_guard lock(shard.mutex);
    if (shard.rows.size() >= m_maxPerShard && !shard.rows.contains(row.serial)) {
        shard.rows.clear(); // many tokens in use: start over rather than grow
    }
    shard.rows.insert_or_assign(row.serial, row);
}

void TokenCache::forget(const std::string& serial) {
    Shard& shard = shardOf(serial);
    std::lock_guard lock(shard.mutex);
    shard.rows.erase(serial);
}

} // namespace velotrix::server
