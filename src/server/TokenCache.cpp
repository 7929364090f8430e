/*
 * Keeps token rows and opened secrets in memory, split by serial into shards with a mutex each, so
 * that threads on different shards do not wait for each other. Lookups return copies made under
 * the lock. A map that is full is emptied before a new serial goes in, and emptying the secrets
 * overwrites them first.
 */
#include "server/TokenCache.h"

#include <functional>
#include <openssl/crypto.h>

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
    // Replacing a serial already held does not grow the map. With a limit of 2 and A and B held,
    // storing A replaces it, while storing C first clears both.
    if (shard.rows.size() >= m_maxPerShard && !shard.rows.contains(row.serial)) {
        shard.rows.clear(); // many tokens in use: start over rather than grow
        wipeSecrets(shard);
    }
    shard.rows.insert_or_assign(row.serial, row);
}

void TokenCache::forget(const std::string& serial) {
    Shard& shard = shardOf(serial);
    std::lock_guard lock(shard.mutex);
    // Only the row goes. An opened secret stays, and openedSecret still compares its sealed text.
    shard.rows.erase(serial);
}

std::optional<provider::Secret> TokenCache::openedSecret(const std::string& serial,
                                                         const std::string& sealed) {
    Shard& shard = shardOf(serial);
    std::lock_guard lock(shard.mutex);
    auto found = shard.secrets.find(serial);
    // The sealed text shows whether the kept secret is current: once a token has a new one, the
    // texts differ and the secret must be opened again.
    if (found == shard.secrets.end() || found->second.sealed != sealed) {
        return std::nullopt;
    }
    return found->second.secret;
}

void TokenCache::keepOpenedSecret(const std::string& serial, const std::string& sealed,
                                  const provider::Secret& secret) {
    Shard& shard = shardOf(serial);
    std::lock_guard lock(shard.mutex);
    if (shard.secrets.size() >= m_maxPerShard && !shard.secrets.contains(serial)) {
        wipeSecrets(shard);
    }
    Opened& opened = shard.secrets[serial];
    opened.sealed = sealed;
    opened.secret = secret;
}

// The caller holds the shard's mutex, except in the destructor, when no thread may still use the
// cache. OPENSSL_cleanse is used because a plain memset just before freeing may be optimised away.
void TokenCache::wipeSecrets(Shard& shard) {
    for (auto& [serial, opened] : shard.secrets) {
        OPENSSL_cleanse(opened.secret.data(), opened.secret.size());
    }
    shard.secrets.clear();
}

TokenCache::~TokenCache() {
    for (Shard& shard : m_shards) {
        wipeSecrets(shard);
    }
}

} // namespace velotrix::server
