/*
 * Registers the HTTP routes of the serving process and answers them. A verification finds the
 * client by its bearer key through ApiKeyCache, parses the body, leases the thread's connection
 * and hands the code to TokenService. Handlers run on several threads and share one ServeContext,
 * which must outlive the server; the key cache guards its entries with a mutex. installRoutes must
 * succeed before the server listens. Its logger counts requests by route and status, while verify
 * counts verdicts and their duration.
 */
#include "HttpRoutes.h"

#include "DemoPages.h"
#include "Output.h"
#include "server/ApiKeys.h"
#include "server/TokenService.h"
#include "server/VerifyBody.h"

#include <nlohmann/json.hpp>

namespace velotrix::tools {

namespace {

constexpr const char* JSON = "application/json";
constexpr const char* TEXT = "text/plain; charset=us-ascii";
// Expired entries are not removed one by one; they stay until the same key is looked up again or
// the whole cache is cleared at this size.
constexpr size_t MAX_KEY_CACHE = 10000;

void jsonError(httplib::Response& res, int status, const std::string& message) {
    res.status = status;
    res.set_content(nlohmann::json{{"error", message}}.dump(), JSON);
}

// The bearer key of the request; empty when there is none.
std::string bearerKey(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view SCHEME = "Bearer ";
    // The header must be longer than the scheme, so substr has at least one character to return.
    // "Bearer abc" gives abc, while "Bearer " alone gives an empty key, the same as no header.
    return header.size() > SCHEME.size() && header.compare(0, SCHEME.size(), SCHEME) == 0
               ? header.substr(SCHEME.size())
               : std::string();
}

// The answer as the JSON library writes it (members in name order, no spaces), written
// directly: every part is a number or one of the fixed verdict names, nothing to escape.
std::string verifyAnswer(const server::VerifyOutcome& outcome, const std::string& reason) {
    // A counter of 5 and a step of 3 give {"counter":5,"result":"accepted","step":3}. A new member
    // has to be put in at its place in name order.
    if (outcome.verdict == server::VerifyVerdict::Accepted) {
        return "{\"counter\":" + std::to_string(outcome.counter) +
               ",\"result\":\"accepted\",\"step\":" + std::to_string(outcome.step) + "}";
    }
    return "{\"reason\":\"" + reason + "\",\"result\":\"rejected\"}";
}

// Checks the key before the body, so a caller without a valid key learns nothing about the form of
// its request. A rejected code is a normal answer with status 200; error statuses are for requests
// that could not be checked.
void verify(ServeContext& context, const httplib::Request& req, httplib::Response& res) {
    const auto started = std::chrono::steady_clock::now();
    const std::string key = bearerKey(req);
    bool dbFailed = false;
    std::optional<std::string> client =
        key.empty() ? std::nullopt : context.keys.lookup(context.pool, key, dbFailed);
    // Tested before client, which is empty in this case too: a database failure must give 503 and
    // not tell the caller that the key is wrong.
    if (dbFailed) {
        jsonError(res, 503, "the token database is not available");
        return;
    }
    if (!client) {
        res.set_header("WWW-Authenticate", "Bearer");
        jsonError(res, 401,
                  key.empty() ? "an Authorization: Bearer key is required"
                              : "the key is not valid");
        return;
    }
    std::string error;
    std::optional<server::VerifyBody> body = server::parseVerifyBody(req.body, error);
    if (!body) {
        jsonError(res, 400, error);
        return;
    }
    // lookup has ended its own lease by now, so this one can take the connection the thread kept
    // instead of opening a second.
    ConnectionPool::Lease database = context.pool.lease(error);
    if (!database) {
        jsonError(res, 503, "the token database is not available");
        return;
    }
    server::TokenService service = context.verifier(*database);
    server::CodeInput input{body->application, body->code, body->fields, unixNow()};
    server::VerifyOutcome outcome = service.verify(body->serial, input, *client);
    const std::string reason = server::verdictName(outcome.verdict);
    // Failed verdicts are counted as well, so this stands before the return below. Requests
    // refused earlier, for their key or body, do not reach it. The time runs from the start of the
    // handler and includes the key lookup.
    context.metrics.countVerification(
        reason, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    // The details go to the error log and the client gets a general message. The connection is
    // discarded so that the thread's next request opens a new one.
    if (outcome.verdict == server::VerifyVerdict::Failed) {
        std::fprintf(stderr, "velotrix-server: verification failed: %s\n", outcome.error.c_str());
        database.discard();
        jsonError(res, 503, "the token database is not available");
        return;
    }
    res.set_content(verifyAnswer(outcome, reason), JSON);
}

// Maps a path to one of a fixed set of routes, so the request counts do not grow with every serial
// or file name asked for. A new route needs a line here, or it is counted as Other.
Route routeOf(const std::string& path) {
    if (path == "/v1/verify") {
        return Route::Verify;
    }
    if (path.starts_with("/activate/")) {
        return Route::Activate;
    }
    if (path == "/time") {
        return Route::Time;
    }
    if (path.starts_with("/profile/")) {
        return Route::Profile;
    }
    if (path == "/healthz") {
        return Route::Health;
    }
    if (path == "/metrics") {
        return Route::Metrics;
    }
    if (path == "/" || path == "/ebanking" || path == "/esignature" || path == "/help" ||
        path.starts_with("/news/")) {
        return Route::Page;
    }
    return Route::Other;
}

} // namespace

// Returns the name that belongs to the key, or nothing for an unknown key. Nothing together with
// dbFailed means that the question could not be answered. Results are held under the key's hash
// for KEY_CACHE_SECONDS, so a key added or removed meanwhile may take that long to show here.
std::optional<std::string> ApiKeyCache::lookup(ConnectionPool& pool, const std::string& key,
                                               bool& dbFailed) {
    const std::string hash = server::apiKeyHash(key);
    const auto now = std::chrono::steady_clock::now();
    {
        // The lock ends with this block, so a slow database query does not hold up other threads.
        // Two threads may then query the same key at once; the later one overwrites the entry.
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(hash);
        if (found != m_entries.end() && found->second.until > now) {
            return found->second.name;
        }
    }
    std::string error;
    ConnectionPool::Lease database = pool.lease(error);
    if (!database) {
        dbFailed = true;
        return std::nullopt;
    }
    std::string name;
    server::DbStatus status = database->apiKeyName(hash, name);
    // Failures are returned without being cached, so the next request asks the database again.
    if (status == server::DbStatus::Failed) {
        database.discard();
        dbFailed = true;
        return std::nullopt;
    }
    // An unknown key is cached too, as an empty name, so repeating it costs no query until the
    // entry expires.
    std::optional<std::string> result =
        status == server::DbStatus::Ok ? std::optional<std::string>(name) : std::nullopt;
    std::lock_guard lock(m_mutex);
    if (m_entries.size() >= MAX_KEY_CACHE) {
        m_entries.clear(); // many wrong keys: start over rather than grow
    }
    m_entries[hash] = {result, now + std::chrono::seconds(KEY_CACHE_SECONDS)};
    return result;
}

bool installRoutes(httplib::Server& server, ServeContext& context, std::string& error) {
    server.Post("/v1/verify", [&context](const httplib::Request& req, httplib::Response& res) {
        verify(context, req, res);
    });
    // The pattern takes one path segment, which may be empty, and passes it on as it came;
    // activationAnswer decides what to reply.
    server.Get(R"(/activate/([^/]*))",
               [&context](const httplib::Request& req, httplib::Response& res) {
                   std::string failure;
                   ConnectionPool::Lease database = context.pool.lease(failure);
                   if (!database) {
                       res.status = 503;
                       return;
                   }
                   server::TokenService service(*database, context.key, context.type, context.sv);
                   res.set_content(service.activationAnswer(req.matches[1].str(), unixNow()), TEXT);
               });
    server.Get("/time", [&context](const httplib::Request&, httplib::Response& res) {
        std::string answer;
        // With the time key T the answer looks like T=1700000000; and without a time key it is an
        // empty body, still with status 200.
        if (!context.type.timeKey.empty()) {
            answer = context.type.timeKey + "=" + std::to_string(unixNow()) + ";";
        }
        res.set_content(answer, TEXT);
    });
    // The process serves; the database's state shows in the answers of /v1/verify.
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok\n", TEXT);
    });
    server.Get("/metrics", [&context](const httplib::Request&, httplib::Response& res) {
        res.set_content(context.metrics.text(), "text/plain; version=0.0.4");
    });
    if (context.demoPages) {
        installDemoPages(server, context);
    }
    // set_mount_point returns false when the folder does not exist. The routes above are
    // registered by then but the logger is not, so the caller must give up on false.
    if (context.customizationDir &&
        !server.set_mount_point("/profile", *context.customizationDir)) {
        error = "the customization folder " + *context.customizationDir + " is not a directory";
        return false;
    }
    // The logger runs once the response is complete, so res.status is the final one, including
    // that of requests no route matched.
    server.set_logger([&context](const httplib::Request& req, const httplib::Response& res) {
        context.metrics.countRequest(routeOf(req.path), res.status);
    });
    return true;
}

} // namespace velotrix::tools
