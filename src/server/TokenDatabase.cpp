/*
 * Stores the token type, tokens, activations, API keys and audit entries over one SqlConnection. A
 * change and its audit entry are written in one transaction, or in a single statement for some
 * writes on PostgreSQL, so that neither is kept without the other. compareAndSetIn and
 * recordFailureIn expect the caller to have opened that transaction. A token update must match the
 * revision it was read with. Outcomes come back as a DbStatus, where Conflict means a duplicate
 * key or a moved revision, and a failure leaves its message in m_error.
 */
#include "server/TokenDatabase.h"

#include "server/Schema.h"

namespace velotrix::server {

namespace {

// tokenValues and tokenFromRow use this order by position. A new column has to be added to all
// three, to the placeholders in insertToken and to the two UPDATE statements that set a whole
// token.
constexpr const char* TOKEN_COLUMNS =
    "serial, secret, user_id, disabled, locked, failures, counter1, counter2, step1, step2, "
    "drift1, drift2, revision, enrolled";

std::string text(long long value) {
    return std::to_string(value);
}

// Flags are INTEGER columns, so they are written as "1" and "0" and read back as anything other
// than 0.
std::string flag(bool value) {
    return value ? "1" : "0";
}

SqlValue optionalText(const std::optional<int64_t>& value) {
    return value ? SqlValue(text(*value)) : SqlValue();
}

// Null reads as 0. Text that is not a number makes std::stoll throw, so this is for numeric
// columns only.
long long number(const SqlValue& value) {
    return value ? std::stoll(*value) : 0;
}

// Keeps null apart from 0, as number would not: step1 and step2 may be null, and a step of 0 is a
// value of its own.
std::optional<int64_t> optionalNumber(const SqlValue& value) {
    return value ? std::optional<int64_t>(std::stoll(*value)) : std::nullopt;
}

// The serial must stay first, because both compare-and-set writers drop the first value and append
// the serial again for the WHERE clause.
std::vector<SqlValue> tokenValues(const TokenRow& token) {
    return {token.serial,
            token.sealedSecret,
            token.userId,
            flag(token.disabled),
            flag(token.locked),
            text(token.failures),
            text(token.applications[0].counter),
            text(token.applications[1].counter),
            optionalText(token.applications[0].step),
            optionalText(token.applications[1].step),
            text(token.applications[0].drift),
            text(token.applications[1].drift),
            text(token.revision),
            text(token.enrolled)};
}

TokenRow tokenFromRow(const SqlRow& row) {
    TokenRow token;
    token.serial = row[0].value_or("");
    token.sealedSecret = row[1].value_or("");
    token.userId = row[2].value_or("");
    token.disabled = number(row[3]) != 0;
    token.locked = number(row[4]) != 0;
    token.failures = static_cast<int>(number(row[5]));
    token.applications[0].counter = number(row[6]);
    token.applications[1].counter = number(row[7]);
    token.applications[0].step = optionalNumber(row[8]);
    token.applications[1].step = optionalNumber(row[9]);
    token.applications[0].drift = number(row[10]);
    token.applications[1].drift = number(row[11]);
    token.revision = number(row[12]);
    token.enrolled = number(row[13]);
    return token;
}

// Follows the column order of INSERT_AUDIT and of the audit part of casStatement. The id is left
// out, as the database numbers it.
std::vector<SqlValue> auditValues(const AuditEntry& audit) {
    return {text(audit.at), audit.serial, audit.action, audit.result, audit.reason, audit.client};
}

constexpr const char* INSERT_AUDIT =
    "INSERT INTO audit (at, serial, action, result, reason, client) VALUES (?, ?, ?, ?, ?, ?)";

// PostgreSQL: the compare-and-set and its audit entry as one statement; the audit row
// exists only where the update did.
SqlStatement casStatement(const TokenRow& next, int64_t expected, const AuditEntry& audit) {
    // The order must follow the placeholders: 14 token values less the serial make 13 for SET, the
    // serial and the expected revision bring them to 15, and six audit values make 21.
    std::vector<SqlValue> values = tokenValues(next);
    values.erase(values.begin()); // serial stays the key
    values.push_back(next.serial);
    values.push_back(text(expected));
    for (SqlValue& value : auditValues(audit)) {
        values.push_back(std::move(value));
    }
    // changed holds one row when the revision matched and none otherwise, so the INSERT writes one
    // audit row or none, and its count tells the caller the outcome. Parameters are sent without
    // types, and the cast gives the time its type.
    return {"WITH changed AS (UPDATE tokens SET secret = ?, user_id = ?, disabled = ?, locked = ?,"
            " failures = ?, counter1 = ?, counter2 = ?, step1 = ?, step2 = ?, drift1 = ?,"
            " drift2 = ?, revision = ?, enrolled = ? WHERE serial = ? AND revision = ?"
            " RETURNING serial)"
            " INSERT INTO audit (at, serial, action, result, reason, client)"
            " SELECT CAST(? AS BIGINT), ?, ?, ?, ?, ? FROM changed",
            std::move(values)};
}

// An empty reason becomes "locked", and "wrong code" becomes "wrong code; locked".
// writeBatchPipelined compares against this same text, so both must build it here.
std::string lockedReason(const std::string& reason) {
    return reason + (reason.empty() ? "locked" : "; locked");
}

// PostgreSQL: a counted failure and its audit entry as one statement; the entry's reason
// says "locked" when this failure reached the limit, and it is returned.
SqlStatement failureStatement(const std::string& serial, int failureLimit,
                              const AuditEntry& audit) {
    // In SET, failures is still the old value, hence the + 1; RETURNING gives the new one, which
    // is compared directly. With a limit of 5 and 4 failures stored, the row becomes 5 and locked,
    // and the reason gets the locked form. The next failure makes 6: the token stays locked, but
    // the plain reason is written.
    return {"WITH changed AS (UPDATE tokens SET failures = failures + 1,"
            " locked = CASE WHEN failures + 1 >= CAST(? AS INTEGER) THEN 1 ELSE locked END,"
            " revision = revision + 1 WHERE serial = ? RETURNING locked, failures)"
            " INSERT INTO audit (at, serial, action, result, reason, client)"
            " SELECT CAST(? AS BIGINT), ?, ?, ?,"
            " CASE WHEN locked <> 0 AND failures = CAST(? AS INTEGER) THEN ? ELSE ? END, ?"
            " FROM changed RETURNING reason",
            {text(failureLimit), serial, text(audit.at), audit.serial, audit.action, audit.result,
             text(failureLimit), lockedReason(audit.reason), audit.reason, audit.client}};
}

} // namespace

TokenDatabase::TokenDatabase(std::unique_ptr<SqlConnection> connection)
    : m_connection(std::move(connection)) {}

std::unique_ptr<TokenDatabase> TokenDatabase::open(const std::string& url, std::string& error,
                                                   bool forMigration) {
    std::unique_ptr<SqlConnection> connection = openConnection(url, error);
    if (!connection) {
        return nullptr;
    }
    // A migration has to open a database whose schema is missing or old, so the version check is
    // left out for it. For other callers the version must match exactly.
    if (!forMigration) {
        int version = schemaVersion(*connection, error);
        // schemaVersion has already set error.
        if (version < 0) {
            return nullptr;
        }
        if (version != latestSchemaVersion()) {
            // Version 0 means no migration is recorded. If the latest version is 1, a stored 2
            // gets the last message, as there is no way back to an older schema here.
            error = version == 0 ? "the database has no token schema; run velotrix-server init"
                    : version < latestSchemaVersion()
                        ? "the database schema is version " + std::to_string(version) +
                              "; run velotrix-server init to migrate it"
                        : "the database schema is version " + std::to_string(version) +
                              ", newer than this program's";
            return nullptr;
        }
    }
    return std::make_unique<TokenDatabase>(std::move(connection));
}

// Keeps the message for the caller and sorts the failure: a duplicate key becomes Conflict, so it
// can be answered differently from a broken database.
DbStatus TokenDatabase::failed(const SqlResult& result) {
    m_error = result.error;
    return result.uniqueViolation ? DbStatus::Conflict : DbStatus::Failed;
}

DbStatus TokenDatabase::failed(const std::string& error) {
    m_error = error;
    return DbStatus::Failed;
}

// Joins the transaction the caller has open, if there is one. It sets m_error itself, so callers
// return Failed without calling failed.
bool TokenDatabase::insertAudit(const AuditEntry& entry) {
    SqlResult result = m_connection->run(INSERT_AUDIT, auditValues(entry));
    if (!result.ok) {
        m_error = result.error;
    }
    return result.ok;
}

DbStatus TokenDatabase::appendAudit(const AuditEntry& entry) {
    // A single INSERT is atomic by itself, so no transaction is opened.
    return appendAuditIn(entry);
}

DbStatus TokenDatabase::saveTokenType(const TokenType& type, const AuditEntry& audit) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    // The table allows only the row with id 1, so the old row has to go before the new one can be
    // inserted. Both happen in one transaction, so other connections do not see the table empty in
    // between. On a new database the DELETE removes nothing and still succeeds.
    SqlResult removed = m_connection->run("DELETE FROM token_type");
    if (!removed.ok) {
        return failed(removed);
    }
    SqlResult saved = m_connection->run(
        "INSERT INTO token_type (id, sv, server_time_key, xfad_key, return_code_key, message_key,"
        " time_key, ebanking_path, esignature_path, counter_window, time_window, failure_limit,"
        " activation_lifetime) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {type.svText, type.serverTimeKey, type.xfadKey, type.returnCodeKey, type.messageKey,
         type.timeKey, type.eBankingPath, type.eSignaturePath, text(type.counterWindow),
         text(type.timeWindow), text(type.failureLimit), text(type.activationLifetime)});
    if (!saved.ok) {
        return failed(saved);
    }
    if (!insertAudit(audit)) {
        return DbStatus::Failed;
    }
    // begin and commit report through the local error, which failed copies into m_error.
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

