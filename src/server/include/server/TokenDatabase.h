// The token database: typed reads and writes over one connection. Every statement binds its
// values; every change that belongs together is one transaction with its audit entry.
#pragma once

#include "server/Records.h"
#include "server/SqlConnection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velotrix::server {

enum class DbStatus {
    Ok,
    NotFound,
    Conflict, // the compare-and-set lost, or the key is taken
    Failed,   // the database reported an error (see error())
};

// One write of a batch (the commit queue's): what it writes and, afterwards, its outcome.
struct BatchWrite {
    enum Kind { Cas, Failure, Audit } kind = Audit;
    const TokenRow* next = nullptr;      // Cas
    int64_t expected = 0;                // Cas
    const std::string* serial = nullptr; // Failure
    int failureLimit = 0;                // Failure
    const AuditEntry* audit = nullptr;
    DbStatus status = DbStatus::Failed;
    bool lockedNow = false; // Failure

    // The serial number the write touches: the order of a batch.
    const std::string& key() const {
        return next != nullptr ? next->serial : serial != nullptr ? *serial : audit->serial;
    }
};

class TokenDatabase {
public:
    explicit TokenDatabase(std::unique_ptr<SqlConnection> connection);

    // Opens and checks that the schema is the one of this build (unless forMigration).
    static std::unique_ptr<TokenDatabase> open(const std::string& url, std::string& error,
                                               bool forMigration = false);

    const std::string& error() const { return m_error; }
    SqlConnection& connection() { return *m_connection; }

    DbStatus saveTokenType(const TokenType& type, const AuditEntry& audit);
    DbStatus loadTokenType(TokenType& type);

    // A new token (and its activation data when online) with its audit entry. Conflict when
    // the serial number or the identifier is taken.
    DbStatus insertToken(const TokenRow& token, const std::optional<ActivationRow>& activation,
                         const AuditEntry& audit);
    DbStatus loadToken(const std::string& serial, TokenRow& token);

    // Writes next (its revision must be expected + 1) only when the stored revision is still
    // expected, together with the audit entry, in one committed transaction. Conflict when
    // another change came first.
    DbStatus compareAndSet(const TokenRow& next, int64_t expected, const AuditEntry& audit);

    // Counts one failure and locks the token when failureLimit are reached, with the audit
    // entry. lockedNow tells whether this failure locked it.
    DbStatus recordFailure(const std::string& serial, int failureLimit, const AuditEntry& audit,
                           bool& lockedNow);

    // Hands out the activation data of identifier once: Ok with the row for the first
    // request before it expires, NotFound for every other.
    DbStatus takeActivation(const std::string& identifier, int64_t now, ActivationRow& row,
                            const AuditEntry& audit);

    DbStatus addApiKey(const std::string& name, const std::string& keyHash, int64_t now,
                       const AuditEntry& audit);
    DbStatus removeApiKey(const std::string& name, const AuditEntry& audit);
    // The name of the key with this hash; NotFound when none.
    DbStatus apiKeyName(const std::string& keyHash, std::string& name);

    DbStatus appendAudit(const AuditEntry& entry);

    // The same three writes inside a transaction the caller began (a batch of the commit
    // queue); nothing is committed.
    DbStatus compareAndSetIn(const TokenRow& next, int64_t expected, const AuditEntry& audit);
    DbStatus recordFailureIn(const std::string& serial, int failureLimit, const AuditEntry& audit,
                             bool& lockedNow);
    DbStatus appendAuditIn(const AuditEntry& entry);
    // The writes in one committed transaction, in this order, each with its status; on
    // PostgreSQL the whole transaction is one round trip. False with error() when it could
    // not be committed: then none of them is in the database.
    bool writeBatch(const std::vector<BatchWrite*>& writes);
    DbStatus auditEntries(const std::optional<std::string>& serial, std::optional<int64_t> since,
                          std::vector<AuditEntry>& entries);
    // The number of audit entries; -1 on failure.
    long long auditCount();

private:
    DbStatus inTransaction(const std::function<DbStatus()>& statements);
    DbStatus failed(const SqlResult& result);
    DbStatus failed(const std::string& error);
    bool insertAudit(const AuditEntry& entry);
    bool writeBatchPipelined(const std::vector<BatchWrite*>& writes);

    std::unique_ptr<SqlConnection> m_connection;
    std::string m_error;
};

} // namespace velotrix::server
