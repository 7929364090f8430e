// The HTTP interface of velotrix-server over cpp-httplib:
//
//   POST /v1/verify          a code of a token (Authorization: Bearer KEY, JSON body)
//   GET  /activate/ID        the online activation answer (handed out once)
//   GET  /time               the time server's answer
//   GET  /profile/FILE       a file of the customization folder
//   GET  /healthz            "ok" while the process serves
//   GET  /metrics            the Prometheus text format
//   and, with the demo pages, GET / , /ebanking, /esignature, /help and /news/NAME.
#pragma once

#include "ConnectionPool.h"
#include "Metrics.h"
#include "provider/Hex.h"
#include "provider/LinkParameters.h"
#include "server/CommitQueue.h"
#include "server/MasterKey.h"
#include "server/Records.h"
#include "server/TokenCache.h"
#include "server/TokenService.h"

#include <chrono>
#include <httplib.h>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velotrix::tools {

// The names of the client keys, cached briefly so that a verification costs no key lookup;
// a removed key stops working within KEY_CACHE_SECONDS.
class ApiKeyCache {
public:
    static constexpr int KEY_CACHE_SECONDS = 5;
    // The key's name, or nullopt when the database knows no such key. dbFailed is set when
    // the database could not be asked.
    std::optional<std::string> lookup(ConnectionPool& pool, const std::string& key, bool& dbFailed);

private:
    struct Entry {
        std::optional<std::string> name;
        std::chrono::steady_clock::time_point until;
    };
    std::mutex m_mutex;
    std::map<std::string, Entry> m_entries; // by key hash
};

struct ServeContext {
    ServeContext(ConnectionPool& connectionPool, const server::MasterKey& masterKey,
                 server::TokenType tokenType)
        : pool(connectionPool), key(masterKey), type(std::move(tokenType)),
          sv(provider::vectorFromText(type.svText).value_or(provider::Vector{})) {}

    ConnectionPool& pool;
    const server::MasterKey& key;
    const server::TokenType type;
    const provider::Vector sv; // type's, read once rather than for every request
    std::optional<std::string> customizationDir;
    bool demoPages = false;
    Metrics metrics;
    ApiKeyCache keys;
    server::CommitQueue* commits = nullptr; // the verifications' group commit
    server::TokenCache tokens;              // the rows this process last read or wrote

    // The service a verification runs through: the group commit and the row cache.
    server::TokenService verifier(server::TokenDatabase& database) {
        server::TokenService service(database, key, type, sv);
        if (commits != nullptr) {
            service.useCommitQueue(*commits);
        }
        service.useTokenCache(tokens);
        return service;
    }
};

// Installs every route; context must outlive server. False with error set when the
// customization folder is not one.
bool installRoutes(httplib::Server& server, ServeContext& context, std::string& error);

} // namespace velotrix::tools