DbStatus TokenDatabase::loadTokenType(TokenType& type) {
    SqlResult result = m_connection->run(
        "SELECT sv, server_time_key, xfad_key, return_code_key, message_key, time_key,"
        " ebanking_path, esignature_path, counter_window, time_window, failure_limit,"
        " activation_lifetime FROM token_type WHERE id = 1");
    if (!result.ok) {
        return failed(result);
    }
    if (result.rows.empty()) {
        // The message names the remedy, since this NotFound means the database was never set up
        // completely.
        m_error = "the database has no token type; run velotrix-server init";
        return DbStatus::NotFound;
    }
    // Read by position, so this order must follow the SELECT list above.
    const SqlRow& row = result.rows[0];
    type.svText = row[0].value_or("");
    type.serverTimeKey = row[1].value_or("");
    type.xfadKey = row[2].value_or("");
    type.returnCodeKey = row[3].value_or("");
    type.messageKey = row[4].value_or("");
    type.timeKey = row[5].value_or("");
    type.eBankingPath = row[6].value_or("");
    type.eSignaturePath = row[7].value_or("");
    type.counterWindow = static_cast<int>(number(row[8]));
    type.timeWindow = static_cast<int>(number(row[9]));
    type.failureLimit = static_cast<int>(number(row[10]));
    type.activationLifetime = number(row[11]);
    return DbStatus::Ok;
}

