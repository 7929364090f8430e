#include "SqliteConnection.h"

#include "SqliteWal.h"

#include <map>
#include <sqlite3.h>

namespace velotrix::server {

namespace {

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

class SqliteConnection final : public SqlConnection {
public:
    explicit SqliteConnection(sqlite3* db) : m_db(db), m_wal(joinWalCheckpointer(db)) {}
    // The statements are finalised first, because sqlite3_close_v2 would keep the database open
    // until the last one is gone. m_wal is released after this body, as its state must outlive the
    // handle.
    ~SqliteConnection() override {
        m_statements.clear();
        sqlite3_close_v2(m_db);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params) override {
        SqlResult result;
        sqlite3_stmt* raw = statementFor(sql);
        if (raw == nullptr) {
            result.error = sqlite3_errmsg(m_db);
            return result;
        }
        // A kept statement is reset for its next use, which also ends its read.
        std::unique_ptr<sqlite3_stmt, void (*)(sqlite3_stmt*)> inUse(raw, [](sqlite3_stmt* used) {
            sqlite3_reset(used);
            // A reset alone keeps the old values bound, so they are cleared too.
            sqlite3_clear_bindings(used);
        });
        // SQLite numbers parameters from 1. Values are bound as text, and a column declared
        // INTEGER or BIGINT turns "5" into the number 5 when it is stored or compared.
        for (size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            int bound =
                params[i] ? sqlite3_bind_text(raw, index, params[i]->data(),
                                              static_cast<int>(params[i]->size()), SQLITE_TRANSIENT)
                          : sqlite3_bind_null(raw, index);
            if (bound != SQLITE_OK) {
                result.error = sqlite3_errmsg(m_db);
                return result;
            }
        }
        int step;
        while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
            SqlRow row;
            const int columns = sqlite3_column_count(raw);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                } else {
                    // sqlite3_column_text may convert the value, so it comes before
                    // sqlite3_column_bytes, which then gives the length of the converted text.
                    const auto* text = sqlite3_column_text(raw, c);
                    row.emplace_back(
                        std::string(reinterpret_cast<const char*>(text),
                                    static_cast<size_t>(sqlite3_column_bytes(raw, c))));
                }
            }
            result.rows.push_back(std::move(row));
        }
        // Any end other than SQLITE_DONE is a failure, such as a lock not freed within
        // LOCK_WAIT_MS. Rows read before it stay in the result, so callers must look at ok first.
        if (step != SQLITE_DONE) {
            result.error = sqlite3_errmsg(m_db);
            // The extended code is needed to tell a duplicate from other broken constraints, such
            // as a foreign key.
            result.uniqueViolation =
                sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_PRIMARYKEY ||
                sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_UNIQUE;
            return result;
        }
        // sqlite3_changes keeps the count of the latest INSERT, UPDATE or DELETE, so affected has
        // a meaning only after one of those.
        result.affected = sqlite3_changes(m_db);
        result.ok = true;
        return result;
    }

    // IMMEDIATE takes the write lock at the start, where the busy timeout applies. A transaction
    // that began by reading could be refused at its first write because another connection had
    // committed meanwhile.
    bool begin(std::string& error) override { return simple("BEGIN IMMEDIATE", error); }
    bool commit(std::string& error) override {
        if (simple("COMMIT", error)) {
            return true;
        }
        // A COMMIT refused because the database is busy leaves the transaction open, so it is
        // ended here.
        rollback();
        return false;
    }
    void rollback() override {
        std::string ignored;
        // Autocommit is off only inside a transaction. SQLite ends a transaction by itself after
        // some errors, and a ROLLBACK would then fail.
        if (!sqlite3_get_autocommit(m_db)) {
            simple("ROLLBACK", ignored);
        }
    }

private:
    // Each statement text is compiled once per connection and kept: the verification path
    // runs the same few statements over and over.
    sqlite3_stmt* statementFor(std::string_view sql) {
        auto found = m_statements.find(sql);
        if (found != m_statements.end()) {
            return found->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
            return nullptr;
        }
        // A new text beyond 128 empties the whole table. The statement just compiled is not in it
        // yet and so survives.
        if (m_statements.size() >= MAX_STATEMENTS) {
            m_statements.clear(); // none is in use between calls
        }
        return m_statements.emplace(std::string(sql), Statement(raw)).first->second.get();
    }

    bool simple(const char* sql, std::string& error) {
        SqlResult result = run(sql, {});
        if (!result.ok) {
            error = result.error;
        }
        return result.ok;
    }

    static constexpr size_t MAX_STATEMENTS = 128;

    sqlite3* m_db;
    std::shared_ptr<WalState> m_wal; // set while a checkpointer takes this file's checkpoints
    std::map<std::string, Statement, std::less<>> m_statements;
};

} // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int opened =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // The handle is null only when SQLite had no memory for it. Otherwise it carries the
        // message and has to be closed even though opening failed.
        error = "cannot open the SQLite database " + path + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, LOCK_WAIT_MS);
    auto connection = std::make_unique<SqliteConnection>(db);
    // WAL lets readers go on while one writer commits; FULL makes every commit durable.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        // SQLite leaves foreign keys off by default and the setting belongs to the connection.
        // Without it an activation could name a serial that tokens does not have.
        SqlResult result = connection->run(pragma, {});
        if (!result.ok) {
            error = "cannot set up the SQLite database " + path + ": " + result.error;
            return nullptr;
        }
    }
    return connection;
}

} // namespace velotrix::server
