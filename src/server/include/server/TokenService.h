// The server's operations on the tokens of one database: enrolment, verification, the
// online activation exchange and the administrative commands. Every operation writes its
// audit entry in the transaction of its change; an answer is given only after the commit.
#pragma once

#include "provider/Types.h"
#include "server/CodeCheck.h"
#include "server/CommitQueue.h"
#include "server/MasterKey.h"
#include "server/Records.h"
#include "server/TokenCache.h"
#include "server/TokenDatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velotrix::server {

enum class VerifyVerdict { Accepted, NoMatch, Replay, Locked, Disabled, UnknownSerial, Failed };

// "accepted", "no-match", "replay", "locked", "disabled", "unknown-serial", "failed".
const char* verdictName(VerifyVerdict verdict);

struct VerifyOutcome {
    VerifyVerdict verdict = VerifyVerdict::Failed;
    uint32_t counter = 0; // accepted: the code's event counter (0 without one)
    int64_t step = 0;     // accepted: time steps between the code's time and the server's
    bool movingFactor = true;
    std::string error; // Failed: what the database or the key said
};

struct EnrolledToken {
    std::string serialNumber; // prefix and seven digits, as the token shows it
    std::string serialDigits; // what the user types
    std::string code1;
    std::string code2;              // empty for a one-part code
    std::string identifier;         // online
    std::string activationPassword; // online
};

enum class AdminResult { Done, UnknownSerial, NoMatch, Failed };

class TokenService {
public:
    // type must name a valid static vector (loadTokenType of the same database) and outlive
    // the service.
    TokenService(TokenDatabase& database, const MasterKey& key, const TokenType& type);
    // The same with type's static vector already read, for a service made per request.
    TokenService(TokenDatabase& database, const MasterKey& key, const TokenType& type,
                 const provider::Vector& sv);

    const provider::Vector& staticVector() const { return m_sv; }

    // The writes of verify go through queue (group commit) instead of the database's own
    // connection; queue must outlive the service.
    void useCommitQueue(CommitQueue& queue) { m_commits = &queue; }
    // verify starts from the cached row and keeps the rows it reads and writes there; cache
    // must outlive the service.
    void useTokenCache(TokenCache& cache) { m_cache = &cache; }

    VerifyOutcome verify(const std::string& serial, const CodeInput& input,
                         const std::string& client);

    // Mints count tokens (online: with activation data that lives for the type's activation
    // lifetime), each stored with its audit entry. userIds: empty, or one per token.
    bool enrol(int count, bool online, const std::vector<std::string>& userIds, int64_t now,
               const std::string& client, std::vector<EnrolledToken>& tokens, std::string& error);

    // The activation server's answer fields for identifier: the data is handed out once.
    std::string activationAnswer(const std::string& identifier, int64_t now);
    // The time server's answer.
    std::string timeAnswer(int64_t now) const;

    AdminResult setDisabled(const std::string& serial, bool disabled, int64_t now,
                            const std::string& client);
    AdminResult unlock(const std::string& serial, int64_t now, const std::string& client);
    AdminResult resync(const std::string& serial, const std::string& code1,
                       const std::string& code2, int64_t now, const std::string& client);

    const std::string& error() const { return m_error; }

private:
    // What one decision on a row came to: an answer, a lost compare-and-set, or a verdict
    // on a cached row that the database's row must confirm.
    enum class Attempt { Answered, Conflict, Unconfirmed };
    Attempt decide(TokenRow& token, bool confirmed, const CodeInput& input,
                   const std::string& client, VerifyOutcome& outcome);
    VerifyOutcome audited(VerifyVerdict verdict, std::string reason, const std::string& serial,
                          const CodeInput& input, const std::string& client);
    VerifyOutcome countFailure(const std::string& serial, const CodeDecision& decision,
                               const CodeInput& input, const std::string& client);
    void remember(const TokenRow& token);
    AdminResult changeToken(const std::string& serial, const std::string& action, int64_t now,
                            const std::string& client,
                            const std::function<bool(TokenRow&)>& change);
    std::optional<provider::Secret> openSecret(const TokenRow& token);
    DbStatus writeAudit(const AuditEntry& audit);
    DbStatus writeFailure(const std::string& serial, const AuditEntry& audit, bool& lockedNow);
    DbStatus writeCas(const TokenRow& next, int64_t expected, const AuditEntry& audit);
    std::string writeError() const;

    TokenDatabase& m_database;
    CommitQueue* m_commits = nullptr;
    TokenCache* m_cache = nullptr;
    const MasterKey& m_key;
    const TokenType& m_type;
    provider::Vector m_sv{};
    std::string m_error;
};

} // namespace velotrix::server