DbStatus TokenDatabase::insertToken(const TokenRow& token,
                                    const std::optional<ActivationRow>& activation,
                                    const AuditEntry& audit) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    // The token goes in before its activation, because activations.serial refers to tokens. A
    // serial that already exists breaks the primary key and comes back as Conflict.
    SqlResult inserted =
        m_connection->run(std::string("INSERT INTO tokens (") + TOKEN_COLUMNS +
                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          tokenValues(token));
    if (!inserted.ok) {
        return failed(inserted);
    }
    // Without an activation only the token and its audit entry are written.
    if (activation) {
        SqlResult stored = m_connection->run(
            "INSERT INTO activations (identifier, serial, data, expires) VALUES (?, ?, ?, ?)",
            {activation->identifier, activation->serial, activation->sealedData,
             text(activation->expires)});
        if (!stored.ok) {
            return failed(stored);
        }
    }
    if (!insertAudit(audit)) {
        return DbStatus::Failed;
    }
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

DbStatus TokenDatabase::loadToken(const std::string& serial, TokenRow& token) {
    SqlResult result = m_connection->run(
        std::string("SELECT ") + TOKEN_COLUMNS + " FROM tokens WHERE serial = ?", {serial});
    if (!result.ok) {
        return failed(result);
    }
    // An unknown serial is an ordinary answer: token is left as it was and no message is set.
    if (result.rows.empty()) {
        return DbStatus::NotFound;
    }
    token = tokenFromRow(result.rows[0]);
    return DbStatus::Ok;
}

