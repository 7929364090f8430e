// The token rows a serving process last read or wrote, so that a verification can skip the
// read. A cached row is only a guess: an acceptance decided on it is written with its
// revision (the compare-and-set fails when any writer changed the row since), and any other
// verdict is decided again on the row read from the database. So the cache never changes an
// answer; it saves the read when this process was the row's last writer.
#pragma once

#include "provider/Types.h"
#include "server/Records.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velotrix::server {

class TokenCache {
public:
    // maxRows bounds the memory: a full part of the cache starts over.
    explicit TokenCache(size_t maxRows = 100000) : m_maxPerShard(maxRows / SHARDS + 1) {}

    std::optional<TokenRow> find(const std::string& serial);
    void store(const TokenRow& row);
    void forget(const std::string& serial);

    // The secret opened from the sealed text `sealed` of token `serial`, when it is kept.
    std::optional<provider::Secret> openedSecret(const std::string& serial,
                                                 const std::string& sealed);
    void keepOpenedSecret(const std::string& serial, const std::string& sealed,
                          const provider::Secret& secret);

    ~TokenCache();
    TokenCache(const TokenCache&) = delete;
    TokenCache& operator=(const TokenCache&) = delete;

private:
    // Requests of many threads at once: each part has its own lock.
    static constexpr size_t SHARDS = 16;
    struct Opened {
        std::string sealed;
        provider::Secret secret{};
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, TokenRow> rows;
        std::unordered_map<std::string, Opened> secrets;
    };
    static void wipeSecrets(Shard& shard);
    Shard& shardOf(const std::string& serial);

    size_t m_maxPerShard;
    std::array<Shard, SHARDS> m_shards;
};

} // namespace velotrix::server
