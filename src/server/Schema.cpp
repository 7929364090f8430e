/*
 * Creates the tables of the token database and tells which schema version a database has.
 * Migrations form a numbered list, and the versions applied to a database are recorded in its
 * schema_migrations table. migrateSchema walks the list and runs each unrecorded migration
 * together with its record in one transaction, so running it again skips what is done.
 * schemaVersion only reads, which lets a caller compare it with latestSchemaVersion before using
 * the database.
 */
#include "server/Schema.h"

#include <chrono>
#include <vector>

namespace velotrix::server {

namespace {

// The statements are kept apart because run takes a single statement at a time.
struct Migration {
    int version;
    std::vector<const char*> statements; // "{{ID}}" is the dialect's auto-numbered key
};

// Versions must rise through the list, as latestSchemaVersion takes the last one. A change to the
// tables needs a new entry: a database that has recorded version 1 skips its statements from then
// on, so an edit there would not reach it.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> all = {
        {1,
         {
             // The one token type of this database: its static vector (the public value of
             // the profile), the names the token's exchanges use, and the verification rules.
             "CREATE TABLE token_type ("
             " id INTEGER PRIMARY KEY CHECK (id = 1),"
             " sv TEXT NOT NULL,"
             " server_time_key TEXT NOT NULL, xfad_key TEXT NOT NULL,"
             " return_code_key TEXT NOT NULL, message_key TEXT NOT NULL, time_key TEXT NOT NULL,"
             " ebanking_path TEXT NOT NULL, esignature_path TEXT NOT NULL,"
             " counter_window INTEGER NOT NULL, time_window INTEGER NOT NULL,"
             " failure_limit INTEGER NOT NULL, activation_lifetime BIGINT NOT NULL)",
             // One row per token; the secret is sealed under the master key. counterN, stepN
             // and driftN are the state of application N; revision moves on every change
             // (the compare-and-set of an accepted code).
             "CREATE TABLE tokens ("
             " serial TEXT PRIMARY KEY, secret TEXT NOT NULL, user_id TEXT NOT NULL,"
             " disabled INTEGER NOT NULL, locked INTEGER NOT NULL, failures INTEGER NOT NULL,"
             " counter1 BIGINT NOT NULL, counter2 BIGINT NOT NULL, step1 BIGINT, step2 BIGINT,"
             " drift1 BIGINT NOT NULL, drift2 BIGINT NOT NULL, revision BIGINT NOT NULL,"
             " enrolled BIGINT NOT NULL)",
             // Online activation data, sealed, handed out once before it expires.
             "CREATE TABLE activations ("
             " identifier TEXT PRIMARY KEY, serial TEXT NOT NULL REFERENCES tokens (serial),"
             " data TEXT, expires BIGINT NOT NULL, handed_out BIGINT)",
             "CREATE TABLE api_keys ("
             " name TEXT PRIMARY KEY, key_hash TEXT NOT NULL UNIQUE, created BIGINT NOT NULL)",
             "CREATE TABLE audit ("
             " id {{ID}}, at BIGINT NOT NULL, serial TEXT NOT NULL, action TEXT NOT NULL,"
             " result TEXT NOT NULL, reason TEXT NOT NULL, client TEXT NOT NULL)",
             "CREATE INDEX audit_serial ON audit (serial, id)",
             "CREATE INDEX audit_at ON audit (at)",
         }},
    };
    return all;
}

// Only the first marker is replaced, and text without one is returned as it is. " id {{ID}}, at"
// becomes " id INTEGER PRIMARY KEY, at" for SQLite, which then numbers the rows itself; PostgreSQL
// needs BIGSERIAL for that.
std::string forDialect(std::string sql, Dialect dialect) {
    const std::string marker = "{{ID}}";
    size_t at = sql.find(marker);
    if (at != std::string::npos) {
        sql.replace(at, marker.size(),
                    dialect == Dialect::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY");
    }
    return sql;
}

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool createMigrationTable(SqlConnection& connection, std::string& error) {
    SqlResult created = connection.run("CREATE TABLE IF NOT EXISTS schema_migrations ("
                                       " version INTEGER PRIMARY KEY, applied BIGINT NOT NULL)");
    if (!created.ok) {
        // Two processes creating it at once: one loses the race, the table is there.
        SqlResult check = connection.run("SELECT COUNT(*) FROM schema_migrations");
        if (!check.ok) {
            // The error of the CREATE is reported, since the check's own error would at best say
            // that the table is missing.
            error = created.error;
            return false;
        }
    }
    return true;
}

} // namespace

int latestSchemaVersion() {
    return migrations().back().version;
}

// Returns 0 for a database without the version table or with an empty one, and -1 with error set
// when a query fails. The table is looked up in the catalogue first, because selecting from a
// missing table would be an error and not version 0.
int schemaVersion(SqlConnection& connection, std::string& error) {
    SqlResult table =
        connection.dialect() == Dialect::Sqlite
            ? connection.run("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                             "'schema_migrations'")
            : connection.run("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = "
                             "'schema_migrations' AND table_schema = current_schema()");
    if (!table.ok) {
        error = table.error;
        return -1;
    }
    if (table.rows.empty() || table.rows[0][0].value_or("0") == "0") {
        return 0;
    }
    SqlResult version = connection.run("SELECT MAX(version) FROM schema_migrations");
    if (!version.ok) {
        error = version.error;
        return -1;
    }
    // MAX over an empty table still gives one row, holding null, which becomes version 0.
    const SqlValue& value = version.rows.empty() ? SqlValue() : version.rows[0][0];
    return value ? std::stoi(*value) : 0;
}

bool migrateSchema(SqlConnection& connection, std::string& error) {
    if (!createMigrationTable(connection, error)) {
        return false;
    }
    for (const Migration& migration : migrations()) {
        // Each migration has its own transaction, so when a later one fails the earlier ones stay
        // applied and the next run goes on from there.
        Transaction transaction(connection);
        if (!transaction.begin(error)) {
            return false;
        }
        if (connection.dialect() == Dialect::Postgres) {
            // Serialises concurrent migrations; SQLite's BEGIN IMMEDIATE already does.
            SqlResult locked = connection.run("SELECT pg_advisory_xact_lock(7261001)");
            if (!locked.ok) {
                error = locked.error;
                return false;
            }
        }
        // Asked only once the lock is held. A second process waits for the lock, then finds the
        // version recorded by the first and skips it; asking earlier would let both try to create
        // the tables.
        SqlResult done = connection.run("SELECT COUNT(*) FROM schema_migrations WHERE version = ?",
                                        {std::to_string(migration.version)});
        if (!done.ok) {
            error = done.error;
            return false;
        }
        if (done.rows[0][0].value_or("0") != "0") {
            // Nothing was written in this transaction, so there is nothing to commit.
            continue;
        }
        for (const char* statement : migration.statements) {
            SqlResult applied = connection.run(forDialect(statement, connection.dialect()));
            if (!applied.ok) {
                error = "migration " + std::to_string(migration.version) + ": " + applied.error;
                return false;
            }
        }
        // Written in the same transaction as the tables, so a version is not recorded without its
        // tables, nor the tables created without their version.
        SqlResult recorded =
            connection.run("INSERT INTO schema_migrations (version, applied) VALUES (?, ?)",
                           {std::to_string(migration.version), std::to_string(unixNow())});
        // commit fills error itself, so only the message of a failed INSERT has to be copied.
        if (!recorded.ok || !transaction.commit(error)) {
            if (!recorded.ok) {
                error = recorded.error;
            }
            return false;
        }
    }
    return true;
}

} // namespace velotrix::server