DbStatus TokenDatabase::compareAndSetIn(const TokenRow& next, int64_t expected,
                                        const AuditEntry& audit) {
    // next.revision is written as it is given, so the caller must already have moved it on. With
    // expected 7 and next.revision 8, a second writer that also read 7 then finds 8, matches no
    // row and gets Conflict. If the number stayed at 7, both writers would succeed.
    std::vector<SqlValue> values = tokenValues(next);
    // serial stays the key: drop it from the SET list and match it with the revision.
    values.erase(values.begin());
    values.push_back(next.serial);
    values.push_back(text(expected));
    SqlResult updated = m_connection->run(
        "UPDATE tokens SET secret = ?, user_id = ?, disabled = ?, locked = ?, failures = ?,"
        " counter1 = ?, counter2 = ?, step1 = ?, step2 = ?, drift1 = ?, drift2 = ?,"
        " revision = ?, enrolled = ? WHERE serial = ? AND revision = ?",
        values);
    if (!updated.ok) {
        return failed(updated);
    }
    // No row matches when the revision has moved or the serial is gone. Both give Conflict, and no
    // audit entry is written.
    if (updated.affected != 1) {
        return DbStatus::Conflict;
    }
    return insertAudit(audit) ? DbStatus::Ok : DbStatus::Failed;
}

DbStatus TokenDatabase::recordFailureIn(const std::string& serial, int failureLimit,
                                        const AuditEntry& audit, bool& lockedNow) {
    lockedNow = false;
    // The database adds to its own count, so failures recorded at the same time are all counted
    // without a revision check. The cast matters on SQLite: the limit is bound as text, and a
    // computed number compared with text is smaller whatever the digits, so the token would not
    // lock. Moving the revision makes a compare-and-set that read the row earlier end in Conflict.
    SqlResult updated = m_connection->run(
        "UPDATE tokens SET failures = failures + 1,"
        " locked = CASE WHEN failures + 1 >= CAST(? AS INTEGER) THEN 1 ELSE locked END,"
        " revision = revision + 1 WHERE serial = ?",
        {text(failureLimit), serial});
    if (!updated.ok) {
        return failed(updated);
    }
    if (updated.affected != 1) {
        return DbStatus::NotFound;
    }
    // The new values are read back inside the same transaction, while the update still keeps other
    // writers from the row, so they belong to this failure.
    SqlResult state =
        m_connection->run("SELECT locked, failures FROM tokens WHERE serial = ?", {serial});
    if (!state.ok || state.rows.empty()) {
        return failed(state);
    }
    // Equality picks out the one failure that reached the limit. With a limit of 5, the fifth
    // failure sets lockedNow; the sixth finds the token locked but the count at 6, so it does not
    // report the lock again.
    lockedNow = number(state.rows[0][0]) != 0 && number(state.rows[0][1]) == failureLimit;
    AuditEntry entry = audit;
    if (lockedNow) {
        entry.reason = lockedReason(entry.reason);
    }
    return insertAudit(entry) ? DbStatus::Ok : DbStatus::Failed;
}

DbStatus TokenDatabase::appendAuditIn(const AuditEntry& entry) {
    return insertAudit(entry) ? DbStatus::Ok : DbStatus::Failed;
}

// Commits only when statements returns Ok. Any other status is passed on before commit is reached,
// so a Conflict or NotFound keeps nothing that was written on the way.
DbStatus TokenDatabase::inTransaction(const std::function<DbStatus()>& statements) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    DbStatus status = statements();
    if (status != DbStatus::Ok) {
        return status;
    }
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

DbStatus TokenDatabase::compareAndSet(const TokenRow& next, int64_t expected,
                                      const AuditEntry& audit) {
    // SQLite needs a transaction around the update and the audit entry, which are two statements
    // there. On PostgreSQL casStatement does both in one, which is atomic by itself.
    if (m_connection->dialect() != Dialect::Postgres) {
        return inTransaction([&] { return compareAndSetIn(next, expected, audit); });
    }
    SqlStatement statement = casStatement(next, expected, audit); // one round trip
    SqlResult written = m_connection->run(statement.sql, statement.params);
    if (!written.ok) {
        return failed(written);
    }
    // The count is that of the audit INSERT, which writes one row only if the token was updated.
    return written.affected == 1 ? DbStatus::Ok : DbStatus::Conflict;
}

// Writes many changes under one commit. True means the commit succeeded and each write has its own
// status; on false nothing may be taken as written, even where a status already says Ok. The
// pointers inside each BatchWrite must stay valid for the whole call.
bool TokenDatabase::writeBatch(const std::vector<BatchWrite*>& writes) {
    if (m_connection->dialect() == Dialect::Postgres) {
        return writeBatchPipelined(writes);
    }
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        failed(error);
        return false;
    }
    for (BatchWrite* write : writes) {
        // The writes run in the given order, and each sees the effect of those before it, so two
        // failures for one token count as two.
        switch (write->kind) {
        case BatchWrite::Cas:
            write->status = compareAndSetIn(*write->next, write->expected, *write->audit);
            break;
        case BatchWrite::Failure:
            write->status = recordFailureIn(*write->serial, write->failureLimit, *write->audit,
                                            write->lockedNow);
            break;
        case BatchWrite::Audit:
            write->status = appendAuditIn(*write->audit);
            break;
        }
        // Conflict and NotFound concern one write only and let the others go on. Failed means the
        // database refused a statement, so the batch ends without a commit.
        if (write->status == DbStatus::Failed) {
            return false;
        }
    }
    if (!transaction.commit(error)) {
        failed(error);
        return false;
    }
    return true;
}

// Sends BEGIN, one statement per write and COMMIT together, so a batch does not wait for an answer
// after each write. This works because each kind of write is a single statement whose answer alone
// gives its status.
bool TokenDatabase::writeBatchPipelined(const std::vector<BatchWrite*>& writes) {
    std::vector<SqlStatement> statements;
    // Two more than the writes, for BEGIN and COMMIT.
    statements.reserve(writes.size() + 2);
    statements.push_back({"BEGIN", {}});
    for (const BatchWrite* write : writes) {
        switch (write->kind) {
        case BatchWrite::Cas:
            statements.push_back(casStatement(*write->next, write->expected, *write->audit));
            break;
        case BatchWrite::Failure:
            statements.push_back(
                failureStatement(*write->serial, write->failureLimit, *write->audit));
            break;
        case BatchWrite::Audit:
            statements.push_back({INSERT_AUDIT, auditValues(*write->audit)});
            break;
        }
    }
    statements.push_back({"COMMIT", {}});
    std::vector<SqlResult> results = m_connection->runAll(statements);
    // COMMIT is among the results too, so no status is set until the whole batch is known to have
    // succeeded.
    for (const SqlResult& result : results) {
        if (!result.ok) {
            failed(result);
            // The COMMIT is skipped after a failed statement, which leaves the transaction open,
            // so it has to be ended here.
            m_connection->rollback();
            return false;
        }
    }
    for (size_t i = 0; i < writes.size(); ++i) {
        BatchWrite& write = *writes[i];
        // BEGIN holds index 0, so write i has result i + 1: three writes give five results, of
        // which 1 to 3 are theirs.
        const SqlResult& result = results[i + 1];
        switch (write.kind) {
        case BatchWrite::Cas:
            // As in compareAndSet, the count is that of the audit row: 0 means the revision did
            // not match.
            write.status = result.affected == 1 ? DbStatus::Ok : DbStatus::Conflict;
            break;
        case BatchWrite::Failure:
            // failureStatement returns the reason of the audit row it wrote. No row means that no
            // token has this serial.
            write.status = result.rows.empty() ? DbStatus::NotFound : DbStatus::Ok;
            // The returned reason equals the locked form only when this failure reached the limit.
            // For the audit reason "wrong code", "wrong code; locked" sets lockedNow and "wrong
            // code" does not.
            write.lockedNow =
                !result.rows.empty() && result.rows[0][0] == lockedReason(write.audit->reason);
            break;
        case BatchWrite::Audit:
            write.status = DbStatus::Ok;
            break;
        }
    }
    return true;
}

DbStatus TokenDatabase::recordFailure(const std::string& serial, int failureLimit,
                                      const AuditEntry& audit, bool& lockedNow) {
    return inTransaction([&] { return recordFailureIn(serial, failureLimit, audit, lockedNow); });
}

DbStatus TokenDatabase::takeActivation(const std::string& identifier, int64_t now,
                                       ActivationRow& row, const AuditEntry& audit) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    // Unknown, expired, already handed out and without data all give the same NotFound. The time
    // test is strict, so an activation whose expires equals now is no longer given out.
    SqlResult found = m_connection->run(
        "SELECT identifier, serial, data, expires FROM activations WHERE identifier = ?"
        " AND handed_out IS NULL AND data IS NOT NULL AND expires > ?",
        {identifier, text(now)});
    if (!found.ok) {
        return failed(found);
    }
    if (found.rows.empty()) {
        return DbStatus::NotFound;
    }
    // Handed out once: the data leaves the database with this answer.
    SqlResult taken =
        m_connection->run("UPDATE activations SET handed_out = ?, data = NULL WHERE identifier = ?"
                          " AND handed_out IS NULL",
                          {text(now), identifier});
    if (!taken.ok) {
        return failed(taken);
    }
    // handed_out is tested again in the UPDATE because on PostgreSQL two callers can both pass the
    // SELECT. The second waits for the first to commit, then matches no row and gets NotFound, so
    // the data goes to one caller.
    if (taken.affected != 1) {
        return DbStatus::NotFound;
    }
    // Filled from the earlier SELECT, as the UPDATE has just cleared data. A failing audit entry
    // or commit can still follow, so row may be used only when the status is Ok.
    row.identifier = found.rows[0][0].value_or("");
    row.serial = found.rows[0][1].value_or("");
    row.sealedData = found.rows[0][2].value_or("");
    row.expires = number(found.rows[0][3]);
    AuditEntry entry = audit;
    // The caller knows only the identifier; the serial for the audit entry comes from the row
    // found.
    entry.serial = row.serial;
    if (!insertAudit(entry)) {
        return DbStatus::Failed;
    }
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

DbStatus TokenDatabase::addApiKey(const std::string& name, const std::string& keyHash, int64_t now,
                                  const AuditEntry& audit) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    // The name is the primary key and key_hash is unique, so either one already being present
    // gives Conflict. Only the hash of the key is stored.
    SqlResult added =
        m_connection->run("INSERT INTO api_keys (name, key_hash, created) VALUES (?, ?, ?)",
                          {name, keyHash, text(now)});
    if (!added.ok) {
        return failed(added);
    }
    if (!insertAudit(audit)) {
        return DbStatus::Failed;
    }
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

DbStatus TokenDatabase::removeApiKey(const std::string& name, const AuditEntry& audit) {
    Transaction transaction(*m_connection);
    std::string error;
    if (!transaction.begin(error)) {
        return failed(error);
    }
    SqlResult removed = m_connection->run("DELETE FROM api_keys WHERE name = ?", {name});
    if (!removed.ok) {
        return failed(removed);
    }
    // Nothing was removed, so no audit entry is written either.
    if (removed.affected == 0) {
        return DbStatus::NotFound;
    }
    if (!insertAudit(audit)) {
        return DbStatus::Failed;
    }
    return transaction.commit(error) ? DbStatus::Ok : failed(error);
}

// key_hash is unique, so at most one row is found. For an unknown key name is left unchanged and
// no message is set.
DbStatus TokenDatabase::apiKeyName(const std::string& keyHash, std::string& name) {
    SqlResult found = m_connection->run("SELECT name FROM api_keys WHERE key_hash = ?", {keyHash});
    if (!found.ok) {
        return failed(found);
    }
    if (found.rows.empty()) {
        return DbStatus::NotFound;
    }
    name = found.rows[0][0].value_or("");
    return DbStatus::Ok;
}

DbStatus TokenDatabase::auditEntries(const std::optional<std::string>& serial,
                                     std::optional<int64_t> since,
                                     std::vector<AuditEntry>& entries) {
    // A null serial makes the first condition true and so selects every token. It is passed twice
    // because each '?' is a parameter of its own, and the cast gives PostgreSQL a type for one
    // that is only tested for null. Without since the lower bound is 0. Ordering by id gives the
    // order of insertion even for entries with the same time.
    SqlResult found =
        m_connection->run("SELECT at, serial, action, result, reason, client FROM audit"
                          " WHERE (CAST(? AS TEXT) IS NULL OR serial = ?) AND at >= ? ORDER BY id",
                          {serial, serial, text(since.value_or(0))});
    if (!found.ok) {
        return failed(found);
    }
    // Entries are added after what the vector already holds; it is not cleared here.
    for (const SqlRow& row : found.rows) {
        entries.push_back({number(row[0]), row[1].value_or(""), row[2].value_or(""),
                           row[3].value_or(""), row[4].value_or(""), row[5].value_or("")});
    }
    return DbStatus::Ok;
}

// Returns -1 with m_error set when the count cannot be read, so 0 always means an empty audit
// table.
long long TokenDatabase::auditCount() {
    SqlResult found = m_connection->run("SELECT COUNT(*) FROM audit");
    if (!found.ok || found.rows.empty()) {
        m_error = found.error;
        return -1;
    }
    return number(found.rows[0][0]);
}

} // namespace velotrix::server
